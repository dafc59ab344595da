/*
 * Runs the UBL reader over the files of the XML corpus and checks its results against the
 * documents themselves. A file that does not decode, does not parse or has another root is passed
 * over. In the rest, repeated once-only elements are cut before one Reader reads the root and
 * hands over its entries. Some checks hold for each UBL file, the stricter ones only for paths
 * known to be published as valid.
 */
#include "formats/ubl/once.hpp"
#include "formats/ubl/read/read.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/once.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

bool is_ubl(xml::Node root) {
    const std::string_view n = xml::name(root);
    const std::string_view ns = xml::namespace_uri(root);
    return (n == "Invoice" && ns == "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2") ||
           (n == "CreditNote" && ns == "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2");
}

// Published as valid: CEN's own examples and the XRechnung test suite's invoices.
bool published_valid(const std::string& path) {
    return path.starts_with("en16931/ubl/examples/") || path.starts_with("xrechnung-testsuite/");
}

// As the front door reads: further occurrences of once-only elements are cut first.
// Every UBL document reads; the published valid ones without a fatal entry.
void read_corpus_file(const std::string& path, std::size_t& read) {
    const std::string bytes = xml::corpus::bytes(path);
    const auto decoded = xml::decode(bytes);
    if (!decoded) return;
    auto doc = xml::parse(decoded->text);
    if (!doc || !is_ubl(xml::document_element(*doc))) return;
    // Counted only once the root is known to be UBL, so files passed over above leave the number
    // alone.
    ++read;
    const auto hits = xml::duplicates(*doc, once_table());
    const std::string cut = xml::without(decoded->text, hits);
    if (!hits.empty()) {
        doc = xml::parse(cut);
        ASSERT_TRUE(doc) << to_string(doc.error());
    }
    // Looked up again because doc may now hold the parse of the cut text, and the root tested
    // above belonged to the earlier parse.
    const xml::Node root = xml::document_element(*doc);

    Reader reader;
    const auto invoice = reader.read(root);
    const auto entries = std::move(reader).finish();
    // Compares two truth values, so a CreditNote root read as an invoice fails just as the reverse
    // does.
    EXPECT_EQ(invoice.kind == belvarn::invoice::DocumentKind::CreditNote, xml::name(root) == "CreditNote");
    EXPECT_EQ(invoice.specification_id, xml::child_text(root, "CustomizationID"));
    for (const Entry& e : entries) {
        EXPECT_FALSE(e.path.empty());
        EXPECT_FALSE(e.message.empty());
        if (published_valid(path)) {
            EXPECT_NE(level(e), belvarn::validation::Severity::fatal) << to_string(e);
            EXPECT_NE(e.kind, report::Kind::malformed) << path << ": " << to_string(e);
            EXPECT_NE(e.kind, report::Kind::missing) << path << ": " << to_string(e);
        }
    }
    if (!published_valid(path)) return;
    EXPECT_TRUE(invoice.number);
    EXPECT_TRUE(invoice.issue_date);
    EXPECT_TRUE(invoice.currency);
    EXPECT_TRUE(invoice.seller.name);
}

TEST(UblCorpus, ReadsWithoutFault) {
    if (!xml::corpus::read_each(read_corpus_file)) GTEST_SKIP() << xml::corpus::root << " is absent";
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
