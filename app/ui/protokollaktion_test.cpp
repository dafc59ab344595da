// The report actions over a real state object with five listed files. The desktop (clock, cache
// folder, renderer, dialogs, opener, revealer, warnings) is a recording stand-in.
#include "ui/protokollaktion.hpp"

#include "core/app_info.hpp"
#include "qt_druck_test.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QFuture>

#include <gtest/gtest.h>

#include <memory>

namespace morvelle::Protokollaktion {
namespace {

using Abbruch = BelvarnPruefer::Abbruch;

// Pruefstand calls vorbereiten() for fehlt and bereit, but not for startet, its default. Most
// tests here therefore run on entries whose check has not begun.
enum class Programm { startet, fehlt, bereit };

// Checks that finish at once as valid, a checker that is missing, or one that never answers.
struct Zustand {
    // Keeps each unanswered promise alive. Destroying a started QPromise would cancel and finish
    // its future, and the checker would no longer look as if it were still starting. It stands
    // before z so that it is built first and destroyed last, because the version callback that z
    // holds appends to it.
    QList<std::shared_ptr<QPromise<std::expected<QString, Abbruch>>>> offen;
    AppZustand z;

    // The version callback captures this, so a Zustand must stay at its address once built. The
    // finder needs only p and takes it by value.
    explicit Zustand(Programm p)
        : z([p]() -> std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> {
                if (p == Programm::fehlt) return std::unexpected(BelvarnPruefer::Fehlt{});
                return BelvarnPruefer{.programm = QStringLiteral("/attrappe/belvarn")};
            },
            AppZustand::Laeufer{
                .version =
                    [this, p](const BelvarnPruefer&) {
                        // A ready future gives the version without any waiting.
                        // HeaderNamesTheCheckerOnlyWhenReady expects this same string in the
                        // report header.
                        if (p == Programm::bereit)
                            return QtFuture::makeReadyFuture(
                                std::expected<QString, Abbruch>(QStringLiteral("belvarn 0.10.1")));
                        auto versprechen = std::make_shared<QPromise<std::expected<QString, Abbruch>>>();
                        // Started but never finished: whoever watches the future sees a running
                        // call that gives no result.
                        versprechen->start();
                        offen << versprechen;
                        return versprechen->future();
                    },
                .pruefen =
                    [](const BelvarnPruefer&, const QString&, const std::optional<QString>&) {
                        // Only the status is set, everything else keeps its default. The tests
                        // here look at which files are reported and where the bytes go, not at the
                        // findings.
                        Ergebnis e;
                        e.status = Status::gueltig;
                        return QtFuture::makeReadyFuture(std::expected<Ergebnis, Abbruch>(e));
                    },
            }) {}
};

// What the desktop functions were asked to do, each list in call order. Tests compare whole lists,
// so one call too many fails just as a missing one does.
struct Aufnahme {
    QStringList dokumente;  // plain text of each rendered report
    QList<Pruefprotokoll::Kopf> koepfe;
    QStringList vorschlaege;
    QStringList geoeffnet;
    QStringList gezeigt;
    QStringList warnungen;
    int druckDialoge = 0;
};

// One state over a temporary folder with five files, and a desktop that records
struct Pruefstand {
    // Must stay the first member: the initializer of cache asks it for a path, and being destroyed
    // last it removes the folder only after the state object is gone.
    QTemporaryDir tmp;
    Zustand zustand;
    Aufnahme a;
    // Local time, like the date in the proposed file name, so the expected "2026-03-05" holds in
    // whatever time zone the test runs.
    QDateTime uhr = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    qint64 schritt = 0;  // seconds the clock moves on each reading
    // Only a path. The fixture does not create the folder, which lets NoEntriesDoNothing prove
    // that no action did so either.
    QString cache = tmp.filePath(QStringLiteral("cache"));
    bool rendernScheitert = false;
    // The answer of the save dialog. Without a value it counts as cancelled.
    std::optional<QString> speicherZiel;
    std::optional<QString> druckZiel;  // the print dialog prints into this PDF; absent: cancelled
    // Counts successful renderings only. The number ends up in the bytes, so a file holding
    // "%PDF-Attrappe 2" came from the second one.
    int gerendert = 0;

    // Gives every test the same start: five listed files, nothing selected. The checker is
    // prepared before the files are added, so the entries meet it in its final state.
    explicit Pruefstand(Programm p = Programm::startet) : zustand(p) {
        if (p != Programm::startet) zustand.z.vorbereiten();
        QList<QUrl> urls;
        for (int i = 0; i < 5; ++i) {
            // Opening for writing is enough to create an empty file, and the QFile closes it at
            // the end of each pass.
            QFile f(tmp.filePath(QStringLiteral("r%1.xml").arg(i)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(f.fileName());
        }
        zustand.z.hinzufuegen(urls);
        // Adding files finishes later, through the event loop. The wait ends as soon as collecting
        // is over, and ten seconds is only the upper limit.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !zustand.z.sammeltGerade(); }, 10000));
        // A few extra rounds let events that were queued during collecting arrive before the
        // entries are counted.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(zustand.z.eintraege().size(), 5);
        zustand.z.setzeAuswahl({});
    }

    const AppZustand& z() const { return zustand.z; }
    // Translates positions in the list to entry ids. The set has no order, so {3, 1} and {1, 3}
    // select the same. An index outside the list breaks the precondition of at().
    void waehlen(std::initializer_list<int> indizes) {
        QSet<QUuid> ids;
        for (const int i : indizes) ids << z().eintraege().at(i).id;
        zustand.z.setzeAuswahl(ids);
    }

    // Each call builds new functions, but they all capture this and write to the same record.
    // Several actions in one test therefore add up, and an Umgebung must not outlive its
    // Pruefstand.
    Umgebung umgebung() {
        return {
            .jetzt =
                [this] {
                    // Hands out the time before moving it, so the first reading is uhr itself and
                    // the second is uhr plus schritt.
                    const QDateTime t = uhr;
                    uhr = uhr.addSecs(schritt);
                    return t;
                },
            .cacheWurzel = [this] { return cache; },
            .rendern = [this](const QTextDocument& text, const Pruefprotokoll::Kopf& kopf)
                -> std::expected<QByteArray, Pruefprotokoll::Fehlschlag> {
                // Text and header are recorded before the failure branch, so a rendering that
                // fails still counts as attempted.
                a.dokumente << text.toPlainText();
                a.koepfe << kopf;
                if (rendernScheitert)
                    return std::unexpected(Pruefprotokoll::Fehlschlag{QStringLiteral("Das PDF konnte nicht erzeugt werden.")});
                // Counting before use makes the first report number 1.
                return QByteArray("%PDF-Attrappe ") + QByteArray::number(++gerendert);
            },
            .speichernDialog =
                [this](const QString& vorschlag) {
                    // The proposal is recorded even when the dialog is then cancelled.
                    a.vorschlaege << vorschlag;
                    return speicherZiel;
                },
            .druckDialog =
                [this](QPrinter& drucker) {
                    ++a.druckDialoge;
                    if (!druckZiel) return false;
                    // Sends the print job to a PDF file, so printing needs no device and the pages
                    // can be read back with pdftotext.
                    drucker.setOutputFormat(QPrinter::PdfFormat);
                    drucker.setOutputFileName(*druckZiel);
                    return true;
                },
            .oeffnen = [this](const QString& datei) { a.geoeffnet << datei; },
            .zeigen = [this](const QString& datei) { a.gezeigt << datei; },
            .warnen = [this](const QString& meldung) { a.warnungen << meldung; },
        };
    }

    // Spelled out here instead of calling protokollOrdner(), so that a change of the folder rule
    // makes the tests fail.
    QString ordner() const { return cache + QStringLiteral("/de.brenvik.Morvelle/Prüfprotokolle"); }
    // Hidden files are included because a temporary left over from writing may start with a dot.
    QStringList imOrdner() const { return QDir(ordner()).entryList(QDir::Files | QDir::Hidden); }
};

// A file that cannot be opened gives the same empty bytes as an empty one. Callers compare with
// text that is not empty, so a missing file fails there.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// which of the five files a report lists, from its overview rows
QStringList dateienIm(const QString& dokument) {
    QStringList namen;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("r%1.xml").arg(i);
        if (dokument.contains(name)) namen << name;
    }
    return namen;
}

TEST(Protokollaktion, FolderIsCacheThenAppIdThenReports) {
    EXPECT_EQ(AppInfo::kennung(), QStringLiteral("de.brenvik.Morvelle"));
    EXPECT_EQ(protokollOrdner(QStringLiteral("/home/anna/.cache")),
              QStringLiteral("/home/anna/.cache/de.brenvik.Morvelle/Prüfprotokolle"));
}

TEST(Protokollaktion, RealDesktopPiecesAreSetUp) {
    const QTemporaryDir tmp;
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The isNull() test below needs that difference to put back the exact earlier state.
    const QByteArray frueher = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", tmp.path().toLocal8Bit());
    const Umgebung u = echteUmgebung();
    EXPECT_EQ(u.cacheWurzel(), tmp.path());
    frueher.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", frueher);
    EXPECT_TRUE(u.jetzt && u.rendern && u.speichernDialog && u.druckDialog && u.oeffnen && u.zeigen && u.warnen);
    // The two clock readings happen one after the other, so a few seconds of difference are
    // allowed.
    EXPECT_LE(std::abs(u.jetzt().secsTo(QDateTime::currentDateTime())), 5);

    // The dialog is only built and inspected, never run, so nothing here waits for a user.
    const auto dialog = speichernDialog(nullptr, QStringLiteral("Prüfprotokoll r4.pdf"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("PDF-Dokument (*.pdf)")});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("pdf"));
    // selectedFiles() gives absolute paths and the folder depends on the machine, so only the last
    // part is compared.
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Prüfprotokoll r4.pdf"));
}

// each action, with two of five selected and with none selected
TEST(Protokollaktion, ReportsTheSelectionElseAll) {
    // The printed pages can be checked only by extracting their text, so without the tool the
    // whole test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        const char* name;
        std::function<void(Pruefstand&)> waehlen;
        QStringList dateien;
        QString pdfName;
    };
    // The three ways a selection can look: a part, none (which means all), and exactly one. With
    // one file the proposed name takes the stem of that file, otherwise the date and the number of
    // files.
    const Case cases[] = {
        {"two of five, chosen out of order", [](Pruefstand& p) { p.waehlen({3, 1}); },
         {QStringLiteral("r1.xml"), QStringLiteral("r3.xml")}, QStringLiteral("Prüfprotokoll 2026-03-05 (2 Dateien).pdf")},
        {"none selected", [](Pruefstand&) {},
         {QStringLiteral("r0.xml"), QStringLiteral("r1.xml"), QStringLiteral("r2.xml"), QStringLiteral("r3.xml"),
          QStringLiteral("r4.xml")},
         QStringLiteral("Prüfprotokoll 2026-03-05 (5 Dateien).pdf")},
        {"one", [](Pruefstand& p) { p.waehlen({4}); }, {QStringLiteral("r4.xml")},
         QStringLiteral("Prüfprotokoll r4.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so rendering numbers start at 1 again and no record carries over.
        Pruefstand p;
        c.waehlen(p);

        anzeigen(p.z(), p.umgebung());
        // Must be an ASSERT, since the next line indexes the list.
        ASSERT_EQ(p.a.dokumente.size(), 1);
        EXPECT_EQ(dateienIm(p.a.dokumente[0]), c.dateien);
        EXPECT_EQ(p.a.geoeffnet, QStringList{p.ordner() + u'/' + c.pdfName});
        EXPECT_EQ(lesen(p.a.geoeffnet.value(0)), QByteArray("%PDF-Attrappe 1"));

        // Lies in the temporary folder itself and bears another name than the proposal, so the
        // file found there proves that the dialog's answer was used.
        const QString ziel = p.tmp.filePath(QStringLiteral("gesichert.pdf"));
        p.speicherZiel = ziel;
        sichern(p.z(), p.umgebung());
        ASSERT_EQ(p.a.dokumente.size(), 2);
        EXPECT_EQ(dateienIm(p.a.dokumente[1]), c.dateien);
        EXPECT_EQ(p.a.vorschlaege, QStringList{c.pdfName});
        // Number 2: saving renders anew instead of copying the file that was shown before.
        EXPECT_EQ(lesen(ziel), QByteArray("%PDF-Attrappe 2"));
        EXPECT_EQ(p.a.gezeigt, QStringList{ziel});

        p.druckZiel = p.tmp.filePath(QStringLiteral("gedruckt.pdf"));
        drucken(p.z(), p.umgebung());
        EXPECT_EQ(p.a.druckDialoge, 1);
        QProcess text;
        // The argument "-" makes pdftotext write to standard output, which is read once the
        // process has ended.
        text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {*p.druckZiel, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_EQ(dateienIm(QString::fromUtf8(text.readAllStandardOutput())), c.dateien);
        EXPECT_TRUE(p.a.warnungen.isEmpty());
    }
}

TEST(Protokollaktion, NoEntriesDoNothing) {
    Pruefstand p;
    p.zustand.z.leeren();
    ASSERT_TRUE(p.z().eintraege().isEmpty());
    // Both dialogs would answer if they were asked. The empty records and missing files below then
    // show that the actions stopped before any dialog.
    p.speicherZiel = p.tmp.filePath(QStringLiteral("x.pdf"));
    p.druckZiel = p.tmp.filePath(QStringLiteral("y.pdf"));
    EXPECT_FALSE(erzeugen(p.z(), p.umgebung()).has_value());
    anzeigen(p.z(), p.umgebung());
    sichern(p.z(), p.umgebung());
    drucken(p.z(), p.umgebung());
    EXPECT_TRUE(p.a.dokumente.isEmpty());
    EXPECT_TRUE(p.a.vorschlaege.isEmpty());
    EXPECT_EQ(p.a.druckDialoge, 0);
    EXPECT_TRUE(p.a.warnungen.isEmpty());
    EXPECT_TRUE(p.a.geoeffnet.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p.cache));
    EXPECT_FALSE(QFileInfo::exists(*p.speicherZiel));
    EXPECT_FALSE(QFileInfo::exists(*p.druckZiel));
}

TEST(Protokollaktion, CancelledDialogsWriteNothing) {
    Pruefstand p;
    // Taken after the fixture has created its own files, so that a later difference can come only
    // from the actions.
    const QStringList vorher = QDir(p.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    sichern(p.z(), p.umgebung());  // the save dialog answers nothing
    EXPECT_EQ(p.a.vorschlaege.size(), 1);
    EXPECT_TRUE(p.a.dokumente.isEmpty());  // not even rendered
    drucken(p.z(), p.umgebung());          // the print dialog is cancelled
    EXPECT_EQ(p.a.druckDialoge, 1);
    EXPECT_TRUE(p.a.gezeigt.isEmpty());
    EXPECT_TRUE(p.a.warnungen.isEmpty());
    EXPECT_EQ(QDir(p.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), vorher);
}

// one warning, and nothing written, opened or revealed
TEST(Protokollaktion, FailuresWarnOnceAndStop) {
    const QString pdfFehler = QStringLiteral("Das PDF konnte nicht erzeugt werden.");
    // Each case breaks one step, runs one action and names the one warning to expect. The warning
    // is a function because its text contains the temporary path, which is known only once the
    // Pruefstand exists.
    struct Case {
        const char* name;
        std::function<void(Pruefstand&)> einrichten;
        std::function<void(const AppZustand&, const Umgebung&)> aktion;
        std::function<QString(const Pruefstand&)> warnung;
    };
    const Case cases[] = {
        {"show: the renderer fails", [](Pruefstand& p) { p.rendernScheitert = true; }, anzeigen,
         [&](const Pruefstand&) { return pdfFehler; }},
        {"show: the cache folder cannot be made",
         [](Pruefstand& p) {
             // a file where the folder should be: refused even to root
             QFile f(p.cache);
             // A regular file in the path makes creating the folders below it fail. Removing write
             // permission would not, since root ignores it.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         anzeigen,
         [](const Pruefstand& p) {
             return QStringLiteral("Der Ordner „") + p.ordner() + QStringLiteral("“ konnte nicht angelegt werden.");
         }},
        {"show: the report cannot be written",
         [](Pruefstand& p) {
             // a folder where the report should be
             ASSERT_TRUE(QDir().mkpath(p.ordner() + QStringLiteral("/Prüfprotokoll 2026-03-05 (5 Dateien).pdf")));
         },
         anzeigen,
         [](const Pruefstand& p) {
             // The blocked name carries date and count because none is selected and the clock
             // stands at 5 March 2026. It has to equal the name the action chooses, or the write
             // would succeed next to it.
             return QStringLiteral("Die Datei „") + p.ordner() +
                    QStringLiteral("/Prüfprotokoll 2026-03-05 (5 Dateien).pdf“ konnte nicht geschrieben werden.");
         }},
        {"save: the renderer fails",
         [](Pruefstand& p) {
             // A valid target is set as well, so the action gets past the dialog and really
             // reaches the renderer.
             p.rendernScheitert = true;
             p.speicherZiel = p.tmp.filePath(QStringLiteral("neu.pdf"));
         },
         sichern, [&](const Pruefstand&) { return pdfFehler; }},
        {"save: the chosen folder is gone",
         [](Pruefstand& p) { p.speicherZiel = p.tmp.filePath(QStringLiteral("weg/neu.pdf")); }, sichern,
         [](const Pruefstand& p) {
             // The folder "weg" never exists. Saving has to report that and not create it, which
             // the comparison of the folder listings checks.
             return QStringLiteral("Die Datei „") + p.tmp.filePath(QStringLiteral("weg/neu.pdf")) +
                    QStringLiteral("“ konnte nicht geschrieben werden.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pruefstand p;
        c.einrichten(p);
        // Read after einrichten, so obstacles placed by the case itself do not count as changes.
        const QStringList vorher = QDir(p.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        c.aktion(p.z(), p.umgebung());
        EXPECT_EQ(p.a.warnungen, QStringList{c.warnung(p)});
        EXPECT_TRUE(p.a.geoeffnet.isEmpty());
        EXPECT_TRUE(p.a.gezeigt.isEmpty());
        // no report and no half-written temporary beside it
        if (QFileInfo(p.ordner()).isDir()) {
            // Lists files only: the folder that one case puts in the report's place is not counted
            // as a left-over.
            QStringList dort = p.imOrdner();
            EXPECT_TRUE(dort.isEmpty()) << dort.join(u' ').toStdString();
        }
        if (p.speicherZiel) {
            EXPECT_FALSE(QFileInfo::exists(*p.speicherZiel));
        }
        // Shows the top level only, hence the separate look into the report folder. When the
        // renderer fails, this also demands that no cache folder was made beforehand.
        const QStringList nachher = QDir(p.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_EQ(nachher, vorher);
    }
}

// Same day and same number of files give the same name, so the second report overwrites the first.
// Number 2 in the bytes shows that the content is new, and the single folder entry that nothing
// was left beside it.
TEST(Protokollaktion, ShowingTwiceReplacesTheFile) {
    Pruefstand p;
    anzeigen(p.z(), p.umgebung());
    anzeigen(p.z(), p.umgebung());
    ASSERT_EQ(p.a.geoeffnet.size(), 2);
    EXPECT_EQ(p.a.geoeffnet[0], p.a.geoeffnet[1]);
    EXPECT_EQ(p.imOrdner(), QStringList{QStringLiteral("Prüfprotokoll 2026-03-05 (5 Dateien).pdf")});
    EXPECT_EQ(lesen(p.a.geoeffnet[1]), QByteArray("%PDF-Attrappe 2"));
    EXPECT_TRUE(p.a.warnungen.isEmpty());
}

// a system that names no cache folder still shows the report, from the temporary folder
TEST(Protokollaktion, NoCacheFolderFallsBackToTemporary) {
    Pruefstand p;
    // An empty path plays the system without a cache folder.
    p.cache.clear();
    const QByteArray frueher = qgetenv("TMPDIR");
    // Points the temporary folder at a path that does not exist yet. The first call has to fail
    // there, and the second works once the folder has been made.
    qputenv("TMPDIR", p.tmp.filePath(QStringLiteral("temp")).toLocal8Bit());
    // while that is missing too, nothing is written where the app happens to run
    const QStringList hier = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    anzeigen(p.z(), p.umgebung());
    EXPECT_EQ(p.a.warnungen,
              QStringList{QStringLiteral("Der Ordner „./de.brenvik.Morvelle/Prüfprotokolle“ konnte nicht angelegt werden.")});
    EXPECT_TRUE(p.a.geoeffnet.isEmpty());
    EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), hier);
    p.a.warnungen.clear();
    ASSERT_TRUE(QDir().mkpath(p.tmp.filePath(QStringLiteral("temp"))));
    anzeigen(p.z(), p.umgebung());
    // Put back before the last checks, so later tests in the same process get the usual temporary
    // folder.
    frueher.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", frueher);
    EXPECT_EQ(p.a.geoeffnet, QStringList{p.tmp.filePath(QStringLiteral(
                                 "temp/de.brenvik.Morvelle/Prüfprotokolle/Prüfprotokoll 2026-03-05 (5 Dateien).pdf"))});
    EXPECT_TRUE(p.a.warnungen.isEmpty());
}

// the name is proposed before the dialog, the report made after it closes
TEST(Protokollaktion, SaveNamesBeforeAndDatesAfterTheDialog) {
    Pruefstand p;
    p.waehlen({0, 2});
    // One second before midnight, and each reading moves the clock by one second. The first
    // reading names the file, still 5 March. The second dates the report, 6 March 00:00:00. If the
    // order were swapped or the clock read only once, one of the two expectations would fail.
    p.uhr = QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59));
    p.schritt = 1;
    p.speicherZiel = p.tmp.filePath(QStringLiteral("eigener Name.pdf"));
    sichern(p.z(), p.umgebung());
    EXPECT_EQ(p.a.vorschlaege, QStringList{QStringLiteral("Prüfprotokoll 2026-03-05 (2 Dateien).pdf")});
    ASSERT_EQ(p.a.koepfe.size(), 1);
    EXPECT_EQ(p.a.koepfe[0].erstellt, QDateTime(QDate(2026, 3, 6), QTime(0, 0, 0)));
    EXPECT_EQ(p.a.gezeigt, QStringList{*p.speicherZiel});
    EXPECT_EQ(lesen(*p.speicherZiel), QByteArray("%PDF-Attrappe 1"));
}

TEST(Protokollaktion, HeaderNamesTheCheckerOnlyWhenReady) {
    struct Case {
        Programm programm;
        std::optional<QString> version;
    };
    // A checker that is still starting and one that is missing look the same in the report: no
    // version at all.
    const Case cases[] = {{Programm::startet, std::nullopt},
                          {Programm::fehlt, std::nullopt},
                          {Programm::bereit, QStringLiteral("belvarn 0.10.1")}};
    for (const Case& c : cases) {
        // The trace prints the enum as a number: 0 startet, 1 fehlt, 2 bereit.
        SCOPED_TRACE(static_cast<int>(c.programm));
        Pruefstand p(c.programm);
        const auto datei = erzeugen(p.z(), p.umgebung());
        ASSERT_TRUE(datei.has_value());
        EXPECT_EQ(datei->daten, QByteArray("%PDF-Attrappe 1"));
        ASSERT_EQ(p.a.koepfe.size(), 1);
        EXPECT_EQ(p.a.koepfe[0].programm, c.version);
        EXPECT_EQ(p.a.koepfe[0].appVersion, AppInfo::version());
        EXPECT_EQ(p.a.koepfe[0].erstellt, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        // Holds in both directions: the phrase must appear with a version and must be absent
        // without one.
        EXPECT_EQ(p.a.dokumente[0].contains(QStringLiteral("Prüfprogramm belvarn 0.10.1")), c.version.has_value());
        // waiting, running or failed entries still go in
        EXPECT_EQ(dateienIm(p.a.dokumente[0]).size(), 5);
    }
}

// A file manager on a private bus that records what it was asked to show
class Dateimanager : public QDBusVirtualObject {
public:
    QList<QVariantList> aufrufe;
    bool handleMessage(const QDBusMessage& nachricht, const QDBusConnection& bus) override {
        // False tells Qt that the message was not handled. Only the one method that the test needs
        // is answered.
        if (nachricht.member() != QStringLiteral("ShowItems")) return false;
        // Recorded before the reply is sent, so a waiting test can see the call while the answer
        // is still on its way.
        aufrufe << nachricht.arguments();
        // An empty reply already means success. Without it the caller would wait until its call
        // times out.
        bus.send(nachricht.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

TEST(Protokollaktion, RevealsOverDBusElseOpensTheFolder) {
    const QString datei = QStringLiteral("/daten/Prüfprotokoll r4.pdf");
    QStringList geoeffnet;
    const auto oeffnen = [&](const QString& ordner) { geoeffnet << ordner; };

    // no bus at all
    imDateimanagerZeigen(datei, oeffnen, QDBusConnection(QStringLiteral("kein-bus")));
    // Checked without running the event loop: with no connection, the folder has to be opened
    // before the call returns.
    EXPECT_EQ(geoeffnet, QStringList{QStringLiteral("/daten")});

    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon not installed";
    QProcess bus;
    // A bus of its own keeps a file manager of the desktop session out of the test. With --nofork
    // the daemon stays a direct child, so kill() below reaches it.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    // The daemon prints its address as one line, and the line break must go before connecting.
    const QString adresse = QString::fromUtf8(bus.readLine()).trimmed();
    {
        const QDBusConnection kunde = QDBusConnection::connectToBus(adresse, QStringLiteral("kunde"));
        ASSERT_TRUE(kunde.isConnected());

        // a bus without a file manager
        geoeffnet.clear();
        imDateimanagerZeigen(datei, oeffnen, kunde);
        // Here the failure comes back as a reply over the bus, so the event loop has to run before
        // the folder is opened.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !geoeffnet.isEmpty(); }, 10000));
        EXPECT_EQ(geoeffnet, QStringList{QStringLiteral("/daten")});

        // a file manager that answers
        QDBusConnection dienst = QDBusConnection::connectToBus(adresse, QStringLiteral("dienst"));
        ASSERT_TRUE(dienst.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        Dateimanager manager;
        ASSERT_TRUE(dienst.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
        geoeffnet.clear();
        imDateimanagerZeigen(datei, oeffnen, kunde);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.aufrufe.isEmpty(); }, 10000));
        // The call is seen before its reply reaches the client. The short wait lets the reply
        // arrive, and a wrongly opened folder would show up too.
        QTest::qWait(50);
        ASSERT_EQ(manager.aufrufe.size(), 1);
        // The path travels as an encoded URI: "ü" becomes %C3%BC and the blank %20.
        EXPECT_EQ(manager.aufrufe[0].value(0).toStringList(),
                  QStringList{QStringLiteral("file:///daten/Pr%C3%BCfprotokoll%20r4.pdf")});
        EXPECT_EQ(manager.aufrufe[0].value(1).toString(), QString());
        EXPECT_TRUE(geoeffnet.isEmpty());
        // Takes the object off the connection before manager, a local variable, is destroyed at
        // the end of this block.
        dienst.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    // The named connections are closed after the block, when no local handle uses them any more,
    // and before the daemon is stopped.
    QDBusConnection::disconnectFromBus(QStringLiteral("kunde"));
    QDBusConnection::disconnectFromBus(QStringLiteral("dienst"));
    bus.kill();
    bus.waitForFinished();
}

}  // namespace
}  // namespace morvelle::Protokollaktion
