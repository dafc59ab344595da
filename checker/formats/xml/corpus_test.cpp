#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace belvarn_formats::xml {
namespace {

class Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Corpus, DecodesAndParses) {
    if (GetParam().empty()) GTEST_SKIP() << corpus::root << " is absent";
    const std::string bytes = corpus::bytes(GetParam());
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

INSTANTIATE_TEST_SUITE_P(Shared, Corpus, testing::ValuesIn(corpus::files()), corpus::test_name);

}  // namespace
}  // namespace belvarn_formats::xml
