/*
 * Pins the table of child elements and the lookup over it. Compile-time checks fix the number of
 * parents and of child names, and the tests fix the length of each list, the exact order of the
 * short ones and the start of the agreement list. The last test turns to the lookup itself: near
 * misses must give nothing, and each parent in the table must lead back to its own list. A change
 * to the table therefore has to be repeated in several places here.
 */
#include "formats/cii/order/order.hpp"

#include "formats/cii/order/order_table.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace belvarn_formats::cii::order {
namespace {

// Sums the lengths of all lists, counting a child name again under each parent that has it. Being
// constexpr, it can feed the static_assert below, so a changed total stops the build before any
// test runs.
constexpr std::size_t child_names() {
    std::size_t n = 0;
    for (const auto& p : parents) n += p.children.size();
    return n;
}
static_assert(parents.size() == 64);
static_assert(child_names() == 803);

// Copies the span into a vector so that gtest can compare and print it. An unknown parent and an
// empty list look the same in the result, so tests that must tell them apart call children_of
// directly.
std::vector<std::string_view> list(std::string_view parent) {
    const auto got = children_of(parent);
    if (!got) return {};
    return {got->begin(), got->end()};
}

// Names each parent with its length, so a failure shows which list changed where the total alone
// would not. The lengths here add up to the same 803, and a child moved from one parent to another
// changes two of them while the total stays.
TEST(ChildrenOf, GivesEveryParentItsListLength) {
    struct Case { std::string_view parent; std::size_t length; };
    const Case cases[] = {
        {"ActualDeliverySupplyChainEvent", 10}, {"AdditionalReferencedDocument", 18},
        {"ApplicableHeaderTradeAgreement", 27}, {"ApplicableHeaderTradeDelivery", 15},
        {"ApplicableHeaderTradeSettlement", 42}, {"ApplicableProductCharacteristic", 13},
        {"ApplicableTradeSettlementFinancialCard", 12}, {"ApplicableTradeTax", 30},
        {"AppliedTradeAllowanceCharge", 14}, {"AssociatedDocumentLineDocument", 5},
        {"BillingSpecifiedPeriod", 14}, {"BusinessProcessSpecifiedDocumentContextParameter", 3},
        {"BuyerOrderReferencedDocument", 18}, {"BuyerTradeParty", 12}, {"CategoryTradeTax", 30},
        {"ChargeIndicator", 2}, {"ContractReferencedDocument", 18}, {"CrossIndustryInvoice", 4},
        {"DefinedTradeContact", 17}, {"DesignatedProductClassification", 7},
        {"DespatchAdviceReferencedDocument", 18}, {"DueDateDateTime", 2},
        {"EmailURIUniversalCommunication", 3}, {"EndDateTime", 2}, {"ExchangedDocument", 18},
        {"ExchangedDocumentContext", 9}, {"GrossPriceProductTradePrice", 13},
        {"GuidelineSpecifiedDocumentContextParameter", 3}, {"IncludedNote", 5},
        {"IncludedSupplyChainTradeLineItem", 7}, {"InvoiceReferencedDocument", 18},
        {"IssueDateTime", 2}, {"NetPriceProductTradePrice", 13}, {"OccurrenceDateTime", 2},
        {"OriginTradeCountry", 3}, {"PayeePartyCreditorFinancialAccount", 3},
        {"PayeeSpecifiedCreditorFinancialInstitution", 27}, {"PayeeTradeParty", 12},
        {"PayerPartyDebtorFinancialAccount", 3}, {"PayerSpecifiedDebtorFinancialInstitution", 27},
        {"PostalTradeAddress", 21}, {"ReceivableSpecifiedTradeAccountingAccount", 6},
        {"ReceivingAdviceReferencedDocument", 18}, {"SellerOrderReferencedDocument", 18},
        {"SellerTaxRepresentativeTradeParty", 12}, {"SellerTradeParty", 12}, {"ShipToTradeParty", 12},
        {"SpecifiedLegalOrganization", 6}, {"SpecifiedLineTradeAgreement", 17},
        {"SpecifiedLineTradeDelivery", 28}, {"SpecifiedLineTradeSettlement", 19},
        {"SpecifiedProcuringProject", 3}, {"SpecifiedTaxRegistration", 2},
        {"SpecifiedTradeAllowanceCharge", 14}, {"SpecifiedTradePaymentTerms", 14},
        {"SpecifiedTradeProduct", 43}, {"SpecifiedTradeSettlementHeaderMonetarySummation", 19},
        {"SpecifiedTradeSettlementLineMonetarySummation", 13}, {"SpecifiedTradeSettlementPaymentMeans", 11},
        {"StartDateTime", 2}, {"SupplyChainTradeTransaction", 4}, {"TaxPointDate", 2},
        {"TelephoneUniversalCommunication", 3}, {"URIUniversalCommunication", 3},
    };
    // The names listed are all different and each must be found, so equal counts mean that no
    // parent of the table is missing from the list.
    ASSERT_EQ(std::size(cases), parents.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        const auto got = children_of(c.parent);
        // Must hold before got is dereferenced on the next line.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->size(), c.length);
    }
}

// Compares whole vectors, so a swapped, missing or extra child fails. The lists wanted are not
// empty, which means an unknown parent, for which list() gives an empty vector, fails as well.
TEST(ChildrenOf, ListsChildrenInSchemaOrder) {
    using V = std::vector<std::string_view>;
    // Shared by the five parents whose names end in DateTime. TaxPointDate has its own pair,
    // DateString and Date, and cannot use it.
    const V date_time{"DateTimeString", "DateTime"};  // choices: string form first
    struct Case { std::string_view parent; V want; };
    const Case cases[] = {
        {"CrossIndustryInvoice",
         {"ExchangedDocumentContext", "ExchangedDocument", "SupplyChainTradeTransaction",
          "ValuationBreakdownStatement"}},
        // the lines come before the header agreement, delivery and settlement
        {"SupplyChainTradeTransaction",
         {"IncludedSupplyChainTradeLineItem", "ApplicableHeaderTradeAgreement",
          "ApplicableHeaderTradeDelivery", "ApplicableHeaderTradeSettlement"}},
        {"IncludedSupplyChainTradeLineItem",
         {"DescriptionCode", "AssociatedDocumentLineDocument", "SpecifiedTradeProduct",
          "SpecifiedLineTradeAgreement", "SpecifiedLineTradeDelivery", "SpecifiedLineTradeSettlement",
          "IncludedSubordinateTradeLineItem"}},
        {"IncludedNote", {"Subject", "ContentCode", "Content", "SubjectCode", "ID"}},
        {"ExchangedDocumentContext",
         {"SpecifiedTransactionID", "TestIndicator", "BusinessProcessSpecifiedDocumentContextParameter",
          "BIMSpecifiedDocumentContextParameter", "ScenarioSpecifiedDocumentContextParameter",
          "ApplicationSpecifiedDocumentContextParameter", "GuidelineSpecifiedDocumentContextParameter",
          "SubsetSpecifiedDocumentContextParameter", "MessageStandardSpecifiedDocumentContextParameter"}},
        {"IssueDateTime", date_time},
        {"OccurrenceDateTime", date_time},
        {"StartDateTime", date_time},
        {"EndDateTime", date_time},
        {"DueDateDateTime", date_time},
        {"TaxPointDate", {"DateString", "Date"}},
        {"ChargeIndicator", {"IndicatorString", "Indicator"}},
        {"SpecifiedTaxRegistration", {"ID", "AssociatedRegisteredTax"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        EXPECT_EQ(list(c.parent), c.want);
    }
}

TEST(ChildrenOf, PutsTheBuyerReferenceBeforeTheSeller) {
    const auto agreement = list("ApplicableHeaderTradeAgreement");
    // Guards the four index reads below, as list() would return an empty vector if the parent were
    // unknown.
    ASSERT_EQ(agreement.size(), 27u);
    EXPECT_EQ(agreement[0], "Reference");
    EXPECT_EQ(agreement[1], "BuyerReference");
    EXPECT_EQ(agreement[2], "SellerTradeParty");
    EXPECT_EQ(agreement[3], "BuyerTradeParty");
}

// The lookup takes a local name exactly as it stands: no prefix, no trimming, no folding of case
// and no match on a beginning.
TEST(ChildrenOf, KnowsOnlyExactLocalNames) {
    // The names land in different places of the sorted table. "" and "AAA" sort before the first
    // parent and "zzz" after the last, where the search returns the end and there is no element to
    // compare. "Invoice" stops at "InvoiceReferencedDocument", and "IncludedNote " with its
    // trailing blank at the parent after "IncludedNote"; only the comparison of the whole name
    // turns these away.
    const std::string_view unknown[] = {
        "", "Invoice", "ram:IncludedNote", "includedNote", "IncludedNote ", "IncludedNot",
        "FormattedIssueDateTime",  // a once-only row, but never a parent the writer sorts
        "AAA", "zzz",
    };
    for (const auto name : unknown) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(children_of(name).has_value());
    }
    // Looks up each parent by its own name, which also tests the sort order: a parent out of place
    // could be missed by the binary search.
    for (const auto& p : parents) {
        SCOPED_TRACE(std::string(p.name));
        const auto got = children_of(p.name);
        ASSERT_TRUE(got.has_value());
        // Compares pointers, not contents, so the span has to view the table's own array. A second
        // parent of the same name with a separate list would fail here, as the search gives the
        // first.
        EXPECT_EQ(got->data(), p.children.data());
    }
}

}  // namespace
}  // namespace belvarn_formats::cii::order
