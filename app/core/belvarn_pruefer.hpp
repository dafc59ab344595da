// The app's side of the checker: finding the belvarn program and running it per file.
#pragma once

#include "core/ergebnis.hpp"

#include <QFuture>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <expected>
#include <optional>

namespace morvelle {

// The located checker. A plain value: every call starts a child process of its own, so copies
// may run side by side from any thread that has an event loop.
struct BelvarnPruefer {
    // no checker program was found
    struct Fehlt {
        friend bool operator==(const Fehlt&, const Fehlt&) = default;
    };
    // a run that gave no answer to show; `meldung` is the user text
    struct Abbruch {
        QString meldung;
        friend bool operator==(const Abbruch&, const Abbruch&) = default;
    };
    // what a file held: SHA-256 as 64 lower-case hex digits, and its size in bytes
    struct Fingerabdruck {
        QString sha256;
        qint64 groesse = 0;
        friend bool operator==(const Fingerabdruck&, const Fingerabdruck&) = default;
    };

    static constexpr std::chrono::milliseconds regelFrist = std::chrono::seconds(120);

    QString programm;  // absolute path of the executable
    // a run still going after this is killed with everything it started
    std::chrono::milliseconds frist = regelFrist;

    // Tries belvarn in `appOrdner` (the build puts the app beside it), then MORVELLE_BELVARN made
    // absolute against the current directory, then ~/.local/bin/belvarn with HOME taken from
    // `umgebung`. Only a regular file (or a link to one) the user may execute counts.
    static std::expected<BelvarnPruefer, Fehlt> finden(const QString& appOrdner, const QProcessEnvironment& umgebung);
    // the same for this program's folder and environment
    static std::expected<BelvarnPruefer, Fehlt> finden();

    // `belvarn --version`, trimmed
    QFuture<std::expected<QString, Abbruch>> version() const;
    // `belvarn validate --format json` on the file's absolute path. A run without a report
    // still gives a result (status fehler); only a run that could not start, was killed at
    // `frist` or whose file changed meanwhile fails.
    QFuture<std::expected<Ergebnis, Abbruch>> pruefen(const QString& datei,
                                                      const std::optional<QString>& programmVersion) const;

    // "pdf" when the first four bytes are "%PDF", "xml" in every other case
    static QString art(const QString& datei);
    // read whole in pieces; absent when the file cannot be opened or read to its end
    static std::optional<Fingerabdruck> pruefsumme(const QString& datei);
    // Both read regular files (or links to one) only: a pipe or device is "xml" without digest.

    friend bool operator==(const BelvarnPruefer&, const BelvarnPruefer&) = default;
};

QString beschreibung(const BelvarnPruefer::Fehlt&);
QString beschreibung(const BelvarnPruefer::Abbruch&);

}  // namespace morvelle
