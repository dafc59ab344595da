// The update settings: whether updates are set up at all, the automatic-check setting, the
// installed version, and the settings window with its section "Updates".
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace morvelle {

// What the app uses of an update framework. Debian has none and there is no update server, so
// the app's own one never checks; tests put in one that records what is written.
class Aktualisierer {
public:
    virtual ~Aktualisierer() = default;
    // runs the updater; called only when updates are set up
    virtual void starten() = 0;
    virtual bool automatischSuchen() const = 0;
    virtual void setzeAutomatischSuchen(bool an) = 0;
    virtual void setzeAutomatischLaden(bool an) = 0;
    virtual bool kannSuchen() const = 0;
    virtual std::optional<QDateTime> letzteSuche() const = 0;
    // a check the user asked for; the updater shows what it finds
    virtual void suchen() = 0;

    // keeps the settings for this run only and can never check
    static std::unique_ptr<Aktualisierer> ohneServer();
};

// One per app run. Without both build values (MORVELLE_UPDATE_FEED and
// MORVELLE_UPDATE_SCHLUESSEL) nothing is set up: the updater is never started and every check
// command stays disabled.
class UpdaterService : public QObject {
    Q_OBJECT

public:
    explicit UpdaterService(std::unique_ptr<Aktualisierer> aktualisierer = Aktualisierer::ohneServer(),
                            QObject* eltern = nullptr);

    // both present and not empty
    static bool istEingerichtet();
    static bool istEingerichtet(const std::optional<QString>& feed, const std::optional<QString>& schluessel);
    // "<short> (<build>)", "?" for what is missing
    static QString fassung();
    static QString fassung(const std::optional<QString>& kurzVersion, const std::optional<QString>& buildNummer);

    bool automatisch() const { return automatisch_; }
    // written through to the updater when it holds another value
    void setzeAutomatisch(bool an);
    // what enables "Nach Updates suchen …" and "Jetzt nach Updates suchen …"
    bool kannSuchen() const;
    void suchen();
    std::optional<QDateTime> letzteSuche() const { return aktualisierer_->letzteSuche(); }

signals:
    void automatischGeaendert();

private:
    std::unique_ptr<Aktualisierer> aktualisierer_;
    bool automatisch_ = false;
};

// "noch nie" before the first check
QString zuletztGesuchtText(const std::optional<QDateTime>& wann);

// The settings window's content: one group "Updates", 440 wide, showing the values current
// when it is made.
class EinstellungenAnsicht : public QWidget {
    Q_OBJECT

public:
    explicit EinstellungenAnsicht(UpdaterService& updater, QWidget* eltern = nullptr);
};

}  // namespace morvelle
