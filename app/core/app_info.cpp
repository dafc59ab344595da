#include "core/app_info.hpp"

namespace morvelle::AppInfo {

QString version() {
    // CMake defines each only when it is set and not empty
#ifdef MORVELLE_KURZVERSION
    const std::optional<QString> kurz = QStringLiteral(MORVELLE_KURZVERSION);
#else
    const std::optional<QString> kurz;
#endif
#ifdef MORVELLE_BUILDNUMMER
    const std::optional<QString> build = QStringLiteral(MORVELLE_BUILDNUMMER);
#else
    const std::optional<QString> build;
#endif
    return version(kurz, build);
}

QString version(const std::optional<QString>& kurzVersion, const std::optional<QString>& buildNummer) {
    const QString kurz = kurzVersion.value_or(QStringLiteral("Entwicklung"));
    if (!buildNummer) return kurz;
    return kurz + QStringLiteral(" (") + *buildNummer + u')';
}

QString kennung() { return QStringLiteral("de.brenvik.Morvelle"); }

}  // namespace morvelle::AppInfo
