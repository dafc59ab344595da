#include "formats/cii/read/read.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

namespace fs = std::filesystem;

const fs::path corpora = "../shared/corpora";

// Published as valid: CEN's own examples and the XRechnung business cases.
bool published_valid(const std::string& path) {
    return path.starts_with("en16931/cii/examples/") || path.starts_with("xrechnung-testsuite/business-cases/");
}

// Every .xml file of the corpora that names CrossIndustryInvoice near its start; the
// root is checked in the test. One empty path when the corpora are absent.
std::vector<std::string> cii_files() {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(corpora, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string ext = it->path().extension().string();
        std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".xml") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        if (head.find("CrossIndustryInvoice") != std::string::npos) out.push_back(fs::relative(it->path(), corpora).string());
    }
    std::ranges::sort(out);
    if (out.empty()) out.emplace_back();
    return out;
}

class CiiCorpusParts : public ::testing::TestWithParam<std::string> {};

// Parties, addresses and lines of every CII invoice read without a crash; in the
// published valid examples every value reads and nothing required is missing.
TEST_P(CiiCorpusParts, ReadWithoutFault) {
    if (GetParam().empty()) GTEST_SKIP() << corpora << " is absent";
    std::ifstream in(corpora / GetParam(), std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto decoded = xml::decode(bytes);
    ASSERT_TRUE(decoded);
    const auto doc = xml::parse(decoded->text);
    ASSERT_TRUE(doc);
    const Node root = xml::document_element(*doc);
    if (xml::name(root) != "CrossIndustryInvoice") GTEST_SKIP() << "not CII";

    Reader r;
    const Node transaction = xml::kid(root, "SupplyChainTradeTransaction");
    r.specification_id =
        xml::child_text(xml::kid(xml::kid(root, "ExchangedDocumentContext"), "GuidelineSpecifiedDocumentContextParameter"),
                        "ID");
    r.invoice_currency = xml::child_text(xml::kid(transaction, "ApplicableHeaderTradeSettlement"), "InvoiceCurrencyCode");

    std::size_t lines = 0;
    for (const Node child : xml::kids(transaction)) {
        if (xml::name(child) == "IncludedSupplyChainTradeLineItem") r.line(child, lines++);
    }
    const Node agreement = xml::kid(transaction, "ApplicableHeaderTradeAgreement");
    const auto seller = r.party(xml::kid(agreement, "SellerTradeParty"), true);
    r.party(xml::kid(agreement, "BuyerTradeParty"), false);
    r.address(xml::kid(xml::kid(agreement, "SellerTaxRepresentativeTradeParty"), "PostalTradeAddress"));
    r.address(xml::kid(xml::kid(xml::kid(transaction, "ApplicableHeaderTradeDelivery"), "ShipToTradeParty"),
                       "PostalTradeAddress"));

    if (!published_valid(GetParam())) return;
    EXPECT_GT(lines, 0u);
    EXPECT_TRUE(seller.name.has_value());
    for (const auto& e : r.entries) {
        EXPECT_NE(e.kind, report::Kind::missing) << to_string(e);
        // some examples give the gross price its own base quantity, or a line-level document
        // without type code 130; every value itself reads
        if (e.kind == report::Kind::malformed) {
            const std::string term = e.term.value_or("");
            EXPECT_TRUE(term.ends_with("/BT-149") || term.ends_with("/BT-128")) << to_string(e);
        }
    }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, CiiCorpusParts, ::testing::ValuesIn(cii_files()), test_name);

}  // namespace
}  // namespace belvarn_formats::cii::read
