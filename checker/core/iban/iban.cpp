#include "core/iban/iban.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/iban/countries.hpp"
#include "core/text/text.hpp"

namespace belvarn::iban {
namespace {

constexpr std::size_t max_iban = 34;          // ISO 13616
constexpr std::size_t min_iban = 15;
constexpr std::size_t max_creditor_id = 35;   // EPC: up to 28 for the national part
constexpr std::size_t min_creditor_id = 8;    // country, check digits, business code, one more

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The text without white space and in upper case, or absent when it holds anything
// but ASCII letters and digits (invalid UTF-8 included) or more than Max of them.
template <std::size_t Max>
struct Compact {
    std::array<char, Max> chars{};
    std::size_t size = 0;
    std::string_view view() const { return {chars.data(), size}; }
};

template <std::size_t Max>
std::optional<Compact<Max>> compact(std::string_view text) {
    Compact<Max> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const text::Decoded d = text::decode(text, pos);
        pos += d.length;
        if (d.valid && text::is_white_space(d.scalar)) continue;
        if (!d.valid || d.scalar > 0x7F) return std::nullopt;
        char c = static_cast<char>(d.scalar);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!is_digit(c) && !is_upper(c)) return std::nullopt;
        if (out.size == Max) return std::nullopt;  // stop early: no long copies of hostile text
        out.chars[out.size++] = c;
    }
    return out;
}

// Remainder mod 97 after appending the characters, letters counting as 10..35.
unsigned mod97(unsigned r, std::string_view s) {
    for (const char c : s) {
        if (is_digit(c)) r = (r * 10 + static_cast<unsigned>(c - '0')) % 97;
        else r = (r * 100 + static_cast<unsigned>(c - 'A') + 10) % 97;
    }
    return r;
}

// Country of the registry and check digits as ISO 7064 MOD 97-10 computes them:
// 98 - (n mod 97) is never 00, 01 or 99, which would alias 97, 98 and 02.
std::optional<Country> head(std::string_view s) {
    if (!is_digit(s[2]) || !is_digit(s[3])) return std::nullopt;
    const int check = (s[2] - '0') * 10 + (s[3] - '0');
    if (check < 2 || check > 98) return std::nullopt;
    return find_country(s.substr(0, 2));
}

bool fits(char c, char kind) {
    switch (kind) {
    case 'n': return is_digit(c);
    case 'a': return is_upper(c);
    case 'c': return is_digit(c) || is_upper(c);
    default: return false;
    }
}

}  // namespace

std::optional<Country> find_country(std::string_view code) {
    const auto it = std::ranges::lower_bound(countries, code, {}, &Country::code);
    if (it == countries.end() || it->code != code) return std::nullopt;
    return *it;
}

bool is_valid_iban(std::string_view text) {
    const auto c = compact<max_iban>(text);
    if (!c || c->size < min_iban) return false;
    const std::string_view s = c->view();
    const auto country = head(s);
    if (!country || s.size() != country->length) return false;
    const std::string_view bban = s.substr(4);
    for (std::size_t i = 0; i < bban.size(); ++i)
        if (!fits(bban[i], country->bban[i])) return false;
    return mod97(mod97(0, bban), s.substr(0, 4)) == 1;
}

bool is_valid_creditor_id(std::string_view text) {
    const auto c = compact<max_creditor_id>(text);
    if (!c || c->size < min_creditor_id) return false;
    const std::string_view s = c->view();
    if (!head(s)) return false;
    // positions 5..7, the creditor business code, stay out of the check
    return mod97(mod97(0, s.substr(7)), s.substr(0, 4)) == 1;
}

}  // namespace belvarn::iban
