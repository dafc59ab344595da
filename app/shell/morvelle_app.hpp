// The top of the app: the delegate that owns the state and the update service, the main window
// with its menus and shortcuts, the licences and settings windows, and the about box.
#pragma once

#include "core/app_zustand.hpp"
#include "shell/einstellungen.hpp"
#include "shell/haupt_ansicht.hpp"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

#include <QMessageBox>

class QAction;

namespace morvelle {

// What the app is made of; the defaults are the real ones, tests put in their own.
struct AppTeile {
    AppZustand::Finder finden = [] { return BelvarnPruefer::finden(); };
    AppZustand::Laeufer laeufer = AppZustand::echterLaeufer();
    std::unique_ptr<Aktualisierer> aktualisierer = Aktualisierer::ohneServer();
    // the report actions and the file manager; the real ones when absent
    std::optional<Befehle> befehle;
};

// Owns the app's two long-lived objects for the life of the process.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(AppTeile& teile);

    AppZustand zustand;
    UpdaterService updater;

    // once the window stands: registers the house font, then looks for the checker
    void gestartet();
    // files and folders the desktop or the command line hand over
    void oeffnen(const QList<QUrl>& urls);
};

// The main window "haupt" with the menu commands.
class HauptFenster : public QMainWindow {
    Q_OBJECT

public:
    // what the menu opens beyond the state
    struct Fenster {
        std::function<void()> lizenzen;
        std::function<void()> einstellungen;
        std::function<void()> ueber;
    };

    HauptFenster(AppDelegate& delegat, Befehle befehle, Fenster fenster, QWidget* eltern = nullptr);

    HauptAnsicht& ansicht() const { return *ansicht_; }
    // a menu command by its label, for tests
    QAction* befehl(const QString& label) const;

private:
    void freigeben();

    AppDelegate& delegat_;
    HauptAnsicht* ansicht_;
    QAction* erneut_;
    QAction* leeren_;
    QList<QAction*> protokoll_;
    QAction* updates_;
};

// The running app: what `main` starts.
class MorvelleApp : public QObject {
    Q_OBJECT

public:
    explicit MorvelleApp(AppTeile teile);
    ~MorvelleApp() override;

    // the application's name and desktop id, before anything is built
    static void anwendungBenennen();
    // Builds and shows the window, registers the font, looks for the checker and hands the
    // files and folders named on the command line (after the program's name) to the state.
    static std::unique_ptr<MorvelleApp> starten(const QStringList& argumente, AppTeile teile);
    static std::unique_ptr<MorvelleApp> starten(const QStringList& argumente) { return starten(argumente, AppTeile()); }
    // the program's arguments as file URLs, relative ones against the current folder
    static QList<QUrl> argumentUrls(const QStringList& argumente);

    // the credits: version and thanks
    static QString ueberText();

    AppDelegate& delegat() { return delegat_; }
    HauptFenster& fenster() { return *fenster_; }

    // one licences window; a second call brings it to the front
    void lizenzenZeigen();
    QWidget* lizenzen() const { return lizenzen_; }
    void einstellungenZeigen();
    QWidget* einstellungen() const { return einstellungen_; }
    void ueberZeigen();
    QMessageBox* ueber() const { return ueber_; }

private:
    Befehle echteBefehle();

    AppDelegate delegat_;
    std::unique_ptr<HauptFenster> fenster_;
    QPointer<QWidget> lizenzen_;
    QPointer<QWidget> einstellungen_;
    QPointer<QMessageBox> ueber_;
};

}  // namespace morvelle
