#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace belvarn_formats::zugferd::extract {
namespace {

TEST(Integer, ReadsOneTokenOrLeavesThePosition) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> want;
        std::size_t pos_after;
    };
    const Case cases[] = {
        {" \t\r\n\f12 ", 12, 7},       {"+7", 7, 2},           {"-0012x", -12, 5},
        {"-", std::nullopt, 0},        {"+ 1", std::nullopt, 0}, {"x1", std::nullopt, 0},
        {"99999999999999999999", top, 20}, {"-99999999999999999999", bottom, 21},
        {"9223372036854775807", top, 19},  {"-9223372036854775808", bottom, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t pos = 0;
        EXPECT_EQ(integer(c.text, pos), c.want);
        EXPECT_EQ(pos, c.pos_after);
    }
}

TEST(Integers, ReadsABracketedArrayOrNothing) {
    struct Case {
        std::string_view text;
        std::optional<std::vector<std::int64_t>> want;
        std::size_t pos_after;
    };
    const Case cases[] = {
        {" [1 2 9] /x", std::vector<std::int64_t>{1, 2, 9}, 8},
        {"[]", std::vector<std::int64_t>{}, 2},
        {" 12 0 R", std::nullopt, 0},
        {"[1 2", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t pos = 0;
        EXPECT_EQ(integers(c.text, pos), c.want);
        EXPECT_EQ(pos, c.pos_after);
    }
}

TEST(XrefStreamsAreBounded, RefusesUnboundedWidthsAndCounts) {
    const std::string zero = "a cross-reference stream declares entries of zero width";
    struct Case {
        std::string_view text;
        std::string want;  // empty: passes
    };
    const Case cases[] = {
        {"<< /Type /XRef /Size 10 /W [1 2 9] >>",
         "a cross-reference stream declares field widths /W [1, 2, 9]; each is at most 8 bytes"},
        {"<< /Type /XRef /Size 10 /W [1 2 8] >>", ""},
        {"<< /Size 8388608 /W [1 2 1] >>",
         "a cross-reference stream declares /Size 8388608 and sections [8388608]; a PDF holds at most 8388607 objects"},
        {"<< /Size 8388607 /W [1 2 1] >>", ""},
        {"<< /Size 20 /Index [0 5 10 8388608] /W [1 2 1] >>",
         "a cross-reference stream declares /Size 20 and sections [5, 8388608]; a PDF holds at most 8388607 objects"},
        {"<< /Size 9000000 /W [1 2 1] >>",
         "a cross-reference stream declares /Size 9000000 and sections [9000000]; a PDF holds at most 8388607 objects"},
        {"<< /W [0 0 0] /Size 0 >>", ""},
        {"<< /W [0 0 0] /Size 3 >>", zero},
        {"<< /W [0 0 0] /Size 3 /Index [0 0] >>", ""},
        {"<< /W [1 -2 1] /Size 3 >>",
         "a cross-reference stream declares field widths /W [1, -2, 1]; each is at most 8 bytes"},
        {"<< /Size 3 /D << /W [1 2 9] >> >>", ""},         // nested dictionary: not the outer /W
        {"<< /Size 3 /A [ /W [1 2 9] ] >>", ""},           // inside an array
        {"<< /Size 3 >>", ""},                             // a classic trailer
        {"<< /Size 3 /#57 [1 2 9] >>",
         "a cross-reference stream declares field widths /W [1, 2, 9]; each is at most 8 bytes"},
        {"<< /Size 3 /W [1 2 1] >>stream\n<< /W [1 2 9] /Size 3 >>\nendstream", ""},
        {"<< /Size 3 /W [1 2 1] >> stream << /W [9] /Size 3 >>", ""},  // no endstream: the scan stops
        {"% << /Size 3 /W [9] >>\n(<< /Size 3 /W [9] >>) <</Size 3 /W [1 2 1]>>", ""},
        {"<< /Size 3 /W 12 0 R >>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xref_streams_are_bounded(c.text).value_or(""), c.want);
    }
}

TEST(ObjectStreamsOnly, KeepsObjectStreamsPackedAndDropsTheRest) {
    pdf::Object objstm{pdf::Stream{}};
    pdf::set(std::get<pdf::Stream>(objstm.value).dict, "Type", pdf::Object{pdf::Name{"ObjStm"}});
    EXPECT_TRUE(object_streams_only({1, 0}, objstm));
    EXPECT_EQ(pdf::name_of(std::get<pdf::Stream>(objstm.value).dict, "Type"), "DeferredObjStm");
    pdf::Object other{pdf::Stream{}};
    EXPECT_FALSE(object_streams_only({2, 0}, other));
    pdf::Object dict{pdf::Dictionary{}};
    EXPECT_FALSE(object_streams_only({3, 0}, dict));
}

// An object stream of n objects "<< /N k >>", deflated.
std::string object_stream(std::uint32_t first_number, std::size_t count, std::size_t padding) {
    std::string header, body;
    for (std::size_t k = 0; k < count; ++k) {
        header += std::to_string(first_number + k) + " " + std::to_string(body.size()) + " ";
        body += "<< /N " + std::to_string(k) + " /P (" + std::string(padding, 'p') + ") >> ";
    }
    return header + body;
}

TEST(Load, MeasuresObjectStreamsAgainstThePerCallBudgetBeforeUnpacking) {
    const std::string data = object_stream(5, 10, 1000);
    auto pdf_with = [&](const std::string& packed) {
        pdf::testing::Builder b;
        b.object(1, "<< /Type /Catalog >>");
        b.stream(2, "<< /Type /ObjStm /N 10 /First " + std::to_string(data.find("<<")) + " /Filter /FlateDecode",
                 packed);
        b.finish(b.table("/Root 1 0 R"));
        return b.out;
    };
    const std::string bytes = pdf_with(pdf::deflate(data));
    {
        Budget budget = Budget::of({1 << 20, data.size(), 10000});
        auto doc = load(bytes, budget);
        ASSERT_TRUE(doc) << to_string(doc.error());
        EXPECT_EQ(budget.inflated, data.size());
    }
    {
        Budget budget = Budget::of({1 << 20, data.size() - 1, 10000});
        auto doc = load(bytes, budget);
        ASSERT_FALSE(doc);
        EXPECT_EQ(to_string(doc.error()), "the document structure (an object or cross-reference stream) inflates past "
                                          "the per-call limit of " + std::to_string(data.size() - 1) + " inflated bytes");
    }
    {
        Budget budget = Budget::of({data.size() - 1, 1 << 20, 10000});
        auto doc = load(bytes, budget);
        ASSERT_FALSE(doc);
        EXPECT_EQ(to_string(doc.error()), "the document structure (an object or cross-reference stream) inflates past "
                                          "the per-stream limit of " + std::to_string(data.size() - 1) + " bytes");
    }
    {
        Budget budget = Budget::of({1 << 20, 1 << 20, 10000});
        auto doc = load(pdf_with("garbage, not deflate"), budget);
        ASSERT_FALSE(doc);
        EXPECT_TRUE(to_string(doc.error()).starts_with("the document structure (an object or cross-reference stream) "
                                                       "does not decode: corrupt /FlateDecode data: "))
            << to_string(doc.error());
    }
}

// Object streams that inflate far past 128 MiB from a few hundred KiB: refused while
// measuring, with no more than one buffer held.
TEST(Load, RefusesObjectStreamsPastTheDefaultPerCallLimit) {
    const std::string zeros(std::size_t{48} << 20, ' ');
    const std::string packed = pdf::deflate(zeros);
    pdf::testing::Builder b;
    b.object(1, "<< /Type /Catalog >>");
    for (std::uint32_t n = 2; n < 6; ++n) b.stream(n, "<< /Type /ObjStm /N 0 /First 0 /Filter /FlateDecode", packed);
    b.finish(b.table("/Root 1 0 R"));
    const auto got = extract(b.out, Limits{});
    ASSERT_FALSE(got);
    EXPECT_EQ(to_string(got.error()), "the document structure (an object or cross-reference stream) inflates past the "
                                      "per-call limit of 134217728 inflated bytes");
}

// A cross-reference stream of `rows` rows of widths 1 2 2, the first naming object 1.
std::string xref_stream_chain(std::size_t links, std::size_t padding_rows) {
    pdf::testing::Builder b;
    const std::size_t catalog = b.object(1, "<< /Type /Catalog >>");
    std::optional<std::size_t> prev;
    std::size_t at = 0;
    for (std::size_t k = 0; k < links; ++k) {
        std::string rows = pdf::testing::row(0, 0, 65535) + pdf::testing::row(1, catalog, 0);
        rows += std::string(padding_rows * 5, '\0');
        const std::uint32_t number = static_cast<std::uint32_t>(2 + k);
        std::string dict = "<< /Type /XRef /Size 2 /W [1 2 2] /Root 1 0 R /Filter /FlateDecode";
        if (prev) dict += " /Prev " + std::to_string(*prev);
        at = b.stream(number, dict, pdf::deflate(rows));
        prev = at;
    }
    b.finish(at);
    return b.out;
}

TEST(Load, CountsCrossReferenceStreamsOnceAgainstThePerCallBudget) {
    const std::string chain = xref_stream_chain(8, 20000);  // 8 x 100 KB inflated
    const std::uint64_t one = 10 + 20000 * 5;
    {
        Budget budget = Budget::of({1 << 20, 8 * one, 10000});
        auto doc = load(chain, budget);
        ASSERT_TRUE(doc) << to_string(doc.error());
        EXPECT_EQ(budget.inflated, 8 * one);  // both loads read them, the budget counts them once
    }
    {
        Budget budget = Budget::of({1 << 20, 8 * one - 1, 10000});
        auto doc = load(chain, budget);
        ASSERT_FALSE(doc);
        EXPECT_EQ(to_string(doc.error()), "the document structure (an object or cross-reference stream) inflates past "
                                          "the per-call limit of " + std::to_string(8 * one - 1) + " inflated bytes");
    }
}

TEST(Load, NamesTheRawScanAndTheLibraryAsUnreadable) {
    const auto scan = extract(std::string_view("%PDF-1.7\n1 0 obj << /Type /XRef /Size 9000000 /W [1 2 1] >> endobj"),
                              Limits{});
    ASSERT_FALSE(scan);
    EXPECT_EQ(to_string(scan.error()), "not a readable PDF: a cross-reference stream declares /Size 9000000 and "
                                       "sections [9000000]; a PDF holds at most 8388607 objects");
    const auto nothing = extract(std::string_view("%PDF-1.7\nnothing here"), Limits{});
    ASSERT_FALSE(nothing);
    EXPECT_TRUE(to_string(nothing.error()).starts_with("not a readable PDF: ")) << to_string(nothing.error());
    const auto deep = extract("%PDF-1.7\n1 0 obj " + std::string(100000, '[') + " endobj\ntrailer << /Root 1 0 R >>",
                              Limits{});
    ASSERT_FALSE(deep);
    EXPECT_TRUE(to_string(deep.error()).starts_with("not a readable PDF: ")) << to_string(deep.error());
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
