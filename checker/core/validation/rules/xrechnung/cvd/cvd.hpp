#pragma once
// The clean-vehicles declaration (CVD) of XRechnung 3.0: a vehicle class in an item
// classification of scheme "CVD" and an item attribute "cva" naming the vehicle's
// kind, both on the same invoice line.

#include "core/validation/validation.hpp"

#include <array>

namespace belvarn::validation::rules::xrechnung::cvd {

extern const Rule BR_DE_CVD_01;
extern const Rule BR_DE_CVD_02;
extern const Rule BR_DE_CVD_03;
extern const Rule BR_DE_CVD_04;
extern const Rule BR_DE_CVD_05;
extern const Rule BR_TMP_CVD_01;
extern const Rule BR_DE_CVD_06_A;
extern const Rule BR_DE_CVD_06_B;

// Every record of the family, in declaration order.
inline constexpr std::array<const Rule*, 8> RULES{
    &BR_DE_CVD_01, &BR_DE_CVD_02,  &BR_DE_CVD_03,   &BR_DE_CVD_04,
    &BR_DE_CVD_05, &BR_TMP_CVD_01, &BR_DE_CVD_06_A, &BR_DE_CVD_06_B,
};

}  // namespace belvarn::validation::rules::xrechnung::cvd
