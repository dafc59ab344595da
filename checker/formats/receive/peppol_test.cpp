/*
 * Takes a fixed invoice text, changes one spot in a copy, runs it through the receive decision and
 * compares the set of fatal rule ids with the expected one. Tables of mutations drive this:
 * `mutated` makes the text, `check` receives and compares it, and `fatal_rules` gathers ids from
 * the document layers and the semantic report alike. The searched texts have to match the fixtures
 * to the byte, line breaks and indentation included, so a fixture and its tables change together.
 * Two tests also require a second profile and look at the report made under that one.
 */
#include "formats/receive/receive.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>

// The Peppol rules that read the document rather than the model: a small valid Peppol
// BIS invoice per syntax and single mutations of it, each rejected under its rules alone.

namespace belvarn_formats::receive {
namespace {

using report::Entry;

// The amounts have to stay consistent, or every row would gain totals findings. The line is 10 ×
// 10.00 = 100.00, the allowance and the charge of 10.00 cancel out, 19 % of 100.00 is 19.00, and
// the total is 119.00. The price is 12.00 less 2.00. The optional parts, such as the note, the SEK
// tax total, the project and both invoiced objects, are there because rows below empty, double or
// drop them.
constexpr std::string_view ubl_invoice = R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>
  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>
  <cbc:ID>INV-1</cbc:ID>
  <cbc:IssueDate>2026-01-15</cbc:IssueDate>
  <cbc:DueDate>2026-02-15</cbc:DueDate>
  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
  <cbc:Note>Thank you</cbc:Note>
  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
  <cbc:TaxCurrencyCode>SEK</cbc:TaxCurrencyCode>
  <cbc:BuyerReference>REF-1</cbc:BuyerReference>
  <cac:AdditionalDocumentReference>
    <cbc:ID schemeID="ABZ">OBJ-1</cbc:ID>
    <cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>
  </cac:AdditionalDocumentReference>
  <cac:ProjectReference>
    <cbc:ID>PRJ-1</cbc:ID>
  </cac:ProjectReference>
  <cac:AccountingSupplierParty>
    <cac:Party>
      <cbc:EndpointID schemeID="9930">DE123456789</cbc:EndpointID>
      <cac:PostalAddress>
        <cbc:CityName>Berlin</cbc:CityName>
        <cac:Country><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:Country>
      </cac:PostalAddress>
      <cac:PartyTaxScheme>
        <cbc:CompanyID>DE123456789</cbc:CompanyID>
        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>
      </cac:PartyTaxScheme>
      <cac:PartyLegalEntity><cbc:RegistrationName>Seller GmbH</cbc:RegistrationName></cac:PartyLegalEntity>
    </cac:Party>
  </cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty>
    <cac:Party>
      <cbc:EndpointID schemeID="9930">DE987654321</cbc:EndpointID>
      <cac:PostalAddress>
        <cbc:CityName>Hamburg</cbc:CityName>
        <cac:Country><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:Country>
      </cac:PostalAddress>
      <cac:PartyLegalEntity><cbc:RegistrationName>Buyer AG</cbc:RegistrationName></cac:PartyLegalEntity>
    </cac:Party>
  </cac:AccountingCustomerParty>
  <cac:PaymentMeans>
    <cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>
    <cac:PayeeFinancialAccount><cbc:ID>DE75512108001245126199</cbc:ID></cac:PayeeFinancialAccount>
  </cac:PaymentMeans>
  <cac:AllowanceCharge>
    <cbc:ChargeIndicator>false</cbc:ChargeIndicator>
    <cbc:AllowanceChargeReasonCode>95</cbc:AllowanceChargeReasonCode>
    <cbc:Amount currencyID="EUR">10.00</cbc:Amount>
    <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
  </cac:AllowanceCharge>
  <cac:AllowanceCharge>
    <cbc:ChargeIndicator>true</cbc:ChargeIndicator>
    <cbc:AllowanceChargeReasonCode>FC</cbc:AllowanceChargeReasonCode>
    <cbc:Amount currencyID="EUR">10.00</cbc:Amount>
    <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
  </cac:AllowanceCharge>
  <cac:TaxTotal>
    <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
    <cac:TaxSubtotal>
      <cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
    </cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:TaxTotal>
    <cbc:TaxAmount currencyID="SEK">210.00</cbc:TaxAmount>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal>
    <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
    <cbc:TaxExclusiveAmount currencyID="EUR">100.00</cbc:TaxExclusiveAmount>
    <cbc:TaxInclusiveAmount currencyID="EUR">119.00</cbc:TaxInclusiveAmount>
    <cbc:AllowanceTotalAmount currencyID="EUR">10.00</cbc:AllowanceTotalAmount>
    <cbc:ChargeTotalAmount currencyID="EUR">10.00</cbc:ChargeTotalAmount>
    <cbc:PayableAmount currencyID="EUR">119.00</cbc:PayableAmount>
  </cac:LegalMonetaryTotal>
  <cac:InvoiceLine>
    <cbc:ID>1</cbc:ID>
    <cbc:InvoicedQuantity unitCode="C62">10</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
    <cac:DocumentReference>
      <cbc:ID schemeID="ABZ">LOBJ-1</cbc:ID>
      <cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>
    </cac:DocumentReference>
    <cac:Item>
      <cbc:Name>Widget</cbc:Name>
      <cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>
    </cac:Item>
    <cac:Price>
      <cbc:PriceAmount currencyID="EUR">10.00</cbc:PriceAmount>
      <cac:AllowanceCharge>
        <cbc:ChargeIndicator>false</cbc:ChargeIndicator>
        <cbc:Amount currencyID="EUR">2.00</cbc:Amount>
        <cbc:BaseAmount currencyID="EUR">12.00</cbc:BaseAmount>
      </cac:AllowanceCharge>
    </cac:Price>
  </cac:InvoiceLine>
</Invoice>
)";

// The same invoice in CII, with the same amounts. Lines stand before the header here, so a text
// shared by both levels is found in the line first; the searched texts below tell the levels apart
// by id, amount or indentation. The tax breakdown is an element apart from the tax totals, unlike
// in UBL, which changes what a doubled total leads to.
constexpr std::string_view cii_invoice = R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100" xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100" xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100">
  <rsm:ExchangedDocumentContext>
    <ram:BusinessProcessSpecifiedDocumentContextParameter><ram:ID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</ram:ID></ram:BusinessProcessSpecifiedDocumentContextParameter>
    <ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter>
  </rsm:ExchangedDocumentContext>
  <rsm:ExchangedDocument>
    <ram:ID>INV-1</ram:ID>
    <ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime><udt:DateTimeString format="102">20260115</udt:DateTimeString></ram:IssueDateTime>
    <ram:IncludedNote><ram:Content>Thank you</ram:Content></ram:IncludedNote>
  </rsm:ExchangedDocument>
  <rsm:SupplyChainTradeTransaction>
    <ram:IncludedSupplyChainTradeLineItem>
      <ram:AssociatedDocumentLineDocument><ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>
      <ram:SpecifiedTradeProduct><ram:Name>Widget</ram:Name></ram:SpecifiedTradeProduct>
      <ram:SpecifiedLineTradeAgreement>
        <ram:GrossPriceProductTradePrice>
          <ram:ChargeAmount>12.00</ram:ChargeAmount>
          <ram:AppliedTradeAllowanceCharge>
            <ram:ChargeIndicator><udt:Indicator>false</udt:Indicator></ram:ChargeIndicator>
            <ram:ActualAmount>2.00</ram:ActualAmount>
          </ram:AppliedTradeAllowanceCharge>
        </ram:GrossPriceProductTradePrice>
        <ram:NetPriceProductTradePrice><ram:ChargeAmount>10.00</ram:ChargeAmount></ram:NetPriceProductTradePrice>
      </ram:SpecifiedLineTradeAgreement>
      <ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode="C62">10</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>
      <ram:SpecifiedLineTradeSettlement>
        <ram:ApplicableTradeTax><ram:TypeCode>VAT</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>
        <ram:AdditionalReferencedDocument><ram:IssuerAssignedID>LOBJ-1</ram:IssuerAssignedID><ram:TypeCode>130</ram:TypeCode><ram:ReferenceTypeCode>ABZ</ram:ReferenceTypeCode></ram:AdditionalReferencedDocument>
        <ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>100.00</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation>
      </ram:SpecifiedLineTradeSettlement>
    </ram:IncludedSupplyChainTradeLineItem>
    <ram:ApplicableHeaderTradeAgreement>
      <ram:BuyerReference>REF-1</ram:BuyerReference>
      <ram:SellerTradeParty>
        <ram:Name>Seller GmbH</ram:Name>
        <ram:PostalTradeAddress><ram:CityName>Berlin</ram:CityName><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress>
        <ram:URIUniversalCommunication><ram:URIID schemeID="9930">DE123456789</ram:URIID></ram:URIUniversalCommunication>
        <ram:SpecifiedTaxRegistration><ram:ID schemeID="VA">DE123456789</ram:ID></ram:SpecifiedTaxRegistration>
      </ram:SellerTradeParty>
      <ram:BuyerTradeParty>
        <ram:Name>Buyer AG</ram:Name>
        <ram:PostalTradeAddress><ram:CityName>Hamburg</ram:CityName><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress>
        <ram:URIUniversalCommunication><ram:URIID schemeID="9930">DE987654321</ram:URIID></ram:URIUniversalCommunication>
      </ram:BuyerTradeParty>
      <ram:AdditionalReferencedDocument><ram:IssuerAssignedID>OBJ-1</ram:IssuerAssignedID><ram:TypeCode>130</ram:TypeCode><ram:ReferenceTypeCode>ABZ</ram:ReferenceTypeCode></ram:AdditionalReferencedDocument>
      <ram:SpecifiedProcuringProject><ram:ID>PRJ-1</ram:ID><ram:Name>Project</ram:Name></ram:SpecifiedProcuringProject>
    </ram:ApplicableHeaderTradeAgreement>
    <ram:ApplicableHeaderTradeDelivery/>
    <ram:ApplicableHeaderTradeSettlement>
      <ram:TaxCurrencyCode>SEK</ram:TaxCurrencyCode>
      <ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
      <ram:SpecifiedTradeSettlementPaymentMeans>
        <ram:TypeCode>58</ram:TypeCode>
        <ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE75512108001245126199</ram:IBANID></ram:PayeePartyCreditorFinancialAccount>
      </ram:SpecifiedTradeSettlementPaymentMeans>
      <ram:ApplicableTradeTax>
        <ram:CalculatedAmount>19.00</ram:CalculatedAmount>
        <ram:TypeCode>VAT</ram:TypeCode>
        <ram:BasisAmount>100.00</ram:BasisAmount>
        <ram:CategoryCode>S</ram:CategoryCode>
        <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
      </ram:ApplicableTradeTax>
      <ram:SpecifiedTradeAllowanceCharge>
        <ram:ChargeIndicator><udt:Indicator>false</udt:Indicator></ram:ChargeIndicator>
        <ram:ActualAmount>10.00</ram:ActualAmount>
        <ram:ReasonCode>95</ram:ReasonCode>
        <ram:CategoryTradeTax><ram:TypeCode>VAT</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:CategoryTradeTax>
      </ram:SpecifiedTradeAllowanceCharge>
      <ram:SpecifiedTradeAllowanceCharge>
        <ram:ChargeIndicator><udt:Indicator>true</udt:Indicator></ram:ChargeIndicator>
        <ram:ActualAmount>10.00</ram:ActualAmount>
        <ram:ReasonCode>FC</ram:ReasonCode>
        <ram:CategoryTradeTax><ram:TypeCode>VAT</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:CategoryTradeTax>
      </ram:SpecifiedTradeAllowanceCharge>
      <ram:SpecifiedTradePaymentTerms><ram:DueDateDateTime><udt:DateTimeString format="102">20260215</udt:DateTimeString></ram:DueDateDateTime></ram:SpecifiedTradePaymentTerms>
      <ram:SpecifiedTradeSettlementHeaderMonetarySummation>
        <ram:LineTotalAmount>100.00</ram:LineTotalAmount>
        <ram:ChargeTotalAmount>10.00</ram:ChargeTotalAmount>
        <ram:AllowanceTotalAmount>10.00</ram:AllowanceTotalAmount>
        <ram:TaxBasisTotalAmount>100.00</ram:TaxBasisTotalAmount>
        <ram:TaxTotalAmount currencyID="EUR">19.00</ram:TaxTotalAmount>
        <ram:TaxTotalAmount currencyID="SEK">210.00</ram:TaxTotalAmount>
        <ram:GrandTotalAmount>119.00</ram:GrandTotalAmount>
        <ram:DuePayableAmount>119.00</ram:DuePayableAmount>
      </ram:SpecifiedTradeSettlementHeaderMonetarySummation>
    </ram:ApplicableHeaderTradeSettlement>
  </rsm:SupplyChainTradeTransaction>
</rsm:CrossIndustryInvoice>
)";

// The rules behind the fatal entries and findings; "-" for an entry no rule names.
std::set<std::string> fatal_rules(const report::Report& r) {
    // A set, so a rule that reports several times counts once, and the order of layers and
    // findings plays no part in the comparison.
    std::set<std::string> out;
    // These three layers judge the document itself; the findings on the model follow from the
    // semantic report. Rules such as R008 or R043 are expected whichever of them reports.
    for (const report::Layer* layer : {&r.container, &r.syntax, &r.schema}) {
        for (const Entry& e : layer->entries) {
            // The severity is worked out from the entry. No table expects "-", so a fatal entry
            // without a rule makes the comparison fail instead of passing unseen.
            if (report::level(e) == belvarn::validation::Severity::fatal) out.insert(e.rule.value_or("-"));
        }
    }
    // The semantic report can be absent; then only the layers above contribute.
    if (r.semantic.report) {
        for (const auto& f : r.semantic.report->findings) {
            if (f.severity == belvarn::validation::Severity::fatal) out.insert(f.rule);
        }
    }
    return out;
}

// One row of a table: a single change to a fixture and the complete set of fatal rules it has to
// cause. A rule too many fails just like one too few.
struct Mutation {
    std::string_view name;
    std::string from;  // replaced where it first occurs
    std::string to;
    std::set<std::string> rules;  // empty: accepted
    // With `to` equal to `from`, 2 doubles an element: one tax total becomes two in a row. Rows
    // that leave it out get a plain replacement.
    int times = 1;                // "to" repeated, for further occurrences
};

// Works on a copy, so the fixtures are the same for every row. Only `from`, `to` and `times`
// matter here; the expected rules are left to the caller.
std::string mutated(std::string_view text, const Mutation& m) {
    std::string out(text);
    const std::size_t at = out.find(m.from);
    // An empty result stands for a text that was not found, which `check` reports as a fault of
    // the table, not of the rules.
    if (at == std::string::npos) return {};
    std::string by;
    // An empty `to` stays empty however often it is repeated, which is how a row removes an
    // element.
    for (int i = 0; i < m.times; ++i) by += m.to;
    out.replace(at, m.from.size(), by);
    return out;
}

// Runs each row by itself against the same invoice, so no mutation builds on an earlier one.
void check(std::string_view invoice, std::span<const Mutation> mutations) {
    for (const Mutation& m : mutations) {
        SCOPED_TRACE(m.name);
        const std::string text = mutated(invoice, m);
        // A fatal assertion in a helper leaves only the helper: the remaining rows are skipped,
        // but the calling test goes on.
        ASSERT_FALSE(text.empty()) << "the fixture lacks the text to mutate";
        // With no profile required, the decision rests on the Peppol profile that the fixture
        // declares.
        const Received r = receive(text, {});
        EXPECT_EQ(fatal_rules(r.report), m.rules);
        // The decision has to follow from the rules: a row with no rules is accepted, and one
        // fatal rule is enough to reject.
        EXPECT_EQ(r.recommendation, m.rules.empty() ? Recommendation::accept : Recommendation::reject);
    }
}

// `from` must occur in the text: with npos as its position, replace throws std::out_of_range and
// the test ends there.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Expected in the UBL table for an element that is empty or holds only a blank. In CII it appears
// only with KoSIT's configuration.
constexpr std::string_view r008 = "PEPPOL-EN16931-R008";
// Expected for an indicator written as anything but true or false: 1, 0, yes and the empty text
// all give it, while blanks around false do not.
constexpr std::string_view r043 = "PEPPOL-EN16931-R043";
// Expected for a price indicator that does not read literally false: 0 gives it together with
// R043, true gives it without R043.
constexpr std::string_view r044 = "PEPPOL-EN16931-R044";
// Expected when the tax total in the invoice currency, the one with the breakdown in UBL, occurs
// twice.
constexpr std::string_view r053 = "PEPPOL-EN16931-R053";
// Expected when a tax currency is named and its total occurs either twice or not at all.
constexpr std::string_view r054 = "PEPPOL-EN16931-R054";
// Expected when the payment means code asks for a direct debit and the invoice names no mandate.
constexpr std::string_view r061 = "PEPPOL-EN16931-R061";

// Turns the constants above and plain literals into the strings a row holds. A string_view does
// not convert to std::string implicitly, so the set is built from the two iterators.
std::set<std::string> rules(std::initializer_list<std::string_view> ids) { return {ids.begin(), ids.end()}; }

TEST(PeppolDocumentRules, UblMutationsAreRejectedUnderTheirRules) {
    // The document-level charge is the only indicator in the fixture that is true, so no further
    // context is needed to find it.
    const std::string charge = "<cbc:ChargeIndicator>true</cbc:ChargeIndicator>";
    // The reason code is part of the text because the allowance on the price is false as well; the
    // code ties the match to the document level.
    const std::string allowance = "<cbc:ChargeIndicator>false</cbc:ChargeIndicator>\n    <cbc:AllowanceChargeReasonCode>95";
    // The deeper indentation and the amount of 2.00 pick the allowance on the price. The two
    // variants below repeat them, so that only the indicator changes.
    const std::string price = "<cbc:ChargeIndicator>false</cbc:ChargeIndicator>\n        <cbc:Amount currencyID=\"EUR\">2.00";
    const std::string price_0 = "<cbc:ChargeIndicator>0</cbc:ChargeIndicator>\n        <cbc:Amount currencyID=\"EUR\">2.00";
    const std::string price_true = "<cbc:ChargeIndicator>true</cbc:ChargeIndicator>\n        <cbc:Amount currencyID=\"EUR\">2.00";
    // The total in the invoice currency with its breakdown. It ends with the indentation of the
    // next element, so two copies follow each other as separate, properly laid out elements.
    // Doubled, the document has two totals of 19.00 and two subtotals of 19.00.
    const std::string tax_total_5 = R"(<cac:TaxTotal>
    <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
    <cac:TaxSubtotal>
      <cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
    </cac:TaxSubtotal>
  </cac:TaxTotal>
  )";
    // The total in the tax currency has no breakdown, so doubling it adds nothing to the VAT
    // subtotals and only R054 is expected.
    const std::string tax_total_6 = "<cac:TaxTotal>\n    <cbc:TaxAmount currencyID=\"SEK\">210.00</cbc:TaxAmount>\n  </cac:TaxTotal>\n  ";
    const std::string project = "<cac:ProjectReference>\n    <cbc:ID>PRJ-1</cbc:ID>\n  </cac:ProjectReference>\n  ";
    // The id OBJ-1 and the enclosing element set this apart from the object of the line, which has
    // the same scheme and type code.
    const std::string header_object = R"(<cac:AdditionalDocumentReference>
    <cbc:ID schemeID="ABZ">OBJ-1</cbc:ID>
    <cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>
  </cac:AdditionalDocumentReference>
  )";
    // The object of the line, nested one level deeper, which the indentation in the text has to
    // follow.
    const std::string line_object = R"(<cac:DocumentReference>
      <cbc:ID schemeID="ABZ">LOBJ-1</cbc:ID>
      <cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>
    </cac:DocumentReference>
    )";
    // The first row replaces a text with itself and so shows that the fixture is accepted as it
    // stands; without it, no other row could blame its own change. An empty indicator breaks two
    // rules, being an empty element and no boolean word. The row for code 916 includes the closing
    // tag in its search because the header object has the code 130 too and comes first.
    const Mutation mutations[] = {
        {"untouched", "<cbc:ID>INV-1</cbc:ID>", "<cbc:ID>INV-1</cbc:ID>", {}},
        {"charge indicator 1", charge, "<cbc:ChargeIndicator>1</cbc:ChargeIndicator>", rules({r043})},
        {"allowance indicator 0", allowance, "<cbc:ChargeIndicator>0</cbc:ChargeIndicator>\n    <cbc:AllowanceChargeReasonCode>95", rules({r043})},
        {"allowance indicator yes", allowance, "<cbc:ChargeIndicator>yes</cbc:ChargeIndicator>\n    <cbc:AllowanceChargeReasonCode>95", rules({r043})},
        {"allowance indicator empty", allowance, "<cbc:ChargeIndicator></cbc:ChargeIndicator>\n    <cbc:AllowanceChargeReasonCode>95", rules({r008, r043})},
        {"allowance indicator padded", allowance, "<cbc:ChargeIndicator> false </cbc:ChargeIndicator>\n    <cbc:AllowanceChargeReasonCode>95", {}},
        {"price indicator 0", price, price_0, rules({r043, r044})},
        {"price indicator true", price, price_true, rules({r044})},
        {"empty note", "<cbc:Note>Thank you</cbc:Note>", "<cbc:Note/>", rules({r008})},
        {"blank note", "<cbc:Note>Thank you</cbc:Note>", "<cbc:Note> </cbc:Note>", rules({r008})},
        // the second breakdown is read too, so the VAT total no longer matches it
        {"second BT-5 tax total", tax_total_5, tax_total_5, rules({r053, "BR-CO-14", "BR-CO-15"}), 2},  // the further total is read as a breakdown too
        {"second BT-6 tax total", tax_total_6, tax_total_6, rules({r054}), 2},
        {"no BT-6 tax total", tax_total_6, "", rules({r054, "BR-53"})},
        {"code 49 without a mandate", "<cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>", "<cbc:PaymentMeansCode>49</cbc:PaymentMeansCode>", rules({r061})},
        {"two project references", project, project, rules({"UBL-SR-39"}), 2},
        {"two header objects", header_object, header_object, rules({"UBL-SR-04"}), 2},
        // CEN's UBL binding allows one line document reference at all
        {"two line objects", line_object, line_object, rules({"UBL-SR-52"}), 2},
        {"line document code 916", "<cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>\n    </cac:DocumentReference>",
         "<cbc:DocumentTypeCode>916</cbc:DocumentTypeCode>\n    </cac:DocumentReference>", rules({"PEPPOL-EN16931-R101"})},
    };
    check(ubl_invoice, mutations);
}

// The same kinds of change as in the UBL table. Where the expected rules differ, the syntaxes do:
// CII's structure is guarded by CEN's CII-SR rules, and its empty elements go unreported under
// Peppol.
TEST(PeppolDocumentRules, CiiMutationsAreRejectedUnderTheirRules) {
    // Builds the indicator and the start of the element after it with the indentation of the
    // document level, so one helper gives both the text to find and its replacement.
    const auto indicator = [](std::string_view text, std::string_view then) {
        return "<ram:ChargeIndicator><udt:Indicator>" + std::string(text) + "</udt:Indicator></ram:ChargeIndicator>\n        " +
               std::string(then);
    };
    // Charge and allowance have the same amount, so here the indicator tells them apart. The price
    // allowance in the line is indented deeper and has another amount, so it cannot match either
    // text.
    const std::string charge = indicator("true", "<ram:ActualAmount>10.00");
    const std::string allowance = indicator("false", "<ram:ActualAmount>10.00");
    // The same for the allowance on the price, four levels of nesting deeper in the line. Its
    // amount of 2.00 is part of the text and stays unchanged.
    const auto price = [](std::string_view text) {
        return "<ram:ChargeIndicator><udt:Indicator>" + std::string(text) +
               "</udt:Indicator></ram:ChargeIndicator>\n            <ram:ActualAmount>2.00";
    };
    // Both totals sit side by side in the monetary summation, and the currency attribute is what
    // separates them. Each text includes the trailing indentation so that it can be doubled.
    const std::string tax_total_5 = "<ram:TaxTotalAmount currencyID=\"EUR\">19.00</ram:TaxTotalAmount>\n        ";
    const std::string tax_total_6 = "<ram:TaxTotalAmount currencyID=\"SEK\">210.00</ram:TaxTotalAmount>\n        ";
    // The fixture has no reference of type code 50, so this one is inserted and not doubled in
    // place; its row puts two copies in front of the project element.
    const std::string project =
        "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>P-1</ram:IssuerAssignedID><ram:TypeCode>50</"
        "ram:TypeCode></ram:AdditionalReferencedDocument>\n      ";
    // The line comes before the header in CII, and its object has the same codes. The id decides:
    // directly after the opening tag, OBJ-1 does not match LOBJ-1.
    const std::string header_object =
        "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>OBJ-1</ram:IssuerAssignedID><ram:TypeCode>130</"
        "ram:TypeCode><ram:ReferenceTypeCode>ABZ</ram:ReferenceTypeCode></ram:AdditionalReferencedDocument>\n      ";
    // The object of the line. It also serves as the source of the 916 row, where only the type
    // code is exchanged.
    const std::string line_object =
        "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>LOBJ-1</ram:IssuerAssignedID><ram:TypeCode>130</"
        "ram:TypeCode><ram:ReferenceTypeCode>ABZ</ram:ReferenceTypeCode></ram:AdditionalReferencedDocument>\n        ";
    // Only the opening tag is matched, and the row writes it back after the inserted references,
    // so the project element stays whole.
    const std::string project_anchor = "<ram:SpecifiedProcuringProject>";
    // A doubled EUR total gives BR-CO-15 but not BR-CO-14 as in UBL, because the breakdown stands
    // apart and is not doubled with it. A price indicator of 0 breaks the two indicator rules but
    // not R046, so the discount still counts and 12.00 less 2.00 remains 10.00.
    const Mutation mutations[] = {
        {"untouched", "<ram:ID>INV-1</ram:ID>", "<ram:ID>INV-1</ram:ID>", {}},
        {"charge indicator 1", charge, indicator("1", "<ram:ActualAmount>10.00"), rules({r043})},
        {"allowance indicator 0", allowance, indicator("0", "<ram:ActualAmount>10.00"), rules({r043})},
        {"allowance indicator yes", allowance, indicator("yes", "<ram:ActualAmount>10.00"), rules({r043})},
        {"allowance indicator empty", allowance, indicator("", "<ram:ActualAmount>10.00"), rules({r043})},
        {"price indicator 0", price("false"), price("0"), rules({r043, r044})},
        // CEN's own rule already refuses a price-level charge in every profile; without
        // the discount the gross price no longer leads to the net price
        {"price indicator true", price("false"), price("true"), rules({"CII-SR-119", r044, "PEPPOL-EN16931-R046"})},
        // only KoSIT's configuration applies the empty-element rule to CII
        {"empty note", "<ram:Content>Thank you</ram:Content>", "<ram:Content/>", {}},
        {"second BT-5 tax total", tax_total_5, tax_total_5, rules({r053, "BR-CO-15"}), 2},
        {"second BT-6 tax total", tax_total_6, tax_total_6, rules({r054}), 2},
        {"code 49 without a mandate", "<ram:TypeCode>58</ram:TypeCode>", "<ram:TypeCode>49</ram:TypeCode>", rules({r061})},
        {"two project references", project_anchor, project + project + project_anchor, rules({"CII-SR-457"})},
        {"two header objects", header_object, header_object, rules({"CII-SR-458"}), 2},
        {"two line objects", line_object, line_object, rules({"CII-SR-474"}), 2},
        {"line document code 916", line_object, replaced(line_object, "130", "916"), rules({"PEPPOL-EN16931-R101"})},
    };
    check(cii_invoice, mutations);
}

TEST(PeppolDocumentRules, CiiEmptyElementsAreErrorsUnderKoSITsConfiguration) {
    // The same change that the Peppol table accepts. The empty set of rules is not read here,
    // since the mutation goes straight to `mutated` and not through `check`.
    const Mutation m{"empty note", "<ram:Content>Thank you</ram:Content>", "<ram:Content/>", {}};
    // The document declares Peppol but XRechnung is required, so a second report is made for the
    // required profile, and that is where the entry is looked for.
    const Received r = receive(mutated(cii_invoice, m), {.require = &belvarn::profiles::XRECHNUNG});
    ASSERT_TRUE(r.required);
    // Path and kind are collected together, so the comparison fails for another empty element as
    // well as for one reported as another kind. The word after the path in the expected text is
    // the kind.
    std::set<std::string> empty;
    for (const Entry& e : r.required->schema.entries) {
        if (e.rule == r008) empty.insert(e.path + " " + std::string(report::word(e.kind)));
    }
    // the header delivery may stay empty: it carries nothing when nothing was delivered
    EXPECT_EQ(empty, std::set<std::string>{"CrossIndustryInvoice/ExchangedDocument/IncludedNote/Content schema"});
}

// CEN binds BT-11 in a credit note to a document reference of type code 50.
TEST(PeppolDocumentRules, ASecondProjectReferenceInACreditNoteIsAnErrorUnderPeppol) {
    // The credit note is derived from the UBL invoice, so its parties, amounts and references stay
    // the same and only the names that differ between the two document types are exchanged.
    std::string note(ubl_invoice);
    // Replaces every occurrence, unlike `mutated`. The search goes on behind the inserted text, so
    // a replacement that contains the searched text cannot loop forever.
    const auto swap = [&](std::string_view from, std::string_view to) {
        for (std::size_t at = note.find(from); at != std::string::npos; at = note.find(from, at + to.size())) {
            note.replace(at, from.size(), to);
        }
    };
    // The root and its default namespace change together. The cac and cbc namespaces are shared by
    // both document types and stay.
    swap("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"",
         "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"");
    swap("</Invoice>", "</CreditNote>");
    swap("<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>", "<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>");
    // Without the opening bracket and prefix, the text matches the start tag and the end tag of
    // the line alike.
    swap("InvoiceLine>", "CreditNoteLine>");
    // The closing bracket is left out because the start tag goes on with the unit code attribute.
    swap("InvoicedQuantity", "CreditedQuantity");
    const std::string project = "<cac:ProjectReference>\n    <cbc:ID>PRJ-1</cbc:ID>\n  </cac:ProjectReference>";
    // It takes the place of the project reference, directly behind the document reference already
    // there, so the two kinds of reference keep the order the schema asks for.
    const std::string as_document =
        "<cac:AdditionalDocumentReference><cbc:ID>PRJ-1</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode>"
        "</cac:AdditionalDocumentReference>";
    // One such reference is accepted, which shows that the derived credit note is valid and that
    // the second reference alone causes R080.
    const Mutation mutations[] = {
        {"one project reference", project, as_document, {}},
        {"two project references", project, as_document + as_document, rules({"PEPPOL-EN16931-R080"})},
    };
    check(note, mutations);
    // a warning where the Peppol rules do not apply
    const Received r = receive(mutated(note, mutations[1]), {.require = &belvarn::profiles::EN16931});
    // The declared profile is still Peppol, so requiring EN 16931 gives a report of its own. It
    // has to exist before it is read, hence the fatal assertion.
    ASSERT_TRUE(r.required);
    EXPECT_TRUE(fatal_rules(*r.required).empty());
}

}  // namespace
}  // namespace belvarn_formats::receive
