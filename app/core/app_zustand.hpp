// The app's one state object: the collected files with their check states, the selection, the
// located checker, and the queue that checks waiting files four at a time.
#pragma once

#include "core/belvarn_pruefer.hpp"
#include "core/ergebnis.hpp"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>
#include <variant>

namespace morvelle {

namespace zustand {
// the check returned a result
struct Fertig {
    Ergebnis ergebnis;
    friend bool operator==(const Fertig&, const Fertig&) = default;
};
// the check or the checker failed; `text` is the user text
struct Fehler {
    QString text;
    friend bool operator==(const Fehler&, const Fehler&) = default;
};
struct Wartet {
    friend bool operator==(const Wartet&, const Wartet&) = default;
};
struct Laeuft {
    friend bool operator==(const Laeuft&, const Laeuft&) = default;
};
// the checker was found and told its version
struct Bereit {
    QString version;
    friend bool operator==(const Bereit&, const Bereit&) = default;
};
struct Startet {
    friend bool operator==(const Startet&, const Startet&) = default;
};
}  // namespace zustand

// Lives on the GUI thread and is touched only there. Every field notifies only when its value
// really changes; a change inside the list is one change of `eintraege`. No operation waits:
// files are collected on the thread pool, the checker runs as child processes.
class AppZustand : public QObject {
    Q_OBJECT

public:
    using Stand = std::variant<zustand::Fertig, zustand::Fehler, zustand::Wartet, zustand::Laeuft>;
    using Pruefprogramm = std::variant<zustand::Bereit, zustand::Fehler, zustand::Startet>;

    struct Eintrag {
        QUuid id;  // fresh for every new entry, never reused
        QUrl url;  // as the collection delivered it
        Stand stand = zustand::Wartet{};
        friend bool operator==(const Eintrag&, const Eintrag&) = default;
    };

    struct Zusammenfassung {
        qint64 gesamt = 0;
        qint64 gueltig = 0;
        qint64 ungueltig = 0;
        qint64 fehler = 0;
        qint64 offen = 0;  // waiting or running
        friend bool operator==(const Zusammenfassung&, const Zusammenfassung&) = default;
    };

    using Finder = std::function<std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt>()>;
    // How a located checker is run; tests put in runs they complete themselves. Both are called
    // on the GUI thread and must not block it.
    struct Laeufer {
        std::function<QFuture<std::expected<QString, BelvarnPruefer::Abbruch>>(const BelvarnPruefer&)> version;
        std::function<QFuture<std::expected<Ergebnis, BelvarnPruefer::Abbruch>>(
            const BelvarnPruefer&, const QString& datei, const std::optional<QString>& programmVersion)>
            pruefen;
    };
    static Laeufer echterLaeufer();

    // a fixed number, not a setting
    static constexpr int hoechstensGleichzeitig = 4;

    explicit AppZustand(Finder finden = [] { return BelvarnPruefer::finden(); }, Laeufer laeufer = echterLaeufer(),
                        QObject* eltern = nullptr);
    ~AppZustand() override;
    AppZustand(const AppZustand&) = delete;
    AppZustand& operator=(const AppZustand&) = delete;

    const QList<Eintrag>& eintraege() const { return eintraege_; }
    const QSet<QUuid>& auswahl() const { return auswahl_; }
    void setzeAuswahl(const QSet<QUuid>& auswahl);
    const Pruefprogramm& programm() const { return programm_; }
    bool oeffnenDialog() const { return oeffnenDialog_; }
    void setzeOeffnenDialog(bool zeigen);

    // locates the checker and asks its version, once at start
    void vorbereiten();
    // Collects files and folders on the thread pool; each call's files are listed (or their
    // entries queued again) in the order of the calls.
    void hinzufuegen(const QList<QUrl>& urls);
    // no running check is stopped; their results are dropped
    void entfernen(const QSet<QUuid>& ids);
    void leeren();
    // every entry when none is given; running entries keep running
    void erneutPruefen(const std::optional<QSet<QUuid>>& ids = std::nullopt);

    // the selected entries in list order
    QList<Eintrag> ausgewaehlt() const;
    bool prueftGerade() const;
    // true while a call of `hinzufuegen` is still collecting
    bool sammeltGerade() const { return !sammlungen_.isEmpty(); }
    Zusammenfassung zusammenfassung() const;
    // the footer's line: checker version and the rule sets of the first result that names any
    std::optional<QString> versionsText() const;

signals:
    void eintraegeGeaendert();
    void auswahlGeaendert();
    void programmGeaendert();
    void oeffnenDialogGeaendert();

private:
    void setzeEintraege(QList<Eintrag> eintraege);
    void setzeProgramm(Pruefprogramm programm);
    void gesammelteAnwenden();
    void aufnehmen(const QList<QUrl>& dateien);
    // both say whether the entry changed; the caller notifies once for all
    static bool standSetzen(Eintrag& eintrag, Stand stand);
    bool neuEinreihen(Eintrag& eintrag);

    void starten();
    void abarbeiten();
    void fuellen();
    void beenden();
    void ergebnisSchreiben(const QUuid& id, quint64 runde, Stand stand);

    Finder finden_;
    Laeufer laeufer_;

    QList<Eintrag> eintraege_;
    QSet<QUuid> auswahl_;
    Pruefprogramm programm_ = zustand::Startet{};
    bool oeffnenDialog_ = false;

    // Each queuing of a listed entry starts a new round; a result is written only for the round
    // its check was started in, so a stale verdict never overwrites a newer request. Holds
    // exactly the listed ids.
    QHash<QUuid, quint64> runden_;
    // collections in the order of the calls
    QList<QFuture<QList<QUrl>>> sammlungen_;

    // the worker: exists while `arbeiter_`; its checker and version for this run
    bool arbeiter_ = false;
    std::optional<BelvarnPruefer> pruefer_;
    std::optional<QString> version_;
    int laufend_ = 0;
};

}  // namespace morvelle
