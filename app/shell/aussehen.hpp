// The platform's text styles as the shell's widgets use them: sizes
// relative to the application font, so they follow the desktop's setting.
#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPalette;

namespace morvelle::aussehen {

enum class Textstil { caption, callout, title2 };
using enum Textstil;

// QFont weights (QFont::Medium, QFont::DemiBold, ...)
QFont schrift(Textstil stil, QFont::Weight gewicht = QFont::Normal);
// the label in the style and the secondary colour
void nebensaechlich(QLabel& label, Textstil stil);

}  // namespace morvelle::aussehen
