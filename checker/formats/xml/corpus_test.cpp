#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace belvarn_formats::xml {
namespace {

namespace fs = std::filesystem;

const fs::path corpora = "../shared/corpora";

// Every .xml file of the public corpora (the extension in any case); one empty path
// when the corpora are absent, so the test can say it skipped.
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

class Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Corpus, DecodesAndParses) {
    if (GetParam().empty()) GTEST_SKIP() << corpora << " is absent";
    std::ifstream in(corpora / GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto decoded = decode(bytes);
    ASSERT_TRUE(decoded) << to_string(decoded.error());
    const auto doc = parse(decoded->text);
    ASSERT_TRUE(doc) << to_string(doc.error());
    const Node top = document_element(*doc);
    ASSERT_TRUE(top);
    const Range r = range(top);
    EXPECT_EQ(decoded->text.substr(r.begin, 1), "<");
    EXPECT_EQ(decoded->text.substr(r.end - 1, 1), ">");
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, Corpus, testing::ValuesIn(corpus_files()), test_name);

}  // namespace
}  // namespace belvarn_formats::xml
