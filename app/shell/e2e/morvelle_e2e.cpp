// The whole app on a real X server (ctest runs it under xvfb-run) with the real checker: it is
// started as `main` starts it, given invoices on its command line, and must agree with
// `belvarn validate --format json` on every file. Leaves screen grabs, the report of all files
// and a summary in <build>/morvelle-artefakte/ for a look by eye.
#include "core/app_info.hpp"
#include "qt_druck_test.hpp"
#include "shell/haupt_ansicht.hpp"
#include "shell/morvelle_app.hpp"
#include "ui/protokollaktion.hpp"
#include "ui/pruefprotokoll.hpp"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace morvelle {
namespace {

// tests run from the repository's root, ../shared beside it
const QString corpora = QStringLiteral("../shared/corpora");

// one hybrid PDF: a fixed one when it is there, else the first in name order
QString einPdf() {
    const QString bevorzugt =
        corpora + QStringLiteral("/zugferd/ZUGFeRDv2/correct/symtrax/Beispiele/BASIC/zugferd_2p1_BASIC_Einfach.pdf");
    if (QFileInfo::exists(bevorzugt)) return bevorzugt;
    QStringList alle;
    QDirIterator it(corpora + QStringLiteral("/zugferd"), {QStringLiteral("*.pdf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) alle << it.next();
    std::ranges::sort(alle);
    return alle.value(0);
}

// belvarn's own recommendation for the file, as the app's verdict would be
std::optional<Status> belvarnsUrteil(const QString& belvarn, const QString& datei) {
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(belvarn, {QStringLiteral("validate"), QStringLiteral("--format"), QStringLiteral("json"), datei});
    if (!p.waitForFinished(120000)) return std::nullopt;
    const QJsonArray berichte = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    const QString empfehlung = berichte.at(0).toObject().value(QStringLiteral("recommendation")).toString();
    if (empfehlung == QStringLiteral("accept")) return Status::gueltig;
    if (empfehlung == QStringLiteral("reject")) return Status::ungueltig;
    if (empfehlung == QStringLiteral("undefined")) return Status::fehler;
    return std::nullopt;
}

std::optional<Status> appUrteil(const AppZustand::Eintrag& e) {
    if (const auto* f = std::get_if<zustand::Fertig>(&e.stand)) return f->ergebnis.status;
    return std::nullopt;
}

TEST(MorvelleE2E, ChecksAsBelvarnDoesAndLeavesPicturesAndTheReport) {
    const QString ordner = corpora + QStringLiteral("/en16931/cii/examples");
    if (!QFileInfo(ordner).isDir()) GTEST_SKIP() << "no ../shared corpora";
    const QString pdf = einPdf();
    ASSERT_FALSE(pdf.isEmpty());
    const QString abgelehnt = QStringLiteral("checker/cli/testdata/rejected.xml");
    ASSERT_TRUE(QFileInfo::exists(abgelehnt));
    const QString belvarn = qEnvironmentVariable("MORVELLE_BELVARN");
    ASSERT_TRUE(QFileInfo(belvarn).isExecutable()) << "MORVELLE_BELVARN names no program";
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // as main does it
    MorvelleApp::anwendungBenennen();
    const auto app = MorvelleApp::starten({QStringLiteral("morvelle"), ordner, pdf, abgelehnt});
    AppZustand& zustand = app->delegat().zustand;
    const bool fertig = QTest::qWaitFor(
        [&] {
            return !std::holds_alternative<zustand::Startet>(zustand.programm()) && !zustand.sammeltGerade() &&
                   !zustand.eintraege().isEmpty() && !zustand.prueftGerade();
        },
        600000);
    ASSERT_TRUE(fertig) << "the checks did not end";
    ASSERT_TRUE(std::holds_alternative<zustand::Bereit>(zustand.programm()));

    const qsizetype imOrdner = QDir(ordner).entryList({QStringLiteral("*.xml")}, QDir::Files).size();
    ASSERT_EQ(zustand.eintraege().size(), imOrdner + 2);
    int gleich = 0;
    for (const AppZustand::Eintrag& e : zustand.eintraege()) {
        SCOPED_TRACE(e.url.toLocalFile().toStdString());
        const std::optional<Status> erwartet = belvarnsUrteil(belvarn, e.url.toLocalFile());
        ASSERT_TRUE(erwartet.has_value()) << "belvarn gave no recommendation";
        EXPECT_EQ(appUrteil(e), erwartet);
        if (appUrteil(e) == erwartet) ++gleich;
    }
    const qsizetype alle = zustand.eintraege().size();

    const auto* fuss = app->fenster().findChild<FussZeile*>();
    ASSERT_NE(fuss, nullptr);
    EXPECT_TRUE(fuss->text().startsWith(QStringLiteral("Unabhängige Prüfung mit belvarn 0.10.1 · "))) << fuss->text().toStdString();
    // the first file added is selected; the main picture shows the overview of all
    zustand.setzeAuswahl({});
    EXPECT_EQ(app->fenster().windowTitle(), QString::number(alle) + QStringLiteral(" Rechnungen"));

    const QString artefakte = QStringLiteral(MORVELLE_ARTEFAKTE);
    ASSERT_TRUE(QDir().mkpath(artefakte));
    QTest::qWait(200);  // spinners and layouts settle
    EXPECT_TRUE(app->fenster().grab().save(artefakte + QStringLiteral("/e2e-hauptfenster.png")));

    const auto abgelehnterEintrag = std::ranges::find_if(zustand.eintraege(), [](const AppZustand::Eintrag& e) {
        return e.url.fileName() == QStringLiteral("rejected.xml");
    });
    ASSERT_NE(abgelehnterEintrag, zustand.eintraege().end());
    EXPECT_EQ(appUrteil(*abgelehnterEintrag), Status::ungueltig);
    zustand.setzeAuswahl({abgelehnterEintrag->id});
    QTest::qWait(200);
    EXPECT_EQ(app->fenster().windowTitle(), QStringLiteral("rejected.xml"));
    EXPECT_TRUE(app->fenster().grab().save(artefakte + QStringLiteral("/e2e-ergebnis.png")));

    // the report of all files, as the report commands make it with nothing selected
    zustand.setzeAuswahl({});
    const auto bericht = Protokollaktion::erzeugen(zustand, Protokollaktion::echteUmgebung(&app->fenster()));
    ASSERT_TRUE(bericht.has_value());
    EXPECT_TRUE(bericht->daten.startsWith("%PDF"));
    QFile pdfDatei(artefakte + QStringLiteral("/e2e-pruefprotokoll.pdf"));
    ASSERT_TRUE(pdfDatei.open(QIODevice::WriteOnly));
    pdfDatei.write(bericht->daten);
    pdfDatei.close();

    const QString zusammenfassung = Pruefprotokoll::zaehlen(Pruefprotokoll::posten(zustand.eintraege())) +
                                    QStringLiteral(" · wie belvarn: ") + QString::number(gleich) + u'/' +
                                    QString::number(alle);
    QFile text(artefakte + QStringLiteral("/e2e-zusammenfassung.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write(zusammenfassung.toUtf8() + '\n');
    std::cout << zusammenfassung.toStdString() << '\n';
}

}  // namespace
}  // namespace morvelle

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // the platform is the caller's: xcb under xvfb-run
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
