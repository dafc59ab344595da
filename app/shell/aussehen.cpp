/*
 * Scales the application font to a text style and weight, and sets that font with the secondary
 * colour on a label.
 */
#include "shell/aussehen.hpp"

#include "ui/symbole.hpp"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace morvelle::aussehen {

QFont schrift(Textstil stil, QFont::Weight gewicht) {
    QFont f = QApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, so 10 points stand in; title2 then gives
    // about 13.1.
    const qreal basis = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    // the ratios of the macOS styles to their body size of 13 points
    switch (stil) {
    case caption: f.setPointSizeF(basis * 10.0 / 13.0); break;
    case callout: f.setPointSizeF(basis * 12.0 / 13.0); break;
    case title2: f.setPointSizeF(basis * 17.0 / 13.0); break;
    }
    f.setWeight(gewicht);
    return f;
}

void nebensaechlich(QLabel& label, Textstil stil) {
    label.setFont(schrift(stil));
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, farbe(Systemfarbe::sekundaer));
    label.setPalette(p);
}

}  // namespace morvelle::aussehen
