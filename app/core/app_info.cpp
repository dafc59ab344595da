/*
 * Turns two optional compile-time values into the version text, holds the fixed id and notice
 * texts, and lists the folders to search for shipped files. The parameterless version() only maps
 * the macros to optionals, so the formatting can be called with either value absent.
 */
#include "core/app_info.hpp"

#include <QCoreApplication>
#include <QDir>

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
    // A build number is kept even without a short version: nullopt and "42" give "Entwicklung
    // (42)".
    return kurz + QStringLiteral(" (") + *buildNummer + u')';
}

QString kennung() { return QStringLiteral("de.brenvik.Morvelle"); }

QString kostenlosHinweis() { return QStringLiteral("Kostenlose Version – Prüfung ohne Gewähr"); }

QStringList beigabenOrdner(const QString& unterordner, const QString& quelle) {
    QStringList ordner;
    // absent before a QCoreApplication exists
    if (QCoreApplication::instance() != nullptr)
        ordner << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/morvelle/") + unterordner);
    // Neither path is checked for existence, so the caller gets one or two candidates.
    ordner << quelle;
    return ordner;
}

}  // namespace morvelle::AppInfo
