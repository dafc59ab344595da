/*
 * Tests RULES twice over: as three function pointers, then by its effect on small documents built
 * through xml::Xml. A rendering test adds elements to the builder, finishes it, which consumes it,
 * and compares both the text and the entries saying what was left out. Between them the tests
 * cover a prohibited element path, an element the root's sequence has no place for, and a
 * prohibited attribute.
 */
#include "formats/ubl/write/rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::ubl::write {
namespace {

using report::Kind;

// Part of the full-text comparisons, line break included, so those tests pin the output from its
// first byte.
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// This and no_place are compared with whole messages, so rewording either message in the renderer
// fails a test here.
constexpr std::string_view fenced_out = "CEN's syntax rules fence it out of the EN 16931 subset";
constexpr std::string_view no_place = "the target document's element sequence has no place for it";

// Compares addresses, not behaviour: a wrapper that forwards to the same function would fail here
// too.
TEST(Rules, JoinTheOrderTableAndTheProhibitions) {
    EXPECT_EQ(RULES.children_of, &order::children_of);
    EXPECT_EQ(RULES.forbidden_path, &prohibitions::forbidden_path);
    EXPECT_EQ(RULES.forbidden_attribute, &prohibitions::forbidden_attribute);
}

TEST(Rules, LeaveOutPrepaidPaymentsUnlessWaived) {
    // Adds elements against the schema order: the totals before the payment, cbc:PaidAmount before
    // its cbc:ID, and the document's cbc:ID last. The expected texts can match only if rendering
    // sorts at both levels.
    const auto build = [](std::vector<std::string_view> waived) {
        xml::Xml x("Invoice", {{"xmlns", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"}}, RULES);
        x.waived = std::move(waived);
        x.group("cac:LegalMonetaryTotal", [](xml::Xml& t) { t.leaf("cbc:PayableAmount", "90.00"); });
        // Ties the term to what is added inside the callback; the entry for the left-out element
        // carries it below.
        x.term("BG-DEX-09", [](xml::Xml& t) {
            t.group("cac:PrepaidPayment", [](xml::Xml& p) {
                p.leaf("cbc:PaidAmount", "10.00");
                p.leaf("cbc:ID", "P1");
            });
        });
        x.leaf("cbc:ID", "INV-1");
        return std::move(x).finish();
    };
    // Without a waiver the payment goes with both its children, while the rest of the document
    // still renders.
    const xml::Written fenced = build({});
    EXPECT_EQ(fenced.text, std::string(declaration) +
                               "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">\n"
                               "  <cbc:ID>INV-1</cbc:ID>\n"
                               "  <cac:LegalMonetaryTotal>\n"
                               "    <cbc:PayableAmount>90.00</cbc:PayableAmount>\n"
                               "  </cac:LegalMonetaryTotal>\n"
                               "</Invoice>\n");
    ASSERT_EQ(fenced.entries.size(), 1u);  // one for the element and all below it
    const auto& e = fenced.entries[0];
    EXPECT_EQ(e.kind, Kind::prohibited);
    EXPECT_EQ(e.path, "Invoice/cac:PrepaidPayment");
    EXPECT_EQ(e.message, fenced_out);
    EXPECT_EQ(e.rule, "UBL-CR-470");
    EXPECT_EQ(e.term, "BG-DEX-09");

    // waived, it stands in the schema's place, before the totals, with its children in order
    const xml::Written kept = build({"UBL-CR-646", "UBL-CR-470"});
    EXPECT_EQ(kept.text, std::string(declaration) +
                             "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">\n"
                             "  <cbc:ID>INV-1</cbc:ID>\n"
                             "  <cac:PrepaidPayment>\n"
                             "    <cbc:ID>P1</cbc:ID>\n"
                             "    <cbc:PaidAmount>10.00</cbc:PaidAmount>\n"
                             "  </cac:PrepaidPayment>\n"
                             "  <cac:LegalMonetaryTotal>\n"
                             "    <cbc:PayableAmount>90.00</cbc:PayableAmount>\n"
                             "  </cac:LegalMonetaryTotal>\n"
                             "</Invoice>\n");
    // The payment was moved and its children swapped, yet sorting alone leaves no entry.
    EXPECT_TRUE(kept.entries.empty());
}

// The same three leaves go under two roots with nothing else changed, so the different fate of
// cbc:DueDate comes from the root's name alone.
TEST(Rules, DropACreditNotesDueDateByTheOrderTable) {
    const auto build = [](std::string_view root) {
        xml::Xml x(root, {}, RULES);
        x.leaf("cbc:DueDate", "2024-02-01");
        x.leaf("cbc:IssueDate", "2024-01-01");
        x.leaf("cbc:ID", "1");
        return std::move(x).finish();
    };
    const xml::Written credit = build("CreditNote");
    EXPECT_EQ(credit.text, std::string(declaration) +
                               "<CreditNote>\n"
                               "  <cbc:ID>1</cbc:ID>\n"
                               "  <cbc:IssueDate>2024-01-01</cbc:IssueDate>\n"
                               "</CreditNote>\n");
    ASSERT_EQ(credit.entries.size(), 1u);
    EXPECT_EQ(credit.entries[0].kind, Kind::dropped);  // the sequence, not a prohibition
    EXPECT_EQ(credit.entries[0].path, "CreditNote/cbc:DueDate");
    EXPECT_EQ(credit.entries[0].message, no_place);
    // A drop by the order table has no rule identifier to name, unlike a prohibition such as
    // UBL-CR-470 above.
    EXPECT_FALSE(credit.entries[0].rule.has_value());

    const xml::Written invoice = build("Invoice");
    EXPECT_EQ(invoice.text, std::string(declaration) +
                                "<Invoice>\n"
                                "  <cbc:ID>1</cbc:ID>\n"
                                "  <cbc:IssueDate>2024-01-01</cbc:IssueDate>\n"
                                "  <cbc:DueDate>2024-02-01</cbc:DueDate>\n"
                                "</Invoice>\n");
    EXPECT_TRUE(invoice.entries.empty());
}

// A prohibited attribute costs just itself: the element, its content and schemeID stay. The
// entry's path ends in /@schemeName to tell it from an element's path.
TEST(Rules, LeaveOutFencedAttributes) {
    xml::Xml x("Invoice", {}, RULES);
    x.group("cac:AccountingSupplierParty", [](xml::Xml& s) {
        s.group("cac:Party", [](xml::Xml& p) {
            p.leaf("cbc:EndpointID", {{"schemeName", "GLN"}, {"schemeID", "0088"}}, "4000001000005");
        });
    });
    const xml::Written w = std::move(x).finish();
    // The fragment runs from the opening of the tag to its end, so finding it also shows that
    // schemeName is gone.
    EXPECT_NE(w.text.find("<cbc:EndpointID schemeID=\"0088\">4000001000005</cbc:EndpointID>"), std::string::npos);
    ASSERT_EQ(w.entries.size(), 1u);
    EXPECT_EQ(w.entries[0].kind, Kind::prohibited);
    EXPECT_EQ(w.entries[0].path, "Invoice/cac:AccountingSupplierParty/cac:Party/cbc:EndpointID/@schemeName");
    EXPECT_EQ(w.entries[0].rule, "UBL-DT-08");
}

}  // namespace
}  // namespace belvarn_formats::ubl::write
