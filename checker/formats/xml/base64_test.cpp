/*
 * Checks the base64 encoder and decoder against fixed pairs, exact fault messages and round trips.
 * The decoder takes runs of characters in wide steps and goes one by one around blanks, padding
 * and faults, so the later tests vary length and position to cross from one way to the other and
 * demand the same result from both.
 */
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::xml {
namespace {

std::vector<std::byte> bytes_of(std::string_view s) {
    std::vector<std::byte> out;
    // The cast keeps the bit pattern, so '\xFF' becomes byte 0xFF even where char is signed.
    for (const char c : s) out.push_back(static_cast<std::byte>(c));
    return out;
}

TEST(Base64, EncodesWithPadding) {
    struct Case {
        std::string_view bytes;
        std::string_view want;
    };
    // The last two rows reach the ends of the alphabet: FF FE FD splits into 63, 63, 59, 61, which
    // is "//79", and FB EF BE into four times 62, which is "++++".
    const Case cases[] = {
        {"", ""},         {"a", "YQ=="},     {"ab", "YWI="},          {"abc", "YWJj"},
        {"abcd", "YWJjZA=="}, {"\xFF\xFE\xFD", "//79"}, {"\xFB\xEF\xBE", "++++"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(base64(bytes_of(c.bytes)), c.want);
    }
}

TEST(DecodeBase64, DecodesOrNamesTheFirstFault) {
    constexpr std::string_view length = "not base64: the length is not a multiple of four";
    constexpr std::string_view after_padding = "base64 content continues after its padding";
    constexpr std::string_view alphabet = "not base64: a character outside the base64 alphabet";
    struct Case {
        std::string_view text;
        std::expected<std::string_view, std::string_view> want;
    };
    // Q stands for 16, so "QQ" is 010000 010000: the first eight bits are 0x41, "A", and four are
    // left over. R is 17 and differs only in those four, so "QR==" gives "A" too. "Q===" has four
    // significant characters and fails on its third padding character.
    const Case cases[] = {
        {"QQ==", "A"},
        {"QQ", std::unexpected(length)},
        {"QQ==QQ==", std::unexpected(after_padding)},
        {"Q Q = =", "A"},
        {"QR==", "A"},  // the trailing bits are dropped unchecked
        {"Q!==", std::unexpected(alphabet)},
        {"", ""},
        {" \t\r\n", ""},
        {"YWJj", "abc"},
        {"YW\nJj\r\nZA==", "abcd"},
        {"YWI=", "ab"},
        {"//79", "\xFF\xFE\xFD"},
        {"Q===", std::unexpected(length)},  // three padding characters
        {"====", std::unexpected(length)},
        {"=", std::unexpected(length)},
        {"QQ=A", std::unexpected(after_padding)},
        {"QQ=!", std::unexpected(after_padding)},  // padding is checked before the alphabet
        {"Q\xC3\xA4Q=", std::unexpected(alphabet)},
        {"YWJj-_", std::unexpected(alphabet)},  // no URL alphabet
        {"Q\vQ==", std::unexpected(alphabet)},  // only blank, tab, line feed, carriage return skipped
        {"YWJjZ", std::unexpected(length)},
        // groups of four at once and the careful way around breaks, in any alignment
        {"YWJjZGVm\nYWJj", "abcdefabc"},
        {"YWJjZG Vm YWJj", "abcdefabc"},
        {"YWJjYWI=YWJj", std::unexpected(after_padding)},
        {"YWJjYW!j", std::unexpected(alphabet)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = decode_base64(c.text);
        // Stops the test before a missing value or a missing error is read below.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "decoded" : got.error());
        if (got) {
            EXPECT_EQ(*got, bytes_of(*c.want));
        } else {
            EXPECT_EQ(got.error(), c.want.error());
        }
    }
}

TEST(Base64, RoundTripsEveryByte) {
    std::vector<std::byte> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::byte>(i));
    // The sizes cover all remainders by three, hence zero, one and two padding characters.
    for (const std::size_t n : {0, 1, 2, 3, 4, 5, 100, 255, 256}) {
        SCOPED_TRACE(n);
        const std::span<const std::byte> part(all.data(), n);
        const std::string encoded = base64(part);
        // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8.
        EXPECT_EQ(encoded.size(), (n + 2) / 3 * 4);
        const auto back = decode_base64(encoded);
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::ranges::equal(*back, part));
    }
}

// Long runs are decoded many characters at a time; a line break after every group of
// four takes the group-by-group way, which must give the same bytes or the same fault.
std::string broken_into_groups(std::string_view text) {
    std::string out;
    // 48 characters become twelve lines of five. No eight characters in a row are then free of a
    // line break, so the decoder's wider steps cannot apply. substr cuts a shorter last group to
    // what is left.
    for (std::size_t i = 0; i < text.size(); i += 4) out.append(text.substr(i, 4)).push_back('\n');
    return out;
}

TEST(DecodeBase64, LongRunsDecodeAsGroupsDo) {
    std::vector<std::byte> all;
    // Multiples of 7 run through all 256 byte values before repeating, and i / 256 shifts each
    // further run by one, so the runs differ.
    for (int i = 0; i < 600; ++i) all.push_back(static_cast<std::byte>(i * 7 + i / 256));
    // Lengths up to 120 bytes give up to 160 characters, passing every point where the decoder
    // switches its step width.
    for (std::size_t n = 0; n <= 120; ++n) {
        SCOPED_TRACE(n);
        const std::span<const std::byte> part(all.data(), n);
        const auto back = decode_base64(base64(part));
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::ranges::equal(*back, part));
    }
    // 36 bytes encode without padding. With SSSE3 the first 32 characters go sixteen at a time and
    // the last 16 eight at a time, so the loop below puts each byte value into both.
    const std::string valid = base64(std::span<const std::byte>(all.data(), 36));  // 48 characters
    for (int c = 0; c < 256; ++c) {
        for (std::size_t at = 0; at < valid.size(); ++at) {
            std::string text = valid;
            text[at] = static_cast<char>(c);
            const auto got = decode_base64(text);
            const auto want = decode_base64(broken_into_groups(text));
            // Both ways must agree on odd results too: a blank leaves 47 significant characters
            // and a length fault, while "=" in the last place is valid padding.
            ASSERT_EQ(got.has_value(), want.has_value()) << c << " at " << at;
            if (got) {
                ASSERT_EQ(*got, *want) << c << " at " << at;
            } else {
                ASSERT_EQ(got.error(), want.error()) << c << " at " << at;
            }
        }
    }
    // a whole attachment: the bytes after the runs of sixteen come out right too
    const std::string long_text = base64(all);
    // 600 bytes make 800 characters. With SSSE3 the sixteen-wide loop is offered 792 and takes
    // 784; the last 16 go through the eight-wide one.
    const auto back = decode_base64(long_text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::ranges::equal(*back, all));
}

}  // namespace
}  // namespace belvarn_formats::xml
