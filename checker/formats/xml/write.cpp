#include "formats/xml/write.hpp"

#include "core/text/text.hpp"
#include "formats/xml/xml.hpp"

#include <algorithm>
#include <cstdlib>

namespace belvarn_formats::xml {
namespace {

constexpr std::string_view fenced_out = "CEN's syntax rules fence it out of the EN 16931 subset";
constexpr std::string_view not_representable = "characters XML 1.0 cannot represent were left out of the value";
constexpr std::string_view no_place = "the target document's element sequence has no place for it";

// The writer's own mistake, never a property of a document.
[[noreturn]] void misuse() { std::abort(); }

report::Entry entry(report::Kind kind, std::string path, std::string_view message,
                    std::optional<std::string_view> term, std::optional<std::string_view> rule = {}) {
    auto e = report::Entry::make(kind, std::move(path), message);
    if (term) e.with_term(*term);
    if (rule) e.with_rule(*rule);
    return e;
}

void indent(std::string& out, std::size_t depth) { out.append(2 * depth, ' '); }

// Writes the text escaped; an attribute value also gets tab and line feed as references.
bool escape_into(std::string_view text, std::string& out, bool attribute) {
    return belvarn::text::append_xml_escaped(
        out, text, {.carriage_return_as_reference = true, .tab_and_line_feed_as_references = attribute});
}

// The children to write, in schema order; those the schema has no place for are reported.
std::vector<const XNode*> ordered(const XNode& node, std::vector<report::Entry>& entries,
                                  const SchemaRules& rules) {
    std::vector<const XNode*> kept;
    kept.reserve(node.children.size());
    const std::string_view local = local_of(node.name);
    const auto list = rules.children_of != nullptr ? rules.children_of(local) : std::nullopt;
    if (!list) {
        for (const auto& child : node.children) kept.push_back(&child);
        return kept;
    }
    std::vector<std::pair<std::size_t, const XNode*>> keyed;
    keyed.reserve(node.children.size());
    for (const auto& child : node.children) {
        const auto it = std::ranges::find(*list, local_of(child.name));
        if (it == list->end()) {
            entries.push_back(entry(report::Kind::dropped, std::string(local) + "/" + child.name, no_place, child.term));
            continue;
        }
        keyed.emplace_back(static_cast<std::size_t>(it - list->begin()), &child);
    }
    std::ranges::stable_sort(keyed, {}, &std::pair<std::size_t, const XNode*>::first);
    for (const auto& [position, child] : keyed) kept.push_back(child);
    return kept;
}

struct Renderer {
    std::string& out;
    std::vector<report::Entry>& entries;
    const SchemaRules& rules;
    std::span<const std::string_view> waived;
    std::string path;  // the written path of the element at hand; grows and shrinks

    std::optional<std::string_view> fenced(std::string_view child_path) const {
        if (rules.forbidden_path == nullptr) return std::nullopt;
        const auto rule = rules.forbidden_path(child_path);
        if (!rule || std::ranges::find(waived, *rule) != waived.end()) return std::nullopt;
        return rule;
    }

    void attributes(const XNode& node) {
        for (const auto& [name, value] : node.attributes) {
            const auto rule = rules.forbidden_attribute != nullptr ? rules.forbidden_attribute(name) : std::nullopt;
            if (rule) {
                entries.push_back(entry(report::Kind::prohibited, path + "/@" + name, fenced_out, std::nullopt, rule));
                continue;
            }
            out += ' ';
            out += name;
            out += "=\"";
            const bool left_out = escape_into(value, out, true);
            out += '"';
            if (left_out) {
                entries.push_back(entry(report::Kind::dropped, path + "/@" + name, not_representable, node.term));
            }
        }
    }

    void element(const XNode& node, std::size_t depth) {
        indent(out, depth);
        out += '<';
        out += node.name;
        attributes(node);
        if (!node.children.empty()) {
            out += ">\n";
            for (const XNode* child : ordered(node, entries, rules)) {
                const std::size_t length = path.size();
                path += '/';
                path += child->name;
                if (const auto rule = fenced(path)) {
                    entries.push_back(entry(report::Kind::prohibited, path, fenced_out, child->term, rule));
                } else {
                    element(*child, depth + 1);
                }
                path.resize(length);
            }
            indent(out, depth);
            out += "</";
            out += node.name;
            out += ">\n";
        } else if (!node.text) {
            out += "/>\n";
        } else {
            out += '>';
            const bool left_out = escape_into(*node.text, out, false);
            out += "</";
            out += node.name;
            out += ">\n";
            if (left_out) entries.push_back(entry(report::Kind::dropped, path, not_representable, node.term));
        }
    }
};

XNode element_named(std::string_view name) {
    XNode node;
    node.name = name;
    return node;
}

}  // namespace

bool escape(std::string_view text, std::string& output) { return escape_into(text, output, false); }

void render(const XNode& node, std::string_view path, std::size_t depth, std::string& output,
            std::vector<report::Entry>& entries, const SchemaRules& rules,
            std::span<const std::string_view> waived) {
    Renderer{output, entries, rules, waived, std::string(path)}.element(node, depth);
}

Xml::Xml(std::string_view root, Attributes namespaces, const SchemaRules& schema_rules) : rules(schema_rules) {
    XNode node = element_named(root);
    for (const auto& [name, value] : namespaces) node.attributes.emplace_back(name, value);
    stack_.push_back(std::move(node));
}

void Xml::leaf(std::string_view name, Attributes attributes, std::string_view text) {
    leaf(name, std::span(attributes.begin(), attributes.size()), text);
}

void Xml::leaf(std::string_view name, std::span<const std::pair<std::string_view, std::string_view>> attributes,
               std::string_view text) {
    XNode node = element_named(name);
    node.attributes.reserve(attributes.size());
    for (const auto& [n, v] : attributes) node.attributes.emplace_back(n, v);
    node.text.emplace(text);
    push(std::move(node));
}

void Xml::push(XNode node) {
    if (stack_.empty()) misuse();  // the root is never popped before finish
    stack_.back().children.push_back(std::move(node));
}

void Xml::open(std::string_view name) { stack_.push_back(element_named(name)); }

bool Xml::close(bool required) {
    if (stack_.size() < 2) misuse();  // a group step closes only what it opened
    XNode node = std::move(stack_.back());
    stack_.pop_back();
    if (!required && node.children.empty()) return false;
    stack_.back().children.push_back(std::move(node));
    return true;
}

Written Xml::finish() && {
    if (stack_.size() != 1) misuse();  // the root alone remains once every group is closed
    const XNode root = std::move(stack_.back());
    stack_.pop_back();
    Written written;
    written.text.reserve(4096);
    written.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    written.entries = std::move(entries);
    render(root, root.name, 0, written.text, written.entries, rules, waived);
    return written;
}

}  // namespace belvarn_formats::xml
