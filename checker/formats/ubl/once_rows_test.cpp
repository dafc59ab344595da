/*
 * Checks the content and order of the once-only table against lists written out here. The table
 * has two parts, split at once_schema_rows: first the schema's rows, a parent and a child by local
 * name, then CEN's, with a rule, a prefixed context and a path. Small helpers pick rows out of the
 * first part for the tests on its counts, form and lists. For the second part, cen_table is
 * expanded to full rows and compared position by position, so order matters as much as content.
 * The tests share constant data and change none of it, so they can run in any order.
 */
#include "formats/ubl/once_rows.hpp"

#include "formats/ubl/order/order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace belvarn_formats::ubl {
namespace {

// 688 is the 605 schema rows plus the 83 rows that cen_table expands to. A table of another size
// stops the build here, before a test runs; a deliberate change also has to touch the counts per
// parent or the totals further down.
static_assert(once_rows.size() == 688);
static_assert(once_schema_rows == 605);

// Views into once_rows, nothing is copied. Both cut at the same index: first(605) takes rows 0 to
// 604 and subspan(605) the other 83, so no row falls into both parts or neither. The calls need a
// split no larger than the table, which the asserts above ensure.
const auto schema_rows = std::span(once_rows).first(once_schema_rows);
const auto cen_rows = std::span(once_rows).subspan(once_schema_rows);

using Names = std::vector<std::string_view>;

// Labels a row for SCOPED_TRACE: the loops run over hundreds of rows, and without it a failure
// would not say which one broke.
std::string name_of(const xml::RuleRow& r) {
    return std::string(r.rule) + " " + std::string(r.context) + " " + std::string(r.path);
}

// the children a schema row allows once in this parent, in row order
Names once_children(std::string_view parent) {
    // The order of the rows is kept, so comparing the result with a list checks the order too. A
    // parent without rows gives an empty list, not an error.
    Names out;
    for (const auto& r : schema_rows)
        if (r.context == parent) out.push_back(r.path);
    return out;
}

// Both names must match whole; the answer covers the schema part alone and says nothing about
// CEN's rows.
bool schema_row(std::string_view parent, std::string_view child) {
    return std::ranges::any_of(schema_rows, [&](const auto& r) { return r.context == parent && r.path == child; });
}

// Takes what follows the last hyphen: in UBL-SR-08 that hyphen is at 6, substr(7) gives 08, and
// stoi reads it as decimal 8. Comparing numbers puts 9 before 10 even where the 9 has no leading
// zero. A tail that doesn't start with a number makes stoi throw, so pass it CEN rule names and
// not schema rows.
int rule_number(std::string_view rule) {
    return std::stoi(std::string(rule.substr(rule.rfind('-') + 1)));
}

TEST(OnceRows, StateTheSchemaMaxOccursOneForSixtyParents) {
    // The 60 counts add up to 605, the whole schema part. When a parent gains or loses a row, its
    // count here and the asserts on the table size change together.
    const std::map<std::string_view, std::size_t> counts = {
        {"AccountingCustomerParty", 6}, {"AccountingSupplierParty", 6}, {"AdditionalDocumentReference", 15},
        {"AdditionalItemProperty", 10}, {"Address", 25}, {"AddressLine", 1}, {"AllowanceCharge", 12},
        {"Attachment", 2}, {"BillingReference", 7}, {"BuyersItemIdentification", 4}, {"CardAccount", 11},
        {"ClassifiedTaxCategory", 9}, {"CommodityClassification", 4}, {"Contact", 5},
        {"ContractDocumentReference", 15}, {"Country", 2}, {"CreditAccount", 1}, {"CreditNote", 33},
        {"CreditNoteLine", 14}, {"Delivery", 22}, {"DeliveryLocation", 7}, {"DeliveryParty", 12},
        {"DespatchDocumentReference", 15}, {"DocumentReference", 15}, {"ExternalReference", 10},
        {"FinancialInstitutionBranch", 4}, {"Invoice", 35}, {"InvoiceDocumentReference", 15},
        {"InvoiceLine", 15}, {"InvoicePeriod", 5}, {"Item", 12}, {"LegalMonetaryTotal", 9},
        {"OrderLineReference", 5}, {"OrderReference", 9}, {"OriginCountry", 2},
        {"OriginatorDocumentReference", 15}, {"Party", 12}, {"PartyIdentification", 1},
        {"PartyLegalEntity", 13}, {"PartyName", 1}, {"PartyTaxScheme", 6}, {"PayeeFinancialAccount", 8},
        {"PayeeParty", 12}, {"PayerFinancialAccount", 8}, {"PaymentMandate", 9}, {"PaymentMeans", 11},
        {"PaymentTerms", 17}, {"PostalAddress", 25}, {"PrepaidPayment", 6}, {"Price", 7},
        {"ProjectReference", 3}, {"ReceiptDocumentReference", 15}, {"SellersItemIdentification", 4},
        {"StandardItemIdentification", 4}, {"SubInvoiceLine", 15}, {"TaxCategory", 9},
        {"TaxRepresentativeParty", 12}, {"TaxScheme", 4}, {"TaxSubtotal", 10}, {"TaxTotal", 4},
    };
    // A parent seen for the first time starts at zero, so one pass counts them all. The maps are
    // compared whole: a parent that is missing, extra or off by one fails.
    std::map<std::string_view, std::size_t> got;
    for (const auto& r : schema_rows) ++got[r.context];
    EXPECT_EQ(got, counts);
    // the four parents without an order list hold one child each
    const std::pair<std::string_view, std::string_view> single[] = {
        {"AddressLine", "Line"}, {"CreditAccount", "AccountID"}, {"PartyIdentification", "ID"}, {"PartyName", "Name"}};
    // The child is pinned by name here because the next test compares children with the order list
    // and has to pass over parents that have none.
    for (const auto& [parent, child] : single) {
        SCOPED_TRACE(std::string(parent));
        EXPECT_FALSE(order::children_of(parent).has_value());
        EXPECT_EQ(once_children(parent), Names{child});
    }
}

TEST(OnceRows, HaveSchemaRowsOfBareLocalNamesSortedByParentThenChild) {
    for (const auto& r : schema_rows) {
        SCOPED_TRACE(name_of(r));
        EXPECT_EQ(r.rule, "");
        EXPECT_EQ(r.severity, "fatal");
        // A slash would mean a path, a colon a prefix and a bracket a predicate. Those belong to
        // CEN's rows, such as cac:PartyName/cbc:Name; a schema row is one step from parent to
        // child.
        EXPECT_EQ(r.context.find_first_of("/:[ "), std::string_view::npos);
        EXPECT_EQ(r.path.find_first_of("/:[ "), std::string_view::npos);
        // Where an order list exists, the child must be in it, which catches a misspelt name. Its
        // position is not compared: the list follows the schema's sequence, the rows the alphabet.
        if (const auto kids = order::children_of(r.context)) {
            EXPECT_NE(std::ranges::find(*kids, r.path), kids->end());
        }
    }
    // The parent is compared first and the child second. is_sorted accepts equal neighbours, so a
    // row entered twice passes here and is left to the next check.
    EXPECT_TRUE(std::ranges::is_sorted(schema_rows, [](const auto& a, const auto& b) {
        return std::tie(a.context, a.path) < std::tie(b.context, b.path);
    }));
    // Neighbours are enough to find a repeated pair, because sorting puts equal rows side by side.
    // In an unsorted table one could be missed, but then the check before has already failed.
    EXPECT_EQ(std::ranges::adjacent_find(schema_rows, [](const auto& a, const auto& b) {
        return a.context == b.context && a.path == b.path;
    }), schema_rows.end());
}

TEST(OnceRows, ListTheOnceOnlyChildrenOfTheMainParents) {
    // Counts alone would not notice one child swapped for another, so these parents get full
    // lists. Elements of the same UBL type share one: two line elements have these 15 children,
    // four party elements the 12 of the next list, and both addresses the 25 of the last.
    const Names line{"AccountingCost", "AccountingCostCode", "DeliveryTerms", "FreeOfChargeIndicator", "ID",
                     "InvoicedQuantity", "Item", "ItemPriceExtension", "LineExtensionAmount", "OriginatorParty",
                     "PaymentPurposeCode", "Price", "PricingReference", "TaxPointDate", "UUID"};
    const Names party{"AgentParty", "Contact", "EndpointID", "FinancialAccount", "IndustryClassificationCode",
                      "Language", "LogoReferenceID", "MarkAttentionIndicator", "MarkCareIndicator",
                      "PhysicalLocation", "PostalAddress", "WebsiteURI"};
    const Names address{"AdditionalStreetName", "AddressFormatCode", "AddressTypeCode", "BlockName", "BuildingName",
                        "BuildingNumber", "CityName", "CitySubdivisionName", "Country", "CountrySubentity",
                        "CountrySubentityCode", "Department", "District", "Floor", "ID", "InhouseMail",
                        "MarkAttention", "MarkCare", "PlotIdentification", "PostalZone", "Postbox", "Region", "Room",
                        "StreetName", "TimezoneOffset"};
    struct Case { std::string_view parent; Names want; };
    // The two roots differ by type: an invoice has DeliveryTerms, DueDate and InvoiceTypeCode, a
    // credit note CreditNoteTypeCode instead, so 35 - 3 + 1 = 33. A credit note line has no
    // DeliveryTerms and swaps InvoicedQuantity for CreditedQuantity, which makes 14 instead of 15.
    const Case cases[] = {
        {"Invoice",
         {"AccountingCost", "AccountingCostCode", "AccountingCustomerParty", "AccountingSupplierParty",
          "BuyerCustomerParty", "BuyerReference", "CopyIndicator", "CustomizationID", "DeliveryTerms",
          "DocumentCurrencyCode", "DueDate", "ID", "InvoiceTypeCode", "IssueDate", "IssueTime",
          "LegalMonetaryTotal", "LineCountNumeric", "OrderReference", "PayeeParty", "PaymentAlternativeCurrencyCode",
          "PaymentAlternativeExchangeRate", "PaymentCurrencyCode", "PaymentExchangeRate", "PricingCurrencyCode",
          "PricingExchangeRate", "ProfileExecutionID", "ProfileID", "SellerSupplierParty", "TaxCurrencyCode",
          "TaxExchangeRate", "TaxPointDate", "TaxRepresentativeParty", "UBLExtensions", "UBLVersionID", "UUID"}},
        {"CreditNote",
         {"AccountingCost", "AccountingCostCode", "AccountingCustomerParty", "AccountingSupplierParty",
          "BuyerCustomerParty", "BuyerReference", "CopyIndicator", "CreditNoteTypeCode", "CustomizationID",
          "DocumentCurrencyCode", "ID", "IssueDate", "IssueTime", "LegalMonetaryTotal", "LineCountNumeric",
          "OrderReference", "PayeeParty", "PaymentAlternativeCurrencyCode", "PaymentAlternativeExchangeRate",
          "PaymentCurrencyCode", "PaymentExchangeRate", "PricingCurrencyCode", "PricingExchangeRate",
          "ProfileExecutionID", "ProfileID", "SellerSupplierParty", "TaxCurrencyCode", "TaxExchangeRate",
          "TaxPointDate", "TaxRepresentativeParty", "UBLExtensions", "UBLVersionID", "UUID"}},
        {"InvoiceLine", line},
        {"SubInvoiceLine", line},
        {"CreditNoteLine",
         {"AccountingCost", "AccountingCostCode", "CreditedQuantity", "FreeOfChargeIndicator", "ID", "Item",
          "ItemPriceExtension", "LineExtensionAmount", "OriginatorParty", "PaymentPurposeCode", "Price",
          "PricingReference", "TaxPointDate", "UUID"}},
        {"Party", party},
        {"DeliveryParty", party},
        {"PayeeParty", party},
        {"TaxRepresentativeParty", party},
        {"PaymentMeans",
         {"CardAccount", "CreditAccount", "ID", "InstructionID", "PayeeFinancialAccount", "PayerFinancialAccount",
          "PaymentChannelCode", "PaymentDueDate", "PaymentMandate", "PaymentMeansCode", "TradeFinancing"}},
        {"TaxTotal", {"RoundingAmount", "TaxAmount", "TaxEvidenceIndicator", "TaxIncludedIndicator"}},
        {"LegalMonetaryTotal",
         {"AllowanceTotalAmount", "ChargeTotalAmount", "LineExtensionAmount", "PayableAlternativeAmount",
          "PayableAmount", "PayableRoundingAmount", "PrepaidAmount", "TaxExclusiveAmount", "TaxInclusiveAmount"}},
        {"Address", address},
        {"PostalAddress", address},
        {"AccountingSupplierParty",
         {"AccountingContact", "CustomerAssignedAccountID", "DataSendingCapability", "DespatchContact", "Party",
          "SellerContact"}},
        {"AccountingCustomerParty",
         {"AccountingContact", "BuyerContact", "CustomerAssignedAccountID", "DeliveryContact", "Party",
          "SupplierAssignedAccountID"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent));
        EXPECT_EQ(once_children(c.parent), c.want);
    }
}

TEST(OnceRows, LeaveRepeatableChildrenToCensRules) {
    // A false says that the schema part has no row for the pair, not that the child may repeat: a
    // CEN rule can still allow it once and is then the one to be named. The true cases keep the
    // test from passing if schema_row found nothing at all.
    struct Case { std::string_view parent; std::string_view child; bool once; };
    const Case cases[] = {
        {"Invoice", "IssueDate", true},
        {"CreditNote", "IssueDate", true},
        {"Invoice", "PaymentMeans", false},  // several payment means are fine
        {"CreditNote", "PaymentMeans", false},
        {"Invoice", "Note", false},
        {"Invoice", "InvoicePeriod", false},  // UBL-SR-08 allows it once
        {"InvoiceLine", "Note", false},       // UBL-SR-34 allows it once
        {"CreditNoteLine", "Note", false},
        {"Address", "AddressLine", false},    // UBL-SR-51 allows it once
        {"Item", "Description", false},       // UBL-SR-50 allows it once
        {"Item", "Name", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + "/" + std::string(c.child));
        EXPECT_EQ(schema_row(c.parent, c.child), c.once);
    }
}

// A CEN rule in short form, standing for one row per context and path: UBL-SR-57, with two roots
// and four paths, becomes 2 x 4 = 8 rows. Keep both lists in byte order, since the expansion takes
// them as they come.
struct CenLine {
    std::string_view rule;
    Names contexts;
    Names paths;
};

// Byte order again: /cn before /ubl, cac:CreditNoteLine before cac:InvoiceLine. Both lists must
// stay above cen_table, which copies them when it is initialised; objects in one source file are
// initialised from top to bottom.
const Names roots{"/cn:CreditNote", "/ubl:Invoice"};
const Names lines{"cac:CreditNoteLine", "cac:InvoiceLine"};

// Sorted by rule number, with gaps where a number has no row. A new rule goes in at its number:
// one entry out of place shifts the rows after it and makes them fail as well.
const CenLine cen_table[] = {
    {"UBL-SR-01", roots, {"cac:ContractDocumentReference/cbc:ID"}},
    {"UBL-SR-02", roots, {"cac:ReceiptDocumentReference/cbc:ID"}},
    {"UBL-SR-03", roots, {"cac:DespatchDocumentReference/cbc:ID"}},
    {"UBL-SR-04", roots, {"cac:AdditionalDocumentReference[cbc:DocumentTypeCode=130]/cbc:ID"}},
    {"UBL-SR-05", roots, {"cac:PaymentTerms/cbc:Note"}},
    {"UBL-SR-06", {"cac:BillingReference"}, {"cac:InvoiceDocumentReference"}},
    {"UBL-SR-08", roots, {"cac:InvoicePeriod"}},
    {"UBL-SR-09", roots, {"cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName"}},
    {"UBL-SR-10", roots, {"cac:AccountingSupplierParty/cac:Party/cac:PartyName/cbc:Name"}},
    {"UBL-SR-11", roots, {"cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyID"}},
    {"UBL-SR-12", roots,
     {"cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme[upper:cac:TaxScheme/cbc:ID=VAT]/cbc:CompanyID"}},
    {"UBL-SR-13", roots,
     {"cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme[upper:cac:TaxScheme/cbc:ID!=VAT]/cbc:CompanyID"}},
    {"UBL-SR-14", roots, {"cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyLegalForm"}},
    {"UBL-SR-15", roots, {"cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName"}},
    {"UBL-SR-16", roots, {"cac:AccountingCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID"}},
    {"UBL-SR-17", roots, {"cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyID"}},
    {"UBL-SR-18", roots,
     {"cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme[upper:cac:TaxScheme/cbc:ID=VAT]/cbc:CompanyID"}},
    {"UBL-SR-22", {"cac:TaxRepresentativeParty"}, {"cac:PartyName/cbc:Name"}},
    {"UBL-SR-23", {"cac:TaxRepresentativeParty"}, {"cac:PartyTaxScheme/cbc:CompanyID"}},
    {"UBL-SR-24", roots, {"cac:Delivery"}},
    {"UBL-SR-25", {"cac:Delivery"}, {"cac:DeliveryParty/cac:PartyName/cbc:Name"}},
    {"UBL-SR-26", {"cac:PaymentMeans"}, {"cbc:PaymentID"}},
    {"UBL-SR-27", {"cac:PaymentMeans"}, {"cbc:PaymentMeansCode"}},
    {"UBL-SR-28", {"cac:PaymentMeans"}, {"cac:PaymentMandate/cbc:ID"}},
    {"UBL-SR-32", {"cac:TaxSubtotal"}, {"cac:TaxCategory/cbc:TaxExemptionReason"}},
    {"UBL-SR-33", {"cac:AdditionalDocumentReference"}, {"cbc:DocumentDescription"}},
    {"UBL-SR-34", lines, {"cbc:Note"}},
    {"UBL-SR-35", lines, {"cac:OrderLineReference/cbc:LineID"}},
    {"UBL-SR-36", lines, {"cac:InvoicePeriod"}},
    {"UBL-SR-37", lines, {"cac:Price/cac:AllowanceCharge/cbc:Amount"}},
    {"UBL-SR-39", roots, {"cac:ProjectReference/cbc:ID"}},
    {"UBL-SR-40", roots, {"cac:AccountingCustomerParty/cac:Party/cac:PartyName/cbc:Name"}},
    {"UBL-SR-45", roots, {"cac:PaymentMeans/cbc:PaymentDueDate"}},
    {"UBL-SR-48", lines, {"cac:Item/cac:ClassifiedTaxCategory"}},
    {"UBL-SR-49", roots, {"cac:InvoicePeriod/cbc:DescriptionCode"}},
    {"UBL-SR-50", lines, {"cac:Item/cbc:Description"}},
    {"UBL-SR-51", {"//cac:Address", "//cac:PostalAddress"}, {"cac:AddressLine"}},
    {"UBL-SR-52", lines, {"cac:DocumentReference"}},
    {"UBL-SR-54", roots, {"cac:PaymentMeans/cac:CardAccount"}},
    {"UBL-SR-55", roots, {"cac:PaymentMeans/cac:PaymentMandate"}},
    {"UBL-SR-56", roots, {"cac:OriginatorDocumentReference/cbc:ID"}},
    {"UBL-SR-57", roots,
     {"cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity",
      "cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity", "cac:PayeeParty/cac:PartyLegalEntity",
      "cac:TaxRepresentativeParty/cac:PartyLegalEntity"}},
    {"UBL-SR-58", {"cac:PaymentMeans"}, {"cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cbc:ID"}},
    {"UBL-SR-59", {"cac:PaymentMeans"}, {"cac:PayeeFinancialAccount/cbc:ID"}},
};

TEST(OnceRows, EndWithCensRulesOneRowPerContextAndPath) {
    std::vector<xml::RuleRow> want;
    // Contexts outside and paths inside give the order of the generated rows: rule, context, path.
    // With the two loops swapped, the rows of UBL-SR-57 would alternate between the roots and no
    // longer match.
    for (const auto& line : cen_table)
        for (const auto context : line.contexts)
            for (const auto path : line.paths) want.push_back({line.rule, "fatal", context, path});
    ASSERT_EQ(std::size(cen_table), 44u);
    // 24 root rules with 2 rows each make 48, UBL-SR-57 adds 8, the 7 line rules 14, UBL-SR-51
    // adds 2 and the 11 rules with a single row 11: 83 together.
    ASSERT_EQ(want.size(), 83u);
    // Must stop the test on a difference, because the loop indexes cen_rows up to want.size() and
    // would read past the end of a shorter part.
    ASSERT_EQ(cen_rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(name_of(want[i]));
        EXPECT_EQ(cen_rows[i].rule, want[i].rule);
        EXPECT_EQ(cen_rows[i].severity, want[i].severity);
        EXPECT_EQ(cen_rows[i].context, want[i].context);
        EXPECT_EQ(cen_rows[i].path, want[i].path);
    }
    // The loop shows that both tables agree; this also fails if both hold the same misplaced row.
    // It builds a tuple and not a tie as above, because rule_number returns a temporary, which tie
    // can't bind.
    EXPECT_TRUE(std::ranges::is_sorted(cen_rows, [](const auto& a, const auto& b) {
        return std::tuple(rule_number(a.rule), a.context, a.path) < std::tuple(rule_number(b.rule), b.context, b.path);
    }));
}

TEST(OnceRows, GiveEachRootRuleForBothRootsAndEachLineRuleForBothLines) {
    // Regrouped by rule and context, so that the paths under two contexts can be compared as sets.
    std::map<std::string_view, std::map<std::string_view, std::set<std::string_view>>> paths;  // rule, context
    for (const auto& r : cen_rows) paths[r.rule][r.context].insert(r.path);
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {"/cn:CreditNote", "/ubl:Invoice"}, {"cac:CreditNoteLine", "cac:InvoiceLine"}};
    std::size_t paired = 0;
    for (const auto& [rule, by_context] : paths) {
        SCOPED_TRACE(std::string(rule));
        for (const auto& [first, second] : pairs) {
            // A rule under neither context of the pair, such as UBL-SR-26 under cac:PaymentMeans,
            // is passed over. With one of them present the other is required, or the rule would
            // hold for invoices and not for credit notes, or the reverse.
            if (!by_context.contains(first) && !by_context.contains(second)) continue;
            ++paired;
            // These two end the test before at() below, which throws for a context that isn't
            // there.
            ASSERT_TRUE(by_context.contains(first));
            ASSERT_TRUE(by_context.contains(second));
            EXPECT_EQ(by_context.at(first), by_context.at(second));
        }
    }
    // Without this count the test would also pass if a changed spelling of the contexts made each
    // rule skip the checks.
    EXPECT_EQ(paired, 32u);  // 25 rules under the roots, 7 under the lines
}

TEST(OnceRows, WritePredicatesInTheRowForm) {
    struct Case { std::string_view rule; std::string_view predicate; };
    // Each rule stands here twice, once per root, because the predicates are collected in row
    // order.
    const Case want[] = {
        {"UBL-SR-04", "[cbc:DocumentTypeCode=130]"}, {"UBL-SR-04", "[cbc:DocumentTypeCode=130]"},
        {"UBL-SR-12", "[upper:cac:TaxScheme/cbc:ID=VAT]"}, {"UBL-SR-12", "[upper:cac:TaxScheme/cbc:ID=VAT]"},
        {"UBL-SR-13", "[upper:cac:TaxScheme/cbc:ID!=VAT]"}, {"UBL-SR-13", "[upper:cac:TaxScheme/cbc:ID!=VAT]"},
        {"UBL-SR-18", "[upper:cac:TaxScheme/cbc:ID=VAT]"}, {"UBL-SR-18", "[upper:cac:TaxScheme/cbc:ID=VAT]"},
    };
    std::vector<Case> got;
    for (const auto& r : once_rows) {
        SCOPED_TRACE(name_of(r));
        EXPECT_EQ(r.context.find('['), std::string_view::npos);  // no context carries a predicate
        const auto open = r.path.find('[');
        if (open == std::string_view::npos) continue;
        const auto close = r.path.find(']', open);
        // Has to come before the arithmetic on close: npos + 1 wraps to 0, and the check for the
        // slash would then look at the start of the path.
        ASSERT_NE(close, std::string_view::npos);
        EXPECT_EQ(r.path.find('[', open + 1), std::string_view::npos);  // one predicate, on an inner step
        // If the bracket ended the path, substr would give an empty view and not throw, so the
        // check simply fails.
        EXPECT_EQ(r.path.substr(close + 1, 1), "/");
        // Both brackets are included, hence the + 1: in the path of UBL-SR-04 the brackets are at
        // 31 and 56, and 56 - 31 + 1 = 26 characters are taken.
        got.push_back({r.rule, r.path.substr(open, close - open + 1)});
    }
    // Ends the test on a difference, since the loop runs to got.size() and indexes want.
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(std::string(want[i].rule));
        EXPECT_EQ(got[i].rule, want[i].rule);
        EXPECT_EQ(got[i].predicate, want[i].predicate);
    }
}

TEST(OnceRows, UseAnywhereContextsOnlyForAddressLines) {
    std::vector<std::pair<std::string_view, std::string_view>> anywhere;
    for (const auto& r : once_rows) {
        SCOPED_TRACE(name_of(r));
        EXPECT_FALSE(r.path.starts_with("/"));  // no descendant steps
        // Two slashes mark an anywhere context. The root contexts start with a single one and are
        // not collected.
        if (r.context.starts_with("//")) anywhere.emplace_back(r.context, r.path);
    }
    const std::vector<std::pair<std::string_view, std::string_view>> want = {
        {"//cac:Address", "cac:AddressLine"}, {"//cac:PostalAddress", "cac:AddressLine"}};
    EXPECT_EQ(anywhere, want);
    // Counted through the rule member: one row for each address element, so the rule has no
    // further row under another context.
    EXPECT_EQ(std::ranges::count(cen_rows, "UBL-SR-51", &xml::RuleRow::rule), 2);
}

}  // namespace
}  // namespace belvarn_formats::ubl
