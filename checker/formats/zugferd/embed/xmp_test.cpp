/*
 * Checks how an XMP packet is analysed and rewritten so that it declares an embedded invoice. Most
 * tests build a packet from string pieces, parse it, compare the byte ranges found with positions
 * computed from the same string, and then compare the edited text with the packet plus the
 * expected insertions. Refusals are checked by their exact messages. The last test closes the loop
 * by parsing edited packets again and reading the invoice facts back with a separate reader.
 */
#include "formats/zugferd/embed/embed.hpp"
#include "formats/zugferd/embed/testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace belvarn_formats::zugferd::embed {
namespace {

constexpr std::string_view rdf_open = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)";
const profile::Profile en16931{profile::Profile::En16931};
// The title has characters that must be escaped, the subject an apostrophe that must not be.
const Metadata metadata{.title = "T & <t>", .subject = "it's S", .author = "A"};

// On failure the error is reported and a default Xmp returned, so the test goes on without reading
// a missing value.
Xmp parsed(std::string_view packet) {
    auto x = Xmp::parse(packet);
    EXPECT_TRUE(x) << (x ? "" : to_string(x.error()));
    return x ? *x : Xmp{};
}

// Parses and edits the same string, as the offsets require; the temporary from parsed also
// satisfies edit, which can only be called on an rvalue.
std::string edited(std::string_view packet, const Metadata& m = metadata) {
    return parsed(packet).edit(packet, en16931, "factur-x.xml", m);
}

// The invoice description the edit inserts, with its line feeds.
std::string invoice_description(std::string_view about_escaped) {
    // Spelled out in full rather than built from the xmp_ns constants and escape, so that a
    // mistake in those shows up. It fits only the default metadata, the file name factur-x.xml and
    // the profile above. The about value must be passed already escaped.
    return "\n<rdf:Description xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\" rdf:about=\"" +
           std::string(about_escaped) +
           "\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T &amp; &lt;t&gt;</rdf:li></rdf:Alt></dc:title>"
           "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">it's S</rdf:li></rdf:Alt></dc:description>"
           "<dc:creator><rdf:Seq><rdf:li>A</rdf:li></rdf:Seq></dc:creator>"
           "<fx:DocumentType>INVOICE</fx:DocumentType><fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>"
           "<fx:Version>1.0</fx:Version><fx:ConformanceLevel>EN 16931</fx:ConformanceLevel></rdf:Description>\n";
}

TEST(EmbedXmpSchema, IsTheFacturXExtensionSchemaEntry) {
    const std::string& item = schema_item();
    // The same address twice shows that the text is built once and shared.
    EXPECT_EQ(&item, &schema_item());
    // Start and end are compared as whole pieces; the two properties between them are looked up by
    // find below.
    EXPECT_TRUE(item.starts_with(
        "<rdf:li xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
        "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
        "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\" rdf:parseType=\"Resource\">"
        "<pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>"
        "<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>"
        "<pdfaSchema:prefix>fx</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>"
        "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>DocumentFileName</pdfaProperty:name>"
        "<pdfaProperty:valueType>Text</pdfaProperty:valueType><pdfaProperty:category>external</pdfaProperty:category>"
        "<pdfaProperty:description>name of the embedded XML invoice file</pdfaProperty:description></rdf:li>"
        "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>DocumentType</pdfaProperty:name>"));
    EXPECT_TRUE(item.ends_with(
        "<pdfaProperty:name>ConformanceLevel</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
        "<pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>The conformance level of "
        "the embedded Factur-X data</pdfaProperty:description></rdf:li></rdf:Seq></pdfaSchema:property></rdf:li>"));
    EXPECT_NE(item.find("<pdfaProperty:description>The actual version of the Factur-X XML schema<"), std::string::npos);
    EXPECT_NE(item.find("<pdfaProperty:name>DocumentType</pdfaProperty:name><pdfaProperty:valueType>Text</"
                        "pdfaProperty:valueType><pdfaProperty:category>external</pdfaProperty:category>"
                        "<pdfaProperty:description>INVOICE</pdfaProperty:description>"),
              std::string::npos);
}

TEST(EmbedXmpEscape, EscapesQuotesAmpersandsAndAngles) {
    // The apostrophe stays as it is, because the edit puts attribute values in double quotes.
    EXPECT_EQ(escape(R"(a"b&c<d>e'f)"), "a&quot;b&amp;c&lt;d&gt;e'f");
    EXPECT_EQ(escape(""), "");
}

TEST(EmbedXmpEdit, NewDescriptionsGoBeforeTheEndTagSchemaFirst) {
    // The wrapper has a byte order mark in its header and blanks after its trailer, all of which
    // must survive the edit unchanged.
    const std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" +
                               std::string(rdf_open) +
                               "\n<rdf:Description rdf:about=\"a&amp;b\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
                               "pdfaid:part=\"3\"/>\n</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>  \n";
    const Xmp x = parsed(packet);
    EXPECT_EQ(x.schemas, (decltype(x.schemas){Xmp::NewDescription{}}));
    // The entity is resolved when parsing and written again when editing, so the new descriptions
    // carry a&amp;b and not a&amp;amp;b.
    EXPECT_EQ(x.about, "a&b");
    // The line feed after the last description is a text child of rdf:RDF, so end lies behind it,
    // directly at the end tag.
    EXPECT_EQ(x.end, packet.find("</rdf:RDF>"));
    // Both insertions fall on the same offset, so this also pins down their order: schema first,
    // invoice second.
    const std::string want =
        packet.substr(0, x.end) +
        "\n<rdf:Description xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
        "xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" rdf:about=\"a&amp;b\">"
        "<pdfaExtension:schemas><rdf:Bag>" +
        schema_item() + "</rdf:Bag></pdfaExtension:schemas></rdf:Description>" + invoice_description("a&amp;b") +
        packet.substr(x.end);
    EXPECT_EQ(edited(packet), want);
}

TEST(EmbedXmpEdit, AnEntryJoinsTheBagAfterItsLastEntryBeforeTheLineFeed) {
    const std::string packet =
        std::string(rdf_open) +
        "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\">"
        "<pdfaExtension:schemas><rdf:Bag>\n<rdf:li>one</rdf:li>\n<rdf:li>two</rdf:li>\n<!-- c -->\n</rdf:Bag>"
        "</pdfaExtension:schemas></rdf:Description></rdf:RDF>";
    // The entry "<rdf:li>two</rdf:li>" is 20 bytes long, so this is the offset just past it,
    // before the line feed and the comment.
    const std::size_t after_two = packet.find("<rdf:li>two</rdf:li>") + 20;
    const Xmp x = parsed(packet);
    EXPECT_EQ(x.schemas, (decltype(x.schemas){Xmp::InBag{after_two}}));
    EXPECT_EQ(x.end, packet.find("</rdf:RDF>"));
    // Two separate insertions: the schema entry inside the bag and the invoice description before
    // the end tag, with the text between them untouched.
    EXPECT_EQ(edited(packet), packet.substr(0, after_two) + schema_item() + packet.substr(after_two, x.end - after_two) +
                                  invoice_description("") + packet.substr(x.end));
}

TEST(EmbedXmpEdit, AnEmptyBagIsReplacedByOneThatDeclaresRdf) {
    // Three forms of a bag without elements: an empty-element tag, one with only white space and a
    // comment, and a start tag followed directly by its end tag.
    for (const std::string_view bag : {"<rdf:Bag/>", "<rdf:Bag>\n  <!-- none --> </rdf:Bag>", "<rdf:Bag></rdf:Bag>"}) {
        SCOPED_TRACE(bag);
        const std::string head =
            std::string(rdf_open) +
            "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\">"
            "<pdfaExtension:schemas>";
        const std::string tail = "</pdfaExtension:schemas></rdf:Description>";
        const std::string packet = head + std::string(bag) + tail + "</rdf:RDF>";
        const Xmp x = parsed(packet);
        // The range runs from the first byte of the bag's start tag to the byte after its end tag,
        // so the comment inside goes too.
        EXPECT_EQ(x.schemas, (decltype(x.schemas){Xmp::ReplaceBag{{head.size(), head.size() + bag.size()}}}));
        // The new bag declares rdf itself and so does not depend on the prefix bindings around it.
        EXPECT_EQ(edited(packet), head + "<rdf:Bag xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
                                      schema_item() + "</rdf:Bag>" + tail + invoice_description("") + "</rdf:RDF>");
    }
}

TEST(EmbedXmpEdit, DublinCoreGoesFromEveryDescriptionAndTheWhiteSpaceStays) {
    // The second description binds the Dublin Core URI to the prefix d, so its description element
    // is found only if names are compared by URI. The dc:format element is there to be kept.
    const std::string packet =
        std::string(rdf_open) +
        "\n <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n  <dc:title>x</dc:title>\n"
        "  <dc:creator><rdf:Seq><rdf:li>c</rdf:li></rdf:Seq></dc:creator>\n  <dc:format>f</dc:format>\n"
        " </rdf:Description>\n <rdf:Description xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
        "<d:description/></rdf:Description>\n</rdf:RDF>";
    // Only the elements go; the indentation before them and the line feeds after them stay, which
    // leaves lines of blanks.
    const std::string want_kept =
        std::string(rdf_open) +
        "\n <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n  \n"
        "  \n  <dc:format>f</dc:format>\n"
        " </rdf:Description>\n <rdf:Description xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
        "</rdf:Description>\n";
    const Xmp x = parsed(packet);
    // The title and creator of the first description and d:description of the second.
    ASSERT_EQ(x.dc.size(), 3u);
    const std::string out = edited(packet);
    EXPECT_TRUE(out.starts_with(want_kept)) << out;
    // The inserted title continues with <rdf:Alt>, so this search can only hit the old one.
    EXPECT_EQ(out.find("<dc:title>x"), std::string::npos);
    EXPECT_TRUE(out.ends_with("</rdf:Description>\n</rdf:RDF>"));
}

TEST(EmbedXmpEdit, APacketOpeningWithAByteOrderMarkKeepsItsOffsets) {
    // The mark takes three bytes, and the ranges must count them: they are offsets into the packet
    // as given, not into the text after the mark.
    const std::string packet = "\xEF\xBB\xBF" + std::string(rdf_open) +
                               "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title/>"
                               "</rdf:Description></rdf:RDF>";
    const Xmp x = parsed(packet);
    ASSERT_EQ(x.dc.size(), 1u);
    EXPECT_EQ(packet.substr(x.dc[0].begin, x.dc[0].end - x.dc[0].begin), "<dc:title/>");
    EXPECT_EQ(x.end, packet.find("</rdf:RDF>"));
    const std::string out = edited(packet);
    // Nothing is left where the title stood, and the final line feed already belongs to the
    // inserted schema description.
    EXPECT_TRUE(out.starts_with("\xEF\xBB\xBF" + std::string(rdf_open) +
                                "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"></rdf:Description>\n"))
        << out;
}

TEST(EmbedXmpParse, FindsThePartTheAboutAndTheFirstInvoiceNamespace) {
    const std::string pdfaid = " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"";
    // A row without part or existing expects that nothing is found, which is different from an
    // empty string.
    struct Case {
        std::string why;
        std::string body;  // inside rdf:RDF
        std::optional<std::string> part;
        std::optional<std::string> existing;
    };
    // The first rows fix the order for the part: attribute before element within one description,
    // then the next description. The element's text loses its blanks while the attribute keeps
    // them. For the namespace, letter case is ignored when matching but kept in the result, and
    // the text in <a> wins over the later declaration on <b>. In the last row urn:zugferdx lacks
    // the colon, and the text has a soft hyphen where a real one belongs.
    const Case cases[] = {
        {"the attribute beats the element of its description",
         "<rdf:Description" + pdfaid + " pdfaid:part=\"3\"><pdfaid:part>2</pdfaid:part></rdf:Description>", "3",
         std::nullopt},
        {"an empty element yields to the next description",
         "<rdf:Description" + pdfaid + "><pdfaid:part/></rdf:Description><rdf:Description" + pdfaid +
             "><pdfaid:part> 3 </pdfaid:part></rdf:Description>",
         "3", std::nullopt},
        {"an attribute is taken as it is", "<rdf:Description" + pdfaid + " pdfaid:part=\" 3\"/>", " 3", std::nullopt},
        {"an element deeper down", "<rdf:Description" + pdfaid + "><a><pdfaid:part>\n2\n</pdfaid:part></a></rdf:Description>",
         "2", std::nullopt},
        {"none", "<rdf:Description rdf:about=\"\"/>", std::nullopt, std::nullopt},
        {"no description at all", "<other/>", std::nullopt, std::nullopt},
        {"a ZUGFeRD namespace in any case",
         "<rdf:Description xmlns:z=\"URN:ZugFeRD:pdfa:1p0#\"/>", std::nullopt, "URN:ZugFeRD:pdfa:1p0#"},
        {"CrossIndustryDocument anywhere", "<x xmlns=\"http://example.com/crossINDUSTRYdocument\"/>", std::nullopt,
         "http://example.com/crossINDUSTRYdocument"},
        {"a text with blanks",
         "<rdf:Description><s> urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0# </s></rdf:Description>",
         std::nullopt, "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#"},
        {"the first in document order",
         "<a>urn:ferd:first</a><b xmlns:o=\"urn:factur-x:second\"/>", std::nullopt, "urn:ferd:first"},
        {"an Order-X namespace", "<a xmlns:o=\"urn:factur-x:pdfa:order:1p0#\"/>", std::nullopt,
         "urn:factur-x:pdfa:order:1p0#"},
        {"prefixes that only look alike", "<a xmlns:o=\"urn:zugferdx\">urn:factur\u00ADx:</a>", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Xmp x = parsed(std::string(rdf_open) + c.body + "</rdf:RDF>");
        EXPECT_EQ(x.part, c.part);
        EXPECT_EQ(x.existing, c.existing);
    }
    // outside rdf:RDF too
    EXPECT_EQ(parsed("<m xmlns:f=\"urn:zugferd:x\">" + std::string(rdf_open) + "<a/></rdf:RDF></m>").existing,
              "urn:zugferd:x");
}

TEST(EmbedXmpParse, RefusesInTheOrderOfItsTests) {
    struct Case {
        std::string why;
        std::string packet;
        std::string want;
    };
    // Left without the end of its start tag, so that a case can close it as an empty element or
    // give it content.
    const std::string schemas = "<pdfaExtension:schemas xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\"";
    // Each message names the first check that fails. <a> is three characters long, so the missing
    // end is reported at column 4. In the third row RDF has no namespace and rdf:RDF the wrong
    // one, so neither matches. A bare rdf:RDF has no schemas element, passes the bag check and is
    // refused only for being empty.
    const Case cases[] = {
        {"not XML", "<a>", "not well-formed XML at line 1, column 4: no element found"},
        {"a document type", "<!DOCTYPE a><a/>",
         "not well-formed XML at line 1, column 12: a document type declaration is not allowed"},
        {"no rdf:RDF", "<RDF><rdf:RDF xmlns:rdf=\"urn:other\"/></RDF>", "no rdf:RDF element"},
        {"schemas without content", std::string(rdf_open) + schemas + "/></rdf:RDF>",
         "pdfaExtension:schemas carries no rdf:Bag"},
        {"schemas with a sequence", std::string(rdf_open) + schemas + "><rdf:Seq/></pdfaExtension:schemas></rdf:RDF>",
         "pdfaExtension:schemas carries no rdf:Bag"},
        {"the bag test comes before emptiness", std::string(rdf_open) + "</rdf:RDF>", "rdf:RDF is empty"},
        {"an empty-element rdf:RDF", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>",
         "rdf:RDF is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto x = Xmp::parse(c.packet);
        // Both checks are fatal, because the lines after them read the error and then its Xmp
        // alternative.
        ASSERT_FALSE(x);
        ASSERT_TRUE(std::holds_alternative<EmbedError::Xmp>(x.error().value));
        EXPECT_EQ(std::get<EmbedError::Xmp>(x.error().value).message, c.want);
    }
}

// Every packet that parses becomes one that parses and declares the invoice.
TEST(EmbedXmpEdit, EveryPacketThatParsesEditsIntoOneWithTheFacts) {
    // Covers the three ways of adding the schema, and rdf:RDF with only a comment or only text:
    // there is no description, but the single child still gives a position to insert at. The about
    // value made of a quote, an angle and an ampersand must survive being resolved and escaped
    // again.
    const std::string packets[] = {
        testing::packet(),
        testing::packet("3", "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\">"
                             "<pdfaExtension:schemas><rdf:Bag/></pdfaExtension:schemas></rdf:Description>\n"),
        std::string(rdf_open) + "<!-- only a comment --></rdf:RDF>",
        std::string(rdf_open) + "text only</rdf:RDF>",
        "\xEF\xBB\xBF" + std::string(rdf_open) + "<rdf:Description rdf:about=\"&quot;&lt;&amp;\"/></rdf:RDF>",
        // a schemas element hidden in a title goes with the title
        std::string(rdf_open) + "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>"
                                "<pdfaExtension:schemas xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\">"
                                "<rdf:Bag/></pdfaExtension:schemas></dc:title></rdf:Description></rdf:RDF>",
    };
    for (const std::string& packet : packets) {
        SCOPED_TRACE(packet);
        // The title holds all the special characters, the subject is empty and the author is not
        // ASCII, so each must still yield well-formed XML.
        const std::string out = edited(packet, {.title = "<&>\"'", .subject = "", .author = "M\xC3\xBCller"});
        const auto again = Xmp::parse(out);
        // Fatal, since again is dereferenced below; the edited text is printed to show what failed
        // to parse.
        ASSERT_TRUE(again) << to_string(again.error()) << "\n" << out;
        // Found either as text in the new schema entry or as the declaration of fx on the invoice
        // description, whichever comes first.
        EXPECT_EQ(again->existing, "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#");
        EXPECT_TRUE(again->dc.size() == 3u);  // only the new ones
        // Reads the result with code other than Xmp::parse, which checks that the new properties
        // are found by a reader and not merely well formed.
        const extract::Xmp facts = extract::xmp_facts(out);
        EXPECT_EQ(facts.document_type, "INVOICE");
        EXPECT_EQ(facts.document_file_name, "factur-x.xml");
        EXPECT_EQ(facts.version, "1.0");
        EXPECT_EQ(facts.conformance_level, "EN 16931");
    }
}

}  // namespace
}  // namespace belvarn_formats::zugferd::embed
