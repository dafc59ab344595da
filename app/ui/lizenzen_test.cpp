// The licence list: strict decoding, the folder lookup, search and grouping, the window and the
// shipped list itself.
#include "ui/lizenzen.hpp"

#include "qt_druck_test.hpp"
#include "ui/bild_test.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvelle {
namespace {

// Fixes the source to one address and leaves the purpose empty, so cases differ only in what they
// pass. The search case "example" relies on that fixed source: it would hit every row if sources
// were searched. The version comes last so it can default, which gives identities such as
// "eins1.0".
Drittanbieter eintrag(QString gruppe, QString name, QString lizenz, QString urheber, QString version = "1.0") {
    return Drittanbieter{.gruppe = std::move(gruppe), .name = std::move(name), .version = std::move(version),
                         .lizenz = std::move(lizenz), .urheber = std::move(urheber),
                         .quelle = "https://example.org", .zweck = ""};
}

TEST(Drittanbieter, DecodesStrictly) {
    // The first object carries an extra key with a number, the second lists its keys in another
    // order and holds several empty strings. Both must decode: key order does not matter, and an
    // empty string counts as present.
    const QByteArray gut = R"([
        {"gruppe": "G", "name": "n", "version": "1", "lizenz": "MIT", "urheber": "u", "quelle": "q", "zweck": "z",
         "mehr": 7},
        {"zweck": "", "quelle": "", "urheber": "", "lizenz": "", "version": "", "name": "m", "gruppe": "H"}
    ])";
    const auto liste = Drittanbieter::lesen(gut);
    ASSERT_TRUE(liste.has_value());
    // The expected rows are filled by position, in the order the struct declares its members. All
    // seven are strings, so reordering the members would still compile and only fail here.
    EXPECT_EQ(*liste, (QList<Drittanbieter>{{"G", "n", "1", "MIT", "u", "q", "z"}, {"H", "m", "", "", "", "", ""}}));

    // In order: a missing key, a number as version, a null name, a key in the wrong case, a
    // non-object element, an object instead of the array, a cut-off array and empty input.
    const char* schlecht[] = {
        R"([{"gruppe": "G", "name": "n", "version": "1", "lizenz": "MIT", "urheber": "u", "quelle": "q"}])",
        R"([{"gruppe": "G", "name": "n", "version": 1, "lizenz": "MIT", "urheber": "u", "quelle": "q", "zweck": ""}])",
        R"([{"gruppe": "G", "name": null, "version": "1", "lizenz": "MIT", "urheber": "u", "quelle": "q", "zweck": ""}])",
        R"([{"Gruppe": "G", "name": "n", "version": "1", "lizenz": "MIT", "urheber": "u", "quelle": "q", "zweck": ""}])",
        // one bad element among good ones empties the list
        R"([{"gruppe": "G", "name": "n", "version": "1", "lizenz": "MIT", "urheber": "u", "quelle": "q", "zweck": ""},
            "kein Objekt"])",
        R"({"gruppe": "G"})",
        R"([)",
        "",
    };
    for (const char* text : schlecht) {
        // All cases share one assertion line, so the trace is what tells which text failed.
        SCOPED_TRACE(text);
        EXPECT_FALSE(Drittanbieter::lesen(QByteArray(text)).has_value());
    }
    // An empty array is a valid list without entries, unlike the empty input above, which is an
    // error. The comparison holds only if the result carries a value.
    EXPECT_EQ(Drittanbieter::lesen(QByteArray("[]")), QList<Drittanbieter>{});
}

TEST(Drittanbieter, FolderIsTheFirstCandidateWithTheList) {
    QTemporaryDir tmp;
    const QString bundle = tmp.filePath("bundle");
    const QString quelle = tmp.filePath("quelle");
    const QString leer = tmp.filePath("leer");
    for (const QString& d : {bundle, quelle, leer}) QDir().mkpath(d);
    for (const QString& d : {bundle, quelle}) {
        // The files are created but stay empty: the lookup goes by the presence of the file and
        // leaves its content to the decoder.
        QFile f(QDir(d).filePath("drittanbieter.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Drittanbieter::ordner({bundle, quelle}), bundle);
    // Skips both kinds of miss before the hit: a folder that exists without the file, and one that
    // was never created.
    EXPECT_EQ(Drittanbieter::ordner({leer, tmp.filePath("weg"), quelle}), quelle);
    EXPECT_EQ(Drittanbieter::ordner({leer}), std::nullopt);
    EXPECT_EQ(Drittanbieter::ordner({}), std::nullopt);
}

// whatever goes wrong, the window gets an empty list and says nothing
TEST(Drittanbieter, LoadingFailsToAnEmptyList) {
    QTemporaryDir tmp;
    // The file object ends with the lambda, which flushes and closes it, so the content is
    // complete on disk before loading starts. The check on opening must be an EXPECT, since ASSERT
    // returns without a value and this lambda returns the folder.
    const auto ordnerMit = [&](const QString& name, const QByteArray& inhalt) {
        const QString ordner = tmp.filePath(name);
        QDir().mkpath(ordner);
        QFile f(QDir(ordner).filePath("drittanbieter.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return ordner;
    };
    const QString gut = ordnerMit("gut", R"([{"gruppe": "G", "name": "n", "version": "1", "lizenz": "MIT",
        "urheber": "u", "quelle": "", "zweck": ""}])");
    // The first element is complete and the second lacks five keys. Loading must not keep the good
    // one, so a damaged list never shows up as a shorter one.
    const QString schlecht = ordnerMit("schlecht", R"([{"gruppe": "G", "name": "n", "version": "1", "lizenz": "MIT",
        "urheber": "u", "quelle": "", "zweck": ""}, {"gruppe": "G", "name": "m"}])");
    EXPECT_EQ(Drittanbieter::laden({gut}).size(), 1);
    EXPECT_TRUE(Drittanbieter::laden({schlecht, gut}).isEmpty());  // the first folder found counts
    EXPECT_TRUE(Drittanbieter::laden({tmp.filePath("weg")}).isEmpty());
    // a folder where the file should be cannot be read
    QDir().mkpath(tmp.filePath("verzeichnis/drittanbieter.json"));
    EXPECT_TRUE(Drittanbieter::laden({tmp.filePath("verzeichnis")}).isEmpty());
}

// Flattens the groups into one list, with titles in brackets ahead of their entries. One
// comparison then checks the group order, the entry order and which entry belongs where.
QStringList namen(const QList<LizenzGruppe>& gruppen) {
    QStringList n;
    for (const LizenzGruppe& g : gruppen) {
        n << "[" + g.name + "]";
        for (const Drittanbieter& d : g.eintraege) n << d.identitaet();
    }
    return n;
}

TEST(LizenzenAnsicht, SearchAndGroups) {
    // Groups are interleaved on purpose: "Prüfprogramm" returns after "App", and "App" after
    // "Zubehör". Grouping must gather them under one title each, in input order. The two Qt rows
    // differ only in their version and must both survive.
    const QList<Drittanbieter> liste{
        eintrag("Prüfprogramm", "zlib", "Zlib", "Jean-loup Gailly und Mark Adler", "1.2.13"),
        eintrag("App", "Qt", "LGPL-3.0-only", "The Qt Company Ltd.", "6.4.2"),
        eintrag("Prüfprogramm", "Expat", "MIT", "Expat-Maintainer", "2.5.0"),
        eintrag("Zubehör", "Schmitt-Werkzeug", "BSD-3-Clause", "Anna Schmidt", "2.5"),
        eintrag("App", "Qt", "LGPL-3.0-only", "The Qt Company Ltd.", "6.5.0"),
    };
    struct Case {
        const char* suche;
        QStringList want;
    };
    const Case cases[] = {
        {"", {"[Prüfprogramm]", "zlib1.2.13", "Expat2.5.0", "[App]", "Qt6.4.2", "Qt6.5.0", "[Zubehör]",
              "Schmitt-Werkzeug2.5"}},
        // licence "MIT", name "Schmitt": any case, the app group drops out with its title
        {"mit", {"[Prüfprogramm]", "Expat2.5.0", "[Zubehör]", "Schmitt-Werkzeug2.5"}},
        {"MIT", {"[Prüfprogramm]", "Expat2.5.0", "[Zubehör]", "Schmitt-Werkzeug2.5"}},
        {"gailly", {"[Prüfprogramm]", "zlib1.2.13"}},
        // versions, groups and sources are not searched
        {"2.5", {}},
        {"App", {}},
        {"example", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suche);
        EXPECT_EQ(namen(LizenzenAnsicht::gruppen(liste, QString::fromUtf8(c.suche))), c.want);
    }
}

// Reads the list back through object names: "gruppe" for a title, the identity for an entry. Only
// direct children of the scrolled widget count, so labels inside a row are left out, as are
// unnamed widgets.
QStringList zeilen(const LizenzenAnsicht& a) {
    QStringList n;
    for (const QWidget* w : a.liste()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty()) n << w->objectName();
    return n;
}

TEST(LizenzenAnsicht, HeaderCountIgnoresTheSearch) {
    const QList<Drittanbieter> liste{eintrag("A", "eins", "MIT", "x"), eintrag("A", "zwei", "Zlib", "y"),
                                     eintrag("B", "drei", "MIT", "z")};
    LizenzenAnsicht a(liste);
    EXPECT_EQ(a.suchfeld()->placeholderText(), QStringLiteral("Komponente oder Lizenz suchen"));
    EXPECT_EQ(a.anzahlText(), QStringLiteral("3 Komponenten"));
    EXPECT_EQ(zeilen(a), (QStringList{"gruppe", "eins1.0", "zwei1.0", "gruppe", "drei1.0"}));
    a.setzeSuche("zlib");
    EXPECT_EQ(a.anzahlText(), QStringLiteral("3 Komponenten"));
    // "zlib" matches the licence of "zwei"; group B loses its only entry and its title too. No
    // events are processed between the search and this check, so old rows must have left the
    // widget by the time the search returns; a mere deleteLater would still show them here.
    EXPECT_EQ(zeilen(a), (QStringList{"gruppe", "zwei1.0"}));
    a.suchfeld()->clear();
    // Two titles and three entries make five rows. Clearing the field itself, not calling the
    // setter, checks that the list follows the field's own changes.
    EXPECT_EQ(zeilen(a).size(), 5);

    const LizenzenAnsicht leer({});
    EXPECT_EQ(leer.anzahlText(), QStringLiteral("0 Komponenten"));
    EXPECT_TRUE(zeilen(leer).isEmpty());
    EXPECT_TRUE(LizenzenAnsicht::kopfzeile().startsWith(
        QStringLiteral("Kostenlose Version – Prüfung ohne Gewähr. Version ")));
}

// What the app ships names what it and its checker really link, and has a text for each.
TEST(Drittanbieter, ShippedListDecodesWithItsTexts) {
    const auto ordner = Drittanbieter::ordner();
    // Stops here because the folder is dereferenced below, and because loading would turn a
    // missing folder into an empty list.
    ASSERT_TRUE(ordner.has_value());
    const QList<Drittanbieter> liste = Drittanbieter::laden();
    QStringList namen;
    for (const Drittanbieter& d : liste) namen << d.name;
    // Names and order are both fixed, so adding, removing or moving a shipped component means
    // changing this line as well.
    EXPECT_EQ(namen, (QStringList{"belvarn", "Expat", "zlib", "ICU", "OpenSSL (libcrypto)", "Qt", "Nunito"}));
    QFile texte(QDir(*ordner).filePath("Lizenztexte.txt"));
    ASSERT_TRUE(texte.open(QIODevice::ReadOnly));
    const QString alles = QString::fromUtf8(texte.readAll());
    for (const Drittanbieter& d : liste) {
        SCOPED_TRACE(d.name.toStdString());
        // Each component needs a heading built from its list entry, with an en dash: name "zlib",
        // version "1.2.13" and licence "Zlib" require "zlib 1.2.13 – Zlib". A version bump in the
        // list alone therefore fails until the texts follow.
        EXPECT_TRUE(alles.contains(d.name + " " + d.version + " – " + d.lizenz));
    }
    for (const char* text : {"SIL OPEN FONT LICENSE Version 1.1", "GNU LESSER GENERAL PUBLIC LICENSE",
                             "Apache License", "Jean-loup Gailly", "Expat maintainers", "Unicode, Inc."})
        EXPECT_TRUE(alles.contains(QString::fromUtf8(text))) << text;
}

TEST(LizenzenAnsicht, PictureForAReviewer) {
    // Uses the shipped list, so the picture shows real names and lengths.
    LizenzenAnsicht a(Drittanbieter::laden());
    EXPECT_TRUE(bildAblegen(a, {640, 720}, QStringLiteral("lizenzen.png")));
}

}  // namespace
}  // namespace morvelle
