/*
 * Checks the table of fenced-out CII paths and the lookup built on it. The row tests pin the
 * number of rows, their form, their spread over the contexts and a sample of exact entries, which
 * they find through row(). The lookup tests then pass written paths to forbidden_path(), first
 * chosen ones with near misses beside them, then one made from each row of the table. Row contexts
 * begin with a slash and written paths do not, so the two forms must not be mixed.
 */
#include "formats/cii/prohibitions/prohibitions.hpp"

#include "formats/cii/prohibitions/prohibition_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace belvarn_formats::cii::prohibitions {
namespace {

// Contexts in the form the rows use: one leading slash anchors at the root, while two, as in
// "//ram:PostalTradeAddress", stand for any depth.
constexpr std::string_view invoice = "/rsm:CrossIndustryInvoice";
constexpr std::string_view line =
    "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem";
constexpr std::string_view header = "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction";

// Binary search by identifier, which needs the rows sorted by rule as text. Gives a pointer into
// the table, or null for a number that has no row: asking for CII-DT-085 stops at CII-DT-086, and
// the comparison refuses it.
const xml::ProhibitionRow* row(std::string_view rule) {
    const auto it = std::ranges::lower_bound(rows, rule, {}, &xml::ProhibitionRow::rule);
    return it != rows.end() && it->rule == rule ? &*it : nullptr;
}

TEST(ProhibitionRows, HoldOneRowPerIdentifierInIdentifierOrder) {
    // The two counts that follow, 28 and 419, add up to this total, so no row can carry an
    // identifier with another beginning.
    static_assert(rows.size() == 447);
    EXPECT_EQ(std::ranges::count_if(rows, [](const auto& r) { return r.rule.starts_with("CII-DT-"); }), 28);
    EXPECT_EQ(std::ranges::count_if(rows, [](const auto& r) { return r.rule.starts_with("CII-SR-"); }), 419);
    // Looks only at neighbours, which is enough to find a repeated identifier as long as the rows
    // are sorted by it.
    EXPECT_EQ(std::ranges::adjacent_find(rows, {}, &xml::ProhibitionRow::rule), rows.end());
    EXPECT_TRUE(rows.front().rule.starts_with("CII-DT-"));  // text order: DT before SR
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.rule));
        // Contexts and paths are plain steps without conditions. The path is relative to its
        // context, so the two are joined with one slash, and FindsEveryRowAtItsOwnPath depends on
        // that form.
        EXPECT_EQ(r.context.find('['), std::string_view::npos);  // no predicates
        EXPECT_EQ(r.path.find('['), std::string_view::npos);
        EXPECT_FALSE(r.path.starts_with("/"));
        EXPECT_TRUE(r.context.starts_with("/"));
    }
}

// Counts the rows under each context and compares the whole map, so a context that is new, missing
// or misspelt fails as well as a wrong number. The counts add up to the 447 rows; moving a row
// between contexts changes two of them.
TEST(ProhibitionRows, CountRowsPerContext) {
    std::map<std::string, std::size_t, std::less<>> got;
    // operator[] starts an unseen context at zero, so the first row of each brings it to one.
    for (const auto& r : rows) ++got[std::string(r.context)];
    const std::map<std::string, std::size_t, std::less<>> want{
        {"//ram:BillingSpecifiedPeriod", 14},
        {"//ram:PostalTradeAddress", 14},
        {std::string(invoice) + "/rsm:ExchangedDocumentContext", 7},
        {std::string(invoice) + "/rsm:ExchangedDocument", 18},
        {std::string(line) + "/ram:AssociatedDocumentLineDocument", 9},
        {std::string(line) + "/ram:SpecifiedTradeProduct", 54},
        {std::string(line) + "/ram:SpecifiedLineTradeAgreement", 48},
        {std::string(line) + "/ram:SpecifiedLineTradeDelivery", 27},
        {std::string(line) + "/ram:SpecifiedLineTradeSettlement", 41},
        {std::string(header) + "/ram:ApplicableHeaderTradeAgreement", 87},
        {std::string(header) + "/ram:ApplicableHeaderTradeDelivery", 31},
        {std::string(header) + "/ram:ApplicableHeaderTradeSettlement", 85},
        {std::string(header) + "/ram:ApplicableHeaderTradeSettlement/ram:SpecifiedTradeSettlementHeaderMonetarySummation", 10},
        {std::string(invoice), 1},
        {"//ram:SpecifiedTradeSettlementPaymentMeans", 1},
    };
    EXPECT_EQ(got, want);
}

// Compares context and path for chosen rules. The list holds all 28 CII-DT rows, which fall under
// the two anywhere contexts, and all ten rows of the monetary summation; the other CII-SR rules
// are samples.
TEST(ProhibitionRows, FenceOutWhatTheBindingRulesExclude) {
    const std::string summation =
        std::string(header) + "/ram:ApplicableHeaderTradeSettlement/ram:SpecifiedTradeSettlementHeaderMonetarySummation";
    const std::string exchanged = std::string(invoice) + "/rsm:ExchangedDocument";
    const std::string agreement = std::string(header) + "/ram:ApplicableHeaderTradeAgreement";
    const std::string settlement = std::string(header) + "/ram:ApplicableHeaderTradeSettlement";
    const std::string period = "//ram:BillingSpecifiedPeriod";
    const std::string address = "//ram:PostalTradeAddress";
    // The context is an owned string because most are put together at run time; the rule and path
    // can be views, as they come from literals.
    struct Case { std::string_view rule; std::string context; std::string_view path; };
    const Case cases[] = {
        {"CII-DT-068", period, "ram:StartDateTime/udt:DateTime"},
        {"CII-DT-069", period, "ram:DurationMeasure"},
        {"CII-DT-070", period, "ram:InclusiveIndicator"},
        {"CII-DT-071", period, "ram:Description"},
        {"CII-DT-072", period, "ram:EndDateTime/udt:DateTime"},
        {"CII-DT-073", period, "ram:CompleteDateTime"},
        {"CII-DT-074", period, "ram:OpenIndicator"},
        {"CII-DT-075", period, "ram:SeasonCode"},
        {"CII-DT-076", period, "ram:ID"},
        {"CII-DT-077", period, "ram:Name"},
        {"CII-DT-078", period, "ram:SequenceNumeric"},
        {"CII-DT-079", period, "ram:StartDateFlexibilityCode"},
        {"CII-DT-080", period, "ram:ContinuousIndicator"},
        {"CII-DT-081", period, "ram:PurposeCode"},
        {"CII-DT-082", address, "ram:ID"},
        {"CII-DT-083", address, "ram:PostOfficeBox"},
        {"CII-DT-084", address, "ram:BuildingName"},
        {"CII-DT-086", address, "ram:LineFour"},
        {"CII-DT-087", address, "ram:LineFive"},
        {"CII-DT-088", address, "ram:StreetName"},
        {"CII-DT-089", address, "ram:CitySubDivisionName"},
        {"CII-DT-090", address, "ram:CountryName"},
        {"CII-DT-091", address, "ram:CountrySubDivisionID"},
        {"CII-DT-092", address, "ram:AttentionOf"},
        {"CII-DT-093", address, "ram:CareOf"},
        {"CII-DT-094", address, "ram:BuildingNumber"},
        {"CII-DT-095", address, "ram:DepartmentName"},
        {"CII-DT-096", address, "ram:AdditionalStreetName"},
        {"CII-SR-438", std::string(invoice), "ram:ValuationBreakdownStatement"},
        {"CII-SR-464", "//ram:SpecifiedTradeSettlementPaymentMeans", "ram:PayerSpecifiedDebtorFinancialInstitution"},
        {"CII-SR-411", summation, "ram:InformationAmount"},
        {"CII-SR-412", summation, "ram:TotalDiscountAmount"},
        {"CII-SR-413", summation, "ram:TotalAllowanceChargeAmount"},
        {"CII-SR-414", summation, "ram:RetailValueExcludingTaxInformationAmount"},
        {"CII-SR-415", summation, "ram:TotalDepositFeeInformationAmount"},
        {"CII-SR-416", summation, "ram:ProductValueExcludingTobaccoTaxInformationAmount"},
        {"CII-SR-417", summation, "ram:TotalRetailValueInformationAmount"},
        {"CII-SR-418", summation, "ram:GrossLineTotalAmount"},
        {"CII-SR-419", summation, "ram:NetLineTotalAmount"},
        {"CII-SR-420", summation, "ram:NetIncludingTaxesLineTotalAmount"},
        {"CII-SR-015", exchanged, "ram:IssueDateTime/udt:DateTime"},  // the string form is the one used
        {"CII-SR-339", settlement, "ram:DuePayableAmount"},  // carried in the monetary summation instead
        {"CII-SR-224", agreement, "ram:SellerTradeParty/ram:SpecifiedLegalOrganization/ram:Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule));
        const auto* r = row(c.rule);
        // Ends the test for an identifier without a row, since the lines below read through the
        // pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->context, c.context);
        EXPECT_EQ(r->path, c.path);
    }
    // gaps in the numbering stay gaps: these rules exclude nothing by path
    for (const auto rule : {"CII-DT-085", "CII-SR-029", "CII-SR-343", "CII-SR-410", "CII-SR-471"}) {
        SCOPED_TRACE(rule);
        EXPECT_EQ(row(rule), nullptr);
    }
}

// Sets fenced-out paths beside close neighbours that are allowed. Under IssueDateTime, for
// example, udt:DateTime gives CII-SR-015 while udt:DateTimeString gives nothing, so the last step
// has to match as a whole name and not by its beginning.
TEST(ForbiddenPath, FindsTheRuleOfAWrittenPath) {
    // Written paths start with the root's name and have no slash before it, unlike the contexts in
    // the rows.
    const std::string invoice_root = "rsm:CrossIndustryInvoice";
    const std::string transaction = invoice_root + "/rsm:SupplyChainTradeTransaction";
    const std::string agreement = transaction + "/ram:ApplicableHeaderTradeAgreement";
    const std::string seller_address = agreement + "/ram:SellerTradeParty/ram:PostalTradeAddress";
    const std::string period = transaction + "/ram:ApplicableHeaderTradeSettlement/ram:BillingSpecifiedPeriod";
    // An absent want means that the path is allowed, or at least that no row names it; the lookup
    // does not tell an unknown path from a permitted one.
    struct Case { std::string path; std::optional<std::string_view> want; };
    const Case cases[] = {
        {seller_address + "/ram:StreetName", "CII-DT-088"},  // anywhere below the root
        {transaction + "/ram:IncludedSupplyChainTradeLineItem/ram:SpecifiedLineTradeDelivery/ram:ShipToTradeParty/"
                       "ram:PostalTradeAddress/ram:StreetName",
         "CII-DT-088"},
        {seller_address + "/ram:LineOne", std::nullopt},
        {period + "/ram:StartDateTime/udt:DateTime", "CII-DT-068"},
        {period + "/ram:StartDateTime/udt:DateTimeString", std::nullopt},
        {period + "/ram:Name", "CII-DT-077"},
        {invoice_root + "/rsm:ExchangedDocument/ram:Name", "CII-SR-013"},
        {invoice_root + "/rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTime", "CII-SR-015"},
        {invoice_root + "/rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString", std::nullopt},
        {agreement + "/ram:SellerTradeParty/ram:Name", std::nullopt},
        {agreement + "/ram:SellerTradeParty/ram:SpecifiedLegalOrganization/ram:Name", "CII-SR-224"},
        {invoice_root + "/ram:ValuationBreakdownStatement", "CII-SR-438"},
        {"CrossIndustryInvoice/ram:ValuationBreakdownStatement", "CII-SR-438"},  // the root by local name
        {"rsm:CrossIndustryInvoice/SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
         "ram:SellerTradeParty/ram:SpecifiedLegalOrganization/ram:Name",
         std::nullopt},  // below the root, names are compared as written
        {invoice_root, std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(forbidden_path(c.path), c.want);
    }
}

// Turns each row into a written path and looks it up, so that no row is out of reach of the index.
TEST(ForbiddenPath, FindsEveryRowAtItsOwnPath) {
    // the first path each row names: an anywhere context stands right below the root
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.rule));
        // Drops the leading slash or slashes, since a written path has none.
        const std::string_view context = r.context.substr(r.context.starts_with("//") ? 2 : 1);
        // An anchored context already begins with the root, but an anywhere context needs the root
        // put in front. The Name row of the billing period becomes
        // "rsm:CrossIndustryInvoice/ram:BillingSpecifiedPeriod/ram:Name". No real invoice has the
        // period in that place, but the context matches at any depth.
        const std::string path = (r.context.starts_with("//") ? "rsm:CrossIndustryInvoice/" : "") +
                                 std::string(context) + "/" + std::string(r.path);
        const auto got = forbidden_path(path);
        ASSERT_TRUE(got.has_value());
        // rows with the same context and path share the first one's rule
        const auto first = std::ranges::find_if(rows, [&](const auto& o) {
            return o.context == r.context && o.path == r.path;
        });
        // Expecting r.rule itself would fail for the later of two rows with the same context and
        // path. For a row without such a twin, the first match is the row itself.
        EXPECT_EQ(*got, first->rule);
    }
}

// The sample holds the empty name and attribute names in common use in invoices. A rule added for
// any of these would have to change this test.
TEST(ForbiddenAttribute, IsAlwaysAbsentForCii) {
    for (const auto name : {"", "schemeID", "schemeName", "currencyID", "unitCode", "format", "languageID"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(forbidden_attribute(name).has_value());
    }
}

}  // namespace
}  // namespace belvarn_formats::cii::prohibitions
