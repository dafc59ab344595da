// Collecting files from what the user opened or dropped, on temporary trees. ctest runs these
// once more under LC_ALL=C.
#include "core/dateisammlung.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace morvelle {
namespace {

// Creates an empty file below `tmp`, together with its missing parent folders. A failed
// ASSERT_TRUE in a helper leaves only the helper, so the calling test carries on with the failure
// recorded. The result of mkpath isn't looked at, since a folder that is missing makes the open
// fail too.
void anlegen(const QTemporaryDir& tmp, const QString& relativ) {
    const QString pfad = tmp.filePath(relativ);
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
}

// The path is joined, not cleaned, so "d/./x/../b.xml" still holds its dots when the collector
// gets it. The file need not exist.
QUrl url(const QTemporaryDir& tmp, const QString& relativ) { return QUrl::fromLocalFile(tmp.filePath(relativ)); }

// The collected files below `tmp`, as relative paths; each must be a plain file URL
QStringList sammeln(const QTemporaryDir& tmp, const QList<QUrl>& urls) {
    QStringList pfade;
    for (const QUrl& u : Dateisammlung::sammeln(urls)) {
        EXPECT_TRUE(u.isLocalFile()) << u.toString().toStdString();
        // Rebuilding the URL from its own path drops a query or fragment, so equality shows that
        // the URL carries nothing beyond the path.
        EXPECT_EQ(u, QUrl::fromLocalFile(u.toLocalFile()));
        pfade << QDir(tmp.path()).relativeFilePath(u.toLocalFile());
    }
    return pfade;
}

// Each item fails a different way: https and mailto aren't local files, weg.xml is local but was
// never created, and an empty QUrl has no file scheme.
TEST(Dateisammlung, NothingUsableGivesNothing) {
    QTemporaryDir tmp;
    EXPECT_TRUE(Dateisammlung::sammeln({}).isEmpty());
    EXPECT_TRUE(Dateisammlung::sammeln({QUrl(QStringLiteral("https://example.com/r.xml")),
                                        QUrl(QStringLiteral("mailto:rechnung@example.com")), url(tmp, QStringLiteral("weg.xml")),
                                        QUrl()})
                    .isEmpty());
}

TEST(Dateisammlung, WalksFoldersForXmlAndPdf) {
    QTemporaryDir tmp;
    // "top/xml" has no dot and thus an empty suffix, so the walk leaves it out. "top/sub.xml" is a
    // folder: it isn't listed in spite of its name, but the file in it is.
    for (const char* datei : {"top/a.XML", "top/b.Pdf", "top/c.txt", "top/xml", "top/.h.xml", "top/.versteckt/v.xml",
                              "top/sub.xml/i.xml", "top/tief/x/y.pdf", "aussen.xml", "aussenordner/z.xml",
                              "ohne/nur.txt"})
        anlegen(tmp, QString::fromUtf8(datei));
    QDir().mkpath(tmp.filePath(QStringLiteral("top/leer")));
    // The targets lie outside "top", so aussen.xml or z.xml can get into the walk's result only
    // through a link.
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("aussen.xml")), tmp.filePath(QStringLiteral("top/link.xml"))));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("aussenordner")), tmp.filePath(QStringLiteral("top/linkordner"))));
    // The pipe has a matching extension, so only its file type keeps it out of the walk. mkfifo
    // wants the name as bytes, hence encodeName.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.filePath(QStringLiteral("top/rohr.xml"))).constData(), 0600), 0);

    // Extensions are compared in lower case, but the names come back as spelled on disk. The order
    // is that of the full paths, so files in subfolders are sorted in among the others:
    // "sub.xml/i.xml" comes after "b.Pdf" and before "tief/x/y.pdf".
    EXPECT_EQ(sammeln(tmp, {url(tmp, QStringLiteral("top"))}),
              (QStringList{"top/a.XML", "top/b.Pdf", "top/sub.xml/i.xml", "top/tief/x/y.pdf"}));
    // A folder with no matching file and an empty one both add nothing, and the folder itself is
    // never returned in their place.
    EXPECT_TRUE(sammeln(tmp, {url(tmp, QStringLiteral("ohne")), url(tmp, QStringLiteral("top/leer"))}).isEmpty());
    // named directly, an item is taken as it is: any extension, hidden, a link, a pipe
    EXPECT_EQ(sammeln(tmp, {url(tmp, QStringLiteral("top/c.txt")), url(tmp, QStringLiteral("top/xml")),
                            url(tmp, QStringLiteral("top/.h.xml")), url(tmp, QStringLiteral("top/link.xml")),
                            url(tmp, QStringLiteral("top/rohr.xml"))}),
              (QStringList{"top/c.txt", "top/xml", "top/.h.xml", "top/link.xml", "top/rohr.xml"}));
    // a hidden folder named directly is walked, and a linked one too
    EXPECT_EQ(sammeln(tmp, {url(tmp, QStringLiteral("top/.versteckt")), url(tmp, QStringLiteral("top/linkordner"))}),
              (QStringList{"top/.versteckt/v.xml", "top/linkordner/z.xml"}));
}

// Digit runs compare as numbers, so a9 precedes a10 and "Rechnung 2" precedes "Rechnung 10". Case
// is ignored, so b precedes C. "Ä" ranks with "a", and digits rank before letters, which puts
// "Ärger" after a10 and before b.
TEST(Dateisammlung, SortsLikeAPersonWould) {
    QTemporaryDir tmp;
    for (const char* datei : {"d/Rechnung 10.xml", "d/C.xml", "d/Rechnung 2.xml", "d/b.xml", "d/a1.pdf", "d/Ärger.xml",
                              "d/a10.xml", "d/a9.xml"})
        anlegen(tmp, QString::fromUtf8(datei));
    EXPECT_EQ(sammeln(tmp, {url(tmp, QStringLiteral("d"))}),
              (QStringList{"d/a1.pdf", "d/a9.xml", "d/a10.xml", "d/Ärger.xml", "d/b.xml", "d/C.xml", "d/Rechnung 2.xml",
                           "d/Rechnung 10.xml"}));

    // Qt's C locale would sort by code points
    for (const QLocale& locale : {QLocale::c(), QLocale::system(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Asks the collator directly, so the rules are checked for locales other than the one the
        // test process runs under.
        const QCollator o = Dateisammlung::ordnung(locale);
        EXPECT_LT(o.compare(QStringLiteral("/d/Rechnung 2.xml"), QStringLiteral("/d/Rechnung 10.xml")), 0);
        EXPECT_LT(o.compare(QStringLiteral("/d/b.xml"), QStringLiteral("/d/C.xml")), 0);
        // Names that differ only in case are a tie. The stable sort in the collector then leaves
        // them in the order of the walk.
        EXPECT_EQ(o.compare(QStringLiteral("/d/b.xml"), QStringLiteral("/d/B.xml")), 0);
    }
}

// Traced: b.xml is taken first. The folder then yields a.xml and b.xml, of which only a.xml is
// new. The next two items are already known, "d/../e.xml" adds e.xml, and the last item repeats
// it.
TEST(Dateisammlung, EachFileOnceAtItsFirstPlace) {
    QTemporaryDir tmp;
    for (const char* datei : {"d/a.xml", "d/b.xml", "e.xml"}) anlegen(tmp, QString::fromUtf8(datei));
    // "a" in the folder, "b" at its own earlier place
    EXPECT_EQ(sammeln(tmp, {url(tmp, QStringLiteral("d/b.xml")), url(tmp, QStringLiteral("d/")),
                            url(tmp, QStringLiteral("d/./x/../b.xml")), url(tmp, QStringLiteral("d/a.xml")),
                            url(tmp, QStringLiteral("d/../e.xml")), url(tmp, QStringLiteral("e.xml"))}),
              (QStringList{"d/b.xml", "d/a.xml", "e.xml"}));
    // The folder x doesn't exist: ".." is resolved in the text of the path, not on disk. The
    // result carries the cleaned path, not the spelling that was passed in.
    EXPECT_EQ(Dateisammlung::sammeln({url(tmp, QStringLiteral("d/./x/../b.xml"))}),
              (QList<QUrl>{url(tmp, QStringLiteral("d/b.xml"))}));

    // a relative path is taken from the current directory
    const QString alt = QDir::currentPath();
    // The current directory belongs to the whole process, so it is put back right after the call,
    // before the result is compared.
    QDir::setCurrent(tmp.filePath(QStringLiteral("d")));
    const QList<QUrl> relativ = Dateisammlung::sammeln({QUrl::fromLocalFile(QStringLiteral("a.xml"))});
    QDir::setCurrent(alt);
    EXPECT_EQ(relativ, (QList<QUrl>{url(tmp, QStringLiteral("d/a.xml"))}));
}

// Linux names are bytes: two spellings of the same letter are two files
TEST(Dateisammlung, NamesAreExact) {
    QTemporaryDir tmp;
    // The first name holds one code point, U+00E4, the second an "a" followed by the combining
    // mark U+0308. They look alike but differ as strings and on disk.
    const QString zusammen = QStringLiteral("d/\u00E4.xml");
    const QString zerlegt = QStringLiteral("d/a\u0308.xml");
    anlegen(tmp, zusammen);
    anlegen(tmp, zerlegt);
    const QStringList alle = sammeln(tmp, {url(tmp, QStringLiteral("d")), url(tmp, zusammen), url(tmp, zerlegt)});
    // The folder yields both files, and naming each once more adds nothing, hence 2. The order is
    // left open, because a collator may rank the two spellings as equal.
    EXPECT_EQ(alle.size(), 2);
    EXPECT_TRUE(alle.contains(zusammen));
    EXPECT_TRUE(alle.contains(zerlegt));
}

// Traced: zuerst.txt takes the first place, which leaves 1999 for the folder. Its 2500 files are
// sorted before the limit cuts them, so f1 to f1999 remain, by number and not by digits.
// zuletzt.xml finds no room.
TEST(Dateisammlung, TakesAtMost2000) {
    QTemporaryDir tmp;
    anlegen(tmp, QStringLiteral("zuerst.txt"));
    anlegen(tmp, QStringLiteral("zuletzt.xml"));
    for (int i = 1; i <= 2500; ++i) anlegen(tmp, QStringLiteral("viele/f%1.xml").arg(i));
    const QStringList alle = sammeln(tmp, {url(tmp, QStringLiteral("zuerst.txt")), url(tmp, QStringLiteral("viele")),
                                           url(tmp, QStringLiteral("zuletzt.xml"))});
    // An assertion that ends the test here, since the lines below index into the list and need it
    // to be filled.
    ASSERT_EQ(alle.size(), Dateisammlung::hoechstens);
    EXPECT_EQ(alle.front(), QStringLiteral("zuerst.txt"));
    EXPECT_EQ(alle[1], QStringLiteral("viele/f1.xml"));
    EXPECT_EQ(alle.back(), QStringLiteral("viele/f1999.xml"));
}

TEST(Dateisammlung, UnreadableFolderIsPassedOver) {
    // Permission bits don't hold root back, so the folder would be read and b.xml found.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    QTemporaryDir tmp;
    anlegen(tmp, QStringLiteral("d/a.xml"));
    anlegen(tmp, QStringLiteral("d/zu/b.xml"));
    // Mode 0 takes away listing and entering. The mode is given back at the end, because
    // QTemporaryDir could not empty the folder otherwise.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.filePath(QStringLiteral("d/zu"))).constData(), 0), 0);
    // The closed folder costs only its own files: a.xml next to it is still collected.
    EXPECT_EQ(sammeln(tmp, {url(tmp, QStringLiteral("d"))}), (QStringList{"d/a.xml"}));
    ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral("d/zu"))).constData(), 0700);
}

}  // namespace
}  // namespace morvelle
