/*
 * Turns the entries of the app state into a report and shows, saves or prints it. Showing and
 * saving both go through `erzeugen`, which renders the PDF bytes and picks a name, and then
 * through `schreiben`; printing builds the text itself and runs a print job on the printer the
 * dialog has set up. The clock, dialogs, openers and warnings are reached through the functions in
 * `Umgebung`. A cancelled dialog ends an action silently, a reported failure ends it after a
 * warning.
 */
#include "ui/protokollaktion.hpp"

#include "core/app_info.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <variant>

namespace morvelle::Protokollaktion {

namespace {

// the selected entries in list order, else all
QList<Pruefprotokoll::Posten> postenAus(const AppZustand& zustand) {
    return Pruefprotokoll::posten(zustand.auswahl().isEmpty() ? zustand.eintraege() : zustand.ausgewaehlt());
}

// Reads the clock once, so whatever is built from one header carries the same time. The program
// version is set only while the state holds `Bereit`; in other states it stays empty.
Pruefprotokoll::Kopf kopfAus(const AppZustand& zustand, const Umgebung& umgebung) {
    std::optional<QString> programm;
    if (const auto* bereit = std::get_if<zustand::Bereit>(&zustand.programm())) programm = bereit->version;
    return {.appVersion = AppInfo::version(), .programm = programm, .erstellt = umgebung.jetzt()};
}

// all or nothing: a failed write leaves neither a partial file nor its temporary
bool schreiben(const QString& pfad, const QByteArray& daten) {
    // QSaveFile writes to a temporary file and moves it over the target on commit, so an existing
    // file of that name stays intact until the new one is complete.
    QSaveFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly)) return false;
    if (datei.write(daten) != daten.size()) {
        datei.cancelWriting();
        return false;
    }
    // The commit can fail even after a full write, so its result decides whether the file counts
    // as written.
    return datei.commit();
}

QString inAnfuehrung(const QString& text) { return QStringLiteral("„") + text + QStringLiteral("“"); }

QString ordnerFehler(const QString& ordner) {
    return QStringLiteral("Der Ordner ") + inAnfuehrung(QDir::toNativeSeparators(ordner)) +
           QStringLiteral(" konnte nicht angelegt werden.");
}

QString schreibFehler(const QString& pfad) {
    return QStringLiteral("Die Datei ") + inAnfuehrung(QDir::toNativeSeparators(pfad)) +
           QStringLiteral(" konnte nicht geschrieben werden.");
}

}  // namespace

// The lambdas keep `eltern` as a plain pointer, so the result must not be used after that widget
// is gone. Null gives dialogs without a parent.
Umgebung echteUmgebung(QWidget* eltern) {
    return {
        .jetzt = [] { return QDateTime::currentDateTime(); },
        .cacheWurzel = [] { return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation); },
        .rendern = [](const QTextDocument& text,
                      const Pruefprotokoll::Kopf& kopf) { return Pruefprotokoll::pdf(text, kopf); },
        .speichernDialog =
            [eltern](const QString& vorschlag) -> std::optional<QString> {
            const auto dialog = speichernDialog(eltern, vorschlag);
            if (dialog->exec() != QDialog::Accepted) return std::nullopt;
            const QStringList gewaehlt = dialog->selectedFiles();
            // Accepting without a usable path counts as cancelling, so an empty path never reaches
            // `schreiben`.
            if (gewaehlt.isEmpty() || gewaehlt.front().isEmpty()) return std::nullopt;
            return gewaehlt.front();
        },
        .druckDialog =
            [eltern](QPrinter& drucker) {
                // The dialog writes the user's choices into the printer it is given, the same one
                // the print job later uses.
                QPrintDialog dialog(&drucker, eltern);
                dialog.setWindowTitle(QStringLiteral("Prüfprotokoll drucken"));
                return dialog.exec() == QDialog::Accepted;
            },
        .oeffnen = [](const QString& datei) { QDesktopServices::openUrl(QUrl::fromLocalFile(datei)); },
        .zeigen =
            [](const QString& datei) {
                imDateimanagerZeigen(datei, [](const QString& ordner) {
                    QDesktopServices::openUrl(QUrl::fromLocalFile(ordner));
                });
            },
        .warnen = [eltern](const QString& meldung) {
            QMessageBox::warning(eltern, QStringLiteral("brenvik Morvelle"), meldung);
        },
    };
}

std::unique_ptr<QFileDialog> speichernDialog(QWidget* eltern, const QString& vorschlag) {
    auto dialog = std::make_unique<QFileDialog>(eltern, QStringLiteral("Prüfprotokoll sichern"));
    // In save mode the dialog asks before an existing file is chosen, which matters because
    // `schreiben` replaces the target without asking.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF-Dokument (*.pdf)"));
    // a name typed without an extension still ends in .pdf
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(vorschlag);
    return dialog;
}

QString protokollOrdner(const QString& cacheWurzel) {
    // The generic cache folder is shared by all programs, hence the app's id in between:
    // "/home/u/.cache" and an id "x" give "/home/u/.cache/x/Prüfprotokolle".
    return QDir(cacheWurzel).filePath(AppInfo::kennung() + QStringLiteral("/Prüfprotokolle"));
}

void imDateimanagerZeigen(const QString& datei, const std::function<void(const QString&)>& ordnerOeffnen) {
    imDateimanagerZeigen(datei, ordnerOeffnen, QDBusConnection::sessionBus());
}

void imDateimanagerZeigen(const QString& datei, const std::function<void(const QString&)>& ordnerOeffnen,
                          const QDBusConnection& bus) {
    const QString ordner = QFileInfo(datei).absolutePath();
    // Without a session bus there will be no reply to wait for, so the folder opens at once. With
    // a bus, the same fallback runs later, from the reply handler.
    if (!bus.isConnected()) {
        ordnerOeffnen(ordner);
        return;
    }
    QDBusMessage anfrage = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // file managers expect URIs fully percent-encoded
    anfrage << QStringList{QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(datei).absoluteFilePath()).toEncoded())}
            << QString();
    // the file manager may first have to start; the user interface does not wait for it
    auto* waechter = new QDBusPendingCallWatcher(bus.asyncCall(anfrage));
    // The reply arrives after this function has returned, so the handler holds its own copies of
    // the folder and the callback. A timeout also counts as an error and opens the folder. The
    // watcher has no parent and must delete itself, deferred because it is still emitting its
    // signal. All of this needs a running event loop.
    QObject::connect(waechter, &QDBusPendingCallWatcher::finished, waechter, [waechter, ordner, ordnerOeffnen] {
        if (waechter->isError()) ordnerOeffnen(ordner);
        waechter->deleteLater();
    });
}

// Callers need not tell the two empty results apart: no entries is silent, and a rendering failure
// has already been warned about here, so they just return.
std::optional<Datei> erzeugen(const AppZustand& zustand, const Umgebung& umgebung) {
    const QList<Pruefprotokoll::Posten> posten = postenAus(zustand);
    if (posten.isEmpty()) return std::nullopt;
    const Pruefprotokoll::Kopf kopf = kopfAus(zustand, umgebung);
    const auto text = Pruefprotokoll::text(posten, kopf);
    auto daten = umgebung.rendern(*text, kopf);
    if (!daten) {
        umgebung.warnen(daten.error().meldung);
        return std::nullopt;
    }
    // The name uses the header's time instead of a fresh one, so the file name and the report
    // cannot disagree.
    return Datei{.daten = std::move(*daten), .name = Pruefprotokoll::dateiname(posten, kopf.erstellt)};
}

void anzeigen(const AppZustand& zustand, const Umgebung& umgebung) {
    const auto datei = erzeugen(zustand, umgebung);
    if (!datei) return;
    QString wurzel = umgebung.cacheWurzel();
    // a system without a cache folder still gets its report shown; a relative folder would
    // land wherever the app was started
    if (!QDir::isAbsolutePath(wurzel)) wurzel = QDir::tempPath();
    const QString ordner = protokollOrdner(wurzel);
    // Checks the root again because it may have been replaced by the temporary folder. `mkpath`
    // creates missing parents and also succeeds when the folder already exists.
    if (!QDir::isAbsolutePath(wurzel) || !QDir().mkpath(ordner)) {
        umgebung.warnen(ordnerFehler(ordner));
        return;
    }
    const QString pfad = QDir(ordner).filePath(datei->name);
    if (!schreiben(pfad, datei->daten)) {
        umgebung.warnen(schreibFehler(pfad));
        return;
    }
    // Reached only after the commit, so the viewer never gets a half-written file.
    umgebung.oeffnen(pfad);
}

void sichern(const AppZustand& zustand, const Umgebung& umgebung) {
    // Collected here only to skip the dialog when there is nothing to save and to propose a name.
    // `erzeugen` collects again afterwards, so the report follows the state as it is once the
    // dialog has closed.
    const QList<Pruefprotokoll::Posten> posten = postenAus(zustand);
    if (posten.isEmpty()) return;
    const std::optional<QString> ziel = umgebung.speichernDialog(Pruefprotokoll::dateiname(posten, umgebung.jetzt()));
    if (!ziel) return;
    // made after the dialog: the report carries the later time, the chosen name stays
    const auto datei = erzeugen(zustand, umgebung);
    if (!datei) return;
    if (!schreiben(*ziel, datei->daten)) {
        umgebung.warnen(schreibFehler(*ziel));
        return;
    }
    umgebung.zeigen(*ziel);
}

void drucken(const AppZustand& zustand, const Umgebung& umgebung) {
    const QList<Pruefprotokoll::Posten> posten = postenAus(zustand);
    if (posten.isEmpty()) return;
    // The header is made before the print dialog, so the report carries the time the action
    // started, however long the dialog stays open. Saving does the opposite.
    const Pruefprotokoll::Kopf kopf = kopfAus(zustand, umgebung);
    const auto text = Pruefprotokoll::text(posten, kopf);
    // The job has to exist before the dialog, because the dialog works on the job's own printer.
    Pruefprotokoll::Druckauftrag auftrag = Pruefprotokoll::druckauftrag(*text, kopf);
    if (!umgebung.druckDialog(*auftrag.drucker)) return;
    if (!Pruefprotokoll::ausfuehren(auftrag))
        umgebung.warnen(QStringLiteral("Das Prüfprotokoll konnte nicht gedruckt werden."));
}

}  // namespace morvelle::Protokollaktion
