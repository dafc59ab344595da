/*
 * Checks the tree's reading functions on small documents parsed from literals, mostly with tables
 * of cases whose name is traced into a failure message. The helper parses the source, the path
 * lookup or a direct child lookup picks a node, and the result is compared with the expected text,
 * names or ranges. Nodes point into the tree, so the tests keep the document in a local while they
 * use them. Empty nodes are passed in as well, since callers may chain lookups that find nothing.
 */
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::xml {
namespace {

// The element found by following local names from the document element.
Node find(const Document& doc, std::initializer_list<std::string_view> path) {
    Node n = document_element(doc);
    // A step that finds nothing leaves an empty node, and the steps after it keep it empty, so a
    // wrong path gives an empty node at the end.
    for (const auto step : path) n = kid(n, step);
    return n;
}

Document parsed(std::string_view source) {
    auto doc = parse(source);
    // The message is built only on failure, which matters because error() may be read only when
    // parsing failed. The expectation does not stop the test; it goes on with an empty document.
    EXPECT_TRUE(doc) << to_string(doc.error());
    return doc ? std::move(*doc) : Document{};
}

TEST(Kid, FindsTheFirstDirectChildByLocalName) {
    // The ID holding "deep" comes first in document order but is a grandchild, so finding "first"
    // shows that only direct children are searched.
    const std::string source = R"(<r xmlns:a="urn:a" xmlns:b="urn:b">)"
                               R"(<x><ID>deep</ID></x><b:ID>first</b:ID><a:ID>second</a:ID><id>lower</id>text</r>)";
    const Document doc = parsed(source);
    const Node r = document_element(doc);
    struct Case {
        std::string_view name;
        std::optional<std::string_view> want;  // text of the element found
    };
    const Case cases[] = {
        {"ID", "first"},  // either namespace; the earlier in document order
        {"id", "lower"},  // case-sensitive
        {"Id", std::nullopt},
        {"b:ID", std::nullopt},  // a local name, not a prefixed one
        {"", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Node k = kid(r, c.name);
        // This must be an assertion that ends the test: if an element were found where none is
        // wanted, the next step would read an empty optional.
        ASSERT_EQ(static_cast<bool>(k), c.want.has_value());
        if (k) {
            EXPECT_EQ(text(k), std::string(*c.want));
        }
    }
    EXPECT_FALSE(kid(Node{}, "ID"));
    EXPECT_FALSE(kid(first_child(kid(r, "id")), "ID"));  // a text node has no children
}

TEST(Kids, WalksChildElementsOnly) {
    // Text, a comment, a blank, a processing instruction and a CDATA section surround the two
    // child elements, and z sits one level too deep to be listed.
    const Document doc = parsed("<r>a<!--c--><x/> <?p?><y><z/></y><![CDATA[d]]></r>");
    std::vector<std::string_view> names;
    for (const Node k : kids(document_element(doc))) names.push_back(name(k));
    EXPECT_EQ(names, (std::vector<std::string_view>{"x", "y"}));
    // Equality with the default sentinel means the walk is over before it began, here because x
    // has no children.
    EXPECT_EQ(kids(find(doc, {"x"})).begin(), std::default_sentinel);
    EXPECT_EQ(kids(Node{}).begin(), std::default_sentinel);
    // Checked at compile time: a forward iterator can be copied and the same children walked
    // again.
    static_assert(std::forward_iterator<Siblings::Iterator>);
}

TEST(Name, IsTheLocalNameOfElementsOnly) {
    const Document doc = parsed(R"(<p:r xmlns:p="urn:p">t<!--c--><?pi d?></p:r>)");
    const Node r = document_element(doc);
    EXPECT_EQ(name(r), "r");
    // children() visits nodes of every kind, unlike kids(), which would find nothing to check
    // here.
    for (const Node n : children(r)) {
        SCOPED_TRACE(static_cast<int>(kind(n)));
        EXPECT_EQ(name(n), "");  // text, comment and processing instruction alike
    }
    EXPECT_EQ(name(root(doc)), "");
    EXPECT_EQ(name(Node{}), "");
}

TEST(Text, RawTextAndTrimmedText) {
    // The elements nested, comment, pi and deep do not hold one lone text node, so they exercise
    // the walk through the subtree; twelve and blank take the short way for a single text child.
    const std::string source = "<r>"
                               "<blank> </blank>"
                               "<twelve> 12 </twelve>"
                               "<nested><c>a</c>b</nested>"
                               "<comment>x<!-- not text -->y</comment>"
                               "<pi>x<?p not text?>y</pi>"
                               "<cdata><![CDATA[ <a> ]]></cdata>"
                               "<empty></empty>"
                               "<selfclosed/>"
                               "<emptycdata><![CDATA[]]></emptycdata>"
                               "<lines>\n\t\r\n</lines>"
                               "<nbsp>\xC2\xA0x\xE2\x80\x83</nbsp>"
                               "<refs>&#x20;&#xA0;</refs>"
                               "<deep><a><b><c>1</c></b>2</a>3</deep>"
                               "</r>";
    const Document doc = parsed(source);
    struct Case {
        std::string_view element;
        // Absent when the element holds no characters at all; white space alone still counts as
        // raw text.
        std::optional<std::string> raw;
        // Absent also when nothing but white space was there.
        std::optional<std::string> trimmed;
    };
    // The expected values are those after parsing: in lines the carriage return and line feed have
    // become one line feed, and in refs the references have become a space and the two UTF-8 bytes
    // of U+00A0. In deep the walk meets 1, climbs from c to b, goes on to 2, climbs to a and ends
    // with 3, giving "123".
    const Case cases[] = {
        {"blank", " ", std::nullopt},
        {"twelve", " 12 ", "12"},
        {"nested", "ab", "ab"},
        {"comment", "xy", "xy"},
        {"pi", "xy", "xy"},
        {"cdata", " <a> ", "<a>"},
        {"empty", std::nullopt, std::nullopt},
        {"selfclosed", std::nullopt, std::nullopt},
        {"emptycdata", std::nullopt, std::nullopt},
        {"lines", "\n\t\n", std::nullopt},
        {"nbsp", "\xC2\xA0x\xE2\x80\x83", "x"},  // Unicode white space
        {"refs", " \xC2\xA0", std::nullopt},
        {"deep", "123", "123"},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // For "missing" this is an empty node, which both functions must answer with an absent
        // text.
        const Node e = find(doc, {c.element});
        EXPECT_EQ(raw_text(e), c.raw);
        EXPECT_EQ(text(e), c.trimmed);
    }
}

TEST(ChildText, IsAbsentForAMissingOrEmptyChild) {
    const Document doc = parsed("<r><full> v </full><empty/><blank>  </blank><p><full>inner</full></p></r>");
    const Node r = document_element(doc);
    struct Case {
        std::string_view name;
        std::optional<std::string> want;
    };
    // A missing, an empty and a blank child all give the same absent result, so a caller cannot
    // tell them apart by this function.
    const Case cases[] = {
        {"full", "v"},
        {"empty", std::nullopt},
        {"blank", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(child_text(r, c.name), c.want);
    }
    EXPECT_EQ(child_text(Node{}, "full"), std::nullopt);
}

TEST(PathOf, JoinsLocalNamesFromTheDocumentElement) {
    // The leading comment makes the document element the second node below the root, and the
    // prefixes must not show up in the paths.
    const std::string source =
        R"(<!--c--><rsm:CrossIndustryInvoice xmlns:rsm="urn:r" xmlns:ram="urn:a"><rsm:SupplyChainTradeTransaction>)"
        R"(<ram:IncludedSupplyChainTradeLineItem/></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>)";
    const Document doc = parsed(source);
    struct Case {
        std::string_view name;
        Node element;
        std::string want;
    };
    const Node top = document_element(doc);
    // Should a step not be found, the node is empty and its path "", so the case fails instead of
    // passing unnoticed.
    const Node line = find(doc, {"SupplyChainTradeTransaction", "IncludedSupplyChainTradeLineItem"});
    const Case cases[] = {
        {"document element", top, "CrossIndustryInvoice"},
        {"line item", line, "CrossIndustryInvoice/SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem"},
        {"root", root(doc), ""},
        {"absent", Node{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(path_of(c.element), c.want);
    }
}

TEST(LocalOf, TakesThePartAfterTheLastColon) {
    struct Case {
        std::string_view name;
        std::string_view want;
    };
    // "a:b:c" tells the last colon from the first, and "ID:" puts the colon at the end, where
    // nothing follows it.
    const Case cases[] = {
        {"ram:ID", "ID"}, {"ID", "ID"}, {"a:b:c", "c"}, {"ID:", ""}, {":ID", "ID"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(local_of(c.name), c.want);
    }
}

TEST(Declarations, AreThoseOfTheElementItselfInTheReadersOrder) {
    // The blanks around urn:B must survive, and z declares its prefix before the default
    // namespace, so the expected order differs from that of r.
    const Document doc = parsed(R"(<r xmlns="urn:d" xmlns:a="urn:a"><x xmlns:b=" urn:B "><y/></x>)"
                                R"(<z xmlns:a="urn:a2" xmlns=""/></r>)");
    // Renders each declaration as prefix=uri. A default namespace has an empty prefix, so it reads
    // "=urn:d", and xmlns="" leaves just "=".
    const auto listed = [](Node n) {
        std::vector<std::string> out;
        for (const Declaration& d : declarations(n)) out.push_back(std::string(d.prefix) + "=" + std::string(d.uri));
        return out;
    };
    const Node r = document_element(doc);
    EXPECT_EQ(listed(r), (std::vector<std::string>{"=urn:d", "a=urn:a"}));
    EXPECT_EQ(listed(kid(r, "x")), (std::vector<std::string>{"b= urn:B "}));
    EXPECT_TRUE(listed(kid(kid(r, "x"), "y")).empty());  // inherited ones are not its own
    EXPECT_EQ(listed(kid(r, "z")), (std::vector<std::string>{"a=urn:a2", "="}));
    EXPECT_TRUE(declarations(root(doc)).empty());
    EXPECT_TRUE(declarations(Node{}).empty());
    EXPECT_TRUE(attributes(kid(r, "z")).empty());  // declarations are no attributes
}

TEST(Ranges, CountTheByteOrderMarkOfTheParsedText) {
    // an edit applies to the very text that was parsed
    const std::string source = "\xEF\xBB\xBF<r><x>t</x></r>";
    const Document doc = parsed(source);
    const Node x = kid(document_element(doc), "x");
    EXPECT_EQ(source.substr(range(x).begin, range(x).end - range(x).begin), "<x>t</x>");
}

}  // namespace
}  // namespace belvarn_formats::xml
