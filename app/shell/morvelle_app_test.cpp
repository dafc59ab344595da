/*
 * Runs the whole app through its menu, with a checker, a runner and report commands supplied by
 * the tests. Each test builds its own App, fetches actions by their label, triggers them and then
 * looks at the state, the windows or the counters. Checks finish under the tests' control, so the
 * time while they are still open can be examined as well. Labels must match the menu texts
 * exactly.
 */
#include "shell/morvelle_app.hpp"

#include "core/app_info.hpp"
#include "qt_druck_test.hpp"
#include "shell/test_stand.hpp"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace morvelle {
namespace {

// the app with a checker that is always found and runs the test answers; commands recorded
struct App {
    test::Ordner ordner;
    test::Laeufe laeufe;
    int anzeigen = 0, sichern = 0, drucken = 0;
    // Declared last and so destroyed first: the command lambdas inside it write to the counters
    // above.
    std::unique_ptr<MorvelleApp> app;

    // The default holds only the program's name, which argumentUrls skips, so the list starts out
    // empty.
    explicit App(const QStringList& argumente = {QStringLiteral("morvelle")}) {
        AppTeile teile;
        teile.finden = test::gefunden();
        teile.laeufer = laeufe.laeufer();
        // With this set the app does not build its real commands, so a trigger only counts and
        // neither prints nor opens a file dialog.
        teile.befehle = Befehle{
            .anzeigen = [this](AppZustand&) { ++anzeigen; },
            .sichern = [this](AppZustand&) { ++sichern; },
            .drucken = [this](AppZustand&) { ++drucken; },
            .imDateimanagerZeigen = [](const QList<QUrl>&) {},
        };
        app = MorvelleApp::starten(argumente, std::move(teile));
    }
    AppZustand& zustand() { return app->delegat().zustand; }
    QAction* befehl(const QString& label) {
        QAction* a = app->fenster().befehl(label);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A wrong label is named in the output and the caller still receives null.
        EXPECT_NE(a, nullptr) << label.toStdString();
        return a;
    }
    // which of the file menu's commands are enabled
    QMap<QString, bool> freigaben() {
        QMap<QString, bool> m;
        for (const char* label : {"Öffnen …", "Erneut prüfen", "Alle aus der Liste entfernen",
                                  "Prüfprotokoll als PDF sichern …", "Prüfprotokoll anzeigen", "Prüfprotokoll drucken …"})
            m[QString::fromUtf8(label)] = befehl(QString::fromUtf8(label))->isEnabled();
        return m;
    }
};

// What freigaben should return: opening is possible at any time, liste covers the two commands
// that need entries, and protokoll the three report commands.
QMap<QString, bool> erwartet(bool liste, bool protokoll) {
    return {{QStringLiteral("Öffnen …"), true},
            {QStringLiteral("Erneut prüfen"), liste},
            {QStringLiteral("Alle aus der Liste entfernen"), liste},
            {QStringLiteral("Prüfprotokoll als PDF sichern …"), protokoll},
            {QStringLiteral("Prüfprotokoll anzeigen"), protokoll},
            {QStringLiteral("Prüfprotokoll drucken …"), protokoll}};
}

TEST(MorvelleApp, MenuCommandsCarryTheirShortcutsWithCtrlAndAlt) {
    App a;
    struct Case {
        QString label;
        QKeySequence taste;
    };
    // An empty QKeySequence states that the command has no shortcut, so one added by accident
    // fails here too.
    const Case cases[] = {
        {QStringLiteral("Öffnen …"), QKeySequence(Qt::CTRL | Qt::Key_O)},
        {QStringLiteral("Erneut prüfen"), QKeySequence(Qt::CTRL | Qt::Key_R)},
        {QStringLiteral("Alle aus der Liste entfernen"), QKeySequence()},
        {QStringLiteral("Prüfprotokoll als PDF sichern …"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {QStringLiteral("Prüfprotokoll anzeigen"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        {QStringLiteral("Prüfprotokoll drucken …"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("Lizenzen und Danksagungen"), QKeySequence()},
        {QStringLiteral("Nach Updates suchen …"), QKeySequence()},
        {QStringLiteral("Über brenvik Morvelle"), QKeySequence()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        ASSERT_NE(a.befehl(c.label), nullptr);
        EXPECT_EQ(a.befehl(c.label)->shortcut(), c.taste);
    }
    // With no entries the title is the app name alone.
    EXPECT_EQ(a.app->fenster().windowTitle(), QStringLiteral("brenvik Morvelle"));
    EXPECT_EQ(a.app->fenster().minimumSize(), QSize(620, 440));
    // closing the last window quits, even while checks run; a licences window left open does not
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    a.befehl(QStringLiteral("Öffnen …"))->trigger();
    EXPECT_TRUE(a.zustand().oeffnenDialog());
    // Closes the dialog that the trigger opened, so it is not left standing when the app is torn
    // down.
    a.app->fenster().ansicht().dialog()->reject();
}

TEST(MorvelleApp, CommandsAreEnabledByTheListAndTheReportOnlyWhenNothingWaits) {
    App a;
    EXPECT_EQ(a.freigaben(), erwartet(false, false));
    test::hinzu(a.zustand(), a.ordner.dateien(2));
    // Two checks are still open: the list can be checked again or emptied, but there is no report
    // until both have finished.
    EXPECT_TRUE(a.zustand().prueftGerade());
    EXPECT_EQ(a.freigaben(), erwartet(true, false));
    test::alleFertig(a.zustand(), a.laeufe);
    EXPECT_EQ(a.freigaben(), erwartet(true, true));
    a.befehl(QStringLiteral("Prüfprotokoll als PDF sichern …"))->trigger();
    a.befehl(QStringLiteral("Prüfprotokoll anzeigen"))->trigger();
    a.befehl(QStringLiteral("Prüfprotokoll drucken …"))->trigger();
    // Each counter at exactly 1 shows that every label is wired to its own command and that one
    // trigger runs it once.
    EXPECT_EQ(std::tuple(a.sichern, a.anzeigen, a.drucken), std::tuple(1, 1, 1));
    // Emptying acts on the real state, whose change signal must disable the commands again without
    // further help.
    a.befehl(QStringLiteral("Alle aus der Liste entfernen"))->trigger();
    EXPECT_TRUE(a.zustand().eintraege().isEmpty());
    EXPECT_EQ(a.freigaben(), erwartet(false, false));
}

TEST(MorvelleApp, ReCheckTakesTheSelectionElseAll) {
    App a;
    test::hinzu(a.zustand(), a.ordner.dateien(5));
    test::alleFertig(a.zustand(), a.laeufe);
    const auto& e = a.zustand().eintraege();
    a.zustand().setzeAuswahl({e[1].id, e[3].id});
    // Forgets the files of the first run, so that only those checked again are recorded.
    a.laeufe.dateien.clear();
    a.befehl(QStringLiteral("Erneut prüfen"))->trigger();
    test::ruhe();
    // Of five entries just the second and the fourth run again, in list order.
    EXPECT_EQ(a.laeufe.dateien, (QList<QString>{e[1].url.toLocalFile(), e[3].url.toLocalFile()}));
    test::alleFertig(a.zustand(), a.laeufe);

    a.zustand().setzeAuswahl({});
    a.laeufe.dateien.clear();
    a.befehl(QStringLiteral("Erneut prüfen"))->trigger();
    test::ruhe();
    qsizetype wartend = 0;
    // Counts the entries that are not finished, whether running or still queued.
    for (const auto& x : a.zustand().eintraege()) wartend += std::holds_alternative<zustand::Fertig>(x.stand) ? 0 : 1;
    EXPECT_EQ(wartend, 5);
    // All five entries are open again, yet the runner has been given no more files than may run at
    // the same time; the others wait their turn.
    EXPECT_EQ(a.laeufe.dateien.size(), AppZustand::hoechstensGleichzeitig);
    test::alleFertig(a.zustand(), a.laeufe);
}

TEST(MorvelleApp, LicencesOpenOneWindowHoweverOftenChosen) {
    App a;
    QAction* lizenzen = a.befehl(QStringLiteral("Lizenzen und Danksagungen"));
    lizenzen->trigger();
    lizenzen->trigger();
    int fenster = 0;
    // The application's top-level widgets can include hidden ones, so both name and visibility are
    // checked.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("lizenzen") && w->isVisible()) ++fenster;
    EXPECT_EQ(fenster, 1);
    ASSERT_NE(a.app->lizenzen(), nullptr);
    EXPECT_EQ(a.app->lizenzen()->windowTitle(), QStringLiteral("Lizenzen und Danksagungen"));
    EXPECT_EQ(a.app->lizenzen()->size(), QSize(640, 640));
    // closed and chosen again: built anew
    a.app->lizenzen()->close();
    test::ruhe();
    // Closing only schedules the deletion. Deferred deletes are sent here explicitly because the
    // test does not return to the main event loop, and only then does the QPointer become null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(a.app->lizenzen(), nullptr);
    lizenzen->trigger();
    EXPECT_NE(a.app->lizenzen(), nullptr);
}

TEST(MorvelleApp, WithoutUpdateSettingsTheCheckIsDisabled) {
    // Whether updates are set up depends on the build, so the test only makes sense without them.
    if (UpdaterService::istEingerichtet()) GTEST_SKIP() << "this build has update settings";
    App a;
    EXPECT_FALSE(a.befehl(QStringLiteral("Nach Updates suchen …"))->isEnabled());
    a.app->einstellungenZeigen();
    ASSERT_NE(a.app->einstellungen(), nullptr);
    // The settings window must open even when no update check is possible.
    EXPECT_NE(a.app->einstellungen()->findChild<EinstellungenAnsicht*>(), nullptr);
}

TEST(MorvelleApp, AboutBoxNamesTheAppItsVersionAndThanks) {
    App a;
    a.befehl(QStringLiteral("Über brenvik Morvelle"))->trigger();
    ASSERT_NE(a.app->ueber(), nullptr);
    EXPECT_EQ(a.app->ueber()->windowTitle(), QStringLiteral("Über brenvik Morvelle"));
    EXPECT_EQ(a.app->ueber()->text(), QStringLiteral("brenvik Morvelle"));
    const QString text = a.app->ueber()->informativeText();
    EXPECT_TRUE(text.contains(AppInfo::version()));
    EXPECT_TRUE(text.contains(QStringLiteral("Wir danken allen Autorinnen und Autoren")));
    a.app->ueber()->close();
}

TEST(MorvelleApp, TheDesktopFileIsNamedByTheAppsIdAndHandsFilesToTheProgram) {
    // The path is relative, so the tests must be run from the project's root folder. The file's
    // name has to equal the id that anwendungBenennen gives to the desktop.
    QFile datei(QStringLiteral("app/shell/") + AppInfo::kennung() + QStringLiteral(".desktop"));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << datei.fileName().toStdString();
    const QStringList zeilen = QString::fromUtf8(datei.readAll()).split(u'\n');
    EXPECT_EQ(zeilen.value(0), QStringLiteral("[Desktop Entry]"));
    // %F stands for a list of files, which reach the program as separate arguments and so go
    // through argumentUrls.
    EXPECT_TRUE(zeilen.contains(QStringLiteral("Exec=morvelle %F")));
    EXPECT_TRUE(zeilen.contains(QStringLiteral("Name=brenvik Morvelle")));
    EXPECT_TRUE(zeilen.contains(QStringLiteral("Type=Application")));
}

TEST(MorvelleApp, FilesAndFoldersOnTheCommandLineAreAdded) {
    test::Ordner o;
    o.datei(QStringLiteral("mappe/a.xml"));
    o.datei(QStringLiteral("mappe/b.pdf"));
    const QUrl einzeln = o.datei(QStringLiteral("c.xml"));
    const QString vorher = QDir::currentPath();
    // Relative arguments are resolved against the current folder, so it has to be the test folder
    // until the App is built. After that the URLs are absolute and the old folder can be restored.
    ASSERT_TRUE(QDir::setCurrent(o.tmp.path()));
    EXPECT_EQ(MorvelleApp::argumentUrls({QStringLiteral("morvelle"), QStringLiteral("c.xml")}), QList<QUrl>{einzeln});
    App a({QStringLiteral("morvelle"), QStringLiteral("mappe"), QStringLiteral("c.xml"), QStringLiteral("fehlt.xml")});
    QDir::setCurrent(vorher);
    // Collecting goes on after the start, so the test waits for it, at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.zustand().sammeltGerade(); }, 10000));
    QStringList namen;
    for (const auto& e : a.zustand().eintraege()) namen << e.url.fileName();
    // The folder is replaced by its two files, in the place where it was named, and the missing
    // file adds no entry.
    EXPECT_EQ(namen, (QStringList{QStringLiteral("a.xml"), QStringLiteral("b.pdf"), QStringLiteral("c.xml")}));
    EXPECT_EQ(a.app->fenster().windowTitle(), QStringLiteral("a.xml"));  // the first is selected
    a.zustand().setzeAuswahl({});
    // With nothing selected the title falls back to the number of entries.
    EXPECT_EQ(a.app->fenster().windowTitle(), QStringLiteral("3 Rechnungen"));
    test::alleFertig(a.zustand(), a.laeufe);
}

}  // namespace
}  // namespace morvelle
