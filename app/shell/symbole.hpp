// The shell's own icons, drawn so they look the same with or without an icon theme.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace morvelle::symbole {

// the toolbar's and the drop area's; the status shapes are the result views'
enum class Zeichen { plus, neuLaden, dokument, dokumentLupe };
using enum Zeichen;

// `groesse` device-independent pixels square, for the screen's pixel ratio
QPixmap bild(Zeichen zeichen, int groesse, const QColor& farbe, qreal pixelverhaeltnis = 1.0);
// in the palette's button text colour, with a dimmed form for disabled actions
QIcon icon(Zeichen zeichen);

}  // namespace morvelle::symbole
