/*
 * Draws the status, severity and busy symbols as vector paths and supplies the colours, fonts and
 * small label helpers used beside them. A symbol starts as one or two paths in a unit square;
 * `symbolZeichnen` maps these into the target rectangle and fills them. `statusBild` and
 * `schwereBild` choose the symbol, colour and words for a value, so painting and accessible names
 * draw on the same table. The widgets store only their value and size and build the paths anew on
 * each paint. The spinner also holds a step, which a timer advances between its show and hide
 * events.
 */
#include "ui/symbole.hpp"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QTimer>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace morvelle {

QColor farbe(Systemfarbe f) {
    // the light appearance of the platform's named colours, so screen and tests agree
    switch (f) {
    case Systemfarbe::gruen: return {52, 199, 89};
    case Systemfarbe::rot: return {255, 59, 48};
    case Systemfarbe::orange: return {255, 149, 0};
    case Systemfarbe::gelb: return {255, 204, 0};
    case Systemfarbe::blau: return {0, 122, 255};
    case Systemfarbe::weiss: return {255, 255, 255};
    // Black at alpha 128 of 255, about half opaque, so the background shows through and the result
    // depends on it.
    case Systemfarbe::sekundaer: return {0, 0, 0, 128};
    }
    // The switch has no default, so a new enumerator needs its own case: reaching this line is
    // undefined behaviour.
    std::unreachable();
}

// `HexArgb` puts the alpha first and keeps it: `sekundaer` gives "color: #80000000;". The shorter
// RGB form would turn it into solid black.
QString farbStil(Systemfarbe f) { return QStringLiteral("color: %1;").arg(farbe(f).name(QColor::HexArgb)); }

// Changes a copy of the widget's own palette, so its other roles stay as they were. Both text
// roles are set because widgets differ in which one they draw with: labels use `WindowText`, text
// and item views use `Text`.
void einfaerben(QWidget& w, Systemfarbe f) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, farbe(f));
    p.setColor(QPalette::Text, farbe(f));
    w.setPalette(p);
}

QFont schrift(Textstil stil, const QFont& basis) {
    // the platform's sizes for a 13 point body: 17, 13, 13, 12 and 10 points
    QFont f = basis;
    // `pointSizeF()` is -1 for a font whose size was set in pixels; 10 points then stand in, as a
    // negative factor would give an invalid size.
    const qreal body = basis.pointSizeF() > 0 ? basis.pointSizeF() : 10;
    // Works on `f` by reference. With a 13 point basis `caption` gives 10 points; with a 10 point
    // basis it gives about 7.7.
    const auto setzen = [&](qreal faktor, QFont::Weight gewicht) {
        f.setPointSizeF(body * faktor);
        f.setWeight(gewicht);
    };
    switch (stil) {
    case Textstil::titel2: setzen(17.0 / 13, QFont::Normal); break;
    case Textstil::headline: setzen(1, QFont::DemiBold); break;
    case Textstil::body: setzen(1, QFont::Normal); break;
    case Textstil::callout: setzen(12.0 / 13, QFont::Normal); break;
    case Textstil::caption: setzen(10.0 / 13, QFont::Normal); break;
    }
    return f;
}

// Takes only size and weight from `schrift`, which sets a point size even for a basis in pixels,
// so the value passed on here is positive.
QFont festSchrift(Textstil stil, const QFont& basis) {
    const QFont groesse = schrift(stil, basis);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(groesse.pointSizeF());
    f.setWeight(groesse.weight());
    return f;
}

QLabel* schlichtesLabel(const QString& inhalt, QWidget* eltern, bool waehlbar) {
    auto* l = new QLabel(inhalt, eltern);
    // The default, `AutoText`, guesses from the content whether it is rich text, so a message
    // containing tags could be rendered instead of shown.
    l->setTextFormat(Qt::PlainText);
    if (waehlbar) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The parent owns and deletes the line; with a null parent that falls to the caller.
QWidget* trennlinie(QWidget* eltern) {
    auto* linie = new QFrame(eltern);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    return linie;
}

namespace {

// The two layers of a symbol, in unit coordinates. `zeichen` stays empty where the mark is already
// merged into `form`; a second colour then has no effect.
struct Teile {
    QPainterPath form;
    QPainterPath zeichen;
};

// a stroke as an area, so that it can be cut out of a shape
QPainterPath strich(const QPainterPath& linie, qreal breite) {
    QPainterPathStroker s;
    s.setWidth(breite);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    // The raw stroke can overlap itself at joins and crossings; `simplified()` merges this into
    // plain outlines that later unions and subtractions can work with.
    return s.createStroke(linie).simplified();
}

QPainterPath kreuz(QPointF mitte, qreal halb, qreal breite) {
    QPainterPath linien;
    linien.moveTo(mitte.x() - halb, mitte.y() - halb);
    linien.lineTo(mitte.x() + halb, mitte.y() + halb);
    linien.moveTo(mitte.x() + halb, mitte.y() - halb);
    linien.lineTo(mitte.x() - halb, mitte.y() + halb);
    return strich(linien, breite);
}

// `radius` reaches to the corners and `drehung` is the angle of the first one in radians. The
// octagon passes pi / 8, half of its 45 degree step, which puts flat sides at the top, bottom,
// left and right.
QPainterPath vieleck(QPointF mitte, qreal radius, int ecken, qreal drehung) {
    QPainterPath p;
    for (int i = 0; i < ecken; ++i) {
        const qreal w = drehung + 2 * std::numbers::pi * i / ecken;
        const QPointF punkt(mitte.x() + radius * std::cos(w), mitte.y() + radius * std::sin(w));
        if (i == 0) p.moveTo(punkt);
        else p.lineTo(punkt);
    }
    p.closeSubpath();
    return p;
}

QPainterPath kreis(QPointF mitte, qreal radius) {
    QPainterPath p;
    p.addEllipse(mitte, radius, radius);
    return p;
}

// an exclamation mark or an "i": a bar and a dot, centred on `x`
QPainterPath balkenPunkt(qreal x, qreal balkenOben, qreal balkenUnten, qreal punktY, qreal breite) {
    QPainterPath linie;
    linie.moveTo(x, balkenOben);
    linie.lineTo(x, balkenUnten);
    QPainterPath p = strich(linie, breite);
    // The dot is a little wider than the bar: at a width of 0.09 its radius is 0.056 against the
    // bar's 0.045. `punktY` may lie below the bar, as for "!", or above it, as for "i".
    p.addEllipse(QPointF(x, punktY), breite * 0.62, breite * 0.62);
    return p.simplified();
}

QPainterPath dreieckLinie() {
    QPainterPath linie;
    linie.moveTo(0.5, 0.1);
    linie.lineTo(0.94, 0.87);
    linie.lineTo(0.06, 0.87);
    linie.closeSubpath();
    return linie;
}

// all shapes in a box of 1 x 1, scaled later
Teile teile(Symbol symbol) {
    const QPointF m(0.5, 0.5);
    switch (symbol) {
    case Symbol::siegelHaken: {
        // a badge with twelve soft bumps
        QPainterPath siegel;
        constexpr int schritte = 144;
        for (int i = 0; i < schritte; ++i) {
            const qreal w = 2 * std::numbers::pi * i / schritte;
            // The radius swings between 0.415 and 0.495, so the badge stays inside the unit box.
            // The 144 steps give each of the 12 bumps 12 points, enough for straight segments to
            // look round.
            const qreal r = 0.455 + 0.04 * std::cos(12 * w);
            const QPointF punkt(m.x() + r * std::cos(w), m.y() + r * std::sin(w));
            if (i == 0) siegel.moveTo(punkt);
            else siegel.lineTo(punkt);
        }
        siegel.closeSubpath();
        QPainterPath haken;
        haken.moveTo(0.32, 0.51);
        haken.lineTo(0.45, 0.64);
        haken.lineTo(0.69, 0.37);
        return {siegel, strich(haken, 0.09)};
    }
    case Symbol::achteckKreuz:
        return {vieleck(m, 0.49, 8, std::numbers::pi / 8), kreuz(m, 0.16, 0.09)};
    case Symbol::dreieckAusruf: {
        // The stroke of 0.1 reaches 0.05 beyond the line, so the top moves from 0.1 to 0.05 and
        // the base from 0.87 to 0.92. The union with the line's own area is needed because a
        // stroke alone is only a band with a hole.
        const QPainterPath linie = dreieckLinie();
        // rounded corners: the outline stroked wide and filled
        QPainterPath dreieck = strich(linie, 0.1).united(linie).simplified();
        return {dreieck, balkenPunkt(0.5, 0.38, 0.62, 0.77, 0.09)};
    }
    case Symbol::dreieckRahmen: {
        const QPainterPath rand = strich(dreieckLinie(), 0.07);
        // Outline and mark are one shape here, with no separate mark: cutting the mark out would
        // leave nothing of it inside an empty frame.
        return {rand.united(balkenPunkt(0.5, 0.4, 0.62, 0.75, 0.07)).simplified(), {}};
    }
    case Symbol::kreisKreuz: return {kreis(m, 0.48), kreuz(m, 0.15, 0.09)};
    case Symbol::kreisInfo: return {kreis(m, 0.48), balkenPunkt(0.5, 0.47, 0.74, 0.28, 0.1)};
    case Symbol::uhr: {
        // Radii 0.47 and 0.39 leave a ring 0.08 wide, the same as the stroke of the hands.
        QPainterPath ring = kreis(m, 0.47).subtracted(kreis(m, 0.39));
        QPainterPath zeiger;
        zeiger.moveTo(0.5, 0.24);
        zeiger.lineTo(0.5, 0.5);
        zeiger.lineTo(0.68, 0.6);
        return {ring.united(strich(zeiger, 0.08)).simplified(), {}};
    }
    case Symbol::dokumente: {
        // the front sheet whole, of the back one only what shows behind it
        QPainterPath vorn;
        vorn.addRoundedRect(QRectF(0.3, 0.28, 0.5, 0.62), 0.08, 0.08);
        QPainterPath hinten;
        hinten.addRoundedRect(QRectF(0.16, 0.1, 0.5, 0.62), 0.08, 0.08);
        const QPainterPath vornRand = strich(vorn, 0.07);
        // The front's area is removed as well as its rim; with the rim alone, the back sheet's
        // lines would show inside the front sheet.
        const QPainterPath hintenRand = strich(hinten, 0.07).subtracted(vorn.united(vornRand));
        return {vornRand.united(hintenRand).simplified(), {}};
    }
    }
    std::unreachable();
}

// the largest centred square in `rahmen`
QTransform einpassen(const QRectF& rahmen) {
    const qreal seite = std::min(rahmen.width(), rahmen.height());
    QTransform t;
    // Transforms added later apply to a point first, so it is scaled and then moved. In a frame of
    // 40 x 20 at the origin the side is 20 and the offset (10, 0); the point (0.5, 0.5) lands on
    // (20, 10), the centre.
    t.translate(rahmen.center().x() - seite / 2, rahmen.center().y() - seite / 2);
    t.scale(seite, seite);
    return t;
}

}  // namespace

void symbolZeichnen(QPainter& maler, const QRectF& rahmen, Symbol symbol, const QColor& form,
                    const std::optional<QColor>& zeichen) {
    const Teile t = teile(symbol);
    const QTransform abbildung = einpassen(rahmen);
    // The painter may belong to an item delegate that goes on drawing with it, so its state is put
    // back at the end.
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(Qt::NoPen);
    if (zeichen) {
        maler.fillPath(abbildung.map(t.form), form);
        maler.fillPath(abbildung.map(t.zeichen), *zeichen);
    } else {
        // The mark becomes a hole through which the background shows. An empty `zeichen` leaves
        // the shape whole.
        maler.fillPath(abbildung.map(t.form.subtracted(t.zeichen)), form);
    }
    maler.restore();
}

StatusBild statusBild(Status s) {
    switch (s) {
    case Status::gueltig:
        return {Symbol::siegelHaken, Systemfarbe::gruen, QStringLiteral("gültig"),
                QStringLiteral("Gültige E-Rechnung"), QStringLiteral("gültig")};
    case Status::ungueltig:
        return {Symbol::achteckKreuz, Systemfarbe::rot, QStringLiteral("ungültig"),
                QStringLiteral("Ungültige E-Rechnung"), QStringLiteral("ungültig")};
    case Status::fehler:
        return {Symbol::dreieckAusruf, Systemfarbe::orange, QStringLiteral("nicht möglich"),
                QStringLiteral("Prüfung nicht möglich"), QStringLiteral("nicht möglich")};
    }
    std::unreachable();
}

SchwereBild schwereBild(Schwere s) {
    switch (s) {
    case Schwere::fatal:
    // Both grades share symbol and colour; the word is still looked up from `s` itself.
    case Schwere::error: return {Symbol::kreisKreuz, Systemfarbe::rot, schwereWort(s)};
    case Schwere::warning: return {Symbol::dreieckAusruf, Systemfarbe::gelb, schwereWort(s)};
    case Schwere::information: return {Symbol::kreisInfo, Systemfarbe::blau, schwereWort(s)};
    }
    std::unreachable();
}

void statusZeichnen(QPainter& maler, const QRectF& rahmen, Status status) {
    const StatusBild bild = statusBild(status);
    symbolZeichnen(maler, rahmen, bild.symbol, farbe(bild.farbe), farbe(Systemfarbe::weiss));
}

QIcon statusIcon(Status status, int groesse) {
    // drawn at twice the size so it stays sharp on dense screens
    QPixmap bild(groesse * 2, groesse * 2);
    // A new pixmap's content is undefined, so it must be cleared before the symbol is drawn over
    // it.
    bild.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and copied into the icon.
        QPainter maler(&bild);
        statusZeichnen(maler, QRectF(0, 0, groesse * 2, groesse * 2), status);
    }
    // Set only after drawing, which therefore counts in real pixels. For `groesse` 16 the pixmap
    // has 32 x 32 pixels and now reports 16 x 16; set earlier, the painter would scale the 32 unit
    // rectangle up to 64 pixels.
    bild.setDevicePixelRatio(2);
    return QIcon(bild);
}

StatusSymbol::StatusSymbol(Status status, int groesse, QWidget* eltern)
    : QWidget(eltern), status_(status), groesse_(groesse) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(statusBild(status).gesprochen);
}

void StatusSymbol::setzeStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    // The accessible name is stored in the widget, not derived on demand, so it must change
    // together with `status_`.
    setAccessibleName(statusBild(status).gesprochen);
    update();
}

QSize StatusSymbol::sizeHint() const { return {groesse_, groesse_}; }

void StatusSymbol::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    statusZeichnen(maler, QRectF(rect()), status_);
}

SchwereSymbol::SchwereSymbol(Schwere schwere, QWidget* eltern) : QWidget(eltern), schwere_(schwere) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(schwereBild(schwere).wort);
}

QSize SchwereSymbol::sizeHint() const {
    // as high as the capitals and a little more, like a glyph of the text beside it
    const int seite = fontMetrics().ascent();
    return {seite, seite};
}

void SchwereSymbol::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    const SchwereBild bild = schwereBild(schwere_);
    // No mark colour is passed, so the mark is cut out, unlike in `statusZeichnen`, which paints
    // it white.
    symbolZeichnen(maler, QRectF(rect()), bild.symbol, farbe(bild.farbe));
}

SymbolBild::SymbolBild(Symbol symbol, const QColor& farbe, int groesse, QWidget* eltern)
    : QWidget(eltern), symbol_(symbol), farbe_(farbe), groesse_(groesse) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolBild::sizeHint() const { return {groesse_, groesse_}; }

void SymbolBild::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    symbolZeichnen(maler, QRectF(rect()), symbol_, farbe_);
}

namespace {
// Shared by the drawing and the timer's wrap-around: at 100 ms a step, one turn takes 0.8 seconds.
constexpr int speichen = 8;
}

QString drehradName() { return QStringLiteral("Wird geprüft"); }

void drehradZeichnen(QPainter& maler, const QRectF& rahmen, int schritt) {
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing);
    const qreal seite = std::min(rahmen.width(), rahmen.height());
    maler.translate(rahmen.center());
    QPen stift;
    stift.setCapStyle(Qt::RoundCap);
    // At least one unit wide, so small spinners keep visible spokes: a side of 16 gives 1.44, a
    // side of 10 would give only 0.9.
    stift.setWidthF(std::max(1.0, seite * 0.09));
    for (int i = 0; i < speichen; ++i) {
        // the spoke at the current step is darkest, the ones behind it fade
        const int abstand = ((schritt - i) % speichen + speichen) % speichen;
        // `abstand` runs from 0 to 7, so alpha falls from 160 to 48. The second modulo is needed
        // because a C++ remainder keeps its sign: step 2 and spoke 5 give -3, then 5, and alpha
        // 80. Negative or large steps work too.
        stift.setColor(QColor(0, 0, 0, 160 - 16 * abstand));
        maler.setPen(stift);
        maler.drawLine(QPointF(0, -seite * 0.22), QPointF(0, -seite * 0.44));
        // The rotations add up: every spoke is drawn pointing upwards in a system turned 45
        // degrees further clockwise.
        maler.rotate(360.0 / speichen);
    }
    maler.restore();
}

// The timer is a child of the widget and goes with it. It is only configured here; `showEvent`
// starts it.
Drehrad::Drehrad(int groesse, QWidget* eltern) : QWidget(eltern), groesse_(groesse), takt_(new QTimer(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(drehradName());
    takt_->setInterval(100);
    connect(takt_, &QTimer::timeout, this, [this] {
        schritt_ = (schritt_ + 1) % speichen;
        update();
    });
}

QSize Drehrad::sizeHint() const { return {groesse_, groesse_}; }

void Drehrad::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    drehradZeichnen(maler, QRectF(rect()), schritt_);
}

void Drehrad::showEvent(QShowEvent*) { takt_->start(); }
// Leaves `schritt_` alone, so the spinner resumes at the same position when shown again, and a
// hidden one causes no wake-ups.
void Drehrad::hideEvent(QHideEvent*) { takt_->stop(); }

}  // namespace morvelle
