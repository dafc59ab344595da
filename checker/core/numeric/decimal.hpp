#pragma once
// The decimal type: a 96-bit unsigned coefficient, a sign and a scale of 0..28
// fraction digits. The value is (-1)^negative * coefficient / 10^scale; a value
// keeps the scale it was made with (12.50 stays 12.50), comparison is by value.

#include <cstdint>

namespace belvarn::numeric {

struct Decimal {
    static constexpr std::uint8_t max_scale = 28;

    std::uint32_t lo = 0;   // coefficient bits 0..31
    std::uint32_t mid = 0;  // coefficient bits 32..63
    std::uint32_t hi = 0;   // coefficient bits 64..95
    std::uint8_t scale = 0;
    bool negative = false;
};

}  // namespace belvarn::numeric
