// The report on A4 pages, checked from outside: poppler's pdfinfo, pdftotext and pdftoppm read
// what the painter wrote. Tests that need them skip when they are not installed.
#include "ui/pruefprotokoll_seiten.hpp"

#include "qt_druck_test.hpp"
#include "ui/brenvik_ci.hpp"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvelle::Pruefprotokoll {
namespace {

const Kopf kopf{.appVersion = QStringLiteral("1.2 (34)"),
                .programm = QStringLiteral("belvarn 0.10.1"),
                .erstellt = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};

Ergebnis ergebnis(Status s, int meldungen) {
    Ergebnis e;
    e.status = s;
    e.art = QStringLiteral("xml");
    e.profil = QStringLiteral("XRechnung 3.0");
    e.groesse = 12345;
    e.sha256 = QStringLiteral("ab12cd34");
    e.rechnung = Rechnungsdaten{.nummer = QStringLiteral("R-7"), .datum = QStringLiteral("2026-03-01"),
                                .verkaeufer = QStringLiteral("Muster AG")};
    Pruefung regeln{.werkzeug = QStringLiteral("regeln"), .titel = QStringLiteral("Geschäftsregeln"), .status = s,
                    .meldungen = {}};
    for (int i = 0; i < meldungen; ++i)
        regeln.meldungen << Meldung{.regel = QStringLiteral("BR-CO-%1").arg(i),
                                    .schwere = i % 3 == 0 ? Schwere::warning : Schwere::error,
                                    .text = QStringLiteral("Meldung %1 über eine Summe, die nicht stimmt.").arg(i),
                                    .pfad = QStringLiteral("BG-25[%1]/BT-131").arg(i)};
    e.pruefungen = {Pruefung{.werkzeug = QStringLiteral("aufbau"), .titel = QStringLiteral("Aufbau"),
                             .status = Status::gueltig, .meldungen = {}},
                    regeln};
    return e;
}

QList<Posten> kurz() {
    return {Posten{.url = QUrl::fromLocalFile(QStringLiteral("/daten/Rechnung 7.xml")),
                   .ergebnis = ergebnis(Status::gueltig, 0), .fehler = std::nullopt}};
}

QList<Posten> lang() {
    QList<Posten> p;
    for (int i = 0; i < 4; ++i)
        p << Posten{.url = QUrl::fromLocalFile(QStringLiteral("/daten/rechnung-%1.xml").arg(i)),
                    .ergebnis = ergebnis(Status::ungueltig, 25), .fehler = std::nullopt};
    return p;
}

QString artefakt(const QString& name) {
    QDir().mkpath(QStringLiteral(MORVELLE_ARTEFAKTE));
    return QStringLiteral(MORVELLE_ARTEFAKTE "/") + name;
}

bool schreiben(const QString& pfad, const QByteArray& daten) {
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(daten) == daten.size();
}

// the report of `posten` as PDF bytes in a file
bool pdfNach(const QList<Posten>& posten, const QString& pfad) {
    const auto doc = text(posten, kopf);
    const auto daten = pdf(*doc, kopf);
    EXPECT_TRUE(daten.has_value());
    EXPECT_TRUE(daten.value_or(QByteArray()).startsWith("%PDF-"));
    return daten.has_value() && schreiben(pfad, *daten);
}

// runs one of poppler's tools; absent when it is not installed or fails
std::optional<QString> poppler(const QString& werkzeug, const QStringList& argumente) {
    const QString programm = QStandardPaths::findExecutable(werkzeug);
    if (programm.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(programm, argumente);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << werkzeug.toStdString() << ": " << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool popplerDa() {
    for (const char* w : {"pdfinfo", "pdftotext", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(w)).isEmpty()) return false;
    return true;
}

int seiten(const QString& pdfDatei) {
    const auto info = poppler(QStringLiteral("pdfinfo"), {pdfDatei});
    if (!info) return -1;
    const auto treffer = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                            QRegularExpression::MultilineOption)
                             .match(*info);
    return treffer.hasMatch() ? treffer.captured(1).toInt() : -1;
}

// the text of one page, lines kept as laid out
QString seitenText(const QString& pdfDatei, int seite) {
    return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(seite),
                                                 QStringLiteral("-l"), QString::number(seite), pdfDatei,
                                                 QStringLiteral("-")})
        .value_or(QString());
}

QString einfach(QString text) { return text.simplified(); }

// the labels every page carries, for one page of n
void rahmenTexte(const QString& pdfDatei, int seite, int von) {
    SCOPED_TRACE(seite);
    const QString t = einfach(seitenText(pdfDatei, seite));
    EXPECT_TRUE(t.contains(QStringLiteral("Prüfprotokoll E-Rechnung · 05.03.2026"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("brenvik GmbH · brenvik Morvelle 1.2 (34) · Kostenlose Version – "
                                          "Prüfung ohne Gewähr")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Seite %1 von %2").arg(seite).arg(von))) << t.toStdString();
}

TEST(PruefprotokollSeiten, BorderTexts) {
    EXPECT_EQ(kopfRechts(kopf), QStringLiteral("Prüfprotokoll E-Rechnung · 05.03.2026"));
    EXPECT_EQ(fussLinks(kopf),
              QStringLiteral("brenvik GmbH · brenvik Morvelle 1.2 (34) · Kostenlose Version – Prüfung ohne Gewähr"));
    struct Case {
        int seite;
        int von;
        QString text;
    };
    const Case cases[] = {{1, 1, QStringLiteral("Seite 1 von 1")},
                          {12, 345, QStringLiteral("Seite 12 von 345")},
                          {2, 0, QStringLiteral("Seite 2")}};  // no count known
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Pruefprotokoll::seitenText(c.seite, c.von), c.text);
    }
}

TEST(PruefprotokollSeiten, ShortReportIsOneA4Page) {
    if (!popplerDa()) GTEST_SKIP() << "poppler-utils not installed";
    const QString datei = artefakt(QStringLiteral("pruefprotokoll-kurz.pdf"));
    ASSERT_TRUE(pdfNach(kurz(), datei));
    EXPECT_EQ(seiten(datei), 1);
    const QString info = poppler(QStringLiteral("pdfinfo"), {datei}).value_or(QString());
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Prüfprotokoll E-Rechnung"))) << info.toStdString();  // title
    rahmenTexte(datei, 1, 1);
    // the body is there too, and the header's date is the report's, not today's
    const QString t = einfach(seitenText(datei, 1));
    EXPECT_TRUE(t.contains(QStringLiteral("Erstellt am 05.03.2026, 14:07:09"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Rechnung 7.xml")));
    if (QDate::currentDate() != kopf.erstellt.date()) {
        EXPECT_FALSE(t.contains(QLocale(QLocale::German, QLocale::Germany).toString(QDate::currentDate(), u"dd.MM.yyyy")));
    }
}

TEST(PruefprotokollSeiten, LongReportNumbersEveryPageOfAll) {
    if (!popplerDa()) GTEST_SKIP() << "poppler-utils not installed";
    const QString datei = artefakt(QStringLiteral("pruefprotokoll-lang.pdf"));
    ASSERT_TRUE(pdfNach(lang(), datei));
    const int n = seiten(datei);
    ASSERT_GE(n, 3);
    for (int i = 1; i <= n; ++i) rahmenTexte(datei, i, n);
    // no line is lost between pages: every message appears once
    QString alles;
    for (int i = 1; i <= n; ++i) alles += seitenText(datei, i);
    EXPECT_EQ(alles.count(QStringLiteral("Meldung 24 über eine Summe")), 4);
    EXPECT_EQ(alles.count(QStringLiteral("BR-CO-0 ")) + alles.count(QStringLiteral("BR-CO-0\n")), 4);
}

// Page 1 at 144 dpi: two pixels a point. The logo's navy square spans 51 to 56.7 pt across and
// 37 to 42.7 pt down; the header rule lies at 56 pt, the footer rule at 793.89 pt.
TEST(PruefprotokollSeiten, LogoAndRulesSitWhereThePageSays) {
    if (!popplerDa()) GTEST_SKIP() << "poppler-utils not installed";
    const QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("p.pdf"));
    ASSERT_TRUE(pdfNach(lang(), datei));
    ASSERT_TRUE(poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), datei,
                                                     tmp.filePath(QStringLiteral("seite"))}));
    const QImage bild(tmp.filePath(QStringLiteral("seite.png")));
    ASSERT_FALSE(bild.isNull());
    // Qt's PDF writer gives A4 as whole points, 595 x 842
    EXPECT_EQ(bild.width(), 1190);
    EXPECT_EQ(bild.height(), 1684);
    ASSERT_TRUE(QFile::remove(artefakt(QStringLiteral("pruefprotokoll-lang-seite1.png"))) ||
                !QFile::exists(artefakt(QStringLiteral("pruefprotokoll-lang-seite1.png"))));
    EXPECT_TRUE(bild.save(artefakt(QStringLiteral("pruefprotokoll-lang-seite1.png"))));

    const auto nah = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };
    const QColor weiss(Qt::white);
    // navy inside the square, white left of it and above it
    EXPECT_TRUE(nah(bild.pixelColor(108, 80), BrenvikCI::navy())) << bild.pixelColor(108, 80).name().toStdString();
    EXPECT_TRUE(nah(bild.pixelColor(104, 77), BrenvikCI::navy()));
    EXPECT_TRUE(nah(bild.pixelColor(96, 80), weiss));
    EXPECT_TRUE(nah(bild.pixelColor(108, 68), weiss));
    // its charcoal neighbour at 57.5 to 63.2 pt across
    EXPECT_TRUE(nah(bild.pixelColor(121, 80), BrenvikCI::charcoal())) << bild.pixelColor(121, 80).name().toStdString();

    // a rule is a faint line, 1.2 px thick, from x 102 to 1088.6 px; nothing else on its rows
    const auto regel = [&](int mitte) {
        SCOPED_TRACE(mitte);
        const auto dunkelste = [&](int x) {
            int d = 255;
            for (int y = mitte - 2; y <= mitte + 2; ++y) d = std::min(d, bild.pixelColor(x, y).lightness());
            return d;
        };
        for (const int x : {110, 400, 700, 1080}) {
            SCOPED_TRACE(x);
            EXPECT_LT(dunkelste(x), 250);
            EXPECT_GT(dunkelste(x), 200);  // alabaster, not a dark line
            EXPECT_TRUE(nah(bild.pixelColor(x, mitte - 5), weiss));
            EXPECT_TRUE(nah(bild.pixelColor(x, mitte + 5), weiss));
        }
        EXPECT_TRUE(nah(bild.pixelColor(96, mitte), weiss));    // it starts at the left margin
        EXPECT_TRUE(nah(bild.pixelColor(1095, mitte), weiss));  // and ends at the right one
    };
    regel(112);
    regel(1588);
}

struct Wort {
    QString text;
    QRectF rahmen;  // points from the sheet's top-left corner
};

// the words of one page with their boxes, as poppler finds them
QList<Wort> woerter(const QString& pdfDatei, int seite) {
    const QString html = poppler(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(seite),
                                  QStringLiteral("-l"), QString::number(seite), pdfDatei, QStringLiteral("-")})
                             .value_or(QString());
    static const QRegularExpression wort(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Wort> alle;
    for (const auto& t : wort.globalMatch(html))
        alle << Wort{t.captured(5), QRectF(QPointF(t.captured(1).toDouble(), t.captured(2).toDouble()),
                                           QPointF(t.captured(3).toDouble(), t.captured(4).toDouble()))};
    return alle;
}

// The header's right edge and the page number's lie on the right margin (544.28 pt), the footer
// starts on the left one; each baseline (48 and 805.89 pt) cuts its words low, above their
// descenders. The body begins at the top margin.
TEST(PruefprotokollSeiten, BorderTextsSitOnTheirBaselines) {
    if (!popplerDa()) GTEST_SKIP() << "poppler-utils not installed";
    const QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("kurz.pdf"));
    ASSERT_TRUE(pdfNach(kurz(), datei));
    const QList<Wort> w = woerter(datei, 1);
    const auto finden = [&](const QString& text, bool letztes) {
        const Wort* gefunden = nullptr;
        for (const Wort& x : w)
            if (x.text == text && (letztes || gefunden == nullptr)) gefunden = &x;
        return gefunden != nullptr ? gefunden->rahmen : QRectF();
    };
    const auto aufGrundlinie = [](const QRectF& r, qreal y) {
        return r.top() < y && y < r.bottom() && r.bottom() - y < r.height() / 2;
    };
    const QRectF datum = finden(QStringLiteral("05.03.2026"), false);
    EXPECT_NEAR(datum.right(), 544.28, 0.3);
    EXPECT_TRUE(aufGrundlinie(datum, 48)) << datum.top() << " " << datum.bottom();
    const QRectF von = finden(QStringLiteral("1"), true);  // "Seite 1 von 1"
    EXPECT_NEAR(von.right(), 544.28, 0.3);
    EXPECT_TRUE(aufGrundlinie(von, 805.89)) << von.top() << " " << von.bottom();
    const QRectF firma = finden(QStringLiteral("GmbH"), true);
    EXPECT_TRUE(aufGrundlinie(firma, 805.89)) << firma.top() << " " << firma.bottom();
    const auto erstesAb = [&](qreal y) {
        const auto x = std::find_if(w.begin(), w.end(), [y](const Wort& v) { return v.rahmen.top() > y; });
        return x != w.end() ? *x : Wort{};
    };
    const Wort fuss = erstesAb(790);
    EXPECT_EQ(fuss.text, QStringLiteral("brenvik"));
    EXPECT_NEAR(fuss.rahmen.left(), 51, 0.5);
    EXPECT_TRUE(aufGrundlinie(fuss.rahmen, 805.89));
    // the body's first word, the caption's "brenvik" after the logo's word mark
    const Wort koerper = erstesAb(60);
    EXPECT_EQ(koerper.text, QStringLiteral("brenvik"));
    EXPECT_NEAR(koerper.rahmen.top(), 70, 0.5);
    EXPECT_NEAR(koerper.rahmen.left(), 51, 0.5);
}

TEST(PruefprotokollSeiten, PrinterInPdfModeGivesTheSamePages) {
    if (!popplerDa()) GTEST_SKIP() << "poppler-utils not installed";
    const QTemporaryDir tmp;
    const QString ausSpeicher = tmp.filePath(QStringLiteral("speicher.pdf"));
    ASSERT_TRUE(pdfNach(lang(), ausSpeicher));
    const auto doc = text(lang(), kopf);
    const int n = seiten(ausSpeicher);
    ASSERT_GE(n, 3);

    const QString gedruckt = tmp.filePath(QStringLiteral("gedruckt.pdf"));
    Druckauftrag auftrag = druckauftrag(*doc, kopf, gedruckt);
    EXPECT_EQ(auftrag.drucker->docName(), QStringLiteral("Prüfprotokoll E-Rechnung"));
    EXPECT_EQ(auftrag.drucker->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(auftrag.drucker->pageLayout().margins(QPageLayout::Point), QMarginsF(51, 70, 51, 62));
    ASSERT_TRUE(ausfuehren(auftrag));
    EXPECT_EQ(seiten(gedruckt), n);
    for (int i = 1; i <= n; ++i) rahmenTexte(gedruckt, i, n);

    // a range chosen in the print dialog keeps the numbers of the whole
    const QString teil = tmp.filePath(QStringLiteral("teil.pdf"));
    Druckauftrag teilAuftrag = druckauftrag(*doc, kopf, teil);
    teilAuftrag.drucker->setPrintRange(QPrinter::PageRange);
    teilAuftrag.drucker->setFromTo(2, 3);
    ASSERT_TRUE(ausfuehren(teilAuftrag));
    EXPECT_EQ(seiten(teil), 2);
    EXPECT_TRUE(einfach(seitenText(teil, 1)).contains(QStringLiteral("Seite 2 von %1").arg(n)));
    EXPECT_TRUE(einfach(seitenText(teil, 2)).contains(QStringLiteral("Seite 3 von %1").arg(n)));

    // a range past the end prints nothing at all
    const QString nichts = tmp.filePath(QStringLiteral("nichts.pdf"));
    Druckauftrag leer = druckauftrag(*doc, kopf, nichts);
    leer.drucker->setPrintRange(QPrinter::PageRange);
    leer.drucker->setFromTo(n + 1, n + 5);
    EXPECT_TRUE(ausfuehren(leer));
    EXPECT_FALSE(QFile::exists(nichts));
}

// made in memory: not even a temporary file appears
TEST(PruefprotokollSeiten, PdfNeedsNoTemporaryFile) {
    const QTemporaryDir tmp;
    const QByteArray frueher = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const auto doc = text(lang(), kopf);
    const auto daten = pdf(*doc, kopf);
    frueher.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", frueher);
    ASSERT_TRUE(daten.has_value());
    EXPECT_GT(daten->size(), 10000);
    EXPECT_TRUE(daten->trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(PruefprotokollSeiten, PdfThatCannotBeWrittenFails) {
    const QTemporaryDir tmp;
    const auto doc = text(kurz(), kopf);
    const Fehlschlag erwartet{QStringLiteral("Das PDF konnte nicht erzeugt werden.")};
    // a folder that is not there
    QFile nirgends(tmp.filePath(QStringLiteral("fehlt/p.pdf")));
    EXPECT_EQ(pdf(*doc, kopf, nirgends), std::unexpected(erwartet));
    // a device open for reading only
    QByteArray bytes("x");
    QBuffer lesen(&bytes);
    ASSERT_TRUE(lesen.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf(*doc, kopf, lesen), std::unexpected(erwartet));
    EXPECT_EQ(bytes, QByteArray("x"));
}

}  // namespace
}  // namespace morvelle::Pruefprotokoll
