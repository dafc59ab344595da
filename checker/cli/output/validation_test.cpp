/*
 * Builds received results by hand and checks what is written around them in each format, without
 * reading or validating an invoice. Expected texts are put together from the library's own
 * `to_string` and `to_svrl`, so these tests fix the framing, the order and the source names, not
 * the wording of a result. SVRL output with several documents is not one XML document; it is
 * therefore split at its comment lines and each piece is parsed alone.
 */
#include "cli/output/validation.hpp"

#include "core/json/json.hpp"
#include "core/report/svrl.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace belvarn_cli::output {
namespace {

using belvarn_formats::receive::Recommendation;

belvarn_formats::receive::Received received(Recommendation r, bool with_required = false) {
    belvarn_formats::receive::Received out;
    out.recommendation = r;
    out.declaration = belvarn::profiles::Missing{};
    // An accepted document carries no reasons; the other two outcomes get one.
    if (r != Recommendation::accept) out.reasons = {"no specification identifier (BT-24)"};
    if (with_required) {
        // That `required` is set is what matters: it makes the SVRL form write a second document.
        // The report inside holds nothing but the name of its rule set.
        out.required = belvarn_formats::report::Report{};
        out.required->rule_set = belvarn_formats::report::RuleSet{.name = "XRechnung 3.0",
                                                                  .specification_id = "urn:x"};
    }
    return out;
}

// No spill is passed, so the default applies and the string returned is compared as the complete
// output.
std::string rendered(const std::vector<Received>& documents, Format format) {
    std::string out;
    validation(out, documents, format);
    return out;
}

// The SVRL documents of an output and the comment lines before them, in order.
struct Split {
    std::vector<std::string> comments;
    std::vector<std::string> documents;
};
// Expects an optional comment line and then a document, repeated to the end. Output without
// comment lines comes back as a single document.
Split split_svrl(const std::string& out) {
    Split s;
    std::size_t at = 0;
    while (at < out.size()) {
        if (out.compare(at, 5, "<!-- ") == 0) {
            const std::size_t end = out.find('\n', at);
            s.comments.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        // A comment counts as a separator only at the start of a line. The added 1 leaves the line
        // feed with the document it ends: in "<!-- a -->\nX\n<!-- b -->\nY" the first document
        // starts at 11, the match is at 12, the piece is "X\n", and the next round starts at 13,
        // on the second comment.
        const std::size_t next = out.find("\n<!-- ", at);
        const std::size_t end = next == std::string::npos ? out.size() : next + 1;
        s.documents.push_back(out.substr(at, end - at));
        at = end;
    }
    return s;
}

bool well_formed(std::string_view xml) {
    const auto decoded = belvarn_formats::xml::decode(xml);
    // Parsing needs the decoded text, and the `&&` keeps a failed decoding from being
    // dereferenced.
    return decoded && belvarn_formats::xml::parse(decoded->text).has_value();
}

TEST(ValidationText, OneDocumentHasNoSummary) {
    const auto r = received(Recommendation::accept);
    EXPECT_EQ(rendered({{"a.xml", r}}, Format::text), "a.xml\n" + belvarn_formats::receive::to_string(r) + "\n");
    // No documents give no output at all, not a summary that counts zero.
    EXPECT_EQ(rendered({}, Format::text), "");
}

TEST(ValidationText, BlocksApartByAnEmptyLineThenTheCounts) {
    // The byte 0xff is not valid UTF-8, so the display form of the second path shows U+FFFD in its
    // place. Each outcome occurs once, which makes every count in the summary 1.
    const std::vector<Received> documents{{"a.xml", received(Recommendation::accept)},
                                          {"b\xff.xml", received(Recommendation::reject)},
                                          {"-", received(Recommendation::undefined)}};
    std::string want;
    want += "a.xml\n" + belvarn_formats::receive::to_string(documents[0].received) + "\n";
    want += "\nb\uFFFD.xml\n" + belvarn_formats::receive::to_string(documents[1].received) + "\n";
    want += "\n-\n" + belvarn_formats::receive::to_string(documents[2].received) + "\n";
    want += "\n3 document(s): 1 accepted, 1 rejected, 1 undefined\n";
    EXPECT_EQ(rendered(documents, Format::text), want);
}

TEST(ValidationJson, AnArrayOfReportsStampedWithTheirSource) {
    const std::string out = rendered({{"-", received(Recommendation::reject)}}, Format::json);
    // Fixes the schema name, its place as the first key and the indentation of two blanks, so a
    // new schema version has to be entered here.
    ASSERT_TRUE(out.starts_with("[\n  {\n    \"schema\": \"belvarn-report/4\",\n")) << out;
    ASSERT_TRUE(out.ends_with("\n  }\n]\n"));
    const auto value = belvarn::json::parse(out, {});
    ASSERT_TRUE(value) << out;
    const auto& array = std::get<belvarn::json::Array>(value->data);
    ASSERT_EQ(array.size(), 1U);

    // `interchange` is called directly here to see the source on both the report and its required
    // report, whose presence is asserted before it is read.
    const auto report = interchange("x--y.xml", received(Recommendation::accept, true));
    EXPECT_EQ(report.source, "x--y.xml");  // as given outside SVRL comments
    ASSERT_TRUE(report.required);
    EXPECT_EQ(report.required->source, "x--y.xml");
    EXPECT_EQ(report.recommendation, "accept");
}

TEST(ValidationJson, EveryDocumentIsOneElement) {
    const std::string out =
        rendered({{"a.xml", received(Recommendation::accept)}, {"b.xml", received(Recommendation::reject)}},
                 Format::json);
    // The whole output has to parse as one value, so a second document adds an element and not a
    // second array.
    const auto value = belvarn::json::parse(out, {});
    ASSERT_TRUE(value) << out;
    EXPECT_EQ(std::get<belvarn::json::Array>(value->data).size(), 2U);
}

TEST(ValidationSvrl, OneReportIsBareSvrl) {
    const auto r = received(Recommendation::reject);
    const std::string out = rendered({{"a.xml", r}}, Format::svrl);
    EXPECT_EQ(out, belvarn::svrl::to_svrl(interchange("a.xml", r)));
    // An XML declaration is allowed only at the very start, so a comment line ahead of a lone
    // document would break it.
    EXPECT_TRUE(out.starts_with("<?xml "));
    EXPECT_TRUE(well_formed(out));
}

TEST(ValidationSvrl, CommentLinesNameSourceAndLabel) {
    struct Case {
        std::vector<Received> documents;
        std::vector<std::string> comments;
    };
    // Runs of hyphens shrink to one, since XML forbids "--" inside a comment. In the fourth case
    // dropping the forbidden characters brings two hyphens together, "a--b", and the result is
    // still "a-b", so the shrinking has to take account of what was dropped. The byte 0x7f is
    // allowed and stays. In the last case both sources end up as "-", yet two documents are
    // written.
    const Case cases[] = {
        {{{"a.xml", received(Recommendation::accept)}, {"b.xml", received(Recommendation::reject)}},
         {"<!-- a.xml as declared -->", "<!-- b.xml as declared -->"}},
        {{{"a.xml", received(Recommendation::accept, true)}},
         {"<!-- a.xml as declared -->", "<!-- a.xml as required -->"}},
        {{{"x--y---z-.xml", received(Recommendation::accept, true)}},
         {"<!-- x-y-z-.xml as declared -->", "<!-- x-y-z-.xml as required -->"}},
        // characters XML 1.0 forbids go, whatever a file name holds
        {{{"a\x01-\x0b-b\x7f\xef\xbf\xbe.xml", received(Recommendation::reject, true)}},
         {"<!-- a-b\x7f.xml as declared -->", "<!-- a-b\x7f.xml as required -->"}},
        {{{"-", received(Recommendation::reject)}, {"--", received(Recommendation::reject)}},
         {"<!-- - as declared -->", "<!-- - as declared -->"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comments.front());
        const std::string out = rendered(c.documents, Format::svrl);
        const Split s = split_svrl(out);
        EXPECT_EQ(s.comments, c.comments);
        // Each comment line must be followed by exactly one document.
        ASSERT_EQ(s.documents.size(), c.comments.size());
        for (const std::string& d : s.documents) EXPECT_TRUE(well_formed(d)) << d;
        // A comment alone has no root element and would not parse, so it is wrapped in one.
        for (const std::string& comment : s.comments) EXPECT_TRUE(well_formed("<r>" + comment + "</r>")) << comment;
    }
}

}  // namespace
}  // namespace belvarn_cli::output
