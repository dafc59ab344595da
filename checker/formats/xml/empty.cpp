/*
 * Finds elements with no child element and no text beyond XML white space. each_empty_element
 * scans the nodes of the subtree in one loop and hands each find to visit; empty_elements only
 * collects them.
 */
#include "formats/xml/empty.hpp"

#include <algorithm>

namespace belvarn_formats::xml {

namespace {

// XML's white space, as normalize-space knows it
bool blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// over the node arrays: the handle functions cost a call and a check per step
bool holds_nothing(const Tree& tree, const NodeData& element) {
    // Comments and processing instructions are passed over, and text nodes are judged one by one.
    for (std::uint32_t k = element.first_child; k != none; k = tree.nodes[k].next_sibling) {
        const Kind kind = tree.nodes[k].kind;
        if (kind == Kind::element) return false;
        if (kind == Kind::text && !blank(value(Node{&tree, k}))) return false;
    }
    return true;
}

}  // namespace

std::vector<Node> empty_elements(Node element, std::span<const std::string_view> exempt) {
    std::vector<Node> out;
    each_empty_element(element, exempt, [&out](Node n) { out.push_back(n); });
    return out;
}

void each_empty_element(Node element, std::span<const std::string_view> exempt,
                        const std::function<void(Node)>& visit) {
    if (kind(element) != Kind::element) return;
    const Tree& tree = *element.tree;
    const auto& nodes = tree.nodes;
    // The element and all below it fill the index range up to subtree_end, so no recursion is
    // needed and depth costs no stack.
    for (std::uint32_t i = element.index, end = subtree_end(element); i < end; ++i) {
        const NodeData& d = nodes[i];
        if (d.kind != Kind::element || !holds_nothing(tree, d)) continue;
        if (std::ranges::find(exempt, tree.names[d.name].local) == exempt.end()) visit(Node{&tree, i});
    }
}

}  // namespace belvarn_formats::xml
