// What the app reads of the checker's JSON report, and how it becomes an Ergebnis.
#pragma once

#include "core/ergebnis.hpp"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <optional>

namespace morvelle {

// A read-only mirror of one report: the keys the app uses, under their JSON names. Every field
// but a layer's name may be absent; an absent list reads as an empty one.
struct Bericht {
    struct Identitaet {
        std::optional<QString> seller;
        std::optional<QString> number;
        std::optional<QString> issueDate;
        friend bool operator==(const Identitaet&, const Identitaet&) = default;
    };
    // one rule-set artefact: publisher, repository path, version
    struct Artefakt {
        std::optional<QString> authority;
        std::optional<QString> repo;
        std::optional<QString> gitRef;
        friend bool operator==(const Artefakt&, const Artefakt&) = default;
    };
    // one structural finding of a layer
    struct Eintrag {
        std::optional<QString> kind;
        std::optional<QString> level;
        std::optional<QString> path;
        std::optional<QString> term;
        std::optional<QString> value;
        std::optional<QString> rule;
        std::optional<QString> message;
        std::optional<QString> hint;
        friend bool operator==(const Eintrag&, const Eintrag&) = default;
    };
    struct Schicht {
        QString name;
        std::optional<QString> validity;
        std::optional<QString> reason;
        QList<Eintrag> entries;
        friend bool operator==(const Schicht&, const Schicht&) = default;
    };
    // one rule finding
    struct Befund {
        std::optional<QString> rule;
        std::optional<QString> severity;
        std::optional<QString> location;
        std::optional<QString> text;
        std::optional<QString> expected;
        std::optional<QString> actual;
        std::optional<QString> hint;
        friend bool operator==(const Befund&, const Befund&) = default;
    };
    // the nested report of the profile the receiver requires
    struct Pflicht {
        std::optional<QString> profile;
        std::optional<bool> valid;
        std::optional<qint64> rulesChecked;
        QList<Befund> findings;
        friend bool operator==(const Pflicht&, const Pflicht&) = default;
    };

    std::optional<QString> schema;
    std::optional<bool> valid;  // not used: the verdict comes from recommendation
    std::optional<QString> profile;
    std::optional<QString> edition;
    std::optional<Identitaet> identity;
    std::optional<qint64> rulesChecked;
    QList<Artefakt> artefacts;
    std::optional<QString> declaration;
    std::optional<QString> recommendation;
    QStringList reasons;
    QList<Schicht> layers;
    std::optional<Pflicht> required;
    QList<Befund> findings;

    // `datei` is the file's path; the start time, digest and size are filled in by the caller
    Ergebnis alsErgebnis(const QString& datei, const QString& art, qint64 dauerMs,
                         const std::optional<QString>& programm) const;
    // `aufbau`: a structural finding, the only kind that keeps "fatal"
    static Schwere schwere(const std::optional<QString>& wort, bool aufbau);
    static Meldung meldung(const Befund&);
    // "authority repository version" per artefact, OpenPeppol's left out
    QStringList regelstandListe() const;

    friend bool operator==(const Bericht&, const Bericht&) = default;
};

// the file's name as a result shows it: a path's last non-empty component
QString letzteKomponente(const QString& pfad);

// Why the checker's output is not a list of reports. Decoding fails whole: no partial report.
struct LeseFehler {
    enum class Art : std::uint8_t {
        keinJson,       // not JSON at all
        falscherTyp,    // a value of another JSON type than its key takes (also null inside a list)
        ohneName,       // a layer without a name
        keineGanzzahl,  // a number with a fraction or beyond 64 bits where an integer belongs
    };
    Art art;
    QString ort;  // where: "[0].layers[2].name", or the parser's position for keinJson
    friend bool operator==(const LeseFehler&, const LeseFehler&) = default;
};
QString beschreibung(const LeseFehler&);

// The checker's standard output of `validate --format json`: an array of reports. Keys the
// app does not read are ignored at every level; a missing key and null read alike.
std::expected<QList<Bericht>, LeseFehler> berichteLesen(QByteArrayView ausgabe);

}  // namespace morvelle
