/*
 * Runs the once-only check on small UBL documents and compares the generated index with its rows.
 * Two helpers build the XML around a seller party; each document is parsed, searched for
 * duplicates with once_table(), and a hit is turned into a report entry. The last two tests need
 * no document: they compare the index with a fresh compile of once_rows and count its entries.
 */
#include "formats/ubl/once.hpp"

#include "formats/ubl/once_rows.hpp"
#include "formats/xml/once_testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::ubl {
namespace {

using report::Kind;

// The id decides between UBL-SR-12 and UBL-SR-13; the company text is the value a hit reports, so
// give each scheme its own. Nothing is escaped: pass text without markup characters.
std::string scheme(std::string_view company, std::string_view id) {
    return "<cac:PartyTaxScheme><cbc:CompanyID>" + std::string(company) +
           "</cbc:CompanyID><cac:TaxScheme><cbc:ID>" + std::string(id) + "</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>";
}

std::string document(std::string_view root, std::string_view seller_schemes) {
    // Any root name other than Invoice gets the credit note namespace.
    const std::string ns = root == "Invoice" ? "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
                                             : "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
    return "<" + std::string(root) + " xmlns=\"" + ns +
           "\" xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
           " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
           "  <cbc:ID>1</cbc:ID>\n  <cac:AccountingSupplierParty><cac:Party>" +
           std::string(seller_schemes) + "</cac:Party></cac:AccountingSupplierParty>\n</" + std::string(root) + ">\n";
}

TEST(UblOnce, SellerTaxSchemes) {
    struct Case {
        std::string_view name;
        std::string_view root;
        std::string schemes;
        std::optional<std::string> rule;  // of the one hit, if any
        std::string_view value;
    };
    // In the last case the scheme has no ID to compare. XPath's != would be false there, but the
    // row's != must hold, so that T2 counts as a second identifier that isn't VAT.
    const Case cases[] = {
        {"two VAT identifiers", "Invoice", scheme("DE1", "VAT") + scheme("DE2", "VAT"), "UBL-SR-12", "DE2"},
        {"vat in lower case counts as VAT", "Invoice", scheme("DE1", "vat") + scheme("DE2", "Vat"), "UBL-SR-12",
         "DE2"},
        {"two other tax identifiers", "CreditNote", scheme("T1", "TAX") + scheme("T2", "FC"), "UBL-SR-13", "T2"},
        {"one of each", "Invoice", scheme("DE1", "VAT") + scheme("T1", "TAX"), std::nullopt, ""},
        {"a scheme without identifier is not VAT", "Invoice",
         scheme("T1", "TAX") + "<cac:PartyTaxScheme><cbc:CompanyID>T2</cbc:CompanyID></cac:PartyTaxScheme>",
         "UBL-SR-13", "T2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = document(c.root, c.schemes);
        const auto doc = xml::parse(xml);
        ASSERT_TRUE(doc);
        const auto hits = xml::duplicates(*doc, once_table());
        // Ends the test on a wrong count, before hits[0] is used.
        ASSERT_EQ(hits.size(), c.rule ? 1u : 0u);
        if (!c.rule) continue;
        const report::Entry e = xml::duplicate_entry(hits[0], "the UBL 2.1 schema");
        EXPECT_EQ(e.kind, Kind::duplicate);
        EXPECT_EQ(e.rule, c.rule);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.path, std::string(c.root) + "/AccountingSupplierParty/Party/PartyTaxScheme/CompanyID");
        // Cutting the hit must remove the second CompanyID and nothing else: its text is gone, and
        // the document is shorter by exactly the length of the element's range, so its
        // PartyTaxScheme stays.
        const std::string cut = xml::without(xml, hits);
        EXPECT_EQ(cut.find(std::string(c.value)), std::string::npos);
        EXPECT_EQ(xml.size() - cut.size(), xml::range(hits[0].element).end - xml::range(hits[0].element).begin);
    }
}

TEST(UblOnce, SchemaRowNamesTheSchema) {
    const std::string xml = document("Invoice", "<cac:PostalAddress/><cac:PostalAddress/>");
    const auto doc = xml::parse(xml);
    ASSERT_TRUE(doc);
    const auto hits = xml::duplicates(*doc, once_table());
    ASSERT_EQ(hits.size(), 1u);
    const report::Entry e = xml::duplicate_entry(hits[0], "the UBL 2.1 schema");
    EXPECT_EQ(e.kind, Kind::duplicate);
    EXPECT_EQ(e.path, "Invoice/AccountingSupplierParty/Party/PostalAddress");
    // A schema row yields no rule; the message names the schema instead.
    EXPECT_EQ(e.rule, std::nullopt);
    EXPECT_EQ(e.value, std::nullopt);  // empty
    EXPECT_EQ(e.message,
              "a second occurrence of an element the UBL 2.1 schema allows once; the first is read, this one is not");
}

TEST(UblOnce, GeneratedTableIsWhatCompileMakes) {
    // Fails when once_rows and the generated index no longer belong together, for example after
    // one was changed alone.
    const xml::Compiled compiled = xml::compile(once_rows);
    xml::testing::expect_same_table(once_table(), compiled.once());
}

TEST(UblOnce, TableIsBuiltOnceWithEveryRow) {
    const xml::Once& once = once_table();
    EXPECT_EQ(&once, &once_table());
    EXPECT_EQ(once.rows.size(), once_rows.size());
    // The lists under all names must hold as many entries as there are rows, so a row left out of
    // the index shows up.
    std::size_t indexed = 0;
    for (const auto& [name, list] : once.by_name) indexed += list.size();
    EXPECT_EQ(indexed, once_rows.size());
}

}  // namespace
}  // namespace belvarn_formats::ubl
