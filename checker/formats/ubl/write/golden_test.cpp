// One invoice and one credit note written byte for byte: the root and its namespaces,
// the element order rendering gives, the attributes and the indentation.

#include "formats/ubl/write/write.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/record/testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::ubl::write {
namespace {

using namespace belvarn::invoice;
using belvarn::validation::rules::testing::amt;
using belvarn::validation::rules::testing::day;
using belvarn::validation::rules::testing::dec;
using belvarn::validation::rules::testing::sample_invoice;

// The sample with a term of most groups, written in an order of its own.
Invoice fuller_invoice() {
    // Terms not set below come from the shared sample: number, dates, both parties, payment and
    // the one line of 2 pieces at 50, giving 100.00 net, 19.00 VAT and 119.00 payable. A change to
    // one of those values in the sample header therefore moves both golden texts, even when the
    // writer itself is untouched.
    Invoice i = sample_invoice();
    // Rendered as cbc:ProfileID, directly after the customization ID and ahead of the document
    // number, although the sample already set that number before this assignment runs.
    i.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
    // Subject code and text share one cbc:Note: the code goes between two hash signs in front of
    // the text, so AAK and Skonto become #AAK#Skonto.
    i.notes = {InvoiceNote{.subject_code = "AAK", .note = "Skonto"}};
    // Set before the purchase order on purpose of the test: in the invoice it must still come out
    // after cac:OrderReference and cac:BillingReference. It is also one of the terms whose form
    // depends on the document kind, being a cac:ProjectReference in the invoice and a
    // cac:AdditionalDocumentReference in the credit note.
    i.project_reference = "PRJ-1";
    // Rendered as the ID inside cac:OrderReference, at the same place in both documents, between
    // the invoice period and the billing reference.
    i.purchase_order_reference = "PO-1";
    // Both ends are given, so the golden texts pin start before end. No description code is
    // expected inside this cac:InvoicePeriod.
    i.invoicing_period = Period{.start = day("2024-01-01"), .end = day("2024-01-31")};
    // A reference with a date gives two children, ID and then IssueDate, nested two levels deep
    // under cac:BillingReference. The date is that of the earlier invoice, 2023-12-01, and must
    // not be mixed up with the 2024-01-15 of the document.
    i.preceding_invoices = {PrecedingInvoice{.reference = "RE-0", .issue_date = day("2023-12-01")}};
    // The assignment replaces the whole list, so exactly one cac:PartyIdentification is expected
    // for the seller, between the endpoint and the address. Its scheme becomes the schemeID
    // attribute; with no scheme version set, no schemeVersionID appears.
    i.seller.identifiers = {Identifier{.content = "4000001123452", .scheme = "0088"}};
    // The arrow needs the sample to hold payment instructions already; it does not create them.
    // The text becomes the name attribute of cbc:PaymentMeansCode, and its umlaut checks that
    // non-ASCII text reaches an attribute value unchanged and not as a character reference.
    i.payment->means_text = "Überweisung";
    // Rendered as cbc:PaymentID. In the credit note the due date stands between the means code and
    // this element, so the value also fixes that order. It equals the document number, but the two
    // are separate terms and are written independently.
    i.payment->remittance_information = "INV-2024-001";
    // A charge, so cbc:ChargeIndicator is true, and the reason is expected before the amount. The
    // totals are left as the sample has them: the goldens keep 100.00 and 119.00 next to this
    // 5.00, which shows that the writer copies the totals of the model and does not recompute
    // them.
    i.charges = {DocumentAllowanceCharge{.amount = amt("5.00"),
                                         .vat = LineVat{.category = "S", .rate = Percentage{dec("19")}},
                                         .reason = "Fracht"}};
    // Indexing needs the sample to have at least one line. Here the scheme is written as listID,
    // not as the schemeID used for party identifiers, because the element is a classification
    // code.
    i.lines[0].item.classification_identifiers = {Identifier{.content = "44", .scheme = "STI"}};
    // Unit prices lose trailing zeros where amounts keep two decimals: 55.00 is expected as 55 in
    // cbc:BaseAmount, while the 5.00 of the document charge stays 5.00.
    i.lines[0].price.gross_price = UnitPriceAmount{dec("55.00")};
    // Gross 55 less discount 5 matches the net price of 50 from the sample. Stating the discount
    // matters for the tests as well: with a gross price alone, the writer would fill in 0.00 and
    // add a derived entry, and the checks for an empty entry list would fail.
    i.lines[0].price.price_discount = UnitPriceAmount{dec("5.00")};
    // Returned by value, so a test can change its own copy without touching the other test.
    return i;
}

// A raw literal, so each space and line break in it is compared. The declaration has to follow the
// opening delimiter directly, and the line break after the closing root tag is part of the
// expected text. The buyer has neither cac:PartyTaxScheme nor cac:Contact: groups that would have
// no content are left out, not written as empty elements. The due date stands at document level
// here, between the issue date and the type code.
const std::string_view invoice_golden = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>
  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>
  <cbc:ID>INV-2024-001</cbc:ID>
  <cbc:IssueDate>2024-01-15</cbc:IssueDate>
  <cbc:DueDate>2024-02-14</cbc:DueDate>
  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
  <cbc:Note>#AAK#Skonto</cbc:Note>
  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
  <cbc:BuyerReference>04011000-12345-34</cbc:BuyerReference>
  <cac:InvoicePeriod>
    <cbc:StartDate>2024-01-01</cbc:StartDate>
    <cbc:EndDate>2024-01-31</cbc:EndDate>
  </cac:InvoicePeriod>
  <cac:OrderReference>
    <cbc:ID>PO-1</cbc:ID>
  </cac:OrderReference>
  <cac:BillingReference>
    <cac:InvoiceDocumentReference>
      <cbc:ID>RE-0</cbc:ID>
      <cbc:IssueDate>2023-12-01</cbc:IssueDate>
    </cac:InvoiceDocumentReference>
  </cac:BillingReference>
  <cac:ProjectReference>
    <cbc:ID>PRJ-1</cbc:ID>
  </cac:ProjectReference>
  <cac:AccountingSupplierParty>
    <cac:Party>
      <cbc:EndpointID schemeID="EM">rechnung@lieferant.example</cbc:EndpointID>
      <cac:PartyIdentification>
        <cbc:ID schemeID="0088">4000001123452</cbc:ID>
      </cac:PartyIdentification>
      <cac:PostalAddress>
        <cbc:StreetName>Hauptstraße 1</cbc:StreetName>
        <cbc:CityName>Berlin</cbc:CityName>
        <cbc:PostalZone>10115</cbc:PostalZone>
        <cac:Country>
          <cbc:IdentificationCode>DE</cbc:IdentificationCode>
        </cac:Country>
      </cac:PostalAddress>
      <cac:PartyTaxScheme>
        <cbc:CompanyID>DE123456789</cbc:CompanyID>
        <cac:TaxScheme>
          <cbc:ID>VAT</cbc:ID>
        </cac:TaxScheme>
      </cac:PartyTaxScheme>
      <cac:PartyLegalEntity>
        <cbc:RegistrationName>Lieferant GmbH</cbc:RegistrationName>
      </cac:PartyLegalEntity>
      <cac:Contact>
        <cbc:Name>Erika Muster</cbc:Name>
        <cbc:Telephone>+49 30 1234567</cbc:Telephone>
        <cbc:ElectronicMail>erika@lieferant.example</cbc:ElectronicMail>
      </cac:Contact>
    </cac:Party>
  </cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty>
    <cac:Party>
      <cbc:EndpointID schemeID="EM">eingang@kunde.example</cbc:EndpointID>
      <cac:PostalAddress>
        <cbc:StreetName>Marktplatz 2</cbc:StreetName>
        <cbc:CityName>Hamburg</cbc:CityName>
        <cbc:PostalZone>20095</cbc:PostalZone>
        <cac:Country>
          <cbc:IdentificationCode>DE</cbc:IdentificationCode>
        </cac:Country>
      </cac:PostalAddress>
      <cac:PartyLegalEntity>
        <cbc:RegistrationName>Kunde AG</cbc:RegistrationName>
      </cac:PartyLegalEntity>
    </cac:Party>
  </cac:AccountingCustomerParty>
  <cac:PaymentMeans>
    <cbc:PaymentMeansCode name="Überweisung">58</cbc:PaymentMeansCode>
    <cbc:PaymentID>INV-2024-001</cbc:PaymentID>
    <cac:PayeeFinancialAccount>
      <cbc:ID>DE89370400440532013000</cbc:ID>
    </cac:PayeeFinancialAccount>
  </cac:PaymentMeans>
  <cac:PaymentTerms>
    <cbc:Note>30 days net</cbc:Note>
  </cac:PaymentTerms>
  <cac:AllowanceCharge>
    <cbc:ChargeIndicator>true</cbc:ChargeIndicator>
    <cbc:AllowanceChargeReason>Fracht</cbc:AllowanceChargeReason>
    <cbc:Amount currencyID="EUR">5.00</cbc:Amount>
    <cac:TaxCategory>
      <cbc:ID>S</cbc:ID>
      <cbc:Percent>19</cbc:Percent>
      <cac:TaxScheme>
        <cbc:ID>VAT</cbc:ID>
      </cac:TaxScheme>
    </cac:TaxCategory>
  </cac:AllowanceCharge>
  <cac:TaxTotal>
    <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
    <cac:TaxSubtotal>
      <cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
      <cac:TaxCategory>
        <cbc:ID>S</cbc:ID>
        <cbc:Percent>19</cbc:Percent>
        <cac:TaxScheme>
          <cbc:ID>VAT</cbc:ID>
        </cac:TaxScheme>
      </cac:TaxCategory>
    </cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal>
    <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
    <cbc:TaxExclusiveAmount currencyID="EUR">100.00</cbc:TaxExclusiveAmount>
    <cbc:TaxInclusiveAmount currencyID="EUR">119.00</cbc:TaxInclusiveAmount>
    <cbc:PayableAmount currencyID="EUR">119.00</cbc:PayableAmount>
  </cac:LegalMonetaryTotal>
  <cac:InvoiceLine>
    <cbc:ID>1</cbc:ID>
    <cbc:InvoicedQuantity unitCode="C62">2</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
    <cac:Item>
      <cbc:Name>Schraube</cbc:Name>
      <cac:CommodityClassification>
        <cbc:ItemClassificationCode listID="STI">44</cbc:ItemClassificationCode>
      </cac:CommodityClassification>
      <cac:ClassifiedTaxCategory>
        <cbc:ID>S</cbc:ID>
        <cbc:Percent>19</cbc:Percent>
        <cac:TaxScheme>
          <cbc:ID>VAT</cbc:ID>
        </cac:TaxScheme>
      </cac:ClassifiedTaxCategory>
    </cac:Item>
    <cac:Price>
      <cbc:PriceAmount currencyID="EUR">50</cbc:PriceAmount>
      <cac:AllowanceCharge>
        <cbc:ChargeIndicator>false</cbc:ChargeIndicator>
        <cbc:Amount currencyID="EUR">5</cbc:Amount>
        <cbc:BaseAmount currencyID="EUR">55</cbc:BaseAmount>
      </cac:AllowanceCharge>
    </cac:Price>
  </cac:InvoiceLine>
</Invoice>
)xml";
// BT-9 in the first payment means and BT-11 as a document reference of type 50
const std::string_view credit_note_golden = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<CreditNote xmlns="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>
  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>
  <cbc:ID>INV-2024-001</cbc:ID>
  <cbc:IssueDate>2024-01-15</cbc:IssueDate>
  <cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>
  <cbc:Note>#AAK#Skonto</cbc:Note>
  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
  <cbc:BuyerReference>04011000-12345-34</cbc:BuyerReference>
  <cac:InvoicePeriod>
    <cbc:StartDate>2024-01-01</cbc:StartDate>
    <cbc:EndDate>2024-01-31</cbc:EndDate>
  </cac:InvoicePeriod>
  <cac:OrderReference>
    <cbc:ID>PO-1</cbc:ID>
  </cac:OrderReference>
  <cac:BillingReference>
    <cac:InvoiceDocumentReference>
      <cbc:ID>RE-0</cbc:ID>
      <cbc:IssueDate>2023-12-01</cbc:IssueDate>
    </cac:InvoiceDocumentReference>
  </cac:BillingReference>
  <cac:AdditionalDocumentReference>
    <cbc:ID>PRJ-1</cbc:ID>
    <cbc:DocumentTypeCode>50</cbc:DocumentTypeCode>
  </cac:AdditionalDocumentReference>
  <cac:AccountingSupplierParty>
    <cac:Party>
      <cbc:EndpointID schemeID="EM">rechnung@lieferant.example</cbc:EndpointID>
      <cac:PartyIdentification>
        <cbc:ID schemeID="0088">4000001123452</cbc:ID>
      </cac:PartyIdentification>
      <cac:PostalAddress>
        <cbc:StreetName>Hauptstraße 1</cbc:StreetName>
        <cbc:CityName>Berlin</cbc:CityName>
        <cbc:PostalZone>10115</cbc:PostalZone>
        <cac:Country>
          <cbc:IdentificationCode>DE</cbc:IdentificationCode>
        </cac:Country>
      </cac:PostalAddress>
      <cac:PartyTaxScheme>
        <cbc:CompanyID>DE123456789</cbc:CompanyID>
        <cac:TaxScheme>
          <cbc:ID>VAT</cbc:ID>
        </cac:TaxScheme>
      </cac:PartyTaxScheme>
      <cac:PartyLegalEntity>
        <cbc:RegistrationName>Lieferant GmbH</cbc:RegistrationName>
      </cac:PartyLegalEntity>
      <cac:Contact>
        <cbc:Name>Erika Muster</cbc:Name>
        <cbc:Telephone>+49 30 1234567</cbc:Telephone>
        <cbc:ElectronicMail>erika@lieferant.example</cbc:ElectronicMail>
      </cac:Contact>
    </cac:Party>
  </cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty>
    <cac:Party>
      <cbc:EndpointID schemeID="EM">eingang@kunde.example</cbc:EndpointID>
      <cac:PostalAddress>
        <cbc:StreetName>Marktplatz 2</cbc:StreetName>
        <cbc:CityName>Hamburg</cbc:CityName>
        <cbc:PostalZone>20095</cbc:PostalZone>
        <cac:Country>
          <cbc:IdentificationCode>DE</cbc:IdentificationCode>
        </cac:Country>
      </cac:PostalAddress>
      <cac:PartyLegalEntity>
        <cbc:RegistrationName>Kunde AG</cbc:RegistrationName>
      </cac:PartyLegalEntity>
    </cac:Party>
  </cac:AccountingCustomerParty>
  <cac:PaymentMeans>
    <cbc:PaymentMeansCode name="Überweisung">58</cbc:PaymentMeansCode>
    <cbc:PaymentDueDate>2024-02-14</cbc:PaymentDueDate>
    <cbc:PaymentID>INV-2024-001</cbc:PaymentID>
    <cac:PayeeFinancialAccount>
      <cbc:ID>DE89370400440532013000</cbc:ID>
    </cac:PayeeFinancialAccount>
  </cac:PaymentMeans>
  <cac:PaymentTerms>
    <cbc:Note>30 days net</cbc:Note>
  </cac:PaymentTerms>
  <cac:AllowanceCharge>
    <cbc:ChargeIndicator>true</cbc:ChargeIndicator>
    <cbc:AllowanceChargeReason>Fracht</cbc:AllowanceChargeReason>
    <cbc:Amount currencyID="EUR">5.00</cbc:Amount>
    <cac:TaxCategory>
      <cbc:ID>S</cbc:ID>
      <cbc:Percent>19</cbc:Percent>
      <cac:TaxScheme>
        <cbc:ID>VAT</cbc:ID>
      </cac:TaxScheme>
    </cac:TaxCategory>
  </cac:AllowanceCharge>
  <cac:TaxTotal>
    <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
    <cac:TaxSubtotal>
      <cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
      <cac:TaxCategory>
        <cbc:ID>S</cbc:ID>
        <cbc:Percent>19</cbc:Percent>
        <cac:TaxScheme>
          <cbc:ID>VAT</cbc:ID>
        </cac:TaxScheme>
      </cac:TaxCategory>
    </cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal>
    <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
    <cbc:TaxExclusiveAmount currencyID="EUR">100.00</cbc:TaxExclusiveAmount>
    <cbc:TaxInclusiveAmount currencyID="EUR">119.00</cbc:TaxInclusiveAmount>
    <cbc:PayableAmount currencyID="EUR">119.00</cbc:PayableAmount>
  </cac:LegalMonetaryTotal>
  <cac:CreditNoteLine>
    <cbc:ID>1</cbc:ID>
    <cbc:CreditedQuantity unitCode="C62">2</cbc:CreditedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
    <cac:Item>
      <cbc:Name>Schraube</cbc:Name>
      <cac:CommodityClassification>
        <cbc:ItemClassificationCode listID="STI">44</cbc:ItemClassificationCode>
      </cac:CommodityClassification>
      <cac:ClassifiedTaxCategory>
        <cbc:ID>S</cbc:ID>
        <cbc:Percent>19</cbc:Percent>
        <cac:TaxScheme>
          <cbc:ID>VAT</cbc:ID>
        </cac:TaxScheme>
      </cac:ClassifiedTaxCategory>
    </cac:Item>
    <cac:Price>
      <cbc:PriceAmount currencyID="EUR">50</cbc:PriceAmount>
      <cac:AllowanceCharge>
        <cbc:ChargeIndicator>false</cbc:ChargeIndicator>
        <cbc:Amount currencyID="EUR">5</cbc:Amount>
        <cbc:BaseAmount currencyID="EUR">55</cbc:BaseAmount>
      </cac:AllowanceCharge>
    </cac:Price>
  </cac:CreditNoteLine>
</CreditNote>
)xml";

// Passes the fixture through unchanged, so document kind and type code 380 are those of the
// sample. It covers the forms that belong to the invoice: its root namespace, cbc:DueDate,
// cac:ProjectReference and cac:InvoiceLine.
TEST(UblWriteGolden, InvoiceByteForByte) {
    // The second argument is left empty, so nothing beyond the invoice itself is handed to the
    // writer.
    const auto written = write(fuller_invoice(), {});
    // Compares whole texts: a moved element, another indentation or a missing final line break
    // fails just like a wrong value.
    EXPECT_EQ(written.text, invoice_golden);
    // The fixture must be written without a single report entry. Comparing against an empty list,
    // rather than testing for emptiness, makes a failure print the texts of the entries.
    EXPECT_EQ(record::testing::texts(written.entries), std::vector<std::string>{});
}

// Writes the same content as a credit note, so the two goldens differ just where UBL differs: root
// and namespace, type code element, place of the due date, form of the project reference, and the
// names of the line and its quantity.
TEST(UblWriteGolden, CreditNoteByteForByte) {
    // Starting from the same fixture keeps the two expected texts comparable line by line.
    Invoice i = fuller_invoice();
    // The kind picks the element names, for example cac:CreditNoteLine and cbc:CreditedQuantity in
    // place of cac:InvoiceLine and cbc:InvoicedQuantity.
    i.kind = DocumentKind::CreditNote;
    // Kind and type code are separate fields. Without this assignment the code of the sample, 380,
    // would be the one to write into cbc:CreditNoteTypeCode.
    i.type_code = "381";
    const auto written = write(i, {});
    // The due date 2024-02-14 is expected once, inside cac:PaymentMeans, and not next to the issue
    // date.
    EXPECT_EQ(written.text, credit_note_golden);
    // Moving the due date and the project reference to other elements loses nothing, so it must
    // not be reported as dropped or derived.
    EXPECT_EQ(record::testing::texts(written.entries), std::vector<std::string>{});
}

}  // namespace
}  // namespace belvarn_formats::ubl::write
