/*
 * Checks how a validation run becomes a report and how that report reads as JSON. Some tests build
 * a ValidationReport by hand, pass it through Report::of and compare the whole text, so a renamed
 * or moved key shows at once. Others look at single entries, at escaping, or at a real run of the
 * XRechnung profile on a sample invoice. Most findings come from one helper and are then adjusted
 * by the test that needs more.
 */
#include "core/report/report.hpp"

#include "core/profiles/profiles.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace belvarn::report {
namespace {

using bt::BtId;
using bt::Group;
using validation::Detail;
using validation::Finding;
using validation::Severity;
using validation::ValidationReport;

constexpr validation::profile::ArtefactRef kosit{"KoSIT", "itplr-kosit/xrechnung-schematron", "v2.6.0"};
// A list of two with CEN first, so the nested report can show that the order of the artefacts is
// kept. As a constant of the file it outlives the runs that use it.
constexpr std::array<validation::profile::ArtefactRef, 2> two_artefacts{validation::profile::CEN, kosit};

// Detail and hint stay unset, so a test that wants them adds them afterwards. The default path is
// empty, for tests that do not look at the location.
Finding finding(std::string rule, Severity severity, bt::Path path = {}) {
    return {.path = path, .rule = std::move(rule), .text = "text", .severity = severity};
}

// What the run does not supply must still appear, as null or as []. The count 227 is given by hand
// and carried over, not computed. The expected text ends at the closing brace, so a final line
// break would fail the test.
TEST(Report, OfAloneWritesEveryKeyEmptyOrNull) {
    const ValidationReport run{
        .profile = "EN 16931",
        .artefacts = validation::profile::CEN_ARTEFACTS,
        .rules_checked = 227,
    };
    const Report r = Report::of(run);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(serialize(r), R"({
  "schema": "belvarn-report/4",
  "valid": true,
  "profile": "EN 16931",
  "edition": "EN 16931-1:2017+A1:2019",
  "rulesChecked": 227,
  "attribution": "implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence agreement",
  "artefacts": [
    {
      "authority": "CEN",
      "repo": "ConnectingEurope/eInvoicing-EN16931",
      "gitRef": "validation-1.3.17"
    }
  ],
  "suppressed": [],
  "relevelled": [],
  "leftOut": [],
  "source": null,
  "identity": null,
  "declaration": null,
  "recommendation": null,
  "reasons": [],
  "layers": [],
  "required": null,
  "findings": []
})");
}

// Every stage filled, with one required report nested.
TEST(Report, NestedRequiredReportIsWrittenWhole) {
    // No rule record stands behind BR-DE-15, so its source is expected as "profile". Its path has
    // a term but no group and prints as "BT-10" alone.
    ValidationReport required_run{
        .findings = {finding("BR-DE-15", Severity::fatal, {.term = BtId{10}})},
        .profile = "XRechnung 3.0",
        .artefacts = two_artefacts,
        .rules_checked = 282,
    };
    required_run.findings[0].text = "Buyer reference (BT-10) shall be present";
    auto required = std::make_unique<Report>(Report::of(required_run));
    // Report::of leaves the source empty, so it is set on the nested report as well; the outer one
    // does not pass its own down.
    required->source = "in.xml";

    // The outer run has a single finding, a warning, and stays valid, while the fatal finding of
    // the nested report makes that one invalid: the two verdicts are independent. The count 226
    // fits 227 core rules with one skipped, and the skipped id keeps the caller's lower case.
    ValidationReport run{
        .findings = {finding("BR-CO-15", Severity::warning, {.group = Group::BG_22, .term = BtId{112}})},
        .skipped = {"br-co-10"},
        .relevelled = {{"BR-CO-15", Severity::warning}},
        .profile = "EN 16931",
        .artefacts = validation::profile::CEN_ARTEFACTS,
        .rules_checked = 226,
    };
    run.findings[0].detail = Detail{"119.00", "118.99"};
    run.findings[0].hint = "check the totals";
    Report r = Report::of(run);
    r.source = "in.xml";
    // With a seller and a number but no date, the identity is written as an object with one null
    // member, not as null.
    r.identity = Identity{.seller = "Muster GmbH", .number = "R-1", .issue_date = std::nullopt};
    r.declaration = "EN 16931";
    // A valid report may still carry "reject": the texts set here are written as they are, and
    // serialize does not compare them with the verdict.
    r.recommendation = "reject";
    r.reasons = {"the required profile XRechnung 3.0 fails"};
    r.left_out = {"BR-01"};
    // The first layer has a reason and no entries, the second entries and no reason, which shows
    // both null and [] inside a layer. The first entry leaves out its optional texts and the
    // second fills them all.
    r.layers = {
        {.name = "container", .validity = "skipped", .reason = "not a PDF"},
        {.name = "syntax",
         .validity = "valid",
         .entries = {{.kind = "unmapped", .level = "information", .path = "/Invoice/Extra", .message = "not read"},
                     {.kind = "malformed",
                      .level = "warning",
                      .path = "/Invoice/IssueDate",
                      .term = "BT-2",
                      .value = "2024-13-01",
                      .rule = "BR-03",
                      .message = "not a date",
                      .hint = "write YYYY-MM-DD"}}},
    };
    // The report holds its nested one by unique pointer, so ownership moves here and the local
    // pointer is empty afterwards.
    r.required = std::move(required);

    EXPECT_EQ(serialize(r), R"({
  "schema": "belvarn-report/4",
  "valid": true,
  "profile": "EN 16931",
  "edition": "EN 16931-1:2017+A1:2019",
  "rulesChecked": 226,
  "attribution": "implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence agreement",
  "artefacts": [
    {
      "authority": "CEN",
      "repo": "ConnectingEurope/eInvoicing-EN16931",
      "gitRef": "validation-1.3.17"
    }
  ],
  "suppressed": [
    "br-co-10"
  ],
  "relevelled": [
    {
      "rule": "BR-CO-15",
      "severity": "warning"
    }
  ],
  "leftOut": [
    "BR-01"
  ],
  "source": "in.xml",
  "identity": {
    "seller": "Muster GmbH",
    "number": "R-1",
    "issueDate": null
  },
  "declaration": "EN 16931",
  "recommendation": "reject",
  "reasons": [
    "the required profile XRechnung 3.0 fails"
  ],
  "layers": [
    {
      "name": "container",
      "validity": "skipped",
      "reason": "not a PDF",
      "entries": []
    },
    {
      "name": "syntax",
      "validity": "valid",
      "reason": null,
      "entries": [
        {
          "kind": "unmapped",
          "level": "information",
          "path": "/Invoice/Extra",
          "term": null,
          "value": null,
          "rule": null,
          "message": "not read",
          "hint": null
        },
        {
          "kind": "malformed",
          "level": "warning",
          "path": "/Invoice/IssueDate",
          "term": "BT-2",
          "value": "2024-13-01",
          "rule": "BR-03",
          "message": "not a date",
          "hint": "write YYYY-MM-DD"
        }
      ]
    }
  ],
  "required": {
    "schema": "belvarn-report/4",
    "valid": false,
    "profile": "XRechnung 3.0",
    "edition": "EN 16931-1:2017+A1:2019",
    "rulesChecked": 282,
    "attribution": "implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence agreement",
    "artefacts": [
      {
        "authority": "CEN",
        "repo": "ConnectingEurope/eInvoicing-EN16931",
        "gitRef": "validation-1.3.17"
      },
      {
        "authority": "KoSIT",
        "repo": "itplr-kosit/xrechnung-schematron",
        "gitRef": "v2.6.0"
      }
    ],
    "suppressed": [],
    "relevelled": [],
    "leftOut": [],
    "source": "in.xml",
    "identity": null,
    "declaration": null,
    "recommendation": null,
    "reasons": [],
    "layers": [],
    "required": null,
    "findings": [
      {
        "rule": "BR-DE-15",
        "severity": "fatal",
        "source": "profile",
        "location": "BT-10",
        "text": "Buyer reference (BT-10) shall be present",
        "expected": null,
        "actual": null,
        "hint": null
      }
    ]
  },
  "findings": [
    {
      "rule": "BR-CO-15",
      "severity": "warning",
      "source": "standard+artefact",
      "location": "BG-22/BT-112",
      "text": "text",
      "expected": "119.00",
      "actual": "118.99",
      "hint": "check the totals"
    }
  ]
})");
}

// One fatal finding is enough to make a report invalid, whatever stands beside it; warnings and
// information do not count, and neither does an empty list.
TEST(Report, ValidUnlessSomeFindingIsFatal) {
    struct Case {
        std::string_view name;
        std::vector<Severity> severities;
        bool valid;
    };
    const Case cases[] = {
        {"none", {}, true},
        {"one warning", {Severity::warning}, true},
        {"warning and information", {Severity::warning, Severity::information}, true},
        {"one fatal among others", {Severity::fatal, Severity::warning}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValidationReport run;
        for (const Severity s : c.severities) run.findings.push_back(finding("BR-01", s));
        const Report r = Report::of(run);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.findings.size(), c.severities.size());
        EXPECT_FALSE(r.profile);  // a bare run names none
    }
}

// The source word depends on the id alone: the helper gives the same severity and an empty path to
// each row. BR-DE-21 is a restriction, so the lookup finds no record and the word falls back to
// "profile".
TEST(Entry, SourceWordFollowsTheRuleBasisOrNamesTheProfile) {
    struct Case {
        std::string_view rule;
        std::string_view source;
    };
    const Case cases[] = {
        {"BR-CO-15", "standard+artefact"},
        {"BR-CO-25", "standard"},
        {"BR-B-01", "artefact"},
        {"EN-CURRENCY-01", "belvarn"},
        {"BR-DE-21", "profile"},  // a term restriction, no rule record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Entry::of(finding(std::string(c.rule), Severity::fatal)).source, c.source);
    }
}

// A real run: its counts and artefacts carried over, a restriction finding from "profile".
TEST(Report, OfAnXRechnungRun) {
    auto invoice = validation::rules::testing::sample_invoice();
    // Removing the buyer reference (BT-10) breaks BR-DE-15, a restriction of the profile, which
    // gives the test a finding it can count on.
    invoice.buyer_reference.reset();
    const ValidationReport run = profiles::XRECHNUNG.validate(invoice);
    const Report r = Report::of(run);
    EXPECT_EQ(r.profile, "XRechnung 3.0");
    // 227 core rules, 43 own rules and 12 restrictions make 282, so the restrictions are counted
    // as checked rules.
    EXPECT_EQ(r.rules_checked, 282u);
    // Stops the test unless there are four artefacts, because the next check reads the one at
    // position 3.
    ASSERT_EQ(r.artefacts.size(), 4u);
    EXPECT_EQ(r.artefacts[3].authority, "OpenPeppol");
    EXPECT_EQ(r.valid, validation::is_valid(run));
    ASSERT_EQ(r.findings.size(), run.findings.size());
    // Searched by rule id, because other findings and their order depend on the sample invoice.
    // The assertion after it guards the reads through the iterator.
    const auto br_de_15 = std::ranges::find(r.findings, "BR-DE-15", &Entry::rule);
    ASSERT_NE(br_de_15, r.findings.end());
    EXPECT_EQ(br_de_15->source, "profile");
    EXPECT_EQ(br_de_15->text, "Buyer reference (BT-10) shall be present");
    EXPECT_FALSE(r.valid);
}

// The position within a group is printed in brackets, so index 2 of BG-25 gives "BG-25[2]/BT-131".
TEST(Entry, CopiesDetailAndHintOnlyWhenPresent) {
    Finding f = finding("BR-CO-10", Severity::information, {.group = Group::BG_25, .index = 2, .term = BtId{131}});
    Entry e = Entry::of(f);
    EXPECT_EQ(e.severity, "information");
    EXPECT_EQ(e.location, "BG-25[2]/BT-131");
    EXPECT_FALSE(e.expected);
    EXPECT_FALSE(e.actual);
    EXPECT_FALSE(e.hint);

    // The first member is the expected value, the second the one found, which the entry calls
    // actual. An empty hint must stay distinct from an absent one, as the JSON would show "" for
    // the first and null for the second.
    f.detail = Detail{"1", "2"};
    f.hint = "";  // present though empty
    e = Entry::of(f);
    EXPECT_EQ(e.expected, "1");
    EXPECT_EQ(e.actual, "2");
    EXPECT_EQ(e.hint, "");
}

TEST(Report, TextsAreEscapedAsJsonStrings) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        {"a\tb", R"("a\tb")"},
        {"say \"no\"", R"("say \"no\"")"},
        {"unit\x1fseparator", R"("unit\u001fseparator")"},
        {"back\\slash\b\f\n\r", R"("back\\slash\b\f\n\r")"},
        {"\x01\x7f", "\"\\u0001\x7f\""},
        {"Größe — €", "\"Größe — €\""},  // non-ASCII as its bytes
        {"/</", R"("/</")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Report r;
        r.source = std::string(c.text);
        const std::string json = serialize(r);
        // The search includes the key, the comma and the line break, so the whole value has to
        // match and not just a part of it. This works because further keys follow the source.
        EXPECT_NE(json.find("\"source\": " + std::string(c.want) + ",\n"), std::string::npos) << json;
    }
}

// The writer must give text the parser accepts even when a source has bytes that are not UTF-8;
// how such bytes are written is not fixed here.
TEST(Report, SerializedFormReadsBackAsJson) {
    ValidationReport run{.findings = {finding("BR-01", Severity::fatal)}};
    Report r = Report::of(run);
    r.required = std::make_unique<Report>(Report::of(run));
    r.source = "\xff\xfe odd bytes";  // a file name need not be UTF-8
    const auto value = json::parse(serialize(r), {});
    ASSERT_TRUE(value) << json::to_string(value.error());
    const auto& object = std::get<json::Object>(value->data);
    // The top level has 18 keys. First and last are checked by position, so the parsed object has
    // to keep the order of the text.
    ASSERT_EQ(object.size(), 18u);
    EXPECT_EQ(object.front().key, "schema");
    EXPECT_EQ(object.back().key, "findings");
}

// The command line writes all reports of a run as one array through one writer.
TEST(Report, WritesIntoACallersArray) {
    std::string out;
    json::Writer w(out);
    w.begin_array();
    serialize(Report{}, w);
    serialize(Report{}, w);
    w.end_array();
    // The writer counts as complete once the outer array is closed. The text then ends at the
    // bracket, without a line break.
    EXPECT_TRUE(w.complete());
    EXPECT_TRUE(out.starts_with("[\n  {\n    \"schema\": \"belvarn-report/4\",\n")) << out;
    EXPECT_NE(out.find("\n  },\n  {\n"), std::string::npos);
    EXPECT_TRUE(out.ends_with("\"findings\": []\n  }\n]")) << out;
}

}  // namespace
}  // namespace belvarn::report
