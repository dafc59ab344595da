/*
 * Runs the rule family over variations of one accepted invoice and compares the findings, written
 * as short labels, with the expected ones. Tests of whole rules start from xrechnung_invoice(),
 * change a few fields and run the complete RULES list, so a case also fails when a neighbouring
 * rule reports something unexpected. The text helpers are called directly with tables of strings.
 * One test compares the records with a second copy of their wording, so a change to a rule's text,
 * terms or severity has to be made in both places.
 */
#include "core/validation/rules/xrechnung/xrechnung.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/en16931/labels.hpp"
#include "core/validation/rules/testing/mutations.hpp"
#include "core/validation/rules/testing/records.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::xrechnung {
namespace {

using namespace invoice;
using testing::day;
using testing::labels;

// The sample invoice with a delivery date, so that every rule of the family accepts it.
Invoice xrechnung_invoice() {
    // The delivery gets a date and no address: the date satisfies BR-DE-TMP-32, and without an
    // address BR-DE-10 and BR-DE-11 have nothing to check. Tests that need an address add it
    // themselves.
    Invoice inv = testing::sample_invoice();
    inv.delivery = Delivery{.date = day("2024-01-10")};
    return inv;
}

// A label is the rule, the path and, unless the severity is fatal, the severity, such as "BR-DE-27
// BG-4/BT-42 warning". The expected order is not that of RULES: a finding at BG-16 as a whole
// stands before one at BG-16/BT-81, although the "-a" record is listed before the "-b" record.
std::vector<std::string> findings_of(const Invoice& inv) { return labels(inv, RULES); }

// For cases that are a small edit of the accepted invoice. A mutation holds a name, a function
// that edits the invoice and the labels expected afterwards; an empty list of labels demands that
// the whole family stays silent.
void expect_findings(std::span<const testing::Mutation> cases) {
    testing::expect_mutations(xrechnung_invoice(), RULES, cases);
}

// The content is empty and the type fixed, because the duplicate check looks at the file name
// alone. The result of make is dereferenced without a test, so the helper is meant for names that
// make accepts.
SupportingDocument attached(std::string filename) {
    return SupportingDocument{.reference = "R",
                              .attachment = *Attachment::make({}, "application/pdf", std::move(filename))};
}

// Pins what users and the catalogue see of each rule. The texts are written out again instead of
// being taken from the records, so an accidental edit of one of them shows up here.
TEST(XRechnungRules, RecordsAsCatalogued) {
    using enum Severity;
    constexpr Basis artefact = Basis::artefact;
    constexpr Basis own = Basis::own;
    // The entries stand in the order of RULES, and a rule added there needs an entry at the same
    // place here. The three "-b" records have an empty list of terms because they report at a
    // group.
    const testing::Record records[] = {
        {&BR_DE_2, "BR-DE-2", {41, 42, 43}, fatal, artefact,
         "Die Gruppe \"SELLER CONTACT\" (BG-6) muss übermittelt werden."},
        {&BR_DE_10, "BR-DE-10", {77}, fatal, artefact,
         "Das Element \"Deliver to city\" (BT-77) muss übermittelt werden, wenn die Gruppe \"DELIVER TO "
         "ADDRESS\" (BG-15) übermittelt wird."},
        {&BR_DE_11, "BR-DE-11", {78}, fatal, artefact,
         "Das Element \"Deliver to post code\" (BT-78) muss übermittelt werden, wenn die Gruppe \"DELIVER TO "
         "ADDRESS\" (BG-15) übermittelt wird."},
        {&BR_DE_18, "BR-DE-18", {20}, fatal, artefact,
         "Skonto-Zeilen in BT-20 müssen der Form #SKONTO#TAGE=n#PROZENT=n.nn[#BASISBETRAG=n.nn]# entsprechen."},
        {&BR_DE_22, "BR-DE-22", {125}, fatal, artefact,
         "Das \"filename\"-Attribut aller \"EmbeddedDocumentBinaryObject\"-Elemente muss eindeutig sein."},
        {&BR_TMP_2, "BR-TMP-2", {124}, fatal, artefact,
         "BT-124 \"External document location\" muss eine absolute URL mit gültigem Schema enthalten."},
        {&BR_DE_TMP_32, "BR-DE-TMP-32", {72, 73, 134}, information, artefact,
         "Eine Rechnung sollte zur Angabe des Liefer-/Leistungsdatums entweder BT-72, BG-14 oder BG-26 (in "
         "allen Rechnungspositionen) enthalten."},
        {&BR_DE_16, "BR-DE-16", {31, 32}, fatal, artefact,
         "Wenn in einer Rechnung die Steuercodes S, Z, E, AE, K, G, L oder M verwendet werden, muss "
         "mindestens eines der Elemente \"Seller VAT identifier\" (BT-31), \"Seller tax registration "
         "identifier\" (BT-32) oder \"Seller tax representative VAT identifier\" (BT-63) übermittelt werden."},
        {&BR_DE_19, "BR-DE-19", {84}, warning, artefact,
         "\"Payment account identifier\" (BT-84) soll eine korrekte IBAN enthalten, wenn in \"Payment means "
         "type code\" (BT-81) der Code 58 (SEPA credit transfer) angegeben ist."},
        {&BR_DE_20, "BR-DE-20", {91}, warning, artefact,
         "\"Debited account identifier\" (BT-91) soll eine korrekte IBAN enthalten, wenn in \"Payment means "
         "type code\" (BT-81) der Code 59 (SEPA direct debit) angegeben ist."},
        {&BR_DE_23_A, "BR-DE-23-a", {81}, fatal, artefact,
         "Wenn BT-81 \"Payment means type code\" einen Schlüssel für Überweisungen enthält (30, 58), muss "
         "BG-17 \"CREDIT TRANSFER\" übermittelt werden."},
        {&BR_DE_23_B, "BR-DE-23-b", {}, fatal, artefact,
         "Wenn BT-81 einen Schlüssel für Überweisungen enthält (30, 58), dürfen BG-18 und BG-19 nicht "
         "übermittelt werden."},
        {&BR_DE_24_A, "BR-DE-24-a", {81}, fatal, artefact,
         "Wenn BT-81 \"Payment means type code\" einen Schlüssel für Kartenzahlungen enthält (48, 54, 55), "
         "muss genau BG-18 \"PAYMENT CARD INFORMATION\" übermittelt werden."},
        {&BR_DE_24_B, "BR-DE-24-b", {}, fatal, artefact,
         "Wenn BT-81 einen Schlüssel für Kartenzahlungen enthält (48, 54, 55), dürfen BG-17 und BG-19 nicht "
         "übermittelt werden."},
        {&BR_DE_25_A, "BR-DE-25-a", {81}, fatal, artefact,
         "Wenn BT-81 \"Payment means type code\" einen Schlüssel für Lastschriften enthält (59), muss genau "
         "BG-19 \"DIRECT DEBIT\" übermittelt werden."},
        {&BR_DE_25_B, "BR-DE-25-b", {}, fatal, artefact,
         "Wenn BT-81 einen Schlüssel für Lastschriften enthält (59), dürfen BG-17 und BG-18 nicht übermittelt "
         "werden."},
        {&BR_DE_26, "BR-DE-26", {3, 25}, warning, artefact,
         "Wenn im Element \"Invoice type code\" (BT-3) der Code 384 (Corrected invoice) übergeben wird, soll "
         "PRECEDING INVOICE REFERENCE (BG-3) mindestens einmal übermittelt werden."},
        {&BR_DE_27, "BR-DE-27", {42}, warning, artefact,
         "In BT-42 sollen mindestens drei Ziffern enthalten sein."},
        {&BR_DE_28, "BR-DE-28", {43}, warning, artefact,
         "In BT-43 soll genau ein @-Zeichen enthalten sein, welches nicht von einem Leerzeichen oder einem "
         "Punkt, aber von mindestens zwei Zeichen auf beiden Seiten flankiert wird. Ein Punkt sollte nicht am "
         "Anfang oder am Ende stehen."},
        {&BR_DE_30, "BR-DE-30", {90}, fatal, artefact,
         "Wenn \"DIRECT DEBIT\" (BG-19) vorhanden ist, dann muss \"Bank assigned creditor identifier\" "
         "(BT-90) übermittelt werden."},
        {&BR_DE_31, "BR-DE-31", {91}, fatal, artefact,
         "Wenn \"DIRECT DEBIT\" (BG-19) vorhanden ist, dann muss \"Debited account identifier\" (BT-91) "
         "übermittelt werden."},
        {&EN_SEPA_01, "EN-SEPA-01", {90}, warning, own,
         "\"Bank assigned creditor identifier\" (BT-90) should be a valid SEPA Creditor Identifier (EPC "
         "AT-02)."},
    };
    testing::expect_records(records, RULES);
}

// The base line for the other tests: if the unchanged invoice gave a finding, it would appear in
// their results too and hide which edit caused it.
TEST(XRechnungRules, SampleInvoiceGivesNoFinding) {
    EXPECT_EQ(findings_of(xrechnung_invoice()), std::vector<std::string>{});
}

// Calls is_two_dp directly with both settings of allow_minus. "-1.00" stands in the table twice,
// accepted with the flag and refused without it.
TEST(XRechnungRules, TwoDecimalNumbers) {
    struct Case {
        std::string_view text;
        bool minus_allowed;
        bool want;
    };
    // The refusals take different ways through the function: "2" has no dot, ".50" no digits
    // before it, "2.000" too many places and "1.0.0" a second dot that ends up among the places. A
    // lone "-" has no dot left after the minus is removed, and the Arabic-Indic one fails as it is
    // no ASCII digit.
    const Case cases[] = {
        {"2.00", false, true},  {"0.50", false, true},   {"120.5", false, false}, {"2", false, false},
        {".50", false, false},  {"2.", false, false},    {"2.000", false, false}, {"1.0.0", false, false},
        {"-1.00", true, true},  {"-1.00", false, false}, {"--1.00", true, false}, {"+1.00", true, false},
        {"-", true, false},     {"", false, false},      {" 1.00", false, false}, {"1,00", false, false},
        {"1.0a", false, false}, {"١.00", false, false},
    };
    // The text of the case goes into the failure message, since the loop would otherwise not tell
    // which row failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_two_dp(c.text, c.minus_allowed), c.want);
    }
}

// The lines are passed as is_skonto_line expects them, already trimmed and without a line break;
// trimming and the closing line feed are tested through the payment terms in
// SkontoTextInPaymentTerms.
TEST(XRechnungRules, SkontoLines) {
    struct Case {
        std::string_view line;
        bool want;
    };
    // The rows ending in "#PROZENT=" and "#PROZENT=#" are the boundary of the length test: the
    // first has nothing after the marker and so no closing "#" of its own, the second has one but
    // an empty percentage. In the last row, "2.00# #", the final "#" is accepted as the closing
    // one and the leftover "# " then spoils the number.
    const Case cases[] = {
        {"#SKONTO#TAGE=14#PROZENT=2.00#", true},
        {"#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=-120.50#", true},
        {"#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=120.50#", true},
        {"#SKONTO#TAGE=365#PROZENT=10.25#", true},
        {"#SKONTO#TAGE=14#PROZENT=2.5#", false},
        {"#SKONTO#TAGE=14#PROZENT=2#", false},
        {"#SKONTO#TAGE=#PROZENT=2.00#", false},
        {"#SKONTO#TAGE=1a#PROZENT=2.00#", false},
        {"#SKONTO#TAGE=14#PROZENT=-2.00#", false},
        {"#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=+1.00#", false},
        {"#SKONTO#TAGE=7#PROZENT=3.0#BASISBETRAG=1.00#", false},
        {"#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=1.00", false},
        {"#SKONTO#TAGE=14#PROZENT=2.00", false},
        {"#SKONTO#TAGE=14#PROZENT=", false},
        {"#SKONTO#TAGE=14#PROZENT=#", false},
        {"#SKONTO#TAGE=14#", false},
        {"#SKONTO#TAGE=", false},
        {"#SKONTO#", false},
        {"#skonto#TAGE=14#PROZENT=2.00#", false},
        {"#SKONTO#TAGE=14#PROZENT=2.00#x", false},
        {"#SKONTO#TAGE=14#PROZENT=2.00# #", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(is_skonto_line(c.line), c.want);
    }
}

// Goes through the whole rule and not just the line test, so it covers splitting, trimming and the
// demand that the last "#" ends its line.
TEST(XRechnungRules, SkontoTextInPaymentTerms) {
    struct Case {
        std::string_view why;
        std::string terms;
        bool reported;
    };
    // Reported rows fail for two different reasons. The row without line feed and the one with
    // "#4711" have correct Skonto lines, but their last "#" is not followed by a line feed; the
    // others have a line beginning with "#" that is no valid Skonto line. The lower-case row shows
    // that such a line is refused even where the "#SKONTO#" marker is absent.
    const Case cases[] = {
        {"one line with its line feed", "#SKONTO#TAGE=14#PROZENT=2.00#\n", false},
        {"one line without line feed", "#SKONTO#TAGE=14#PROZENT=2.00#", true},
        {"line feed after spaces, tabs and CR", "#SKONTO#TAGE=14#PROZENT=2.00# \t\r\n", false},
        {"CRLF line breaks", "#SKONTO#TAGE=14#PROZENT=2.00#\r\n#SKONTO#TAGE=30#PROZENT=0.00#\r\n", false},
        {"base amount, then free text", "#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=-120.50#\nZahlbar ohne Abzug", false},
        {"free text first", "Zahlbar in 30 Tagen\n#SKONTO#TAGE=14#PROZENT=2.00#\n", false},
        {"indented Skonto line", "  #SKONTO#TAGE=14#PROZENT=2.00#\n", false},
        {"bad percentage", "#SKONTO#TAGE=14#PROZENT=2.5#\n", true},
        {"a later bad line", "#SKONTO#TAGE=14#PROZENT=2.00#\n#SKONTO#TAGE=30#PROZENT=1#\n", true},
        {"a hash line that is no Skonto line", "#SKONTO#TAGE=14#PROZENT=2.00#\n#Hinweis\n", true},
        {"reference with a hash sign after Skonto", "#SKONTO#TAGE=14#PROZENT=2.00#\nVerwendungszweck #4711", true},
        {"hash signs without any Skonto", "Rechnung #4711, Auftrag #12", false},
        {"lower-case skonto line", "#skonto#tage=14#prozent=2.00#\n", true},
        {"empty", "", false},
        {"free text only", "30 Tage netto", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh invoice per row, so that the terms of one case cannot reach the next.
        Invoice inv = xrechnung_invoice();
        inv.payment_terms = c.terms;
        EXPECT_EQ(findings_of(inv),
                  c.reported ? std::vector<std::string>{"BR-DE-18 BT-20"} : std::vector<std::string>{});
    }
}

// Each refusal breaks one condition while the rest of the address would pass where possible, so
// that dropping a single condition from plausible_email is noticed.
TEST(XRechnungRules, PlausibleEmail) {
    struct Case {
        std::string_view text;
        bool want;
    };
    // "a@cd" and "ab@c" are one character short on one side. "üb@cd" and "ü@cd" belong together:
    // the second has two bytes before the "@" but one character, so a count of bytes would let it
    // pass.
    const Case cases[] = {
        {"ab@cd", true},     {"erika.muster@lieferant.example", true},
        {"a b@cd", true},  // spaces elsewhere are not looked at
        {"ab@cd..de", true}, {"ab@cd.", false},
        {"a@cd", false},     {"ab@c", false},
        {"ab.@cd", false},   {"ab@.cd", false},
        {"ab @cd", false},   {"ab@ cd", false},
        {".ab@cd", false},   {"ab@cd.de.", false},
        {"ab@cd@ef", false}, {"abcd", false},
        {"", false},         {"üb@cd", true},
        {"ü@cd", false},  // one character, two bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plausible_email(c.text), c.want);
    }
}

// Covers BR-DE-2, BR-DE-27 and BR-DE-28 together, as they look at the same contact.
TEST(XRechnungRules, SellerContact) {
    // Present and empty differ from absent. An empty name satisfies BR-DE-2, and as phone and
    // e-mail are then absent their rules stay silent; an empty phone is reported because it has
    // fewer than three digits. In the Arabic-Indic case just the final "5" is counted.
    const testing::Mutation cases[] = {
        {"no contact at all", [](Invoice& i) { i.seller.contact = {}; }, {"BR-DE-2 BG-4"}},
        {"only an empty name", [](Invoice& i) { i.seller.contact = Contact{.name = ""}; }, {}},
        {"phone with five digits", [](Invoice& i) { i.seller.contact.phone = "+49 (0) 30"; }, {}},
        {"emergency number", [](Invoice& i) { i.seller.contact.phone = "112"; }, {}},
        {"two digits", [](Invoice& i) { i.seller.contact.phone = "+4 9"; }, {"BR-DE-27 BG-4/BT-42 warning"}},
        {"empty phone", [](Invoice& i) { i.seller.contact.phone = ""; }, {"BR-DE-27 BG-4/BT-42 warning"}},
        {"Arabic-Indic digits do not count",
         [](Invoice& i) { i.seller.contact.phone = "١٢٣٤5"; },
         {"BR-DE-27 BG-4/BT-42 warning"}},
        {"implausible e-mail", [](Invoice& i) { i.seller.contact.email = "erika@.example"; },
         {"BR-DE-28 BG-4/BT-43 warning"}},
        {"phone and e-mail both poor",
         [](Invoice& i) {
             // One digit in the phone and an e-mail without any "@": both rules report, which
             // shows that one finding does not suppress the next.
             i.seller.contact.phone = "0";
             i.seller.contact.email = "";
         },
         {"BR-DE-27 BG-4/BT-42 warning", "BR-DE-28 BG-4/BT-43 warning"}},
    };
    expect_findings(cases);
}

// The indexes in the labels are the point here: they are positions in the attachment list,
// starting at 0, and the first use of a name gives no finding.
TEST(XRechnungRules, DuplicateAttachmentNames) {
    const testing::Mutation cases[] = {
        {"distinct names",
         [](Invoice& i) {
             // Without a repeated name each insertion into the set succeeds, so there is nothing
             // to report.
             i.attachments = {attached("a.pdf"), attached("b.pdf")};
         },
         {}},
        {"the same name twice: reported at the second",
         [](Invoice& i) {
             i.attachments = {attached("a.pdf"), attached("a.pdf")};
         },
         {"BR-DE-22 BG-24[1]/BT-125"}},
        {"three times: reported at the second and the third",
         [](Invoice& i) {
             // The different name in between shows that duplicates are found at a distance and not
             // just between neighbours. It also moves the findings to the indexes 2 and 3.
             i.attachments = {attached("a.pdf"), attached("b.pdf"), attached("a.pdf"), attached("a.pdf")};
         },
         {"BR-DE-22 BG-24[2]/BT-125", "BR-DE-22 BG-24[3]/BT-125"}},
        {"a document without attachment takes no part",
         [](Invoice& i) {
             // The middle document has the reference "a.pdf" but no attachment. Had the reference
             // been taken as a name, index 1 would be reported.
             i.attachments = {attached("a.pdf"), SupportingDocument{.reference = "a.pdf"}, attached("b.pdf")};
         },
         {}},
        {"letter case makes names differ",
         [](Invoice& i) {
             // The names are not folded to one case before the comparison, so these two are
             // distinct.
             i.attachments = {attached("a.pdf"), attached("A.pdf")};
         },
         {}},
        {"compared raw",
         [](Invoice& i) {
             // The trailing space is kept in the comparison, so these names count as different.
             i.attachments = {attached("a.pdf"), attached("a.pdf ")};
         },
         {}},
    };
    expect_findings(cases);
}

// A colon alone is not enough: the accepted rows have at least two scheme characters before it.
// Nothing after the colon is examined, which is why "a1-.+:x" passes.
TEST(XRechnungRules, ExternalLocationNeedsAScheme) {
    struct Case {
        std::string_view uri;
        bool reported;
    };
    // The drive letter has a scheme of one character, ":foo" none, and "http" no colon. The
    // leading space is refused because the text is not trimmed, and the empty location because it
    // is present yet has no scheme.
    const Case cases[] = {
        {"https://example.org/a.pdf", false},
        {"mailto:rechnung@example.org", false},
        {"urn:isbn:0451450523", false},
        {"svn+ssh://host/repo", false},
        {"a1-.+:x", false},
        {"C:\\Rechnungen\\a.pdf", true},
        {":foo", true},
        {" https://example.org", true},
        {"1http://example.org", true},
        {"www.example.org/a.pdf", true},
        {"http", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        Invoice inv = xrechnung_invoice();
        // The first document has no location and must be skipped without a finding, while it still
        // counts for the index; the expected path is therefore BG-24[1].
        inv.attachments = {SupportingDocument{.reference = "R1"},
                           SupportingDocument{.reference = "R2", .uri = std::string(c.uri)}};
        EXPECT_EQ(findings_of(inv),
                  c.reported ? std::vector<std::string>{"BR-TMP-2 BG-24[1]/BT-124"} : std::vector<std::string>{});
    }
}

// Joins the address rules BR-DE-10 and BR-DE-11 with BR-DE-TMP-32. The first cases keep the
// delivery date, so that the address findings stand alone.
TEST(XRechnungRules, DeliveryAndPeriods) {
    // The lambdas may write through i.delivery because xrechnung_invoice() has set it. The sample
    // invoice has neither an invoicing period nor periods on its lines, so taking away the date is
    // enough for BR-DE-TMP-32.
    const testing::Mutation cases[] = {
        {"deliver-to address without city and post code",
         [](Invoice& i) { i.delivery->address = PostalAddress{.country = "DE"}; },
         {"BR-DE-10 BG-13[0]/BT-77", "BR-DE-11 BG-13[0]/BT-78"}},
        {"blank city",
         [](Invoice& i) { i.delivery->address = PostalAddress{.city = " \t", .post_code = "10115", .country = "DE"}; },
         {"BR-DE-10 BG-13[0]/BT-77"}},
        {"no delivery date, no period, line without period",
         [](Invoice& i) { i.delivery->date.reset(); },
         {"BR-DE-TMP-32 BT-72 information"}},
        {"no delivery, an invoicing period",
         [](Invoice& i) {
             i.delivery.reset();
             // A period without start and end. The finding disappears all the same, because the
             // rule asks whether the period is there and not for its dates.
             i.invoicing_period = Period{};
         },
         {}},
        {"no delivery, one of two lines with a period",
         [](Invoice& i) {
             i.delivery.reset();
             // The line is copied before the first one gets its period, so the copy has none. The
             // other order would give both lines a period and defeat the case.
             i.lines.push_back(i.lines[0]);
             i.lines[0].period = Period{.start = day("2024-01-01")};
         },
         {"BR-DE-TMP-32 BT-72 information"}},
        {"no delivery, both lines with a period",
         [](Invoice& i) {
             i.delivery.reset();
             // Here the period is set first and then copied with the line, so both lines have one
             // and the rule is satisfied.
             i.lines[0].period = Period{.start = day("2024-01-01")};
             i.lines.push_back(i.lines[0]);
         },
         {}},
        {"no delivery and no lines",
         [](Invoice& i) {
             i.delivery.reset();
             // With no lines left the test over the lines would be true of nothing; the case makes
             // sure that this does not count as a date.
             i.lines.clear();
         },
         {"BR-DE-TMP-32 BT-72 information"}},
    };
    expect_findings(cases);
}

// The sample invoice uses category S and has a VAT identifier. The cases remove the identifier and
// then offer a replacement or change the categories.
TEST(XRechnungRules, SellerTaxIdentifiers) {
    const testing::Mutation cases[] = {
        {"category S without any identifier",
         [](Invoice& i) { i.seller.vat_identifier.reset(); },
         {"BR-DE-16 BG-4/BT-31"}},
        {"tax registration instead",
         [](Invoice& i) {
             // BT-32 replaces the removed BT-31, so the rule accepts the seller without a VAT
             // identifier.
             i.seller.vat_identifier.reset();
             i.seller.tax_registration = "201/123/45678";
         },
         {}},
        {"tax representative's identifier only",
         [](Invoice& i) {
             // The seller has no identifier of its own here; the one of the representative is
             // enough.
             i.seller.vat_identifier.reset();
             i.tax_representative = TaxRepresentative{.vat_identifier = "DE987654321"};
         },
         {}},
        {"tax representative without identifier",
         [](Invoice& i) {
             i.seller.vat_identifier.reset();
             // A representative with just a name does not help, and the finding still points to
             // the seller's BT-31 and not to the representative.
             i.tax_representative = TaxRepresentative{.name = "Vertreter"};
         },
         {"BR-DE-16 BG-4/BT-31"}},
        {"only category O",
         [](Invoice& i) {
             // The category is changed on the line and in the breakdown, so that no S is left in
             // either place. O is not among the categories that ask for an identifier.
             i.seller.vat_identifier.reset();
             i.lines[0].vat.category = "O";
             i.vat_breakdown[0].category = "O";
         },
         {}},
        {"only category B",
         [](Invoice& i) {
             i.seller.vat_identifier.reset();
             // B is missing from the list in br_de_16 just like O, so an invoice that uses nothing
             // else is accepted.
             i.lines[0].vat.category = "B";
             i.vat_breakdown[0].category = "B";
         },
         {}},
        {"category L on a charge only",
         [](Invoice& i) {
             i.seller.vat_identifier.reset();
             i.lines[0].vat.category = "O";
             i.vat_breakdown[0].category = "O";
             // Line and breakdown are set to O first, which leaves the charge as the one place
             // with a listed category. The finding proves that charges on document level are
             // searched as well.
             i.charges.push_back(DocumentAllowanceCharge{.vat = LineVat{.category = "L"}});
         },
         {"BR-DE-16 BG-4/BT-31"}},
    };
    expect_findings(cases);
}

// Builds instructions with all met flags at their defaults, so that only the means held in the
// model count. MixedPaymentMeans sets the flags afterwards.
PaymentInstructions paid_by(std::string code, std::optional<PaymentMeans> means) {
    return PaymentInstructions{.means_code = std::move(code), .means = std::move(means)};
}
// One transfer in a list; std::nullopt gives a transfer without account, which is enough for
// BR-DE-23-a and is not checked by BR-DE-19.
PaymentMeans transfer(std::optional<std::string> account) {
    return std::vector<CreditTransfer>{CreditTransfer{.account_identifier = std::move(account)}};
}
// The creditor comes first and the account second, both as optional strings, so swapping them
// would compile. The mandate reference is fixed since no rule of this family looks at it.
PaymentMeans debit(std::optional<std::string> creditor, std::optional<std::string> account) {
    return DirectDebit{
        .mandate_reference = "M1", .creditor_identifier = std::move(creditor), .debited_account = std::move(account)};
}

// Covers the rules on payment means with one kind held at a time. The payment of a case replaces
// that of the sample invoice completely, including its code.
TEST(XRechnungRules, PaymentMeans) {
    const PaymentMeans card = PaymentCard{.primary_account_number = "1234"};
    // Both identifiers are valid, so a finding in a case with good_debit comes from the code or
    // the mix of kinds and not from the values.
    const PaymentMeans good_debit = debit("DE98ZZZ09999999999", "DE89370400440532013000");
    struct Case {
        std::string_view why;
        std::optional<PaymentInstructions> payment;
        std::vector<std::string> want;
    };
    // The bad IBAN differs from the good one in its last digit and fails on the checksum alone;
    // the spaced, lower-case spelling of the good one is accepted. Codes 30 and 31 with bad
    // accounts show that the IBAN rules are bound to 58 and 59, while BR-DE-30, BR-DE-31 and
    // EN-SEPA-01 apply whatever the code. An empty and an absent identifier give the same
    // findings, and EN-SEPA-01 adds none for them.
    const Case cases[] = {
        {"no payment instructions", std::nullopt, {}},
        {"no means code", PaymentInstructions{.means = card}, {}},
        {"30 with a credit transfer", paid_by("30", transfer(std::nullopt)), {}},
        // a card where a transfer is due is both absent transfer and forbidden card
        {"58 with a card", paid_by("58", card), {"BR-DE-23-b BG-16", "BR-DE-23-a BG-16/BT-81"}},
        {"30 without means", paid_by("30", std::nullopt), {"BR-DE-23-a BG-16/BT-81"}},
        {"58 with an empty transfer list", paid_by("58", std::vector<CreditTransfer>{}), {}},
        {"58 followed by a space, with a card", paid_by("58 ", card), {}},
        {"58 with a bad IBAN", paid_by("58", transfer("DE89370400440532013001")), {"BR-DE-19 BG-16/BT-84 warning"}},
        {"58 with a spaced, lower-case IBAN", paid_by("58", transfer("de89 3704 0044 0532 0130 00")), {}},
        {"30 with a bad IBAN", paid_by("30", transfer("DE89370400440532013001")), {}},
        {"58, only the first transfer checked",
         paid_by("58", std::vector<CreditTransfer>{{.account_identifier = "GB82WEST12345698765432"},
                                                   {.account_identifier = "x"}}),
         {}},
        {"48 with a card", paid_by("48", card), {}},
        {"54 with a transfer",
         paid_by("54", transfer("DE89370400440532013000")),
         {"BR-DE-24-b BG-16", "BR-DE-24-a BG-16/BT-81"}},
        {"55 with a direct debit", paid_by("55", good_debit), {"BR-DE-24-b BG-16", "BR-DE-24-a BG-16/BT-81"}},
        {"59 with a direct debit", paid_by("59", good_debit), {}},
        {"59 with a card", paid_by("59", card), {"BR-DE-25-b BG-16", "BR-DE-25-a BG-16/BT-81"}},
        {"59 with a bad debited account",
         paid_by("59", debit("DE98ZZZ09999999999", "NO9386011117948")),
         {"BR-DE-20 BG-16/BT-91 warning"}},
        {"31 with a bad debited account", paid_by("31", debit("DE98ZZZ09999999999", "NO9386011117948")), {}},
        {"direct debit without creditor id and account",
         paid_by("31", debit(std::nullopt, "")),
         {"BR-DE-30 BG-16/BT-90", "BR-DE-31 BG-16/BT-91"}},
        {"59, direct debit with empty creditor id and no account",
         paid_by("59", debit("", std::nullopt)),
         {"BR-DE-30 BG-16/BT-90", "BR-DE-31 BG-16/BT-91"}},
        {"bad creditor id, whatever the code",
         paid_by("1", debit("DE99ZZZ09999999999", "DE89370400440532013000")),
         {"EN-SEPA-01 BG-16/BT-90 warning"}},
        {"creditor id with spaces and lower case",
         paid_by("59", debit(" de98 zzz 0999 9999 999", "NO9386011117947")),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Invoice inv = xrechnung_invoice();
        // Assigned as an optional, so the first case also takes away the payment instructions of
        // the sample; the checks must then get along without dereferencing them.
        inv.payment = c.payment;
        EXPECT_EQ(findings_of(inv), c.want);
    }
}

// The model holds one kind of payment means; the readers note the others they met.
TEST(XRechnungRules, MixedPaymentMeans) {
    // The same card and direct debit as in PaymentMeans, so that the results differ through the
    // flags and not through the values.
    const PaymentMeans card = PaymentCard{.primary_account_number = "1234"};
    const PaymentMeans good_debit = debit("DE98ZZZ09999999999", "DE89370400440532013000");
    // held is what the model keeps, met the kinds seen in the document. The cases set the flag of
    // the held kind too, as a reader would that notes each element it meets.
    const auto mixed = [](std::string code, PaymentMeans held, MeansMet met) {
        PaymentInstructions p = paid_by(std::move(code), std::move(held));
        p.met = met;
        return p;
    };
    struct Case {
        std::string_view why;
        PaymentInstructions payment;
        std::vector<std::string> want;
    };
    // Compare "58, a card held and a transfer beside it" with "58 with a card" in PaymentMeans:
    // the flag for the transfer removes BR-DE-23-a and leaves BR-DE-23-b. A bank is harmless
    // beside a transfer or a card but reported with code 59, and code 31 belongs to none of the
    // three families, so even all four flags give nothing.
    const Case cases[] = {
        {"58, a transfer and a card", mixed("58", transfer(std::nullopt), {.credit_transfer = true, .card = true}),
         {"BR-DE-23-b BG-16"}},
        {"58, a card held and a transfer beside it",
         mixed("58", card, {.credit_transfer = true, .card = true}), {"BR-DE-23-b BG-16"}},
        {"30, a transfer and a mandate",
         mixed("30", transfer(std::nullopt), {.credit_transfer = true, .direct_debit = true}), {"BR-DE-23-b BG-16"}},
        {"58, a transfer and its bank", mixed("58", transfer(std::nullopt), {.credit_transfer = true, .institution = true}),
         {}},
        {"48, a card and a transfer", mixed("48", card, {.credit_transfer = true, .card = true}), {"BR-DE-24-b BG-16"}},
        {"55, a card and a mandate", mixed("55", card, {.card = true, .direct_debit = true}), {"BR-DE-24-b BG-16"}},
        {"48, a card and a bank", mixed("48", card, {.card = true, .institution = true}), {}},
        {"59, a direct debit and a transfer", mixed("59", good_debit, {.credit_transfer = true, .direct_debit = true}),
         {"BR-DE-25-b BG-16"}},
        {"59, a direct debit and a card", mixed("59", good_debit, {.card = true, .direct_debit = true}),
         {"BR-DE-25-b BG-16"}},
        {"59, a direct debit and a bank", mixed("59", good_debit, {.direct_debit = true, .institution = true}),
         {"BR-DE-25-b BG-16"}},
        {"59, a card held and a direct debit beside it", mixed("59", card, {.card = true, .direct_debit = true}),
         {"BR-DE-25-b BG-16"}},
        {"31, every kind", mixed("31", card, {true, true, true, true}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Invoice inv = xrechnung_invoice();
        inv.payment = c.payment;
        EXPECT_EQ(findings_of(inv), c.want);
    }
}

// The type code is compared raw like the means codes, so " 384" with a leading space does not call
// for a reference.
TEST(XRechnungRules, CorrectedInvoiceNamesItsPredecessor) {
    const testing::Mutation cases[] = {
        {"384 without preceding invoice", [](Invoice& i) { i.type_code = "384"; }, {"BR-DE-26 BT-25 warning"}},
        {"384 with one",
         [](Invoice& i) {
             i.type_code = "384";
             // One entry is enough; the rule tests whether the list is empty and does not look at
             // the reference itself.
             i.preceding_invoices.push_back(PrecedingInvoice{.reference = "INV-2023-9"});
         },
         {}},
        {"384 compared raw", [](Invoice& i) { i.type_code = " 384"; }, {}},
    };
    expect_findings(cases);
}

// Looks at the findings themselves instead of their labels, to check what is copied from the
// record into a finding.
TEST(XRechnungRules, FindingsCarryTheRecordsSeverity) {
    Invoice inv = xrechnung_invoice();
    // Removing the delivery breaks BR-DE-TMP-32 and the single digit breaks BR-DE-27, which gives
    // one finding of each of the two severities below fatal.
    inv.delivery.reset();
    inv.seller.contact.phone = "1";
    const ValidationReport r = validate_with_all(inv, RULES);
    // Stops the test when the number is wrong, because the lines below index into the findings.
    ASSERT_EQ(r.findings.size(), 2u);
    // The phone finding comes first although RULES lists BR_DE_TMP_32 earlier, so the report does
    // not simply keep the order in which the rules ran.
    EXPECT_EQ(r.findings[0].rule, "BR-DE-27");
    EXPECT_EQ(r.findings[0].severity, Severity::warning);
    EXPECT_EQ(r.findings[1].rule, "BR-DE-TMP-32");
    EXPECT_EQ(r.findings[1].severity, Severity::information);
    EXPECT_EQ(r.findings[1].text, BR_DE_TMP_32.text);
    // These checks push nothing but a path, so neither a detail nor a hint is expected.
    EXPECT_FALSE(r.findings[1].detail || r.findings[1].hint);
    // A warning and an information do not make the invoice invalid.
    EXPECT_TRUE(is_valid(r));
}

}  // namespace
}  // namespace belvarn::validation::rules::xrechnung
