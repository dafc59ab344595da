#include "formats/xml/empty.hpp"

#include <algorithm>

namespace belvarn_formats::xml {

namespace {

// XML's white space, as normalize-space knows it
bool blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

bool holds_nothing(Node element) {
    for (const Node child : children(element)) {
        const Kind k = kind(child);
        if (k == Kind::element) return false;
        if (k == Kind::text && !blank(value(child))) return false;
    }
    return true;
}

Node next_element(Node n) {
    while (n && kind(n) != Kind::element) n = next_sibling(n);
    return n;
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
    // sibling and parent links instead of recursion: depth costs no stack
    for (Node n = element; n;) {
        if (holds_nothing(n) && std::ranges::find(exempt, name(n)) == exempt.end()) visit(n);
        Node next = next_element(first_child(n));
        for (Node up = n; !next && up != element; up = parent(up)) next = next_element(next_sibling(up));
        n = next;
    }
}

}  // namespace belvarn_formats::xml
