/*
 * Checks the once-only table from detection to removal. Each case parses an invoice, compares the
 * hits of xml::duplicates with the wanted entries, removes the hits with xml::without and compares
 * the text that remains. That text is parsed again and must yield no hits, so one pass of cutting
 * has to be enough. Further tests check the validity that a repeated mandate leads to, and that
 * once_table() equals what xml::compile makes of once_rows and is a single object indexing all its
 * rows.
 */
#include "formats/cii/once.hpp"

#include "formats/cii/once_rows.hpp"
#include "formats/report/report.hpp"
#include "formats/xml/once_testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::cii {
namespace {

using report::Kind;

std::string invoice(std::string_view exchanged, std::string_view agreement, std::string_view settlement) {
    // The raw string starts with the XML declaration right after its opening bracket, because a
    // declaration is only allowed at the very start of a document. The three arguments go inside
    // the header, agreement and settlement elements, which are present even when an argument is
    // empty. The header already holds an ID, so a case that adds another would create a repeat.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"
    xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100">
  <rsm:ExchangedDocument>
    <ram:ID>INV-1</ram:ID>)") +
           std::string(exchanged) + R"(
  </rsm:ExchangedDocument>
  <rsm:SupplyChainTradeTransaction>
    <ram:ApplicableHeaderTradeAgreement>)" +
           std::string(agreement) + R"(
    </ram:ApplicableHeaderTradeAgreement>
    <ram:ApplicableHeaderTradeSettlement>)" +
           std::string(settlement) + R"(
    </ram:ApplicableHeaderTradeSettlement>
  </rsm:SupplyChainTradeTransaction>
</rsm:CrossIndustryInvoice>
)";
}

// One expected hit. The value is the element's text without the blanks around it, as " second "
// gives "second"; it is absent for the cases whose repeated element holds child elements. The cut
// is a view, so the string behind it must outlive the case list; here it is a literal or a local
// declared before the list.
struct Want {
    Kind kind;
    std::string path;
    std::optional<std::string> rule;
    std::optional<std::string> value;
    std::string_view cut;  // the text of the element that goes
};

// Report paths use local names without prefixes and have no leading slash, unlike the prefixed
// tags in the XML.
constexpr std::string_view header = "CrossIndustryInvoice/ExchangedDocument";
constexpr std::string_view agreement = "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement";
constexpr std::string_view settlement =
    "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement";

TEST(CiiOnce, ReportsAndCutsRepeats) {
    struct Case {
        std::string_view name;
        std::string xml;
        std::vector<Want> want;
    };
    const std::string terms_with_mandate =
        "<ram:SpecifiedTradePaymentTerms><ram:DirectDebitMandateID>M1</ram:DirectDebitMandateID>"
        "</ram:SpecifiedTradePaymentTerms>";
    const std::string second_terms_with_mandate =
        "<ram:SpecifiedTradePaymentTerms><ram:DirectDebitMandateID>M2</ram:DirectDebitMandateID>"
        "</ram:SpecifiedTradePaymentTerms>";
    // Hits are listed in the order they are expected, an outer element before one inside it. In
    // the mandate case the second payment terms give a warning entry and the M2 inside them an
    // error entry of its own, although the two mandates stand in different parents.
    const Case cases[] = {
        {"a second note content (warning row)",
         invoice("<ram:IncludedNote><ram:Content>first</ram:Content><ram:Content> second </ram:Content></ram:IncludedNote>",
                 "", ""),
         {{Kind::repeated, std::string(header) + "/IncludedNote/Content", "CII-SR-030", "second",
           "<ram:Content> second </ram:Content>"}}},
        {"a second type code: schema and CEN row, the schema row is first",
         invoice("<ram:TypeCode>380</ram:TypeCode><ram:TypeCode>381</ram:TypeCode>", "", ""),
         {{Kind::duplicate, std::string(header) + "/TypeCode", std::nullopt, "381", "<ram:TypeCode>381</ram:TypeCode>"}}},
        {"two references typed 50",
         invoice("",
                 "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>A</ram:IssuerAssignedID>"
                 "<ram:TypeCode>50</ram:TypeCode></ram:AdditionalReferencedDocument>"
                 "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>B</ram:IssuerAssignedID>"
                 "<ram:TypeCode>50</ram:TypeCode></ram:AdditionalReferencedDocument>",
                 ""),
         {{Kind::repeated, std::string(agreement) + "/AdditionalReferencedDocument", "CII-SR-457", std::nullopt,
           "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>B</ram:IssuerAssignedID>"
           "<ram:TypeCode>50</ram:TypeCode></ram:AdditionalReferencedDocument>"}}},
        {"a type code with blanks is not 50 without norm",
         invoice("",
                 "<ram:AdditionalReferencedDocument><ram:TypeCode>50</ram:TypeCode></ram:AdditionalReferencedDocument>"
                 "<ram:AdditionalReferencedDocument><ram:TypeCode> 50 </ram:TypeCode></ram:AdditionalReferencedDocument>",
                 ""),
         {}},
        {"the norm rows collapse blanks",
         invoice("",
                 "<ram:AdditionalReferencedDocument><ram:TypeCode>\n 916 </ram:TypeCode>"
                 "<ram:Name>a</ram:Name><ram:Name>b</ram:Name></ram:AdditionalReferencedDocument>",
                 ""),
         {{Kind::repeated, std::string(agreement) + "/AdditionalReferencedDocument/Name", "CII-SR-475", "b",
           "<ram:Name>b</ram:Name>"}}},
        {"a second payment terms whose mandate repeats the first's: the error still counts",
         invoice("", "", terms_with_mandate + second_terms_with_mandate),
         {{Kind::repeated, std::string(settlement) + "/SpecifiedTradePaymentTerms", "CII-SR-452", std::nullopt,
           second_terms_with_mandate},
          {Kind::duplicate, std::string(settlement) + "/SpecifiedTradePaymentTerms/DirectDebitMandateID",
           "CII-SR-497", "M2", ""}}},  // cut with its terms
        {"nothing repeated", invoice("<ram:TypeCode>380</ram:TypeCode>", "", terms_with_mandate), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = xml::parse(c.xml);
        // The document is dereferenced next, so a failed parse has to end the test here.
        ASSERT_TRUE(doc);
        const auto hits = xml::duplicates(*doc, once_table());
        ASSERT_EQ(hits.size(), c.want.size());
        // Starts as the full input and loses one piece per hit, which gives the expected output
        // without relying on xml::without.
        std::string expected_cut = c.xml;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const auto& w = c.want[i];
            SCOPED_TRACE(w.path);
            const report::Entry e = xml::duplicate_entry(hits[i], "the D16B schema");
            EXPECT_EQ(e.kind, w.kind);
            EXPECT_EQ(e.path, w.path);
            EXPECT_EQ(e.rule, w.rule);
            EXPECT_EQ(e.value, w.value);
            // No rule means a schema row, so the message has to name the schema through the label
            // passed to duplicate_entry.
            if (!w.rule) {
                EXPECT_NE(e.message.view().find("the D16B schema"), std::string::npos);
            }
            // An empty cut marks a hit inside an element that an earlier hit has already removed.
            // Searching for the M2 mandate at this point would find nothing, because its payment
            // terms are gone.
            if (!w.cut.empty()) {
                const auto at = expected_cut.rfind(w.cut);  // the later occurrence goes
                ASSERT_NE(at, std::string::npos);
                expected_cut.erase(at, w.cut.size());
            }
        }
        // All hits go in together, including the nested mandate hit, and must still remove each
        // stretch of text only once. Comparing the whole string also shows that blanks and line
        // breaks around the cut stay as they were.
        const std::string cut = xml::without(c.xml, hits);
        EXPECT_EQ(cut, expected_cut);
        // Cutting must leave well-formed XML, and the first occurrences that stay must not count
        // as repeats.
        const auto again = xml::parse(cut);
        ASSERT_TRUE(again);
        EXPECT_TRUE(xml::duplicates(*again, once_table()).empty());
    }
}

// The two payment terms yield a repeated entry for the terms and a duplicate entry for the mandate
// inside. The layer must come out invalid, so the milder entry for the outer element may not hide
// the inner one.
TEST(CiiOnce, MandateRepeatKeepsTheDocumentInvalid) {
    const std::string xml = invoice("", "",
                                    "<ram:SpecifiedTradePaymentTerms><ram:DirectDebitMandateID>M1</ram:DirectDebitMandateID>"
                                    "</ram:SpecifiedTradePaymentTerms><ram:SpecifiedTradePaymentTerms>"
                                    "<ram:DirectDebitMandateID>M2</ram:DirectDebitMandateID>"
                                    "</ram:SpecifiedTradePaymentTerms>");
    // The local string has the same name as the namespace. This works because a name before :: is
    // looked up only among namespaces, types and templates, so xml::parse still finds the
    // namespace.
    const auto doc = xml::parse(xml);
    ASSERT_TRUE(doc);
    std::vector<report::Entry> entries;
    for (const auto& hit : xml::duplicates(*doc, once_table())) entries.push_back(xml::duplicate_entry(hit, "the D16B schema"));
    EXPECT_EQ(report::Layer::of(std::move(entries)).validity.state, report::Validity::State::invalid);
}

// Ties the ready-made table to its source: after a change in once_rows the table has to be made
// again, or this comparison fails.
TEST(CiiOnce, GeneratedTableIsWhatCompileMakes) {
    // Kept in a named local so that it lives on while the table from once() is compared.
    const xml::Compiled compiled = xml::compile(once_rows);
    xml::testing::expect_same_table(once_table(), compiled.once());
}

TEST(CiiOnce, TableIsBuiltOnceWithEveryRow) {
    // Bound by reference, since a copy would have an address of its own and the next check would
    // fail.
    const xml::Once& once = once_table();
    EXPECT_EQ(&once, &once_table());
    ASSERT_EQ(once.rows.size(), once_rows.size());
    // Adds up the lengths of the lists in by_name. A row left out of the index would make the sum
    // fall short of the row count.
    std::size_t indexed = 0;
    for (const auto& [name, list] : once.by_name) indexed += list.size();
    EXPECT_EQ(indexed, once_rows.size());  // every row has a context name
    for (const auto& row : once.rows) EXPECT_FALSE(row.path.empty());
}

}  // namespace
}  // namespace belvarn_formats::cii
