/*
 * Holds children_of and the parents table to expectations spelled out as literals: two totals at
 * compile time, then list lengths, exact child order, shared storage and names that must stay
 * unknown. A changed child count therefore has to be repeated in the cases here before the file
 * builds and passes. The list helper flattens the optional answer into a vector for comparing
 * contents, while the checks on shared storage ask children_of directly, because a copy would lose
 * the address. The tests change no shared state, so they can run in any order.
 */
#include "formats/ubl/order/order.hpp"

#include "formats/ubl/order/order_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::order {
namespace {

// Adds up the list lengths parent by parent, so a list that several parents share counts once for
// each of them: the 28 names behind both InvoiceLine and SubInvoiceLine add 56. It is constexpr so
// that the static_assert below can call it.
constexpr std::size_t child_names() {
    std::size_t n = 0;
    for (const auto& p : parents) n += p.children.size();
    return n;
}
// These totals stop the build when the table grows or shrinks. A new parent with three children
// would need 57 and 789 here, and a row of its own in the length test below.
static_assert(parents.size() == 56);
// The sum of the 56 lengths in the first test. It stays the same when one list gains a name and
// another loses one, which is why that test also checks each length separately.
static_assert(child_names() == 786);

using Names = std::vector<std::string_view>;

// Gives an unknown parent an empty vector, the same as a parent with an empty list would get. That
// is enough for comparing with a non-empty expectation; a test that must tell the two apart has to
// look at the optional itself.
Names list(std::string_view parent) {
    const auto got = children_of(parent);
    if (!got) return {};
    // The braces pick the vector's iterator-pair constructor, as a span iterator does not convert
    // to a string_view element. The views are copied, not the characters they point to.
    return {got->begin(), got->end()};
}

// The 56 names below are distinct and each must be answered, so a parent renamed in the table
// fails here although both compile-time totals still hold.
TEST(ChildrenOf, GivesEveryParentItsListLength) {
    struct Case { std::string_view parent; std::size_t length; };
    const Case cases[] = {
        {"AccountingCustomerParty", 7}, {"AccountingSupplierParty", 7}, {"AdditionalDocumentReference", 17},
        {"AdditionalItemProperty", 13}, {"Address", 27}, {"AllowanceCharge", 15}, {"Attachment", 2},
        {"BillingReference", 8}, {"BuyersItemIdentification", 6}, {"CardAccount", 11},
        {"ClassifiedTaxCategory", 10}, {"CommodityClassification", 4}, {"Contact", 7},
        {"ContractDocumentReference", 17}, {"Country", 2}, {"CreditNote", 51}, {"CreditNoteLine", 28},
        {"Delivery", 24}, {"DeliveryLocation", 12}, {"DeliveryParty", 19}, {"DespatchDocumentReference", 17},
        {"DocumentReference", 17}, {"ExternalReference", 11}, {"FinancialInstitutionBranch", 4},
        {"Invoice", 54}, {"InvoiceDocumentReference", 17}, {"InvoiceLine", 28}, {"InvoicePeriod", 7},
        {"Item", 30}, {"LegalMonetaryTotal", 9}, {"OrderLineReference", 5}, {"OrderReference", 9},
        {"OriginCountry", 2}, {"OriginatorDocumentReference", 17}, {"Party", 19}, {"PartyLegalEntity", 14},
        {"PartyTaxScheme", 7}, {"PayeeFinancialAccount", 9}, {"PayeeParty", 19}, {"PayerFinancialAccount", 9},
        {"PaymentMandate", 10}, {"PaymentMeans", 13}, {"PaymentTerms", 19}, {"PostalAddress", 27},
        {"PrepaidPayment", 6}, {"Price", 10}, {"ProjectReference", 4}, {"ReceiptDocumentReference", 17},
        {"SellersItemIdentification", 6}, {"StandardItemIdentification", 6}, {"SubInvoiceLine", 28},
        {"TaxCategory", 10}, {"TaxRepresentativeParty", 19}, {"TaxScheme", 5}, {"TaxSubtotal", 10},
        {"TaxTotal", 5},
    };
    // Without this a parent added to the table, with the totals above adjusted, would go unchecked
    // by the loop, which walks the cases and not the table.
    ASSERT_EQ(std::size(cases), parents.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent));
        const auto got = children_of(c.parent);
        // The assertion has to come before the dereferences below, since reading through an empty
        // optional is undefined. It ends the whole test, so later cases are not reported after a
        // missing parent.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->size(), c.length);
        Names sorted(got->begin(), got->end());  // no name twice
        // adjacent_find compares neighbours and nothing else, so a name at positions 0 and 5 would
        // slip through in schema order. Sorting brings equal names together, and it works on a
        // copy because the table's own order carries meaning.
        std::ranges::sort(sorted);
        EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end());
    }
}

// Compares whole sequences, so two swapped neighbours fail here though they pass the length and
// duplicate checks above. It spells out 24 of the 56 parents; Contact, for one, is held by its
// length of 7 and the duplicate check instead.
TEST(ChildrenOf, ListsChildrenInSchemaOrder) {
    // Expected for Party and the three parents that are parties themselves.
    // AccountingSupplierParty and AccountingCustomerParty are not among them: they have seven
    // children each, one of which is a Party.
    const Names party{"MarkCareIndicator", "MarkAttentionIndicator", "WebsiteURI", "LogoReferenceID",
                      "EndpointID", "IndustryClassificationCode", "PartyIdentification", "PartyName",
                      "Language", "PostalAddress", "PhysicalLocation", "PartyTaxScheme", "PartyLegalEntity",
                      "Contact", "Person", "AgentParty", "ServiceProviderParty", "PowerOfAttorney",
                      "FinancialAccount"};
    // Does not serve CreditNoteLine, although that list is also 28 names long. The credit note
    // line has CreditedQuantity and DiscrepancyResponse where this one has InvoicedQuantity and
    // WithholdingTaxTotal, and it puts TaxTotal before AllowanceCharge, so length alone would not
    // tell the two apart.
    const Names invoice_line{"ID", "UUID", "Note", "InvoicedQuantity", "LineExtensionAmount", "TaxPointDate",
                             "AccountingCostCode", "AccountingCost", "PaymentPurposeCode",
                             "FreeOfChargeIndicator", "InvoicePeriod", "OrderLineReference",
                             "DespatchLineReference", "ReceiptLineReference", "BillingReference",
                             "DocumentReference", "PricingReference", "OriginatorParty", "Delivery",
                             "PaymentTerms", "AllowanceCharge", "TaxTotal", "WithholdingTaxTotal", "Item",
                             "Price", "DeliveryTerms", "SubInvoiceLine", "ItemPriceExtension"};
    // Expected for both TaxCategory and ClassifiedTaxCategory. TaxSubtotal has ten children as
    // well, but other ones, and gets its own row below.
    const Names tax_category{"ID", "Name", "Percent", "BaseUnitMeasure", "PerUnitAmount",
                             "TaxExemptionReasonCode", "TaxExemptionReason", "TierRange", "TierRatePercent",
                             "TaxScheme"};
    // Expected for both Address and PostalAddress.
    const Names address{"ID", "AddressTypeCode", "AddressFormatCode", "Postbox", "Floor", "Room", "StreetName",
                        "AdditionalStreetName", "BlockName", "BuildingName", "BuildingNumber", "InhouseMail",
                        "Department", "MarkAttention", "MarkCare", "PlotIdentification", "CitySubdivisionName",
                        "CityName", "PostalZone", "CountrySubentity", "CountrySubentityCode", "Region",
                        "District", "TimezoneOffset", "AddressLine", "Country", "LocationCoordinate"};
    struct Case { std::string_view parent; Names want; };
    // Order matters within each row, not between the rows. Each expected list is non-empty, so a
    // parent that list turns into an empty vector cannot match by accident.
    const Case cases[] = {
        {"Invoice",
         {"UBLExtensions", "UBLVersionID", "CustomizationID", "ProfileID", "ProfileExecutionID", "ID",
          "CopyIndicator", "UUID", "IssueDate", "IssueTime", "DueDate", "InvoiceTypeCode", "Note",
          "TaxPointDate", "DocumentCurrencyCode", "TaxCurrencyCode", "PricingCurrencyCode",
          "PaymentCurrencyCode", "PaymentAlternativeCurrencyCode", "AccountingCostCode", "AccountingCost",
          "LineCountNumeric", "BuyerReference", "InvoicePeriod", "OrderReference", "BillingReference",
          "DespatchDocumentReference", "ReceiptDocumentReference", "StatementDocumentReference",
          "OriginatorDocumentReference", "ContractDocumentReference", "AdditionalDocumentReference",
          "ProjectReference", "Signature", "AccountingSupplierParty", "AccountingCustomerParty", "PayeeParty",
          "BuyerCustomerParty", "SellerSupplierParty", "TaxRepresentativeParty", "Delivery", "DeliveryTerms",
          "PaymentMeans", "PaymentTerms", "PrepaidPayment", "AllowanceCharge", "TaxExchangeRate",
          "PricingExchangeRate", "PaymentExchangeRate", "PaymentAlternativeExchangeRate", "TaxTotal",
          "WithholdingTaxTotal", "LegalMonetaryTotal", "InvoiceLine"}},
        // the credit note puts its tax point date before the type code and its statement and
        // originator references after the additional ones
        {"CreditNote",
         {"UBLExtensions", "UBLVersionID", "CustomizationID", "ProfileID", "ProfileExecutionID", "ID",
          "CopyIndicator", "UUID", "IssueDate", "IssueTime", "TaxPointDate", "CreditNoteTypeCode", "Note",
          "DocumentCurrencyCode", "TaxCurrencyCode", "PricingCurrencyCode", "PaymentCurrencyCode",
          "PaymentAlternativeCurrencyCode", "AccountingCostCode", "AccountingCost", "LineCountNumeric",
          "BuyerReference", "InvoicePeriod", "DiscrepancyResponse", "OrderReference", "BillingReference",
          "DespatchDocumentReference", "ReceiptDocumentReference", "ContractDocumentReference",
          "AdditionalDocumentReference", "StatementDocumentReference", "OriginatorDocumentReference",
          "Signature", "AccountingSupplierParty", "AccountingCustomerParty", "PayeeParty",
          "BuyerCustomerParty", "SellerSupplierParty", "TaxRepresentativeParty", "Delivery", "DeliveryTerms",
          "PaymentMeans", "PaymentTerms", "TaxExchangeRate", "PricingExchangeRate", "PaymentExchangeRate",
          "PaymentAlternativeExchangeRate", "AllowanceCharge", "TaxTotal", "LegalMonetaryTotal",
          "CreditNoteLine"}},
        {"InvoiceLine", invoice_line},
        {"SubInvoiceLine", invoice_line},
        {"CreditNoteLine",
         {"ID", "UUID", "Note", "CreditedQuantity", "LineExtensionAmount", "TaxPointDate", "AccountingCostCode",
          "AccountingCost", "PaymentPurposeCode", "FreeOfChargeIndicator", "InvoicePeriod",
          "OrderLineReference", "DiscrepancyResponse", "DespatchLineReference", "ReceiptLineReference",
          "BillingReference", "DocumentReference", "PricingReference", "OriginatorParty", "Delivery",
          "PaymentTerms", "TaxTotal", "AllowanceCharge", "Item", "Price", "DeliveryTerms", "SubCreditNoteLine",
          "ItemPriceExtension"}},
        {"Party", party},
        {"DeliveryParty", party},
        {"PayeeParty", party},
        {"TaxRepresentativeParty", party},
        {"AccountingSupplierParty",
         {"CustomerAssignedAccountID", "AdditionalAccountID", "DataSendingCapability", "Party",
          "DespatchContact", "AccountingContact", "SellerContact"}},
        {"AccountingCustomerParty",
         {"CustomerAssignedAccountID", "SupplierAssignedAccountID", "AdditionalAccountID", "Party",
          "DeliveryContact", "AccountingContact", "BuyerContact"}},
        {"Item",
         {"Description", "PackQuantity", "PackSizeNumeric", "CatalogueIndicator", "Name",
          "HazardousRiskIndicator", "AdditionalInformation", "Keyword", "BrandName", "ModelName",
          "BuyersItemIdentification", "SellersItemIdentification", "ManufacturersItemIdentification",
          "StandardItemIdentification", "CatalogueItemIdentification", "AdditionalItemIdentification",
          "CatalogueDocumentReference", "ItemSpecificationDocumentReference", "OriginCountry",
          "CommodityClassification", "TransactionConditions", "HazardousItem", "ClassifiedTaxCategory",
          "AdditionalItemProperty", "ManufacturerParty", "InformationContentProviderParty", "OriginAddress",
          "ItemInstance", "Certificate", "Dimension"}},
        {"AllowanceCharge",
         {"ID", "ChargeIndicator", "AllowanceChargeReasonCode", "AllowanceChargeReason",
          "MultiplierFactorNumeric", "PrepaidIndicator", "SequenceNumeric", "Amount", "BaseAmount",
          "AccountingCostCode", "AccountingCost", "PerUnitAmount", "TaxCategory", "TaxTotal", "PaymentMeans"}},
        {"PaymentMeans",
         {"ID", "PaymentMeansCode", "PaymentDueDate", "PaymentChannelCode", "InstructionID", "InstructionNote",
          "PaymentID", "CardAccount", "PayerFinancialAccount", "PayeeFinancialAccount", "CreditAccount",
          "PaymentMandate", "TradeFinancing"}},
        {"TaxTotal", {"TaxAmount", "RoundingAmount", "TaxEvidenceIndicator", "TaxIncludedIndicator", "TaxSubtotal"}},
        {"TaxSubtotal",
         {"TaxableAmount", "TaxAmount", "CalculationSequenceNumeric", "TransactionCurrencyTaxAmount", "Percent",
          "BaseUnitMeasure", "PerUnitAmount", "TierRange", "TierRatePercent", "TaxCategory"}},
        {"TaxCategory", tax_category},
        {"ClassifiedTaxCategory", tax_category},
        {"LegalMonetaryTotal",
         {"LineExtensionAmount", "TaxExclusiveAmount", "TaxInclusiveAmount", "AllowanceTotalAmount",
          "ChargeTotalAmount", "PrepaidAmount", "PayableRoundingAmount", "PayableAmount",
          "PayableAlternativeAmount"}},
        {"Price",
         {"PriceAmount", "BaseQuantity", "PriceChangeReason", "PriceTypeCode", "PriceType",
          "OrderableUnitFactorRate", "ValidityPeriod", "PriceList", "AllowanceCharge", "PricingExchangeRate"}},
        {"PrepaidPayment", {"ID", "PaidAmount", "ReceivedDate", "PaidDate", "PaidTime", "InstructionID"}},
        {"InvoicePeriod",
         {"StartDate", "StartTime", "EndDate", "EndTime", "DurationMeasure", "DescriptionCode", "Description"}},
        {"Address", address},
        {"PostalAddress", address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent));
        // Vector equality checks length and each position at once. EXPECT rather than ASSERT lets
        // the remaining parents report too.
        EXPECT_EQ(list(c.parent), c.want);
    }
}

// Of the six invoice children that a credit note lacks, these four have no counterpart there;
// InvoiceTypeCode and InvoiceLine are replaced by CreditNoteTypeCode and CreditNoteLine. With
// DiscrepancyResponse added, the lengths agree: 54 - 6 + 3 = 51.
TEST(ChildrenOf, LeavesACreditNoteNoPlaceForInvoiceOnlyChildren) {
    const auto invoice = list("Invoice");
    const auto credit_note = list("CreditNote");
    for (const std::string_view name : {"DueDate", "ProjectReference", "PrepaidPayment", "WithholdingTaxTotal"}) {
        SCOPED_TRACE(std::string(name));
        // Finding the name in the invoice first keeps a misspelt name from passing below merely
        // because it is absent everywhere.
        EXPECT_NE(std::ranges::find(invoice, name), invoice.end());
        EXPECT_EQ(std::ranges::find(credit_note, name), credit_note.end());
    }
}

// Compares addresses, not contents. A parent given its own identical copy of a list would pass the
// order test but fail here, and such a copy could later drift from the list it was meant to share.
TEST(ChildrenOf, SharesOneListPerSchemaType) {
    const std::vector<std::vector<std::string_view>> groups = {
        {"AdditionalDocumentReference", "ContractDocumentReference", "DespatchDocumentReference",
         "DocumentReference", "InvoiceDocumentReference", "OriginatorDocumentReference",
         "ReceiptDocumentReference"},
        {"Address", "PostalAddress"},
        {"BuyersItemIdentification", "SellersItemIdentification", "StandardItemIdentification"},
        {"ClassifiedTaxCategory", "TaxCategory"},
        {"Country", "OriginCountry"},
        {"DeliveryParty", "Party", "PayeeParty", "TaxRepresentativeParty"},
        {"InvoiceLine", "SubInvoiceLine"},
        {"PayeeFinancialAccount", "PayerFinancialAccount"},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(std::string(group.front()));
        // The first name of a group sets the reference address, and the loop then compares each
        // member with it, the first one included.
        const auto first = children_of(group.front());
        ASSERT_TRUE(first.has_value());
        for (const auto name : group) {
            SCOPED_TRACE(std::string(name));
            const auto got = children_of(name);
            ASSERT_TRUE(got.has_value());
            // Equal start addresses say nothing about the span lengths; those are pinned for each
            // of these names by the length test.
            EXPECT_EQ(got->data(), first->data());
        }
    }
}

// Unknown has to mean an empty optional, not a span of length zero, so that a caller can tell a
// name outside the table from a parent without children.
TEST(ChildrenOf, KnowsOnlyExactLocalNames) {
    // Besides names that occur as children but have no list of their own, these try wrong case, a
    // prefix, a trailing space and near misses. "Invoic" and "InvoiceLines" differ from known
    // names by one letter at the end; "AAA" and "zzz" sort before and after the table's names,
    // where a search could run off either end.
    const std::string_view unknown[] = {
        "", "PartyIdentification", "PartyName", "AddressLine",  // single-child parents keep written order
        "invoice", "cac:Invoice", "Invoice ", "Invoic", "InvoiceLines", "AAA", "zzz",
    };
    for (const auto name : unknown) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(children_of(name).has_value());
    }
    // The reverse direction: each table row must be reachable by its own name. Were a name in the
    // table twice with different lists, one of the two rows would fail, as a lookup gives one
    // answer per name.
    for (const auto& p : parents) {
        SCOPED_TRACE(std::string(p.name));
        const auto got = children_of(p.name);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->data(), p.children.data());
    }
}

}  // namespace
}  // namespace belvarn_formats::ubl::order
