// The test report on paper: the document cut into A4 pages, each framed by the house border
// (logo, header line, two rules, footer, page number), printed through QPrinter or rendered
// into a PDF in memory. One painter serves both.
#pragma once

#include "ui/pruefprotokoll.hpp"

#include <QByteArray>
#include <QPrinter>
#include <QString>
#include <QTextDocument>

#include <expected>
#include <memory>
#include <optional>

class QIODevice;
class QPagedPaintDevice;

namespace morvelle::Pruefprotokoll {

// the sheet (A4 portrait) and the report's margins, in points
namespace seite {
inline constexpr qreal breite = 595.28;
inline constexpr qreal hoehe = 841.89;
inline constexpr qreal oben = 70;
inline constexpr qreal unten = 62;
inline constexpr qreal links = 51;
inline constexpr qreal rechts = 51;
inline constexpr qreal textbreite = breite - links - rechts;
}  // namespace seite

// why `pdf` gave no bytes; an alert shows `meldung`
struct Fehlschlag {
    QString meldung;
    friend bool operator==(const Fehlschlag&, const Fehlschlag&) = default;
};

// "Prüfprotokoll E-Rechnung · 05.03.2026", the date of `erstellt`
QString kopfRechts(const Kopf& kopf);
// the maker, "brenvik Morvelle" with the app's version, the notice
QString fussLinks(const Kopf& kopf);
// "Seite 2 von 3"; "Seite 2" when the count is unknown (below 1)
QString seitenText(int seite, int von);

// Gives the device the sheet and margins, lays the document out on it and paints its pages, each
// with the border. A printer paints only the range its dialog chose, numbered within the whole.
// False when the device cannot be painted on.
bool seitenMalen(QPagedPaintDevice& geraet, const QTextDocument& text, const Kopf& kopf);

// A print job that has not run: its own copy of the report and a printer set to A4, the margins
// and the job title "Prüfprotokoll E-Rechnung". With `ziel` the printer writes a PDF file there.
struct Druckauftrag {
    std::unique_ptr<QPrinter> drucker;
    std::unique_ptr<QTextDocument> text;
    Kopf kopf;
};
Druckauftrag druckauftrag(const QTextDocument& text, const Kopf& kopf,
                          const std::optional<QString>& ziel = std::nullopt);
// paints the job onto its printer; false when the printer cannot be painted on
bool ausfuehren(Druckauftrag& auftrag);

// The report as PDF bytes, made in memory: no file is written.
std::expected<QByteArray, Fehlschlag> pdf(const QTextDocument& text, const Kopf& kopf);
// the same into any device opened or openable for writing; `pdf` is this over a buffer
std::expected<void, Fehlschlag> pdf(const QTextDocument& text, const Kopf& kopf, QIODevice& ziel);

}  // namespace morvelle::Pruefprotokoll
