// The app's own version text, shown in report headers and in the licence window.
#pragma once

#include <QString>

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

}  // namespace morvelle::AppInfo
