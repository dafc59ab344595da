// The state object and its check queue. Everything here runs on the GUI thread between events;
// the waiting happens in futures whose watchers call back into it.
#include "core/app_zustand.hpp"

#include "core/dateisammlung.hpp"

#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace morvelle {

namespace {

using zustand::Bereit;
using zustand::Fehler;
using zustand::Fertig;
using zustand::Laeuft;
using zustand::Wartet;

// Calls `weiter` with the finished future in the thread of `kontext`, unless `kontext` is gone
template <class T, class Weiter>
void wennFertig(QObject* kontext, const QFuture<T>& zukunft, Weiter weiter) {
    // The watcher is a child of `kontext` and goes with it when the future is still open at that
    // time.
    auto* waechter = new QFutureWatcher<T>(kontext);
    QObject::connect(waechter, &QFutureWatcherBase::finished, kontext, [waechter, weiter = std::move(weiter)] {
        // The watcher is the sender of the signal being handled, so it may only be deleted once
        // control is back in the event loop.
        waechter->deleteLater();
        weiter(waechter->future());
    });
    // Set only after the connection is made, so that a future that has already finished is
    // reported too.
    waechter->setFuture(zukunft);
}

// The same for a run's answer. A future that ends without one counts as a run that gave none.
template <class T, class Weiter>
void beobachten(QObject* kontext, const QFuture<T>& zukunft, Weiter weiter) {
    // A promise destroyed without an answer cancels its future, which then finishes empty. Reading
    // result() from it would be invalid, so the count is checked first and the caller gets an
    // Abbruch like that of any failed run.
    wennFertig(kontext, zukunft, [weiter = std::move(weiter)](const QFuture<T>& f) {
        weiter(f.resultCount() > 0
                   ? f.result()
                   : T(std::unexpected(BelvarnPruefer::Abbruch{QStringLiteral("belvarn hat keine Antwort gegeben.")})));
    });
}

bool wartet(const AppZustand::Eintrag& e) { return std::holds_alternative<Wartet>(e.stand); }

}  // namespace

AppZustand::Laeufer AppZustand::echterLaeufer() {
    return {
        .version = [](const BelvarnPruefer& p) { return p.version(); },
        .pruefen = [](const BelvarnPruefer& p, const QString& datei,
                      const std::optional<QString>& programmVersion) { return p.pruefen(datei, programmVersion); },
    };
}

AppZustand::AppZustand(Finder finden, Laeufer laeufer, QObject* eltern)
    : QObject(eltern), finden_(std::move(finden)), laeufer_(std::move(laeufer)) {}

AppZustand::~AppZustand() = default;

void AppZustand::setzeEintraege(QList<Eintrag> eintraege) {
    if (eintraege == eintraege_) return;
    eintraege_ = std::move(eintraege);
    emit eintraegeGeaendert();
}

void AppZustand::setzeAuswahl(const QSet<QUuid>& auswahl) {
    if (auswahl == auswahl_) return;
    auswahl_ = auswahl;
    emit auswahlGeaendert();
}

void AppZustand::setzeProgramm(Pruefprogramm programm) {
    if (programm == programm_) return;
    programm_ = std::move(programm);
    emit programmGeaendert();
}

void AppZustand::setzeOeffnenDialog(bool zeigen) {
    if (zeigen == oeffnenDialog_) return;
    oeffnenDialog_ = zeigen;
    emit oeffnenDialogGeaendert();
}

bool AppZustand::standSetzen(Eintrag& eintrag, Stand stand) {
    if (eintrag.stand == stand) return false;
    eintrag.stand = std::move(stand);
    return true;
}

// The round goes up even when the entry already waits and false is returned. For a running entry
// this outdates the check in progress: its result carries the old round, and ergebnisSchreiben
// drops it.
bool AppZustand::neuEinreihen(Eintrag& eintrag) {
    ++runden_[eintrag.id];
    return standSetzen(eintrag, Wartet{});
}

void AppZustand::vorbereiten() {
    const auto gefunden = finden_();
    if (!gefunden) return setzeProgramm(Fehler{beschreibung(gefunden.error())});
    // Success and failure both replace what `programm_` holds, even a Bereit that a worker has set
    // meanwhile. The worker's own query in abarbeiten writes only successes.
    beobachten(this, laeufer_.version(*gefunden), [this](const std::expected<QString, BelvarnPruefer::Abbruch>& antwort) {
        if (antwort)
            setzeProgramm(Bereit{*antwort});
        else
            setzeProgramm(Fehler{beschreibung(antwort.error())});
    });
}

void AppZustand::hinzufuegen(const QList<QUrl>& urls) {
    // a dropped home folder must not freeze the window
    const QFuture<QList<QUrl>> dateien = QtConcurrent::run([urls] { return Dateisammlung::sammeln(urls); });
    sammlungen_.append(dateien);
    // The callback ignores which collection ended. It is only a prompt to look at the front of the
    // queue.
    wennFertig(this, dateien, [this](const QFuture<QList<QUrl>>&) { gesammelteAnwenden(); });
}

// With calls A and B where B ends first, B's callback stops at the unfinished A, and A's callback
// then takes both. Each collection leaves the queue before its files are applied, so
// sammeltGerade() is already false when the last one's signals go out.
void AppZustand::gesammelteAnwenden() {
    // a later call that finished first waits for the earlier ones
    while (!sammlungen_.isEmpty() && sammlungen_.front().isFinished()) aufnehmen(sammlungen_.takeFirst().result());
}

void AppZustand::aufnehmen(const QList<QUrl>& dateien) {
    if (dateien.isEmpty()) return;
    // the first entry of each path (later ones overwritten from the back); the collection
    // already lists every path once
    QHash<QString, qsizetype> gelistet;
    for (qsizetype i = eintraege_.size(); i-- > 0;) gelistet.insert(eintraege_[i].url.toLocalFile(), i);

    std::optional<QUuid> erste;
    bool geaendert = false;
    for (const QUrl& datei : dateien) {
        // The stored indices stay right during the loop because entries are only appended, never
        // moved.
        const auto vorhanden = gelistet.constFind(datei.toLocalFile());
        if (vorhanden != gelistet.constEnd()) {
            Eintrag& e = eintraege_[*vorhanden];
            geaendert |= neuEinreihen(e);
            if (!erste) erste = e.id;
            continue;
        }
        eintraege_.append(Eintrag{.id = QUuid::createUuid(), .url = datei, .stand = Wartet{}});
        // Without this entry the check would still run, but ergebnisSchreiben would drop its
        // result and the entry would show as running for good.
        runden_.insert(eintraege_.back().id, 0);
        geaendert = true;
        if (!erste) erste = eintraege_.back().id;
    }
    // The list is announced before the selection, so whoever reacts to the new selection finds its
    // entry listed.
    if (geaendert) emit eintraegeGeaendert();
    if (auswahl_.isEmpty() && erste) setzeAuswahl({*erste});
    starten();
}

void AppZustand::entfernen(const QSet<QUuid>& ids) {
    QList<Eintrag> bleiben;
    bleiben.reserve(eintraege_.size());
    for (const Eintrag& e : std::as_const(eintraege_))
        if (!ids.contains(e.id)) bleiben.append(e);
    // Without its round, a check still running can no longer write. It keeps its slot in
    // `laufend_` until it ends.
    for (const QUuid& id : ids) runden_.remove(id);
    setzeEintraege(std::move(bleiben));
    // subtract() changes the set in place, so it works on a copy; setzeAuswahl needs the old value
    // to tell whether anything changed.
    setzeAuswahl(QSet<QUuid>(auswahl_).subtract(ids));
}

void AppZustand::leeren() {
    // files still being collected were asked for before the list was cleared
    sammlungen_.clear();
    // The dropped collections run on, and their watchers still call gesammelteAnwenden, which no
    // longer finds them in the queue.
    runden_.clear();
    setzeEintraege({});
    setzeAuswahl({});
}

void AppZustand::erneutPruefen(const std::optional<QSet<QUuid>>& ids) {
    bool geaendert = false;
    for (Eintrag& e : eintraege_) {
        if (ids && !ids->contains(e.id)) continue;
        // A running check will give a fresh verdict anyway. Adding the same file again through
        // hinzufuegen does re-queue a running entry.
        if (std::holds_alternative<Laeuft>(e.stand)) continue;
        geaendert |= neuEinreihen(e);
    }
    if (geaendert) emit eintraegeGeaendert();
    starten();
}

QList<AppZustand::Eintrag> AppZustand::ausgewaehlt() const {
    QList<Eintrag> auswahl;
    for (const Eintrag& e : eintraege_)
        if (auswahl_.contains(e.id)) auswahl.append(e);
    return auswahl;
}

bool AppZustand::prueftGerade() const {
    return std::ranges::any_of(eintraege_, [](const Eintrag& e) {
        return std::holds_alternative<Wartet>(e.stand) || std::holds_alternative<Laeuft>(e.stand);
    });
}

// A finished check with Status::fehler and a check that gave no result both count as `fehler`, so
// the four counts add up to `gesamt`.
AppZustand::Zusammenfassung AppZustand::zusammenfassung() const {
    Zusammenfassung z;
    z.gesamt = eintraege_.size();
    for (const Eintrag& e : eintraege_) {
        if (const auto* f = std::get_if<Fertig>(&e.stand)) {
            switch (f->ergebnis.status) {
            case Status::gueltig: ++z.gueltig; break;
            case Status::ungueltig: ++z.ungueltig; break;
            case Status::fehler: ++z.fehler; break;
            }
        } else if (std::holds_alternative<Fehler>(e.stand)) {
            ++z.fehler;
        } else {
            ++z.offen;
        }
    }
    return z;
}

std::optional<QString> AppZustand::versionsText() const {
    const auto* bereit = std::get_if<Bereit>(&programm_);
    if (!bereit) return std::nullopt;
    QString text = QStringLiteral("Unabhängige Prüfung mit ") + bereit->version;
    // The first in list order counts, not the first to finish.
    for (const Eintrag& e : eintraege_) {
        const auto* f = std::get_if<Fertig>(&e.stand);
        if (!f || !f->ergebnis.grundlage || f->ergebnis.grundlage->regelstaende.isEmpty()) continue;
        text += QStringLiteral(" \u00B7 ") + f->ergebnis.grundlage->regelstaende.join(QStringLiteral(", "));
        break;
    }
    return text;
}

void AppZustand::starten() {
    // a running worker reaches the new waiting entries itself
    if (arbeiter_) return;
    arbeiter_ = true;
    // Queued, so the caller finishes its own changes and signals first. `arbeiter_` is already
    // set, so further calls before the worker's turn add no second one.
    QMetaObject::invokeMethod(this, &AppZustand::abarbeiten, Qt::QueuedConnection);
}

// The checker is located anew for each worker, so one that has vanished or appeared since is
// noticed. If it is gone, only the waiting entries fail; finished ones and `programm_` stay as
// they are.
void AppZustand::abarbeiten() {
    const auto gefunden = finden_();
    if (!gefunden) {
        const QString text = beschreibung(gefunden.error());
        bool geaendert = false;
        for (Eintrag& e : eintraege_)
            if (wartet(e)) geaendert |= standSetzen(e, Fehler{text});
        if (geaendert) emit eintraegeGeaendert();
        return beenden();
    }
    pruefer_ = *gefunden;
    if (const auto* bereit = std::get_if<Bereit>(&programm_)) {
        version_ = bereit->version;
        return fuellen();
    }
    // Entries stay waiting until the answer comes. `arbeiter_` stays set meanwhile, so files added
    // now join this worker.
    beobachten(this, laeufer_.version(*pruefer_), [this](const std::expected<QString, BelvarnPruefer::Abbruch>& antwort) {
        // without a version the checks still run; the state keeps what start-up found
        if (antwort) {
            version_ = *antwort;
            setzeProgramm(Bereit{*antwort});
        }
        fuellen();
    });
}

// Works in two passes: mark the entries and notify once, then start the checks from copied values.
// A receiver of the signal may change the list, so no reference into it is kept across the emit.
void AppZustand::fuellen() {
    struct Start {
        QUuid id;
        quint64 runde;
        QString datei;
    };
    QList<Start> starts;
    for (Eintrag& e : eintraege_) {
        // Counts checks still open as well as those picked in this pass: with 3 open, one is
        // picked and the loop stops at 4.
        if (laufend_ + starts.size() >= hoechstensGleichzeitig) break;
        if (!wartet(e)) continue;
        e.stand = Laeuft{};
        starts.append({e.id, runden_.value(e.id), e.url.toLocalFile()});
    }
    if (!starts.isEmpty()) emit eintraegeGeaendert();
    for (const Start& s : starts) {
        ++laufend_;
        beobachten(this, laeufer_.pruefen(*pruefer_, s.datei, version_),
                   [this, id = s.id, runde = s.runde](const std::expected<Ergebnis, BelvarnPruefer::Abbruch>& antwort) {
                       // The slot is freed before the result is looked at, so a dropped result
                       // makes room for the next file too.
                       --laufend_;
                       if (antwort)
                           ergebnisSchreiben(id, runde, Fertig{*antwort});
                       else
                           ergebnisSchreiben(id, runde, Fehler{beschreibung(antwort.error())});
                       fuellen();
                   });
    }
    // Reached with no check open, so no callback will come that could carry the worker on.
    if (laufend_ == 0) beenden();
}

void AppZustand::ergebnisSchreiben(const QUuid& id, quint64 runde, Stand stand) {
    // a removed entry's result is dropped, and so is one for a request that was made again since
    const auto aktuell = runden_.constFind(id);
    // A file added again during its first check goes from round 0 to 1; the first check still
    // reports round 0 and is dropped.
    if (aktuell == runden_.constEnd() || *aktuell != runde) return;
    const auto e = std::ranges::find(eintraege_, id, &Eintrag::id);
    if (e == eintraege_.end()) return;
    if (standSetzen(*e, std::move(stand))) emit eintraegeGeaendert();
}

void AppZustand::beenden() {
    // Cleared before starten() below, which would otherwise return at once and leave the entries
    // waiting.
    arbeiter_ = false;
    pruefer_.reset();
    version_.reset();
    // entries queued while nothing ran any more
    if (std::ranges::any_of(eintraege_, wartet)) starten();
}

}  // namespace morvelle
