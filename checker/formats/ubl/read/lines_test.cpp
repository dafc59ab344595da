/*
 * Checks how line elements become InvoiceLine values and which entries the reader raises on the
 * way. The tests put cac:InvoiceLine or cac:CreditNoteLine text into a small document through
 * read_with_totals, which adds the required totals so that these do not show up as missing. One
 * test reads a line with nearly everything in it, a table covers absent or refused parts, and the
 * last reads lines under a CreditNote root. Entries are compared as whole lists of text, so an
 * extra entry fails as surely as a lost one.
 */
#include "formats/ubl/read/fixture.hpp"
#include "formats/ubl/read/read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using namespace belvarn::invoice;
using fixture::read_with_totals;
using fixture::texts;
using report::Kind;

// Put in front of the lines wherever the entries are compared in full. The credit note test
// compares no entries and goes without it.
constexpr std::string_view cen = "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>"
                                 "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>";

// Expected values go through the project's own decimal parser instead of a double, so 10.1234 is
// compared exactly.
Decimal dec(std::string_view text) { return xml::xs_decimal(text).value(); }

// One line that mixes plain values with awkward ones: a second quantity, blanks around a unit
// code, a unit of blanks only, an empty period, an empty classification, two tax categories and a
// property without a value. The field checks show what is kept, and the entry list at the end
// shows which leftovers are reported and which pass without a word.
TEST(UblLines, AFullLine) {
    const auto r = read_with_totals(std::string(cen) + R"(<cac:InvoiceLine>
        <cbc:ID>1</cbc:ID><cbc:Note>n</cbc:Note>
        <cbc:InvoicedQuantity unitCode=" C62 ">2.5</cbc:InvoicedQuantity>
        <cbc:CreditedQuantity unitCode="H87">9</cbc:CreditedQuantity>
        <cbc:LineExtensionAmount currencyID="EUR">25.00</cbc:LineExtensionAmount>
        <cbc:AccountingCost>AC</cbc:AccountingCost>
        <cac:InvoicePeriod/>
        <cac:OrderLineReference><cbc:LineID>7</cbc:LineID></cac:OrderLineReference>
        <cac:DocumentReference><cbc:ID schemeID="ABZ">OBJ</cbc:ID><cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>
        </cac:DocumentReference>
        <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:Amount>1.00</cbc:Amount>
          <cbc:BaseAmount>10.00</cbc:BaseAmount><cbc:MultiplierFactorNumeric>10</cbc:MultiplierFactorNumeric>
          <cbc:AllowanceChargeReason>r</cbc:AllowanceChargeReason>
          <cac:TaxCategory><cbc:ID>S</cbc:ID></cac:TaxCategory></cac:AllowanceCharge>
        <cac:AllowanceCharge><cbc:ChargeIndicator>1</cbc:ChargeIndicator><cbc:Amount>2.00</cbc:Amount>
          <cbc:AllowanceChargeReasonCode>FC</cbc:AllowanceChargeReasonCode></cac:AllowanceCharge>
        <cac:TaxTotal><cbc:TaxAmount>1</cbc:TaxAmount></cac:TaxTotal>
        <cac:Item><cbc:Description>d</cbc:Description><cbc:Name>Widget</cbc:Name><cbc:Keyword>k</cbc:Keyword>
          <cac:BuyersItemIdentification><cbc:ID>B1</cbc:ID></cac:BuyersItemIdentification>
          <cac:SellersItemIdentification><cbc:ID>S1</cbc:ID></cac:SellersItemIdentification>
          <cac:StandardItemIdentification><cbc:ID schemeID="0160">4000</cbc:ID></cac:StandardItemIdentification>
          <cac:OriginCountry><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:OriginCountry>
          <cac:CommodityClassification><cbc:ItemClassificationCode listID="STI" listVersionID="1">9873
            </cbc:ItemClassificationCode></cac:CommodityClassification>
          <cac:CommodityClassification/>
          <cac:ClassifiedTaxCategory><cbc:ID>Z</cbc:ID><cbc:Percent>0</cbc:Percent></cac:ClassifiedTaxCategory>
          <cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent>
            <cbc:TaxExemptionReason>dropped</cbc:TaxExemptionReason></cac:ClassifiedTaxCategory>
          <cac:AdditionalItemProperty><cbc:Name>Colour</cbc:Name><cbc:Value>Red</cbc:Value></cac:AdditionalItemProperty>
          <cac:AdditionalItemProperty><cbc:Name>Empty</cbc:Name></cac:AdditionalItemProperty>
        </cac:Item>
        <cac:Price><cbc:PriceAmount currencyID="EUR">10.1234</cbc:PriceAmount>
          <cbc:BaseQuantity unitCode=" ">1</cbc:BaseQuantity>
          <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:Amount>0.5</cbc:Amount>
            <cbc:BaseAmount>10.6234</cbc:BaseAmount></cac:AllowanceCharge></cac:Price>
        <cac:Delivery/>
        </cac:InvoiceLine>)");
    // Stops the test here if the line is absent, since the reference below would index an empty
    // vector.
    ASSERT_EQ(r.invoice.lines.size(), 1u);
    const InvoiceLine& l = r.invoice.lines[0];
    EXPECT_EQ(l.id, "1");
    EXPECT_EQ(l.note, "n");
    EXPECT_EQ(l.quantity.value, dec("2.5"));  // the invoiced quantity wins
    // The attribute is " C62 " in the document; the blanks must not reach the model.
    EXPECT_EQ(l.unit_code, "C62");
    // InvoiceAmount is built from hundredths, so 25.00 in the document is 2500 here and the
    // allowance of 1.00 is 100.
    EXPECT_EQ(l.net_amount, InvoiceAmount{2500});
    EXPECT_EQ(l.accounting_reference, "AC");
    // An empty cac:InvoicePeriod gives a period with nothing set, which is not the same as having
    // no period.
    EXPECT_EQ(l.period, belvarn::invoice::Period{});
    EXPECT_EQ(l.order_line_reference, "7");
    // Type code 130 is what makes this reference the invoiced object; its schemeID becomes the
    // identifier's scheme.
    EXPECT_EQ(l.object_identifier, belvarn::identifier::Identifier::schemed("OBJ", "ABZ"));
    ASSERT_EQ(l.allowances.size(), 1u);
    // Compared as a whole, so the members not named here, such as the reason code, must be unset
    // too. The TaxCategory inside this allowance leaves no trace in the result.
    EXPECT_EQ(l.allowances[0],
              (belvarn::invoice::LineAllowanceCharge{.amount = InvoiceAmount{100},
                                                     .base_amount = InvoiceAmount{1000},
                                                     .percentage = belvarn::numeric::Percentage{dec("10")},
                                                     .reason = "r"}));
    // The indicator of this one is written as 1, which has to count as true and put it among the
    // charges.
    ASSERT_EQ(l.charges.size(), 1u);
    EXPECT_EQ(l.charges[0].reason_code, "FC");
    // Four decimals survive, as unit prices are not cut to two like amounts. The figures fit
    // together, 10.6234 less 0.5 being 10.1234, but each is read from its own element.
    EXPECT_EQ(l.price.net_price.value, dec("10.1234"));
    EXPECT_EQ(l.price.base_quantity, belvarn::numeric::Quantity{dec("1")});
    // The unitCode on BaseQuantity is a single blank, which counts as no unit although the
    // quantity itself is read.
    EXPECT_FALSE(l.price.base_quantity_code);
    EXPECT_EQ(l.price.price_discount, belvarn::amount::UnitPriceAmount{dec("0.5")});
    EXPECT_EQ(l.price.gross_price, belvarn::amount::UnitPriceAmount{dec("10.6234")});
    // Two categories are given, Z at 0 and then S at 19; the later one stands.
    EXPECT_EQ(l.vat, (belvarn::invoice::LineVat{.category = "S", .rate = belvarn::numeric::Percentage{dec("19")}}));
    EXPECT_EQ(l.item.name, "Widget");
    EXPECT_EQ(l.item.description, "d");
    EXPECT_EQ(l.item.seller_identifier, "S1");
    EXPECT_EQ(l.item.buyer_identifier, "B1");
    EXPECT_EQ(l.item.standard_identifier, belvarn::identifier::Identifier::schemed("4000", "0160"));
    EXPECT_EQ(l.item.origin_country, "DE");
    // The line break after 9873 in the document is trimmed away, listVersionID is not kept, and
    // the empty second classification adds nothing to the list.
    EXPECT_EQ(l.item.classification_identifiers,
              std::vector{belvarn::identifier::Identifier::schemed("9873", "STI")});
    // The second property has a name only and is still listed, with its value unset.
    EXPECT_EQ(l.item.attributes, (std::vector<belvarn::invoice::ItemAttribute>{{"Colour", "Red"}, {"Empty", {}}}));
    // These are not in document order: Delivery comes last in the line, after the item, yet stands
    // before Item/Keyword here, so the list runs by path. The unused CreditedQuantity, the line's
    // TaxTotal, the empty classification and the exemption reason are missing on purpose, since
    // the reader drops them without an entry.
    const std::vector<std::string> expected{
        to_string(record::testing::digit_entry("InvoiceLine/AllowanceCharge/ChargeIndicator", "1")),
        to_string(Entry::make(Kind::unmapped, "InvoiceLine/Delivery", report::not_mapped_message)),
        to_string(Entry::make(Kind::unmapped, "Item/Keyword", report::not_mapped_message)),
    };
    EXPECT_EQ(texts(r.entries), expected);
}

// Each case is the content of a single line, so its terms all start at BG-25[0]. The table gives
// the full list of entries expected, and the checks after it hold for all the cases alike.
TEST(UblLines, EdgeCases) {
    struct Case {
        std::string_view name;
        std::string line;  // inside cac:InvoiceLine
        std::vector<std::string> entries;
    };
    // The first and last cases differ in where BT-146 is reported. With no Price at all the entry
    // sits on Invoice/InvoiceLine; with a Price whose amount is empty it sits on
    // Invoice/InvoiceLine/Price, and the line itself gets none for that term. The tax category is
    // reported on the line in both, whether the Item is absent or merely empty. The price-level
    // charge written as 1 gives two entries on one path, one for the digit and one for the charge.
    const Case cases[] = {
        {"no price and no item",
         R"(<cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="C62">1</cbc:InvoicedQuantity>
            <cbc:LineExtensionAmount>0</cbc:LineExtensionAmount>)",
         {to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the item net price is absent; BR-26 requires it, and the model holds a placeholder")
                        .with_term("BG-25[0]/BT-146")),
          to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the invoiced item VAT category code is absent; BR-CO-04 requires it, and the model "
                                "holds a placeholder")
                        .with_term("BG-25[0]/BT-151"))}},
        {"a line document reference of another type",
         R"(<cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="C62">1</cbc:InvoicedQuantity>
            <cbc:LineExtensionAmount>0</cbc:LineExtensionAmount>
            <cac:DocumentReference><cbc:ID>X</cbc:ID><cbc:DocumentTypeCode>916</cbc:DocumentTypeCode></cac:DocumentReference>
            <cac:Item><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID></cac:ClassifiedTaxCategory></cac:Item>
            <cac:Price><cbc:PriceAmount>1</cbc:PriceAmount></cac:Price>)",
         {to_string(Entry::make(Kind::unmapped, "InvoiceLine/DocumentReference/DocumentTypeCode",
                                "a line-level document reference other than the invoiced object (BT-128, type code "
                                "130); not mapped")
                        .with_term("BG-25[0]/BT-128")
                        .with_rule("PEPPOL-EN16931-R101")
                        .with_value("916"))}},
        {"a price-level charge",
         R"(<cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="C62">1</cbc:InvoicedQuantity>
            <cbc:LineExtensionAmount>0</cbc:LineExtensionAmount>
            <cac:Item><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID></cac:ClassifiedTaxCategory></cac:Item>
            <cac:Price><cbc:PriceAmount>1</cbc:PriceAmount><cac:AllowanceCharge><cbc:ChargeIndicator>1</cbc:ChargeIndicator>
              <cbc:Amount>1</cbc:Amount><cbc:BaseAmount>2</cbc:BaseAmount></cac:AllowanceCharge></cac:Price>)",
         {to_string(record::testing::digit_entry("Price/AllowanceCharge/ChargeIndicator", "1")),
          to_string(Entry::make(Kind::malformed, "Price/AllowanceCharge/ChargeIndicator",
                                "a price-level charge; BT-147 is a discount and EN 16931 has no term for a price-level "
                                "charge (R044)")
                        .with_term("BT-147")
                        .with_value("true")
                        .with_rule("PEPPOL-EN16931-R044"))}},
        {"no identifier, quantity, unit or net amount", "<cac:Item/><cac:Price><cbc:PriceAmount/></cac:Price>",
         {to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the invoice line identifier is absent; BR-21 requires it, and the model holds a "
                                "placeholder")
                        .with_term("BG-25[0]/BT-126")),
          to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the invoiced quantity is absent; BR-22 requires it, and the model holds a placeholder")
                        .with_term("BG-25[0]/BT-129")),
          to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the invoiced quantity unit of measure code is absent; BR-23 requires it, and the "
                                "model holds a placeholder")
                        .with_term("BG-25[0]/BT-130")),
          to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the invoice line net amount is absent; BR-24 requires it, and the model holds a "
                                "placeholder")
                        .with_term("BG-25[0]/BT-131")),
          to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine",
                                "the invoiced item VAT category code is absent; BR-CO-04 requires it, and the model "
                                "holds a placeholder")
                        .with_term("BG-25[0]/BT-151")),
          to_string(Entry::make(Kind::missing, "Invoice/InvoiceLine/Price",
                                "the item net price is absent; BR-26 requires it, and the model holds a placeholder")
                        .with_term("BG-25[0]/BT-146"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = read_with_totals(std::string(cen) + "<cac:InvoiceLine>" + c.line + "</cac:InvoiceLine>");
        // A failure here ends the whole test, later cases included, while the entry check below
        // lets the rest go on.
        ASSERT_EQ(r.invoice.lines.size(), 1u);
        EXPECT_EQ(texts(r.entries), c.entries);
        const InvoiceLine& l = r.invoice.lines[0];
        // The price-level charge has an Amount of 1 and a BaseAmount of 2, so this shows that
        // neither ends up as discount or gross price.
        EXPECT_FALSE(l.price.price_discount);
        EXPECT_FALSE(l.price.gross_price);
        // The reference of type 916 has the ID X, which must not be taken for the invoiced object.
        EXPECT_FALSE(l.object_identifier);
    }
}

// Puts a CreditNoteLine and an InvoiceLine under one CreditNote root: both are read and they share
// one list in document order. The second has nothing but an ID, so it would raise several missing
// entries; the test looks only at the values.
TEST(UblLines, CreditNoteLinesTakeTheCreditedQuantity) {
    const auto r = read_with_totals(R"(<cac:CreditNoteLine><cbc:ID>1</cbc:ID>
        <cbc:CreditedQuantity unitCode="H87">3</cbc:CreditedQuantity></cac:CreditNoteLine>
        <cac:InvoiceLine><cbc:ID>2</cbc:ID></cac:InvoiceLine>)",
                                    "CreditNote");
    ASSERT_EQ(r.invoice.lines.size(), 2u);
    // The credited quantity is stored as written, 3 and not -3, and its unit is taken from the
    // same element.
    EXPECT_EQ(r.invoice.lines[0].quantity.value, dec("3"));
    EXPECT_EQ(r.invoice.lines[0].unit_code, "H87");
    EXPECT_EQ(r.invoice.lines[1].id, "2");
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
