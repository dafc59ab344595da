// The three user actions around the test report: show it, save it as PDF, print it. Each takes
// the selected entries, or all when nothing is selected; no entries, no action. A failed action
// ends in one warning and is not retried.
#pragma once

#include "core/app_zustand.hpp"
#include "ui/pruefprotokoll.hpp"
#include "ui/pruefprotokoll_seiten.hpp"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;
class QFileDialog;
class QPrinter;
class QTextDocument;
class QWidget;

namespace morvelle::Protokollaktion {

// What the actions ask of the desktop. `echteUmgebung` gives the real dialogs, opener and
// revealer; tests put in their own.
struct Umgebung {
    std::function<QDateTime()> jetzt;
    // the user's cache folder (XDG); empty when the system names none
    std::function<QString()> cacheWurzel;
    std::function<std::expected<QByteArray, Pruefprotokoll::Fehlschlag>(const QTextDocument&,
                                                                         const Pruefprotokoll::Kopf&)>
        rendern;
    // a PDF-only save dialog proposing `vorschlag`; the chosen path, or nothing when cancelled
    std::function<std::optional<QString>(const QString& vorschlag)> speichernDialog;
    // the print dialog for this printer; true when the user chose to print
    std::function<bool(QPrinter&)> druckDialog;
    // opens the file with the desktop's default application
    std::function<void(const QString& datei)> oeffnen;
    // shows the file in the desktop's file manager
    std::function<void(const QString& datei)> zeigen;
    // a modal warning with this text
    std::function<void(const QString& meldung)> warnen;
};
// dialogs and warnings modal over `eltern`
Umgebung echteUmgebung(QWidget* eltern = nullptr);
// the save dialog `echteUmgebung` runs: PDF only, in the user's documents, proposing `vorschlag`
std::unique_ptr<QFileDialog> speichernDialog(QWidget* eltern, const QString& vorschlag);

// the report PDF and the name it suggests
struct Datei {
    QByteArray daten;
    QString name;
};

// where shown reports go: the cache folder, the app's id, "Prüfprotokolle"
QString protokollOrdner(const QString& cacheWurzel);

// Reveals a file over D-Bus (org.freedesktop.FileManager1 ShowItems); when no file manager
// answers, `ordnerOeffnen` gets the file's folder.
void imDateimanagerZeigen(const QString& datei, const std::function<void(const QString& ordner)>& ordnerOeffnen);
// the same over a given bus
void imDateimanagerZeigen(const QString& datei, const std::function<void(const QString& ordner)>& ordnerOeffnen,
                          const QDBusConnection& bus);

// the report of the chosen entries; nothing without entries or when rendering failed (warned)
std::optional<Datei> erzeugen(const AppZustand& zustand, const Umgebung& umgebung = echteUmgebung());
// writes the PDF below the cache folder, replacing one of the same name, and opens it
void anzeigen(const AppZustand& zustand, const Umgebung& umgebung = echteUmgebung());
// saves the PDF where the user chooses and reveals it
void sichern(const AppZustand& zustand, const Umgebung& umgebung = echteUmgebung());
// prints the report through the print dialog
void drucken(const AppZustand& zustand, const Umgebung& umgebung = echteUmgebung());

}  // namespace morvelle::Protokollaktion
