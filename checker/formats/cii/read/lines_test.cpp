/*
 * Feeds small invoice documents to the line reader and compares three results: the invoice line
 * itself, the entries raised on the way, and the set of paths that were not mapped. Many of the
 * tests take a complete line from complete_line, swap one group for their own XML and run it
 * through read_line, so that the entries they see come from that group alone. Entries are compared
 * as full text in an exact order, whereas unmapped paths form a set, where order and repetition do
 * not count.
 */
#include "formats/cii/read/read.hpp"
#include "formats/cii/read/testing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

using belvarn::identifier::Identifier;
using report::Entry;
using report::Kind;
using testing::Fixture;
using testing::texts;

// read_line declares this identifier unless told otherwise. With it the reader requests required
// line terms that are absent, which the totals-only identifiers further down switch off.
constexpr std::string_view en16931 = "urn:cen.eu:en16931:2017";

// A complete line; `parts` replaces the named group (by its opening text) when given.
std::string complete_line(std::string_view agreement = {}, std::string_view delivery = {},
                          std::string_view settlement = {}) {
    // The line document and the product have no parameter, so a test that varies them writes out
    // its whole invoice. Replacement groups may leave out the ram prefix, as tests below do; the
    // reader finds them either way.
    std::string s =
        "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction>"
        "<ram:IncludedSupplyChainTradeLineItem>"
        "<ram:AssociatedDocumentLineDocument><ram:LineID>1</ram:LineID>"
        "<ram:IncludedNote><ram:Content>note</ram:Content></ram:IncludedNote>"
        "</ram:AssociatedDocumentLineDocument>"
        "<ram:SpecifiedTradeProduct><ram:Name>Widget</ram:Name></ram:SpecifiedTradeProduct>";
    // An empty argument means the default group and not an absent one, so this helper cannot
    // produce a line without an agreement. The literal converts to string_view, which gives both
    // arms of the conditional one type.
    s += agreement.empty() ? "<ram:SpecifiedLineTradeAgreement><ram:NetPriceProductTradePrice>"
                             "<ram:ChargeAmount>10</ram:ChargeAmount></ram:NetPriceProductTradePrice>"
                             "</ram:SpecifiedLineTradeAgreement>"
                           : agreement;
    // Two units at the price of 10 above match the line total of 20.00 in the default settlement,
    // so the default line adds up.
    s += delivery.empty()
             ? R"(<ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode="C62">2</ram:BilledQuantity>)"
               "</ram:SpecifiedLineTradeDelivery>"
             : delivery;
    // A replacement settlement must bring its own category code and line total, or the reader also
    // requests BT-151 and BT-131.
    s += settlement.empty()
             ? "<ram:SpecifiedLineTradeSettlement><ram:ApplicableTradeTax><ram:TypeCode>VAT</ram:TypeCode>"
               "<ram:CategoryCode>S</ram:CategoryCode>"
               "<ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>"
               "<ram:SpecifiedTradeSettlementLineMonetarySummation>"
               "<ram:LineTotalAmount>20.00</ram:LineTotalAmount>"
               "</ram:SpecifiedTradeSettlementLineMonetarySummation>"
               "</ram:SpecifiedLineTradeSettlement>"
             : settlement;
    s += "</ram:IncludedSupplyChainTradeLineItem></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>";
    return s;
}

// What one call of Reader::line leaves behind, held by value so that it outlives the Reader and
// the Fixture inside read_line.
struct Read {
    belvarn::invoice::InvoiceLine line;
    // Rendered text and not Entry objects, so a failed comparison prints readable messages.
    std::vector<std::string> entries;
    std::set<std::string> unmapped;
};

// The index is the zero-based position of the line and appears in the terms of its entries, as in
// BG-25[3]/BT-126 for index 3. A bt24 of nullopt stands for an invoice that declares no
// specification identifier.
Read read_line(std::string_view xml, std::size_t index = 0, std::optional<std::string> bt24 = std::string(en16931)) {
    const Fixture f(xml);
    Reader r;
    // The identifier goes into the record before r.line runs, since line receives only a node and
    // an index and takes the profile from the record.
    r.record.specification_id = std::move(bt24);
    r.record.invoice_currency = "EUR";
    Read out;
    // The path starts below the root element and uses names without a prefix.
    out.line = r.line(f.at({"SupplyChainTradeTransaction", "IncludedSupplyChainTradeLineItem"}), index);
    out.entries = texts(r.record.entries);
    out.unmapped = r.record.unmapped;
    return out;
}

// Baseline for the tests that replace one group: the default line raises nothing on its own, so
// their expected lists need to name only what the replacement causes.
TEST(ReaderLine, ReadsACompleteLineWithoutEntries) {
    const auto got = read_line(complete_line());
    EXPECT_TRUE(got.entries.empty()) << ::testing::PrintToString(got.entries);
    EXPECT_TRUE(got.unmapped.empty());
    const auto& l = got.line;
    EXPECT_EQ(l.id, "1");
    EXPECT_EQ(l.note, "note");
    EXPECT_EQ(l.item.name, "Widget");
    EXPECT_EQ(to_string(l.quantity), "2");
    EXPECT_EQ(l.unit_code, "C62");
    // The amount 20.00 has two decimals, so it is held as 2000 minor units.
    EXPECT_EQ(l.net_amount.minor_units, 2000);
    EXPECT_EQ(to_string(l.price.net_price), "10");
    EXPECT_EQ(l.vat.category, "S");
    // value() throws when the rate is absent, so a lost rate fails the test instead of reading an
    // empty optional.
    EXPECT_EQ(to_string(l.vat.rate.value()), "19");
}

// The line element is empty, so each request is due to an absent child. An index other than zero
// shows that the caller's index, and not a fixed one, ends up in the terms.
TEST(ReaderLine, AbsentRequiredTermsAreRequestedInTheLineGroup) {
    const std::string bare =
        "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction>"
        "<ram:IncludedSupplyChainTradeLineItem/>"
        "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>";
    // An absent element has no path of its own, so these entries point at the line element
    // instead.
    const std::string path = "CrossIndustryInvoice/SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem";
    // Builds the expected text of one request. BT-126 with BR-21 gives the message "the invoice
    // line identifier is absent; BR-21 requires it, and the model holds a placeholder" on the term
    // BG-25[3]/BT-126.
    const auto missing = [&](std::string_view id, std::string_view description, std::string_view rule) {
        return to_string(Entry::make(Kind::missing, path,
                                     std::string(description) + " is absent; " + std::string(rule) +
                                         " requires it, and the model holds a placeholder")
                             .with_term("BG-25[3]/" + std::string(id)));
    };
    const auto got = read_line(bare, 3);
    // The comparison is exact, so the reader must ask for these terms in this order and for no
    // others.
    EXPECT_EQ(got.entries, (std::vector<std::string>{
                               missing("BT-126", "the invoice line identifier", "BR-21"),
                               missing("BT-129", "the invoiced quantity", "BR-22"),
                               missing("BT-130", "the invoiced quantity unit of measure code", "BR-23"),
                               missing("BT-131", "the invoice line net amount", "BR-24"),
                               missing("BT-146", "the item net price", "BR-26"),
                               missing("BT-151", "the invoiced item VAT category code", "BR-CO-04"),
                           }));
    EXPECT_EQ(got.line.id, "");
    EXPECT_EQ(got.line.unit_code, "");
    EXPECT_EQ(got.line.vat.category, "");
    EXPECT_EQ(got.line, belvarn::invoice::InvoiceLine{});  // every placeholder as it started
}

// Whether an absent term is requested depends on the declared profile: the same empty line is
// silent under the two totals-only identifiers and raises requests when nothing is declared.
TEST(ReaderLine, TotalsOnlyProfilesAskForNoLineTerm) {
    const std::string bare =
        "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction>"
        "<ram:IncludedSupplyChainTradeLineItem/>"
        "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>";
    EXPECT_TRUE(read_line(bare, 0, "urn:factur-x.eu:1p0:minimum").entries.empty());
    EXPECT_TRUE(read_line(bare, 0, "urn:factur-x.eu:1p0:basicwl").entries.empty());
    // Six is also the number of requests the test above lists for the declared core identifier.
    EXPECT_EQ(read_line(bare, 0, std::nullopt).entries.size(), 6u);  // nothing declared: the whole core
}

// Covers BT-129 and BT-130, which share one element: the quantity is its text and the unit is its
// unitCode attribute. Each is requested separately, so a quantity without a unit asks for the unit
// alone.
TEST(ReaderLine, QuantityAndUnitCode) {
    struct Case {
        std::string_view delivery;
        std::string_view quantity;
        std::string_view unit;
        std::vector<std::string_view> requested;  // terms of the missing entries
        std::vector<std::string_view> malformed;  // paths of the malformed entries
    };
    // Blanks around the unit code are cut, so " C62 " reads as C62, and a code of blanks alone
    // counts as absent. A quantity that is present but not a number leaves the placeholder 0 and
    // raises no request. Without a BilledQuantity element both terms are requested.
    const Case cases[] = {
        {R"(<SpecifiedLineTradeDelivery><BilledQuantity unitCode=" C62 ">2</BilledQuantity></SpecifiedLineTradeDelivery>)",
         "2",
         "C62",
         {},
         {}},
        {"<SpecifiedLineTradeDelivery><BilledQuantity>2</BilledQuantity></SpecifiedLineTradeDelivery>",
         "2",
         "",
         {"BG-25[0]/BT-130"},
         {}},
        {R"(<SpecifiedLineTradeDelivery><BilledQuantity unitCode="  ">2</BilledQuantity></SpecifiedLineTradeDelivery>)",
         "2",
         "",
         {"BG-25[0]/BT-130"},
         {}},
        // the element has text: no request, only the decimal reader's entry
        {R"(<SpecifiedLineTradeDelivery><BilledQuantity unitCode="C62">two</BilledQuantity></SpecifiedLineTradeDelivery>)",
         "0",
         "C62",
         {},
         {"SpecifiedLineTradeDelivery/BilledQuantity"}},
        {R"(<SpecifiedLineTradeDelivery><ChargeFreeQuantity>1</ChargeFreeQuantity></SpecifiedLineTradeDelivery>)",
         "0",
         "",
         {"BG-25[0]/BT-129", "BG-25[0]/BT-130"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delivery);
        const Fixture f(complete_line({}, c.delivery));
        // The Reader is used directly and not through read_line, because the checks below need the
        // kind, term and path of the entries and not their rendered text. A new one for each case
        // keeps entries from carrying over.
        Reader r;
        r.record.specification_id = std::string(en16931);
        const auto line = r.line(f.at({"SupplyChainTradeTransaction", "IncludedSupplyChainTradeLineItem"}), 0);
        EXPECT_EQ(to_string(line.quantity), c.quantity);
        EXPECT_EQ(line.unit_code, c.unit);
        // Both lists hold views and not copies, so they are compared while r and its entries are
        // still alive.
        std::vector<std::string_view> requested;
        std::vector<std::string_view> malformed;
        // Requests are told apart by their term and malformed values by their path. Entries of
        // other kinds take no part in the comparison.
        for (const auto& e : r.record.entries) {
            if (e.kind == Kind::missing) requested.push_back(*e.term);
            if (e.kind == Kind::malformed) malformed.push_back(e.path);
        }
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(malformed, c.malformed);
        EXPECT_TRUE(r.record.unmapped.empty());  // other delivery children are not reported
    }
}

// Expected text for two base quantities that disagree, shared by the two price tests. The term has
// a fixed index of 0, so it fits only lines read at the default index.
std::string base_quantities_differ() {
    return to_string(Entry::make(Kind::unmapped, "GrossPriceProductTradePrice/BasisQuantity",
                                 "the gross price's base quantity differs from the net price's; BT-149 is one term, "
                                 "read from the net price")
                         .with_term("BG-25[0]/BT-149"));
}

// Each case varies the content of the gross price and, where given, the base quantity of the net
// price. The indicator is judged twice: the Peppol rule objects to whatever is not the literal
// false, and separately the reader decides whether the amount is a discount at all.
TEST(ReaderLine, PricesDiscountsAndBaseQuantities) {
    // Used for both kinds of indicator entry, even when the document has no indicator and the path
    // names an element that is not there.
    const std::string indicator_path =
        "CrossIndustryInvoice/SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem/"
        "SpecifiedLineTradeAgreement/GrossPriceProductTradePrice/AppliedTradeAllowanceCharge/ChargeIndicator/Indicator";
    const std::string differs = base_quantities_differ();
    // the Peppol rules allow only a literal false at price level
    const auto not_false = [&](std::optional<std::string_view> text) {
        Entry e = Entry::make(Kind::prohibited, indicator_path,
                              "a price-level allowance or charge whose indicator is not `false`")
                      .with_hint("the value must be `false`")
                      .with_rule("PEPPOL-EN16931-R044");
        // An absent indicator has no value to quote, so nullopt leaves the entry without one.
        if (text) e.with_value(*text);
        return to_string(e);
    };
    // The discount is the value the model should hold, with nullopt when none is read; entries
    // lists everything raised for the case, in order.
    struct Case {
        std::string_view name;
        std::string_view gross;  // inside GrossPriceProductTradePrice
        std::string_view net_basis;
        std::optional<std::string_view> discount;
        std::vector<std::string> entries;
    };
    // An absent indicator still yields the discount 2.5, with the prohibited entry alone. The
    // values true, yes and False each give two entries, the prohibited one first, and no discount;
    // False fails because xs:boolean is written in lower case. Base quantities are compared as
    // numbers, so 1.000 equals 1, while 2 against 1 is reported.
    const Case cases[] = {
        {"a discount",
         "<ChargeAmount>12</ChargeAmount><AppliedTradeAllowanceCharge><ChargeIndicator><Indicator>false"
         "</Indicator></ChargeIndicator><ActualAmount>2</ActualAmount></AppliedTradeAllowanceCharge>",
         "",
         "2",
         {}},
        {"no indicator reads the discount",
         "<AppliedTradeAllowanceCharge><ActualAmount>2.5</ActualAmount></AppliedTradeAllowanceCharge>",
         "",
         "2.5",
         {not_false(std::nullopt)}},
        {"a price-level charge",
         "<AppliedTradeAllowanceCharge><ChargeIndicator><Indicator>true</Indicator></ChargeIndicator>"
         "<ActualAmount>2</ActualAmount></AppliedTradeAllowanceCharge>",
         "",
         std::nullopt,
         {not_false("true"),
          to_string(
             Entry::make(Kind::malformed, indicator_path,
                         "a price-level charge; BT-147 is a discount, and EN 16931 has no term for a price-level "
                         "charge; not read")
                 .with_term("BG-25[0]/BT-147")
                 .with_value("true")
                 .with_rule("CII-SR-119"))}},
        {"not a boolean",
         "<AppliedTradeAllowanceCharge><ChargeIndicator><Indicator>yes</Indicator></ChargeIndicator>"
         "<ActualAmount>2</ActualAmount></AppliedTradeAllowanceCharge>",
         "",
         std::nullopt,
         {not_false("yes"),
          to_string(Entry::make(Kind::malformed, indicator_path,
                                "not an xs:boolean; whether this is a discount cannot be told; not read")
                        .with_term("BG-25[0]/BT-147")
                        .with_value("yes")
                        .with_hint("the value must be `true` or `false`")
                        .with_rule("PEPPOL-EN16931-R043"))}},
        {"upper case is not a boolean",
         "<AppliedTradeAllowanceCharge><ChargeIndicator><Indicator>False</Indicator></ChargeIndicator>"
         "</AppliedTradeAllowanceCharge>",
         "",
         std::nullopt,
         {not_false("False"),
          to_string(Entry::make(Kind::malformed, indicator_path,
                                "not an xs:boolean; whether this is a discount cannot be told; not read")
                        .with_term("BG-25[0]/BT-147")
                        .with_value("False")
                        .with_hint("the value must be `true` or `false`")
                        .with_rule("PEPPOL-EN16931-R043"))}},
        {"equal base quantities",
         "<BasisQuantity>1.000</BasisQuantity>",
         "<BasisQuantity>1</BasisQuantity>",
         std::nullopt,
         {}},
        {"different base quantities",
         "<BasisQuantity>2</BasisQuantity>",
         "<BasisQuantity>1</BasisQuantity>",
         std::nullopt,
         {differs}},
        {"a gross base quantity alone", "<BasisQuantity>1</BasisQuantity>", "", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The net price has a ChargeAmount in each case, so BT-146 is present and no request for
        // it mixes into the expected entries.
        const std::string agreement =
            "<SpecifiedLineTradeAgreement><GrossPriceProductTradePrice>" + std::string(c.gross) +
            "</GrossPriceProductTradePrice><NetPriceProductTradePrice><ChargeAmount>10"
            "</ChargeAmount>" +
            std::string(c.net_basis) + "</NetPriceProductTradePrice></SpecifiedLineTradeAgreement>";
        const auto got = read_line(complete_line(agreement));
        // ASSERT guards the dereference below. It leaves the whole test at the first mismatch, so
        // the remaining cases do not run then.
        ASSERT_EQ(got.line.price.price_discount.has_value(), c.discount.has_value());
        if (c.discount) {
            EXPECT_EQ(to_string(*got.line.price.price_discount), *c.discount);
        }
        // Order matters here too: for a price-level charge the prohibited entry must come before
        // the malformed one.
        EXPECT_EQ(got.entries, c.entries);
    }
}

// EN 16931 holds one base quantity; the XRechnung test suite binds it to the gross price
// when the net price has none, and the artefacts accept two that differ.
TEST(ReaderLine, GrossBaseQuantityStandsInForAnAbsentNetOne) {
    const std::string differs = base_quantities_differ();
    // The quantity and code are what the model ends up with, whichever price they came from;
    // nullopt means that the field stays absent.
    struct Case {
        std::string_view name;
        std::string_view gross;  // BasisQuantity inside GrossPriceProductTradePrice
        std::string_view net;    // BasisQuantity inside NetPriceProductTradePrice
        std::optional<std::string_view> quantity;  // BT-149
        std::optional<std::string_view> code;      // BT-150
        std::vector<std::string> entries;
    };
    // A net base quantity wins together with its own unit or lack of one: with the unit on the
    // gross side only, the code stays absent instead of being borrowed, and the difference is
    // reported. Units are compared without surrounding blanks but stored as written, so " C62 "
    // agrees with C62 and keeps its blanks. When the net side has no quantity, the gross 10 and
    // its H87 are taken as a pair and nothing is reported, as there is nothing to disagree with.
    const Case cases[] = {
        {"equal", R"(<BasisQuantity unitCode="C62">1.000</BasisQuantity>)",
         R"(<BasisQuantity unitCode="C62">1</BasisQuantity>)", "1", "C62", {}},
        {"equal units, one with blanks", R"(<BasisQuantity unitCode="C62">1</BasisQuantity>)",
         R"(<BasisQuantity unitCode=" C62 ">1</BasisQuantity>)", "1", " C62 ", {}},
        {"value differs", R"(<BasisQuantity unitCode="C62">2</BasisQuantity>)",
         R"(<BasisQuantity unitCode="C62">1</BasisQuantity>)", "1", "C62", {differs}},
        {"unit differs", R"(<BasisQuantity unitCode="KGM">1</BasisQuantity>)",
         R"(<BasisQuantity unitCode="C62">1</BasisQuantity>)", "1", "C62", {differs}},
        {"unit on the gross side only", R"(<BasisQuantity unitCode="C62">1</BasisQuantity>)",
         "<BasisQuantity>1</BasisQuantity>", "1", std::nullopt, {differs}},
        {"unit on the net side only", "<BasisQuantity>1</BasisQuantity>",
         R"(<BasisQuantity unitCode="C62">1</BasisQuantity>)", "1", "C62", {differs}},
        {"gross only", R"(<BasisQuantity unitCode="H87">10</BasisQuantity>)", "", "10", "H87", {}},
        {"gross only, no unit", "<BasisQuantity>10</BasisQuantity>", "", "10", std::nullopt, {}},
        {"net only", "", R"(<BasisQuantity unitCode="C62">5</BasisQuantity>)", "5", "C62", {}},
        {"neither", "", "", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty gross or net leaves its price element in place without a BasisQuantity, so
        // these cases test an absent quantity and not an absent price.
        const std::string agreement = "<SpecifiedLineTradeAgreement><GrossPriceProductTradePrice>" +
                                      std::string(c.gross) +
                                      "</GrossPriceProductTradePrice><NetPriceProductTradePrice><ChargeAmount>10"
                                      "</ChargeAmount>" +
                                      std::string(c.net) + "</NetPriceProductTradePrice></SpecifiedLineTradeAgreement>";
        const auto got = read_line(complete_line(agreement));
        const auto& price = got.line.price;
        // Presence is settled first because the next check dereferences the optional.
        ASSERT_EQ(price.base_quantity.has_value(), c.quantity.has_value());
        if (c.quantity) {
            EXPECT_EQ(belvarn::numeric::to_string(*price.base_quantity), *c.quantity);
        }
        // Comparing optionals counts two absent ones as equal, so the code needs no such guard.
        EXPECT_EQ(price.base_quantity_code, c.code);
        EXPECT_EQ(got.entries, c.entries);
    }
}

// Decimals and the base quantity's unit code must come through unchanged, with no rounding to the
// two decimals that amounts are held to. The indentation between the elements raises nothing.
TEST(ReaderLine, PriceValuesAsWritten) {
    const auto got = read_line(complete_line(
        R"(<SpecifiedLineTradeAgreement>
             <BuyerOrderReferencedDocument><LineID>7</LineID><IssuerAssignedID>PO</IssuerAssignedID></BuyerOrderReferencedDocument>
             <GrossPriceProductTradePrice><ChargeAmount>10.123456</ChargeAmount></GrossPriceProductTradePrice>
             <NetPriceProductTradePrice><ChargeAmount currencyID="EUR">9.5</ChargeAmount><BasisQuantity unitCode=" C62 ">1</BasisQuantity></NetPriceProductTradePrice>
             <Unknown/>
           </SpecifiedLineTradeAgreement>)"));
    EXPECT_TRUE(got.entries.empty()) << ::testing::PrintToString(got.entries);
    const auto& p = got.line.price;
    EXPECT_EQ(to_string(p.gross_price.value()), "10.123456");  // unit prices keep every decimal
    EXPECT_EQ(to_string(p.net_price), "9.5");
    EXPECT_EQ(to_string(p.base_quantity.value()), "1");
    // The unit code of the billed quantity is trimmed, but this one keeps its blanks.
    EXPECT_EQ(p.base_quantity_code, " C62 ");  // as written
    // The reference is the LineID of the buyer order document. Its IssuerAssignedID is passed over
    // and does not show up in the unmapped set below.
    EXPECT_EQ(got.line.order_line_reference, "7");
    EXPECT_EQ(got.unmapped, (std::set<std::string>{"SpecifiedLineTradeAgreement/Unknown"}));
}

// The line holds nothing but a product, so required terms such as the line identifier and the
// quantity are absent and raise requests; the entries are therefore left out of the checks.
TEST(ReaderLine, ItemInformation) {
    const auto got = read_line(
        "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction><ram:IncludedSupplyChainTradeLineItem>"
        R"(<ram:SpecifiedTradeProduct>
             <ram:ID>internal</ram:ID>
             <ram:GlobalID schemeID="0160">4012345000009</ram:GlobalID>
             <ram:SellerAssignedID>S1</ram:SellerAssignedID>
             <ram:BuyerAssignedID>B1</ram:BuyerAssignedID>
             <ram:Name>Widget</ram:Name>
             <ram:Description>A widget</ram:Description>
             <ram:ApplicableProductCharacteristic><ram:Description>Colour</ram:Description><ram:Value>red</ram:Value></ram:ApplicableProductCharacteristic>
             <ram:ApplicableProductCharacteristic/>
             <ram:DesignatedProductClassification><ram:ClassCode listID="STI" listVersionID="2">65434</ram:ClassCode></ram:DesignatedProductClassification>
             <ram:DesignatedProductClassification><ram:ClassName>none</ram:ClassName></ram:DesignatedProductClassification>
             <ram:OriginTradeCountry><ram:ID>DE</ram:ID></ram:OriginTradeCountry>
           </ram:SpecifiedTradeProduct>)"
        "</ram:IncludedSupplyChainTradeLineItem></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>");
    const auto& item = got.line.item;
    // The standard identifier comes from GlobalID with its schemeID. The plain ID of the product
    // is a different element and ends up in the unmapped set.
    EXPECT_EQ(item.standard_identifier, (Identifier{"4012345000009", "0160", {}}));
    EXPECT_EQ(item.seller_identifier, "S1");
    EXPECT_EQ(item.buyer_identifier, "B1");
    EXPECT_EQ(item.name, "Widget");
    EXPECT_EQ(item.description, "A widget");
    // Characteristics keep document order, and one without children still adds an empty attribute.
    EXPECT_EQ(item.attributes, (std::vector<belvarn::invoice::ItemAttribute>{{"Colour", "red"}, {}}));
    // A classification without a ClassCode adds nothing, unlike the empty characteristic above.
    EXPECT_EQ(item.classification_identifiers, (std::vector<Identifier>{{"65434", "STI", {}}}));
    EXPECT_EQ(item.origin_country, "DE");
    EXPECT_EQ(got.unmapped, (std::set<std::string>{"SpecifiedTradeProduct/ID"}));
}

// Allowances and charges share one element name and are split by their indicator into two lists,
// each with its own index for the terms. The four elements here are an allowance, a charge, an
// allowance without an amount and one with an unreadable indicator.
TEST(ReaderLine, AllowancesAndChargesCountPerList) {
    // The amount is raw XML placed after the indicator, so it can carry several elements or, when
    // empty, leave ActualAmount out.
    const auto ac = [](std::string_view indicator, std::string_view amount) {
        return "<SpecifiedTradeAllowanceCharge><ChargeIndicator><Indicator>" + std::string(indicator) +
               "</Indicator></ChargeIndicator>" + std::string(amount) + "</SpecifiedTradeAllowanceCharge>";
    };
    // The category code and the line total are included so that BT-151 and BT-131 are not
    // requested among the expected entries.
    const std::string settlement =
        "<SpecifiedLineTradeSettlement><ApplicableTradeTax><CategoryCode>S</CategoryCode></ApplicableTradeTax>" +
        ac("false",
           "<ActualAmount>1</ActualAmount><BasisAmount>10</BasisAmount><CalculationPercent>10</CalculationPercent>"
           "<Reason>loyal</Reason><ReasonCode>95</ReasonCode><CategoryTradeTax/>") +
        ac("true", "<ActualAmount>1.001</ActualAmount>") + ac("false", "") +
        ac("yes", "<ActualAmount>3</ActualAmount>") +
        "<SpecifiedTradeSettlementLineMonetarySummation><LineTotalAmount>20</LineTotalAmount>"
        "</SpecifiedTradeSettlementLineMonetarySummation></SpecifiedLineTradeSettlement>";
    const auto got = read_line(complete_line({}, {}, settlement));
    // ASSERT, because the lines below index into the lists. The allowance without an amount is
    // counted, so an element stays in the model even when a required child is absent.
    ASSERT_EQ(got.line.allowances.size(), 3u);
    ASSERT_EQ(got.line.charges.size(), 1u);
    const auto& first = got.line.allowances[0];
    // In minor units 1 becomes 100 and 10 becomes 1000; the percentage fits, as ten percent of 10
    // is 1.
    EXPECT_EQ(first.amount.minor_units, 100);
    EXPECT_EQ(first.base_amount->minor_units, 1000);
    EXPECT_EQ(to_string(first.percentage.value()), "10");
    EXPECT_EQ(first.reason, "loyal");
    EXPECT_EQ(first.reason_code, "95");
    // The index is 2 because the allowance without an amount holds index 1. At price level an
    // unreadable indicator drops the value instead.
    EXPECT_EQ(got.line.allowances[2].amount.minor_units, 300);  // "yes" reads as an allowance
    // The expected order follows the document. The terms show the separate counts: the charge is
    // the second element but the first charge, BG-28[0], and the third element is the second
    // allowance, BG-27[1]. The entry for the unreadable indicator names no term.
    EXPECT_EQ(got.entries,
              (std::vector<std::string>{
                  to_string(Entry::make(Kind::malformed, "SpecifiedTradeAllowanceCharge/ActualAmount",
                                        "amount \"1.001\" has more than 2 decimals (EN 16931-1 §6.5.2)")
                                .with_term("BG-25[0]/BG-28[0]/BT-141")
                                .with_value("1.001")),
                  to_string(Entry::make(Kind::missing,
                                        "CrossIndustryInvoice/SupplyChainTradeTransaction/"
                                        "IncludedSupplyChainTradeLineItem/SpecifiedLineTradeSettlement/"
                                        "SpecifiedTradeAllowanceCharge",
                                        "the line allowance amount is absent; BR-41 requires it, and the model holds "
                                        "a placeholder")
                                .with_term("BG-25[0]/BG-27[1]/BT-136")),
                  to_string(Entry::make(Kind::malformed,
                                        "IncludedSupplyChainTradeLineItem/SpecifiedTradeAllowanceCharge/"
                                        "ChargeIndicator/Indicator",
                                        "not an xs:boolean")
                                .with_value("yes")
                                .with_hint("the value must be `true` or `false`")
                                .with_rule("PEPPOL-EN16931-R043")),
              }));
    EXPECT_TRUE(got.unmapped.empty());  // a line-level CategoryTradeTax is not reported
}

// Covers settlement children that are optional or repeat. Four referenced documents differ in
// whether they have a type code of 130, another code or none, and in whether they have an
// identifier.
TEST(ReaderLine, SettlementDetails) {
    const auto got = read_line(complete_line({}, {},
                                             R"(<SpecifiedLineTradeSettlement>
             <ApplicableTradeTax><TypeCode>GST</TypeCode><CategoryCode>S</CategoryCode></ApplicableTradeTax>
             <BillingSpecifiedPeriod/>
             <AdditionalReferencedDocument><IssuerAssignedID>OBJ</IssuerAssignedID><TypeCode>130</TypeCode><ReferenceTypeCode>AAB</ReferenceTypeCode></AdditionalReferencedDocument>
             <AdditionalReferencedDocument><IssuerAssignedID>X</IssuerAssignedID><TypeCode>916</TypeCode></AdditionalReferencedDocument>
             <AdditionalReferencedDocument><IssuerAssignedID>Y</IssuerAssignedID></AdditionalReferencedDocument>
             <AdditionalReferencedDocument><TypeCode>130</TypeCode></AdditionalReferencedDocument>
             <ReceivableSpecifiedTradeAccountingAccount><ID>4711</ID></ReceivableSpecifiedTradeAccountingAccount>
             <SpecifiedTradeSettlementLineMonetarySummation><LineTotalAmount currencyID="EUR">20</LineTotalAmount></SpecifiedTradeSettlementLineMonetarySummation>
             <InvoiceReferencedDocument/>
           </SpecifiedLineTradeSettlement>)"));
    const auto& l = got.line;
    EXPECT_EQ(l.period, (belvarn::invoice::Period{}));  // present with both ends absent
    // Type code 130 makes a referenced document the object identifier, with IssuerAssignedID as
    // the value and ReferenceTypeCode as the scheme. The last document also has 130 but no
    // IssuerAssignedID; it raises a request and does not replace OBJ.
    EXPECT_EQ(l.object_identifier, (Identifier{"OBJ", "AAB", {}}));
    EXPECT_EQ(l.other_references, 2u);  // the 916 and the untyped one
    EXPECT_EQ(l.accounting_reference, "4711");
    EXPECT_EQ(l.net_amount.minor_units, 2000);
    // The category is kept although the tax is typed GST, and the absent rate raises no request.
    EXPECT_EQ(l.vat.category, "S");
    EXPECT_FALSE(l.vat.rate);
    // A document without a type code is treated like one with a code other than 130, except that
    // there is no value to quote.
    const auto not_130 = [](std::optional<std::string_view> value) {
        auto e = Entry::make(Kind::unmapped, "SpecifiedLineTradeSettlement/AdditionalReferencedDocument/TypeCode",
                             "a line-level referenced document is BT-128, type code 130; this one is not; not read")
                     .with_term("BG-25[0]/BT-128")
                     .with_rule("PEPPOL-EN16931-R101");
        if (value) e.with_value(*value);
        return to_string(e);
    };
    // The expected order follows the document: the tax type, then 916, then the untyped document,
    // then the 130 without an identifier. The last message names the model, and not a business
    // rule, as what requires the identifier.
    EXPECT_EQ(got.entries,
              (std::vector<std::string>{
                  to_string(Entry::make(Kind::unmapped, "ApplicableTradeTax/TypeCode",
                                        "a tax whose type code is not VAT; EN 16931 carries VAT only, and the "
                                        "category is read as a VAT category")
                                .with_term("BG-25[0]/BT-151")
                                .with_value("GST")),
                  not_130("916"),
                  not_130(std::nullopt),
                  to_string(Entry::make(Kind::missing,
                                        "CrossIndustryInvoice/SupplyChainTradeTransaction/"
                                        "IncludedSupplyChainTradeLineItem/SpecifiedLineTradeSettlement/"
                                        "AdditionalReferencedDocument",
                                        "the invoice line object identifier is absent; the model requires it, and the "
                                        "model holds a placeholder")
                                .with_term("BG-25[0]/BT-128")),
              }));
    // The documents that are not 130 already have entries and are not collected here as well.
    EXPECT_EQ(got.unmapped, (std::set<std::string>{"SpecifiedLineTradeSettlement/InvoiceReferencedDocument"}));
}

// Entries are not checked, because the line has no agreement, delivery or settlement and so raises
// requests that are beside the point here.
TEST(ReaderLine, LineDocumentReadsOnlyItsIdAndFirstNote) {
    const auto got = read_line(
        "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction><ram:IncludedSupplyChainTradeLineItem>"
        "<ram:AssociatedDocumentLineDocument><ram:LineID> 10 </ram:LineID><ram:ParentLineID>9</ram:ParentLineID>"
        "<ram:IncludedNote><ram:Content>first</ram:Content></ram:IncludedNote>"
        "<ram:IncludedNote><ram:Content>second</ram:Content></ram:IncludedNote>"
        "</ram:AssociatedDocumentLineDocument><ram:Extra/>"
        "</ram:IncludedSupplyChainTradeLineItem></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>",
        0, std::nullopt);
    // Blanks are trimmed, so " 10 " is read as 10.
    EXPECT_EQ(got.line.id, "10");
    EXPECT_EQ(got.line.note, "first");
    // ParentLineID and the second note are passed over without a report, whereas an unknown child
    // of the line element itself is collected.
    EXPECT_EQ(got.unmapped, (std::set<std::string>{"IncludedSupplyChainTradeLineItem/Extra"}));
}

}  // namespace
}  // namespace belvarn_formats::cii::read
