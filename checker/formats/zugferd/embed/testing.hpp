#pragma once
// Writes small PDF/A-3 files for the embedding tests: a catalogue with /Metadata, and
// as a case needs an information dictionary, /AF, an embedded-files tree with /Kids,
// a cross-reference table or stream.

#include "formats/pdf/pdf_testing.hpp"
#include "formats/zugferd/embed/embed.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::zugferd::embed::testing {

// A PDF/A-3b packet as writers make it: the wrapper, pdfaid in one description, Dublin
// Core in another.
inline std::string packet(std::string_view part = "3", std::string_view extra = "") {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
           "   <pdfaid:part>" +
           std::string(part) +
           "</pdfaid:part>\n"
           "   <pdfaid:conformance>B</pdfaid:conformance>\n"
           "  </rdf:Description>\n"
           "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old</rdf:li></rdf:Alt></dc:title>\n"
           "  </rdf:Description>\n" +
           std::string(extra) +
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

struct Input {
    bool xref_stream = false;
    bool info = true;
    enum class Af : std::uint8_t { none, direct, indirect } af = Af::none;
    bool kids = false;  // an embedded-files tree of b.pdf, A.xml, c.txt under /Kids
    std::optional<std::string> packet = testing::packet();
    std::string metadata_dict = "<< /Type /Metadata /Subtype /XML";  // without its closing ">>"
    std::optional<std::int64_t> size;  // the trailer's /Size; none: one past the highest
    bool id = true;
    std::string tail = "%%EOF\n";  // after startxref and its offset
    // object 11, the attachment's file specification
    std::string attachment = "<< /Type /Filespec /F (b.pdf) /UF (b.pdf) /EF << /F 12 0 R >> /AFRelationship /Data >>";
    std::vector<std::pair<std::uint32_t, std::string>> extra;  // more objects, numbered as given
};

// Objects: 1 catalogue, 2 pages, 3 page, 4 metadata, 5 information, 6 /AF array,
// 7 name-tree root, 8..10 its kids, 11 an attachment's file specification, 12 its stream.
inline std::string build(const Input& in) {
    pdf::testing::Builder b;
    b.out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::string catalogue = "<< /Type /Catalog /Pages 2 0 R";
    if (in.packet) catalogue += " /Metadata 4 0 R";
    if (in.af == Input::Af::direct) catalogue += " /AF [11 0 R]";
    if (in.af == Input::Af::indirect) catalogue += " /AF 6 0 R";
    if (in.kids) catalogue += " /Names << /EmbeddedFiles 7 0 R /Dests 3 0 R >>";
    catalogue += " /PageMode /UseAttachments >>";
    b.object(1, catalogue);
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    if (in.packet) b.stream(4, in.metadata_dict, *in.packet);
    if (in.info) b.object(5, "<< /Producer (test) /Title (Old title) >>");
    if (in.af == Input::Af::indirect) b.object(6, "[11 0 R]");
    if (in.kids) {
        b.object(7, "<< /Kids [8 0 R 9 0 R] >>");
        b.object(8, "<< /Limits [(b.pdf) (b.pdf)] /Names [(b.pdf) 11 0 R] >>");
        b.object(9, "<< /Kids [10 0 R] >>");
        b.object(10, "<< /Names [(A.xml) 11 0 R (c.txt) 11 0 R] >>");
    }
    if (in.kids || in.af != Input::Af::none) {
        b.object(11, in.attachment);
        b.stream(12, "<< /Type /EmbeddedFile", "attachment");
    }
    for (const auto& [n, body] : in.extra) b.object(n, body);
    std::uint32_t highest = 0;
    for (const auto& [n, at] : b.offsets) highest = std::max(highest, n);
    const std::string size = std::to_string(in.size.value_or(highest + 1 + (in.xref_stream ? 1 : 0)));
    std::string trailer = "/Root 1 0 R";
    if (in.info) trailer += " /Info 5 0 R";
    if (in.id) trailer += " /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]";
    std::size_t xref = 0;
    if (!in.xref_stream) {
        xref = b.table(trailer);
        // the builder writes one past the highest; a case may declare another /Size
        const std::size_t at = b.out.rfind("/Size ");
        b.out.replace(at, b.out.find(' ', at + 6) - at, "/Size " + size);
    } else {
        const std::uint32_t self = highest + 1;
        std::string rows;
        for (std::uint32_t n = 0; n <= self; ++n) {
            const std::size_t where = n == self ? b.out.size() : b.at(n);
            const int type = n == 0 || (where == 0 && n != self) ? 0 : 1;
            rows += static_cast<char>(type);
            for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((where >> shift) & 0xFF);
            rows += std::string(type == 0 ? "\xFF\xFF" : std::string("\0\0", 2));
        }
        xref = b.stream(self, "<< /Type /XRef /W [1 4 2] /Size " + size + " " + trailer, rows);
    }
    b.out += "startxref\n" + std::to_string(xref) + "\n" + in.tail;
    return b.out;
}

}  // namespace belvarn_formats::zugferd::embed::testing
