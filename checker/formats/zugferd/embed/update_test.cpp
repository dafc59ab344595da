/*
 * Checks the low-level half of embedding: turning PDF objects into bytes, scanning an existing PDF
 * for its last cross-reference section, and appending an incremental update to it. The scans are
 * pure functions of a byte string, so they are driven by tables of inputs. The update tests follow
 * one path: Update::make takes the input, object and stream append to the buffer and record an
 * entry with its offset, and finish consumes the update and writes the cross-reference section.
 * Expected output is spelled out byte for byte, because a cross-reference section is only usable
 * if its offsets match exactly.
 */
#include "formats/zugferd/embed/embed.hpp"

#include "formats/pdf/pdf_testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace belvarn_formats::zugferd::embed {
namespace {

using namespace std::chrono;

// Serialises into a default Update, which has no input in front, so the buffer holds the object's
// bytes alone.
std::string written(const pdf::Object& o) {
    Update u;
    write_object(u, o);
    return u.buffer;
}

// A parse failure is recorded with EXPECT and a default object returned, so the remaining checks
// of the test still run.
pdf::Object parsed(std::string_view text) {
    pdf::ParseError error;
    auto o = pdf::parse_object(text, &error);
    EXPECT_TRUE(o) << error.what;
    return o ? *o : pdf::Object{};
}

// A value has one spelling on output whatever it had on input: strings come out in hexadecimal
// even when their hex flag is false, and a dictionary puts a blank after each value, so /F <61> is
// followed by " >>". Array elements are only separated by blanks, with none before the bracket.
TEST(EmbedSerialiser, WritesEachKindInItsOneForm) {
    struct Case {
        pdf::Object object;
        std::string_view want;
    };
    // /Type is set before /F and must come out first, so entries keep the order of insertion
    // rather than being sorted.
    pdf::Dictionary filespec;
    pdf::set(filespec, "Type", {pdf::Name{"Filespec"}});
    pdf::set(filespec, "F", {pdf::String{"a", false}});
    // Reals use few digits: -0.1F gives -0.1, not the longer decimal expansion of the float. In
    // names the number sign is escaped along with blanks, delimiters and non-ASCII bytes, since it
    // introduces an escape itself. A stream used as a plain value becomes null, because PDF allows
    // streams only as indirect objects. In the last row #41 is read as A and written back as a
    // plain A, while #20 has to stay escaped.
    const Case cases[] = {
        {{std::move(filespec)}, "<</Type /Filespec /F <61> >>"},
        {{pdf::Dictionary{}}, "<<>>"},
        {{pdf::Array{}}, "[]"},
        {{pdf::Null{}}, "null"},
        {{true}, "true"},
        {{false}, "false"},
        {{std::int64_t{-42}}, "-42"},
        {{1.0F}, "1"},
        {{0.5F}, "0.5"},
        {{-0.1F}, "-0.1"},
        {{123456.7F}, "123456.7"},
        {{pdf::Name{"A B#"}}, "/A#20B#23"},
        {{pdf::Name{"\xE9"}}, "/#E9"},
        {{pdf::Name{"text/xml"}}, "/text#2Fxml"},
        {{pdf::Name{"()<>[]{}%\t\n\r\f"}}, "/#28#29#3C#3E#5B#5D#7B#7D#25#09#0A#0D#0C"},
        {{pdf::String{"", false}}, "<>"},
        {{pdf::String{"\x01\xAB", true}}, "<01AB>"},
        {{pdf::Reference{{12, 3}}}, "12 3 R"},
        {{pdf::Stream{}}, "null"},
        {parsed("[1 [2 <</K [(x)]>>] /N]"), "[1 [2 <</K [<78>] >>] /N]"},
        {parsed("<</#41#20B 1>>"), "<</A#20B 1 >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(written(c.object), c.want);
    }
    Update u;
    write_name(u, "A B#");
    EXPECT_EQ(u.buffer, "/A#20B#23");
}

// An array with a single element or none gets no blanks, so the nested brackets must come back
// byte for byte.
TEST(EmbedSerialiser, NestsAsDeepAsTheParserAllowsWithoutRecursion) {
    std::string deep(pdf::max_depth - 1, '[');
    deep += std::string(pdf::max_depth - 1, ']');
    EXPECT_EQ(written(parsed(deep)), deep);
}

// The choice is made for the whole string: one character outside the range from blank (20) to
// tilde (7E) turns every character into big-endian UTF-16 after the mark FEFF. That is why the M
// of the second row becomes 004D. The empty string gets no mark.
TEST(EmbedText, IsAsciiWhenPrintableElseUtf16WithItsMark) {
    struct Case {
        std::string_view text;
        std::string_view written;
    };
    const Case cases[] = {
        {"factur-x.xml", "<6661637475722D782E786D6C>"},
        {"M\xC3\xBCller", "<FEFF004D00FC006C006C00650072>"},
        {"", "<>"},
        {" ~", "<207E>"},
        {"a\tb", "<FEFF006100090062>"},  // a tab is not printable
        {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},  // a surrogate pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(written(text(c.text)), c.written);
    }
    // The flag has to be read from the object, since the serialiser writes hexadecimal whether it
    // is set or not.
    const pdf::Object x = text("x");
    const auto* s = std::get_if<pdf::String>(&x.value);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->hex);
}

// Times before 1970 are clamped to the epoch instead of giving an earlier date.
TEST(EmbedPdfDate, IsUtcToTheSecondAndNeverBeforeTheEpoch) {
    struct Case {
        Time time;
        std::string_view want;
    };
    // Fractions are cut off, not rounded: 23:59:58.999 stays at second 58. The leap day checks the
    // calendar conversion.
    const Case cases[] = {
        {Time{}, "D:19700101000000+00'00'"},
        {Time{} - seconds{1}, "D:19700101000000+00'00'"},
        {Time{} - days{400}, "D:19700101000000+00'00'"},
        {sys_days{2024y / 2 / 29} + hours{23} + minutes{59} + seconds{58} + milliseconds{999},
         "D:20240229235958+00'00'"},
        {sys_days{2026y / 12 / 18} + hours{6}, "D:20261218060000+00'00'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(pdf_date(c.time), c.want);
    }
}

TEST(EmbedScans, FindTheLastStartxrefAndTheFormOfItsSection) {
    struct Case {
        std::string_view why;
        std::string bytes;
        std::optional<std::uint64_t> want;
    };
    // The whole token after the keyword must be a number, so 12a gives nothing rather than 12. The
    // largest accepted value is 2^64 - 1, and one more is refused instead of wrapping. In the last
    // row 39 blanks and the digit 1 fill the 40 bytes, so the 2 is cut off and the result is 1.
    const Case cases[] = {
        {"blanks and line ends", "startxref \r\n  1234\r\n%%EOF", 1234},
        {"nothing after it", "startxref\n%%EOF", std::nullopt},
        {"the last one counts", "startxref\n1\n%%EOF\nstartxref\n2\n%%EOF\n", 2},
        {"a plus sign", "startxref\n+7\n", 7},
        {"a minus sign", "startxref\n-7\n", std::nullopt},
        {"a sign alone", "startxref\n+\n", std::nullopt},
        {"the largest", "startxref\n18446744073709551615\n", 18446744073709551615u},
        {"overflow", "startxref\n18446744073709551616\n", std::nullopt},
        {"other characters", "startxref\n12a\n", std::nullopt},
        {"a vertical tab separates", "startxref\v99\v", 99},
        {"none", "%PDF-1.7\n", std::nullopt},
        {"only the next 40 bytes", "startxref" + std::string(39, ' ') + "12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(last_startxref(c.bytes), c.want);
    }

    // Only the keyword xref at the offset, after optional PDF white space, means a table;
    // everything else counts as a stream, even an offset at or past the end. Unlike in
    // last_startxref, a vertical tab is not skipped here. Offset 117 lands on "ref" and so misses
    // the keyword.
    const std::string at116 = std::string(116, '%');
    EXPECT_FALSE(xref_is_stream(at116 + "xref\n0 1\n", 116));
    EXPECT_FALSE(xref_is_stream(at116 + " \r\n\t\fxref", 116));
    EXPECT_TRUE(xref_is_stream(at116 + "15 0 obj", 116));
    EXPECT_TRUE(xref_is_stream(at116, 116));
    EXPECT_TRUE(xref_is_stream(at116 + "xre", 116));
    EXPECT_TRUE(xref_is_stream(at116 + "\vxref", 116));
    EXPECT_TRUE(xref_is_stream(at116 + "xref", 117));
    EXPECT_TRUE(xref_is_stream(at116 + "xref", 5000));  // beyond the end
}

TEST(EmbedScans, LookForEncryptInTheLast4096Bytes) {
    EXPECT_FALSE(encrypted("%PDF-1."));
    EXPECT_TRUE(encrypted("/Encrypt"));
    // The key is 8 bytes long, so this string is exactly 4096 bytes and the key starts on the
    // first byte searched. With one more blank the slash falls outside and the key is no longer
    // found.
    const std::string at4096 = "/Encrypt" + std::string(4096 - 8, ' ');
    EXPECT_TRUE(encrypted(at4096));
    EXPECT_FALSE(encrypted("/Encrypt" + std::string(4097 - 8, ' ')));
    EXPECT_FALSE(encrypted("/Encryp"));
}

TEST(EmbedScans, KeyBytesAreAStringsBytesElseEmpty) {
    EXPECT_EQ(key_bytes({pdf::String{"A.xml", false}}), "A.xml");
    EXPECT_EQ(key_bytes({pdf::Name{"A.xml"}}), "");
    EXPECT_EQ(key_bytes({pdf::Reference{{1, 0}}}), "");
}

TEST(EmbedUpdate, AppendsAfterExactlyOneLineFeedAndPointsAtEachHeader) {
    for (const std::string_view input : {"%PDF-1.7\n%%EOF", "%PDF-1.7\n%%EOF\n", ""}) {
        SCOPED_TRACE(input);
        Update u = Update::make(input);
        // A line feed is added only if the input does not already end in one, and the empty input
        // gets one as well.
        const std::size_t base = input.ends_with('\n') ? input.size() : input.size() + 1;
        EXPECT_EQ(u.buffer.substr(0, input.size()), input);
        EXPECT_EQ(u.buffer.size(), base);
        EXPECT_GE(u.buffer.capacity(), input.size() + 16384);
        u.object(7, 2, {pdf::Name{"N"}});
        pdf::Dictionary d;
        // A wrong length on purpose: stream must overwrite it with the real size, 4, while keeping
        // the entry in its place before /Filter.
        pdf::set(d, "Length", {std::int64_t{99}});
        pdf::set(d, "Filter", {pdf::Name{"FlateDecode"}});
        u.stream(8, 0, std::move(d), "data");
        ASSERT_EQ(u.entries.size(), 2u);
        // An offset points at the object's header line, not at its value, as a cross-reference
        // entry requires.
        EXPECT_EQ(u.entries[0].offset, base);
        EXPECT_EQ(u.buffer.substr(base), "7 2 obj\n/N\nendobj\n"
                                         "8 0 obj\n<</Length 4 /Filter /FlateDecode >>\nstream\ndata\nendstream\nendobj\n");
        EXPECT_EQ(u.buffer.substr(u.entries[1].offset, 8), "8 0 obj\n");
    }
}

TEST(EmbedUpdate, WritesATableOfSubsectionsInNumberOrder) {
    Update u = Update::make("%PDF-1.7\n");
    // Written out of order so that finish has to sort: the table below lists 3, 7 and then 12 to
    // 14.
    for (const std::uint32_t n : {12u, 13u, 14u, 3u, 7u}) u.object(n, 0, {pdf::Null{}});
    EXPECT_EQ((runs(u.entries)), (std::vector<embed::Run>{{12, 3}, {3, 1}, {7, 1}}));  // writing order: not yet sorted
    pdf::Dictionary trailer;
    pdf::set(trailer, "Root", {pdf::Reference{{1, 0}}});
    // The table form takes a number from next as well, though it writes no object 15 and /Size
    // stays 15.
    std::uint32_t next = 15;
    const std::size_t start = u.buffer.size();
    const std::string out = std::move(u).finish(9, false, std::move(trailer), next);
    EXPECT_EQ(next, 16u);
    // A table entry is exactly 20 bytes: ten digits, a blank, five digits, a blank, n, a blank and
    // a line feed.
    const auto line = [](std::size_t offset) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", offset);
        return std::string(buf);
    };
    const std::size_t o = 9;  // the first object follows the input
    // Objects 12 to 14 have two-digit numbers and take 21 bytes, object 3 takes 20. So object 3
    // starts at 9 + 63 = 72, object 7 at 92, and the table at 112.
    const std::size_t each = 21;  // "N 0 obj\nnull\nendobj\n" is 20 or 21 bytes
    EXPECT_EQ(out.substr(start), "xref\n3 1\n" + line(o + 3 * each) + "7 1\n" + line(o + 3 * each + 20) +
                                     "12 3\n" + line(o) + line(o + each) + line(o + 2 * each) +
                                     "trailer\n<</Root 1 0 R /Prev 9 /Size 15 >>\nstartxref\n" +
                                     std::to_string(start) + "\n%%EOF\n");
}

TEST(EmbedUpdate, WritesACrossReferenceStreamListingItself) {
    Update u = Update::make("%PDF-1.7\n");
    u.object(4, 1, {pdf::Null{}});
    pdf::Dictionary trailer;
    pdf::set(trailer, "Root", {pdf::Reference{{1, 0}}});
    std::uint32_t next = 5;
    const std::size_t start = u.buffer.size();
    // The previous offset does not fit a signed 64-bit integer, so /Prev is clamped to the largest
    // one.
    const std::string out = std::move(u).finish(UINT64_MAX, true, std::move(trailer), next);
    EXPECT_EQ(next, 6u);
    // Each row is 7 bytes: type 1, a four-byte offset and a two-byte generation. Object 4 is at 9
    // with generation 1, and the stream lists itself as object 5 at 29, which fits the one byte
    // added here. The explicit lengths keep the zero bytes, which would otherwise end the
    // literals.
    const std::string rows = std::string("\x01\x00\x00\x00\x09\x00\x01\x01\x00\x00\x00", 11) +
                             static_cast<char>(start) + std::string("\x00\x00", 2);
    EXPECT_EQ(out.substr(start), "5 0 obj\n<</Root 1 0 R /Prev 9223372036854775807 /Type /XRef /Size 6 /Index [4 2] "
                                 "/W [1 4 2] /Length 14 >>\nstream\n" +
                                     rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

TEST(EmbedUpdate, WidensOffsetsPastFourGibibytes) {
    // 4294967295 is the largest offset four bytes can hold; from the next one on, offsets take
    // eight.
    EXPECT_EQ(offset_width(4294967295u), 4u);
    EXPECT_EQ(offset_width(4294967296u), 8u);
    EXPECT_EQ(offset_width(5000000000u), 8u);
    // 5000000000 is 0x12A05F200, which fills the eight offset bytes between the type and the
    // generation 3. The object number 9 is not part of the row; /Index carries it.
    const Update::Entry far{9, 3, 5000000000u};
    const std::string rows = xref_rows({&far, 1}, offset_width(far.offset));
    EXPECT_EQ(rows, std::string("\x01\x00\x00\x00\x01\x2A\x05\xF2\x00\x00\x03", 11));
}

TEST(EmbedUpdate, RunsAreMaximalAndNoneForNothing) {
    EXPECT_TRUE(runs({}).empty());
    // Numbers 1 and 2 join, the gap before 4 starts a new run, and the largest 32-bit number must
    // form its own run without wrapping to 0.
    const std::vector<Update::Entry> e{{1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4294967295u, 0, 0}};
    EXPECT_EQ(runs(e), (std::vector<embed::Run>{{1, 2}, {4, 1}, {4294967295u, 1}}));
}

}  // namespace
}  // namespace belvarn_formats::zugferd::embed
