/*
 * Draws the app's symbols as vector lines, so no image files are needed. Every shape is laid out
 * in a square from 0 to 1, and bild scales the painter to the wanted size before zeichnen runs.
 * icon collects the finished pictures for several sizes and for the normal and disabled look.
 */
#include "shell/symbole.hpp"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace morvelle::symbole {

namespace {

// a page with a folded corner inside the unit square
QPainterPath blatt(qreal links, qreal oben, qreal breite, qreal hoehe) {
    // The cut corner takes 30 percent of the width: a page 0.6 wide loses 0.18 on both edges.
    const qreal ecke = breite * 0.3;
    QPainterPath p;
    p.moveTo(links, oben);
    p.lineTo(links + breite - ecke, oben);
    p.lineTo(links + breite, oben + ecke);
    p.lineTo(links + breite, oben + hoehe);
    p.lineTo(links, oben + hoehe);
    p.closeSubpath();
    return p;
}

void zeichnen(QPainter& m, Zeichen zeichen, const QColor& farbe) {
    // The width is scaled along with the shape: 0.08 gives about 1.3 pixels at size 16.
    QPen stift(farbe, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m.setPen(stift);
    m.setBrush(Qt::NoBrush);
    switch (zeichen) {
    case plus:
        m.drawLine(QPointF(0.5, 0.15), QPointF(0.5, 0.85));
        m.drawLine(QPointF(0.15, 0.5), QPointF(0.85, 0.5));
        break;
    case neuLaden: {
        const QRectF kreis(0.18, 0.18, 0.64, 0.64);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. From 100
        // degrees over 290 it ends at 30, leaving a gap of 70.
        m.drawArc(kreis, 100 * 16, 290 * 16);
        // the arrow head at the arc's open end, pointing clockwise
        QPainterPath spitze;
        spitze.moveTo(0.44, 0.06);
        spitze.lineTo(0.62, 0.18);
        spitze.lineTo(0.44, 0.30);
        m.drawPath(spitze);
        break;
    }
    case dokument:
        m.drawPath(blatt(0.2, 0.1, 0.6, 0.8));
        for (const qreal y : {0.45, 0.6, 0.75}) m.drawLine(QPointF(0.32, y), QPointF(0.68, y));
        break;
    case dokumentLupe:
        stift.setWidthF(0.045);
        m.setPen(stift);
        m.drawPath(blatt(0.14, 0.06, 0.58, 0.8));
        for (const qreal y : {0.36, 0.48}) m.drawLine(QPointF(0.24, y), QPointF(0.5, y));
        m.drawEllipse(QRectF(0.46, 0.52, 0.28, 0.28));
        stift.setWidthF(0.07);
        m.setPen(stift);
        // Starts just outside the lens, whose rim lies near (0.70, 0.76) in this direction.
        m.drawLine(QPointF(0.71, 0.77), QPointF(0.88, 0.94));
        break;
    }
}

QPixmap leer(int groesse, qreal pixelverhaeltnis) {
    // Size 16 at a ratio of 2 has 32 real pixels a side but is still painted as 16.
    QPixmap p(QSize(groesse, groesse) * pixelverhaeltnis);
    p.setDevicePixelRatio(pixelverhaeltnis);
    p.fill(Qt::transparent);
    return p;
}

}  // namespace

QPixmap bild(Zeichen zeichen, int groesse, const QColor& farbe, qreal pixelverhaeltnis) {
    QPixmap p = leer(groesse, pixelverhaeltnis);
    QPainter m(&p);
    m.setRenderHint(QPainter::Antialiasing);
    m.scale(groesse, groesse);
    zeichnen(m, zeichen, farbe);
    return p;
}

QIcon icon(Zeichen zeichen) {
    // The colours are read once, so an icon made earlier keeps its colours when the palette
    // changes.
    const QPalette palette = QApplication::palette();
    const qreal verhaeltnis = qApp ? qApp->devicePixelRatio() : 1.0;
    QIcon i;
    for (const int groesse : {16, 22, 32}) {
        i.addPixmap(bild(zeichen, groesse, palette.color(QPalette::Active, QPalette::ButtonText), verhaeltnis),
                    QIcon::Normal);
        i.addPixmap(bild(zeichen, groesse, palette.color(QPalette::Disabled, QPalette::ButtonText), verhaeltnis),
                    QIcon::Disabled);
    }
    return i;
}

}  // namespace morvelle::symbole
