#pragma once
// For the tests and the fuzz target: a tree without indentation must read like the full
// tree, element by element.

#include "formats/xml/xml.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::xml {

inline std::vector<Node> elements_of(const Document& doc) {
    std::vector<Node> out;
    for (std::uint32_t i = 0; i < doc.tree->nodes.size(); ++i) {
        if (doc.tree->nodes[i].kind == Kind::element) out.push_back(Node{doc.tree.get(), i});
    }
    return out;
}

// The first difference between the two readings of `source`, empty when there is none.
// A text that the full parse refuses is not compared: the other may fit a node limit the
// full tree passes.
inline std::string indentation_difference(std::string_view source, const Limits& limits = {}) {
    const auto full = parse(source, limits, Blanks::kept);
    if (!full) return {};
    const auto lean = parse(source, limits, Blanks::indentation_dropped);
    if (!lean) return "refused without indentation: " + to_string(lean.error());
    if (nesting(source, Blanks::indentation_dropped).nodes < lean->tree->nodes.size())
        return "the pre-scan counts fewer nodes than the tree has";
    const std::vector<Node> a = elements_of(*full);
    const std::vector<Node> b = elements_of(*lean);
    if (a.size() != b.size()) return "the element counts differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string where = "element " + std::to_string(i) + " (" + path_of(a[i]) + "): ";
        if (name(a[i]) != name(b[i]) || namespace_uri(a[i]) != namespace_uri(b[i])) return where + "the names differ";
        if (range(a[i]) != range(b[i])) return where + "the ranges differ";
        if (attributes(a[i]).size() != attributes(b[i]).size()) return where + "the attributes differ";
        if (raw_text(a[i]) != raw_text(b[i])) return where + "raw_text differs";
        if (text(a[i]) != text(b[i])) return where + "text differs";
        std::string storage_a;
        std::string storage_b;
        if (text(a[i], storage_a) != text(b[i], storage_b)) return where + "the viewed text differs";
        if (path_of(a[i]) != path_of(b[i])) return where + "the paths differ";
    }
    return {};
}

}  // namespace belvarn_formats::xml
