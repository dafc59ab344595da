#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn::text {
namespace {

TEST(Quoted, EscapesControlsAndUnprintablesOnly) {
    struct Case {
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"t\tr\rn\n", R"("t\tr\rn\n")"},
        {std::string("nul\0x", 5), R"("nul\0x")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"it's", R"("it's")"},                             // the single quote stays
        {"Grüße €", "\"Grüße €\""},                        // printable non-ASCII stays
        {"\u2028\u2029", R"("\u{2028}\u{2029}")"},         // line and paragraph separators
        {"a\u200Bb\uFEFF", R"("a\u{200b}b\u{feff}")"},     // format characters
        {"x\u00A0y\u3000", R"("x\u{a0}y\u{3000}")"},       // spaces other than U+0020
        {"\xEE\x80\x80", R"("\u{e000}")"},                 // private use
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},      // an emoji prints
        {"\xCD\xB8", R"("\u{378}")"},                      // unassigned
        {"bad\xFF", "\"bad\uFFFD\""},                      // invalid UTF-8 shows as U+FFFD
        {"\xC0\xAF", "\"\uFFFD\uFFFD\""},                  // overlong form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(text::quoted(c.in), c.want);
    }
}

TEST(Escaped, EscapesWhatBreaksALineAndLeavesQuotes) {
    EXPECT_EQ(text::escaped("Acme \"Nord\" a\\b"), "Acme \"Nord\" a\\b");
    EXPECT_EQ(text::escaped("A\nmost severe: fatal\r\t\u2028\x01"), R"(A\nmost severe: fatal\r\t\u{2028}\u{1})");
    EXPECT_EQ(text::escaped(""), "");
}

TEST(XmlEscaped, EntitiesReferencesAndWhatIsLeftOut) {
    const XmlEscaping element{.carriage_return_as_reference = true};
    const XmlEscaping attribute{.carriage_return_as_reference = true, .tab_and_line_feed_as_references = true};
    const XmlEscaping replacing{.invalid_as_replacement = true};
    struct Case {
        std::string_view text;
        XmlEscaping how;
        std::string_view want;
        bool left_out;
    };
    const Case cases[] = {
        {R"(a<b>&"c'd)", {}, "a&lt;b&gt;&amp;&quot;c&apos;d", false},
        {"a\tb\nc\rd", {}, "a\tb\nc\rd", false},
        {"a\tb\nc\rd", element, "a\tb\nc&#13;d", false},
        {"a\tb\nc\rd", attribute, "a&#9;b&#10;c&#13;d", false},
        {"a\x01" "b\x7f", {}, "ab\x7f", true},             // controls but tab, LF and CR go; DEL stays
        {"\xef\xbf\xbe\xef\xbf\xbf\xc3\xa4", {}, "\xc3\xa4", true},  // U+FFFE, U+FFFF go; ä stays
        {"a\xff" "b", {}, "ab", true},                       // not UTF-8
        {"a\xff" "b", replacing, "a\xef\xbf\xbd" "b", false},  // ... or U+FFFD
        {"a\x01\xff" "b", replacing, "a\xef\xbf\xbd" "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(escaped(c.text));
        std::string out = "<";
        EXPECT_EQ(append_xml_escaped(out, c.text, c.how), c.left_out);
        EXPECT_EQ(out, "<" + std::string(c.want));
    }
}

TEST(ListForm, QuotesAndJoins) {
    const std::vector<std::string> items{"a", "b\"c"};
    EXPECT_EQ(list_form(items), R"(["a", "b\"c"])");
    EXPECT_EQ(list_form(std::vector<std::string>{}), "[]");
}

TEST(WhiteSpace, IsTheUnicodeProperty) {
    for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                       U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
        EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'\0', U'\u200B', U'\uFEFF', U'\u180E', U'\x1C'})
        EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim(" \t12.5\u00A0\u3000"), "12.5");
    EXPECT_EQ(trim("\u200Bx"), "\u200Bx");  // zero width space is not white space
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim_start("  a "), "a ");
    EXPECT_EQ(trim_end("  a "), "  a");
    EXPECT_EQ(trim(" \xFF "), "\xFF");  // invalid bytes are not white space
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \u2003\n"));
    EXPECT_FALSE(is_blank(" x "));
}

// Trimming reads from the end; it must cut exactly where decoding from the start
// finds the last scalar that is not white space.
TEST(Trim, EndAgreesWithDecodingFromTheStart) {
    const auto forward = [](std::string_view s) {
        std::size_t end = 0;
        for (std::size_t pos = 0; pos < s.size();) {
            const Decoded d = decode(s, pos);
            pos += d.length;
            if (!d.valid || !is_white_space(d.scalar)) end = pos;
        }
        return s.substr(0, end);
    };
    const std::string_view cases[] = {
        "a \u00A0\u2028\u3000\u1680\u0085", "\xE2\xC2\xA0",  // a stray lead byte, then U+00A0
        "\xE2\x80 ",        "\x80\xA0",  // continuation bytes alone
        "x\xC2",             "x\xE2\x80\xA8\xE2\x80",  // truncated at the end
        "\xC2\xA0\xC2\xA0", "\xC0\xA0 ",  // an overlong space is not one
        "\u200B ",           "\xED\xA0\x80\u2000",  // a surrogate, then U+2000
        "",                  " \t\n\v\f\r",
    };
    for (const std::string_view c : cases) {
        SCOPED_TRACE(quoted(c));
        EXPECT_EQ(trim_end(c), forward(c));
    }
}

TEST(Words, SplitAtRunsOfUnicodeWhiteSpace) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> want;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"one", {"one"}},
        {"  a  b\n\nc ", {"a", "b", "c"}},
        {"a\u00A0b\u3000c", {"a", "b", "c"}},  // no-break and ideographic spaces split too
        {"a\u200Bb", {"a\u200Bb"}},            // zero width space is no white space
        {"\xFF \xFE", {"\xFF", "\xFE"}},      // invalid bytes belong to words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(words(c.text), c.want);
    }
}

TEST(CaseMapping, IsFullUnicode) {
    EXPECT_EQ(to_upper("straße"), "STRASSE");
    EXPECT_EQ(to_lower("ÄÖÜ"), "äöü");
    EXPECT_EQ(to_upper("abc"), "ABC");
    EXPECT_EQ(ascii_lower("ÄbC"), "Äbc");
    EXPECT_TRUE(ascii_iequals("Huf", "hUF"));
    EXPECT_FALSE(ascii_iequals("huf", "hu"));
}

TEST(Utf8, CountsAndValidatesScalars) {
    EXPECT_EQ(scalar_count("añ€\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(scalar_count("a\xFF"), 2u);
    EXPECT_TRUE(is_valid_utf8("Grüße"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xE2\x82"));      // truncated
    // the eight-byte ASCII steps must not skip a fault on either side of a step
    EXPECT_TRUE(is_valid_utf8("abcdefghijklmnop\u00E4qrstuvw"));
    EXPECT_FALSE(is_valid_utf8("abcdefgh\xFFijklmnop"));
    EXPECT_FALSE(is_valid_utf8("abcdefg\xE2\x82"));
    EXPECT_FALSE(is_valid_utf8("abcdefghijklmno\xC0\xAF"));
    // the 32-byte steps: ending exactly at the end, and a fault in each of their words
    const std::string ascii(64, 'a');
    for (const std::size_t n : {32, 64, 40, 33}) EXPECT_TRUE(is_valid_utf8(std::string_view(ascii).substr(0, n))) << n;
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string bad = ascii;
        bad[at] = '\xFF';
        EXPECT_FALSE(is_valid_utf8(bad)) << at;
        std::string good = ascii;
        good.replace(at, 1, "\u00E4");
        EXPECT_TRUE(is_valid_utf8(good)) << at;
    }
    EXPECT_EQ(display_lossy("a\xFFz"), "a\uFFFDz");
}

}  // namespace
}  // namespace belvarn::text
