/*
 * Turns a short format text into a Spec and applies it to text. parse_spec consumes its view from
 * the front, one part after another, and succeeds only when nothing is left over. number adds
 * fraction zeros first and then goes through padded to append_padded, so those zeros count towards
 * the width.
 */
#include "core/fmt/fmt.hpp"

#include "core/text/text.hpp"

#include <charconv>

namespace belvarn::fmt {

namespace {
std::optional<Align> align_of(char32_t c) {
    switch (c) {
    case U'<': return Align::left;
    case U'^': return Align::center;
    case U'>': return Align::right;
    default: return std::nullopt;
    }
}

// On success the digits are consumed and the value stored; without a digit, or when from_chars
// reports that the number overflows size_t, both arguments stay untouched.
bool read_number(std::string_view& rest, std::optional<std::size_t>& into) {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n == 0) return false;
    std::size_t value = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + n, value);
    if (r.ec != std::errc{}) return false;
    into = value;
    rest.remove_prefix(n);
    return true;
}
}  // namespace

std::optional<Spec> parse_spec(std::string_view rest) {
    Spec spec;
    if (!rest.empty()) {
        const text::Decoded first = text::decode(rest, 0);
        // The two-character form is tried first, so an alignment sign can itself be the fill:
        // "<<5" fills with '<' and aligns left.
        if (first.length < rest.size()) {
            const text::Decoded second = text::decode(rest, first.length);
            if (const auto a = align_of(second.scalar)) {
                spec.fill = first.scalar;
                spec.align = *a;
                rest.remove_prefix(first.length + second.length);
            }
        }
        // Nothing has been removed from rest yet in this case, so first still describes its front.
        if (spec.align == Align::none) {
            if (const auto a = align_of(first.scalar)) {
                spec.align = *a;
                rest.remove_prefix(first.length);
            }
        }
    }
    // The digit test makes the width optional, which leaves overflow as the one way to fail here.
    // A leading zero has no special meaning: "05" is width 5.
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9' && !read_number(rest, spec.width))
        return std::nullopt;
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        if (!read_number(rest, spec.precision)) return std::nullopt;
    }
    if (!rest.empty()) return std::nullopt;
    return spec;
}

void append_padded(std::string& out, const Spec& spec, std::string_view text) {
    const std::size_t length = spec.width ? text::scalar_count(text) : 0;
    if (!spec.width || length >= *spec.width) {
        out += text;
        return;
    }
    // Can't wrap around, as length is below the width here.
    const std::size_t missing = *spec.width - length;
    std::size_t before = 0;
    switch (spec.align) {
    case Align::right: before = missing; break;
    // An odd remainder goes after the text: 3 missing gives 1 before and 2 after.
    case Align::center: before = missing / 2; break;
    case Align::left:
    case Align::none: before = 0; break;
    }
    std::string fill;
    text::append_utf8(fill, spec.fill);
    for (std::size_t i = 0; i < before; ++i) out += fill;
    out += text;
    for (std::size_t i = before; i < missing; ++i) out += fill;
}

std::string padded(const Spec& spec, std::string_view text) {
    std::string out;
    append_padded(out, spec, text);
    return out;
}

std::string number(const Spec& spec, std::string_view decimal_text) {
    if (!spec.precision) return padded(spec, decimal_text);
    std::string digits(decimal_text);
    const std::size_t point = digits.find('.');
    // "12.30" has 5 - 2 - 1 = 2 fraction digits, so precision 4 appends two zeros.
    const std::size_t fraction = point == std::string::npos ? 0 : digits.size() - point - 1;
    if (fraction < *spec.precision) {
        if (point == std::string::npos) digits.push_back('.');
        digits.append(*spec.precision - fraction, '0');
    }
    return padded(spec, digits);
}

}  // namespace belvarn::fmt
