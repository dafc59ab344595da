/*
 * Puts a finished check result into words and counts: the copied text, the stored values, the
 * totals and the short invoice line. Everything is worked out from the fields on each call and
 * nothing is written back, so the results follow later changes to the fields. The report takes its
 * headline from the overall status, then goes through the groups in list order and sorts each
 * group's messages on a copy. Optional fields are judged by presence, so an empty string still
 * leaves its label or punctuation in the text.
 */
#include "core/ergebnis.hpp"

#include <QHashFunctions>

#include <algorithm>
#include <utility>

namespace morvelle {

namespace {

QString statusTitel(Status s) {
    switch (s) {
    case Status::gueltig: return QStringLiteral("Gültige E-Rechnung");
    case Status::ungueltig: return QStringLiteral("Ungültige E-Rechnung");
    case Status::fehler: return QStringLiteral("Prüfung nicht möglich");
    }
    // With no default branch, a compiler can warn when a new enumerator lacks a case. Getting here
    // is undefined behaviour, so the argument must be one of the declared values; the other
    // switches work the same way.
    std::unreachable();
}

QString statusWort(Status s) {
    switch (s) {
    case Status::gueltig: return QStringLiteral("gültig");
    case Status::ungueltig: return QStringLiteral("ungültig");
    case Status::fehler: return QStringLiteral("nicht möglich");
    }
    std::unreachable();
}

// Adds up, over all groups, the messages whose severity satisfies `zaehlt`. No groups, or groups
// without messages, give 0.
template <class Zaehlt>
qint64 zaehlen(const QList<Pruefung>& pruefungen, Zaehlt zaehlt) {
    qint64 anzahl = 0;
    for (const Pruefung& p : pruefungen)
        anzahl += std::ranges::count_if(p.meldungen, [&](const Meldung& m) { return zaehlt(m.schwere); });
    return anzahl;
}

}  // namespace

QString schwereWort(Schwere s) {
    switch (s) {
    case Schwere::fatal: return QStringLiteral("Schwerer Fehler");
    case Schwere::error: return QStringLiteral("Fehler");
    case Schwere::warning: return QStringLiteral("Warnung");
    case Schwere::information: return QStringLiteral("Hinweis");
    }
    std::unreachable();
}

// The views point at string literals, which live as long as the program, so a caller may keep
// them.
QStringView rohwert(Status s) {
    switch (s) {
    case Status::gueltig: return u"valid";
    case Status::ungueltig: return u"invalid";
    case Status::fehler: return u"fehler";
    }
    std::unreachable();
}

QStringView rohwert(Schwere s) {
    switch (s) {
    case Schwere::fatal: return u"fatal";
    case Schwere::error: return u"error";
    case Schwere::warning: return u"warning";
    case Schwere::information: return u"information";
    }
    std::unreachable();
}

size_t qHash(const Meldung& m, size_t seed) noexcept {
    // an absent field hashes apart from a present empty one, as they compare apart
    return qHashMulti(seed, m.regel.has_value(), m.regel.value_or(QString()), std::to_underlying(m.schwere), m.text,
                      m.pfad.has_value(), m.pfad.value_or(QString()));
}

QList<Meldung> Pruefung::meldungenSortiert() const {
    QList<Meldung> sortiert = meldungen;
    // Compares the enum values, fatal = 0 up to information = 3, so the declaration order of
    // Schwere decides the result.
    std::ranges::stable_sort(sortiert, {}, &Meldung::schwere);
    return sortiert;
}

std::optional<QString> Rechnungsdaten::zusammenfassung() const {
    QStringList teile;
    // presence counts, not content: an empty number still gives "Nr. "
    if (nummer) teile << QStringLiteral("Nr. ") + *nummer;
    if (datum) teile << QStringLiteral("vom ") + *datum;
    if (verkaeufer) teile << *verkaeufer;
    if (teile.isEmpty()) return std::nullopt;
    // An empty part still gets its separating space: number "1" with an empty seller gives "Nr. 1
    // ".
    return teile.join(u' ');
}

QString Ergebnis::bericht() const {
    QStringList zeilen;
    zeilen << statusTitel(status) + QStringLiteral(": ") + datei.value_or(QString());
    if (profil) zeilen << QStringLiteral("Profil: ") + *profil;
    if (fehler) zeilen << *fehler;
    for (const Pruefung& p : pruefungen) {
        // An empty entry becomes the blank line ahead of each group, the first one included.
        zeilen << QString();
        zeilen << p.titel + QStringLiteral(": ") + statusWort(p.status);
        for (const Meldung& m : p.meldungenSortiert()) {
            QString zeile = QStringLiteral("- [") + schwereWort(m.schwere) + QStringLiteral("] ");
            // An empty but present rule still adds ": ", giving "- [Fehler] : leer".
            if (m.regel) zeile += *m.regel + QStringLiteral(": ");
            zeile += m.text;
            if (m.pfad) zeile += QStringLiteral(" (") + *m.pfad + u')';
            zeilen << zeile;
        }
    }
    return zeilen.join(u'\n');
}

qint64 Ergebnis::anzahlFehler() const {
    return zaehlen(pruefungen, [](Schwere s) { return s == Schwere::fatal || s == Schwere::error; });
}

qint64 Ergebnis::anzahlWarnungen() const {
    return zaehlen(pruefungen, [](Schwere s) { return s == Schwere::warning; });
}

std::optional<QString> Ergebnis::geprueftesProfil() const {
    // Falls through to the result's own profile both when there is no basis and when the basis
    // names no profile.
    if (grundlage && grundlage->profil) return grundlage->profil;
    return profil;
}

}  // namespace morvelle
