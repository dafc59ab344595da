#pragma once
// The formatting request every text form honours: width, precision, fill and
// alignment, with widths counted in Unicode scalar values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn::fmt {

enum class Align : std::uint8_t { none, left, center, right };

struct Spec {
    std::optional<std::size_t> width;
    std::optional<std::size_t> precision;
    char32_t fill = U' ';
    Align align = Align::none;  // none pads like left
};

// Reads "[[fill]align][width][.precision]" as in "<12", "*^9", ">8.2"; nothing on
// anything else.
std::optional<Spec> parse_spec(std::string_view text);

// Pads the text to the request's width; left aligned unless the request says otherwise.
std::string padded(const Spec& spec, std::string_view text);
void append_padded(std::string& out, const Spec& spec, std::string_view text);

// A decimal text: the precision appends missing fraction zeros (never cuts or rounds),
// then the text is padded.
std::string number(const Spec& spec, std::string_view decimal_text);

}  // namespace belvarn::fmt
