#include "core/dateisammlung.hpp"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace morvelle::Dateisammlung {

namespace {

// absolute, with "." and ".." resolved; links stay as they are
QString standardPfad(const QString& pfad) { return QDir::cleanPath(QDir::current().absoluteFilePath(pfad)); }

// A folder's XML and PDF files, in the order of the walk. Without QDir::Hidden and QDir::AllDirs
// the walk neither lists hidden items nor enters hidden folders; without FollowSymlinks it does
// not enter linked folders, and NoSymLinks keeps linked files out.
QStringList durchlaufen(const QString& ordner) {
    QStringList gefunden;
    QDirIterator gang(ordner, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (gang.hasNext()) {
        gang.next();
        const QFileInfo info = gang.fileInfo();
        if (!endungen().contains(info.suffix().toLower())) continue;
        // a regular file only: no link, no device, pipe or socket
        if (info.isSymLink() || !info.isFile()) continue;
        gefunden << info.filePath();
    }
    return gefunden;
}

}  // namespace

const QSet<QString>& endungen() {
    static const QSet<QString> e{QStringLiteral("xml"), QStringLiteral("pdf")};
    return e;
}

QCollator ordnung(const QLocale& system) {
    QCollator c(system.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : system);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

QList<QUrl> sammeln(const QList<QUrl>& urls) {
    QList<QUrl> dateien;
    // Linux names are bytes: two spellings of "ä" are two files
    QSet<QString> genommen;
    const auto nehmen = [&](const QString& pfad) {
        if (dateien.size() >= hoechstens) return;
        if (genommen.contains(pfad)) return;
        genommen.insert(pfad);
        dateien.push_back(QUrl::fromLocalFile(pfad));
    };
    const QCollator sortierung = ordnung(QLocale::system());

    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString pfad = standardPfad(url.toLocalFile());
        const QFileInfo info(pfad);
        if (!info.exists()) continue;
        if (!info.isDir()) {
            nehmen(pfad);
            continue;
        }
        QStringList gefunden = durchlaufen(pfad);
        std::ranges::stable_sort(gefunden, [&](const QString& a, const QString& b) { return sortierung.compare(a, b) < 0; });
        for (const QString& datei : gefunden) nehmen(datei);
    }
    return dateien;
}

}  // namespace morvelle::Dateisammlung
