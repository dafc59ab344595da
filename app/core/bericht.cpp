// What the user sees of a report: three check groups, German texts, severities and verdicts.
#include "core/bericht.hpp"

#include <algorithm>

namespace morvelle {

namespace {

constexpr QLatin1StringView semantisch("semantic");
constexpr QLatin1StringView gueltigWort("valid");

// An absent string and an empty one count the same here, so callers never append a label or a dash
// with nothing behind it.
bool vorhandenUndNichtLeer(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// " – " is a blank, an en dash and a blank
QString mitHinweis(QString text, const std::optional<QString>& hint) {
    if (vorhandenUndNichtLeer(hint)) text += QStringLiteral(" \u2013 ") + *hint;
    return text;
}

// Only fatal and error count. A list with nothing but warnings or information gives false, and so
// does an empty list.
bool mitFehlern(const QList<Meldung>& meldungen) {
    return std::ranges::any_of(
        meldungen, [](const Meldung& m) { return m.schwere == Schwere::fatal || m.schwere == Schwere::error; });
}

Meldung strukturMeldung(const Bericht::Eintrag& e, const Bericht::Schicht& schicht) {
    QString text = e.message.value_or(e.kind.value_or(QString()));
    if (vorhandenUndNichtLeer(e.value)) text += QStringLiteral(" (Wert: ") + *e.value + u')';
    // The label falls back from the entry's rule to its term and then to the layer's name in
    // capitals, so a layer "syntax" yields "SYNTAX" and a structural message always has a label.
    return {
        .regel = e.rule ? e.rule : e.term ? e.term : schicht.name.toUpper(),
        .schwere = Bericht::schwere(e.level, true),
        .text = mitHinweis(std::move(text), e.hint),
        .pfad = e.path,
    };
}

// The group's status comes from the layers' validity alone; the severities of the collected
// messages do not change it. A layer without a validity leaves the status as it is.
Pruefung aufbau(const Bericht& b) {
    Pruefung p{.werkzeug = QStringLiteral("aufbau"), .titel = QStringLiteral("Datei, Syntax und Schema")};
    bool ungueltig = false;
    for (const Bericht::Schicht& s : b.layers) {
        // The semantic layer is judged in regeln(), so counting it here would mark the file's
        // structure as invalid for a broken business rule.
        if (s.name == semantisch) continue;
        for (const Bericht::Eintrag& e : s.entries) p.meldungen.push_back(strukturMeldung(e, s));
        // An invalid layer without entries would turn the group invalid with no message to explain
        // it, so one is built from the layer's reason or, failing that, from its name.
        if (s.validity == QStringLiteral("invalid") && s.entries.isEmpty()) {
            p.meldungen.push_back({
                .regel = s.name.toUpper(),
                .schwere = Schwere::error,
                .text = s.reason.value_or(QStringLiteral("Die Schicht \u201E") + s.name +
                                          QStringLiteral("\u201C ist ungültig.")),
                .pfad = std::nullopt,
            });
        }
        // "skipped" is not valid either
        if (s.validity && *s.validity != gueltigWort) ungueltig = true;
    }
    p.status = ungueltig ? Status::ungueltig : Status::gueltig;
    return p;
}

Pruefung regeln(const Bericht& b) {
    Pruefung p{.werkzeug = QStringLiteral("regeln")};
    for (const Bericht::Befund& f : b.findings) p.meldungen.push_back(Bericht::meldung(f));
    p.titel = QStringLiteral("Geschäftsregeln ") + b.profile.value_or(b.declaration.value_or(QStringLiteral("EN 16931")));
    // Tests for presence, not for zero: a count of 0 is still shown as "(0 Regeln)", and only an
    // absent count drops the bracket.
    if (b.rulesChecked) p.titel += QStringLiteral(" (") + QString::number(*b.rulesChecked) + QStringLiteral(" Regeln)");
    // the semantic layer's own verdict first: a skipped layer has no findings to show for it
    const auto schicht = std::ranges::find(b.layers, semantisch, &Bericht::Schicht::name);
    // A missing semantic layer, or one without a validity, reads as valid here, which leaves the
    // decision to the findings. The end() check must come before the dereference.
    const QString validity = schicht != b.layers.end() && schicht->validity ? *schicht->validity : QString(gueltigWort);
    p.status = validity != gueltigWort || mitFehlern(p.meldungen) ? Status::ungueltig : Status::gueltig;
    return p;
}

Pruefung pflicht(const Bericht::Pflicht& r) {
    Pruefung p{.werkzeug = QStringLiteral("pflicht"),
               .titel = QStringLiteral("Verlangt: ") + r.profile.value_or(QStringLiteral("?"))};
    for (const Bericht::Befund& f : r.findings) p.meldungen.push_back(Bericht::meldung(f));
    // The nested report's own verdict wins over its findings. Only when it is absent do the
    // severities decide, so a list with just warnings is then valid.
    const bool gueltig = r.valid ? *r.valid : !mitFehlern(p.meldungen);
    p.status = gueltig ? Status::gueltig : Status::ungueltig;
    return p;
}

}  // namespace

QString letzteKomponente(const QString& pfad) {
    // Skipping empty parts makes trailing slashes harmless: "a/b/" gives "b". A path of slashes
    // only has no parts and gives "/", while an empty path stays empty.
    const QStringList teile = pfad.split(u'/', Qt::SkipEmptyParts);
    if (!teile.isEmpty()) return teile.back();
    return pfad.isEmpty() ? QString() : QStringLiteral("/");
}

Schwere Bericht::schwere(const std::optional<QString>& wort, bool aufbau) {
    if (!wort) return Schwere::error;
    // A rule finding marked "fatal" is lowered to error; a structural one keeps it. Both
    // severities count as errors in mitFehlern(), so the lowering does not change a group's
    // status.
    if (*wort == QStringLiteral("fatal")) return aufbau ? Schwere::fatal : Schwere::error;
    if (*wort == QStringLiteral("warning")) return Schwere::warning;
    if (*wort == QStringLiteral("information") || *wort == QStringLiteral("info")) return Schwere::information;
    return Schwere::error;  // "error" and any word the app does not know
}

Meldung Bericht::meldung(const Befund& f) {
    QString text = f.text.value_or(QString());
    // The comparison is added only when both values are there, for example " Erwartet 119.00,
    // gefunden 119.01.", and it goes before the hint that mitHinweis() appends.
    if (f.expected && f.actual)
        text += QStringLiteral(" Erwartet ") + *f.expected + QStringLiteral(", gefunden ") + *f.actual + u'.';
    return {
        .regel = f.rule,
        .schwere = schwere(f.severity, false),
        .text = mitHinweis(std::move(text), f.hint),
        .pfad = f.location,
    };
}

QStringList Bericht::regelstandListe() const {
    QStringList zeilen;
    for (const Artefakt& a : artefacts) {
        if (!a.authority || !a.gitRef || *a.authority == QStringLiteral("OpenPeppol")) continue;
        // Only the last part of the repository path is shown, so authority "A", repository "x/y"
        // and version "v1" give "A y v1". Without a repository the line is "A v1".
        const QStringList teile = a.repo.value_or(QString()).split(u'/', Qt::SkipEmptyParts);
        if (teile.isEmpty())
            zeilen << *a.authority + u' ' + *a.gitRef;
        else
            zeilen << *a.authority + u' ' + teile.back() + u' ' + *a.gitRef;
    }
    return zeilen;
}

Ergebnis Bericht::alsErgebnis(const QString& datei, const QString& art, qint64 dauerMs,
                              const std::optional<QString>& programm) const {
    Ergebnis e;
    e.datei = letzteKomponente(datei);
    e.art = art;
    // The overall status follows the recommendation only and is not computed from the groups, so
    // it can be fehler while both groups are valid. An absent or unknown recommendation ends in
    // the last branch.
    if (recommendation == QStringLiteral("accept")) {
        e.status = Status::gueltig;
    } else if (recommendation == QStringLiteral("reject")) {
        e.status = Status::ungueltig;  // its reasons stay behind: the groups say why
    } else {
        e.status = Status::fehler;
        e.fehler = reasons.isEmpty() ? QStringLiteral("belvarn kann über diese Datei nicht entscheiden.")
                                     : reasons.join(u'\n');
    }
    e.profil = declaration ? declaration : profile;
    e.dauerMs = dauerMs;
    // The order is fixed: structure first, rules second, and the required profile last if the
    // report has one. The tests read the first two by index.
    e.pruefungen = {aufbau(*this), regeln(*this)};
    if (required) e.pruefungen.push_back(pflicht(*required));
    e.grundlage = Pruefgrundlage{
        .profil = profile,
        .erklaert = declaration,
        .ausgabe = edition,
        .regelnGeprueft = rulesChecked,
        .regelstaende = regelstandListe(),
        .programm = programm,
    };
    // An identity whose three fields are all absent leaves rechnung unset, so a result never
    // carries empty invoice data.
    if (identity && (identity->number || identity->issueDate || identity->seller))
        e.rechnung = Rechnungsdaten{.nummer = identity->number, .datum = identity->issueDate,
                                    .verkaeufer = identity->seller};
    return e;
}

}  // namespace morvelle
