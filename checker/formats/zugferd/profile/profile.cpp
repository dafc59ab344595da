/*
 * Recognises a profile by searching simplified text for keywords, and gives each profile its
 * printed names. fold strips punctuation, spaces and case, so that "BASIC WL" and "basic-wl" look
 * alike; from_fold searches the result, and parse decides which part of the text is searched
 * first.
 */
#include "formats/zugferd/profile/profile.hpp"

#include "core/text/text.hpp"

#include <unicode/uchar.h>

#include <array>
#include <utility>

namespace belvarn_formats::zugferd::profile {

namespace {

// Letter and other numbers count as well as decimal digits, so a superscript two is kept.
bool is_alphanumeric(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Each word must be in folded form, lower case without spaces or punctuation, or it can never
// match.
struct Keyword {
    std::string_view word;
    Profile::Kind kind;
};
// tried in this order: "basicwl" before "basic", "extended" and "xrechnung" before the
// "en16931" their identifiers also carry
constexpr std::array<Keyword, 7> keywords{{
    {"minimum", Profile::Minimum},
    {"basicwl", Profile::BasicWl},
    {"basic", Profile::Basic},
    {"extended", Profile::Extended},
    {"xrechnung", Profile::XRechnung},
    {"en16931", Profile::En16931},
    {"comfort", Profile::En16931},
}};

}  // namespace

std::string fold(std::string_view text) {
    std::string out;
    std::string one;
    belvarn::text::for_each_scalar(text, [&](char32_t c) {
        // Filtering comes before lowering, so a combining dot that lowering itself produces is
        // kept.
        if (!is_alphanumeric(c)) return;
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            return;
        }
        // one character at a time: its full lower case, which may be several
        one.clear();
        belvarn::text::append_utf8(one, c);
        out += belvarn::text::to_lower(one);
    });
    return out;
}

// Expects folded input and matches inside longer runs: "extendedb2b" gives Extended.
std::optional<Profile> Profile::from_fold(std::string_view folded) {
    for (const Keyword& k : keywords)
        if (folded.find(k.word) != std::string_view::npos) return Profile{k.kind};
    return std::nullopt;
}

// For "urn:cen.eu:en16931:2017" the last part is "2017", which names nothing; the whole folds to
// "urnceneuen169312017", which contains "en16931".
Profile Profile::parse(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    const std::string_view last = colon == std::string_view::npos ? text : text.substr(colon + 1);
    if (const auto p = from_fold(fold(last))) return *p;
    if (const auto p = from_fold(fold(text))) return *p;
    return Profile{Unknown};
}

namespace {
std::string_view display(Profile p) {
    switch (p.kind) {
    case Profile::Minimum: return "MINIMUM";
    case Profile::BasicWl: return "BASIC WL";
    case Profile::Basic: return "BASIC";
    case Profile::En16931: return "EN 16931";
    case Profile::Extended: return "EXTENDED";
    case Profile::XRechnung: return "XRECHNUNG";
    case Profile::Unknown: return "UNKNOWN";
    }
    // Reached only by a kind outside the enumeration, which is undefined behaviour; a new kind
    // needs a case here and in debug_name.
    std::unreachable();
}
}  // namespace

std::string to_string(Profile p, const belvarn::fmt::Spec& spec) { return belvarn::fmt::padded(spec, display(p)); }

std::string_view debug_name(Profile p) {
    switch (p.kind) {
    case Profile::Minimum: return "Minimum";
    case Profile::BasicWl: return "BasicWl";
    case Profile::Basic: return "Basic";
    case Profile::En16931: return "En16931";
    case Profile::Extended: return "Extended";
    case Profile::XRechnung: return "XRechnung";
    case Profile::Unknown: return "Unknown";
    }
    std::unreachable();
}

}  // namespace belvarn_formats::zugferd::profile
