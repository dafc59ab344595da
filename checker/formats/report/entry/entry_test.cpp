/*
 * Pins down what can be relied on for a single entry: the number, word and level of each kind, the
 * construction and chaining of entries, the exact text line and the interchange form. Expected
 * values are written out as literals instead of being computed from the code under test, so a
 * changed word, level or separator fails here. Each test builds its own entries and shares no
 * state with the others.
 */
#include "formats/report/entry/entry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::report {
namespace {

using belvarn::validation::Severity;

TEST(Kind, WordLevelAndValueOfEach) {
    struct Case {
        Kind kind;
        std::uint8_t value;
        std::string_view word;
        Severity level;
    };
    // A new kind needs a row here too, because the loop only visits the rows listed.
    const Case cases[] = {
        {Kind::unmapped, 0, "unmapped", Severity::information},  {Kind::malformed, 1, "malformed", Severity::fatal},
        {Kind::missing, 2, "missing", Severity::fatal},          {Kind::duplicate, 3, "duplicate", Severity::fatal},
        {Kind::repeated, 4, "repeated", Severity::warning},      {Kind::schema, 5, "schema", Severity::fatal},
        {Kind::unreadable, 6, "unreadable", Severity::fatal},    {Kind::container, 7, "container", Severity::warning},
        {Kind::ambiguous, 8, "ambiguous", Severity::fatal},      {Kind::dropped, 9, "dropped", Severity::warning},
        {Kind::prohibited, 10, "prohibited", Severity::warning}, {Kind::derived, 11, "derived", Severity::information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(static_cast<std::uint8_t>(c.kind), c.value);
        EXPECT_EQ(word(c.kind), c.word);
        EXPECT_EQ(level(c.kind), c.level);
        EXPECT_EQ(level(Entry::make(c.kind, "p", "m")), c.level);
    }
    // The word has 7 letters, so right alignment in a width of 9 puts two fill characters in
    // front.
    EXPECT_EQ(to_string(Kind::missing, {.width = 9, .fill = U'*', .align = belvarn::fmt::Align::right}),
              "**missing");
}

TEST(Entry, BuildsFromBorrowedOrOwnedTextsAndChains) {
    const std::string owned_path = "CrossIndustryInvoice/ExchangedDocument/ID";
    const std::string_view borrowed_message = "the invoice number is missing";
    const Entry a = Entry::make(Kind::missing, std::string_view(owned_path), borrowed_message);
    const Entry b = Entry::make(Kind::missing, std::string(owned_path), std::string(borrowed_message));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.term || a.value || a.rule || a.hint);

    Entry c = Entry::make(Kind::malformed, owned_path, "m").with_term("BT-1").with_rule("R-1").with_term("BT-2");
    EXPECT_EQ(c.term, "BT-2");  // a later call replaces
    EXPECT_EQ(c.rule, "R-1");
    // c is an lvalue, so these calls pick the & overloads and change c in place; the chain on the
    // temporary above used the && ones, which return by value.
    c.with_hint("h").with_value("v");
    EXPECT_EQ(c.hint, "h");
    EXPECT_EQ(c.value, "v");
}

TEST(Entry, TextForm) {
    struct Case {
        Entry entry;
        std::string_view want;
    };
    // The kind is padded to 12 and followed by a space, so repeated (8 letters) gets 5 spaces
    // before the path. Quotes are escaped inside the value but not in the message, and a present
    // but empty value prints as a pair of quotes.
    const Case cases[] = {
        {Entry::make(Kind::missing, "Invoice/ID", "no number"), "missing      Invoice/ID — no number"},
        {Entry::make(Kind::repeated, "A/B", "said \"twice\"")
             .with_term("BG-25[0]/BT-129")
             .with_value("a \"b\" \\ c\n")
             .with_rule("CII-SR-030")
             .with_hint("write it once"),
         "repeated     A/B (BG-25[0]/BT-129) = \"a \\\"b\\\" \\\\ c\\n\" — said \"twice\" [CII-SR-030] "
         "[hint: write it once]"},
        {Entry::make(Kind::prohibited, "x", "m").with_value(""), "prohibited   x = \"\" — m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(to_string(c.entry), c.want);
    }
}

TEST(Entry, ToInterchange) {
    const auto d = to_interchange(
        Entry::make(Kind::repeated, "A/B", "m").with_term("BT-1").with_value("v").with_rule("R").with_hint("h"));
    EXPECT_EQ(d.kind, "repeated");
    EXPECT_EQ(d.level, "warning");
    EXPECT_EQ(d.path, "A/B");
    EXPECT_EQ(d.message, "m");
    EXPECT_EQ(d.term, "BT-1");
    EXPECT_EQ(d.value, "v");
    EXPECT_EQ(d.rule, "R");
    EXPECT_EQ(d.hint, "h");
    // Only kind, path and message are set here: the optional texts must arrive as absent, not as
    // empty strings.
    const auto bare = to_interchange(Entry::make(Kind::derived, "p", "m"));
    EXPECT_EQ(bare.level, "information");
    EXPECT_FALSE(bare.term || bare.value || bare.rule || bare.hint);
}

}  // namespace
}  // namespace belvarn_formats::report
