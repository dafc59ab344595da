// The XMP packet edited as text: parsing finds a few byte ranges, the edit deletes or
// fills them, and everything else of the packet (its xpacket wrapper, prefixes,
// comments, white space) stays byte for byte.

#include "formats/zugferd/embed/embed.hpp"

#include "core/text/text.hpp"
#include "formats/xml/xml.hpp"

#include <algorithm>
#include <array>

namespace belvarn_formats::zugferd::embed {

namespace {

namespace txt = belvarn::text;

// Puts the message into the Xmp alternative of EmbedError, by which a caller can tell a refused
// packet from other failures.
EmbedError refused(std::string message) { return EmbedError{EmbedError::Xmp{std::move(message)}}; }

// Compares the namespace URI, never the prefix, so a packet that binds d: to the Dublin Core URI
// is matched just like one using dc:.
bool is(xml::Node n, std::string_view uri, std::string_view local) {
    return xml::kind(n) == xml::Kind::element && xml::namespace_uri(n) == uri && xml::name(n) == local;
}

// The first descendant, in document order, that is the element uri:local.
xml::Node first_descendant(xml::Node n, std::string_view uri, std::string_view local) {
    // Nodes are numbered in document order, so the descendants of n are the indices after its own
    // up to the end of its subtree. The node n itself is not tested.
    const std::uint32_t end = xml::subtree_end(n);
    for (std::uint32_t i = n.index + 1; i < end; ++i) {
        const xml::Node d{n.tree, i};
        if (is(d, uri, local)) return d;
    }
    return {};
}

// Nothing means the attribute is absent; an attribute with an empty value gives an empty view.
std::optional<std::string_view> attribute(xml::Node n, std::string_view uri, std::string_view local) {
    for (const xml::Attribute& a : xml::attributes(n)) {
        if (a.namespace_uri == uri && a.name == local) return a.value;
    }
    return std::nullopt;
}

// Goes description by description, so an element in the first one wins over an attribute in the
// second. An element's text is trimmed but an attribute's value is not: " 3" stays " 3".
std::optional<std::string> declared_part(std::span<const xml::Node> descriptions) {
    for (const xml::Node d : descriptions) {
        // an attribute of a description wins over the elements below it
        if (const auto value = attribute(d, xmp_ns::pdfaid, "part")) return std::string(*value);
        const xml::Node element = first_descendant(d, xmp_ns::pdfaid, "part");
        // Only text as the very first child counts. An empty part element, or one that starts with
        // another node, lets the search go on to the next description.
        if (const xml::Node first = xml::first_child(element); xml::kind(first) == xml::Kind::text) {
            return std::string(txt::trim(xml::value(first)));
        }
    }
    return std::nullopt;
}

// Searches the whole packet, also outside rdf:RDF, and looks at namespace declarations and text
// but not at attribute values. The result keeps its original letter case for use in messages and
// comparisons; only blanks around a text are removed.
std::optional<std::string> first_invoice_namespace(const xml::Tree& tree) {
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
        const xml::Node n{&tree, i};
        if (xml::kind(n) == xml::Kind::element) {
            for (const xml::Declaration& d : xml::declarations(n)) {
                if (is_invoice_namespace(d.uri)) return std::string(d.uri);
            }
        } else if (xml::kind(n) == xml::Kind::text) {
            const std::string_view trimmed = txt::trim(xml::value(n));
            if (is_invoice_namespace(trimmed)) return std::string(trimmed);
        }
    }
    return std::nullopt;
}

// Both arguments go in unescaped, so they must already be valid XML text. The prefixes rdf and
// pdfaProperty are not declared here; the list item in schema_item does that.
std::string property(std::string_view name, std::string_view description) {
    return "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>" + std::string(name) +
           "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
           "<pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>" +
           std::string(description) + "</pdfaProperty:description></rdf:li>";
}

}  // namespace

// The first test matches anywhere in the value, the others only at its start and including the
// colon. So urn:factur-x:pdfa:order:1p0# counts, but urn:zugferdx does not.
bool is_invoice_namespace(std::string_view value) {
    const std::string folded = txt::ascii_lower(txt::trim(value));
    return folded.find("crossindustrydocument") != std::string::npos || folded.starts_with("urn:ferd:") ||
           folded.starts_with("urn:zugferd:") || folded.starts_with("urn:factur-x:");
}

// The apostrophe is left alone, so the result may go into an attribute only between double quotes,
// as edit does for rdf:about. UTF-8 bytes pass through unchanged.
std::string escape(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (const char c : t) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Built once and shared by reference. The item declares all its prefixes itself, since the packet
// around it may bind them differently or not at all. The prefix fx named in the text must agree
// with the one edit declares for the invoice properties.
const std::string& schema_item() {
    static const std::string item =
        "<rdf:li xmlns:rdf=\"" + std::string(xmp_ns::rdf) + "\" xmlns:pdfaSchema=\"" +
        std::string(xmp_ns::pdfa_schema) + "\" xmlns:pdfaProperty=\"" + std::string(xmp_ns::pdfa_property) +
        "\" rdf:parseType=\"Resource\"><pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>"
        "<pdfaSchema:namespaceURI>" +
        std::string(xmp_ns::fx) +
        "</pdfaSchema:namespaceURI><pdfaSchema:prefix>fx</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>" +
        property("DocumentFileName", "name of the embedded XML invoice file") + property("DocumentType", "INVOICE") +
        property("Version", "The actual version of the Factur-X XML schema") +
        property("ConformanceLevel", "The conformance level of the embedded Factur-X data") +
        "</rdf:Seq></pdfaSchema:property></rdf:li>";
    return item;
}

// The ranges found are byte offsets into this packet, so edit must be given the very same text.
// The checks run in a fixed order: well-formed XML, rdf:RDF, the bag, then an empty rdf:RDF.
std::expected<Xmp, EmbedError> Xmp::parse(std::string_view packet) {
    auto doc = xml::parse(packet);
    if (!doc) return std::unexpected(refused(xml::to_string(doc.error())));
    const xml::Tree& tree = *doc->tree;

    xml::Node rdf;
    for (std::uint32_t i = 1; i < tree.nodes.size() && !rdf; ++i) {
        if (is(xml::Node{&tree, i}, xmp_ns::rdf, "RDF")) rdf = xml::Node{&tree, i};
    }
    if (!rdf) return std::unexpected(refused("no rdf:RDF element"));

    std::vector<xml::Node> descriptions;
    for (const xml::Node k : xml::kids(rdf)) {
        if (is(k, xmp_ns::rdf, "Description")) descriptions.push_back(k);
    }

    Xmp out;
    out.part = declared_part(descriptions);
    // Only the first description is asked, and a missing attribute gives the empty string. The
    // value has its entities resolved, a&b for a&amp;b, so edit has to escape it again.
    if (!descriptions.empty()) {
        out.about = std::string(attribute(descriptions.front(), xmp_ns::rdf, "about").value_or(""));
    }
    out.existing = first_invoice_namespace(tree);
    // Only direct children of a description are marked for deletion; other Dublin Core elements
    // such as dc:format are kept.
    for (const xml::Node d : descriptions) {
        for (const xml::Node k : xml::kids(d)) {
            const std::string_view local = xml::name(k);
            const bool dc_property = local == "title" || local == "creator" || local == "description";
            if (xml::namespace_uri(k) == xmp_ns::dc && dc_property) {
                out.dc.push_back({xml::range(k).begin, xml::range(k).end});
            }
        }
    }

    // This default holds when the packet has no pdfaExtension:schemas element.
    out.schemas = NewDescription{};
    if (const xml::Node schemas = first_descendant(rdf, xmp_ns::pdfa_extension, "schemas")) {
        const xml::Node bag = first_descendant(schemas, xmp_ns::rdf, "Bag");
        if (!bag) return std::unexpected(refused("pdfaExtension:schemas carries no rdf:Bag"));
        xml::Node last_element;
        // The loop leaves the last element of the bag, so a comment or white space after it does
        // not move the insertion point.
        for (const xml::Node k : xml::kids(bag)) last_element = k;
        if (last_element) {
            out.schemas = InBag{xml::range(last_element).end};
        } else {
            // The bag is replaced whole because an empty-element tag like <rdf:Bag/> has no inside
            // where an entry could be inserted.
            out.schemas = ReplaceBag{{xml::range(bag).begin, xml::range(bag).end}};
        }
    }

    // Text and comments count here, unlike above, so the end of the last child is where the end
    // tag of rdf:RDF begins. An rdf:RDF without children offers no such position and is refused.
    xml::Node last_child;
    for (const xml::Node k : xml::children(rdf)) last_child = k;
    if (!last_child) return std::unexpected(refused("rdf:RDF is empty"));
    out.end = xml::range(last_child).end;
    return out;
}

// Gathers all changes as items first and then applies them in one pass, so the offsets from parse
// stay valid throughout.
std::string Xmp::edit(std::string_view packet, profile::Profile profile, std::string_view filename,
                      const Metadata& metadata) && {
    // An empty range makes an insertion, an empty text a deletion, and both filled a replacement.
    struct Item {
        Range range;
        std::string text;
    };
    std::vector<Item> items;
    for (const Range& r : dc) items.push_back({r, {}});
    const std::string rdf(xmp_ns::rdf);
    // Both new descriptions carry the same rdf:about as the first existing one, so they describe
    // the same resource.
    const std::string about_escaped = escape(about);
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, InBag>) {
                items.push_back({{s.at, s.at}, schema_item()});
            } else if constexpr (std::is_same_v<S, ReplaceBag>) {
                items.push_back({s.range, "<rdf:Bag xmlns:rdf=\"" + rdf + "\">" + schema_item() + "</rdf:Bag>"});
            } else {
                // A further alternative in the variant then fails to compile here instead of being
                // handled as a new description.
                static_assert(std::is_same_v<S, NewDescription>);
                items.push_back({{end, end},
                                 "\n<rdf:Description xmlns:rdf=\"" + rdf + "\" xmlns:pdfaExtension=\"" +
                                     std::string(xmp_ns::pdfa_extension) + "\" rdf:about=\"" + about_escaped +
                                     "\"><pdfaExtension:schemas><rdf:Bag>" + schema_item() +
                                     "</rdf:Bag></pdfaExtension:schemas></rdf:Description>"});
            }
        },
        schemas);
    // Takes the place of the title, description and creator deleted above, and fills the four fx
    // properties that schema_item declares.
    items.push_back({{end, end},
                     "\n<rdf:Description xmlns:rdf=\"" + rdf + "\" xmlns:dc=\"" + std::string(xmp_ns::dc) +
                         "\" xmlns:fx=\"" + std::string(xmp_ns::fx) + "\" rdf:about=\"" + about_escaped +
                         "\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + escape(metadata.title) +
                         "</rdf:li></rdf:Alt></dc:title><dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
                         escape(metadata.subject) +
                         "</rdf:li></rdf:Alt></dc:description><dc:creator><rdf:Seq><rdf:li>" +
                         escape(metadata.author) +
                         "</rdf:li></rdf:Seq></dc:creator><fx:DocumentType>INVOICE</fx:DocumentType>"
                         "<fx:DocumentFileName>" +
                         std::string(filename) + "</fx:DocumentFileName><fx:Version>1.0</fx:Version>"
                         "<fx:ConformanceLevel>" +
                         to_string(profile) + "</fx:ConformanceLevel></rdf:Description>\n"});
    // Must be stable: the new schema description and the invoice description can both sit at end,
    // and only the order of insertion puts the schema first.
    std::ranges::stable_sort(items, {}, [](const Item& i) { return i.range.begin; });

    // Applied front to back, which gives what applying them back to front would for
    // ranges that do not overlap; a range inside one already deleted (a schemas
    // element hidden in a dc:title) goes with it rather than corrupting the text.
    std::string out;
    out.reserve(packet.size() + 8192);
    std::size_t pos = 0;
    for (const Item& i : items) {
        // pos is the end of the last range applied. With a title at 100 to 200 and a bag at 140 to
        // 150, the bag is skipped, since 140 is below 200. An item starting exactly at pos still
        // applies, which the two insertions at end rely on.
        if (i.range.begin < pos) continue;
        out.append(packet.substr(pos, i.range.begin - pos));
        out.append(i.text);
        pos = i.range.end;
    }
    out.append(packet.substr(pos));
    return out;
}

}  // namespace belvarn_formats::zugferd::embed
