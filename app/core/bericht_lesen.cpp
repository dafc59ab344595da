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

using Art = LeseFehler::Art;

// The text fields of a nested type, read by one loop
template <class T>
struct TextFeld {
    QLatin1StringView schluessel;
    std::optional<QString> T::* feld;
};

using B = Bericht;
constexpr std::array<TextFeld<B::Identitaet>, 3> identitaetTexte{{
    {QLatin1StringView("seller"), &B::Identitaet::seller},
    {QLatin1StringView("number"), &B::Identitaet::number},
    {QLatin1StringView("issueDate"), &B::Identitaet::issueDate},
}};
constexpr std::array<TextFeld<B::Artefakt>, 3> artefaktTexte{{
    {QLatin1StringView("authority"), &B::Artefakt::authority},
    {QLatin1StringView("repo"), &B::Artefakt::repo},
    {QLatin1StringView("gitRef"), &B::Artefakt::gitRef},
}};
constexpr std::array<TextFeld<B::Eintrag>, 8> eintragTexte{{
    {QLatin1StringView("kind"), &B::Eintrag::kind},
    {QLatin1StringView("level"), &B::Eintrag::level},
    {QLatin1StringView("path"), &B::Eintrag::path},
    {QLatin1StringView("term"), &B::Eintrag::term},
    {QLatin1StringView("value"), &B::Eintrag::value},
    {QLatin1StringView("rule"), &B::Eintrag::rule},
    {QLatin1StringView("message"), &B::Eintrag::message},
    {QLatin1StringView("hint"), &B::Eintrag::hint},
}};
constexpr std::array<TextFeld<B::Befund>, 7> befundTexte{{
    {QLatin1StringView("rule"), &B::Befund::rule},
    {QLatin1StringView("severity"), &B::Befund::severity},
    {QLatin1StringView("location"), &B::Befund::location},
    {QLatin1StringView("text"), &B::Befund::text},
    {QLatin1StringView("expected"), &B::Befund::expected},
    {QLatin1StringView("actual"), &B::Befund::actual},
    {QLatin1StringView("hint"), &B::Befund::hint},
}};
constexpr std::array<TextFeld<B>, 5> berichtTexte{{
    {QLatin1StringView("schema"), &B::schema},
    {QLatin1StringView("profile"), &B::profile},
    {QLatin1StringView("edition"), &B::edition},
    {QLatin1StringView("declaration"), &B::declaration},
    {QLatin1StringView("recommendation"), &B::recommendation},
}};

bool fehlt(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// Reads on until the first fault and keeps that one; what it returns after a fault is dropped.
class Leser {
public:
    std::optional<LeseFehler> fehler;

    void scheitern(Art art, const QString& ort) {
        if (!fehler) fehler = LeseFehler{art, ort};
    }

    std::optional<QString> text(const QJsonValue& v, const QString& ort) {
        if (fehlt(v)) return std::nullopt;
        if (!v.isString()) return scheitern(Art::falscherTyp, ort), std::nullopt;
        return v.toString();
    }

    std::optional<bool> wahrheitswert(const QJsonValue& v, const QString& ort) {
        if (fehlt(v)) return std::nullopt;
        if (!v.isBool()) return scheitern(Art::falscherTyp, ort), std::nullopt;
        return v.toBool();
    }

    std::optional<qint64> ganzzahl(const QJsonValue& v, const QString& ort) {
        if (fehlt(v)) return std::nullopt;
        if (!v.isDouble()) return scheitern(Art::falscherTyp, ort), std::nullopt;
        // toInteger gives its default for a fraction or a value beyond 64 bits: two defaults
        // that differ tell a whole number apart from that
        const qint64 zahl = v.toInteger(0);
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
        for (qsizetype i = 0; i < array.size() && !fehler; ++i) {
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
        if (fehlt(v)) return std::nullopt;
        return objekt(v, ort, felder);
    }

    template <class T, std::size_t N>
    void texte(const QJsonObject& o, const QString& ort, const std::array<TextFeld<T>, N>& felder, T& ziel) {
        for (const TextFeld<T>& f : felder) ziel.*f.feld = text(o.value(f.schluessel), unter(ort, f.schluessel));
    }

    static QString unter(const QString& ort, QLatin1StringView schluessel) { return ort + u'.' + schluessel; }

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

    QList<B::Befund> befunde(const QJsonValue& v, const QString& ort) {
        return liste<B::Befund>(v, ort, [this](const QJsonValue& e, const QString& stelle) {
            return objekt(e, stelle, &Leser::befund);
        });
    }

    B::Schicht schicht(const QJsonObject& o, const QString& ort) {
        B::Schicht s;
        const QString nameOrt = unter(ort, QLatin1StringView("name"));
        const QJsonValue name = o.value(QLatin1StringView("name"));
        if (fehlt(name)) scheitern(Art::ohneName, nameOrt);
        s.name = text(name, nameOrt).value_or(QString());
        s.validity = text(o.value(QLatin1StringView("validity")), unter(ort, QLatin1StringView("validity")));
        s.reason = text(o.value(QLatin1StringView("reason")), unter(ort, QLatin1StringView("reason")));
        s.entries = liste<B::Eintrag>(o.value(QLatin1StringView("entries")), unter(ort, QLatin1StringView("entries")),
                                      [this](const QJsonValue& e, const QString& stelle) {
                                          return objekt(e, stelle, &Leser::eintrag);
                                      });
        return s;
    }

    B::Pflicht pflicht(const QJsonObject& o, const QString& ort) {
        B::Pflicht p;
        p.profile = text(o.value(QLatin1StringView("profile")), unter(ort, QLatin1StringView("profile")));
        p.valid = wahrheitswert(o.value(QLatin1StringView("valid")), unter(ort, QLatin1StringView("valid")));
        p.rulesChecked =
            ganzzahl(o.value(QLatin1StringView("rulesChecked")), unter(ort, QLatin1StringView("rulesChecked")));
        p.findings = befunde(o.value(QLatin1StringView("findings")), unter(ort, QLatin1StringView("findings")));
        return p;
    }

    Bericht bericht(const QJsonObject& o, const QString& ort) {
        Bericht b;
        texte(o, ort, berichtTexte, b);
        const auto feld = [&](const char* schluessel) { return o.value(QLatin1StringView(schluessel)); };
        const auto stelle = [&](const char* schluessel) { return unter(ort, QLatin1StringView(schluessel)); };
        b.valid = wahrheitswert(feld("valid"), stelle("valid"));
        b.identity = vielleichtObjekt(feld("identity"), stelle("identity"), &Leser::identitaet);
        b.rulesChecked = ganzzahl(feld("rulesChecked"), stelle("rulesChecked"));
        b.artefacts = liste<B::Artefakt>(feld("artefacts"), stelle("artefacts"),
                                         [this](const QJsonValue& e, const QString& s) {
                                             return objekt(e, s, &Leser::artefakt);
                                         });
        b.reasons = liste<QString>(feld("reasons"), stelle("reasons"), [this](const QJsonValue& e, const QString& s) {
            if (!e.isString()) scheitern(Art::falscherTyp, s);
            return e.toString();
        });
        b.layers = liste<B::Schicht>(feld("layers"), stelle("layers"), [this](const QJsonValue& e, const QString& s) {
            return objekt(e, s, &Leser::schicht);
        });
        b.required = vielleichtObjekt(feld("required"), stelle("required"), &Leser::pflicht);
        b.findings = befunde(feld("findings"), stelle("findings"));
        return b;
    }
};

}  // namespace

QString beschreibung(const LeseFehler& f) {
    switch (f.art) {
    case Art::keinJson: return QStringLiteral("Die Ausgabe von belvarn ist kein JSON (") + f.ort + u')';
    case Art::falscherTyp: return QStringLiteral("Im Bericht von belvarn hat „") + f.ort + QStringLiteral("“ den falschen Typ");
    case Art::ohneName: return QStringLiteral("Im Bericht von belvarn fehlt „") + f.ort + u'“';
    case Art::keineGanzzahl:
        return QStringLiteral("Im Bericht von belvarn ist „") + f.ort + QStringLiteral("“ keine ganze Zahl");
    }
    std::unreachable();
}

std::expected<QList<Bericht>, LeseFehler> berichteLesen(QByteArrayView ausgabe) {
    QJsonParseError parseFehler;
    const QJsonDocument dokument = QJsonDocument::fromJson(ausgabe.toByteArray(), &parseFehler);
    if (parseFehler.error != QJsonParseError::NoError) {
        return std::unexpected(LeseFehler{
            Art::keinJson, parseFehler.errorString() + QStringLiteral(" bei Zeichen ") + QString::number(parseFehler.offset)});
    }
    Leser leser;
    if (!dokument.isArray()) return std::unexpected(LeseFehler{Art::falscherTyp, QString()});
    QList<Bericht> berichte = leser.liste<Bericht>(dokument.array(), QString(), [&](const QJsonValue& e, const QString& s) {
        return leser.objekt(e, s, &Leser::bericht);
    });
    if (leser.fehler) return std::unexpected(*leser.fehler);
    return berichte;
}

}  // namespace morvelle
