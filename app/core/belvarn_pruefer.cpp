// Runs the checker as a child process without blocking the thread that asks: the child is
// watched by that thread's event loop, file reading happens on the thread pool.
#include "core/belvarn_pruefer.hpp"

#include "core/bericht.hpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>

namespace morvelle {

namespace {

using Abbruch = BelvarnPruefer::Abbruch;
using Fingerabdruck = BelvarnPruefer::Fingerabdruck;

// What one child run left behind
struct Lauf {
    int status = 0;     // exit status, or the signal's number when one ended it
    QByteArray ausgabe;
    QString fehlerText; // standard error, trimmed
    QDateTime beginn;
    qint64 dauerMs = 0;
};

Abbruch zeitAbgelaufen(std::chrono::milliseconds frist) {
    const auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(frist).count();
    return {QStringLiteral("belvarn hat nach ") + QString::number(sekunden) +
            QStringLiteral(" Sekunden nicht geantwortet und wurde beendet.")};
}

// Runs `arbeit` on the thread pool and hands its value to `weiter` in the thread of `kontext`
template <class Arbeit, class Weiter>
void imHintergrund(QObject* kontext, Arbeit arbeit, Weiter weiter) {
    QThreadPool::globalInstance()->start([kontext, arbeit = std::move(arbeit), weiter = std::move(weiter)] {
        auto wert = std::make_shared<decltype(arbeit())>(arbeit());
        QMetaObject::invokeMethod(kontext, [weiter, wert] { weiter(std::move(*wert)); }, Qt::QueuedConnection);
    });
}

// Starts one child and calls `fertig` exactly once, in this thread: with what the child left
// behind, or with why there is nothing. Standard input is the null device; both output pipes
// are read as data arrives, so a child that fills one of them does not stall.
void ausfuehren(const QString& programm, const QStringList& argumente, std::chrono::milliseconds frist,
                std::function<void(std::expected<Lauf, Abbruch>)> fertig) {
    auto* prozess = new QProcess;
    prozess->setProgram(programm);
    prozess->setArguments(argumente);
    prozess->setStandardInputFile(QProcess::nullDevice());
    // its own process group, so that the time limit ends whatever the child started too
    prozess->setChildProcessModifier([] { ::setpgid(0, 0); });

    auto* uhr = new QTimer(prozess);
    uhr->setSingleShot(true);
    uhr->setInterval(frist);
    auto lauf = std::make_shared<Lauf>();
    auto abgelaufen = std::make_shared<bool>(false);
    auto messung = std::make_shared<QElapsedTimer>();

    QObject::connect(prozess, &QProcess::started, uhr, qOverload<>(&QTimer::start));
    QObject::connect(uhr, &QTimer::timeout, prozess, [prozess, abgelaufen] {
        *abgelaufen = true;
        const qint64 pid = prozess->processId();
        if (pid > 0) ::kill(static_cast<pid_t>(-pid), SIGKILL);
        prozess->kill();
    });
    QObject::connect(prozess, &QProcess::errorOccurred, prozess, [prozess, fertig](QProcess::ProcessError fehler) {
        // a crash ends in `finished` as well; nothing is written to the child, nothing waited for
        if (fehler != QProcess::FailedToStart) return;
        fertig(std::unexpected(Abbruch{QStringLiteral("belvarn ließ sich nicht starten: ") + prozess->errorString()}));
        prozess->deleteLater();
    });
    QObject::connect(prozess, &QProcess::finished, prozess,
                     [prozess, uhr, lauf, abgelaufen, messung, frist, fertig](int status, QProcess::ExitStatus) {
                         uhr->stop();
                         lauf->dauerMs = messung->elapsed();
                         // after a crash Linux's QProcess holds the signal's number here
                         lauf->status = status;
                         lauf->ausgabe = prozess->readAllStandardOutput();
                         lauf->fehlerText = QString::fromUtf8(prozess->readAllStandardError()).trimmed();
                         prozess->deleteLater();
                         if (*abgelaufen)
                             fertig(std::unexpected(zeitAbgelaufen(frist)));
                         else
                             fertig(std::move(*lauf));
                     });
    lauf->beginn = QDateTime::currentDateTime();
    messung->start();
    prozess->start();
}

// A pipe or device named directly may never end: reading it would hold the run for good
bool lesbar(const QString& datei) { return QFileInfo(datei).isFile(); }

// The result of a run whose standard output holds no report
Ergebnis ohneBericht(const QString& pfad, const QString& art, const Lauf& lauf) {
    Ergebnis e;
    e.datei = letzteKomponente(pfad);
    e.art = art;
    e.status = Status::fehler;
    e.dauerMs = lauf.dauerMs;
    e.fehler = !lauf.fehlerText.isEmpty() ? lauf.fehlerText
                                          : QStringLiteral("belvarn hat keinen Bericht geliefert (Code ") +
                                                QString::number(lauf.status) + QStringLiteral(").");
    return e;
}

// What a finished run comes to. The fingerprint is taken before and after the run: a file that
// changed meanwhile is not the file the report speaks of.
std::expected<Ergebnis, Abbruch> auswerten(const QString& pfad, const std::optional<Fingerabdruck>& vorher,
                                           const Lauf& lauf, const std::optional<QString>& programmVersion) {
    const std::optional<Fingerabdruck> nachher = BelvarnPruefer::pruefsumme(pfad);
    if (nachher != vorher)
        return std::unexpected(
            Abbruch{QStringLiteral("Die Datei wurde während der Prüfung verändert. Bitte erneut prüfen.")});
    const QString art = BelvarnPruefer::art(pfad);
    // the exit status does not matter once there is a report: a rejected invoice ends with 1
    const auto berichte = berichteLesen(lauf.ausgabe);
    Ergebnis e = berichte && !berichte->isEmpty()
                     ? berichte->front().alsErgebnis(pfad, art, lauf.dauerMs, programmVersion)
                     : ohneBericht(pfad, art, lauf);
    e.zeitpunkt = lauf.beginn;
    if (nachher) {
        e.sha256 = nachher->sha256;
        e.groesse = nachher->groesse;
    }
    return e;
}

}  // namespace

QString beschreibung(const BelvarnPruefer::Fehlt&) {
    return QStringLiteral("Das Prüfprogramm belvarn fehlt in der App. Bitte die App neu installieren.");
}

QString beschreibung(const BelvarnPruefer::Abbruch& a) { return a.meldung; }

std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> BelvarnPruefer::finden(const QString& appOrdner,
                                                                              const QProcessEnvironment& umgebung) {
    QStringList kandidaten;
    if (!appOrdner.isEmpty()) kandidaten << QDir(appOrdner).absoluteFilePath(QStringLiteral("belvarn"));
    const QString variable = QStringLiteral("MORVELLE_BELVARN");
    if (umgebung.contains(variable))
        kandidaten << QDir::cleanPath(QDir::current().absoluteFilePath(umgebung.value(variable)));
    const QString heim = umgebung.value(QStringLiteral("HOME"));
    if (!heim.isEmpty()) kandidaten << QDir(heim).absoluteFilePath(QStringLiteral(".local/bin/belvarn"));

    for (const QString& k : kandidaten) {
        const QFileInfo info(k);
        // a directory is "executable" too
        if (info.isFile() && info.isExecutable()) return BelvarnPruefer{.programm = k};
    }
    return std::unexpected(Fehlt{});
}

std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> BelvarnPruefer::finden() {
    return finden(QCoreApplication::applicationDirPath(), QProcessEnvironment::systemEnvironment());
}

QFuture<std::expected<QString, BelvarnPruefer::Abbruch>> BelvarnPruefer::version() const {
    auto versprechen = std::make_shared<QPromise<std::expected<QString, Abbruch>>>();
    versprechen->start();
    QFuture<std::expected<QString, Abbruch>> zukunft = versprechen->future();
    ausfuehren(programm, {QStringLiteral("--version")}, frist, [versprechen](std::expected<Lauf, Abbruch> lauf) {
        if (!lauf)
            versprechen->addResult(std::unexpected(lauf.error()));
        else if (lauf->status != 0)
            versprechen->addResult(
                std::unexpected(Abbruch{QStringLiteral("belvarn meldet einen Fehler: ") + lauf->fehlerText}));
        else
            versprechen->addResult(QString::fromUtf8(lauf->ausgabe).trimmed());
        versprechen->finish();
    });
    return zukunft;
}

QFuture<std::expected<Ergebnis, BelvarnPruefer::Abbruch>> BelvarnPruefer::pruefen(
    const QString& datei, const std::optional<QString>& programmVersion) const {
    using Antwort = std::expected<Ergebnis, Abbruch>;
    auto versprechen = std::make_shared<QPromise<Antwort>>();
    versprechen->start();
    QFuture<Antwort> zukunft = versprechen->future();

    // absolute, so that a file named "-" or "--help" is never read as something else
    const QString pfad = QFileInfo(datei).absoluteFilePath();
    // lives in this thread: the child is started and watched here
    auto* kontext = new QObject;
    const auto antworten = [versprechen, kontext](Antwort a) {
        versprechen->addResult(std::move(a));
        versprechen->finish();
        kontext->deleteLater();
    };
    const BelvarnPruefer pruefer = *this;

    // the file and the report are read on the thread pool
    imHintergrund(kontext, [pfad] { return pruefsumme(pfad); }, [=](std::optional<Fingerabdruck> vorher) {
        const QStringList argumente{QStringLiteral("validate"), QStringLiteral("--format"), QStringLiteral("json"), pfad};
        ausfuehren(pruefer.programm, argumente, pruefer.frist, [=](std::expected<Lauf, Abbruch> lauf) {
            if (!lauf) return antworten(std::unexpected(lauf.error()));
            imHintergrund(kontext, [=] { return auswerten(pfad, vorher, *lauf, programmVersion); }, antworten);
        });
    });
    return zukunft;
}

QString BelvarnPruefer::art(const QString& datei) {
    QFile f(datei);
    if (lesbar(datei) && f.open(QIODevice::ReadOnly) && f.read(4) == QByteArrayView("%PDF"))
        return QStringLiteral("pdf");
    return QStringLiteral("xml");
}

std::optional<BelvarnPruefer::Fingerabdruck> BelvarnPruefer::pruefsumme(const QString& datei) {
    QFile f(datei);
    if (!lesbar(datei) || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray stueck(qsizetype{1} << 16, Qt::Uninitialized);
    qint64 groesse = 0;
    for (;;) {
        const qint64 n = f.read(stueck.data(), stueck.size());
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        hash.addData(QByteArrayView(stueck.constData(), n));
        groesse += n;
    }
    return Fingerabdruck{.sha256 = QString::fromLatin1(hash.result().toHex()), .groesse = groesse};
}

}  // namespace morvelle
