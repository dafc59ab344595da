/*
 * Builds small PDF files in memory, hands the bytes to load() and inspects the document or error
 * that comes back. simple() returns four plain objects without a cross-reference, so a test can
 * choose its own ending through table() and finish(), while packed() returns a finished file with
 * two objects inside an object stream. Byte offsets tie a file together: a section's position is
 * taken just before it is appended, so bytes inserted ahead of it later would make it wrong.
 * Outcomes are a clean load, a load with repaired set, or an error whose kind, object and text are
 * compared. The tests share no state.
 */
#include "formats/pdf/pdf.hpp"
#include "formats/pdf/pdf_testing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace belvarn_formats::pdf {
namespace {

using testing::Builder;
using testing::row;

// Keeps the order of doc.objects, so comparisons against it also pin the order of the loaded
// objects, which the tests expect to be ascending by number.
std::vector<Id> ids(const Document& doc) {
    std::vector<Id> out;
    for (const Indirect& o : doc.objects) out.push_back(o.id);
    return out;
}

// Looks up generation 0 only. A result of -1 means that the object is absent or is not an integer,
// so a test value of -1 could not be told from a failure.
std::int64_t int_of(const Document& doc, std::uint32_t n) {
    const auto* i = as<std::int64_t>(find(doc, {n, 0}));
    return i ? *i : -1;
}

// 1 catalogue, 2 pages, 3 a stream, 4 an integer
Builder simple() {
    // The result has no cross-reference, trailer or startxref yet; callers append those, or leave
    // them out on purpose. The dictionary given to stream() is left open, without its closing
    // brackets.
    Builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    b.stream(3, "<< /Note (x)", "hello");
    b.object(4, "42");
    return b;
}

TEST(PdfLoad, ReadsATableAndItsObjects) {
    Builder b = simple();
    b.finish(b.table("/Root 1 0 R"));
    const auto doc = load(b.out);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    EXPECT_FALSE(doc->repaired);
    EXPECT_EQ(ids(*doc), (std::vector<Id>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(doc->highest_number, 4u);
    EXPECT_FALSE(doc->encrypted);
    const Dictionary* root = catalogue(*doc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(name_of(*root, "Type"), "Catalog");
    // lookup() follows the reference and gives the pages dictionary itself, whereas get() below
    // returns the raw value, still a reference, which is what deref() needs in order to report the
    // object it went through.
    const auto* pages = as<Dictionary>(lookup(*doc, *root, "Pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(name_of(*pages, "Type"), "Pages");
    const auto r = deref(*doc, *get(*root, "Pages"));
    EXPECT_EQ(r.through, (Id{2, 0}));
    const auto* st = as<Stream>(find(*doc, {3, 0}));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->data, "hello");
    EXPECT_EQ(int_of(*doc, 4), 42);
}

// The data must come out as "hello" even when /Length is wrong. With /Length 2, for instance, the
// count ends after "he", where no endstream follows, so the real end has to be found from the
// keyword.
TEST(PdfLoad, FindsStreamDataWhateverItsLength) {
    struct Case {
        const char* name;
        std::string dict;
        std::string want;
    };
    const Case cases[] = {
        {"direct", "<< /Length 5 >>", "hello"},
        {"indirect", "<< /Length 9 0 R >>", "hello"},
        {"too short", "<< /Length 2 >>", "hello"},
        {"too long", "<< /Length 500 >>", "hello"},
        {"missing", "<< >>", "hello"},
        {"negative", "<< /Length -1 >>", "hello"},
        {"a reference to nothing", "<< /Length 77 0 R >>", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.object(1, "<< /Type /Catalog >>");
        // The body is spelled out through object(), so the dictionary holds exactly the /Length
        // under test. The line break before endstream is not part of the expected data.
        b.object(3, c.dict + "\nstream\r\nhello\r\nendstream");
        // Target of the indirect case. It lies after the stream that refers to it, so the length
        // cannot be known from a single forward pass.
        b.object(9, "5");
        b.finish(b.table("/Root 1 0 R"));
        const auto doc = load(b.out);
        ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
        const auto* st = as<Stream>(find(*doc, {3, 0}));
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->data, c.want);
    }
}

// Objects 5 and 6 packed in object stream 4, then a cross-reference stream (object 7)
// with /Index and a PNG predictor.
Builder packed(bool hybrid) {
    Builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R /Extra 5 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 /Six 6 0 R >>");
    const std::string objects = "<< /In /Stream >> (six)";
    // Pairs of object number and offset, counted from /First: object 5 at 0 and object 6 at 18,
    // because the dictionary takes 17 bytes and a space follows. The header is 9 bytes long, which
    // becomes /First. Changing the objects string means recomputing the 18.
    const std::string header = "5 0 6 18 ";
    b.stream(4, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Filter /FlateDecode",
             deflate(header + objects));
    std::string rows;
    // Type 1 rows hold a file offset and a generation; type 2 rows hold the containing stream's
    // number and the index within it. With /W [1 2 2] a row is 5 bytes, and two bytes limit
    // offsets to 65535. The order must match /Index [1 2 4 3]: objects 1 and 2, then 4, 5 and 6.
    rows += row(1, b.at(1), 0) + row(1, b.at(2), 0) + row(1, b.at(4), 0) + row(2, 4, 0) + row(2, 4, 1);
    if (hybrid) {
        // Taken before the stream is appended, because /XRefStm has to hold the offset where
        // object 7 begins.
        const std::size_t stm = b.out.size();
        b.stream(7, "<< /Type /XRef /Size 8 /W [1 2 2] /Index [5 2] /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5 >>",
                 deflate(testing::png_up(row(2, 4, 0) + row(2, 4, 1), 5)));
        // the table lists the packed objects as free: only the stream places them
        const std::size_t at = b.out.size();
        b.out += "xref\n0 5\n0000000000 65535 f\r\n";
        for (std::uint32_t n : {1u, 2u}) {
            // A table entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter
            // and a two-byte line end. The extra byte is for the terminating null.
            char line[21];
            std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", b.at(n));
            b.out += line;
        }
        // Entry for object 3, which this file does not define. It keeps the run from 0 to 4
        // unbroken, so the next entry belongs to object 4.
        b.out += "0000000000 00001 f\r\n";
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", b.at(4));
        b.out += line;
        b.out += "5 2\n0000000000 00001 f\r\n0000000000 00001 f\r\n";
        b.out += "trailer\n<< /Size 8 /Root 1 0 R /XRefStm " + std::to_string(stm) + " >>\n";
        b.finish(at);
    } else {
        const std::size_t at = b.out.size();
        b.stream(7, "<< /Type /XRef /Size 8 /Root 1 0 R /W [1 2 2] /Index [1 2 4 3] /Filter /FlateDecode "
                    "/DecodeParms << /Predictor 12 /Columns 5 >>",
                 deflate(testing::png_up(rows, 5)));
        b.finish(at);
    }
    return b;
}

TEST(PdfLoad, UnpacksObjectStreamsThroughEitherCrossReference) {
    for (const bool hybrid : {false, true}) {
        SCOPED_TRACE(hybrid ? "hybrid" : "cross-reference stream");
        const Builder b = packed(hybrid);
        const auto doc = load(b.out);
        ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
        EXPECT_FALSE(doc->repaired);
        // the cross-reference stream lists none of the two as itself
        EXPECT_EQ(ids(*doc), (std::vector<Id>{{1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}));
        const auto* five = as<Dictionary>(find(*doc, {5, 0}));
        ASSERT_NE(five, nullptr);
        EXPECT_EQ(name_of(*five, "In"), "Stream");
        const auto* six = as<String>(find(*doc, {6, 0}));
        ASSERT_NE(six, nullptr);
        EXPECT_EQ(six->bytes, "six");
        EXPECT_GT(doc->inflated, 0u);
        ASSERT_NE(catalogue(*doc), nullptr);
    }
}

TEST(PdfLoad, AnUpdateFreesAnObject) {
    Builder b = simple();
    // The first table must be written before the second object 4 is added, so that it still lists
    // the original one, and its offset is kept for /Prev.
    const std::size_t first = b.table("/Root 1 0 R");
    b.finish(first);
    b.object(4, "43");  // ignored: the update frees 4 instead
    const std::size_t at = b.out.size();
    b.out += "xref\n4 1\n0000000000 00001 f\r\ntrailer\n<< /Size 5 /Root 1 0 R /Prev " + std::to_string(first) + " >>\n";
    b.finish(at);
    const auto doc = load(b.out);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    // The newest section wins over the ones reached through /Prev. Object 4 is in use in the older
    // table, but the update marks it free, so neither 42 nor 43 is loaded.
    EXPECT_EQ(ids(*doc), (std::vector<Id>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_NE(get(doc->trailer, "Prev"), nullptr);  // the newest trailer
}

TEST(PdfLoad, RepairsWhatTheCrossReferencesGetWrong) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        Builder b = simple();
        // The pointer lands seven bytes into the section instead of at its start, so the table
        // cannot be read from there.
        b.finish(b.table("/Root 1 0 R") + 7);
        cases.push_back({"startxref off", b.out});
    }
    {
        Builder b = simple();
        b.table("/Root 1 0 R");
        cases.push_back({"no startxref", b.out});
    }
    {
        Builder b = simple();
        b.out += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
        cases.push_back({"no xref", b.out});
    }
    {
        Builder b = simple();
        // Must come before table(), which writes the recorded offsets into the entries.
        b.offsets[1].second += 3;  // an entry off by three bytes
        b.finish(b.table("/Root 1 0 R"));
        cases.push_back({"an entry off", b.out});
    }
    {
        // With no trailer there is no /Root to follow, so the catalogue has to be recognised among
        // the objects themselves.
        Builder b = simple();
        cases.push_back({"nothing but objects", b.out});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = load(c.bytes);
        ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
        EXPECT_TRUE(doc->repaired);
        EXPECT_EQ(ids(*doc), (std::vector<Id>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
        ASSERT_NE(catalogue(*doc), nullptr);
        EXPECT_EQ(int_of(*doc, 4), 42);
    }
}

TEST(PdfLoad, RepairsPackedObjectsToo) {
    Builder b = packed(false);
    // Overwrites the first digit after the keyword, which is ten bytes long with its newline. The
    // file keeps its length, so the objects stay where they were.
    b.out.replace(b.out.rfind("startxref\n") + 10, 1, "9");  // startxref off
    const auto doc = load(b.out);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    EXPECT_TRUE(doc->repaired);
    // Object 7 appears here but not after a clean load: its own rows do not list it, whereas
    // repair finds it by scanning the file.
    EXPECT_EQ(ids(*doc), (std::vector<Id>{{1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
    EXPECT_NE(catalogue(*doc), nullptr);  // from the cross-reference stream's dictionary
}

TEST(PdfLoad, PrevLoopsEnd) {
    Builder b = simple();
    // The section's offset is known only once it has been written, so /Prev 0 is a placeholder
    // that is cut off and replaced below. The cut comes after the section's start, so the offset
    // stays valid.
    const std::size_t at = b.table("/Root 1 0 R /Prev 0");
    // the /Prev names the section itself
    std::string bytes = b.out.substr(0, b.out.rfind("/Prev")) + "/Prev " + std::to_string(at) + " >>\n";
    bytes += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
    const auto doc = load(bytes);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    // The loop is simply not followed a second time; it does not count as damage, and the four
    // objects load from the table as usual.
    EXPECT_FALSE(doc->repaired);
    EXPECT_EQ(doc->objects.size(), 4u);
}

TEST(PdfLoad, DeepNestingFailsTheLoad) {
    Builder b = simple();
    b.object(5, std::string(100000, '['));
    b.finish(b.table("/Root 1 0 R"));
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "while repairing" : "through the table");
        std::string bytes = b.out;
        // Removing startxref makes the table unreachable, which forces the repair path. Both paths
        // must report the same error, so excessive nesting is not something repair may skip over.
        if (broken) bytes.resize(bytes.rfind("startxref"));
        const auto doc = load(bytes);
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(doc.error().kind, Error::Kind::too_deep);
        EXPECT_EQ(doc.error().object, (Id{5, 0}));
        // The object's header takes 8 bytes and the first 256 brackets are accepted, so the
        // reported offset is that of the 257th, at index 256 within the body.
        EXPECT_EQ(to_string(doc.error()), "object 5 0 at offset " + std::to_string(b.at(5) + 8 + 256) +
                                              ": objects nest deeper than 256 levels");
    }
}

TEST(PdfLoad, ReferenceCyclesResolveToNothing) {
    Builder b;
    // Loop runs from 2 to 3 and back to 2, and Self points at itself; both must end in null. Chain
    // goes through 5 to 6 and reaches a string, showing that a longer chain alone is no cycle.
    b.object(1, "<< /Type /Catalog /Loop 2 0 R /Self 4 0 R /Chain 5 0 R >>");
    b.object(2, "3 0 R");
    b.object(3, "2 0 R");
    b.object(4, "4 0 R");
    b.object(5, "6 0 R");
    b.object(6, "(end)");
    b.finish(b.table("/Root 1 0 R"));
    const auto doc = load(b.out);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    const Dictionary* root = catalogue(*doc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(lookup(*doc, *root, "Loop"), nullptr);
    EXPECT_EQ(lookup(*doc, *root, "Self"), nullptr);
    const auto chain = deref(*doc, *get(*root, "Chain"));
    ASSERT_NE(as<String>(chain.object), nullptr);
    // Names the first reference followed, object 5, not object 6, where the string was finally
    // found.
    EXPECT_EQ(chain.through, (Id{5, 0}));
    // A reference to an object that does not exist gives null as well, the same answer as a cycle.
    EXPECT_EQ(deref(*doc, Object{Reference{{99, 0}}}).object, nullptr);
}

TEST(PdfLoad, CapsWhatStructureStreamsInflate) {
    const Builder b = packed(false);
    const auto whole = load(b.out);
    ASSERT_TRUE(whole.has_value());
    // Counted after the predictor is undone: the compressed data also carries one tag byte per
    // row, which is not included in the 25.
    const std::uint64_t xref = 25;  // five rows of five bytes
    // The 9-byte header plus 23 bytes of objects, 32 in all. Both figures depend on the strings in
    // packed().
    const std::uint64_t objstm = 9 + 23;
    EXPECT_EQ(whole->inflated, xref + objstm);
    struct Case {
        std::uint64_t per_stream, total;
        std::optional<Error::Kind> want;
    };
    // Both caps are inclusive. A per-stream cap of 25 admits the cross-reference stream but stops
    // the 32-byte object stream, while 32 admits both. Together they need 57 bytes, so a total of
    // 56 fails and 57 loads.
    const Case cases[] = {
        {xref - 1, 1000, Error::Kind::stream_cap},  // the cross-reference stream itself
        {xref, 1000, Error::Kind::stream_cap},      // then the object stream
        {objstm, 1000, std::nullopt},
        {1000, xref + objstm - 1, Error::Kind::total_cap},
        {1000, xref + objstm, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.per_stream) + " " + std::to_string(c.total));
        // The per-stream cap comes first and the total second. They have the same type, so
        // swapping them would still compile. The empty third member means no filter.
        const auto doc = load(b.out, LoadOptions{c.per_stream, c.total, {}});
        ASSERT_EQ(doc.has_value(), !c.want.has_value());
        if (!doc) {
            EXPECT_EQ(doc.error().kind, *c.want);
            EXPECT_EQ(doc.error().limit, *c.want == Error::Kind::stream_cap ? c.per_stream : c.total);
        }
    }
    const auto doc = load(b.out, LoadOptions{xref - 1, 1000, {}});
    EXPECT_EQ(to_string(doc.error()), "object 7 0 at offset " + std::to_string(b.at(7) + 0) +
                                          " inflates past the per-stream cap of 24 bytes");
}

TEST(PdfLoad, TheFilterRewritesOrDropsObjects) {
    const Builder b = packed(false);
    LoadOptions options;
    std::vector<Id> offered;
    // Returning true keeps the object and false drops it. The object is passed by reference, so an
    // edit made here is what the loader goes on to use.
    options.filter = [&](Id id, Object& o) {
        offered.push_back(id);
        if (auto* st = as<Stream>(&o); st && name_of(st->dict, "Type") == "ObjStm") {
            set(st->dict, "Type", Object{Name{"DeferredObjStm"}});  // keeps it packed
            return true;
        }
        return false;
    };
    const auto doc = load(b.out, options);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    EXPECT_EQ(ids(*doc), (std::vector<Id>{{4, 0}}));
    // The filter runs before object streams are unpacked. As object 4 no longer has the type
    // ObjStm, it stays closed, and objects 5 and 6 are never offered.
    EXPECT_EQ(offered, (std::vector<Id>{{1, 0}, {2, 0}, {4, 0}}));
    EXPECT_EQ(doc->inflated, 25u);  // the cross-reference stream only
}

TEST(PdfLoad, ChecksObjectStreamHeaders) {
    struct Case {
        std::string dict;
        std::string data;
        std::string want;
    };
    // In the valid layout "5 0 (x)", the header takes 4 bytes and object 5 starts at offset 0
    // after it. The cases break one part each; in the last, offset 2 is followed by 0, so the
    // offsets run backwards.
    const Case cases[] = {
        {"/N 1000000000 /First 4", "5 0 (x)", "has fewer header pairs than /N says"},  // nothing sized by /N
        {"/N 1 /First 400", "5 0 (x)", "has a /First outside its data"},
        {"/First 4", "5 0 (x)", "has no /N of 0 or more"},
        {"/N 1 /First 4", "5 99 (x)", "places an object outside its data"},
        {"/N 2 /First 8", "5 2 6 0 (x) (y)", "places its objects out of order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        Builder b;
        b.object(1, "<< /Type /Catalog >>");
        b.stream(4, "<< /Type /ObjStm " + c.dict, c.data);
        // Rows for objects 1, 4 and 5, matching /Index [1 1 4 2]. The last places object 5 in
        // stream 4. They are stored without a filter, so only the object stream's header is at
        // fault.
        std::string rows = row(1, b.at(1), 0) + row(1, b.at(4), 0) + row(2, 4, 0);
        const std::size_t at = b.out.size();
        b.stream(7, "<< /Type /XRef /Size 8 /Root 1 0 R /W [1 2 2] /Index [1 1 4 2]", rows);
        b.finish(at);
        const auto doc = load(b.out);
        // A malformed object stream fails the load outright and names the stream, rather than
        // setting repaired.
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(doc.error().what, "an object stream " + c.want);
        EXPECT_EQ(doc.error().object, (Id{4, 0}));
    }
}

// Shapes that would make a careless reader quadratic; each must finish at once.
TEST(PdfLoad, HostileShapesStayLinear) {
    // The result starts with a 9-byte file header, which the repeated key case strips with
    // substr(9) because it supplies its own.
    auto repeat = [](std::string_view piece, int n) {
        std::string out = "%PDF-1.7\n";
        for (int k = 0; k < n; ++k) out += piece;
        return out;
    };
    std::string distinct_keys = "%PDF-1.7\n1 0 obj << /Type /Catalog ";
    for (int k = 0; k < 50000; ++k) distinct_keys += "/K" + std::to_string(k) + " 1 ";
    distinct_keys += ">> endobj trailer << /Root 1 0 R >>";
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    // In the first case 100000 pieces of 9 bytes each open a string that never closes; reading to
    // the end of the file again for every piece would touch some 45 billion bytes. Nothing here
    // measures time, so a slow path shows only in how long the test runs.
    const Case cases[] = {
        {"unterminated strings", repeat("1 0 obj (", 100000), false},
        {"streams sharing one endstream", repeat("1 0 obj << /Length 999999999 >> stream\n", 50000) + "endstream", false},
        {"trailers inside strings", repeat("trailer << /K (", 50000), false},
        {"one length object for all", repeat("2 0 obj << /Length 3 0 R >> stream\nxx\nendstream endobj\n", 50000) +
                                          "3 0 obj [" + std::string(100000, '1') + "] endobj trailer << /Root 2 0 R >>",
         true},
        {"a repeated key", "%PDF-1.7\n1 0 obj <<" + repeat(" /A 1", 100000).substr(9) + " >> endobj trailer << /Root 1 0 R >>", true},
        {"distinct keys", distinct_keys, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = load(c.bytes);
        EXPECT_EQ(doc.has_value(), c.loads) << (doc ? "" : to_string(doc.error()));
    }
}

TEST(PdfLoad, RefusesWhatIsNoPdf) {
    // The last input names a catalogue, but its dictionary is never closed, so it does not count
    // as one. The error belongs to no object, and its text therefore starts directly with the
    // offset.
    for (const std::string bytes : {"", "%PDF-1.7\n", "hello 1 0 obj", "%PDF-1.4\n1 0 obj << /Type /Catalog"}) {
        SCOPED_TRACE(bytes);
        const auto doc = load(bytes);
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(to_string(doc.error()), "at offset 0: no trailer and no catalogue found");
    }
}

}  // namespace
}  // namespace belvarn_formats::pdf
