/*
 * Exercises the extension groups through tables of literal values: which group names populated
 * reports, which sub lines belong to an invoice line index, and what SubInvoiceLine::from takes
 * out of an ordinary line. The tests of from get their input from full_line and compare decimals
 * through same_bits, because records holding quantities, percentages or unit prices have no usable
 * == until those types compare.
 */
#include "core/extensions/extensions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::extensions {
namespace {

// A group counts once its vector has an element, whatever that element holds, and is named once
// however many it has: two third party payments give a single BG-DEX-09.
TEST(Extensions, PopulatedNamesThePresentGroupsInOrder) {
    struct Case {
        const char* name;
        Extensions ext;
        std::vector<std::string_view> want;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"only third party payments", {.third_party_payments = {ThirdPartyPayment{}}}, {"BG-DEX-09"}},
        {"sub lines with an empty list still count",
         {.sub_invoice_lines = {SubLines{0, {}}}},
         {"BG-DEX-01"}},
        {"all three",
         {.advance_payments = {AdvancePayment{}},
          .sub_invoice_lines = {SubLines{1, {SubInvoiceLine{}}}},
          .third_party_payments = {ThirdPartyPayment{}, ThirdPartyPayment{}}},
         {"BG-X-45", "BG-DEX-01", "BG-DEX-09"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(populated(c.ext), c.want);
    }
}

TEST(Extensions, SubLinesComeFromTheFirstPairOfTheLine) {
    const auto line = [](std::string id) { return SubInvoiceLine{.id = std::move(id)}; };
    // Index 5 stands before 3, so a lookup can't count on sorted pairs. Index 3 appears twice:
    // asking for it gives A1 and A2 but not B, so lists of equal index are not merged.
    const Extensions ext{.sub_invoice_lines = {
                             SubLines{5, {line("5a")}},
                             SubLines{3, {line("A1"), line("A2")}},
                             SubLines{3, {line("B")}},
                             SubLines{0, {}},
                         }};
    struct Case {
        std::size_t index;
        std::vector<std::string> want;
    };
    // Index 0 has a pair with an empty list and 1 has no pair, yet both give an empty result. The
    // cast of -1 yields the largest size_t, which is just another unmatched index.
    const Case cases[] = {
        {3, {"A1", "A2"}}, {5, {"5a"}}, {0, {}}, {1, {}}, {static_cast<std::size_t>(-1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<std::string> got;
        for (const auto& s : sub_lines(ext, c.index)) got.push_back(s.id);
        EXPECT_EQ(got, c.want);
    }
    EXPECT_TRUE(sub_lines(Extensions{}, 0).empty());
}

invoice::InvoiceLine full_line(std::string unit_code) {
    // Designated initializers must follow the member order of InvoiceLine, so moving a member
    // there means moving it here. other_references stays at its default of 0.
    return invoice::InvoiceLine{
        .id = "1",
        .note = "note",
        .order_line_reference = "PO-7",
        .accounting_reference = "4711",
        .object_identifier = Identifier::schemed("OBJ", "AAB"),
        .quantity = {numeric::Decimal{.lo = 250, .scale = 1}},
        .unit_code = std::move(unit_code),
        .net_amount = {1999},
        .period = invoice::Period{.start = date::Date{2024, 1, 1}, .end = date::Date{2024, 1, 31}},
        .allowances = {invoice::LineAllowanceCharge{.amount = {100}, .reason = "early"}},
        .charges = {invoice::LineAllowanceCharge{.amount = {50}, .reason_code = "FC"}},
        .price = invoice::PriceDetails{.net_price = {numeric::Decimal{.lo = 7996, .scale = 3}},
                                       .base_quantity_code = "H87"},
        .vat = invoice::LineVat{.category = "S", .rate = numeric::Percentage{numeric::Decimal{.lo = 19}}},
        .item = invoice::Item{.name = "widget", .attributes = {invoice::ItemAttribute{.name = "colour"}}},
    };
}

// bitwise: enough to show a value was taken over unchanged
bool same_bits(const numeric::Decimal& a, const numeric::Decimal& b) {
    // lo 250 with scale 1 and lo 25 with scale 0 count as different here, so a copy that rescaled
    // the value would fail.
    return a.lo == b.lo && a.mid == b.mid && a.hi == b.hi && a.scale == b.scale && a.negative == b.negative;
}

TEST(SubInvoiceLine, FromTakesOverTheLine) {
    const invoice::InvoiceLine line = full_line("H87");
    const SubInvoiceLine sub = SubInvoiceLine::from(line);
    EXPECT_EQ(sub.id, line.id);
    EXPECT_EQ(sub.note, line.note);
    EXPECT_EQ(sub.object_identifier, line.object_identifier);
    // ASSERT ends the test when the quantity is absent, since the next lines dereference it; the
    // later ASSERTs protect their dereferences and [0] accesses in the same way.
    ASSERT_TRUE(sub.quantity.has_value());
    EXPECT_TRUE(same_bits(sub.quantity->value.value, line.quantity.value));
    EXPECT_EQ(sub.quantity->unit_code, std::optional<std::string>("H87"));
    EXPECT_EQ(sub.net_amount, line.net_amount);
    EXPECT_EQ(sub.order_line_reference, line.order_line_reference);
    EXPECT_EQ(sub.accounting_reference, line.accounting_reference);
    EXPECT_EQ(sub.period, line.period);
    ASSERT_EQ(sub.allowances.size(), 1U);
    EXPECT_EQ(sub.allowances[0].reason, std::optional<std::string>("early"));
    ASSERT_EQ(sub.charges.size(), 1U);
    EXPECT_EQ(sub.charges[0].reason_code, std::optional<std::string>("FC"));
    EXPECT_EQ(sub.item, line.item);
    ASSERT_TRUE(sub.vat.has_value());
    EXPECT_EQ(sub.vat->category, "S");
    ASSERT_TRUE(sub.vat->rate.has_value());
    EXPECT_TRUE(same_bits(sub.vat->rate->value, line.vat.rate->value));
    ASSERT_TRUE(sub.price.has_value());
    EXPECT_TRUE(same_bits(sub.price->net_price.value, line.price.net_price.value));
    EXPECT_EQ(sub.price->base_quantity_code, std::optional<std::string>("H87"));
    EXPECT_TRUE(sub.children.empty());
}

TEST(SubInvoiceLine, FromDropsOnlyAnEmptyUnitCode) {
    struct Case {
        const char* name;
        std::string unit_code;
        std::optional<std::string> want;
    };
    // The line's unit code is a plain string while the sub line's is optional, so an empty one
    // becomes absent; a blank counts as content and h87 keeps its case.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"blank is not empty", " ", " "},
        {"kept raw", "h87", "h87"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SubInvoiceLine sub = SubInvoiceLine::from(full_line(c.unit_code));
        ASSERT_TRUE(sub.quantity.has_value());
        EXPECT_TRUE(same_bits(sub.quantity->value.value, numeric::Decimal{.lo = 250, .scale = 1}));
        EXPECT_EQ(sub.quantity->unit_code, c.want);
    }
}

}  // namespace
}  // namespace belvarn::extensions
