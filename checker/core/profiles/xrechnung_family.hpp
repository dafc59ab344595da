#pragma once
// STAND-IN: the XRechnung, CVD and extension rule lists in the run order of their
// profiles, until the records of core/validation/rules/xrechnung land. Ids, bases and
// default severities only; the checks never report. Replace this header's body by
// references to the real records; nothing else changes.

#include "core/validation/validation.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace belvarn::profiles::xrechnung_family {

using validation::Basis;
using validation::Rule;
using validation::Severity;

constexpr Rule pending(std::string_view id, Severity severity = Severity::fatal, Basis basis = Basis::artefact) {
    return Rule{.id = id, .text = "", .check = nullptr, .basis = basis, .severity = severity};
}

inline constexpr std::array<Rule, 22> XRECHNUNG_RECORDS{
    pending("BR-DE-2"),      pending("BR-DE-10"),   pending("BR-DE-11"),
    pending("BR-DE-18"),     pending("BR-DE-22"),   pending("BR-TMP-2"),
    pending("BR-DE-TMP-32", Severity::information), pending("BR-DE-16"),
    pending("BR-DE-19", Severity::warning),          pending("BR-DE-20", Severity::warning),
    pending("BR-DE-23-a"),   pending("BR-DE-23-b"), pending("BR-DE-24-a"),
    pending("BR-DE-24-b"),   pending("BR-DE-25-a"), pending("BR-DE-25-b"),
    pending("BR-DE-26", Severity::warning),          pending("BR-DE-27", Severity::warning),
    pending("BR-DE-28", Severity::warning),          pending("BR-DE-30"),
    pending("BR-DE-31"),     pending("EN-SEPA-01", Severity::warning, Basis::own),
};

inline constexpr std::array<Rule, 8> CVD_RECORDS{
    pending("BR-DE-CVD-01"),   pending("BR-DE-CVD-02"),   pending("BR-DE-CVD-03"), pending("BR-DE-CVD-04"),
    pending("BR-DE-CVD-05"),   pending("BR-DE-CVD-06-a"), pending("BR-DE-CVD-06-b"), pending("BR-TMP-CVD-01"),
};

inline constexpr std::array<Rule, 14> EXTENSION_RECORDS{
    pending("BR-DEX-01"), pending("BR-DEX-02", Severity::warning), pending("BR-DEX-03"), pending("BR-DEX-04"),
    pending("BR-DEX-05"), pending("BR-DEX-06"), pending("BR-DEX-07"), pending("BR-DEX-08"),
    pending("BR-DEX-09"), pending("BR-DEX-10"), pending("BR-DEX-11"), pending("BR-DEX-12"),
    pending("BR-DEX-13"), pending("BR-DEX-14"),
};

template <std::size_t N>
constexpr std::array<const Rule*, N> refs(const std::array<Rule, N>& records) {
    std::array<const Rule*, N> out{};
    for (std::size_t k = 0; k < N; ++k) out[k] = &records[k];
    return out;
}

// The XRechnung records (22), the CVD records (8) and the extension records (14).
inline constexpr std::array<const Rule*, 22> XRECHNUNG = refs(XRECHNUNG_RECORDS);
inline constexpr std::array<const Rule*, 8> CVD = refs(CVD_RECORDS);
inline constexpr std::array<const Rule*, 14> EXTENSION = refs(EXTENSION_RECORDS);

}  // namespace belvarn::profiles::xrechnung_family
