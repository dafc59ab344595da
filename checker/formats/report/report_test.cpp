/*
 * Checks how the layers of a report combine into a verdict, a highest severity, a text and an
 * interchange report. The tests fill a Report by hand, mostly through Layer::of, so that a layer's
 * validity follows from its entries, and set the semantic validity separately. Whole texts are
 * compared with literals, so a change to the wording, padding or order of lines shows up here. Two
 * small helpers build a validation finding and flatten interchange layers into short strings that
 * are easy to compare.
 */
#include "formats/report/report.hpp"

#include "core/date/date.hpp"
#include "core/invoice/invoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


namespace belvarn_formats::report {
namespace {

using belvarn::validation::Severity;

TEST(Layer, InvalidExactlyWithAFatalEntry) {
    struct Case {
        std::vector<Kind> kinds;
        Validity::State want;
    };
    // No entries at all counts as valid, and so does a list without a fatal kind; the last two
    // rows show that a fatal kind counts both beside others and alone.
    const Case cases[] = {
        {{}, Validity::State::valid},
        {{Kind::derived, Kind::unmapped, Kind::repeated, Kind::dropped}, Validity::State::valid},
        {{Kind::derived, Kind::malformed}, Validity::State::invalid},
        {{Kind::duplicate}, Validity::State::invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds.size());
        std::vector<Entry> entries;
        for (Kind k : c.kinds) entries.push_back(Entry::make(k, "p", "m"));
        const Layer layer = Layer::of(std::move(entries));
        EXPECT_EQ(layer.validity.state, c.want);
        EXPECT_EQ(layer.entries.size(), c.kinds.size());
    }
}

TEST(Validity, TextForm) {
    EXPECT_EQ(to_string(Validity{}), "valid");
    EXPECT_EQ(to_string(Validity{Validity::State::invalid, {}}), "INVALID");
    EXPECT_EQ(to_string(Validity::skipped("not validated")), "skipped (not validated)");
}

belvarn::validation::Finding finding(std::string rule, Severity severity) {
    return {.path = {}, .rule = std::move(rule), .text = "text", .detail = {}, .hint = {}, .severity = severity};
}

// The report is built up step by step, and the expectations depend on the layers set before them:
// the highest severity rises from none through information and warning to fatal.
TEST(Report, ValidityAndMostSevere) {
    Report r;
    r.semantic.validity = Validity::skipped("not validated");
    EXPECT_TRUE(is_valid(r));
    EXPECT_EQ(most_severe(r), std::nullopt);

    r.schema = Layer::of({Entry::make(Kind::derived, "a", "m")});
    EXPECT_EQ(most_severe(r), Severity::information);
    r.container = Layer::of({Entry::make(Kind::container, "PDF", "m")});
    EXPECT_EQ(most_severe(r), Severity::warning);
    EXPECT_TRUE(is_valid(r));

    // The semantic validity is still skipped at this point, so the fatal finding raises the
    // highest severity and leaves the verdict alone until the validity is set to invalid.
    r.semantic.report = belvarn::validation::ValidationReport{};
    r.semantic.report->findings.push_back(finding("BR-01", Severity::fatal));
    EXPECT_EQ(most_severe(r), Severity::fatal);  // findings count too
    EXPECT_TRUE(is_valid(r));                    // validity is what the layers say
    r.semantic.validity = Validity{Validity::State::invalid, {}};
    EXPECT_FALSE(is_valid(r));

    Report s;
    s.syntax = Layer::of({Entry::make(Kind::missing, "x", "m")});
    EXPECT_FALSE(is_valid(s));

    // The layers were filled in the order schema, container, syntax, yet the list must come out as
    // container, syntax, schema.
    r.syntax = Layer::of({Entry::make(Kind::malformed, "s", "m")});
    const auto all = entries(r);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].path, "PDF");
    EXPECT_EQ(all[1].path, "s");
    EXPECT_EQ(all[2].path, "a");
}

TEST(Identity, OfAnInvoice) {
    belvarn::invoice::Invoice invoice{};
    const Identity none = Identity::of(invoice);
    EXPECT_FALSE(none.seller || none.number || none.issue_date);
    invoice.seller.name = "Acme";
    invoice.number = "INV-7";
    // 2024 is a leap year, so this date exists and the result of make can be dereferenced. The
    // month must print with its leading zero.
    invoice.issue_date = *belvarn::date::Date::make(2024, 2, 29);
    const Identity id = Identity::of(invoice);
    EXPECT_EQ(id.seller, "Acme");
    EXPECT_EQ(id.number, "INV-7");
    EXPECT_EQ(id.issue_date, "2024-02-29");
}

TEST(Report, TextFormOfAnEmptyReport) {
    Report r;
    r.semantic.validity = Validity::skipped("not validated");
    EXPECT_EQ(to_string(r),
              "document: (absent) — invoice (absent) of (absent)\n"
              "rule set: none ran\n"
              "most severe: nothing to report\n"
              "container  valid\n"
              "syntax     valid\n"
              "schema     valid\n"
              "semantic   skipped (not validated)");
}

TEST(Report, TextFormWithEntriesRuleSetAndValidation) {
    Report r;
    r.identity = {"Acme GmbH", "INV-1", "2024-03-01"};
    r.rule_set = RuleSet{"XRechnung 3.0", "urn:x", {"CEN validation-1.3.17", "KoSIT 2.3.1"}, {"BR-CO-10", "BR-CO-13"}};
    // A repeated entry is a warning and a duplicate one is fatal, so syntax stays valid while
    // schema becomes invalid, and the highest severity is fatal although the validation finding is
    // only a warning.
    r.syntax = Layer::of({Entry::make(Kind::repeated, "A/B", "not read").with_value("x").with_rule("CII-SR-030")});
    r.schema = Layer::of({Entry::make(Kind::duplicate, "A/C", "not read")});
    belvarn::validation::ValidationReport v;
    v.rules_checked = 3;
    v.findings.push_back(finding("BR-02", Severity::warning));
    r.semantic = {v, Validity{}};
    std::string want =
        "document: Acme GmbH — invoice INV-1 of 2024-03-01\n"
        "rule set: XRechnung 3.0 (CEN validation-1.3.17, KoSIT 2.3.1) — totals only; 2 core rule(s) not run: "
        "BR-CO-10, BR-CO-13\n"
        "most severe: fatal\n"
        "container  valid\n"
        "syntax     valid\n"
        "  repeated     A/B = \"x\" — not read [CII-SR-030]\n"
        "schema     INVALID\n"
        "  duplicate    A/C — not read\n"
        "semantic   valid";
    // The validation text comes from its own function and is indented here, so this test checks
    // how it is embedded and does not fix its wording.
    const std::string validation = belvarn::validation::to_string(v);
    std::string_view rest = validation;
    for (auto cut = rest.find('\n');; cut = rest.find('\n')) {
        want += "\n  ";
        want += rest.substr(0, cut);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    EXPECT_EQ(to_string(r), want);

    // With nothing left out, the line must end right after the closing bracket, which is why the
    // searched text includes the line feed.
    r.rule_set->left_out.clear();
    EXPECT_NE(to_string(r).find("rule set: XRechnung 3.0 (CEN validation-1.3.17, KoSIT 2.3.1)\n"), std::string::npos);
}

TEST(Report, TextFormEscapesDocumentTextsSoNoLineCanBeForged) {
    Report r;
    r.identity = {"Evil\nmost severe: nothing to report", "1\r\n2", std::nullopt};
    r.syntax = Layer::of({Entry::make(Kind::malformed, "A/B\n", "bad \"x\"\ncontainer  valid")});
    const std::string text = to_string(r);
    // In a raw string a backslash and an n stay two characters, which is what escaping prints for
    // a line feed. The one true line feed in the second search is added by the ordinary literal
    // after it.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              R"(document: Evil\nmost severe: nothing to report — invoice 1\r\n2 of (absent))");
    EXPECT_NE(text.find(R"(  malformed    A/B\n — bad "x"\ncontainer  valid)" "\n"), std::string::npos);
    // Eight lines joined by seven line feeds: document, rule set, most severe, container, syntax,
    // its entry, schema and semantic. An unescaped break would raise the count.
    EXPECT_EQ(std::ranges::count(text, '\n'), 7);
}

// An absent reason shows as a dash: a skipped layer gives semantic:skipped:not validated, a valid
// one container:valid:-.
std::vector<std::string> layer_names(const belvarn::report::Report& r) {
    std::vector<std::string> out;
    for (const auto& l : r.layers) out.push_back(l.name + ":" + l.validity + ":" + l.reason.value_or("-"));
    return out;
}

TEST(Report, ToInterchangeWithoutValidation) {
    Report r;
    r.semantic.validity = Validity::skipped("not validated");
    const auto out = to_interchange(r);
    EXPECT_TRUE(out.valid);
    EXPECT_EQ(out.schema, "belvarn-report/4");
    EXPECT_EQ(out.edition, "EN 16931-1:2017+A1:2019");
    EXPECT_EQ(out.attribution, belvarn::validation::cen_notice);
    EXPECT_EQ(out.rules_checked, 0u);
    EXPECT_FALSE(out.profile);
    EXPECT_TRUE(out.findings.empty() && out.artefacts.empty() && out.left_out.empty());
    ASSERT_TRUE(out.identity);  // always an object, its members null
    EXPECT_FALSE(out.identity->seller || out.identity->number || out.identity->issue_date);
    EXPECT_EQ(layer_names(out), (std::vector<std::string>{"container:valid:-", "syntax:valid:-", "schema:valid:-",
                                                          "semantic:skipped:not validated"}));
    // Checks the written JSON as well: an absent seller must appear as null and not be left out.
    const std::string json = belvarn::report::serialize(out);
    EXPECT_NE(json.find(R"("seller": null)"), std::string::npos) << json;
}

TEST(Report, ToInterchangeReplacesTheVerdict) {
    belvarn::validation::ValidationReport v;
    v.profile = "EN 16931";
    v.rules_checked = 5;
    v.findings.push_back(finding("BR-02", Severity::warning));
    Report r;
    r.identity = {"Acme", "INV-1", "2024-03-01"};
    r.rule_set = RuleSet{"XRechnung 3.0", "urn:x", {}, {"BR-CO-10"}};
    // The duplicate entry makes the syntax layer invalid; the derived one is only information and
    // is there to check that both arrive in order.
    r.syntax = Layer::of({Entry::make(Kind::duplicate, "A/B", "not read"), Entry::make(Kind::derived, "A/C", "d")});
    r.semantic = {v, Validity{}};

    const auto out = to_interchange(r);
    EXPECT_FALSE(out.valid);  // the findings alone were valid; the syntax layer is not
    EXPECT_EQ(out.profile, "EN 16931");  // the validation's own name is kept
    EXPECT_EQ(out.rules_checked, 5u);
    ASSERT_EQ(out.findings.size(), 1u);
    EXPECT_EQ(out.left_out, std::vector<std::string>{"BR-CO-10"});
    ASSERT_TRUE(out.identity);
    EXPECT_EQ(out.identity->seller, "Acme");
    EXPECT_EQ(out.identity->issue_date, "2024-03-01");
    EXPECT_EQ(layer_names(out), (std::vector<std::string>{"container:valid:-", "syntax:invalid:-", "schema:valid:-",
                                                          "semantic:valid:-"}));
    ASSERT_EQ(out.layers[1].entries.size(), 2u);
    EXPECT_EQ(out.layers[1].entries[0].kind, "duplicate");
    EXPECT_EQ(out.layers[1].entries[1].level, "information");
    EXPECT_TRUE(out.layers[3].entries.empty());  // findings travel on their own

    // Without a name in the validation report the rule set's name is used. The report has to be
    // assigned again because r.semantic holds its own copy of v.
    v.profile.reset();
    r.semantic = {v, Validity{}};
    r.syntax = Layer::of({});
    const auto named = to_interchange(r);
    EXPECT_EQ(named.profile, "XRechnung 3.0");
    EXPECT_TRUE(named.valid);  // a warning finding does not make it invalid
}

}  // namespace
}  // namespace belvarn_formats::report
