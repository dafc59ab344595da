/*
 * Checks the SVRL writer, mostly by comparing exact strings, so a changed space or line feed fails
 * a test. full_report fills nearly every part of a report, and its output is compared as a whole
 * document. hostile_reports starts from the same report and overwrites its texts with characters
 * that XML forbids or treats as markup; the last test pipes those results through xmllint. The
 * tests between them each take one rule: the bare frame, reasons, the profile name, escape and
 * comments.
 */
#include "core/report/svrl.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::svrl {
namespace {

using report::DocumentEntry;
using report::Entry;
using report::Layer;
using report::Report;

// What a default Report produces before its active-pattern line. The edition and the attribution
// come from the defaults of Report, so changing either means changing this text and the one in
// FullReportLayout.
constexpr std::string_view head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svrl:schematron-output xmlns:svrl=\"http://purl.oclc.org/dsdl/svrl\" title=\"EN 16931\" "
    "schemaVersion=\"EN 16931-1:2017+A1:2019\">\n"
    "  <!-- Produced by belvarn. Findings are judged on the semantic model: their `location` is a business-term "
    "path, not an XPath, and `test` names the rule; these rules are code, not XPath. Layer entries carry the "
    "document's own syntax path. -->\n"
    "  <!-- implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence "
    "agreement -->\n";

Report full_report() {
    Report r;
    r.profile = "XRechnung 3.0";
    // to_svrl does not read this flag, nor the source of a finding below, so neither shows up in
    // the expected output.
    r.valid = false;
    r.artefacts = {{"CEN", "ConnectingEurope/eInvoicing-EN16931", "validation-1.3.17"},
                   {"KoSIT", "itplr-kosit/xrechnung-schematron", "v2.6.0"}};
    r.source = "invoices/r-1.xml";
    // The missing number has to appear as "(absent)". The ampersand in the seller stays raw, since
    // the name is written into a comment.
    r.identity = report::Identity{.seller = "Muster & Söhne", .number = std::nullopt, .issue_date = "2024-05-01"};
    r.declaration = "XRechnung 3.0";
    r.recommendation = "reject";
    r.reasons = {"semantic layer invalid", "2 fatal finding(s)"};
    r.suppressed = {"br-co-10"};
    r.relevelled = {{"BR-CL-21", "warning"}};
    r.left_out = {"BR-01", "BR-02"};
    // Three layers for three paths: skipped with no reason, which reads "not run"; entries written
    // out, one for each SVRL element; and skipped with a reason of its own.
    r.layers = {
        {.name = "container", .validity = "skipped"},
        {.name = "syntax",
         .validity = "invalid",
         .entries = {{.kind = "malformed",
                      .level = "fatal",
                      .path = "/Invoice/cbc:IssueDate",
                      .term = "BT-2",
                      .value = "2024-13-01",
                      .rule = "BR-03",
                      .message = "not a date <yyyy-mm-dd>",
                      .hint = "write it as \"YYYY-MM-DD\""},
                     {.kind = "unmapped", .level = "information", .path = "/Invoice/x:Extra", .message = "not read"}}},
        {.name = "schema", .validity = "skipped", .reason = "syntax invalid"},
    };
    // The first finding has both expected and actual and gets the suffix. The second is of
    // severity "information" and must still come out as a failed-assert.
    r.findings = {
        {.rule = "BR-CO-15",
         .severity = "fatal",
         .source = "standard+artefact",
         .location = "BG-22/BT-112",
         .text = "Invoice total amount with VAT (BT-112) = ...",
         .expected = "119.00",
         .actual = "118.99",
         .hint = "add VAT to the net total"},
        {.rule = "BR-DE-15",
         .severity = "information",
         .source = "profile",
         .location = "BT-10",
         .text = "Buyer reference (BT-10) shall be present",
         .expected = "something"},  // no found text: no suffix
    };
    return r;
}

TEST(Svrl, FullReportLayout) {
    // The text begins right after the opening parenthesis and ends with a line feed, because a raw
    // string keeps every character, line breaks included.
    EXPECT_EQ(to_svrl(full_report()), R"(<?xml version="1.0" encoding="UTF-8"?>
<svrl:schematron-output xmlns:svrl="http://purl.oclc.org/dsdl/svrl" title="EN 16931 — XRechnung 3.0" schemaVersion="EN 16931-1:2017+A1:2019">
  <!-- Produced by belvarn. Findings are judged on the semantic model: their `location` is a business-term path, not an XPath, and `test` names the rule; these rules are code, not XPath. Layer entries carry the document's own syntax path. -->
  <!-- implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence agreement -->
  <!-- verified against: CEN ConnectingEurope/eInvoicing-EN16931 validation-1.3.17; KoSIT itplr-kosit/xrechnung-schematron v2.6.0 -->
  <!-- source: invoices/r-1.xml -->
  <!-- document: Muster & Söhne / invoice (absent) of 2024-05-01 -->
  <!-- declared: XRechnung 3.0 -->
  <!-- recommendation: reject -->
  <!-- because: semantic layer invalid -->
  <!-- because: 2 fatal finding(s) -->
  <svrl:active-pattern name="XRechnung 3.0"/>
  <!-- suppressed, NOT checked: br-co-10 -->
  <!-- relevelled to warning: BR-CL-21 -->
  <!-- totals only; 2 core rule(s) NOT checked: BR-01, BR-02 -->
  <!-- container layer skipped: not run -->
  <svrl:failed-assert id="belvarn:syntax:malformed" flag="fatal" location="/Invoice/cbc:IssueDate" test="belvarn:malformed">
    <svrl:diagnostic-reference diagnostic="belvarn-hint">write it as &quot;YYYY-MM-DD&quot;</svrl:diagnostic-reference>
    <svrl:property-reference property="belvarn-term">BT-2</svrl:property-reference>
    <svrl:property-reference property="belvarn-value">2024-13-01</svrl:property-reference>
    <svrl:property-reference property="belvarn-rule">BR-03</svrl:property-reference>
    <svrl:text>not a date &lt;yyyy-mm-dd&gt;</svrl:text>
  </svrl:failed-assert>
  <svrl:successful-report id="belvarn:syntax:unmapped" flag="information" location="/Invoice/x:Extra" test="belvarn:unmapped">
    <svrl:text>not read</svrl:text>
  </svrl:successful-report>
  <!-- schema layer skipped: syntax invalid -->
  <svrl:failed-assert id="BR-CO-15" flag="fatal" location="BG-22/BT-112" test="belvarn:BR-CO-15">
    <svrl:diagnostic-reference diagnostic="belvarn-hint">add VAT to the net total</svrl:diagnostic-reference>
    <svrl:text>Invoice total amount with VAT (BT-112) = ... (expected 119.00, found 118.99)</svrl:text>
  </svrl:failed-assert>
  <svrl:failed-assert id="BR-DE-15" flag="information" location="BT-10" test="belvarn:BR-DE-15">
    <svrl:text>Buyer reference (BT-10) shall be present</svrl:text>
  </svrl:failed-assert>
</svrl:schematron-output>
)");
}

TEST(Svrl, BareReportHasOnlyTheFrame) {
    // Absent options and empty lists must write nothing, not even an empty comment.
    EXPECT_EQ(to_svrl(Report{}), std::string(head) +
                                     "  <svrl:active-pattern name=\"EN 16931\"/>\n"
                                     "</svrl:schematron-output>\n");
}

TEST(Svrl, ReasonsOnlyWithARecommendation) {
    Report r;
    r.reasons = {"orphan"};
    EXPECT_EQ(to_svrl(r).find("because"), std::string::npos);
}

TEST(Svrl, ProfileNameIsEscapedInTitleAndPattern) {
    Report r;
    r.profile = "A & B";
    const std::string svrl = to_svrl(r);
    // The profile is written twice by different paths: joined to the fixed title on the root, and
    // alone as the pattern's name. Both have to be escaped.
    EXPECT_NE(svrl.find("title=\"EN 16931 \u2014 A &amp; B\""), std::string::npos) << svrl;
    EXPECT_NE(svrl.find("<svrl:active-pattern name=\"A &amp; B\"/>"), std::string::npos) << svrl;
}

TEST(Svrl, EscapeKeepsWhatXmlCarries) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // The NUL case passes its length, 5, because a view made from a plain literal would stop at
    // the NUL. Literals such as "bad\xff" "byte" are split because a hex escape takes in every hex
    // digit that follows, and the b of "byte" is one.
    const Case cases[] = {
        {R"(a"b&c'd<e>f)", "a&quot;b&amp;c&apos;d&lt;e&gt;f"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"form\ffeed\x01\x1f.", "formfeed."},
        {std::string_view("nul\0!", 5), "nul!"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF|\xEF\xBF\xBD", "|\xEF\xBF\xBD"},  // U+FFFE and U+FFFF go, U+FFFD stays
        {"\xC3\xA9\xF0\x9F\x98\x80\x7f", "\xC3\xA9\xF0\x9F\x98\x80\x7f"},
        {"bad\xff" "byte", "bad\xEF\xBF\xBD" "byte"},  // invalid UTF-8 as U+FFFD
        {"]]>", "]]&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from "x" shows that escape appends and leaves earlier text alone.
        std::string out = "x";
        escape(c.text, out);
        EXPECT_EQ(out, "x" + std::string(c.want));
    }
}

TEST(Svrl, CommentNeverHoldsTwoHyphens) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // Markup characters stay as they are in a comment, so only hyphens and forbidden characters
    // change. The last case loses its whole text and leaves the two spaces of the frame side by
    // side.
    const Case cases[] = {
        {"a---b", "a-b"},
        {"--", "-"},
        {"a-b-c", "a-b-c"},
        {"-\x01-", "-"},  // a dropped control does not bring two hyphens together
        {"ends-", "ends-"},
        {"<&\"> tab\t\x0c", "<&\"> tab\t"},
        {"\xEF\xBF\xBF", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        // Going through line_comment checks the frame along with the filter, which matters for
        // "ends-", where the closing mark follows.
        line_comment(c.text, out);
        EXPECT_EQ(out, "  <!-- " + std::string(c.want) + " -->\n");
    }
}

// Texts a report can carry that XML would choke on, everywhere they can stand.
std::vector<Report> hostile_reports() {
    // static: an entry's kind and level view their text
    static const std::string nasty = "-- a\x01\x0c\xEF\xBF\xBE\xEF\xBF\xBF\xff\xc0 ]]> <b a=\"'\"> & -";
    // The text starts with two hyphens and ends with one, and holds control characters,
    // noncharacters, bytes that are not UTF-8, both kinds of quote and the end mark of a CDATA
    // section.
    std::vector<Report> reports;
    reports.push_back(Report{});
    reports.push_back(full_report());
    Report r = full_report();
    r.profile = nasty;
    r.edition = nasty;
    r.attribution = nasty;
    r.artefacts = {{nasty, nasty, nasty}};
    r.source = nasty;
    r.identity = report::Identity{nasty, nasty, nasty};
    r.declaration = nasty;
    r.recommendation = nasty;
    r.reasons = {nasty};
    r.suppressed = {nasty};
    r.relevelled = {{nasty, nasty}};
    r.left_out = {nasty};
    // One layer is skipped, so that its reason is written; the other has a validity other than
    // "skipped", so that its entries are. The second entry keeps the real level "information", the
    // only way to reach the successful-report element.
    r.layers = {{.name = nasty, .validity = "skipped", .reason = nasty},
                {.name = nasty,
                 .validity = nasty,
                 .entries = {{nasty, nasty, nasty, nasty, nasty, nasty, nasty, nasty},
                             {nasty, "information", nasty, nasty, nasty, nasty, nasty, nasty}}}};
    // Expected and actual are both set here, so the suffix carries the text too.
    r.findings = {{nasty, nasty, nasty, nasty, nasty, nasty, nasty, nasty}};
    reports.push_back(std::move(r));
    return reports;
}

TEST(Svrl, EveryOutputIsWellFormedXml) {
    // The shell's exit status tells whether xmllint can be found; without it the test is skipped
    // rather than failed.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    int i = 0;
    for (const auto& r : hostile_reports()) {
        // The trace number gives the report: 0 is the bare one, 1 the full one, 2 the hostile one.
        SCOPED_TRACE(i++);
        const std::string svrl = to_svrl(r);
        // xmllint reads the document from standard input and prints no tree. It checks
        // well-formedness here, not the SVRL schema.
        FILE* pipe = ::popen("xmllint --noout - 2>&1", "w");
        ASSERT_NE(pipe, nullptr);
        std::fwrite(svrl.data(), 1, svrl.size(), pipe);
        // pclose waits for xmllint and returns its status, which is not zero when parsing failed;
        // the document is then printed.
        EXPECT_EQ(::pclose(pipe), 0) << svrl;
    }
}

}  // namespace
}  // namespace belvarn::svrl
