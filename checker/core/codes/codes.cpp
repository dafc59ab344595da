/*
 * Maps VAT categories to codes and back, and decides whether a set of them may share one document.
 * The switch in code() is the only mapping: from_code searches through it and the conflict text
 * prints through it, so the directions cannot disagree.
 */
#include "core/codes/codes.hpp"

#include <utility>

namespace belvarn::codes {
namespace {

// A CategoryConflict only views these constants, which live as long as the program, so a returned
// conflict stays valid.
constexpr std::array<std::string_view, 4> not_subject_rules{"BR-O-11", "BR-O-12", "BR-O-13", "BR-O-14"};
constexpr std::string_view not_subject_reason =
    "\"Not subject to VAT\" is exclusive: an invoice carrying it may carry nothing else. "
    "Bill the out-of-scope items as their own document";

constexpr std::array<std::string_view, 1> split_payment_rules{"BR-B-02"};
constexpr std::string_view split_payment_reason =
    "split payment and the standard rate cannot appear on one document; "
    "BR-B-01 also requires a split-payment invoice to be domestic Italian";

}  // namespace

std::string_view code(VatCategory c) {
    switch (c) {  // no default: a new category must get its code
    case VatCategory::S: return "S";
    case VatCategory::Z: return "Z";
    case VatCategory::E: return "E";
    case VatCategory::AE: return "AE";
    case VatCategory::K: return "K";
    case VatCategory::G: return "G";
    case VatCategory::O: return "O";
    case VatCategory::L: return "L";
    case VatCategory::M: return "M";
    case VatCategory::B: return "B";
    }
    std::unreachable();
}

std::string to_string(VatCategory c, const fmt::Spec& spec) { return fmt::padded(spec, code(c)); }

std::optional<VatCategory> from_code(std::string_view text) {
    // A category left out of VAT_CATEGORIES would never be found here, even with its code in the
    // switch.
    for (const VatCategory c : VAT_CATEGORIES)
        if (code(c) == text) return c;
    return std::nullopt;
}

std::string to_string(const CategoryConflict& c, const fmt::Spec& spec) {
    std::string out = "VAT categories ";
    out += code(c.first);
    out += " and ";
    out += code(c.second);
    out += " cannot share one document (";
    for (std::size_t i = 0; i < c.rules.size(); ++i) {
        if (i > 0) out += ", ";
        out += c.rules[i];
    }
    out += ") — ";
    out += c.reason;
    return fmt::padded(spec, out);
}

std::optional<CategoryConflict> can_share_document(std::span<const VatCategory> categories) {
    const auto has = [&](VatCategory c) { return std::ranges::find(categories, c) != categories.end(); };
    // O is tested first, so {S, B, O} reports O with S and the clash of B and S is not looked at.
    if (has(VatCategory::O)) {
        // Takes the first other category in the caller's order: {O, O, Z, S} names Z.
        const auto other = std::ranges::find_if(categories, [](VatCategory c) { return c != VatCategory::O; });
        if (other != categories.end())
            return CategoryConflict{not_subject_rules, not_subject_reason, VatCategory::O, *other};
    } else if (has(VatCategory::B) && has(VatCategory::S)) {
        return CategoryConflict{split_payment_rules, split_payment_reason, VatCategory::B, VatCategory::S};
    }
    return std::nullopt;
}

}  // namespace belvarn::codes
