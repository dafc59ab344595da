/*
 * Pins down how results are worded, counted, sorted, compared and hashed, and how the app's
 * version text is put together. Most tests run a table of cases, with SCOPED_TRACE naming the case
 * that failed. Two small builders make messages and groups, and results are filled field by field,
 * so whatever a test leaves out keeps its default. Many cases turn on the difference between an
 * absent optional and one that holds an empty string.
 */
#include "core/app_info.hpp"
#include "core/ergebnis.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <QSet>

#include <optional>

namespace morvelle {
namespace {

using enum Schwere;

// Leaving out `regel` or `pfad` makes the field absent, whereas passing QString() makes it present
// and empty. The tests for the report, equality and the hash rely on that difference.
Meldung meldung(Schwere schwere, QString text, std::optional<QString> regel = std::nullopt,
                std::optional<QString> pfad = std::nullopt) {
    return {.regel = std::move(regel), .schwere = schwere, .text = std::move(text), .pfad = std::move(pfad)};
}

Pruefung gruppe(QString werkzeug, QString titel, Status status, QList<Meldung> meldungen) {
    return {.werkzeug = std::move(werkzeug), .titel = std::move(titel), .status = status,
            .meldungen = std::move(meldungen)};
}

TEST(ErgebnisBericht, CopiesAsThePlainTextShape) {
    struct Case {
        const char* name;
        Ergebnis ergebnis;
        QString want;
    };
    Ergebnis ungueltig;
    ungueltig.datei = QStringLiteral("rechnung.xml");
    ungueltig.status = Status::ungueltig;
    ungueltig.profil = QStringLiteral("XRechnung 3.0");
    // The warning is listed before the error, but the expected text has them the other way round,
    // as the report sorts by severity. The first group has no messages and gives only its verdict
    // line.
    ungueltig.pruefungen = {
        gruppe("aufbau", "Datei, Syntax und Schema", Status::gueltig, {}),
        gruppe("regeln", "Geschäftsregeln XRechnung 3.0 (282 Regeln)", Status::ungueltig,
               {meldung(warning, "Hinweis zur Steuer"),
                meldung(error, "Summe falsch", QStringLiteral("BR-CO-15"), QStringLiteral("BG-22/BT-112"))}),
    };

    Ergebnis nichtMoeglich;
    // The error text holds a line break of its own, which must reach the report unchanged, so one
    // field fills two lines.
    nichtMoeglich.datei = QStringLiteral("a.pdf");
    nichtMoeglich.status = Status::fehler;
    nichtMoeglich.fehler = QStringLiteral("erste Zeile\nzweite Zeile");

    // With `datei` left absent, the headline still ends in ": " with nothing after it.
    Ergebnis ohneDatei;
    ohneDatei.status = Status::gueltig;

    Ergebnis regelLeer;  // present but empty rule: ": " right after the bracket
    regelLeer.datei = QStringLiteral("x.xml");
    regelLeer.status = Status::ungueltig;
    // The title contains a colon itself and is copied as it is, hence "Verlangt: ?: ungültig". The
    // two errors tell an empty rule from an absent one, and the last message does the same for an
    // empty path, which leaves "()".
    regelLeer.pruefungen = {gruppe("pflicht", "Verlangt: ?", Status::ungueltig,
                                   {meldung(error, "leer", QString()), meldung(error, "ohne"),
                                    meldung(fatal, "schwer", QStringLiteral("SYNTAX")),
                                    meldung(information, "info", std::nullopt, QString())})};

    // The expected texts are exact: one blank line before each group and no line break at the end.
    const Case cases[] = {
        {"invalid with groups", ungueltig,
         "Ungültige E-Rechnung: rechnung.xml\n"
         "Profil: XRechnung 3.0\n"
         "\n"
         "Datei, Syntax und Schema: gültig\n"
         "\n"
         "Geschäftsregeln XRechnung 3.0 (282 Regeln): ungültig\n"
         "- [Fehler] BR-CO-15: Summe falsch (BG-22/BT-112)\n"
         "- [Warnung] Hinweis zur Steuer"},
        {"no verdict, two error lines", nichtMoeglich, "Prüfung nicht möglich: a.pdf\nerste Zeile\nzweite Zeile"},
        {"without file name", ohneDatei, "Gültige E-Rechnung: "},
        {"empty rule, absent rule, empty path", regelLeer,
         "Ungültige E-Rechnung: x.xml\n"
         "\n"
         "Verlangt: ?: ungültig\n"
         "- [Schwerer Fehler] SYNTAX: schwer\n"
         "- [Fehler] : leer\n"
         "- [Fehler] ohne\n"
         "- [Hinweis] info ()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ergebnis.bericht(), c.want);
    }
}

// Each status has two wordings, one for the headline and one for a group. Result and group get the
// same status here, so one report shows both.
TEST(ErgebnisBericht, GroupStatusWordsAndTitles) {
    struct Case {
        Status status;
        const char* titel;  // first line without ": "
        const char* wort;   // a group's verdict
    };
    const Case cases[] = {
        {Status::gueltig, "Gültige E-Rechnung", "gültig"},
        {Status::ungueltig, "Ungültige E-Rechnung", "ungültig"},
        {Status::fehler, "Prüfung nicht möglich", "nicht möglich"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titel);
        Ergebnis e;
        e.status = c.status;
        e.datei = QStringLiteral("f");
        e.pruefungen = {gruppe("aufbau", "T", c.status, {})};
        EXPECT_EQ(e.bericht(), QString::fromUtf8(c.titel) + ": f\n\nT: " + QString::fromUtf8(c.wort));
    }
}

// Traced: errors are f in the first group and two e in the second, which makes 3. Warnings are one
// w in each of the last two groups, which makes 2. The two information messages count in neither,
// and a result without groups gives 0 for both.
TEST(ErgebnisAnzahl, CountsFatalAsErrorAndInformationNowhere) {
    Ergebnis e;
    EXPECT_EQ(e.anzahlFehler(), 0);
    EXPECT_EQ(e.anzahlWarnungen(), 0);
    e.pruefungen = {
        gruppe("aufbau", "a", Status::ungueltig, {meldung(fatal, "f"), meldung(information, "i")}),
        gruppe("regeln", "r", Status::ungueltig, {meldung(error, "e"), meldung(warning, "w"), meldung(error, "e")}),
        gruppe("pflicht", "p", Status::gueltig, {meldung(warning, "w"), meldung(information, "i")}),
    };
    EXPECT_EQ(e.anzahlFehler(), 3);
    EXPECT_EQ(e.anzahlWarnungen(), 2);
}

// The numbers in the texts give the report order within a severity, so e1 before e2 and w1 before
// w2 show that ties stay put.
TEST(PruefungMeldungenSortiert, BySeverityKeepingReportOrder) {
    const Pruefung p = gruppe("regeln", "r", Status::ungueltig,
                              {meldung(warning, "w1"), meldung(error, "e1"), meldung(information, "i1"),
                               meldung(error, "e2"), meldung(fatal, "f1"), meldung(warning, "w2")});
    QStringList texte;
    for (const Meldung& m : p.meldungenSortiert()) texte << m.text;
    EXPECT_EQ(texte, (QStringList{"f1", "e1", "e2", "w1", "w2", "i1"}));
    EXPECT_EQ(p.meldungen.front().text, "w1");  // the group itself is untouched

    // enough messages that an unstable sort would not fall back to insertion sort
    Pruefung viele;
    const Schwere reihum[] = {information, warning, error, fatal};
    // i * 7 % 4 runs 0, 3, 2, 1 and repeats, so the severities come as information, fatal, error,
    // warning, 16 of each. The text is the running number, which lets the loop below check the
    // original order.
    for (int i = 0; i < 64; ++i) viele.meldungen << meldung(reihum[(i * 7) % 4], QString::number(i));
    const QList<Meldung> sortiert = viele.meldungenSortiert();
    ASSERT_EQ(sortiert.size(), 64);
    for (qsizetype i = 1; i < sortiert.size(); ++i) {
        SCOPED_TRACE(i);
        const Meldung& a = sortiert[i - 1];
        const Meldung& b = sortiert[i];
        ASSERT_LE(a.schwere, b.schwere);
        // Within one severity the running numbers must rise; across severities they may jump back.
        if (a.schwere == b.schwere) {
            EXPECT_LT(a.text.toInt(), b.text.toInt());
        }
    }
}

// The parts are optional one by one, so each row shows which label and which space remain. A
// result of nullopt means that no part was present; an empty number or seller still counts as one.
TEST(RechnungsdatenZusammenfassung, JoinsThePartsPresent) {
    struct Case {
        const char* name;
        Rechnungsdaten daten;
        std::optional<QString> want;
    };
    const Case cases[] = {
        {"all", {QStringLiteral("RE-1"), QStringLiteral("2026-12-01"), QStringLiteral("Nordlicht GmbH")},
         QStringLiteral("Nr. RE-1 vom 2026-12-01 Nordlicht GmbH")},
        {"none", {}, std::nullopt},
        {"seller only", {std::nullopt, std::nullopt, QStringLiteral("S")}, QStringLiteral("S")},
        {"date only", {std::nullopt, QStringLiteral("2026-01-05"), std::nullopt}, QStringLiteral("vom 2026-01-05")},
        {"empty number", {QString(), std::nullopt, std::nullopt}, QStringLiteral("Nr. ")},
        {"empty seller", {QStringLiteral("1"), std::nullopt, QString()}, QStringLiteral("Nr. 1 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.daten.zusammenfassung(), c.want);
    }
}

TEST(ErgebnisGleichheit, EveryFieldCounts) {
    // The base needs a `grundlage` and a group with one message, because some of the changes below
    // reach into them without checking.
    Ergebnis basis;
    basis.datei = QStringLiteral("a.xml");
    basis.status = Status::gueltig;
    basis.grundlage = Pruefgrundlage{.regelstaende = {QStringLiteral("CEN x v1")}};
    basis.pruefungen = {gruppe("regeln", "r", Status::gueltig, {meldung(warning, "w", QStringLiteral("R"))})};
    EXPECT_EQ(basis, basis);

    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own change.
        void (*aendern)(Ergebnis&);
    };
    // Several rows set an absent field to an empty or zero value, such as QString(), 0 or
    // Rechnungsdaten{}. They must still make the results unequal, as present and absent are
    // different states.
    const Case cases[] = {
        {"typ", [](Ergebnis& e) { e.typ = QStringLiteral("anderes"); }},
        {"id", [](Ergebnis& e) { e.id = QString(); }},
        {"datei", [](Ergebnis& e) { e.datei = QStringLiteral("b.xml"); }},
        {"art", [](Ergebnis& e) { e.art = QStringLiteral("pdf"); }},
        {"status", [](Ergebnis& e) { e.status = Status::ungueltig; }},
        {"profil", [](Ergebnis& e) { e.profil = QStringLiteral("EN 16931"); }},
        {"dauerMs", [](Ergebnis& e) { e.dauerMs = 1; }},
        {"fehler", [](Ergebnis& e) { e.fehler = QStringLiteral("x"); }},
        {"rechnung", [](Ergebnis& e) { e.rechnung = Rechnungsdaten{}; }},
        {"zeitpunkt", [](Ergebnis& e) { e.zeitpunkt = QDateTime::fromSecsSinceEpoch(0); }},
        {"sha256", [](Ergebnis& e) { e.sha256 = QString(); }},
        {"groesse", [](Ergebnis& e) { e.groesse = 0; }},
        {"grundlage.programm", [](Ergebnis& e) { e.grundlage->programm = QStringLiteral("belvarn 0.10.1"); }},
        {"grundlage.regelstaende", [](Ergebnis& e) { e.grundlage->regelstaende.clear(); }},
        {"grundlage.regelnGeprueft", [](Ergebnis& e) { e.grundlage->regelnGeprueft = 0; }},
        {"pruefung.titel", [](Ergebnis& e) { e.pruefungen[0].titel = QStringLiteral("s"); }},
        {"meldung.regel", [](Ergebnis& e) { e.pruefungen[0].meldungen[0].regel.reset(); }},
        {"meldung.pfad", [](Ergebnis& e) { e.pruefungen[0].meldungen[0].pfad = QString(); }},
        {"meldung.schwere", [](Ergebnis& e) { e.pruefungen[0].meldungen[0].schwere = information; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that a single change is responsible for the difference.
        Ergebnis anders = basis;
        c.aendern(anders);
        EXPECT_NE(anders, basis);
    }
}

TEST(MeldungHash, EqualValuesHashEquallyAndSetsTellThemApart) {
    const Meldung a = meldung(error, "t", QStringLiteral("R"), QStringLiteral("BT-1"));
    const Meldung b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    // Five entries, but a and b are equal and merge. The other three differ from them by an absent
    // path, an empty path and a severity, which leaves 4.
    const QSet<Meldung> menge{a, b, meldung(error, "t", QStringLiteral("R")), meldung(error, "t", QStringLiteral("R"), QString()),
                              meldung(warning, "t", QStringLiteral("R"), QStringLiteral("BT-1"))};
    EXPECT_EQ(menge.size(), 4);
}

// These texts are the stored form, so a changed spelling would no longer match values written
// earlier. Status mixes languages: "fehler" stands beside "valid" and "invalid".
TEST(StatusRohwert, TextValues) {
    EXPECT_EQ(rohwert(Status::gueltig), u"valid");
    EXPECT_EQ(rohwert(Status::ungueltig), u"invalid");
    EXPECT_EQ(rohwert(Status::fehler), u"fehler");
    EXPECT_EQ(rohwert(fatal), u"fatal");
    EXPECT_EQ(rohwert(error), u"error");
    EXPECT_EQ(rohwert(warning), u"warning");
    EXPECT_EQ(rohwert(information), u"information");
}

TEST(AppInfoVersion, ShortVersionAndBuildNumber) {
    struct Case {
        std::optional<QString> kurz;
        std::optional<QString> build;
        QString want;
    };
    // The build number goes in brackets after the short version. Without a short version
    // "Entwicklung" takes its place, and a build number is still appended to it.
    const Case cases[] = {
        {QStringLiteral("1.2"), QStringLiteral("345"), QStringLiteral("1.2 (345)")},
        {QStringLiteral("1.2"), std::nullopt, QStringLiteral("1.2")},
        {std::nullopt, std::nullopt, QStringLiteral("Entwicklung")},
        {std::nullopt, QStringLiteral("7"), QStringLiteral("Entwicklung (7)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        EXPECT_EQ(AppInfo::version(c.kurz, c.build), c.want);
    }
#if !defined(MORVELLE_KURZVERSION) && !defined(MORVELLE_BUILDNUMMER)
    EXPECT_EQ(AppInfo::version(), QStringLiteral("Entwicklung"));  // a build without version values
#endif
}

}  // namespace
}  // namespace morvelle
