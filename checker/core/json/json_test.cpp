/*
 * Checks the JSON writer, pull reader, number conversions, position lookup, value tree and error
 * wording through their public calls. Reader tests mostly go through trace(), which flattens the
 * events of a document into one line of text, so that a table row can pair a document with the
 * events or the error it must give. The two layout tests replay one call sequence,
 * write_fixture(), and compare the whole output byte for byte. Tests share no state: readers,
 * writers and output strings are local to each, while inside a test the order of next(), peek()
 * and skip_value() calls is often the very thing checked.
 */
#include "core/json/json.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace belvarn::json {
namespace {

// The events of a whole document in a short form: { } [ ] k:key s:string n:1 b:true null
std::expected<std::string, Error> trace(std::string_view document, Limits limits = {}) {
    Reader reader(document, limits);
    std::string out;
    for (;;) {
        auto e = reader.next();
        // The tokens gathered before a fault are dropped, so a refused document yields its error
        // alone and no partial trace.
        if (!e) return std::unexpected(e.error());
        // The blank goes before a token, and only once something has been written. Every token but
        // the end appends at least one character, so out is empty just for the first one. "[]"
        // therefore becomes "[ ]" with no blank at either edge.
        if (!out.empty() && e->token != Token::end) out.push_back(' ');
        switch (e->token) {
        case Token::begin_object: out += '{'; break;
        case Token::end_object: out += '}'; break;
        case Token::begin_array: out += '['; break;
        case Token::end_array: out += ']'; break;
        // The text is copied at once because the event only views it: the next key overwrites a
        // key's text, the next string a string's.
        case Token::key: out += "k:" + std::string(e->text); break;
        case Token::string: out += "s:" + std::string(e->text); break;
        case Token::number: out += "n:" + std::string(e->text); break;
        case Token::boolean: out += "b:" + std::string(e->text); break;
        case Token::null: out += "null"; break;
        // The one successful way out. The end token comes after a complete value followed by
        // nothing but blanks, so a trace also proves that the document has no trailing bytes.
        case Token::end: return out;
        }
    }
}

// Writes one complete document, which lets callers check complete() or compare the full text. It
// mixes scalars, empty containers both as members and as an element, and an array inside an object
// inside an array, so that indentation has to grow and shrink again.
void write_fixture(Writer& w) {
    w.begin_object();
    w.key("schema");
    w.string("belvarn-report/4");
    w.key("valid");
    w.boolean(true);
    w.key("profile");
    w.null();
    w.key("rulesChecked");
    w.unsigned_integer(211);
    w.key("suppressed");
    w.begin_array();
    w.end_array();
    w.key("identity");
    w.begin_object();
    w.end_object();
    w.key("layers");
    w.begin_array();
    w.begin_object();
    w.key("name");
    w.string("syntax");
    w.key("entries");
    w.begin_array();
    w.signed_integer(-7);
    // Passed as text, the number keeps its trailing zero; a double would have no record of it.
    w.number("12.50");
    w.begin_array();
    w.end_array();
    // From here the closers run from the inside out: the entries array, the layer object, the
    // layers array, the root object. Changing their order breaks the writer's rule that closers
    // match openers.
    w.end_array();
    w.end_object();
    w.end_array();
    w.end_object();
}

TEST(Writer, PrettyLayoutIsExact) {
    std::string out;
    Writer w(out);
    write_fixture(w);
    EXPECT_TRUE(w.complete());
    // The line breaks and blanks inside the raw string are part of the expectation, so it cannot
    // be re-indented with the code. Elements of "entries" sit four levels deep and so carry eight
    // blanks; the text ends at the brace because the writer adds no final line break.
    EXPECT_EQ(out, R"({
  "schema": "belvarn-report/4",
  "valid": true,
  "profile": null,
  "rulesChecked": 211,
  "suppressed": [],
  "identity": {},
  "layers": [
    {
      "name": "syntax",
      "entries": [
        -7,
        12.50,
        []
      ]
    }
  ]
})");
}

TEST(Writer, CompactLayoutHasNoBlanks) {
    std::string out;
    Writer w(out, Layout::compact);
    write_fixture(w);
    // Adjacent literals are joined into one, so the split after "211," adds nothing to the
    // expected text.
    EXPECT_EQ(out,
              R"({"schema":"belvarn-report/4","valid":true,"profile":null,"rulesChecked":211,)"
              R"("suppressed":[],"identity":{},"layers":[{"name":"syntax","entries":[-7,12.50,[]]}]})");
}

TEST(Writer, WritesEveryScalarAtTopLevelAndEmptyContainers) {
    struct Case {
        std::string_view name;
        // A plain function pointer, so the lambdas in the rows can capture nothing and must do all
        // their work through the writer they are given.
        void (*write)(Writer&);
        std::string_view want;
    };
    // The integer rows sit at the ends of their types. The signed minimum matters because its
    // magnitude, 9223372036854775808, does not fit in int64_t, so negating it first would
    // overflow. An absent text gives null while a present empty one gives a pair of quotes. In the
    // last row the inner object stays on one line as {}, but the array around it has an element
    // and therefore breaks.
    const Case cases[] = {
        {"empty array", [](Writer& w) { w.begin_array(); w.end_array(); }, "[]"},
        {"empty object", [](Writer& w) { w.begin_object(); w.end_object(); }, "{}"},
        {"u64 max", [](Writer& w) { w.unsigned_integer(std::numeric_limits<std::uint64_t>::max()); },
         "18446744073709551615"},
        {"i64 min", [](Writer& w) { w.signed_integer(std::numeric_limits<std::int64_t>::min()); },
         "-9223372036854775808"},
        {"false", [](Writer& w) { w.boolean(false); }, "false"},
        {"absent text", [](Writer& w) { w.string_or_null(std::nullopt); }, "null"},
        {"present empty text", [](Writer& w) { w.string_or_null(""); }, R"("")"},
        {"number text", [](Writer& w) { w.number("-0.5e+10"); }, "-0.5e+10"},
        {"nested empties", [](Writer& w) { w.begin_array(); w.begin_object(); w.end_object(); w.end_array(); },
         "[\n  {}\n]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own string and writer, since a Writer produces one value and output
        // left from an earlier row would spoil the comparison.
        std::string out;
        Writer w(out);
        c.write(w);
        EXPECT_TRUE(w.complete());
        EXPECT_EQ(out, c.want);
    }
}

TEST(Writer, EscapesStringsAsTheReportNeeds) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // The NUL row states its length because a string_view made from a bare literal stops at the
    // first NUL and would be empty. "\xff" and "b" are separate literals because a hex escape
    // swallows every hex digit after it, b included. Invalid bytes are replaced one by one where
    // no valid sequence starts: the encoded surrogate ED A0 80 yields three U+FFFD, the lone FF
    // yields one.
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string_view("\0", 1), R"("\u0000")"},
        {"\x01\x0b\x1f", R"("\u0001\u000b\u001f")"},  // lower-case hex
        {"\x7f /", "\"\x7f /\""},                    // DEL and the solidus as they are
        {"Grüße €😀", "\"Grüße €😀\""},              // UTF-8 bytes unchanged
        {"a\xff" "b", "\"a\xEF\xBF\xBD" "b\""},      // invalid UTF-8 becomes U+FFFD
        {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        std::string out;
        append_string(out, c.text);
        EXPECT_EQ(out, c.want);
    }
    // Keys need the same escaping as string values: the tab in the key must come out as \t, or the
    // object would not be valid JSON.
    std::string out;
    Writer w(out, Layout::compact);
    w.begin_object();
    w.key("tab\there");
    w.string("say \"hi\"");
    w.end_object();
    EXPECT_EQ(out, R"({"tab\there":"say \"hi\""})");
}

#ifndef NDEBUG
// Compiled only where assert is active, as with NDEBUG the misuse would not end the process.
// EXPECT_DEATH runs its statement in a child process, so the shared string stays untouched here,
// and matches the second argument as a pattern against what the child prints to stderr.
TEST(WriterDeathTest, MisuseIsCaughtInDebugBuilds) {
    std::string out;
    EXPECT_DEATH(
        {
            Writer w(out);
            w.begin_object();
            w.string("value where a key is due");
        },
        "a key is due");
    EXPECT_DEATH(
        {
            Writer w(out);
            w.begin_array();
            w.end_object();
        },
        "closer without its opener");
    // "1." is no JSON number because the grammar wants at least one digit after the point.
    EXPECT_DEATH({ Writer(out).number("1."); }, "not a JSON number");
}
#endif

TEST(Reader, ReadsValidDocuments) {
    struct Case {
        std::string_view document;
        std::string_view want;
    };
    const Case cases[] = {
        {"0", "n:0"},
        {" \t\r\n true \n", "b:true"},
        {"null", "null"},
        {R"("")", "s:"},
        {"[]", "[ ]"},
        {"{}", "{ }"},
        {R"({"a":[1,-2.5e+3,false],"b":{"c":null}})", "{ k:a [ n:1 n:-2.5e+3 b:false ] k:b { k:c null } }"},
        {R"([ "x" , { } , [ [ ] ] ])", "[ s:x { } [ [ ] ] ]"},
        {R"({"a":1,"a":2})", "{ k:a n:1 k:a n:2 }"},  // duplicates are the caller's business
        {R"("\"\\\/\b\f\n\r\t")", "s:\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "s:Aé€"},
        {R"("\ud83d\ude00 \uD834\uDD1E")", "s:😀 𝄞"},  // surrogate pairs joined
        {R"("\u0000")", std::string_view("s:\0", 3)},
        {"\"Grüße\"", "s:Grüße"},
        {"123456789012345678901234567890.000000000000000000001e-999",
         "n:123456789012345678901234567890.000000000000000000001e-999"},  // kept as written
        {"-0", "n:-0"},
        {"[0,0.0,1E5,1e-5]", "[ n:0 n:0.0 n:1E5 n:1e-5 ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const auto got = trace(c.document);
        // Must stop the test for a refused document: the next line dereferences the result, which
        // holds no text in that case.
        ASSERT_TRUE(got) << to_string(got.error());
        EXPECT_EQ(*got, c.want);
    }
}

TEST(Reader, RefusesMalformedDocumentsWithPosition) {
    using enum Error::Kind;
    struct Case {
        std::string_view document;
        Error::Kind kind;
        std::size_t line;
        std::size_t column;
    };
    // Columns show which byte takes the blame. "[" could still close, so its end is eof_list, but
    // "[1," owes an element and gives eof_value. A trailing comma is reported at the comma, even
    // when the closer is on the next line. "01" fails at column 2, since a leading zero ends the
    // integer part, while "0x10" reads a whole 0 and then finds trailing characters. A lone
    // leading surrogate is reported where its escape begins, not where the second half was looked
    // for.
    const Case cases[] = {
        {"", eof_value, 1, 1},
        {"   \n ", eof_value, 2, 2},
        {"[", eof_list, 1, 2},
        {"[1", eof_list, 1, 3},
        {"[1,", eof_value, 1, 4},
        {"{", eof_object, 1, 2},
        {R"({"a")", eof_object, 1, 5},
        {R"({"a":)", eof_value, 1, 6},
        {R"({"a":1)", eof_object, 1, 7},
        {R"("abc)", eof_string, 1, 5},
        {R"("a\)", eof_string, 1, 4},
        {R"("\u12)", eof_string, 1, 6},
        {"[1,]", trailing_comma, 1, 3},
        {"{\"a\":1,\n}", trailing_comma, 1, 7},
        {"[1 2]", expected_comma_or_bracket, 1, 4},
        {R"({"a":1 "b":2})", expected_comma_or_brace, 1, 8},
        {R"({"a" 1})", expected_colon, 1, 6},
        {"{1:2}", key_must_be_string, 1, 2},
        {"{'a':1}", key_must_be_string, 1, 2},
        {"{\"a\":1,}", trailing_comma, 1, 7},
        {"1 2", trailing_characters, 1, 3},
        {"{}}", trailing_characters, 1, 3},
        {"{}\n\n{}", trailing_characters, 3, 1},
        {"[]x", trailing_characters, 1, 3},
        {"tru", eof_value, 1, 4},
        {"trux", expected_ident, 1, 4},
        {"nul1", expected_ident, 1, 4},
        {"True", expected_value, 1, 1},
        {"NaN", expected_value, 1, 1},
        {"[Infinity]", expected_value, 1, 2},
        {"-Infinity", invalid_number, 1, 2},
        {"// comment\n1", expected_value, 1, 1},
        {"/* c */ 1", expected_value, 1, 1},
        {"[1,/*c*/2]", expected_value, 1, 4},
        {"01", invalid_number, 1, 2},
        {"-01", invalid_number, 1, 3},
        {"-", invalid_number, 1, 2},
        {"1.", invalid_number, 1, 3},
        {"1.e3", invalid_number, 1, 3},
        {".5", expected_value, 1, 1},
        {"+1", expected_value, 1, 1},
        {"1e", invalid_number, 1, 3},
        {"1e+", invalid_number, 1, 4},
        {"0x10", trailing_characters, 1, 2},
        {"[,1]", expected_value, 1, 2},
        {"[1,,2]", expected_value, 1, 4},
        {"\xEF\xBB\xBF{}", expected_value, 1, 1},  // a byte order mark is no blank
        {"\f1", expected_value, 1, 1},             // nor is a form feed
        {"\"a\tb\"", control_character, 1, 3},
        {"\"a\nb\"", control_character, 1, 3},
        {R"("\x")", invalid_escape, 1, 3},
        {R"("\u12G4")", invalid_escape, 1, 6},
        {R"("\U0041")", invalid_escape, 1, 3},
        {R"("ab\ude00")", invalid_unicode_code_point, 1, 4},           // lone trailing surrogate
        {R"("\ud83d")", invalid_unicode_code_point, 1, 2},             // lone leading surrogate
        {R"("\ud83dx")", invalid_unicode_code_point, 1, 2},
        {R"("\ud83d\n")", invalid_unicode_code_point, 1, 2},
        {R"("\ud83d\ud83d")", invalid_unicode_code_point, 1, 2},       // two leading ones
        {R"("\ud83d\u00e9")", invalid_unicode_code_point, 1, 2},
        {"\"\xff\"", invalid_unicode_code_point, 1, 2},
        {"\"\xc0\x80\"", invalid_unicode_code_point, 1, 2},             // overlong NUL
        {"\"\xed\xa0\x80\"", invalid_unicode_code_point, 1, 2},         // encoded surrogate
        {"\"\xf4\x90\x80\x80\"", invalid_unicode_code_point, 1, 2},     // past U+10FFFF
        {"\"ok \xe2\x82\"", invalid_unicode_code_point, 1, 5},          // truncated sequence
        {"{\"k\xff\":1}", invalid_unicode_code_point, 1, 4},            // in keys too
        {"[\n  1,\n  x\n]", expected_value, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const auto got = trace(c.document);
        ASSERT_FALSE(got) << *got;
        // Kind and position are compared separately, so a failure tells whether the reader
        // misjudged the fault or only its place; the streamed text shows what it reported.
        EXPECT_EQ(got.error().kind, c.kind) << to_string(got.error());
        EXPECT_EQ(got.error().at.line, c.line);
        EXPECT_EQ(got.error().at.column, c.column);
    }
}

TEST(Reader, ErrorTextNamesMessageAndPosition) {
    struct Case {
        std::string_view document;
        std::string_view want;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 3"},
        {"{\n \"a\" 1}", "expected `:` at line 2 column 6"},
        {"[1,]", "trailing comma at line 1 column 3"},
        {"[1]]", "trailing characters at line 1 column 4"},
        {"\"\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const auto got = trace(c.document);
        ASSERT_FALSE(got);
        EXPECT_EQ(to_string(got.error()), c.want);
    }
}

TEST(Reader, RefusesNestingPastItsBound) {
    // Builds n arrays, each inside the one before, so the depth reached equals n.
    const auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    const Limits limits{.max_depth = 127};
    EXPECT_TRUE(trace(nested(127), limits));
    const auto refused = trace(nested(128), limits);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Error::Kind::recursion_limit_exceeded);
    // Offsets count from 0, so the 128th opening bracket, the first past a bound of 127, is at
    // offset 127.
    EXPECT_EQ(refused.error().at.offset, 127u);  // at the bracket that goes too deep
    EXPECT_EQ(message(refused.error()), "recursion limit exceeded");
    // objects count as well, and the bound holds for a hostile depth without exhausting anything
    const auto deep = trace(std::string(1'000'000, '[') , {.max_depth = 128});
    // The input has no closing bracket at all, yet the bound must be what fails: reading stops at
    // the 129th bracket, long before the end of the input could be reported.
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().kind, Error::Kind::recursion_limit_exceeded);
    const auto objects = trace(R"({"a":{"a":{"a":1}}})", {.max_depth = 2});
    ASSERT_FALSE(objects);
    // With a bound of 2, the objects opened at offsets 0 and 5 are allowed and the third, at
    // offset 10, is refused.
    EXPECT_EQ(objects.error().at.offset, 10u);
}

TEST(Reader, SkipsValuesOfAnyDepth) {
    struct Case {
        std::string name;
        std::string value;
    };
    // The string rows hold quotes, brackets and braces as text; a skip that merely counted
    // brackets would stop too early. The deep rows go past the reader's bound of 127, which
    // skip_value() does not apply.
    const Case cases[] = {
        {"scalar", "12"},
        {"string", R"("a\"]}")"},
        {"empty object", "{}"},
        {"200 deep", std::string(200, '[') + R"({"x":"]"})" + std::string(200, ']')},
        {"100000 deep", std::string(100'000, '[') + std::string(100'000, ']')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second member follows the skipped value, so a skip that stops short or runs too far
        // shows up in the events read next. The document needs a name of its own because the
        // reader only views it.
        const std::string document = R"({"skip":)" + c.value + R"(,"keep":true})";
        Reader reader(document, {.max_depth = 127});
        ASSERT_EQ(reader.next()->token, Token::begin_object);
        ASSERT_EQ(reader.next()->text, "skip");
        ASSERT_TRUE(reader.skip_value());
        // Back to the outer object alone: whatever the skip opened it has also closed.
        EXPECT_EQ(reader.depth(), 1u);
        EXPECT_EQ(reader.next()->text, "keep");
        EXPECT_EQ(reader.next()->text, "true");
        EXPECT_EQ(reader.next()->token, Token::end_object);
        EXPECT_EQ(reader.next()->token, Token::end);
    }
    // a skipped value must still be well-formed
    Reader reader(R"({"skip":[[1,]],"keep":1})", {});
    ASSERT_TRUE(reader.next());
    ASSERT_TRUE(reader.next());
    const auto skipped = reader.skip_value();
    ASSERT_FALSE(skipped);
    EXPECT_EQ(skipped.error().kind, Error::Kind::trailing_comma);
}

TEST(Reader, PeekKeepsTheEventAndTextsOutliveTheirValue) {
    Reader reader(R"({"k\u00e9y":"v\u00e4lue","n":1})", {});
    ASSERT_TRUE(reader.next());
    const auto key = reader.next();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text, "kéy");
    const auto peeked = reader.peek();
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->token, Token::string);
    const auto value = reader.next();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, "välue");
    // Offsets refer to the source, not to the unescaped text. The escape in the key takes six
    // bytes, so the key spans offsets 1 to 10, the colon is at 11 and the value's opening quote at
    // 12.
    EXPECT_EQ(value->offset, 12u);
    EXPECT_EQ(key->text, "kéy");  // escaped key and escaped value use different buffers
    // a peeked value can be skipped
    EXPECT_EQ(reader.next()->text, "n");
    EXPECT_EQ(reader.peek()->token, Token::number);
    // The skip has to consume the peeked number itself. If it started after it, the closing brace
    // would be met where a value is due.
    ASSERT_TRUE(reader.skip_value());
    EXPECT_EQ(reader.next()->token, Token::end_object);
}

TEST(Reader, FirstErrorIsFinal) {
    Reader reader("[1,x,2]", {});
    ASSERT_TRUE(reader.next());
    ASSERT_TRUE(reader.next());
    const auto first = reader.next();
    ASSERT_FALSE(first);
    // The reader must not resume behind the x, although ",2]" would be readable from there; it
    // repeats the same kind and offset, and skip_value() is bound by the same error.
    const auto again = reader.next();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, first.error().kind);
    EXPECT_EQ(again.error().at.offset, first.error().at.offset);
    EXPECT_FALSE(reader.skip_value());
}

TEST(Numbers, ValidatesAndConvertsExactly) {
    struct Case {
        std::string_view text;
        bool number;
        std::optional<std::uint64_t> as_unsigned;
        std::optional<std::int64_t> as_signed;
    };
    // "-0" has a signed value but no unsigned one because of its minus sign. 18446744073709551616
    // is one more than the unsigned maximum: still a number, but without an integer form. "1.0"
    // and "1e3" are whole in value, yet their fraction or exponent rules them out. "1 " fails
    // because blanks belong to the document around a number, not to the number.
    const Case cases[] = {
        {"0", true, 0, 0},
        {"42", true, 42, 42},
        {"-42", true, std::nullopt, -42},
        {"-0", true, std::nullopt, 0},
        {"18446744073709551615", true, std::numeric_limits<std::uint64_t>::max(), std::nullopt},
        {"18446744073709551616", true, std::nullopt, std::nullopt},
        {"-9223372036854775808", true, std::nullopt, std::numeric_limits<std::int64_t>::min()},
        {"1.0", true, std::nullopt, std::nullopt},
        {"1e3", true, std::nullopt, std::nullopt},
        {"007", false, std::nullopt, std::nullopt},
        {"+1", false, std::nullopt, std::nullopt},
        {"1 ", false, std::nullopt, std::nullopt},
        {"", false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_number(c.text), c.number);
        // Comparing optionals keeps a refused conversion apart from a converted 0.
        EXPECT_EQ(to_unsigned(c.text), c.as_unsigned);
        EXPECT_EQ(to_signed(c.text), c.as_signed);
    }
}

TEST(Locate, CountsLinesAtLineFeedsAndColumnsInBytes) {
    const std::string_view doc = "ab\ncä\r\nx";
    struct Case {
        std::size_t offset;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {6, 2, 4}, {8, 3, 1}, {9, 3, 2}, {99, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const Position p = locate(doc, c.offset);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.column, c.column);
    }
}

TEST(Tree, ReadsInDocumentOrderAndRefusesDuplicateKeys) {
    const auto v = parse(R"( {"z":[1,"two",null],"a":{"b":true},"m":{}} )", {});
    ASSERT_TRUE(v) << to_string(v.error());
    const auto& object = std::get<Object>(v->data);
    ASSERT_EQ(object.size(), 3u);
    EXPECT_EQ(object[0].key, "z");
    EXPECT_EQ(object[1].key, "a");
    EXPECT_EQ(object[2].key, "m");
    const Value* z = find(object, "z");
    ASSERT_NE(z, nullptr);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Numbers are equal by their text, so Number{"1"} would not match a source spelled
    // 1.0.
    EXPECT_EQ(*z, (Value{Array{Value{Number{"1"}}, Value{std::string("two")}, Value{nullptr}}}));
    EXPECT_EQ(find(object, "absent"), nullptr);

    struct Case {
        std::string_view document;
        Error::Kind kind;
        std::size_t offset;
        std::string_view key;
    };
    // A duplicate is reported at the opening quote of the second key, whatever its value is. In
    // the third row é as a raw character takes two bytes, which puts the escaped spelling at
    // offset 13; both spell the same key once unescaped.
    const Case cases[] = {
        {R"({"a":1,"b":2,"a":3})", Error::Kind::duplicate_key, 13, "a"},
        {R"({"a":null,"a":null})", Error::Kind::duplicate_key, 10, "a"},
        {R"({"x":{"é":1,"\u00e9":2}})", Error::Kind::duplicate_key, 13, "é"},  // compared unescaped
        {R"({"a":1} x)", Error::Kind::trailing_characters, 8, ""},
        {"[[[1]]]", Error::Kind::recursion_limit_exceeded, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const auto got = parse(c.document, {.max_depth = 2});
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().kind, c.kind);
        EXPECT_EQ(got.error().at.offset, c.offset);
        EXPECT_EQ(got.error().key, c.key);
    }
    const auto dup = parse(R"({"a":1,"a":2})", {});
    EXPECT_EQ(to_string(dup.error()), "duplicate key \"a\" at line 1 column 8");
    // the same key in sibling objects is no duplicate
    EXPECT_TRUE(parse(R"([{"a":1},{"a":2}])", {}));
}

TEST(Tree, SetKeepsByteOrderAndReplaces) {
    // Members are set out of order on purpose. Byte order puts B (0x42) before a (0x61), a before
    // its extension ab, and é, whose first byte is 0xC3, last. The second set of b must replace
    // true by 2 in place and leave a single b.
    Object o;
    set(o, "b", Value{true});
    set(o, "ab", Value{nullptr});
    set(o, "a", Value{std::string("x")});
    set(o, "\xc3\xa9", Value{false});  // é sorts after every ASCII key
    set(o, "B", Value{false});
    set(o, "b", Value{Number{"2"}});
    std::string out;
    Writer w(out, Layout::compact);
    write(w, Value{o});
    EXPECT_EQ(out, R"({"B":false,"a":"x","ab":null,"b":2,"é":false})");
}

TEST(Tree, WritesWhatItReadUnchanged) {
    const std::string_view document = R"({
  "n": -1.50e+300,
  "s": "tab\there \"q\" \u0001 é",
  "e": [],
  "o": {},
  "l": [
    true,
    false,
    null,
    [
      {}
    ]
  ]
})";
    const auto v = parse(document, {});
    ASSERT_TRUE(v) << to_string(v.error());
    std::string out;
    Writer w(out);
    write(w, *v);
    EXPECT_EQ(out, document);
    const auto again = parse(out, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *v);
}

TEST(Found, DescribesTheValueAnEventStarts) {
    struct Case {
        std::string_view document;
        std::optional<std::string_view> want;
    };
    // "-0" counts as floating point because an integer would lose its sign. One past the unsigned
    // maximum falls back to a double, which holds 2^64 exactly. Too small and too large differ:
    // 1e-400 becomes 0.0, whereas 1e400 has no value to describe.
    const Case cases[] = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"5", "integer `5`"},
        {"-5", "integer `-5`"},
        {"-0", "floating point `-0.0`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"18446744073709551616", "floating point `18446744073709551616.0`"},
        {"1.0", "floating point `1.0`"},
        {"0.10", "floating point `0.1`"},
        {"1.5e3", "floating point `1500.0`"},
        {"1e-7", "floating point `0.0000001`"},
        {"1e-400", "floating point `0.0`"},
        {"1e400", std::nullopt},  // beyond a double: no value to name
        {"-1.7976931348623159e308", std::nullopt},
        {R"("a\"b\n")", R"(string "a\"b\n")"},
        {"[1]", "sequence"},
        {"{}", "map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        Reader reader(c.document, {});
        // Reading succeeds even for 1e400, as the reader hands numbers on as text; it is found()
        // that gives nothing. One event is enough for arrays and objects too, which are named by
        // their opening bracket.
        const auto e = reader.next();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(found(*e), c.want);
    }
}

TEST(Error, TheMappingKindsWordTheirMessages) {
    using enum Error::Kind;
    struct Case {
        Error error;
        std::string_view want;
    };
    // Designated initializers must follow the order in which Error declares its fields, and those
    // left out take their defaults. The custom row shows that found is then the entire message,
    // with no wording put around it.
    const Case cases[] = {
        {{.kind = missing_field, .key = "kind"}, "missing field `kind`"},
        {{.kind = duplicate_field, .key = "number"}, "duplicate field `number`"},
        {{.kind = unknown_field, .key = "x", .expected = "`a` or `b`"}, "unknown field `x`, expected `a` or `b`"},
        {{.kind = unknown_variant, .key = "x", .expected = "`A` or `B`"}, "unknown variant `x`, expected `A` or `B`"},
        {{.kind = invalid_type, .found = "null", .expected = "a string"}, "invalid type: null, expected a string"},
        {{.kind = invalid_value, .found = "integer `256`", .expected = "u8"}, "invalid value: integer `256`, expected u8"},
        {{.kind = invalid_length, .expected = "a tuple of size 2", .length = 1},
         "invalid length 1, expected a tuple of size 2"},
        {{.kind = custom, .found = "amount must not be empty"}, "amount must not be empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(message(c.error), c.want);
    }
    // The line and column come from the error as given; no document is needed to word them.
    EXPECT_EQ(to_string(Error{.kind = missing_field, .at = {.offset = 9, .line = 2, .column = 3}, .key = "kind"}),
              "missing field `kind` at line 2 column 3");
}

TEST(Reader, EventsKnowWhereTheyEndAndWhatFollows) {
    Reader reader(R"({"k\u0061": "v\n" , "n": -12.5e1})", {});
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (;;) {
        const auto e = reader.next();
        ASSERT_TRUE(e.has_value());
        // Leaves before recording, so the end token has no span in the list.
        if (e->token == Token::end) break;
        spans.emplace_back(e->offset, e->end);
        if (e->token == Token::string) {
            // The string ends at 17, where a blank stands, so the next byte that counts is the
            // comma at 18. The call must not consume it: the spans recorded afterwards depend on
            // reading going on as usual.
            EXPECT_EQ(reader.offset_ahead(), 18U);  // the comma
        }
    }
    // Each pair runs from a token's first byte to one past its last, quotes included. The key with
    // its six-byte escape covers 1 to 10, and -12.5e1, seven bytes from offset 25, ends at 32,
    // exactly where the closing brace starts.
    const std::vector<std::pair<std::size_t, std::size_t>> want{{0, 1}, {1, 10}, {12, 17}, {20, 23}, {25, 32}, {32, 33}};
    EXPECT_EQ(spans, want);
}

}  // namespace
}  // namespace belvarn::json
