/*
 * Exercises the XML writer from outside: a test adds elements to an Xml builder in some order,
 * calls finish on it as an rvalue, and compares the returned text and the report entries with
 * literals. The builder works from a rule table that gives the child order of a parent and the
 * paths and attributes to leave out. Some tests use the tiny table defined here, others the real
 * CII table, whose sequences and rule identifiers they therefore depend on. The order of the
 * entries is part of what is checked, as most tests read them by index. The last test closes the
 * loop by parsing the written text with the reader.
 */
#include "formats/xml/write.hpp"

#include "core/text/text.hpp"
#include "formats/cii/write/rules.hpp"
#include "formats/xml/prohibition_index.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace belvarn_formats::xml {
namespace {

using report::Kind;

// The three messages are compared whole with those in the entries, so a change of wording in the
// writer has to be repeated here.
constexpr std::string_view fenced_out = "CEN's syntax rules fence it out of the EN 16931 subset";
constexpr std::string_view not_representable = "characters XML 1.0 cannot represent were left out of the value";
constexpr std::string_view no_place = "the target document's element sequence has no place for it";
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A small syntax of its own: Doc holds A, B, C in this order; Invoice prohibits
// cac:PrepaidPayment under UBL-CR-470 and the attribute schemeName under UBL-DT-08.
constexpr std::array<std::string_view, 3> doc_children{"A", "B", "C"};
// A row is a rule identifier, a parent context and the child it fences out. A context with one
// slash is tied to the document element, and "//B" matches a B further down, as in Doc/B/Fenced.
// The document element is written as plain "Invoice" in the tests and still has to match
// "/ubl:Invoice".
constexpr std::array<ProhibitionRow, 2> test_rows{{
    {"UBL-CR-470", "/ubl:Invoice", "cac:PrepaidPayment"},
    {"X-1", "//B", "Fenced"},
}};
// Only Doc has a known sequence. For other parents children_of returns nothing, which means "keep
// the writer's order and drop nothing", not "no children allowed".
constexpr SchemaRules test_rules{
    .children_of = [](std::string_view local) -> std::optional<std::span<const std::string_view>> {
        // The result is a span, not a copy; it stays valid because doc_children has static
        // storage.
        if (local == "Doc") return doc_children;
        return std::nullopt;
    },
    .forbidden_path = [](std::string_view path) {
        // Built on the first lookup and reused after that. find is handed the rows again, so they
        // must be the same array the index was built from.
        static const auto index = ProhibitionIndex::build(test_rows);
        return index.find(test_rows, path);
    },
    .forbidden_attribute = [](std::string_view name) -> std::optional<std::string_view> {
        if (name == "schemeName") return "UBL-DT-08";
        return std::nullopt;
    },
};

// Turns escape's output parameter and result into something a test can compare in one line. The
// flag is true when at least one character was left out; callers who don't need it pass nothing.
std::string escaped(std::string_view text, bool* left_out = nullptr) {
    std::string out;
    const bool lost = escape(text, out);
    if (left_out != nullptr) *left_out = lost;
    return out;
}

TEST(Term, TextFormIsTheIdOrGroupSlashId) {
    EXPECT_EQ(to_string(Term{"BG-27", "BT-136"}), "BG-27/BT-136");
    EXPECT_EQ(to_string(Term{"", "BT-136"}), "BT-136");
    EXPECT_EQ(to_string(Term{"BG-25[0]", "BT-129"}), "BG-25[0]/BT-129");
    // The width applies to the joined text: "BT-5" has four characters, so ">6" puts two blanks in
    // front of it.
    EXPECT_EQ(to_string(Term{"", "BT-5"}, *belvarn::fmt::parse_spec(">6")), "  BT-5");
}

TEST(Escape, WritesReferencesAndLeavesOutWhatXmlCannotCarry) {
    struct Case { std::string_view text; std::string_view want; bool left_out; };
    // The carriage return becomes a reference because an XML parser would read a raw one as a line
    // feed. The text with a NUL needs its explicit length, since a view made from the bare literal
    // would end at "a". The literal before "b" is split in two because b is a hexadecimal digit
    // and would otherwise be taken into the \xBE escape. U+007F stays, as XML 1.0 allows it.
    const Case cases[] = {
        {"", "", false},
        {"plain text", "plain text", false},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f", false},
        {"&amp;", "&amp;amp;", false},  // nothing is taken for an existing reference
        {"a\rb", "a&#13;b", false},
        {"a\tb\nc", "a\tb\nc", false},  // element text keeps tab and line feed
        {"x\x01y\x1Fz", "xyz", true},
        {std::string_view("a\0b", 3), "ab", true},
        {"\x7F", "\x7F", false},
        {"ä € 😀 \uFFFD", "ä € 😀 \uFFFD", false},
        {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF", "ab", true},  // U+FFFE, U+FFFF
        {"a\xC3", "a", true},                            // truncated sequence
        {"\xED\xA0\x80x", "x", true},                    // an encoded surrogate is not UTF-8
        {"\xFF\xFEok", "ok", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(belvarn::text::quoted(c.text));
        bool left_out = false;
        EXPECT_EQ(escaped(c.text, &left_out), c.want);
        EXPECT_EQ(left_out, c.left_out);
    }
}

TEST(Xml, RendersTheWholeDocumentInSchemaOrder) {
    Xml x("Doc", {{"xmlns", "urn:test"}, {"xmlns:p", "urn:p"}}, test_rules);
    // Added in the order C, B, A to show that finish does the sorting. The prefixed p:C still
    // takes the place of C, so the sequence is matched by local name.
    x.leaf("p:C", "third");
    x.group("B", [](Xml& b) {
        b.leaf("Empty", "");
        // A pushed node with neither text nor children is written as <Tag/>, while a leaf with
        // empty text keeps a start and an end tag. B has no sequence of its own in test_rules, so
        // Empty and Tag stay as added.
        b.push(XNode{.name = "Tag"});
    });
    x.leaf("A", {{"k", "v"}, {"z", "1"}}, "first");
    const Written w = std::move(x).finish();
    EXPECT_EQ(w.text, std::string(declaration) +
                          "<Doc xmlns=\"urn:test\" xmlns:p=\"urn:p\">\n"
                          "  <A k=\"v\" z=\"1\">first</A>\n"
                          "  <B>\n"
                          "    <Empty></Empty>\n"
                          "    <Tag/>\n"
                          "  </B>\n"
                          "  <p:C>third</p:C>\n"
                          "</Doc>\n");
    EXPECT_TRUE(w.entries.empty());
}

TEST(Xml, SortsCiiChildrenIntoTheD16BSequence) {
    Xml x("rsm:CrossIndustryInvoice", {}, cii::write::RULES);
    // Both levels are written back to front: the transaction before the document header, and
    // inside it the agreement before the line item. The expected text has them reversed, so
    // sorting must reach nested groups and not just the root's children.
    x.group("rsm:SupplyChainTradeTransaction", [](Xml& t) {
        t.group("ram:ApplicableHeaderTradeAgreement", [](Xml& a) {
            a.group("ram:SellerTradeParty", [](Xml& s) { s.leaf("ram:Name", "Seller"); });
            a.leaf("ram:BuyerReference", "04011000-12345-03");
        });
        t.group("ram:IncludedSupplyChainTradeLineItem", [](Xml& l) {
            l.group("ram:AssociatedDocumentLineDocument", [](Xml& d) { d.leaf("ram:LineID", "1"); });
        });
    });
    x.group("rsm:ExchangedDocument", [](Xml& d) {
        d.leaf("ram:IncludedNote", "second note");  // repeated names keep the writer's order
        d.leaf("ram:TypeCode", "380");
        d.leaf("ram:IncludedNote", "third note");
        d.leaf("ram:ID", "INV-1");
    });
    const Written w = std::move(x).finish();
    EXPECT_EQ(w.text, std::string(declaration) +
                          "<rsm:CrossIndustryInvoice>\n"
                          "  <rsm:ExchangedDocument>\n"
                          "    <ram:ID>INV-1</ram:ID>\n"
                          "    <ram:TypeCode>380</ram:TypeCode>\n"
                          "    <ram:IncludedNote>second note</ram:IncludedNote>\n"
                          "    <ram:IncludedNote>third note</ram:IncludedNote>\n"
                          "  </rsm:ExchangedDocument>\n"
                          "  <rsm:SupplyChainTradeTransaction>\n"
                          "    <ram:IncludedSupplyChainTradeLineItem>\n"
                          "      <ram:AssociatedDocumentLineDocument>\n"
                          "        <ram:LineID>1</ram:LineID>\n"
                          "      </ram:AssociatedDocumentLineDocument>\n"
                          "    </ram:IncludedSupplyChainTradeLineItem>\n"
                          "    <ram:ApplicableHeaderTradeAgreement>\n"
                          "      <ram:BuyerReference>04011000-12345-03</ram:BuyerReference>\n"
                          "      <ram:SellerTradeParty>\n"
                          "        <ram:Name>Seller</ram:Name>\n"
                          "      </ram:SellerTradeParty>\n"
                          "    </ram:ApplicableHeaderTradeAgreement>\n"
                          "  </rsm:SupplyChainTradeTransaction>\n"
                          "</rsm:CrossIndustryInvoice>\n");
    EXPECT_TRUE(w.entries.empty());
}

TEST(Xml, DropsChildrenTheSequenceHasNoPlaceFor) {
    Xml x("rsm:CrossIndustryInvoice", {}, cii::write::RULES);
    x.group("rsm:SupplyChainTradeTransaction", [](Xml& t) {
        // Foo is dropped together with what it holds: Bar gets no entry of its own, which is why
        // three entries are expected below and not four.
        t.term("BT-99", [](Xml& tt) { tt.group("ram:Foo", [](Xml& f) { f.leaf("ram:Bar", "x"); }); });
        t.leaf("ram:Other", "y");
    });
    x.group("ram:Unknown", [](Xml& u) { u.leaf("ram:Z", "1"); });  // no place in the root's sequence
    const Written w = std::move(x).finish();
    // The transaction loses both children yet stays, with its tags on two lines. Whether a group
    // is empty is settled when it is attached, and at that point it still had children; dropping
    // happens later, in finish.
    EXPECT_EQ(w.text, std::string(declaration) +
                          "<rsm:CrossIndustryInvoice>\n"
                          "  <rsm:SupplyChainTradeTransaction>\n"
                          "  </rsm:SupplyChainTradeTransaction>\n"
                          "</rsm:CrossIndustryInvoice>\n");
    // An assertion and not an expectation, because the loop below indexes the entries and must not
    // run past a shorter list.
    ASSERT_EQ(w.entries.size(), 3u);
    // the root's children are ordered first; the path is the parent's local name and the child as written
    struct Want { std::string_view path; std::optional<std::string> term; };
    const Want want[] = {
        {"CrossIndustryInvoice/ram:Unknown", std::nullopt},
        {"SupplyChainTradeTransaction/ram:Foo", "BT-99"},
        {"SupplyChainTradeTransaction/ram:Other", std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].path);
        EXPECT_EQ(w.entries[i].kind, Kind::dropped);
        EXPECT_EQ(w.entries[i].path, want[i].path);
        EXPECT_EQ(w.entries[i].message, no_place);
        EXPECT_EQ(w.entries[i].term, want[i].term);
        // What drops these is the element sequence and not a numbered prohibition, so there is no
        // rule identifier to report.
        EXPECT_FALSE(w.entries[i].rule.has_value());
    }

    // a parent the table does not know keeps its children in the writer's order, and drops none
    Xml u("ram:Unknown", {}, cii::write::RULES);
    u.leaf("ram:Z", "1");
    u.leaf("ram:A", "2");
    const Written kept = std::move(u).finish();
    EXPECT_EQ(kept.text, std::string(declaration) + "<ram:Unknown>\n  <ram:Z>1</ram:Z>\n  <ram:A>2</ram:A>\n</ram:Unknown>\n");
    EXPECT_TRUE(kept.entries.empty());
}

// Rendering learns each path once; every occurrence still gets its entry, and a name
// written from a temporary text is the same name.
TEST(Xml, ReportsEveryRepeatOfAPathItLearntOnce) {
    Xml x("Doc", {}, test_rules);
    for (int i = 0; i < 3; ++i) {
        // The name's storage is gone once the call returns, and the next round may get the same
        // address for another text. What the writer remembers about a name therefore has to go by
        // its characters, not by its pointer.
        x.group(std::string("B"), [](Xml& b) {
            b.leaf(std::string("Fenced"), "gone");
            b.leaf("Kept", "here");
        });
        x.leaf("D", "no place");
    }
    const Written w = std::move(x).finish();
    EXPECT_EQ(w.text, std::string(declaration) +
                          "<Doc>\n"
                          "  <B>\n    <Kept>here</Kept>\n  </B>\n"
                          "  <B>\n    <Kept>here</Kept>\n  </B>\n"
                          "  <B>\n    <Kept>here</Kept>\n  </B>\n"
                          "</Doc>\n");
    std::vector<std::string> got;
    for (const auto& e : w.entries) got.push_back(std::string(word(e.kind)) + " " + e.path);
    // The three D entries come first although B and D were added alternately: Doc's children are
    // checked against the sequence before the writer goes down into the B elements, where Fenced
    // is found.
    EXPECT_EQ(got, (std::vector<std::string>{"dropped Doc/D", "dropped Doc/D", "dropped Doc/D", "prohibited Doc/B/Fenced",
                                             "prohibited Doc/B/Fenced", "prohibited Doc/B/Fenced"}));
}

TEST(Xml, LeavesOutProhibitedPathsUnlessWaived) {
    // Builds the same invoice with different waivers, so a difference between two results can come
    // only from the waiver list.
    const auto build = [](std::vector<std::string_view> waived) {
        Xml x("Invoice", {{"xmlns", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"}}, test_rules);
        x.waived = std::move(waived);
        x.term("BG-X-45", [](Xml& t) {
            t.group("cac:PrepaidPayment", [](Xml& p) {
                p.leaf("cbc:ID", "P1");
                p.group("cac:Deep", [](Xml& d) { d.leaf("cbc:Amount", "10.00"); });
            });
        });
        x.leaf("cbc:ID", "INV-1");
        return std::move(x).finish();
    };
    const Written fenced = build({});
    EXPECT_EQ(fenced.text, std::string(declaration) +
                               "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">\n"
                               "  <cbc:ID>INV-1</cbc:ID>\n"
                               "</Invoice>\n");
    ASSERT_EQ(fenced.entries.size(), 1u);  // one entry for the element and all below it
    const auto& e = fenced.entries[0];
    EXPECT_EQ(e.kind, Kind::prohibited);
    EXPECT_EQ(e.path, "Invoice/cac:PrepaidPayment");
    EXPECT_EQ(e.message, fenced_out);
    EXPECT_EQ(e.rule, "UBL-CR-470");
    // The term call tagged cac:PrepaidPayment itself, the element that was fenced out, so its
    // entry carries the term.
    EXPECT_EQ(e.term, "BG-X-45");

    // The identifier that matters stands second, after one that matches no row, so the writer has
    // to look through the whole list and put up with an unknown entry.
    const Written waived = build({"UBL-CR-999", "UBL-CR-470"});
    EXPECT_NE(waived.text.find("<cac:PrepaidPayment>\n    <cbc:ID>P1</cbc:ID>\n"), std::string::npos);
    EXPECT_NE(waived.text.find("<cbc:Amount>10.00</cbc:Amount>"), std::string::npos);
    EXPECT_TRUE(waived.entries.empty());

    // a waiver is an exact identifier
    EXPECT_EQ(build({"UBL-CR-47", "ubl-cr-470", "UBL-CR-470 "}).entries.size(), 1u);
}

TEST(Xml, FencesCiiPathsOutAnywhereAndKeepsTheEmptyParent) {
    Xml x("rsm:CrossIndustryInvoice", {}, cii::write::RULES);
    x.group("rsm:SupplyChainTradeTransaction", [](Xml& t) {
        t.group("ram:ApplicableHeaderTradeSettlement", [](Xml& s) {
            s.term("BG-14", [](Xml& p) {
                p.group("ram:BillingSpecifiedPeriod", [](Xml& b) {
                    b.group("ram:StartDateTime", [](Xml& d) { d.leaf("udt:DateTime", "2024-01-01T00:00:00"); });
                });
            });
        });
        t.group("ram:ApplicableHeaderTradeAgreement", [](Xml& a) {
            a.group("ram:SellerTradeParty", [](Xml& s) {
                s.group("ram:PostalTradeAddress", [](Xml& p) {
                    // The two lines share a parent and a term and differ only in name, so the
                    // entry for StreetName shows that the path alone decides what is fenced out.
                    p.term("BT-35", [](Xml& l) { l.leaf("ram:LineOne", "Main Street 1"); });
                    p.term("BT-35", [](Xml& l) { l.leaf("ram:StreetName", "Main Street"); });
                });
            });
        });
    });
    const Written w = std::move(x).finish();
    EXPECT_NE(w.text.find("<ram:LineOne>Main Street 1</ram:LineOne>"), std::string::npos);
    EXPECT_EQ(w.text.find("StreetName"), std::string::npos);
    // every child fenced out: the start and end tag stand on two lines
    EXPECT_NE(w.text.find("        <ram:StartDateTime>\n        </ram:StartDateTime>\n"), std::string::npos);
    ASSERT_EQ(w.entries.size(), 2u);
    // Entries for prohibited paths spell out the way from the document element with prefixes,
    // whereas those for a missing place give only the parent's local name and the child.
    const std::string_view transaction = "rsm:CrossIndustryInvoice/rsm:SupplyChainTradeTransaction";
    // The address comes first although the settlement was added first, because entries follow the
    // sorted output, where the agreement precedes the settlement.
    EXPECT_EQ(w.entries[0].path, std::string(transaction) +
                                     "/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty/"
                                     "ram:PostalTradeAddress/ram:StreetName");
    EXPECT_EQ(w.entries[0].rule, "CII-DT-088");
    EXPECT_EQ(w.entries[0].term, "BT-35");
    EXPECT_EQ(w.entries[1].path, std::string(transaction) +
                                     "/ram:ApplicableHeaderTradeSettlement/ram:BillingSpecifiedPeriod/"
                                     "ram:StartDateTime/udt:DateTime");
    EXPECT_EQ(w.entries[1].rule, "CII-DT-068");
    EXPECT_FALSE(w.entries[1].term.has_value());  // the term tags only the period itself
    for (const auto& e : w.entries) EXPECT_EQ(e.kind, Kind::prohibited);
}

TEST(Xml, LeavesOutProhibitedAttributes) {
    Xml x("Doc", {}, test_rules);
    x.term("BT-29", [](Xml& t) { t.leaf("A", {{"schemeID", "0088"}, {"schemeName", "GLN"}}, "4000001000005"); });
    const Written w = std::move(x).finish();
    EXPECT_NE(w.text.find("  <A schemeID=\"0088\">4000001000005</A>\n"), std::string::npos);
    ASSERT_EQ(w.entries.size(), 1u);
    EXPECT_EQ(w.entries[0].kind, Kind::prohibited);
    EXPECT_EQ(w.entries[0].path, "Doc/A/@schemeName");
    EXPECT_EQ(w.entries[0].message, fenced_out);
    EXPECT_EQ(w.entries[0].rule, "UBL-DT-08");
    // A prohibited attribute is reported without a term even though its element was added under
    // BT-29. An attribute that loses characters does get the term of its element, as "Doc/A/@bad"
    // shows in a later test.
    EXPECT_FALSE(w.entries[0].term.has_value());
}

TEST(Xml, WritesLineFeedsAsReferencesInAttributesOnly) {
    Xml x("Doc", {}, test_rules);
    // The same three white-space characters go into both places. A parser turns a raw tab or line
    // feed in an attribute value into a space, so there they must be references. In element text
    // both survive as they are, and only the carriage return needs one.
    x.leaf("A", {{"note", "one\ttwo\nthree\r<&>\"'"}}, "one\ttwo\nthree\r");
    const Written w = std::move(x).finish();
    EXPECT_NE(w.text.find("  <A note=\"one&#9;two&#10;three&#13;&lt;&amp;&gt;&quot;&apos;\">one\ttwo\nthree&#13;</A>\n"),
              std::string::npos)
        << w.text;
    EXPECT_TRUE(w.entries.empty());
}

TEST(Xml, ReportsCharactersLeftOutOncePerValue) {
    Xml x("Doc", {}, test_rules);
    x.term("BT-22", [](Xml& t) {
        // The attribute loses two characters and the text three, but each value gives a single
        // entry. The literal is split before "b" because b would otherwise be read as part of the
        // hexadecimal escape.
        t.leaf("A", {{"ok", "fine"}, {"bad", "a\x01" "b\x02"}}, "x\x01y\x01z\x02");
    });
    // Nothing is left of this value, and the element is still written, with both tags, like a leaf
    // given an empty text.
    x.leaf("B", "\x03");
    const Written w = std::move(x).finish();
    EXPECT_NE(w.text.find("  <A ok=\"fine\" bad=\"ab\">xyz</A>\n"), std::string::npos);
    EXPECT_NE(w.text.find("  <B></B>\n"), std::string::npos);
    struct Want { std::string_view path; std::optional<std::string> term; };
    // For one element the attribute's entry precedes the one for its text, and both carry the
    // element's term.
    const Want want[] = {{"Doc/A/@bad", "BT-22"}, {"Doc/A", "BT-22"}, {"Doc/B", std::nullopt}};
    ASSERT_EQ(w.entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].path);
        EXPECT_EQ(w.entries[i].kind, Kind::dropped);
        EXPECT_EQ(w.entries[i].path, want[i].path);
        EXPECT_EQ(w.entries[i].message, not_representable);
        EXPECT_EQ(w.entries[i].term, want[i].term);
    }
}

TEST(Xml, AttachesGroupsByTheirKind) {
    Xml x("Doc", {}, test_rules);
    // Starts as true so that the false expected below can come only from the call.
    bool emitted = true;
    x.group("A", [](Xml&) {});
    x.group_required("B", [](Xml&) {});
    // Inner attaches nothing, and Gone stays empty because AlsoGone does, so this C ends up
    // without children and is dropped too. The one C in the output is the later one.
    x.group("C", [&](Xml& c) {
        emitted = c.group_emitted("Inner", [](Xml&) {});
        c.group("Gone", [](Xml& g) { g.group("AlsoGone", [](Xml&) {}); });  // empty all the way down
    });
    EXPECT_FALSE(emitted);
    // A leaf with empty text counts as content: it keeps its parent, and the call reports that the
    // group was attached.
    EXPECT_TRUE(x.group_emitted("C", [](Xml& c) { c.leaf("Inner", ""); }));
    const Written w = std::move(x).finish();
    EXPECT_EQ(w.text, std::string(declaration) +
                          "<Doc>\n"
                          "  <B/>\n"
                          "  <C>\n"
                          "    <Inner></Inner>\n"
                          "  </C>\n"
                          "</Doc>\n");
}

TEST(Xml, TagsOnlyTheChildrenAddedDuringTheTermCall) {
    // every element drops a character, so its term shows in an entry
    Xml x("Doc", {}, test_rules);
    x.leaf("A", "\x01");
    // The tag is put on the direct children that were added while the call ran, here B and C.
    // Inner belongs to B and stays untagged, which its entry shows. C is first tagged BT-2 by the
    // nested call and then BT-1 when the outer one ends.
    x.term("BT-1", [](Xml& t) {
        t.group("B", [](Xml& b) { b.leaf("Inner", "\x01"); });
        t.term("BT-2", [](Xml& u) { u.leaf("C", "\x01"); });  // the outer term overwrites
    });
    x.leaf("C", "\x01");
    const Written w = std::move(x).finish();
    struct Want { std::string_view path; std::optional<std::string> term; };
    const Want want[] = {
        {"Doc/A", std::nullopt}, {"Doc/B/Inner", std::nullopt}, {"Doc/C", "BT-1"}, {"Doc/C", std::nullopt},
    };
    ASSERT_EQ(w.entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        // Traced by index because "Doc/C" occurs twice and a path would not tell which case
        // failed.
        SCOPED_TRACE(i);
        EXPECT_EQ(w.entries[i].path, want[i].path);
        EXPECT_EQ(w.entries[i].term, want[i].term);
    }
}

TEST(Xml, KeepsTheWritersEntriesFirst) {
    Xml x("Doc", {}, test_rules);
    // A caller may put its own remarks into the builder before finishing. finish adds its entries
    // behind them, so the remark stays first even though the leaf was added after it.
    x.entries.push_back(report::Entry::make(Kind::derived, "Doc/A", "written empty"));
    x.leaf("A", "\x01");
    const Written w = std::move(x).finish();
    ASSERT_EQ(w.entries.size(), 2u);
    EXPECT_EQ(w.entries[0].kind, Kind::derived);
    EXPECT_EQ(w.entries[1].kind, Kind::dropped);
}

// What XML 1.0 can carry of a text, worked out apart from escape.
std::string representable(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto d = belvarn::text::decode(text, pos);
        const char32_t c = d.scalar;
        // The range from 0x20 up would let surrogates through, so the test also needs d.valid,
        // which is false for an encoded surrogate.
        const bool allowed = c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
        if (d.valid && allowed) out.append(text.substr(pos, d.length));
        // Advances past an invalid sequence as well, so the bytes after it are still looked at and
        // kept.
        pos += d.length;
    }
    return out;
}

TEST(Xml, WritesWellFormedXmlThatReadsBackAsGiven) {
    // The length 23 is counted by hand because of the NUL: 4 bytes for "nul" and the NUL, 5 for "
    // and ", 5 control characters and 9 for " controls". A change to the text has to change it
    // too.
    const std::string_view texts[] = {
        "",
        "plain",
        "<tag attr=\"v\">&amp; ]]> '",
        "tab\there, line\nfeed, return\rcarriage, both\r\n",
        "  leading and trailing blanks  ",
        "ä € 😀 \u00A0 \u2028",
        std::string_view("nul\0 and \x01\x08\x0B\x0C\x1F controls", 23),
        "\xEF\xBF\xBE\xEF\xBF\xBF non-characters, \xC3 truncated, \xED\xA0\x80 surrogate",
    };
    for (const auto text : texts) {
        SCOPED_TRACE(belvarn::text::quoted(text));
        Xml x("Doc", {{"xmlns:p", "urn:p"}}, test_rules);
        x.leaf("p:A", {{"value", text}}, text);
        const Written w = std::move(x).finish();
        // The tree holds views into w.text, so w has to outlive parsed and the nodes taken from
        // it.
        const auto parsed = parse(w.text);
        ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error()) << "\n" << w.text;
        const auto a = kid(document_element(*parsed), "A");
        ASSERT_TRUE(a);
        const std::string want = representable(text);
        EXPECT_EQ(attribute(a, "value"), want);
        // raw_text and not text, which would trim the blanks at both ends. It is absent when the
        // element has no text, hence the fallback to an empty string.
        EXPECT_EQ(raw_text(a).value_or(""), want);
        // The text is written twice, as an attribute and as content, so a loss is reported twice;
        // a text that passes unchanged leaves no entry.
        EXPECT_EQ(w.entries.size(), want == text ? 0u : 2u);
    }
}

}  // namespace
}  // namespace belvarn_formats::xml
