/*
 * Turns checker reports, written as JSON, into the app's result and compares what comes out. Each
 * text goes through the real reader first, so a case also fails if the reader refuses it; the
 * mapping is then run with alsErgebnis. The large table checks the copied text as a whole, and the
 * test after it covers fields compared directly, such as the duration and the basis of the check.
 * The last three tests look at single steps: the file name, the severity words and the list of
 * rule versions.
 */
#include "core/bericht.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace morvelle {
namespace {

// One report given as the object the checker prints
Bericht lies(std::string_view objekt) {
    // The brackets are added because berichteLesen accepts only an array, so the cases can be
    // written as bare objects.
    const auto gelesen = berichteLesen("[" + std::string(objekt) + "]");
    // The size is read only when the reading succeeded; the order of the two conditions matters.
    if (!gelesen || gelesen->size() != 1) {
        // Marks the test as failed but goes on, as the fatal assertions cannot be used in a
        // function that returns a value. The caller then works on an empty report.
        ADD_FAILURE() << "not one report: " << objekt;
        return {};
    }
    return gelesen->front();
}

// Path, duration and program are fixed, so the outcome depends on the JSON alone; the r.xml in the
// expected headlines is the last part of this path.
Ergebnis abbilden(std::string_view objekt) {
    return lies(objekt).alsErgebnis(QStringLiteral("/rechnungen/r.xml"), QStringLiteral("xml"), 0, std::nullopt);
}

// The copied text shows the verdicts, titles, severities, rules and texts of every group at once
TEST(BerichtAlsErgebnis, GroupsVerdictsAndTexts) {
    // The headline follows the recommendation and not the findings: "accept" with a fatal finding
    // is still headed as valid, though its rule group is invalid. "undefined", a missing value and
    // an unknown word such as "Accept" all mean that no check was possible. Only then are the
    // reasons shown, or a fixed sentence if there are none.
    struct Case {
        const char* name;
        std::string_view bericht;
        // Headline first, then one block per group with its verdict and findings, set apart by
        // blank lines. A wrong order or a lost blank line fails the case.
        const char* want;  // Ergebnis::bericht of the mapped result
    };
    // Layers go by exact name: the first one called "semantic" counts for the rules, and the
    // others, "Semantic" included, for the structure. A missing validity does no harm, but
    // "skipped" or "Valid" makes the group invalid without adding a finding. An invalid structural
    // layer without entries gets one finding of its own, with its reason as text; if it has
    // entries, those appear and the reason does not. For the required profile, a given valid
    // decides even against an error finding; without it the findings decide.
    const Case cases[] = {
        {"only accepted", R"({"recommendation": "accept"})",
         "Gültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"accepted with a fatal finding",
         R"({"recommendation": "accept", "findings": [{"rule": "BR-1", "severity": "fatal", "text": "T"}]})",
         "Gültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\n"
         "Geschäftsregeln EN 16931: ungültig\n- [Fehler] BR-1: T"},
        {"undefined with two reasons", R"({"recommendation": "undefined", "reasons": ["A", "B"]})",
         "Prüfung nicht möglich: r.xml\nA\nB\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"undefined without reasons", R"({"recommendation": "undefined"})",
         "Prüfung nicht möglich: r.xml\nbelvarn kann über diese Datei nicht entscheiden.\n\n"
         "Datei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"no recommendation, reasons of its own", R"({"reasons": ["kaputt"]})",
         "Prüfung nicht möglich: r.xml\nkaputt\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"rejected keeps its reasons out", R"({"recommendation": "reject", "reasons": ["A"]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"words are exact", R"({"recommendation": "Accept", "layers": [{"name": "Semantic", "validity": "Valid"}]})",
         "Prüfung nicht möglich: r.xml\nbelvarn kann über diese Datei nicht entscheiden.\n\n"
         "Datei, Syntax und Schema: ungültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"invalid layer without entries",
         R"({"recommendation": "reject", "layers": [{"name": "schema", "validity": "invalid"}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: ungültig\n"
         "- [Fehler] SCHEMA: Die Schicht \u201Eschema\u201C ist ungültig.\n\nGeschäftsregeln EN 16931: gültig"},
        {"invalid layer with an empty reason",
         R"({"recommendation": "reject", "layers": [{"name": "schema", "validity": "invalid", "reason": "", "entries": []}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: ungültig\n- [Fehler] SCHEMA: \n\n"
         "Geschäftsregeln EN 16931: gültig"},
        {"invalid layer with entries",
         R"({"recommendation": "reject", "layers": [{"name": "syntax", "validity": "invalid", "reason": "R",
             "entries": [{"level": "warning", "message": "M"}]}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: ungültig\n- [Warnung] SYNTAX: M\n\n"
         "Geschäftsregeln EN 16931: gültig"},
        {"skipped layer", R"({"recommendation": "reject", "layers": [{"name": "schema", "validity": "skipped"}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: ungültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"semantic layer invalid, its entries nowhere",
         R"({"recommendation": "reject", "layers": [{"name": "semantic", "validity": "invalid",
             "entries": [{"message": "nie"}]}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: ungültig"},
        {"the first semantic layer counts",
         R"({"recommendation": "accept", "layers": [{"name": "semantic"}, {"name": "semantic", "validity": "invalid"}]})",
         "Gültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig"},
        {"structural entries",
         R"({"recommendation": "reject", "layers": [{"name": "syntax", "entries": [
             {"level": "fatal", "term": "BT-24", "message": "M", "value": "V", "path": "P"},
             {"level": "fatal", "term": "BT-24", "message": "M", "value": ""},
             {"level": "info", "rule": "", "term": "BT-1", "kind": "K", "hint": "H"},
             {"level": "oops", "hint": ""}]}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n"
         "- [Schwerer Fehler] BT-24: M (Wert: V) (P)\n- [Schwerer Fehler] BT-24: M\n- [Fehler] SYNTAX: \n"
         "- [Hinweis] : K \u2013 H\n\nGeschäftsregeln EN 16931: gültig"},
        {"rule findings",
         R"({"recommendation": "reject", "findings": [
             {"rule": "R1", "expected": "1", "actual": "2"},
             {"rule": "R2", "text": "T", "expected": "", "actual": "", "hint": "H", "location": "L"},
             {"text": "T", "expected": "1", "hint": "", "severity": "information"},
             {"rule": "R4", "text": "W", "severity": "warning"}]})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: ungültig\n"
         "- [Fehler] R1:  Erwartet 1, gefunden 2.\n- [Fehler] R2: T Erwartet , gefunden . \u2013 H (L)\n"
         "- [Warnung] R4: W\n- [Hinweis] T"},
        {"warnings alone pass the rules", R"({"recommendation": "accept", "findings": [{"severity": "warning", "text": "W"}]})",
         "Gültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig\n- [Warnung] W"},
        {"required, invalid, no profile", R"({"recommendation": "reject", "required": {"valid": false}})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig\n\n"
         "Verlangt: ?: ungültig"},
        {"required valid overrides its findings",
         R"({"recommendation": "accept", "required": {"profile": "P", "valid": true, "findings": [{"text": "E"}]}})",
         "Gültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig\n\n"
         "Verlangt: P: gültig\n- [Fehler] E"},
        {"required without valid goes by its findings",
         R"({"recommendation": "reject", "required": {"profile": "P", "findings": [{"severity": "fatal", "text": "E"}]}})",
         "Ungültige E-Rechnung: r.xml\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln EN 16931: gültig\n\n"
         "Verlangt: P: ungültig\n- [Fehler] E"},
        {"profile and declaration", R"({"recommendation": "accept", "profile": "P", "declaration": "D", "rulesChecked": 5})",
         "Gültige E-Rechnung: r.xml\nProfil: D\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln P (5 Regeln): gültig"},
        {"declaration alone", R"({"recommendation": "accept", "declaration": "D", "rulesChecked": 0})",
         "Gültige E-Rechnung: r.xml\nProfil: D\n\nDatei, Syntax und Schema: gültig\n\nGeschäftsregeln D (0 Regeln): gültig"},
    };
    for (const Case& c : cases) {
        // Names the case in the failure message; the expectation below does not stop the loop, so
        // one run shows all the cases that fail.
        SCOPED_TRACE(c.name);
        // Within a group the findings are ordered by severity. In "structural entries" the last
        // input, with level "oops", becomes an error and so comes before the "info" one. Titles
        // come from the rule, then the term, then the layer's name in capitals; an empty rule
        // counts as given, hence the blank title before K. The text "Erwartet 1, gefunden 2."
        // needs both expected and actual: the finding with only "expected": "1" shows T alone.
        EXPECT_EQ(abbilden(c.bericht).bericht(), QString::fromUtf8(c.want));
    }
}

TEST(BerichtAlsErgebnis, FieldsBesideTheGroups) {
    // Profile and declaration differ on purpose, so that the two cannot be mixed up. The seller is
    // empty and the issue date is missing, to keep those two cases apart as well.
    const Bericht b = lies(R"({"recommendation": "reject", "profile": "EN 16931", "declaration": "XRechnung 3.0",
        "edition": "E", "rulesChecked": 9, "identity": {"number": "N", "seller": ""},
        "artefacts": [{"authority": "KoSIT", "repo": "itplr-kosit/xrechnung-schematron", "gitRef": "v2.6.0"}]})");
    // Unlike in abbilden, type, duration and program get telling values here, so each can be
    // traced to its field in the result.
    const Ergebnis e = b.alsErgebnis(QStringLiteral("/a/b/rechnung.pdf"), QStringLiteral("pdf"), 42,
                                     QStringLiteral("belvarn 0.10.1"));
    EXPECT_EQ(e.typ, "ergebnis");
    // The mapping leaves the id unset, like the time, hash and size checked below.
    EXPECT_FALSE(e.id.has_value());
    EXPECT_EQ(e.datei, QStringLiteral("rechnung.pdf"));
    EXPECT_EQ(e.art, QStringLiteral("pdf"));
    EXPECT_EQ(e.status, Status::ungueltig);
    EXPECT_FALSE(e.fehler.has_value());
    // The result shows the declared profile, while the basis below keeps the checked one and the
    // declared one side by side.
    EXPECT_EQ(e.profil, QStringLiteral("XRechnung 3.0"));
    EXPECT_EQ(e.dauerMs, 42);
    // The rule version is made of authority, last part of the repo path and gitRef, so the part
    // before the slash is gone.
    const Pruefgrundlage grundlage{
        .profil = QStringLiteral("EN 16931"),
        .erklaert = QStringLiteral("XRechnung 3.0"),
        .ausgabe = QStringLiteral("E"),
        .regelnGeprueft = 9,
        .regelstaende = {QStringLiteral("KoSIT xrechnung-schematron v2.6.0")},
        .programm = QStringLiteral("belvarn 0.10.1"),
    };
    EXPECT_TRUE(e.grundlage == grundlage);
    // The missing issue date is nullopt, while the empty seller is present. QString() fits the ""
    // from the JSON because a null and an empty QString compare equal.
    EXPECT_TRUE(e.rechnung == (Rechnungsdaten{QStringLiteral("N"), std::nullopt, QString()}));
    EXPECT_FALSE(e.zeitpunkt.has_value());
    EXPECT_FALSE(e.sha256.has_value());
    EXPECT_FALSE(e.groesse.has_value());

    // a bare report: the basis is there, every field of it absent
    const Ergebnis leer = abbilden(R"({"recommendation": "accept"})");
    // The basis is always set, so its fields have to be checked one by one rather than the basis
    // as a whole.
    EXPECT_TRUE(leer.grundlage == Pruefgrundlage{});
    EXPECT_FALSE(leer.profil.has_value());
    EXPECT_FALSE(leer.rechnung.has_value());
    // An identity whose fields are all absent gives no invoice data at all, whether the keys are
    // null or left out.
    EXPECT_FALSE(abbilden(R"({"identity": {"number": null}})").rechnung.has_value());
    EXPECT_FALSE(abbilden(R"({"identity": {}})").rechnung.has_value());
    QStringList werkzeuge;
    // The loop reads a member of a temporary result; binding to that member keeps the whole object
    // alive until the loop ends. An empty required object is enough to add the third check.
    for (const Pruefung& p : abbilden(R"({"required": {}})").pruefungen) werkzeuge << p.werkzeug;
    // The order is part of the expectation: structure, rules, then the required profile.
    EXPECT_EQ(werkzeuge, (QStringList{"aufbau", "regeln", "pflicht"}));
}

TEST(BerichtAlsErgebnis, FileNameIsTheLastComponent) {
    // An empty report is enough, as the name depends on the path alone.
    const Bericht b;
    // Only the first pair names its type and the other braces take it over. A trailing slash is
    // ignored, so "/a/b/" gives "b"; "/" has no component to take and stays as it is.
    for (const auto& [pfad, name] : {std::pair{"/a/b/c.xml", "c.xml"}, {"c.xml", "c.xml"}, {"/a/b/", "b"}, {"/", "/"}}) {
        SCOPED_TRACE(pfad);
        EXPECT_EQ(b.alsErgebnis(QString::fromUtf8(pfad), QStringLiteral("xml"), 0, std::nullopt).datei,
                  QString::fromUtf8(name));
    }
}

TEST(BerichtSchwere, OnlyStructuralFindingsStayFatal) {
    struct Case {
        std::optional<QString> wort;
        // Expected when the word comes from a layer's entry, where "fatal" is kept.
        Schwere aufbau;
        // Expected when the word comes from a rule finding, where "fatal" is lowered to error.
        Schwere regel;
    };
    using enum Schwere;
    // A missing, empty or unknown word counts as an error, so a finding is not played down because
    // its word is not understood. Case matters: "Warning" is unknown and gives error. "info" and
    // "information" mean the same.
    const Case cases[] = {
        {std::nullopt, error, error},
        {QStringLiteral("fatal"), fatal, error},
        {QStringLiteral("error"), error, error},
        {QStringLiteral("warning"), warning, warning},
        {QStringLiteral("information"), information, information},
        {QStringLiteral("info"), information, information},
        {QStringLiteral("Warning"), error, error},
        {QString(), error, error},
    };
    for (const Case& c : cases) {
        // The replacement text only labels the trace; the call below gets the absent value itself.
        SCOPED_TRACE(c.wort.value_or(QStringLiteral("(absent)")).toStdString());
        // The flag says whether the finding is structural; in this table it changes the outcome
        // for "fatal" alone.
        EXPECT_EQ(Bericht::schwere(c.wort, true), c.aufbau);
        EXPECT_EQ(Bericht::schwere(c.wort, false), c.regel);
    }
}

TEST(BerichtRegelstandListe, OneLinePerUsableArtefact) {
    // Eight artefacts give five lines. Without an authority or a gitRef there is no line, but a
    // missing repo is only left out, as in "X v2". A trailing slash does not count, and "//" holds
    // no name, so it gives "Y v3". The second artefact has all three texts and still yields
    // nothing, while the last one, with its authority in lower case, is listed.
    const Bericht b = lies(R"({"artefacts": [
        {"authority": "CEN", "repo": "ConnectingEurope/eInvoicing-EN16931", "gitRef": "validation-1.3.17"},
        {"authority": "OpenPeppol", "repo": "OpenPEPPOL/peppol-bis-invoice-3", "gitRef": "5df0eff"},
        {"authority": "KoSIT", "repo": "itplr-kosit/xrechnung-schematron/", "gitRef": "v2.6.0"},
        {"authority": "KoSIT", "repo": "itplr-kosit/validator-configuration-xrechnung"},
        {"repo": "a/b", "gitRef": "v1"},
        {"authority": "X", "gitRef": "v2"},
        {"authority": "Y", "repo": "//", "gitRef": "v3"},
        {"authority": "openpeppol", "repo": "single", "gitRef": "v4"}]})");
    // The lines keep the order of the artefacts; a repo without a slash is used whole, as in the
    // last line.
    EXPECT_EQ(b.regelstandListe(), (QStringList{"CEN eInvoicing-EN16931 validation-1.3.17",
                                                "KoSIT xrechnung-schematron v2.6.0", "X v2", "Y v3",
                                                "openpeppol single v4"}));
}

}  // namespace
}  // namespace morvelle
