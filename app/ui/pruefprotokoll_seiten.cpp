#include "ui/pruefprotokoll_seiten.hpp"

#include "core/app_info.hpp"
#include "ui/brenvik_ci.hpp"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace morvelle::Pruefprotokoll {

namespace {

const QString titel = QStringLiteral("Prüfprotokoll E-Rechnung");

// the app with its version, as the footer and the PDF's creator name it
QString ersteller(const Kopf& kopf) { return QStringLiteral("brenvik Morvelle ") + kopf.appVersion; }

Fehlschlag fehlschlag() { return Fehlschlag{QStringLiteral("Das PDF konnte nicht erzeugt werden.")}; }

// The painter's origin is the sheet's corner: the border lies outside the margins.
QPageLayout a4() {
    QPageLayout l(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                  QMarginsF(seite::links, seite::oben, seite::rechts, seite::unten), QPageLayout::Point);
    l.setMode(QPageLayout::FullPageMode);
    return l;
}

void einrichten(QPagedPaintDevice& geraet) {
    if (auto* drucker = dynamic_cast<QPrinter*>(&geraet)) drucker->setFullPage(true);
    geraet.setPageLayout(a4());
}

// Positions are given in points from the sheet's top-left corner; the device counts pixels.
struct Massstab {
    qreal x;
    qreal y;
    QPointF punkt(qreal px, qreal py) const { return {px * x, py * y}; }
};

// one line of text with its baseline at `y`; right-aligned at `x` when `rechtsbuendig`
void zeile(QPainter& maler, const QPaintDevice& geraet, const Massstab& m, const QString& text, const QFont& schrift,
           const QColor& farbe, qreal x, qreal y, bool rechtsbuendig) {
    QPointF p = m.punkt(x, y);
    if (rechtsbuendig) p.rx() -= QFontMetricsF(schrift, &geraet).horizontalAdvance(text);
    maler.setFont(schrift);
    maler.setPen(farbe);
    maler.drawText(p, text);
}

void linie(QPainter& maler, const Massstab& m, qreal y) {
    QPen stift(BrenvikCI::alabaster(), 0.6 * m.y);
    stift.setCapStyle(Qt::FlatCap);
    maler.setPen(stift);
    maler.drawLine(m.punkt(seite::links, y), m.punkt(seite::breite - seite::rechts, y));
}

void rand(QPainter& maler, const QPaintDevice& geraet, const Massstab& m, const Kopf& kopf, int nummer, int von) {
    using namespace seite;
    maler.save();
    BrenvikCI::logoZeichnen(maler, m.punkt(links, oben - 20), 13 * m.y, true);
    zeile(maler, geraet, m, kopfRechts(kopf), BrenvikCI::nunito(8, 600), BrenvikCI::charcoal(), breite - rechts,
          oben - 22, true);
    linie(maler, m, oben - 14);
    linie(maler, m, hoehe - unten + 14);
    const QFont fuss = BrenvikCI::nunito(7.5, 500);
    zeile(maler, geraet, m, fussLinks(kopf), fuss, BrenvikCI::lavender(), links, hoehe - unten + 26, false);
    zeile(maler, geraet, m, seitenText(nummer, von), fuss, BrenvikCI::lavender(), breite - rechts, hoehe - unten + 26,
          true);
    maler.restore();
}

// Lays `doc` out on the device and paints it; `doc` is changed, so callers hand in their own copy.
bool malen(QPagedPaintDevice& geraet, QTextDocument& doc, const Kopf& kopf) {
    einrichten(geraet);
    const Massstab m{geraet.logicalDpiX() / 72.0, geraet.logicalDpiY() / 72.0};

    // Laid out on the device itself, so fonts take its resolution; the document's own pages are
    // the content area, and it moves lines and table rows that do not fit onto the next.
    doc.documentLayout()->setPaintDevice(&geraet);
    doc.setDocumentMargin(0);
    const QSizeF inhalt(seite::textbreite * m.x, (seite::hoehe - seite::oben - seite::unten) * m.y);
    doc.setPageSize(inhalt);
    const int anzahl = doc.pageCount();

    int erste = 1;
    int letzte = anzahl;
    if (const auto* drucker = dynamic_cast<const QPrinter*>(&geraet);
        drucker != nullptr && drucker->printRange() == QPrinter::PageRange && drucker->fromPage() > 0) {
        erste = std::max(drucker->fromPage(), 1);
        letzte = std::min(drucker->toPage() > 0 ? drucker->toPage() : anzahl, anzahl);
    }
    if (erste > letzte) return true;  // a chosen range beyond the end prints nothing

    QPainter maler;
    if (!maler.begin(&geraet)) return false;
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setRenderHint(QPainter::TextAntialiasing);
    for (int nummer = erste; nummer <= letzte; ++nummer) {
        if (nummer > erste && !geraet.newPage()) return false;
        const qreal oben = (nummer - 1) * inhalt.height();
        maler.save();
        maler.translate(m.punkt(seite::links, seite::oben) - QPointF(0, oben));
        QAbstractTextDocumentLayout::PaintContext kontext;
        // sideways the page may take what a wide cell spills; downwards only this page
        kontext.clip = QRectF(-seite::links * m.x, oben, seite::breite * m.x, inhalt.height());
        maler.setClipRect(kontext.clip);
        doc.documentLayout()->draw(&maler, kontext);
        maler.restore();
        rand(maler, geraet, m, kopf, nummer, anzahl);
    }
    return maler.end();
}

}  // namespace

QString kopfRechts(const Kopf& kopf) {
    return titel + QStringLiteral(" · ") +
           QLocale(QLocale::German, QLocale::Germany).toString(kopf.erstellt.toLocalTime(), u"dd.MM.yyyy");
}

QString fussLinks(const Kopf& kopf) {
    return firma() + QStringLiteral(" · ") + ersteller(kopf) +
           QStringLiteral(" · ") + AppInfo::kostenlosHinweis();
}

QString seitenText(int seite, int von) {
    QString t = QStringLiteral("Seite ") + QString::number(seite);
    if (von >= 1) t += QStringLiteral(" von ") + QString::number(von);
    return t;
}

bool seitenMalen(QPagedPaintDevice& geraet, const QTextDocument& text, const Kopf& kopf) {
    const std::unique_ptr<QTextDocument> doc(text.clone());
    return malen(geraet, *doc, kopf);
}

Druckauftrag druckauftrag(const QTextDocument& text, const Kopf& kopf, const std::optional<QString>& ziel) {
    auto drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
    drucker->setDocName(titel);
    drucker->setCreator(ersteller(kopf));
    if (ziel) {
        drucker->setOutputFormat(QPrinter::PdfFormat);
        drucker->setOutputFileName(*ziel);
    }
    einrichten(*drucker);
    return Druckauftrag{.drucker = std::move(drucker), .text = std::unique_ptr<QTextDocument>(text.clone()), .kopf = kopf};
}

// the job's copy is its own: laid out in place, not copied once more
bool ausfuehren(Druckauftrag& auftrag) { return malen(*auftrag.drucker, *auftrag.text, auftrag.kopf); }

std::expected<void, Fehlschlag> pdf(const QTextDocument& text, const Kopf& kopf, QIODevice& ziel) {
    if (!ziel.isOpen() && !ziel.open(QIODevice::WriteOnly)) return std::unexpected(fehlschlag());
    if (!ziel.isWritable()) return std::unexpected(fehlschlag());
    QPdfWriter schreiber(&ziel);
    schreiber.setTitle(titel);
    schreiber.setCreator(ersteller(kopf));
    if (!seitenMalen(schreiber, text, kopf)) return std::unexpected(fehlschlag());
    return {};
}

std::expected<QByteArray, Fehlschlag> pdf(const QTextDocument& text, const Kopf& kopf) {
    QByteArray daten;
    QBuffer puffer(&daten);
    const auto geschrieben = pdf(text, kopf, puffer);
    puffer.close();
    if (!geschrieben) return std::unexpected(geschrieben.error());
    if (daten.isEmpty()) return std::unexpected(fehlschlag());
    return daten;
}

}  // namespace morvelle::Pruefprotokoll
