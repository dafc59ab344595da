#pragma once
// The forms a validation can be written in. The command definitions name them as
// option values; the writers below them dispatch on them.

#include <cstdint>
#include <string>

namespace belvarn_cli {

enum class Format : std::uint8_t { text, json, svrl };

namespace output {

// What a command that reads documents answers: the output text, which its branch writes
// in one piece, and the status it ends with.
struct Answer {
    std::string text;
    std::uint8_t status = 0;
};

}  // namespace output

}  // namespace belvarn_cli
