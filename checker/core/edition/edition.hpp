/*
 * Declares the editions of the standard, ordered by enumerator position, and their printed names.
 */
#pragma once

#include "core/fmt/fmt.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace belvarn::edition {

enum class Edition : std::uint8_t { en16931_2017_a1_2019, en16931_2026 };
std::string_view name(Edition e);
std::string to_string(Edition e, const fmt::Spec& spec = {});

}  // namespace belvarn::edition
