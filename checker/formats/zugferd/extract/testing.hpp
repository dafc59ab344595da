/*
 * The pieces are joined as plain text with no escaping or checking, so a case can plant malformed
 * values on purpose. cii and xmp make the invoice XML and the metadata packet, Hybrid holds both
 * along with the choices for each part, and build turns one Hybrid into the bytes of a PDF. Object
 * numbers are fixed ahead, which lets the catalogue refer to objects that are written after it.
 */
#pragma once
// Writes small hybrid PDFs for the tests and the benchmark: a catalogue with
// /Names/EmbeddedFiles, /AF and /Metadata, one file specification and its stream,
// each part as present or as wrong as a case needs.

#include "formats/pdf/pdf_testing.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace belvarn_formats::zugferd::extract::testing {


// Holds only the document context, with bt24 as its guideline identifier and no invoice data. An
// "&" or "<" in bt24 lands in the XML as it is and makes it ill-formed.
inline std::string cii(std::string_view bt24) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
           "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\">"
           "<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>" +
           std::string(bt24) +
           "</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>"
           "</rsm:CrossIndustryInvoice>\n";
}

// An empty argument leaves its property out altogether instead of writing an empty element. An
// empty part drops the PDF/A conformance too, since both are written together.
inline std::string xmp(std::string_view level, std::string_view file = "factur-x.xml", std::string_view part = "3") {
    std::string out =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">";
    if (!part.empty()) out += "<pdfaid:part>" + std::string(part) + "</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>";
    out += "</rdf:Description><rdf:Description rdf:about=\"\" "
           "xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">"
           "<fx:DocumentType>INVOICE</fx:DocumentType>";
    if (!file.empty()) out += "<fx:DocumentFileName>" + std::string(file) + "</fx:DocumentFileName>";
    out += "<fx:Version>1.0</fx:Version>";
    if (!level.empty()) out += "<fx:ConformanceLevel>" + std::string(level) + "</fx:ConformanceLevel>";
    out += "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return out;
}

struct Hybrid {
    std::string payload = cii("urn:cen.eu:en16931:2017");
    // Needs its own delimiters, because build pastes it unchanged into /F, /UF and the name tree
    // key.
    std::string filename = "(factur-x.xml)";  // as written in the PDF, a string object
    bool deflate = true;
    std::optional<std::string> relationship = "/Alternative";  // as written; none leaves it out
    bool in_af = true;
    bool in_names = true;
    std::optional<std::string> metadata = xmp("EN 16931");  // the XMP packet, stored uncompressed
    std::string pages;  // page objects' content, appended as one stream per 16 KiB
};

// Objects: 1 catalogue, 2 pages, 3 file specification, 4 embedded file, 5 metadata,
// 6 name tree, 10.. page contents.
inline std::string build(const Hybrid& h) {
    pdf::testing::Builder b;
    std::string catalogue = "<< /Type /Catalog /Pages 2 0 R";
    // Clearing in_names or in_af removes only the reference from the catalogue; objects 3, 4 and 6
    // are still written.
    if (h.in_names) catalogue += " /Names << /EmbeddedFiles 6 0 R >>";
    if (h.in_af) catalogue += " /AF [3 0 R]";
    if (h.metadata) catalogue += " /Metadata 5 0 R";
    b.object(1, catalogue + " >>");
    std::string kids;
    std::uint32_t pages = 0;
    // Rounds up: 40000 bytes give offsets 0, 16384 and 32768, so three pages, the last with 7232
    // bytes. Empty content gives no page and /Count 0.
    for (std::size_t at = 0; at < h.pages.size(); at += 16384) ++pages;
    // Each page takes two numbers, the page and then its content stream: three pages use 10 to 15,
    // and /Kids lists 10, 12 and 14.
    for (std::uint32_t p = 0; p < pages; ++p) kids += std::to_string(10 + 2 * p) + " 0 R ";
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    std::string spec = "<< /Type /Filespec /F " + h.filename + " /UF " + h.filename + " /EF << /F 4 0 R >>";
    if (h.relationship) spec += " /AFRelationship " + *h.relationship;
    b.object(3, spec + " >>");
    // #2F is the slash inside a PDF name; a bare one would begin a new name. Dictionaries for
    // stream are passed without their closing brackets, unlike those for object.
    if (h.deflate) b.stream(4, "<< /Type /EmbeddedFile /Subtype /text#2Fxml /Filter /FlateDecode", pdf::deflate(h.payload));
    else b.stream(4, "<< /Type /EmbeddedFile /Subtype /text#2Fxml", h.payload);
    if (h.metadata) b.stream(5, "<< /Type /Metadata /Subtype /XML", *h.metadata);
    b.object(6, "<< /Names [" + h.filename + " 3 0 R] >>");
    for (std::uint32_t p = 0; p < pages; ++p) {
        const std::uint32_t n = 10 + 2 * p;
        b.object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(n + 1) + " 0 R >>");
        b.stream(n + 1, "<<", h.pages.substr(static_cast<std::size_t>(p) * 16384, 16384));
    }
    const std::size_t xref = b.table("/Root 1 0 R");
    b.finish(xref);
    return b.out;
}

}  // namespace belvarn_formats::zugferd::extract::testing
