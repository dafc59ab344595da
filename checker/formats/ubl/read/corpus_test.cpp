#include "formats/ubl/read/read.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

namespace fs = std::filesystem;

const fs::path corpora = "../shared/corpora";

// Every .xml file of the public corpora; those that are no UBL document skip. One
// empty path when the corpora are absent, so the test can say it skipped.
std::vector<std::string> corpus_files() {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(corpora, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string ext = it->path().extension().string();
        std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".xml") out.push_back(fs::relative(it->path(), corpora).string());
    }
    std::ranges::sort(out);
    if (out.empty()) out.emplace_back();
    return out;
}

bool is_ubl(xml::Node root) {
    const std::string_view n = xml::name(root);
    const std::string_view ns = xml::namespace_uri(root);
    return (n == "Invoice" && ns == "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2") ||
           (n == "CreditNote" && ns == "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2");
}

class UblCorpus : public testing::TestWithParam<std::string> {};

TEST_P(UblCorpus, ReadsWithoutFault) {
    if (GetParam().empty()) GTEST_SKIP() << corpora << " is absent";
    std::ifstream in(corpora / GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto decoded = xml::decode(bytes);
    if (!decoded) GTEST_SKIP() << to_string(decoded.error());
    const auto doc = xml::parse(decoded->text);
    if (!doc) GTEST_SKIP() << to_string(doc.error());
    const xml::Node root = xml::document_element(*doc);
    if (!is_ubl(root)) GTEST_SKIP() << "not a UBL invoice or credit note";

    Reader reader;
    const auto invoice = reader.read(root);
    const auto entries = std::move(reader).finish();
    EXPECT_EQ(invoice.kind == belvarn::invoice::DocumentKind::CreditNote, xml::name(root) == "CreditNote");
    EXPECT_EQ(invoice.specification_id, xml::child_text(root, "CustomizationID"));
    for (const Entry& e : entries) {
        SCOPED_TRACE(to_string(e));
        EXPECT_FALSE(e.path.empty());
        EXPECT_FALSE(e.message.empty());
        EXPECT_EQ(e.kind == report::Kind::unmapped || e.kind == report::Kind::malformed ||
                      e.kind == report::Kind::missing || e.kind == report::Kind::schema,
                  true);
    }
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, UblCorpus, testing::ValuesIn(corpus_files()), test_name);

}  // namespace
}  // namespace belvarn_formats::ubl::read
