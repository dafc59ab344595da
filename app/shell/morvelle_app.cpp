/*
 * Puts the app together and runs its windows. The delegate takes the checker's finder, the runner
 * and the updater out of the AppTeile, and the main window then builds its menus over the
 * delegate's state. Menu actions call that state, the Befehle or the window callbacks of
 * MorvelleApp, and each change of the entries comes back through freigeben, which switches the
 * commands on or off. On start the window is shown first, then the delegate prepares, and files
 * from the command line come last.
 */
#include "shell/morvelle_app.hpp"

#include "core/app_info.hpp"
#include "ui/brenvik_ci.hpp"
#include "ui/lizenzen.hpp"
#include "ui/protokollaktion.hpp"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace morvelle {

namespace {

const QString appName = QStringLiteral("brenvik Morvelle");

// a window of its own that is deleted when closed, so the next opening builds it anew
template <typename Inhalt>
QWidget* fensterMit(Inhalt* inhalt, const QString& titel) {
    // Without a parent the window does not go down with the main window, so whoever keeps the
    // pointer must delete it if it is still open at the end. The content becomes its child and is
    // deleted with it.
    auto* fenster = new QWidget(nullptr, Qt::Window);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->setWindowTitle(titel);
    auto* lage = new QVBoxLayout(fenster);
    lage->setContentsMargins(0, 0, 0, 0);
    inhalt->setParent(fenster);
    lage->addWidget(inhalt);
    return fenster;
}

// show() changes nothing on a window that is already visible, so raise() and activateWindow() are
// what bring an open one forward.
void nachVorn(QWidget& fenster) {
    fenster.show();
    fenster.raise();
    fenster.activateWindow();
}

}  // namespace

// Moves three parts out of the caller's struct but leaves befehle alone, because the MorvelleApp
// constructor still reads it afterwards.
AppDelegate::AppDelegate(AppTeile& teile)
    : zustand(std::move(teile.finden), std::move(teile.laeufer)), updater(std::move(teile.aktualisierer)) {}

void AppDelegate::gestartet() {
    BrenvikCI::schriftenAnmelden();
    zustand.vorbereiten();
}

void AppDelegate::oeffnen(const QList<QUrl>& urls) { zustand.hinzufuegen(urls); }

HauptFenster::HauptFenster(AppDelegate& delegat, Befehle befehle, Fenster fenster, QWidget* eltern)
    : QMainWindow(eltern), delegat_(delegat) {
    setObjectName(QStringLiteral("haupt"));
    setWindowTitle(appName);
    setMinimumSize(620, 440);
    resize(860, 620);
    // The menu lambdas below capture this reference, so the delegate must outlive the window.
    // MorvelleApp ensures it by declaring delegat_ before fenster_.
    AppZustand& zustand = delegat_.zustand;

    ansicht_ = new HauptAnsicht(zustand, befehle, this);
    setCentralWidget(ansicht_);
    addToolBar(ansicht_->werkzeugleiste());
    setUnifiedTitleAndToolBarOnMac(true);
    connect(ansicht_, &HauptAnsicht::titelGeaendert, this, &QWidget::setWindowTitle);
    // The connection above reports only later changes, so the first title is set by hand and
    // replaces the plain app name.
    setWindowTitle(HauptAnsicht::titel(zustand));

    // Linux has no app menu: its items go to the file and help menus
    QMenu* ablage = menuBar()->addMenu(QStringLiteral("Ablage"));
    QAction* oeffnen = ablage->addAction(QStringLiteral("Öffnen …"), this, [&zustand] { zustand.setzeOeffnenDialog(true); });
    oeffnen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    erneut_ = ablage->addAction(QStringLiteral("Erneut prüfen"), this, [&zustand] { erneutPruefenAuswahl(zustand); });
    erneut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ablage->addSeparator();
    leeren_ = ablage->addAction(QStringLiteral("Alle aus der Liste entfernen"), this, [&zustand] { zustand.leeren(); });
    ablage->addSeparator();
    QAction* sichern = ablage->addAction(QStringLiteral("Prüfprotokoll als PDF sichern …"), this,
                                         [&zustand, b = befehle] { b.sichern(zustand); });
    sichern->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ablage->addSeparator();
    QAction* anzeigen = ablage->addAction(QStringLiteral("Prüfprotokoll anzeigen"), this,
                                          [&zustand, b = befehle] { b.anzeigen(zustand); });
    anzeigen->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    QAction* drucken = ablage->addAction(QStringLiteral("Prüfprotokoll drucken …"), this,
                                         [&zustand, b = befehle] { b.drucken(zustand); });
    drucken->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // These three share one condition, and freigeben switches them together.
    protokoll_ = {sichern, anzeigen, drucken};
    ablage->addSeparator();
    QAction* einstellungen = ablage->addAction(QStringLiteral("Einstellungen …"), this, fenster.einstellungen);
    // On macOS Qt moves actions with such a role into the application menu; elsewhere they stay
    // where they were added.
    einstellungen->setMenuRole(QAction::PreferencesRole);
    ablage->addSeparator();
    // Closes the windows instead of calling quit(), so each gets its close event and the app ends
    // when the last one is gone.
    QAction* beenden = ablage->addAction(QStringLiteral("Beenden"), qApp, &QApplication::closeAllWindows);
    beenden->setShortcut(QKeySequence::Quit);
    beenden->setMenuRole(QAction::QuitRole);

    QMenu* hilfe = menuBar()->addMenu(QStringLiteral("Hilfe"));
    hilfe->addAction(QStringLiteral("Lizenzen und Danksagungen"), this, fenster.lizenzen);
    updates_ = hilfe->addAction(QStringLiteral("Nach Updates suchen …"), this, [this] { delegat_.updater.suchen(); });
    hilfe->addSeparator();
    QAction* ueber = hilfe->addAction(QStringLiteral("Über ") + appName, this, fenster.ueber);
    ueber->setMenuRole(QAction::AboutRole);
    // the updater can say only when asked whether a check may start now
    connect(hilfe, &QMenu::aboutToShow, this, &HauptFenster::freigeben);

    connect(&zustand, &AppZustand::eintraegeGeaendert, this, &HauptFenster::freigeben);
    // Sets the state for the list as it stands now. It must come after the actions are created,
    // since freigeben uses all their pointers.
    freigeben();
}

// Looks one level deep and returns the first action whose text matches exactly, including the " …"
// of some labels, or null. Every action in the menu bar must carry a menu, as the ones from
// addMenu do.
QAction* HauptFenster::befehl(const QString& label) const {
    for (QAction* menue : menuBar()->actions())
        for (QAction* a : menue->menu()->actions())
            if (a->text() == label) return a;
    return nullptr;
}

void HauptFenster::freigeben() {
    const AppZustand& zustand = delegat_.zustand;
    erneut_->setEnabled(kannErneutPruefen(zustand));
    leeren_->setEnabled(kannErneutPruefen(zustand));
    // asked once: it scans the whole list
    const bool protokoll = kannProtokoll(zustand);
    for (QAction* a : protokoll_) a->setEnabled(protokoll);
    updates_->setEnabled(delegat_.updater.kannSuchen());
}

// teile is this constructor's own copy, so the delegate may empty it. The real commands can be
// made before the window exists because they ask for fenster_ only when they run.
MorvelleApp::MorvelleApp(AppTeile teile) : delegat_(teile) {
    const Befehle befehle = teile.befehle ? *teile.befehle : echteBefehle();
    fenster_ = std::make_unique<HauptFenster>(delegat_, befehle,
                                              HauptFenster::Fenster{
                                                  .lizenzen = [this] { lizenzenZeigen(); },
                                                  .einstellungen = [this] { einstellungenZeigen(); },
                                                  .ueber = [this] { ueberZeigen(); },
                                              });
}

// These two windows have no parent. They go before the members do, because the settings view is
// built on the updater inside delegat_. A closed window has already set its QPointer to null, and
// deleting null does nothing. The about box belongs to the main window and goes with it.
MorvelleApp::~MorvelleApp() {
    delete lizenzen_;
    delete einstellungen_;
}

void MorvelleApp::anwendungBenennen() {
    QApplication::setApplicationName(QStringLiteral("Morvelle"));
    QApplication::setOrganizationDomain(QStringLiteral("brenvik.de"));
    // the desktop matches windows to the installed desktop file by it
    QApplication::setDesktopFileName(AppInfo::kennung());
}

std::unique_ptr<MorvelleApp> MorvelleApp::starten(const QStringList& argumente, AppTeile teile) {
    auto app = std::make_unique<MorvelleApp>(std::move(teile));
    HauptFenster& fenster = app->fenster();
    if (const QScreen* schirm = fenster.screen()) {
        // Centres on the area that panels leave free: a frame of 860 by 620 on a free area of 1920
        // by 1040 at the origin lands at (530, 210).
        QRect lage = fenster.frameGeometry();
        lage.moveCenter(schirm->availableGeometry().center());
        fenster.move(lage.topLeft());
    }
    fenster.show();
    app->delegat().gestartet();
    const QList<QUrl> dateien = argumentUrls(argumente);
    if (!dateien.isEmpty()) app->delegat().oeffnen(dateien);
    return app;
}

QList<QUrl> MorvelleApp::argumentUrls(const QStringList& argumente) {
    QList<QUrl> urls;
    // Starts at 1 to skip the program's name. Whether a path exists is not checked here, and it is
    // made absolute at once, so a later change of the current folder does not matter.
    for (qsizetype i = 1; i < argumente.size(); ++i)
        if (!argumente[i].isEmpty()) urls << QUrl::fromLocalFile(QFileInfo(argumente[i]).absoluteFilePath());
    return urls;
}

QString MorvelleApp::ueberText() {
    return QStringLiteral("Version ") + AppInfo::version() + QStringLiteral("\n\n") + LizenzenAnsicht::dank();
}

void MorvelleApp::lizenzenZeigen() {
    if (!lizenzen_) {
        lizenzen_ = fensterMit(new LizenzenAnsicht(Drittanbieter::laden()), QStringLiteral("Lizenzen und Danksagungen"));
        lizenzen_->setObjectName(QStringLiteral("lizenzen"));
        lizenzen_->resize(640, 640);
    }
    nachVorn(*lizenzen_);
}

void MorvelleApp::einstellungenZeigen() {
    if (!einstellungen_) {
        einstellungen_ = fensterMit(new EinstellungenAnsicht(delegat_.updater), QStringLiteral("Einstellungen"));
        einstellungen_->setObjectName(QStringLiteral("einstellungen"));
        // The size hint of the finished content becomes the fixed size, so the user cannot resize
        // this window.
        einstellungen_->setFixedSize(einstellungen_->sizeHint());
    }
    nachVorn(*einstellungen_);
}

void MorvelleApp::ueberZeigen() {
    if (!ueber_) {
        ueber_ = new QMessageBox(fenster_.get());
        ueber_->setAttribute(Qt::WA_DeleteOnClose);
        ueber_->setWindowTitle(QStringLiteral("Über ") + appName);
        ueber_->setTextFormat(Qt::PlainText);
        ueber_->setText(appName);
        ueber_->setInformativeText(ueberText());
        ueber_->setStandardButtons(QMessageBox::Ok);
    }
    // open() returns at once and blocks only the main window, unlike exec(), which would run its
    // own event loop here.
    ueber_->open();
}

Befehle MorvelleApp::echteBefehle() {
    return Befehle{
        .anzeigen = [this](AppZustand& z) { Protokollaktion::anzeigen(z, Protokollaktion::echteUmgebung(fenster_.get())); },
        .sichern = [this](AppZustand& z) { Protokollaktion::sichern(z, Protokollaktion::echteUmgebung(fenster_.get())); },
        .drucken = [this](AppZustand& z) { Protokollaktion::drucken(z, Protokollaktion::echteUmgebung(fenster_.get())); },
        .imDateimanagerZeigen =
            [](const QList<QUrl>& urls) {
                // without a file manager on the bus each folder opens once, however many files it holds
                auto geoeffnet = std::make_shared<QSet<QString>>();
                // Every callback holds the same set through the shared pointer, which also keeps
                // it alive should a callback run after this function returns. Three files in two
                // folders lead to two openings; the next call starts with an empty set.
                for (const QUrl& url : urls)
                    Protokollaktion::imDateimanagerZeigen(url.toLocalFile(), [geoeffnet](const QString& ordner) {
                        if (geoeffnet->contains(ordner)) return;
                        geoeffnet->insert(ordner);
                        QDesktopServices::openUrl(QUrl::fromLocalFile(ordner));
                    });
            },
    };
}

}  // namespace morvelle
