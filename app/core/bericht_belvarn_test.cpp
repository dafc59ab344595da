// The contract between the two programs: what the built belvarn prints, the app reads and
// maps as the user should see it. Paths are relative to the repository.
#include "core/bericht.hpp"
#include "qt_druck_test.hpp"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>

namespace morvelle {
namespace {

// Runs the checker as the app does and maps the first report
std::optional<Ergebnis> pruefen(const QString& datei) {
    QProcess prozess;
    // With the null device as standard input, a read by the child ends at once instead of waiting
    // for input that never comes.
    prozess.setStandardInputFile(QProcess::nullDevice());
    prozess.start(QStringLiteral(BELVARN_PROGRAM),
                  {QStringLiteral("validate"), QStringLiteral("--format"), QStringLiteral("json"), datei});
    // The limit of -1 means no timeout. A program that cannot be started fails the wait, and a
    // crash fails the second check; the exit code itself is not looked at.
    if (!prozess.waitForFinished(-1) || prozess.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "belvarn did not run: " << prozess.errorString().toStdString();
        return std::nullopt;
    }
    const QByteArray fehlerAusgabe = prozess.readAllStandardError();
    // This check does not end the run: output on standard error fails the test, but the report is
    // still read and mapped.
    EXPECT_TRUE(fehlerAusgabe.isEmpty()) << fehlerAusgabe.toStdString();
    const auto berichte = berichteLesen(prozess.readAllStandardOutput());
    // Both cases must be ruled out before front() below: a decoding error holds no list, and an
    // empty list has no first element.
    if (!berichte || berichte->isEmpty()) {
        ADD_FAILURE() << "no report: " << (berichte ? "empty array" : beschreibung(berichte.error()).toStdString());
        return std::nullopt;
    }
    return berichte->front().alsErgebnis(datei, QStringLiteral("xml"), 0, std::nullopt);
}

// The pointer leads into the given Ergebnis and is valid only as long as that object lives and its
// list is unchanged, so each test keeps the result in a local variable. Null means there is no
// such group.
const Pruefung* gruppe(const Ergebnis& e, QStringView werkzeug) {
    const auto p = std::ranges::find(e.pruefungen, werkzeug, &Pruefung::werkzeug);
    return p == e.pruefungen.end() ? nullptr : &*p;
}

TEST(BerichtBelvarn, VerdictsOfTheGroups) {
    struct Case {
        const char* datei;
        Status status;
        Status aufbau;
        Status regeln;
    };
    using enum Status;
    // The columns after the path are the overall status, then the structure and rules groups. The
    // "undefined" row shows that they are independent: both groups are valid, yet without an
    // accept or reject the result is fehler.
    const Case cases[] = {
        {"examples/invoice-cii.xml", gueltig, gueltig, gueltig},
        {"checker/cli/testdata/rejected.xml", ungueltig, gueltig, ungueltig},
        {"checker/cli/testdata/undefined.xml", fehler, gueltig, gueltig},
        {"checker/cli/testdata/not-an-invoice.xml", ungueltig, ungueltig, ungueltig},  // through the skipped layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datei);
        const auto e = pruefen(QString::fromUtf8(c.datei));
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->status, c.status);
        // An error text must be there exactly when the status is fehler; a rejected file has none,
        // since its groups carry the reasons.
        EXPECT_EQ(e->fehler.has_value(), c.status == fehler);
        // This has to stop the test on failure, because the next lines index the list at 0 and 1.
        ASSERT_EQ(e->pruefungen.size(), 2);  // nothing required
        EXPECT_EQ(e->pruefungen[0].status, c.aufbau);
        EXPECT_EQ(e->pruefungen[1].status, c.regeln);
    }
}

TEST(BerichtBelvarn, ValidInvoiceNamesItsProfileAndRuleSets) {
    const auto e = pruefen(QStringLiteral("examples/invoice-cii.xml"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status, Status::gueltig);
    EXPECT_EQ(e->profil, QStringLiteral("XRechnung 3.0"));
    ASSERT_NE(gruppe(*e, u"regeln"), nullptr);
    // The name and the count both come from the report, so a rule set with a different number of
    // rules changes this expected title.
    EXPECT_EQ(gruppe(*e, u"regeln")->titel, QStringLiteral("Geschäftsregeln XRechnung 3.0 (282 Regeln)"));
    EXPECT_EQ(e->anzahlFehler(), 0);
    ASSERT_TRUE(e->grundlage.has_value());
    // The comparison covers order as well as content: the lines keep the order of the report's
    // artefacts.
    EXPECT_EQ(e->grundlage->regelstaende,
              (QStringList{"CEN eInvoicing-EN16931 validation-1.3.17", "KoSIT xrechnung-schematron v2.6.0",
                           "KoSIT validator-configuration-xrechnung v2026-08-31"}));
    ASSERT_TRUE(e->rechnung.has_value());
    EXPECT_EQ(e->rechnung->zusammenfassung(), QStringLiteral("Nr. RE-2026-0815 vom 2026-12-01 Nordlicht Beratung GmbH"));
}

TEST(BerichtBelvarn, RejectedInvoiceShowsTheBrokenRule) {
    const auto e = pruefen(QStringLiteral("checker/cli/testdata/rejected.xml"));
    ASSERT_TRUE(e.has_value());
    const Pruefung* regeln = gruppe(*e, u"regeln");
    ASSERT_NE(regeln, nullptr);
    const auto m = std::ranges::find(regeln->meldungen, std::optional(QStringLiteral("BR-CO-15")), &Meldung::regel);
    // Must stop the test if the rule is not found, because m is dereferenced below.
    ASSERT_NE(m, regeln->meldungen.end());
    EXPECT_EQ(m->schwere, Schwere::error);  // the checker's "fatal": a rule finding is an error to the user
    // Only the end is compared, as the text before it is the checker's own. It also shows that
    // this finding has no hint, which would follow after the comparison.
    EXPECT_TRUE(m->text.endsWith(QStringLiteral(" Erwartet 119.00, gefunden 119.01."))) << m->text.toStdString();
    EXPECT_EQ(m->pfad, QStringLiteral("BG-22/BT-112"));
}

TEST(BerichtBelvarn, UndecidedInvoiceGivesTheReason) {
    const auto e = pruefen(QStringLiteral("checker/cli/testdata/undefined.xml"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status, Status::fehler);
    // The full text is compared, so this also holds that the report gives a single reason; several
    // would be joined with line breaks.
    EXPECT_EQ(e->fehler, QStringLiteral("ZUGFeRD MINIMUM (totals only) is not an EN 16931 invoice: only the totals "
                                        "rules its terms carry ran"));
}

TEST(BerichtBelvarn, NotAnInvoiceFailsInTheSyntaxLayer) {
    const auto e = pruefen(QStringLiteral("checker/cli/testdata/not-an-invoice.xml"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status, Status::ungueltig);
    const Pruefung* aufbau = gruppe(*e, u"aufbau");
    ASSERT_NE(aufbau, nullptr);
    // front() on an empty list is undefined, so the test has to stop here if no message came
    // through.
    ASSERT_FALSE(aufbau->meldungen.isEmpty());
    const Meldung& m = aufbau->meldungen.front();
    EXPECT_EQ(m.regel, QStringLiteral("SYNTAX"));
    // Fatal proves that the message came from an entry of the layer: the substitute for an invalid
    // layer without entries is always an error.
    EXPECT_EQ(m.schwere, Schwere::fatal);
    const Pruefung* regeln = gruppe(*e, u"regeln");
    ASSERT_NE(regeln, nullptr);
    EXPECT_EQ(regeln->status, Status::ungueltig);
    EXPECT_TRUE(regeln->meldungen.isEmpty());  // no finding: the skipped semantic layer says it
}

}  // namespace
}  // namespace morvelle
