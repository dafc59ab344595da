#pragma once
// Writing XML: writers build a tree of XNode in whatever order suits them; rendering writes
// it in the target schema's order, leaves out what the syntax binding fences out or XML 1.0
// cannot carry, and reports each such loss as an entry.

#include "core/fmt/fmt.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/xml/term.hpp"

#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace belvarn_formats::xml {

// What a writer gives back: the XML text and what it could not write as given.
struct Written {
    std::string text;
    std::vector<report::Entry> entries;  // the writer's, then those rendering added
};

// One output element.
struct XNode {
    std::string_view name;  // as written, with its prefix ("ram:ID") or without ("Invoice"); the builder's own
    std::vector<std::pair<std::string, std::string>> attributes;  // written in this order
    std::vector<XNode> children;  // the writer's order until rendering sorts them
    std::optional<std::string> text;  // absent: an empty-element tag; empty: start and end tag
    std::optional<std::string_view> term;  // a static text ("BT-131"), copied into entries
};

// What rendering enforces for one syntax.
struct SchemaRules {
    // the local names a parent's children may have, in schema order; absent for an unknown parent
    std::optional<std::span<const std::string_view>> (*children_of)(std::string_view local_name);
    // the rule fencing out an element at this written path
    std::optional<std::string_view> (*forbidden_path)(std::string_view written_path);
    // the rule fencing out an attribute of this name
    std::optional<std::string_view> (*forbidden_attribute)(std::string_view name);
};

using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The builder. The root is on the stack from construction until finish, so there is always
// a current element; group steps are balanced by construction.
class Xml {
public:
    Xml(std::string_view root, Attributes namespaces, const SchemaRules& rules);

    std::vector<report::Entry> entries;  // the writer's own; rendering appends more
    std::vector<std::string_view> waived;  // static rule identifiers whose prohibitions are lifted
    SchemaRules rules;

    // A leaf as the last child of the current element; the text may be empty, never absent.
    void leaf(std::string_view name, Attributes attributes, std::string_view text);
    void leaf(std::string_view name, std::span<const std::pair<std::string_view, std::string_view>> attributes,
              std::string_view text);
    void leaf(std::string_view name, std::string_view text) { leaf(name, Attributes{}, text); }
    // The node and its children as they are; their names become the builder's own.
    void push(XNode node);

    // An element filled by build(*this), attached only when it received a child.
    template <std::invocable<Xml&> F>
    void group(std::string_view name, F&& build) {
        (void)group_emitted(name, std::forward<F>(build));
    }
    // The same, attached even when it stayed empty.
    template <std::invocable<Xml&> F>
    void group_required(std::string_view name, F&& build) {
        open(name);
        std::forward<F>(build)(*this);
        close(true);
    }
    // Like group; says whether the element was attached.
    template <std::invocable<Xml&> F>
    bool group_emitted(std::string_view name, F&& build) {
        open(name);
        std::forward<F>(build)(*this);
        return close(false);
    }
    // Tags the children that build(*this) adds to the current element with the term; only
    // direct children, and those added before keep theirs.
    template <std::invocable<Xml&> F>
    void term(std::string_view tag, F&& build) {
        const std::size_t level = stack_.size() - 1;
        const std::size_t before = stack_[level].children.size();
        std::forward<F>(build)(*this);
        auto& children = stack_[level].children;
        for (std::size_t i = before; i < children.size(); ++i) children[i].term = tag;
    }

    // The declaration and the rendered root; the builder's entries, then rendering's.
    Written finish() &&;

private:
    void open(std::string_view name);
    bool close(bool required);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The element names, each held once: a document repeats a few dozen names many times.
    std::string_view own(std::string_view name);
    void own_names(XNode& node);

    std::unordered_set<std::string, NameHash, std::equal_to<>> names_;
    std::vector<XNode> stack_;  // the root first; the last is the element being filled
    std::size_t estimate_ = 0;  // about the rendered size: the text is reserved once
};

// Writes one element and, recursively, its children at two blanks per level; `path` is the
// element's written path (its name for the root).
void render(const XNode& node, std::string_view path, std::size_t depth, std::string& output,
            std::vector<report::Entry>& entries, const SchemaRules& rules,
            std::span<const std::string_view> waived);

// Writes the text with & < > " ' and carriage return as references; leaves out the other
// characters below U+0020 but tab and line feed, U+FFFE, U+FFFF and bytes that are not UTF-8.
// True when something was left out.
bool escape(std::string_view text, std::string& output);

}  // namespace belvarn_formats::xml
