// The whole writer at once: an invoice with every term CII carries, written byte for
// byte, and the order of the entries of a write that loses something at every stage.

#include "formats/cii/write/write.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/record/testing.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::cii::write {
namespace {

using namespace belvarn::invoice;
using belvarn::validation::rules::testing::amt;
using belvarn::validation::rules::testing::day;
using belvarn::validation::rules::testing::dec;

// Only the city varies, so in the golden text the CityName tells one address from another: Berlin,
// Köln or Hamburg. The subdivision stays Berlin for them all. The fields come out in another order
// than here, with the post code first and the subdivision last.
PostalAddress full_address(std::string_view city) {
    return PostalAddress{.line1 = "Zeile 1",
                         .line2 = "Zeile 2",
                         .line3 = "Zeile 3",
                         .city = std::string(city),
                         .post_code = "10115",
                         .subdivision = "Berlin",
                         .country = "DE"};
}

// Seller and buyer both start from this and differ only in name until `full_invoice` removes two
// fields from the buyer. The two identifiers cover both spellings: the one with scheme 0088
// becomes a GlobalID, the one without a scheme a plain ID, and the ID is written first although it
// is second in the list. The VAT identifier and the tax registration share one element name and
// are told apart by the schemeID values VA and FC.
Party full_party(std::string_view name) {
    return Party{.name = std::string(name),
                 .trading_name = std::string(name) + " Handel",
                 .identifiers = {Identifier{.content = "4000001123452", .scheme = "0088"}, Identifier{.content = "K-7"}},
                 .legal_registration = Identifier{.content = "HRB 12345", .scheme = "0002"},
                 .vat_identifier = "DE123456789",
                 .tax_registration = "201/113/40209",
                 .additional_legal_information = "Sitz Berlin, AG Charlottenburg",
                 .electronic_address = Identifier{.content = "rechnung@example.org", .scheme = "EM"},
                 .address = full_address("Berlin"),
                 .contact = Contact{.name = "Erika Muster", .phone = "+49 30 1234567", .email = "erika@example.org"}};
}

// Allowances and charges have the same type, so the list an object is put in decides its
// ChargeIndicator, not anything set here. Both callers pass 5.00, which is 5 percent of the fixed
// base 100.00.
LineAllowanceCharge line_ac(std::string_view amount, std::string_view reason, std::string_view code) {
    return LineAllowanceCharge{.amount = amt(amount),
                               .base_amount = amt("100.00"),
                               .percentage = Percentage{dec("5")},
                               .reason = std::string(reason),
                               .reason_code = std::string(code)};
}

// The base and the percentage are fixed while the amount is passed in. For the allowance they
// agree, 2.5 percent of 200.00 being 5.00; for the charge the amount is 10.00, and the golden text
// has it unchanged, so the writer is expected to copy the amount and not to recompute it. Unlike a
// line allowance, this one carries its own VAT category, written as CategoryTradeTax.
DocumentAllowanceCharge doc_ac(std::string_view amount, std::string_view reason, std::string_view code) {
    return DocumentAllowanceCharge{.amount = amt(amount),
                                   .base_amount = amt("200.00"),
                                   .percentage = Percentage{dec("2.5")},
                                   .vat = LineVat{.category = "S", .rate = Percentage{dec("19")}},
                                   .reason = std::string(reason),
                                   .reason_code = std::string(code)};
}

// Every term the CII writer writes, with a credit transfer for the payment means (the
// card and the direct debit are in the table of edge cases).
Invoice full_invoice() {
    Invoice i;
    // Becomes the GuidelineSpecifiedDocumentContextParameter, which follows the business process
    // in the output although it is set first here.
    i.specification_id = "urn:cen.eu:en16931:2017";
    i.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
    // The payment below uses the same string as its remittance information, so it appears twice in
    // the golden text: as the document ID and as PaymentReference.
    i.number = "RE-2024-0042";
    // Dates are held as calendar days and written without dashes, here as 20240305 with format
    // 102.
    i.issue_date = day("2024-03-05");
    // 380 is an invoice code. The second test keeps it and changes only the document kind to
    // provoke a disagreement.
    i.type_code = "380";
    // Written as InvoiceCurrencyCode, and again as the currencyID of the first TaxTotalAmount. The
    // other amounts in the golden text carry no currencyID.
    i.currency = "EUR";
    // A second currency brings a second TaxTotalAmount, marked SEK, whose value is
    // `vat_total_accounting` below. Its TaxCurrencyCode comes before the invoice currency in the
    // output.
    i.vat_accounting_currency = "SEK";
    // Expected as TaxPointDate in the first tax group only. It is the one date here written as a
    // DateString, the element name the reader expects there as well.
    i.vat_point_date = day("2024-03-01");
    // The model's 432 is written as CII's 72, and it is expected in both tax groups.
    i.vat_point_date_code = "432";
    // Shares one SpecifiedTradePaymentTerms element with the payment terms text set further down,
    // and follows that text there.
    i.due_date = day("2024-04-04");
    i.buyer_reference = "04011000-12345-34";
    // One value fills two elements: the project's ID and its Name are both expected as PRJ-1.
    i.project_reference = "PRJ-1";
    i.contract_reference = "VTR-1";
    // At document level the order number is an IssuerAssignedID. The line's reference to the same
    // order uses the same parent element name but puts its value into a LineID.
    i.purchase_order_reference = "BST-1";
    i.sales_order_reference = "AUF-1";
    // This and the despatch advice go into the delivery part, not the agreement, and the despatch
    // advice is written first.
    i.receiving_advice_reference = "WE-1";
    i.despatch_advice_reference = "LS-1";
    // The tender, the invoiced object and the attachment all become AdditionalReferencedDocument
    // elements, and only the TypeCode separates them: 50 for the tender, 130 for the object, 916
    // for the attachment. They are written with the attachment first, then the tender, then the
    // object.
    i.tender_reference = "LOS-1";
    // For an object the scheme goes into a ReferenceTypeCode element after the TypeCode, not into
    // a schemeID attribute as with the party identifiers.
    i.object_identifier = Identifier{.content = "OBJ-1", .scheme = "AUN"};
    // The line has an account of its own, 4712, in an element of the same name, so different
    // values show which one landed where.
    i.accounting_reference = "4711";
    i.payment_terms = "30 Tage netto";
    // The first note has a subject code, which follows the content in the output; the second has
    // none, so its SubjectCode element is left out. The second also holds an ampersand and angle
    // brackets, which must come out as &amp;, &lt; and &gt;.
    i.notes = {InvoiceNote{.subject_code = "AAI", .note = "Erste Notiz"}, InvoiceNote::make("Zweite & <letzte>")};
    // The date of this reference is the only one in the golden text under the qdt prefix, inside
    // FormattedIssueDateTime. One preceding invoice is as many as CII takes; the second test adds
    // another.
    i.preceding_invoices = {PrecedingInvoice{.reference = "RE-2023-0099", .issue_date = day("2023-12-01")}};
    i.seller = full_party("Lieferant GmbH");
    // Identical to the seller apart from the name until the two resets below, which is why the
    // golden text repeats the contact, address and identifiers.
    i.buyer = full_party("Kunde AG");
    i.buyer.additional_legal_information.reset();  // BT-33 is the seller's alone
    // Leaves the buyer with a single SpecifiedTaxRegistration, the one with schemeID VA.
    i.buyer.tax_registration.reset();
    // A payee has neither address nor contact here, so its element holds just the identifier, the
    // name and the legal registration. The legal organization has no TradingBusinessName, unlike
    // that of the seller and the buyer.
    i.payee = Payee{.name = "Factoring AG",
                    .identifier = Identifier{.content = "PAYEE-1", .scheme = "0088"},
                    .legal_registration = Identifier{.content = "HRB 999", .scheme = "0002"}};
    // The VAT identifier is written as it is for the seller, in a SpecifiedTaxRegistration with
    // schemeID VA.
    i.tax_representative =
        TaxRepresentative{.name = "Vertreter GmbH", .vat_identifier = "DE987654321", .address = full_address("Köln")};
    // One object of the model is split in two: the name, location and address go into
    // ShipToTradeParty, while the date goes into a separate ActualDeliverySupplyChainEvent.
    i.delivery = Delivery{.party_name = "Lager Nord",
                          .location = Identifier{.content = "LOC-1", .scheme = "0088"},
                          .date = day("2024-02-28"),
                          .address = full_address("Hamburg")};
    // Covers a whole leap-year February, so the end must be written as 20240229. The line has a
    // shorter period in an element of the same name, ending on the 15th.
    i.invoicing_period = Period{.start = day("2024-02-01"), .end = day("2024-02-29")};
    // The parts end up in different places. The code and its text open the payment means element
    // and the account and provider follow as IBANID and BICID, but the remittance information is
    // written outside it, as PaymentReference at the head of the settlement. The transfer sits in
    // a vector, since the credit transfer form of the means holds a list.
    i.payment = PaymentInstructions{
        .means_code = "58",
        .means_text = "SEPA-Überweisung",
        .remittance_information = "RE-2024-0042",
        .means = PaymentMeans{std::vector<CreditTransfer>{CreditTransfer{
            .account_identifier = "DE89370400440532013000", .account_name = "Lieferant", .provider_identifier = "COBADEFFXXX"}}}};
    // Allowances are written before charges, with the indicator false here and true for the
    // charge.
    i.allowances = {doc_ac("5.00", "Rabatt", "95")};
    i.charges = {doc_ac("10.00", "Fracht", "FC")};
    // The first group is the net 200.00 less the allowance 5.00 plus the charge 10.00, so 205.00,
    // and 19 percent of that is 38.95. The second is an exempt group with zero amounts: zeros are
    // present values and must be written as 0.00, not left out. Only this group has an exemption
    // reason and code.
    i.vat_breakdown = {
        VatBreakdown{.taxable_amount = amt("205.00"), .tax_amount = amt("38.95"), .category = "S", .rate = Percentage{dec("19")}},
        VatBreakdown{.taxable_amount = amt("0.00"),
                     .tax_amount = amt("0.00"),
                     .category = "E",
                     .rate = Percentage{dec("0")},
                     .exemption_reason = "Steuerbefreit",
                     .exemption_reason_code = "VATEX-EU-132"}};
    // Four bytes are enough to show the encoding: three of them fill one Base64 group and the
    // fourth needs padding, which gives JVBERg==.
    const std::vector<std::byte> pdf{std::byte{'%'}, std::byte{'P'}, std::byte{'D'}, std::byte{'F'}};
    // The result of `make` is dereferenced without a test, so the arguments must be ones it
    // accepts. The description is written as Name, and the media type and file name become
    // attributes of the binary object.
    i.attachments = {SupportingDocument{.reference = "ANL-1",
                                        .description = "Stundenzettel",
                                        .uri = "https://example.org/anl-1",
                                        .attachment = *Attachment::make(pdf, "application/pdf", "anl-1.pdf")}};
    // Built separately and copied into the invoice at the end, so changes to `l` after that point
    // would not reach it.
    InvoiceLine l;
    l.id = "1";
    l.note = "Zeilennotiz";
    // Refers to a position within an order; in the output it is the only child of the line's
    // BuyerOrderReferencedDocument.
    l.order_line_reference = "BST-1/3";
    l.accounting_reference = "4712";
    l.object_identifier = Identifier{.content = "OBJ-L1", .scheme = "AUN"};
    // The quantity and its unit are separate fields here but one element in the output, with the
    // unit as the unitCode attribute of BilledQuantity.
    l.quantity = Quantity{dec("2")};
    l.unit_code = "C62";
    // Two units at 100.00 make 200.00; the allowance and the charge of 5.00 below cancel out. It
    // is also the line total in the document totals, as this is the only line.
    l.net_amount = amt("200.00");
    l.period = Period{.start = day("2024-02-01"), .end = day("2024-02-15")};
    // The reason code is an allowance code, 95, while the charge below uses a code from another
    // list, ABL; both go into the same ReasonCode element.
    l.allowances = {line_ac("5.00", "Mengenrabatt", "95")};
    l.charges = {line_ac("5.00", "Verpackung", "ABL")};
    // The gross price 110 less the discount 10 gives the net price 100. In the output the discount
    // is nested inside the gross price as an allowance, so it has no place without one, which the
    // second test exploits. The base quantity belongs to both prices and is written twice. Unit
    // prices lose their trailing zeros, 110.00 becoming 110, whereas amounts such as 200.00 keep
    // two decimals.
    l.price = PriceDetails{.net_price = UnitPriceAmount{dec("100.00")},
                           .price_discount = UnitPriceAmount{dec("10.00")},
                           .gross_price = UnitPriceAmount{dec("110.00")},
                           .base_quantity = Quantity{dec("1")},
                           .base_quantity_code = "C62"};
    // Rates are also written without trailing zeros, as 19. The TypeCode VAT beside it has no
    // counterpart in the model and is supplied by the writer.
    l.vat = LineVat{.category = "S", .rate = Percentage{dec("19")}};
    // The standard identifier leads as GlobalID, ahead of the seller's and the buyer's own
    // numbers. The attribute's name is written as a Description, the same element name that also
    // holds the item's description one level up, so the nesting is what tells them apart.
    l.item = Item{.name = "Beratung",
                  .description = "Anforderungsanalyse",
                  .seller_identifier = "ART-1",
                  .buyer_identifier = "KD-ART-1",
                  .standard_identifier = Identifier{.content = "4012345000009", .scheme = "0160"},
                  .classification_identifiers = {Identifier{.content = "72224000", .scheme = "STI", .scheme_version = "2008"}},
                  .origin_country = "DE",
                  .attributes = {ItemAttribute{.name = "Farbe", .value = "blau"}}};
    i.lines = {l};
    // The totals add up: 200.00 less 5.00 plus 10.00 is 205.00, with VAT of 38.95 it is 243.95,
    // and less the 43.95 paid it is 200.00 due. The 440.00 is in the accounting currency and takes
    // no part in the sum. The zero rounding is still expected as an element. In the output the
    // charge total precedes the allowance total and the rounding precedes the gross total.
    i.totals = DocumentTotals{.line_total = amt("200.00"),
                              .allowance_total = amt("5.00"),
                              .charge_total = amt("10.00"),
                              .taxable_total = amt("205.00"),
                              .vat_total = amt("38.95"),
                              .vat_total_accounting = amt("440.00"),
                              .gross_total = amt("243.95"),
                              .paid = amt("43.95"),
                              .rounding = amt("0.00"),
                              .due = amt("200.00")};
    return i;
}

// Compared byte for byte, so indentation, attribute order and the final newline all count, and
// this source must stay UTF-8 for the umlauts. The text starts right after the opening delimiter
// because a newline there would be part of the value. It is a raw string, so entities such as
// &amp; stand exactly as they are written to the document. When a value in `full_invoice` changes,
// the matching lines here have to change with it.
constexpr std::string_view golden = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100" xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100" xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100" xmlns:qdt="urn:un:unece:uncefact:data:standard:QualifiedDataType:100">
  <rsm:ExchangedDocumentContext>
    <ram:BusinessProcessSpecifiedDocumentContextParameter>
      <ram:ID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</ram:ID>
    </ram:BusinessProcessSpecifiedDocumentContextParameter>
    <ram:GuidelineSpecifiedDocumentContextParameter>
      <ram:ID>urn:cen.eu:en16931:2017</ram:ID>
    </ram:GuidelineSpecifiedDocumentContextParameter>
  </rsm:ExchangedDocumentContext>
  <rsm:ExchangedDocument>
    <ram:ID>RE-2024-0042</ram:ID>
    <ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime>
      <udt:DateTimeString format="102">20240305</udt:DateTimeString>
    </ram:IssueDateTime>
    <ram:IncludedNote>
      <ram:Content>Erste Notiz</ram:Content>
      <ram:SubjectCode>AAI</ram:SubjectCode>
    </ram:IncludedNote>
    <ram:IncludedNote>
      <ram:Content>Zweite &amp; &lt;letzte&gt;</ram:Content>
    </ram:IncludedNote>
  </rsm:ExchangedDocument>
  <rsm:SupplyChainTradeTransaction>
    <ram:IncludedSupplyChainTradeLineItem>
      <ram:AssociatedDocumentLineDocument>
        <ram:LineID>1</ram:LineID>
        <ram:IncludedNote>
          <ram:Content>Zeilennotiz</ram:Content>
        </ram:IncludedNote>
      </ram:AssociatedDocumentLineDocument>
      <ram:SpecifiedTradeProduct>
        <ram:GlobalID schemeID="0160">4012345000009</ram:GlobalID>
        <ram:SellerAssignedID>ART-1</ram:SellerAssignedID>
        <ram:BuyerAssignedID>KD-ART-1</ram:BuyerAssignedID>
        <ram:Name>Beratung</ram:Name>
        <ram:Description>Anforderungsanalyse</ram:Description>
        <ram:ApplicableProductCharacteristic>
          <ram:Description>Farbe</ram:Description>
          <ram:Value>blau</ram:Value>
        </ram:ApplicableProductCharacteristic>
        <ram:DesignatedProductClassification>
          <ram:ClassCode listID="STI">72224000</ram:ClassCode>
        </ram:DesignatedProductClassification>
        <ram:OriginTradeCountry>
          <ram:ID>DE</ram:ID>
        </ram:OriginTradeCountry>
      </ram:SpecifiedTradeProduct>
      <ram:SpecifiedLineTradeAgreement>
        <ram:BuyerOrderReferencedDocument>
          <ram:LineID>BST-1/3</ram:LineID>
        </ram:BuyerOrderReferencedDocument>
        <ram:GrossPriceProductTradePrice>
          <ram:ChargeAmount>110</ram:ChargeAmount>
          <ram:BasisQuantity unitCode="C62">1</ram:BasisQuantity>
          <ram:AppliedTradeAllowanceCharge>
            <ram:ChargeIndicator>
              <udt:Indicator>false</udt:Indicator>
            </ram:ChargeIndicator>
            <ram:ActualAmount>10</ram:ActualAmount>
          </ram:AppliedTradeAllowanceCharge>
        </ram:GrossPriceProductTradePrice>
        <ram:NetPriceProductTradePrice>
          <ram:ChargeAmount>100</ram:ChargeAmount>
          <ram:BasisQuantity unitCode="C62">1</ram:BasisQuantity>
        </ram:NetPriceProductTradePrice>
      </ram:SpecifiedLineTradeAgreement>
      <ram:SpecifiedLineTradeDelivery>
        <ram:BilledQuantity unitCode="C62">2</ram:BilledQuantity>
      </ram:SpecifiedLineTradeDelivery>
      <ram:SpecifiedLineTradeSettlement>
        <ram:ApplicableTradeTax>
          <ram:TypeCode>VAT</ram:TypeCode>
          <ram:CategoryCode>S</ram:CategoryCode>
          <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
        </ram:ApplicableTradeTax>
        <ram:BillingSpecifiedPeriod>
          <ram:StartDateTime>
            <udt:DateTimeString format="102">20240201</udt:DateTimeString>
          </ram:StartDateTime>
          <ram:EndDateTime>
            <udt:DateTimeString format="102">20240215</udt:DateTimeString>
          </ram:EndDateTime>
        </ram:BillingSpecifiedPeriod>
        <ram:SpecifiedTradeAllowanceCharge>
          <ram:ChargeIndicator>
            <udt:Indicator>false</udt:Indicator>
          </ram:ChargeIndicator>
          <ram:CalculationPercent>5</ram:CalculationPercent>
          <ram:BasisAmount>100.00</ram:BasisAmount>
          <ram:ActualAmount>5.00</ram:ActualAmount>
          <ram:ReasonCode>95</ram:ReasonCode>
          <ram:Reason>Mengenrabatt</ram:Reason>
        </ram:SpecifiedTradeAllowanceCharge>
        <ram:SpecifiedTradeAllowanceCharge>
          <ram:ChargeIndicator>
            <udt:Indicator>true</udt:Indicator>
          </ram:ChargeIndicator>
          <ram:CalculationPercent>5</ram:CalculationPercent>
          <ram:BasisAmount>100.00</ram:BasisAmount>
          <ram:ActualAmount>5.00</ram:ActualAmount>
          <ram:ReasonCode>ABL</ram:ReasonCode>
          <ram:Reason>Verpackung</ram:Reason>
        </ram:SpecifiedTradeAllowanceCharge>
        <ram:SpecifiedTradeSettlementLineMonetarySummation>
          <ram:LineTotalAmount>200.00</ram:LineTotalAmount>
        </ram:SpecifiedTradeSettlementLineMonetarySummation>
        <ram:AdditionalReferencedDocument>
          <ram:IssuerAssignedID>OBJ-L1</ram:IssuerAssignedID>
          <ram:TypeCode>130</ram:TypeCode>
          <ram:ReferenceTypeCode>AUN</ram:ReferenceTypeCode>
        </ram:AdditionalReferencedDocument>
        <ram:ReceivableSpecifiedTradeAccountingAccount>
          <ram:ID>4712</ram:ID>
        </ram:ReceivableSpecifiedTradeAccountingAccount>
      </ram:SpecifiedLineTradeSettlement>
    </ram:IncludedSupplyChainTradeLineItem>
    <ram:ApplicableHeaderTradeAgreement>
      <ram:BuyerReference>04011000-12345-34</ram:BuyerReference>
      <ram:SellerTradeParty>
        <ram:ID>K-7</ram:ID>
        <ram:GlobalID schemeID="0088">4000001123452</ram:GlobalID>
        <ram:Name>Lieferant GmbH</ram:Name>
        <ram:Description>Sitz Berlin, AG Charlottenburg</ram:Description>
        <ram:SpecifiedLegalOrganization>
          <ram:ID schemeID="0002">HRB 12345</ram:ID>
          <ram:TradingBusinessName>Lieferant GmbH Handel</ram:TradingBusinessName>
        </ram:SpecifiedLegalOrganization>
        <ram:DefinedTradeContact>
          <ram:PersonName>Erika Muster</ram:PersonName>
          <ram:TelephoneUniversalCommunication>
            <ram:CompleteNumber>+49 30 1234567</ram:CompleteNumber>
          </ram:TelephoneUniversalCommunication>
          <ram:EmailURIUniversalCommunication>
            <ram:URIID>erika@example.org</ram:URIID>
          </ram:EmailURIUniversalCommunication>
        </ram:DefinedTradeContact>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>10115</ram:PostcodeCode>
          <ram:LineOne>Zeile 1</ram:LineOne>
          <ram:LineTwo>Zeile 2</ram:LineTwo>
          <ram:LineThree>Zeile 3</ram:LineThree>
          <ram:CityName>Berlin</ram:CityName>
          <ram:CountryID>DE</ram:CountryID>
          <ram:CountrySubDivisionName>Berlin</ram:CountrySubDivisionName>
        </ram:PostalTradeAddress>
        <ram:URIUniversalCommunication>
          <ram:URIID schemeID="EM">rechnung@example.org</ram:URIID>
        </ram:URIUniversalCommunication>
        <ram:SpecifiedTaxRegistration>
          <ram:ID schemeID="VA">DE123456789</ram:ID>
        </ram:SpecifiedTaxRegistration>
        <ram:SpecifiedTaxRegistration>
          <ram:ID schemeID="FC">201/113/40209</ram:ID>
        </ram:SpecifiedTaxRegistration>
      </ram:SellerTradeParty>
      <ram:BuyerTradeParty>
        <ram:ID>K-7</ram:ID>
        <ram:GlobalID schemeID="0088">4000001123452</ram:GlobalID>
        <ram:Name>Kunde AG</ram:Name>
        <ram:SpecifiedLegalOrganization>
          <ram:ID schemeID="0002">HRB 12345</ram:ID>
          <ram:TradingBusinessName>Kunde AG Handel</ram:TradingBusinessName>
        </ram:SpecifiedLegalOrganization>
        <ram:DefinedTradeContact>
          <ram:PersonName>Erika Muster</ram:PersonName>
          <ram:TelephoneUniversalCommunication>
            <ram:CompleteNumber>+49 30 1234567</ram:CompleteNumber>
          </ram:TelephoneUniversalCommunication>
          <ram:EmailURIUniversalCommunication>
            <ram:URIID>erika@example.org</ram:URIID>
          </ram:EmailURIUniversalCommunication>
        </ram:DefinedTradeContact>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>10115</ram:PostcodeCode>
          <ram:LineOne>Zeile 1</ram:LineOne>
          <ram:LineTwo>Zeile 2</ram:LineTwo>
          <ram:LineThree>Zeile 3</ram:LineThree>
          <ram:CityName>Berlin</ram:CityName>
          <ram:CountryID>DE</ram:CountryID>
          <ram:CountrySubDivisionName>Berlin</ram:CountrySubDivisionName>
        </ram:PostalTradeAddress>
        <ram:URIUniversalCommunication>
          <ram:URIID schemeID="EM">rechnung@example.org</ram:URIID>
        </ram:URIUniversalCommunication>
        <ram:SpecifiedTaxRegistration>
          <ram:ID schemeID="VA">DE123456789</ram:ID>
        </ram:SpecifiedTaxRegistration>
      </ram:BuyerTradeParty>
      <ram:SellerTaxRepresentativeTradeParty>
        <ram:Name>Vertreter GmbH</ram:Name>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>10115</ram:PostcodeCode>
          <ram:LineOne>Zeile 1</ram:LineOne>
          <ram:LineTwo>Zeile 2</ram:LineTwo>
          <ram:LineThree>Zeile 3</ram:LineThree>
          <ram:CityName>Köln</ram:CityName>
          <ram:CountryID>DE</ram:CountryID>
          <ram:CountrySubDivisionName>Berlin</ram:CountrySubDivisionName>
        </ram:PostalTradeAddress>
        <ram:SpecifiedTaxRegistration>
          <ram:ID schemeID="VA">DE987654321</ram:ID>
        </ram:SpecifiedTaxRegistration>
      </ram:SellerTaxRepresentativeTradeParty>
      <ram:SellerOrderReferencedDocument>
        <ram:IssuerAssignedID>AUF-1</ram:IssuerAssignedID>
      </ram:SellerOrderReferencedDocument>
      <ram:BuyerOrderReferencedDocument>
        <ram:IssuerAssignedID>BST-1</ram:IssuerAssignedID>
      </ram:BuyerOrderReferencedDocument>
      <ram:ContractReferencedDocument>
        <ram:IssuerAssignedID>VTR-1</ram:IssuerAssignedID>
      </ram:ContractReferencedDocument>
      <ram:AdditionalReferencedDocument>
        <ram:IssuerAssignedID>ANL-1</ram:IssuerAssignedID>
        <ram:URIID>https://example.org/anl-1</ram:URIID>
        <ram:TypeCode>916</ram:TypeCode>
        <ram:Name>Stundenzettel</ram:Name>
        <ram:AttachmentBinaryObject mimeCode="application/pdf" filename="anl-1.pdf">JVBERg==</ram:AttachmentBinaryObject>
      </ram:AdditionalReferencedDocument>
      <ram:AdditionalReferencedDocument>
        <ram:IssuerAssignedID>LOS-1</ram:IssuerAssignedID>
        <ram:TypeCode>50</ram:TypeCode>
      </ram:AdditionalReferencedDocument>
      <ram:AdditionalReferencedDocument>
        <ram:IssuerAssignedID>OBJ-1</ram:IssuerAssignedID>
        <ram:TypeCode>130</ram:TypeCode>
        <ram:ReferenceTypeCode>AUN</ram:ReferenceTypeCode>
      </ram:AdditionalReferencedDocument>
      <ram:SpecifiedProcuringProject>
        <ram:ID>PRJ-1</ram:ID>
        <ram:Name>PRJ-1</ram:Name>
      </ram:SpecifiedProcuringProject>
    </ram:ApplicableHeaderTradeAgreement>
    <ram:ApplicableHeaderTradeDelivery>
      <ram:ShipToTradeParty>
        <ram:GlobalID schemeID="0088">LOC-1</ram:GlobalID>
        <ram:Name>Lager Nord</ram:Name>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>10115</ram:PostcodeCode>
          <ram:LineOne>Zeile 1</ram:LineOne>
          <ram:LineTwo>Zeile 2</ram:LineTwo>
          <ram:LineThree>Zeile 3</ram:LineThree>
          <ram:CityName>Hamburg</ram:CityName>
          <ram:CountryID>DE</ram:CountryID>
          <ram:CountrySubDivisionName>Berlin</ram:CountrySubDivisionName>
        </ram:PostalTradeAddress>
      </ram:ShipToTradeParty>
      <ram:ActualDeliverySupplyChainEvent>
        <ram:OccurrenceDateTime>
          <udt:DateTimeString format="102">20240228</udt:DateTimeString>
        </ram:OccurrenceDateTime>
      </ram:ActualDeliverySupplyChainEvent>
      <ram:DespatchAdviceReferencedDocument>
        <ram:IssuerAssignedID>LS-1</ram:IssuerAssignedID>
      </ram:DespatchAdviceReferencedDocument>
      <ram:ReceivingAdviceReferencedDocument>
        <ram:IssuerAssignedID>WE-1</ram:IssuerAssignedID>
      </ram:ReceivingAdviceReferencedDocument>
    </ram:ApplicableHeaderTradeDelivery>
    <ram:ApplicableHeaderTradeSettlement>
      <ram:PaymentReference>RE-2024-0042</ram:PaymentReference>
      <ram:TaxCurrencyCode>SEK</ram:TaxCurrencyCode>
      <ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
      <ram:PayeeTradeParty>
        <ram:GlobalID schemeID="0088">PAYEE-1</ram:GlobalID>
        <ram:Name>Factoring AG</ram:Name>
        <ram:SpecifiedLegalOrganization>
          <ram:ID schemeID="0002">HRB 999</ram:ID>
        </ram:SpecifiedLegalOrganization>
      </ram:PayeeTradeParty>
      <ram:SpecifiedTradeSettlementPaymentMeans>
        <ram:TypeCode>58</ram:TypeCode>
        <ram:Information>SEPA-Überweisung</ram:Information>
        <ram:PayeePartyCreditorFinancialAccount>
          <ram:IBANID>DE89370400440532013000</ram:IBANID>
          <ram:AccountName>Lieferant</ram:AccountName>
        </ram:PayeePartyCreditorFinancialAccount>
        <ram:PayeeSpecifiedCreditorFinancialInstitution>
          <ram:BICID>COBADEFFXXX</ram:BICID>
        </ram:PayeeSpecifiedCreditorFinancialInstitution>
      </ram:SpecifiedTradeSettlementPaymentMeans>
      <ram:ApplicableTradeTax>
        <ram:CalculatedAmount>38.95</ram:CalculatedAmount>
        <ram:TypeCode>VAT</ram:TypeCode>
        <ram:BasisAmount>205.00</ram:BasisAmount>
        <ram:CategoryCode>S</ram:CategoryCode>
        <ram:TaxPointDate>
          <udt:DateString format="102">20240301</udt:DateString>
        </ram:TaxPointDate>
        <ram:DueDateTypeCode>72</ram:DueDateTypeCode>
        <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
      </ram:ApplicableTradeTax>
      <ram:ApplicableTradeTax>
        <ram:CalculatedAmount>0.00</ram:CalculatedAmount>
        <ram:TypeCode>VAT</ram:TypeCode>
        <ram:ExemptionReason>Steuerbefreit</ram:ExemptionReason>
        <ram:BasisAmount>0.00</ram:BasisAmount>
        <ram:CategoryCode>E</ram:CategoryCode>
        <ram:ExemptionReasonCode>VATEX-EU-132</ram:ExemptionReasonCode>
        <ram:DueDateTypeCode>72</ram:DueDateTypeCode>
        <ram:RateApplicablePercent>0</ram:RateApplicablePercent>
      </ram:ApplicableTradeTax>
      <ram:BillingSpecifiedPeriod>
        <ram:StartDateTime>
          <udt:DateTimeString format="102">20240201</udt:DateTimeString>
        </ram:StartDateTime>
        <ram:EndDateTime>
          <udt:DateTimeString format="102">20240229</udt:DateTimeString>
        </ram:EndDateTime>
      </ram:BillingSpecifiedPeriod>
      <ram:SpecifiedTradeAllowanceCharge>
        <ram:ChargeIndicator>
          <udt:Indicator>false</udt:Indicator>
        </ram:ChargeIndicator>
        <ram:CalculationPercent>2.5</ram:CalculationPercent>
        <ram:BasisAmount>200.00</ram:BasisAmount>
        <ram:ActualAmount>5.00</ram:ActualAmount>
        <ram:ReasonCode>95</ram:ReasonCode>
        <ram:Reason>Rabatt</ram:Reason>
        <ram:CategoryTradeTax>
          <ram:TypeCode>VAT</ram:TypeCode>
          <ram:CategoryCode>S</ram:CategoryCode>
          <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
        </ram:CategoryTradeTax>
      </ram:SpecifiedTradeAllowanceCharge>
      <ram:SpecifiedTradeAllowanceCharge>
        <ram:ChargeIndicator>
          <udt:Indicator>true</udt:Indicator>
        </ram:ChargeIndicator>
        <ram:CalculationPercent>2.5</ram:CalculationPercent>
        <ram:BasisAmount>200.00</ram:BasisAmount>
        <ram:ActualAmount>10.00</ram:ActualAmount>
        <ram:ReasonCode>FC</ram:ReasonCode>
        <ram:Reason>Fracht</ram:Reason>
        <ram:CategoryTradeTax>
          <ram:TypeCode>VAT</ram:TypeCode>
          <ram:CategoryCode>S</ram:CategoryCode>
          <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
        </ram:CategoryTradeTax>
      </ram:SpecifiedTradeAllowanceCharge>
      <ram:SpecifiedTradePaymentTerms>
        <ram:Description>30 Tage netto</ram:Description>
        <ram:DueDateDateTime>
          <udt:DateTimeString format="102">20240404</udt:DateTimeString>
        </ram:DueDateDateTime>
      </ram:SpecifiedTradePaymentTerms>
      <ram:SpecifiedTradeSettlementHeaderMonetarySummation>
        <ram:LineTotalAmount>200.00</ram:LineTotalAmount>
        <ram:ChargeTotalAmount>10.00</ram:ChargeTotalAmount>
        <ram:AllowanceTotalAmount>5.00</ram:AllowanceTotalAmount>
        <ram:TaxBasisTotalAmount>205.00</ram:TaxBasisTotalAmount>
        <ram:TaxTotalAmount currencyID="EUR">38.95</ram:TaxTotalAmount>
        <ram:TaxTotalAmount currencyID="SEK">440.00</ram:TaxTotalAmount>
        <ram:RoundingAmount>0.00</ram:RoundingAmount>
        <ram:GrandTotalAmount>243.95</ram:GrandTotalAmount>
        <ram:TotalPrepaidAmount>43.95</ram:TotalPrepaidAmount>
        <ram:DuePayableAmount>200.00</ram:DuePayableAmount>
      </ram:SpecifiedTradeSettlementHeaderMonetarySummation>
      <ram:InvoiceReferencedDocument>
        <ram:IssuerAssignedID>RE-2023-0099</ram:IssuerAssignedID>
        <ram:FormattedIssueDateTime>
          <qdt:DateTimeString format="102">20231201</qdt:DateTimeString>
        </ram:FormattedIssueDateTime>
      </ram:InvoiceReferencedDocument>
      <ram:ReceivableSpecifiedTradeAccountingAccount>
        <ram:ID>4711</ram:ID>
      </ram:ReceivableSpecifiedTradeAccountingAccount>
    </ram:ApplicableHeaderTradeSettlement>
  </rsm:SupplyChainTradeTransaction>
</rsm:CrossIndustryInvoice>
)xml";

TEST(CiiWriteGolden, EveryTermWrittenByteForByte) {
    const auto written = write(full_invoice());
    // One comparison covers element order, escaping, number formats and the elements left out, so
    // a failure prints both documents in full.
    EXPECT_EQ(written.text, golden);
    // The expected list is empty: for this invoice the writer is to report nothing dropped,
    // derived or against the schema. An extra entry fails the test even when the text matches.
    EXPECT_EQ(record::testing::texts(written.entries), std::vector<std::string>{});
}

// Entries come in the order of the stages that record them, whatever the element order:
// the document, the lines, the settlement, and last what rendering leaves out (here a
// control character in the agreement).
TEST(CiiWriteGolden, EntriesInTheOrderOfTheStages) {
    // Starts from the invoice that yields no entries, so the changes below account for whatever is
    // reported.
    Invoice i = full_invoice();
    // The type code stays at 380, which is not a credit-note code. CII has no other place to say
    // that this is a credit note, so the kind is lost and reported.
    i.kind = DocumentKind::CreditNote;
    // D16B requires the ID element, so its absence is reported as a schema entry and not as a
    // drop.
    i.number.reset();
    // The control character 0x01 cannot appear in XML 1.0, even escaped. It is found only when the
    // text is rendered, so this entry comes last although the agreement stands before the
    // settlement in the document; it has a full path but no term.
    i.buyer_reference = std::string("04011000\x01");
    // This group and the two below have no written form in this CII writer. They are reported with
    // the document, ahead of the entries for the lines, even where the path given is the
    // settlement.
    i.extensions.sub_invoice_lines = {{0, {belvarn::extensions::SubInvoiceLine{.id = "1.1"}}}};
    i.extensions.third_party_payments = {belvarn::extensions::ThirdPartyPayment{.payment_type = "A"}};
    i.extensions.advance_payments = {belvarn::extensions::AdvancePayment{.gross = amt("1.00")}};
    // The copy is made before the changes below, so the first line stays complete and the entries
    // that carry a line index name BG-25[1]. Pushing an element of the same vector is allowed:
    // `push_back` must cope with a reference into its own storage.
    i.lines.push_back(i.lines[0]);
    // The discount of 10 stays behind without the gross price it would be nested in, so it is
    // dropped.
    i.lines[1].price.gross_price.reset();
    // An attribute with a value but no name: the value is kept, and the Description that the
    // schema requires is written empty. That makes it the only `derived` entry; the others are
    // drops apart from the schema one.
    i.lines[1].item.attributes = {ItemAttribute{.value = "rot"}};
    // Not one of the model codes 3, 35 and 432, so there is no CII code to write. One entry is
    // expected although the invoice has two tax groups.
    i.vat_point_date_code = "999";
    // The first reference is still written; the one at index 1 is dropped and named as BG-3[1],
    // with its number as the value.
    i.preceding_invoices.push_back(PrecedingInvoice{.reference = "RE-2023-0100"});
    // A period that is present but empty is not the same as no period: having none would be
    // silent, while this one is reported because the element cannot express it.
    i.invoicing_period = Period{};
    const auto written = write(i);
    // Five entries from the document come first, then two from the second line, three from the
    // settlement and one from rendering. Within the line the product comes before the price, and
    // within the settlement the tax code comes before the period and the preceding invoice, which
    // is also their order in the document. In the text form the kind is padded to a fixed width,
    // and a value, rule or hint appears only when the entry has one.
    const std::vector<std::string> want = {
        "schema       rsm:ExchangedDocument/ram:ID (BT-1) — absent, and D16B requires it: the document is not schema-valid (BR-02 reports the absence on the model)",
        "dropped      rsm:ExchangedDocument/ram:TypeCode (BT-3) = \"380\" — the document is a credit note and BT-3 is not a UNTDID 1001 credit-note code — CII carries the distinction in BT-3 alone, so it reads back as an invoice (BR-CL-01 reports the same disagreement on the model)",
        "dropped      ram:IncludedSupplyChainTradeLineItem (BG-DEX-01) — XRechnung does not support sub invoice lines in CII at all (ram:ParentLineID is forbidden), so they are not written [BR-DEX-15] [hint: UBL carries them; write UBL]",
        "dropped      ram:ApplicableHeaderTradeSettlement (BG-DEX-09) — the CII binding does not write this XRechnung Extension group yet [hint: UBL carries it; write UBL]",
        "dropped      ram:ApplicableHeaderTradeSettlement (BG-X-45[0]) — the CII binding does not write advance payments, a ZUGFeRD / Factur-X EXTENDED group",
        "derived      ram:SpecifiedTradeProduct/ram:ApplicableProductCharacteristic/ram:Description (BG-32[0]/BT-160) — absent, and D16B requires the element: written empty",
        "dropped      ram:GrossPriceProductTradePrice/ram:AppliedTradeAllowanceCharge (BG-25[1]/BT-147) = \"10\" — CII nests the discount inside the gross price, and BT-148 is absent",
        "dropped      ram:ApplicableTradeTax/ram:DueDateTypeCode (BT-8) = \"999\" — no CII spelling — ram:DueDateTypeCode carries 5, 29 or 72 for the model's 3, 35 or 432 (BR-CL-06 reports it on the model)",
        "dropped      ram:BillingSpecifiedPeriod (BG-14) — present with neither a start nor an end date, which this element cannot express (BR-CO-19 / BR-CO-20 report it on the model)",
        "dropped      ram:ApplicableHeaderTradeSettlement/ram:InvoiceReferencedDocument (BG-3[1]) = \"RE-2023-0100\" — CII allows one ram:InvoiceReferencedDocument, so only the first preceding invoice is written [hint: UBL carries them all]",
        "dropped      rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:BuyerReference — characters XML 1.0 cannot represent were left out of the value",
    };
    // Compares the whole list in order, so an entry that moves to another stage fails the test
    // just as a missing one does.
    EXPECT_EQ(record::testing::texts(written.entries), want);
}

}  // namespace
}  // namespace belvarn_formats::cii::write
