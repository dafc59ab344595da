/*
 * Tests nesting(), the scan that measures depth and counts tags, nodes and attributes, and
 * parse(), whose tree is read back through nodes, ranges and lookups. The two are tied: parse()
 * refuses a document by the scan's depth and reserves its vectors by the scan's counts, so some
 * tests run both on one text. Many tests loop over a table of cases, with a SCOPED_TRACE to tell
 * which case failed. A tree points into the text it was parsed from, so the tests keep that text
 * in a literal or a named object while they use the tree.
 */
#include "formats/xml/xml.hpp"

#include "formats/xml/blanks_testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::xml {
namespace {

// Puts the inner text inside a chain of elements as deep as asked: nested(2, "x") has two start
// tags, x, then two end tags. Each start tag is three bytes long, so a prefix of 3 * n bytes holds
// exactly n start tags and nothing else.
std::string nested(std::size_t levels, std::string_view inner = "") {
    std::string out;
    for (std::size_t i = 0; i < levels; ++i) out += "<e>";
    out += inner;
    for (std::size_t i = 0; i < levels; ++i) out += "</e>";
    return out;
}

// Turns a Range, whose end is one past the last byte, into the source bytes it covers, so that a
// failed range check prints text and not two offsets.
std::string_view slice(std::string_view source, Range r) { return source.substr(r.begin, r.end - r.begin); }

// The scan alone runs here, with no parser behind it, so the cases may be malformed. A start tag
// counts as a level even when the text ends inside it, while an empty-element tag adds none.
TEST(Nesting, CountsElementLevelsOnly) {
    struct Case {
        std::string name;
        std::string text;
        // The greatest depth reached anywhere, not the depth at the end: one element around
        // branches of 69 and 64 levels gives 1 + 69 = 70. End tags with nothing open leave the
        // depth at zero, so a text that begins with two of them still reaches 2 with its two
        // nested elements.
        std::size_t want;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"text", "no markup", 0},
        {"empty element", "<a/>", 0},
        {"one level", "<a></a>", 1},
        {"siblings", "<a><b></b><c></c></a>", 2},
        {"declaration and comment", "<?xml version='1.0'?><!-- <x><y> --><a/>", 0},
        {"empty comment is whole", "<!----><a></a>", 1},
        {"<!--> does not end the comment", "<!--><b>--><a></a>", 1},
        {"<?> does not end the instruction", "<?><b>?><a></a>", 1},
        {"cdata", "<a><![CDATA[<b><c>]]></a>", 1},
        {"doctype", "<!DOCTYPE a><a></a>", 1},
        {"quoted slash before >, not empty", R"(<a x="/"><b></b></a>)", 2},
        {"quoted value ending in a slash, empty", R"(<a x="b/"/>)", 0},
        {"> inside a quoted value", R"(<a x=">"><b></b></a>)", 2},
        {"> inside single quotes", "<a x='>'><b></b></a>", 2},
        {"end tag first", "</x></y><a><b></b></a>", 2},
        {"start tag to the end", "<a><b", 2},
        {"lone less-than at the end", "<a><", 2},
        {"unterminated comment", "<a><!-- <b><c>", 1},
        {"unterminated end tag", "<a><b></b", 2},
        {"deepest of two branches", "<r>" + nested(69) + nested(64) + "</r>", 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nesting(c.text).deepest, c.want);
    }
}

TEST(Nesting, CountsStartTagsOutsideCommentsAndCdata) {
    // The three are a, b and f. Unlike the depth, this count includes the empty-element tag b; c,
    // d and e stand inside a comment, a CDATA section and an instruction, and the less-than sign
    // in the quoted value of f starts no tag.
    EXPECT_EQ(nesting("<a><b/><!-- <c> --><![CDATA[<d>]]><?p <e>?><f x='<'>t</f></a>").start_tags, 3u);
    EXPECT_EQ(nesting("").start_tags, 0u);
}

// The node count sizes the node vector: it must never be short of what the parse makes,
// and for a document without prolog it is exact. The attribute count must never be short
// either.
TEST(Nesting, CountsTheNodesTheTreeCanHave) {
    struct Case {
        std::string_view text;
        // The root counts as a node, so a lone empty element gives 2. Zero marks texts where the
        // scan counts more than the parse makes. For the empty CDATA section it counts 3 against 2
        // nodes; for the text with a prolog it counts 8 against 4, because it also counts the XML
        // declaration and the white space outside the document element.
        std::size_t exact;  // 0: at least the tree's count
    };
    const Case cases[] = {
        {"<a/>", 2},
        {"<a>t</a>", 3},
        {"<a>x&amp;y<![CDATA[z]]>w</a>", 3},  // references and CDATA make one text
        {"<a> <b/> <!--c--> <?p q?> </a>", 9},
        {"<a><b>1</b>\n<b>2</b>\n</a>", 8},
        {"<a><![CDATA[]]></a>", 0},  // an empty CDATA section alone makes no node
        {"<?xml version='1.0'?>\n<!--c-->\n<a>\n</a>\n", 0},
        {"<a x='>'>t</a>", 3},
        {"<a x='1' y=\"2\" xmlns:p='u'><b p:z='3'/></a>", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto doc = parse(c.text);
        ASSERT_TRUE(doc) << to_string(doc.error());
        // The scan counts quoted values in start tags, so in the last case it finds 4, the
        // declaration of p included, while the tree holds the 3 real attributes.
        const std::size_t made = doc->tree->nodes.size();
        // attributes are sized the same way; a declaration counts, so this is a bound
        EXPECT_GE(nesting(c.text).attributes, doc->tree->attributes.size());
        if (c.exact != 0) {
            EXPECT_EQ(made, c.exact);
            // Both numbers are held to the same literal, since comparing them only with each other
            // would pass when the scan and the tree builder went wrong in the same way.
            EXPECT_EQ(nesting(c.text).nodes, c.exact);
        } else {
            EXPECT_GE(nesting(c.text).nodes, made);
        }
    }
}

// Without indentation only white-space runs beside elements go; the elements read the
// same text either way.
TEST(Parse, DropsOnlyTheIndentationBesideElements) {
    struct Case {
        std::string_view text;
        // In the first case the full tree has the root, a, b, c, the text x and three runs of
        // indentation, 8 nodes in all; without the three runs 5 are left.
        std::size_t full;  // nodes of each tree
        std::size_t lean;
    };
    const Case cases[] = {
        {"<a>\n  <b>x</b>\n  <c/>\n</a>", 8, 5},
        {"<a>   </a>", 3, 3},                              // white space alone is the element's text
        {"<a>x<b/>  </a>", 5, 4},                          // after the last child element
        {"<a> <!--c--> <b/> <?p q?> </a>", 9, 8},          // beside a comment or instruction it stays
        {"<a>\r\n<b/>\r\n</a>", 5, 5},                    // a carriage return is not its own bytes
        {"<a>&#32;<b/><![CDATA[ ]]><c/>\t</a>", 7, 6},     // references and CDATA stay
        {"<a>\n <b>\n  <c>1</c> <c>2</c>\n </b>\n t <d/>\n</a>", 14, 9},
        {"<a><b/>\n<b/>x<b/> \n\t</a>", 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto full = parse(c.text);
        // The empty braces stand for the default limits, which have to be given to reach the third
        // argument.
        const auto lean = parse(c.text, {}, Blanks::indentation_dropped);
        ASSERT_TRUE(full && lean);
        EXPECT_EQ(full->tree->nodes.size(), c.full);
        EXPECT_EQ(lean->tree->nodes.size(), c.lean);
        // The scan has its own copy of the rule for dropping indentation, apart from the tree
        // builder's. This keeps the two in step: a change to one alone would reserve too many
        // nodes or too few.
        EXPECT_EQ(nesting(c.text, Blanks::indentation_dropped).nodes, c.lean);  // sized as exactly
        EXPECT_EQ(indentation_difference(c.text), "");
    }
    const auto lean = parse("<a>\n <b>\n  <c>1</c> <c>2</c>\n </b>\n t <d/>\n</a>", {}, Blanks::indentation_dropped);
    ASSERT_TRUE(lean);
    // The dropped runs still appear here: the lean tree has 9 nodes instead of 14, yet the text
    // reads as in the source, down to the single space between 1 and 2. That space has no node of
    // its own in this tree.
    EXPECT_EQ(raw_text(document_element(*lean)), "\n \n  1 2\n \n t \n");
    // The raw text of b also has a line feed and spaces at both ends, which text() leaves off; the
    // space between the two c elements stays although its node was dropped.
    EXPECT_EQ(text(kid(document_element(*lean), "b")), "1 2");
}

// With default limits 64 open levels pass and 65 do not. The refusal comes from the scan before
// the parser sees a byte, so a text that is both too deep and malformed is reported as too deep.
TEST(Parse, RefusesDepthBeyondTheLimit) {
    struct Case {
        std::string name;
        std::string text;
        Limits limits;
        // The depth of the deepest branch in the whole text. With branches of 70 and 65 levels it
        // is 70, while the tree builder's own check, which stops at the first level past the
        // limit, would report 65.
        std::optional<std::size_t> too_deep;  // the depth reported, when refused
    };
    // In the case of a hundred less-than signs the scan takes everything up to the only
    // greater-than sign as one start tag, so the depth is 1 and the parser refuses the text for
    // another reason. The last case keeps 300 bytes of nested(100), which are its 100 start tags
    // without an end tag.
    const Case cases[] = {
        {"64 levels", nested(64), {}, std::nullopt},
        {"64 levels and an empty element", nested(64, "<x/>"), {}, std::nullopt},
        {"65 levels", nested(65), {}, 65},
        {"a branch of 70 and one of 65", "<r>" + nested(69) + nested(64) + "</r>", {}, 70},
        {"small limit, at it", nested(3), {.depth = 3}, std::nullopt},
        {"small limit, past it", nested(4), {.depth = 3}, 4},
        // the scan needs no well-formed document to refuse one
        {"unclosed", std::string(100, '<') + "a>", {}, std::nullopt},
        {"unclosed start tags", nested(100).substr(0, 300), {}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = parse(c.text, c.limits);
        // Null both when the text parsed and when it was refused for another reason; a case
        // without a depth accepts either.
        const auto* deep = got ? nullptr : std::get_if<Error::TooDeep>(&got.error().value);
        if (!c.too_deep) {
            // The message is evaluated only when the check fails. Then deep is not null, so got
            // holds an error to print; in the assertion below got may have parsed, hence the test
            // for it there.
            EXPECT_EQ(deep, nullptr) << to_string(got.error());
            continue;
        }
        ASSERT_NE(deep, nullptr) << (got ? "parsed" : to_string(got.error()));
        EXPECT_EQ(deep->depth, *c.too_deep);
        EXPECT_EQ(deep->limit, c.limits.depth);
    }
}

// Pins the exact position and wording for each kind of fault, most of which come from expat
// itself. A change of parser or of its settings shows up here first.
TEST(Parse, NamesTheFaultWithLineAndColumn) {
    struct Case {
        std::string name;
        std::string text;
        std::uint32_t line;
        // Counted from 1 in characters, not bytes. In the case with two umlauts, two spaces, two
        // letters, a three-character start tag and the two characters that open the end tag come
        // first, so the name is at column 10; counted in bytes it would be 12.
        std::uint32_t column;
        std::string message;
    };
    // The column depends on when the fault is noticed. A mismatched end tag is reported at its
    // name, and a document type where its closing or opening bracket is reached, so column 12
    // without an internal subset and 13 with one. Prefix faults are reported at the start of the
    // tag, since prefixes are resolved once the tag has been read; a repeated attribute name as
    // written is found earlier, at its second occurrence.
    const Case cases[] = {
        {"empty text", "", 1, 1, "no element found"},
        {"only white space", "  \n", 2, 1, "no element found"},
        {"mismatched tag", "<a>\n<b></a>", 2, 6, "mismatched tag"},
        {"columns count characters", "<a>\n  \xC3\xA4\xC3\xA4<b></a>", 2, 10, "mismatched tag"},
        {"unclosed", "<a><b></b>", 1, 11, "no element found"},
        {"two roots", "<a/><b/>", 1, 5, "junk after document element"},
        {"undefined entity", "<a>&foo;</a>", 1, 4, "undefined entity"},
        {"unbound prefix", "<a>\n<p:b/></a>", 2, 1, "unbound prefix"},
        {"duplicate attribute", "<a x='1' x='2'/>", 1, 10, "duplicate attribute"},
        {"control character", "<a>\x01</a>", 1, 4, "not well-formed (invalid token)"},
        {"doctype", "<!DOCTYPE a><a/>", 1, 12, "a document type declaration is not allowed"},
        {"doctype after the declaration", "<?xml version='1.0'?>\n<!DOCTYPE a SYSTEM 'a.dtd'>\n<a/>", 2, 27,
         "a document type declaration is not allowed"},
        {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>", 1, 13,
         "a document type declaration is not allowed"},
        {"billion laughs",
         R"(<?xml version="1.0"?>
<!DOCTYPE lolz [
 <!ENTITY lol "lol">
 <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
]>
<lolz>&lol3;</lolz>)",
         2, 16, "a document type declaration is not allowed"},
        {"a declaration inside the root", "<a>\n <?xml version='1.0'?></a>", 2, 2,
         "XML or text declaration not at start of entity"},
        // what namespaces forbid: whoever resolves prefixes must refuse all of it as clearly
        {"unbound attribute prefix", "<a>\n  <b p:x='1'/></a>", 2, 3, "unbound prefix"},
        {"prefix out of scope", "<a><b xmlns:p='urn:p'/><p:c/></a>", 1, 24, "unbound prefix"},
        {"element in xmlns", "<xmlns:a/>", 1, 1, "unbound prefix"},
        {"undeclaring a prefix", "<a xmlns:p=''/>", 1, 1, "must not undeclare prefix"},
        {"undeclaring xmlns", "<a xmlns:xmlns=''/>", 1, 1, "must not undeclare prefix"},
        {"undeclaring xml", "<a xmlns:xml=''/>", 1, 1, "must not undeclare prefix"},
        {"declaring xmlns", "<a xmlns:xmlns='urn:x'/>", 1, 1,
         "reserved prefix (xmlns) must not be declared or undeclared"},
        {"xml bound elsewhere", "<a xmlns:xml='urn:x'/>", 1, 1,
         "reserved prefix (xml) must not be undeclared or bound to another namespace name"},
        {"prefix bound to the xml namespace", "<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>", 1, 1,
         "prefix must not be bound to one of the reserved namespace names"},
        {"prefix bound to the xmlns namespace", "<a xmlns:p='http://www.w3.org/2000/xmlns/'/>", 1, 1,
         "prefix must not be bound to one of the reserved namespace names"},
        {"default bound to the xml namespace", "<a xmlns='http://www.w3.org/XML/1998/namespace'/>", 1, 1,
         "prefix must not be bound to one of the reserved namespace names"},
        {"default bound to the xmlns namespace", "<a xmlns='http://www.w3.org/2000/xmlns/'/>", 1, 1,
         "prefix must not be bound to one of the reserved namespace names"},
        {"one expanded attribute name twice", "<a xmlns:p='urn:x' xmlns:q='urn:x' p:x='1' q:x='2'/>", 1, 1,
         "duplicate attribute"},
        {"one expanded name twice, nested binding", "<a xmlns:p='urn:x'><b xmlns:q='urn:x' q:y='1' p:y='2'/></a>", 1,
         20, "duplicate attribute"},
        {"one declaration twice", "<a xmlns:p='urn:x' xmlns:p='urn:y'/>", 1, 20, "duplicate attribute"},
        {"two colons in an element name", "<a:b:c xmlns:a='urn:x'/>", 1, 5, "not well-formed (invalid token)"},
        {"leading colon in an element name", "<:a/>", 1, 2, "not well-formed (invalid token)"},
        {"trailing colon in an element name", "<a: xmlns:a='urn:x'/>", 1, 4, "not well-formed (invalid token)"},
        {"digit after the colon", "<a:1 xmlns:a='urn:x'/>", 1, 4, "not well-formed (invalid token)"},
        {"middle dot after the colon", "<a:\xC2\xB7" "b xmlns:a='urn:x'/>", 1, 4, "not well-formed (invalid token)"},
        {"two colons in an attribute name", "<a xmlns:b='urn:x' b:c:d='1'/>", 1, 23, "not well-formed (invalid token)"},
        {"leading colon in an attribute name", "<a :b='1'/>", 1, 4, "not well-formed (invalid token)"},
        {"trailing colon in an attribute name", "<a xmlns:b='urn:x' b:='1'/>", 1, 22, "not well-formed (invalid token)"},
        {"colon in a declared prefix", "<a xmlns:b:c='urn:x'/>", 1, 11, "not well-formed (invalid token)"},
        {"empty declared prefix", "<a xmlns:='urn:x'/>", 1, 10, "not well-formed (invalid token)"},
        {"attribute prefixed xmlns", "<a xmlns:b='urn:x' xmlns:xmlns:c='1'/>", 1, 31, "not well-formed (invalid token)"},
        {"colon in an instruction target", "<?a:b c?><a/>", 1, 4, "not well-formed (invalid token)"},
        {"colon in an entity reference", "<a>&a:b;</a>", 1, 6, "not well-formed (invalid token)"},
        {"colon in an end tag only", "<a></a:b>", 1, 6, "mismatched tag"},
        {"parameter entity", "<!DOCTYPE a [<!ENTITY % p 'x'>]><a/>", 1, 13, "a document type declaration is not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = parse(c.text);
        ASSERT_FALSE(got.has_value());
        const auto* bad = std::get_if<Error::NotWellFormed>(&got.error().value);
        // Each of these faults must be of this kind; a too-deep error would leave the pointer
        // null, and the checks below read through it.
        ASSERT_NE(bad, nullptr) << to_string(got.error());
        EXPECT_EQ(bad->line, c.line);
        EXPECT_EQ(bad->column, c.column);
        EXPECT_EQ(bad->message, c.message);
    }
}

// Names are compared as local name and namespace URI, so a prefix matters only through the URI it
// is bound to where it is used.
TEST(Parse, ResolvesNamespacesAndKeepsNoPrefix) {
    // The prefix rsm is bound to urn:r on the root element and bound again to urn:other on the
    // last child, so one prefix gives two namespaces in one document. The default namespace urn:d
    // covers the first Child and is switched off for Inner.
    const std::string text = R"(<rsm:Root xmlns:rsm="urn:r" xmlns="urn:d" xmlns:o="urn:o" a="1" o:b="2">)"
                             R"(<Child><o:Child/><Inner xmlns="">x</Inner></Child><rsm:Child xmlns:rsm="urn:other"/></rsm:Root>)";
    const auto doc = parse(text);
    ASSERT_TRUE(doc) << to_string(doc.error());
    const Node root_element = document_element(*doc);
    EXPECT_EQ(name(root_element), "Root");
    EXPECT_EQ(namespace_uri(root_element), "urn:r");

    struct Want {
        std::string_view name;
        std::string_view namespace_uri;
    };
    // Both children have the same local name and differ only in namespace, in document order; the
    // inner Child, one level down, must not turn up among them.
    const Want want[] = {{"Child", "urn:d"}, {"Child", "urn:other"}};
    std::size_t i = 0;
    for (const Node k : kids(root_element)) {
        // Stops before reading past the end of want when there are too many children; the check
        // after the loop catches too few.
        ASSERT_LT(i, std::size(want));
        SCOPED_TRACE(i);
        EXPECT_EQ(name(k), want[i].name);
        EXPECT_EQ(namespace_uri(k), want[i].namespace_uri);
        ++i;
    }
    EXPECT_EQ(i, std::size(want));

    const Node child = kid(root_element, "Child");
    // The lookup goes by local name alone: it finds this element although its namespace is not
    // that of its parent.
    EXPECT_EQ(namespace_uri(kid(child, "Child")), "urn:o");
    EXPECT_EQ(namespace_uri(kid(child, "Inner")), "");  // undeclared default namespace

    // namespace declarations are no attributes; an unprefixed attribute has no namespace
    const auto atts = attributes(root_element);
    ASSERT_EQ(atts.size(), 2u);
    EXPECT_EQ(atts[0].name, "a");
    EXPECT_EQ(atts[0].namespace_uri, "");
    EXPECT_EQ(atts[1].name, "b");
    EXPECT_EQ(atts[1].namespace_uri, "urn:o");
    EXPECT_EQ(attribute(root_element, "a"), "1");
    EXPECT_EQ(attribute(root_element, "b"), std::nullopt);  // only unprefixed attributes by name
    EXPECT_EQ(attribute(root_element, "xmlns"), std::nullopt);
}

// The ranges of elements run from the start tag to the end of the end tag, which is known only
// when the element closes. For an empty-element tag the range is the tag alone.
TEST(Parse, KnowsTheByteRangeOfEveryNode) {
    const std::string text = "<?xml version='1.0'?>\n<!--head--><a x='1'\n  xmlns:p=\"u\" p:y = \"&lt;\">"
                             "<b/>t&amp;u<![CDATA[<v>]]>\r\n<!--c--><?p d?><c>\xC3\xA4</c></a>\n<?tail?>";
    const auto doc = parse(text);
    ASSERT_TRUE(doc) << to_string(doc.error());
    struct Want {
        Kind kind;
        std::string_view name;
        std::string_view value;
        std::string source;
    };
    // Nodes in the order they start, which is also their index order. The XML declaration and the
    // white space outside the document element have none. Element a begins at byte 33, after 21
    // bytes of declaration, a line feed and 11 bytes of comment; the 9 bytes cut from the end are
    // a line feed and the closing instruction.
    const Want want[] = {
        {Kind::root, "", "", text},
        {Kind::comment, "", "head", "<!--head-->"},
        {Kind::element, "a", "", text.substr(33, text.size() - 33 - 9)},
        {Kind::element, "b", "", "<b/>"},
        // references, CDATA and a line break normalised to a line feed make one text
        {Kind::text, "", "t&u<v>\n", "t&amp;u<![CDATA[<v>]]>\r\n"},
        {Kind::comment, "", "c", "<!--c-->"},
        {Kind::processing_instruction, "p", "d", "<?p d?>"},
        {Kind::element, "c", "", "<c>\xC3\xA4</c>"},
        {Kind::text, "", "\xC3\xA4", "\xC3\xA4"},
        {Kind::processing_instruction, "tail", "", "<?tail?>"},
    };
    const Tree& tree = *doc->tree;
    ASSERT_EQ(tree.nodes.size(), std::size(want));
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        // A handle is just the tree and an index, so each node can be checked without following
        // links.
        const Node n{&tree, i};
        const NodeData& d = tree.nodes[i];
        EXPECT_EQ(kind(n), want[i].kind);
        // a processing instruction's target is kept as a name too
        EXPECT_EQ(d.name == none ? std::string_view{} : tree.names[d.name].local, want[i].name);
        EXPECT_EQ(value(n), want[i].value);
        EXPECT_EQ(slice(text, range(n)), want[i].source);
    }
    const auto atts = attributes(document_element(*doc));
    ASSERT_EQ(atts.size(), 2u);
    EXPECT_EQ(slice(text, atts[0].range), "x='1'");
    // The range runs from the name to the closing quote, spaces around the equals sign included,
    // and holds the reference as written, while the value has it resolved. The namespace
    // declaration between the two attributes is skipped in the ranges as well; otherwise this
    // range would not line up with its attribute.
    EXPECT_EQ(slice(text, atts[1].range), "p:y = \"&lt;\"");
    EXPECT_EQ(atts[1].value, "<");
}

TEST(Parse, PlainTextIsNotCopied) {
    const std::string text = "<a><b>plain \xC3\xA4</b><c>x&amp;y</c><d>one\r\ntwo</d></a>";
    const auto doc = parse(text);
    ASSERT_TRUE(doc) << to_string(doc.error());
    // Compares addresses, not contents: a copy with the same characters lies outside the source
    // buffer and fails.
    const auto in_source = [&](std::string_view v) {
        return v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size();
    };
    const Node a = document_element(*doc);
    EXPECT_TRUE(in_source(value(first_child(kid(a, "b")))));
    // a reference or a normalised line break makes a text of its own
    EXPECT_EQ(value(first_child(kid(a, "c"))), "x&y");
    EXPECT_FALSE(in_source(value(first_child(kid(a, "c")))));
    EXPECT_EQ(value(first_child(kid(a, "d"))), "one\ntwo");
}

// The links are followed in each direction: down to children, up to parents and on to siblings.
TEST(Parse, LinksParentsAndChildrenInDocumentOrder) {
    const std::string text = "<!--c--><a><b><c/></b><d/>text</a>";
    const auto doc = parse(text);
    ASSERT_TRUE(doc);
    const Node r = root(*doc);
    std::vector<Kind> top;
    for (const Node n : children(r)) top.push_back(kind(n));
    EXPECT_EQ(top, (std::vector<Kind>{Kind::comment, Kind::element}));

    const Node a = document_element(*doc);
    EXPECT_EQ(parent(a), r);
    // The root has no parent, and the handle returned for that tests false.
    EXPECT_FALSE(parent(r));
    const Node c = kid(kid(a, "b"), "c");
    ASSERT_TRUE(c);
    EXPECT_EQ(parent(parent(c)), a);
    EXPECT_EQ(next_sibling(kid(a, "b")), kid(a, "d"));
    EXPECT_EQ(kind(next_sibling(kid(a, "d"))), Kind::text);
    EXPECT_FALSE(kid(kid(a, "missing"), "c"));  // lookups chain through absence
    // An empty handle reads as a root with an empty range, so callers can ask for its kind or
    // range without checking it first.
    EXPECT_EQ(kind(Node{}), Kind::root);
    EXPECT_EQ(range(Node{}), Range{});
}

TEST(Parse, HandlesSurviveMovingTheDocument) {
    // A named string, because the tree views these bytes and does not own them; a temporary would
    // be gone before text(b) reads them.
    const std::string source = "<a><b>x</b></a>";
    auto doc = parse(source);
    ASSERT_TRUE(doc);
    const Node b = kid(document_element(*doc), "b");
    // A handle points to the Tree and not to the Document. The Tree is allocated on the heap, so
    // moving its owner leaves its address as it was and b stays usable for as long as moved lives.
    const Document moved = std::move(*doc);
    EXPECT_EQ(text(b), "x");
}

TEST(Parse, ReadsWhatDecodeGives) {
    // a UTF-16 document keeps declaring UTF-16 after decoding to UTF-8
    std::string wide = "\xFF\xFE";
    // Writes UTF-16 in little-endian order after the byte order mark FF FE: each ASCII character
    // becomes its own byte and a zero byte. The braces append both as characters, so the zero does
    // not end the string.
    for (const char c : std::string_view(R"(<?xml version="1.0" encoding="UTF-16"?><a>x</a>)")) wide += {c, '\0'};
    const auto decoded = decode(wide);
    ASSERT_TRUE(decoded);
    // The parser has to read the bytes as UTF-8 whatever the declaration says, or this text would
    // be refused or misread.
    const auto doc = parse(decoded->text);
    ASSERT_TRUE(doc) << to_string(doc.error());
    EXPECT_EQ(text(document_element(*doc)), "x");
}

TEST(Parse, RespectsTheNodeLimit) {
    // The limit includes the root: root, a, b and the text make exactly 4.
    const auto fits = parse("<a><b/>x</a>", {.nodes = 4});
    EXPECT_TRUE(fits);
    // With a limit of 3 the text is one node too many. It is refused when the end tag of a turns
    // the collected characters into a node, and the error is of the not-well-formed kind although
    // the document itself is sound.
    const auto over = parse("<a><b/>x</a>", {.nodes = 3});
    ASSERT_FALSE(over);
    const auto* bad = std::get_if<Error::NotWellFormed>(&over.error().value);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->message, "nodes limit reached");
}

}  // namespace
}  // namespace belvarn_formats::xml
