// Decode, parse and walk arbitrary bytes: every input ends in a tree or an error,
// never in a crash, and the tree without indentation reads like the full one. Small
// limits keep deep and large inputs quick.

#include "formats/xml/xml.hpp"

#include "formats/xml/blanks_testing.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace belvarn_formats::xml;

void walk(const Document& doc, std::string_view source) {
    // every node's range lies inside the text, and children inside their parent
    for (const NodeData& n : doc.tree->nodes) {
        if (n.begin > n.end || n.end > source.size()) __builtin_trap();
        if (n.parent != none) {
            const NodeData& p = doc.tree->nodes[n.parent];
            if (n.begin < p.begin || n.end > p.end) __builtin_trap();
        }
    }
    for (const Attribute& a : doc.tree->attributes) {
        if (a.range.begin > a.range.end || a.range.end > source.size()) __builtin_trap();
    }
    const Node top = document_element(doc);
    (void)path_of(top);
    (void)raw_text(top);
    for (const Node k : kids(top)) {
        (void)text(k);
        (void)child_text(k, name(k));
        if (const auto t = text(k)) (void)decode_base64(*t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = decode(bytes);
    if (!decoded) return 0;
    const Limits limits{.depth = 16, .nodes = 100000};
    const auto doc = parse(decoded->text, limits);
    if (doc) walk(*doc, decoded->text);
    // the readers' tree without indentation must read every element as the full one does
    if (!indentation_difference(decoded->text, limits).empty()) __builtin_trap();
    return 0;
}
