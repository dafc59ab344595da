/*
 * Checks stream decoding from small streams built in memory, each made of a dictionary written as
 * PDF text and a run of data. Outcomes are flattened to one string, so a table can hold decoded
 * bytes, limit hits and failure messages alike. The limits sit right at the decoded size and one
 * below it, where an off-by-one would show. Filters left to the library and the memory used when
 * counting have tests of their own.
 */
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

namespace belvarn_formats::zugferd::extract {
namespace {

// The text must parse as a dictionary, since the result is used unchecked. The crypt field keeps
// its default.
pdf::Stream stream_of(std::string_view dict, std::string_view data) {
    auto o = pdf::parse_object(dict);
    pdf::Stream s;
    s.dict = std::get<pdf::Dictionary>(o->value);
    s.data = data;
    return s;
}

// The outcome as one text: the bytes, "limit" or "failure: " and the message.
std::string shown(const Outcome& o) {
    if (std::holds_alternative<PastLimit>(o)) return "limit";
    if (const auto* f = std::get_if<Failure>(&o)) return "failure: " + f->message;
    const auto& d = std::get<Decoded>(o);
    return std::string(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size());
}

// Cuts off the two-byte zlib header; the four checksum bytes stay at the end.
std::string raw_deflate(std::string_view data) { return pdf::deflate(data).substr(2); }

TEST(Decode, DecodesUnderTheLimitOrSaysWhy) {
    const std::string zeros(100000, '\0');
    const std::string zlib = pdf::deflate(zeros);
    // The header bytes become 0x78 0x79, or 30841, which is not a multiple of 31 as zlib demands.
    // The deflate data from the third byte on is intact.
    std::string bad_header = zlib;
    bad_header[0] = 'x';
    bad_header[1] = 'y';
    std::string bad_checksum = pdf::deflate("hello");
    // The last byte belongs to the checksum, so flipping a bit there leaves the deflate data
    // whole.
    bad_checksum.back() = static_cast<char>(bad_checksum.back() ^ 1);
    const std::string garbage = "this is no deflate data at all";
    // Half the stream has no final block, so the raw retry fails too and the first message is the
    // one expected.
    const std::string cut = zlib.substr(0, zlib.size() / 2);
    // Here the first two bytes are real deflate data, so the retry that skips them starts in the
    // wrong place.
    const std::string no_header = raw_deflate("hello hello");
    struct Case {
        std::string_view why;
        std::string dict;
        // A view, so the strings above must outlive the table.
        std::string_view data;
        std::uint64_t limit;
        std::string want;
    };
    const Case cases[] = {
        {"no filter at the limit", "<< >>", "0123456789", 10, "0123456789"},
        {"no filter past the limit", "<< >>", "0123456789", 9, "limit"},
        {"100000 zeros at 100000", "<< /Filter /FlateDecode >>", zlib, 100000, zeros},
        {"100000 zeros at 99999", "<< /Filter /FlateDecode >>", zlib, 99999, "limit"},
        {"a damaged zlib header: the raw retry", "<< /Filter /FlateDecode >>", bad_header, 100000, zeros},
        {"a wrong checksum: the raw retry", "<< /Filter /FlateDecode >>", bad_checksum, 100, "hello"},
        {"garbage: the first message", "<< /Filter /FlateDecode >>", garbage, 100,
         "failure: corrupt /FlateDecode data: incorrect header check"},
        {"cut off", "<< /Filter /FlateDecode >>", cut, 100000,
         "failure: corrupt /FlateDecode data: the stream ends before its end-of-stream marker"},
        {"empty content", "<< /Filter /FlateDecode >>", "", 0, ""},
        {"filter array of one", "<< /Filter [/FlateDecode] >>", zlib, 99999, "limit"},
        {"raw deflate without header: retried from its third byte", "<< /Filter /FlateDecode >>", no_header, 100,
         "failure: corrupt /FlateDecode data: incorrect header check"},
        {"ASCIIHex through the library", "<< /Filter /ASCIIHexDecode >>", "414243>", 3, "ABC"},
        {"ASCIIHex past the cap", "<< /Filter /ASCIIHexDecode >>", "414243>", 2, "limit"},
        {"an unreadable /Filter", "<< /Filter 12 >>", "x", 10, "failure: unreadable /Filter: /Filter being an integer is no name or array of names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(shown(decode(stream_of(c.dict, c.data), c.limit, true)), c.want);
    }
}

TEST(Decode, PredictorsAndChainsGoThroughTheLibrary) {
    // With four columns, the eight bytes make two rows, each led by a filter byte in the PNG
    // scheme.
    const std::string rows = pdf::testing::png_up("abcdefgh", 4);
    const std::string packed = pdf::deflate(rows);
    const auto png = stream_of("<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> >>", packed);
    EXPECT_EQ(shown(decode(png, 100, true)), "abcdefgh");
    // The eight decoded bytes are one too many for this limit.
    EXPECT_EQ(shown(decode(png, 7, true)), "limit");
    const std::string hexed = pdf::testing::hex(pdf::deflate("chained")) + ">";
    // Filters apply in array order: the hex is undone first, then the deflate, the reverse of how
    // the data was built.
    const auto chain = stream_of("<< /Filter [/ASCIIHexDecode /FlateDecode] >>", hexed);
    EXPECT_EQ(shown(decode(chain, 100, false)), "chained");  // the library's bytes come back even when counting
    // "chained" has seven bytes, so the limit holds on the library's route even when only
    // counting.
    EXPECT_EQ(shown(decode(chain, 6, false)), "limit");
}

TEST(Decode, CountsWithOneBufferOfAtMost64KiB) {
    // 5242880 bytes, or 80 buffers of 64 KiB, so a count that kept its output would be plain to
    // see in the capacity.
    const std::string big(std::size_t{5} << 20, 'z');
    const std::string zlib = pdf::deflate(big);
    // The limit equals the size exactly, which must still pass.
    const Outcome counted = decode(stream_of("<< /Filter /FlateDecode >>", zlib), big.size(), false);
    ASSERT_TRUE(std::holds_alternative<Decoded>(counted));
    EXPECT_EQ(std::get<Decoded>(counted).count, big.size());
    EXPECT_LE(std::get<Decoded>(counted).bytes.capacity(), 65536u);
    // When keeping, the buffer doubles up to 4194304 bytes; the next step is cut to 1048577, which
    // ends at the limit plus one.
    const Outcome kept = inflate_with(zlib, big.size(), true, true);
    ASSERT_TRUE(std::holds_alternative<Decoded>(kept));
    EXPECT_EQ(std::get<Decoded>(kept).bytes.size(), big.size());
    EXPECT_LE(std::get<Decoded>(kept).bytes.capacity(), big.size() + 1);  // never past limit + 1
    // a limit smaller than a chunk allocates no more than the limit and a byte
    const Outcome small = inflate_with(zlib, 100, true, true);
    // A buffer of 101 bytes fills up, and 101 is over 100.
    EXPECT_TRUE(std::holds_alternative<PastLimit>(small));
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
