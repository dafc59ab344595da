/*
 * Tests the once-only rules stage by stage: splitting paths, parsing and evaluating predicates,
 * compiling rows, finding repeats, cutting them from the text and building the report entry. Data
 * flows from rule rows through compile() to a Once view, which duplicates() applies to a parsed
 * Document; the hits then go with the same source text to without(). Since the compiled rules are
 * views of earlier stages, rows and compiled tables stay in named locals while they are used. The
 * helpers turn views and nodes into owned strings, so that expected results can be written as
 * literals.
 */
#include "formats/xml/once.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::xml {
namespace {

using report::Kind;

// Builds owned strings from the views, because the expected lists hold std::string and a failure
// should print readable text.
std::vector<std::string> texts(std::span<const std::string_view> views) { return {views.begin(), views.end()}; }

// Bracket depth decides whether a slash divides. In "a]/b[c/d" the stray "]" leaves the depth at
// zero, so the first slash splits; the "[" that is never closed keeps the second slash inside its
// step, giving "a]" and "b[c/d".
TEST(SplitSteps, DividesOutsideBracketsOnly) {
    struct Case {
        std::string_view path;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"/a/b", {"", "a", "b"}},
        {"//a", {"", "", "a"}},
        {"a//b", {"a", "", "b"}},
        {"a/", {"a", ""}},
        {"p:a[x/y=1]/b", {"p:a[x/y=1]", "b"}},
        {"a[x[y/z]/w]/b", {"a[x[y/z]/w]", "b"}},  // brackets nest
        {"a]/b[c/d", {"a]", "b[c/d"}},            // a stray "]" does not count
    };
    for (const auto& c : cases) {
        // The cases share the expectation below, so a failure message needs the path to show which
        // one broke.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(texts(split_steps(c.path)), c.want);
    }
}

// The option words come off the front first, then the comparison divides path from value, and last
// each path step loses its namespace prefix. So "upper:cac:TaxScheme/cbc:ID!=VAT" sets upper and
// negated, and leaves the steps TaxScheme and ID with the value VAT.
TEST(Predicate, ParsesPrefixesComparisonAndPath) {
    struct Case {
        std::string_view text;
        std::vector<std::string> path;
        std::string_view value;
        bool negated, upper, norm;
    };
    const Case cases[] = {
        {"ram:TypeCode=50", {"TypeCode"}, "50", false, false, false},
        {"norm:ram:TypeCode=130", {"TypeCode"}, "130", false, false, true},
        {"upper:cac:TaxScheme/cbc:ID!=VAT", {"TaxScheme", "ID"}, "VAT", true, true, false},
        {"upper:norm:a=b", {"a"}, "b", false, true, true},
        {"norm:upper:a=b", {"a"}, "b", false, false, true},  // only in this order: "upper:" is a prefix here
        {"a=b!=c", {"a=b"}, "c", true, false, false},               // "!=" wins wherever it stands
        {"a==b", {"a"}, "=b", false, false, false},
        {"ram:TypeCode", {"TypeCode"}, "", false, false, false},    // no comparison: compared with ""
        {"upper:", {""}, "", false, true, false},
        {"norm:", {""}, "", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedPredicate p = predicate(c.text);
        EXPECT_EQ(texts(p.path), c.path);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.negated, c.negated);
        EXPECT_EQ(p.upper, c.upper);
        EXPECT_EQ(p.norm, c.norm);
    }
}

TEST(Compile, ContextsAndSteps) {
    // Each row gives the rule identifier, the level, the context and the path of the elements
    // counted, in that order.
    constexpr RuleRow rows[] = {
        {"R-1", "warning", "/p:A/p:B", "p:C"},
        {"", "fatal", "//B", "C"},
        {"", "Warning", "B", "C"},
        {"R-2", "fatal", "/", "x"},
        {"R-3", "fatal", "A[k=1]/B[norm:m=2]", "//D[e=3]/F//G"},
    };
    // Must stay alive for the whole test: the rows and the view from once() refer to vectors
    // inside it.
    const Compiled table = compile(rows);
    const std::vector<Row>& compiled = table.rows;
    // The checks below index the rows by their place in the source table, so a wrong count has to
    // end the test here.
    ASSERT_EQ(compiled.size(), 5u);

    EXPECT_EQ(compiled[0].rule, "R-1");
    EXPECT_TRUE(compiled[0].warning);
    EXPECT_TRUE(compiled[0].absolute);
    EXPECT_EQ(texts(compiled[0].context), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(compiled[0].path.size(), 1u);
    EXPECT_EQ(compiled[0].path[0].name, "C");
    EXPECT_FALSE(compiled[0].path[0].descendant);

    // A context written "//B" and a bare "B" both compile to a relative one; only a single leading
    // slash ties the context to the document element.
    EXPECT_FALSE(compiled[1].absolute);
    EXPECT_FALSE(compiled[1].warning);
    EXPECT_EQ(texts(compiled[1].context), std::vector<std::string>{"B"});
    EXPECT_FALSE(compiled[2].absolute);
    EXPECT_FALSE(compiled[2].warning);  // exactly "warning" only
    EXPECT_TRUE(compiled[3].absolute);  // "/" alone

    // In "//D[e=3]/F//G" the empty steps left by splitting do not become steps of their own. They
    // mark the step after them as a descendant step: D and G are marked, F is not, and three steps
    // remain out of six pieces.
    const Row& r = compiled[4];
    EXPECT_FALSE(r.absolute);
    EXPECT_EQ(texts(r.context), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(r.context_predicate);  // the last one written
    EXPECT_EQ(texts(r.context_predicate->path), std::vector<std::string>{"m"});
    EXPECT_TRUE(r.context_predicate->norm);
    ASSERT_EQ(r.path.size(), 3u);
    EXPECT_EQ(r.path[0].name, "D");
    EXPECT_TRUE(r.path[0].descendant);
    ASSERT_TRUE(r.path[0].predicate);
    EXPECT_EQ(r.path[0].predicate->value, "3");
    EXPECT_EQ(r.path[1].name, "F");
    EXPECT_FALSE(r.path[1].descendant);
    EXPECT_FALSE(r.path[1].predicate);
    EXPECT_EQ(r.path[2].name, "G");
    EXPECT_TRUE(r.path[2].descendant);

    // Rows are indexed by the last name of their context, in table order. Row 3 has the context
    // "/", which has no name, so it is missing from the list; C is found nowhere because it occurs
    // only as a counted path.
    const auto named = rows_named(table.once(), "B");
    EXPECT_EQ(std::vector<std::uint16_t>(named.begin(), named.end()), (std::vector<std::uint16_t>{0, 1, 2, 4}));
    EXPECT_TRUE(rows_named(table.once(), "C").empty());
    EXPECT_TRUE(std::ranges::is_sorted(table.by_name, {}, &Named::name));
}

// For text that is expected to parse: the Document is moved out of the result, and the error text
// is built only when the check fails.
Document parsed(std::string_view text) {
    auto doc = parse(text);
    EXPECT_TRUE(doc) << to_string(doc.error());
    return std::move(*doc);
}

TEST(Predicate, HoldsOnAnElement) {
    const std::string_view xml = R"(<r xmlns:p="urn:p">
        <t><p:Code>50</p:Code></t>
        <t><Code> 130
          </Code></t>
        <t><Scheme><ID>vat</ID></Scheme></t>
        <t><Scheme><ID>Straße</ID></Scheme></t>
        <t><Code><![CDATA[a]]> b</Code></t>
        <t/>
    </r>)";
    const Document doc = parsed(xml);
    std::vector<Node> ts;
    // The blanks between the t elements do not show up as kids, so positions 0 to 5 are the t
    // elements in written order, and the cases below refer to them by that number.
    for (const Node t : kids(document_element(doc))) ts.push_back(t);
    ASSERT_EQ(ts.size(), 6u);
    struct Case {
        std::string_view predicate;
        std::size_t element;
        bool want;
    };
    const Case cases[] = {
        {"Code=50", 0, true},
        {"x:Code=50", 0, true},  // prefixes in the table are documentation
        {"Code!=50", 0, false},
        {"Code=130", 1, false},  // surrounding blanks count without norm
        {"norm:Code=130", 1, true},
        {"Scheme/ID=VAT", 2, false},
        {"upper:Scheme/ID=VAT", 2, true},
        {"upper:Scheme/ID!=VAT", 2, false},
        {"upper:Scheme/ID=STRASSE", 3, true},  // full case mapping
        {"Code=a b", 4, true},                 // CDATA is text
        {"Code!=50", 5, true},                 // "!=" holds when the child is missing
        {"Code=", 5, true},                    // the missing child compares as empty
        {"Scheme/Missing!=x", 2, true},
        {"Code", 0, false},                    // no comparison: compared with ""
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.predicate);
        // The view borrows the path owned by the temporary ParsedPredicate, which lives until the
        // end of this full expression. Storing the view in a variable would leave it dangling.
        EXPECT_EQ(holds(predicate(c.predicate).view(), ts[c.element]), c.want);
    }
}

// A comparable stand-alone form of a Duplicate, with the node replaced by text that a case can
// spell out.
struct Hit {
    std::string path;
    std::string rule;
    bool warning;
    friend bool operator==(const Hit&, const Hit&) = default;
};
// GoogleTest finds this overload through the argument's namespace; without it a mismatch would
// print the raw bytes of the struct.
void PrintTo(const Hit& h, std::ostream* os) { *os << h.path << " [" << h.rule << "] " << (h.warning ? "w" : "e"); }

// A hit shown by the path and position among same-named siblings of its element.
std::string where(Node n) {
    // Counts the earlier siblings of the same name, so the first is #0. The count starts afresh
    // under each parent: the C in a second B is still A/B/C#0 if it is the first C there.
    std::size_t index = 0;
    for (const Node k : kids(parent(n))) {
        if (k == n) break;
        if (name(k) == name(n)) ++index;
    }
    return path_of(n) + "#" + std::to_string(index);
}

// Keeps the order of the hits, so comparing the lists checks document order too.
std::vector<Hit> hits_of(std::span<const Duplicate> found) {
    std::vector<Hit> out;
    for (const auto& d : found) out.push_back({where(d.element), std::string(d.rule), d.warning});
    return out;
}

TEST(Duplicates, ContextsStepsAndSelection) {
    struct Case {
        std::string_view name;
        std::vector<RuleRow> rows;
        std::string_view xml;
        std::vector<Hit> want;
    };
    // In the step predicate case the values are 50, 51, " 50" and 50. Only the first and last
    // match, as the leading blank counts, so the last B is the repeat although it stands at #3.
    // For "//X//Y" both X elements lead to the same Y, which is one occurrence and no hit. In the
    // case with rows W, E and F, the second M is reported inside the warning hit, but its second N
    // is dropped because it lies inside an error hit.
    const std::vector<Case> cases = {
        {"relative context anywhere", {{"", "fatal", "B", "C"}},
         "<A><B><C/><C/></B><X><B><C/><C/><C/></B></X></A>",
         {{"A/B/C#1", "", false}, {"A/X/B/C#1", "", false}, {"A/X/B/C#2", "", false}}},
        {"'//' context alike", {{"R", "fatal", "//p:X/p:B", "C"}},
         "<A><B><C/><C/></B><X><B><C/><C/></B></X></A>", {{"A/X/B/C#1", "R", false}}},
        {"absolute context from the document element only", {{"R", "fatal", "/A/B", "C"}},
         "<A><B><C/><C/></B><X><B><C/><C/></B></X></A>", {{"A/B/C#1", "R", false}}},
        {"absolute context of another root", {{"R", "fatal", "/Z/B", "C"}}, "<A><B><C/><C/></B></A>", {}},
        {"context predicate", {{"R", "fatal", "A/B[k=1]", "C"}},
         "<A><B><k>1</k><C/><C/></B><B><k>2</k><C/><C/></B></A>", {{"A/B/C#1", "R", false}}},
        {"step predicate picks the elements counted", {{"R", "warning", "A", "B[k=50]"}},
         "<A><B><k>50</k></B><B><k>51</k></B><B><k> 50</k></B><B><k>50</k></B></A>", {{"A/B#3", "R", true}}},
        {"a path counts across parents", {{"R", "fatal", "A", "B/C"}}, "<A><B><C/></B><B><C/></B></A>",
         {{"A/B/C#0", "R", false}}},
        {"descendant step", {{"R", "fatal", "A", "//C/D"}},
         "<A><C><D/></C><X><Y><C><D/></C></Y></X></A>", {{"A/X/Y/C/D#0", "R", false}}},
        {"descendant step includes the element itself", {{"R", "fatal", "C", "//C"}}, "<A><C/></A>", {}},
        {"nested matches of a descendant step count once", {{"R", "fatal", "A", "//X//Y"}},
         "<A><X><X><Y/></X></X></A>", {}},
        {"one occurrence is no repeat", {{"R", "fatal", "A", "B"}}, "<A><B/><C/></A>", {}},
        {"error row wins over warning row on one element",
         {{"W", "warning", "A", "B"}, {"E", "fatal", "A", "B"}}, "<A><B/><B/></A>", {{"A/B#1", "E", false}}},
        {"same level: the first row in the walk",
         {{"", "fatal", "A", "B"}, {"E", "fatal", "A", "B"}}, "<A><B/><B/></A>", {{"A/B#1", "", false}}},
        {"nested repeats: only the outer one",
         {{"", "fatal", "B", "C"}, {"", "fatal", "A", "B"}},
         "<A><B><C/></B><B><C/><C/></B></A>", {{"A/B#1", "", false}}},
        {"warning inside an error hit goes with it",
         {{"W", "warning", "B", "C"}, {"E", "fatal", "A", "B"}},
         "<A><B><C/></B><B><C/><C/></B></A>", {{"A/B#1", "E", false}}},
        {"error inside a warning hit is still reported",
         {{"W", "warning", "A", "B"}, {"E", "fatal", "A", "B/M"}},
         "<A><B><M/></B><B><M/></B></A>", {{"A/B#1", "W", true}, {"A/B/M#0", "E", false}}},
        {"an error inside that error goes with it",
         {{"W", "warning", "A", "B"}, {"E", "fatal", "A", "B/M"}, {"F", "fatal", "M", "N"}},
         "<A><B><M/></B><B><M><N/><N/></M></B></A>", {{"A/B#1", "W", true}, {"A/B/M#0", "E", false}}},
        {"document order", {{"", "fatal", "X", "C"}, {"", "fatal", "Y", "C"}},
         "<A><Y><C/><C/></Y><X><C/><C/></X></A>", {{"A/Y/C#1", "", false}, {"A/X/C#1", "", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in a local because once() only views it, and the rules in the hits are still read
        // when the lists are compared.
        const Compiled once = compile(c.rows);
        const Document doc = parsed(c.xml);
        EXPECT_EQ(hits_of(duplicates(doc, once.once())), c.want);
    }
}

TEST(Without, CutsTheHitsAndKeepsEverythingElse) {
    const std::string_view xml =
        "<?xml version=\"1.0\"?>\n<A>\n  <B>1</B>\n  <B>2<C/></B>\n  <!-- kept -->\n  <B>3</B>\n</A>\n";
    const RuleRow rows[] = {{"", "fatal", "A", "B"}};
    const Compiled table = compile(rows);
    const Once once = table.once();
    const Document doc = parsed(xml);
    const auto hits = duplicates(doc, once);
    ASSERT_EQ(hits.size(), 2u);
    const std::string cut = without(xml, hits);
    // Only the elements go; the indentation before each and the line break after it stay, leaving
    // lines of two blanks. The C inside the second B disappears with its parent.
    EXPECT_EQ(cut, "<?xml version=\"1.0\"?>\n<A>\n  <B>1</B>\n  \n  <!-- kept -->\n  \n</A>\n");
    const Document again = parsed(cut);
    // One pass is enough here: the cut text still parses and has a single B left.
    EXPECT_TRUE(duplicates(again, once).empty());

    EXPECT_EQ(without(xml, {}), xml);
    // a hit inside the previous cut is skipped, not cut twice
    const RuleRow nested[] = {{"W", "warning", "A", "B"}, {"E", "fatal", "A", "B/M"}};
    // Gives three hits in document order: the second B as a warning, the M inside it as an error,
    // and the third B as a warning. Cutting the second B already covers its M, and the third B
    // must still be cut afterwards. The blanks around the second B both remain.
    const std::string_view with_m = "<A><B><M>1</M></B> <B><M>2</M></B> <B/></A>";
    const Document m = parsed(with_m);
    const Compiled nested_table = compile(nested);
    const auto mhits = duplicates(m, nested_table.once());
    ASSERT_EQ(mhits.size(), 3u);
    EXPECT_EQ(without(with_m, mhits), "<A><B><M>1</M></B>  </A>");
}

TEST(DuplicateEntry, KindMessageRuleAndValue) {
    const std::string_view xml = "<A><B> x </B><B> y\n</B><C><D/></C><C><D/></C><E/><E/></A>";
    const Document doc = parsed(xml);
    // The kids of A are B, B, C, C, E, E, so offsets 1, 3 and 5 pick the second of each pair. The
    // hits are built by hand, which allows any mix of rule and level.
    const Node top = document_element(doc);
    const Node b2 = *std::next(kids(top).begin());
    const Node c2 = *std::next(kids(top).begin(), 3);
    const Node e2 = *std::next(kids(top).begin(), 5);
    struct Case {
        Duplicate hit;
        Kind kind;
        std::string_view path;
        std::string_view message;
        std::optional<std::string> rule;
        std::optional<std::string> value;
    };
    // The warning flag alone chooses the kind, while an empty rule chooses the schema message and
    // leaves the entry's rule unset; the last case combines the two. The value is the element's
    // text with the blanks around it removed, " y\n" becoming "y", and is unset for the C that
    // holds only an empty D and for the empty E.
    const Case cases[] = {
        {{b2, "CII-SR-030", true}, Kind::repeated, "A/B",
         "a further occurrence of an element CEN's syntax rule (a warning) allows once; the first is read, this one "
         "is not",
         "CII-SR-030", "y"},
        {{c2, "UBL-SR-12", false}, Kind::duplicate, "A/C",
         "a further occurrence of an element CEN's syntax rule allows once; the first is read, this one is not",
         "UBL-SR-12", std::nullopt},
        {{e2, "", false}, Kind::duplicate, "A/E",
         "a second occurrence of an element the D16B schema allows once; the first is read, this one is not",
         std::nullopt, std::nullopt},
        {{b2, "", true}, Kind::repeated, "A/B",  // a schema row's message whatever its level
         "a second occurrence of an element the D16B schema allows once; the first is read, this one is not",
         std::nullopt, "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const report::Entry e = duplicate_entry(c.hit, "the D16B schema");
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.path, c.path);
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.rule, c.rule);
        EXPECT_EQ(e.value, c.value);
        // Neither optional part may be filled in for a duplicate.
        EXPECT_FALSE(e.term || e.hint);
    }
}

}  // namespace
}  // namespace belvarn_formats::xml
