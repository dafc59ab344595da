/*
 * Pins down how severities are parsed and printed, how rule ids are compared, how findings are
 * collected, sorted and printed, and how a report sums them up. Most tests walk a table of cases
 * and compare exact strings, so a changed space, dash or word in the output fails here. The helper
 * finding builds one finding and report_of wraps a list of them. FAKE stands in for a real rule
 * behind a Findings sink, which copies the rule's id, text and severity into what it appends to
 * the caller's vector. The sort tests build their lists by hand and check that severity outranks
 * path and path outranks rule, with ties left in the order produced.
 */
#include "core/validation/validation.hpp"

#include "core/amount/amount.hpp"
#include "core/numeric/decimal.hpp"
#include "core/validation/rules/arith/arith.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation {
namespace {

using bt::BtId;
using bt::Group;
using bt::Path;

TEST(Severity, ParsesTrimmedAndCaseInsensitiveOrNamesTheText) {
    struct Case {
        std::string_view text;
        std::optional<Severity> want;  // absent: UnknownSeverity
        std::string_view held = {};    // the text the error holds
    };
    const Case cases[] = {
        {"fatal", Severity::fatal},
        {"  Error ", Severity::fatal},
        {"FATAL", Severity::fatal},
        {"warning", Severity::warning},
        {"\tWarning\n", Severity::warning},
        {"information", Severity::information},
        {"INFO", Severity::information},
        {"\u00A0info\u2003", Severity::information},  // Unicode white space, not only ASCII
        {"informational", std::nullopt, "informational"},
        {"", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"  Warn  ", std::nullopt, "Warn"},  // held trimmed, not lower-cased
        {"f atal", std::nullopt, "f atal"},
        {"ＦＡＴＡＬ", std::nullopt, "ＦＡＴＡＬ"},  // only ASCII letters fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_severity(c.text);
        // Stops the whole test on a mismatch, because the next lines dereference both optionals or
        // read the error, and either is valid only when the two sides agree.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) EXPECT_EQ(*got, *c.want);
        else EXPECT_EQ(got.error().text, c.held);
    }
}

// The message carries the trimmed text in double quotes, with an inner quote escaped: the input
// a"b between blanks and a tab comes out as "a\"b". The expected values are raw strings, so that
// backslash is really part of the message.
TEST(Severity, UnknownSeverityMessageQuotesTheTrimmedText) {
    struct Case { std::string_view text; std::string_view want; };
    const Case cases[] = {
        {"informational",
         R"("informational" is not a severity; use fatal, warning or information (error and info are accepted too))"},
        {"", R"("" is not a severity; use fatal, warning or information (error and info are accepted too))"},
        {" a\"b\t ",
         R"("a\"b" is not a severity; use fatal, warning or information (error and info are accepted too))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_severity(c.text);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(to_string(got.error()), c.want);
    }
}

TEST(Severity, WordsOrderAndPadding) {
    // The enumerators ascend from fatal to information, so a plain ascending comparison puts the
    // gravest first. Reordering them would turn the sort order of findings round.
    EXPECT_LT(Severity::fatal, Severity::warning);
    EXPECT_LT(Severity::warning, Severity::information);
    EXPECT_EQ(to_string(Severity::fatal), "fatal");
    EXPECT_EQ(to_string(Severity::information), "information");
    // Seven letters in a width of nine leave two blanks, which go on the left under right
    // alignment.
    fmt::Spec right;
    right.width = 9;
    right.align = fmt::Align::right;
    EXPECT_EQ(to_string(Severity::warning, right), "  warning");
    // The parsed spec "<10" is the left-aligned counterpart: three blanks follow the word.
    EXPECT_EQ(to_string(Severity::warning, *fmt::parse_spec("<10")), "warning   ");
}

TEST(Basis, Words) {
    EXPECT_EQ(word(Basis::standard_and_artefact), "standard+artefact");
    EXPECT_EQ(word(Basis::standard), "standard");
    EXPECT_EQ(word(Basis::artefact), "artefact");
    // Unlike the others, own prints a word that differs from its enumerator name.
    EXPECT_EQ(word(Basis::own), "belvarn");
}

// A number counts when the text after the last dash is one to nine digits and nothing else. The
// largest, 999999999, fits in 32 bits, so the limit on length also rules out overflow. The limit
// is on digits and not on value: 1234567890 would fit too, yet it is refused.
TEST(RuleIds, SplitTrailingNumberLooksOnlyAfterTheLastDash) {
    struct Case { std::string_view id; std::string_view stem; std::optional<std::uint32_t> number; };
    const Case cases[] = {
        {"BR-CO-10", "BR-CO", 10},
        {"BR-CO-009", "BR-CO", 9},
        {"BR-01", "BR", 1},
        {"BR-DE-23-a", "BR-DE-23-a", std::nullopt},
        {"PEPPOL-EN16931-R040", "PEPPOL-EN16931-R040", std::nullopt},
        {"PEPPOL-COMMON-R056-1", "PEPPOL-COMMON-R056", 1},
        {"BR-CO-", "BR-CO-", std::nullopt},
        {"BR-CO-123456789", "BR-CO", 123456789},
        {"BR-CO-999999999", "BR-CO", 999999999},
        {"BR-CO-1234567890", "BR-CO-1234567890", std::nullopt},  // ten digits: no number
        {"BR-CO-4294967296", "BR-CO-4294967296", std::nullopt},
        {"BR-CO-1a", "BR-CO-1a", std::nullopt},
        {"BR-CO-+1", "BR-CO-+1", std::nullopt},
        {"BRCO10", "BRCO10", std::nullopt},
        {"-7", "", 7},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const SplitId got = split_trailing_number(c.id);
        // Without a number the stem is the whole id, a closing dash included: "BR-CO-" stays
        // "BR-CO-". With one, the dash before the digits belongs to neither part, so "-7" gives an
        // empty stem and 7.
        EXPECT_EQ(got.stem, c.stem);
        EXPECT_EQ(got.number, c.number);
    }
}

// Two ids are equal when, after trimming and ASCII folding, their stems match as text and their
// numbers match as values. "  BR-CO-09 \t" and "br-co-9" both come down to the stem br-co and the
// number 9. Leading zeros are ignored just where the ending counts as a number, so R40 and R040
// stay different.
TEST(RuleIds, CanonicalEquality) {
    struct Case { std::string_view a; std::string_view b; bool want; };
    const Case cases[] = {
        {"BR-CO-10", "BR-CO-10", true},
        {"br-co-10", "BR-CO-10", true},
        {"BR-CO-010", "BR-CO-10", true},
        {"  BR-CO-09 \t", "br-co-9", true},
        {"BR-CO-009", "BR-CO-9", true},
        {"\u00A0BR-CO-9\u3000", "BR-CO-9", true},  // Unicode white space trims too
        {"BR-CO-1", "BR-CO-10", false},
        {"BR-CO-2", "BR-CO-10", false},
        {"BR-CO-9", "BR-CO", false},  // one side with a number, one without
        {"BR-CO", "br-co", true},
        {"peppol-en16931-r040", "PEPPOL-EN16931-R040", true},
        {"PEPPOL-EN16931-R40", "PEPPOL-EN16931-R040", false},  // R040 is no number: whole texts
        {"br-de-23-A", "BR-DE-23-a", true},
        {"BR-DE-23-a", "BR-DE-23-b", false},
        {"BR-S-01", "BR-Z-01", false},
        {"BR-S-01", "BR-SS-01", false},
        {"BR-ÄB-1", "BR-äb-1", false},  // only ASCII letters fold
        {"BR-ÄB-1", "BR-ÄB-01", true},
        {"BR CO-10", "BR-CO-10", false},
        {"BR-CO-1234567890", "BR-CO-01234567890", false},  // too long for numbers: stems differ
        {"", "", true},
        {"", "BR-01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        // Each pair is tried both ways round, as equality must not depend on which side was typed
        // by the user, and RuleId::matches has to give the same answer as the free function.
        EXPECT_EQ(canonical_eq(c.a, c.b), c.want);
        EXPECT_EQ(canonical_eq(c.b, c.a), c.want);
        EXPECT_EQ(RuleId{c.a}.matches(c.b), c.want);
    }
}

TEST(RuleIds, TextFormIsTheTextAsTyped) {
    // Trimming and folding belong to comparison alone; the stored text keeps its leading blank and
    // its lower case, so output shows what was typed.
    EXPECT_EQ(to_string(RuleId{" br-co-10"}), " br-co-10");
    EXPECT_EQ(to_string(RuleId{"BR-01"}, *fmt::parse_spec(">7")), "  BR-01");
}

// Builds a finding with no detail and no hint; tests that need them set them afterwards. The
// default text serves tests that don't look at it.
Finding finding(Severity s, Path p, std::string rule, std::string text = "t") {
    return Finding{.path = p, .rule = std::move(rule), .text = std::move(text), .detail = {}, .hint = {},
                   .severity = s};
}

TEST(Findings, TextFormPlacesDetailThenHint) {
    using enum Severity;
    // The group index is printed as stored, so 2 appears as BG-25[2]; nothing is added to make it
    // count from one.
    const Path line{Group::BG_25, 2, BtId{131}};
    struct Case { std::string_view name; Finding f; std::string_view want; };
    Finding with_detail = finding(fatal, line, "BR-CO-10", "Sum of line net amounts");
    with_detail.detail = Detail{"10.00", "9.99"};
    Finding with_hint = finding(warning, Path{}, "BR-CO-25", "Due date or terms");
    with_hint.hint = "set BT-9";
    // Copied after the detail was set, so this finding carries both extras and shows their order:
    // detail in round brackets first, then the hint in square ones.
    Finding with_both = with_detail;
    with_both.hint = "check the lines";
    // The severity is padded so that the rule id starts in the same column for all three words:
    // "information" is followed by two blanks, "warning" by six and "fatal" by eight. A path with
    // no parts prints as Invoice.
    const Case cases[] = {
        {"bare", finding(information, Path{std::nullopt, std::nullopt, BtId{24}}, "BR-01", "Spec id"),
         "information  [BR-01] BT-24 — Spec id"},
        {"detail", with_detail,
         "fatal        [BR-CO-10] BG-25[2]/BT-131 — Sum of line net amounts (expected 10.00, found 9.99)"},
        {"hint", with_hint, "warning      [BR-CO-25] Invoice — Due date or terms [hint: set BT-9]"},
        {"both", with_both,
         "fatal        [BR-CO-10] BG-25[2]/BT-131 — Sum of line net amounts (expected 10.00, found 9.99) "
         "[hint: check the lines]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_string(c.f), c.want);
    }
}

TEST(Findings, SortOrderSeverityPathThenRuleStably) {
    using enum Severity;
    // Typed as an optional index so that the rows below can show a path without one next to paths
    // that have one.
    const std::optional<std::uint64_t> none;
    // each row is a finding in the expected order; "text" numbers the rows
    const std::vector<Finding> sorted = {
        finding(fatal, Path{}, "BR-16", "0"),                                  // document level first
        finding(fatal, Path{std::nullopt, none, BtId{1}}, "BR-02", "1"),       // no term before a term
        finding(fatal, Path{std::nullopt, none, BtId{24}}, "BR-01", "2"),      // term numerically
        finding(fatal, Path{Group::BG_4, none, std::nullopt}, "BR-06", "3"),   // then groups by number
        finding(fatal, Path{Group::BG_4, none, BtId{27}}, "BR-06", "4"),
        finding(fatal, Path{Group::BG_10, none, BtId{59}}, "BR-17", "5"),      // BG-4 < BG-10 < BG-25
        finding(fatal, Path{Group::BG_25, none, BtId{131}}, "BR-CO-10", "6"),  // no index before an index
        finding(fatal, Path{Group::BG_25, 2, std::nullopt}, "BR-21", "7"),
        finding(fatal, Path{Group::BG_25, 2, BtId{131}}, "BR-CO-10", "8"),
        finding(fatal, Path{Group::BG_25, 10, BtId{131}}, "BR-CO-10", "9"),    // 2 before 10
        finding(fatal, Path{Group::BG_25, 10, BtId{131}}, "BR-CO-10", "10"),   // tie: production order
        finding(fatal, Path{Group::BG_25, 10, BtId{131}}, "BR-CO-10", "11"),   // tie again
        finding(fatal, Path{Group::BG_25, 10, BtId{131}}, "BR-CO-10-x", "12"), // a proper prefix first
        finding(warning, Path{}, "BR-CL-23", "13"),                            // severity above all
        finding(warning, Path{Group::BG_23, 0, BtId{118}}, "BR-CL-23", "14"),
        finding(information, Path{}, "A", "15"),
        finding(information, Path{}, "a", "16"),                               // bytes: 'A' < 'a'
        finding(information, Path{}, "\xC3\x84", "17"),                        // bytes unsigned: after ASCII
    };
    // rows 9, 10 and 11 tie: they are produced in that order, everything else shuffled
    std::vector<Finding> produced;
    // The numbers are positions in the expected list. When changing this shuffle, keep 9, 10 and
    // 11 in ascending order: they compare equal, so a stable sort returns them as they came, and
    // any other order here would contradict the expected one.
    for (const std::size_t i : {17, 15, 13, 12, 9, 10, 4, 0, 16, 7, 3, 11, 8, 2, 14, 6, 1, 5}) {
        produced.push_back(sorted[i]);
    }
    sort_findings(produced);
    // Comparing the row numbers held in the texts is enough, and a failure then prints both orders
    // as short lists.
    std::vector<std::string> got;
    for (const Finding& f : produced) got.push_back(f.text);
    std::vector<std::string> want;
    for (const Finding& f : sorted) want.push_back(f.text);
    EXPECT_EQ(got, want);
}

// All five warnings are equal in severity, path and rule and differ in text alone. Their texts are
// out of alphabetical order on purpose of the check: a sort that fell back on the text would give
// a, b, c and fail.
TEST(Findings, SortKeepsProductionOrderOfEqualFindings) {
    std::vector<Finding> list;
    for (const std::string_view id : {"c", "a", "b", "d", "e"}) {
        list.push_back(finding(Severity::warning, Path{Group::BG_23, 1, BtId{116}}, "BR-S-08", std::string(id)));
    }
    // Put in the middle, the fatal finding has to move to the front past c and a, while the
    // warnings around it keep their own order.
    list.insert(list.begin() + 2, finding(Severity::fatal, Path{}, "BR-S-08", "first"));
    sort_findings(list);
    std::vector<std::string> got;
    for (const Finding& f : list) got.push_back(f.text);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "c", "a", "b", "d", "e"}));
}

// Does nothing, since a Rule needs a check function but these tests call the sink directly instead
// of running the rule.
void fake_check(const invoice::Invoice&, Findings&) {}
// The id, text and severity here are what the sink tests expect to find in each appended entry.
// The severity is warning, which tells it apart from the fatal entry already in the list.
inline constexpr Rule FAKE{
    .id = "BR-CO-10",
    .text = "Sum of Invoice line net amount = Σ Invoice line net amount.",
    .terms = term_list<106, 131>,
    .check = fake_check,
    .basis = Basis::standard_and_artefact,
    .severity = Severity::warning,
};
static_assert(FAKE.terms.size() == 2 && FAKE.terms[1].number == 131);  // a record is a constant

TEST(Findings, PushAndArithmeticCopyTheRuleAndAppend) {
    // Starting with one entry proves that the sink adds to the vector and leaves what it held
    // alone.
    std::vector<Finding> list{finding(Severity::fatal, Path{}, "OTHER", "kept")};
    // The sink works on this very vector, as the checks below read the results from it, so the
    // vector has to outlive the sink.
    Findings sink(list, FAKE);
    sink.push(Path{Group::BG_22, std::nullopt, BtId{106}});
    // The second argument is the detail; passing nullopt skips it so that a hint can be given by
    // itself.
    sink.push(Path{}, std::nullopt, "a hint");
    // The expected value comes first and the found one second. They may have different types, and
    // each is turned into text by its own: the amount holds minor units, so -1234 reads "-12.34".
    sink.arithmetic(Path{Group::BG_22, std::nullopt, BtId{106}}, std::string_view("0.00"),
                    amount::InvoiceAmount{-1234});
    sink.arithmetic(Path{Group::BG_25}, "an index below 3", std::size_t{7});
    sink.arithmetic(Path{Group::BG_23}, std::string("exactly one group"), std::size_t{0});
    // The first value keeps its closing zero, 1230 minor units giving "12.30", since the two
    // decimal places are part of the value.
    sink.arithmetic(Path{Group::BG_22}, numeric::from_minor_units(1230), amount::InvoiceAmount{1229});
    // A unit price is not forced to two places: the whole number 3 reads "3", while -5 minor units
    // beside it read "-0.05".
    sink.arithmetic(Path{Group::BG_25}, numeric::from_minor_units(-5), amount::UnitPriceAmount{numeric::from_int(3)});
    sink.arithmetic(Path{Group::BG_22}, numeric::from_minor_units(100), "absent");

    // One entry from the start, two from push and six from arithmetic. From here on list[i]
    // belongs to the i-th call above, so a call added in between shifts the indices that follow.
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0].text, "kept");
    // Starts at 1 to leave out the entry that did not come through the sink.
    for (std::size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].rule, "BR-CO-10");
        EXPECT_EQ(list[i].text, FAKE.text);
        EXPECT_EQ(list[i].severity, Severity::warning);
    }
    EXPECT_EQ(list[1].path, (Path{Group::BG_22, std::nullopt, BtId{106}}));
    EXPECT_FALSE(list[1].detail);
    EXPECT_FALSE(list[1].hint);
    EXPECT_EQ(list[2].hint, "a hint");
    // Each detail is asserted before it is read, because reading through an empty optional is
    // undefined; a missing one ends the test instead.
    ASSERT_TRUE(list[3].detail);
    EXPECT_EQ(list[3].detail->expected, "0.00");
    EXPECT_EQ(list[3].detail->found, "-12.34");
    EXPECT_FALSE(list[3].hint);
    ASSERT_TRUE(list[4].detail);
    EXPECT_EQ(list[4].detail->expected, "an index below 3");
    EXPECT_EQ(list[4].detail->found, "7");
    ASSERT_TRUE(list[5].detail);
    EXPECT_EQ(list[5].detail->found, "0");
    ASSERT_TRUE(list[6].detail);
    EXPECT_EQ(list[6].detail->expected, "12.30");
    EXPECT_EQ(list[6].detail->found, "12.29");
    ASSERT_TRUE(list[7].detail);
    EXPECT_EQ(list[7].detail->expected, "-0.05");
    EXPECT_EQ(list[7].detail->found, "3");
    ASSERT_TRUE(list[8].detail);
    EXPECT_EQ(list[8].detail->found, "absent");
}

// When the expected amount can't be computed there are no two values to set side by side, so the
// finding has no detail and its hint says why. Each kind of failure has its own sentence, and the
// rule's id is still copied in.
TEST(Findings, ArithmeticFailureHasTheHintAndNoDetail) {
    using Kind = rules::arith::ArithmeticFailure::Kind;
    std::vector<Finding> list;
    Findings sink(list, FAKE);
    sink.arithmetic_failure(Path{Group::BG_23, 4, BtId{117}}, {Kind::out_of_range});
    sink.arithmetic_failure(Path{Group::BG_25, 0, BtId{131}}, {Kind::too_many_places});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, (Path{Group::BG_23, 4, BtId{117}}));
    EXPECT_FALSE(list[0].detail);
    EXPECT_EQ(list[0].hint, "The expected amount exceeds the range of a decimal, so it cannot be checked.");
    EXPECT_EQ(list[0].rule, "BR-CO-10");
    EXPECT_FALSE(list[1].detail);
    EXPECT_EQ(list[1].hint,
              "The expected amount needs more than the 28 decimal places a decimal holds, so it cannot be checked "
              "exactly.");
}

// Sets the findings and the count of rules checked and leaves the other fields at their defaults.
// The 227 is repeated in the expected headings below, so the two have to change together.
ValidationReport report_of(std::vector<Finding> findings) {
    ValidationReport r;
    r.findings = std::move(findings);
    r.rules_checked = 227;
    return r;
}

// Closes the text of each report compared in full below. It has no line break at its end, so those
// comparisons also show that the report's text ends without one.
constexpr std::string_view notice =
    "  (implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence "
    "agreement)";

// A single fatal finding makes the report INVALID; warnings and information leave it valid. The
// breakdown in brackets appears when at least two severities occur, leaves out zero counts and
// runs from fatal to information whatever the order of the findings: three fatal ones give no
// brackets, two fatal and one warning give "(2 fatal, 1 warning)".
TEST(ValidationReport, FirstLineCountsBreakdownAndVerdict) {
    using enum Severity;
    struct Case { std::string_view name; std::vector<Severity> severities; std::string_view first; bool valid; };
    const Case cases[] = {
        {"none", {}, "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 0 finding(s), valid", true},
        {"warnings and information", {warning, information, information},
         "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 3 finding(s) "
         "(1 warning, 2 information), valid",
         true},
        {"three fatal", {fatal, fatal, fatal},
         "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 3 finding(s), INVALID", false},
        {"two fatal one warning", {fatal, warning, fatal},
         "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 3 finding(s) "
         "(2 fatal, 1 warning), INVALID",
         false},
        {"all three", {information, warning, fatal},
         "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 3 finding(s) "
         "(1 fatal, 1 warning, 1 information), INVALID",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Finding> findings;
        for (const Severity s : c.severities) findings.push_back(finding(s, Path{}, "BR-01"));
        const ValidationReport r = report_of(std::move(findings));
        EXPECT_EQ(is_valid(r), c.valid);
        const std::string text = to_string(r);
        // Cuts the text at the first line break, so the findings and the notice below it don't
        // matter here.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.first);
    }
}

TEST(ValidationReport, TextFormWithAndWithoutEachOptionalLine) {
    using enum Severity;
    // the bare form: heading and notice only
    ValidationReport bare = report_of({});
    EXPECT_EQ(to_string(bare),
              "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 0 finding(s), valid\n" +
                  std::string(notice));

    // every optional line
    ValidationReport full = report_of({finding(fatal, Path{Group::BG_25, 0, BtId{131}}, "BR-CO-10", "Sum"),
                                       finding(warning, Path{}, "BR-CL-23", "Unit code")});
    full.findings[0].detail = Detail{"1.00", "2.00"};
    full.profile = "XRechnung 3.0";
    full.rules_checked = 281;
    full.skipped = {"br-co-11", "BR-DE-1"};
    // Both entries name the same rule in different case and both are printed: the list is neither
    // merged nor tidied. Nor does printing apply it, as the BR-CO-10 finding still reads fatal
    // below.
    full.relevelled = {Relevel{"BR-CO-10", warning}, Relevel{"br-co-10", information}};
    const profile::ArtefactRef artefacts[] = {
        profile::CEN, {"KoSIT", "itplr-kosit/xrechnung-schematron", "v2.6.0"}};
    full.artefacts = artefacts;
    // Fixes the order of the lines: heading, suppressed rules, re-levelled rules, findings,
    // artefacts, notice. A profile name replaces "EN 16931" at the start of the heading while the
    // edition in brackets stays.
    EXPECT_EQ(to_string(full),
              "XRechnung 3.0 validation (EN 16931-1:2017+A1:2019) — 281 rule(s) checked, 2 finding(s) "
              "(1 fatal, 1 warning), INVALID\n"
              "  ⚠ 2 rule(s) suppressed and NOT checked: br-co-11, BR-DE-1\n"
              "  ⚠ 2 rule(s) re-levelled by the caller: BR-CO-10 → warning, br-co-10 → information\n"
              "  fatal        [BR-CO-10] BG-25[0]/BT-131 — Sum (expected 1.00, found 2.00)\n"
              "  warning      [BR-CL-23] Invoice — Unit code\n"
              "  verified against: CEN validation-1.3.17, KoSIT v2.6.0\n" +
                  std::string(notice));

    // each optional line alone
    ValidationReport skipped = report_of({});
    skipped.skipped = {"BR-01"};
    // The pattern runs on to the opening bracket of the notice, which proves that no other line
    // stands between the two.
    EXPECT_NE(to_string(skipped).find("\n  ⚠ 1 rule(s) suppressed and NOT checked: BR-01\n  ("), std::string::npos);
    EXPECT_EQ(to_string(skipped).find("re-levelled"), std::string::npos);

    ValidationReport relevelled = report_of({});
    relevelled.relevelled = {Relevel{"BR-01", information}};
    // Beginning with "valid" ties the line to the heading directly above it, so this pattern fixes
    // both neighbours.
    EXPECT_NE(to_string(relevelled).find("valid\n  ⚠ 1 rule(s) re-levelled by the caller: BR-01 → information\n  ("),
              std::string::npos);
    EXPECT_EQ(to_string(relevelled).find("suppressed"), std::string::npos);

    ValidationReport cen = report_of({});
    cen.artefacts = profile::CEN_ARTEFACTS;
    EXPECT_EQ(to_string(cen),
              "EN 16931 validation (EN 16931-1:2017+A1:2019) — 227 rule(s) checked, 0 finding(s), valid\n"
              "  verified against: CEN validation-1.3.17\n" +
                  std::string(notice));
}

TEST(ValidationReport, FatalAndBreakdown) {
    using enum Severity;
    const ValidationReport r = report_of({finding(fatal, Path{}, "BR-01", "a"), finding(warning, Path{}, "BR-02"),
                                          finding(fatal, Path{Group::BG_4}, "BR-06", "b")});
    // The warning lies between the two fatal findings, so this shows that it is left out and that
    // the report's order is kept.
    const auto fatals = fatal_findings(r);
    ASSERT_EQ(fatals.size(), 2u);
    EXPECT_EQ(fatals[0]->text, "a");
    EXPECT_EQ(fatals[1]->text, "b");
    const Breakdown b = breakdown(r);
    EXPECT_EQ(b.fatal, 2u);
    EXPECT_EQ(b.warning, 1u);
    EXPECT_EQ(b.information, 0u);
    // The leading blank is part of the text, so it can be put straight behind "finding(s)" in the
    // heading.
    EXPECT_EQ(to_string(b), " (2 fatal, 1 warning)");
    // Four findings of one severity give an empty text, as the total in the heading already says
    // it all.
    EXPECT_EQ(to_string(Breakdown{.fatal = 0, .warning = 0, .information = 4}), "");
}

TEST(ArtefactRef, TextFormIsPublisherAndVersion) {
    EXPECT_EQ(to_string(profile::CEN), "CEN validation-1.3.17");
    EXPECT_EQ(profile::CEN_ARTEFACTS.size(), 1u);
    EXPECT_EQ(profile::CEN_ARTEFACTS[0].repository, "ConnectingEurope/eInvoicing-EN16931");
    // The width covers publisher and version together: "KoSIT v1" has eight characters and gets
    // two blanks. The repository is not printed.
    EXPECT_EQ(to_string(profile::ArtefactRef{"KoSIT", "r", "v1"}, *fmt::parse_spec("<10")), "KoSIT v1  ");
}

}  // namespace
}  // namespace belvarn::validation
