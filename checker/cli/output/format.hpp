#pragma once
// The forms a validation can be written in. The command definitions name them as
// option values; the writers below them dispatch on them.

#include <cstdint>

namespace belvarn_cli {

enum class Format : std::uint8_t { text, json, svrl };

}  // namespace belvarn_cli
