// CEN's unit test sets through the front door (what `belvarn validate` runs) under
// EN 16931: every test agrees, or its disagreement stands in one of the two tables.
#include "formats/receive/receive.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/test_set_testing.hpp"

#include "core/bt/bt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::receive {
namespace {

namespace corpus = xml::corpus;
namespace test_set = xml::test_set;
using belvarn::validation::Severity;

// A test set file below en16931/test and a rule id as this checker names it.
struct Row {
    std::string_view file;
    std::string_view rule;
    std::string_view reason = {};
};

// Where this checker answers otherwise than CEN's Schematron on purpose.
constexpr Row by_design[] = {
    {"CreditNote-unit-UBL/BR-03.xml", "BR-03",
     "a malformed issue date is not read, so BR-03 finds it absent besides the malformed entry"},
    {"Invoice-unit-UBL/BR-03.xml", "BR-03",
     "a malformed issue date is not read, so BR-03 finds it absent besides the malformed entry"},
    {"CreditNote-unit-UBL/BR-08.xml", "BR-08", "an empty PostalAddress element holds no address, so none is read"},
    {"Invoice-unit-UBL/BR-08.xml", "BR-08", "an empty PostalAddress element holds no address, so none is read"},
    {"CreditNote-unit-UBL/BR-10.xml", "BR-10", "an empty PostalAddress element holds no address, so none is read"},
    {"Invoice-unit-UBL/BR-10.xml", "BR-10", "an empty PostalAddress element holds no address, so none is read"},
    {"CreditNote-unit-UBL/BR-19.xml", "BR-19", "an empty PostalAddress element holds no address, so none is read"},
    {"Invoice-unit-UBL/BR-19.xml", "BR-19", "an empty PostalAddress element holds no address, so none is read"},
    {"CreditNote-unit-UBL/BR-CL-24.xml", "BR-CL-24",
     "an attachment without a filename is refused, so its mime code is never checked"},
    {"Invoice-unit-UBL/BR-CL-24.xml", "BR-CL-24",
     "an attachment without a filename is refused, so its mime code is never checked"},
    {"cii/BR-CO-17.xml", "BR-CO-17",
     "a VAT category amount off by exactly 1.00 fires; CEN's CII artefact tolerates a difference up to 1.00"},
    {"Invoice-unit-UBL/UBL-DT-07.xml", "UBL-DT-07",
     "an attachment without a mime code (UBL-DT-06) is refused before its filename is looked at"},
    {"CreditNote-unit-UBL/UBL-SR-42.xml", "UBL-SR-42",
     "a third PartyTaxScheme is a second non-VAT tax registration, reported as UBL-SR-13"},
    {"Invoice-unit-UBL/UBL-SR-42.xml", "UBL-SR-42",
     "a third PartyTaxScheme is a second non-VAT tax registration, reported as UBL-SR-13"},
};

static_assert(std::ranges::none_of(by_design, [](const Row& r) { return r.reason.empty(); }));

// Today's other disagreements. A fix removes its rows; a row that agrees fails the test.
constexpr Row pending[] = {
    // an unknown currencyID gives a malformed entry naming BR-CL-03 only in its hint;
    // the tax total in a third currency names no rule
    {"Invoice-unit-UBL/BR-CL-03.xml", "BR-CL-03"},
    // identifiers the model holds once or not at all (a second buyer identifier, the
    // tax representative's) go unchecked; 0249 and 0250 are in the newer ICD list
    // this build ships, which stays a difference once the rest agrees
    {"Invoice-unit-UBL/BR-CL-10.xml", "BR-CL-10"},
    // the code list rules cover fewer terms than CEN's contexts: BT-69 and BT-80;
    // BT-95; BT-140; BT-145; BT-150; and the Item repeated in one line is not read
    {"Invoice-unit-UBL/BR-CL-14.xml", "BR-CL-14"},
    {"Invoice-unit-UBL/BR-CL-17.xml", "BR-CL-17"},
    {"Invoice-unit-UBL/BR-CL-19.xml", "BR-CL-19"},
    {"Invoice-unit-UBL/BR-CL-20.xml", "BR-CL-20"},
    {"Invoice-unit-UBL/BR-CL-21.xml", "BR-CL-21"},
    {"Invoice-unit-UBL/BR-CL-23.xml", "BR-CL-23"},
    // the malformed entries for too many decimals and a missing mime code name no rule
    {"Invoice-unit-UBL/UBL-DT-01.xml", "UBL-DT-01"},
    {"Invoice-unit-UBL/UBL-DT-06.xml", "UBL-DT-06"},
};

// CEN up to 1.3.16 names the IGIC and IPSI rules BR-AF and BR-AG.
std::string our_id(std::string_view rule) {
    if (rule.starts_with("BR-AF-")) return "BR-IG-" + std::string(rule.substr(6));
    if (rule.starts_with("BR-AG-")) return "BR-IP-" + std::string(rule.substr(6));
    return std::string(rule);
}

struct Firing {
    std::string rule;
    Severity severity;
};

// A missing entry's reason names the rule that requires the element: "…; BR-22 requires it, …".
std::optional<std::string> required_by(const report::Entry& e) {
    const auto at = e.message.find(" requires it");
    if (e.kind != report::Kind::missing || at == std::string::npos || at == 0) return std::nullopt;
    const auto start = e.message.find_last_of(' ', at - 1);
    const std::string rule = e.message.substr(start == std::string::npos ? 0 : start + 1, at - start - 1);
    if (!rule.starts_with("BR-")) return std::nullopt;  // "the model requires it", "the UBL schema requires it"
    return rule;
}

// The validation findings and the entries of the formats layers that name a rule. A
// missing entry and the finding of its rule at the same term are one firing; a rule that
// names the term without its group (BR-52, BR-55) matches the entry's last segment.
std::vector<Firing> firings(const report::Report& r) {
    std::vector<Firing> out;
    std::set<std::pair<std::string, std::string>> found;  // rule, term
    if (r.semantic.report) {
        for (const auto& f : r.semantic.report->findings) {
            out.push_back({f.rule, f.severity});
            found.emplace(f.rule, belvarn::bt::to_string(f.path));
        }
    }
    for (const report::Entry& e : report::entries(r)) {
        if (e.rule) {
            out.push_back({*e.rule, report::level(e)});
        } else if (auto rule = required_by(e)) {
            const std::string term = e.term.value_or("");
            const std::string last = term.substr(term.rfind('/') + 1);  // npos + 1 is 0: the whole term
            if (!found.contains({*rule, term}) && !found.contains({*rule, last})) {
                out.push_back({std::move(*rule), report::level(e)});
            }
        }
    }
    return out;
}

struct Count {
    std::size_t fatal = 0;
    std::size_t warning = 0;
};

Count count(std::span<const Firing> all, std::string_view rule) {
    Count c;
    for (const Firing& f : all) {
        if (f.rule != rule) continue;
        if (f.severity == Severity::fatal) ++c.fatal;
        if (f.severity == Severity::warning) ++c.warning;
    }
    return c;
}

// Strict: the exact number at the expected level and nothing at the other.
bool holds(const test_set::Expectation& e, Count c) {
    switch (e.flag) {
    case test_set::Flag::success: return c.fatal == 0 && c.warning == 0;
    case test_set::Flag::error: return c.fatal == e.number && c.warning == 0;
    case test_set::Flag::warning: return c.warning == e.number && c.fatal == 0;
    }
    std::unreachable();
}

std::string expected_text(const test_set::Expectation& e) {
    switch (e.flag) {
    case test_set::Flag::success: return "no firing";
    case test_set::Flag::error: return std::to_string(e.number) + " fatal";
    case test_set::Flag::warning: return std::to_string(e.number) + " warning";
    }
    std::unreachable();
}

using Key = std::pair<std::string, std::string>;  // file, rule

const Row* row_of(std::span<const Row> table, const Key& key) {
    const auto it = std::ranges::find_if(table, [&](const Row& r) { return r.file == key.first && r.rule == key.second; });
    return it == table.end() ? nullptr : &*it;
}

// One pass over all test sets: a process per test would cost minutes.
TEST(Conformance, CenUnitTestSetsAgreeUnderEn16931) {
    const auto all = corpus::files();
    if (all.front().empty()) GTEST_SKIP() << corpus::root << " is absent";
    const std::string prefix = "en16931/test/";
    const Policy policy{.require = &belvarn::profiles::EN16931};

    std::size_t files = 0;
    std::size_t tests = 0;
    std::size_t agreeing = 0;
    std::map<Key, std::vector<std::string>> disagreements;  // what each disagreeing test saw
    for (const std::string& path : all) {
        // testfiles/ holds complete documents, not test sets
        if (!path.starts_with(prefix) || path.starts_with(prefix + "testfiles/")) continue;
        SCOPED_TRACE(path);
        const std::string file = path.substr(prefix.size());
        const auto set = test_set::parse_test_set(corpus::bytes(path));
        ASSERT_TRUE(set) << set.error();
        ++files;
        std::set<std::string> scope;
        for (const std::string& rule : set->scope) scope.insert(our_id(rule));
        for (const test_set::Unit& t : set->tests) {
            ++tests;
            const Received received = receive(t.document, policy);
            const report::Report& report = received.required ? *received.required : received.report;
            const std::vector<Firing> fired = firings(report);

            std::vector<test_set::Expectation> expectations;
            for (test_set::Expectation e : t.expectations) {
                e.rule = our_id(e.rule);
                if (scope.contains(e.rule)) expectations.push_back(std::move(e));  // others are vacuous
            }
            for (const std::string& rule : scope) {  // a scoped rule named nowhere must not fire
                if (std::ranges::none_of(expectations, [&](const auto& e) { return e.rule == rule; })) {
                    expectations.push_back({.rule = rule});
                }
            }
            bool agrees = true;
            for (const test_set::Expectation& e : expectations) {
                const Count c = count(fired, e.rule);
                if (holds(e, c)) continue;
                agrees = false;
                disagreements[{file, e.rule}].push_back("test " + t.label + ": expected " + expected_text(e) +
                                                        ", fired " + std::to_string(c.fatal) + " fatal and " +
                                                        std::to_string(c.warning) + " warning");
            }
            if (agrees) ++agreeing;
        }
    }
    // every file and test of the snapshot, so none drops out unseen
    EXPECT_EQ(files, 279u);
    EXPECT_EQ(tests, 1140u);

    for (const auto& [key, seen] : disagreements) {
        const Row* designed = row_of(by_design, key);
        const Row* open = row_of(pending, key);
        EXPECT_FALSE(designed && open) << key.first << " " << key.second << " stands in both tables";
        if (designed || open) continue;
        std::string lines;
        for (const std::string& s : seen) lines += "\n  " + s;
        ADD_FAILURE() << key.first << " " << key.second << " disagrees:" << lines;
    }
    for (const std::span<const Row> table : {std::span<const Row>(by_design), std::span<const Row>(pending)}) {
        for (const Row& r : table) {
            const Key key{std::string(r.file), std::string(r.rule)};
            EXPECT_TRUE(disagreements.contains(key)) << r.file << " " << r.rule << " agrees now: remove its row";
        }
    }

    RecordProperty("agreeing", static_cast<int>(agreeing));
    RecordProperty("tests", static_cast<int>(tests));
    std::cout << "CEN unit tests agreeing under EN 16931: " << agreeing << "/" << tests << '\n';
}

// One fault at a time in a valid CEN example: a conflicting repeat is fatal under its
// own rule and nothing else fires.
TEST(Conformance, SingleFaultsInAValidExample) {
    constexpr std::string_view ubl = "en16931/ubl/examples/ubl-tc434-example1.xml";
    constexpr std::string_view cii = "en16931/cii/examples/CII_example1.xml";
    constexpr std::string_view tax_total = R"(<ram:TaxTotalAmount currencyID="EUR">21.00</ram:TaxTotalAmount>)";
    struct Case {
        std::string_view name;
        std::string_view file;
        std::string_view before;  // the fault goes in before the first occurrence of this
        std::string_view fault;
        std::vector<std::string> fatal;  // the rules of the fatal firings; none for the example as it is
    };
    const Case cases[] = {
        {"the UBL example", ubl, "", "", {}},
        {"the CII example", cii, "", "", {}},
        {"a conflicting second tax total after the right one", ubl, "<cac:LegalMonetaryTotal>",
         R"(<cac:TaxTotal><cbc:TaxAmount currencyID="EUR">21.00</cbc:TaxAmount></cac:TaxTotal>)", {"BR-CO-15"}},
        {"payment means codes 30 and 58", ubl, "<cac:TaxTotal>",
         "<cac:PaymentMeans><cbc:PaymentMeansCode>58</cbc:PaymentMeansCode></cac:PaymentMeans>", {"UBL-SR-47"}},
        {"equal codes with two payment identifiers", ubl, "<cac:TaxTotal>",
         "<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode><cbc:PaymentID>other</cbc:PaymentID>"
         "</cac:PaymentMeans>",
         {"UBL-SR-44"}},
        {"an empty billing reference", ubl, "<cac:AccountingSupplierParty>", "<cac:BillingReference/>", {"BR-55"}},
        {"an empty invoicing period", ubl, "<cac:AccountingSupplierParty>", "<cac:InvoicePeriod/>", {"BR-CO-19"}},
        {"a second CII total in BT-5 after the right one", cii, "<ram:GrandTotalAmount>", tax_total, {"BR-CO-15"}},
        // the wrong one is read, so neither its sums nor the gross total hold
        {"a second CII total in BT-5 before the right one", cii, "<ram:TaxTotalAmount", tax_total,
         {"BR-CO-14", "BR-CO-15", "BR-CO-15"}},
    };
    const Policy policy{.require = &belvarn::profiles::EN16931};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = corpus::bytes(std::string(c.file));
        if (bytes.empty()) GTEST_SKIP() << corpus::root << " is absent";
        if (!c.before.empty()) {
            const auto at = bytes.find(c.before);
            ASSERT_NE(at, std::string::npos);
            bytes.insert(at, c.fault);
        }
        const Received received = receive(bytes, policy);
        const report::Report& report = received.required ? *received.required : received.report;
        std::vector<std::string> fatal;
        for (const Firing& f : firings(report)) {
            if (f.severity == Severity::fatal) fatal.push_back(f.rule);
        }
        EXPECT_EQ(fatal, c.fatal);
        EXPECT_EQ(received.recommendation, c.fatal.empty() ? Recommendation::accept : Recommendation::reject);
    }
}

}  // namespace
}  // namespace belvarn_formats::receive
