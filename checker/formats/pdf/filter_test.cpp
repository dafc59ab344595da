#include "formats/pdf/filter.hpp"
#include "formats/pdf/pdf_testing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace belvarn_formats::pdf {
namespace {

using testing::deflated;

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// rows of `width` bytes, the n-th encoded with PNG type types[n], bpp bytes per pixel
std::string png(const std::vector<std::string>& rows, const std::vector<int>& types, std::size_t bpp) {
    std::string out;
    std::string prev(rows[0].size(), '\0');
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += static_cast<char>(types[r]);
        const auto& x = rows[r];
        for (std::size_t i = 0; i < x.size(); ++i) {
            const int a = i >= bpp ? static_cast<unsigned char>(x[i - bpp]) : 0;
            const int b = static_cast<unsigned char>(prev[i]);
            const int c = i >= bpp ? static_cast<unsigned char>(prev[i - bpp]) : 0;
            const int pred = types[r] == 0 ? 0 : types[r] == 1 ? a : types[r] == 2 ? b : types[r] == 3 ? (a + b) / 2 : paeth(a, b, c);
            out += static_cast<char>(static_cast<unsigned char>(x[i]) - pred);
        }
        prev = x;
    }
    return out;
}

TEST(PdfFilter, UndoesPngPredictorsRowByRow) {
    const std::vector<std::string> rows{"\x01\x02\x03\x04\xFF\x10", "\x04\x06\x08\x09\x01\x02", "\x90\x80\x70\x60\x50\x40",
                                        "\x05\x05\x05\x05\x05\x05", "\xF0\x0F\xF0\x0F\xF0\x0F"};
    std::string plain;
    for (const auto& r : rows) plain += r;
    for (const std::size_t colors : {1u, 2u, 3u}) {
        SCOPED_TRACE(colors);
        const std::string data = deflated(png(rows, {0, 1, 2, 3, 4}, colors));
        const auto got = inflate(data, 1000, Predictor{12, static_cast<std::int64_t>(colors), 8, static_cast<std::int64_t>(6 / colors)});
        ASSERT_TRUE(got.has_value()) << to_string(got.error());
        EXPECT_EQ(*got, plain);
        // the output may reach the cap, not pass it
        EXPECT_TRUE(inflate(data, plain.size(), Predictor{12, static_cast<std::int64_t>(colors), 8, static_cast<std::int64_t>(6 / colors)}));
        const auto over = inflate(data, plain.size() - 1, Predictor{12, static_cast<std::int64_t>(colors), 8, static_cast<std::int64_t>(6 / colors)});
        ASSERT_FALSE(over.has_value());
        EXPECT_EQ(over.error().kind, DecodeError::Kind::cap);
    }
}

TEST(PdfFilter, UndoesTiffPredictors) {
    struct Case {
        const char* name;
        Predictor p;
        std::string encoded, want;
    };
    const Case cases[] = {
        {"8 bits, 2 colours", {2, 2, 8, 2}, std::string("\x0A\x14\x05\x05", 4), std::string("\x0A\x14\x0F\x19", 4)},
        {"16 bits", {2, 1, 16, 2}, std::string("\x01\x02\x02\x02", 4), std::string("\x01\x02\x03\x04", 4)},
        {"4 bits", {2, 1, 4, 4}, std::string("\x12\xF5", 2), std::string("\x13\x27", 2)},
        {"two rows start afresh", {2, 1, 8, 2}, std::string("\x01\x01\x01\x01", 4), std::string("\x01\x02\x01\x02", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = inflate(deflated(c.encoded), 100, c.p);
        ASSERT_TRUE(got.has_value()) << to_string(got.error());
        EXPECT_EQ(*got, c.want);
    }
}

TEST(PdfFilter, DecodesTheChainOrNamesTheFault) {
    const std::string zeros(100000, '\0');
    const std::string z = deflated(zeros);
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        std::uint64_t cap;
        std::expected<std::size_t, DecodeError::Kind> want;
        std::string message;
    };
    const Case cases[] = {
        {"no filter", "<< >>", "0123456789", 10, 10, ""},
        {"no filter past the cap", "<< >>", "0123456789", 9, std::unexpected(DecodeError::Kind::cap),
         "the decoded data would pass the cap of 9 bytes"},
        {"flate at the cap", "<< /Filter /FlateDecode >>", z, 100000, 100000, ""},
        {"flate past the cap", "<< /Filter [/FlateDecode] >>", z, 99999, std::unexpected(DecodeError::Kind::cap), ""},
        {"two flates", "<< /Filter [/FlateDecode /FlateDecode] >>", deflated(z), 100000, 100000, ""},
        {"filter 12", "<< /Filter 12 >>", z, 100, std::unexpected(DecodeError::Kind::filter_list),
         "/Filter being an integer is no name or array of names"},
        {"an array holding a string", "<< /Filter [/FlateDecode (x)] >>", z, 100,
         std::unexpected(DecodeError::Kind::filter_list), "/Filter holding a string is no name or array of names"},
        {"not yet", "<< /Filter /LZWDecode >>", z, 100, std::unexpected(DecodeError::Kind::unsupported),
         "the filter /LZWDecode is not supported"},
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
        {"bad row type", "<< /Filter /FlateDecode /DecodeParms << /Predictor 10 /Columns 2 >> >>", deflated("\x07xy"), 100,
         std::unexpected(DecodeError::Kind::corrupt), "corrupt /FlateDecode data: PNG predictor row type 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = parse_object(c.dict);
        ASSERT_TRUE(d.has_value());
        const Stream s{std::get<Dictionary>(d->value), c.data};
        const auto got = decode(s, c.cap);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "" : to_string(got.error()));
        if (got) {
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

}  // namespace
}  // namespace belvarn_formats::pdf
