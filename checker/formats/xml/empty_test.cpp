/*
 * Tests the search for empty elements on small parsed sources, comparing the paths of the finds in
 * document order. Further tests cover an exempt name and a very deep document.
 */
#include "formats/xml/empty.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::xml {
namespace {

TEST(EmptyElements, NoChildElementAndNoTextButWhiteSpace) {
    struct Case {
        std::string_view source;
        std::vector<std::string> want;  // paths, document order
    };
    // A CDATA section counts as text and U+00A0 as content, while comments, processing
    // instructions and attributes leave an element empty.
    const Case cases[] = {
        {"<r><a>x</a></r>", {}},
        {"<r><a/></r>", {"r/a"}},
        {"<r><a></a><b> \t\r\n </b></r>", {"r/a", "r/b"}},
        {R"(<r><a id="1"/></r>)", {"r/a"}},  // attributes do not count
        {"<r><a><!-- note --></a></r>", {"r/a"}},
        {"<r><a><?pi data?></a></r>", {"r/a"}},
        {"<r><a><![CDATA[x]]></a></r>", {}},
        {"<r><a>&#160;</a></r>", {}},  // not XML white space
        {"<r><a><b/></a><c/></r>", {"r/a/b", "r/c"}},  // a parent of an empty element holds something
        {"<r/>", {"r"}},
        {"<r><a><b><c/></b></a><d><e/></d></r>", {"r/a/b/c", "r/d/e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto doc = parse(c.source);
        ASSERT_TRUE(doc);
        std::vector<std::string> got;
        for (const Node n : empty_elements(document_element(*doc))) got.push_back(path_of(n));
        EXPECT_EQ(got, c.want);
    }
}

TEST(EmptyElements, AnExemptElementIsNotReportedButWhatIsBelowItIs) {
    const auto doc = parse("<r><skip/><skip><a/></skip><b/></r>");
    ASSERT_TRUE(doc);
    constexpr std::array<std::string_view, 1> exempt{"skip"};
    std::vector<std::string> got;
    for (const Node n : empty_elements(document_element(*doc), exempt)) got.push_back(path_of(n));
    // The first skip is empty yet missing from the result; the second holds a, which is reported.
    EXPECT_EQ(got, (std::vector<std::string>{"r/skip/a", "r/b"}));
}

TEST(EmptyElements, DepthCostsNoStack) {
    std::string source;
    constexpr int depth = 5000;
    for (int i = 0; i < depth; ++i) source += "<a>";
    for (int i = 0; i < depth; ++i) source += "</a>";
    // The limit is set one above the nesting so that parse accepts the source.
    const auto doc = parse(source, Limits{.depth = depth + 1});
    ASSERT_TRUE(doc);
    // Each outer a holds another a, so only the innermost of the 5000 is empty.
    EXPECT_EQ(empty_elements(document_element(*doc)).size(), 1u);
}

}  // namespace
}  // namespace belvarn_formats::xml
