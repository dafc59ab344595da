/*
 * Checks the XMP reader at two levels. Most tests run whole packets through xmp_facts and compare
 * all six facts as a single string, so a fact that turns up unexpectedly fails a case just as a
 * missing one does. The ParseXmp test calls parse_xmp directly on one shared reading, where the
 * stored precedence can be seen as well. The last two tests generate very long and very deep input
 * to exercise the streaming and the depth limit.
 */
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

namespace belvarn_formats::zugferd::extract {
namespace {

// Binds only the x and rdf prefixes; each description must declare the others it uses, or expat's
// namespace processing rejects the packet.
constexpr std::string_view rdf_open =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
constexpr std::string_view rdf_close = "</rdf:RDF></x:xmpmeta>";

// Inserts the descriptions unescaped, so a slip in a case's XML makes the parse fail and shows up
// as six absent facts.
std::string packet(std::string_view descriptions) {
    return std::string(rdf_open) + std::string(descriptions) + std::string(rdf_close);
}

// The six facts as one line: absent ones as "-".
std::string facts(const Xmp& x) {
    std::string out;
    // This order fixes the columns of every expected string: type, file name, version, level,
    // PDF/A part, PDF/A conformance. "-|-|1.0|-|-|-|" therefore means that only the version was
    // found.
    for (const auto* f : {&x.document_type, &x.document_file_name, &x.version, &x.conformance_level, &x.pdfa_part,
                          &x.pdfa_conformance})
        out += (*f ? **f : "-") + "|";
    return out;
}

TEST(XmpFacts, ReadsByPrecedenceAndDocumentOrder) {
    // The capitals in these URIs matter: parse_xmp lowers a namespace before comparing it with its
    // lower-case prefixes. This one then ranks 3 and the ferd one below ranks 1.
    const std::string fx = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";
    const std::string ferd = "urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#";
    struct Case {
        std::string_view why;
        std::string xml;
        std::string want;
    };
    // The first two cases hold the same descriptions in both orders, so rank must decide and not
    // position; at equal rank the earlier value stays. In the mixed content case the child element
    // suppresses INVOICE when the element ends, but attributes were already offered when it
    // started. The pdfaid namespace is compared exactly, while the others are trimmed and lowered
    // first. Ill-formed XML and a document type declaration discard everything, including facts
    // read before the failure.
    const Case cases[] = {
        {"Factur-X wins over ZUGFeRD 1 after it",
         packet("<rdf:Description xmlns:fx=\"" + fx + "\"><fx:DocumentType>INVOICE</fx:DocumentType>"
                "<fx:ConformanceLevel>BASIC</fx:ConformanceLevel></rdf:Description>"
                "<rdf:Description xmlns:zf=\"" + ferd + "\"><zf:DocumentType>OLD</zf:DocumentType>"
                "<zf:ConformanceLevel>COMFORT</zf:ConformanceLevel></rdf:Description>"),
         "INVOICE|-|-|BASIC|-|-|"},
        {"Factur-X wins over ZUGFeRD 1 before it",
         packet("<rdf:Description xmlns:zf=\"" + ferd + "\"><zf:DocumentType>OLD</zf:DocumentType>"
                "<zf:ConformanceLevel>COMFORT</zf:ConformanceLevel></rdf:Description>"
                "<rdf:Description xmlns:fx=\"" + fx + "\"><fx:DocumentType>INVOICE</fx:DocumentType>"
                "<fx:ConformanceLevel>BASIC</fx:ConformanceLevel></rdf:Description>"),
         "INVOICE|-|-|BASIC|-|-|"},
        {"the first of one namespace stays",
         packet("<rdf:Description xmlns:fx=\"" + fx + "\"><fx:DocumentFileName>first.xml</fx:DocumentFileName>"
                "<fx:DocumentFileName>second.xml</fx:DocumentFileName></rdf:Description>"),
         "-|first.xml|-|-|-|-|"},
        {"mixed content offers no text, its attributes count",
         packet("<rdf:Description xmlns:fx=\"" + fx + "\" fx:Version=\"1.0\"><fx:DocumentType fx:ConformanceLevel=\"EXTENDED\">"
                "INVOICE<fx:x/></fx:DocumentType></rdf:Description>"),
         "-|-|1.0|EXTENDED|-|-|"},
        {"a ZUGFeRD 2 namespace in capitals with spaces",
         packet("<rdf:Description xmlns:zf=\"  URN:ZUGFERD:PDFA:CROSSINDUSTRYDOCUMENT:INVOICE:2P0# \">"
                "<zf:ConformanceLevel>EN 16931</zf:ConformanceLevel></rdf:Description>"),
         "-|-|-|EN 16931|-|-|"},
        {"pdfaid trimmed; with a trailing space not recognised",
         packet("<rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part> 3 </pdfaid:part>"
                "</rdf:Description><rdf:Description xmlns:p=\"http://www.aiim.org/pdfa/ns/id/ \">"
                "<p:conformance>B</p:conformance></rdf:Description>"),
         "-|-|-|-|3|-|"},
        {"pdfaid as attributes, first wins",
         packet("<rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"2\" "
                "pdfaid:conformance=\"U\"/><rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
                "pdfaid:part=\"3\"/>"),
         "-|-|-|-|2|U|"},
        {"unprefixed attributes never count",
         packet("<rdf:Description xmlns=\"" + fx + "\" ConformanceLevel=\"BASIC\"/>"), "-|-|-|-|-|-|"},
        {"a document type declaration gives nothing",
         "<!DOCTYPE x [<!ENTITY a \"b\">]>" + packet("<rdf:Description xmlns:fx=\"" + fx +
                                                     "\" fx:Version=\"1.0\"/>"),
         "-|-|-|-|-|-|"},
        {"not XML", "<a><b></a>", "-|-|-|-|-|-|"},
        {"Latin-1 bytes become U+FFFD and the rest is read",
         packet("<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Gr\xFC\xDF</dc:title>"
                "</rdf:Description><rdf:Description xmlns:fx=\"" + fx + "\" fx:Version=\"1.0\"/>"),
         "-|-|1.0|-|-|-|"},
        {"a comment before the text: no first text",
         packet("<rdf:Description xmlns:fx=\"" + fx + "\"><fx:Version><!-- c -->1.0</fx:Version></rdf:Description>"),
         "-|-|-|-|-|-|"},
        {"the old ZUGFeRD RC namespace",
         packet("<rdf:Description xmlns:zf=\"urn:ferd:pdfa:invoice:rc#\"><zf:Version>RC</zf:Version></rdf:Description>"),
         "-|-|RC|-|-|-|"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since all of them share one expectation.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(facts(xmp_facts(c.xml)), c.want);
    }
}

TEST(ParseXmp, IgnoresWhatHasNoNamespaceOrValue) {
    XmpReading r;
    // These four calls are each turned away for a different reason: no namespace, a value that is
    // blank once trimmed, a local name in the wrong case, and a namespace with no known prefix.
    parse_xmp(r, std::nullopt, "Version", "1.0");
    parse_xmp(r, "urn:factur-x:pdfa:x", "Version", "  ");
    parse_xmp(r, "urn:factur-x:pdfa:x", "version", "1.0");  // local names exactly
    parse_xmp(r, "urn:other", "Version", "1.0");
    // Index 2 is the version's place in the property list that parse_xmp searches.
    EXPECT_FALSE(r.facts[2]);
    // Stores "1.0" trimmed, with rank 1. The next call has rank 2 and replaces it; the last has
    // rank 1 again and changes nothing, though it comes later.
    parse_xmp(r, "urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#", "Version", " 1.0 ");
    parse_xmp(r, "urn:zugferd:pdfa:CrossIndustryDocument:invoice:2p0#", "Version", "2.0");
    parse_xmp(r, "urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#", "Version", "1.1");
    ASSERT_TRUE(r.facts[2]);
    EXPECT_EQ(r.facts[2]->second, "2.0");
    EXPECT_EQ(r.facts[2]->first, 2);
}

// 15 million empty elements from a few dozen KiB of deflate: read in one pass with
// memory bounded by the nesting, not by the count.
TEST(XmpFacts, StreamsMillionsOfElements) {
    std::string xml = "<r xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">";
    // Four bytes per empty element make 60 million; the 200 spare bytes cover the root tags and
    // the version, so the string need not grow while it is filled.
    xml.reserve(15'000'000 * 4 + 200);
    for (int k = 0; k < 15'000'000; ++k) xml += "<a/>";
    // Placed last, so it is found only if the reader gets through all the elements before it. Each
    // of those opens and closes its own frame, which keeps the stack at two.
    xml += "<fx:Version>1.0</fx:Version></r>";
    EXPECT_LT(pdf::deflate(xml).size(), 200'000u);
    EXPECT_EQ(facts(xmp_facts(xml)), "-|-|1.0|-|-|-|");
}

TEST(XmpFacts, RefusesNestingDeeperThanAnyPacket) {
    std::string deep;
    // No tag is closed, so every one would add a frame. The reader stops the parser once
    // xml::max_depth frames are open, and xmp_facts then returns an empty result.
    for (int k = 0; k < 100000; ++k) deep += "<a>";
    EXPECT_EQ(facts(xmp_facts(deep)), "-|-|-|-|-|-|");
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
