/*
 * Checks how Reader::settlement turns an ApplicableHeaderTradeSettlement element into invoice
 * fields and report entries. The tests build the XML as strings, mostly wrapped by with_totals,
 * pass it to settle, and look at both halves of what comes back: the invoice as filled in and the
 * entries collected on the way. Where one aspect varies, a table of cases runs through a single
 * loop and SCOPED_TRACE names the case that failed. Entries are largely compared as text and in
 * order, so a changed message, path, term, rule or reporting order fails here. Each call to settle
 * makes a new Reader, so no state passes between tests or cases.
 */
#include "formats/cii/read/read.hpp"
#include "formats/cii/read/testing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;
using testing::Finished;
using testing::Fixture;
using testing::texts;
using testing::texts_of;

// Reads a settlement element written without namespace declarations; the reader's own
// BT-5 and BT-24 are taken from the invoice as given.
Finished settle(std::string_view settlement, Invoice invoice = {}) {
    const Fixture f(settlement);
    Reader r;
    // The record has to be filled before settlement runs: the logistics service charge test passes
    // BT-24 in through the invoice and expects it to decide whether the charge is read. A default
    // Invoice leaves both values as a new Invoice has them, and tests that need a BT-5 put it in
    // the XML instead.
    r.record.invoice_currency = invoice.currency;
    r.record.specification_id = invoice.specification_id;
    r.settlement(invoice, f.at());
    // The reader is moved from because finish ends its use; the entries it gathered become the
    // second half of the result. The invoice was taken by value, so a caller's own copy is left as
    // it was.
    return {std::move(invoice), std::move(r).finish()};
}

// A settlement that holds totals, so that only the element under test is reported.
std::string with_totals(std::string_view body) {
    // These are the four amounts that WithoutSummationAllFourTotalsAreMissing expects to see
    // reported when they are absent. Zero is enough, as it is their presence that keeps the
    // entries away. The body goes ahead of the summation, so a test that needs its own summation
    // content, such as tax totals, builds the whole element itself.
    return "<ram:ApplicableHeaderTradeSettlement>" + std::string(body) +
           "<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:LineTotalAmount>0</ram:LineTotalAmount>"
           "<ram:TaxBasisTotalAmount>0</ram:TaxBasisTotalAmount><ram:GrandTotalAmount>0</ram:GrandTotalAmount>"
           "<ram:DuePayableAmount>0</ram:DuePayableAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
           "</ram:ApplicableHeaderTradeSettlement>";
}

// Builds a VAT breakdown whose amounts and category are present, so that the due date code is the
// one thing left that can raise an entry. The code is inserted as given, spaces included, which
// lets a case check trimming.
std::string trade_tax(std::string_view due_date_type_code) {
    return "<ram:ApplicableTradeTax><ram:CalculatedAmount>0</ram:CalculatedAmount><ram:BasisAmount>0</ram:BasisAmount>"
           "<ram:CategoryCode>S</ram:CategoryCode><ram:DueDateTypeCode>" +
           std::string(due_date_type_code) + "</ram:DueDateTypeCode></ram:ApplicableTradeTax>";
}

TEST(Settlement, CurrenciesEmptyCodesArePresent) {
    // The blank invoice currency must come back as an empty string with no entry, not as an absent
    // value. The tax currency stands first here, so the pair also shows that the two codes are
    // told apart by element name and not by position.
    const auto got =
        settle(with_totals("<ram:TaxCurrencyCode>SEK</ram:TaxCurrencyCode>"
                           "<ram:InvoiceCurrencyCode> </ram:InvoiceCurrencyCode>"));
    EXPECT_EQ(got.invoice.currency, "");
    EXPECT_EQ(got.invoice.vat_accounting_currency, "SEK");
    EXPECT_TRUE(got.entries.empty()) << ::testing::PrintToString(texts(got.entries));
}

TEST(Settlement, VatPointDateCodeFirstIsReadAndAnotherIsADuplicate) {
    // Builds the entry expected when a later code differs from the first. The first code appears
    // in the message as it stands in the XML, not as the model's number, and the rejected second
    // one becomes the entry's value.
    const auto duplicate = [](std::string_view first, std::string_view second) {
        return Entry::make(Kind::duplicate, "ApplicableHeaderTradeSettlement/ApplicableTradeTax/DueDateTypeCode",
                           "a second, different VAT point date code; the first (" + std::string(first) + ") is read")
            .with_term("BT-8")
            .with_value(second)
            .with_rule("CII-SR-462");
    };
    // The code 3 is valid in the model's list but not in CII's, so it is reported instead of being
    // passed through as if already translated.
    const Entry unknown =
        Entry::make(Kind::malformed, "ApplicableTradeTax/DueDateTypeCode",
                    "not a CII VAT point date code (5, 29 or 72, UNTDID 2475)")
            .with_term("BT-8")
            .with_value("3")
            .with_hint("CII spells the model's 3, 35 and 432 as 5, 29 and 72 — the same three meanings");
    struct Case {
        std::vector<std::string_view> codes;
        std::optional<std::string> want;
        std::vector<std::string> entries;
    };
    // CII codes are translated on reading: 5 gives 3, 29 gives 35 and 72 gives 432. In the fourth
    // case the first code, 3, is unknown, yet it still counts as the first: the field stays unset,
    // and the valid 5 after it is reported as a duplicate and does not fill the gap. An empty code
    // is passed over, so 72 is the first in the last case. A repeat that is equal after trimming,
    // as in 29 and " 29 ", raises nothing.
    const Case cases[] = {
        {{"5", "29"}, "3", texts_of({duplicate("5", "29")})},
        {{"29", " 29 "}, "35", {}},  // texts are trimmed
        {{"72"}, "432", {}},
        {{"3", "5"}, std::nullopt, texts_of({unknown, duplicate("3", "5")})},
        {{"", "72"}, "432", {}},  // an empty code is not the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.codes));
        std::string body;
        for (const auto code : c.codes) body += trade_tax(code);
        const auto got = settle(with_totals(body));
        EXPECT_EQ(got.invoice.vat_point_date_code, c.want);
        EXPECT_EQ(texts(got.entries), c.entries);
        // A trade tax whose date code is rejected or repeated must still give its own breakdown
        // line, so the count follows the elements and not the codes accepted.
        EXPECT_EQ(got.invoice.vat_breakdown.size(), c.codes.size());
    }
}

TEST(Settlement, VatPointDateFromTheFirstTradeTaxThatHasOne) {
    // The first trade tax has no date and must not end the search; the second supplies 2024-01-31,
    // and the third must not overwrite it. Entries are left unchecked because these elements lack
    // their amounts, and an absent tax amount is itself reported, as the breakdown test below
    // shows.
    const auto got = settle(with_totals(
        "<ram:ApplicableTradeTax><ram:CategoryCode>S</ram:CategoryCode></ram:ApplicableTradeTax>"
        "<ram:ApplicableTradeTax><ram:TaxPointDate><udt:DateString format=\"102\">20240131</udt:DateString>"
        "</ram:TaxPointDate><ram:CategoryCode>S</ram:CategoryCode></ram:ApplicableTradeTax>"
        "<ram:ApplicableTradeTax><ram:TaxPointDate><udt:DateString>20250101</udt:DateString></ram:TaxPointDate>"
        "<ram:CategoryCode>S</ram:CategoryCode></ram:ApplicableTradeTax>"));
    ASSERT_TRUE(got.invoice.vat_point_date);
    EXPECT_EQ(to_string(*got.invoice.vat_point_date), "2024-01-31");
}

TEST(Settlement, VatBreakdownWithPlaceholdersAndIndexedTerms) {
    // The first element is complete. The second combines a foreign type code, a basis amount with
    // three decimals, a rate that is not a number, and no tax amount or category, so that each
    // problem appears once in the list of entries.
    const auto got = settle(with_totals(
        "<ram:ApplicableTradeTax><ram:CalculatedAmount>19.00</ram:CalculatedAmount><ram:TypeCode>VAT</ram:TypeCode>"
        "<ram:ExemptionReason>why</ram:ExemptionReason><ram:BasisAmount>100</ram:BasisAmount>"
        "<ram:CategoryCode>S</ram:CategoryCode><ram:ExemptionReasonCode>vatex</ram:ExemptionReasonCode>"
        "<ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>"
        "<ram:ApplicableTradeTax><ram:TypeCode>GST</ram:TypeCode><ram:BasisAmount>1.001</ram:BasisAmount>"
        "<ram:RateApplicablePercent>x</ram:RateApplicablePercent></ram:ApplicableTradeTax>"));
    ASSERT_EQ(got.invoice.vat_breakdown.size(), 2U);
    const auto& first = got.invoice.vat_breakdown[0];
    // Amounts are held in minor units, here hundredths: 100 becomes 10000 and 19.00 becomes 1900,
    // however many decimals the text has.
    EXPECT_EQ(first.taxable_amount.minor_units, 10000);
    EXPECT_EQ(first.tax_amount.minor_units, 1900);
    EXPECT_EQ(first.category, "S");
    ASSERT_TRUE(first.rate);
    EXPECT_EQ(to_string(*first.rate), "19");
    EXPECT_EQ(first.exemption_reason, "why");
    EXPECT_EQ(first.exemption_reason_code, "vatex");

    const auto& second = got.invoice.vat_breakdown[1];
    // The zeros and the empty category are placeholders, the same as real values to anyone who
    // looks at the invoice alone. The entries below are what tells them apart. The rate is
    // optional, so a bad one is left unset.
    EXPECT_EQ(second.taxable_amount.minor_units, 0);
    EXPECT_EQ(second.tax_amount.minor_units, 0);
    EXPECT_EQ(second.category, "");
    EXPECT_FALSE(second.rate);
    const std::string path = "ApplicableHeaderTradeSettlement/ApplicableTradeTax";
    const auto entries = texts(got.entries);
    // Entries follow the order of the model's terms, BT-116 to BT-119, and not the XML, where the
    // type code comes before the basis amount. The index in BG-23[1] counts from zero, so it
    // points at the second breakdown. The size is asserted first because the checks below index
    // into the list.
    ASSERT_EQ(entries.size(), 5U) << ::testing::PrintToString(entries);
    // For values that are present but unusable, this test fixes just the path, the term and the
    // quoted value, and leaves the wording of the message free.
    EXPECT_NE(entries[0].find("ApplicableTradeTax/BasisAmount (BG-23[1]/BT-116) = \"1.001\""), std::string::npos);
    EXPECT_EQ(entries[1], to_string(Entry::make(Kind::missing, path,
                                                "the VAT category tax amount is absent; BR-46 requires it, and the "
                                                "model holds a placeholder")
                                        .with_term("BG-23[1]/BT-117")));
    EXPECT_NE(entries[2].find("ApplicableTradeTax/TypeCode (BG-23[1]/BT-118) = \"GST\""), std::string::npos);
    EXPECT_EQ(entries[3], to_string(Entry::make(Kind::missing, path,
                                                "the VAT category code is absent; BR-47 requires it, and the model "
                                                "holds a placeholder")
                                        .with_term("BG-23[1]/BT-118")));
    EXPECT_NE(entries[4].find("ApplicableTradeTax/RateApplicablePercent (BG-23[1]/BT-119) = \"x\""), std::string::npos);
}

// Reduces an optional amount to its minor units and keeps absence as nullopt, so an unset total
// never compares equal to a total of zero.
std::optional<std::int64_t> units(const std::optional<belvarn::amount::InvoiceAmount>& a) {
    if (!a) return std::nullopt;
    return a->minor_units;
}

TEST(Settlement, TaxTotalsGoByCurrency) {
    struct Case {
        std::string_view name;
        std::optional<std::string> bt5, bt6;
        std::vector<std::string_view> totals;  // TaxTotalAmount elements
        std::optional<std::int64_t> vat_total, vat_total_accounting;
        std::vector<std::string> messages;
    };
    // An empty currency leaves the attribute out altogether, which is how the cases without a
    // currencyID are made.
    const auto amount = [](std::string_view currency, std::string_view value) {
        return "<ram:TaxTotalAmount" +
               (currency.empty() ? std::string() : " currencyID=\"" + std::string(currency) + "\"") + ">" +
               std::string(value) + "</ram:TaxTotalAmount>";
    };
    // Case::totals holds string views, so these strings must outlive the table; do not replace
    // them with temporaries. The padded " EUR " checks that the attribute is trimmed before it is
    // compared.
    const std::string eur = amount("EUR", "1"), sek = amount("SEK", "2"), usd = amount("USD", "3"),
                      plain = amount("", "4"), eur2 = amount(" EUR ", "5"), bad = amount("EUR", "1.005"),
                      eur9 = amount("EUR", "9");
    // A total is matched by currency: BT-5 fills vat_total, BT-6 fills vat_total_accounting, and a
    // total with no currencyID counts as BT-5. If both codes are EUR, a single EUR total of 5
    // gives 500 in both fields. A second total in the invoice currency is reported and never
    // replaces the first, even when the first could not be held: 1.005 leaves vat_total unset
    // although a valid EUR 1 follows. With neither code given, a EUR total matches nothing and is
    // reported.
    const Case cases[] = {
        {"in SEK", "EUR", "SEK", {sek}, std::nullopt, 200, {}},
        {"in EUR", "EUR", "SEK", {eur}, 100, std::nullopt, {}},
        {"without currencyID", "EUR", "SEK", {plain}, 400, std::nullopt, {}},
        {"both",
         "EUR",
         "SEK",
         {sek, usd, eur},
         100,
         200,
         {"a tax total in USD, which is neither the invoice currency (BT-5 = EUR) nor the VAT accounting currency "
          "(BT-6 = SEK); not read"}},
        // BR-CO-15 allows one total in the invoice currency: the first is read, either way round
        {"a second in EUR", "EUR", "SEK", {eur, eur9, sek}, 100, 200,
         {"a further tax total in EUR; the first (1) is read"}},
        {"a second in EUR first", "EUR", "SEK", {eur9, eur}, 900, std::nullopt,
         {"a further tax total in EUR; the first (9) is read"}},
        {"a second without currencyID", "EUR", std::nullopt, {eur, plain}, 100, std::nullopt,
         {"a further tax total in EUR; the first (1) is read"}},
        {"one currency for both: the first sets both", "EUR", "EUR", {eur2}, 500, 500, {}},
        {"one currency for both, twice", "EUR", "EUR", {eur, eur2}, 100, 100,
         {"a further tax total in EUR; the first (1) is read"}},
        {"no currencies",
         std::nullopt,
         std::nullopt,
         {eur},
         std::nullopt,
         std::nullopt,
         {"a tax total in EUR, which is neither the invoice currency (BT-5) nor the VAT accounting currency (BT-6); "
          "not read"}},
        {"three decimals clear the total",
         "EUR",
         std::nullopt,
         {bad, eur},
         std::nullopt,
         std::nullopt,
         {"not an amount the model can hold (at most two decimals)",
          "a further tax total in EUR; the first (1.005) is read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tax totals have to sit inside the summation, so it is built here by hand, with the
        // four required amounts added after them to keep missing entries out of the messages.
        std::string body = "<ram:SpecifiedTradeSettlementHeaderMonetarySummation>";
        for (const auto t : c.totals) body += t;
        body +=
            "<ram:LineTotalAmount>0</ram:LineTotalAmount><ram:TaxBasisTotalAmount>0</ram:TaxBasisTotalAmount>"
            "<ram:GrandTotalAmount>0</ram:GrandTotalAmount><ram:DuePayableAmount>0</ram:DuePayableAmount>"
            "</ram:SpecifiedTradeSettlementHeaderMonetarySummation>";
        std::string settlement = "<ram:ApplicableHeaderTradeSettlement>";
        // An absent code leaves its element out, which differs from an empty element: the latter
        // would count as present.
        if (c.bt5) settlement += "<ram:InvoiceCurrencyCode>" + *c.bt5 + "</ram:InvoiceCurrencyCode>";
        if (c.bt6) settlement += "<ram:TaxCurrencyCode>" + *c.bt6 + "</ram:TaxCurrencyCode>";
        const auto got = settle(settlement + body + "</ram:ApplicableHeaderTradeSettlement>");
        const auto& totals = got.invoice.totals;
        EXPECT_EQ(units(totals.vat_total), c.vat_total);
        EXPECT_EQ(units(totals.vat_total_accounting), c.vat_total_accounting);
        std::vector<std::string> messages;
        for (const auto& e : got.entries) {
            messages.push_back(e.message);
            // A rule is attached just to the further total, which is a duplicate under BR-CO-15. A
            // total in an unrelated currency and one with too many decimals are both malformed and
            // carry no rule, so the presence of a rule decides which kind to expect.
            EXPECT_EQ(e.kind, e.rule ? Kind::duplicate : Kind::malformed);
            if (e.rule) {
                EXPECT_EQ(e.rule, "BR-CO-15");
                EXPECT_EQ(e.term, "BG-22/BT-110");
            }
            EXPECT_EQ(e.path, "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount");
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(Settlement, TotalsAreReadWholeOrReportedMissing) {
    // Every amount but the one due for payment is given, and GrossLineTotalAmount is added as a
    // child with no place in the model. Distinct values make a swapped pair of fields show up:
    // 117.81 must arrive as 11781 in gross_total and nowhere else.
    const auto got = settle(
        "<ram:ApplicableHeaderTradeSettlement><ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
        "<ram:LineTotalAmount>100.00</ram:LineTotalAmount><ram:ChargeTotalAmount>1</ram:ChargeTotalAmount>"
        "<ram:AllowanceTotalAmount>2</ram:AllowanceTotalAmount><ram:TaxBasisTotalAmount>99</ram:TaxBasisTotalAmount>"
        "<ram:GrandTotalAmount>117.81</ram:GrandTotalAmount><ram:TotalPrepaidAmount>10</ram:TotalPrepaidAmount>"
        "<ram:RoundingAmount>0.01</ram:RoundingAmount><ram:GrossLineTotalAmount>1</ram:GrossLineTotalAmount>"
        "</ram:SpecifiedTradeSettlementHeaderMonetarySummation></ram:ApplicableHeaderTradeSettlement>");
    const auto& t = got.invoice.totals;
    EXPECT_EQ(t.line_total.minor_units, 10000);
    EXPECT_EQ(t.charge_total->minor_units, 100);
    EXPECT_EQ(t.allowance_total->minor_units, 200);
    EXPECT_EQ(t.taxable_total.minor_units, 9900);
    EXPECT_EQ(t.gross_total.minor_units, 11781);
    EXPECT_EQ(t.paid->minor_units, 1000);
    EXPECT_EQ(t.rounding->minor_units, 1);
    // The absent amount due is left at zero, and the missing entry is what shows that this is a
    // placeholder. That entry comes before the one for the unmapped child.
    EXPECT_EQ(t.due.minor_units, 0);
    EXPECT_EQ(
        texts(got.entries),
        texts_of({Entry::make(Kind::missing,
                              "ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementHeaderMonetarySummation",
                              "the amount due for payment is absent; BR-15 requires it, and the model holds a "
                              "placeholder")
                      .with_term("BG-22/BT-115"),
                  Entry::make(Kind::unmapped, "SpecifiedTradeSettlementHeaderMonetarySummation/GrossLineTotalAmount",
                              not_mapped_message)}));
}

TEST(Settlement, WithoutSummationAllFourTotalsAreMissing) {
    // The 7 is a marker: if the reader wrote a zero placeholder when the summation is absent, it
    // would be lost. A missing total is reported without touching what the invoice already held.
    Invoice before{};
    before.totals.line_total.minor_units = 7;
    const auto got = settle("<ram:ApplicableHeaderTradeSettlement/>", before);
    EXPECT_EQ(got.invoice.totals.line_total.minor_units, 7);  // kept as it was
    ASSERT_EQ(got.entries.size(), 4U);
    // The order of this table is part of the check, as entry i is compared with term i. The path
    // names the summation itself, although it is absent from the XML, so the user learns where the
    // amounts belong.
    const char* terms[] = {"BG-22/BT-106", "BG-22/BT-109", "BG-22/BT-112", "BG-22/BT-115"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got.entries[i].kind, Kind::missing);
        EXPECT_EQ(got.entries[i].path,
                  "ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementHeaderMonetarySummation");
        EXPECT_EQ(got.entries[i].term, terms[i]);
    }
    // With no payment element at all, the payment stays unset and is not created empty.
    EXPECT_FALSE(got.invoice.payment);
}

// The payment instructions as one line: code, text, remittance, then the means.
std::string shown(const std::optional<PaymentInstructions>& p) {
    if (!p) return "none";
    // A dash stands for an absent value and nothing at all for an empty one. So "|-|-|no means"
    // says that the type code was present but empty, while "-|-|-|no means" says that there was
    // none.
    const auto o = [](const std::optional<std::string>& s) { return s ? *s : std::string("-"); };
    std::string out = o(p->means_code) + "|" + o(p->means_text) + "|" + o(p->remittance_information) + "|";
    if (!p->means) return out + "no means";
    // The means hold one alternative at a time, so at most one branch runs. Transfers are listed
    // in the order held, each as account/name/provider: two of them give "transfer DE1/A/B1
    // P2/-/B2".
    if (const auto* list = std::get_if<std::vector<CreditTransfer>>(&*p->means)) {
        out += "transfer";
        for (const auto& t : *list)
            out += " " + o(t.account_identifier) + "/" + o(t.account_name) + "/" + o(t.provider_identifier);
    } else if (const auto* card = std::get_if<PaymentCard>(&*p->means)) {
        out += "card " + o(card->primary_account_number) + "/" + o(card->holder_name);
    } else if (const auto* debit = std::get_if<DirectDebit>(&*p->means)) {
        out += "debit " + o(debit->mandate_reference) + "/" + o(debit->creditor_identifier) + "/" +
               o(debit->debited_account);
    }
    return out;
}

TEST(Settlement, PaymentMeansOneKindHeld) {
    const std::string account =
        "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE1</ram:IBANID>"
        "<ram:AccountName>A</ram:AccountName></ram:PayeePartyCreditorFinancialAccount>";
    // The blank IBAN must not be taken as the account identifier; the proprietary one is used in
    // its place, which gives P2 in the expected line.
    const std::string proprietary =
        "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID> </ram:IBANID>"
        "<ram:ProprietaryID>P2</ram:ProprietaryID></ram:PayeePartyCreditorFinancialAccount>";
    const auto bic = [](std::string_view b) {
        return "<ram:PayeeSpecifiedCreditorFinancialInstitution><ram:BICID>" + std::string(b) +
               "</ram:BICID></ram:PayeeSpecifiedCreditorFinancialInstitution>";
    };
    const auto means = [](std::string_view body) {
        return "<ram:SpecifiedTradeSettlementPaymentMeans>" + std::string(body) +
               "</ram:SpecifiedTradeSettlementPaymentMeans>";
    };
    const std::string card =
        "<ram:ApplicableTradeSettlementFinancialCard><ram:ID>1234</ram:ID>"
        "<ram:CardholderName>H</ram:CardholderName></ram:ApplicableTradeSettlementFinancialCard>";
    const std::string debtor =
        "<ram:PayerPartyDebtorFinancialAccount><ram:IBANID>DE9</ram:IBANID>"
        "</ram:PayerPartyDebtorFinancialAccount>";
    const std::string mandate =
        "<ram:SpecifiedTradePaymentTerms><ram:DirectDebitMandateID>M</ram:DirectDebitMandateID>"
        "</ram:SpecifiedTradePaymentTerms>";
    const std::string creditor = "<ram:CreditorReferenceID>C</ram:CreditorReferenceID>";
    // Builds the entry for payment data that was read but has no room, because a means of another
    // kind is held or there is no account to attach it to.
    const auto held = [](std::string_view path, std::string_view what) {
        return Entry::make(Kind::unmapped, path, std::string(what) + "; BG-16 holds one kind");
    };
    // Type code and text share this wording and differ in element, term and rule, so one helper
    // builds both kinds of duplicate entry.
    const auto differs = [](std::string_view element, std::string_view what, std::string_view term,
                            std::string_view first, std::string_view value, std::string_view rule) {
        return Entry::make(
                   Kind::duplicate,
                   "ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementPaymentMeans/" + std::string(element),
                   "a second, different payment means " + std::string(what) + "; the first (" + std::string(first) +
                       ") is read")
            .with_term(term)
            .with_value(value)
            .with_rule(rule);
    };
    struct Case {
        std::string_view name;
        std::string body;
        std::string want;
        std::vector<std::string> entries;
    };
    // The first kind of means found wins, and later ones of another kind are reported. Mandate and
    // creditor identifier make a direct debit when nothing else is held, but give way to an
    // account even if the creditor identifier comes first in the XML. A BIC needs an account in
    // hand, so B0 alone is reported. Repeated codes and texts are compared with spacing evened
    // out, though the first is kept as written. An empty text before the first is skipped, one
    // after it is a duplicate, and an empty type code does count as the first.
    const Case cases[] = {
        {"nothing", "", "none", {}},
        {"remittance alone", "<ram:PaymentReference>R</ram:PaymentReference>", "-|-|R|no means", {}},
        {"an empty means element", means(""), "-|-|-|no means", {}},
        {"two accounts each with a BIC",
         means("<ram:TypeCode>58</ram:TypeCode>" + account + bic("B1")) +
             means("<ram:TypeCode>58</ram:TypeCode>" + proprietary + bic("B2")),
         "58|-|-|transfer DE1/A/B1 P2/-/B2",
         {}},
        {"a BIC before any account", means(bic("B0")) + means(account + bic(" ")), "-|-|-|transfer DE1/A/-",
         texts_of({held("SpecifiedTradeSettlementPaymentMeans/PayeeSpecifiedCreditorFinancialInstitution",
                        "a payment service provider (BT-86) with no credit-transfer account held beside it")})},
        {"a card, then an account", means(card) + means(account + bic("B1")), "-|-|-|card 1234/H",
         texts_of({held("SpecifiedTradeSettlementPaymentMeans/PayeePartyCreditorFinancialAccount",
                        "an account beside a card or mandate"),
                   held("SpecifiedTradeSettlementPaymentMeans/PayeeSpecifiedCreditorFinancialInstitution",
                        "a payment service provider (BT-86) with no credit-transfer account held beside it")})},
        {"an account, then a card and a debtor account", means(account) + means(card + debtor),
         "-|-|-|transfer DE1/A/-",
         texts_of({held("SpecifiedTradeSettlementPaymentMeans/ApplicableTradeSettlementFinancialCard",
                        "a card beside another payment means"),
                   held("SpecifiedTradeSettlementPaymentMeans/PayerPartyDebtorFinancialAccount",
                        "a debited account beside another payment means")})},
        {"mandate and creditor without means", mandate + creditor, "-|-|-|debit M/C/-", {}},
        {"a debtor account with mandate and creditor",
         means("<ram:TypeCode>59</ram:TypeCode>" + debtor) + mandate + creditor,
         "59|-|-|debit M/C/DE9",
         {}},
        {"an account with a creditor identifier", creditor + means(account) + mandate, "-|-|-|transfer DE1/A/-",
         texts_of({held("SpecifiedTradePaymentTerms/DirectDebitMandateID", "a mandate beside a card or an account"),
                   held("ApplicableHeaderTradeSettlement/CreditorReferenceID",
                        "a creditor identifier beside a card or an account")})},
        {"type codes and texts alike after spacing",
         means("<ram:TypeCode>30</ram:TypeCode><ram:Information/><ram:Information>by  bank</ram:Information>") +
             means("<ram:TypeCode> 30</ram:TypeCode><ram:Information> by bank </ram:Information>"),
         "30|by  bank|-|no means",
         {}},
        {"type codes and texts that differ",
         means("<ram:TypeCode>30</ram:TypeCode><ram:Information>one</ram:Information>") +
             means("<ram:TypeCode>58</ram:TypeCode><ram:Information>two</ram:Information><ram:Information/>"),
         "30|one|-|no means",
         texts_of({differs("TypeCode", "type code", "BT-81", "30", "58", "CII-SR-467"),
                   differs("Information", "text", "BT-82", "one", "two", "CII-SR-468"),
                   differs("Information", "text", "BT-82", "one", "", "CII-SR-468")})},
        {"an empty first type code is read", means("<ram:TypeCode/>") + means("<ram:TypeCode>58</ram:TypeCode>"),
         "|-|-|no means", texts_of({differs("TypeCode", "type code", "BT-81", "", "58", "CII-SR-467")})},
        {"unknown children of a means element",
         means("<ram:PaymentChannelCode>x</ram:PaymentChannelCode><ram:PaymentChannelCode/>"), "-|-|-|no means",
         texts_of({Entry::make(Kind::unmapped, "SpecifiedTradeSettlementPaymentMeans/PaymentChannelCode",
                               not_mapped_message)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two columns are checked together because anything dropped from the payment should
        // turn up among the entries.
        const auto got = settle(with_totals(c.body));
        EXPECT_EQ(shown(got.invoice.payment), c.want);
        EXPECT_EQ(texts(got.entries), c.entries);
    }
}

TEST(Settlement, AllowancesAndChargesByIndicator) {
    // Three cases in one settlement: a complete allowance, a charge with nothing but its
    // indicator, and an element with no indicator. The last must land among the allowances, which
    // is why two allowances and one charge are expected.
    const auto got = settle(with_totals(
        "<ram:SpecifiedTradeAllowanceCharge><ram:ChargeIndicator><udt:Indicator>false</udt:Indicator>"
        "</ram:ChargeIndicator><ram:CalculationPercent>10</ram:CalculationPercent><ram:BasisAmount>50</ram:BasisAmount>"
        "<ram:ActualAmount>5</ram:ActualAmount><ram:ReasonCode>95</ram:ReasonCode><ram:Reason>Discount</ram:Reason>"
        "<ram:CategoryTradeTax><ram:TypeCode>VAT</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode>"
        "<ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:CategoryTradeTax>"
        "</ram:SpecifiedTradeAllowanceCharge>"
        "<ram:SpecifiedTradeAllowanceCharge><ram:ChargeIndicator><udt:Indicator>true</udt:Indicator>"
        "</ram:ChargeIndicator></ram:SpecifiedTradeAllowanceCharge>"
        "<ram:SpecifiedTradeAllowanceCharge><ram:ActualAmount>1</ram:ActualAmount>"
        "<ram:CategoryTradeTax><ram:CategoryCode>Z</ram:CategoryCode></ram:CategoryTradeTax>"
        "</ram:SpecifiedTradeAllowanceCharge>"));
    ASSERT_EQ(got.invoice.allowances.size(), 2U);
    ASSERT_EQ(got.invoice.charges.size(), 1U);
    const auto& a = got.invoice.allowances[0];
    EXPECT_EQ(a.amount.minor_units, 500);
    EXPECT_EQ(a.base_amount->minor_units, 5000);
    EXPECT_EQ(to_string(*a.percentage), "10");
    EXPECT_EQ(a.vat.category, "S");
    EXPECT_EQ(to_string(*a.vat.rate), "19");
    EXPECT_EQ(a.reason, "Discount");
    EXPECT_EQ(a.reason_code, "95");
    EXPECT_EQ(got.invoice.allowances[1].vat.category, "Z");  // no indicator: read as an allowance

    const std::string charge_path = "ApplicableHeaderTradeSettlement/SpecifiedTradeAllowanceCharge";
    const auto entries = texts(got.entries);
    ASSERT_EQ(entries.size(), 3U) << ::testing::PrintToString(entries);
    // The index counts within the charges, not within the XML elements: the charge is the second
    // element but is reported as BG-21[0]. Its category is reported before its amount.
    EXPECT_EQ(entries[0], to_string(Entry::make(Kind::missing, charge_path,
                                                "the VAT category code is absent; BR-37 requires it, and the model "
                                                "holds a placeholder")
                                        .with_term("BG-21[0]/BT-102")));
    EXPECT_EQ(entries[1], to_string(Entry::make(Kind::missing, charge_path,
                                                "the charge amount is absent; BR-36 requires it, and the model holds "
                                                "a placeholder")
                                        .with_term("BG-21[0]/BT-99")));
    // The element without an indicator is still kept as an allowance, so this entry is the one
    // sign that its direction was assumed.
    EXPECT_NE(entries[2].find("SpecifiedTradeAllowanceCharge/ChargeIndicator/Indicator — absent, and CII requires it"),
              std::string::npos);
}

TEST(Settlement, LogisticsServiceChargeOnlyUnderTheExtension) {
    const std::string body =
        "<ram:SpecifiedLogisticsServiceCharge><ram:Description>Freight</ram:Description>"
        "<ram:AppliedAmount>12.50</ram:AppliedAmount><ram:AppliedTradeTax><ram:CategoryCode>S</ram:CategoryCode>"
        "<ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:AppliedTradeTax>"
        "</ram:SpecifiedLogisticsServiceCharge>";
    struct Case {
        std::optional<std::string> bt24;
        bool read;
    };
    // The extension is recognised by the word conformant in BT-24, set off by # or by colons. No
    // BT-24, or the plain EN 16931 identifier, means that the core applies and the charge is not
    // read.
    const Case cases[] = {
        {std::nullopt, false},
        {"urn:cen.eu:en16931:2017", false},
        {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", true},
        {"urn:cen.eu:en16931:2017:conformant:x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bt24.value_or("(none)"));
        Invoice invoice{};
        // BT-24 reaches the reader through settle, which copies it from this invoice into the
        // record.
        invoice.specification_id = c.bt24;
        const auto got = settle(with_totals(body), invoice);
        if (c.read) {
            // The logistics charge becomes an ordinary document-level charge, with its description
            // as the reason and 12.50 held as 1250. It has no base amount to carry over, so that
            // field stays unset, and reading it raises no entry.
            ASSERT_EQ(got.invoice.charges.size(), 1U);
            const auto& charge = got.invoice.charges[0];
            EXPECT_EQ(charge.amount.minor_units, 1250);
            EXPECT_EQ(charge.reason, "Freight");
            EXPECT_EQ(charge.vat.category, "S");
            EXPECT_FALSE(charge.base_amount);
            EXPECT_TRUE(got.entries.empty());
        } else {
            // Outside the extension the charge must not be added silently or dropped silently: the
            // list stays empty and one entry names the rule and offers two ways out.
            EXPECT_TRUE(got.invoice.charges.empty());
            EXPECT_EQ(
                texts(got.entries),
                texts_of({Entry::make(Kind::unmapped, "ApplicableHeaderTradeSettlement/SpecifiedLogisticsServiceCharge",
                                      "a logistics service charge, which the core does not count")
                              .with_rule("CII-SR-396")
                              .with_hint("declare the extension in BT-24 (`#conformant#`), or send the charge "
                                         "as a document-level charge (BG-21)")}));
        }
    }
}

TEST(Settlement, PayeePeriodReferencesAndTerms) {
    // Gathers the remaining children of the settlement in one input. Some are deliberately
    // incomplete: the period is empty, the first preceding invoice has a date but no number, and
    // InvoiceIssuerReference has no place in the model.
    const auto got = settle(with_totals(
        "<ram:PayeeTradeParty><ram:ID>i1</ram:ID><ram:GlobalID schemeID=\"0088\">g1</ram:GlobalID>"
        "<ram:Name>Payee</ram:Name><ram:SpecifiedLegalOrganization><ram:ID schemeID=\"0002\">L</ram:ID>"
        "</ram:SpecifiedLegalOrganization></ram:PayeeTradeParty>"
        "<ram:BillingSpecifiedPeriod/>"
        "<ram:InvoiceReferencedDocument><ram:FormattedIssueDateTime><udt:DateTimeString format=\"102\">20240102"
        "</udt:DateTimeString></ram:FormattedIssueDateTime></ram:InvoiceReferencedDocument>"
        "<ram:InvoiceReferencedDocument><ram:IssuerAssignedID>INV-1</ram:IssuerAssignedID>"
        "</ram:InvoiceReferencedDocument>"
        "<ram:SpecifiedTradePaymentTerms><ram:Description> pay\n soon </ram:Description>"
        "<ram:DueDateDateTime><udt:DateTimeString format=\"102\">20240301</udt:DateTimeString></ram:DueDateDateTime>"
        "</ram:SpecifiedTradePaymentTerms>"
        "<ram:ReceivableSpecifiedTradeAccountingAccount><ram:ID>4711</ram:ID>"
        "</ram:ReceivableSpecifiedTradeAccountingAccount>"
        "<ram:InvoiceIssuerReference>x</ram:InvoiceIssuerReference>"));
    const auto& inv = got.invoice;
    ASSERT_TRUE(inv.payee);
    EXPECT_EQ(inv.payee->name, "Payee");
    // The payee has both an ID and a GlobalID; the global one is used together with its scheme,
    // although the plain ID comes first. The unused i1 raises no entry, as the full list at the
    // end shows.
    EXPECT_EQ(inv.payee->identifier->content, "g1");
    EXPECT_EQ(inv.payee->identifier->scheme, "0088");
    EXPECT_EQ(inv.payee->legal_registration->content, "L");
    // An empty period element still creates the period, with both dates unset, so its presence in
    // the XML is not lost.
    ASSERT_TRUE(inv.invoicing_period);
    EXPECT_FALSE(inv.invoicing_period->start);
    EXPECT_FALSE(inv.invoicing_period->end);
    ASSERT_EQ(inv.preceding_invoices.size(), 2U);
    // A reference without a number is kept with an empty placeholder, so its date survives and the
    // second reference keeps its place in the list. The missing entry points to it as BG-3[0].
    EXPECT_EQ(inv.preceding_invoices[0].reference, "");
    EXPECT_EQ(to_string(*inv.preceding_invoices[0].issue_date), "2024-01-02");
    EXPECT_EQ(inv.preceding_invoices[1].reference, "INV-1");
    EXPECT_EQ(inv.payment_terms, " pay\n soon ");  // untrimmed
    EXPECT_EQ(to_string(*inv.due_date), "2024-03-01");
    EXPECT_EQ(inv.accounting_reference, "4711");
    EXPECT_EQ(texts(got.entries),
              texts_of({Entry::make(Kind::missing, "ApplicableHeaderTradeSettlement/InvoiceReferencedDocument",
                                    "the preceding invoice reference is absent; BR-55 requires it, and the model "
                                    "holds a placeholder")
                            .with_term("BG-3[0]/BT-25"),
                        Entry::make(Kind::unmapped, "ApplicableHeaderTradeSettlement/InvoiceIssuerReference",
                                    not_mapped_message)}));
}

TEST(Settlement, LaterPaymentTermsReplaceEvenWithNothing) {
    // The terms are replaced as a block, not merged field by field. The second element is empty,
    // so the description, the due date and the mandate of the first all go, and with the mandate
    // gone nothing is left to create payment instructions from.
    const auto got = settle(
        with_totals("<ram:SpecifiedTradePaymentTerms><ram:Description>a</ram:Description>"
                    "<ram:DueDateDateTime><udt:DateTimeString>20240301</udt:DateTimeString></ram:DueDateDateTime>"
                    "<ram:DirectDebitMandateID>M</ram:DirectDebitMandateID></ram:SpecifiedTradePaymentTerms>"
                    "<ram:SpecifiedTradePaymentTerms/>"));
    EXPECT_FALSE(got.invoice.payment_terms);
    EXPECT_FALSE(got.invoice.due_date);
    EXPECT_FALSE(got.invoice.payment);  // the mandate went with them
}

}  // namespace
}  // namespace belvarn_formats::cii::read
