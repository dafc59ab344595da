// The house style of the printed test report: colours, the Nunito and Tahoma fonts with their
// fallbacks, font registration and the logo.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

class QPainter;

namespace morvelle::BrenvikCI {

const QColor& navy();
const QColor& charcoal();
const QColor& silver();
const QColor& aquamarin();
const QColor& mint700();
const QColor& mint50();
const QColor& parchment();
const QColor& alabaster();
const QColor& lavender();
const QColor& gefahr();
const QColor& warnung();

struct Farbe {
    QStringView name;
    const QColor& (*farbe)();
};
// all eleven, in the order above
std::span<const Farbe> farben();

// Where the font functions look. The app's default registers the shipped Nunito and asks the
// font database; tests switch registration off or name the installed families themselves.
struct Schriftsuche {
    bool anmelden = true;
    std::optional<QStringList> familien;  // installed families; absent: the font database decides
};

// Folders searched for the shipped Nunito, in order: the install's share/morvelle/Fonts next to
// the program's folder, then the source tree's copy recorded at build time.
QStringList schriftordner();
// Makes Nunito available to the process unless it already is: registers every font file of the
// first folder of `schriftordner` that exists. Failures are silent; the fonts fall back.
void schriftenAnmelden();

// Nunito has no variable weight axis here, so a weight takes the nearest shipped instance
// (500, 600, 700, 800); without Nunito the general system font with bold from 700 and
// demibold from 600.
QFont nunito(qreal groesse, int gewicht, const Schriftsuche& suche = {});
// Tahoma, else Verdana, else the general system font; bold when `fett`.
QFont tahoma(qreal groesse, bool fett, const Schriftsuche& suche = {});
// "Menlo-Regular" and "Menlo-Bold" by name, else the system's fixed font.
QFont menlo(qreal groesse, bool fett, const Schriftsuche& suche = {});

// Draws the logo with its visual bottom-left corner at `bei`, `hoehe` high. `gespiegelt` is true
// for a y-down painter (QPainter's own), false when the caller turned y upwards. Leaves the
// painter's brush and pen changed.
void logoZeichnen(QPainter& maler, QPointF bei, qreal hoehe, bool gespiegelt);

}  // namespace morvelle::BrenvikCI
