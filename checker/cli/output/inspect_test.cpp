/*
 * Runs in-memory documents and one sample from the test data through the text and JSON renderers,
 * then compares the result with a golden file, with single lines or with the parsed tree. Most
 * tests share a fixed set of three: a bare UBL invoice, a CII invoice and a hybrid PDF, whose
 * positions the expectations rely on. Sample and golden file are opened by relative path, so the
 * tests need a working directory that contains `checker`.
 */
#include "cli/output/inspect.hpp"

#include "core/json/json.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn_cli::output {
namespace {

// A file that cannot be read comes back as an empty string and raises no failure here, so callers
// have to notice the emptiness themselves.
std::string text_of(const std::string& path) {
    const auto bytes = input::bytes(path);
    return bytes ? std::string(bytes->view()) : std::string();
}

constexpr std::string_view golden = "checker/cli/testdata/golden/";

// The path is no more than a label for the output. The content comes from `bytes`, which is why
// "hybrid.pdf" need not exist on disk.
input::Loaded loaded(std::string_view path, std::string_view bytes) {
    auto read = belvarn_formats::read(bytes);
    EXPECT_TRUE(read.has_value()) << path;
    return {.read = std::move(*read), .path = std::string(path)};
}

// A UBL invoice that carries almost nothing: one element twice (the schema layer) and one
// the reader does not know (the syntax layer), in that document order.
constexpr std::string_view bare_ubl =
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
    "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>"
    "<cbc:DocumentCurrencyCode>USD</cbc:DocumentCurrencyCode>"
    "<cbc:Whatever>x</cbc:Whatever></Invoice>";

// A hybrid whose metadata names another profile than its payload: a container entry.
std::string hybrid() {
    namespace t = belvarn_formats::zugferd::extract::testing;
    t::Hybrid h;
    h.payload = t::cii("urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:basic");
    h.metadata = t::xmp("EN 16931");
    return t::build(h);
}

std::vector<input::Loaded> three() {
    // The order is part of the contract: the container test picks documents by index, the JSON
    // test lists its expectations in the same order, and the golden file holds them in this
    // sequence.
    std::vector<input::Loaded> documents;
    documents.push_back(loaded("bare.xml", bare_ubl));
    documents.push_back(loaded("checker/cli/testdata/accepted.xml", text_of("checker/cli/testdata/accepted.xml")));
    documents.push_back(loaded("hybrid.pdf", hybrid()));
    return documents;
}

TEST(Inspect, ThreeDocumentsAsText) {
    std::string out;
    inspect_text(out, three());
    const std::string want = text_of(std::string(golden) + "inspect-three.txt");
    // Without this check a missing golden file would show up as a difference over the whole output
    // and hide the real cause. The comparison after it is byte for byte, so a changed label,
    // column or line order needs a new golden file.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(out, want);
}

TEST(Inspect, ContainerNamesSyntaxAndPdf) {
    const auto documents = three();
    EXPECT_EQ(container(documents[0]), "UBL 2.1");
    EXPECT_EQ(container(documents[1]), "UN/CEFACT CII D16B");
    EXPECT_EQ(container(documents[2]), "ZUGFeRD / Factur-X (PDF/A-3 + UN/CEFACT CII D16B)");
}

// The document's texts cannot start lines of their own: controls show as the quoted
// form's escapes, everything else as stored.
TEST(Inspect, DocumentTextsCannotForgeLines) {
    const std::string cii = text_of("checker/cli/testdata/accepted.xml");
    struct Case {
        std::string_view number;  // as written in the XML
        std::string_view line;    // as printed
    };
    // The character references put real control characters into the value. Printed raw, the first
    // number would start a line "  ! forged" that looks like an entry of the reader. The last case
    // shows the limit of the escaping: quotes, a backslash and non-ASCII letters stay as they are.
    const Case cases[] = {
        {"A&#10;  ! forged", "  BT-1 number   A\\n  ! forged\n"},
        {"A&#13;B&#9;C", "  BT-1 number   A\\rB\\tC\n"},
        {"Zoë \"12\" \\ 7", "  BT-1 number   Zoë \"12\" \\ 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::string xml = cii;
        const std::size_t at = xml.find("<ram:ID>T-1</ram:ID>");
        // `replace` throws when its position is past the end, so a sample without this number has
        // to stop the test here.
        ASSERT_NE(at, std::string::npos);
        // 20 is the length of the element searched for: 8 for the opening tag, 3 for "T-1" and 9
        // for the closing tag. It has to change along with the search text.
        xml.replace(at, 20, "<ram:ID>" + std::string(c.number) + "</ram:ID>");
        std::string out;
        inspect_text(out, std::vector{loaded("a.xml", xml)});
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

// The ZUGFeRD line names the profile of the payload's own BT-24, Unknown without one.
TEST(Inspect, AHybridNamesThePayloadsProfile) {
    namespace t = belvarn_formats::zugferd::extract::testing;
    struct Case {
        std::string payload;
        std::string_view lines;  // as printed, in a row
    };
    // A payload without BT-24 and one with a foreign identifier both give Unknown; the BT-24 line
    // tells them apart, by a dash or by the text itself. Each expectation is one run of three
    // lines, so their order is checked as well.
    const Case cases[] = {
        {"<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\"/>",
         "  ZUGFeRD       Unknown\n  kind          Invoice\n  BT-24 profile —\n"},
        {t::cii("urn:example:other"), "  ZUGFeRD       Unknown\n  kind          Invoice\n  BT-24 profile urn:example:other\n"},
        {t::cii("urn:cen.eu:en16931:2017"),
         "  ZUGFeRD       En16931\n  kind          Invoice\n  BT-24 profile urn:cen.eu:en16931:2017\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        t::Hybrid h;
        h.payload = c.payload;
        std::string out;
        inspect_text(out, std::vector{loaded("a.pdf", t::build(h))});
        EXPECT_NE(out.find(c.lines), std::string::npos) << out;
    }
}

TEST(Inspect, JsonIsOneReportPerDocumentWithSourceAndDeclaration) {
    auto documents = three();
    documents.push_back(loaded("bare.xml", bare_ubl));  // the same path twice is two reports
    std::string out;
    inspect_json(out, documents);
    ASSERT_TRUE(out.ends_with("]\n"));
    // The output is parsed again and looked up by key, so apart from its ending this test does not
    // depend on the layout.
    const auto tree = belvarn::json::parse(out, {});
    ASSERT_TRUE(tree.has_value()) << out;
    const auto& reports = std::get<belvarn::json::Array>(tree->data);
    ASSERT_EQ(reports.size(), 4U);
    struct Want {
        std::string_view source;
        std::string_view declaration;
        std::string_view container_validity;
    };
    // The hybrid is the one with an invalid container, because its metadata and its payload name
    // different profiles. Its identifier is not among the known ones, so the declaration quotes it
    // in full.
    const Want wants[] = {
        {"bare.xml", "no specification identifier (BT-24)", "valid"},
        {"checker/cli/testdata/accepted.xml", "EN 16931", "valid"},
        {"hybrid.pdf", "unknown specification identifier \"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:basic\"",
         "invalid"},
        {"bare.xml", "no specification identifier (BT-24)", "valid"},
    };
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& report = std::get<belvarn::json::Object>(reports[i].data);
        EXPECT_EQ(*belvarn::json::find(report, "source"), belvarn::json::Value{std::string(wants[i].source)});
        EXPECT_EQ(*belvarn::json::find(report, "declaration"),
                  belvarn::json::Value{std::string(wants[i].declaration)});
        // The key is present with a null value, not left out, since nothing was validated.
        EXPECT_EQ(*belvarn::json::find(report, "recommendation"), belvarn::json::Value{nullptr});
        const auto& layers = std::get<belvarn::json::Array>(belvarn::json::find(report, "layers")->data);
        // The layers are read by position below, the container at 0 and the semantic layer at 3,
        // so the count has to hold before they are indexed.
        ASSERT_EQ(layers.size(), 4U);
        const auto& first = std::get<belvarn::json::Object>(layers[0].data);
        EXPECT_EQ(*belvarn::json::find(first, "validity"),
                  belvarn::json::Value{std::string(wants[i].container_validity)});
        const auto& semantic = std::get<belvarn::json::Object>(layers[3].data);
        EXPECT_EQ(*belvarn::json::find(semantic, "reason"), belvarn::json::Value{std::string("not validated")});
    }
}

}  // namespace
}  // namespace belvarn_cli::output
