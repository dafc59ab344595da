#include "formats/ubl/prohibitions/prohibitions.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::prohibitions {
namespace {

using Rules = std::set<std::string, std::less<>>;

// The complete UBL documents; the testSet fragments are no documents of their own.
bool complete_ubl(const std::string& path) {
    return path.starts_with("xrechnung-testsuite/") || path.starts_with("en16931/ubl/examples/") ||
           path.starts_with("en16931/test/testfiles/");
}

// An element's name as rendering writes it: the root by its local name, the rest with the
// conventional prefix of its namespace (another namespace gets a name no row can match).
std::string written_name(xml::Node n, bool root) {
    static constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
        {"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2", "cac:"},
        {"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2", "cbc:"},
        {"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2", "ext:"},
    };
    if (root) return std::string(xml::name(n));
    for (const auto& [uri, prefix] : prefixes) {
        if (xml::namespace_uri(n) == uri) return std::string(prefix) + std::string(xml::name(n));
    }
    return "{" + std::string(xml::namespace_uri(n)) + "}" + std::string(xml::name(n));
}

void walk(xml::Node element, const std::string& path, Rules& hits) {
    for (const xml::Node kid : xml::kids(element)) {
        const std::string kid_path = path + "/" + written_name(kid, false);
        if (const auto rule = forbidden_path(kid_path)) hits.emplace(*rule);
        walk(kid, kid_path, hits);
    }
}

// The UBL-CR rules CEN's artefacts reported on each file, by path relative to the corpora,
// from the manifest columns of the CEN results.
void add_cen_findings(const std::string& folder, std::map<std::string, Rules, std::less<>>& out) {
    std::ifstream in(xml::corpus::root / folder / "manifest.tsv");
    std::string line;
    std::vector<bool> cen_column;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        if (cen_column.empty()) {
            for (const auto& c : cells) cen_column.push_back(c.find("cen_1.3.16") != std::string::npos);
            continue;
        }
        Rules& rules = out[folder + "/" + cells.at(0)];
        for (std::size_t i = 1; i < cells.size() && i < cen_column.size(); ++i) {
            if (!cen_column[i]) continue;
            for (auto at = cells[i].find("UBL-CR-"); at != std::string::npos; at = cells[i].find("UBL-CR-", at + 1)) {
                const std::string id = cells[i].substr(at, 10);
                if (id.size() == 10 && std::isdigit(static_cast<unsigned char>(id[9])) != 0) rules.insert(id);
            }
        }
    }
}

TEST(ProhibitionsCorpus, FenceOutWhatCenWarnedAbout) {
    std::map<std::string, Rules, std::less<>> cen;
    add_cen_findings("xrechnung-testsuite", cen);
    add_cen_findings("en16931", cen);
    if (cen.empty()) GTEST_SKIP() << xml::corpus::root << " is absent";

    // what the manifests hold, so that the walk below is held to something
    const std::map<std::string, Rules, std::less<>> warned{
        {"xrechnung-testsuite/business-cases/extension/04.01a-INVOICE_ubl.xml", {"UBL-CR-646"}},
        {"xrechnung-testsuite/business-cases/extension/04.02a-INVOICE_ubl.xml", {"UBL-CR-646"}},
        {"xrechnung-testsuite/business-cases/extension/04.03a-INVOICE_ubl.xml", {"UBL-CR-646"}},
        {"xrechnung-testsuite/business-cases/extension/04.04a-INVOICE_ubl.xml", {"UBL-CR-646"}},
        {"xrechnung-testsuite/business-cases/extension/05.01a-INVOICE_ubl.xml", {"UBL-CR-470"}},
    };
    std::map<std::string, Rules, std::less<>> listed;
    for (const auto& [path, rules] : cen) {
        if (!rules.empty()) listed.emplace(path, rules);
    }
    EXPECT_EQ(listed, warned);

    std::size_t walked = 0;
    for (const std::string& path : xml::corpus::files()) {
        if (!complete_ubl(path)) continue;
        SCOPED_TRACE(path);
        const std::string bytes = xml::corpus::bytes(path);
        const auto decoded = xml::decode(bytes);
        ASSERT_TRUE(decoded);
        const auto doc = xml::parse(decoded->text);
        ASSERT_TRUE(doc);
        const xml::Node root = xml::document_element(*doc);
        if (xml::name(root) != "Invoice" && xml::name(root) != "CreditNote") continue;  // a CII twin
        ++walked;
        Rules hits;
        walk(root, written_name(root, true), hits);
        const auto it = cen.find(path);
        ASSERT_NE(it, cen.end()) << "not in a manifest";
        EXPECT_EQ(hits, it->second);
    }
    EXPECT_EQ(walked, 45u + 19u + 29u);  // XRechnung's UBL invoices, CEN's examples and test files
}

}  // namespace
}  // namespace belvarn_formats::ubl::prohibitions
