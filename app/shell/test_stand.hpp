// A state object for the shell's tests: real files in a temporary folder, a checker that is
// always found and runs that stay open until the test answers them.
#pragma once

#include "core/app_zustand.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace morvelle::test {

using Antwort = std::expected<Ergebnis, BelvarnPruefer::Abbruch>;

struct Laeufe {
    QList<std::shared_ptr<QPromise<Antwort>>> offen;
    QList<QString> dateien;  // every file a run was started for, in order

    AppZustand::Laeufer laeufer() {
        return {
            .version =
                [](const BelvarnPruefer&) {
                    QPromise<std::expected<QString, BelvarnPruefer::Abbruch>> p;
                    p.start();
                    p.addResult(QStringLiteral("belvarn 0.10.1"));
                    p.finish();
                    return p.future();
                },
            .pruefen =
                [this](const BelvarnPruefer&, const QString& datei, const std::optional<QString>&) {
                    auto p = std::make_shared<QPromise<Antwort>>();
                    p->start();
                    offen << p;
                    dateien << datei;
                    return p->future();
                },
        };
    }
};

inline AppZustand::Finder gefunden() {
    return [] { return BelvarnPruefer{.programm = QStringLiteral("/attrappe/belvarn")}; };
}

inline void ruhe() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// a result of the given status with `fehler` error messages
inline Ergebnis ergebnis(Status status, int fehler = 0) {
    Ergebnis e;
    e.status = status;
    e.art = QStringLiteral("xml");
    Pruefung p{.werkzeug = QStringLiteral("regeln"), .titel = QStringLiteral("Geschäftsregeln"), .status = status};
    for (int i = 0; i < fehler; ++i) p.meldungen << Meldung{.schwere = Schwere::error, .text = QStringLiteral("x")};
    e.pruefungen << p;
    return e;
}

struct Ordner {
    QTemporaryDir tmp;

    QUrl datei(const QString& name) {
        const QString pfad = tmp.filePath(name);
        QDir().mkpath(QFileInfo(pfad).absolutePath());
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        return QUrl::fromLocalFile(pfad);
    }
    QList<QUrl> dateien(int anzahl) {
        QList<QUrl> urls;
        for (int i = 0; i < anzahl; ++i) urls << datei(QStringLiteral("r") + QString::number(i) + QStringLiteral(".xml"));
        return urls;
    }
};

// adds and waits until the collection is applied
inline void hinzu(AppZustand& z, const QList<QUrl>& urls) {
    z.hinzufuegen(urls);
    EXPECT_TRUE(QTest::qWaitFor([&z] { return !z.sammeltGerade(); }, 10000));
    ruhe();
}

// answers every open run with a result of `status`, until nothing waits or runs
inline void alleFertig(AppZustand& z, Laeufe& l, Status status = Status::gueltig) {
    while (z.prueftGerade()) {
        if (l.offen.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&l] { return !l.offen.isEmpty(); }, 5000));
        }
        const auto offen = std::exchange(l.offen, {});
        for (const auto& p : offen) {
            p->addResult(Antwort(ergebnis(status)));
            p->finish();
        }
        ruhe();
    }
}

}  // namespace morvelle::test
