/*
 * Runs whole documents through read and read_with and checks which error, syntax, invoice fields
 * and entries come out. Most inputs are short XML strings written in the tests; the hybrid PDFs
 * come from the builder in testing.hpp. The tests follow the order of the work: PDF or XML, errors
 * of decoding and parsing, the root, repeated and empty elements, and at the end the payload of a
 * PDF. syntax_of is also called directly, on a tree parsed in the test.
 */
#include "formats/read.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn_formats {
namespace {

// Gives the error as text, or "read" on success, so that a document read by mistake shows up as a
// plain mismatch and no missing error is touched.
std::string failure(std::string_view bytes) {
    const auto got = read(bytes);
    if (got) return "read";
    return to_string(got.error());
}

TEST(Read, OnlyFourBytesOfPdfHeaderMakeAPdf) {
    // One byte short of the header, so the bytes go to the XML parser and fail there as not
    // well-formed.
    const auto three = read("%PD");
    ASSERT_FALSE(three.has_value());
    const auto* xml = std::get_if<Error::Xml>(&three.error().value);
    ASSERT_NE(xml, nullptr) << to_string(three.error());
    EXPECT_TRUE(std::holds_alternative<xml::Error::NotWellFormed>(xml->error.value)) << to_string(three.error());

    // The first four bytes decide alone: both inputs count as a PDF and then fail in the
    // extraction, which the error kind Pdf shows.
    for (const std::string_view bytes : {std::string_view("%PDF"), std::string_view("%PDF-1.7\n%\xe2\xe3\n1 0 obj")}) {
        SCOPED_TRACE(bytes);
        const auto got = read(bytes);
        ASSERT_FALSE(got.has_value());
        EXPECT_TRUE(std::holds_alternative<Error::Pdf>(got.error().value));
    }
    // no sniffing past the first byte
    const auto late = read(" %PDF-1.7");
    ASSERT_FALSE(late.has_value());
    EXPECT_FALSE(std::holds_alternative<Error::Pdf>(late.error().value));
}

TEST(Read, RootDecidesTheSyntax) {
    // Ends in an open "<", and each row supplies the rest up to ">".
    constexpr std::string_view expected =
        "expected a UBL <Invoice> or <CreditNote>, a CII <CrossIndustryInvoice>, or a PDF; found <";
    struct Case {
        std::string_view xml;
        std::string_view found;
    };
    // A known name in a wrong namespace is reported with that namespace, an unknown name without.
    // The namespace ending in :10 is a mere prefix of the right one, :100, and the lower case root
    // differs in case only, so both show that the comparison is exact. The last row has a quote
    // and a backslash in its namespace, and each gets a backslash in the message.
    const Case cases[] = {
        {"<Order xmlns='urn:oasis:names:specification:ubl:schema:xsd:Order-2'/>", "Order>"},
        {"<Invoice xmlns='urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2'/>",
         "Invoice in namespace \"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\">"},
        {"<CreditNote xmlns='urn:oasis:names:specification:ubl:schema:xsd:Invoice-2'/>",
         "CreditNote in namespace \"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"},
        {"<CrossIndustryInvoice/>", "CrossIndustryInvoice in namespace \"\">"},
        {"<p:CrossIndustryInvoice xmlns:p='urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:10'/>",
         "CrossIndustryInvoice in namespace \"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:10\">"},
        {"<crossindustryinvoice xmlns='urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100'/>",
         "crossindustryinvoice>"},
        {"<Invoice xmlns='urn:x\"\\y'/>", "Invoice in namespace \"urn:x\\\"\\\\y\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(failure(c.xml), std::string(expected) + std::string(c.found));
    }
}

TEST(Read, RecognisedRoots) {
    struct Case {
        std::string_view xml;
        Syntax want;
    };
    // The prefixes x and rsm play no part: only the local name and the namespace behind the prefix
    // are compared.
    const Case cases[] = {
        {"<Invoice xmlns='urn:oasis:names:specification:ubl:schema:xsd:Invoice-2'/>", Syntax::ubl},
        {"<x:CreditNote xmlns:x='urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2'/>", Syntax::ubl},
        {"<rsm:CrossIndustryInvoice xmlns:rsm='urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100'/>",
         Syntax::cii},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Parsed here and handed to syntax_of directly, as these roots are empty and only their
        // recognition is under test.
        const auto doc = xml::parse(c.xml);
        ASSERT_TRUE(doc.has_value());
        const auto got = syntax_of(xml::document_element(*doc));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.want);
    }
}

// Well-formed at any depth: nested(2) is <a><a></a></a>. So nothing but the depth limit can refuse
// it.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

TEST(Read, ReadingErrorsPassThrough) {
    struct Case {
        std::string bytes;
        std::string_view starts;
    };
    // No row has an invoice root, yet none is refused for its root: encoding, well-formedness and
    // depth are checked before syntax_of sees the tree.
    const Case cases[] = {
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", "the document is encoded as ISO-8859-1;"},
        {"<a><b></a>", "not well-formed XML at line 1, column "},
        {nested(70), "nested 70 elements deep, and the limit is 64."},
        {"", "not well-formed XML"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters, since nested(70) alone is 490 long.
        SCOPED_TRACE(c.bytes.substr(0, 40));
        EXPECT_TRUE(failure(c.bytes).starts_with(c.starts)) << failure(c.bytes);
    }
}

// Leaves the root element open; whoever appends to it must also close CrossIndustryInvoice.
constexpr std::string_view cii_head =
    "<rsm:CrossIndustryInvoice xmlns:rsm='urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100' "
    "xmlns:ram='urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100'>";

TEST(Read, FurtherOccurrencesAreReportedFirstAndNeverRead) {
    // The two IDs are not neighbours: a TypeCode stands between them, and the second still counts
    // as a repeat.
    const std::string doc = std::string(cii_head) +
                            "<rsm:ExchangedDocument><ram:ID>FIRST</ram:ID><ram:TypeCode>380</ram:TypeCode>"
                            "<ram:ID>SECOND</ram:ID></rsm:ExchangedDocument></rsm:CrossIndustryInvoice>";
    const auto got = read(doc);
    ASSERT_TRUE(got.has_value()) << to_string(got.error());
    EXPECT_EQ(got->syntax, Syntax::cii);
    EXPECT_EQ(got->invoice.number, "FIRST");
    ASSERT_FALSE(got->entries.empty());
    const report::Entry& first = got->entries.front();
    // Either kind will do; what counts here is that the repeat comes first in the list, with its
    // path and the value that was cut.
    EXPECT_TRUE(first.kind == report::Kind::duplicate || first.kind == report::Kind::repeated);
    EXPECT_EQ(first.path, "CrossIndustryInvoice/ExchangedDocument/ID");
    EXPECT_EQ(first.value, "SECOND");
    // the reader never met the second
    for (std::size_t i = 1; i < got->entries.size(); ++i) {
        EXPECT_EQ(to_string(got->entries[i]).find("SECOND"), std::string::npos) << to_string(got->entries[i]);
    }
    EXPECT_FALSE(got->extracted.has_value());
}

TEST(Read, UblGoesThroughTheUblReaderAfterTheOnceCheck) {
    // Both UBL roots share one once-only table and one reader, so the same repeat must give the
    // same result under each.
    for (const std::string_view root : {"Invoice", "CreditNote"}) {
        SCOPED_TRACE(root);
        const std::string doc = "<" + std::string(root) + " xmlns='urn:oasis:names:specification:ubl:schema:xsd:" +
                                std::string(root) +
                                "-2' xmlns:cbc='urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2'>"
                                "<cbc:ID>FIRST</cbc:ID><cbc:ID>SECOND</cbc:ID></" + std::string(root) + ">";
        const auto got = read(doc);
        ASSERT_TRUE(got.has_value()) << to_string(got.error());
        EXPECT_EQ(got->syntax, Syntax::ubl);
        EXPECT_EQ(got->invoice.number, "FIRST");
        ASSERT_FALSE(got->entries.empty());
        EXPECT_EQ(got->entries.front().value, "SECOND");
    }
}

// Empty elements at one path make one entry with their count: hostile input with
// millions of them must not make millions of entries.
TEST(Read, EmptyElementsAtOnePathMakeOneEntry) {
    // Each IncludedNote has a child and so is not empty itself; only its Content counts, 1000
    // times at one path. LanguageID is empty once and gets the wording for a single element.
    std::string doc = std::string(cii_head) + "<rsm:ExchangedDocument><ram:ID>A</ram:ID><ram:TypeCode>380</ram:TypeCode>";
    for (int i = 0; i < 1000; ++i) doc += "<ram:IncludedNote><ram:Content/></ram:IncludedNote>";
    doc += "<ram:LanguageID/></rsm:ExchangedDocument></rsm:CrossIndustryInvoice>";
    const auto got = read(doc);
    ASSERT_TRUE(got.has_value()) << to_string(got.error());
    std::vector<std::string> empty;
    for (const report::Entry& e : got->entries) {
        // The reader may add entries of other kinds for so bare a document, so only those under
        // this rule are collected.
        if (e.rule == "PEPPOL-EN16931-R008") empty.push_back(e.path + ": " + e.message);
    }
    const std::vector<std::string> want{
        "CrossIndustryInvoice/ExchangedDocument/IncludedNote/Content: 1000 elements at this path with neither child "
        "elements nor text; read as absent",
        "CrossIndustryInvoice/ExchangedDocument/LanguageID: an element with neither child elements nor text; read as "
        "absent",
    };
    // Compares the order too: the path met first comes first.
    EXPECT_EQ(empty, want);
}

TEST(Read, SyntaxNames) {
    EXPECT_EQ(to_string(Syntax::ubl), "UBL 2.1");
    EXPECT_EQ(to_string(Syntax::cii), "UN/CEFACT CII D16B");
}

TEST(ReadWith, ReadsThePayloadOfAHybridAndKeepsWhatWasExtracted) {
    // Only the relationship is changed from the builder's defaults. It is reported as a divergence
    // and does not stop the reading.
    zugferd::extract::testing::Hybrid h;
    h.relationship = "/Data";
    const auto got = read_with(zugferd::extract::testing::build(h), zugferd::Limits{});
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->extracted);
    EXPECT_EQ(got->syntax, Syntax::cii);
    EXPECT_EQ(got->invoice.specification_id, "urn:cen.eu:en16931:2017");
    EXPECT_EQ(zugferd::extract::debug(got->extracted->divergences), "[Relationship { found: \"Data\", profile: En16931 }]");
    const auto entries = container_entries(got->extracted->divergences);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, report::Kind::container);

    // The PDF around the payload is intact, so extraction succeeds and the unclosed <a> has to
    // come back as an Xml error, not as a Pdf one.
    zugferd::extract::testing::Hybrid broken;
    broken.payload = "<a>";
    const auto not_xml = read_with(zugferd::extract::testing::build(broken), zugferd::Limits{});
    ASSERT_FALSE(not_xml);
    EXPECT_TRUE(std::holds_alternative<Error::Xml>(not_xml.error().value));
}

}  // namespace
}  // namespace belvarn_formats
