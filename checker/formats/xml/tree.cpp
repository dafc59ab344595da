/*
 * Reads a parsed XML document through small handles, each a tree pointer with a node index, and
 * turns the links stored in the nodes back into handles. The text and path functions are built on
 * those navigation steps. An empty handle passes through nearly all of them as an empty answer, so
 * lookups can be chained and checked once at the end. Handles do not keep the tree alive, so the
 * document must outlive them.
 */
#include "core/text/text.hpp"
#include "formats/xml/xml.hpp"

#include <algorithm>

namespace belvarn_formats::xml {
namespace {

const NodeData* data(Node n) { return n ? &n.tree->nodes[n.index] : nullptr; }

// The stored index `none` marks a missing link and becomes an empty handle, which ends the loops
// that follow links.
Node at(const Tree* tree, std::uint32_t index) { return index == none ? Node{} : Node{tree, index}; }

// Gives back the node itself when it is an element already, otherwise the next sibling that is
// one, or an empty handle.
Node first_element(Node n) {
    while (n && kind(n) != Kind::element) n = next_sibling(n);
    return n;
}

// The run of white space that ends at `at` / begins at `at`: markup ends or begins around
// it, so it is the whole run, and empty where no run was left out.
std::string_view blank_before(std::string_view source, std::size_t at) {
    std::size_t from = at;
    while (from > 0 && is_indentation(source[from - 1])) --from;
    return source.substr(from, at - from);
}

std::string_view blank_after(std::string_view source, std::size_t at) {
    std::size_t to = at;
    while (to < source.size() && is_indentation(source[to])) ++to;
    return source.substr(at, to - at);
}

}  // namespace

Node root(const Document& doc) { return doc.tree ? Node{doc.tree.get(), 0} : Node{}; }

Node document_element(const Document& doc) { return first_element(first_child(root(doc))); }

// An empty handle also answers Kind::root, so the kind alone does not prove that a node exists.
// Comparing with element or text needs no separate check.
Kind kind(Node n) {
    const NodeData* d = data(n);
    return d != nullptr ? d->kind : Kind::root;
}

Node parent(Node n) {
    const NodeData* d = data(n);
    return d != nullptr ? at(n.tree, d->parent) : Node{};
}

Node first_child(Node n) {
    const NodeData* d = data(n);
    return d != nullptr ? at(n.tree, d->first_child) : Node{};
}

Node next_sibling(Node n) {
    const NodeData* d = data(n);
    return d != nullptr ? at(n.tree, d->next_sibling) : Node{};
}

Range range(Node n) {
    const NodeData* d = data(n);
    return d != nullptr ? Range{d->begin, d->end} : Range{};
}

std::string_view namespace_uri(Node n) {
    const NodeData* d = data(n);
    return d != nullptr && d->kind == Kind::element ? n.tree->names[d->name].namespace_uri : std::string_view{};
}

// The view points at the parsed source or at the tree's own values, so it must not be used after
// the tree is gone.
std::string_view value(Node n) {
    const NodeData* d = data(n);
    if (d == nullptr) return {};
    switch (d->kind) {
    case Kind::root:
    case Kind::element: return {};
    case Kind::text:
        // Text whose value equals its source bytes is cut straight from the source; other text has
        // its value stored under its slot.
        if (d->value_in_source) return n.tree->source.substr(d->begin, d->end - d->begin);
        return n.tree->values[d->slot];
    case Kind::comment:
    case Kind::processing_instruction: return n.tree->values[d->slot];
    }
    return {};
}

std::span<const Attribute> attributes(Node n) {
    const NodeData* d = data(n);
    if (d == nullptr || d->kind != Kind::element || d->attribute_count == 0) return {};
    // For an element the slot is the index of its first attribute, not of a value; its attributes
    // lie side by side from there.
    return std::span(n.tree->attributes).subspan(d->slot, d->attribute_count);
}

std::span<const Declaration> declarations(Node n) {
    const NodeData* d = data(n);
    if (d == nullptr || d->kind != Kind::element) return {};
    const std::vector<Declaration>& all = n.tree->declarations;
    const auto by_element = [](const Declaration& x) { return x.element; };
    // Both searches need the declarations sorted by element index. With owners 1, 1, 2, 5 and
    // index 2 they give positions 2 and 3, so one declaration; with index 3 both give 3, an empty
    // span.
    const auto first = std::ranges::lower_bound(all, n.index, {}, by_element);
    const auto last = std::ranges::upper_bound(first, all.end(), n.index, {}, by_element);
    return {first, last};
}

std::optional<std::string_view> attribute(Node n, std::string_view attribute_name) {
    for (const Attribute& a : attributes(n)) {
        // Only attributes in no namespace match. An attribute that is present but empty gives an
        // empty view, not an absent one.
        if (a.namespace_uri.empty() && a.name == attribute_name) return a.value;
    }
    return std::nullopt;
}

Siblings::Iterator& Siblings::Iterator::operator++() {
    node = next_sibling(node);
    if (elements_only) node = first_element(node);
    return *this;
}

Siblings children(Node n) { return Siblings{{first_child(n), false}}; }

// The first node must be moved to an element here, because the iterator skips other nodes only
// when it advances.
Siblings kids(Node element) { return Siblings{{first_element(first_child(element)), true}}; }

// Relies on nodes being stored in document order, so that a subtree is the index range from n up
// to this result. In <r><a><b/></a><c/></r> with the root at 0, b is 3: it has no next sibling,
// its parent a has c, so the end is 4. For c nobody further up has one, and the end is the node
// count, 5. The node must not be empty, since its tree is read for that count.
std::uint32_t subtree_end(Node n) {
    for (Node up = n; up; up = parent(up)) {
        if (const Node next = next_sibling(up)) return next.index;
    }
    return static_cast<std::uint32_t>(n.tree->nodes.size());
}

std::size_t count_kids(Node element, std::initializer_list<std::string_view> names) {
    std::size_t n = 0;
    // The comparison adds 0 or 1, so a name listed twice still counts a child once.
    for (const Node k : kids(element)) n += std::ranges::find(names, name(k)) != names.end();
    return n;
}

Node kid(Node element, std::string_view kid_name) {
    for (const Node k : kids(element)) {
        if (name(k) == kid_name) return k;
    }
    return {};
}

std::string_view name(Node n) {
    const NodeData* d = data(n);
    return d != nullptr && d->kind == Kind::element ? n.tree->names[d->name].local : std::string_view{};
}

std::optional<std::string> raw_text(Node element) {
    std::string out;
    // mostly one text node alone: one copy of it, no growing
    const Node only = first_child(element);
    if (kind(only) == Kind::text && !next_sibling(only)) {
        if (value(only).empty()) return std::nullopt;
        return std::string(value(only));
    }
    // in document order through the subtree, without recursion; the white space a tree
    // without indentation left out is read from the source around the elements
    const std::string_view source = element.tree != nullptr ? element.tree->source : std::string_view{};
    // No element begins at npos, so the first element met always has the blank before it looked
    // up. Later, an element that begins where text ended is skipped, because that text already
    // holds the blank: for "x <b>" the space would otherwise be added twice.
    std::size_t text_end = std::string_view::npos;  // where the last text node read ends
    Node n = first_child(element);
    while (n) {
        if (kind(n) == Kind::text) {
            out.append(value(n));
            text_end = range(n).end;
        } else if (kind(n) == Kind::element && range(n).begin != text_end) {
            out.append(blank_before(source, range(n).begin));
        }
        if (const Node down = first_child(n)) {
            n = down;
            continue;
        }
        // Climbs until a node has a next sibling or the starting element is reached. White space
        // between two elements is read in front of the second, so here only the run before the
        // parent's end tag is fetched.
        while (n && n != element && !next_sibling(n)) {
            if (kind(n) == Kind::element) out.append(blank_after(source, range(n).end));
            n = parent(n);
        }
        // Stopping at the starting element keeps the walk from running on into its siblings.
        n = n == element ? Node{} : next_sibling(n);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> text(Node element) {
    auto raw = raw_text(element);
    if (!raw) return std::nullopt;
    const std::string_view trimmed = belvarn::text::trim(*raw);
    if (trimmed.empty()) return std::nullopt;
    // trimmed in place: no second copy
    const auto begin = static_cast<std::size_t>(trimmed.data() - raw->data());
    // The tail is cut first, while `begin` still counts from the old start. For " 12 " begin is 1
    // and the trimmed size 2: resizing to 3 leaves " 12", and erasing one character leaves "12".
    raw->resize(begin + trimmed.size());
    raw->erase(0, begin);
    return raw;
}

// With a single text child the view points into the tree and `storage` stays untouched; otherwise
// it points into `storage`. The caller must therefore keep both alive, and reusing the same
// storage can invalidate an earlier result.
std::optional<std::string_view> text(Node element, std::string& storage) {
    const Node only = first_child(element);
    if (kind(only) == Kind::text && !next_sibling(only)) {
        const std::string_view trimmed = belvarn::text::trim(value(only));
        if (trimmed.empty()) return std::nullopt;
        return trimmed;
    }
    auto copied = text(element);
    if (!copied) return std::nullopt;
    storage = std::move(*copied);
    return std::string_view(storage);
}

std::optional<std::string> child_text(Node element, std::string_view kid_name) {
    return text(kid(element, kid_name));
}

std::string path_of(Node element) {
    std::vector<std::string_view> names;
    for (Node n = element; n; n = parent(n)) {
        // The root has no name and is skipped, so its own path is empty.
        if (kind(n) == Kind::element) names.push_back(name(n));
    }
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out.append(*it);
    }
    return out;
}

std::string_view local_of(std::string_view qualified) {
    const std::size_t colon = qualified.rfind(':');
    // A colon at the very end makes the start equal to the size, which substr accepts and answers
    // with an empty view.
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace belvarn_formats::xml
