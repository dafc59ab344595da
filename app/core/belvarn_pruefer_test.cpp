// The app's side of the protocol: finding the checker, running it and reading what came back.
// Stand-in checkers are small shell scripts; the real one is the program built beside the tests.
#include "core/belvarn_pruefer.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace morvelle {
namespace {

using namespace std::chrono_literals;

// Parent folders are made first, so a caller may name a nested path such as
// "home/.local/bin/belvarn". The ASSERT_TRUE returns from this helper alone: when the open fails,
// the test is marked as failed but the caller goes on. The default rights leave out execution,
// which the case `ohneRecht` relies on.
void schreiben(const QString& pfad, QByteArrayView inhalt, QFile::Permissions rechte = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
    f.write(inhalt.data(), inhalt.size());
    // Closed before the rights change, for two reasons: the bytes are on their way to the file
    // before anyone reads it, and Linux refuses to run a script that is still open for writing.
    // Setting the rights last also lets a caller ask for none at all, as the locked file in
    // KindAndFingerprint does.
    f.close();
    f.setPermissions(rechte);
}

constexpr QFile::Permissions ausfuehrbar =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;

// A stand-in checker: a shell script with the given body
QString skript(const QTemporaryDir& ordner, const char* name, std::string_view rumpf) {
    const QString pfad = ordner.filePath(QString::fromUtf8(name));
    // Started through its "#!" line, the script sees its own path as $0, so "$0.pid" or
    // "$0.argumente" in a body names a file beside it. In a check $1 to $3 are validate, --format
    // and json, and $4 is the absolute path of the checked file.
    schreiben(pfad, "#!/bin/sh\n" + std::string(rumpf) + "\n", ausfuehrbar);
    return pfad;
}

// Waits in the event loop, which watches the children, for the answer
template <class T>
std::optional<T> abwarten(QFuture<T> zukunft) {
    QEventLoop schleife;
    QFutureWatcher<T> waechter;
    // Connected before setFuture, so that the end of a future that finishes early is not missed.
    QObject::connect(&waechter, &QFutureWatcherBase::finished, &schleife, &QEventLoop::quit);
    QTimer::singleShot(60s, &schleife, &QEventLoop::quit);
    waechter.setFuture(zukunft);
    if (!zukunft.isFinished()) schleife.exec();
    // Still unfinished at this point means that the timer ended the loop. ADD_FAILURE is used
    // because an ASSERT macro cannot stand in a function that returns a value. The outer optional
    // thus says whether an answer came, the expected inside it what the answer was, which is why
    // callers unwrap twice with `**antwort`.
    if (!zukunft.isFinished()) {
        ADD_FAILURE() << "no answer within a minute";
        return std::nullopt;
    }
    return zukunft.result();
}

// Changes the current directory for one test
class Arbeitsordner {
public:
    // The old folder is read in the initializer, before the body changes it. The current directory
    // belongs to the whole process, and other tests open paths such as "examples/invoice-cii.xml"
    // relative to it, so it has to come back even when a failed ASSERT leaves a test early; the
    // destructor sees to that.
    explicit Arbeitsordner(const QString& pfad) : alt_(QDir::currentPath()) { QDir::setCurrent(pfad); }
    ~Arbeitsordner() { QDir::setCurrent(alt_); }
    // A copy would set the old folder a second time, at a moment nobody expects.
    Arbeitsordner(const Arbeitsordner&) = delete;
    Arbeitsordner& operator=(const Arbeitsordner&) = delete;

private:
    QString alt_;
};

// Checks a file "r.xml" holding "abc" with a stand-in checker, for the version "belvarn 9"
std::optional<std::expected<Ergebnis, BelvarnPruefer::Abbruch>> pruefenMit(std::string_view rumpf) {
    // Lives until abwarten has returned, so the script and the checked file stay in place for the
    // whole run, including the second fingerprint taken after the child has ended.
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("r.xml"));
    schreiben(datei, "abc");
    const BelvarnPruefer pruefer{.programm = skript(tmp, "belvarn", rumpf)};
    return abwarten(pruefer.pruefen(datei, QStringLiteral("belvarn 9")));
}

// gone, or a zombie waiting for its parent
bool laeuft(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray zeile = stat.readAll();
    // The program name stands in brackets as the second field and may itself hold spaces or
    // brackets, so the search runs from the end. In "123 (sh) S 1" the last bracket is at index 7
    // and the state letter two further on, at 9.
    const qsizetype klammer = zeile.lastIndexOf(')');
    // A process that vanishes between open and read can leave an empty line without a bracket.
    // That counts as running, and the caller's next look finds the file gone.
    return klammer < 0 || zeile.mid(klammer + 2, 1) != "Z";
}

TEST(BelvarnPrueferFinden, TakesTheFirstExecutableCandidate) {
    // What to put at one of the three places. `app`, `variable` and `heim` in a case stand for
    // app/belvarn, env/belvarn and home/.local/bin/belvarn; `variable` describes the file, not the
    // environment, so "variable unset" has a runnable env/belvarn that must not be found.
    enum Art : std::uint8_t { fehlt, programm, ohneRecht, ordner };
    struct Case {
        const char* name;
        Art app;
        Art variable;
        Art heim;
        const char* variablenWert;  // nullptr: MORVELLE_BELVARN unset
        const char* want;           // below the temporary folder; nullptr: Fehlt
    };
    // Each row spoils the earlier candidates in one way and expects the next one to be taken. The
    // row with "env/../env/./belvarn" also pins the form of the path: made absolute against the
    // temporary folder and cleaned, it has to equal the plain env/belvarn there.
    const Case cases[] = {
        {"beside the app first", programm, programm, programm, "env/belvarn", "app/belvarn"},
        {"then the variable", fehlt, programm, programm, "env/belvarn", "env/belvarn"},
        {"then the user's own", fehlt, fehlt, programm, "env/belvarn", "home/.local/bin/belvarn"},
        {"a file without the right to run it", ohneRecht, ohneRecht, programm, "env/belvarn", "home/.local/bin/belvarn"},
        {"a directory", ordner, ordner, programm, "env/belvarn", "home/.local/bin/belvarn"},
        {"relative to the current directory", fehlt, programm, programm, "env/../env/./belvarn", "env/belvarn"},
        {"empty variable names the current directory", fehlt, programm, programm, "", "home/.local/bin/belvarn"},
        {"variable unset", fehlt, programm, fehlt, nullptr, nullptr},
        {"nothing at all", fehlt, ohneRecht, ordner, "env/belvarn", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const auto anlegen = [&](Art art, const QString& pfad) {
            switch (art) {
            case fehlt: return;
            case programm: return schreiben(tmp.filePath(pfad), "#!/bin/sh\n", ausfuehrbar);
            case ohneRecht: return schreiben(tmp.filePath(pfad), "#!/bin/sh\n");
            case ordner: QDir().mkpath(tmp.filePath(pfad)); return;
            }
        };
        anlegen(c.app, QStringLiteral("app/belvarn"));
        anlegen(c.variable, QStringLiteral("env/belvarn"));
        anlegen(c.heim, QStringLiteral("home/.local/bin/belvarn"));
        // Starts out empty, so the HOME and MORVELLE_BELVARN of whoever runs the tests cannot
        // reach finden.
        QProcessEnvironment umgebung;
        umgebung.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
        // finden asks whether the variable is there, not whether it holds text, so a null pointer
        // has to leave it out altogether instead of inserting an empty value.
        if (c.variablenWert) umgebung.insert(QStringLiteral("MORVELLE_BELVARN"), QString::fromUtf8(c.variablenWert));

        // Declared after `tmp` and therefore destroyed before it: the old directory is current
        // again by the time the temporary folder is removed.
        const Arbeitsordner hier(tmp.path());
        const auto gefunden = BelvarnPruefer::finden(tmp.filePath(QStringLiteral("app")), umgebung);
        if (!c.want) {
            EXPECT_FALSE(gefunden.has_value());
            continue;
        }
        ASSERT_TRUE(gefunden.has_value());
        EXPECT_EQ(gefunden->programm, tmp.filePath(QString::fromUtf8(c.want)));
        // finden fills in the program alone, so the time limit keeps its default.
        EXPECT_EQ(gefunden->frist, 120s);
    }
}

TEST(BelvarnPrueferFinden, LinkedProgramCountsAndMissingOneSaysSo) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    schreiben(tmp.filePath(QStringLiteral("ziel")), "#!/bin/sh\n", ausfuehrbar);
    QDir().mkpath(tmp.filePath(QStringLiteral("home/.local/bin")));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("ziel")), tmp.filePath(QStringLiteral("home/.local/bin/belvarn"))));
    QProcessEnvironment umgebung;
    umgebung.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    // An empty folder adds no candidate, and the variable is not set, which leaves the one below
    // HOME. The path that comes back is that of the link, not of its target "ziel".
    const auto gefunden = BelvarnPruefer::finden(QString(), umgebung);
    ASSERT_TRUE(gefunden.has_value());
    EXPECT_EQ(gefunden->programm, tmp.filePath(QStringLiteral("home/.local/bin/belvarn")));

    // One candidate in a folder that does not exist, and an environment with neither the variable
    // nor HOME: the list runs out and the error comes back.
    const auto nichts = BelvarnPruefer::finden(tmp.filePath(QStringLiteral("leer")), QProcessEnvironment());
    ASSERT_FALSE(nichts.has_value());
    EXPECT_EQ(beschreibung(nichts.error()),
              QStringLiteral("Das Prüfprogramm belvarn fehlt in der App. Bitte die App neu installieren."));
}

// The app's own folder and environment: the tests lie apart from belvarn, so the variable names it
TEST(BelvarnPrueferFinden, OwnFolderAndEnvironment) {
    const QByteArray alt = qgetenv("MORVELLE_BELVARN");
    // Needed beside the value, because qgetenv gives an empty array both for an unset variable and
    // for an empty one; restoring from the value alone would leave an empty variable where there
    // was none.
    const bool gesetzt = qEnvironmentVariableIsSet("MORVELLE_BELVARN");
    qputenv("MORVELLE_BELVARN", BELVARN_PROGRAM);
    const auto gefunden = BelvarnPruefer::finden();
    // Put back before the first assertion, since a failed ASSERT_TRUE would leave the test with
    // the changed environment still in place for those that follow.
    if (gesetzt)
        qputenv("MORVELLE_BELVARN", alt);
    else
        qunsetenv("MORVELLE_BELVARN");
    ASSERT_TRUE(gefunden.has_value());
    // Canonical on both sides, so that a relative path or a link in BELVARN_PROGRAM still compares
    // equal to the absolute path found.
    EXPECT_EQ(QFileInfo(gefunden->programm).canonicalFilePath(), QFileInfo(QStringLiteral(BELVARN_PROGRAM)).canonicalFilePath());
}

TEST(BelvarnPrueferVersion, AnswerOrError) {
    struct Case {
        const char* name;
        std::string_view rumpf;
        std::expected<QString, QString> want;
    };
    // The first script exits with 7 unless it gets exactly one argument, --version, so the row
    // checks the call as well as the answer. The killed one has already printed a version, but its
    // status is the signal's 9, and any status other than 0 turns the output down.
    const Case cases[] = {
        {"version line", R"([ "$#" = 1 ] && [ "$1" = --version ] || exit 7
echo "belvarn 0.10.1")",
         QStringLiteral("belvarn 0.10.1")},
        {"empty answer", "exit 0", QString()},
        {"status 3 without a word", "exit 3", std::unexpected(QStringLiteral("belvarn meldet einen Fehler: "))},
        {"status 2 with a line", "echo '  belvarn: kaputt  ' >&2; exit 2",
         std::unexpected(QStringLiteral("belvarn meldet einen Fehler: belvarn: kaputt"))},
        {"killed", "echo 'belvarn 1' ; kill -9 $$", std::unexpected(QStringLiteral("belvarn meldet einen Fehler: "))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const BelvarnPruefer pruefer{.programm = skript(tmp, "belvarn", c.rumpf)};
        const auto antwort = abwarten(pruefer.version());
        ASSERT_TRUE(antwort.has_value());
        ASSERT_EQ(antwort->has_value(), c.want.has_value());
        if (c.want)
            EXPECT_EQ(**antwort, *c.want);
        else
            EXPECT_EQ(beschreibung(antwort->error()), c.want.error());
    }
}

// What a run that printed no usable report, or a report with any status, comes to
TEST(BelvarnPrueferPruefen, ReportsStatusesAndOutputs) {
    struct Case {
        const char* name;
        std::string_view rumpf;
        Status status;
        std::optional<QString> fehler;
    };
    using enum Status;
    // The status shows up in the text when there is neither a report nor an error line. The byte
    // \377 is not valid UTF-8 and is decoded to U+FFFD. A mebibyte is far more than a pipe holds
    // by default on Linux (64 KiB), so that child gets to its report just because standard error
    // is emptied while it runs.
    const Case cases[] = {
        {"rejected with status 1", R"(echo '[{"recommendation": "reject"}]'; exit 1)", ungueltig, std::nullopt},
        {"accepted but talkative, status 2", R"(echo '[{"recommendation": "accept"}]'; echo warn >&2; exit 2)",
         gueltig, std::nullopt},
        {"status 2 with one line", "echo 'belvarn: r.xml: cannot read the file' >&2; exit 2", fehler,
         QStringLiteral("belvarn: r.xml: cannot read the file")},
        {"empty array", "echo '[]'", fehler, QStringLiteral("belvarn hat keinen Bericht geliefert (Code 0).")},
        {"nothing at all, status 4", "exit 4", fehler, QStringLiteral("belvarn hat keinen Bericht geliefert (Code 4).")},
        {"garbage", "echo 'Segmentation fault'", fehler, QStringLiteral("belvarn hat keinen Bericht geliefert (Code 0).")},
        {"not an array of reports", R"(echo '{"recommendation": "accept"}')", fehler,
         QStringLiteral("belvarn hat keinen Bericht geliefert (Code 0).")},
        {"undecodable standard error, trimmed", R"(printf ' \n\377x\t\n' >&2; exit 2)", fehler, QStringLiteral("\uFFFDx")},
        {"two reports: the first counts", R"(echo '[{"recommendation": "accept"}, {"recommendation": "reject"}]')",
         gueltig, std::nullopt},
        {"a mebibyte of standard error before the report",
         R"(head -c 1048576 /dev/zero | tr '\0' x >&2; echo '[{"recommendation": "accept"}]')", gueltig, std::nullopt},
        {"killed by a signal", "kill -9 $$", fehler, QStringLiteral("belvarn hat keinen Bericht geliefert (Code 9).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the call, so the start time in the result cannot lie before it.
        const QDateTime vorher = QDateTime::currentDateTime();
        const auto antwort = pruefenMit(c.rumpf);
        ASSERT_TRUE(antwort.has_value());
        ASSERT_TRUE(antwort->has_value()) << beschreibung(antwort->error()).toStdString();
        const Ergebnis& e = **antwort;
        EXPECT_EQ(e.status, c.status);
        // Rows without a text leave the field unchecked.
        if (c.fehler) {
            EXPECT_EQ(e.fehler, c.fehler);
        }
        EXPECT_EQ(e.datei, QStringLiteral("r.xml"));
        EXPECT_EQ(e.art, QStringLiteral("xml"));
        EXPECT_GE(e.dauerMs, 0);
        ASSERT_TRUE(e.zeitpunkt.has_value());
        EXPECT_GE(*e.zeitpunkt, vorher);
        // The digest and size of "abc". They are expected in every row, with or without a report,
        // because auswerten fills them in after either kind of result.
        EXPECT_EQ(e.sha256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        EXPECT_EQ(e.groesse, 3);
        // without a report there is no basis either
        EXPECT_EQ(e.grundlage.has_value(), !e.pruefungen.isEmpty());
        if (e.grundlage) {
            EXPECT_EQ(e.grundlage->programm, QStringLiteral("belvarn 9"));
        }
    }
}

// Calls return at once and run side by side, each with its own child and answer
TEST(BelvarnPrueferPruefen, SeveralAtOnce) {
    QTemporaryDir tmp;
    const BelvarnPruefer pruefer{.programm = skript(tmp, "belvarn", R"(sleep 0.3
case "$4" in
*/gut*) echo '[{"recommendation": "accept"}]' ;;
*/schlecht*) echo '[{"recommendation": "reject"}]' ;;
*) echo "belvarn: $4: kein Bericht" >&2; exit 2 ;;
esac)")};
    const QStringList namen{"gut1.xml", "schlecht1.xml", "anders.xml", "gut2.xml", "schlecht2.xml"};
    QList<QFuture<std::expected<Ergebnis, BelvarnPruefer::Abbruch>>> laufend;
    for (const QString& name : namen) {
        schreiben(tmp.filePath(name), name.toUtf8());
        laufend << pruefer.pruefen(tmp.filePath(name), std::nullopt);
        // Holds however fast the machine is: the child is started by a call queued to this thread,
        // and no event loop runs here until the first abwarten. That one then drives all five
        // runs, not just the one it waits for.
        EXPECT_FALSE(laufend.back().isFinished());
    }
    for (qsizetype i = 0; i < namen.size(); ++i) {
        SCOPED_TRACE(namen[i].toStdString());
        const auto antwort = abwarten(laufend[i]);
        ASSERT_TRUE(antwort.has_value());
        ASSERT_TRUE(antwort->has_value());
        const Ergebnis& e = **antwort;
        EXPECT_EQ(e.datei, namen[i]);
        // Each file holds its own name, so the size tells answers apart: 8 bytes for gut1.xml, 13
        // for schlecht1.xml, 10 for anders.xml.
        EXPECT_EQ(e.groesse, namen[i].size());
        const Status want = namen[i].startsWith(u"gut")        ? Status::gueltig
                            : namen[i].startsWith(u"schlecht") ? Status::ungueltig
                                                               : Status::fehler;
        EXPECT_EQ(e.status, want);
        if (want == Status::fehler) {
            EXPECT_EQ(e.fehler, QStringLiteral("belvarn: ") + tmp.filePath(namen[i]) + QStringLiteral(": kein Bericht"));
        }
    }
}

// The four arguments, the absolute path even of a file named "-", and nothing on standard input
TEST(BelvarnPrueferPruefen, ArgumentsAndNullInput) {
    QTemporaryDir tmp;
    schreiben(tmp.filePath(QStringLiteral("-")), "%PDF-1.7");
    // One argument per line, so a path that was split or left relative would show. `wc -c` reads
    // standard input to its end: the null device ends at once and gives 0, while an open pipe
    // would keep the script waiting.
    const BelvarnPruefer pruefer{.programm = skript(tmp, "belvarn", R"(printf '%s\n' "$@" > "$0.argumente"
wc -c > "$0.eingabe"
echo '[{"recommendation": "accept"}]')")};
    const Arbeitsordner hier(tmp.path());
    const auto antwort = abwarten(pruefer.pruefen(QStringLiteral("-"), std::nullopt));
    ASSERT_TRUE(antwort.has_value());
    ASSERT_TRUE(antwort->has_value());
    EXPECT_EQ((*antwort)->datei, QStringLiteral("-"));
    EXPECT_EQ((*antwort)->art, QStringLiteral("pdf"));
    QFile argumente(pruefer.programm + QStringLiteral(".argumente"));
    ASSERT_TRUE(argumente.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argumente.readAll()),
              QStringLiteral("validate\n--format\njson\n") + tmp.filePath(QStringLiteral("-")) + u'\n');
    QFile eingabe(pruefer.programm + QStringLiteral(".eingabe"));
    ASSERT_TRUE(eingabe.open(QIODevice::ReadOnly));
    EXPECT_EQ(eingabe.readAll().trimmed(), "0");
}

TEST(BelvarnPrueferPruefen, FileChangedDuringTheRun) {
    // The file grows, disappears, or keeps its 3 bytes with other content, where the digest alone
    // shows the difference. The last script also prints no report, yet the change is what gets
    // reported, because the fingerprints are compared before the output is read.
    const std::string_view aenderungen[] = {
        R"(printf x >> "$4"; echo '[{"recommendation": "accept"}]')",
        R"(rm "$4"; echo '[{"recommendation": "accept"}]')",
        R"(printf xyz > "$4"; echo '[]')",  // other bytes, same size
    };
    for (const std::string_view rumpf : aenderungen) {
        SCOPED_TRACE(rumpf);
        const auto antwort = pruefenMit(rumpf);
        ASSERT_TRUE(antwort.has_value());
        ASSERT_FALSE(antwort->has_value());
        EXPECT_EQ(beschreibung(antwort->error()),
                  QStringLiteral("Die Datei wurde während der Prüfung verändert. Bitte erneut prüfen."));
    }
}

TEST(BelvarnPrueferPruefen, ProgramThatCannotStart) {
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("r.xml"));
    schreiben(datei, "abc");
    // gone, or lost its right to run since it was found
    const QString ohneRecht = skript(tmp, "belvarn", "exit 0");
    QFile::setPermissions(ohneRecht, QFile::ReadOwner);
    for (const QString& programm : {tmp.filePath(QStringLiteral("weg")), ohneRecht}) {
        SCOPED_TRACE(programm.toStdString());
        // Built by hand, since finden would turn both paths down. This is the state after a
        // program was found and then lost.
        const BelvarnPruefer pruefer{.programm = programm};
        const QString anfang = QStringLiteral("belvarn ließ sich nicht starten: ");
        const auto version = abwarten(pruefer.version());
        ASSERT_TRUE(version.has_value());
        ASSERT_FALSE(version->has_value());
        EXPECT_TRUE(beschreibung(version->error()).startsWith(anfang)) << beschreibung(version->error()).toStdString();
        // Some reason has to follow the fixed beginning; its wording comes from QProcess and is
        // not compared.
        EXPECT_GT(beschreibung(version->error()).size(), anfang.size());
        const auto ergebnis = abwarten(pruefer.pruefen(datei, std::nullopt));
        ASSERT_TRUE(ergebnis.has_value());
        ASSERT_FALSE(ergebnis->has_value());
        EXPECT_TRUE(beschreibung(ergebnis->error()).startsWith(anfang));
    }
}

// A checker that hangs is killed at the limit, with what it started, for both calls
TEST(BelvarnPrueferPruefen, HangingCheckerIsKilledAtTheLimit) {
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("r.xml"));
    schreiben(datei, "abc");
    // The shell writes its own process number, then that of the sleep it started, and waits. The
    // first `>` empties the file, so each run leaves exactly two lines. Killing the shell alone
    // would leave the sleep running; the process group is what reaches both.
    const QString programm = skript(tmp, "belvarn", R"(echo $$ > "$0.pid"
sleep 600 &
echo $! >> "$0.pid"
wait)");
    const BelvarnPruefer pruefer{.programm = programm, .frist = 1s};
    const QString want = QStringLiteral("belvarn hat nach 1 Sekunden nicht geantwortet und wurde beendet.");
    const auto pruefeProzesse = [&] {
        QFile pids(programm + QStringLiteral(".pid"));
        ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
        const QList<QByteArray> zeilen = pids.readAll().trimmed().split('\n');
        ASSERT_EQ(zeilen.size(), 2);
        for (const QByteArray& z : zeilen) {
            const qint64 pid = z.toLongLong();
            // the grandchild goes to init, which takes its moment
            for (int i = 0; i < 100 && laeuft(pid); ++i) std::this_thread::sleep_for(50ms);
            EXPECT_FALSE(laeuft(pid)) << pid;
        }
    };

    const auto version = abwarten(pruefer.version());
    ASSERT_TRUE(version.has_value());
    ASSERT_FALSE(version->has_value());
    EXPECT_EQ(beschreibung(version->error()), want);
    // Has to come before the next call, which overwrites the process numbers.
    pruefeProzesse();

    const auto ergebnis = abwarten(pruefer.pruefen(datei, std::nullopt));
    ASSERT_TRUE(ergebnis.has_value());
    ASSERT_FALSE(ergebnis->has_value());
    EXPECT_EQ(beschreibung(ergebnis->error()), want);
    pruefeProzesse();

    // a pipe named directly that nobody writes to: the checker reading it is what hangs
    const QString rohr = tmp.filePath(QStringLiteral("rohr.xml"));
    // The pipe is not a regular file, so it has no fingerprint and the run starts all the same.
    // `cat` then blocks while opening it, as no writer ever comes, and the limit of one second
    // ends it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(rohr).constData(), 0600), 0);
    const BelvarnPruefer leser{.programm = skript(tmp, "leser", R"(cat "$4")"), .frist = 1s};
    const auto gelesen = abwarten(leser.pruefen(rohr, std::nullopt));
    ASSERT_TRUE(gelesen.has_value());
    ASSERT_FALSE(gelesen->has_value());
    EXPECT_EQ(beschreibung(gelesen->error()), want);
}

QString sha256sum(const QString& datei) {
    QProcess p;
    p.start(QStringLiteral("sha256sum"), {QStringLiteral("--"), datei});
    // Waits without a limit. If the tool cannot be started the result is a null string, which does
    // not match a digest, so the comparison fails instead of passing unnoticed.
    if (!p.waitForFinished(-1)) return {};
    // The 64 hex digits come first on the line, before the file name.
    return QString::fromLatin1(p.readAllStandardOutput().left(64));
}

// Each outcome of the real program: a verdict whatever its status, or its one diagnostic line
TEST(BelvarnPrueferBelvarn, VerdictsAndDiagnostics) {
    struct Case {
        const char* datei;
        Status status;
        bool gelesen;  // with a digest
    };
    using enum Status;
    const Case cases[] = {
        {"checker/cli/testdata/accepted.xml", gueltig, true},
        {"checker/cli/testdata/rejected.xml", ungueltig, true},   // status 1
        {"checker/cli/testdata/undefined.xml", fehler, true},     // a report's own reason
        {"checker/cli/testdata/not-an-invoice.xml", ungueltig, true},
        {"checker/cli/testdata/missing.xml", fehler, false},     // status 2, nothing on standard output
    };
    const BelvarnPruefer pruefer{.programm = QStringLiteral(BELVARN_PROGRAM)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datei);
        const auto antwort = abwarten(pruefer.pruefen(QString::fromUtf8(c.datei), std::nullopt));
        ASSERT_TRUE(antwort.has_value());
        ASSERT_TRUE(antwort->has_value());
        const Ergebnis& e = **antwort;
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.sha256.has_value(), c.gelesen);
        // `gelesen` stands for two things in these rows: a digest and a report with checks.
        // undefined.xml has both, so its `fehler` comes out of a report and not from a missing
        // one.
        EXPECT_EQ(e.pruefungen.isEmpty(), !c.gelesen);
        if (!c.gelesen) {
            // The path is given relative to the current directory, but the checker names the
            // absolute one, because that is what pruefen passes on.
            EXPECT_EQ(e.fehler, QStringLiteral("belvarn: ") + QDir::current().absoluteFilePath(QString::fromUtf8(c.datei)) +
                                    QStringLiteral(": No such file or directory"));
        }
    }
}

TEST(BelvarnPrueferBelvarn, ChecksTheExampleAsTheAppWould) {
    const QString datei = QStringLiteral("examples/invoice-cii.xml");
    const BelvarnPruefer pruefer{.programm = QStringLiteral(BELVARN_PROGRAM)};
    const auto version = abwarten(pruefer.version());
    ASSERT_TRUE(version.has_value());
    ASSERT_TRUE(version->has_value());
    EXPECT_TRUE((*version)->startsWith(QStringLiteral("belvarn 0."))) << (*version)->toStdString();

    // The version just read goes into the check and has to come back unchanged as the program
    // named in the result's basis.
    const auto antwort = abwarten(pruefer.pruefen(datei, **version));
    ASSERT_TRUE(antwort.has_value());
    ASSERT_TRUE(antwort->has_value());
    const Ergebnis& e = **antwort;
    EXPECT_EQ(e.status, Status::gueltig);
    EXPECT_EQ(e.datei, QStringLiteral("invoice-cii.xml"));
    EXPECT_EQ(e.art, QStringLiteral("xml"));
    EXPECT_EQ(e.sha256, sha256sum(datei));
    EXPECT_EQ(e.groesse, QFileInfo(datei).size());
    ASSERT_TRUE(e.grundlage.has_value());
    EXPECT_EQ(e.grundlage->programm, **version);
}

// Read as a file even when its name is the checker's word for standard input
TEST(BelvarnPrueferBelvarn, FileNamedDash) {
    QTemporaryDir tmp;
    const QString ziel = tmp.filePath(QStringLiteral("-"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("examples/invoice-cii.xml"), ziel));
    // Made absolute before the current directory changes below; a relative BELVARN_PROGRAM would
    // no longer lead to the program from the temporary folder. The copy above uses a relative path
    // and has to come first for the same reason.
    const BelvarnPruefer pruefer{.programm = QDir::current().absoluteFilePath(QStringLiteral(BELVARN_PROGRAM))};
    const Arbeitsordner hier(tmp.path());
    const auto antwort = abwarten(pruefer.pruefen(QStringLiteral("-"), std::nullopt));
    ASSERT_TRUE(antwort.has_value());
    ASSERT_TRUE(antwort->has_value());
    EXPECT_EQ((*antwort)->status, Status::gueltig);
    EXPECT_EQ((*antwort)->datei, QStringLiteral("-"));
}

TEST(BelvarnPrueferDatei, KindAndFingerprint) {
    struct Case {
        const char* name;
        const char* datei;
        std::optional<QByteArray> inhalt;  // nullopt: nothing there
        const char* art;
        std::optional<qint64> groesse;
    };
    // pruefsumme reads pieces of 65,536 bytes: three full ones make 196,608, and 3,392 are left. A
    // piece that was skipped, or a last one hashed at full length, would change the digest.
    const QByteArray gross(200'000, 'q');  // more than one piece
    const Case cases[] = {
        {"empty", "leer.pdf", QByteArray(), "xml", 0},
        {"start of %PDF only", "kurz.pdf", QByteArray("%PD"), "xml", 3},
        {"exactly %PDF", "x.xml", QByteArray("%PDF"), "pdf", 4},
        {"a PDF by its bytes, whatever its name", "rechnung", QByteArray("%PDF-1.7\n%\xe2\xe3"), "pdf", 12},
        {"XML named .pdf", "r.pdf", QByteArray("<?xml version=\"1.0\"?><a/>"), "xml", 25},
        {"lower case is not PDF", "p.pdf", QByteArray("%pdf-1.7"), "xml", 8},
        {"large", "gross.xml", gross, "xml", 200'000},
        {"missing", "weg.xml", std::nullopt, "xml", std::nullopt},
    };
    QTemporaryDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pfad = tmp.filePath(QString::fromUtf8(c.datei));
        if (c.inhalt) schreiben(pfad, *c.inhalt);
        EXPECT_EQ(BelvarnPruefer::art(pfad), QString::fromUtf8(c.art));
        const auto abdruck = BelvarnPruefer::pruefsumme(pfad);
        // A row without a size expects no fingerprint at all, which is not the same as an empty
        // file with size 0.
        ASSERT_EQ(abdruck.has_value(), c.groesse.has_value());
        if (!abdruck) continue;
        EXPECT_EQ(abdruck->groesse, *c.groesse);
        EXPECT_EQ(abdruck->sha256,
                  QString::fromLatin1(QCryptographicHash::hash(*c.inhalt, QCryptographicHash::Sha256).toHex()));
    }
    // A fixed digest for the empty file from the first row. The values above are computed with the
    // same Qt class that pruefsumme uses, so this one checks against something outside it.
    EXPECT_EQ(BelvarnPruefer::pruefsumme(tmp.filePath(QStringLiteral("leer.pdf")))->sha256,
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // a directory opens but does not read
    EXPECT_EQ(BelvarnPruefer::art(tmp.path()), QStringLiteral("xml"));
    EXPECT_FALSE(BelvarnPruefer::pruefsumme(tmp.path()).has_value());
    // a pipe is not read: nobody may ever write to it
    const QString rohr = tmp.filePath(QStringLiteral("rohr.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(rohr).constData(), 0600), 0);
    // Opening a pipe for reading waits for a writer, so the test would hang here if the kind of
    // file were not asked first.
    EXPECT_EQ(BelvarnPruefer::art(rohr), QStringLiteral("xml"));
    EXPECT_FALSE(BelvarnPruefer::pruefsumme(rohr).has_value());
    if (::geteuid() != 0) {  // root reads anything
        const QString gesperrt = tmp.filePath(QStringLiteral("gesperrt.pdf"));
        // Written first and stripped of all rights afterwards. It is a regular file, so the check
        // for that passes and the failing open decides: "xml" despite its %PDF, and no digest.
        schreiben(gesperrt, "%PDF", {});
        EXPECT_EQ(BelvarnPruefer::art(gesperrt), QStringLiteral("xml"));
        EXPECT_FALSE(BelvarnPruefer::pruefsumme(gesperrt).has_value());
    }
}

}  // namespace
}  // namespace morvelle
