/*
 * Decides whether a text is a well-formed identifier, with one predicate per scheme and no shared
 * state. The usual path is to normalize white space, check length and digits, and only then
 * calculate a check digit, because the arithmetic relies on ASCII digits. The dk_ predicates skip
 * the normalizing and judge the text as given.
 */
#include "core/validation/rules/peppol/identifiers.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/text.hpp"

namespace belvarn::validation::rules::peppol {
namespace {

// Plain ranges do not depend on the locale, and the bytes of non-ASCII characters fall outside
// them.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int digit(char c) { return c - '0'; }

// True for an empty text, so callers check the length or emptiness themselves.
bool all_digits(std::string_view s) { return std::ranges::all_of(s, is_digit); }
bool digits(std::string_view s, std::size_t n) { return s.size() == n && all_digits(s); }

// An xs:integer lexical form: trimmed, one optional sign, then one or more digits.
bool integer_text(std::string_view s) {
    s = text::trim(s);
    // A sign uses up a place: "+5" passes as a two-character field, a lone "+" does not.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && all_digits(s);
}

// Luhn doubling: 2d, less 9 above 9
int doubled(char c) {
    // 7 gives 14 and then 5, the sum of the digits of 14.
    const int d = 2 * digit(c);
    return d > 9 ? d - 9 : d;
}

}  // namespace

std::string normalize_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool gap = false;  // white space seen since the last piece
    for (std::size_t pos = 0; pos < text.size();) {
        const text::Decoded d = text::decode(text, pos);
        if (d.valid && text::is_white_space(d.scalar)) {
            gap = true;
        } else {
            // The space is written only once another piece follows, which drops white space at
            // both ends and reduces runs inside to one space.
            if (gap && !out.empty()) out += ' ';
            gap = false;
            // the bytes as they were: an invalid byte stays itself, not U+FFFD
            out.append(text.substr(pos, d.length));
        }
        pos += d.length;
    }
    return out;
}

// "123" passes: 3 * 2 + 1 * 1 = 7, and 10 - 7 = 3. A single "0" passes as well, as its sum is
// empty.
bool gln(std::string_view text) {
    const std::string s = normalize_space(text);
    if (s.empty() || !all_digits(s)) return false;
    // weights 3, 1, 3, ... leftwards from the digit before the check digit; no length
    // limit, so keep the sum reduced
    int sum = 0;
    int weight = 3;
    for (std::size_t i = s.size() - 1; i-- > 0;) {
        sum = (sum + weight * digit(s[i])) % 10;
        weight = 4 - weight;
    }
    return (10 - sum) % 10 == digit(s.back());
}

bool no_orgnr(std::string_view text) {
    const std::string s = normalize_space(text);
    // Nine zeros would satisfy the sum below, hence the explicit exclusion.
    if (!digits(s, 9) || s == "000000000") return false;
    constexpr std::array<int, 8> weights{3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) sum += weights[i] * digit(s[i]);
    const int r = sum % 11;
    const int check = r == 0 ? 0 : 11 - r;
    // A remainder of 1 asks for a check digit of 10, which no single digit can give, so such
    // numbers are rejected. "100000008" passes: the sum is 3, and 11 - 3 = 8.
    return check != 10 && check == digit(s[8]);
}

bool be_enterprise_number(std::string_view text) {
    const std::string s = normalize_space(text);
    if (!digits(s, 10)) return false;
    int n = 0;
    for (std::size_t i = 0; i < 8; ++i) n = n * 10 + digit(s[i]);
    const int c = digit(s[8]) * 10 + digit(s[9]);
    // The check value runs from 1 to 97, never 0: when the first eight digits divide evenly by 97,
    // the last two have to be 97.
    return c == 97 - n % 97;
}

bool codice_ipa(std::string_view text) {
    const std::string s = normalize_space(text);
    return s.size() == 6 && std::ranges::all_of(s, [](char c) { return is_digit(c) || is_letter(c); });
}

// Positions count characters, not bytes, because the unexamined ones may take several bytes.
bool codice_fiscale(std::string_view text) {
    const std::string s = normalize_space(text);
    // byte offset of each character, up to the 17th, and the end
    std::array<std::size_t, 18> at{};
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size() && count < 17;) {
        at[count++] = pos;
        pos += text::decode(s, pos).length;
    }
    // The loop stops at the 17th character, so 17 means too long; the offsets have room for these
    // and the end.
    if (count == 17) return false;
    at[count] = s.size();
    // characters first..last, 1-based
    const auto chars = [&](std::size_t first, std::size_t last) {
        return std::string_view(s).substr(at[first - 1], at[last] - at[first - 1]);
    };
    const auto letters = [&](std::size_t first, std::size_t last) {
        const std::string_view part = chars(first, last);
        return part.size() == last - first + 1 && std::ranges::all_of(part, is_letter);
    };
    // The sign counts as one of the 11 characters, leaving ten digits after it.
    if (count == 11) {
        std::string_view rest = s;
        if (rest.front() == '+' || rest.front() == '-') rest.remove_prefix(1);
        return !rest.empty() && all_digits(rest);
    }
    if (count == 16) {
        // characters 12 to 14 are not examined
        return letters(1, 6) && integer_text(chars(7, 8)) && letters(9, 9) && integer_text(chars(10, 11)) &&
               integer_text(chars(15, 15)) && letters(16, 16);
    }
    return false;
}

bool partita_iva(std::string_view text) {
    const std::string s = normalize_space(text);
    const std::string_view v = s;
    // Without the prefix nothing is checked and the text is accepted.
    if (!v.starts_with("IT") && !v.starts_with("it")) return true;
    const std::string_view d = v.substr(2);
    if (!digits(d, 11)) return false;
    int sum = 0;
    // Every second digit is doubled, the last one counts as it is: in "IT00000000018" the 1 gives
    // 2, and 2 + 8 = 10.
    for (std::size_t i = 0; i < d.size(); ++i) sum += i % 2 == 1 ? doubled(d[i]) : digit(d[i]);
    return sum % 10 == 0;
}

bool se_orgnr(std::string_view text) {
    const std::string s = normalize_space(text);
    if (!digits(s, 10)) return false;
    int sum = 0;
    // Doubling starts at the first digit here, and the check digit stays out of the sum.
    for (std::size_t i = 0; i < 9; ++i) sum += i % 2 == 0 ? doubled(s[i]) : digit(s[i]);
    const int u = sum % 10;
    return (u == 0 ? 0 : 10 - u) == digit(s[9]);
}

bool abn(std::string_view text) {
    const std::string s = normalize_space(text);
    if (!digits(s, 11)) return false;
    constexpr std::array<int, 11> weights{10, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
    // "10000000000" therefore sums to 0 and passes.
    int sum = -weights[0];  // the first digit counts less one
    for (std::size_t i = 0; i < weights.size(); ++i) sum += weights[i] * digit(s[i]);
    return sum % 89 == 0;
}

bool kvk(std::string_view text) { return digits(normalize_space(text), 8); }

bool oin(std::string_view text) { return digits(normalize_space(text), 20); }

bool dutch_vat(std::string_view text) {
    const std::string s = normalize_space(text);
    const std::string_view v = s;
    // The length test comes first, so the fixed positions after it exist.
    return v.size() == 14 && v.starts_with("NL") && all_digits(v.substr(2, 9)) && v[11] == 'B' &&
           all_digits(v.substr(12));
}

bool kvk_establishment(std::string_view text) { return digits(normalize_space(text), 12); }

bool dk_cvr(std::string_view text) { return digits(text, 8) || dk_and_eight(text); }

bool dk_p_number(std::string_view text) { return digits(text, 10); }

// The prefix test has to come first, as substr(2) throws on a shorter text.
bool dk_and_eight(std::string_view text) { return text.starts_with("DK") && digits(text.substr(2), 8); }

}  // namespace belvarn::validation::rules::peppol
