/*
 * Checks the table of elements that may occur only once below a given context. The table has two
 * parts told apart by position alone: rows taken from the schema come first, with bare local names
 * and no rule id, and CEN's rows follow, with prefixed paths, a rule id and a severity of their
 * own. The schema rows are checked by their form, against the order table and through samples,
 * while CEN's rows are compared one by one with a full list. Further checks make sure that
 * elements allowed to repeat have no row that would forbid it.
 */
#include "formats/cii/once_rows.hpp"

#include "formats/cii/order/order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <tuple>

namespace belvarn_formats::cii {
namespace {

// The two sizes leave 49 rows for CEN, the length of the list in the last test. A row added to
// either part has to change these numbers too, or the build stops here.
static_assert(once_rows.size() == 594);
static_assert(once_schema_rows == 545);

// Nothing in a row says which part it belongs to, so this split relies on the schema rows standing
// first and on once_schema_rows being exact.
const auto schema_rows = std::span(once_rows).first(once_schema_rows);
const auto cen_rows = std::span(once_rows).subspan(once_schema_rows);

// Searches both parts and compares the two texts as they are: a prefixed path and its bare local
// name count as different.
bool has_row(std::string_view context, std::string_view path) {
    return std::ranges::any_of(once_rows, [&](const xml::RuleRow& r) {
        return r.context == context && r.path == path;
    });
}

TEST(OnceRows, StateTheSchemaMaxOccursOneOnce) {
    for (const auto& r : schema_rows) {
        SCOPED_TRACE(std::string(r.context) + "/" + std::string(r.path));
        EXPECT_EQ(r.rule, "");
        EXPECT_EQ(r.severity, "fatal");
        // A slash, colon or square bracket would mean a path, a prefix or a condition, which are
        // forms that CEN's rows use.
        EXPECT_EQ(r.context.find_first_of("/:["), std::string_view::npos);  // one local name, relative
        EXPECT_EQ(r.path.find_first_of("/:["), std::string_view::npos);
        if (r.context == "FormattedIssueDateTime") {
            EXPECT_EQ(r.path, "DateTimeString");  // the one row beyond the order table
            continue;
        }
        const auto kids = order::children_of(r.context);
        // A context unknown to the order table ends the test here, before the next line reads
        // through the empty optional.
        ASSERT_TRUE(kids.has_value());
        // The child must be one the order table lists for this context, so a misspelt name or a
        // child under the wrong parent is caught.
        EXPECT_NE(std::ranges::find(*kids, r.path), kids->end());
    }
    // sorted by context, then path, and no pair twice
    EXPECT_TRUE(std::ranges::is_sorted(schema_rows, [](const auto& a, const auto& b) {
        return std::tie(a.context, a.path) < std::tie(b.context, b.path);
    }));
    // Comparing neighbours finds every double just because the check above has shown the rows to
    // be sorted, which puts equal pairs side by side.
    EXPECT_EQ(std::ranges::adjacent_find(schema_rows, [](const auto& a, const auto& b) {
        return a.context == b.context && a.path == b.path;
    }), schema_rows.end());
}

TEST(OnceRows, LeaveRepeatableChildrenWithoutSchemaRow) {
    // The flag says whether a schema row exists. False doesn't always mean that no row covers the
    // element: Content under IncludedNote has one among CEN's.
    struct Case { std::string_view context; std::string_view path; bool once; };
    const Case cases[] = {
        {"ExchangedDocument", "IncludedNote", false},  // several notes at the header are fine
        {"ExchangedDocument", "TypeCode", true},
        {"IncludedNote", "Content", false},  // CEN's warning row covers it instead
        {"SupplyChainTradeTransaction", "IncludedSupplyChainTradeLineItem", false},
        {"CrossIndustryInvoice", "ExchangedDocument", true},
        {"SpecifiedTradeSettlementHeaderMonetarySummation", "TaxTotalAmount", false},
        {"SpecifiedTradeSettlementHeaderMonetarySummation", "GrandTotalAmount", false},
        {"SpecifiedTradeSettlementLineMonetarySummation", "LineTotalAmount", false},
        {"IssueDateTime", "DateTimeString", true},
        {"IssueDateTime", "DateTime", true},
        {"PostalTradeAddress", "CountryName", false},
        {"PostalTradeAddress", "LineOne", true},
        {"SellerTradeParty", "SpecifiedTaxRegistration", false},
        {"SellerTradeParty", "Name", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.context) + "/" + std::string(c.path));
        // Looks through the schema rows alone; has_row would search CEN's part as well.
        EXPECT_EQ(std::ranges::any_of(schema_rows, [&](const auto& r) {
            return r.context == c.context && r.path == c.path;
        }), c.once);
    }
}

TEST(OnceRows, AcceptASecondTaxTotalInTheHeaderSummation) {
    // it carries both BT-110 and BT-111; the other 18 header amounts have a CEN row each
    const std::string_view summation =
        "/rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
        "ram:SpecifiedTradeSettlementHeaderMonetarySummation";
    // These are the rows CII-SR-477 to CII-SR-494 in the list below.
    EXPECT_EQ(std::ranges::count(cen_rows, summation, &xml::RuleRow::context), 18);
    EXPECT_FALSE(has_row(summation, "ram:TaxTotalAmount"));
    // Wider than the check before it: comparing the end of the path also catches the bare name in
    // a schema row and a longer path under some other context. Any such row would turn a valid
    // second tax total into a finding.
    EXPECT_FALSE(std::ranges::any_of(once_rows, [](const auto& r) {
        return r.path.ends_with("TaxTotalAmount");
    }));
}

TEST(OnceRows, EndWithCensRowsAndTheirSeverities) {
    // The contexts are built up from shared beginnings, so that each row below shows just the part
    // that sets it apart.
    const std::string invoice = "/rsm:CrossIndustryInvoice";
    const std::string context = invoice + "/rsm:ExchangedDocumentContext";
    const std::string exchanged = invoice + "/rsm:ExchangedDocument";
    const std::string line = invoice + "/rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem";
    const std::string header = invoice + "/rsm:SupplyChainTradeTransaction";
    const std::string document = line + "/ram:AssociatedDocumentLineDocument";
    const std::string characteristic = line + "/ram:SpecifiedTradeProduct/ram:ApplicableProductCharacteristic";
    const std::string line_agreement = line + "/ram:SpecifiedLineTradeAgreement";
    const std::string line_settlement = line + "/ram:SpecifiedLineTradeSettlement";
    const std::string agreement = header + "/ram:ApplicableHeaderTradeAgreement";
    const std::string settlement = header + "/ram:ApplicableHeaderTradeSettlement";
    const std::string summation = settlement + "/ram:SpecifiedTradeSettlementHeaderMonetarySummation";
    // Two leading slashes match the element at any depth, so these rows cover charges on the lines
    // as well as those in the header, where the other contexts name one fixed place.
    const std::string charge = "//ram:SpecifiedTradeAllowanceCharge";
    // The context is an owned string since some rows join it on the spot, as in exchanged +
    // "/ram:IncludedNote"; a view would point into a temporary that is gone once the table is
    // built.
    struct Case { std::string_view rule; std::string_view severity; std::string context; std::string_view path; };
    // CII-SR-439 and CII-SR-441 share both context and path, so the check against doubles above
    // can't be extended to this part. Conditions count as plain text too: "[ram:TypeCode=130]" and
    // "[norm:ram:TypeCode=130]" are different paths.
    const Case want[] = {
        {"CII-SR-003", "warning", context, "ram:BusinessProcessSpecifiedDocumentContextParameter"},
        {"CII-SR-009", "fatal", context, "ram:GuidelineSpecifiedDocumentContextParameter"},
        {"CII-SR-010", "fatal", context, "ram:GuidelineSpecifiedDocumentContextParameter/ram:ID"},
        {"CII-SR-014", "fatal", exchanged, "ram:TypeCode"},
        {"CII-SR-030", "warning", exchanged + "/ram:IncludedNote", "ram:Content"},
        {"CII-SR-039", "warning", document, "ram:IncludedNote"},
        {"CII-SR-040", "warning", document, "ram:IncludedNote/ram:Content"},
        {"CII-SR-069", "fatal", characteristic, "ram:Description"},
        {"CII-SR-072", "fatal", characteristic, "ram:Value"},
        {"CII-SR-439", "fatal", line_agreement, "ram:NetPriceProductTradePrice/ram:ChargeAmount"},
        {"CII-SR-440", "fatal", "//ram:GrossPriceProductTradePrice/ram:AppliedTradeAllowanceCharge", "ram:ActualAmount"},
        {"CII-SR-441", "fatal", line_agreement, "ram:NetPriceProductTradePrice/ram:ChargeAmount"},
        {"CII-SR-452", "warning", settlement, "ram:SpecifiedTradePaymentTerms"},
        {"CII-SR-453", "warning", settlement, "ram:SpecifiedTradePaymentTerms/ram:Description"},
        {"CII-SR-454", "warning", line_settlement, "ram:ApplicableTradeTax"},
        {"CII-SR-455", "fatal", agreement, "ram:SellerTradeParty/ram:DefinedTradeContact"},
        {"CII-SR-456", "fatal", agreement, "ram:BuyerTradeParty/ram:DefinedTradeContact"},
        {"CII-SR-457", "warning", agreement, "ram:AdditionalReferencedDocument[ram:TypeCode=50]"},
        {"CII-SR-458", "warning", agreement, "ram:AdditionalReferencedDocument[ram:TypeCode=130]"},
        {"CII-SR-459", "fatal", agreement, "ram:SellerTradeParty/ram:URIUniversalCommunication"},
        {"CII-SR-460", "fatal", agreement, "ram:BuyerTradeParty/ram:URIUniversalCommunication"},
        {"CII-SR-461", "fatal", settlement, "ram:ApplicableTradeTax/ram:TaxPointDate"},
        {"CII-SR-469", "fatal", invoice, "//ram:ApplicableHeaderTradeSettlement/ram:PaymentReference"},
        {"CII-SR-472", "fatal", charge, "ram:CategoryTradeTax"},
        {"CII-SR-473", "fatal", charge, "ram:ActualAmount"},
        {"CII-SR-474", "warning", line_settlement, "ram:AdditionalReferencedDocument[norm:ram:TypeCode=130]"},
        {"CII-SR-475", "warning", agreement + "/ram:AdditionalReferencedDocument[norm:ram:TypeCode=916]", "ram:Name"},
        {"CII-SR-476", "warning", agreement + "/ram:AdditionalReferencedDocument[norm:ram:TypeCode=916]",
         "ram:AttachmentBinaryObject"},
        {"CII-SR-477", "fatal", summation, "ram:LineTotalAmount"},
        {"CII-SR-478", "fatal", summation, "ram:ChargeTotalAmount"},
        {"CII-SR-479", "fatal", summation, "ram:AllowanceTotalAmount"},
        {"CII-SR-480", "fatal", summation, "ram:TaxBasisTotalAmount"},
        {"CII-SR-481", "fatal", summation, "ram:RoundingAmount"},
        {"CII-SR-482", "fatal", summation, "ram:GrandTotalAmount"},
        {"CII-SR-483", "fatal", summation, "ram:InformationAmount"},
        {"CII-SR-484", "fatal", summation, "ram:TotalPrepaidAmount"},
        {"CII-SR-485", "fatal", summation, "ram:TotalDiscountAmount"},
        {"CII-SR-486", "fatal", summation, "ram:TotalAllowanceChargeAmount"},
        {"CII-SR-487", "fatal", summation, "ram:DuePayableAmount"},
        {"CII-SR-488", "fatal", summation, "ram:RetailValueExcludingTaxInformationAmount"},
        {"CII-SR-489", "fatal", summation, "ram:TotalDepositFeeInformationAmount"},
        {"CII-SR-490", "fatal", summation, "ram:ProductValueExcludingTobaccoTaxInformationAmount"},
        {"CII-SR-491", "fatal", summation, "ram:TotalRetailValueInformationAmount"},
        {"CII-SR-492", "fatal", summation, "ram:GrossLineTotalAmount"},
        {"CII-SR-493", "fatal", summation, "ram:NetLineTotalAmount"},
        {"CII-SR-494", "fatal", summation, "ram:NetIncludingTaxesLineTotalAmount"},
        {"CII-SR-495", "fatal", invoice, "//ram:SpecifiedTradeSettlementPaymentMeans/ram:ApplicableTradeSettlementFinancialCard"},
        {"CII-SR-496", "fatal", invoice, "//ram:SpecifiedTradeSettlementPaymentMeans/ram:PayerPartyDebtorFinancialAccount"},
        {"CII-SR-497", "fatal", settlement, "ram:SpecifiedTradePaymentTerms/ram:DirectDebitMandateID"},
    };
    // Asserted before the loop, which uses one index for both lists and would read past the end of
    // the shorter one.
    ASSERT_EQ(cen_rows.size(), std::size(want));
    // Rows are matched by position and not looked up by rule id, so a changed order fails as well.
    // The trace names the expected rule, which shows where the lists part.
    for (std::size_t i = 0; i < cen_rows.size(); ++i) {
        const auto& got = cen_rows[i];
        SCOPED_TRACE(std::string(want[i].rule));
        EXPECT_EQ(got.rule, want[i].rule);
        EXPECT_EQ(got.severity, want[i].severity);
        EXPECT_EQ(got.context, want[i].context);
        EXPECT_EQ(got.path, want[i].path);
    }
    // A cross-check on the severities: 12 warnings leave 37 of the 49 rows fatal.
    EXPECT_EQ(std::ranges::count(cen_rows, "warning", &xml::RuleRow::severity), 12);
}

}  // namespace
}  // namespace belvarn_formats::cii
