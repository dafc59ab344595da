/*
 * Tests decode and utf16 on short byte strings. One table runs decode over marks, surrogates and
 * declarations and compares either the text or the name carried by the error; a second test
 * compares pointers to pin down what is viewed and what is owned; a third calls utf16 directly.
 * utf16_bytes builds UTF-16 inputs, and encoding_text unpacks errors so that another kind of error
 * shows up as a mismatch. Literals with a NUL inside carry the s suffix, since a plain char
 * pointer would end at the first NUL.
 */
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace belvarn_formats::xml {
namespace {

using namespace std::string_literals;

// UTF-16 bytes of an ASCII text, with the byte-order mark of the order.
std::string utf16_bytes(std::string_view ascii, ByteOrder order) {
    // The two-mark cases below put one more mark in front of this result.
    std::string out = order == ByteOrder::little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        if (order == ByteOrder::little_endian) {
            // The braces append both chars, NUL included: 'a' becomes 61 00 here and 00 61 in the
            // other order.
            out += {c, '\0'};
        } else {
            out += {'\0', c};
        }
    }
    return out;
}

// Gives a readable placeholder for the other error cases, so the comparison fails with the real
// message in its output.
std::string encoding_text(const Error& e) {
    const auto* enc = std::get_if<Error::Encoding>(&e.value);
    return enc != nullptr ? enc->text : "(not an encoding error: " + to_string(e) + ")";
}

TEST(Decode, AcceptsOrNamesTheEncoding) {
    using ByteOrder::big_endian;
    using ByteOrder::little_endian;
    // The value side of want holds UTF-8 text, with the mark removed and the declaration kept as
    // written; the error side holds the text of Error::Encoding.
    struct Case {
        std::string name;
        std::string bytes;
        std::expected<std::string, std::string> want;  // decoded text, or the carried text
    };
    const std::string decl16 = R"(<?xml version="1.0" encoding="UTF-16"?><a/>)";
    // What a row expects depends on the first check it fails. An odd or unpaired UTF-16 unit or a
    // bad UTF-8 byte is named as invalid before the declaration is looked at; a readable
    // declaration is then compared with the encoding found. A declaration that cannot be read (not
    // at the very start, unterminated, no = or no quotes) counts as absent, so ISO-8859-1 after a
    // line feed is accepted.
    const Case cases[] = {
        {"utf-8", "<a/>", "<a/>"},
        {"utf-8 with bom", "\xEF\xBB\xBF<a/>", "<a/>"},
        {"empty", "", ""},
        {"one byte", "x", "x"},
        {"bom only", "\xEF\xBB\xBF", ""},
        {"bom then invalid", "\xEF\xBB\xBF<a>\xFF</a>", std::unexpected("invalid UTF-8")},
        {"invalid", "<a>\xC3\x28</a>", std::unexpected("invalid UTF-8")},
        {"surrogate in utf-8", "<a>\xED\xA0\x80</a>", std::unexpected("invalid UTF-8")},
        {"truncated bom", "\xEF\xBB", std::unexpected("invalid UTF-8")},
        {"utf-16le declaring utf-16", utf16_bytes(decl16, little_endian), decl16},
        {"utf-16be declaring utf-16", utf16_bytes(decl16, big_endian), decl16},
        {"utf-16 without declaration", utf16_bytes("<a/>", little_endian), "<a/>"},
        {"utf-16le declaring utf-8", utf16_bytes(R"(<?xml version="1.0" encoding="UTF-8"?><a/>)", little_endian),
         std::unexpected("UTF-8")},
        {"utf-16le declaring utf-16le",
         utf16_bytes(R"(<?xml version="1.0" encoding="UTF-16LE"?><a/>)", little_endian), std::unexpected("UTF-16LE")},
        {"utf-16be declaring utf-16be", utf16_bytes(R"(<?xml version="1.0" encoding="UTF-16BE"?><a/>)", big_endian),
         std::unexpected("UTF-16BE")},
        {"utf-8 declaring utf-16", R"(<?xml version="1.0" encoding="UTF-16"?><a/>)", std::unexpected("UTF-16")},
        {"bom only, utf-16", "\xFF\xFE", ""},
        {"odd utf-16", "\xFF\xFE\x41", std::unexpected("invalid UTF-16")},
        {"unpaired high surrogate", "\xFF\xFE\x00\xD8\x41\x00"s, std::unexpected("invalid UTF-16")},
        {"high surrogate at the end", "\xFF\xFE\x41\x00\x00\xD8"s, std::unexpected("invalid UTF-16")},
        {"lone low surrogate", "\xFF\xFE\x00\xDC"s, std::unexpected("invalid UTF-16")},
        {"surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"surrogate pair big-endian", "\xFE\xFF\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
        // UTF-32's little-endian mark begins with UTF-16's: refused for its encoding, not read as UTF-16
        {"utf-32le", "\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0"s, std::unexpected("UTF-32")},
        {"utf-32be", "\0\0\xFE\xFF\0\0\0<\0\0\0a\0\0\0/\0\0\0>"s, std::unexpected("UTF-32")},
        {"utf-32le mark only", "\xFF\xFE\0\0"s, std::unexpected("UTF-32")},
        // a second mark would hide the declaration from the encoding check
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
         std::unexpected("UTF-8 with a second byte-order mark")},
        {"two marks, nothing else", "\xEF\xBB\xBF\xEF\xBB\xBF", std::unexpected("UTF-8 with a second byte-order mark")},
        {"utf-16 with two marks", "\xFF\xFE" + utf16_bytes("<a/>", little_endian),
         std::unexpected("UTF-16 with a second byte-order mark")},
        {"utf-16be with two marks", "\xFE\xFF" + utf16_bytes("<a/>", big_endian),
         std::unexpected("UTF-16 with a second byte-order mark")},
        {"mark after the start", "<a>\xEF\xBB\xBF</a>", "<a>\xEF\xBB\xBF</a>"},
        {"utf-16le without bom", "<\0a\0/\0>\0"s, std::unexpected("UTF-16 without a byte-order mark")},
        {"utf-16be without bom", "\0<\0a\0/\0>"s, std::unexpected("UTF-16 without a byte-order mark")},
        {"lower case", R"(<?xml version="1.0" encoding="utf-8"?><a/>)", R"(<?xml version="1.0" encoding="utf-8"?><a/>)"},
        {"single quotes", "<?xml version='1.0' encoding='utf-8'?><a/>", "<?xml version='1.0' encoding='utf-8'?><a/>"},
        {"blanks around =", "<?xml version='1.0' encoding = 'Utf-8'?><a/>", "<?xml version='1.0' encoding = 'Utf-8'?><a/>"},
        {"empty name", "<?xml version='1.0' encoding=''?><a/>", std::unexpected("")},
        {"ascii declaring latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a/>", std::unexpected("ISO-8859-1")},
        {"UTF8", "<?xml version='1.0' encoding='UTF8'?><a/>", std::unexpected("UTF8")},
        {"longer name", "<?xml version='1.0' encoding='UTF-8-W/O-BOM'?><a/>", std::unexpected("UTF-8-W/O-BOM")},
        {"declaration after a line feed", "\n<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
         "\n<?xml version='1.0' encoding='ISO-8859-1'?><a/>"},
        {"declaration after a blank", " <?xml version='1.0' encoding='ISO-8859-1'?><a/>",
         " <?xml version='1.0' encoding='ISO-8859-1'?><a/>"},
        {"unterminated declaration", "<?xml version='1.0' encoding='ISO-8859-1'", "<?xml version='1.0' encoding='ISO-8859-1'"},
        {"no = after encoding", "<?xml version='1.0' encodingX='ISO'?><a/>", "<?xml version='1.0' encodingX='ISO'?><a/>"},
        {"unquoted name", "<?xml version='1.0' encoding=ISO?><a/>", "<?xml version='1.0' encoding=ISO?><a/>"},
        {"unterminated quote", "<?xml version='1.0' encoding='ISO?><a/>", "<?xml version='1.0' encoding='ISO?><a/>"},
        // white space is Unicode white space: a no-break space is skipped like a blank
        {"no-break space", "<?xml version='1.0' encoding\xC2\xA0=\"ISO-8859-1\"?><a/>", std::unexpected("ISO-8859-1")},
        // only the first "?>" ends the declaration
        {"encoding after the declaration", "<?xml version='1.0'?><a encoding='x'/>", "<?xml version='1.0'?><a encoding='x'/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result may view c.bytes, which the table keeps alive through the loop body.
        const auto got = decode(c.bytes);
        // Both sides must agree on which one is held before *c.want or c.want.error() may be read;
        // a mismatch here ends the whole test, not just this row.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? std::string(got->text) : to_string(got.error()));
        if (got) {
            EXPECT_EQ(got->text, *c.want);
        } else {
            EXPECT_EQ(encoding_text(got.error()), c.want.error());
        }
    }
}

// Compares pointers rather than characters, since a copy would have equal text.
TEST(Decode, ViewsUtf8InputAndOwnsUtf16) {
    const std::string with_bom = "\xEF\xBB\xBF<a/>";
    const auto a = decode(with_bom);
    ASSERT_TRUE(a);
    // Three bytes in: the view starts right after the mark.
    EXPECT_EQ(a->text.data(), with_bom.data() + 3);
    EXPECT_EQ(a->owned, nullptr);

    const std::string plain = "<a/>";
    const auto b = decode(plain);
    ASSERT_TRUE(b);
    // Without a mark nothing is cut, so the view starts at the input's first byte.
    EXPECT_EQ(b->text.data(), plain.data());

    const std::string wide = utf16_bytes("<a/>", ByteOrder::little_endian);
    auto c = decode(wide);
    ASSERT_TRUE(c);
    // Asserted, not expected, because owned is dereferenced below.
    ASSERT_NE(c->owned, nullptr);
    const Decoded moved = std::move(*c);  // the text stays valid when the result moves
    EXPECT_EQ(moved.text, "<a/>");
    // The view points into the heap string, whose address does not change when its owner moves.
    EXPECT_EQ(moved.text.data(), moved.owned->data());
}

// utf16 takes the order from its caller and looks for no mark, so these bytes have none.
TEST(Utf16, DecodesEitherOrder) {
    struct Case {
        std::string name;
        std::string bytes;
        ByteOrder order;
        std::optional<std::string> want;
    };
    // The unit 00E4 is U+00E4 and takes two bytes in UTF-8, C3 A4. Empty input is valid and gives
    // an empty text, three bytes cannot be whole units, and a unit of zero is kept as one NUL
    // char.
    const Case cases[] = {
        {"little-endian", "A\0\xE4\0"s, ByteOrder::little_endian, "A\xC3\xA4"},
        {"big-endian", "\0A\0\xE4"s, ByteOrder::big_endian, "A\xC3\xA4"},
        {"empty", "", ByteOrder::big_endian, ""},
        {"odd", "\0A\0"s, ByteOrder::big_endian, std::nullopt},
        {"high surrogate before a letter", "\xD8\x3D\x00\x41"s, ByteOrder::big_endian, std::nullopt},
        {"nul is a character", "\0\0"s, ByteOrder::big_endian, "\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = utf16(c.bytes, c.order);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        } else {
            // utf16 uses one text for every failure, so the table stores only that a row fails.
            EXPECT_EQ(encoding_text(got.error()), "invalid UTF-16");
        }
    }
}

}  // namespace
}  // namespace belvarn_formats::xml
