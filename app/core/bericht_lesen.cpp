// Strict reading of the checker's report: every listed key must hold the JSON type it takes,
// or nothing of the output is used.
#include "core/bericht.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <array>
#include <utility>

namespace morvelle {

namespace {

using namespace Qt::Literals::StringLiterals;
using Art = LeseFehler::Art;

// The text fields of a nested type, read by one loop
template <class T>
struct TextFeld {
    // Serves twice: as the key looked up in the object and as the last part of the place named in
    // a fault.
    QLatin1StringView schluessel;
    // Fits only optional QString members, so a row can leave its field absent; numbers, flags and
    // lists are read by name instead.
    std::optional<QString> T::* feld;
};

using B = Bericht;
// The count of each table must match its rows: one row too many does not compile, one too few
// leaves a null member pointer that texte would dereference.
constexpr std::array<TextFeld<B::Identitaet>, 3> identitaetTexte{{
    {"seller"_L1, &B::Identitaet::seller},
    {"number"_L1, &B::Identitaet::number},
    {"issueDate"_L1, &B::Identitaet::issueDate},
}};
constexpr std::array<TextFeld<B::Artefakt>, 3> artefaktTexte{{
    {"authority"_L1, &B::Artefakt::authority},
    {"repo"_L1, &B::Artefakt::repo},
    {"gitRef"_L1, &B::Artefakt::gitRef},
}};
// Words such as the level stay plain text here, so an unknown word is no fault; only a value that
// is not a string is.
constexpr std::array<TextFeld<B::Eintrag>, 8> eintragTexte{{
    {"kind"_L1, &B::Eintrag::kind},
    {"level"_L1, &B::Eintrag::level},
    {"path"_L1, &B::Eintrag::path},
    {"term"_L1, &B::Eintrag::term},
    {"value"_L1, &B::Eintrag::value},
    {"rule"_L1, &B::Eintrag::rule},
    {"message"_L1, &B::Eintrag::message},
    {"hint"_L1, &B::Eintrag::hint},
}};
// Amounts are text as well: "expected": "119.00" is kept as written, while "expected": 119 is a
// fault.
constexpr std::array<TextFeld<B::Befund>, 7> befundTexte{{
    {"rule"_L1, &B::Befund::rule},
    {"severity"_L1, &B::Befund::severity},
    {"location"_L1, &B::Befund::location},
    {"text"_L1, &B::Befund::text},
    {"expected"_L1, &B::Befund::expected},
    {"actual"_L1, &B::Befund::actual},
    {"hint"_L1, &B::Befund::hint},
}};
constexpr std::array<TextFeld<B>, 5> berichtTexte{{
    {"schema"_L1, &B::schema},
    {"profile"_L1, &B::profile},
    {"edition"_L1, &B::edition},
    {"declaration"_L1, &B::declaration},
    {"recommendation"_L1, &B::recommendation},
}};

// QJsonObject::value gives undefined for a key that is not there, so a missing key and an explicit
// null take the same path.
bool fehlt(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// Reads on until the first fault and keeps that one; what it returns after a fault is dropped.
class Leser {
public:
    // Set once and never cleared, so one Leser serves one run over one document.
    std::optional<LeseFehler> fehler;

    // First means first in reading order, not in the text: for {"valid": 1, "profile": 7} bericht
    // reads the text fields before valid, so the place kept is that of profile.
    void scheitern(Art art, const QString& ort) {
        if (!fehler) fehler = LeseFehler{art, ort};
    }

    std::optional<QString> text(const QJsonValue& v, const QString& ort) {
        if (fehlt(v)) return std::nullopt;
        // Absent and wrongly typed values both come back as nullopt; only fehler tells them apart.
        // The comma runs scheitern, which returns nothing, before the result is given.
        if (!v.isString()) return scheitern(Art::falscherTyp, ort), std::nullopt;
        return v.toString();
    }

    std::optional<QString> text(const QJsonObject& o, const QString& ort, QLatin1StringView schluessel) {
        return text(o.value(schluessel), unter(ort, schluessel));
    }

    std::optional<bool> wahrheitswert(const QJsonValue& v, const QString& ort) {
        if (fehlt(v)) return std::nullopt;
        // Nothing is converted: "true" and 1 are both faults.
        if (!v.isBool()) return scheitern(Art::falscherTyp, ort), std::nullopt;
        return v.toBool();
    }

    std::optional<qint64> ganzzahl(const QJsonValue& v, const QString& ort) {
        if (fehlt(v)) return std::nullopt;
        if (!v.isDouble()) return scheitern(Art::falscherTyp, ort), std::nullopt;
        // toInteger gives its default for a fraction or a value beyond 64 bits: two defaults
        // that differ tell a whole number apart from that
        const qint64 zahl = v.toInteger(0);
        // For 1.5 the two calls give 0 and -1, which is a fault. 2.0 gives 2 twice, and a real 0
        // or -1 comes back the same from both calls and passes.
        if (zahl != v.toInteger(-1)) return scheitern(Art::keineGanzzahl, ort), std::nullopt;
        return zahl;
    }

    // `lesen(element, ort)` reads one element; null is no element
    template <class T, class Lesen>
    QList<T> liste(const QJsonValue& v, const QString& ort, Lesen lesen) {
        QList<T> liste;
        if (fehlt(v)) return liste;
        if (!v.isArray()) return scheitern(Art::falscherTyp, ort), liste;
        const QJsonArray array = v.toArray();
        // Checking fehler here ends the reading early; the shortened list does not matter, as
        // berichteLesen drops it.
        for (qsizetype i = 0; i < array.size() && !fehler; ++i) {
            // With an empty ort the first element is at "[0]"; deeper down this builds places such
            // as "[0].findings[2]".
            const QString stelle = ort + u'[' + QString::number(i) + u']';
            liste.push_back(lesen(array.at(i), stelle));
        }
        return liste;
    }

    // A list's element or a nested object: null is a fault, not an absent value
    template <class T>
    T objekt(const QJsonValue& v, const QString& ort, T (Leser::*felder)(const QJsonObject&, const QString&)) {
        if (!v.isObject()) return scheitern(Art::falscherTyp, ort), T{};
        return (this->*felder)(v.toObject(), ort);
    }

    template <class T>
    std::optional<T> vielleichtObjekt(const QJsonValue& v, const QString& ort,
                                      T (Leser::*felder)(const QJsonObject&, const QString&)) {
        // A missing or null key gives nullopt, but {} gives an object whose fields are absent, so
        // the caller can tell the two apart.
        if (fehlt(v)) return std::nullopt;
        return objekt(v, ort, felder);
    }

    template <class T, std::size_t N>
    void texte(const QJsonObject& o, const QString& ort, const std::array<TextFeld<T>, N>& felder, T& ziel) {
        // Goes on after a fault, which changes nothing in the answer because scheitern keeps the
        // first one.
        for (const TextFeld<T>& f : felder) ziel.*f.feld = text(o, ort, f.schluessel);
    }

    static QString unter(const QString& ort, QLatin1StringView schluessel) { return ort + u'.' + schluessel; }

    // These four share one signature so that their addresses can be handed to objekte and
    // vielleichtObjekt, which deduce T from them.
    B::Identitaet identitaet(const QJsonObject& o, const QString& ort) { return nurTexte(o, ort, identitaetTexte); }
    B::Artefakt artefakt(const QJsonObject& o, const QString& ort) { return nurTexte(o, ort, artefaktTexte); }
    B::Eintrag eintrag(const QJsonObject& o, const QString& ort) { return nurTexte(o, ort, eintragTexte); }
    B::Befund befund(const QJsonObject& o, const QString& ort) { return nurTexte(o, ort, befundTexte); }

    template <class T, std::size_t N>
    T nurTexte(const QJsonObject& o, const QString& ort, const std::array<TextFeld<T>, N>& felder) {
        T ziel;
        texte(o, ort, felder, ziel);
        return ziel;
    }

    // The list of objects under the key `k`
    template <class T>
    QList<T> objekte(const QJsonObject& o, const QString& ort, QLatin1StringView k,
                     T (Leser::*felder)(const QJsonObject&, const QString&)) {
        // The lambda refers to local variables, which is sound because liste calls it before
        // returning and does not keep it. Going through objekt turns a null element into a fault.
        return liste<T>(o.value(k), unter(ort, k),
                        [&](const QJsonValue& e, const QString& stelle) { return objekt(e, stelle, felder); });
    }

    B::Schicht schicht(const QJsonObject& o, const QString& ort) {
        // Must run before name is read as text, since text takes a missing value for merely
        // absent. For "name": 3 this check stays silent and text reports the wrong type.
        if (fehlt(o.value("name"_L1))) scheitern(Art::ohneName, unter(ort, "name"_L1));
        // Braced initialisers run in written order, so a fault in name wins over one in entries.
        // The empty name is filled in only when a fault is already set, so it does not reach the
        // caller.
        return {
            .name = text(o, ort, "name"_L1).value_or(QString()),
            .validity = text(o, ort, "validity"_L1),
            .reason = text(o, ort, "reason"_L1),
            .entries = objekte(o, ort, "entries"_L1, &Leser::eintrag),
        };
    }

    B::Pflicht pflicht(const QJsonObject& o, const QString& ort) {
        return {
            .profile = text(o, ort, "profile"_L1),
            .valid = wahrheitswert(o.value("valid"_L1), unter(ort, "valid"_L1)),
            .rulesChecked = ganzzahl(o.value("rulesChecked"_L1), unter(ort, "rulesChecked"_L1)),
            .findings = objekte(o, ort, "findings"_L1, &Leser::befund),
        };
    }

    Bericht bericht(const QJsonObject& o, const QString& ort) {
        Bericht b;
        texte(o, ort, berichtTexte, b);
        b.valid = wahrheitswert(o.value("valid"_L1), unter(ort, "valid"_L1));
        b.identity = vielleichtObjekt(o.value("identity"_L1), unter(ort, "identity"_L1), &Leser::identitaet);
        b.rulesChecked = ganzzahl(o.value("rulesChecked"_L1), unter(ort, "rulesChecked"_L1));
        b.artefacts = objekte(o, ort, "artefacts"_L1, &Leser::artefakt);
        b.reasons = liste<QString>(o.value("reasons"_L1), unter(ort, "reasons"_L1),
                                   [this](const QJsonValue& e, const QString& stelle) {
                                       // No early return is needed: toString gives an empty string
                                       // for a non-string, and the fault just set stops the loop
                                       // in liste.
                                       if (!e.isString()) scheitern(Art::falscherTyp, stelle);
                                       return e.toString();
                                   });
        b.layers = objekte(o, ort, "layers"_L1, &Leser::schicht);
        b.required = vielleichtObjekt(o.value("required"_L1), unter(ort, "required"_L1), &Leser::pflicht);
        b.findings = objekte(o, ort, "findings"_L1, &Leser::befund);
        return b;
    }
};

}  // namespace

// For keinJson, ort carries the parser's message and offset; for the other kinds it is a place in
// the report.
QString beschreibung(const LeseFehler& f) {
    switch (f.art) {
    case Art::keinJson: return QStringLiteral("Die Ausgabe von belvarn ist kein JSON (") + f.ort + u')';
    case Art::falscherTyp: return QStringLiteral("Im Bericht von belvarn hat „") + f.ort + QStringLiteral("“ den falschen Typ");
    case Art::ohneName: return QStringLiteral("Im Bericht von belvarn fehlt „") + f.ort + u'“';
    case Art::keineGanzzahl:
        return QStringLiteral("Im Bericht von belvarn ist „") + f.ort + QStringLiteral("“ keine ganze Zahl");
    }
    // Reaching this is undefined behaviour, so a new kind of Art needs its own case above.
    std::unreachable();
}

std::expected<QList<Bericht>, LeseFehler> berichteLesen(QByteArrayView ausgabe) {
    QJsonParseError parseFehler;
    // Parses the output as one document, so text after the closing bracket is an error too, as in
    // "[{}] x".
    const QJsonDocument dokument = QJsonDocument::fromJson(ausgabe.toByteArray(), &parseFehler);
    if (parseFehler.error != QJsonParseError::NoError) {
        return std::unexpected(LeseFehler{
            Art::keinJson, parseFehler.errorString() + QStringLiteral(" bei Zeichen ") + QString::number(parseFehler.offset)});
    }
    Leser leser;
    // A single report outside an array is refused; its place is empty because the root has no key
    // or index.
    if (!dokument.isArray()) return std::unexpected(LeseFehler{Art::falscherTyp, QString()});
    // The lambda uses the same leser as the outer list, so a fault deep inside one report also
    // stops the reading of those after it.
    QList<Bericht> berichte = leser.liste<Bericht>(dokument.array(), QString(), [&](const QJsonValue& e, const QString& s) {
        return leser.objekt(e, s, &Leser::bericht);
    });
    // Must be checked before berichte is returned: after a fault the list can hold half-filled
    // reports.
    if (leser.fehler) return std::unexpected(*leser.fehler);
    return berichte;
}

}  // namespace morvelle
