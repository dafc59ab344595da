/*
 * Runs the CII writer over a table of small changes to one sample invoice and checks both the XML
 * and the entries it returns. Each row changes a fresh copy of the sample, so rows do not affect
 * one another and can be added or moved freely. The texts are compared only at the paths a row
 * names, while the entries are compared as a whole list, in order. A row with no entries therefore
 * also claims that nothing was dropped or derived.
 */
#include "formats/cii/write/write.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/record/testing.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::cii::write {
namespace {

using namespace belvarn::invoice;
using belvarn::validation::rules::testing::amt;
using belvarn::validation::rules::testing::day;
using belvarn::validation::rules::testing::dec;
using belvarn::validation::rules::testing::sample_invoice;

using record::testing::at;
using record::testing::brief;

// Paths leave out the root element and the namespace prefixes. The other constants are built from
// this one, and P and N from L; globals of one file are initialised in the order they are defined,
// so that order has to stay.
const std::string T = "SupplyChainTradeTransaction/";
const std::string D = "ExchangedDocument/";
const std::string A = T + "ApplicableHeaderTradeAgreement/";
const std::string V = T + "ApplicableHeaderTradeDelivery/";
const std::string S = T + "ApplicableHeaderTradeSettlement/";
const std::string L = T + "IncludedSupplyChainTradeLineItem/";
const std::string P = L + "SpecifiedLineTradeAgreement/";
const std::string N = L + "SpecifiedLineTradeSettlement/";

using Texts = std::vector<std::string>;

// A path ending in /@ yields the attribute names of each element found, joined by commas, and
// /@name yields that attribute's value. An element without the attribute gives an empty text,
// whereas an absent element gives no text at all: {""} and {} are different claims.
struct Case {
    std::string_view name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must build
    // their values themselves.
    void (*change)(Invoice&);
    std::vector<std::pair<std::string, Texts>> want;  // path, texts there (none: absent)
    Texts entries;                                    // brief
};

// Without VAT data, unlike doc_ac: a document's allowance or charge is expected to write a
// CategoryTradeTax, a line's is not.
LineAllowanceCharge line_ac(std::string_view amount) { return LineAllowanceCharge{.amount = amt(amount)}; }
DocumentAllowanceCharge doc_ac(std::string_view amount) {
    // The rate stays unset, so a row that expects RateApplicablePercent has to set it.
    return DocumentAllowanceCharge{.amount = amt(amount), .vat = LineVat{.category = "S"}};
}

TEST(CiiWrite, EdgeCases) {
    const Case cases[] = {
        // ---- document
        {"the sample as it is", [](Invoice&) {}, {{D + "ID", {"INV-2024-001"}}}, {}},
        {"no BT-1 and no BT-2",
         [](Invoice& i) {
             // Both elements must be absent, not empty, while the type code 380 shows that the
             // rest of ExchangedDocument is still written. The schema entries come in the order in
             // which write tests the two fields.
             i.number.reset();
             i.issue_date.reset();
         },
         {{D + "ID", {}}, {D + "IssueDateTime", {}}, {D + "TypeCode", {"380"}}},
         {"schema BT-1", "schema BT-2"}},
        {"a credit note with a credit-note code",
         [](Invoice& i) {
             // Kind and code have to change together: the sample's code is 380, and the row after
             // this one, which changes the kind alone, gets the dropped entry.
             i.kind = DocumentKind::CreditNote;
             i.type_code = "381";
         },
         {{D + "TypeCode", {"381"}}},
         {}},
        {"a credit note with an invoice code",
         [](Invoice& i) { i.kind = DocumentKind::CreditNote; },
         {{D + "TypeCode", {"380"}}},
         {"dropped BT-3 = 380"}},
        {"a credit note without BT-3",
         [](Invoice& i) {
             // With no code to quote, the entry is expected without the "= 380" that the row above
             // has.
             i.kind = DocumentKind::CreditNote;
             i.type_code.reset();
         },
         {{D + "TypeCode", {}}},
         {"dropped BT-3"}},
        {"a note without text",
         [](Invoice& i) { i.notes = {InvoiceNote{.subject_code = "AAI"}, InvoiceNote::make("zwei")}; },
         {{D + "IncludedNote/Content", {"", "zwei"}}, {D + "IncludedNote/SubjectCode", {"AAI"}}},
         {"derived BG-1/BT-22"}},
        {"a project reference",
         [](Invoice& i) { i.project_reference = "P1"; },
         {{A + "SpecifiedProcuringProject/ID", {"P1"}}, {A + "SpecifiedProcuringProject/Name", {"P1"}}},
         {}},
        {"an object identifier without scheme",
         [](Invoice& i) { i.object_identifier = Identifier{.content = "OBJ"}; },
         {{A + "AdditionalReferencedDocument/IssuerAssignedID", {"OBJ"}},
          {A + "AdditionalReferencedDocument/TypeCode", {"130"}},
          {A + "AdditionalReferencedDocument/ReferenceTypeCode", {}}},
         {}},
        {"an object identifier with scheme and a tender reference",
         [](Invoice& i) {
             // Both references share one element name, so the lists show the order they are added
             // in: tender with 50, then object with 130. The single ReferenceTypeCode belongs to
             // the object, as a tender writes none.
             i.tender_reference = "TEN";
             i.object_identifier = Identifier{.content = "OBJ", .scheme = "AUN"};
         },
         {{A + "AdditionalReferencedDocument/IssuerAssignedID", {"TEN", "OBJ"}},
          {A + "AdditionalReferencedDocument/TypeCode", {"50", "130"}},
          {A + "AdditionalReferencedDocument/ReferenceTypeCode", {"AUN"}}},
         {}},
        {"party identifiers with and without scheme",
         [](Invoice& i) {
             // The scheme decides the element: the first identifier becomes a GlobalID with 0088,
             // the second a plain ID. The {""} at ID/@ says that this ID has no attribute, not
             // even an empty schemeID.
             i.seller.identifiers = {Identifier{.content = "4000001123452", .scheme = "0088"},
                                     Identifier{.content = "K-1"}};
         },
         {{A + "SellerTradeParty/GlobalID", {"4000001123452"}},
          {A + "SellerTradeParty/GlobalID/@schemeID", {"0088"}},
          {A + "SellerTradeParty/ID", {"K-1"}},
          {A + "SellerTradeParty/ID/@", {""}}},
         {}},
        {"a party address without fields",
         [](Invoice& i) { i.buyer.address = PostalAddress{}; },
         {{A + "BuyerTradeParty/PostalTradeAddress", {}}, {A + "SellerTradeParty/PostalTradeAddress/CityName", {"Berlin"}}},
         {}},
        {"a seller with everything a party has",
         [](Invoice& i) {
             // The sample already brings the VAT identifier, the telephone number and the
             // electronic address, so only the remaining fields are set here.
             i.seller.trading_name = "Lief";
             // A scheme on the registration must show up as schemeID on ID. Had it gone through
             // party_id, the element would be a GlobalID.
             i.seller.legal_registration = Identifier{.content = "HRB 1", .scheme = "0002"};
             i.seller.tax_registration = "201/113/40209";
             i.seller.additional_legal_information = "Sitz Berlin";
             // Filled in for the buyer too, so that the absent Description proves the choice of
             // leaf table and not just a missing value.
             i.buyer.additional_legal_information = "not the seller's";
         },
         {{A + "SellerTradeParty/Description", {"Sitz Berlin"}},
          {A + "BuyerTradeParty/Description", {}},
          {A + "SellerTradeParty/SpecifiedLegalOrganization/ID", {"HRB 1"}},
          {A + "SellerTradeParty/SpecifiedLegalOrganization/ID/@schemeID", {"0002"}},
          {A + "SellerTradeParty/SpecifiedLegalOrganization/TradingBusinessName", {"Lief"}},
          {A + "SellerTradeParty/SpecifiedTaxRegistration/ID", {"DE123456789", "201/113/40209"}},
          {A + "SellerTradeParty/SpecifiedTaxRegistration/ID/@schemeID", {"VA", "FC"}},
          {A + "SellerTradeParty/DefinedTradeContact/TelephoneUniversalCommunication/CompleteNumber",
           {"+49 30 1234567"}},
          {A + "SellerTradeParty/URIUniversalCommunication/URIID/@schemeID", {"EM"}}},
         {}},
        {"a delivery with only a date",
         [](Invoice& i) { i.delivery = Delivery{.date = day("2024-01-10")}; },
         {{V + "ShipToTradeParty", {}}, {V + "ActualDeliverySupplyChainEvent/OccurrenceDateTime/DateTimeString", {"20240110"}}},
         {}},
        {"a delivery location with a scheme",
         [](Invoice& i) {
             // The location's identifier follows the same rule as a party's, so with a scheme it
             // becomes the GlobalID of the ship-to party.
             i.delivery = Delivery{.party_name = "Lager", .location = Identifier{.content = "L1", .scheme = "0088"}};
         },
         {{V + "ShipToTradeParty/GlobalID", {"L1"}}, {V + "ShipToTradeParty/Name", {"Lager"}}},
         {}},
        {"an issue date in March",
         [](Invoice& i) { i.issue_date = day("2024-03-05"); },
         {{D + "IssueDateTime/DateTimeString", {"20240305"}}, {D + "IssueDateTime/DateTimeString/@", {"format"}},
          {D + "IssueDateTime/DateTimeString/@format", {"102"}}},
         {}},
        {"an attachment",
         [](Invoice& i) {
             // Three bytes fill exactly one base64 block, so abc becomes YWJj without padding.
             const std::vector<std::byte> abc{std::byte{'a'}, std::byte{'b'}, std::byte{'c'}};
             // The result of make is dereferenced unchecked, so the content, MIME type and file
             // name used here must be ones it accepts.
             i.attachments = {SupportingDocument{.reference = "R1", .attachment = *Attachment::make(abc, "application/pdf", "a.pdf")}};
         },
         {{A + "AdditionalReferencedDocument/AttachmentBinaryObject", {"YWJj"}},
          {A + "AdditionalReferencedDocument/AttachmentBinaryObject/@", {"mimeCode,filename"}},
          {A + "AdditionalReferencedDocument/AttachmentBinaryObject/@filename", {"a.pdf"}},
          {A + "AdditionalReferencedDocument/TypeCode", {"916"}}},
         {}},
        {"sub invoice lines and BG-DEX-09 payments, two of each",
         [](Invoice& i) {
             using namespace belvarn::extensions;
             // Two of each, to show that these groups are reported once as a whole: four items
             // give two entries.
             i.extensions.sub_invoice_lines = {{0, {SubInvoiceLine{.id = "1.1"}}}, {0, {SubInvoiceLine{.id = "1.2"}}}};
             i.extensions.third_party_payments = {ThirdPartyPayment{.payment_type = "A"},
                                                  ThirdPartyPayment{.payment_type = "B"}};
         },
         {},
         {"dropped BG-DEX-01", "dropped BG-DEX-09"}},
        {"two advance payments",
         [](Invoice& i) {
             // The counterpart to the row above: advance payments are reported one by one, with
             // their index.
             i.extensions.advance_payments = {belvarn::extensions::AdvancePayment{.gross = amt("1.00")},
                                              belvarn::extensions::AdvancePayment{.gross = amt("2.00")}};
         },
         {},
         {"dropped BG-X-45[0]", "dropped BG-X-45[1]"}},
        // ---- settlement
        {"BT-8 35 and BT-7 with two VAT breakdowns",
         [](Invoice& i) {
             // The model's 35 is written in its CII spelling, 29. The code is repeated in both
             // breakdowns, while the tax point date is expected only once.
             i.vat_point_date_code = "35";
             i.vat_point_date = day("2024-01-31");
             // A copy of the sample's own breakdown is enough, since the row looks at how often
             // the two fields are written and not at the tax amounts.
             i.vat_breakdown.push_back(i.vat_breakdown.front());
         },
         {{S + "ApplicableTradeTax/DueDateTypeCode", {"29", "29"}},
          {S + "ApplicableTradeTax/TaxPointDate/DateString", {"20240131"}},
          {S + "ApplicableTradeTax/TaxPointDate/DateString/@format", {"102"}}},
         {}},
        {"BT-8 without a CII spelling",
         [](Invoice& i) { i.vat_point_date_code = "999"; },
         {{S + "ApplicableTradeTax/DueDateTypeCode", {}}},
         {"dropped BT-8 = 999"}},
        {"BT-7 and BT-8 without a VAT breakdown",
         [](Invoice& i) {
             // Both fields are written inside ApplicableTradeTax, so without a breakdown they have
             // no place and each gets an entry. The entry shows the date as 2024-01-31, not in the
             // CCYYMMDD form of the XML.
             i.vat_point_date = day("2024-01-31");
             i.vat_point_date_code = "3";
             i.vat_breakdown.clear();
         },
         {{S + "ApplicableTradeTax", {}}},
         {"dropped BT-7 = 2024-01-31", "dropped BT-8 = 3"}},
        {"two credit transfers, the second with a BIC",
         [](Invoice& i) {
             // Only the means are replaced, so the sample has to hold payment instructions, and
             // its code 58 is repeated for each transfer. The account name and the BIC are each
             // set on one transfer only, so their lists hold a single text.
             i.payment->means = PaymentMeans{std::vector<CreditTransfer>{
                 CreditTransfer{.account_identifier = "DE1", .account_name = "Konto"},
                 CreditTransfer{.account_identifier = "DE2", .provider_identifier = "BICXXX"}}};
         },
         {{S + "SpecifiedTradeSettlementPaymentMeans/TypeCode", {"58", "58"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/PayeePartyCreditorFinancialAccount/IBANID", {"DE1", "DE2"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/PayeePartyCreditorFinancialAccount/AccountName", {"Konto"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/PayeeSpecifiedCreditorFinancialInstitution/BICID", {"BICXXX"}}},
         {}},
        {"a direct debit",
         [](Invoice& i) {
             // Terms and due date are cleared so that the mandate alone must bring
             // SpecifiedTradePaymentTerms into being, without a Description.
             i.payment_terms.reset();
             i.due_date.reset();
             // One direct debit is spread over three places: the creditor identifier directly in
             // the settlement, the mandate in the payment terms and the debited account in the
             // payment means.
             i.payment = PaymentInstructions{
                 .means_code = "59",
                 .means = PaymentMeans{DirectDebit{
                     .mandate_reference = "M1", .creditor_identifier = "DE98ZZZ09999999999", .debited_account = "DE3"}}};
         },
         {{S + "CreditorReferenceID", {"DE98ZZZ09999999999"}},
          {S + "SpecifiedTradePaymentTerms/DirectDebitMandateID", {"M1"}},
          {S + "SpecifiedTradePaymentTerms/Description", {}},
          {S + "SpecifiedTradeSettlementPaymentMeans/PayerPartyDebtorFinancialAccount/IBANID", {"DE3"}}},
         {}},
        {"a card",
         [](Invoice& i) {
             // The instructions are replaced as a whole, so nothing of the sample's credit
             // transfer is left. The card has no holder, and CardholderName must then be absent
             // and not empty.
             i.payment = PaymentInstructions{.means_code = "48",
                                             .means_text = "Karte",
                                             .remittance_information = "RE 1",
                                             .means = PaymentMeans{PaymentCard{.primary_account_number = "1234"}}};
         },
         {{S + "PaymentReference", {"RE 1"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/Information", {"Karte"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/ApplicableTradeSettlementFinancialCard/ID", {"1234"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/ApplicableTradeSettlementFinancialCard/CardholderName", {}}},
         {}},
        {"payment instructions with only a means code",
         [](Invoice& i) { i.payment = PaymentInstructions{.means_code = "30"}; },
         {{S + "SpecifiedTradeSettlementPaymentMeans/TypeCode", {"30"}},
          {S + "SpecifiedTradeSettlementPaymentMeans/Information", {}},
          {S + "SpecifiedTradeSettlementPaymentMeans/PayeePartyCreditorFinancialAccount", {}}},
         {}},
        {"BT-6 with the accounting-currency total",
         [](Invoice& i) {
             // The summation then holds two TaxTotalAmount elements that differ only in
             // currencyID: the sample's 19.00 in EUR first, then 210.00 in SEK.
             i.vat_accounting_currency = "SEK";
             i.totals.vat_total_accounting = amt("210.00");
         },
         {{S + "TaxCurrencyCode", {"SEK"}},
          {S + "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount", {"19.00", "210.00"}},
          {S + "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount/@currencyID", {"EUR", "SEK"}}},
         {}},
        {"the accounting-currency total without BT-6",
         [](Invoice& i) { i.totals.vat_total_accounting = amt("210.00"); },
         {{S + "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount", {"19.00"}}},
         {}},
        {"no BT-5",
         [](Invoice& i) { i.currency.reset(); },
         {{S + "InvoiceCurrencyCode", {}},
          {S + "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount/@currencyID", {""}}},
         {}},
        {"three preceding invoices",
         [](Invoice& i) {
             // Only the first preceding invoice is written. The others are dropped with their
             // index counted from 0, so V2 is BG-3[1] and V3 is BG-3[2].
             i.preceding_invoices = {PrecedingInvoice{.reference = "V1", .issue_date = day("2023-12-01")},
                                     PrecedingInvoice{.reference = "V2"}, PrecedingInvoice{.reference = "V3"}};
         },
         {{S + "InvoiceReferencedDocument/IssuerAssignedID", {"V1"}},
          {S + "InvoiceReferencedDocument/FormattedIssueDateTime/DateTimeString", {"20231201"}}},
         {"dropped BG-3[1] = V2", "dropped BG-3[2] = V3"}},
        {"two document allowances and a charge",
         [](Invoice& i) {
             // Allowances come before charges, whose indicator is true, giving false, false, true.
             // Percentage, base amount and rate are set on the charge alone, so each of those
             // lists has a single text although there are three groups.
             i.allowances = {doc_ac("1.00"), doc_ac("2.00")};
             i.charges = {doc_ac("3.00")};
             // A percentage loses its trailing zeros and 10.00 is written as 10, while the amounts
             // keep two decimals, as in 30.00.
             i.charges[0].percentage = belvarn::numeric::Percentage{dec("10.00")};
             i.charges[0].base_amount = amt("30.00");
             i.charges[0].vat.rate = belvarn::numeric::Percentage{dec("19")};
         },
         {{S + "SpecifiedTradeAllowanceCharge/ChargeIndicator/Indicator", {"false", "false", "true"}},
          {S + "SpecifiedTradeAllowanceCharge/ActualAmount", {"1.00", "2.00", "3.00"}},
          {S + "SpecifiedTradeAllowanceCharge/CalculationPercent", {"10"}},
          {S + "SpecifiedTradeAllowanceCharge/BasisAmount", {"30.00"}},
          {S + "SpecifiedTradeAllowanceCharge/CategoryTradeTax/CategoryCode", {"S", "S", "S"}},
          {S + "SpecifiedTradeAllowanceCharge/CategoryTradeTax/RateApplicablePercent", {"19"}}},
         {}},
        {"an invoicing period with neither date",
         [](Invoice& i) { i.invoicing_period = Period{}; },
         {{S + "BillingSpecifiedPeriod", {}}},
         {"dropped BG-14"}},
        // ---- lines
        {"a gross price with a discount",
         [](Invoice& i) {
             // The figures agree with one another: 10.00 gross less 1.00 discount is 9.00 net.
             // Unit prices are written without trailing zeros, so 10.00 is expected as 10. The
             // discount appears as an allowance inside the gross price, and the unit code is
             // expected under both prices.
             auto& p = i.lines[0].price;
             p = PriceDetails{.net_price = UnitPriceAmount{dec("9.00")},
                              .price_discount = UnitPriceAmount{dec("1.00")},
                              .gross_price = UnitPriceAmount{dec("10.00")},
                              .base_quantity = belvarn::numeric::Quantity{dec("1")},
                              .base_quantity_code = "C62"};
         },
         {{P + "GrossPriceProductTradePrice/ChargeAmount", {"10"}},
          {P + "GrossPriceProductTradePrice/BasisQuantity", {"1"}},
          {P + "GrossPriceProductTradePrice/BasisQuantity/@unitCode", {"C62"}},
          {P + "GrossPriceProductTradePrice/AppliedTradeAllowanceCharge/ChargeIndicator/Indicator", {"false"}},
          {P + "GrossPriceProductTradePrice/AppliedTradeAllowanceCharge/ActualAmount", {"1"}},
          {P + "NetPriceProductTradePrice/ChargeAmount", {"9"}},
          {P + "NetPriceProductTradePrice/BasisQuantity/@unitCode", {"C62"}}},
         {}},
        {"a discount without a gross price",
         [](Invoice& i) { i.lines[0].price.price_discount = UnitPriceAmount{dec("1.50")}; },
         {{P + "GrossPriceProductTradePrice", {}}, {P + "NetPriceProductTradePrice/ChargeAmount", {"50"}}},
         {"dropped BG-25[0]/BT-147 = 1.5"}},
        {"a base quantity without a unit code",
         [](Invoice& i) { i.lines[0].price.base_quantity = belvarn::numeric::Quantity{dec("2")}; },
         {{P + "NetPriceProductTradePrice/BasisQuantity", {"2"}}, {P + "NetPriceProductTradePrice/BasisQuantity/@", {""}}},
         {}},
        {"item attributes without a name or a value",
         [](Invoice& i) {
             // The attributes go on a second line while the first stays as the sample has it.
             i.lines.push_back(i.lines[0]);
             // The second attribute lacks its name and the third its value. Each missing half is
             // written empty and recorded as derived, with BT-160 for the name and BT-161 for the
             // value. The index in BG-32[1] and BG-32[2] is the attribute's position, not the
             // line's.
             i.lines[1].item.attributes = {ItemAttribute{.name = "Farbe", .value = "rot"}, ItemAttribute{.value = "blau"},
                                           ItemAttribute{.name = "Gewicht"}};
         },
         {{L + "SpecifiedTradeProduct/ApplicableProductCharacteristic/Description", {"Farbe", "", "Gewicht"}},
          {L + "SpecifiedTradeProduct/ApplicableProductCharacteristic/Value", {"rot", "blau", ""}}},
         {"derived BG-32[1]/BT-160", "derived BG-32[2]/BT-161"}},
        {"a classification with a scheme and version, a standard identifier without scheme",
         [](Invoice& i) {
             // The scheme of a classification goes into listID, not schemeID. The check on /@ pins
             // the whole attribute list, so an additional attribute would fail the row.
             i.lines[0].item.classification_identifiers = {
                 Identifier{.content = "123", .scheme = "STI", .scheme_version = "1"}};
             // Unlike a party's identifier, a standard identifier without a scheme still goes into
             // GlobalID, just without an attribute.
             i.lines[0].item.standard_identifier = Identifier{.content = "4012345"};
         },
         {{L + "SpecifiedTradeProduct/DesignatedProductClassification/ClassCode", {"123"}},
          {L + "SpecifiedTradeProduct/DesignatedProductClassification/ClassCode/@", {"listID"}},
          {L + "SpecifiedTradeProduct/DesignatedProductClassification/ClassCode/@listID", {"STI"}},
          {L + "SpecifiedTradeProduct/GlobalID", {"4012345"}},
          {L + "SpecifiedTradeProduct/GlobalID/@", {""}}},
         {}},
        {"a line without item data",
         [](Invoice& i) { i.lines[0].item = Item{}; },
         {{L + "SpecifiedTradeProduct", {}}},
         {}},
        {"two line allowances and a charge",
         [](Invoice& i) {
             // The line level uses the same indicator order as the document level, but its groups
             // must not contain a CategoryTradeTax.
             i.lines[0].allowances = {line_ac("1.00"), line_ac("2.00")};
             i.lines[0].charges = {line_ac("3.00")};
             // Reason and code are set on the charge only, so one text is expected for each
             // although three groups are written.
             i.lines[0].charges[0].reason = "Fracht";
             i.lines[0].charges[0].reason_code = "FC";
         },
         {{N + "SpecifiedTradeAllowanceCharge/ChargeIndicator/Indicator", {"false", "false", "true"}},
          {N + "SpecifiedTradeAllowanceCharge/Reason", {"Fracht"}},
          {N + "SpecifiedTradeAllowanceCharge/ReasonCode", {"FC"}},
          {N + "SpecifiedTradeAllowanceCharge/CategoryTradeTax", {}}},
         {}},
        {"an empty unit code",
         [](Invoice& i) { i.lines[0].unit_code.clear(); },
         {{L + "SpecifiedLineTradeDelivery/BilledQuantity", {"2"}},
          {L + "SpecifiedLineTradeDelivery/BilledQuantity/@unitCode", {""}}},
         {}},
        {"a line period with neither date, on the second line",
         [](Invoice& i) {
             // The copy is taken before either period is set, so the two lines differ in nothing
             // but their periods.
             i.lines.push_back(i.lines[0]);
             // A period that exists but is empty is the case to report; it sits on the second line
             // so that the entry has to carry index 1 and not a fixed 0.
             i.lines[1].period = Period{};
             // An end date alone is enough for the element, which must then have no StartDateTime
             // and cause no entry.
             i.lines[0].period = Period{.end = day("2024-01-31")};
         },
         {{N + "BillingSpecifiedPeriod/EndDateTime/DateTimeString", {"20240131"}},
          {N + "BillingSpecifiedPeriod/StartDateTime", {}}},
         {"dropped BG-25[1]/BG-26"}},
    };
    for (const auto& c : cases) {
        // All rows run inside one test and EXPECT_EQ does not stop it, so the traces are what
        // tells which row and which path a failure belongs to.
        SCOPED_TRACE(c.name);
        // Built anew for each row, because the change edits the invoice in place.
        Invoice invoice = sample_invoice();
        c.change(invoice);
        const auto written = write(invoice);
        for (const auto& [path, texts] : c.want) {
            SCOPED_TRACE(path);
            // Compares the number and order of the texts as well as their content, so an element
            // written twice fails just like a missing one.
            EXPECT_EQ(at(written.text, path), texts);
        }
        // Outside the loop over the paths, so the rows that name no path still check their
        // entries.
        EXPECT_EQ(brief(written.entries), c.entries);
    }
}

}  // namespace
}  // namespace belvarn_formats::cii::write
