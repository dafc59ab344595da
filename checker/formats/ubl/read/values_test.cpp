/*
 * Checks how single UBL values are read: dates, amounts, totals, decimals, indicators and
 * identifiers, together with the entries their faults leave behind. Most tests parse a small
 * fragment, call one function with a fresh Reader and compare both the value and the rendered
 * entries, so an unexpected entry fails as surely as a wrong value. The required totals are tested
 * on a whole document instead, because their absence has to be noticed as well. Where a row
 * expects no value, has_value is asserted first, which keeps the later dereference within bounds.
 */
#include "core/text/text.hpp"
#include "formats/ubl/read/read.hpp"
#include "formats/ubl/read/fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using fixture::read_ubl;
using fixture::texts;
using report::Kind;

// The hint expected when a currencyID is no currency code at all. A valid code that merely differs
// from the invoice currency gets no hint.
constexpr std::string_view not_iso = "BR-CL-03: currencyID MUST be coded using ISO code list 4217 alpha-3";

TEST(UblXsDate, KeepsTheDateOfAZonedDate) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> want;
    };
    // The zoned rows sit on both sides of the limit: 14:00 is the last zone accepted, while 14:01,
    // 14:30 and 15:00 fail, as do 60 minutes and a letter among the digits. "2024-02-29T10:00" has
    // the length of a zoned date, but the T is no sign, so nothing is cut and the whole text
    // fails. "2023-02-29Z" loses its Z and then fails because 2023 is not a leap year.
    const Case cases[] = {
        {"2024-02-29", "2024-02-29"},       {" 2024-02-29\n", "2024-02-29"},
        {"2024-02-29Z", "2024-02-29"},      {"2024-02-29+14:00", "2024-02-29"},
        {"2024-02-29-13:59", "2024-02-29"}, {"2024-02-29+00:00", "2024-02-29"},
        {"2024-02-29+14:01", std::nullopt},  // beyond the last zone
        {"2024-02-29+15:00", std::nullopt}, {"2024-02-29+14:30", std::nullopt},
        {"2024-02-29+13:60", std::nullopt}, {"2024-02-29+1a:00", std::nullopt},
        {"2024-02-29z", std::nullopt},      {"2024-02-29T10:00", std::nullopt},
        {"2024-02-30", std::nullopt},       {"2023-02-29Z", std::nullopt},
        {"20240229", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = xs_date(c.text);
        // Stops this test when only one side has a value, so *c.want below is never read from an
        // empty optional.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(to_string(*got), *c.want);
        }
    }
}

// The currency is checked before the number, and a fault in either leaves the amount unread with a
// single entry.
TEST(UblAmount, IsReadOnlyInTheInvoiceCurrency) {
    struct Case {
        std::string_view name;
        std::optional<std::string> bt5;
        std::string_view element;
        std::optional<std::int64_t> want;
        std::vector<Entry> entries;
    };
    // The rows share path and term. The value is whatever was at fault: the currency code when the
    // currency is wrong, the amount text when the number is.
    const auto malformed = [](std::string_view message, std::string_view value) {
        return Entry::make(Kind::malformed, "AllowanceCharge/Amount", message)
            .with_term("BG-20[0]/BT-92")
            .with_value(value);
    };
    // A missing or blank currencyID counts as the invoice currency. Without BT-5 there is nothing
    // to compare with, so a JPY amount is accepted, and -3 becomes -300 because the minor units
    // are hundredths for that currency too. "eur" fails although EUR is the invoice currency,
    // since codes are case-sensitive. "1.000" is refused even though its third decimal is zero. An
    // empty and an absent Amount both give no value and no entry, which leaves it to the caller to
    // require one.
    const Case cases[] = {
        {"same currency", "EUR", R"(<Amount currencyID="EUR">12.5</Amount>)", 1250, {}},
        {"no currencyID", "USD", "<Amount>12.50</Amount>", 1250, {}},
        {"blank currencyID", "USD", R"(<Amount currencyID=" ">1</Amount>)", 100, {}},
        {"no BT-5", std::nullopt, R"(<Amount currencyID="JPY">-3</Amount>)", -300, {}},
        {"trimmed code", "EUR", R"(<Amount currencyID=" EUR ">1</Amount>)", 100, {}},
        {"other currency",
         "USD",
         R"(<Amount currencyID="EUR">12.50</Amount>)",
         std::nullopt,
         {malformed("an amount in EUR, not in the invoice currency (BT-5 = USD); not read", "EUR")}},
        {"lower case",
         "EUR",
         R"(<Amount currencyID="eur">12.50</Amount>)",
         std::nullopt,
         {malformed("eur is not an ISO 4217 currency code; the amount is not read", "eur").with_hint(not_iso)}},
        {"not a code even without BT-5",
         std::nullopt,
         R"(<Amount currencyID="EURO">1</Amount>)",
         std::nullopt,
         {malformed("EURO is not an ISO 4217 currency code; the amount is not read", "EURO").with_hint(not_iso)}},
        {"the currency is judged before the number",
         "USD",
         R"(<Amount currencyID="EUR">x</Amount>)",
         std::nullopt,
         {malformed("an amount in EUR, not in the invoice currency (BT-5 = USD); not read", "EUR")}},
        {"three decimals",
         "EUR",
         R"(<Amount currencyID="EUR"> 1.000 </Amount>)",
         std::nullopt,
         {malformed("amount \"1.000\" has more than 2 decimals (EN 16931-1 §6.5.2)", "1.000")}},
        {"not a number",
         "EUR",
         "<Amount>1,5</Amount>",
         std::nullopt,
         {malformed("amount \"1,5\" is not a plain decimal number", "1,5")}},
        {"empty", "EUR", "<Amount> </Amount>", std::nullopt, {}},
        {"absent", "EUR", "<BaseAmount>1</BaseAmount>", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = "<AllowanceCharge>" + std::string(c.element) + "</AllowanceCharge>";
        const fixture::Parsed doc(source);
        Reader reader;
        // Set by hand because no document header is read here; unset stands for an invoice without
        // BT-5.
        reader.record.invoice_currency = c.bt5;
        const auto got = record::amount(reader.record, doc.root(), "Amount", Term{.group = "BG-20[0]", .id = "BT-92"});
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->minor_units, *c.want);
        }
        EXPECT_EQ(texts(reader.record.entries), texts(c.entries));
    }
}

// Amount is the root here, so leaf_path has no parent to put before it and gives "Amount" alone.
// Lower-case usd is no valid code, so the check fails even though no invoice currency is set. The
// empty group leaves the term as "BT-5", without a slash in front.
TEST(UblInDocumentCurrency, NamesTheElementAloneWithoutAParentElement) {
    const fixture::Parsed doc(R"(<Amount currencyID="usd">1</Amount>)");
    Reader reader;
    EXPECT_FALSE(record::in_document_currency(reader.record, doc.root(), record::leaf_path(doc.root()),
                                              Term{.group = "", .id = "BT-5"}));
    ASSERT_EQ(reader.record.entries.size(), 1u);
    EXPECT_EQ(reader.record.entries[0].path, "Amount");
    EXPECT_EQ(reader.record.entries[0].term, "BT-5");
}

// Totals follow the same currency rule as other amounts, but a bad number gets the totals' own
// message, and the term is found from the element name.
TEST(UblOptAmt, NamesItsTotalAndRefusesMoreThanTwoDecimals) {
    struct Case {
        std::string_view element;
        std::optional<std::int64_t> want;
        std::vector<Entry> entries;
    };
    // 10 becomes 1000 hundredths. An empty total is silent, 1.005 has one decimal too many, and a
    // GBP total is refused against the EUR set below, with the currency code as the value of the
    // entry.
    const Case cases[] = {
        {R"(<PrepaidAmount currencyID="EUR">10</PrepaidAmount>)", 1000, {}},
        {"<PrepaidAmount/>", std::nullopt, {}},
        {"<PrepaidAmount>1.005</PrepaidAmount>",
         std::nullopt,
         {Entry::make(Kind::malformed, "LegalMonetaryTotal/PrepaidAmount",
                      "not an amount the model can hold (at most two decimals)")
              .with_term("BG-22/BT-113")
              .with_value("1.005")}},
        {R"(<PayableRoundingAmount currencyID="GBP">0.01</PayableRoundingAmount>)",
         std::nullopt,
         {Entry::make(Kind::malformed, "LegalMonetaryTotal/PayableRoundingAmount",
                      "an amount in GBP, not in the invoice currency (BT-5 = EUR); not read")
              .with_term("BG-22/BT-114")
              .with_value("GBP")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const fixture::Parsed doc("<LegalMonetaryTotal>" + std::string(c.element) + "</LegalMonetaryTotal>");
        // The fragment holds one child, and total_amount wants that child and not its parent. A
        // row with an empty element string would make this dereference invalid.
        const xml::Node total = *xml::kids(doc.root()).begin();
        Reader reader;
        reader.record.invoice_currency = "EUR";
        const auto got = reader.total_amount(total);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->minor_units, *c.want);
        }
        EXPECT_EQ(texts(reader.record.entries), texts(c.entries));
    }
}

// The last row pins the fallback: a name that is not in the table gets the term of the amount due,
// the same as PayableAmount.
TEST(UblTotalTerm, MapsEachTotalAndDefaultsToTheAmountDue) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"LineExtensionAmount", "BG-22/BT-106"},
        {"AllowanceTotalAmount", "BG-22/BT-107"},
        {"ChargeTotalAmount", "BG-22/BT-108"},
        {"TaxExclusiveAmount", "BG-22/BT-109"},
        {"TaxInclusiveAmount", "BG-22/BT-112"},
        {"PrepaidAmount", "BG-22/BT-113"},
        {"PayableRoundingAmount", "BG-22/BT-114"},
        {"PayableAmount", "BG-22/BT-115"},
        {"Anything", "BG-22/BT-115"},
    };
    for (const auto& [name, want] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(xml::to_string(total_term(name)), want);
    }
}

// A required amount differs from an optional one in that empty and absent text are reported as
// missing.
TEST(UblRequiredAmount, IsZeroAndMissingWhenAbsentOrEmpty) {
    struct Case {
        std::string_view element;
        std::int64_t want;
        std::vector<Entry> entries;
    };
    // The path names the parent, as there is no amount to point at. The rule BR-36 is not passed
    // in by the test; it has to be found from BG-21 and BT-99, with the index left out of account.
    const Entry missing = Entry::make(Kind::missing, "Invoice/AllowanceCharge",
                                      "the charge amount is absent; BR-36 requires it, and the model holds a "
                                      "placeholder")
                              .with_term("BG-21[0]/BT-99");
    // 7.255 is present but unreadable, so it gives one malformed entry and no missing one on top
    // of it.
    const Case cases[] = {
        {"<Amount>7.25</Amount>", 725, {}},
        {"<Amount> </Amount>", 0, {missing}},
        {"<BaseAmount>1</BaseAmount>", 0, {missing}},
        {"<Amount>7.255</Amount>",
         0,
         {Entry::make(Kind::malformed, "AllowanceCharge/Amount",
                      "amount \"7.255\" has more than 2 decimals (EN 16931-1 §6.5.2)")
              .with_term("BG-21[0]/BT-99")
              .with_value("7.255")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // The outer Invoice element is there so that the path of the parent has two steps, as in a
        // real document.
        const fixture::Parsed doc("<Invoice><AllowanceCharge>" + std::string(c.element) +
                                  "</AllowanceCharge></Invoice>");
        Reader reader;
        const auto got = record::required_amount(reader.record, xml::kid(doc.root(), "AllowanceCharge"), "Amount",
                                                 Term{.group = "BG-21[0]", .id = "BT-99"}, "the charge amount");
        // value_or makes an empty result and a zero look alike, as they do for callers that store
        // a placeholder. The entries checked next tell the cases apart.
        EXPECT_EQ(got.value_or(InvoiceAmount{}).minor_units, c.want);
        EXPECT_EQ(texts(reader.record.entries), texts(c.entries));
    }
}

// Covers the four totals an invoice must have, first with faults inside the element and then with
// the element absent.
TEST(UblRequiredTotals, ReadsTheFourOrReportsThemMissing) {
    const auto missing = [](std::string_view path, std::string_view term, std::string_view what,
                            std::string_view rule) {
        return Entry::make(Kind::missing, path,
                           std::string(what) + " is absent; " + std::string(rule) +
                               " requires it, and the model holds a placeholder")
            .with_term(term);
    };
    {
        SCOPED_TRACE("with the element");
        // The four required totals meet four cases: 100.00 is read, USD is the wrong currency,
        // 119.001 has too many decimals, and PayableAmount is empty. The prepaid amount is
        // optional and comes after them, and Extra has no place in the model.
        const auto r = read_ubl(R"(<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
            <cac:LegalMonetaryTotal>
              <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
              <cbc:TaxExclusiveAmount currencyID="USD">100.00</cbc:TaxExclusiveAmount>
              <cbc:TaxInclusiveAmount currencyID="EUR">119.001</cbc:TaxInclusiveAmount>
              <cbc:PayableAmount currencyID="EUR"></cbc:PayableAmount>
              <cbc:PrepaidAmount currencyID="EUR">19</cbc:PrepaidAmount>
              <cbc:Extra/>
            </cac:LegalMonetaryTotal>)");
        EXPECT_EQ(r.invoice.totals.line_total.minor_units, 10000);
        // The three totals that could not be read hold zero, which looks like a real amount; the
        // entries alone show that it is a placeholder.
        EXPECT_EQ(r.invoice.totals.taxable_total.minor_units, 0);
        EXPECT_EQ(r.invoice.totals.gross_total.minor_units, 0);
        EXPECT_EQ(r.invoice.totals.due.minor_units, 0);
        EXPECT_EQ(r.invoice.totals.paid, InvoiceAmount{1900});
        // The two unreadable totals are reported as malformed and not also as missing. The empty
        // one counts as absent, and the unmapped element comes at the end.
        const std::vector<Entry> want{
            Entry::make(Kind::malformed, "LegalMonetaryTotal/TaxExclusiveAmount",
                        "an amount in USD, not in the invoice currency (BT-5 = EUR); not read")
                .with_term("BG-22/BT-109")
                .with_value("USD"),
            Entry::make(Kind::malformed, "LegalMonetaryTotal/TaxInclusiveAmount",
                        "not an amount the model can hold (at most two decimals)")
                .with_term("BG-22/BT-112")
                .with_value("119.001"),
            missing("Invoice/LegalMonetaryTotal", "BG-22/BT-115", "the amount due for payment", "BR-15"),
            Entry::make(Kind::unmapped, "LegalMonetaryTotal/Extra",
                        "not mapped: outside the EN 16931 subset, or an extension the declared profile does not "
                        "define"),
        };
        EXPECT_EQ(texts(r.entries), texts(want));
    }
    {
        SCOPED_TRACE("without the element, in a credit note");
        // The missing paths begin with the root's own name, CreditNote, and still name
        // LegalMonetaryTotal although the document has none. The absent element yields one entry
        // for each of the four totals and not a single entry for the whole.
        const auto r = read_ubl("<cbc:ID>1</cbc:ID>", "CreditNote");
        const std::vector<Entry> want{
            missing("CreditNote/LegalMonetaryTotal", "BG-22/BT-106", "the sum of invoice line net amounts", "BR-12"),
            missing("CreditNote/LegalMonetaryTotal", "BG-22/BT-109", "the invoice total amount without VAT", "BR-13"),
            missing("CreditNote/LegalMonetaryTotal", "BG-22/BT-112", "the invoice total amount with VAT", "BR-14"),
            missing("CreditNote/LegalMonetaryTotal", "BG-22/BT-115", "the amount due for payment", "BR-15"),
        };
        EXPECT_EQ(texts(r.entries), texts(want));
    }
}

TEST(UblDecimal, ReadsAnXsDecimalOrNamesTheFault) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> want;
        std::optional<std::string_view> message;
    };
    // Blanks around the number are dropped, but the trailing zero of 19.50 is kept. "-.5" is valid
    // and is printed with its leading zero. An empty text is silent. The exponent and the comma
    // are errors of form, while the number of thirty digits is well formed but too large, so it
    // gets a message of its own.
    const Case cases[] = {
        {" 19.50 ", "19.50", std::nullopt},
        {"-.5", "-0.5", std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, "not an xs:decimal"},
        {"19,5", std::nullopt, "not an xs:decimal"},
        {"123456789012345678901234567890", std::nullopt, "outside the range a decimal holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const fixture::Parsed doc("<ClassifiedTaxCategory><Percent>" + std::string(c.text) +
                                  "</Percent></ClassifiedTaxCategory>");
        Reader reader;
        const auto got =
            record::decimal(reader.record, doc.root(), "Percent", Term{.group = "BG-25[2]", .id = "BT-152"});
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(to_string(*got), *c.want);
        }
        std::vector<Entry> want;
        if (c.message) {
            // The value in the entry is trimmed, so the expected one must be too.
            want.push_back(Entry::make(Kind::malformed, "ClassifiedTaxCategory/Percent", *c.message)
                               .with_term("BG-25[2]/BT-152")
                               .with_value(belvarn::text::trim(c.text)));
        }
        EXPECT_EQ(texts(reader.record.entries), texts(want));
    }
}

TEST(UblDate, ReadsAnXsDateOrRecordsItWithoutTerm) {
    // StartDate has a zone and must stay 2024-01-01: moved to UTC, the start of that day would
    // fall on 2023-12-31. EndDate is a day that does not exist. Other is present but empty.
    const fixture::Parsed doc(
        "<InvoicePeriod><StartDate>2024-01-01+01:00</StartDate>"
        "<EndDate>2024-02-30</EndDate><Other/></InvoicePeriod>");
    const xml::Node period = doc.root();
    Reader reader;
    const auto start = reader.date(period, "StartDate");
    ASSERT_TRUE(start);
    EXPECT_EQ(to_string(*start), "2024-01-01");
    EXPECT_FALSE(reader.date(period, "EndDate"));
    EXPECT_FALSE(reader.date(period, "Other"));
    EXPECT_FALSE(reader.date(period, "Absent"));
    // One entry for three failed reads: an empty and an absent date are not faults at this level.
    // The entry has no term, because date() is not given one.
    const std::vector<Entry> want{
        Entry::make(Kind::malformed, "InvoicePeriod/EndDate", "not an xs:date").with_value("2024-02-30")};
    EXPECT_EQ(texts(reader.record.entries), texts(want));
}

// A result of false does not prove that false was written, since unreadable and absent indicators
// give it too. The entry makes the difference.
TEST(UblChargeIndicator, AcceptsTheFourBooleanSpellingsOnly) {
    constexpr std::string_view hint = "the value must be `true` or `false`";
    constexpr std::string_view literal = "PEPPOL-EN16931-R043";
    // The digits are understood, but they still leave an entry, because the literal rule wants the
    // words.
    const auto digit = [](std::string_view text) {
        return record::testing::digit_entry("Price/AllowanceCharge/ChargeIndicator", text);
    };
    struct Case {
        std::string_view element;
        bool want;
        std::optional<Entry> entry;
    };
    // " 1 " is trimmed and read as true, whereas TRUE is refused because the spelling is
    // case-sensitive. The last two rows share a message and differ in the rule: it is attached to
    // the empty element and not to the absent one.
    const Case cases[] = {
        {"<ChargeIndicator>true</ChargeIndicator>", true, std::nullopt},
        {"<ChargeIndicator> 1 </ChargeIndicator>", true, digit("1")},
        {"<ChargeIndicator>false</ChargeIndicator>", false, std::nullopt},
        {"<ChargeIndicator>0</ChargeIndicator>", false, digit("0")},
        {"<ChargeIndicator>TRUE</ChargeIndicator>", false,
         Entry::make(Kind::malformed, "Price/AllowanceCharge/ChargeIndicator", "not an xs:boolean")
             .with_value("TRUE")
             .with_hint(hint)
             .with_rule(literal)},
        {"<ChargeIndicator>yes</ChargeIndicator>", false,
         Entry::make(Kind::malformed, "Price/AllowanceCharge/ChargeIndicator", "not an xs:boolean")
             .with_value("yes")
             .with_hint(hint)
             .with_rule(literal)},
        // written empty: the literal rule sees it, unlike an absent one
        {"<ChargeIndicator/>", false,
         Entry::make(Kind::malformed, "Price/AllowanceCharge/ChargeIndicator", "absent, and UBL requires it")
             .with_hint(hint)
             .with_rule(literal)},
        {"", false,
         Entry::make(Kind::malformed, "Price/AllowanceCharge/ChargeIndicator", "absent, and UBL requires it")
             .with_hint(hint)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const fixture::Parsed doc("<AllowanceCharge>" + std::string(c.element) + "</AllowanceCharge>");
        Reader reader;
        EXPECT_EQ(reader.charge_indicator(doc.root(), "Price/AllowanceCharge"), c.want);
        std::vector<Entry> want;
        if (c.entry) want.push_back(*c.entry);
        EXPECT_EQ(texts(reader.record.entries), texts(want));
    }
}

TEST(UblIdentifier, KeepsTheSchemeAsWritten) {
    struct Case {
        std::string_view element;
        belvarn::identifier::Identifier want;
    };
    // The content loses its blanks, but the scheme keeps them, so " 0088 " is not equal to "0088".
    // An empty schemeID gives an empty scheme and a missing one gives none, and schemeVersionID
    // does not stand in for it. An empty ID gives empty content, with no failure.
    const Case cases[] = {
        {R"(<ID schemeID=" 0088 "> 4000001123452 </ID>)", {.content = "4000001123452", .scheme = " 0088 "}},
        {R"(<ID schemeID="">x</ID>)", {.content = "x", .scheme = ""}},
        {R"(<ID schemeVersionID="2">x</ID>)", {.content = "x"}},
        {"<ID/>", {.content = ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const fixture::Parsed doc(c.element);
        EXPECT_EQ(identifier(doc.root()), c.want);
    }
}

// missing_at decides from the term whether an absence is worth an entry, so callers may report one
// without knowing the requirement themselves.
TEST(UblMissingAt, RecordsNothingWithoutARequirement) {
    Reader reader;
    // a sub line's price is not required by the UBL schema
    reader.record.missing_at("Invoice/InvoiceLine/SubInvoiceLine",
                             Term{.group = "BG-25[0]/BG-DEX-01[0]", .id = "BT-146"}, "the item net price");
    EXPECT_TRUE(reader.record.entries.empty());
    // A term without a known rule is still recorded, with "the model requires it" in place of a
    // rule name. So silence is reserved for terms known to be optional in their group, such as the
    // sub line's price above.
    reader.record.missing_at("Invoice/X", Term{.group = "", .id = "BT-999"}, "something");
    const std::vector<Entry> want{
        Entry::make(Kind::missing, "Invoice/X",
                    "something is absent; the model requires it, and the model holds a placeholder")
            .with_term("BT-999")};
    EXPECT_EQ(texts(reader.record.entries), texts(want));
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
