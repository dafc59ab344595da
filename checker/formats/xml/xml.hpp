#pragma once
// Reading XML: the bytes are decoded to UTF-8, parsed into a read-only tree, and read
// through the small set of functions below. Names are compared by local name only.

#include "core/memory/large_pages.hpp"
#include "core/numeric/decimal.hpp"
#include "formats/xml/error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::xml {

// Checked before parsing: deep nesting must fail by depth, not by stack. The document
// element is level 1.
inline constexpr std::size_t max_depth = 64;
// Node indexes are 32 bits and `none` takes the last value.
inline constexpr std::uint32_t max_nodes = 4294967295u;

struct Limits {
    std::size_t depth = max_depth;
    std::uint32_t nodes = max_nodes;
};

// ---- decoding

enum class ByteOrder : std::uint8_t { little_endian, big_endian };

struct Decoded {
    std::string_view text;  // valid UTF-8 without a byte-order mark
    // UTF-16 input only; on the heap so that `text` survives moving the result.
    // UTF-8 input is not copied: `text` views the input, which the caller keeps alive.
    std::unique_ptr<const std::string> owned;
};

// UTF-8 with or without a byte-order mark, or UTF-16 with one; a declared encoding
// must name the detected one. Fails with Error::Encoding.
std::expected<Decoded, Error> decode(std::string_view bytes);
std::expected<std::string, Error> utf16(std::string_view bytes, ByteOrder order);

// ---- the tree

inline constexpr std::uint32_t none = 0xFFFFFFFFu;

enum class Kind : std::uint8_t { root, element, text, comment, processing_instruction };

// Byte offsets into the parsed text, end exclusive.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// 32 bytes a node: a large document has millions. Offsets into the source are 32 bits,
// so a text longer than 4 GiB is refused.
struct NodeData {
    Kind kind = Kind::root;
    bool value_in_source = false;  // text whose value is its own source bytes (no references, no CR)
    std::uint16_t attribute_count = 0;
    std::uint32_t parent = none;
    std::uint32_t first_child = none;
    std::uint32_t next_sibling = none;
    std::uint32_t name = none;  // element: its name; processing instruction: its target (into Tree::names)
    // element: from its "<" to the end of its end tag; text: its first to its last byte
    // (references and CDATA markup included); root: the whole text
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    // element: its first attribute (into Tree::attributes); comment, processing instruction
    // and text not in the source: its value (into Tree::values)
    std::uint32_t slot = 0;
};
static_assert(sizeof(NodeData) == 32);

// Namespace declarations (xmlns, xmlns:p) are not attributes.
struct Attribute {
    std::string_view namespace_uri;  // empty for an unprefixed attribute
    std::string_view name;           // local name
    std::string_view value;          // as XML normalises it
    Range range;                     // from the name to the closing quote
};

// A namespace declaration (xmlns, xmlns:p) of an element.
struct Declaration {
    std::uint32_t element = none;  // the node that carries it
    std::string_view prefix;       // empty for the default namespace
    std::string_view uri;          // empty when it undeclares
};

struct QName {
    std::string_view namespace_uri;  // empty when in no namespace
    std::string_view local;
};

struct Tree {
    std::string_view source;  // the parsed text; the caller keeps it alive
    std::vector<NodeData, belvarn::memory::LargePages<NodeData>> nodes;  // document order; nodes[0] is the root
    std::vector<Attribute, belvarn::memory::LargePages<Attribute>> attributes;
    std::vector<QName> names;         // each distinct name once
    std::vector<Declaration> declarations;  // by element in document order, each in the reader's order
    std::vector<std::string_view> values;  // texts that are not source bytes, in the arena
    std::pmr::monotonic_buffer_resource arena;  // names and texts copied out of the parser's buffers
};

struct Document {
    std::unique_ptr<const Tree> tree;  // on the heap so that handles survive moving the document
};

// A cheap handle, empty when absent, so lookups chain: kid(kid(root, "A"), "B").
struct Node {
    const Tree* tree = nullptr;
    std::uint32_t index = none;
    explicit operator bool() const { return tree != nullptr && index != none; }
    friend bool operator==(const Node&, const Node&) = default;
};

// What the tree makes of white space that indents. `indentation_dropped`: a run of
// spaces, tabs and line feeds right before an element, or after an element that is the
// last child, makes no node; raw_text and text still see it, from the source. Readers of
// element content take it: such runs are nearly half the nodes of an indented invoice.
// Whoever looks at text nodes themselves keeps them.
enum class Blanks : std::uint8_t { kept, indentation_dropped };
// The bytes such a run is made of; a carriage return never is, as it reads as a line feed.
inline bool is_indentation(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Refuses a document type declaration, resolves no external entity, and refuses more
// than `limits.depth` levels before the parser sees them (Error::TooDeep).
std::expected<Document, Error> parse(std::string_view text, const Limits& limits = {}, Blanks blanks = Blanks::kept);

// One forward pass over the bytes before parsing: the deepest element nesting (an
// empty-element tag adds no level), the number of start tags, and how many nodes and
// attributes the tree can have at most (root, elements, comments, processing
// instructions and the runs of text between them; every quoted value of a start tag,
// namespace declarations among them), so that those vectors are sized once and never
// copied.
struct Nesting {
    std::size_t deepest = 0;
    std::size_t start_tags = 0;
    std::size_t nodes = 0;
    std::size_t attributes = 0;
};
// With `blanks` as the parse takes it: the runs it leaves out are not counted.
Nesting nesting(std::string_view text, Blanks blanks = Blanks::kept);


Node root(const Document& doc);
Node document_element(const Document& doc);  // empty when there is none

Kind kind(Node n);  // root for an empty handle
Node parent(Node n);
Node first_child(Node n);
Node next_sibling(Node n);
Range range(Node n);
std::string_view namespace_uri(Node n);
std::string_view value(Node n);
std::span<const Attribute> attributes(Node n);
// The namespace declarations of the element itself, not those it inherits.
std::span<const Declaration> declarations(Node n);
// The value of the unprefixed attribute with this name; absent when there is none.
std::optional<std::string_view> attribute(Node n, std::string_view name);

// Walks the siblings from one node on; `elements_only` skips text, comments and
// processing instructions.
struct Siblings {
    struct Iterator {
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        Node node;
        bool elements_only = false;
        Node operator*() const { return node; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;
        friend bool operator==(const Iterator& i, std::default_sentinel_t) { return !i.node; }
    };
    Iterator first;
    Iterator begin() const { return first; }
    std::default_sentinel_t end() const { return {}; }
};

Siblings children(Node n);  // every child node

// ---- the element-tree functions of the readers

// The first child element whose local name is `name` (case-sensitive); direct children only.
Node kid(Node element, std::string_view name);
// The index of the node after the subtree of `n` in document order (the nodes' count at
// the end): the nodes are stored in document order, so its descendants lie between.
std::uint32_t subtree_end(Node n);
// How many child elements have one of these local names.
std::size_t count_kids(Node element, std::initializer_list<std::string_view> names);
// The child elements in document order.
Siblings kids(Node element);
// The local name; empty for anything but an element.
std::string_view name(Node n);
// All text below the element in document order (CDATA included), untrimmed; absent
// when that is empty.
std::optional<std::string> raw_text(Node element);
// raw_text without leading and trailing Unicode white space; absent when empty.
std::optional<std::string> text(Node element);
// text() without a copy where the element holds one text node: a view of it, else the
// copy kept in `storage`. For large texts read once (base64 content).
std::optional<std::string_view> text(Node element, std::string& storage);
std::optional<std::string> child_text(Node element, std::string_view name);
// Local names from the document element down to this one, joined by "/".
std::string path_of(Node element);
// The part after the last ":"; the whole name without one.
std::string_view local_of(std::string_view name);

// An xs:decimal, untrimmed; fails with one of three fixed messages.
std::expected<belvarn::numeric::Decimal, std::string_view> xs_decimal(std::string_view text);

// Standard base64 with padding and no line breaks.
std::string base64(std::span<const std::byte> bytes);
// Skips blanks, tabs and line breaks; fails with a fixed message.
std::expected<std::vector<std::byte>, std::string_view> decode_base64(std::string_view text);

}  // namespace belvarn_formats::xml
