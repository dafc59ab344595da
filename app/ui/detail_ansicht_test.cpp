// The detail column, the overview and the counter row: the choices and cells as pure functions
// over tables, then the widgets following a state object whose checks the test answers.
#include "ui/detail_ansicht.hpp"

#include "qt_druck_test.hpp"
#include "ui/bild_test.hpp"
#include "ui/ergebnis_ansicht.hpp"
#include "ui/pruefprotokoll.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPromise>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace morvelle {
namespace {

using Eintrag = AppZustand::Eintrag;

// The path is made up and these files are not opened; the tests compare URLs as wholes or look at
// the file name at the end.
QUrl datei(const QString& name) { return QUrl::fromLocalFile(QStringLiteral("/daten/rechnungen/") + name); }

// A result with one check of the same status and `fehler` error messages, each without rule and
// path. The count drives the last table cell: ergebnis(Status::ungueltig, 3) ends up as "3".
// Status::fehler also sets the result's own error text, which is not a message and so does not
// count.
Ergebnis ergebnis(Status s, qint64 fehler = 0) {
    Ergebnis e;
    e.status = s;
    if (s == Status::fehler) e.fehler = QStringLiteral("kein Bericht");
    QList<Meldung> m;
    for (qint64 i = 0; i < fehler; ++i)
        m << Meldung{.regel = std::nullopt, .schwere = Schwere::error, .text = "f", .pfad = std::nullopt};
    e.pruefungen = {Pruefung{.werkzeug = "regeln", .titel = "Geschäftsregeln", .status = s, .meldungen = m}};
    return e;
}

// Each call draws a new random id, so a test that needs the same entry in two places keeps the
// object, as ChoiceBySelection does with `alle` and the selection.
Eintrag eintrag(const QString& name, AppZustand::Stand stand) {
    return Eintrag{.id = QUuid::createUuid(), .url = datei(name), .stand = std::move(stand)};
}
Eintrag fertig(const QString& name, Ergebnis e) { return eintrag(name, zustand::Fertig{std::move(e)}); }

// Each wanted value is a whole variant, so a case fails on the wrong kind of view as well as on
// wrong contents. The finished case builds its result a second time, which shows that results are
// compared by value.
TEST(DetailAnsicht, ChoiceBySelection) {
    const Eintrag w = eintrag("w.xml", zustand::Wartet{});
    const Eintrag l = eintrag("l.xml", zustand::Laeuft{});
    const Eintrag x = eintrag("x.xml", zustand::Fehler{"Das Prüfprogramm fehlt."});
    const Eintrag g = fertig("g.xml", ergebnis(Status::gueltig));
    const QList<Eintrag> alle{w, l, x, g};
    struct Case {
        const char* name;
        QList<Eintrag> ausgewaehlt;
        DetailWahl want;
    };
    // One selected entry is judged by its state, where waiting and running lead to the same view.
    // None or two lead to an overview, of the full list or of just the selected ones.
    const Case cases[] = {
        {"nothing selected: all", {}, detail::Uebersicht{alle}},
        {"one waiting", {w}, detail::Pruefe{w.url}},
        {"one running", {l}, detail::Pruefe{l.url}},
        {"one failed", {x}, detail::Fehler{x.url, "Das Prüfprogramm fehlt."}},
        {"one finished", {g}, detail::Ergebnis{g.url, ergebnis(Status::gueltig)}},
        {"two: just those", {l, g}, detail::Uebersicht{{l, g}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detailWahl(c.ausgewaehlt, alle), c.want);
    }
    // With no entries at all the choice is still an overview, an empty one, so the column has a
    // view to show before the first file arrives.
    EXPECT_EQ(detailWahl({}, {}), DetailWahl(detail::Uebersicht{}));
}

// Pins which source fills each cell and that a missing text becomes a dash instead of an empty
// cell.
TEST(UebersichtAnsicht, CellsByState) {
    const QString s = QStringLiteral("–");
    Ergebnis mitAllem = ergebnis(Status::ungueltig, 3);
    mitAllem.rechnung = Rechnungsdaten{.nummer = "R-7", .datum = "2026-03-01", .verkaeufer = "Muster AG"};
    // Two different profiles are set on purpose: the row has to show "XRechnung 3.0" from the
    // basis and not "EN 16931" from the result.
    mitAllem.profil = "EN 16931";
    mitAllem.grundlage = Pruefgrundlage{.profil = "XRechnung 3.0"};
    Ergebnis nurProfil = ergebnis(Status::gueltig);
    nurProfil.profil = "Peppol BIS 3.0";
    nurProfil.rechnung = Rechnungsdaten{};  // an identity without any text
    // The basis is there but names no profile, so the cell has to fall back to the result's own
    // "Peppol BIS 3.0".
    nurProfil.grundlage = Pruefgrundlage{};
    struct Case {
        const char* name;
        Eintrag eintrag;
        UebersichtZeile want;
    };
    // An entry that could not be checked and a finished one whose result failed share
    // Status::fehler but differ in the last cell: the first has no result to count and gets a
    // dash, the second counts its messages and gets "1". A clean result gives "0", not a dash. A
    // row without status is one still open.
    const Case cases[] = {
        {"waiting", eintrag("w.xml", zustand::Wartet{}), {std::nullopt, "w.xml", s, s, s}},
        {"running", eintrag("l.xml", zustand::Laeuft{}), {std::nullopt, "l.xml", s, s, s}},
        {"not possible", eintrag("x.xml", zustand::Fehler{"weg"}), {Status::fehler, "x.xml", s, s, s}},
        {"finished: basis profile first", fertig("r.xml", mitAllem),
         {Status::ungueltig, "r.xml", "Nr. R-7 vom 2026-03-01 Muster AG", "XRechnung 3.0", "3"}},
        {"finished: result profile, no identity text", fertig("p.xml", nurProfil),
         {Status::gueltig, "p.xml", s, "Peppol BIS 3.0", "0"}},
        {"finished with status fehler still counts", fertig("f.pdf", ergebnis(Status::fehler, 1)),
         {Status::fehler, "f.pdf", s, s, "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uebersichtZeile(c.eintrag), c.want);
    }
}

// Valid and invalid stay visible at 0, so the row keeps its first two places; failed and open come
// and go with their numbers.
TEST(ZusammenfassungsZeile, CountersShownWhenTheyMatter) {
    using Summe = AppZustand::Zusammenfassung;
    const Zaehler g0{Symbol::siegelHaken, Systemfarbe::gruen, 0};
    const Zaehler u0{Symbol::achteckKreuz, Systemfarbe::rot, 0};
    struct Case {
        const char* name;
        Summe summe;
        QList<Zaehler> want;
    };
    // In "only waiting" the open label moves up to third place because failed is 0 and left out. A
    // reader of the row therefore has to go by the symbol, not by the position.
    const Case cases[] = {
        {"empty list", {}, {g0, u0}},
        {"nothing failed or open", {.gesamt = 3, .gueltig = 2, .ungueltig = 1, .fehler = 0, .offen = 0},
         {{Symbol::siegelHaken, Systemfarbe::gruen, 2}, {Symbol::achteckKreuz, Systemfarbe::rot, 1}}},
        {"only waiting", {.gesamt = 4, .gueltig = 0, .ungueltig = 0, .fehler = 0, .offen = 4},
         {g0, u0, {Symbol::uhr, Systemfarbe::sekundaer, 4}}},
        {"all four", {.gesamt = 10, .gueltig = 1, .ungueltig = 2, .fehler = 3, .offen = 4},
         {{Symbol::siegelHaken, Systemfarbe::gruen, 1},
          {Symbol::achteckKreuz, Systemfarbe::rot, 2},
          {Symbol::dreieckAusruf, Systemfarbe::orange, 3},
          {Symbol::uhr, Systemfarbe::sekundaer, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sichtbareZaehler(c.summe), c.want);
    }
}

// The texts of row `r` from column 1 on. Column 0 is left out because it carries a symbol, whose
// meaning is in its accessible text. The row and its cells must exist, since item() gives null for
// an unset cell and is dereferenced here.
QStringList zeile(const QTableWidget& t, int r) {
    QStringList z;
    for (int s = 1; s < t.columnCount(); ++s) z << t.item(r, s)->text();
    return z;
}

TEST(UebersichtAnsicht, TitleSummaryAndTable) {
    const QList<Eintrag> eintraege{fertig("a.xml", ergebnis(Status::gueltig)),
                                   eintrag("b.xml", zustand::Fehler{"weg"}), eintrag("c.xml", zustand::Laeuft{})};
    UebersichtAnsicht u(eintraege);
    EXPECT_EQ(u.titel(), QStringLiteral("3 Rechnungen"));
    // Compared with the protocol's own count over the same entries, so the view and the protocol
    // cannot drift apart in wording; a fixed text here would not notice that.
    EXPECT_EQ(u.zusammenfassung(), Pruefprotokoll::zaehlen(Pruefprotokoll::posten(eintraege)));
    const QTableWidget& t = *u.tabelle();
    ASSERT_EQ(t.columnCount(), 5);
    QStringList titel;
    for (int s = 0; s < 5; ++s) titel << t.horizontalHeaderItem(s)->text();
    EXPECT_EQ(titel, (QStringList{"", "Datei", "Rechnung", "Profil", "Fehler"}));
    EXPECT_EQ(t.columnWidth(0), 22);
    EXPECT_EQ(t.columnWidth(4), 50);
    EXPECT_EQ(t.selectionMode(), QAbstractItemView::NoSelection);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(zeile(t, 1), (QStringList{"b.xml", "–", "–", "–"}));
    QStringList symbole;
    // The first column is drawn, not written, so its meaning is read through the accessible text.
    // That includes the running entry, which has no status and is spoken as "Wird geprüft".
    for (int r = 0; r < 3; ++r) symbole << t.item(r, 0)->data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(symbole, (QStringList{"gültig", "nicht möglich", "Wird geprüft"}));
    // The status travels in the cell's user data as a plain int, so the type stored there is part
    // of what the test holds fast.
    EXPECT_EQ(t.item(0, 0)->data(Qt::UserRole), QVariant(static_cast<int>(Status::gueltig)));

    // The same widget takes a shorter list: the two surplus rows have to go and the title has to
    // follow.
    u.setzen({eintraege[0]});
    EXPECT_EQ(u.titel(), QStringLiteral("1 Rechnungen"));
    EXPECT_EQ(u.tabelle()->rowCount(), 1);
}

TEST(DetailAnsicht, PlaceholderTexts) {
    EXPECT_EQ(PruefeAnsicht(datei("r.xml")).text(), QStringLiteral("r.xml wird geprüft …"));
    // The description joins file name and reason with a blank line between them, while the heading
    // is a label of its own, found by its object name.
    const FehlerAnsicht f(datei("r.xml"), QStringLiteral("Das Prüfprogramm belvarn fehlt."));
    EXPECT_EQ(f.beschreibung(), QStringLiteral("r.xml\n\nDas Prüfprogramm belvarn fehlt."));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("titel"))->text(), QStringLiteral("Prüfung nicht möglich"));
}

// A state object whose checks stay open until the test answers them
struct Pruefstand {
    // Members are built in this order and destroyed in reverse. The state object comes last
    // because its check function appends to `laeufe`, and the folder with the files outlives both.
    QTemporaryDir tmp;
    // One promise per started check, in the order of starting, so index 0 is the first file's
    // check. They sit behind shared pointers because a QPromise can be moved but not copied.
    QList<std::shared_ptr<QPromise<std::expected<Ergebnis, BelvarnPruefer::Abbruch>>>> laeufe;
    // Finding the program succeeds with a made up path; the two functions below answer in the
    // program's place. The second captures `this`, so a Pruefstand must stay where it was built.
    AppZustand z{[]() -> std::expected<BelvarnPruefer, BelvarnPruefer::Fehlt> {
                     return BelvarnPruefer{.programm = QStringLiteral("/attrappe/belvarn")};
                 },
                 AppZustand::Laeufer{
                     .version =
                         [](const BelvarnPruefer&) {
                             // The version is answered before the future is handed out. The local
                             // promise may then go out of scope, as its result lives on in the
                             // state shared with the future; an unfinished promise would cancel it
                             // on destruction.
                             QPromise<std::expected<QString, BelvarnPruefer::Abbruch>> p;
                             p.start();
                             p.addResult(QStringLiteral("belvarn 1"));
                             p.finish();
                             return p.future();
                         },
                     .pruefen =
                         [this](const BelvarnPruefer&, const QString&, const std::optional<QString>&) {
                             // Started but left without a result, so the check counts as running
                             // until antworten() is called.
                             auto p = std::make_shared<QPromise<std::expected<Ergebnis, BelvarnPruefer::Abbruch>>>();
                             p->start();
                             laeufe << p;
                             return p->future();
                         }}};

    // Results of futures and queued signals arrive through the event loop, and handling one event
    // may post the next. Several rounds let such a chain run out, without waiting for a fixed
    // time.
    static void ruhe() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Creates empty files on disk and adds them in one call. Collecting goes on after that call
    // returns, hence the wait of up to ten seconds; after it the events are handled so the widgets
    // have caught up.
    void hinzu(const QStringList& namen) {
        QList<QUrl> urls;
        for (const QString& n : namen) {
            QFile f(tmp.filePath(n));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(tmp.filePath(n));
        }
        z.hinzufuegen(urls);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !z.sammeltGerade(); }, 10000));
        ruhe();
    }
    // Answers check `i`, which must have been started and not answered yet. The result has to come
    // before finish(), because a finished promise takes no more results. On return the widgets
    // already show the outcome.
    void antworten(qsizetype i, std::expected<Ergebnis, BelvarnPruefer::Abbruch> a) {
        laeufe[i]->addResult(std::move(a));
        laeufe[i]->finish();
        ruhe();
    }
};

// Walks one state object through its stages. aktuell() is asked again after each step, since a
// change may bring another view; the cast gives null when its class is not the expected one.
TEST(DetailAnsicht, FollowsSelectionAndChecks) {
    Pruefstand p;
    DetailAnsicht d(p.z);
    ZusammenfassungsZeile summe(p.z);
    auto* leer = qobject_cast<UebersichtAnsicht*>(d.aktuell());
    ASSERT_NE(leer, nullptr);
    EXPECT_EQ(leer->titel(), QStringLiteral("0 Rechnungen"));
    EXPECT_EQ(summe.texte(), (QStringList{"0", "0"}));

    p.hinzu({"a.xml", "b.xml", "c.xml"});
    // the first file is selected and its check runs
    auto* pruefe = qobject_cast<PruefeAnsicht*>(d.aktuell());
    ASSERT_NE(pruefe, nullptr);
    EXPECT_EQ(pruefe->text(), QStringLiteral("a.xml wird geprüft …"));
    // The third number is the open files, as nothing has failed yet and that label is left out.
    EXPECT_EQ(summe.texte(), (QStringList{"0", "0", "3"}));

    // it turns into its result without the user doing anything
    ASSERT_EQ(p.laeufe.size(), 3);
    // Only the first check is answered: one file moves from open to invalid, so the row goes from
    // 0, 0, 3 to 0, 1, 2.
    p.antworten(0, ergebnis(Status::ungueltig, 2));
    auto* e = qobject_cast<ErgebnisAnsicht*>(d.aktuell());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->datei().fileName(), QStringLiteral("a.xml"));
    EXPECT_TRUE(e->hinweiseZeigen());
    EXPECT_EQ(summe.texte(), (QStringList{"0", "1", "2"}));

    // The second check breaks off, and its file is selected only afterwards, so the view is built
    // from a state that already holds the failure. Now four numbers show, with one file still
    // open.
    p.antworten(1, std::unexpected(BelvarnPruefer::Abbruch{QStringLiteral("kaputt")}));
    p.z.setzeAuswahl({p.z.eintraege()[1].id});
    auto* f = qobject_cast<FehlerAnsicht*>(d.aktuell());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->beschreibung(), QStringLiteral("b.xml\n\nkaputt"));
    EXPECT_EQ(summe.texte(), (QStringList{"0", "1", "1", "1"}));
    QStringList gesprochen;
    // The bare numbers say nothing to a screen reader, so each label's spoken name adds the word.
    for (const QLabel* l : summe.findChildren<QLabel*>(QStringLiteral("zaehler"))) gesprochen << l->accessibleName();
    EXPECT_EQ(gesprochen, (QStringList{"0 gültig", "1 ungültig", "1 nicht prüfbar", "1 offen"}));

    // The ids are handed over backwards, the third entry before the first, so the first row tells
    // which order the view uses.
    p.z.setzeAuswahl({p.z.eintraege()[2].id, p.z.eintraege()[0].id});
    auto* zwei = qobject_cast<UebersichtAnsicht*>(d.aktuell());
    ASSERT_NE(zwei, nullptr);
    EXPECT_EQ(zwei->titel(), QStringLiteral("2 Rechnungen"));
    EXPECT_EQ(zeile(*zwei->tabelle(), 0).front(), QStringLiteral("a.xml"));  // list order

    p.z.setzeAuswahl({});
    auto* alle = qobject_cast<UebersichtAnsicht*>(d.aktuell());
    ASSERT_NE(alle, nullptr);
    EXPECT_EQ(alle->titel(), QStringLiteral("3 Rechnungen"));
}

// Puts the kinds of row side by side in one picture: invalid, valid, not checkable, finished with
// a failed status, and waiting. The identities and profiles are filled in where a result has them,
// to show the columns at realistic text lengths.
TEST(UebersichtAnsicht, PictureForAReviewer) {
    Ergebnis r = ergebnis(Status::ungueltig, 3);
    r.rechnung = Rechnungsdaten{.nummer = "2026-0815", .datum = "05.03.2026", .verkaeufer = "Muster GmbH"};
    r.grundlage = Pruefgrundlage{.profil = "XRechnung 3.0"};
    Ergebnis g = ergebnis(Status::gueltig);
    g.rechnung = Rechnungsdaten{.nummer = "2026-0816", .datum = "06.03.2026", .verkaeufer = "Beispiel AG"};
    g.profil = "EN 16931";
    const QList<Eintrag> eintraege{fertig("rechnung-2026-0815.pdf", r), fertig("rechnung-2026-0816.xml", g),
                                   eintrag("leer.xml", zustand::Fehler{"kein Bericht"}),
                                   fertig("kaputt.pdf", ergebnis(Status::fehler)),
                                   eintrag("wartet.xml", zustand::Wartet{})};
    UebersichtAnsicht u(eintraege);
    EXPECT_TRUE(bildAblegen(u, {760, 360}, QStringLiteral("uebersicht.png")));
}

}  // namespace
}  // namespace morvelle
