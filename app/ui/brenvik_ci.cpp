/*
 * Supplies colours, fonts and a logo drawn with plain painter calls. Each font function builds the
 * wanted font first, asks gefunden whether that family is really there and otherwise falls back to
 * a system font of the same size. nunito can register the shipped files before it asks, so its
 * callers need no setup. logoZeichnen uses these colours and nunito for its lettering.
 */
#include "ui/brenvik_ci.hpp"

#include "core/app_info.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <array>
#include <cmath>
#include <cstdlib>

namespace morvelle::BrenvikCI {

// built on first use, never changed
#define BRENVIK_FARBE(name, r, g, b)         \
    const QColor& name() {                   \
        static const QColor farbe(r, g, b);  \
        return farbe;                        \
    }
// The function-local static lives until the program ends, so callers may keep the returned
// reference, and farben can list the functions without creating a single colour.
BRENVIK_FARBE(navy, 25, 35, 58)
BRENVIK_FARBE(charcoal, 85, 85, 85)
BRENVIK_FARBE(silver, 170, 170, 170)
BRENVIK_FARBE(aquamarin, 13, 148, 136)
BRENVIK_FARBE(mint700, 15, 118, 110)
BRENVIK_FARBE(mint50, 230, 255, 250)
BRENVIK_FARBE(parchment, 249, 245, 242)
BRENVIK_FARBE(alabaster, 232, 228, 224)
BRENVIK_FARBE(lavender, 138, 136, 152)
BRENVIK_FARBE(gefahr, 244, 113, 116)
BRENVIK_FARBE(warnung, 224, 197, 134)
#undef BRENVIK_FARBE

std::span<const Farbe> farben() {
    // static, because the span handed out only points at this array.
    static constexpr std::array<Farbe, 11> alle{{
        {u"navy", navy},
        {u"charcoal", charcoal},
        {u"silver", silver},
        {u"aquamarin", aquamarin},
        {u"mint700", mint700},
        {u"mint50", mint50},
        {u"parchment", parchment},
        {u"alabaster", alabaster},
        {u"lavender", lavender},
        {u"gefahr", gefahr},
        {u"warnung", warnung},
    }};
    return alle;
}

namespace {

const QString nunitoFamilie = QStringLiteral("Nunito");

// A family counts as found only when the font system really gives it: fontconfig answers every
// request with some substitute.
bool gefunden(const QFont& schrift, const Schriftsuche& suche) {
    // The first requested family decides. A given list answers without the font database, and an
    // empty list means nothing is installed, which is different from an absent one.
    const QString gewuenscht = schrift.families().value(0, schrift.family());
    if (suche.familien) return suche.familien->contains(gewuenscht);
    return QFontInfo(schrift).family() == gewuenscht;
}

QFont familie(const QString& name, qreal groesse, QFont::Weight gewicht) {
    QFont f(name);
    f.setPointSizeF(groesse);
    f.setWeight(gewicht);
    return f;
}

QFont systemschrift(QFontDatabase::SystemFont art, qreal groesse, QFont::Weight gewicht) {
    QFont f = QFontDatabase::systemFont(art);
    f.setPointSizeF(groesse);
    f.setWeight(gewicht);
    return f;
}

// the shipped static instances stand in for the variable weight axis
QFont::Weight naechsteInstanz(int gewicht) {
    // Ascending order matters for ties: for 750 both 700 and 800 are 50 away, and the later 800
    // wins. Weights outside the range land at an end, such as 400 on 500.
    constexpr std::array<QFont::Weight, 4> instanzen{QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold};
    QFont::Weight beste = instanzen.front();
    for (const QFont::Weight w : instanzen)
        if (std::abs(w - gewicht) <= std::abs(beste - gewicht)) beste = w;  // a tie takes the heavier
    return beste;
}

}  // namespace

QStringList schriftordner() {
    // the build always records the source tree's copy
    return AppInfo::beigabenOrdner(QStringLiteral("Fonts"), QStringLiteral(MORVELLE_SCHRIFTEN_QUELLE));
}

void schriftenAnmelden() {
    // Asks with a default search, so the font database decides. Nothing remembers an earlier
    // attempt: while Nunito is missing, each call goes through the folders again.
    if (gefunden(familie(nunitoFamilie, 10, QFont::Bold), {})) return;
    for (const QString& pfad : schriftordner()) {
        const QDir ordner(pfad);
        if (!ordner.exists()) continue;
        for (const QString& datei : ordner.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
            QFontDatabase::addApplicationFont(ordner.filePath(datei));
        return;  // later folders are not tried
    }
}

QFont nunito(qreal groesse, int gewicht, const Schriftsuche& suche) {
    if (suche.anmelden) schriftenAnmelden();
    QFont f = familie(nunitoFamilie, groesse, naechsteInstanz(gewicht));
    if (gefunden(f, suche)) return f;
    // The fallback goes by the requested weight, not by the instance: 650 asks for Nunito Bold but
    // gets a demibold system font.
    const QFont::Weight ersatz = gewicht >= 700 ? QFont::Bold : gewicht >= 600 ? QFont::DemiBold : QFont::Normal;
    return systemschrift(QFontDatabase::GeneralFont, groesse, ersatz);
}

QFont tahoma(qreal groesse, bool fett, const Schriftsuche& suche) {
    const QFont::Weight gewicht = fett ? QFont::Bold : QFont::Normal;
    for (const QString& name : {QStringLiteral("Tahoma"), QStringLiteral("Verdana")}) {
        QFont f = familie(name, groesse, gewicht);
        if (gefunden(f, suche)) return f;
    }
    return systemschrift(QFontDatabase::GeneralFont, groesse, gewicht);
}

QFont menlo(qreal groesse, bool fett, const Schriftsuche& suche) {
    const QFont::Weight gewicht = fett ? QFont::Bold : QFont::Normal;
    QFont f = familie(QStringLiteral("Menlo"), groesse, gewicht);
    if (gefunden(f, suche)) return f;
    return systemschrift(QFontDatabase::FixedFont, groesse, gewicht);
}

void logoZeichnen(QPainter& maler, QPointF bei, qreal hoehe, bool gespiegelt) {
    // The logo is 32 units high: two squares of 14 and a gap of 4. At a height of 64 one unit is
    // 2.
    const qreal u = hoehe * 0.03125;
    const qreal x0 = bei.x();
    const qreal oben = gespiegelt ? bei.y() - hoehe : bei.y() + hoehe;
    // "below the top" points down the page in either coordinate system
    const qreal runter = gespiegelt ? 1 : -1;
    const auto quadrat = [&](const QColor& farbe, qreal links, qreal abstandOben) {
        const qreal kante = oben + runter * abstandOben;
        // QRectF wants the smaller y. With y pointing down that is the visual top edge, with y
        // pointing up it is the bottom edge, 14 units lower.
        const qreal y = gespiegelt ? kante : kante - 14 * u;
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe);
        maler.drawRoundedRect(QRectF(links, y, 14 * u, 14 * u), 2 * u, 2 * u);
    };
    quadrat(navy(), x0, 0);
    quadrat(charcoal(), x0 + 16 * u, 0);
    quadrat(silver(), x0, 18 * u);
    quadrat(aquamarin(), x0 + 16 * u, 18 * u);

    const QPointF grundlinie(x0 + 38 * u, oben + runter * 23 * u);
    // 22u in the painter's own units, whatever the device's resolution
    QFont wortmarke = nunito(22 * u, 700);
    // Point sizes depend on the device: for u = 2 at 96 dpi, 44 units become 33 points.
    if (maler.device() != nullptr) wortmarke.setPointSizeF(22 * u * 72 / maler.device()->logicalDpiY());
    maler.setFont(wortmarke);
    maler.setPen(navy());
    if (gespiegelt) {
        maler.drawText(grundlinie, QStringLiteral("brenvik"));
        return;
    }
    // text drawn under a y-up transform would come out upside down
    maler.save();
    // Moving to the baseline first makes the flip turn around it, so the text stays in place. Pen,
    // brush and font were set before save() and outlast restore().
    maler.translate(grundlinie);
    maler.scale(1, -1);
    maler.drawText(QPointF(0, 0), QStringLiteral("brenvik"));
    maler.restore();
}

}  // namespace morvelle::BrenvikCI
