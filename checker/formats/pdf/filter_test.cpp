/*
 * Runs the decoders against data whose plain form is known. Two small encoders here write PNG rows
 * and LZW codes, deflate supplies the zlib streams, and the remaining input is spelled out by
 * hand. Predictor tests call inflate directly, single filters go through apply, and whole /Filter
 * lists with their /DecodeParms go through decode. Failures are compared by kind and in many cases
 * by the exact text of to_string, so rewording a message breaks tests here. Caps are probed at the
 * decoded size and one byte below it, which pins down that a cap may be reached but not passed.
 */
#include "formats/pdf/filter.hpp"
#include "formats/pdf/pdf_testing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace belvarn_formats::pdf {
namespace {

using testing::outcome;

// The predictor of PNG row type 4: whichever of left, above and upper left lies nearest to a + b -
// c. Ties go to a, then b, and the decoder has to break them the same way. With a = 4, b = 6, c =
// 2 the estimate is 8, the distances are 4, 2 and 6, and b is returned.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// rows of `width` bytes, the n-th encoded with PNG type types[n], bpp bytes per pixel
std::string png(const std::vector<std::string>& rows, const std::vector<int>& types, std::size_t bpp) {
    std::string out;
    // The row above the first one counts as zeros. Its size comes from rows[0], so there must be
    // at least one row and none may be longer than the first.
    std::string prev(rows[0].size(), '\0');
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The type byte goes ahead of its row and makes the encoded row one byte longer than the
        // plain one.
        out += static_cast<char>(types[r]);
        const auto& x = rows[r];
        for (std::size_t i = 0; i < x.size(); ++i) {
            // The left neighbour is the same component of the previous pixel, bpp bytes back, and
            // zero inside the first pixel. The cast keeps a byte such as 0xFF at 255 where char is
            // signed.
            const int a = i >= bpp ? static_cast<unsigned char>(x[i - bpp]) : 0;
            const int b = static_cast<unsigned char>(prev[i]);
            const int c = i >= bpp ? static_cast<unsigned char>(prev[i - bpp]) : 0;
            // The average of type 3 is taken in int, so a + b may pass 255 without wrapping before
            // it is halved.
            const int pred = types[r] == 0 ? 0 : types[r] == 1 ? a : types[r] == 2 ? b : types[r] == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The difference wraps modulo 256: a byte of 1 with a prediction of 9 gives -8, stored
            // as 0xF8, and adding 9 back modulo 256 restores 1.
            out += static_cast<char>(static_cast<unsigned char>(x[i]) - pred);
        }
        // The next row is predicted from the plain bytes of this one, not from the differences
        // just written.
        prev = x;
    }
    return out;
}

TEST(PdfFilter, UndoesPngPredictorsRowByRow) {
    // Five rows, one for each row type 0 to 4, of six bytes each, because 6 divides evenly by 1, 2
    // and 3 colours.
    const std::vector<std::string> rows{"\x01\x02\x03\x04\xFF\x10", "\x04\x06\x08\x09\x01\x02", "\x90\x80\x70\x60\x50\x40",
                                        "\x05\x05\x05\x05\x05\x05", "\xF0\x0F\xF0\x0F\xF0\x0F"};
    std::string plain;
    for (const auto& r : rows) plain += r;
    for (const std::size_t colors : {1u, 2u, 3u}) {
        SCOPED_TRACE(colors);
        const std::string data = deflate(png(rows, {0, 1, 2, 3, 4}, colors));
        // The predictor is 12 throughout while the rows use all five types, so the type byte of
        // each row has to decide how it is undone. With 3 colours there are 6 / 3 = 2 columns,
        // again 6 bytes a row.
        const auto got = inflate(data, 1000, Predictor{12, static_cast<std::int64_t>(colors), 8, static_cast<std::int64_t>(6 / colors)});
        ASSERT_TRUE(got.has_value()) << to_string(got.error());
        EXPECT_EQ(*got, plain);
        // the output may reach the cap, not pass it
        EXPECT_TRUE(inflate(data, plain.size(), Predictor{12, static_cast<std::int64_t>(colors), 8, static_cast<std::int64_t>(6 / colors)}));
        // The plain text is 30 bytes and the encoded rows are 35. A cap of 30 succeeds above, so
        // type bytes do not count towards it, and 29 has to fail.
        const auto over = inflate(data, plain.size() - 1, Predictor{12, static_cast<std::int64_t>(colors), 8, static_cast<std::int64_t>(6 / colors)});
        ASSERT_FALSE(over.has_value());
        EXPECT_EQ(over.error().kind, DecodeError::Kind::cap);
    }
}

TEST(PdfFilter, UndoesTiffPredictors) {
    struct Case {
        const char* name;
        // In the order predictor, colours, bits, columns; the cases below fill it by position.
        Predictor p;
        std::string encoded, want;
    };
    // Each sample is stored as its difference from the same component one pixel to the left. For 2
    // colours, 0A 14 05 05 gives 0A + 05 = 0F and 14 + 05 = 19. At 16 bits the sum is big-endian,
    // 0102 + 0202 = 0304. At 4 bits it wraps modulo 16: the samples 1, 2, F, 5 become 1, 3, 2, 7.
    const Case cases[] = {
        {"8 bits, 2 colours", {2, 2, 8, 2}, std::string("\x0A\x14\x05\x05", 4), std::string("\x0A\x14\x0F\x19", 4)},
        {"16 bits", {2, 1, 16, 2}, std::string("\x01\x02\x02\x02", 4), std::string("\x01\x02\x03\x04", 4)},
        {"4 bits", {2, 1, 4, 4}, std::string("\x12\xF5", 2), std::string("\x13\x27", 2)},
        {"two rows start afresh", {2, 1, 8, 2}, std::string("\x01\x01\x01\x01", 4), std::string("\x01\x02\x01\x02", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = inflate(deflate(c.encoded), 100, c.p);
        ASSERT_TRUE(got.has_value()) << to_string(got.error());
        EXPECT_EQ(*got, c.want);
    }
}

TEST(PdfFilter, DecodesTheChainOrNamesTheFault) {
    const std::string zeros(100000, '\0');
    const std::string z = deflate(zeros);
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        std::uint64_t cap;
        // The decoded size on success, otherwise the kind of error.
        std::expected<std::size_t, DecodeError::Kind> want;
        // Left empty where the text of the error is not compared.
        std::string message;
    };
    // The 2147483647 columns, at the default of one 8-bit colour, make a row of about 2 GiB
    // against a cap of 64 MiB; that is refused as a parameter error, not as a cap. In the bad row
    // type case the two columns make a row of one type byte, 7, and the data bytes x and y.
    const Case cases[] = {
        {"no filter", "<< >>", "0123456789", 10, 10, ""},
        {"no filter past the cap", "<< >>", "0123456789", 9, std::unexpected(DecodeError::Kind::cap),
         "the decoded data would pass the cap of 9 bytes"},
        {"flate at the cap", "<< /Filter /FlateDecode >>", z, 100000, 100000, ""},
        {"flate past the cap", "<< /Filter [/FlateDecode] >>", z, 99999, std::unexpected(DecodeError::Kind::cap), ""},
        {"two flates", "<< /Filter [/FlateDecode /FlateDecode] >>", deflate(z), 100000, 100000, ""},
        {"filter 12", "<< /Filter 12 >>", z, 100, std::unexpected(DecodeError::Kind::filter_list),
         "/Filter being an integer is no name or array of names"},
        {"an array holding a string", "<< /Filter [/FlateDecode (x)] >>", z, 100,
         std::unexpected(DecodeError::Kind::filter_list), "/Filter holding a string is no name or array of names"},
        {"unknown", "<< /Filter /FooDecode >>", z, 100, std::unexpected(DecodeError::Kind::unsupported),
         "the filter /FooDecode is not supported"},
        {"garbage", "<< /Filter /FlateDecode >>", "garbage!", 100, std::unexpected(DecodeError::Kind::corrupt),
         "corrupt /FlateDecode data: incorrect header check"},
        {"cut short", "<< /Filter /FlateDecode >>", z.substr(0, z.size() / 2), 1000000, 0, ""},
        {"huge columns", "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2147483647 >> >>", z,
         67108864, std::unexpected(DecodeError::Kind::parameters),
         "/DecodeParms /Columns 2147483647 makes rows longer than the cap of 67108864 bytes"},
        {"unknown predictor", "<< /Filter /FlateDecode /DecodeParms << /Predictor 7 >> >>", z, 100,
         std::unexpected(DecodeError::Kind::parameters), "/DecodeParms /Predictor 7 is unknown"},
        {"bad bits", "<< /Filter /FlateDecode /DecodeParms << /Predictor 2 /BitsPerComponent 3 >> >>", z, 100,
         std::unexpected(DecodeError::Kind::parameters), "/DecodeParms /BitsPerComponent 3 is not 1, 2, 4, 8 or 16"},
        {"bad row type", "<< /Filter /FlateDecode /DecodeParms << /Predictor 10 /Columns 2 >> >>", deflate("\x07xy"), 100,
         std::unexpected(DecodeError::Kind::corrupt), "corrupt /FlateDecode data: PNG predictor row type 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = parse_object(c.dict);
        ASSERT_TRUE(d.has_value());
        const Stream s{std::get<Dictionary>(d->value), c.data};
        const auto got = decode(s, c.cap);
        // Asserted, not expected, because the branches below read the value or the error on the
        // strength of it.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "" : to_string(got.error()));
        if (got) {
            // Half a zlib stream still decodes without an error. How many bytes come out depends
            // on how the compressor laid them out, so the size is not checked there.
            if (std::string_view(c.name) != "cut short") {
                EXPECT_EQ(got->size(), *c.want);
            }
        } else {
            EXPECT_EQ(got.error().kind, c.want.error());
            if (!c.message.empty()) {
                EXPECT_EQ(to_string(got.error()), c.message);
            }
        }
    }
}

// LZW codes of 9 to 12 bits, MSB first, for the tests: each code as given, with the
// width growing as a writer with the given /EarlyChange grows it.
std::string lzw_codes(const std::vector<unsigned>& codes, int early) {
    std::string out;
    std::uint32_t bits = 0;
    // Codes 256 (clear) and 257 (end of data) are reserved, so 258 is the first free table entry.
    unsigned held = 0, width = 9, next = 258;
    bool first = true;
    for (const unsigned c : codes) {
        // At most 7 bits are left over from the previous code and a code has at most 12, so 19
        // bits have to fit into the 32.
        bits = (bits << width) | c;
        held += width;
        while (held >= 8) {
            out += static_cast<char>(bits >> (held - 8));
            held -= 8;
        }
        bits &= (1u << held) - 1;
        // The clear code itself has been written at the old width by now; 9 bits apply from the
        // code after it.
        if (c == 256) {
            width = 9, next = 258, first = true;
            continue;
        }
        // A table entry joins the previous code to the current one, so the first code after a
        // clear adds none. The table stops growing at 4096 entries.
        if (!first && next < 4096) ++next;
        first = false;
        // With early change 1 the width goes to 10 when next is 511, with 0 when it is 512. After
        // a clear, next reaches 511 at the 254th code, so the 255th is the first one on which the
        // two writers differ.
        if (next + static_cast<unsigned>(early) >= (1u << width) && width < 12) ++width;
    }
    // The last byte is filled up with zero bits on the right.
    if (held) out += static_cast<char>(bits << (8 - held));
    return out;
}

std::string repeated(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(PdfFilter, DecodesEachFilter) {
    // 300 distinct pairs make the table pass 511 entries, where the two widths part
    std::vector<unsigned> codes{256};
    std::string wide;
    // Literal codes alone are enough, since a reader adds an entry for each code after the first,
    // whether or not the entry is used later. 300 codes bring next to 258 + 299 = 557.
    for (unsigned i = 0; i < 300; ++i) {
        codes.push_back(i % 256);
        wide += static_cast<char>(i % 256);
    }
    codes.push_back(257);
    struct Case {
        const char* name;
        std::string filter;
        std::string parms;
        std::string data;
        std::expected<std::string, std::string> want;
    };
    // LZW 65, 66, 258 yields A, B and then entry 258, which is AB. In the predictor case the rows
    // 2 1 1 and 2 1 1 are of type Up, giving 1 1 and then 2 2. An odd hexadecimal digit is
    // completed with 0, so 7 becomes 70, the letter p. In run-length data 02 copies three bytes
    // and FE repeats the next one 257 - 254 = 3 times. The split literals keep letters such as
    // "abc" from being read as part of the hexadecimal escape.
    const Case cases[] = {
        {"LZW, the standard's example", "LZWDecode", "", "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", "-----A---B"},
        {"LZW, early change 1 spelled out", "LZW", "<< /EarlyChange 1 >>", lzw_codes(codes, 1), wide},
        {"LZW, early change 0", "LZWDecode", "<< /EarlyChange 0 >>", lzw_codes(codes, 0), wide},
        {"LZW without EOD", "LZWDecode", "", lzw_codes({65, 66, 258}, 1), "ABAB"},
        {"LZW, bad early change", "LZWDecode", "<< /EarlyChange 2 >>", "", std::unexpected("/DecodeParms /EarlyChange is not 0 or 1")},
        {"LZW with a PNG predictor", "LZWDecode", "<< /Predictor 12 /Columns 2 >>", lzw_codes({2, 1, 1, 2, 1, 1, 257}, 1),
         std::string("\x01\x01\x02\x02", 4)},
        {"A85", "ASCII85Decode", "", "87cURD]i,\"Ebo80~>", "Hello World!"},
        {"A85 z and white space", "A85", "", "z \n z~>", std::string(8, '\0')},
        {"A85, a short last group", "ASCII85Decode", "", "87cURD]i,\"Ebo8~>", "Hello World"},
        {"A85 without its end", "ASCII85Decode", "", "87cURD]i,\"Ebo80", "Hello World!"},
        {"A85, a single last digit", "ASCII85Decode", "", "87cURD~>",
         std::unexpected("corrupt /ASCII85Decode data: the last group has a single digit")},
        {"A85 past 2^32", "ASCII85Decode", "", "s8W-\"~>", std::unexpected("corrupt /ASCII85Decode data: a group exceeds 2^32 - 1")},
        {"A85, z inside a group", "ASCII85Decode", "", "87z~>", std::unexpected("corrupt /ASCII85Decode data: byte 122 is no base-85 digit")},
        {"AHx", "ASCIIHexDecode", "", "48 65\n6c6C 6F>", "Hello"},
        {"AHx, an odd last digit", "AHx", "", "4869 7>", "Hip"},
        {"AHx, text after the end", "AHx", "", "41>zz", "A"},
        {"AHx, no digit", "ASCIIHexDecode", "", "4G>", std::unexpected("corrupt /ASCIIHexDecode data: byte 71 is no hexadecimal digit")},
        {"RL", "RunLengthDecode", "", std::string("\x02" "abc" "\xFE" "x" "\x80" "zz", 8), "abcxxx"},
        {"RL 128 at once", "RL", "", "\x81y", std::string(128, 'y')},
        {"RL cut short", "RL", "", "\x05" "ab", "ab"},
        {"image filter", "DCTDecode", "", "\xFF\xD8", std::unexpected("the image filter /DCTDecode is not decoded: it yields pixels, not a file")},
        {"JBIG2", "JBIG2Decode", "", "", std::unexpected("the image filter /JBIG2Decode is not decoded: it yields pixels, not a file")},
    };
    // The default is 1, so the reader widens one code before this writer did and the bits fall out
    // of step. This shows that the data tells the two settings apart; an error would satisfy it
    // too.
    EXPECT_NE(apply("LZWDecode", lzw_codes(codes, 0), 1 << 20), wide);  // read with the default early change
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parms = parse_object(c.parms.empty() ? "null" : c.parms);
        ASSERT_TRUE(parms.has_value());
        // The two sides carry different error types, DecodeError and std::string, so both pass
        // through outcome first.
        EXPECT_EQ(outcome(apply(c.filter, c.data, 1 << 20, &*parms)), outcome(c.want));
    }
}

TEST(PdfFilter, ChainsTakeTheirOwnParameters) {
    const std::string text = "some text, some text, some text";
    std::string a85;  // of the deflated text, by the standard's rule
    {
        const std::string z = deflate(text);
        // Four bytes make a big-endian number written as five base-85 digits. A last group of n
        // bytes is padded with zeros to four and keeps n + 1 digits, so a single byte takes two.
        for (std::size_t i = 0; i < z.size(); i += 4) {
            const std::size_t n = std::min<std::size_t>(4, z.size() - i);
            std::uint64_t v = 0;
            for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(z[i + k]) : 0u);
            char group[5];
            // Remainders come out lowest digit first, so the group is filled from the back; '!'
            // stands for 0. A zero group is written as five '!' here, without the z shorthand.
            for (int k = 4; k >= 0; --k, v /= 85) group[k] = static_cast<char>('!' + v % 85);
            a85.append(group, n + 1);
        }
        a85 += "~>";
    }
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        std::string want;
    };
    // Entries of /DecodeParms pair with /Filter by position, and null holds the place of a filter
    // that takes none.
    const Case cases[] = {
        {"ASCII85 then Flate", "<< /Filter [/ASCII85Decode /FlateDecode] >>", a85, text},
        {"null parameters in line", "<< /Filter [/A85 /Fl] /DecodeParms [null null] >>", a85, text},
        {"parameters of the second", "<< /Filter [/AHx /LZW] /DecodeParms [null << /EarlyChange 1 >>] >>", "800B6050220C0C8501>",
         "-----A---B"},
        {"Crypt /Identity", "<< /Filter [/Crypt /AHx] /DecodeParms [<< /Name /Identity >> null] >>", "41>", "A"},
        {"Crypt without a name", "<< /Filter [/Crypt /AHx] >>", "41>", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = parse_object(c.dict);
        ASSERT_TRUE(d.has_value());
        const auto got = decode(Stream{std::get<Dictionary>(d->value), c.data}, 1000);
        ASSERT_TRUE(got.has_value()) << to_string(got.error());
        EXPECT_EQ(*got, c.want);
    }
    // a named crypt filter is the security handler's: without it the data stays cipher
    const auto d = parse_object("<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>");
    Stream s{std::get<Dictionary>(d->value), "x"};
    const auto refused = decode(s, 1000);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(to_string(refused.error()), "the filter /Crypt with the crypt filter /StdCF is not supported");
    // The same dictionary and data now decode: the state of the stream, not its /Filter, is what
    // changed.
    s.crypt = Stream::Crypt::decrypted;
    EXPECT_EQ(decode(s, 1000), "x");
    s.crypt = Stream::Crypt::undecryptable;
    EXPECT_EQ(to_string(decode(s, 1000).error()), "corrupt /Crypt data: the stream does not decrypt");
}

// Each filter may fill the cap and is stopped one byte past it; bombs stop there too,
// long before their output.
TEST(PdfFilter, EveryFilterStopsAtTheCap) {
    // LZW: a growing run of one byte, code c standing for c - 256 bytes, then the
    // longest entry (3839 bytes) again and again
    std::vector<unsigned> run{256, 'a'};
    // Each code names the entry that is being added at that moment, the previous string plus its
    // own first byte. So 258 is two bytes, 259 three, and 4095 is 3839.
    for (unsigned c = 258; c < 4096; ++c) run.push_back(c);
    std::vector<unsigned> bomb = run;
    for (int i = 0; i < 3000; ++i) bomb.push_back(4095);  // 3837 bytes per 12-bit code
    struct Case {
        const char* name;
        std::string filter;
        std::string data;
        std::size_t size;  // decoded
    };
    // The LZW bomb yields 1 byte for the first 'a', then 2 + 3 + ... + 3839 = 7370879, then 3000
    // times 3839, together 18887880. The run-length bomb gives 128 bytes for each of 65536 pairs
    // and the base-85 one 4 bytes for each z.
    const Case cases[] = {
        {"Flate", "FlateDecode", deflate(std::string(1000, 'a')), 1000},
        {"LZW", "LZWDecode", lzw_codes({'a', 'b', 'c', 257}, 1), 3},
        {"A85", "ASCII85Decode", "zzz~>", 12},
        {"AHx", "ASCIIHexDecode", repeated("41", 4097) + ">", 4097},
        {"RL", "RunLengthDecode", repeated("\x81x", 10), 1280},
        {"LZW bomb", "LZWDecode", lzw_codes(bomb, 1), 1 + (3839 * 3840 / 2 - 1) + 3000 * 3839},
        {"RL bomb", "RunLengthDecode", repeated("\x81x", 1 << 16), 128u << 16},
        {"A85 bomb", "ASCII85Decode", repeated("z", 1 << 20), 4u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = apply(c.filter, c.data, c.size);
        ASSERT_TRUE(at.has_value()) << to_string(at.error());
        EXPECT_EQ(at->size(), c.size);
        const auto past = apply(c.filter, c.data, c.size - 1);
        ASSERT_FALSE(past.has_value());
        EXPECT_EQ(past.error().kind, DecodeError::Kind::cap);
        EXPECT_EQ(to_string(past.error()), "the decoded data would pass the cap of " + std::to_string(c.size - 1) + " bytes");
        // The smallest case decodes to 3 bytes, so a cap of 2 has to stop them all.
        const auto small = apply(c.filter, c.data, 2);
        ASSERT_FALSE(small.has_value());
        EXPECT_EQ(small.error().kind, DecodeError::Kind::cap);
    }
}

TEST(Deflate, IsAZlibStreamThatInflatesBack) {
    const std::string data = std::string(100000, 'x') + "tail";
    const std::string z = deflate(data);
    // Asserted so that the first byte can be read below.
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78);  // RFC 1950, deflate with a 32 KiB window
    // 100004 bytes under 1000 shows that the data is really compressed, not just wrapped in a zlib
    // frame.
    EXPECT_LT(z.size(), 1000u);
    const auto back = inflate(z, 1 << 20);
    ASSERT_TRUE(back) << to_string(back.error());
    EXPECT_EQ(*back, data);
    // Empty input still makes a complete zlib stream, and it inflates to an empty string without
    // an error.
    const auto empty = inflate(deflate(""), 16);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

}  // namespace
}  // namespace belvarn_formats::pdf
