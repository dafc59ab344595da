/*
 * Feeds JSON text to berichteLesen and checks either the reports it returns or the fault it stops
 * at. One test compares a fully set report field by field through operator==, and a table then
 * runs small inputs that each hold at most one fault, so the expected kind and place are
 * unambiguous. The last two cover output that is no JSON and null values, which must read exactly
 * like missing keys. Places are written as the reader builds them, such as
 * "[0].findings[0].expected", so a renamed key or a changed notation shows up here.
 */
#include "core/bericht.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace morvelle {
namespace {

using enum LeseFehler::Art;

// One report as the checker prints it, every key the app reads set
constexpr std::string_view voll = R"([{
  "schema": "belvarn-report/4", "valid": false, "profile": "EN 16931", "edition": "E",
  "rulesChecked": 227, "attribution": "ignored",
  "artefacts": [{"authority": "CEN", "repo": "a/b", "gitRef": "v1"}],
  "identity": {"seller": "S", "number": "N", "issueDate": "D"},
  "declaration": "XRechnung 3.0", "recommendation": "reject", "reasons": ["r1", "r2"],
  "layers": [{"name": "syntax", "validity": "invalid", "reason": null, "entries": [
    {"kind": "k", "level": "fatal", "path": "p", "term": "BT-1", "value": "v", "rule": "R", "message": "m", "hint": "h"}]}],
  "required": {"profile": "Peppol", "valid": true, "rulesChecked": 3, "findings": []},
  "findings": [{"rule": "BR-CO-15", "severity": "fatal", "source": "x", "location": "BG-22/BT-112",
                "text": "t", "expected": "119.00", "actual": "119.01", "hint": null}]
}]
)";

// Neighbouring fields get different values, such as S, N and D in the identity or 227 and 3 for
// the two rule counts, so two swapped rows in a key table make the comparison fail.
TEST(BerichtLesen, ReadsEveryKeyTheAppUses) {
    const auto gelesen = berichteLesen(voll);
    // An assertion rather than an expectation, because the lines below dereference the result.
    ASSERT_TRUE(gelesen.has_value()) << beschreibung(gelesen.error()).toStdString();
    ASSERT_EQ(gelesen->size(), 1);
    Bericht want;
    want.schema = QStringLiteral("belvarn-report/4");
    want.valid = false;
    want.profile = QStringLiteral("EN 16931");
    want.edition = QStringLiteral("E");
    want.rulesChecked = 227;
    // Filled by position, so the order of the members in the struct matters here and in the lists
    // below.
    want.artefacts = {{QStringLiteral("CEN"), QStringLiteral("a/b"), QStringLiteral("v1")}};
    want.identity = Bericht::Identitaet{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("D")};
    want.declaration = QStringLiteral("XRechnung 3.0");
    want.recommendation = QStringLiteral("reject");
    want.reasons = {QStringLiteral("r1"), QStringLiteral("r2")};
    // The null reason in the input must arrive as nullopt, not as an empty string.
    want.layers = {{.name = QStringLiteral("syntax"), .validity = QStringLiteral("invalid"), .reason = std::nullopt,
                    .entries = {{QStringLiteral("k"), QStringLiteral("fatal"), QStringLiteral("p"), QStringLiteral("BT-1"),
                                 QStringLiteral("v"), QStringLiteral("R"), QStringLiteral("m"), QStringLiteral("h")}}}};
    // The attribution and source keys of the input have no counterpart in want: they are skipped
    // without a fault.
    want.required = Bericht::Pflicht{QStringLiteral("Peppol"), true, 3, {}};
    want.findings = {{QStringLiteral("BR-CO-15"), QStringLiteral("fatal"), QStringLiteral("BG-22/BT-112"), QStringLiteral("t"),
                      QStringLiteral("119.00"), QStringLiteral("119.01"), std::nullopt}};
    // Compares the whole report at once; on failure it prints only that the two differ, not which
    // field.
    EXPECT_TRUE(gelesen->front() == want);
}

TEST(BerichtLesen, FailsWholeOrNotAtAll) {
    struct Case {
        std::string_view ausgabe;
        // A plain number fills the value side and std::unexpected the fault side, so one column
        // holds both outcomes.
        std::expected<qsizetype, LeseFehler> want;  // the number of reports, or the fault and its place
    };
    // Returns std::unexpected, which converts to the fault side of want whatever its value type
    // is.
    const auto fehler = [](LeseFehler::Art art, const char* ort) {
        return std::unexpected(LeseFehler{art, QString::fromUtf8(ort)});
    };
    // The number cases sit on the edge of the range: 9223372036854775807 is the largest qint64 and
    // passes, while one more is refused like 1e30 and 1.5. For a layer's name, missing and null
    // give ohneName, but 3 gives falscherTyp. An empty array for required is a wrong type, not an
    // empty object.
    const Case cases[] = {
        {"[]", 0},
        {"[{}]", 1},
        {"[{}, {}]\n", 2},
        {R"([{"valid": "true"}])", fehler(falscherTyp, "[0].valid")},
        {R"([{"valid": 1}])", fehler(falscherTyp, "[0].valid")},
        {R"([{"rulesChecked": 1.5}])", fehler(keineGanzzahl, "[0].rulesChecked")},
        {R"([{"rulesChecked": 1e30}])", fehler(keineGanzzahl, "[0].rulesChecked")},
        {R"([{"rulesChecked": 9223372036854775808}])", fehler(keineGanzzahl, "[0].rulesChecked")},
        {R"([{"rulesChecked": "282"}])", fehler(falscherTyp, "[0].rulesChecked")},
        {R"([{"rulesChecked": 9223372036854775807}])", 1},
        {R"([{"rulesChecked": 2.0}])", 1},  // a whole number, written with a point
        {R"([{"profile": 7}])", fehler(falscherTyp, "[0].profile")},
        {R"([{"reasons": {}}])", fehler(falscherTyp, "[0].reasons")},
        {R"([{"reasons": ["a", null]}])", fehler(falscherTyp, "[0].reasons[1]")},  // null is no element
        {R"([{"findings": [null]}])", fehler(falscherTyp, "[0].findings[0]")},
        {R"([{"findings": [{"expected": 119}]}])", fehler(falscherTyp, "[0].findings[0].expected")},
        {R"([{"identity": "x"}])", fehler(falscherTyp, "[0].identity")},
        {R"([{"identity": {"number": 1}}])", fehler(falscherTyp, "[0].identity.number")},
        {R"([{"artefacts": [{"gitRef": []}]}])", fehler(falscherTyp, "[0].artefacts[0].gitRef")},
        {R"([{"layers": [{"validity": "valid"}]}])", fehler(ohneName, "[0].layers[0].name")},
        {R"([{"layers": [{"name": null}]}])", fehler(ohneName, "[0].layers[0].name")},
        {R"([{"layers": [{"name": 3}]}])", fehler(falscherTyp, "[0].layers[0].name")},
        {R"([{"layers": [{"name": "s", "entries": [{"level": 1}]}]}])",
         fehler(falscherTyp, "[0].layers[0].entries[0].level")},
        {R"([{"required": {"valid": "false"}}])", fehler(falscherTyp, "[0].required.valid")},
        {R"([{"required": {"rulesChecked": 2.5}}])", fehler(keineGanzzahl, "[0].required.rulesChecked")},
        {R"([{"required": []}])", fehler(falscherTyp, "[0].required")},
        {R"([{}, {"valid": 1}])", fehler(falscherTyp, "[1].valid")},  // a later report spoils all
        {R"([1])", fehler(falscherTyp, "[0]")},
        {R"([null])", fehler(falscherTyp, "[0]")},
        {R"({"valid": true})", fehler(falscherTyp, "")},  // one report, not an array of them
        // keys the app does not read may hold anything
        {R"([{"attribution": 5, "suppressed": {"x": [1, null]}, "layers": [{"name": "a", "extra": [true]}],
            "required": {"source": 1}, "findings": [{"source": 2}]}])",
         1},
    };
    for (const Case& c : cases) {
        // Names the input in the failure message, since the cases have no titles.
        SCOPED_TRACE(c.ausgabe);
        const auto got = berichteLesen(c.ausgabe);
        // Must stop on a mismatch: below, both got and c.want are read on the side that got has,
        // and the other would be invalid. It also ends the test, so later cases do not run.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "" : beschreibung(got.error()).toStdString());
        // Only the number of reports is compared here; their contents are the matter of the other
        // tests.
        if (got)
            EXPECT_EQ(got->size(), *c.want);
        else
            EXPECT_TRUE(got.error() == c.want.error()) << beschreibung(got.error()).toStdString();
    }
}

// Covers an error message in place of a report, an array cut short and text after a complete
// array.
TEST(BerichtLesen, NotJsonFailsAsSuch) {
    for (const std::string_view ausgabe : {"", "belvarn: x.xml: No such file or directory\n", "[{}", "[{}] x"}) {
        SCOPED_TRACE(ausgabe);
        const auto got = berichteLesen(ausgabe);
        ASSERT_FALSE(got.has_value());
        // The place is left out because for this kind it holds the parser's own wording.
        EXPECT_EQ(got.error().art, keinJson);
    }
}

// Reads the same report once with nulls and once without the keys and compares the two. The layer
// keeps its name in both, as a null name would be a fault.
TEST(BerichtLesen, NullReadsAsMissing) {
    const auto mitNull = berichteLesen(
        R"([{"schema": null, "valid": null, "profile": null, "rulesChecked": null, "identity": null, "artefacts": null,
             "reasons": null, "layers": [{"name": "s", "validity": null, "reason": null, "entries": null}],
             "required": {"profile": null, "valid": null, "rulesChecked": null, "findings": null},
             "findings": [{"rule": null, "severity": null, "hint": null}]}])");
    const auto ohne = berichteLesen(R"([{"layers": [{"name": "s"}], "required": {}, "findings": [{}]}])");
    // Both must hold a value before they are dereferenced; two failed readings must not count as
    // equal.
    ASSERT_TRUE(mitNull.has_value());
    ASSERT_TRUE(ohne.has_value());
    EXPECT_TRUE(*mitNull == *ohne);
    // Refers into mitNull, which lives to the end of the test.
    const Bericht& b = mitNull->front();
    // Absent must stay distinct from false, or a report that says nothing would read as invalid.
    EXPECT_FALSE(b.valid.has_value());
    EXPECT_FALSE(b.identity.has_value());
    ASSERT_TRUE(b.required.has_value());  // present, all of its fields absent
    EXPECT_FALSE(b.required->valid.has_value());
}

}  // namespace
}  // namespace morvelle
