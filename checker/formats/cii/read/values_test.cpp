/*
 * Feeds small inline XML fragments to the reader and the record functions beneath it, then
 * compares both the value returned and the entries left behind. Most tests build a `Fixture`, pick
 * a node with `at`, set the record's currency or specification where it matters, and call one read
 * function. Entries pile up in the reader's record across calls, so a test either uses a fresh
 * reader, clears the list or expects the combined list in call order. The last test leaves the
 * reader aside and checks the VAT point date code mapping in both directions.
 */
#include "formats/cii/read/read.hpp"
#include "formats/cii/read/testing.hpp"
#include "formats/cii/vat_point_date.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

using report::Entry;
using report::Kind;
using testing::Fixture;
using testing::texts;

// Lets expected entries be written as a braced list inside the case tables; `texts` itself is
// given a vector.
std::vector<std::string> texts_of(std::initializer_list<Entry> entries) { return texts(std::vector<Entry>(entries)); }

// Expected only where the currency code itself is malformed, as with `eur`. A valid code that
// differs from the invoice currency carries no hint.
constexpr std::string_view currency_hint = "BR-CL-03: currencyID MUST be coded using ISO code list 4217 alpha-3";

TEST(ReaderAmount, ReadsOrReportsCurrencyFirst) {
    // The two halves are joined in an entry as BG-25[0]/BT-131.
    const Term term{"BG-25[0]", "BT-131"};
    struct Case {
        std::string_view name;
        std::string_view xml;  // a Sum element holding the amount
        // Unset means the invoice currency is not known yet, so there is nothing to compare a
        // currencyID with and USD is accepted.
        std::optional<std::string> invoice_currency;
        // In minor units, so 12.5 is expected as 1250; unset means that no amount is returned.
        std::optional<std::int64_t> want;
        std::vector<std::string> entries;
    };
    // Entry paths start at the fixture's root element and carry no namespace prefix.
    const std::string path = "Sum/LineTotalAmount";
    // Whitespace around the number and the currencyID is ignored, and a blank currencyID counts as
    // none. The decimals are counted as written: 1.000 is refused although it equals 1.00. The
    // last case fixes the order of the checks: `abc` in USD yields the currency entry alone, so
    // the number is not judged once the currency has failed.
    const Case cases[] = {
        {"plain", "<Sum><LineTotalAmount> 12.5 </LineTotalAmount></Sum>", "EUR", 1250, {}},
        {"absent", "<Sum/>", "EUR", std::nullopt, {}},
        {"blank", "<Sum><LineTotalAmount>  </LineTotalAmount></Sum>", "EUR", std::nullopt, {}},
        {"without currencyID", "<Sum><LineTotalAmount>-3</LineTotalAmount></Sum>", "EUR", -300, {}},
        {"blank currencyID", R"(<Sum><LineTotalAmount currencyID=" ">1</LineTotalAmount></Sum>)", "EUR", 100, {}},
        {"the invoice currency",
         R"(<Sum><LineTotalAmount currencyID=" EUR ">1</LineTotalAmount></Sum>)",
         "EUR",
         100,
         {}},
        {"no invoice currency yet",
         R"(<Sum><LineTotalAmount currencyID="USD">1</LineTotalAmount></Sum>)",
         std::nullopt,
         100,
         {}},
        {"three decimals", "<Sum><LineTotalAmount>1.000</LineTotalAmount></Sum>", "EUR", std::nullopt,
         texts_of({Entry::make(Kind::malformed, path, "amount \"1.000\" has more than 2 decimals (EN 16931-1 §6.5.2)")
                       .with_term("BG-25[0]/BT-131")
                       .with_value("1.000")})},
        {"lower-case euro", R"(<Sum><LineTotalAmount currencyID="eur">1</LineTotalAmount></Sum>)", "EUR", std::nullopt,
         texts_of({Entry::make(Kind::malformed, path, "eur is not an ISO 4217 currency code; the amount is not read")
                       .with_term("BG-25[0]/BT-131")
                       .with_value("eur")
                       .with_hint(currency_hint)})},
        {"another currency", R"(<Sum><LineTotalAmount currencyID="USD">1</LineTotalAmount></Sum>)", "EUR", std::nullopt,
         texts_of(
             {Entry::make(Kind::malformed, path, "an amount in USD, not in the invoice currency (BT-5 = EUR); not read")
                  .with_term("BG-25[0]/BT-131")
                  .with_value("USD")})},
        {"bad number in another currency: one entry",
         R"(<Sum><LineTotalAmount currencyID="USD">abc</LineTotalAmount></Sum>)", "EUR", std::nullopt,
         texts_of(
             {Entry::make(Kind::malformed, path, "an amount in USD, not in the invoice currency (BT-5 = EUR); not read")
                  .with_term("BG-25[0]/BT-131")
                  .with_value("USD")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture and the reader are made anew for each case, so entries of one case cannot
        // show up in the next.
        const Fixture f(c.xml);
        Reader r;
        // Must be set before the read, which compares the currencyID with it.
        r.record.invoice_currency = c.invoice_currency;
        const auto got = r.amount(f.at(), "LineTotalAmount", term);
        // A mismatch ends the whole test, not just this case, so later cases are then not run.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->minor_units, *c.want);
        }
        // Checked on success too: a value that is read must not leave an entry here.
        EXPECT_EQ(texts(r.record.entries), c.entries);
    }
}

// An absent element has no path of its own, so the entry names the parent, Doc/Line/Sum, and the
// term says what was expected there.
TEST(ReaderAmount, RequiredAmountReportsTheParentWhenAbsent) {
    const Fixture f("<Doc><Line><Sum><Other>1</Other></Sum></Line></Doc>");
    Reader r;
    // This is the plain EN 16931 identifier, under which the entry quotes BR-41 as the reason.
    r.record.specification_id = "urn:cen.eu:en16931:2017";
    EXPECT_FALSE(record::required_amount(r.record, f.at({"Line", "Sum"}), "ActualAmount",
                                         {"BG-25[0]/BG-27[1]", "BT-136"}, "the line allowance amount"));
    EXPECT_EQ(texts(r.record.entries),
              texts_of({Entry::make(Kind::missing, "Doc/Line/Sum",
                                    "the line allowance amount is absent; BR-41 requires it, and the model holds a "
                                    "placeholder")
                            .with_term("BG-25[0]/BG-27[1]/BT-136")}));

    const Fixture present("<Sum><ActualAmount>2.00</ActualAmount></Sum>");
    Reader q;
    // The label `x` would only appear in an entry for an absent amount. Here 2.00 is present and
    // gives 200 minor units; a second reader keeps the entry of the first half out of the check
    // below.
    EXPECT_EQ(record::required_amount(q.record, present.at(), "ActualAmount", {"", "BT-136"}, "x")->minor_units, 200);
    EXPECT_TRUE(q.record.entries.empty());
}

// One call reports four totals in a fixed order, all at the path passed in, because the group that
// would hold them is itself absent.
TEST(ReaderAmount, MissingTotalsNamesTheFourRequiredTotals) {
    Reader r;
    record::missing_totals(r.record, "CrossIndustryInvoice/SupplyChainTradeTransaction");
    std::vector<std::string> terms;
    for (const auto& e : r.record.entries) {
        EXPECT_EQ(e.kind, Kind::missing);
        EXPECT_EQ(e.path, "CrossIndustryInvoice/SupplyChainTradeTransaction");
        // An entry without a term becomes an empty string, which then shows up as a mismatch in
        // the comparison below.
        terms.push_back(e.term.value_or(""));
    }
    EXPECT_EQ(terms, (std::vector<std::string>{"BG-22/BT-106", "BG-22/BT-109", "BG-22/BT-112", "BG-22/BT-115"}));
    // Guards the index 3 used next; with fewer entries the test stops here.
    ASSERT_EQ(r.record.entries.size(), 4u);
    EXPECT_EQ(r.record.entries[3].message,
              "the amount due for payment is absent; BR-15 requires it, and the model holds a placeholder");
}

// Decimals are not held to two places as amounts are. Three reads are made but one entry is
// expected: a good value and an absent element are both silent, and only the comma in 1,5 is
// reported.
TEST(ReaderDecimal, ReadsXsDecimalOrReports) {
    const Fixture f(
        "<Price><BasisQuantity> 1.5 </BasisQuantity><Bad>1,5</Bad><ChargeAmount "
        "currencyID=\"USD\">9.12345</ChargeAmount></Price>");
    Reader r;
    r.record.invoice_currency = "EUR";
    const Term term{"BG-25[2]", "BT-149"};
    // `value` throws when nothing was read, which fails the test instead of comparing rubbish.
    EXPECT_EQ(to_string(record::decimal(r.record, f.at(), "BasisQuantity", term).value()), "1.5");
    EXPECT_FALSE(record::decimal(r.record, f.at(), "Missing", term));
    EXPECT_FALSE(record::decimal(r.record, f.at(), "Bad", term));
    EXPECT_EQ(texts(r.record.entries), texts_of({Entry::make(Kind::malformed, "Price/Bad", "not an xs:decimal")
                                                     .with_term("BG-25[2]/BT-149")
                                                     .with_value("1,5")}));

    // unit prices keep their scale but pass the currency check first
    r.record.entries.clear();
    // The same element is read twice with only the invoice currency changed. Under USD all five
    // decimals of 9.12345 survive; under EUR the price is refused with one entry.
    r.record.invoice_currency = "USD";
    EXPECT_EQ(to_string(record::unit_price(r.record, f.at(), "ChargeAmount", {"", "BT-146"}).value()), "9.12345");
    r.record.invoice_currency = "EUR";
    EXPECT_FALSE(record::unit_price(r.record, f.at(), "ChargeAmount", {"", "BT-146"}));
    ASSERT_EQ(r.record.entries.size(), 1u);
    EXPECT_EQ(r.record.entries[0].path, "Price/ChargeAmount");
}

TEST(ReaderDate, ReadsFormat102OrNamesTheFault) {
    struct Case {
        std::string_view xml;  // an Event element
        // The name also decides which date element is expected: DateString under TaxPointDate,
        // DateTimeString under the others.
        std::string_view name;
        std::optional<std::string_view> want;  // YYYY-MM-DD
        std::vector<std::string> entries;
    };
    // An absent holder, or one with no date element, is silent, while an empty DateTimeString is
    // malformed. A wrong element name is reported but does not stop the read: TaxPointDate with a
    // DateTimeString still gives 2024-01-31. In the last case both go wrong, the name and the
    // seven-digit value 2024013, so a schema entry and then a malformed one are expected.
    const Case cases[] = {
        {R"(<Event><When><udt:DateTimeString format="102">20240131</udt:DateTimeString></When></Event>)",
         "When",
         "2024-01-31",
         {}},
        {"<Event><When><DateTimeString> 20240131 </DateTimeString></When></Event>", "When", "2024-01-31", {}},
        {"<Event><When/></Event>", "When", std::nullopt, {}},
        {"<Event/>", "When", std::nullopt, {}},
        {"<Event><When><DateTimeString>2024-01-31</DateTimeString></When></Event>", "When", std::nullopt,
         texts_of(
             {Entry::make(Kind::malformed, "Event/When/DateTimeString", "not CCYYMMDD").with_value("2024-01-31")})},
        {"<Event><When><DateTimeString/></When></Event>", "When", std::nullopt,
         texts_of({Entry::make(Kind::malformed, "Event/When/DateTimeString", "not CCYYMMDD").with_value("")})},
        {"<Event><When><DateTimeString>20240230</DateTimeString></When></Event>", "When", std::nullopt,
         texts_of({Entry::make(Kind::malformed, "Event/When/DateTimeString", "date 2024-02-30 does not exist")
                       .with_value("20240230")})},
        {R"(<Event><When><DateTimeString format="103">31012024</DateTimeString></When></Event>)", "When", std::nullopt,
         texts_of({Entry::make(Kind::malformed, "Event/When/DateTimeString",
                               "format \"103\"; only 102 (CCYYMMDD) is permitted")
                       .with_value("31012024")})},
        {"<Tax><TaxPointDate><DateString>20240131</DateString></TaxPointDate></Tax>", "TaxPointDate", "2024-01-31", {}},
        {"<Tax><TaxPointDate><DateTimeString>20240131</DateTimeString></TaxPointDate></Tax>", "TaxPointDate",
         "2024-01-31",
         texts_of({Entry::make(Kind::schema, "Tax/TaxPointDate/DateTimeString",
                               "the D16B schema has a DateString here; this spelling is read and reported")
                       .with_value("20240131")})},
        {"<Doc><IssueDateTime><DateString>2024013</DateString></IssueDateTime></Doc>", "IssueDateTime", std::nullopt,
         texts_of(
             {Entry::make(Kind::schema, "Doc/IssueDateTime/DateString",
                          "the D16B schema has a DateTimeString here; this spelling is read and reported")
                  .with_value("2024013"),
              Entry::make(Kind::malformed, "Doc/IssueDateTime/DateString", "not CCYYMMDD").with_value("2024013")})},
    };
    for (const auto& c : cases) {
        // The table has no name column, so the fragment itself labels a failure.
        SCOPED_TRACE(c.xml);
        const Fixture f(c.xml);
        Reader r;
        const auto got = r.date(f.at(), c.name);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(to_string(*got), *c.want);
        }
        EXPECT_EQ(texts(r.record.entries), c.entries);
    }
}

TEST(ReaderIsCharge, ReadsTheIndicatorExactly) {
    constexpr std::string_view hint = "the value must be `true` or `false`";
    // The part before ChargeIndicator is what the test passes to `is_charge`; the fixture's root
    // is called AC and does not appear in the entries.
    const std::string path = "Line/AllowanceCharge/ChargeIndicator/Indicator";
    // The digits 1 and 0 are understood as true and false but still leave an entry; this builds
    // the expected one for either digit.
    const auto digit = [&](std::string_view text) { return texts_of({record::testing::digit_entry(path, text)}); };
    struct Case {
        std::string_view xml;  // an AllowanceCharge element
        bool want;
        std::vector<std::string> entries;
    };
    // Anything unreadable gives false, that is an allowance, together with an entry. TRUE fails
    // because case matters. An empty Indicator is `not an xs:boolean`, whereas a missing one, with
    // or without its ChargeIndicator parent, is `absent`.
    const Case cases[] = {
        {"<AC><ChargeIndicator><udt:Indicator>true</udt:Indicator></ChargeIndicator></AC>", true, {}},
        {"<AC><ChargeIndicator><Indicator> 1 </Indicator></ChargeIndicator></AC>", true, digit("1")},
        {"<AC><ChargeIndicator><Indicator>false</Indicator></ChargeIndicator></AC>", false, {}},
        {"<AC><ChargeIndicator><Indicator>0</Indicator></ChargeIndicator></AC>", false, digit("0")},
        {"<AC><ChargeIndicator><Indicator>TRUE</Indicator></ChargeIndicator></AC>", false,
         texts_of({Entry::make(Kind::malformed, path, "not an xs:boolean")
                       .with_value("TRUE")
                       .with_hint(hint)
                       .with_rule("PEPPOL-EN16931-R043")})},
        {"<AC><ChargeIndicator><Indicator/></ChargeIndicator></AC>", false,
         texts_of({Entry::make(Kind::malformed, path, "not an xs:boolean")
                       .with_value("")
                       .with_hint(hint)
                       .with_rule("PEPPOL-EN16931-R043")})},
        {"<AC><ChargeIndicator/></AC>", false,
         texts_of({Entry::make(Kind::malformed, path, "absent, and CII requires it").with_hint(hint)})},
        {"<AC/>", false, texts_of({Entry::make(Kind::malformed, path, "absent, and CII requires it").with_hint(hint)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const Fixture f(c.xml);
        Reader r;
        EXPECT_EQ(r.is_charge(f.at(), "Line/AllowanceCharge"), c.want);
        EXPECT_EQ(texts(r.record.entries), c.entries);
    }
}

// One reader makes three reads: a complete tax, one that is wrong in three ways, and one that is
// not there. The entries of the last two are expected together.
TEST(ReaderTradeTax, ReadsCategoryAndRateAndReportsWhatIsMissing) {
    const Fixture f(
        "<Settlement>"
        "<Tax><TypeCode>vat</TypeCode><CategoryCode> S </CategoryCode>"
        "<RateApplicablePercent>19.00</RateApplicablePercent></Tax>"
        "<Other><TypeCode>GST</TypeCode><RateApplicablePercent>x</RateApplicablePercent></Other>"
        "</Settlement>");
    const Term code{"BG-25[1]", "BT-151"};
    const Term rate{"BG-25[1]", "BT-152"};
    Reader r;  // no BT-24: the whole core applies

    // Shows the tolerated variations: `vat` in lower case passes as VAT, the spaces around S are
    // trimmed, and the rate keeps its scale as 19.00.
    const auto vat = r.required_trade_tax(f.at(), "Tax", code, rate);
    EXPECT_EQ(vat.category, "S");
    ASSERT_TRUE(vat.rate);
    EXPECT_EQ(to_string(vat.rate->value), "19.00");
    // Has to come before the next read, since later entries go into the same list.
    EXPECT_TRUE(r.record.entries.empty());

    // Type code, category and rate are each at fault, and one fault does not stop the next from
    // being looked at.
    const auto other = r.required_trade_tax(f.at(), "Other", code, rate);
    EXPECT_EQ(other.category, "");
    EXPECT_FALSE(other.rate);
    const auto absent = r.required_trade_tax(f.at(), "Absent", code, rate);
    EXPECT_EQ(absent.category, "");
    // The order follows the calls: type code, then category, then rate for Other, and last the
    // absent tax. Both missing entries have the same term and message but not the same path:
    // Settlement/Other when the tax lacks its code, Settlement when there is no tax at all.
    EXPECT_EQ(
        texts(r.record.entries),
        texts_of({
            Entry::make(Kind::unmapped, "Other/TypeCode",
                        "a tax whose type code is not VAT; EN 16931 carries VAT only, and the category is read "
                        "as a VAT category")
                .with_term("BG-25[1]/BT-151")
                .with_value("GST"),
            Entry::make(Kind::missing, "Settlement/Other",
                        "the VAT category code is absent; BR-CO-04 requires it, and the model holds a placeholder")
                .with_term("BG-25[1]/BT-151"),
            Entry::make(Kind::malformed, "Other/RateApplicablePercent", "not an xs:decimal")
                .with_term("BG-25[1]/BT-152")
                .with_value("x"),
            Entry::make(Kind::missing, "Settlement",
                        "the VAT category code is absent; BR-CO-04 requires it, and the model holds a placeholder")
                .with_term("BG-25[1]/BT-151"),
        }));
}

TEST(ReaderMissingAt, WordsTheReasonOrStaysSilent) {
    Reader r;
    r.record.specification_id = "urn:cen.eu:en16931:2017";
    // Three outcomes of one function: a known term is explained with its rule BR-22, an unknown
    // term falls back to `the model requires it`, and the sub line term below leaves no entry.
    r.record.missing_at("P", {"BG-25[0]", "BT-129"}, "the invoiced quantity");
    r.record.missing_at("Q", {"", "BT-999"}, "something new");
    r.record.missing_at("R", {"BG-DEX-01[0]", "BT-129"}, "a sub line quantity");  // only UBL has sub lines
    // Two entries for three calls; the path R must not appear.
    EXPECT_EQ(texts(r.record.entries),
              texts_of({
                  Entry::make(Kind::missing, "P",
                              "the invoiced quantity is absent; BR-22 requires it, and the model holds a placeholder")
                      .with_term("BG-25[0]/BT-129"),
                  Entry::make(Kind::missing, "Q",
                              "something new is absent; the model requires it, and the model holds a placeholder")
                      .with_term("BT-999"),
              }));
}

TEST(ReaderFinish, UnmappedComeLastOnceEachInByteOrder) {
    const Fixture f("<Party><Zeta/><StreetName/><Alpha/><StreetName/><alpha/></Party>");
    Reader r;
    // Five children are reported, StreetName twice, so four distinct paths are expected at the
    // end.
    for (const auto child : xml::kids(f.at())) r.record.not_mapped("TradeParty", child);
    // Recorded after the unmapped children, yet expected before them in the finished list.
    r.record.not_held("Party/Thing", "not held");
    // `finish` can only be called on an rvalue, and the reader is not used again after this.
    const auto entries = std::move(r).finish();
    std::vector<std::string> paths;
    for (const auto& e : entries) paths.push_back(e.path);
    // Byte order puts upper case before lower case, so Zeta comes before alpha.
    EXPECT_EQ(paths, (std::vector<std::string>{"Party/Thing", "TradeParty/Alpha", "TradeParty/StreetName",
                                               "TradeParty/Zeta", "TradeParty/alpha"}));
    ASSERT_EQ(entries.size(), 5u);
    // Index 1 is the first unmapped entry, because the `not_held` one takes index 0.
    EXPECT_EQ(to_string(entries[1]), to_string(Entry::make(Kind::unmapped, "TradeParty/Alpha", not_mapped_message)));
}

TEST(ReadIdentifier, SchemeFromSchemeIdElseListId) {
    // A has both attributes and takes schemeID; B has only listID and no text, so its content is
    // empty but its scheme is still read.
    const Fixture f(
        R"(<P><A schemeID="0088" listID="x"> 4000001 </A><B listID="EAN"/><C schemeID="">c</C><D>d</D></P>)");
    const auto a = identifier(f.at({"A"}));
    EXPECT_EQ(a.content, "4000001");
    EXPECT_EQ(a.scheme, "0088");
    // `identifier` does not fill the version.
    EXPECT_FALSE(a.scheme_version);
    const auto b = identifier(f.at({"B"}));
    EXPECT_EQ(b.content, "");
    EXPECT_EQ(b.scheme, "EAN");
    EXPECT_EQ(identifier(f.at({"C"})).scheme, "");  // as written, even empty
    EXPECT_FALSE(identifier(f.at({"D"})).scheme);
}

TEST(VatPointDateCode, MapsTheThreeCiiCodes) {
    struct Case {
        std::string_view cii;
        std::optional<std::string_view> model;
    };
    // The last three must not map: 3 is a code of the model and not of CII, a leading space is not
    // trimmed, and an empty string matches nothing.
    const Case cases[] = {{"5", "3"},          {"29", "35"},         {"72", "432"},
                          {"3", std::nullopt}, {" 5", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cii);
        EXPECT_EQ(vat_point_date_code_from_cii(c.cii), c.model);
        // Only a mapped code has a way back; it must return to the spelling it came from.
        if (c.model) {
            EXPECT_EQ(vat_point_date_code_to_cii(*c.model), c.cii);
        }
    }
}

}  // namespace
}  // namespace belvarn_formats::cii::read
