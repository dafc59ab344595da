/*
 * Drives the whole extraction over PDFs built in memory and checks the chosen file, its bytes,
 * facts and divergences, or the text of the error. Tests based on Hybrid start from a correct file
 * and change its payload or metadata. Where object numbers, several file specifications or the
 * catalogue's entries matter, a Builder writes the PDF object by object. Error messages are mostly
 * compared word for word, so rewording one means changing its expectation here as well.
 */
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

namespace belvarn_formats::zugferd::extract {
namespace {

using testing::build;
using testing::Hybrid;

// Copies by pointer and length, so zero bytes inside a payload would not cut the comparison short.
std::string payload_of(const Extracted& e) { return {reinterpret_cast<const char*>(e.payload.data()), e.payload.size()}; }

TEST(Extract, TakesTheInvoiceWithItsFactsAndNoDivergenceFromACorrectFile) {
    const Hybrid h;
    const auto got = extract(build(h), Limits{});
    // The message after << is evaluated only when the assertion fails. That matters, because
    // error() may not be called on a result that holds a value.
    ASSERT_TRUE(got) << to_string(got.error());
    EXPECT_EQ(payload_of(*got), h.payload);
    EXPECT_EQ(got->filename, "factur-x.xml");
    EXPECT_EQ(got->specification, "urn:cen.eu:en16931:2017");
    EXPECT_EQ(got->profile, Profile{Profile::En16931});
    EXPECT_EQ(got->relationship, "Alternative");
    EXPECT_EQ(got->xmp.conformance_level, "EN 16931");
    EXPECT_EQ(got->xmp.pdfa_part, "3");
    EXPECT_EQ(got->xmp.document_file_name, "factur-x.xml");
    // An empty list shows that the unchanged Hybrid agrees with itself, which the tests that alter
    // one part of it rely on.
    EXPECT_EQ(debug(got->divergences), "[]");
}

TEST(Extract, ChoosesByCandidateThenByteOrder) {
    struct Case {
        std::string_view why;
        std::vector<std::string> names;  // in object order
        std::string want;
    };
    // Names keep their PDF string parentheses, as they are pasted into the dictionary below. The
    // rows separate the two rules: the second and fourth put the less preferred candidate first in
    // object order, and the third has two spellings of one candidate, where F (0x46) sorts before
    // f (0x66).
    const Case cases[] = {
        {"upper-case extension kept", {"(Factur-X.XML)"}, "Factur-X.XML"},
        {"factur-x before zugferd whatever the order", {"(zugferd-invoice.xml)", "(factur-x.xml)"}, "factur-x.xml"},
        {"capitals first in byte order", {"(factur-x.xml)", "(Factur-X.xml)"}, "Factur-X.xml"},
        {"order-x last", {"(order-x.xml)", "(xrechnung.xml)"}, "xrechnung.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        pdf::testing::Builder b;
        b.object(1, "<< /Type /Catalog >>");
        // Each name takes two objects, the file specification n and its stream n + 1. The first
        // name gets 2 and 3, the second 4 and 5.
        std::uint32_t n = 2;
        for (const std::string& name : c.names) {
            b.object(n, "<< /Type /Filespec /F " + name + " /EF << /F " + std::to_string(n + 1) + " 0 R >> >>");
            b.stream(n + 1, "<<", testing::cii("urn:factur-x.eu:1p0:minimum"));
            n += 2;
        }
        b.finish(b.table("/Root 1 0 R"));
        const auto got = extract(b.out, Limits{});
        ASSERT_TRUE(got) << to_string(got.error());
        EXPECT_EQ(got->filename, c.want);
    }
}

TEST(Extract, NamesWhatItLookedForAndFound) {
    pdf::testing::Builder b;
    b.object(1, "<< /Type /Catalog >>");
    // A complete file specification whose name is no candidate: it is not chosen, but the error
    // lists it among the names found.
    b.object(2, "<< /Type /Filespec /F (logo.png) /EF << /F 3 0 R >> >>");
    b.stream(3, "<<", "PNG");
    b.finish(b.table("/Root 1 0 R"));
    const auto logo = extract(b.out, Limits{});
    ASSERT_FALSE(logo);
    EXPECT_EQ(to_string(logo.error()),
              "no embedded invoice found (looked for [\"factur-x.xml\", \"zugferd-invoice.xml\", \"xrechnung.xml\", "
              "\"order-x.xml\"], found [\"logo.png\"])");

    // With no file specification at all the result is the same error with an empty list, not a
    // different kind of failure.
    pdf::testing::Builder empty;
    empty.object(1, "<< /Type /Catalog >>");
    empty.finish(empty.table("/Root 1 0 R"));
    const auto none = extract(empty.out, Limits{});
    ASSERT_FALSE(none);
    EXPECT_TRUE(to_string(none.error()).ends_with("found [])"));
}

TEST(Extract, BoundsThePayloadPerStreamAndPerCall) {
    struct Case {
        std::size_t payload;
        Limits limits;
        std::string want;  // empty: extracted
    };
    // Limits start with the per-stream bound, followed by the per-call one. Both are inclusive:
    // 100 bytes pass a bound of 100 and 101 do not. On a tie passed() finds that the remainder,
    // 100, is not below the stream bound, 100, and so names the stream.
    const Case cases[] = {
        {101, {1000, 100, 10000}, "the embedded file \"factur-x.xml\" inflates past the per-call limit of 100 inflated bytes"},
        {101, {100, 1000, 10000}, "the embedded file \"factur-x.xml\" inflates past the per-stream limit of 100 bytes"},
        {100, {1000, 100, 10000}, ""},
        {100, {100, 1000, 10000}, ""},
        {100, {100, 100, 10000}, ""},
        // equal bounds name the per-stream one
        {101, {100, 100, 10000}, "the embedded file \"factur-x.xml\" inflates past the per-stream limit of 100 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Hybrid h;
        // The tags take 7 bytes, so a payload of 101 gets 94 times x between them.
        h.payload = "<a>" + std::string(c.payload - 7, 'x') + "</a>";
        // Metadata would draw on the same budget. After a payload of 100 bytes under a per-call
        // bound of 100 nothing would be left for it, and the rows meant to succeed would fail.
        h.metadata.reset();
        const auto got = extract(build(h), c.limits);
        EXPECT_EQ(got ? "" : to_string(got.error()), c.want);
    }
}

TEST(Extract, TheMetadataTakesWhatThePayloadLeft) {
    Hybrid h;
    h.payload = "<a>" + std::string(33, 'x') + "</a>";  // 40 bytes
    h.metadata = std::string(60, ' ');
    // The payload is decoded first and uses 40 bytes. A bound of 99 leaves 59 for the 60 bytes of
    // metadata, one too few; a bound of 100 leaves exactly 60. Blank metadata is no error in
    // itself, so the second call succeeds.
    const auto over = extract(build(h), Limits{1000, 99, 10000});
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "the XMP metadata stream inflates past the per-call limit of 99 inflated bytes");
    EXPECT_TRUE(extract(build(h), Limits{1000, 100, 10000}));
}

// 64 MiB and a byte of zeros from 65 KB of deflate: refused after one byte too many.
TEST(Extract, RefusesADeflateBombAtTheDefaultBounds) {
    Hybrid h;
    // The shift is done in std::size_t. The zeros alone equal the default per-stream bound of
    // 67108864 bytes, and the x takes the payload one byte past it.
    h.payload = std::string(std::size_t{64} << 20, '\0') + "x";
    const std::string pdf = build(h);
    // Makes sure the file itself is small, so that the refusal comes from the inflated size and
    // not from the size of the input.
    EXPECT_LT(pdf.size(), 100'000u);
    const auto got = extract(pdf, Limits{});
    ASSERT_FALSE(got);
    EXPECT_EQ(to_string(got.error()),
              "the embedded file \"factur-x.xml\" inflates past the per-stream limit of 67108864 bytes");
}

// Object streams that inflate to 60 bytes leave 40 of a per-call bound of 100 to the payload.
TEST(Extract, ThePayloadTakesWhatTheObjectStreamsLeft) {
    // The first 4 bytes are the stream's header, which is why /First is 4 below. The dictionary
    // adds 20 bytes and the padding 36, which makes 60.
    const std::string objects = "2 0 << /Type /Catalog >>" + std::string(36, ' ');  // 60 bytes inflated
    ASSERT_EQ(objects.size(), 60u);
    for (const std::size_t payload : {40u, 41u}) {
        SCOPED_TRACE(payload);
        pdf::testing::Builder b;
        b.object(1, "<< /Type /Catalog >>");
        b.stream(2, "<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", pdf::deflate(objects));
        b.object(3, "<< /Type /Filespec /F (factur-x.xml) /EF << /F 4 0 R >> >>");
        b.stream(4, "<<", "<a>" + std::string(payload - 7, 'x') + "</a>");
        b.finish(b.table("/Root 1 0 R"));
        // The cap for the payload is the smaller of 1000 and 100 - 60, so 40 bytes pass and 41 do
        // not. The error names the whole per-call bound of 100, not the 40 that were left.
        const auto got = extract(b.out, Limits{1000, 100, 10000});
        EXPECT_EQ(got ? "" : to_string(got.error()),
                  payload == 40u ? ""
                                 : "the embedded file \"factur-x.xml\" inflates past the per-call limit of 100 "
                                   "inflated bytes");
    }
}

TEST(Extract, RefusesAPayloadThatIsNoUtf8OrUtf16Text) {
    struct Case {
        std::string payload;
        std::string want;
    };
    // The first payload declares no encoding and fails on its bytes, since E4 opens a multi-byte
    // sequence that < cannot continue. The second is pure ASCII and would read as UTF-8, yet it is
    // refused for the encoding it declares.
    const Case cases[] = {
        {"<a>\xE4</a>", "the embedded invoice is encoded as invalid UTF-8; it must be UTF-8 or UTF-16"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
         "the embedded invoice is encoded as ISO-8859-1; it must be UTF-8 or UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Hybrid h;
        h.payload = c.payload;
        const auto got = extract(build(h), Limits{});
        ASSERT_FALSE(got);
        EXPECT_EQ(to_string(got.error()), c.want);
    }
}

TEST(Extract, WithoutBt24TheProfileIsUnknownAndTheXmpLevelDiverges) {
    Hybrid h;
    // Well-formed XML without a BT-24 is still extracted. The XMP goes on declaring EN 16931, so
    // the absence shows up as a profile divergence instead of an error.
    h.payload = "<a/>";
    const auto got = extract(build(h), Limits{});
    ASSERT_TRUE(got) << to_string(got.error());
    EXPECT_EQ(got->profile, Profile{Profile::Unknown});
    EXPECT_FALSE(got->specification);
    EXPECT_EQ(debug(got->divergences), "[Profile { xmp: \"EN 16931\", payload: \"<absent>\" }]");
}

TEST(Extract, MetadataThatIsMissingOrBrokenGivesNoFactsOrNamesTheStream) {
    pdf::testing::Builder b;
    // Object 9 does not exist, so the reference leads nowhere and counts as no metadata. /AF lists
    // the specification but there is no /Names, hence NotInEmbeddedFiles without NotAssociated.
    b.object(1, "<< /Type /Catalog /Metadata 9 0 R /AF [2 0 R] >>");
    b.object(2, "<< /Type /Filespec /F (factur-x.xml) /AFRelationship /Alternative /EF << /F 3 0 R >> >>");
    b.stream(3, "<<", "<a/>");
    b.finish(b.table("/Root 1 0 R"));
    const auto missing = extract(b.out, Limits{});
    ASSERT_TRUE(missing) << to_string(missing.error());
    EXPECT_EQ(missing->xmp, Xmp{});
    EXPECT_EQ(debug(missing->divergences), "[NotInEmbeddedFiles, NoXmp]");

    pdf::testing::Builder c;
    c.object(1, "<< /Type /Catalog /Metadata 4 0 R >>");
    c.object(2, "<< /Type /Filespec /F (factur-x.xml) /EF << /F 3 0 R >> >>");
    c.stream(3, "<<", "<a/>");
    // Here the stream exists but its data cannot be inflated. That ends the extraction even though
    // the payload before it was readable.
    c.stream(4, "<< /Filter /FlateDecode", "not deflate at all");
    c.finish(c.table("/Root 1 0 R"));
    const auto corrupt = extract(c.out, Limits{});
    ASSERT_FALSE(corrupt);
    // Only the start is compared; the detail after the colon is left open and printed on failure.
    EXPECT_TRUE(to_string(corrupt.error()).starts_with("the XMP metadata stream does not decode: corrupt /FlateDecode data: "))
        << to_string(corrupt.error());
}

// The file specification that supplied the payload is the one judged, not a decoy of
// the same name in another letter case that is associated and in the tree.
TEST(Extract, JudgesTheFileSpecificationThatSuppliedThePayload) {
    pdf::testing::Builder b;
    b.object(1, "<< /Type /Catalog /Names << /EmbeddedFiles << /Names [(factur-x.xml) 2 0 R] >> >> /AF [2 0 R] >>");
    // the decoy: lowest-numbered, matches ignoring case, sorts after the real one
    b.object(2, "<< /Type /Filespec /F (factur-x.xml) /AFRelationship /Alternative /EF << /F 3 0 R >> >>");
    b.stream(3, "<<", "<decoy/>");
    // Chosen because a capital F sorts first among the names matching factur-x.xml. It has no
    // /AFRelationship and is not in /AF, so facts taken from object 2 by mistake would show in the
    // checks below.
    b.object(4, "<< /Type /Filespec /F (Factur-X.xml) /EF << /F 5 0 R >> >>");
    b.stream(5, "<<", testing::cii("urn:cen.eu:en16931:2017"));
    b.finish(b.table("/Root 1 0 R"));
    const auto got = extract(b.out, Limits{});
    ASSERT_TRUE(got) << to_string(got.error());
    EXPECT_EQ(got->filename, "Factur-X.xml");
    EXPECT_EQ(payload_of(*got), testing::cii("urn:cen.eu:en16931:2017"));
    EXPECT_FALSE(got->relationship);
    // NotInEmbeddedFiles is missing from the list because the tree is matched by name: the key
    // factur-x.xml covers Factur-X.xml once case is ignored. Association goes by object and is not
    // lent by the decoy. NoXmp follows from a catalogue without /Metadata.
    EXPECT_EQ(debug(got->divergences), "[NotAssociated, NoRelationship, NoXmp]");
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
