#include "formats/xml/blanks_testing.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/xml.hpp"

#include "formats/cii/once.hpp"
#include "formats/ubl/once.hpp"
#include "formats/xml/once.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace belvarn_formats::xml {
namespace {

namespace fs = std::filesystem;

class Corpus : public testing::TestWithParam<std::string> {};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(Corpus, DecodesAndParses) {
    if (GetParam().empty()) GTEST_SKIP() << corpus::root << " is absent";
    const std::string bytes = read_file(corpus::root / GetParam());
    const auto decoded = decode(bytes);
    ASSERT_TRUE(decoded) << to_string(decoded.error());
    const auto doc = parse(decoded->text);
    ASSERT_TRUE(doc) << to_string(doc.error());
    const Node top = document_element(*doc);
    ASSERT_TRUE(top);
    const Range r = range(top);
    EXPECT_EQ(decoded->text.substr(r.begin, 1), "<");
    EXPECT_EQ(decoded->text.substr(r.end - 1, 1), ">");
    // the readers' tree, without indentation, reads every element alike
    EXPECT_EQ(indentation_difference(decoded->text), "");
}

// The once-only table of an invoice's document element; none for anything else.
const Once* once_of(Node element) {
    if (name(element) == "CrossIndustryInvoice") return &cii::once_table();
    if (name(element) == "Invoice" || name(element) == "CreditNote") return &ubl::once_table();
    return nullptr;
}

// The CII-SR and UBL-SR rules CEN's artefacts reported per file of the XRechnung suite.
std::map<std::string, std::set<std::string>> observed_syntax_rules() {
    std::map<std::string, std::set<std::string>> out;
    std::istringstream manifest(read_file(corpus::root / "xrechnung-testsuite/manifest.tsv"));
    for (std::string line; std::getline(manifest, line);) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
        if (columns.size() < 8) continue;
        auto& rules = out["xrechnung-testsuite/" + columns[0]];
        for (const std::string& column : {columns[6], columns[7]}) {
            std::istringstream items(column);
            for (std::string item; std::getline(items, item, ',');) {
                if (item.find("-SR-") != std::string::npos) rules.insert(item);  // "CII-SR-475:warning"
            }
        }
    }
    return out;
}

// A test set of CEN's unit tests: when its scope is a once-only rule, the rule fires
// exactly on the tests that expect it to. Returns the number of tests checked.
std::size_t check_test_set(Node top) {
    const auto scope = child_text(kid(top, "assert"), "scope");
    std::size_t checked = 0;
    for (const Node test : kids(top)) {
        const Node expect = kid(test, "assert");
        const bool error = scope && child_text(expect, "error") == scope;
        const bool success = scope && child_text(expect, "success") == scope;
        for (const Node invoice : kids(test)) {
            const Once* once = once_of(invoice);
            if (once == nullptr) continue;
            std::vector<std::string_view> stack;
            std::vector<Duplicate> hits;
            walk(invoice, *once, stack, hits);
            const bool in_table = std::ranges::any_of(once->rows, [&](const Row& r) { return scope == r.rule; });
            if (!in_table || (!error && !success)) continue;
            SCOPED_TRACE("test " + std::string(attribute(test, "id").value_or("?")));
            EXPECT_EQ(std::ranges::any_of(hits, [&](const Duplicate& d) { return scope == d.rule; }), error);
            ++checked;
        }
    }
    return checked;
}

// Every invoice goes through the check, is cut and parses again without repeats; what
// the invoices of the XRechnung suite give, CEN's artefacts gave too.
void check_once(const std::string& file, std::size_t& unit_tests) {
    const std::string bytes = read_file(corpus::root / file);
    const auto decoded = decode(bytes);
    ASSERT_TRUE(decoded);
    const auto doc = parse(decoded->text);
    ASSERT_TRUE(doc);
    const Node top = document_element(*doc);
    const Once* once = once_of(top);
    if (once == nullptr) {
        unit_tests += check_test_set(top);
        return;
    }
    const auto hits = duplicates(*doc, *once);
    std::set<std::string> seen;
    for (const auto& hit : hits) {
        const report::Entry e = duplicate_entry(hit, "the schema");
        EXPECT_FALSE(e.path.empty());
        seen.insert(hit.rule.empty() ? "schema:" + std::string(hit.warning ? "warning" : "error")
                                     : std::string(hit.rule) + (hit.warning ? ":warning" : ":error"));
    }
    const std::string cut = without(decoded->text, hits);
    EXPECT_EQ(cut.size() == decoded->text.size(), hits.empty());
    const auto again = parse(cut);
    ASSERT_TRUE(again) << to_string(again.error());
    EXPECT_TRUE(duplicates(*again, *once).empty());

    if (file.starts_with("xrechnung-testsuite/")) {
        static const auto observed = observed_syntax_rules();
        const auto found = observed.find(file);
        ASSERT_NE(found, observed.end());
        // CEN's artefacts also warn about two attachments with a name each (CII-SR-475/476 count
        // across documents); ours count within one document, so only the inclusion holds
        EXPECT_TRUE(std::ranges::includes(found->second, seen)) << testing::PrintToString(seen);
    }
}

// One test over all files: a process per file would double the suite's time.
TEST(CorpusOnce, CheckCutsAndParsesAgain) {
    const auto files = corpus::files();
    if (files.front().empty()) GTEST_SKIP() << corpus::root << " is absent";
    std::size_t unit_tests = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        check_once(file, unit_tests);
    }
    EXPECT_GT(unit_tests, 0u);  // CEN's tests of UBL-SR-12 and UBL-SR-18 at least
}

INSTANTIATE_TEST_SUITE_P(Shared, Corpus, testing::ValuesIn(corpus::files()), corpus::test_name);

}  // namespace
}  // namespace belvarn_formats::xml
