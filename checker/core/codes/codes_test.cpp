/*
 * Tests the byte-exact list search, the mapping between VAT categories and codes, and the rule on
 * which categories may share a document. The tables lean on near misses, such as a wrong letter
 * case, added spaces or an embedded zero byte, because the lookups must not forgive them. The
 * category codes are also compared with the generated guard list, which ties the enumeration to
 * the table used for checking.
 */
#include "core/codes/codes.hpp"

#include "core/codes/guard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::codes {
namespace {

using namespace std::string_view_literals;

TEST(Codes, ContainsComparesBytesOverASortedList) {
    // byte order: "633" before "71", a prefix first, capitals before small letters,
    // bytes above 0x7F last
    static constexpr std::array<std::string_view, 7> list{"", "380", "633", "71", "7A", "S", "\xC3\x9F"};
    // Bisection gives no dependable answer on an unsorted list, so the order of the test list is
    // proved at compile time.
    static_assert(std::ranges::is_sorted(list));
    struct Case {
        std::string_view code;
        bool want;
    };
    // The misses include a prefix, a longer code, padding, the other letter case and half of a
    // two-byte character. The sv suffix keeps the zero byte in the last row, which a plain literal
    // would lose on conversion.
    const Case cases[] = {
        {"380", true}, {"71", true},    {"633", true},  {"", true},           {"\xC3\x9F", true},
        {"38", false}, {"3800", false}, {" 380", false}, {"380 ", false},     {"s", false},
        {"7a", false}, {"\xC3", false}, {"S\0"sv, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(contains(list, c.code), c.want);
    }
    // An empty list is allowed input, and the search simply finds nothing in it.
    EXPECT_FALSE(contains(std::span<const std::string_view>{}, ""));
    EXPECT_FALSE(contains(std::span<const std::string_view>{}, "S"));
}

TEST(VatCategory, FromCodeIsExactAndCaseSensitive) {
    struct Case {
        std::string_view code;
        std::optional<VatCategory> want;
    };
    // "A" and "AEE" show that neither a prefix nor an extension of "AE" counts. The length 2 in
    // the last row keeps the zero byte inside the view.
    const Case cases[] = {
        {"S", VatCategory::S},   {"Z", VatCategory::Z},   {"E", VatCategory::E},   {"AE", VatCategory::AE},
        {"K", VatCategory::K},   {"G", VatCategory::G},   {"O", VatCategory::O},   {"L", VatCategory::L},
        {"M", VatCategory::M},   {"B", VatCategory::B},   {"ae", std::nullopt},    {"Ae", std::nullopt},
        {"s", std::nullopt},     {"S ", std::nullopt},    {" S", std::nullopt},    {"", std::nullopt},
        {"A", std::nullopt},     {"AEE", std::nullopt},   {"IC", std::nullopt},    {"X", std::nullopt},
        {std::string_view("S\0", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(from_code(c.code), c.want);
    }
}

// Every category has its code in the UNCL 5305 guard and back; the enumeration
// order, not the code's, is the sort order.
TEST(VatCategory, CodesAreTheGuardListInEnumerationOrder) {
    std::vector<std::string_view> codes;
    for (const VatCategory c : VAT_CATEGORIES) {
        EXPECT_EQ(from_code(code(c)), c);
        codes.push_back(code(c));
    }
    // Written out in full so that reordering the enumeration fails here, since that order decides
    // how categories sort.
    EXPECT_EQ(codes, (std::vector<std::string_view>{"S", "Z", "E", "AE", "K", "G", "O", "L", "M", "B"}));
    EXPECT_TRUE(std::ranges::is_sorted(VAT_CATEGORIES));
    // The guard's table is in byte order, so the codes must be sorted before the comparison: they
    // then run AE, B, E and so on to Z.
    std::ranges::sort(codes);
    EXPECT_TRUE(std::ranges::equal(codes, guard::VAT_CATEGORY.codes));
    EXPECT_EQ(to_string(VatCategory::AE), "AE");
    EXPECT_EQ(to_string(VatCategory::S, {.width = 3, .align = fmt::Align::right}), "  S");
}

TEST(VatCategory, CanShareDocumentReportsTheFirstConflict) {
    using enum VatCategory;
    // Leaves out the reason, which the text test further down checks word for word.
    struct Expected {
        std::vector<std::string_view> rules;
        VatCategory first;
        VatCategory second;
    };
    const std::vector<std::string_view> not_subject{"BR-O-11", "BR-O-12", "BR-O-13", "BR-O-14"};
    const std::vector<std::string_view> split{"BR-B-02"};
    struct Case {
        std::string_view name;
        std::vector<VatCategory> categories;
        std::optional<Expected> want;
    };
    // Several rows hold the same conflict in different orders, to show that O and B are named
    // first wherever they stand, while the partner of O is the first other category in the input.
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"O alone", {O}, std::nullopt},
        {"O twice", {O, O}, std::nullopt},
        {"S and O", {S, O}, Expected{not_subject, O, S}},
        {"O then Z", {O, O, Z, S}, Expected{not_subject, O, Z}},
        {"O beats B and S", {S, B, O}, Expected{not_subject, O, S}},
        {"O first, then B", {O, B, S}, Expected{not_subject, O, B}},
        {"B and S", {B, S}, Expected{split, B, S}},
        {"S and B: B is named first", {S, S, B}, Expected{split, B, S}},
        {"B and Z", {B, Z}, std::nullopt},
        {"B alone", {B, B}, std::nullopt},
        {"everything but O and B", {S, Z, E, AE, K, G, L, M}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = can_share_document(c.categories);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        // Both sides agree by now, so an empty result was also the expected one and there is
        // nothing more to compare.
        if (!got) continue;
        EXPECT_TRUE(std::ranges::equal(got->rules, c.want->rules));
        EXPECT_EQ(got->first, c.want->first);
        EXPECT_EQ(got->second, c.want->second);
    }
}

TEST(CategoryConflict, TextNamesCodesRulesAndReason) {
    using enum VatCategory;
    // K comes first in the input, yet the text must begin with O.
    const std::vector<VatCategory> o_and_k{K, O};
    EXPECT_EQ(to_string(*can_share_document(o_and_k)),
              "VAT categories O and K cannot share one document (BR-O-11, BR-O-12, BR-O-13, BR-O-14) — "
              "\"Not subject to VAT\" is exclusive: an invoice carrying it may carry nothing else. Bill the "
              "out-of-scope items as their own document");
    // A single rule is printed without a comma, where the four rules above are joined by them.
    const std::vector<VatCategory> b_and_s{B, S};
    EXPECT_EQ(to_string(*can_share_document(b_and_s)),
              "VAT categories B and S cannot share one document (BR-B-02) — split payment and the standard "
              "rate cannot appear on one document; BR-B-01 also requires a split-payment invoice to be "
              "domestic Italian");
    const CategoryConflict c = *can_share_document(b_and_s);
    // The message is already longer than 80 characters, so this width must leave it unchanged.
    EXPECT_EQ(to_string(c, {.width = 80}), to_string(c));  // padding never cuts
}

}  // namespace
}  // namespace belvarn::codes
