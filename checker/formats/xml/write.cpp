#include "formats/xml/write.hpp"

#include "core/text/text.hpp"
#include "formats/xml/xml.hpp"

#include <algorithm>
#include <cstdint>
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

// What rendering found out about one written path: a document repeats its paths (every
// line has the same), so each is looked up in the schema and the prohibitions once.
struct Known {
    std::string_view name;                 // the child's name as written
    std::optional<std::size_t> position;   // in the parent's schema sequence; absent: no place
    std::optional<std::string_view> rule;  // the prohibition fencing it out, unless waived
    std::uint32_t children = 0;            // the index of its own children's list
};

// A child to write in the order of its position.
struct Placed {
    std::size_t position;
    const XNode* node;
    std::uint32_t known;  // in the parent's list
};

struct Renderer {
    std::string& out;
    std::vector<report::Entry>& entries;
    const SchemaRules& rules;
    std::span<const std::string_view> waived;
    std::string path;  // the written path of the element at hand; grows and shrinks
    std::vector<std::vector<Placed>> scratch{};  // one list of children per depth, reused
    std::vector<std::vector<Known>> known{{}};   // per path seen, its children; the root's first

    std::optional<std::string_view> fenced(std::string_view child_path) const {
        if (rules.forbidden_path == nullptr) return std::nullopt;
        const auto rule = rules.forbidden_path(child_path);
        if (!rule || std::ranges::find(waived, *rule) != waived.end()) return std::nullopt;
        return rule;
    }

    // The child's entry in the list of path `at` (the element at `path`), made on first sight.
    std::uint32_t learn(std::uint32_t at, const XNode& node, const XNode& child) {
        for (std::uint32_t k = 0; k < known[at].size(); ++k) {
            // names a builder wrote are held once, so the pointers mostly decide
            const std::string_view name = known[at][k].name;
            if (name.data() == child.name.data() || name == child.name) return k;
        }
        Known fact{.name = child.name};
        const auto list = rules.children_of != nullptr ? rules.children_of(local_of(node.name)) : std::nullopt;
        if (!list) {
            fact.position = 0;
        } else if (const auto it = std::ranges::find(*list, local_of(child.name)); it != list->end()) {
            fact.position = static_cast<std::size_t>(it - list->begin());
        }
        fact.rule = fenced(path + "/" + std::string(child.name));
        fact.children = static_cast<std::uint32_t>(known.size());
        known.emplace_back();  // may move the lists: `at` is an index
        known[at].push_back(std::move(fact));
        return static_cast<std::uint32_t>(known[at].size() - 1);
    }

    // The children to write into `kept`, in schema order; those the schema has no place for
    // are reported.
    void ordered(const XNode& node, std::uint32_t at, std::vector<Placed>& kept) {
        kept.clear();
        kept.reserve(node.children.size());
        bool sorted = true;
        for (const auto& child : node.children) {
            const std::uint32_t k = learn(at, node, child);
            const auto position = known[at][k].position;
            if (!position) {
                entries.push_back(entry(report::Kind::dropped,
                                        std::string(local_of(node.name)) + "/" + std::string(child.name), no_place,
                                        child.term));
                continue;
            }
            sorted = sorted && (kept.empty() || kept.back().position <= *position);
            kept.push_back(Placed{*position, &child, k});
        }
        // writers often add in schema order already
        if (!sorted) std::ranges::stable_sort(kept, {}, &Placed::position);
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

    // `at`: the index of the element's path among those known
    void element(const XNode& node, std::uint32_t at, std::size_t depth) {
        indent(out, depth);
        out += '<';
        out += node.name;
        attributes(node);
        if (!node.children.empty()) {
            out += ">\n";
            if (scratch.size() <= depth) scratch.resize(depth + 1);
            // by index: deeper levels may grow `scratch` and move its lists
            ordered(node, at, scratch[depth]);
            for (std::size_t i = 0; i < scratch[depth].size(); ++i) {
                const Placed child = scratch[depth][i];
                const std::size_t length = path.size();
                path += '/';
                path += child.node->name;
                const Known& fact = known[at][child.known];
                if (fact.rule) {
                    entries.push_back(entry(report::Kind::prohibited, path, fenced_out, child.node->term, fact.rule));
                } else {
                    element(*child.node, fact.children, depth + 1);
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


}  // namespace

bool escape(std::string_view text, std::string& output) { return escape_into(text, output, false); }

void render(const XNode& node, std::string_view path, std::size_t depth, std::string& output,
            std::vector<report::Entry>& entries, const SchemaRules& rules,
            std::span<const std::string_view> waived) {
    Renderer{output, entries, rules, waived, std::string(path)}.element(node, 0, depth);
}

std::string_view Xml::own(std::string_view name) {
    const auto it = names_.find(name);
    if (it != names_.end()) return *it;
    return *names_.emplace(name).first;
}

void Xml::own_names(XNode& node) {
    node.name = own(node.name);
    for (auto& child : node.children) own_names(child);
}

Xml::Xml(std::string_view root, Attributes namespaces, const SchemaRules& schema_rules) : rules(schema_rules) {
    XNode node{.name = own(root)};
    for (const auto& [name, value] : namespaces) node.attributes.emplace_back(name, value);
    stack_.push_back(std::move(node));
}

void Xml::leaf(std::string_view name, Attributes attributes, std::string_view text) {
    leaf(name, std::span(attributes.begin(), attributes.size()), text);
}

void Xml::leaf(std::string_view name, std::span<const std::pair<std::string_view, std::string_view>> attributes,
               std::string_view text) {
    XNode node{.name = own(name)};
    node.attributes.reserve(attributes.size());
    for (const auto& [n, v] : attributes) node.attributes.emplace_back(n, v);
    node.text.emplace(text);
    estimate_ += 2 * (name.size() + stack_.size()) + text.size() + 8;
    for (const auto& [n, v] : attributes) estimate_ += n.size() + v.size() + 4;
    if (stack_.empty()) misuse();
    stack_.back().children.push_back(std::move(node));
}

void Xml::push(XNode node) {
    if (stack_.empty()) misuse();  // the root is never popped before finish
    own_names(node);
    stack_.back().children.push_back(std::move(node));
}

void Xml::open(std::string_view name) {
    estimate_ += 2 * (name.size() + 2 * stack_.size()) + 8;
    stack_.push_back(XNode{.name = own(name)});
}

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
    written.text.reserve(std::max<std::size_t>(4096, estimate_ + estimate_ / 8));
    written.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    written.entries = std::move(entries);
    render(root, root.name, 0, written.text, written.entries, rules, waived);
    return written;
}

}  // namespace belvarn_formats::xml
