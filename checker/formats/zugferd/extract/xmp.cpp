// XMP facts from one streaming pass over expat's events: no tree is built, so memory
// follows the nesting depth, not the size of the packet.

#include "core/text/text.hpp"
#include "formats/xml/expat.hpp"
#include "formats/xml/xml.hpp"
#include "formats/zugferd/extract/extract.hpp"


namespace belvarn_formats::zugferd::extract {

namespace {

constexpr std::string_view pdfaid = "http://www.aiim.org/pdfa/ns/id/";

struct Precedence {
    std::string_view prefix;
    std::uint8_t value;
};
// tried in this order; a newer namespace outranks an older one
constexpr std::array<Precedence, 4> precedences{{
    {"urn:factur-x:pdfa:", 3},
    {"urn:zugferd:pdfa:", 2},
    {"urn:ferd:pdfa:crossindustrydocument:", 1},
    {"urn:ferd:pdfa:invoice:rc", 0},
}};

constexpr std::array<std::string_view, 4> properties{"DocumentType", "DocumentFileName", "Version", "ConformanceLevel"};

using xml::expat::ns_separator;

struct Frame {
    bool element_child = false;  // a child element was seen
    bool other_child = false;    // a comment or processing instruction was seen
    bool text_first = false;     // the first child is text
    std::string text;            // that first text, while no other node has followed it
};

struct Reader {
    XML_Parser parser = nullptr;
    XmpReading reading;
    std::vector<Frame> open;
    bool failed = false;

    void stop() {
        failed = true;
        XML_StopParser(parser, XML_FALSE);
    }

    // a node other than text ends the first text run of its parent
    void other_node(bool element) {
        if (open.empty()) return;
        Frame& f = open.back();
        (element ? f.element_child : f.other_child) = true;
    }

    void start(const XML_Char** atts) {
        if (open.size() >= xml::max_depth) return stop();  // deeper than any XMP packet
        other_node(true);
        open.emplace_back();
        for (std::size_t k = 0; atts[k] != nullptr; k += 2) offer(atts[k], atts[k + 1]);
    }

    void end(const XML_Char* name) {
        if (failed || open.empty()) return;  // expat may still end an element it started before the stop
        const Frame f = std::move(open.back());
        open.pop_back();
        if (!f.element_child && f.text_first) offer(name, f.text);
    }

    void characters(std::string_view s) {
        if (open.empty()) return;
        Frame& f = open.back();
        if (f.element_child || f.other_child) return;  // not the first child's text
        f.text_first = true;
        f.text += s;
    }

    void offer(std::string_view expat_name, std::string_view value) {
        const std::size_t sep = expat_name.rfind(ns_separator);
        if (sep == std::string_view::npos) {
            parse_xmp(reading, std::nullopt, expat_name, value);
        } else {
            parse_xmp(reading, expat_name.substr(0, sep), expat_name.substr(sep + 1), value);
        }
    }
};

Reader& reader(void* user) { return *static_cast<Reader*>(user); }
void on_start(void* user, const XML_Char*, const XML_Char** atts) { reader(user).start(atts); }
void on_end(void* user, const XML_Char* name) { reader(user).end(name); }
void on_characters(void* user, const XML_Char* s, int len) {
    reader(user).characters({s, static_cast<std::size_t>(len)});
}
void on_comment(void* user, const XML_Char*) { reader(user).other_node(false); }
void on_pi(void* user, const XML_Char*, const XML_Char*) { reader(user).other_node(false); }
// no internal subset, so no entity expansion, is ever read
void on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) { reader(user).stop(); }
void on_entity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
               const XML_Char*, const XML_Char*) {
    reader(user).stop();
}

}  // namespace

void parse_xmp(XmpReading& reading, std::optional<std::string_view> namespace_uri, std::string_view local,
               std::string_view value) {
    const std::string_view trimmed = belvarn::text::trim(value);
    if (!namespace_uri || trimmed.empty()) return;
    if (*namespace_uri == pdfaid) {
        // the first value in document order wins
        std::optional<std::string>* fact = local == "part"          ? &reading.pdfa_part
                                           : local == "conformance" ? &reading.pdfa_conformance
                                                                    : nullptr;
        if (fact && !*fact) *fact = std::string(trimmed);
        return;
    }
    const std::string ns = belvarn::text::ascii_lower(belvarn::text::trim(*namespace_uri));
    const auto p = std::ranges::find_if(precedences, [&](const Precedence& q) { return ns.starts_with(q.prefix); });
    if (p == precedences.end()) return;
    const auto at = std::ranges::find(properties, local);
    if (at == properties.end()) return;
    auto& fact = reading.facts[static_cast<std::size_t>(at - properties.begin())];
    if (!fact || fact->first < p->value) fact.emplace(p->value, std::string(trimmed));
}

Xmp xmp_facts(std::string_view bytes) {
    // invalid UTF-8 becomes U+FFFD; valid bytes, the usual case, are read without a copy
    std::string replaced;
    std::string_view text = bytes;
    if (!belvarn::text::is_valid_utf8(bytes)) {
        replaced = belvarn::text::display_lossy(bytes);
        text = replaced;
    }
    const xml::expat::Parser parser = xml::expat::namespace_parser();
    Reader r;
    r.parser = parser.get();
    XML_SetUserData(parser.get(), &r);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_characters);
    XML_SetCommentHandler(parser.get(), on_comment);
    XML_SetProcessingInstructionHandler(parser.get(), on_pi);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
    XML_SetEntityDeclHandler(parser.get(), on_entity);
    const XML_Status status = xml::expat::feed(parser.get(), text, std::size_t{64} << 10);
    if (r.failed || status != XML_STATUS_OK) return {};
    Xmp out;
    auto take = [&](std::size_t k) -> std::optional<std::string> {
        if (!r.reading.facts[k]) return std::nullopt;
        return std::move(r.reading.facts[k]->second);
    };
    out.document_type = take(0);
    out.document_file_name = take(1);
    out.version = take(2);
    out.conformance_level = take(3);
    out.pdfa_part = std::move(r.reading.pdfa_part);
    out.pdfa_conformance = std::move(r.reading.pdfa_conformance);
    return out;
}

}  // namespace belvarn_formats::zugferd::extract
