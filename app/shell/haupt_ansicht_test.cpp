/*
 * Tests the window content through its real widgets, over an AppZustand whose checks the test
 * itself answers. A typical test builds a Fenster, adds files with test::hinzu and leaves their
 * checks open until test::alleFertig or a hand-made result ends them, then compares the widgets
 * with the state. Control runs both ways: changes to the state must show in the widgets, and
 * triggered actions, selections and drops must change the state. The report and file manager
 * commands end in counters, so nothing is printed or opened. Where the state works in the
 * background, a test waits with ruhe or qWaitFor before it looks.
 */
#include "shell/haupt_ansicht.hpp"

#include "qt_druck_test.hpp"
#include "shell/test_stand.hpp"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBar>

#include <gtest/gtest.h>

namespace morvelle {
namespace {

using test::ergebnis;

// The entry gets a fresh id on each call, so two entries of the same name still differ. The path
// under /daten/ is only put together here, no file is created.
AppZustand::Eintrag eintrag(const QString& name, AppZustand::Stand stand = zustand::Wartet{}) {
    return {.id = QUuid::createUuid(), .url = QUrl::fromLocalFile(QStringLiteral("/daten/") + name), .stand = stand};
}

// what the window's commands were asked to do
struct Aufrufe {
    int anzeigen = 0, sichern = 0, drucken = 0;
    // One inner list per call, so a test can check the number of calls as well as the files and
    // their order in each.
    QList<QList<QUrl>> gezeigt;
    // The lambdas capture this, so the Aufrufe object must stay where it is and outlive the
    // Befehle made from it.
    Befehle befehle() {
        return {
            .anzeigen = [this](AppZustand&) { ++anzeigen; },
            .sichern = [this](AppZustand&) { ++sichern; },
            .drucken = [this](AppZustand&) { ++drucken; },
            .imDateimanagerZeigen = [this](const QList<QUrl>& urls) { gezeigt << urls; },
        };
    }
};

// a window content over a state whose checks the test answers
struct Fenster {
    // The order of these members matters. They are built from top to bottom: zustand takes its
    // runner from laeufe, and ansicht takes zustand and the commands of aufrufe. They are
    // destroyed in reverse, so the view goes before the state it refers to.
    test::Ordner ordner;
    test::Laeufe laeufe;
    AppZustand zustand{test::gefunden(), laeufe.laeufer()};
    Aufrufe aufrufe;
    HauptAnsicht ansicht{zustand, aufrufe.befehle()};

    // The ids in list order, so ids()[2] belongs to row 2. The result is a copy and keeps the ids
    // of entries that are removed later.
    QList<QUuid> ids() const {
        QList<QUuid> i;
        for (const auto& e : zustand.eintraege()) i << e.id;
        return i;
    }
    // Looks the action up by its object name, not its label; nullptr when the toolbar has none of
    // that name.
    QAction* aktion(const char* name) const {
        for (QAction* a : ansicht.werkzeugleiste()->actions())
            if (a->objectName() == QLatin1StringView(name)) return a;
        return nullptr;
    }
    // isVisibleTo asks whether a badge would show if the window did. The window is never shown
    // here, so isVisible would be false for every badge. A badge on the hidden page of the stack
    // is not counted.
    int sichtbareHinweise() const {
        int n = 0;
        for (const auto* h : ansicht.findChildren<KostenlosHinweis*>()) n += h->isVisibleTo(&ansicht) ? 1 : 0;
        return n;
    }
};

TEST(HauptAnsicht, TitleNamesTheAppTheOneSelectedFileOrCountsAllFiles) {
    test::Ordner o;
    test::Laeufe l;
    AppZustand z(test::gefunden(), l.laeufer());
    EXPECT_EQ(HauptAnsicht::titel(z), QStringLiteral("brenvik Morvelle"));
    test::hinzu(z, {o.datei(QStringLiteral("einzeln.xml"))});
    EXPECT_EQ(HauptAnsicht::titel(z), QStringLiteral("einzeln.xml"));  // the first added is selected
    // Clearing the selection leaves the entry in the list, so the title falls back to the count,
    // not to the app's name.
    z.setzeAuswahl({});
    EXPECT_EQ(HauptAnsicht::titel(z), QStringLiteral("1 Rechnungen"));  // one file, not selected
    test::hinzu(z, {o.datei(QStringLiteral("b.xml")), o.datei(QStringLiteral("c.xml"))});
    const auto& e = z.eintraege();
    struct Case {
        QSet<QUuid> auswahl;
        QString want;
    };
    // The number in the title counts the whole list, not the selection: with two of three entries
    // selected it still says 3.
    const Case cases[] = {
        {{e[1].id}, QStringLiteral("b.xml")},
        {{e[0].id, e[2].id}, QStringLiteral("3 Rechnungen")},
        {{}, QStringLiteral("3 Rechnungen")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        z.setzeAuswahl(c.auswahl);
        EXPECT_EQ(HauptAnsicht::titel(z), c.want);
    }
}

TEST(DateiZeile, SubtitleFollowsTheStateAndTheResult) {
    // Has both a declared profile and one in its basis, to show that the basis wins.
    Ergebnis mitGrundlage = ergebnis(Status::ungueltig, 2);
    mitGrundlage.profil = QStringLiteral("erklärt");
    mitGrundlage.grundlage = Pruefgrundlage{.profil = QStringLiteral("XRechnung 3.0 (CIUS)")};
    Ergebnis nurProfil = ergebnis(Status::gueltig);
    nurProfil.profil = QStringLiteral("EN 16931");
    // With neither a profile of its own nor one in its basis, the subtitle falls back to the kind
    // of file in capitals, here "pdf" as "PDF".
    Ergebnis pdf = ergebnis(Status::gueltig);
    pdf.art = QStringLiteral("pdf");
    pdf.grundlage = Pruefgrundlage{};  // a basis without a profile
    // Carries one error on purpose: the count must be missing because of the status, not because
    // there is nothing to count.
    Ergebnis fehler = ergebnis(Status::fehler, 1);
    fehler.profil = QStringLiteral("Peppol BIS 3");
    struct Case {
        AppZustand::Stand stand;
        QString want;
    };
    const Case cases[] = {
        {zustand::Fehler{QStringLiteral("Datei nicht lesbar")}, QStringLiteral("Datei nicht lesbar")},
        {zustand::Wartet{}, QStringLiteral("wartet")},
        {zustand::Laeuft{}, QStringLiteral("wird geprüft …")},
        {zustand::Fertig{mitGrundlage}, QStringLiteral("XRechnung 3.0 (CIUS) · 2 Fehler")},
        {zustand::Fertig{nurProfil}, QStringLiteral("EN 16931 · 0 Fehler")},
        {zustand::Fertig{pdf}, QStringLiteral("PDF · 0 Fehler")},
        {zustand::Fertig{ergebnis(Status::gueltig)}, QStringLiteral("XML · 0 Fehler")},
        {zustand::Fertig{fehler}, QStringLiteral("Peppol BIS 3")},  // no count for a failed check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        EXPECT_EQ(DateiZeile::untertitel(eintrag(QStringLiteral("r.xml"), c.stand)), c.want);
    }
}

TEST(HauptAnsicht, EmptyShowsTheDropAreaTwoBadgesAndDisablesReCheckAndReport) {
    Fenster f;
    const auto* inhalt = f.ansicht.findChild<QStackedWidget*>();
    ASSERT_NE(inhalt, nullptr);
    // Page 0 of the stack is the drop area, page 1 the file list.
    EXPECT_EQ(inhalt->currentIndex(), 0);
    EXPECT_NE(qobject_cast<AblageFlaeche*>(inhalt->currentWidget()), nullptr);
    EXPECT_EQ(f.sichtbareHinweise(), 2);  // drop area and footer
    EXPECT_TRUE(f.aktion("oeffnen")->isEnabled());
    EXPECT_FALSE(f.aktion("erneut")->isEnabled());
    EXPECT_FALSE(f.aktion("protokoll")->isEnabled());
    EXPECT_EQ(f.aktion("oeffnen")->toolTip(), QStringLiteral("Rechnungen oder Ordner öffnen (Strg+O)"));
    EXPECT_EQ(f.aktion("erneut")->toolTip(), QStringLiteral("Auswahl erneut prüfen, ohne Auswahl alle (Strg+R)"));
    EXPECT_EQ(f.aktion("protokoll")->toolTip(),
              QStringLiteral("Prüfprotokoll in Vorschau anzeigen (Strg+Alt+P); im Menü auch sichern (Strg+S) und "
                             "drucken (Strg+P) – Auswahl, ohne Auswahl alle"));
    const auto* hinweis = f.ansicht.findChild<KostenlosHinweis*>();
    EXPECT_EQ(hinweis->text(), QStringLiteral("Kostenlose Version – Prüfung ohne Gewähr"));
    EXPECT_EQ(hinweis->toolTip(), QStringLiteral("Diese kostenlose Fassung prüft nach bestem Wissen, aber ohne Gewähr."));

    // for a look by eye
    f.ansicht.resize(860, 560);
    // Saving a pixmap does not create directories, so the folder has to exist first. The macro
    // must be a string literal, because the next line joins it to the file name at compile time.
    QDir().mkpath(QStringLiteral(MORVELLE_ARTEFAKTE));
    EXPECT_TRUE(f.ansicht.grab().save(QStringLiteral(MORVELLE_ARTEFAKTE "/hauptfenster-leer.png")));

    // the drop area's button opens the same dialog as the toolbar
    f.ansicht.findChild<AblageFlaeche*>()->findChild<QPushButton*>(QStringLiteral("oeffnen"))->click();
    // The click is judged by the state's flag, which is also what makes the view open its dialog.
    EXPECT_TRUE(f.zustand.oeffnenDialog());
}

TEST(HauptAnsicht, WhileEntriesWaitReCheckStaysEnabledAndTheReportIsNot) {
    Fenster f;
    test::hinzu(f.zustand, f.ordner.dateien(3));
    // None of the three checks has been answered yet. Re-checking needs only a list that is not
    // empty, the report also needs that nothing waits or runs.
    EXPECT_TRUE(f.zustand.prueftGerade());
    EXPECT_EQ(f.ansicht.findChild<QStackedWidget*>()->currentIndex(), 1);
    // Only the footer's badge is left, since the drop area's page is now hidden.
    EXPECT_EQ(f.sichtbareHinweise(), 1);
    EXPECT_TRUE(f.aktion("erneut")->isEnabled());
    EXPECT_FALSE(f.aktion("protokoll")->isEnabled());
    test::alleFertig(f.zustand, f.laeufe);
    EXPECT_TRUE(f.aktion("protokoll")->isEnabled());
    for (const QAction* a : f.aktion("protokoll")->menu()->actions()) EXPECT_TRUE(a->isEnabled());

    // the button runs "anzeigen", its menu all three
    f.aktion("protokoll")->trigger();
    // Together with the button above, "anzeigen" runs twice, and the other two once each.
    for (QAction* a : f.aktion("protokoll")->menu()->actions()) a->trigger();
    EXPECT_EQ(f.aufrufe.anzeigen, 2);
    EXPECT_EQ(f.aufrufe.sichern, 1);
    EXPECT_EQ(f.aufrufe.drucken, 1);
    QStringList texte;
    for (const QAction* a : f.aktion("protokoll")->menu()->actions()) texte << a->text();
    EXPECT_EQ(texte, (QStringList{QStringLiteral("In Vorschau anzeigen"), QStringLiteral("Als PDF sichern …"),
                                  QStringLiteral("Drucken …")}));

    // removing the last entry brings the drop area back
    f.zustand.leeren();
    EXPECT_EQ(f.ansicht.findChild<QStackedWidget*>()->currentIndex(), 0);
}

TEST(DateiListe, ContextMenuActsOnTheSelectionWhenItHoldsTheRowElseOnTheRow) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    EXPECT_EQ(DateiListe::ziel({a, b}, c), (QSet<QUuid>{c}));
    EXPECT_EQ(DateiListe::ziel({a, b}, a), (QSet<QUuid>{a, b}));
    // An empty selection cannot hold the row, so the row alone is the target.
    EXPECT_EQ(DateiListe::ziel({}, a), (QSet<QUuid>{a}));

    Fenster f;
    test::hinzu(f.zustand, f.ordner.dateien(5));
    test::alleFertig(f.zustand, f.laeufe);
    const QList<QUuid> ids = f.ids();
    // The ids are given as 3, 1, but a set has no order, so the order of the result has to come
    // from the state's list: 1, 3.
    const QList<QUrl> urls = DateiListe::dateien(f.zustand, {ids[3], ids[1]});
    EXPECT_EQ(urls, (QList<QUrl>{f.zustand.eintraege()[1].url, f.zustand.eintraege()[3].url}));  // list order
    f.zustand.setzeAuswahl({ids[1], ids[3]});
    auto* liste = f.ansicht.findChild<DateiListe*>();
    ASSERT_NE(liste, nullptr);

    // Builds the row's menu, triggers the entry with the given text and deletes the menu, which
    // belongs to the caller. The menu is never popped up, so nothing blocks waiting for a click.
    const auto menuePunkt = [&](const QUuid& id, const QString& text) {
        QMenu* m = liste->kontextmenue(id);
        QAction* gefunden = nullptr;
        for (QAction* x : m->actions())
            if (x->text() == text) gefunden = x;
        EXPECT_NE(gefunden, nullptr) << text.toStdString();
        gefunden->trigger();
        delete m;
    };
    // a row outside the selection: only that row, and the selection stays
    menuePunkt(ids[0], QStringLiteral("Im Finder zeigen"));
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(f.aufrufe.gezeigt.size(), 1);
    EXPECT_EQ(f.aufrufe.gezeigt[0], QList<QUrl>{f.zustand.eintraege()[0].url});
    EXPECT_EQ(f.zustand.auswahl(), (QSet<QUuid>{ids[1], ids[3]}));
    // a selected row: the whole selection, in list order
    menuePunkt(ids[3], QStringLiteral("Im Finder zeigen"));
    EXPECT_EQ(f.aufrufe.gezeigt[1], (QList<QUrl>{f.zustand.eintraege()[1].url, f.zustand.eintraege()[3].url}));

    // The checks from adding the five files are recorded here too. Without clearing, the count
    // below would include them.
    f.laeufe.dateien.clear();
    menuePunkt(ids[1], QStringLiteral("Erneut prüfen"));
    test::ruhe();
    // Row 1 is part of the selection of rows 1 and 3, so both are checked again.
    EXPECT_EQ(f.laeufe.dateien.size(), 2);
    test::alleFertig(f.zustand, f.laeufe);
    // Row 4 is outside the selection, so it alone goes and the selected rows stay: 5 - 1 = 4.
    menuePunkt(ids[4], QStringLiteral("Aus der Liste entfernen"));
    EXPECT_EQ(f.zustand.eintraege().size(), 4);
    EXPECT_FALSE(f.ids().contains(ids[4]));
    EXPECT_EQ(liste->liste()->count(), 4);
}

TEST(DateiZeile, ShowsNamesAndErrorsAsPlainText) {
    // A QLabel guesses its format by default and would render these tags. File names and error
    // texts come from outside the program, so the labels must be set to plain text.
    const DateiZeile zeile(eintrag(QStringLiteral("<b>fett</b>.xml"), zustand::Fehler{QStringLiteral("<i>kaputt</i>")}));
    for (const QLabel* l : zeile.findChildren<QLabel*>()) {
        // A label without text has nothing to interpret, so its format does not matter.
        if (!l->text().isEmpty()) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        }
    }
    EXPECT_EQ(zeile.findChild<QLabel*>(QStringLiteral("untertitel"))->text(), QStringLiteral("<i>kaputt</i>"));
}

TEST(DateiListe, FollowsAndSetsTheSelectionAndDeleteRemovesIt) {
    Fenster f;
    test::hinzu(f.zustand, f.ordner.dateien(3));
    auto* liste = f.ansicht.findChild<DateiListe*>()->liste();
    ASSERT_EQ(liste->count(), 3);
    // First direction: the state's selection reaches the rows.
    f.zustand.setzeAuswahl({f.ids()[2]});
    EXPECT_TRUE(liste->item(2)->isSelected());
    EXPECT_FALSE(liste->item(0)->isSelected());
    // Second direction: a selected row reaches the state. Row 2 must stay selected beside row 0,
    // so the update may not replace the selection with the new row alone.
    liste->item(0)->setSelected(true);
    EXPECT_EQ(f.zustand.auswahl(), (QSet<QUuid>{f.ids()[0], f.ids()[2]}));
    // the rows' tooltip is the full path
    EXPECT_EQ(liste->item(1)->toolTip(), f.zustand.eintraege()[1].url.toLocalFile());

    // The delete command is expected as the list widget's first action. value(0) gives nullptr for
    // an empty list, where operator[] would assert.
    QAction* loeschen = liste->actions().value(0);
    ASSERT_NE(loeschen, nullptr);
    EXPECT_TRUE(loeschen->shortcuts().contains(QKeySequence(QKeySequence::Delete)));
    // Triggering the action directly needs no keyboard focus. Rows 0 and 2 are selected, so one of
    // three entries remains.
    loeschen->trigger();
    EXPECT_EQ(f.zustand.eintraege().size(), 1);
    EXPECT_EQ(liste->count(), 1);
}

TEST(DateiListe, AFinishedCheckBuildsOnlyItsOwnRowAgain) {
    Fenster f;
    // With one more file, the finished check would let the waiting one start. That row would
    // change from "wartet" to "wird geprüft …" and be built again as well, making two new rows
    // instead of one.
    test::hinzu(f.zustand, f.ordner.dateien(AppZustand::hoechstensGleichzeitig));  // all run, none waits
    auto* liste = f.ansicht.findChild<DateiListe*>()->liste();
    // The row widgets in list order. Their addresses serve as identity: a row that was built again
    // has another widget.
    const auto zeilen = [liste] {
        QList<QWidget*> w;
        for (int i = 0; i < liste->count(); ++i) w << liste->itemWidget(liste->item(i));
        return w;
    };
    const QList<QWidget*> vorher = zeilen();
    ASSERT_FALSE(f.laeufe.offen.isEmpty());
    // Answers only the first open check by hand. The result has to go in before finish, since one
    // added afterwards would be dropped.
    f.laeufe.offen.front()->addResult(test::Antwort(ergebnis(Status::ungueltig, 3)));
    f.laeufe.offen.front()->finish();
    test::ruhe();
    const QList<QWidget*> nachher = zeilen();
    int neu = 0;
    for (int i = 0; i < vorher.size(); ++i) neu += vorher[i] != nachher[i] ? 1 : 0;
    EXPECT_EQ(neu, 1);
    // The first open check belongs to the first file, so row 0 changed. The result has no profile,
    // hence "XML" before the count.
    EXPECT_EQ(nachher[0]->findChild<QLabel*>(QStringLiteral("untertitel"))->text(), QStringLiteral("XML · 3 Fehler"));
    // The check answered by hand leaves the queue, so that alleFertig deals only with those still
    // open.
    f.laeufe.offen.pop_front();
    test::alleFertig(f.zustand, f.laeufe);
}

// a drop as the window system delivers it
bool fallenLassen(QWidget& ziel, const QList<QUrl>& urls) {
    // The events keep only a pointer to the data, so it has to outlive both of them.
    QMimeData daten;
    daten.setUrls(urls);
    // The enter event must come first: QApplication passes a drop on to the widget that accepted
    // the last enter. When the enter is refused, the drop reaches no widget, stays unaccepted and
    // the function returns false.
    QDragEnterEvent betreten(QPoint(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&ziel, &betreten);
    QDropEvent fallen(QPointF(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&ziel, &fallen);
    return fallen.isAccepted();
}

TEST(HauptAnsicht, DropsTakeLocalFilesAndFoldersAndRefuseWebLinks) {
    Fenster f;
    EXPECT_EQ(HauptAnsicht::dateiUrls({QUrl(QStringLiteral("https://example.com/r.xml")),
                                       QUrl::fromLocalFile(QStringLiteral("/a/b.xml"))}),
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a/b.xml"))});

    EXPECT_FALSE(fallenLassen(f.ansicht, {QUrl(QStringLiteral("https://example.com/rechnung.xml"))}));
    EXPECT_FALSE(f.ansicht.ziehtDarueber());
    // Gives a collection started by mistake the time to show up before the checks that nothing
    // happened.
    test::ruhe();
    EXPECT_FALSE(f.zustand.sammeltGerade());
    EXPECT_TRUE(f.zustand.eintraege().isEmpty());

    // One file directly in the folder, one a level deeper and one of a kind that is not taken, so
    // the drop of the folder must search subfolders and leave out notiz.txt.
    f.ordner.datei(QStringLiteral("ordner/a.xml"));
    f.ordner.datei(QStringLiteral("ordner/unter/b.pdf"));
    f.ordner.datei(QStringLiteral("ordner/notiz.txt"));
    EXPECT_TRUE(fallenLassen(f.ansicht, {QUrl::fromLocalFile(f.ordner.tmp.filePath(QStringLiteral("ordner")))}));
    // The folder is searched in the background. The wait ends as soon as the search does, 10 s is
    // only the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.zustand.sammeltGerade(); }, 10000));
    QStringList namen;
    for (const auto& e : f.zustand.eintraege()) namen << e.url.fileName();
    // Sorted because the test fixes which files come in, not the order in which the search finds
    // them.
    namen.sort();
    EXPECT_EQ(namen, (QStringList{QStringLiteral("a.xml"), QStringLiteral("b.pdf")}));
}

TEST(HauptAnsicht, DragOverAFilledWindowDrawsTheBorderUntilItLeaves) {
    Fenster f;
    f.ansicht.resize(800, 600);
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(QStringLiteral("/a.xml"))});
    QDragEnterEvent betreten(QPoint(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.ansicht, &betreten);
    EXPECT_TRUE(f.ansicht.ziehtDarueber());
    EXPECT_TRUE(f.ansicht.findChild<AblageFlaeche*>()->hervorgehoben());  // empty: the drop area lights up
    QDragLeaveEvent verlassen;
    QApplication::sendEvent(&f.ansicht, &verlassen);
    EXPECT_FALSE(f.ansicht.findChild<AblageFlaeche*>()->hervorgehoben());

    test::hinzu(f.zustand, f.ordner.dateien(1));
    QApplication::sendEvent(&f.ansicht, &betreten);
    // The view has no accessor for the border, so it is found by its trait: a direct child that
    // lets mouse events through to the list below it.
    QWidget* rahmen = nullptr;
    for (QWidget* w : f.ansicht.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) rahmen = w;
    ASSERT_NE(rahmen, nullptr);
    EXPECT_TRUE(rahmen->isVisibleTo(&f.ansicht));
    // The border has to cover the whole content, here 800 x 600, and not just the list.
    EXPECT_EQ(rahmen->geometry(), f.ansicht.rect());
    QApplication::sendEvent(&f.ansicht, &verlassen);
    EXPECT_FALSE(rahmen->isVisibleTo(&f.ansicht));
}

TEST(FussZeile, ShowsSearchingReadyOrTheError) {
    test::Laeufe l;
    AppZustand z(test::gefunden(), l.laeufer());
    // A state whose search for the checker fails, for the warning case.
    AppZustand ohne([] { return std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt>(std::unexpected(BelvarnPruefer::Fehlt{})); },
                    l.laeufer());
    // Both footers exist before vorbereiten runs, so they start with the searching text and have
    // to follow the change of their state.
    const FussZeile fuss(z);
    const FussZeile fehlt(ohne);
    // which of spinner, green dot and warning sign shows
    const auto zeichen = [](const FussZeile& f) {
        // Collects every sign that shows, so comparing with a single name also proves the other
        // two hidden.
        QStringList an;
        for (const char* name : {"kreisel", "punkt", "warnung"})
            if (f.findChild<QWidget*>(QString::fromLatin1(name))->isVisibleTo(&f)) an << QString::fromLatin1(name);
        return an;
    };
    EXPECT_EQ(fuss.text(), QStringLiteral("Prüfprogramm wird gesucht …"));
    EXPECT_EQ(zeichen(fuss), QStringList{QStringLiteral("kreisel")});
    z.vorbereiten();
    test::ruhe();
    EXPECT_EQ(fuss.text(), QStringLiteral("Unabhängige Prüfung mit belvarn 0.10.1"));
    EXPECT_EQ(zeichen(fuss), QStringList{QStringLiteral("punkt")});
    // No ruhe follows here: the failure must be visible in the footer as soon as vorbereiten
    // returns.
    ohne.vorbereiten();
    EXPECT_EQ(fehlt.text(), beschreibung(BelvarnPruefer::Fehlt{}));
    EXPECT_EQ(zeichen(fehlt), QStringList{QStringLiteral("warnung")});
    EXPECT_EQ(fuss.findChildren<KostenlosHinweis*>().size(), 1);
}

TEST(OeffnenDialog, TakesFilesAndFoldersTogetherFromTheSelection) {
    Fenster f;
    f.ordner.datei(QStringLiteral("auswahl/eins.xml"));
    f.ordner.datei(QStringLiteral("auswahl/zwei.pdf"));
    f.ordner.datei(QStringLiteral("auswahl/mappe/drei.xml"));
    // The dialog is opened through the state, and the view must have created it by the time the
    // call returns.
    f.zustand.setzeOeffnenDialog(true);
    OeffnenDialog* dialog = f.ansicht.dialog();
    ASSERT_NE(dialog, nullptr);
    // Only Qt's own dialog has the child widgets the test reaches into below; a native one would
    // not offer them.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    const QString wurzel = f.ordner.tmp.filePath(QStringLiteral("auswahl"));
    dialog->setDirectory(wurzel);
    auto* ansicht = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(ansicht, nullptr);
    auto* modell = qobject_cast<QFileSystemModel*>(ansicht->model());
    ASSERT_NE(modell, nullptr);
    // QFileSystemModel reads directories in the background, so its rows appear late. The three are
    // eins.xml, zwei.pdf and mappe; before that, the indexes to select might not exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modell->rowCount(modell->index(wurzel)) == 3; }, 10000));
    // One folder and one file are selected together, while eins.xml is left out.
    for (const QString& name : {QStringLiteral("mappe"), QStringLiteral("zwei.pdf")})
        ansicht->selectionModel()->select(modell->index(wurzel + u'/' + name),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // the user clicks the dialog's own button, which a folder in the selection leaves enabled
    auto* knoepfe = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(knoepfe, nullptr);
    QPushButton* oeffnen = knoepfe->button(QDialogButtonBox::Open);
    ASSERT_NE(oeffnen, nullptr);
    EXPECT_TRUE(oeffnen->isEnabled());
    oeffnen->click();
    // Two waits in this order: first the dialog closes, then the search through the chosen folder
    // ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.zustand.oeffnenDialog(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.zustand.sammeltGerade(); }, 10000));
    QStringList namen;
    for (const auto& e : f.zustand.eintraege()) namen << e.url.fileName();
    namen.sort();
    // zwei.pdf was chosen itself and drei.xml comes from the folder mappe. eins.xml is missing
    // because it was not selected, so the dialog did not take its whole directory.
    EXPECT_EQ(namen, (QStringList{QStringLiteral("drei.xml"), QStringLiteral("zwei.pdf")}));
    EXPECT_EQ(f.ansicht.dialog(), nullptr);

    // a cancelled dialog adds nothing and closes
    f.zustand.setzeOeffnenDialog(true);
    ASSERT_NE(f.ansicht.dialog(), nullptr);
    // Rejecting must reset the state's flag at once, otherwise the state would still call for an
    // open dialog. The two entries from before stay.
    f.ansicht.dialog()->reject();
    EXPECT_FALSE(f.zustand.oeffnenDialog());
    EXPECT_EQ(f.zustand.eintraege().size(), 2);
}

}  // namespace
}  // namespace morvelle
