// The test report: the printable record of the checks of one or more files, built as one rich
// text document in the house style.
#pragma once

#include "core/app_zustand.hpp"
#include "core/ergebnis.hpp"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QTextDocument;

namespace morvelle::Pruefprotokoll {

// one file of a report: exactly one of `ergebnis` and `fehler` is set by `posten`
struct Posten {
    QUrl url;
    std::optional<Ergebnis> ergebnis;
    std::optional<QString> fehler;  // why there is no result
};

// filled by the caller of `text`
struct Kopf {
    QString appVersion;
    std::optional<QString> programm;  // the checker's version, when it is ready
    QDateTime erstellt;
};

// one styled run of a table cell
struct Lauf {
    QString text;
    QFont schrift;
    QColor farbe;
    std::optional<QColor> hintergrund;
};

// the report names its maker as one fixed text of the build: name with legal form and seat
QString hersteller();
// the maker's name with legal form alone, as the page footer names it
QString firma();

// one item per entry, in list order
QList<Posten> posten(const QList<AppZustand::Eintrag>& aus);
// the whole report; the document is the caller's
std::unique_ptr<QTextDocument> text(const QList<Posten>& posten, const Kopf& kopf);
// "2 Dateien: 1 gültig, 0 ungültig, 1 nicht geprüft"
QString zaehlen(const QList<Posten>& posten);
// The suggested PDF file name. One file's name is shortened in its stem, at a character
// boundary, so that it stays within the 255 bytes file systems allow.
QString dateiname(const QList<Posten>& posten, const QDateTime& erstellt);

// the parts `text` is made of, open for tests
QString fehlerText(const Ergebnis& ergebnis);
Lauf stempelLauf(Status status);
// "Größe": decimal units, 1 KB = 1000 bytes
QString groesseText(qint64 bytes);

}  // namespace morvelle::Pruefprotokoll
