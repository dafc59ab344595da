/*
 * Tests the update service and its settings view against an updater that records its calls. Each
 * recorder writes into a Protokoll that the test keeps, because the service takes ownership of the
 * recorder itself. The static helpers are checked with tables of inputs, the service through the
 * record and a signal spy, and the view through its named child widgets. Tests of the state
 * without updates are skipped when the build has both update values.
 */
#include "shell/einstellungen.hpp"

#include "qt_druck_test.hpp"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace morvelle {
namespace {

// the build's update values, as the service reads them
const bool ohneUpdates = *MORVELLE_UPDATE_FEED == '\0' || *MORVELLE_UPDATE_SCHLUESSEL == '\0';

// what the updater was told, kept outside it so the test still sees it once the service owns it
struct Protokoll {
    bool automatisch = false;
    bool laden = true;  // an earlier run switched automatic downloads on
    // True by default, so a service that skipped the switch-off in its constructor would leave it
    // visibly on.
    bool kann = true;
    // The counters tell a write of the same value from no write at all, which the values above
    // can't show.
    int gestartet = 0;
    int suchen = 0;
    int automatischGeschrieben = 0;
    int ladenGeschrieben = 0;
};

class Aufzeichner final : public Aktualisierer {
public:
    // Keeps a reference, so the Protokoll must outlive the service that owns this object; the
    // tests declare it first, and it is therefore destroyed last.
    explicit Aufzeichner(Protokoll& p) : p_(p) {}
    void starten() override { ++p_.gestartet; }
    bool automatischSuchen() const override { return p_.automatisch; }
    void setzeAutomatischSuchen(bool an) override {
        p_.automatisch = an;
        ++p_.automatischGeschrieben;
    }
    void setzeAutomatischLaden(bool an) override {
        p_.laden = an;
        ++p_.ladenGeschrieben;
    }
    bool kannSuchen() const override { return p_.kann; }
    std::optional<QDateTime> letzteSuche() const override { return std::nullopt; }
    void suchen() override { ++p_.suchen; }

private:
    Protokoll& p_;
};

TEST(UpdaterService, FassungWritesAQuestionMarkForWhatIsMissing) {
    struct Case {
        std::optional<QString> kurz, build;
        QString want;
    };
    // All four combinations of present and missing, so the two halves are shown to fall back
    // independently.
    const Case cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("? (?)")},
        {QStringLiteral("1.0"), std::nullopt, QStringLiteral("1.0 (?)")},
        {std::nullopt, QStringLiteral("7"), QStringLiteral("? (7)")},
        {QStringLiteral("1.0"), QStringLiteral("7"), QStringLiteral("1.0 (7)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        EXPECT_EQ(UpdaterService::fassung(c.kurz, c.build), c.want);
    }
    // Repeats the rule of the helper in einstellungen.cpp, which has internal linkage and can't be
    // called from here.
    const auto bauwert = [](const char* w) { return *w ? std::optional(QString::fromUtf8(w)) : std::nullopt; };
    EXPECT_EQ(UpdaterService::fassung(),
              UpdaterService::fassung(bauwert(MORVELLE_FASSUNG_KURZ), bauwert(MORVELLE_FASSUNG_BUILD)));
}

TEST(UpdaterService, IsSetUpOnlyWithFeedAndKeyBothPresentAndNotEmpty) {
    const QString feed = QStringLiteral("https://updates.example/feed.xml");
    const QString schluessel = QStringLiteral("c2NobMO8c3NlbA==");
    struct Case {
        std::optional<QString> feed, schluessel;
        bool want;
    };
    // Besides the one good pair, the rows cover a value missing on either side, a value that is
    // empty, and both missing or both empty.
    const Case cases[] = {
        {feed, schluessel, true},
        {feed, QString(), false},  // a set feed with an empty key
        {feed, std::nullopt, false},
        {std::nullopt, schluessel, false},
        {QString(), QString(), false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed.value_or(QStringLiteral("-")).toStdString() + " / " +
                     c.schluessel.value_or(QStringLiteral("-")).toStdString());
        EXPECT_EQ(UpdaterService::istEingerichtet(c.feed, c.schluessel), c.want);
    }
    // The overload without arguments must agree with the constant worked out above straight from
    // the same macros.
    EXPECT_EQ(UpdaterService::istEingerichtet(), !ohneUpdates);
}

TEST(UpdaterService, NotSetUpNeverStartsOrChecksAndSwitchesDownloadsOffAtStart) {
    // With both values set the constructor would start the updater and the expectations below
    // would not hold.
    if (!ohneUpdates) GTEST_SKIP() << "this build has update settings";
    // kann stays true, so the missing setup alone must hold the check back.
    Protokoll p{.automatisch = true};
    UpdaterService dienst(std::make_unique<Aufzeichner>(p));
    EXPECT_EQ(p.gestartet, 0);
    EXPECT_TRUE(dienst.automatisch());  // as the updater kept it from earlier runs
    EXPECT_EQ(p.ladenGeschrieben, 1);
    EXPECT_FALSE(p.laden);
    // the updater could, but nothing is set up
    EXPECT_FALSE(dienst.kannSuchen());
    // Called directly, past any disabled button, to show that the service itself refuses.
    dienst.suchen();
    EXPECT_EQ(p.suchen, 0);
}

TEST(EinstellungenAnsicht, NotSetUpDisablesTheToggleAndTheCheckButShowsVersionAndNeverChecked) {
    if (!ohneUpdates) GTEST_SKIP() << "this build has update settings";
    Protokoll p;
    UpdaterService dienst(std::make_unique<Aufzeichner>(p));
    EinstellungenAnsicht ansicht(dienst);
    EXPECT_EQ(ansicht.width(), 440);
    // save() doesn't create directories, so the target must exist first.
    QDir().mkpath(QStringLiteral(MORVELLE_ARTEFAKTE));
    EXPECT_TRUE(ansicht.grab().save(QStringLiteral(MORVELLE_ARTEFAKTE "/einstellungen.png")));
    const auto* automatisch = ansicht.findChild<QCheckBox*>(QStringLiteral("automatisch"));
    // Ends the test here instead of dereferencing null below when the object name no longer
    // matches.
    ASSERT_NE(automatisch, nullptr);
    EXPECT_EQ(automatisch->text(), QStringLiteral("Automatisch nach Updates suchen (wöchentlich)"));
    EXPECT_FALSE(automatisch->isEnabled());
    const auto* jetzt = ansicht.findChild<QPushButton*>(QStringLiteral("jetzt"));
    ASSERT_NE(jetzt, nullptr);
    EXPECT_EQ(jetzt->text(), QStringLiteral("Jetzt nach Updates suchen …"));
    EXPECT_FALSE(jetzt->isEnabled());
    EXPECT_EQ(ansicht.findChild<QLabel*>(QStringLiteral("installiert"))->text(), UpdaterService::fassung());
    EXPECT_EQ(ansicht.findChild<QLabel*>(QStringLiteral("zuletzt"))->text(), QStringLiteral("noch nie"));
    QStringList texte;
    // The row captions are labels that QFormLayout makes from the strings given to addRow(). They
    // carry no object name, so the test gathers the text of all labels and looks for them there.
    for (const QLabel* l : ansicht.findChildren<QLabel*>()) texte << l->text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Installiert")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Zuletzt gesucht")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Updates werden erst nach Ihrer Zustimmung geladen und installiert.")));
}

TEST(UpdaterService, AutomatischIsWrittenThroughAndNotifiesOnlyOnAChange) {
    Protokoll p;
    UpdaterService dienst(std::make_unique<Aufzeichner>(p));
    // Created after the service, so it counts changes from here on; the record starts with
    // automatisch false, which makes the first call below a real change.
    QSignalSpy meldungen(&dienst, &UpdaterService::automatischGeaendert);

    dienst.setzeAutomatisch(true);
    EXPECT_TRUE(dienst.automatisch());
    EXPECT_TRUE(p.automatisch);
    EXPECT_EQ(p.automatischGeschrieben, 1);
    EXPECT_EQ(meldungen.count(), 1);

    dienst.setzeAutomatisch(true);  // the same value: neither a notice nor a write
    EXPECT_EQ(p.automatischGeschrieben, 1);
    EXPECT_EQ(meldungen.count(), 1);

    // Service true, updater false: the next call must repair the updater, taking the writes from 1
    // to 2, while the notices stay at 1 because the service's own value didn't change.
    p.automatisch = false;  // another tool changed the updater behind the app's back
    dienst.setzeAutomatisch(true);
    EXPECT_EQ(meldungen.count(), 1);
    EXPECT_EQ(p.automatischGeschrieben, 2);
    EXPECT_TRUE(p.automatisch);

    dienst.setzeAutomatisch(false);
    EXPECT_EQ(meldungen.count(), 2);
    EXPECT_FALSE(p.automatisch);
}

TEST(UpdaterService, LastCheckReadsNeverBeforeTheFirst) {
    EXPECT_EQ(zuletztGesuchtText(std::nullopt), QStringLiteral("noch nie"));
    // Checks just that some text comes back, since the month's name depends on the default locale
    // of the machine.
    EXPECT_FALSE(zuletztGesuchtText(QDateTime(QDate(2026, 3, 5), QTime(14, 7))).isEmpty());
}

}  // namespace
}  // namespace morvelle
