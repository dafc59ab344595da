/*
 * Builds the German check report as a QTextDocument, together with the texts and file name that
 * belong to it. posten() reduces the application's entries to a result or a reason each. text()
 * then writes the header, an overview table with one row per file, and one section per file. All
 * of it goes through Satz, which appends at a single cursor, so the order of calls is the order on
 * the page. Satz remembers two things between calls: whether the current block is still unused,
 * and which shared box is open.
 */
#include "ui/pruefprotokoll.hpp"

#include "core/app_info.hpp"
#include "ui/brenvik_ci.hpp"

#include <QFileInfo>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextLength>
#include <QTextOption>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include <array>
#include <span>
#include <utility>
#include <variant>

#ifndef MORVELLE_HERSTELLER
// Both values can be set by the build. They have to be string literals, because QStringLiteral
// takes them at compile time and the seat is joined to a literal prefix.
#define MORVELLE_HERSTELLER "brenvik GmbH"
#endif
#ifndef MORVELLE_SITZ
#define MORVELLE_SITZ "Musterstadt"
#endif

namespace morvelle::Pruefprotokoll {

namespace {

// Stands wherever a value is missing, so that a table cell is not left blank.
const QString strich = QStringLiteral("–");
const QString appName = QStringLiteral("brenvik Morvelle");

QString zahl(qint64 n) { return QString::number(n); }

QString dateiName(const QUrl& url) { return url.fileName(); }

// For a URL that is not a local file, toDisplayString() leaves out a password, which therefore
// does not get into the report.
QString pfad(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toDisplayString(); }

// Works on its own copy, so the colour passed in keeps its opacity.
QColor mitAlpha(QColor farbe, qreal alpha) {
    farbe.setAlphaF(static_cast<float>(alpha));
    return farbe;
}

// Converts to local time first and uses a fixed German pattern, whatever the system language: 5
// March 2026, 14:07:09 becomes "05.03.2026, 14:07:09".
QString datumZeit(const QDateTime& zeit) {
    return QLocale(QLocale::German, QLocale::Germany).toString(zeit.toLocalTime(), u"dd.MM.yyyy, HH:mm:ss");
}

// Status::fehler means that the check gave no verdict, hence "nicht geprüft" and not a word for an
// invalid invoice. The switch has no default, so compilers can warn when a new status is not
// handled. The line after it must stay unreachable.
QString stempelWort(Status s) {
    switch (s) {
    case Status::gueltig: return QStringLiteral("gültig");
    case Status::ungueltig: return QStringLiteral("ungültig");
    case Status::fehler: return QStringLiteral("nicht geprüft");
    }
    std::unreachable();
}

QColor schwereFarbe(Schwere s) {
    switch (s) {
    case Schwere::fatal:
    case Schwere::error: return BrenvikCI::gefahr();
    case Schwere::warning: return BrenvikCI::warnung();
    case Schwere::information: return BrenvikCI::silver();
    }
    std::unreachable();
}

// Widths are shares of the full table width, and each of the two column sets adds up to 100: 15 +
// 37 + 36 + 12 and 19 + 15 + 66.
struct Spalte {
    QString titel;
    qreal prozent;
};
using Zelle = QList<Lauf>;
using Zeile = QList<Zelle>;

// The order must match the cells that uebersichtZeile() puts into a row, since cells are assigned
// to columns by position alone.
const std::array<Spalte, 4>& uebersichtSpalten() {
    static const std::array<Spalte, 4> spalten{{{QStringLiteral("Ergebnis"), 15},
                                                {QStringLiteral("Datei"), 37},
                                                {QStringLiteral("Profil · Rechnung"), 36},
                                                {QStringLiteral("Fehler"), 12}}};
    return spalten;
}

// Same rule as above, here for the three cells from meldungZeile().
const std::array<Spalte, 3>& meldungSpalten() {
    static const std::array<Spalte, 3> spalten{
        {{QStringLiteral("Regel"), 19}, {QStringLiteral("Schwere"), 15}, {QStringLiteral("Meldung"), 66}}};
    return spalten;
}

QTextCharFormat zeichen(const QFont& schrift, const QColor& farbe) {
    QTextCharFormat f;
    // Takes over every font property, also those the font leaves at its default, so nothing is
    // inherited from the document's own font.
    f.setFont(schrift, QTextCharFormat::FontPropertiesAll);
    f.setForeground(farbe);
    return f;
}

QTextCharFormat zeichen(const Lauf& lauf) {
    QTextCharFormat f = zeichen(lauf.schrift, lauf.farbe);
    // Set only if there is one, so that other runs let the colour of the cell or box show through.
    if (lauf.hintergrund) f.setBackground(*lauf.hintergrund);
    return f;
}

QTextBlockFormat absatz(qreal vorher, qreal nachher, qreal zeilen) {
    QTextBlockFormat f;
    f.setTopMargin(vorher);
    f.setBottomMargin(nachher);
    // Qt wants a percentage here: a factor of 1.15 becomes 115.
    f.setLineHeight(zeilen * 100, QTextBlockFormat::ProportionalHeight);
    return f;
}

// Builds one document front to back. A paragraph is a block; the "line feed" that closes it is
// the block's own char format. Boxes are frames, tables text tables.
class Satz {
public:
    // a box that consecutive fields share
    struct Kasten {
        int nummer;
    };

    // The cursor is created from the document, so ziel_ has to stay declared before cursor_.
    Satz() : ziel_(std::make_unique<QTextDocument>()), cursor_(ziel_.get()) {}

    // Callable only on a Satz that is being given up, because it hands the document over and
    // leaves nothing to write to.
    std::unique_ptr<QTextDocument> fertig() && { return std::move(ziel_); }

    void titel(const QString& text) {
        QFont f = BrenvikCI::nunito(22, 750);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
        einfach(text, zeichen(f, BrenvikCI::navy()), absatz(0, 4, 1.0));
    }

    void h2(const QString& text) {
        QFont f = BrenvikCI::nunito(14, 700);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
        einfach(text, zeichen(f, BrenvikCI::aquamarin()), absatz(16, 5, 1.0));
    }

    void h3(const QString& titel, Status status) {
        const QTextCharFormat f = zeichen(BrenvikCI::nunito(10.5, 700), BrenvikCI::navy());
        // Heading and stamp share one paragraph: this starts it, and the two insertions that
        // follow add to it.
        beginnen(absatz(9, 4, 1.15), f);
        cursor_.insertText(titel + QStringLiteral("  "), f);
        stempel(status, 8.5);
    }

    // one run inside the paragraph just begun
    void stempel(Status status, qreal groesse) {
        // Takes wording and colours from stempelLauf() and replaces only the font, so a stamp can
        // suit the size of the line it stands in.
        Lauf l = stempelLauf(status);
        l.schrift = BrenvikCI::tahoma(groesse, true);
        cursor_.insertText(l.text, zeichen(l));
    }

    // With gross set, the caption is in capitals, smaller and more widely spaced. Otherwise the
    // text stays as given.
    void caption(const QString& text, qreal vorher, bool gross) {
        QFont f = BrenvikCI::nunito(gross ? 7.5 : 8.5, 700);
        if (gross) f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        einfach(gross ? QLocale(QLocale::German, QLocale::Germany).toUpper(text) : text,
                zeichen(f, BrenvikCI::lavender()), absatz(vorher, 3, 1.15));
    }

    void text(const QString& text, qreal groesse, const QColor& farbe, qreal nachher) {
        einfach(text, zeichen(BrenvikCI::tahoma(groesse, false), farbe), absatz(0, nachher, 1.15));
    }

    // a paragraph of own runs: the last format closes it
    void laeufe(const QList<std::pair<QString, QTextCharFormat>>& teile, const QTextCharFormat& ende,
                const QTextBlockFormat& format) {
        // ende also determines the format of the paragraph's end, independent of the runs. With an
        // empty list it still gives an empty paragraph of the right height.
        beginnen(format, ende);
        for (const auto& [t, f] : teile) cursor_.insertText(t, f);
    }

    void stempelZeile(Status status, const std::optional<QString>& danach) {
        const QTextCharFormat f = zeichen(BrenvikCI::tahoma(9, false), BrenvikCI::navy());
        beginnen(absatz(0, 4, 1.15), f);
        stempel(status, 9);
        if (danach) cursor_.insertText(QStringLiteral("  ") + *danach, f);
    }

    // One line with a label and its value. With a box number the line goes into that box, opening
    // it if needed. Without one it closes a box that is still open.
    void feld(const QString& label, QString wert, bool mono, bool fett, std::optional<Kasten> kasten) {
        const QTextCharFormat labelFormat = zeichen(BrenvikCI::tahoma(8.5, false), BrenvikCI::charcoal());
        const QTextCharFormat wertFormat =
            zeichen(mono ? BrenvikCI::menlo(7.5, false) : BrenvikCI::tahoma(9, fett), BrenvikCI::navy());
        QTextBlockFormat b = absatz(0, 1.5, 1.15);
        // later lines of a value hang at the tab stop
        b.setLeftMargin(112);
        // Cancels the left margin for the first line only. The label starts at 0, the tab leads
        // the value to 112, and every wrapped line starts at 112 too.
        b.setTextIndent(-112);
        b.setTabPositions({QTextOption::Tab(112, QTextOption::LeftTab)});
        beginnen(b, wertFormat, kasten);
        cursor_.insertText(label + u'\t', labelFormat);
        // A line feed would start a new paragraph, whose first line would begin at 0 again. The
        // line separator U+2028 breaks the line inside the same paragraph, so further lines stay
        // under the value.
        cursor_.insertText(wert.replace(u'\n', QChar(0x2028)), wertFormat);
    }

    void hinweis(const QString& text) {
        // Has to come before the frame is inserted, otherwise the notice would end up inside the
        // open box.
        kastenSchliessen();
        QTextFrameFormat r;
        r.setBackground(mitAlpha(BrenvikCI::warnung(), 0.35));
        r.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        r.setPadding(6);
        r.setTopMargin(6);
        r.setBottomMargin(6);
        r.setBorder(0);
        rahmen(r);
        einfach(text, zeichen(BrenvikCI::nunito(10, 700), BrenvikCI::navy()), absatz(0, 0, 1.15));
        rahmenVerlassen();
    }

    // Reserves a number and draws nothing. The frame is made by the first field that uses it, so a
    // box without fields leaves no empty area.
    Kasten box() { return Kasten{++kaesten_}; }

    // The number of columns is fixed by the array, the rows may be of any number. With none, only
    // the header row appears.
    template <std::size_t n>
    void tabelle(const std::array<Spalte, n>& spalten, const QList<Zeile>& zeilen) {
        kastenSchliessen();
        QTextTableFormat t;
        t.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        t.setBorderCollapse(true);
        t.setBorder(0);
        t.setCellSpacing(0);
        t.setCellPadding(0);
        t.setMargin(0);
        QList<QTextLength> breiten;
        for (const Spalte& s : spalten) breiten << QTextLength(QTextLength::PercentageLength, s.prozent);
        t.setColumnWidthConstraints(breiten);
        // Qt repeats this row at the top of the next page when the table is broken across pages.
        t.setHeaderRowCount(1);
        // One row more than the data, for the header. The cells are filled through cursors of
        // their own, while cursor_ waits inside the table until it is moved to the end below.
        QTextTable* tab = cursor_.insertTable(static_cast<int>(zeilen.size()) + 1, static_cast<int>(n), t);

        for (std::size_t i = 0; i < n; ++i) {
            const Lauf kopf{.text = QLocale(QLocale::German, QLocale::Germany).toUpper(spalten[i].titel),
                            .schrift = BrenvikCI::nunito(7.5, 700),
                            .farbe = BrenvikCI::charcoal(),
                            .hintergrund = std::nullopt};
            zelle(*tab, {kopf}, 0, static_cast<int>(i), BrenvikCI::alabaster(), true);
        }
        for (qsizetype r = 0; r < zeilen.size(); ++r) {
            // Every second data row is tinted, beginning with the second: r = 1, 3, 5. The first
            // stays plain, next to the tinted header.
            const std::optional<QColor> grund =
                r % 2 == 1 ? std::optional<QColor>(BrenvikCI::parchment()) : std::nullopt;
            // value() gives an empty cell if a row is shorter than the column list, where indexing
            // would reach past its end.
            for (std::size_t j = 0; j < n; ++j)
                zelle(*tab, zeilen[r].value(static_cast<qsizetype>(j)), static_cast<int>(r) + 1,
                      static_cast<int>(j), grund, false);
        }
        // Behind a table there is already an empty block. Marking it as unused lets the next call
        // take it as the gap, so no second blank line appears. Its small font keeps the gap low.
        cursor_.movePosition(QTextCursor::End);
        frisch_ = true;
        // a small gap below the table
        beginnen(absatz(0, 0, 1.15), zeichen(BrenvikCI::tahoma(4, false), BrenvikCI::navy()));
    }

private:
    void einfach(const QString& text, const QTextCharFormat& f, const QTextBlockFormat& b) {
        beginnen(b, f);
        cursor_.insertText(text, f);
    }

    // The document and every frame start with an empty block, which the first paragraph takes.
    // Every paragraph outside the open box closes it.
    void beginnen(const QTextBlockFormat& b, const QTextCharFormat& ende, std::optional<Kasten> kasten = std::nullopt) {
        // Decides on the box before the paragraph is placed, because opening or closing one moves
        // the cursor. With no open box the comparison with the number is unequal as well, so the
        // box gets opened.
        if (!kasten)
            kastenSchliessen();
        else if (offenerKasten_ != kasten->nummer)
            kastenOeffnen(*kasten);
        // An unused block is only given its formats. Inserting another one would leave an empty
        // line at the top of the document and of every frame.
        if (frisch_) {
            cursor_.setBlockFormat(b);
            cursor_.setBlockCharFormat(ende);
        } else {
            cursor_.insertBlock(b, ende);
        }
        frisch_ = false;
    }

    void rahmen(const QTextFrameFormat& r) {
        // Qt puts the cursor into the first, empty block of the new frame, which is why it then
        // counts as unused.
        cursor_.insertFrame(r);
        frisch_ = true;
    }

    void rahmenVerlassen() {
        // The end of the document lies behind the frame only because everything is appended and no
        // frame is opened inside another one.
        cursor_.movePosition(QTextCursor::End);
        frisch_ = true;
    }

    void kastenOeffnen(Kasten k) {
        kastenSchliessen();
        QTextFrameFormat r;
        r.setBackground(BrenvikCI::parchment());
        r.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        r.setPadding(7);
        r.setTopMargin(4);
        r.setBottomMargin(4);
        r.setBorder(0);
        rahmen(r);
        // Set last, because kastenSchliessen() at the top clears it.
        offenerKasten_ = k.nummer;
    }

    void kastenSchliessen() {
        if (!offenerKasten_) return;
        // Runs only if a box is really open. Otherwise the current block would be marked as unused
        // although it has text, and the next paragraph would reformat it.
        rahmenVerlassen();
        offenerKasten_.reset();
    }

    // Fills one cell: first its frame and background, then the paragraph, then the runs. It writes
    // through a cursor of its own and leaves cursor_ and frisch_ alone.
    void zelle(QTextTable& tab, const QList<Lauf>& laeufe, int zeile, int spalte,
               const std::optional<QColor>& hintergrund, bool kopf) {
        QTextTableCell z = tab.cellAt(zeile, spalte);
        QTextTableCellFormat f;
        f.setPadding(4);
        f.setLeftPadding(5);
        f.setTopBorder(0);
        f.setLeftBorder(0);
        f.setRightBorder(0);
        f.setBottomBorder(0.5);
        f.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBottomBorderBrush(kopf ? BrenvikCI::silver() : BrenvikCI::alabaster());
        if (hintergrund) f.setBackground(*hintergrund);
        z.setFormat(f);

        QTextCursor c = z.firstCursorPosition();
        // The end of the paragraph takes the font of the last run, so it does not make the line
        // higher than its text. An empty cell gets the normal body font.
        const QTextCharFormat ende = laeufe.isEmpty()
                                         ? zeichen(BrenvikCI::tahoma(8.5, false), BrenvikCI::navy())
                                         : zeichen(laeufe.back().schrift, BrenvikCI::navy());
        c.setBlockFormat(absatz(0, 0, 1.1));
        // the cell's format is its first block's char format: merge, or the cell loses it
        c.mergeBlockCharFormat(ende);
        for (const Lauf& l : laeufe) c.insertText(l.text, zeichen(l));
    }

    std::unique_ptr<QTextDocument> ziel_;
    QTextCursor cursor_;
    // True while the cursor stands in an empty block that no paragraph has taken yet, as in a new
    // document.
    bool frisch_ = true;
    // The last box number given out. Numbers start at 1 and are not used again within a document.
    int kaesten_ = 0;
    // Empty when writing goes on outside any shared box.
    std::optional<int> offenerKasten_;
};

// Uses the profile that was checked against. If none is known, the kind of file has to do: "PDF"
// for pdf, otherwise "XML".
QString profilText(const Ergebnis& e) {
    if (const auto profil = e.geprueftesProfil()) return *profil;
    return e.art == u"pdf" ? QStringLiteral("PDF") : QStringLiteral("XML");
}

// Always gives four cells. A file without a result gets the stamp for "not checked", and its
// reason stands in the column that otherwise shows the profile.
Zeile uebersichtZeile(const Posten& p) {
    const QFont koerper = BrenvikCI::tahoma(8.5, false);
    const QFont klein = BrenvikCI::tahoma(7.5, false);
    const auto lauf = [](QString t, const QFont& f, const QColor& farbe) {
        return Lauf{.text = std::move(t), .schrift = f, .farbe = farbe, .hintergrund = std::nullopt};
    };
    Zeile z;
    z << Zelle{stempelLauf(p.ergebnis ? p.ergebnis->status : Status::fehler)};
    z << Zelle{lauf(dateiName(p.url), koerper, BrenvikCI::navy())};
    if (p.ergebnis) {
        Zelle profil{lauf(profilText(*p.ergebnis), koerper, BrenvikCI::navy())};
        if (p.ergebnis->rechnung)
            if (const auto s = p.ergebnis->rechnung->zusammenfassung())
                profil << lauf(QChar(0x2028) + *s, klein, BrenvikCI::charcoal());
        z << profil;
    } else {
        z << Zelle{lauf(p.fehler.value_or(strich), koerper, BrenvikCI::charcoal())};
    }
    // An error count means something only after a verdict. Without one, a 0 would read as if no
    // errors had been found, so a dash is shown.
    const bool gezaehlt = p.ergebnis && p.ergebnis->status != Status::fehler;
    z << Zelle{lauf(gezaehlt ? zahl(p.ergebnis->anzahlFehler()) : strich, koerper, BrenvikCI::navy())};
    return z;
}

Zeile meldungZeile(const Meldung& m) {
    const QFont koerper = BrenvikCI::tahoma(8.5, false);
    Zeile z;
    z << Zelle{Lauf{m.regel.value_or(strich), BrenvikCI::menlo(7.5, true), BrenvikCI::navy(), std::nullopt}};
    // Only the dot has the colour of the severity. The word next to it says the same, so the table
    // can also be read in black and white.
    z << Zelle{Lauf{QStringLiteral("● "), koerper, schwereFarbe(m.schwere), std::nullopt},
               Lauf{schwereWort(m.schwere), koerper, BrenvikCI::navy(), std::nullopt}};
    Zelle meldung{Lauf{m.text, koerper, BrenvikCI::navy(), std::nullopt}};
    if (m.pfad)
        meldung << Lauf{QChar(0x2028) + *m.pfad, BrenvikCI::menlo(6.8, false), BrenvikCI::charcoal(), std::nullopt};
    z << meldung;
    return z;
}

// Writes one file's section from general to detailed: verdict, file and invoice data, basis of the
// check, then the messages of each check. Missing data shortens the section and does not leave
// empty lines.
void abschnitt(Satz& s, const Posten& p) {
    s.h2(dateiName(p.url));
    const bool gezaehlt = p.ergebnis && p.ergebnis->status != Status::fehler;
    s.stempelZeile(p.ergebnis ? p.ergebnis->status : Status::fehler,
                   gezaehlt ? std::optional(fehlerText(*p.ergebnis)) : std::nullopt);
    s.caption(QStringLiteral("Datei und Rechnung"), 4, true);
    s.feld(QStringLiteral("Pfad"), pfad(p.url), false, false, std::nullopt);
    // Without a result there is nothing more to list, so the section ends after the reason.
    if (!p.ergebnis) {
        if (p.fehler) s.feld(QStringLiteral("Hinweis"), *p.fehler, false, false, std::nullopt);
        return;
    }
    const Ergebnis& e = *p.ergebnis;
    const auto feld = [&](const QString& label, const std::optional<QString>& wert, bool mono = false,
                          bool fett = false, std::optional<Satz::Kasten> kasten = std::nullopt) {
        // Drops a field that has no value. A value that is present but empty is still printed.
        if (wert) s.feld(label, *wert, mono, fett, kasten);
    };
    if (e.rechnung) {
        feld(QStringLiteral("Rechnungsnummer"), e.rechnung->nummer, false, true);
        feld(QStringLiteral("Rechnungsdatum"), e.rechnung->datum);
        feld(QStringLiteral("Verkäufer"), e.rechnung->verkaeufer);
    }
    feld(QStringLiteral("Art"), e.art == u"pdf" ? QStringLiteral("ZUGFeRD / Factur-X (PDF mit eingebettetem XML)")
                                                : QStringLiteral("XML"));
    if (e.groesse) feld(QStringLiteral("Größe"), groesseText(*e.groesse));
    feld(QStringLiteral("SHA-256"), e.sha256, true);

    if (const auto& g = e.grundlage) {
        s.caption(QStringLiteral("Prüfgrundlage"), 8, true);
        // All fields of the basis pass this number and so share one tinted box. The next paragraph
        // without it closes the box.
        const Satz::Kasten k = s.box();
        feld(QStringLiteral("Geprüft nach"), g->profil.value_or(strich), false, true, k);
        // The profile named in the invoice is worth a line only if the check used another one.
        if (g->erklaert && g->erklaert != g->profil) feld(QStringLiteral("Profil laut Rechnung"), g->erklaert, false, false, k);
        feld(QStringLiteral("Norm"), g->ausgabe, false, false, k);
        if (g->regelnGeprueft) feld(QStringLiteral("Geprüfte Regeln"), zahl(*g->regelnGeprueft), false, false, k);
        // One line per entry: feld() turns these line feeds into breaks under the value.
        if (!g->regelstaende.isEmpty())
            feld(QStringLiteral("Regelstände"), g->regelstaende.join(u'\n'), false, false, k);
        feld(QStringLiteral("Prüfprogramm"), g->programm, false, false, k);
        if (e.zeitpunkt) feld(QStringLiteral("Geprüft am"), datumZeit(*e.zeitpunkt), false, false, k);
    }
    feld(QStringLiteral("Hinweis"), e.fehler);

    for (const Pruefung& pr : e.pruefungen) {
        s.h3(pr.titel, pr.status);
        // Says openly that there were no messages, where a table would show nothing but its
        // header.
        if (pr.meldungen.isEmpty()) {
            s.text(QStringLiteral("Keine Meldungen."), 8.5, BrenvikCI::charcoal(), 3);
            continue;
        }
        QList<Zeile> zeilen;
        for (const Meldung& m : pr.meldungenSortiert()) zeilen << meldungZeile(m);
        s.tabelle(meldungSpalten(), zeilen);
    }
}

}  // namespace

QString hersteller() { return firma() + QStringLiteral(", " MORVELLE_SITZ); }

QString firma() { return QStringLiteral(MORVELLE_HERSTELLER); }

// Keeps the order and number of the entries. Each Posten has either a result or a text that says
// why there is none.
QList<Posten> posten(const QList<AppZustand::Eintrag>& aus) {
    QList<Posten> liste;
    liste.reserve(aus.size());
    for (const AppZustand::Eintrag& e : aus) {
        Posten p{.url = e.url, .ergebnis = std::nullopt, .fehler = std::nullopt};
        // Every state other than finished or failed, such as waiting or running, ends in the last
        // branch. A report can therefore be made at any time, even in the middle of a run.
        if (const auto* f = std::get_if<zustand::Fertig>(&e.stand))
            p.ergebnis = f->ergebnis;
        else if (const auto* x = std::get_if<zustand::Fehler>(&e.stand))
            p.fehler = x->text;
        else
            p.fehler = QStringLiteral("Noch nicht geprüft.");
        liste << p;
    }
    return liste;
}

// Needs no particular state of the application: everything comes from the two arguments, including
// the time, so equal input gives the same text.
std::unique_ptr<QTextDocument> text(const QList<Posten>& posten, const Kopf& kopf) {
    Satz s;
    s.caption(appName + QStringLiteral(" · ") + hersteller(), 0, false);
    s.titel(QStringLiteral("Prüfprotokoll E-Rechnung"));
    s.hinweis(AppInfo::kostenlosHinweis());
    QString erstellt =
        QStringLiteral("Erstellt am ") + datumZeit(kopf.erstellt) + QStringLiteral(" mit ") + appName + u' ' + kopf.appVersion;
    // The checker is named only if its version is known, for example "… · Prüfprogramm belvarn
    // 0.10.1".
    if (kopf.programm) erstellt += QStringLiteral(" · Prüfprogramm ") + *kopf.programm;
    s.text(erstellt, 8.5, BrenvikCI::charcoal(), 2);
    s.text(QStringLiteral("Unabhängige Prüfung: belvarn setzt die Regeln von EN 16931, XRechnung und ZUGFeRD selbst um. "
                          "Sie ergänzt die Prüfung mit dem offiziellen KoSIT-Validator, ersetzt sie aber nicht."),
           8.5, BrenvikCI::charcoal(), 0);
    s.h2(QStringLiteral("Übersicht"));
    const QTextCharFormat summe = zeichen(BrenvikCI::tahoma(9.5, true), BrenvikCI::navy());
    s.laeufe({{zaehlen(posten), summe}}, summe, absatz(0, 6, 1.15));
    QList<Zeile> zeilen;
    // Rows and sections are made from the same list in the same order, so the overview also serves
    // as a table of contents.
    for (const Posten& p : posten) zeilen << uebersichtZeile(p);
    s.tabelle(uebersichtSpalten(), zeilen);
    for (const Posten& p : posten) abschnitt(s, p);
    return std::move(s).fertig();
}

QString zaehlen(const QList<Posten>& posten) {
    const qint64 n = posten.size();
    qint64 g = 0;
    qint64 u = 0;
    for (const Posten& p : posten) {
        if (!p.ergebnis) continue;
        if (p.ergebnis->status == Status::gueltig) ++g;
        if (p.ergebnis->status == Status::ungueltig) ++u;
    }
    // The remainder takes in both files without a result and those whose check failed. Of 5 files
    // with 3 valid and 1 invalid, 1 remains: "5 Dateien: 3 gültig, 1 ungültig, 1 nicht geprüft".
    // If nothing remains, the last part is left out.
    const qint64 e = n - g - u;
    QStringList teile{zahl(g) + QStringLiteral(" gültig"), zahl(u) + QStringLiteral(" ungültig")};
    if (e > 0) teile << zahl(e) + QStringLiteral(" nicht geprüft");
    return zahl(n) + (n == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien")) + QStringLiteral(": ") +
           teile.join(QStringLiteral(", "));
}

// One file lends the report its own name, "r4.xml" giving "Prüfprotokoll r4.pdf". Any other number
// gives date and count, as in "Prüfprotokoll 2026-03-05 (5 Dateien).pdf", and an empty list would
// give "(0 Dateien)".
QString dateiname(const QList<Posten>& posten, const QDateTime& erstellt) {
    const QString vorne = QStringLiteral("Prüfprotokoll ");
    const QString hinten = QStringLiteral(".pdf");
    if (posten.size() != 1)
        return vorne + QLocale().toString(erstellt.toLocalTime(), u"yyyy-MM-dd") + QStringLiteral(" (") +
               zahl(posten.size()) + QStringLiteral(" Dateien)") + hinten;
    QString stamm = dateiName(posten.front().url);
    // ".xml" alone is a name, not an extension
    if (const qsizetype punkt = stamm.lastIndexOf(u'.'); punkt > 0) stamm.truncate(punkt);
    // file systems take 255 bytes a name; cut the stem where a character ends
    constexpr qsizetype hoechstens = 255;
    // Counted in UTF-8 bytes, not characters. The prefix takes 15 because "ü" needs two, and the
    // ending takes 4, so 236 remain for the stem.
    const qsizetype platz = hoechstens - vorne.toUtf8().size() - hinten.toUtf8().size();
    if (stamm.toUtf8().size() > platz) {
        QTextBoundaryFinder grenzen(QTextBoundaryFinder::Grapheme, stamm);
        qsizetype bis = 0;
        // Moves from one visible character to the next and keeps the last position that still
        // fits; toNextBoundary() returns -1 at the end. A stem of 120 "ü" has 240 bytes and is cut
        // to 118 of them, exactly 236. Cutting by bytes could split a character or separate an
        // accent from its letter.
        for (qsizetype g = grenzen.toNextBoundary(); g > 0; g = grenzen.toNextBoundary()) {
            if (QStringView(stamm).left(g).toUtf8().size() > platz) break;
            bis = g;
        }
        stamm.truncate(bis);
    }
    return vorne + stamm + hinten;
}

// Errors are always named, even 0, but warnings only if there are some: "0 Fehler", "2 Fehler, 1
// Warnung", "2 Fehler, 3 Warnungen". "Fehler" is the same in singular and plural, so only the
// warnings need two forms.
QString fehlerText(const Ergebnis& ergebnis) {
    const qint64 w = ergebnis.anzahlWarnungen();
    QString t = zahl(ergebnis.anzahlFehler()) + QStringLiteral(" Fehler");
    if (w == 1) t += QStringLiteral(", 1 Warnung");
    if (w > 1) t += QStringLiteral(", ") + zahl(w) + QStringLiteral(" Warnungen");
    return t;
}

// The one source for wording and colours of a verdict, used for the overview as well as for the
// stamps in the sections.
Lauf stempelLauf(Status status) {
    // The pair is text colour first, background second.
    const auto farben = [&]() -> std::pair<QColor, QColor> {
        switch (status) {
        case Status::gueltig: return {BrenvikCI::mint700(), BrenvikCI::mint50()};
        case Status::ungueltig: return {BrenvikCI::navy(), mitAlpha(BrenvikCI::gefahr(), 0.28)};
        case Status::fehler: return {BrenvikCI::navy(), mitAlpha(BrenvikCI::warnung(), 0.45)};
        }
        std::unreachable();
    }();
    // A thin space on each side widens the coloured background a little beyond the word.
    const QChar duenn(0x2009);
    return Lauf{.text = duenn + stempelWort(status) + duenn,
                .schrift = BrenvikCI::tahoma(8, true),
                .farbe = farben.first,
                .hintergrund = farben.second};
}

// Counts in steps of 1000, not 1024, and writes numbers the German way: 1234567 bytes become "1,2
// MB".
QString groesseText(qint64 bytes) {
    const QLocale de(QLocale::German, QLocale::Germany);
    if (bytes < 1000) return de.toString(bytes) + QStringLiteral(" Byte");
    // whole kilobytes, one decimal for megabytes, two above, as file sizes are usually shown
    constexpr std::array<std::pair<const char16_t*, int>, 5> stufen{
        {{u"KB", 0}, {u"MB", 1}, {u"GB", 2}, {u"TB", 2}, {u"PB", 2}}};
    double wert = static_cast<double>(bytes);
    for (std::size_t i = 0; i < stufen.size(); ++i) {
        // Divides before looking at the unit, so the first pass already holds kilobytes and the
        // index fits the table.
        wert /= 1000;
        const bool letzte = i + 1 == stufen.size();
        // The limit is 999.5 because kilobytes are rounded to whole numbers: 999499 bytes give
        // "999 KB", while 999500 would round to 1000 and so become "1,0 MB". The last unit takes
        // whatever is larger, so the loop always returns.
        if (letzte || wert < 999.5)
            return de.toString(wert, 'f', stufen[i].second) + u' ' + QString::fromUtf16(stufen[i].first);
    }
    std::unreachable();
}

}  // namespace morvelle::Pruefprotokoll
