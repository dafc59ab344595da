/*
 * Feeds short PDF fragments to parse_object and compares the object, or the error's text and
 * offset, with the row of a table. The small helpers build the expected objects, so that a row
 * reads like the value it stands for. Two further tests leave the parser aside: one edits a
 * Dictionary through set and remove, the other turns bytes into UTF-8 with decode_pdf_doc. No
 * state passes from one test to another.
 */
#include "formats/pdf/pdf.hpp"

#include <gtest/gtest.h>

#include <string>

namespace belvarn_formats::pdf {
namespace {

Object str(std::string s, bool hex = false) { return Object{String{std::move(s), hex}}; }
Object name(std::string s) { return Object{Name{std::move(s)}}; }
Object ref(std::uint32_t n, std::uint16_t g) { return Object{Reference{{n, g}}}; }
Object arr(std::vector<Object> items) { return Object{Array{std::move(items)}}; }
Object dict(std::vector<Entry> entries) { return Object{Dictionary{std::move(entries)}}; }

TEST(PdfSyntax, ReadsEachKindOfObject) {
    struct Case {
        std::string text;
        Object want;
    };
    // C++ doubles the backslashes; the parser sees one. In the second row \101 is A, \53 ends at
    // the next backslash and is +, and \053 is full after three digits, so the 7 stays a
    // character. \777 is 0x1FF and keeps FF; <4E6F7> is read as 4E 6F 70. In [1 2 R 3 4] only the
    // R makes the first two integers a reference.
    const Case cases[] = {
        {"(a(b)c)", str("a(b)c")},
        {"(\\101\\53\\0537)", str("A++7")},  // octal escapes of one to three digits
        {"(\\7x)", str("\ax")},
        {"(\\777)", str("\xFF")},            // the high bit beyond a byte is dropped
        {"(a\\\r\nb)", str("ab")},           // a backslash before the end of a line joins
        {"(a\r\nb\rc)", str("a\nb\nc")},     // ends of lines read as LF
        {"(\\q\\(\\))", str("q()")},         // an unknown escape is the character
        {"<4E6F7>", str("Nop", true)},       // an odd digit count ends in 0
        {"< 4e 6F >", str("No", true)},
        {"/A#20B", name("A B")},
        {"/A#2", name("A#2")},               // "#" without two hex digits stands for itself
        {"/", name("")},
        {"+.5", Object{0.5f}},
        {"-.002", Object{-0.002f}},
        {"4.", Object{4.0f}},
        {"-17", Object{std::int64_t{-17}}},
        {"+17", Object{std::int64_t{17}}},
        {"99999999999999999999", Object{std::int64_t{9223372036854775807}}},  // saturates
        {"true", Object{true}},
        {"null", Object{Null{}}},
        {"12 0 R", ref(12, 0)},
        {"[1 2 R 3 4]", arr({ref(1, 2), Object{std::int64_t{3}}, Object{std::int64_t{4}}})},
        {"<</A 1 /B 2 /A 3>>", dict({{"A", Object{std::int64_t{3}}}, {"B", Object{std::int64_t{2}}}})},  // the last duplicate counts
        {"<</A>>", dict({{"A", Object{Null{}}}})},
        {"<</K[/a<00>]/L<</M%c\n()>>>>",
         dict({{"K", arr({name("a"), str(std::string(1, '\0'), true)})}, {"L", dict({{"M", str("")}})}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParseError e;
        const auto got = parse_object(c.text, &e);
        // The next line dereferences got, so a failed parse has to leave the test here; the rows
        // after it do not run.
        ASSERT_TRUE(got.has_value()) << e.what << " at " << e.offset;
        EXPECT_TRUE(*got == c.want);
    }
}

TEST(PdfSyntax, NamesTheFaultAndWhere) {
    struct Case {
        std::string text;
        std::string what;
        std::size_t offset;
    };
    // Offsets count from 0 in the whole text: the G of [<4G>] is at 3. An unclosed string is
    // reported at its opening parenthesis, 0, but an unclosed array where the data ends, 4. The
    // message for 12abc quotes three characters only.
    const Case cases[] = {
        {"(abc", "a literal string is not closed", 0},
        {"[<4G>]", "a hexadecimal string holds G", 3},
        {"]", "unexpected ]", 0},
        {"<<1 2>>", "a dictionary key is not a name", 2},
        {"[1 2", "the data ends inside an object", 4},
        {"12abc", "unexpected 12a", 0},
        {"[foo]", "unexpected foo", 1},
        {"{", "unexpected {", 0},
        {"[1 -2 R]", "unexpected R", 6},  // no reference with a negative generation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParseError e;
        EXPECT_FALSE(parse_object(c.text, &e).has_value());
        EXPECT_EQ(e.what, c.what);
        EXPECT_EQ(e.offset, c.offset);
    }
}

TEST(PdfSyntax, NestingStopsAtTheDepthLimit) {
    const std::string ok = std::string(max_depth, '[') + std::string(max_depth, ']');
    EXPECT_TRUE(parse_object(ok).has_value());
    // Nothing is closed here, so the depth has to be noticed on the way in; a check made later
    // would report the end of the data instead.
    const std::string deep = std::string(100000, '[');
    ParseError e;
    EXPECT_FALSE(parse_object(deep, &e).has_value());
    EXPECT_EQ(e.what, "objects nest deeper than 256 levels");
    // The allowed brackets stand at offsets 0 to max_depth - 1, so the first one too many is at
    // max_depth itself.
    EXPECT_EQ(e.offset, max_depth);
}

TEST(PdfDictionary, KeepsInsertionOrder) {
    Dictionary d;
    set(d, "A", Object{std::int64_t{1}});
    set(d, "B", Object{std::int64_t{2}});
    set(d, "C", Object{std::int64_t{3}});
    set(d, "A", Object{true});  // in place
    set(d, "D", Object{Null{}});  // appended
    // Five calls leave four entries: the second set of A overwrites the first, while a Null value
    // still makes an entry of its own.
    ASSERT_EQ(d.entries.size(), 4u);
    EXPECT_EQ(d.entries[0].key, "A");
    EXPECT_TRUE(d.entries[0].value == Object{true});
    EXPECT_EQ(d.entries[3].key, "D");
    // A B C D becomes A D C, so insertion order holds only until something is removed.
    EXPECT_TRUE(remove(d, "B"));  // the last entry moves into the gap
    EXPECT_FALSE(remove(d, "B"));
    std::vector<std::string> keys;
    for (const Entry& e : d.entries) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "D", "C"}));
    // A is present but holds true, and name_of answers for names only.
    EXPECT_EQ(name_of(d, "A"), std::nullopt);
}

TEST(PdfDocEncoding, DecodesDefinedBytesOnly) {
    struct Case {
        std::string bytes;
        std::optional<std::string> want;
    };
    // One undefined byte voids the whole string: a, tab, b gives nullopt, not "ab". Empty input is
    // valid and gives an empty string. The row with a NUL passes its length, as the literal alone
    // would end at that byte.
    const Case cases[] = {
        {"factur-x.xml", "factur-x.xml"},
        {"\x18\x1F", "\xCB\x98\xCB\x9C"},            // breve, small tilde
        {"\x80\x84\x92\x9E", "\xE2\x80\xA2\xE2\x80\x94\xE2\x84\xA2\xC5\xBE"},
        {"\xA0", "\xE2\x82\xAC"},                    // the euro sign
        {"\xE9\xFF", "\xC3\xA9\xC3\xBF"},            // Latin-1 above 0xA0
        {"", ""},
        {"a\tb", std::nullopt},
        {std::string("a\0", 2), std::nullopt},
        {"\x7F", std::nullopt},
        {"\x9F", std::nullopt},
        {"\xAD", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decode_pdf_doc(c.bytes), c.want);
    }
}

}  // namespace
}  // namespace belvarn_formats::pdf
