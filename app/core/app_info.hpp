// The app's own version text, shown in report headers and in the licence window.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace morvelle::AppInfo {

// from the build's short version and build number (MORVELLE_VERSION and MORVELLE_BUILD in CMake)
QString version();

// "<short> (<build>)", the short version alone without a build number, "Entwicklung" for the
// short version when there is none
QString version(const std::optional<QString>& kurzVersion, const std::optional<QString>& buildNummer);

// The app's id, one constant: the desktop file is named after it, and so is the app's folder in
// the user's cache folder.
QString kennung();

// The disclaimer of the free version: the badge, the report and the licence window say it alike.
QString kostenlosHinweis();

// Folders searched for a kind of file shipped with the app, in order: the install's
// share/morvelle/<unterordner> next to the program's folder, then the source tree's copy
// `quelle` recorded at build time.
QStringList beigabenOrdner(const QString& unterordner, const QString& quelle);

}  // namespace morvelle::AppInfo
