/*
 * Checks the house style against fixed expectations: colours by name and order, font choice with
 * made-up lists of installed families, and the logo by sampling pixels. The made-up lists free
 * those cases from what the machine has installed, while the tests on the shipped files and on the
 * default search use the real font system. The logo is drawn in both y directions and the two
 * images are compared.
 */
#include "ui/brenvik_ci.hpp"

#include "qt_druck_test.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace morvelle::BrenvikCI {
namespace {

TEST(BrenvikCI, ElevenHouseColours) {
    struct Case {
        QStringView name;
        const char* hex;
    };
    const Case cases[] = {
        {u"navy", "#19233a"},      {u"charcoal", "#555555"},  {u"silver", "#aaaaaa"},
        {u"aquamarin", "#0d9488"}, {u"mint700", "#0f766e"},   {u"mint50", "#e6fffa"},
        {u"parchment", "#f9f5f2"}, {u"alabaster", "#e8e4e0"}, {u"lavender", "#8a8898"},
        {u"gefahr", "#f47174"},    {u"warnung", "#e0c586"},
    };
    // Stops here on a different count, because the loop below indexes farben() by the length of
    // cases.
    ASSERT_EQ(farben().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name.toString().toStdString());
        EXPECT_EQ(farben()[i].name, cases[i].name);
        const QColor& farbe = farben()[i].farbe();
        EXPECT_EQ(farbe.name(), QString::fromLatin1(cases[i].hex));
        // name() leaves the alpha channel out, so opacity needs its own check.
        EXPECT_EQ(farbe.alpha(), 255);
        EXPECT_EQ(farbe.spec(), QColor::Rgb);
    }
}

TEST(BrenvikCI, WithoutNunitoTheSystemFontTakesTheWeight) {
    // An empty list, unlike an absent one, makes every family count as missing, whatever the
    // machine has.
    const Schriftsuche ohne{.anmelden = false, .familien = QStringList{}};
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    struct Case {
        int gewicht;
        QFont::Weight erwartet;
    };
    // 650 is the telling case: the nearest Nunito instance would be 700, yet the fallback must
    // stay demibold because it goes by the requested weight.
    const Case cases[] = {
        {750, QFont::Bold}, {700, QFont::Bold}, {650, QFont::DemiBold}, {600, QFont::DemiBold}, {500, QFont::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gewicht);
        const QFont f = nunito(12.5, c.gewicht, ohne);
        EXPECT_EQ(f.family(), system);
        EXPECT_EQ(f.weight(), c.erwartet);
        EXPECT_DOUBLE_EQ(f.pointSizeF(), 12.5);
    }
}

TEST(BrenvikCI, InstalledFontsBeforeTheSourceTree) {
    const QStringList ordner = schriftordner();
    ASSERT_EQ(ordner.size(), 2);
    // cleanPath resolves the ".." so that only the place counts, not how the path is spelled.
    EXPECT_EQ(QDir::cleanPath(ordner[0]),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/morvelle/Fonts")));
    EXPECT_EQ(ordner[1], QStringLiteral(MORVELLE_SCHRIFTEN_QUELLE));
}

TEST(BrenvikCI, EveryShippedFileIsNunito) {
    const QDir ordner(QStringLiteral(MORVELLE_SCHRIFTEN_QUELLE));
    const QStringList dateien = ordner.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(dateien.size(), 4);
    for (const QString& d : dateien) {
        SCOPED_TRACE(d.toStdString());
        // Registration lasts beyond this loop, so nunito() further down finds the family through
        // the font database. A negative id means the file was refused.
        const int id = QFontDatabase::addApplicationFont(ordner.filePath(d));
        ASSERT_GE(id, 0);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Nunito")));
    }
    struct Case {
        int gewicht;
        std::initializer_list<int> instanz;  // what the font system may give
    };
    // 750 lies between two instances. nunito asks for 800, but the font system may answer with
    // either neighbour.
    const Case cases[] = {{500, {500}}, {600, {600}}, {700, {700}}, {750, {700, 800}}, {800, {800}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gewicht);
        // QFontInfo reports the font really used, where QFont would only repeat the request.
        const QFontInfo info(nunito(10, c.gewicht));
        EXPECT_EQ(info.family(), QStringLiteral("Nunito"));
        EXPECT_TRUE(std::ranges::find(c.instanz, info.weight()) != c.instanz.end()) << info.weight();
    }
}

TEST(BrenvikCI, TahomaThenVerdanaThenTheSystemFont) {
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    struct Case {
        const char* name;
        QStringList familien;
        bool fett;
        QString erwartet;
    };
    // The first case lists Verdana before Tahoma to show that the search order decides, not the
    // order of the list. The two bold cases show that the weight survives the change of family.
    const Case cases[] = {
        {"both", {QStringLiteral("Verdana"), QStringLiteral("Tahoma")}, false, QStringLiteral("Tahoma")},
        {"only Verdana, bold", {QStringLiteral("Verdana")}, true, QStringLiteral("Verdana")},
        {"neither", {QStringLiteral("Nunito")}, true, system},
        {"none at all", {}, false, system},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont f = tahoma(9, c.fett, {.anmelden = false, .familien = c.familien});
        EXPECT_EQ(f.family(), c.erwartet);
        EXPECT_EQ(f.weight(), c.fett ? QFont::Bold : QFont::Normal);
        EXPECT_DOUBLE_EQ(f.pointSizeF(), 9);
    }
    // Debian has none of them: a named substitute never counts as found
    const QString echt = tahoma(9, false).family();
    // Either the fallback was taken, or the font system confirms the returned family as its own.
    EXPECT_TRUE(echt == system || QFontInfo(tahoma(9, false)).family() == echt) << echt.toStdString();
}

TEST(BrenvikCI, MenloFallsBackToTheFixedFont) {
    const QFont f = menlo(7.5, true, {.anmelden = false, .familien = QStringList{}});
    EXPECT_EQ(f.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_EQ(menlo(7.5, false, {.anmelden = false, .familien = QStringList{QStringLiteral("Menlo")}}).family(),
              QStringLiteral("Menlo"));
}

QImage logoBild(bool gespiegelt) {
    QImage bild(240, 100, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; white gives the later checks a known ground.
    bild.fill(Qt::white);
    QPainter maler(&bild);
    maler.setRenderHint(QPainter::Antialiasing);
    if (gespiegelt) {
        logoZeichnen(maler, QPointF(10, 80), 64, true);
    } else {
        // y upwards: the same visual corner lies at 100 - 80
        maler.translate(0, bild.height());
        maler.scale(1, -1);
        logoZeichnen(maler, QPointF(10, 20), 64, false);
    }
    return bild;
}

TEST(BrenvikCI, LogoSquaresSitWhereTheyShouldEitherWayUp) {
    const QImage unten = logoBild(true);
    // u = 2: squares of 28 at x 10 and 42, y 16 and 52
    struct Case {
        QPoint mitte;
        const QColor& farbe;
    };
    // Each point is a square's centre, such as 10 + 14 and 16 + 14 for navy, well away from the
    // rounded and smoothed edges.
    const Case cases[] = {{{24, 30}, navy()}, {{56, 30}, charcoal()}, {{24, 66}, silver()}, {{56, 66}, aquamarin()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farbe.name().toStdString());
        EXPECT_EQ(unten.pixelColor(c.mitte), c.farbe);
    }
    // between the squares and left of the word mark stays empty
    EXPECT_EQ(unten.pixelColor(40, 30), QColor(Qt::white));
    // This point lies in the gap between the rows, which runs from y 44 to 52.
    EXPECT_EQ(unten.pixelColor(24, 48), QColor(Qt::white));
    const QImage oben = logoBild(false);
    // the same shapes: antialiased edges may round one step apart
    int anders = 0;
    int weiteste = 0;
    for (int y = 0; y < unten.height(); ++y) {
        for (int x = 0; x < unten.width(); ++x) {
            const QColor a = unten.pixelColor(x, y);
            const QColor b = oben.pixelColor(x, y);
            // The largest difference of the three channels, so one channel alone can fail the
            // test.
            const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                    std::abs(a.blue() - b.blue())});
            if (d > 0) ++anders;
            weiteste = std::max(weiteste, d);
        }
    }
    // The limit holds for the worst pixel, word mark included; the number of differing pixels only
    // serves the failure message.
    EXPECT_LE(weiteste, 1) << anders;

    QDir().mkpath(QStringLiteral(MORVELLE_ARTEFAKTE));
    EXPECT_TRUE(unten.save(QStringLiteral(MORVELLE_ARTEFAKTE "/logo.png")));
}

}  // namespace
}  // namespace morvelle::BrenvikCI
