/*
 * Pins the prohibition tables and the two lookups over them, forbidden_path and
 * forbidden_attribute. The first tests check the raw rows for order, shape, rule numbers and paths
 * per area, so that the later ones can take the data as given and look at the answers. Those ask
 * chosen paths and attributes, then each row of both tables, and at last one path from eight
 * threads at once. The row checks work on the set of rule and path pairs under one root, having
 * first shown that both roots hold the same pairs.
 */
#include "formats/ubl/prohibitions/prohibitions.hpp"

#include "formats/ubl/prohibitions/prohibition_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace belvarn_formats::ubl::prohibitions {
namespace {

// The roots as the rows' context column writes them, with a leading slash and a prefix. Paths
// handed to forbidden_path start with the bare local name instead, as in "Invoice/cac:Signature".
constexpr std::string_view invoice = "/ubl:Invoice";
constexpr std::string_view credit_note = "/cn:CreditNote";

// Reads the digits after the last dash, so "UBL-CR-012" gives 12. Text without a dash is passed on
// whole, because npos + 1 wraps to 0, and stoi then throws unless it starts with a number.
int number(std::string_view rule) { return std::stoi(std::string(rule.substr(rule.rfind('-') + 1))); }

// Collects the (rule, path) pairs of one root, sorted by rule and then path. Rule ids have three
// zero-padded digits, so their text order is also their number order. A repeated pair collapses in
// the set, which makes the size a count of distinct pairs.
std::set<std::pair<std::string_view, std::string_view>> under(std::string_view root) {
    std::set<std::pair<std::string_view, std::string_view>> out;
    for (const auto& r : rows) {
        if (r.context == root) out.emplace(r.rule, r.path);
    }
    return out;
}

// The expected ends follow from the sort order checked further down: the lowest rule under the
// root that sorts first, and the highest rule under the root that sorts last.
TEST(ProhibitionRows, StandUnderBothRootsInRuleOrder) {
    static_assert(rows.size() == 1548);
    EXPECT_EQ(rows.front().rule, "UBL-CR-001");
    EXPECT_EQ(rows.front().context, credit_note);  // "/cn:" sorts before "/ubl:"
    EXPECT_EQ(rows.front().path, "ext:UBLExtensions");
    EXPECT_EQ(rows.back().rule, "UBL-CR-682");
    EXPECT_EQ(rows.back().context, invoice);
    EXPECT_EQ(rows.back().path, "cac:Delivery/cac:DeliveryAddress");

    // 774 is the 643 rules plus a second path for each of the 131 line rules. Twice 774 is the
    // 1548 rows asserted above, which leaves no room for a duplicate or for a third context.
    const auto invoices = under(invoice);
    EXPECT_EQ(invoices.size(), 774u);
    EXPECT_EQ(under(credit_note), invoices);  // the same pairs, and no row under another context

    // by number, then root, then path, none twice
    EXPECT_TRUE(std::ranges::is_sorted(rows, {}, [](const xml::ProhibitionRow& r) {
        // Leads with the number, then breaks ties as the table does, so the credit note row of a
        // rule comes before its invoice row.
        return std::tuple(number(r.rule), r.context, r.path);
    }));
    // Looks at neighbours alone and so relies on the order just checked, which puts equal rows
    // side by side.
    EXPECT_EQ(std::ranges::adjacent_find(rows, {}, [](const xml::ProhibitionRow& r) {
                  return std::tuple(r.rule, r.context, r.path);
              }),
              rows.end());

    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.rule) + " " + std::string(r.path));
        // Seven characters of prefix and three digits make ten. Rules of the UBL-DT kind belong to
        // the attribute table and would fail here.
        EXPECT_TRUE(r.rule.starts_with("UBL-CR-") && r.rule.size() == 10);
        EXPECT_FALSE(r.path.starts_with("/"));
        // These marks would make a path an expression with conditions, attributes, functions or
        // skipped levels. A lookup by written path needs plain steps from parent to child.
        for (const auto c : {"[", "@", "//", "("}) EXPECT_EQ(r.path.find(c), std::string_view::npos) << c;
    }
}

// Being under one root is enough here, as the test above shows that both roots hold the same
// pairs.
TEST(ProhibitionRows, NameEveryRuleOnceOrTwiceForTheTwoLines) {
    std::map<int, std::vector<std::string_view>> paths;
    // The set is walked in rule and path order, so each vector is filled in path order. The
    // comparison of list[0] and list[1] below depends on that.
    for (const auto& [rule, path] : under(invoice)) paths[number(rule)].push_back(path);

    // The count works out as 647 - 6 gaps + 2 = 643.
    std::set<int> want;  // 001 to 647 without the gaps, then 681 and 682
    for (int n = 1; n <= 647; ++n) want.insert(n);
    for (const int gap : {2, 120, 412, 423, 536, 631}) want.erase(gap);
    want.insert({681, 682});
    std::set<int> got;
    for (const auto& [n, _] : paths) got.insert(n);
    // Comparing the sets, not just their sizes, also catches one rule swapped for another.
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 643u);

    std::size_t line_rules = 0;
    for (const auto& [n, list] : paths) {
        SCOPED_TRACE(n);
        // The numbers 515 to 647 are 133, and the gaps 536 and 631 lie among them, which leaves
        // the 131 line rules counted at the end.
        const bool line = n >= 515 && n <= 647;
        // Has to stop the test on a mismatch, because the code below reads list[0] and list[1]
        // without a further check.
        ASSERT_EQ(list.size(), line ? 2u : 1u);
        if (!line) continue;
        ++line_rules;
        // the set orders "cac:CreditNoteLine/" before "cac:InvoiceLine/"; the rest is the same
        constexpr std::string_view credit = "cac:CreditNoteLine/";
        constexpr std::string_view inv = "cac:InvoiceLine/";
        // Also guards the substr calls below, which cut off each prefix by its length and would
        // otherwise compare the wrong remainders.
        ASSERT_TRUE(list[0].starts_with(credit) && list[1].starts_with(inv));
        EXPECT_EQ(list[0].substr(credit.size()), list[1].substr(inv.size()));
    }
    EXPECT_EQ(line_rules, 131u);
}

// Groups the paths of one root by their first step and keeps the lowest rule number, the highest
// one and the count. A path moved to another area shows up here even when the total of 774 stays
// the same.
TEST(ProhibitionRows, CountPathsPerArea) {
    struct Area { int first; int last; std::size_t paths; };
    std::map<std::string, Area, std::less<>> got;
    for (const auto& [rule, path] : under(invoice)) {
        // A path of a single step has no slash and falls under "(root)": "cac:Signature" does,
        // while "cac:InvoicePeriod/cbc:StartTime" counts for cac:InvoicePeriod.
        const auto slash = path.find('/');
        const std::string area = slash == std::string_view::npos ? "(root)" : std::string(path.substr(0, slash));
        // A new area starts with this rule as both its lowest and highest number and a count of 0;
        // an area already present is left as it is. The three updates below then run in both
        // cases, so the first path is counted once.
        auto [it, fresh] = got.try_emplace(area, Area{number(rule), number(rule), 0});
        it->second.first = std::min(it->second.first, number(rule));
        it->second.last = std::max(it->second.last, number(rule));
        ++it->second.paths;
    }
    // First and last are outer bounds, not unbroken runs, and the ranges of areas overlap.
    // PaymentMeans has 411 to 451 without the gaps 412 and 423, which makes 39, and 681 far behind
    // as its fortieth. The counts add up to 774.
    const std::map<std::string, Area, std::less<>> want{
        {"(root)", {1, 513, 21}},
        {"cac:InvoicePeriod", {12, 15, 4}},
        {"cac:OrderReference", {16, 22, 7}},
        {"cac:BillingReference", {23, 44, 22}},
        {"cac:DespatchDocumentReference", {45, 60, 16}},
        {"cac:ReceiptDocumentReference", {61, 76, 16}},
        {"cac:OriginatorDocumentReference", {78, 93, 16}},
        {"cac:ContractDocumentReference", {94, 109, 16}},
        {"cac:AdditionalDocumentReference", {110, 133, 23}},
        {"cac:ProjectReference", {134, 136, 3}},
        {"cac:AccountingSupplierParty", {138, 200, 63}},
        {"cac:AccountingCustomerParty", {201, 264, 64}},
        {"cac:PayeeParty", {265, 293, 29}},
        {"cac:TaxRepresentativeParty", {296, 341, 46}},
        {"cac:Delivery", {342, 682, 69}},
        {"cac:PaymentMeans", {411, 681, 40}},
        {"cac:PaymentTerms", {452, 469, 18}},
        {"cac:AllowanceCharge", {471, 489, 19}},
        {"cac:TaxTotal", {494, 512, 19}},
        {"cac:LegalMonetaryTotal", {514, 514, 1}},
        {"cac:InvoiceLine", {515, 647, 131}},
        {"cac:CreditNoteLine", {515, 647, 131}},
    };
    // Equal sizes, together with finding each expected area below, mean that the table has no area
    // beyond these.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [area, w] : want) {
        SCOPED_TRACE(area);
        const auto it = got.find(area);
        ASSERT_NE(it, got.end());
        EXPECT_EQ(it->second.first, w.first);
        EXPECT_EQ(it->second.last, w.last);
        EXPECT_EQ(it->second.paths, w.paths);
    }
}

// Spells out answers as literals, so a wrong path or rule in the tables shows up here, where a
// test that reads its expectations from the rows would agree with the mistake. The cases without a
// rule matter as much: they keep permitted elements from being fenced out.
TEST(Prohibitions, FenceOutTheTellingPathsAndAttributes) {
    // below_roots: the path stands below "Invoice/" and below "CreditNote/", with the same answer
    enum class Ask { below_roots, written, attribute };
    using enum Ask;
    // An empty want means that no rule applies, and it matches an empty answer alone.
    struct Case { Ask ask; std::string_view text; std::optional<std::string_view> want; };
    const Case cases[] = {
        {below_roots, "ext:UBLExtensions", "UBL-CR-001"},
        {below_roots, "cbc:ProfileExecutionID", "UBL-CR-003"},
        {below_roots, "cbc:CopyIndicator", "UBL-CR-004"},
        {below_roots, "cbc:UUID", "UBL-CR-005"},
        {below_roots, "cbc:IssueTime", "UBL-CR-006"},
        {below_roots, "cbc:PricingCurrencyCode", "UBL-CR-007"},
        {below_roots, "cbc:PaymentCurrencyCode", "UBL-CR-008"},
        {below_roots, "cbc:PaymentAlternativeCurrencyCode", "UBL-CR-009"},
        {below_roots, "cbc:AccountingCostCode", "UBL-CR-010"},
        {below_roots, "cbc:LineCountNumeric", "UBL-CR-011"},
        {below_roots, "cac:StatementDocumentReference", "UBL-CR-077"},
        {below_roots, "cac:Signature", "UBL-CR-137"},
        {below_roots, "cac:BuyerCustomerParty", "UBL-CR-294"},
        {below_roots, "cac:SellerSupplierParty", "UBL-CR-295"},
        {below_roots, "cac:DeliveryTerms", "UBL-CR-410"},
        {below_roots, "cac:PrepaidPayment", "UBL-CR-470"},
        {below_roots, "cac:TaxExchangeRate", "UBL-CR-490"},
        {below_roots, "cac:PricingExchangeRate", "UBL-CR-491"},
        {below_roots, "cac:PaymentExchangeRate", "UBL-CR-492"},
        {below_roots, "cac:PaymentAlternativeExchangeRate", "UBL-CR-493"},
        {below_roots, "cac:WithholdingTaxTotal", "UBL-CR-513"},
        {below_roots, "cac:InvoicePeriod/cbc:StartTime", "UBL-CR-012"},
        {below_roots, "cac:InvoicePeriod/cbc:EndTime", "UBL-CR-013"},
        {below_roots, "cac:InvoicePeriod/cbc:DurationMeasure", "UBL-CR-014"},
        {below_roots, "cac:InvoicePeriod/cbc:Description", "UBL-CR-015"},
        {below_roots, "cac:InvoicePeriod/cbc:StartDate", std::nullopt},
        {below_roots, "cac:InvoicePeriod/cbc:EndDate", std::nullopt},
        {below_roots, "cac:OrderReference/cbc:CopyIndicator", "UBL-CR-016"},
        {below_roots, "cac:OrderReference/cbc:UUID", "UBL-CR-017"},
        {below_roots, "cac:OrderReference/cbc:IssueDate", "UBL-CR-018"},
        {below_roots, "cac:OrderReference/cbc:IssueTime", "UBL-CR-019"},
        {below_roots, "cac:OrderReference/cbc:CustomerReference", "UBL-CR-020"},
        {below_roots, "cac:OrderReference/cbc:OrderTypeCode", "UBL-CR-021"},
        {below_roots, "cac:OrderReference/cac:DocumentReference", "UBL-CR-022"},
        {below_roots, "cac:OrderReference/cbc:ID", std::nullopt},
        {below_roots, "cac:ProjectReference/cbc:UUID", "UBL-CR-134"},
        {below_roots, "cac:ProjectReference/cbc:IssueDate", "UBL-CR-135"},
        {below_roots, "cac:ProjectReference/cac:WorkPhaseReference", "UBL-CR-136"},
        {below_roots, "cac:LegalMonetaryTotal/cbc:PayableAlternativeAmount", "UBL-CR-514"},
        {below_roots, "cac:LegalMonetaryTotal/cbc:PayableAmount", std::nullopt},
        {below_roots, "cac:PaymentMeans/cbc:ID", "UBL-CR-411"},
        {below_roots, "cac:PaymentMeans/cbc:InstructionID", "UBL-CR-414"},
        {below_roots, "cac:PaymentMeans/cac:CreditAccount", "UBL-CR-434"},
        {below_roots, "cac:PaymentMeans/cac:TradeFinancing", "UBL-CR-451"},
        {below_roots, "cac:PaymentMeans/cbc:InstructionNote", "UBL-CR-681"},
        {below_roots, "cac:PaymentMeans/cbc:PaymentDueDate", std::nullopt},  // allowed on a condition: no row
        {below_roots, "cac:Delivery/cac:DeliveryAddress", "UBL-CR-682"},
        {below_roots, "cac:PaymentTerms/cbc:PaymentDueDate", "UBL-CR-463"},
        {below_roots, "cac:AccountingCustomerParty/cbc:CustomerAssignedAccountID", "UBL-CR-201"},
        {below_roots, "cac:AccountingCustomerParty/cac:Party/cac:PostalAddress/cbc:ID", "UBL-CR-210"},
        {below_roots, "cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyLegalForm", "UBL-CR-244"},
        {below_roots, "cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyLegalForm", std::nullopt},
        {below_roots, "cac:AccountingCustomerParty/cac:BuyerContact", "UBL-CR-264"},
        // a line rule under both line names, whatever the root
        {below_roots, "cac:InvoiceLine/cbc:UUID", "UBL-CR-515"},
        {below_roots, "cac:CreditNoteLine/cbc:UUID", "UBL-CR-515"},
        {below_roots, "cac:InvoiceLine/cac:InvoicePeriod/cbc:DescriptionCode", "UBL-CR-523"},
        {below_roots, "cac:InvoiceLine/cac:AllowanceCharge/cac:TaxCategory", "UBL-CR-558"},
        {below_roots, "cac:InvoiceLine/cac:TaxTotal", "UBL-CR-561"},
        {below_roots, "cac:CreditNoteLine/cac:TaxTotal", "UBL-CR-561"},
        {below_roots, "cac:InvoiceLine/cac:DeliveryTerms", "UBL-CR-645"},
        {below_roots, "cac:InvoiceLine/cac:SubInvoiceLine", "UBL-CR-646"},
        {below_roots, "cac:CreditNoteLine/cac:SubInvoiceLine", "UBL-CR-646"},
        {below_roots, "cac:InvoiceLine/cac:ItemPriceExtension", "UBL-CR-647"},
        {below_roots, "cac:CreditNoteLine/cac:ItemPriceExtension", "UBL-CR-647"},
        // CEN's prefix for the price's two aggregates is kept: the schema's own names pass
        {below_roots, "cac:InvoiceLine/cac:Price/cbc:ValidityPeriod", "UBL-CR-629"},
        {below_roots, "cac:InvoiceLine/cac:Price/cac:ValidityPeriod", std::nullopt},
        {below_roots, "cac:CreditNoteLine/cac:Price/cbc:PriceList", "UBL-CR-630"},
        {below_roots, "cac:CreditNoteLine/cac:Price/cac:PriceList", std::nullopt},
        // only the fenced element itself: what lies below it goes with it
        {below_roots, "cac:PrepaidPayment/cbc:PaidAmount", std::nullopt},
        {below_roots, "cac:InvoiceLine/cac:SubInvoiceLine/cbc:UUID", std::nullopt},
        {below_roots, "cac:InvoiceLine/cac:SubInvoiceLine/cac:SubInvoiceLine", std::nullopt},
        {below_roots, "cac:InvoiceLine/cbc:ID", std::nullopt},
        {written, "ubl:Invoice/cac:PrepaidPayment", "UBL-CR-470"},  // the root by local name
        {written, "Invoice/PrepaidPayment", std::nullopt},           // below it, names as written
        {written, "Invoice/cbc:PrepaidPayment", std::nullopt},
        {written, "Invoice/cac:prepaidPayment", std::nullopt},
        {written, "Order/cac:PrepaidPayment", std::nullopt},
        {written, "cac:PrepaidPayment", std::nullopt},
        {written, "Invoice/cac:InvoicePeriod/cac:InvoicePeriod/cbc:StartTime", std::nullopt},
        {written, "Invoice", std::nullopt},
        {written, "", std::nullopt},
        {attribute, "schemeName", "UBL-DT-08"},
        {attribute, "unitCodeListID", "UBL-CR-663"},
        {attribute, "listAgencyID", "UBL-DT-28"},
        {attribute, "SchemeName", std::nullopt},
        {attribute, "schemeName ", std::nullopt},
        {attribute, "schemeNam", std::nullopt},
        {attribute, "", std::nullopt},
        // what the writer writes
        {attribute, "schemeID", std::nullopt},
        {attribute, "schemeVersionID", std::nullopt},
        {attribute, "currencyID", std::nullopt},
        {attribute, "unitCode", std::nullopt},
        {attribute, "listID", std::nullopt},
        {attribute, "listVersionID", std::nullopt},
        {attribute, "name", std::nullopt},
        {attribute, "mimeCode", std::nullopt},
        {attribute, "filename", std::nullopt},
        {attribute, "xmlns", std::nullopt},
        {attribute, "xmlns:cbc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        switch (c.ask) {
        case below_roots:
            // One case asks twice, which covers the rows of both contexts. Line paths are asked
            // under both roots too, so "Invoice/cac:CreditNoteLine/cbc:UUID" has to give
            // UBL-CR-515 as well.
            for (const std::string root : {"Invoice/", "CreditNote/"}) {
                SCOPED_TRACE(root);
                EXPECT_EQ(forbidden_path(root + std::string(c.text)), c.want);
            }
            break;
        // The text goes in untouched, root included, which allows for cases with a prefixed root,
        // an unknown root or no root at all.
        case written: EXPECT_EQ(forbidden_path(c.text), c.want); break;
        case attribute: EXPECT_EQ(forbidden_attribute(c.text), c.want); break;
        }
    }
}

// Goes through all 1548 rows, so a row that the index loses or files under the wrong root is found
// even if no literal case names it.
TEST(ForbiddenPath, FindsEachRowUnderItsRoot) {
    for (const auto& r : rows) {
        // Turns a row back into a written path: from "/cn:CreditNote" and "cac:Signature" it takes
        // what follows the colon and gets "CreditNote/cac:Signature".
        const std::string path = std::string(r.context.substr(r.context.find(':') + 1)) + "/" + std::string(r.path);
        SCOPED_TRACE(path);
        // An empty optional is unequal to any rule, so a missed row fails here without a separate
        // has_value check.
        EXPECT_EQ(forbidden_path(path), r.rule);  // no two rows share a root and a path
    }
}

// Pins the attribute table row by row, then asks the lookup for each name. The one UBL-CR rule in
// it, 663, is not among the path rules, whose numbers jump from 647 to 681.
TEST(ForbiddenAttribute, GivesEachAttributeRowsRule) {
    static_assert(attributes.size() == 21);
    const std::pair<std::string_view, std::string_view> want[] = {
        {"UBL-CR-663", "unitCodeListID"}, {"UBL-DT-08", "schemeName"},
        {"UBL-DT-09", "schemeAgencyName"}, {"UBL-DT-10", "schemeDataURI"},
        {"UBL-DT-11", "schemeURI"}, {"UBL-DT-12", "format"},
        {"UBL-DT-13", "unitCodeListIdentifier"}, {"UBL-DT-14", "unitCodeListAgencyIdentifier"},
        {"UBL-DT-15", "unitCodeListAgencyName"}, {"UBL-DT-16", "listAgencyName"},
        {"UBL-DT-17", "listName"}, {"UBL-DT-19", "languageID"},
        {"UBL-DT-20", "listURI"}, {"UBL-DT-21", "listSchemeURI"},
        {"UBL-DT-22", "languageLocaleID"}, {"UBL-DT-23", "uri"},
        {"UBL-DT-24", "currencyCodeListVersionID"}, {"UBL-DT-25", "characterSetCode"},
        {"UBL-DT-26", "encodingCode"}, {"UBL-DT-27", "schemeAgencyID"},
        {"UBL-DT-28", "listAgencyID"},
    };
    // The loop runs to the size of the table but also indexes want, so unequal sizes must end the
    // test before it starts.
    ASSERT_EQ(std::size(want), attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        SCOPED_TRACE(want[i].second);
        EXPECT_EQ(attributes[i].rule, want[i].first);  // in this order
        EXPECT_EQ(attributes[i].name, want[i].second);
        // forbidden_attribute returns the first row with a matching name. If a name stood in two
        // rows with different rules, the later row would fail here.
        EXPECT_EQ(forbidden_attribute(want[i].second), want[i].first);
    }
}

// Where other tests have already asked for a path in the same process, the index exists by now,
// and this checks concurrent reads alone.
TEST(ForbiddenPath, AnswersThreadsThatAskTogether) {
    // in a fresh process these are the first callers: the index is built once, under them all
    constexpr std::size_t threads = 8;
    // Holds each thread until all eight have arrived, so that their calls come close together. The
    // count must equal the number of threads started, or the waiting ones would never be released.
    std::latch start(threads);
    // Each thread writes its own element, so the writes need no lock. The array and the latch are
    // declared outside the block because the threads use them by reference until they are joined.
    std::array<std::optional<std::string_view>, threads> got;
    {
        // The block ends the pool's life on purpose: a jthread joins in its destructor, so the
        // answers are complete before the loop below reads them.
        std::vector<std::jthread> pool;
        for (std::size_t i = 0; i < threads; ++i) {
            // The index is captured by value, as the loop goes on changing i while the threads
            // run.
            pool.emplace_back([&, i] {
                start.arrive_and_wait();
                got[i] = forbidden_path("CreditNote/cac:CreditNoteLine/cac:SubInvoiceLine");
            });
        }
    }
    // Comparing with the rule itself also catches a thread that got an empty answer from a
    // half-built index.
    for (const auto& g : got) EXPECT_EQ(g, "UBL-CR-646");
}

}  // namespace
}  // namespace belvarn_formats::ubl::prohibitions
