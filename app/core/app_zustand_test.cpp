// The state object and its queue, driven through Qt Core's event loop. A stand-in runner keeps
// every run open until the test answers it; one test runs a stand-in checker script for real.
#include "core/app_zustand.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace morvelle {
namespace {

using Abbruch = BelvarnPruefer::Abbruch;
using Antwort = std::expected<Ergebnis, Abbruch>;
using VersionsAntwort = std::expected<QString, Abbruch>;

// Compared word for word with what beschreibung() gives for a missing checker, both in entries and
// in `programm`.
const QString fehltText = QStringLiteral("Das Prüfprogramm belvarn fehlt in der App. Bitte die App neu installieren.");

// Runs that stay open until the test answers them
struct Attrappe {
    // One call of `pruefen` with its arguments. Its index in `pruefungen` is the run number the
    // tests use, counted in the order of starting. It matches the position in the list only as
    // long as nothing is removed or checked twice.
    struct Lauf {
        QString datei;
        std::optional<QString> version;
        // A QPromise cannot be copied, so it is shared; this keeps `Lauf` an ordinary copyable
        // list element.
        std::shared_ptr<QPromise<Antwort>> versprechen;
    };
    QList<Lauf> pruefungen;
    QList<std::shared_ptr<QPromise<VersionsAntwort>>> versionen;

    // The functions hold `this`, so the Attrappe must stay in place and outlive the state object
    // that uses them.
    AppZustand::Laeufer laeufer() {
        return {
            .version = [this](const BelvarnPruefer&) { return offen(versionen); },
            .pruefen =
                [this](const BelvarnPruefer&, const QString& datei, const std::optional<QString>& version) {
                    auto p = std::make_shared<QPromise<Antwort>>();
                    // Marks the run as begun; its future then stays unfinished until beantworten()
                    // ends it.
                    p->start();
                    pruefungen.append({datei, version, p});
                    return p->future();
                },
        };
    }
    template <class T>
    static QFuture<T> offen(QList<std::shared_ptr<QPromise<T>>>& liste) {
        auto p = std::make_shared<QPromise<T>>();
        p->start();
        liste.append(p);
        return p->future();
    }
};

template <class T>
void beantworten(QPromise<T>& p, T wert) {
    // The result goes in before finish(). A future that finishes without one would reach the state
    // object as a failed run.
    p.addResult(std::move(wert));
    p.finish();
}

// Leaves `grundlage` unset when no rule sets are given, which is the case versionsText() has to
// skip.
Ergebnis ergebnis(Status status, QStringList regelstaende = {}) {
    Ergebnis e;
    e.status = status;
    if (status == Status::fehler) e.fehler = QStringLiteral("kein Bericht");
    if (!regelstaende.isEmpty()) e.grundlage = Pruefgrundlage{.regelstaende = std::move(regelstaende)};
    return e;
}

// One state object over a temporary folder, with a spy on every observed field
struct Pruefstand {
    QTemporaryDir tmp;
    // Declared before `z`, which takes its functions from it, so it is also destroyed after `z`.
    // The spies come after `z` because they connect to it.
    Attrappe attrappe;
    // Read at every call of the finder, so a test can make the checker vanish or return between
    // two workers.
    bool programmDa = true;
    // Counts start-ups and workers together, since each locates the checker once. The tests use it
    // to see how many workers have run.
    int findenAufrufe = 0;
    AppZustand z{[this]() -> std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> {
                     ++findenAufrufe;
                     if (!programmDa) return std::unexpected(BelvarnPruefer::Fehlt{});
                     // The path is never executed, because the Attrappe answers in place of a
                     // process.
                     return BelvarnPruefer{.programm = QStringLiteral("/attrappe/belvarn")};
                 },
                 attrappe.laeufer()};
    QSignalSpy eintraege{&z, &AppZustand::eintraegeGeaendert};
    QSignalSpy auswahl{&z, &AppZustand::auswahlGeaendert};
    QSignalSpy programm{&z, &AppZustand::programmGeaendert};
    QSignalSpy dialog{&z, &AppZustand::oeffnenDialogGeaendert};

    // Really creates the file, as a path that does not exist is not collected; the first scenario
    // relies on that.
    QUrl datei(const QString& name) {
        QFile f(tmp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        return QUrl::fromLocalFile(tmp.filePath(name));
    }
    QList<QUrl> dateien(int anzahl, const QString& vorne = QStringLiteral("r")) {
        QList<QUrl> urls;
        for (int i = 0; i < anzahl; ++i) urls << datei(vorne + QString::number(i) + QStringLiteral(".xml"));
        return urls;
    }
    // adds and waits until the collection is applied, and the worker has had its turn
    void hinzu(const QList<QUrl>& urls) {
        z.hinzufuegen(urls);
        // sammeltGerade() turns false just as the files are applied, with the worker still only
        // queued; ruhe() then gives it its turn. After bereit() the first checks are open on
        // return, otherwise only the worker's version query is.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !z.sammeltGerade(); }, 10000));
        ruhe();
    }
    // lets every posted event and future callback run
    static void ruhe() {
        // One pass is not enough, because a handled event often posts the next: a finished future
        // calls its watcher, which queues a worker, which starts new runs.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // programm bereit with "belvarn 1", through start-up
    void bereit() {
        z.vorbereiten();
        // Expects no other version query to be open, so call it before files are added.
        EXPECT_EQ(attrappe.versionen.size(), 1);
        beantworten(*attrappe.versionen.back(), VersionsAntwort(QStringLiteral("belvarn 1")));
        ruhe();
        EXPECT_EQ(z.programm(), AppZustand::Pruefprogramm(zustand::Bereit{QStringLiteral("belvarn 1")}));
        // Emptied so that tests count later queries from zero and bereit() can be called a second
        // time.
        attrappe.versionen.clear();
    }
    // `lauf` is an index into `pruefungen`, and that run must have been started already. On return
    // the worker has also refilled the free slot.
    void antworten(qsizetype lauf, Antwort a) {
        beantworten(*attrappe.pruefungen[lauf].versprechen, std::move(a));
        ruhe();
    }
    void antworten(qsizetype lauf, Status s) { antworten(lauf, ergebnis(s)); }
    // three files: finished valid, failed, still running
    void dreiStaende() {
        // With three files all checks start at once, so run numbers and list positions agree: run
        // 0 is valid, run 1 breaks off and run 2 stays open, keeping the worker alive.
        bereit();
        hinzu(dateien(3));
        antworten(0, Status::gueltig);
        antworten(1, std::unexpected(Abbruch{QStringLiteral("kaputt")}));
        EXPECT_EQ(staende(), "GXL");
    }

    // one letter per entry: W waits, L runs, G/U/F finished valid/invalid/failed, X error
    QString staende() const {
        QString s;
        for (const AppZustand::Eintrag& e : z.eintraege()) {
            if (const auto* f = std::get_if<zustand::Fertig>(&e.stand))
                s += f->ergebnis.status == Status::gueltig     ? u'G'
                     : f->ergebnis.status == Status::ungueltig ? u'U'
                                                               : u'F';
            else if (std::holds_alternative<zustand::Fehler>(e.stand))
                s += u'X';
            else if (std::holds_alternative<zustand::Wartet>(e.stand))
                s += u'W';
            else
                s += u'L';
        }
        return s;
    }
    QUuid id(qsizetype i) const { return z.eintraege().at(i).id; }
    QStringList namen() const {
        QStringList n;
        for (const AppZustand::Eintrag& e : z.eintraege()) n << e.url.fileName();
        return n;
    }
    // Lists the starts in order, so a file checked twice appears twice.
    QStringList gepruefteDateien() const {
        QStringList n;
        for (const Attrappe::Lauf& l : attrappe.pruefungen) n << QFileInfo(l.datei).fileName();
        return n;
    }
};

// The behaviours of the queue and the state, one scenario a row
TEST(AppZustand, Scenarios) {
    struct Case {
        const char* name;
        std::function<void(Pruefstand&)> ablauf;
    };
    const Case cases[] = {
        {"nothing collected changes nothing",
         [](Pruefstand& p) {
             // One URL is not a local file and the other names a file that was never created. The
             // collection comes out empty, so no worker starts and the finder is not called.
             p.hinzu({QUrl(QStringLiteral("https://example.com/r.xml")), QUrl::fromLocalFile(p.tmp.filePath("weg.xml"))});
             EXPECT_TRUE(p.z.eintraege().isEmpty());
             EXPECT_EQ(p.eintraege.count() + p.auswahl.count(), 0);
             EXPECT_EQ(p.findenAufrufe, 0);
         }},
        {"ten files: listed, first selected, four run, the fifth after the first result",
         [](Pruefstand& p) {
             const QList<QUrl> urls = p.dateien(10);
             p.z.hinzufuegen(urls);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !p.z.eintraege().isEmpty(); }, 10000));
             // No check can start before the version query is answered, so all ten still wait
             // here.
             EXPECT_EQ(p.staende(), "WWWWWWWWWW");
             EXPECT_EQ(p.namen(), (QStringList{"r0.xml", "r1.xml", "r2.xml", "r3.xml", "r4.xml", "r5.xml", "r6.xml",
                                               "r7.xml", "r8.xml", "r9.xml"}));
             EXPECT_EQ(p.z.auswahl(), QSet<QUuid>{p.id(0)});
             EXPECT_EQ(p.z.ausgewaehlt(), QList<AppZustand::Eintrag>{p.z.eintraege().front()});
             EXPECT_TRUE(p.z.prueftGerade());
             Pruefstand::ruhe();
             // the worker asks the version first, as programm is not yet bereit
             EXPECT_EQ(p.findenAufrufe, 1);
             ASSERT_EQ(p.attrappe.versionen.size(), 1);
             EXPECT_TRUE(p.attrappe.pruefungen.isEmpty());
             // This one answer makes `programm` bereit and lets the worker fill its four slots.
             beantworten(*p.attrappe.versionen[0], VersionsAntwort(QStringLiteral("belvarn 0.10.1")));
             Pruefstand::ruhe();
             EXPECT_EQ(p.z.programm(), AppZustand::Pruefprogramm(zustand::Bereit{QStringLiteral("belvarn 0.10.1")}));
             EXPECT_EQ(p.staende(), "LLLLWWWWWW");
             EXPECT_EQ(p.gepruefteDateien(), (QStringList{"r0.xml", "r1.xml", "r2.xml", "r3.xml"}));
             EXPECT_EQ(p.attrappe.pruefungen[0].version, QStringLiteral("belvarn 0.10.1"));
             EXPECT_EQ(p.attrappe.pruefungen[0].datei, urls[0].toLocalFile());
             // Frees one slot, which goes to r4.xml as run 4. The results need not come in list
             // order.
             p.antworten(2, Status::ungueltig);
             EXPECT_EQ(p.staende(), "LLULLWWWWW");
             EXPECT_EQ(p.gepruefteDateien().last(), "r4.xml");
             // Ascending order matters, since run i must exist before it is answered. Runs 0 to 4
             // exist here; answering 0, 1, 3, 4 and 5 starts runs 5 to 9.
             for (qsizetype i = 0; i < 10; ++i)
                 if (i != 2) p.antworten(i, Status::gueltig);
             EXPECT_EQ(p.staende(), "GGUGGGGGGG");
             EXPECT_FALSE(p.z.prueftGerade());
             EXPECT_EQ(p.attrappe.pruefungen.size(), 10);
             // One worker served all ten files: the checker was located once and asked for its
             // version once.
             EXPECT_EQ(p.findenAufrufe, 1);
             EXPECT_EQ(p.attrappe.versionen.size(), 1);
         }},
        {"a selection is kept; none selects the first collected, even when listed",
         [](Pruefstand& p) {
             p.bereit();
             p.hinzu(p.dateien(2));
             // Selects the second entry, so that a selection wrongly reset to the first would
             // show.
             p.z.setzeAuswahl({p.id(1)});
             p.hinzu({p.datei(QStringLiteral("neu.xml"))});
             EXPECT_EQ(p.z.auswahl(), QSet<QUuid>{p.id(1)});
             p.z.setzeAuswahl({});
             // r1.xml comes first in this call and is already listed, so its existing entry is
             // selected, not the new file's.
             p.hinzu({QUrl::fromLocalFile(p.tmp.filePath("r1.xml")), p.datei(QStringLiteral("neuer.xml"))});
             EXPECT_EQ(p.z.auswahl(), QSet<QUuid>{p.id(1)});
             EXPECT_EQ(p.namen(), (QStringList{"r0.xml", "r1.xml", "neu.xml", "neuer.xml"}));
         }},
        {"a listed path re-queues its entry, whatever its state",
         [](Pruefstand& p) {
             p.dreiStaende();
             const QList<AppZustand::Eintrag> vorher = p.z.eintraege();
             // given in another spelling of the same path
             p.hinzu({QUrl::fromLocalFile(p.tmp.path() + QStringLiteral("/./r1.xml")),
                      QUrl::fromLocalFile(p.tmp.filePath("r0.xml")), QUrl::fromLocalFile(p.tmp.filePath("r2.xml"))});
             // No check starts although three slots are free. Run 2 is still open, and the worker
             // takes more only when a check ends.
             EXPECT_EQ(p.staende(), "WWW");
             for (qsizetype i = 0; i < 3; ++i) {
                 // The entries keep their ids, their places and the URL they were first listed
                 // with, even for the path spelled differently.
                 EXPECT_EQ(p.z.eintraege()[i].id, vorher[i].id);
                 EXPECT_EQ(p.z.eintraege()[i].url, vorher[i].url);
             }
         }},
        {"removing a running entry drops its result, and its check keeps the slot",
         [](Pruefstand& p) {
             p.bereit();
             p.hinzu(p.dateien(5));
             EXPECT_EQ(p.staende(), "LLLLW");
             p.z.setzeAuswahl({p.id(0), p.id(4)});
             const QUuid weg = p.id(0);
             p.z.entfernen({weg});
             EXPECT_EQ(p.staende(), "LLLW");
             // The fifth entry has moved up to index 3 and stays selected; only the removed id
             // left the selection.
             EXPECT_EQ(p.z.auswahl(), QSet<QUuid>{p.id(3)});
             const qsizetype signale = p.eintraege.count();
             // The removed entry's check still counts as one of four, so r4.xml starts only now.
             // Run 1 belongs to r1.xml, which has moved to index 0, hence "GLLL".
             p.antworten(1, Status::gueltig);
             EXPECT_EQ(p.staende(), "GLLL");
             p.eintraege.clear();
             p.antworten(0, Status::gueltig);
             EXPECT_EQ(p.staende(), "GLLL");
             // The dropped result sends no signal. `signale` being above zero shows that the spy
             // does count changes.
             EXPECT_EQ(p.eintraege.count(), 0);
             EXPECT_GT(signale, 0);
             EXPECT_EQ(p.attrappe.pruefungen.size(), 5);
         }},
        {"clearing during checks: no entry, nothing checking, results dropped, a new worker later",
         [](Pruefstand& p) {
             p.bereit();
             p.hinzu(p.dateien(5));
             p.z.leeren();
             EXPECT_TRUE(p.z.eintraege().isEmpty());
             EXPECT_TRUE(p.z.auswahl().isEmpty());
             EXPECT_FALSE(p.z.prueftGerade());
             p.eintraege.clear();
             // Only four runs exist, as the fifth file was still waiting when the list was
             // cleared. With the last answer the worker ends.
             for (qsizetype i = 0; i < 4; ++i) p.antworten(i, Status::gueltig);
             EXPECT_EQ(p.eintraege.count(), 0);
             EXPECT_EQ(p.attrappe.pruefungen.size(), 4);
             p.hinzu({p.datei(QStringLiteral("neu.xml"))});
             EXPECT_EQ(p.findenAufrufe, 3);  // start-up, the first worker, this one
             EXPECT_EQ(p.staende(), "L");
         }},
        {"clearing drops files still being collected",
         [](Pruefstand& p) {
             p.bereit();
             p.z.hinzufuegen(p.dateien(3));
             // Called before the event loop runs again, so the collection is not applied yet even
             // if its thread is already done.
             p.z.leeren();
             EXPECT_FALSE(p.z.sammeltGerade());
             // Gives the collecting thread time to finish, so that its late callback comes while
             // the test is still looking.
             QTest::qWait(50);
             Pruefstand::ruhe();
             EXPECT_TRUE(p.z.eintraege().isEmpty());
             EXPECT_TRUE(p.z.auswahl().isEmpty());
         }},
        {"re-checking all re-queues everything but running entries",
         [](Pruefstand& p) {
             p.dreiStaende();
             p.z.erneutPruefen();
             EXPECT_EQ(p.staende(), "WWL");
             Pruefstand::ruhe();
             // the worker waits for its running check before it takes more
             EXPECT_EQ(p.staende(), "WWL");
             p.antworten(2, Status::ungueltig);
             // The end of run 2 leads to a refill, which starts r0.xml and r1.xml again as runs 3
             // and 4.
             EXPECT_EQ(p.staende(), "LLU");
             EXPECT_EQ(p.gepruefteDateien(), (QStringList{"r0.xml", "r1.xml", "r2.xml", "r0.xml", "r1.xml"}));
         }},
        {"re-checking a set, and the empty set which only starts a worker",
         [](Pruefstand& p) {
             // Without bereit(), the worker's own version query makes `programm` bereit.
             p.hinzu(p.dateien(3));
             beantworten(*p.attrappe.versionen[0], VersionsAntwort(QStringLiteral("belvarn 1")));
             Pruefstand::ruhe();
             for (qsizetype i = 0; i < 3; ++i) p.antworten(i, Status::gueltig);
             // The random id belongs to no entry and is ignored. The previous worker has ended, so
             // this call starts a new one.
             p.z.erneutPruefen(QSet<QUuid>{p.id(0), p.id(2), QUuid::createUuid()});
             EXPECT_EQ(p.staende(), "WGW");
             Pruefstand::ruhe();
             EXPECT_EQ(p.staende(), "LGL");
             // Runs 3 and 4 are the second checks of r0.xml and r2.xml; r1.xml was not in the set
             // and keeps its first result.
             p.antworten(3, Status::ungueltig);
             p.antworten(4, Status::gueltig);
             EXPECT_EQ(p.staende(), "UGG");
             p.eintraege.clear();
             const int vorher = p.findenAufrufe;
             // An empty set means no entry, while leaving the argument out means every entry.
             p.z.erneutPruefen(QSet<QUuid>{});
             Pruefstand::ruhe();
             EXPECT_EQ(p.eintraege.count(), 0);
             EXPECT_EQ(p.findenAufrufe, vorher + 1);
             EXPECT_EQ(p.attrappe.versionen.size(), 1);  // bereit already: not asked again
         }},
        {"the empty set asks the version while programm is not bereit",
         [](Pruefstand& p) {
             p.z.erneutPruefen(QSet<QUuid>{});
             Pruefstand::ruhe();
             EXPECT_EQ(p.findenAufrufe, 1);
             ASSERT_EQ(p.attrappe.versionen.size(), 1);
             beantworten(*p.attrappe.versionen[0], VersionsAntwort(QStringLiteral("belvarn 2")));
             Pruefstand::ruhe();
             EXPECT_EQ(p.z.programm(), AppZustand::Pruefprogramm(zustand::Bereit{QStringLiteral("belvarn 2")}));
             // With no file listed the worker ends right after the version answer.
             EXPECT_TRUE(p.attrappe.pruefungen.isEmpty());
         }},
        {"a version the worker cannot read: checks run without one, programm unchanged",
         [](Pruefstand& p) {
             p.hinzu(p.dateien(1));
             beantworten(*p.attrappe.versionen[0], VersionsAntwort(std::unexpected(Abbruch{QStringLiteral("nein")})));
             Pruefstand::ruhe();
             EXPECT_EQ(p.z.programm(), AppZustand::Pruefprogramm(zustand::Startet{}));
             ASSERT_EQ(p.attrappe.pruefungen.size(), 1);
             // The check gets no version instead of an error text, and it does run.
             EXPECT_EQ(p.attrappe.pruefungen[0].version, std::nullopt);
         }},
        {"no checker, then a checker",
         [](Pruefstand& p) {
             p.bereit();
             p.hinzu(p.dateien(1));
             p.antworten(0, Status::gueltig);
             // The checker disappears after a successful start-up, so only the next worker
             // notices.
             p.programmDa = false;
             p.hinzu(p.dateien(2, QStringLiteral("n")));
             // Only the new, waiting entries fail; the finished one keeps its result.
             EXPECT_EQ(p.staende(), "GXX");
             EXPECT_EQ(p.z.eintraege()[1].stand, AppZustand::Stand(zustand::Fehler{fehltText}));
             EXPECT_EQ(p.z.programm(), AppZustand::Pruefprogramm(zustand::Bereit{QStringLiteral("belvarn 1")}));
             EXPECT_FALSE(p.z.prueftGerade());
             p.programmDa = true;
             p.z.erneutPruefen(QSet<QUuid>{p.id(1), p.id(2)});
             Pruefstand::ruhe();
             // Failed entries can be queued again. They run without a new version query because
             // `programm` is still bereit.
             EXPECT_EQ(p.staende(), "GLL");
         }},
        {"start-up without a checker, or with one that does not answer",
         [](Pruefstand& p) {
             p.programmDa = false;
             p.z.vorbereiten();
             // Needs no event loop turn: a checker that is not found is reported within
             // vorbereiten() itself.
             EXPECT_EQ(p.z.programm(), AppZustand::Pruefprogramm(zustand::Fehler{fehltText}));
             EXPECT_EQ(p.z.versionsText(), std::nullopt);
             p.programmDa = true;
             p.z.vorbereiten();
             beantworten(*p.attrappe.versionen[0], VersionsAntwort(std::unexpected(Abbruch{QStringLiteral("stumm")})));
             Pruefstand::ruhe();
             EXPECT_EQ(p.z.programm(), AppZustand::Pruefprogramm(zustand::Fehler{QStringLiteral("stumm")}));
             // Counts Startet to the first error text and that text to the second: two errors with
             // different texts are different values.
             EXPECT_EQ(p.programm.count(), 2);
         }},
        {"versionsText",
         [](Pruefstand& p) {
             EXPECT_EQ(p.z.versionsText(), std::nullopt);
             p.bereit();
             EXPECT_EQ(p.z.versionsText(), QStringLiteral("Unabhängige Prüfung mit belvarn 1"));
             p.hinzu(p.dateien(4));
             // The answers come for runs 3, 2 and 0, and run 1 stays open. In list order r0.xml
             // names no rule sets and r1.xml has no result, so r2.xml supplies the text although
             // r3.xml finished earlier.
             p.antworten(3, ergebnis(Status::gueltig, {QStringLiteral("später 9")}));
             p.antworten(2, ergebnis(Status::ungueltig, {QStringLiteral("KoSIT xrechnung 3.0.2"), QStringLiteral("CEN en16931 1.3.14")}));
             p.antworten(0, ergebnis(Status::gueltig));
             EXPECT_EQ(p.z.versionsText(),
                       QStringLiteral("Unabhängige Prüfung mit belvarn 1 \u00B7 KoSIT xrechnung 3.0.2, CEN en16931 1.3.14"));
         }},
        {"zusammenfassung sums up to gesamt",
         [](Pruefstand& p) {
             EXPECT_EQ(p.z.zusammenfassung(), AppZustand::Zusammenfassung{});
             p.bereit();
             p.hinzu(p.dateien(6));
             p.antworten(0, Status::gueltig);
             p.antworten(1, Status::ungueltig);
             p.antworten(2, Status::fehler);
             p.antworten(3, std::unexpected(Abbruch{QStringLiteral("kaputt")}));
             // The letters are checked first because `fehler` must count both F, a result with
             // status fehler, and X, a check that broke off.
             EXPECT_EQ(p.staende(), "GUFXLL");
             p.z.erneutPruefen(QSet<QUuid>{p.id(0)});
             EXPECT_EQ(p.staende(), "WUFXLL");
             // "WUFXLL" gives no valid, 1 invalid, 2 failed and 3 open entries, 6 in all. The
             // re-queued entry no longer counts as valid.
             EXPECT_EQ(p.z.zusammenfassung(),
                       (AppZustand::Zusammenfassung{.gesamt = 6, .gueltig = 0, .ungueltig = 1, .fehler = 2, .offen = 3}));
         }},
        {"unchanged values notify nothing",
         [](Pruefstand& p) {
             // An empty selection and a closed dialog are the starting values, so setting them is
             // no change.
             p.z.setzeAuswahl({});
             p.z.setzeOeffnenDialog(false);
             EXPECT_EQ(p.auswahl.count() + p.dialog.count(), 0);
             p.z.setzeOeffnenDialog(true);
             p.z.setzeOeffnenDialog(true);
             EXPECT_EQ(p.dialog.count(), 1);
             EXPECT_TRUE(p.z.oeffnenDialog());
             p.bereit();
             p.bereit();  // the same version again
             EXPECT_EQ(p.programm.count(), 1);
             // Adding files with nothing selected selects the first one, which is the single
             // selection change counted below; setting the same set again adds none.
             p.hinzu(p.dateien(5));
             p.z.setzeAuswahl({p.id(0)});
             EXPECT_EQ(p.auswahl.count(), 1);
             p.eintraege.clear();
             // The fifth file has no slot yet. Queuing it again raises its round but leaves its
             // state as it was, so nothing is notified.
             p.z.erneutPruefen(QSet<QUuid>{p.id(4)});  // waits already
             p.z.entfernen({QUuid::createUuid()});
             p.z.leeren();
             p.z.leeren();
             // Of the four calls only the first leeren() changes the list. It also empties the
             // selection, the second change counted there.
             EXPECT_EQ(p.eintraege.count(), 1);
             EXPECT_EQ(p.auswahl.count(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a state object, a folder and spies of its own, so counts and run numbers
        // start from zero.
        Pruefstand p;
        ASSERT_TRUE(p.tmp.isValid());
        c.ablauf(p);
    }
}

// Start-up and a worker both ask the version; the answer that arrives later stands, but a
// worker's failure changes nothing
TEST(AppZustand, LaterVersionAnswerStands) {
    struct Case {
        const char* name;
        // Gives only the order in which the answers arrive. The queries themselves always start
        // with start-up's.
        bool workerZuerst;  // the worker's answer arrives first
        VersionsAntwort start;
        VersionsAntwort worker;
        AppZustand::Pruefprogramm want;
    };
    const VersionsAntwort eins = QStringLiteral("belvarn 1");
    const VersionsAntwort zwei = QStringLiteral("belvarn 2");
    const VersionsAntwort kaputt = std::unexpected(Abbruch{QStringLiteral("kaputt")});
    // In the last two rows one side fails last. A start-up failure replaces the worker's Bereit,
    // while a worker's failure leaves start-up's Bereit standing.
    const Case cases[] = {
        {"worker first", true, eins, zwei, zustand::Bereit{QStringLiteral("belvarn 1")}},
        {"start-up first", false, eins, zwei, zustand::Bereit{QStringLiteral("belvarn 2")}},
        {"start-up fails last", true, kaputt, zwei, zustand::Fehler{QStringLiteral("kaputt")}},
        {"worker fails last", false, eins, kaputt, zustand::Bereit{QStringLiteral("belvarn 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pruefstand p;
        p.z.vorbereiten();
        p.hinzu(p.dateien(1));
        // Start-up's query is left open, so the worker does not find `programm` bereit and asks
        // for itself: index 0 is start-up's query, index 1 the worker's.
        ASSERT_EQ(p.attrappe.versionen.size(), 2);
        auto& start = *p.attrappe.versionen[0];
        auto& worker = *p.attrappe.versionen[1];
        if (c.workerZuerst) {
            beantworten(worker, c.worker);
            Pruefstand::ruhe();
            beantworten(start, c.start);
        } else {
            beantworten(start, c.start);
            Pruefstand::ruhe();
            beantworten(worker, c.worker);
        }
        Pruefstand::ruhe();
        EXPECT_EQ(p.z.programm(), c.want);
        ASSERT_EQ(p.attrappe.pruefungen.size(), 1);
        // The check gets the answer to the worker's own query, not what `programm` holds. In the
        // "worker first" row it runs with "belvarn 2" although "belvarn 1" stands in the end.
        EXPECT_EQ(p.attrappe.pruefungen[0].version,
                  c.worker ? std::optional<QString>(*c.worker) : std::nullopt);
    }
}

// A file added again while its check runs is checked again; only the newest check's result
// is written, in whichever order the two checks end
TEST(AppZustand, OnlyTheNewestRequestWritesItsResult) {
    struct Schritt {
        qsizetype lauf;  // 0: a's first check, 1: b's, 2: a's second
        Status status;
        const char* want;
    };
    struct Case {
        const char* name;
        std::vector<Schritt> schritte;
    };
    using enum Status;
    // Every row starts from "WL", with a's first check still open. Whichever run ends first frees
    // the worker to start a's second check, so run 2 exists from the second step on. Both checks
    // of a give different verdicts, so a stale result would show as G in place of U.
    const Case cases[] = {
        {"the old check ends while the entry waits",
         {{0, gueltig, "LL"}, {2, ungueltig, "UL"}, {1, gueltig, "UG"}}},
        {"the new check ends first, the old one later",
         {{1, gueltig, "LG"}, {2, ungueltig, "UG"}, {0, gueltig, "UG"}}},
        {"the old check ends while the new one runs",
         {{1, gueltig, "LG"}, {0, gueltig, "LG"}, {2, ungueltig, "UG"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pruefstand p;
        p.bereit();
        const QList<QUrl> ab{p.datei(QStringLiteral("a.xml")), p.datei(QStringLiteral("b.xml"))};
        p.hinzu(ab);
        EXPECT_EQ(p.staende(), "LL");
        // Adds a.xml while run 0 is open: the entry goes back to waiting in a new round, and run 0
        // can no longer write to it.
        p.hinzu({ab[0]});
        EXPECT_EQ(p.staende(), "WL");
        for (const Schritt& s : c.schritte) {
            p.antworten(s.lauf, s.status);
            EXPECT_EQ(p.staende(), s.want) << "after run " << s.lauf;
        }
        // The outdated check is not stopped, so a.xml is checked twice in all.
        EXPECT_EQ(p.gepruefteDateien(), (QStringList{"a.xml", "b.xml", "a.xml"}));
        EXPECT_FALSE(p.z.prueftGerade());
    }
}

// Runs and collections that end after the state object is gone touch nothing
TEST(AppZustand, GoneWhileBusy) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Attrappe attrappe;
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i) {
        QFile f(tmp.filePath(QStringLiteral("r%1.xml").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(f.fileName());
    }
    // Held by pointer so that it can be destroyed in the middle of the test, while the Attrappe
    // and its open promises live on.
    auto z = std::make_unique<AppZustand>(
        []() -> std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> { return BelvarnPruefer{.programm = QStringLiteral("/attrappe/belvarn")}; },
        attrappe.laeufer());
    z->vorbereiten();
    z->hinzufuegen(urls);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !z->sammeltGerade(); }, 10000));
    Pruefstand::ruhe();
    // Only the worker's query is answered, which starts the three checks. Start-up's query at
    // index 0 stays open on purpose.
    beantworten(*attrappe.versionen[1], VersionsAntwort(QStringLiteral("belvarn 1")));
    Pruefstand::ruhe();
    ASSERT_EQ(attrappe.pruefungen.size(), 3);
    // A second collection is begun without running the event loop, so at the reset a version
    // query, three checks and a collection have yet to report.
    z->hinzufuegen(urls);
    z.reset();
    beantworten(*attrappe.versionen[0], VersionsAntwort(QStringLiteral("belvarn 1")));
    for (const Attrappe::Lauf& l : attrappe.pruefungen) beantworten(*l.versprechen, Antwort(ergebnis(Status::gueltig)));
    // Time for the collecting thread to end as well. No expectation follows: a callback into the
    // destroyed object would show only as a crash or a sanitizer report.
    QTest::qWait(100);
    Pruefstand::ruhe();
}

// A big folder collected first and a file right after: the folder's files come first
TEST(AppZustand, QuickAddsKeepTheirOrder) {
    Pruefstand p;
    p.bereit();
    QDir(p.tmp.path()).mkdir(QStringLiteral("viele"));
    // Enough files to make the first collection take clearly longer than the single file after it,
    // so the second is likely to finish first.
    for (int i = 0; i < 500; ++i) p.datei(QStringLiteral("viele/v%1.xml").arg(i));
    const QUrl einzeln = p.datei(QStringLiteral("einzeln.xml"));
    p.z.hinzufuegen({QUrl::fromLocalFile(p.tmp.filePath(QStringLiteral("viele")))});
    p.z.hinzufuegen({einzeln});
    // An empty call also takes a place in the queue and must leave it again, or sammeltGerade()
    // would stay true and the wait below would fail.
    p.z.hinzufuegen({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.z.sammeltGerade(); }, 30000));
    ASSERT_EQ(p.z.eintraege().size(), 501);
    EXPECT_EQ(p.namen().front(), "v0.xml");
    EXPECT_EQ(p.namen().back(), "einzeln.xml");
    // The selection goes to the first file of the earliest call, not of the collection that ended
    // first.
    EXPECT_EQ(p.z.auswahl(), QSet<QUuid>{p.id(0)});
}

// The real runner with a stand-in checker that logs when each run starts and ends
TEST(AppZustand, RealRunsNeverMoreThanFourAtOnce) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString protokoll = tmp.filePath(QStringLiteral("protokoll"));
    const QString programm = tmp.filePath(QStringLiteral("belvarn"));
    {
        QFile f(programm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The version call exits before anything is logged, so the log holds checks only. The
        // fourth argument is taken as the file. The one-second sleep makes runs overlap, so that
        // the peak in the log shows the limit.
        f.write(QStringLiteral(R"(#!/bin/sh
if [ "$1" = --version ]; then echo "belvarn 0.10.1"; exit 0; fi
echo "start $4" >> '%1'
sleep 1
echo "ende $4" >> '%1'
echo '[{"recommendation": "accept"}]'
)")
                    .arg(protokoll)
                    .toUtf8());
        // Closed before it is made executable and started, so the whole script is on disk by then.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QList<QUrl> urls;
    for (int i = 0; i < 10; ++i) {
        const QString pfad = tmp.filePath(QStringLiteral("r%1.xml").arg(i));
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(pfad);
    }
    // Only the finder is replaced. The runner is the default one, so each check is a real child
    // process.
    AppZustand z([&]() -> std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> { return BelvarnPruefer{.programm = programm}; });
    z.vorbereiten();
    z.hinzufuegen(urls);
    // prueftGerade() is also false before the collection has been applied, so the list must be
    // non-empty too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !z.eintraege().isEmpty() && !z.prueftGerade(); }, 60000));
    EXPECT_EQ(z.zusammenfassung(), (AppZustand::Zusammenfassung{.gesamt = 10, .gueltig = 10}));
    EXPECT_EQ(z.programm(), AppZustand::Pruefprogramm(zustand::Bereit{QStringLiteral("belvarn 0.10.1")}));

    QFile f(protokoll);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList zeilen = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Ten files with one start line and one end line each. A file checked twice or a run cut short
    // would change the number.
    ASSERT_EQ(zeilen.size(), 20);
    // Replays the log as a running count: up at each start, down at each end. The peak must be
    // exactly 4: more would break the limit, fewer would mean that slots stayed empty.
    int laufend = 0;
    int hoechstens = 0;
    QStringList begonnen;
    for (const QString& zeile : zeilen) {
        if (zeile.startsWith(u"start ")) {
            ++laufend;
            // Skips the six characters of "start " to get the path.
            begonnen << QFileInfo(zeile.mid(6)).fileName();
        } else {
            --laufend;
        }
        hoechstens = std::max(hoechstens, laufend);
    }
    EXPECT_EQ(hoechstens, 4);
    EXPECT_EQ(laufend, 0);
    // the first four in list order start before any other
    EXPECT_EQ(QSet<QString>(begonnen.begin(), begonnen.begin() + 4),
              (QSet<QString>{"r0.xml", "r1.xml", "r2.xml", "r3.xml"}));
    EXPECT_EQ(begonnen.size(), 10);
}

}  // namespace
}  // namespace morvelle
