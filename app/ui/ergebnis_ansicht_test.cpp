// The result views: their texts and rows as pure functions over tables, then the widgets with
// the clipboard and the hints checkbox, and a picture for a reviewer.
#include "ui/ergebnis_ansicht.hpp"

#include "qt_druck_test.hpp"
#include "ui/bild_test.hpp"
#include "ui/symbole.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace morvelle {
namespace {

// Takes its strings by value and moves them into the message, so callers can pass literals or
// temporaries. A missing rule or path is std::nullopt, not an empty string; the copy text tests
// rely on that difference.
Meldung meldung(Schwere s, std::optional<QString> regel, QString text, std::optional<QString> pfad = std::nullopt) {
    return Meldung{.regel = std::move(regel), .schwere = s, .text = std::move(text), .pfad = std::move(pfad)};
}

// The status is passed in and not derived from the messages, so a case can pair Status::gueltig
// with fatal messages, as the row tests further down do.
Pruefung pruefung(QString werkzeug, QString titel, Status s, QList<Meldung> meldungen) {
    return Pruefung{.werkzeug = std::move(werkzeug), .titel = std::move(titel), .status = s,
                    .meldungen = std::move(meldungen)};
}

// Puts one message per severity, in the given order, into a single check. The status is ungueltig
// even for an empty list or one that holds only hints, so a count expected from this result has to
// come from the messages and not from the status.
Ergebnis mitMeldungen(std::optional<QString> art, QList<Schwere> schweren) {
    Ergebnis e;
    e.status = Status::ungueltig;
    e.art = std::move(art);
    QList<Meldung> m;
    for (const Schwere s : schweren) m << meldung(s, QStringLiteral("R"), QStringLiteral("t"));
    e.pruefungen = {pruefung(QStringLiteral("regeln"), QStringLiteral("Geschäftsregeln"), Status::ungueltig, m)};
    return e;
}

// a result with errors, warnings and hints over all three checks
Ergebnis vollesErgebnis() {
    // Six messages in all: one hint in the first check, five mixed ones in the second, none in the
    // third. The second check's order is deliberately not by severity (warning, error, fatal,
    // information, warning), and the checkbox test picks its texts by these positions, so moving
    // or inserting a message here changes what that test expects.
    Ergebnis e;
    e.status = Status::ungueltig;
    e.art = QStringLiteral("pdf");
    e.datei = QStringLiteral("rechnung-2026-0815.pdf");
    e.profil = QStringLiteral("XRechnung 3.0");
    e.rechnung = Rechnungsdaten{.nummer = QStringLiteral("2026-0815"), .datum = QStringLiteral("05.03.2026"),
                                .verkaeufer = QStringLiteral("Muster GmbH")};
    // The declared profile differs from the applied one, which is what makes the row "Profil laut
    // Rechnung" appear in the basis table.
    e.grundlage = Pruefgrundlage{.profil = QStringLiteral("XRechnung 3.0"),
                                 .erklaert = QStringLiteral("EN 16931"),
                                 .ausgabe = QStringLiteral("EN 16931-1:2017+A1:2019"),
                                 .regelnGeprueft = 412,
                                 .regelstaende = {QStringLiteral("KoSIT xrechnung 3.0.2"),
                                                  QStringLiteral("CEN en16931 1.3.13")},
                                 .programm = QStringLiteral("belvarn 0.10.1")};
    // No zone is given, so Qt takes this as local time and the clock reads 14:06 whatever zone the
    // machine is set to.
    e.zeitpunkt = QDateTime(QDate(2026, 3, 5), QTime(14, 6, 0));
    e.pruefungen = {
        pruefung(QStringLiteral("aufbau"), QStringLiteral("Aufbau"), Status::gueltig,
                 {meldung(Schwere::information, std::nullopt, QStringLiteral("Die PDF-Datei ist keine PDF/A-3-Datei."))}),
        pruefung(QStringLiteral("regeln"), QStringLiteral("Geschäftsregeln"), Status::ungueltig,
                 {meldung(Schwere::warning, QStringLiteral("BR-DE-21"),
                          QStringLiteral("Die Spezifikationskennung soll der XRechnung-Kennung entsprechen."),
                          QStringLiteral("/rsm:CrossIndustryInvoice/rsm:ExchangedDocumentContext/"
                                         "ram:GuidelineSpecifiedDocumentContextParameter/ram:ID")),
                  meldung(Schwere::error, QStringLiteral("BR-CO-15"),
                          QStringLiteral("Der Rechnungsgesamtbetrag mit Umsatzsteuer ist nicht die Summe aus Betrag "
                                         "ohne Umsatzsteuer und Umsatzsteuer. Erwartet: 119.00, gefunden: 118.00."),
                          QStringLiteral("BG-22/BT-112")),
                  meldung(Schwere::fatal, QStringLiteral("BR-01"), QStringLiteral("Die Spezifikationskennung fehlt.")),
                  meldung(Schwere::information, QStringLiteral("BR-DE-TMP-32"), QStringLiteral("Hinweis zur Prüfung.")),
                  meldung(Schwere::warning, QStringLiteral("PEPPOL-EN16931-R003"),
                          QStringLiteral("Eine Auftragsreferenz sollte angegeben sein."))}),
        pruefung(QStringLiteral("pflicht"), QStringLiteral("Pflichtangaben"), Status::gueltig, {}),
    };
    return e;
}

// Fatal and error are added up under "Fehler", hints are not counted, and the warning part is left
// out at zero. For example {warning, error, warning} gives "1 Fehler · 2 Warnungen", while {fatal,
// error} gives "2 Fehler" and nothing after it.
TEST(ErgebnisKopf, DetailsNameFormatAndCounts) {
    using enum Schwere;
    struct Case {
        const char* name;
        Ergebnis ergebnis;
        QString want;
    };
    // A result with neither format nor checks. Its own error text must not be counted as a
    // message, hence the expected "0 Fehler".
    Ergebnis fehler;
    fehler.status = Status::fehler;
    fehler.fehler = QStringLiteral("belvarn endete mit Status 2.");
    const Case cases[] = {
        {"failed check of an XML file", fehler, QStringLiteral("XML · 0 Fehler")},
        {"no art is XML", mitMeldungen(std::nullopt, {information}), QStringLiteral("XML · 0 Fehler")},
        {"hybrid PDF, one error, two warnings", mitMeldungen(QStringLiteral("pdf"), {warning, error, warning}),
         QStringLiteral("ZUGFeRD / Factur-X (PDF) · 1 Fehler · 2 Warnungen")},
        {"fatal counts as an error, no warning part", mitMeldungen(QStringLiteral("pdf"), {fatal, error}),
         QStringLiteral("ZUGFeRD / Factur-X (PDF) · 2 Fehler")},
        {"one warning", mitMeldungen(QStringLiteral("xml"), {warning}), QStringLiteral("XML · 0 Fehler · 1 Warnung")},
        {"only exactly \"pdf\" is a PDF", mitMeldungen(QStringLiteral("PDF"), {}), QStringLiteral("XML · 0 Fehler")},
    };
    for (const Case& c : cases) {
        // Names the table row in the failure output; without it a failed comparison in the loop
        // would not tell which case it came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErgebnisKopf::details(c.ergebnis), c.want);
    }
}

// Two different texts stand in for an empty section: one when there are messages but the flag
// hides them all, the other when the check had none. With no messages at all the flag makes no
// difference.
TEST(ErgebnisAnsicht, RowsOfACheckFollowTheHintsFlag) {
    using enum Schwere;
    const QString nurHinweise = QStringLiteral("Nur Hinweise (ausgeblendet)");
    const QString keine = QStringLiteral("Keine Meldungen");
    // Each message has its own rule and text, so comparing the lists also checks the order of the
    // rows and not just their number.
    const Meldung i1 = meldung(information, QStringLiteral("I1"), QStringLiteral("a"));
    const Meldung i2 = meldung(information, QStringLiteral("I2"), QStringLiteral("b"));
    const Meldung i3 = meldung(information, QStringLiteral("I3"), QStringLiteral("c"));
    const Meldung w = meldung(warning, QStringLiteral("W"), QStringLiteral("w"));
    const Meldung f = meldung(fatal, QStringLiteral("F"), QStringLiteral("f"));
    struct Case {
        const char* name;
        QList<Meldung> meldungen;
        bool zeigen;
        PruefungZeilen want;
    };
    const Case cases[] = {
        {"three hints hidden", {i1, i2, i3}, false, {{}, nurHinweise}},
        {"three hints shown", {i1, i2, i3}, true, {{i1, i2, i3}, std::nullopt}},
        {"no messages, flag on", {}, true, {{}, keine}},
        {"no messages, flag off", {}, false, {{}, keine}},
        {"sorted by severity, hints shown", {i1, w, f}, true, {{f, w, i1}, std::nullopt}},
        {"sorted by severity, hints hidden", {i1, w, i2, f}, false, {{f, w}, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pruefungZeilen(pruefung(QStringLiteral("regeln"), QStringLiteral("R"), Status::gueltig, c.meldungen),
                                 c.zeigen),
                  c.want);
    }
}

TEST(GrundlageTafel, RowsShownByWhatTheBasisHolds) {
    // A fixed locale keeps the expected rows independent of the language set on the machine that
    // runs the test.
    const QLocale de(QLocale::German, QLocale::Germany);
    // The expected time is made with the same function the table is meant to use, so this test
    // checks where the time stands; its exact format is checked in the next test.
    const QString zeit = zeitpunktText(QDateTime(QDate(2026, 3, 5), QTime(14, 6, 0)), de);
    // Builds a fresh full result for each case and lets the case change its own copy. No case sees
    // another's changes, and a case lists just what differs from the full result.
    const auto mit = [](auto aendern) {
        Ergebnis e = vollesErgebnis();
        aendern(e);
        return e;
    };
    struct Case {
        const char* name;
        Ergebnis ergebnis;
        QList<GrundlageZeile> want;
    };
    const Case cases[] = {
        {"no basis, no table", mit([](Ergebnis& e) { e.grundlage.reset(); }), {}},
        {"everything, declared profile differs",
         vollesErgebnis(),
         {{"Rechnung", "Nr. 2026-0815 vom 05.03.2026 Muster GmbH"},
          {"Geprüft nach", "XRechnung 3.0 · 412 Regeln"},
          {"Profil laut Rechnung", "EN 16931"},
          {"Norm", "EN 16931-1:2017+A1:2019"},
          {"Regelstände", "KoSIT xrechnung 3.0.2, CEN en16931 1.3.13"},
          {"Prüfprogramm", "belvarn 0.10.1 · " + zeit}}},
        {"declared equals applied: no declared row; no identity text: no invoice row",
         mit([](Ergebnis& e) {
             // Now equal to the applied profile, so the declared row has to vanish rather than
             // repeat the row above it.
             e.grundlage->erklaert = QStringLiteral("XRechnung 3.0");
             // Present but with nothing filled in, unlike the reset in the next case. Both forms
             // must leave out the invoice row, otherwise a label with an empty value would be
             // shown.
             e.rechnung = Rechnungsdaten{};
             e.grundlage->ausgabe.reset();
             e.grundlage->regelstaende.clear();
         }),
         {{"Geprüft nach", "XRechnung 3.0 · 412 Regeln"}, {"Prüfprogramm", "belvarn 0.10.1 · " + zeit}}},
        {"neither profile nor count: empty value; declared alone is shown",
         mit([](Ergebnis& e) {
             // Strips everything optional except the declared profile. The rows "Geprüft nach" and
             // "Prüfprogramm" stay with empty values while the others drop out, and the declared
             // profile is shown because there is no applied one it could equal.
             e.rechnung.reset();
             e.grundlage->profil.reset();
             e.grundlage->regelnGeprueft.reset();
             e.grundlage->ausgabe.reset();
             e.grundlage->regelstaende.clear();
             e.grundlage->programm.reset();
             e.zeitpunkt.reset();
         }),
         {{"Geprüft nach", ""}, {"Profil laut Rechnung", "EN 16931"}, {"Prüfprogramm", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GrundlageTafel::zeilen(c.ergebnis, de), c.want);
    }
}

TEST(GrundlageTafel, TimeHasDayMonthYearAndClockWithoutZone) {
    // Single-digit minute and second, so the expected "06:07" also proves the zero padding, and an
    // hour after noon, so the English form has to turn 14 into 2 PM.
    const QDateTime t(QDate(2026, 3, 5), QTime(14, 6, 7));
    EXPECT_EQ(zeitpunktText(t, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("5. März 2026, 14:06:07"));
    // newer locale data puts a narrow no-break space before the day period
    EXPECT_EQ(zeitpunktText(t, QLocale(QLocale::English, QLocale::UnitedStates)).replace(QChar(0x202F), u' '),
              QStringLiteral("Mar 5, 2026, 2:06:07 PM"));
}

// Parts that are absent must leave no blank line behind: without a rule the text comes first, and
// without rule and path the result is the text alone with no line break.
TEST(MeldungZeile, CopyTextJoinsThePartsPresent) {
    struct Case {
        Meldung meldung;
        QString want;
    };
    const Case cases[] = {
        {meldung(Schwere::fatal, std::nullopt, QStringLiteral("schwer")), QStringLiteral("schwer")},
        {meldung(Schwere::error, QStringLiteral("BR-CO-15"), QStringLiteral("Summe"), QStringLiteral("BG-22/BT-112")),
         QStringLiteral("BR-CO-15\nSumme\nBG-22/BT-112")},
        {meldung(Schwere::warning, std::nullopt, QStringLiteral("ohne Regel"), QStringLiteral("BT-1")),
         QStringLiteral("ohne Regel\nBT-1")},
    };
    for (const Case& c : cases) {
        // The cases carry no name, so the expected text identifies the one that failed.
        SCOPED_TRACE(c.want.toStdString());
        EXPECT_EQ(meldungText(c.meldung), c.want);
    }
}

TEST(MeldungZeile, LongPathIsCutInTheMiddleOnTwoLines) {
    // The widths below are measured with the font the application really uses, so the test does
    // not depend on which fonts are installed.
    const QFontMetricsF masse(QApplication::font());
    const QString kurz = QStringLiteral("BG-22/BT-112");
    // The extra unit keeps rounding of the measured width from deciding whether the text fits. A
    // text that fits on one line comes back unchanged, with no line break and no "…".
    EXPECT_EQ(mitteGekuerzt(kurz, masse, masse.horizontalAdvance(kurz) + 1), kurz);
    const QString lang = QStringLiteral("/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/"
                                        "ram:ApplicableHeaderTradeSettlement/ram:SpecifiedTradeSettlementHeader"
                                        "MonetarySummation/ram:GrandTotalAmount");
    // A quarter of the full width for each of two lines leaves room for about half of the path. If
    // the path measured 800, each line would have 200, so roughly 400 has to go from the middle.
    const qreal breite = masse.horizontalAdvance(lang) / 4;
    const QStringList zeilen = mitteGekuerzt(lang, masse, breite).split(u'\n');
    // Stops the test here on a wrong count, because the next checks index both lines.
    ASSERT_EQ(zeilen.size(), 2);
    EXPECT_TRUE(lang.startsWith(zeilen[0]));
    EXPECT_TRUE(zeilen[1].startsWith(u'…'));
    // Without its leading "…" the second line must be a true ending of the path, as the first line
    // must be a true beginning. Together this shows that the gap lies in the middle and no
    // character was altered.
    EXPECT_TRUE(lang.endsWith(zeilen[1].sliced(1)));
    // The limit applies to each finished line, so the width of the "…" has to be counted in as
    // well.
    for (const QString& z : zeilen) EXPECT_LE(masse.horizontalAdvance(z), breite);
    // two lines that just fit are not cut
    const QString zwei = mitteGekuerzt(lang, masse, masse.horizontalAdvance(lang) / 2 + 40);
    // Half the width would be enough only if the break fell exactly in the middle; the 40 extra
    // make up for a break between characters. Taking out the line break must give back the whole
    // path, with nothing lost and no "…" added. The copy is needed because remove changes the
    // string it is called on.
    EXPECT_EQ(QString(zwei).remove(u'\n'), lang);
}

// Colour and shape alone do not tell all cases apart: fatal and error share both, so only the word
// separates them. That is why the word, and the accessible name a screen reader gets, are checked
// along with the look.
TEST(Symbole, StatusAndSeverityLookAndNames) {
    struct StatusCase {
        Status status;
        Symbol symbol;
        Systemfarbe farbe;
        const char* gesprochen;
        const char* titel;
    };
    const StatusCase status[] = {
        {Status::gueltig, Symbol::siegelHaken, Systemfarbe::gruen, "gültig", "Gültige E-Rechnung"},
        {Status::ungueltig, Symbol::achteckKreuz, Systemfarbe::rot, "ungültig", "Ungültige E-Rechnung"},
        {Status::fehler, Symbol::dreieckAusruf, Systemfarbe::orange, "nicht möglich", "Prüfung nicht möglich"},
    };
    for (const StatusCase& c : status) {
        SCOPED_TRACE(c.gesprochen);
        const StatusBild b = statusBild(c.status);
        EXPECT_EQ(b.symbol, c.symbol);
        EXPECT_EQ(b.farbe, c.farbe);
        // The table holds plain char literals with umlauts, so they are read as UTF-8 before the
        // comparison.
        EXPECT_EQ(b.gesprochen, QString::fromUtf8(c.gesprochen));
        EXPECT_EQ(b.wort, QString::fromUtf8(c.gesprochen));
        EXPECT_EQ(b.titel, QString::fromUtf8(c.titel));
        EXPECT_EQ(StatusSymbol(c.status, 13).accessibleName(), QString::fromUtf8(c.gesprochen));
    }
    struct SchwereCase {
        Schwere schwere;
        Symbol symbol;
        Systemfarbe farbe;
        const char* wort;
    };
    const SchwereCase schweren[] = {
        {Schwere::fatal, Symbol::kreisKreuz, Systemfarbe::rot, "Schwerer Fehler"},
        {Schwere::error, Symbol::kreisKreuz, Systemfarbe::rot, "Fehler"},
        {Schwere::warning, Symbol::dreieckAusruf, Systemfarbe::gelb, "Warnung"},
        {Schwere::information, Symbol::kreisInfo, Systemfarbe::blau, "Hinweis"},
    };
    for (const SchwereCase& c : schweren) {
        SCOPED_TRACE(c.wort);
        const SchwereBild b = schwereBild(c.schwere);
        EXPECT_EQ(b.symbol, c.symbol);
        EXPECT_EQ(b.farbe, c.farbe);
        EXPECT_EQ(b.wort, QString::fromUtf8(c.wort));
        EXPECT_EQ(SchwereSymbol(c.schwere).accessibleName(), QString::fromUtf8(c.wort));
    }
}

// Drawn by ourselves: the shape in its colour, the mark white over it or cut out of it.
TEST(Symbole, MarkIsWhiteOrCutOut) {
    // Draws one symbol on a transparent square. The clear background matters: a pixel with alpha 0
    // afterwards was either never painted or cut out again. The painter is ended before the image
    // is returned, so nothing is still drawing on it when it is handed on.
    const auto zeichnen = [](Symbol s, std::optional<QColor> zeichen) {
        QImage bild(64, 64, QImage::Format_ARGB32_Premultiplied);
        bild.fill(Qt::transparent);
        QPainter maler(&bild);
        symbolZeichnen(maler, QRectF(0, 0, 64, 64), s, farbe(Systemfarbe::rot), zeichen);
        maler.end();
        return bild;
    };
    // the crossing of the X sits in the centre
    const QImage weiss = zeichnen(Symbol::kreisKreuz, farbe(Systemfarbe::weiss));
    EXPECT_EQ(weiss.pixelColor(32, 32), QColor(Qt::white));
    // Straight above the centre, inside the disc but clear of the mark, so the shape's own colour
    // has to show here.
    EXPECT_EQ(weiss.pixelColor(32, 8), farbe(Systemfarbe::rot));
    // The corner pixel lies about 43 from the centre at (32, 32), well outside a circle of radius
    // 32, so it must stay untouched.
    EXPECT_EQ(weiss.pixelColor(1, 1).alpha(), 0);
    const QImage ausgeschnitten = zeichnen(Symbol::kreisKreuz, std::nullopt);
    // With no mark colour the cross becomes a hole: the centre is fully transparent, not white,
    // and lets whatever lies behind the symbol show through.
    EXPECT_EQ(ausgeschnitten.pixelColor(32, 32).alpha(), 0);
    EXPECT_EQ(ausgeschnitten.pixelColor(32, 8), farbe(Systemfarbe::rot));
}

// The clipboard is shared by the whole process, so text from an earlier test can still be on it. A
// test that reads it must first cause a copy of its own.
QString ablage() { return QGuiApplication::clipboard()->text(); }

TEST(ErgebnisKopf, CopyButtonPutsTheWholeReport) {
    const Ergebnis e = vollesErgebnis();
    ErgebnisKopf kopf(QUrl::fromLocalFile(QStringLiteral("/daten/rechnung-2026-0815.pdf")), e, true);
    EXPECT_EQ(kopf.kopierKnopf()->text(), QStringLiteral("Bericht kopieren"));
    EXPECT_EQ(kopf.kopierKnopf()->toolTip(), QStringLiteral("Ergebnis als Text in die Zwischenablage kopieren"));
    EXPECT_EQ(kopf.hinweiseBox()->text(), QStringLiteral("Hinweise zeigen"));
    // Old text is put there first, so a click that does nothing cannot pass on leftovers.
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
    // Goes through the button instead of calling kopieren(), so the connection between the two is
    // tested as well.
    QTest::mouseClick(kopf.kopierKnopf(), Qt::LeftButton);
    EXPECT_EQ(ablage(), e.bericht());
}

TEST(MeldungZeile, MenuCopiesTheMessage) {
    const Meldung m = meldung(Schwere::error, QStringLiteral("BR-CO-15"), QStringLiteral("Summe falsch"),
                              QStringLiteral("BG-22/BT-112"));
    MeldungZeile zeile(m);
    // Must hold before front() is called, which is undefined on an empty list.
    ASSERT_EQ(zeile.actions().size(), 1);
    QAction* kopieren = zeile.actions().front();
    EXPECT_EQ(kopieren->text(), QStringLiteral("Meldung kopieren"));
    // Triggering the action runs the copy without opening a menu, which would wait for input and
    // block the test.
    kopieren->trigger();
    EXPECT_EQ(ablage(), QStringLiteral("BR-CO-15\nSumme falsch\nBG-22/BT-112"));
    // the path keeps its whole text as tooltip
    const auto* pfad = zeile.findChild<QLabel*>(QStringLiteral("pfad"));
    // Ends the test if the label is not found, since the next line dereferences it.
    ASSERT_NE(pfad, nullptr);
    EXPECT_EQ(pfad->toolTip(), QStringLiteral("BG-22/BT-112"));
    EXPECT_EQ(zeile.findChild<QLabel*>(QStringLiteral("schwere"))->text(), QStringLiteral("Fehler"));
}

// Returns the rows that exist as widgets at this moment, not the messages of the result; rows not
// yet made by scrolling are missing. findChildren follows the child lists, so the order is the one
// in which the rows were added to their parent.
QStringList zeilenTexte(const ErgebnisAnsicht& a) {
    QStringList t;
    for (const auto* z : a.findChildren<MeldungZeile*>()) t << z->meldung().text;
    return t;
}

QStringList ersatzTexte(const ErgebnisAnsicht& a) {
    QStringList t;
    for (const auto* l : a.findChildren<QLabel*>(QStringLiteral("ersatz"))) t << l->text();
    return t;
}

TEST(ErgebnisAnsicht, CheckboxHidesInformationRows) {
    ErgebnisAnsicht a(QUrl::fromLocalFile(QStringLiteral("/daten/r.pdf")), vollesErgebnis());
    EXPECT_TRUE(a.hinweiseZeigen());
    EXPECT_TRUE(a.kopf()->hinweiseBox()->isChecked());
    // One row from the first check and five from the second. That is far below the step of 100
    // rows, so all of them are expected without any scrolling.
    EXPECT_EQ(zeilenTexte(a).size(), 6);
    EXPECT_EQ(ersatzTexte(a), QStringList{QStringLiteral("Keine Meldungen")});

    // The header is fetched through kopf() each time and not kept in a variable, so the test does
    // not depend on it staying the same object when the view is rebuilt.
    a.kopf()->hinweiseBox()->click();
    EXPECT_FALSE(a.hinweiseZeigen());
    // Fatal first, then the error, then the two warnings in their original order, so the sort has
    // to be stable. No events are processed after the click, so the old rows must already be out
    // of the widget tree; rows merely scheduled for later deletion would still be found.
    EXPECT_EQ(zeilenTexte(a), (QStringList{QStringLiteral("Die Spezifikationskennung fehlt."),
                                           vollesErgebnis().pruefungen[1].meldungen[1].text,
                                           vollesErgebnis().pruefungen[1].meldungen[0].text,
                                           vollesErgebnis().pruefungen[1].meldungen[4].text}));
    EXPECT_EQ(ersatzTexte(a), (QStringList{QStringLiteral("Nur Hinweise (ausgeblendet)"),
                                           QStringLiteral("Keine Meldungen")}));
    // a new result keeps the flag; the copied text keeps every message
    a.setzen(QUrl::fromLocalFile(QStringLiteral("/daten/s.pdf")),
             mitMeldungen(QStringLiteral("pdf"), {Schwere::information}));
    EXPECT_FALSE(a.kopf()->hinweiseBox()->isChecked());
    EXPECT_TRUE(zeilenTexte(a).isEmpty());
    a.kopf()->kopieren();
    EXPECT_EQ(ablage(), mitMeldungen(QStringLiteral("pdf"), {Schwere::information}).bericht());
    // Switching the flag back on must bring back the row of the new result, which shows that
    // hiding did not drop the message itself.
    a.kopf()->hinweiseBox()->click();
    EXPECT_EQ(zeilenTexte(a).size(), 1);
}

TEST(ErgebnisAnsicht, FailedCheckShowsOnlyItsErrorRow) {
    Ergebnis e;
    e.status = Status::fehler;
    e.art = QStringLiteral("xml");
    // The line break has to survive: the error label is compared with the complete text further
    // down.
    e.fehler = QStringLiteral("belvarn endete mit Status 2.\nDie Datei ist leer.");
    ErgebnisAnsicht a(QUrl::fromLocalFile(QStringLiteral("/daten/leer.xml")), e);
    EXPECT_EQ(a.findChild<QLabel*>(QStringLiteral("titel"))->text(), QStringLiteral("Prüfung nicht möglich"));
    EXPECT_EQ(a.findChild<QLabel*>(QStringLiteral("datei"))->text(), QStringLiteral("leer.xml"));
    EXPECT_EQ(a.findChild<QLabel*>(QStringLiteral("details"))->text(), QStringLiteral("XML · 0 Fehler"));
    EXPECT_EQ(a.findChild<StatusSymbol*>()->status(), Status::fehler);
    EXPECT_TRUE(a.findChild<GrundlageTafel*>()->isHidden());
    EXPECT_EQ(a.findChild<QLabel*>(QStringLiteral("fehler"))->text(), *e.fehler);
    EXPECT_TRUE(a.findChildren<PruefungKopf*>().isEmpty());
    EXPECT_TRUE(zeilenTexte(a).isEmpty());
}

// thousands of messages are made as the list scrolls, not all at once
TEST(ErgebnisAnsicht, LongListsGrowWhileScrolling) {
    // Three steps' worth, 300 messages, so one step cannot make them all and the view has to add
    // rows more than once.
    const qsizetype n = 3 * ErgebnisAnsicht::zeilenJeSchritt;
    Ergebnis e = mitMeldungen(QStringLiteral("xml"), {});
    for (qsizetype i = 0; i < n; ++i)
        e.pruefungen[0].meldungen << meldung(Schwere::error, std::nullopt, QString::number(i));
    ErgebnisAnsicht a(QUrl::fromLocalFile(QStringLiteral("/daten/r.xml")), e);
    a.resize(700, 600);
    // The view has to be shown at a real size and its events processed, because without a layout
    // the scroll bar has no range to move in.
    a.show();
    QApplication::processEvents();
    // Searches again on each call, since the number of row widgets changes while the list scrolls.
    const auto gebaut = [&] { return a.findChildren<MeldungZeile*>().size(); };
    EXPECT_LT(gebaut(), n);
    QScrollBar* leiste = a.findChild<QScrollArea*>()->verticalScrollBar();
    // The bound of 10 rounds keeps a list that stops growing from looping forever; the test then
    // fails at the comparison below instead.
    for (int i = 0; i < 10 && gebaut() < n; ++i) {
        // The maximum is read anew in each round because it grows with the rows added. Processing
        // the events afterwards lets the layout take in the new rows before the next jump to the
        // end.
        leiste->setValue(leiste->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(gebaut(), n);
    // in order, the last message last
    EXPECT_EQ(a.findChildren<MeldungZeile*>().back()->meldung().text, QString::number(n - 1));
}

TEST(ErgebnisAnsicht, PictureForAReviewer) {
    ErgebnisAnsicht a(QUrl::fromLocalFile(QStringLiteral("/daten/rechnungen/rechnung-2026-0815.pdf")),
                      vollesErgebnis());
    // Nothing here compares how the view looks; the test only checks that bildAblegen reports
    // success.
    EXPECT_TRUE(bildAblegen(a, {760, 900}, QStringLiteral("ergebnis.png")));
}

}  // namespace
}  // namespace morvelle
