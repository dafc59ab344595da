// The outcome of checking one invoice file, as the app keeps, shows, copies and prints it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace morvelle {

// verdict of a whole result and of one check group; the order is the case index
enum class Status : std::uint8_t { gueltig, ungueltig, fehler };

// severity of one message; the order is the sort order, most severe first
enum class Schwere : std::uint8_t { fatal, error, warning, information };

// the stored text values ("valid", "invalid", "fehler"; "fatal" ... "information")
QStringView rohwert(Status);
QStringView rohwert(Schwere);
// the German word of the copied text and the printed report ("Schwerer Fehler" ... "Hinweis")
QString schwereWort(Schwere);

struct Meldung {
    std::optional<QString> regel;
    Schwere schwere = Schwere::error;
    QString text;                  // complete: expected/found values and hints already appended
    std::optional<QString> pfad;   // where in the invoice, as reported

    friend bool operator==(const Meldung&, const Meldung&) = default;
};
// the result views tell message rows apart by the whole value
size_t qHash(const Meldung&, size_t seed = 0) noexcept;

struct Pruefung {
    QString werkzeug;  // "aufbau", "regeln" or "pflicht": also the group's identity in lists
    QString titel;
    Status status = Status::gueltig;
    QList<Meldung> meldungen;  // in report order

    // by severity; equal severities keep their order
    QList<Meldung> meldungenSortiert() const;

    friend bool operator==(const Pruefung&, const Pruefung&) = default;
};

struct Pruefgrundlage {
    std::optional<QString> profil;     // applied
    std::optional<QString> erklaert;   // declared in BT-24
    std::optional<QString> ausgabe;    // edition of EN 16931
    std::optional<qint64> regelnGeprueft;
    QStringList regelstaende;          // "authority repository version", one per rule-set artefact
    std::optional<QString> programm;   // the checker's version text

    friend bool operator==(const Pruefgrundlage&, const Pruefgrundlage&) = default;
};

struct Rechnungsdaten {
    std::optional<QString> nummer;
    std::optional<QString> datum;
    std::optional<QString> verkaeufer;

    // "Nr. <nummer> vom <datum> <verkaeufer>" from the parts present; absent when none is
    std::optional<QString> zusammenfassung() const;

    friend bool operator==(const Rechnungsdaten&, const Rechnungsdaten&) = default;
};

struct Ergebnis {
    QString typ = QStringLiteral("ergebnis");
    std::optional<QString> id;
    std::optional<QString> datei;   // last path component only
    std::optional<QString> art;     // "pdf" or "xml"
    Status status = Status::fehler;
    std::optional<QString> profil;  // declared, else applied
    qint64 dauerMs = 0;
    QList<Pruefung> pruefungen;     // "aufbau", "regeln", then "pflicht"; empty without a report
    std::optional<QString> fehler;  // present exactly when status is fehler; may span lines
    std::optional<Pruefgrundlage> grundlage;
    std::optional<Rechnungsdaten> rechnung;
    std::optional<QDateTime> zeitpunkt;
    std::optional<QString> sha256;
    std::optional<qint64> groesse;

    // the plain text put on the clipboard: lines joined by "\n", none after the last
    QString bericht() const;
    // fatal and error messages over all groups
    qint64 anzahlFehler() const;
    qint64 anzahlWarnungen() const;
    // the profile checked against: the basis's, else the one the result names
    std::optional<QString> geprueftesProfil() const;

    friend bool operator==(const Ergebnis&, const Ergebnis&) = default;
};

}  // namespace morvelle
