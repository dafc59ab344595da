// Turns what the user opened or dropped into the list of files to check.
#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QUrl>

namespace morvelle::Dateisammlung {

// one call takes no more files than this
inline constexpr qsizetype hoechstens = 2000;

// the lower-case extensions a file inside a folder must have: "xml" and "pdf"
const QSet<QString>& endungen();

// The order of files within a folder: the locale's, case-insensitive, digit runs by value.
// The C locale has no numeric mode in Qt, so it gets German instead.
QCollator ordnung(const QLocale& system);

// Files named directly are taken as they are; folders are walked for XML and PDF files,
// skipping hidden items and neither taking nor following symbolic links, each folder's files
// sorted by `ordnung` of the system locale. Items that are not local files or do not exist are
// passed over. Every file once, by its absolute path with "." and ".." resolved, at its first
// place; at most `hoechstens`.
QList<QUrl> sammeln(const QList<QUrl>& urls);

}  // namespace morvelle::Dateisammlung
