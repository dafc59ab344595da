/*
 * Builds small invoices and credit notes as XML text, reads them through the fixture, and checks
 * both the resulting sub invoice lines and the exact entries reported. Fragments nest by passing
 * one built line as the tail of another, so a case shows only what differs from a complete line.
 * The cases cover grouping and nesting, values that are absent or empty, and sub invoice lines
 * placed under a credit note line. Entries are compared in the order they were recorded, so a
 * change in reading order can fail these tests.
 */
#include "formats/ubl/read/fixture.hpp"
#include "formats/ubl/read/read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using belvarn::extensions::SubInvoiceLine;
using fixture::read_with_totals;
using fixture::texts;
using report::Kind;

// A line complete enough that only what a case adds is reported.
std::string full(std::string_view element, std::string_view id, std::string_view inside = "") {
    // The element name is used for both the opening and the closing tag, so the same body serves
    // lines and sub lines.
    std::string s = "<cac:" + std::string(element) + "><cbc:ID>" + std::string(id) + "</cbc:ID>";
    s += R"(<cbc:InvoicedQuantity unitCode="C62">1</cbc:InvoicedQuantity>
        <cbc:LineExtensionAmount>1.00</cbc:LineExtensionAmount>
        <cac:Item><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID></cac:ClassifiedTaxCategory></cac:Item>
        <cac:Price><cbc:PriceAmount>1</cbc:PriceAmount></cac:Price>)";
    // Extra content goes after cac:Price, as the last children of the element, which is where
    // nested sub lines are placed.
    s += inside;
    s += "</cac:" + std::string(element) + ">";
    return s;
}

// Takes one level only; children have to be passed in separately.
std::vector<std::string> ids(const std::vector<SubInvoiceLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.id);
    return out;
}

TEST(UblSubLines, GroupsAndNesting) {
    const auto r = read_with_totals(
        "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>" +
        full("InvoiceLine", "1", full("SubInvoiceLine", "1.1", "<cac:SubInvoiceLine><cbc:ID>1.1.1</cbc:ID>"
                                                               "</cac:SubInvoiceLine>")) +
        full("InvoiceLine", "2") +
        full("InvoiceLine", "3", full("SubInvoiceLine", "3.1") + full("SubInvoiceLine", "3.2")));
    ASSERT_EQ(r.invoice.lines.size(), 3u);
    // Each pair holds the index of an invoice line and that line's sub lines, so indexes can skip:
    // here 0 and 2.
    const auto& pairs = r.invoice.extensions.sub_invoice_lines;
    ASSERT_EQ(pairs.size(), 2u);  // the second line has none
    EXPECT_EQ(pairs[0].first, 0u);
    EXPECT_EQ(pairs[1].first, 2u);
    EXPECT_EQ(ids(pairs[1].second), (std::vector<std::string>{"3.1", "3.2"}));
    // An ASSERT, because the next line indexes into the vector.
    ASSERT_EQ(pairs[0].second.size(), 1u);
    const SubInvoiceLine& outer = pairs[0].second[0];
    EXPECT_EQ(outer.quantity, (belvarn::extensions::SubLineQuantity{{xml::xs_decimal("1").value()}, "C62"}));
    EXPECT_TRUE(outer.price && outer.vat);
    EXPECT_EQ(ids(outer.children), std::vector<std::string>{"1.1.1"});
    const SubInvoiceLine& inner = outer.children[0];
    EXPECT_FALSE(inner.quantity);
    EXPECT_FALSE(inner.price);
    EXPECT_FALSE(inner.vat);
    // the bare inner sub line is reported under its own group, for what the schema requires
    std::vector<std::string> terms;
    // An entry without a term becomes an empty string, so it still shows up in the comparison
    // below instead of being dropped.
    for (const Entry& e : r.entries) terms.push_back(e.term.value_or(""));
    // Read from the left: first line, its first sub line, the first one nested in that. The
    // missing quantity, price and VAT category add no entries, only the missing line amount does.
    EXPECT_EQ(terms, std::vector<std::string>{"BG-25[0]/BG-DEX-01[0]/BG-DEX-01[0]/BT-131"});
}

TEST(UblSubLines, WhatASubLineDoesNotStateStaysAbsent) {
    // Three cases in one sub line: a quantity with a unit but no value, two VAT categories, and a
    // cac:Price with no amount inside.
    const std::string two_categories = R"(<cac:SubInvoiceLine><cbc:ID>a</cbc:ID>
        <cbc:InvoicedQuantity unitCode="C62"></cbc:InvoicedQuantity>
        <cbc:LineExtensionAmount>1.00</cbc:LineExtensionAmount>
        <cac:Item><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID></cac:ClassifiedTaxCategory>
          <cac:ClassifiedTaxCategory><cbc:ID>Z</cbc:ID></cac:ClassifiedTaxCategory></cac:Item>
        <cac:Price/></cac:SubInvoiceLine>)";
    const auto r = read_with_totals(full("InvoiceLine", "1", two_categories));
    const SubInvoiceLine& sub = r.invoice.extensions.sub_invoice_lines.at(0).second.at(0);
    EXPECT_EQ(sub.quantity, (belvarn::extensions::SubLineQuantity{{}, "C62"}));  // zero when empty
    EXPECT_FALSE(sub.vat);
    // The empty cac:Price element is enough to keep the price, although its missing amount is
    // reported below.
    EXPECT_TRUE(sub.price);
    const std::vector<std::string> expected{
        to_string(Entry::make(Kind::malformed, "Invoice/InvoiceLine/SubInvoiceLine/InvoicedQuantity",
                              "present without a value; the UBL schema requires a decimal")
                      .with_term("BG-25[0]/BG-DEX-01[0]/BT-129")),
        to_string(Entry::make(Kind::malformed, "Invoice/InvoiceLine/SubInvoiceLine/Price/PriceAmount",
                              "missing; the UBL schema requires it in cac:Price")
                      .with_term("BG-25[0]/BG-DEX-01[0]/BT-146")),
    };
    // The full list is compared, so this also shows that the second VAT category adds no entry of
    // its own.
    EXPECT_EQ(texts(r.entries), expected);
}

TEST(UblSubLines, UnderACreditNoteLine) {
    struct Case {
        std::string_view name;
        std::string_view quantity;
        std::vector<std::string> paths;  // of the schema entries
    };
    // CreditedQuantity inside a SubInvoiceLine brings a second schema entry, on top of the one for
    // the misplaced sub line.
    const Case cases[] = {
        {"invoiced quantity", "InvoicedQuantity", {"CreditNote/CreditNoteLine/SubInvoiceLine"}},
        {"credited quantity",
         "CreditedQuantity",
         {"CreditNote/CreditNoteLine/SubInvoiceLine", "CreditNote/CreditNoteLine/SubInvoiceLine/CreditedQuantity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sub = full("SubInvoiceLine", "1.1");
        const std::string q = "InvoicedQuantity";
        // Renames both the opening and the closing tag. Searching from at + 1 lets the loop end
        // even when the replacement is the same word, as in the first case.
        for (std::size_t at = sub.find(q); at != std::string::npos; at = sub.find(q, at + 1)) {
            sub.replace(at, q.size(), c.quantity);
        }
        std::string line = full("CreditNoteLine", "1", sub + "<cac:SubCreditNoteLine/>");
        const auto r = read_with_totals(line, "CreditNote");
        // The sub line is kept even though its place in a credit note is reported.
        ASSERT_EQ(r.invoice.extensions.sub_invoice_lines.size(), 1u);
        std::vector<std::string> paths;
        for (const Entry& e : r.entries) {
            if (e.kind == Kind::schema) paths.push_back(e.path);
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(r.entries.back().path, "CreditNoteLine/SubCreditNoteLine");
        // The entry for the misplaced sub line comes first because sub_lines records it before
        // reading the sub line's fields.
        EXPECT_EQ(r.entries.front().term, "BG-25[0]/BG-DEX-01[0]");
    }
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
