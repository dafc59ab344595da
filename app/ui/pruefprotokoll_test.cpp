/*
 * Tests how a list of checked invoice files becomes a printable report: the summary line, the
 * suggested file name, the stamps, and the finished QTextDocument. App entries pass through
 * posten() to become items, and text() lays these out together with the header data. The document
 * tests flatten the result with bloecke() and compare texts by position, then look up single
 * paragraphs or table cells for their formats. Most expected lists start with vorspann(), so a
 * change to the front matter moves the positions that several tests rely on.
 */
#include "ui/pruefprotokoll.hpp"

#include "qt_druck_test.hpp"
#include "ui/brenvik_ci.hpp"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace morvelle::Pruefprotokoll {
namespace {

// Thin space that stands on both sides of the word in a stamp; it is part of the text, so expected
// strings have to carry it too.
const QChar duenn(0x2009);
// Unicode line separator: it breaks the line without ending the paragraph, so a value of several
// lines stays one block and compares as one string.
const QChar zeilenwechsel(0x2028);

// one paragraph as the document holds it, with where it sits
struct Block {
    QString text;
    QTextBlockFormat format;
    QTextCharFormat ende;  // the paragraph's closing line feed
    // Runs in text order; a new run starts where the character format changes, so a field with a
    // differently styled label and value has two.
    QList<QTextLayout::FormatRange> laeufe;
    // Belongs to the document and is valid just as long as the document is. For a paragraph inside
    // a table cell this is the table itself, since QTextTable is a frame.
    QTextFrame* rahmen;
    QTextTable* tabelle;
};

// Flattens the document in reading order. Paragraphs inside table cells and boxes appear in line
// with the rest, row by row, which is why expected texts can be written as one plain list.
QList<Block> bloecke(const QTextDocument& d) {
    QList<Block> alle;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        // The frame and table around a paragraph are reached through a cursor placed at its start.
        const QTextCursor c(b);
        alle << Block{b.text(), b.blockFormat(), b.charFormat(), b.textFormats(), c.currentFrame(), c.currentTable()};
    }
    return alle;
}

QStringList texte(const QList<Block>& b) {
    QStringList t;
    for (const Block& x : b) t << x.text;
    return t;
}

// Looks at direct children of the root frame, and the cast drops plain boxes such as the notice.
// The tests take index 0 as the overview and index 1 as the first message table.
QList<QTextTable*> tabellen(const QTextDocument& d) {
    QList<QTextTable*> t;
    for (QTextFrame* f : d.rootFrame()->childFrames())
        if (auto* tab = qobject_cast<QTextTable*>(f)) t << tab;
    return t;
}

// Gives the first paragraph of a cell. That covers the whole cell here, because breaks inside a
// cell are line separators and not new paragraphs.
QTextBlock zellblock(QTextTable* t, int r, int c) { return t->cellAt(r, c).firstCursorPosition().block(); }

// The fixed folder reappears in the expected "Pfad" fields, so both have to change together.
QUrl datei(const QString& name) { return QUrl::fromLocalFile(QStringLiteral("/daten/rechnungen/") + name); }

// Day, month, minute and second are single digits, so the created line also shows the zero
// padding: 05.03.2026, 14:07:09.
const Kopf kopf{.appVersion = QStringLiteral("1.2 (34)"),
                .programm = QStringLiteral("belvarn 0.10.1"),
                .erstellt = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};

// The eleven texts that open a document built with kopf: seven paragraphs at positions 0 to 6,
// then the four header cells of the overview at 7 to 10. Only the summary at position 6 varies
// between callers.
QStringList vorspann(const QString& summe) {
    return {QStringLiteral("brenvik Morvelle · brenvik GmbH, Musterstadt"),
            QStringLiteral("Prüfprotokoll E-Rechnung"),
            QStringLiteral("Kostenlose Version – Prüfung ohne Gewähr"),
            QStringLiteral("Erstellt am 05.03.2026, 14:07:09 mit brenvik Morvelle 1.2 (34) · Prüfprogramm belvarn 0.10.1"),
            QStringLiteral("Unabhängige Prüfung: belvarn setzt die Regeln von EN 16931, XRechnung und ZUGFeRD selbst "
                           "um. Sie ergänzt die Prüfung mit dem offiziellen KoSIT-Validator, ersetzt sie aber nicht."),
            QStringLiteral("Übersicht"),
            summe,
            QStringLiteral("ERGEBNIS"),
            QStringLiteral("DATEI"),
            QStringLiteral("PROFIL · RECHNUNG"),
            QStringLiteral("FEHLER")};
}

Meldung meldung(Schwere s, std::optional<QString> regel, QString text, std::optional<QString> pfad = std::nullopt) {
    return Meldung{.regel = std::move(regel), .schwere = s, .text = std::move(text), .pfad = std::move(pfad)};
}

// Builds a fully filled result. The status changes two things: the error text exists only for
// Status::fehler, and the rules check is valid only for Status::gueltig. The messages are the same
// for each status, so even a valid result carries two errors and two warnings.
Ergebnis ergebnis(Status s) {
    Ergebnis e;
    e.status = s;
    e.art = QStringLiteral("xml");
    e.profil = QStringLiteral("XRechnung 3.0");
    if (s == Status::fehler) e.fehler = QStringLiteral("belvarn endete mit Status 2.");
    // Shown as "12 KB" in the document, the same pair that StampsAndSizes checks directly.
    e.groesse = 12345;
    e.sha256 = QStringLiteral("ab12");
    e.rechnung = Rechnungsdaten{.nummer = QStringLiteral("R-7"), .datum = QStringLiteral("2026-03-01"),
                                .verkaeufer = QStringLiteral("Muster AG")};
    // The tested and the declared profile are equal, so the field "Profil laut Rechnung" does not
    // appear in documents built from this result.
    e.grundlage = Pruefgrundlage{.profil = QStringLiteral("XRechnung 3.0"),
                                 .erklaert = QStringLiteral("XRechnung 3.0"),
                                 .ausgabe = QStringLiteral("EN 16931-1:2017"),
                                 .regelnGeprueft = 321,
                                 .regelstaende = {QStringLiteral("KoSIT a 1"), QStringLiteral("KoSIT b 2"),
                                                  QStringLiteral("CEN c 3")},
                                 .programm = QStringLiteral("belvarn 0.10.1")};
    e.zeitpunkt = QDateTime(QDate(2026, 3, 5), QTime(14, 6, 0));
    // The first check has no messages and yields "Keine Meldungen.". The second has five in mixed
    // order of severity, which gives the sorting something to do: warning, error, information,
    // fatal, warning.
    e.pruefungen = {
        Pruefung{.werkzeug = QStringLiteral("aufbau"), .titel = QStringLiteral("Aufbau"), .status = Status::gueltig,
                 .meldungen = {}},
        Pruefung{.werkzeug = QStringLiteral("regeln"),
                 .titel = QStringLiteral("Geschäftsregeln"),
                 .status = s == Status::gueltig ? Status::gueltig : Status::ungueltig,
                 .meldungen = {meldung(Schwere::warning, QStringLiteral("BR-DE-21"), QStringLiteral("Warnung eins")),
                               meldung(Schwere::error, std::nullopt, QStringLiteral("ohne Regel"),
                                       QStringLiteral("BG-25[0]/BT-129")),
                               meldung(Schwere::information, QStringLiteral("I-1"), QStringLiteral("Info")),
                               meldung(Schwere::fatal, QStringLiteral("BR-CO-25"), QStringLiteral("schwer")),
                               meldung(Schwere::warning, QStringLiteral("W-2"), QStringLiteral("Warnung zwei"))}},
    };
    return e;
}

// A finished item has a result and no error text of its own, even when the result's status is
// Status::fehler; the failure text then sits inside the result.
Posten fertig(const QString& name, Ergebnis e) { return Posten{.url = datei(name), .ergebnis = std::move(e), .fehler = std::nullopt}; }

// The part "nicht geprüft" is added only when its count is above zero. It covers items without a
// result as well as results with Status::fehler, and such items count as neither valid nor
// invalid.
TEST(Pruefprotokoll, SummaryLineCountsVerdicts) {
    const Posten wartet{.url = datei(QStringLiteral("w.xml")), .ergebnis = std::nullopt,
                        .fehler = QStringLiteral("Noch nicht geprüft.")};
    struct Case {
        QList<Posten> posten;
        QString erwartet;
    };
    // One file takes the singular "Datei", while zero and three take "Dateien".
    const Case cases[] = {
        {{}, QStringLiteral("0 Dateien: 0 gültig, 0 ungültig")},
        {{wartet}, QStringLiteral("1 Datei: 0 gültig, 0 ungültig, 1 nicht geprüft")},
        {{fertig(QStringLiteral("a"), ergebnis(Status::fehler))}, QStringLiteral("1 Datei: 0 gültig, 0 ungültig, 1 nicht geprüft")},
        {{fertig(QStringLiteral("a"), ergebnis(Status::gueltig)), fertig(QStringLiteral("b"), ergebnis(Status::ungueltig)),
          fertig(QStringLiteral("c"), ergebnis(Status::gueltig))},
         QStringLiteral("3 Dateien: 2 gültig, 1 ungültig")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erwartet.toStdString());
        EXPECT_EQ(zaehlen(c.posten), c.erwartet);
    }
    QList<Posten> viele(1234, wartet);
    EXPECT_EQ(zaehlen(viele), QStringLiteral("1234 Dateien: 0 gültig, 0 ungültig, 1234 nicht geprüft"));  // no grouping
}

TEST(Pruefprotokoll, ErrorCountText) {
    struct Case {
        int fehler;
        int warnungen;
        QString erwartet;
    };
    // The error count is present even at zero, whereas warnings are left out at zero. "Fehler" has
    // the same form in singular and plural; "Warnung" becomes "Warnungen" from two on.
    const Case cases[] = {
        {0, 0, QStringLiteral("0 Fehler")},
        {1, 1, QStringLiteral("1 Fehler, 1 Warnung")},
        {2, 3, QStringLiteral("2 Fehler, 3 Warnungen")},
        {0, 1, QStringLiteral("0 Fehler, 1 Warnung")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erwartet.toStdString());
        Pruefung p;
        // Alternates the two severities that count as errors: with two errors the first is error
        // and the second fatal, and the expected text is "2 Fehler".
        for (int i = 0; i < c.fehler; ++i) p.meldungen << meldung(i % 2 ? Schwere::fatal : Schwere::error, {}, {});
        for (int i = 0; i < c.warnungen; ++i) p.meldungen << meldung(Schwere::warning, {}, {});
        p.meldungen << meldung(Schwere::information, {}, {});  // never counted
        Ergebnis e;
        e.pruefungen = {p};
        EXPECT_EQ(fehlerText(e), c.erwartet);
    }
}

TEST(Pruefprotokoll, SuggestedFileName) {
    const auto eins = [](const QString& name) {
        return QList<Posten>{Posten{.url = datei(name), .ergebnis = std::nullopt, .fehler = QString()}};
    };
    // One minute before midnight: only the date goes into the name, and it has to stay 2026-03-05.
    const QDateTime am(QDate(2026, 3, 5), QTime(23, 59));
    // Each "ä" takes two bytes in UTF-8, so a stem limit of 236 bytes leaves 118 of the 300
    // characters.
    const QString lang(300, u'ä');
    // Each character is two UTF-16 units, "e" and a combining accent. 236 / 3 gives 78 whole
    // characters, or 234 bytes; the two bytes left would hold a bare "e", so a cut by bytes alone
    // would lose its accent. The expected text therefore takes 2 * 78 units.
    const QString akzente = QStringLiteral("e\u0301").repeated(150);  // three bytes a character
    struct Case {
        const char* name;
        QList<Posten> posten;
        QString erwartet;
    };
    // A single item lends its own file name, less the last extension. Any other count, zero
    // included, uses the date and the number of files. A name such as ".xml" has nothing before
    // its only dot and is kept whole.
    const Case cases[] = {
        {"one file", eins(QStringLiteral("Rechnung 7.xml")), QStringLiteral("Prüfprotokoll Rechnung 7.pdf")},
        {"last extension only", eins(QStringLiteral("a.b.pdf")), QStringLiteral("Prüfprotokoll a.b.pdf")},
        {"hidden name", eins(QStringLiteral(".xml")), QStringLiteral("Prüfprotokoll .xml.pdf")},
        {"three files", eins(QStringLiteral("a")) + eins(QStringLiteral("b")) + eins(QStringLiteral("c")),
         QStringLiteral("Prüfprotokoll 2026-03-05 (3 Dateien).pdf")},
        {"none", {}, QStringLiteral("Prüfprotokoll 2026-03-05 (0 Dateien).pdf")},
        // 255 bytes less "Prüfprotokoll " (15) and ".pdf" (4) leave 236 for the stem
        {"long stem", eins(lang + QStringLiteral(".xml")), QStringLiteral("Prüfprotokoll ") + lang.left(118) + ".pdf"},
        {"combining marks stay whole", eins(akzente + QStringLiteral(".xml")),
         QStringLiteral("Prüfprotokoll ") + akzente.left(2 * 78) + ".pdf"},
        {"exactly fits", eins(QString(236, u'x') + ".xml"), QStringLiteral("Prüfprotokoll ") + QString(236, u'x') + ".pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dateiname(c.posten, am);
        EXPECT_EQ(name, c.erwartet);
        // The limit counts UTF-8 bytes, not characters, because many file systems cap a name at
        // 255 bytes.
        EXPECT_LE(name.toUtf8().size(), 255);
    }
}

// Each state maps to either a result or an error text, never both. A failed entry keeps its own
// text, while waiting and running entries share the same notice.
TEST(Pruefprotokoll, ItemsFromEntries) {
    const QList<AppZustand::Eintrag> eintraege{
        {.id = QUuid::createUuid(), .url = datei(QStringLiteral("a.xml")), .stand = zustand::Fertig{ergebnis(Status::gueltig)}},
        {.id = QUuid::createUuid(), .url = datei(QStringLiteral("b.xml")), .stand = zustand::Fehler{QStringLiteral("kaputt")}},
        {.id = QUuid::createUuid(), .url = datei(QStringLiteral("c.xml")), .stand = zustand::Wartet{}},
        {.id = QUuid::createUuid(), .url = datei(QStringLiteral("d.xml")), .stand = zustand::Laeuft{}},
    };
    const QList<Posten> p = posten(eintraege);
    // Stops the test here on a wrong size, because the lines below index up to 3.
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].ergebnis, ergebnis(Status::gueltig));
    EXPECT_EQ(p[0].fehler, std::nullopt);
    const std::optional<QString> fehler[] = {std::nullopt, QStringLiteral("kaputt"), QStringLiteral("Noch nicht geprüft."),
                                             QStringLiteral("Noch nicht geprüft.")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].url, eintraege[i].url);
        EXPECT_EQ(p[i].fehler, fehler[i]);
        // Entry 0 is the only one with a result, and it was compared above.
        if (i > 0) {
            EXPECT_EQ(p[i].ergebnis, std::nullopt);
        }
    }
}

TEST(Pruefprotokoll, StampsAndSizes) {
    struct Case {
        Status status;
        QString wort;
        const QColor& vorne;
        QColor hinten;
    };
    // The expected tint goes through setAlphaF() just like a real one would, because QColor rounds
    // alpha to its own integer scale and the comparison is exact.
    QColor gefahr = BrenvikCI::gefahr();
    gefahr.setAlphaF(0.28F);
    QColor warnung = BrenvikCI::warnung();
    warnung.setAlphaF(0.45F);
    const Case cases[] = {
        {Status::gueltig, QStringLiteral("gültig"), BrenvikCI::mint700(), BrenvikCI::mint50()},
        {Status::ungueltig, QStringLiteral("ungültig"), BrenvikCI::navy(), gefahr},
        {Status::fehler, QStringLiteral("nicht geprüft"), BrenvikCI::navy(), warnung},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wort.toStdString());
        // The thin spaces belong to the stamp's own run, so the background extends slightly past
        // the word on both sides.
        const Lauf l = stempelLauf(c.status);
        EXPECT_EQ(l.text, duenn + c.wort + duenn);
        EXPECT_EQ(l.farbe, c.vorne);
        EXPECT_EQ(l.hintergrund, c.hinten);
        EXPECT_EQ(l.schrift.weight(), QFont::Bold);
        EXPECT_DOUBLE_EQ(l.schrift.pointSizeF(), 8);
    }
    // Units step by 1000, not 1024: 999 stays in bytes and 1000 is already 1 KB. The decimals grow
    // with the unit, none for KB, one for MB and two for GB, with a German decimal comma, so
    // 1234567 gives "1,2 MB".
    const std::pair<qint64, QString> groessen[] = {
        {0, QStringLiteral("0 Byte")},          {999, QStringLiteral("999 Byte")},
        {1000, QStringLiteral("1 KB")},         {12345, QStringLiteral("12 KB")},
        {1234567, QStringLiteral("1,2 MB")},    {3000000000, QStringLiteral("3,00 GB")},
    };
    for (const auto& [bytes, text] : groessen) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(groesseText(bytes), text);
    }
}

TEST(Pruefprotokoll, EmptyListIsFrontMatterAndAnEmptyOverview) {
    // With no items the overview table still exists, but it has only its header row, and no
    // section follows.
    const auto doc = text({}, kopf);
    const QList<Block> b = bloecke(*doc);
    EXPECT_EQ(texte(b), vorspann(QStringLiteral("0 Dateien: 0 gültig, 0 ungültig")) + QStringList{QString()});
    const QList<QTextTable*> t = tabellen(*doc);
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0]->rows(), 1);
    EXPECT_EQ(t[0]->columns(), 4);
    // the closing gap below the table
    EXPECT_EQ(b.back().rahmen, doc->rootFrame());
    // An empty paragraph has no run, so its height comes from this closing format; 4 points keep
    // the gap small.
    EXPECT_DOUBLE_EQ(b.back().ende.font().pointSizeF(), 4);
    // without a checker version the line ends after the app's
    Kopf ohne = kopf;
    ohne.programm.reset();
    // Position 3 is the created line. The temporary document lives until the end of this
    // statement, which is enough because only a text is read and none of the frame pointers.
    EXPECT_EQ(bloecke(*text({}, ohne))[3].text,
              QStringLiteral("Erstellt am 05.03.2026, 14:07:09 mit brenvik Morvelle 1.2 (34)"));
}

TEST(Pruefprotokoll, ParagraphStylesOfTheFrontMatter) {
    const auto doc = text({}, kopf);
    const QList<Block> b = bloecke(*doc);
    struct Case {
        int index;
        qreal groesse;
        const QColor& farbe;
        // Margins and letter spacing are absolute lengths, but zeilen is a percentage of the
        // natural line height, so 115 means 1.15 times.
        qreal vorher, nachher, zeilen, abstand;
    };
    // The index is the position in vorspann(); the table header cells from 7 on are not covered
    // here.
    const Case cases[] = {
        {0, 8.5, BrenvikCI::lavender(), 0, 3, 115, 0},   // caption, small
        {1, 22, BrenvikCI::navy(), 0, 4, 100, -0.3},     // title
        {2, 10, BrenvikCI::navy(), 0, 0, 115, 0},        // notice
        {3, 8.5, BrenvikCI::charcoal(), 0, 2, 115, 0},   // created
        {4, 8.5, BrenvikCI::charcoal(), 0, 0, 115, 0},
        {5, 14, BrenvikCI::aquamarin(), 16, 5, 100, -0.2},
        {6, 9.5, BrenvikCI::navy(), 0, 6, 115, 0},       // summary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Block& x = b[c.index];
        // A single run means that the style holds for the whole paragraph, and the check guards
        // the access to laeufe[0] below.
        ASSERT_EQ(x.laeufe.size(), 1);
        const QTextCharFormat f = x.laeufe[0].format;
        EXPECT_DOUBLE_EQ(f.font().pointSizeF(), c.groesse);
        EXPECT_EQ(f.foreground().color(), c.farbe);
        // QFont keeps letter spacing in 64ths of a point
        EXPECT_NEAR(f.font().letterSpacing(), c.abstand, 1.0 / 64);
        // The type is compared only where spacing is set, so a run that leaves it alone passes
        // with QFont's default. The tolerance above is needed because -0.3 is stored as -19/64,
        // about -0.297.
        if (c.abstand != 0) {
            EXPECT_EQ(f.font().letterSpacingType(), QFont::AbsoluteSpacing);
        }
        EXPECT_EQ(x.ende.font(), f.font());  // the line feed carries the paragraph's font
        EXPECT_DOUBLE_EQ(x.format.topMargin(), c.vorher);
        EXPECT_DOUBLE_EQ(x.format.bottomMargin(), c.nachher);
        EXPECT_DOUBLE_EQ(x.format.lineHeight(), c.zeilen);
        EXPECT_EQ(x.format.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    }
    EXPECT_EQ(b[6].laeufe[0].format.font().weight(), QFont::Bold);
    // the notice sits in its own box
    QTextFrame* hinweis = b[2].rahmen;
    // If the notice sat directly on the page, the format checks below would read the root frame
    // instead of the box.
    ASSERT_NE(hinweis, doc->rootFrame());
    const QTextFrameFormat r = hinweis->frameFormat();
    QColor warnung = BrenvikCI::warnung();
    warnung.setAlphaF(0.35F);
    EXPECT_EQ(r.background().color(), warnung);
    EXPECT_DOUBLE_EQ(r.padding(), 6);
    EXPECT_DOUBLE_EQ(r.topMargin(), 6);
    EXPECT_DOUBLE_EQ(r.bottomMargin(), 6);
    EXPECT_EQ(r.width(), QTextLength(QTextLength::PercentageLength, 100));
    // Index 2 is left out because it is the notice in its box.
    for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(b[i].rahmen, doc->rootFrame()) << i;
}

TEST(Pruefprotokoll, WaitingEntryHasPathAndNoticeOnly) {
    const QList<AppZustand::Eintrag> eintraege{
        {.id = QUuid::createUuid(), .url = datei(QStringLiteral("w.xml")), .stand = zustand::Wartet{}}};
    const auto doc = text(posten(eintraege), kopf);
    const QList<Block> b = bloecke(*doc);
    // After the front matter come the four cells of the overview row, the empty paragraph below
    // the table, and then the item's section. With no result there is no invoice data, no basis
    // box and no check, so the section ends with the notice.
    const QStringList erwartet =
        vorspann(QStringLiteral("1 Datei: 0 gültig, 0 ungültig, 1 nicht geprüft")) +
        QStringList{duenn + QStringLiteral("nicht geprüft") + duenn, QStringLiteral("w.xml"),
                    QStringLiteral("Noch nicht geprüft."), QStringLiteral("–"), QString(),
                    QStringLiteral("w.xml"), duenn + QStringLiteral("nicht geprüft") + duenn,
                    QStringLiteral("DATEI UND RECHNUNG"), QStringLiteral("Pfad\t/daten/rechnungen/w.xml"),
                    QStringLiteral("Hinweis\tNoch nicht geprüft.")};
    EXPECT_EQ(texte(b), erwartet);
    // value() gives null when there is no table, so the assertion below reports it instead of an
    // index error.
    QTextTable* t = tabellen(*doc).value(0);
    ASSERT_NE(t, nullptr);
    // The notice stands in the profile column in the quieter text colour, while the dash for the
    // missing error count keeps the normal one.
    EXPECT_EQ(zellblock(t, 1, 2).textFormats().value(0).format.foreground().color(), BrenvikCI::charcoal());
    EXPECT_EQ(zellblock(t, 1, 3).textFormats().value(0).format.foreground().color(), BrenvikCI::navy());
}

TEST(Pruefprotokoll, FailedCheckIsUncountedButListed) {
    const auto doc = text({fertig(QStringLiteral("f.pdf"), ergebnis(Status::fehler))}, kopf);
    const QStringList t = texte(bloecke(*doc));
    EXPECT_TRUE(t.contains(QStringLiteral("1 Datei: 0 gültig, 0 ungültig, 1 nicht geprüft")));
    QTextTable* ueber = tabellen(*doc).value(0);
    ASSERT_NE(ueber, nullptr);
    EXPECT_EQ(zellblock(ueber, 1, 0).text(), duenn + QStringLiteral("nicht geprüft") + duenn);
    // The cell is one paragraph: the profile on the first line, then number, date and seller of
    // the invoice.
    EXPECT_EQ(zellblock(ueber, 1, 2).text(),
              QStringLiteral("XRechnung 3.0") + zeilenwechsel + QStringLiteral("Nr. R-7 vom 2026-03-01 Muster AG"));
    // The result does contain two errors, but a failed check shows a dash in place of a count.
    EXPECT_EQ(zellblock(ueber, 1, 3).text(), QStringLiteral("–"));
    // the stamp line has no error count
    const qsizetype stempel = t.indexOf(QStringLiteral("f.pdf"), t.indexOf(QStringLiteral("f.pdf")) + 1) + 1;
    // The name occurs first in the overview cell and again as the section heading; the stamp line
    // is the paragraph right after the second one.
    EXPECT_EQ(t.value(stempel), duenn + QStringLiteral("nicht geprüft") + duenn);
    // Only presence is checked here, while ItemSectionFieldsAndBasisBox pins the order. The
    // invoice data, basis and checks still appear although the check as a whole failed.
    for (const char* feld : {"Rechnungsnummer\tR-7", "Art\tXML", "Größe\t12 KB", "SHA-256\tab12", "Geprüft nach\tXRechnung 3.0",
                             "Hinweis\tbelvarn endete mit Status 2.", "Aufbau  " "\u2009gültig\u2009", "Keine Meldungen."})
        EXPECT_TRUE(t.contains(QString::fromUtf8(feld))) << feld;
}

TEST(Pruefprotokoll, ItemSectionFieldsAndBasisBox) {
    Ergebnis e = ergebnis(Status::ungueltig);
    const auto doc = text({fertig(QStringLiteral("r.xml"), e)}, kopf);
    const QList<Block> b = bloecke(*doc);
    const QStringList t = texte(b);
    // The file heading and the stamp line come before this subheading, hence minus 2. If the
    // subheading is missing, indexOf gives -1 and start becomes -3, which the next line catches.
    const qsizetype start = t.indexOf(QStringLiteral("DATEI UND RECHNUNG")) - 2;
    ASSERT_GT(start, 0);
    // The checks below address these entries as start plus their position, for example 11 for
    // "Geprüft nach" and 14 for "Regelstände". A field added in between shifts those offsets as
    // well.
    const QStringList erwartet{
        QStringLiteral("r.xml"),
        duenn + QStringLiteral("ungültig") + duenn + QStringLiteral("  2 Fehler, 2 Warnungen"),
        QStringLiteral("DATEI UND RECHNUNG"),
        QStringLiteral("Pfad\t/daten/rechnungen/r.xml"),
        QStringLiteral("Rechnungsnummer\tR-7"),
        QStringLiteral("Rechnungsdatum\t2026-03-01"),
        QStringLiteral("Verkäufer\tMuster AG"),
        QStringLiteral("Art\tXML"),
        QStringLiteral("Größe\t12 KB"),
        QStringLiteral("SHA-256\tab12"),
        QStringLiteral("PRÜFGRUNDLAGE"),
        QStringLiteral("Geprüft nach\tXRechnung 3.0"),
        QStringLiteral("Norm\tEN 16931-1:2017"),
        QStringLiteral("Geprüfte Regeln\t321"),
        QStringLiteral("Regelstände\tKoSIT a 1") + zeilenwechsel + QStringLiteral("KoSIT b 2") + zeilenwechsel +
            QStringLiteral("CEN c 3"),
        QStringLiteral("Prüfprogramm\tbelvarn 0.10.1"),
        QStringLiteral("Geprüft am\t05.03.2026, 14:06:00"),
        QStringLiteral("Aufbau  ") + duenn + QStringLiteral("gültig") + duenn,
        QStringLiteral("Keine Meldungen."),
        QStringLiteral("Geschäftsregeln  ") + duenn + QStringLiteral("ungültig") + duenn,
    };
    EXPECT_EQ(t.mid(start, erwartet.size()), erwartet);

    // the basis fields share one parchment box; the others sit on the page
    QTextFrame* kasten = b[start + 11].rahmen;
    ASSERT_NE(kasten, doc->rootFrame());
    // Comparing the pointers shows that all six fields sit in one box, not in six boxes that look
    // alike.
    for (int i = 11; i <= 16; ++i) EXPECT_EQ(b[start + i].rahmen, kasten) << i;
    for (int i : {3, 9, 10, 17}) EXPECT_EQ(b[start + i].rahmen, doc->rootFrame()) << i;
    EXPECT_EQ(kasten->frameFormat().background().color(), BrenvikCI::parchment());
    EXPECT_DOUBLE_EQ(kasten->frameFormat().padding(), 7);
    EXPECT_DOUBLE_EQ(kasten->frameFormat().topMargin(), 4);

    // a field: label run, value run, hanging indent at the one tab stop
    const Block& regeln = b[start + 14];
    // Margin and indent cancel out for the first line, so the label starts at 0. Later lines,
    // wrapped or after a line separator, start at 112, exactly under the value that the tab stop
    // puts there.
    EXPECT_DOUBLE_EQ(regeln.format.leftMargin(), 112);
    EXPECT_DOUBLE_EQ(regeln.format.textIndent(), -112);
    ASSERT_EQ(regeln.format.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(regeln.format.tabPositions()[0].position, 112);
    EXPECT_EQ(regeln.format.tabPositions()[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(regeln.format.bottomMargin(), 1.5);
    ASSERT_EQ(regeln.laeufe.size(), 2);
    EXPECT_EQ(regeln.laeufe[0].format.foreground().color(), BrenvikCI::charcoal());
    EXPECT_DOUBLE_EQ(regeln.laeufe[0].format.font().pointSizeF(), 8.5);
    EXPECT_EQ(regeln.laeufe[1].format.foreground().color(), BrenvikCI::navy());
    EXPECT_DOUBLE_EQ(regeln.laeufe[1].format.font().pointSizeF(), 9);
    EXPECT_EQ(regeln.ende.font(), regeln.laeufe[1].format.font());
    // bold number, mono hash
    EXPECT_EQ(b[start + 4].laeufe.value(1).format.font().weight(), QFont::Bold);
    EXPECT_EQ(b[start + 9].laeufe.value(1).format.font().family(), BrenvikCI::menlo(7.5, false).family());
    EXPECT_DOUBLE_EQ(b[start + 9].laeufe.value(1).format.font().pointSizeF(), 7.5);
    // the stamp's background is the run's
    QColor gefahr = BrenvikCI::gefahr();
    gefahr.setAlphaF(0.28F);
    EXPECT_EQ(b[start + 1].laeufe.value(0).format.background().color(), gefahr);
    // The run after the stamp is the error count; it must have no background, or the tint would
    // run on behind it.
    EXPECT_FALSE(b[start + 1].laeufe.value(1).format.hasProperty(QTextFormat::BackgroundBrush));
}

// The declared profile is added only when it differs from the tested one. A missing tested profile
// differs from a declared one, while two missing ones count as equal and leave just the dash.
TEST(Pruefprotokoll, DeclaredProfileShownOnlyWhenItDiffers) {
    struct Case {
        const char* name;
        std::optional<QString> profil;
        std::optional<QString> erklaert;
        QStringList felder;
    };
    const Case cases[] = {
        {"same", QStringLiteral("P"), QStringLiteral("P"), {QStringLiteral("Geprüft nach\tP")}},
        {"no profile", std::nullopt, QStringLiteral("E"),
         {QStringLiteral("Geprüft nach\t–"), QStringLiteral("Profil laut Rechnung\tE")}},
        {"other", QStringLiteral("P"), QStringLiteral("E"),
         {QStringLiteral("Geprüft nach\tP"), QStringLiteral("Profil laut Rechnung\tE")}},
        {"neither", std::nullopt, std::nullopt, {QStringLiteral("Geprüft nach\t–")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything else stays unset and there are no checks, so the basis box holds only the
        // fields under test and is the last thing in the document.
        Ergebnis e;
        e.status = Status::gueltig;
        e.grundlage = Pruefgrundlage{.profil = c.profil, .erklaert = c.erklaert};
        const QStringList t = texte(bloecke(*text({fertig(QStringLiteral("x.xml"), e)}, kopf)));
        const qsizetype i = t.indexOf(QStringLiteral("PRÜFGRUNDLAGE"));
        ASSERT_GE(i, 0);
        // Qt always keeps a paragraph after a frame: here the empty one that ends the document
        EXPECT_EQ(t.mid(i + 1), c.felder + QStringList{QString()});
    }
}

TEST(Pruefprotokoll, MessageTableRowsAndStripes) {
    const auto doc = text({fertig(QStringLiteral("r.xml"), ergebnis(Status::ungueltig))}, kopf);
    const QList<QTextTable*> t = tabellen(*doc);
    // One overview and one message table: the check without messages gets a sentence and no table.
    ASSERT_EQ(t.size(), 2);
    QTextTable* m = t[1];
    // A header row and the five messages of the rules check.
    ASSERT_EQ(m->rows(), 6);
    ASSERT_EQ(m->columns(), 3);
    const QTextTableFormat tf = m->format();
    EXPECT_TRUE(tf.borderCollapse());
    EXPECT_EQ(tf.width(), QTextLength(QTextLength::PercentageLength, 100));
    // The three shares add up to the full width of 100 percent.
    EXPECT_EQ(tf.columnWidthConstraints(),
              (QList<QTextLength>{QTextLength(QTextLength::PercentageLength, 19), QTextLength(QTextLength::PercentageLength, 15),
                                  QTextLength(QTextLength::PercentageLength, 66)}));
    // sorted by severity, equal ones in report order
    const QStringList regeln{QStringLiteral("REGEL"), QStringLiteral("BR-CO-25"), QStringLiteral("–"),
                             QStringLiteral("BR-DE-21"), QStringLiteral("W-2"), QStringLiteral("I-1")};
    // The labels follow the order fatal, error, warning, information; the two warnings share a
    // label, and their rules show that they kept their order.
    const QStringList schwere{QStringLiteral("SCHWERE"), QStringLiteral("● Schwerer Fehler"), QStringLiteral("● Fehler"),
                              QStringLiteral("● Warnung"), QStringLiteral("● Warnung"), QStringLiteral("● Hinweis")};
    // The header has its own colour, then the message rows alternate: odd rows have no background,
    // even rows are parchment.
    const std::optional<QColor> grund[] = {BrenvikCI::alabaster(), std::nullopt, BrenvikCI::parchment(), std::nullopt,
                                           BrenvikCI::parchment(), std::nullopt};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(zellblock(m, r, 0).text(), regeln[r]);
        EXPECT_EQ(zellblock(m, r, 1).text(), schwere[r]);
        for (int c = 0; c < 3; ++c) {
            const QTextTableCellFormat z = m->cellAt(r, c).format().toTableCellFormat();
            // Asking for the property is needed because background() returns a brush even when
            // none was set.
            EXPECT_EQ(z.hasProperty(QTextFormat::BackgroundBrush), grund[r].has_value());
            if (grund[r]) {
                EXPECT_EQ(z.background().color(), *grund[r]);
            }
            // Rows are separated by a thin line at the bottom only, darker under the header than
            // between messages.
            EXPECT_DOUBLE_EQ(z.bottomBorder(), 0.5);
            EXPECT_DOUBLE_EQ(z.topBorder(), 0);
            EXPECT_DOUBLE_EQ(z.leftBorder(), 0);
            EXPECT_DOUBLE_EQ(z.rightBorder(), 0);
            EXPECT_EQ(z.bottomBorderBrush().color(), r == 0 ? BrenvikCI::silver() : BrenvikCI::alabaster());
            EXPECT_DOUBLE_EQ(z.leftPadding(), 5);
            EXPECT_DOUBLE_EQ(z.rightPadding(), 4);
            EXPECT_DOUBLE_EQ(z.topPadding(), 4);
            const QTextBlock zb = zellblock(m, r, c);
            EXPECT_DOUBLE_EQ(zb.blockFormat().lineHeight(), 110);
            // The closing line feed takes the font of the last run, which in a cell with a path is
            // the small path font and not the message font.
            EXPECT_EQ(zb.charFormat().font(), zb.textFormats().back().format.font());
        }
    }
    // a bullet in the severity's colour; a path as a second run, a message without one has one run
    EXPECT_EQ(zellblock(m, 1, 1).textFormats().value(0).format.foreground().color(), BrenvikCI::gefahr());
    // Rows 1, 3 and 5 are the fatal error, the first warning and the information message after
    // sorting.
    EXPECT_EQ(zellblock(m, 3, 1).textFormats().value(0).format.foreground().color(), BrenvikCI::warnung());
    EXPECT_EQ(zellblock(m, 5, 1).textFormats().value(0).format.foreground().color(), BrenvikCI::silver());
    // Row 2 holds the only message with a path, and it has no rule, so its first cell shows a
    // dash.
    EXPECT_EQ(zellblock(m, 2, 2).text(), QStringLiteral("ohne Regel") + zeilenwechsel + QStringLiteral("BG-25[0]/BT-129"));
    EXPECT_EQ(zellblock(m, 2, 2).textFormats().size(), 2);
    EXPECT_DOUBLE_EQ(zellblock(m, 2, 2).textFormats()[1].format.font().pointSizeF(), 6.8);
    EXPECT_EQ(zellblock(m, 1, 2).textFormats().size(), 1);
    EXPECT_EQ(zellblock(m, 1, 0).textFormats()[0].format.font().weight(), QFont::Bold);
}

TEST(Pruefprotokoll, ArtOtherThanPdfIsXml) {
    struct Case {
        std::optional<QString> art;
        QString feld;
        QString uebersicht;
    };
    // Only the exact lower-case "pdf" counts as PDF; "PDF" and a missing value are both treated as
    // XML.
    const Case cases[] = {
        {QStringLiteral("pdf"), QStringLiteral("Art\tZUGFeRD / Factur-X (PDF mit eingebettetem XML)"), QStringLiteral("PDF")},
        {QStringLiteral("PDF"), QStringLiteral("Art\tXML"), QStringLiteral("XML")},
        {std::nullopt, QStringLiteral("Art\tXML"), QStringLiteral("XML")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feld.toStdString());
        Ergebnis e;
        e.status = Status::gueltig;
        e.art = c.art;
        const auto doc = text({fertig(QStringLiteral("x"), e)}, kopf);
        EXPECT_TRUE(texte(bloecke(*doc)).contains(c.feld));
        // Without a profile and invoice data, the overview cell falls back to the short name of
        // the kind.
        EXPECT_EQ(zellblock(tabellen(*doc).value(0), 1, 2).text(), c.uebersicht);
        // A finished check with nothing to report shows a 0, unlike the dash for files that were
        // not checked.
        EXPECT_EQ(zellblock(tabellen(*doc).value(0), 1, 3).text(), QStringLiteral("0"));
    }
}

// the whole document in one picture, for a reviewer's eye
TEST(Pruefprotokoll, SavesTheUnpaginatedDocument) {
    const Posten wartet{.url = datei(QStringLiteral("spaeter.xml")), .ergebnis = std::nullopt,
                        .fehler = QStringLiteral("Noch nicht geprüft.")};
    Ergebnis pdf = ergebnis(Status::gueltig);
    pdf.art = QStringLiteral("pdf");
    // Keeps only the check without messages, so this item adds no message table and has no errors.
    pdf.pruefungen.resize(1);
    const auto doc = text({fertig(QStringLiteral("Rechnung 7.xml"), ergebnis(Status::ungueltig)),
                           fertig(QStringLiteral("Hybrid.pdf"), pdf), wartet,
                           fertig(QStringLiteral("kaputt.xml"), ergebnis(Status::fehler))},
                          kopf);
    // Has to come before size(), because the height depends on how the text wraps at this width.
    doc->setTextWidth(483);  // A4 less the page margins, in points
    const QSizeF groesse = doc->size();
    // Twice the document size for a sharper picture; it must match the painter's scale below, or
    // the content would fill only part of the image or be cut off.
    QImage bild(groesse.toSize() * 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the document paints no page background of its own.
    bild.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved, so all painting is finished
        // by then.
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.scale(2, 2);
        doc->drawContents(&maler);
    }
    // Creates missing parent folders as well. The result is not checked here, but if the folder
    // cannot be made, save() fails and the test with it. MORVELLE_ARTEFAKTE has to be a string
    // literal, because the file name is joined to it at compile time.
    QDir().mkpath(QStringLiteral(MORVELLE_ARTEFAKTE));
    EXPECT_TRUE(bild.save(QStringLiteral(MORVELLE_ARTEFAKTE "/protokoll-dokument.png")));
}

}  // namespace
}  // namespace morvelle::Pruefprotokoll
