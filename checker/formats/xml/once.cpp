/*
 * Finds elements that occur again where a rule allows one, and helps report and cut them. compile
 * turns rule rows into flat arrays with an index by the last context name. walk descends the tree
 * with a stack of local names, follows the paths of the rows that apply and records each match
 * after the first. duplicates runs it from the document element, sorts the hits, keeps one per
 * element and drops those covered by an outer hit. duplicate_entry words a hit for the report, and
 * without copies a text with the hits left out.
 */
#include "formats/xml/once.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace belvarn_formats::xml {

// A slash inside brackets belongs to a predicate and does not split: "a[b/c]/d" gives "a[b/c]" and
// "d". An empty step is kept, so "a//b" gives "a", "" and "b", and draft_row reads the empty one
// as a descendant mark. The steps are views into path.
std::vector<std::string_view> split_steps(std::string_view path) {
    std::vector<std::string_view> steps;
    std::size_t depth = 0;  // open brackets
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        switch (path[i]) {
        case '[': ++depth; break;
        case ']':
            if (depth > 0) --depth;  // a stray "]" is ignored
            break;
        case '/':
            if (depth == 0) {
                steps.push_back(path.substr(start, i - start));
                start = i + 1;
            }
            break;
        default: break;
        }
    }
    steps.push_back(path.substr(start));
    return steps;
}

// Reads "upper:norm:path=value", or the same with !=. Both prefixes are optional but are
// recognised in this order only. The value is kept as written, while the path is cut into local
// names.
ParsedPredicate predicate(std::string_view text) {
    ParsedPredicate p;
    if (text.size() > 5 && text.starts_with("upper:")) {
        p.upper = true;
        text.remove_prefix(6);
    }
    if (text.size() >= 5 && text.starts_with("norm:")) {
        p.norm = true;
        text.remove_prefix(5);
    }
    std::string_view relpath = text;
    // Looked for before the plain =, which would also match the second char of != and leave "a!"
    // as the path of "a!=b".
    if (const auto ne = text.find("!="); ne != std::string_view::npos) {
        relpath = text.substr(0, ne);
        p.value = text.substr(ne + 2);
        p.negated = true;
    } else if (const auto eq = text.find('='); eq != std::string_view::npos) {
        relpath = text.substr(0, eq);
        p.value = text.substr(eq + 1);
    }
    std::size_t start = 0;
    while (true) {
        const auto slash = relpath.find('/', start);
        p.path.push_back(local_of(relpath.substr(start, slash - start)));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return p;
}

namespace {

std::string collapsed(std::string_view text) {
    std::string out;
    bool blank = false;  // white space seen since the last word
    belvarn::text::for_each_scalar(text, [&](char32_t c) {
        if (belvarn::text::is_white_space(c)) {
            blank = true;
            return;
        }
        // Written only once another word follows, which drops trailing white space; the test for
        // an empty result drops the leading kind.
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        belvarn::text::append_utf8(out, c);
    });
    return out;
}

}  // namespace

// Walks the path from the element and compares the text at its end. A missing end counts as empty
// text, so "a!=x" holds where there is no a. Only the document's text is collapsed and
// upper-cased, so the rule's value must already be in that form to match.
bool holds(const Predicate& p, Node element) {
    Node at = element;
    for (const std::string_view name : p.path) at = kid(at, name);
    std::string compared = at ? raw_text(at).value_or(std::string{}) : std::string{};
    if (p.norm) compared = collapsed(compared);
    if (p.upper) compared = belvarn::text::to_upper(compared);
    return (compared == p.value) != p.negated;
}

namespace {

// "name[predicate]" -> local name and predicate
std::pair<std::string_view, std::optional<ParsedPredicate>> step_parts(std::string_view step) {
    const auto open = step.find('[');
    if (open == std::string_view::npos) return {local_of(step), std::nullopt};
    std::string_view inner = step.substr(open + 1);
    while (inner.ends_with(']')) inner.remove_suffix(1);
    return {local_of(step.substr(0, open)), predicate(inner)};
}

// A row as parsed, before its parts are laid out in the compiled arrays.
struct DraftStep {
    std::string_view name;
    bool descendant = false;
    std::optional<ParsedPredicate> predicate;
};

struct DraftRow {
    std::string_view rule;
    bool warning = false;
    bool absolute = false;
    std::vector<std::string_view> context;
    std::optional<ParsedPredicate> context_predicate;
    std::vector<DraftStep> path;
};

DraftRow draft_row(const RuleRow& r) {
    DraftRow row;
    row.rule = r.rule;
    row.warning = r.severity == "warning";
    // "/a/b" must match from the document element down; "a/b" and "//a/b" match at any depth.
    row.absolute = r.context.starts_with('/') && !r.context.starts_with("//");
    std::string_view context = r.context;
    while (context.starts_with('/')) context.remove_prefix(1);
    for (const std::string_view step : split_steps(context)) {
        auto [name, pred] = step_parts(step);
        if (pred) row.context_predicate = std::move(pred);  // the last one written is kept
        row.context.push_back(name);
    }
    bool descendant = false;
    for (const std::string_view step : split_steps(r.path)) {
        if (step.empty()) {
            // Marks the next named step: in "a//b", b is sought at any depth below a.
            descendant = true;
            continue;
        }
        auto [name, pred] = step_parts(step);
        row.path.push_back(DraftStep{name, descendant, std::move(pred)});
        descendant = false;
    }
    return row;
}

// The context must match the end of the stack, whose last name is the element's own. With the
// stack r, a, b the context a, b fits; as an absolute context it does not, since the lengths
// differ.
bool applies(const Row& row, const std::vector<std::string_view>& stack, Node element) {
    // The length test must come first: the subtraction below would otherwise step before the start
    // of the stack.
    if (row.absolute ? stack.size() != row.context.size() : stack.size() < row.context.size()) return false;
    if (!std::equal(row.context.begin(), row.context.end(), stack.end() - static_cast<std::ptrdiff_t>(row.context.size())))
        return false;
    return row.context_predicate == nullptr || holds(*row.context_predicate, element);
}

bool matches(const Step& step, Node n) {
    return name(n) == step.name && (step.predicate == nullptr || holds(*step.predicate, n));
}

// the element itself and every element below it, in document order
void add_descendants(Node element, const Step& step, std::vector<Node>& out) {
    const Tree& tree = *element.tree;
    const auto& nodes = tree.nodes;
    for (std::uint32_t i = element.index, end = subtree_end(element); i < end; ++i) {
        if (nodes[i].kind == Kind::element && tree.names[nodes[i].name].local == step.name) {
            const Node n{element.tree, i};
            if (step.predicate == nullptr || holds(*step.predicate, n)) out.push_back(n);
        }
    }
}

std::vector<Node> follow(Node element, std::span<const Step> path) {
    std::vector<Node> list{element};
    for (const Step& step : path) {
        std::vector<Node> next;
        for (const Node n : list) {
            if (step.descendant) {
                add_descendants(n, step, next);
                continue;
            }
            for (const Node k : kids(n)) {
                if (matches(step, k)) next.push_back(k);
            }
        }
        list = std::move(next);
    }
    return list;
}

std::size_t start_of(Node n) { return range(n).begin; }

bool inside(Node inner, Node outer) {
    return range(outer).begin <= range(inner).begin && range(inner).end <= range(outer).end;
}

}  // namespace

// Parses the rows into drafts, counts their parts, then lays the parts out and indexes the rows.
// The names are views of the rule text, which must therefore outlive the result; the spans and
// predicate pointers refer to the result's own arrays.
Compiled compile(std::span<const RuleRow> rows) {
    std::vector<DraftRow> drafts;
    drafts.reserve(rows.size());
    for (const RuleRow& r : rows) drafts.push_back(draft_row(r));

    // sized first: the rows point into these vectors, which must not move while filled
    Compiled out;
    // These counts must cover each push below: one too few would make a vector grow and leave the
    // spans and pointers already handed out dangling.
    std::size_t names = 0;
    std::size_t predicates = 0;
    std::size_t steps = 0;
    for (const DraftRow& d : drafts) {
        names += d.context.size();
        if (d.context_predicate) names += d.context_predicate->path.size(), ++predicates;
        for (const DraftStep& step : d.path) {
            if (step.predicate) names += step.predicate->path.size(), ++predicates;
        }
        steps += d.path.size();
    }
    out.names.reserve(names);
    out.predicates.reserve(predicates);
    out.steps.reserve(steps);
    out.rows.reserve(drafts.size());
    const auto lay_names = [&](const std::vector<std::string_view>& list) {
        const std::size_t first = out.names.size();
        out.names.insert(out.names.end(), list.begin(), list.end());
        return std::span<const std::string_view>(out.names).subspan(first, list.size());
    };
    const auto lay_predicate = [&](const std::optional<ParsedPredicate>& p) -> const Predicate* {
        if (!p) return nullptr;
        out.predicates.push_back(Predicate{lay_names(p->path), p->value, p->negated, p->upper, p->norm});
        return &out.predicates.back();
    };
    for (const DraftRow& d : drafts) {
        Row row{.rule = d.rule, .warning = d.warning, .absolute = d.absolute};
        row.context = lay_names(d.context);
        row.context_predicate = lay_predicate(d.context_predicate);
        // A row's steps stay adjacent because lay_predicate adds to other arrays only, so one span
        // can cover them.
        const std::size_t first = out.steps.size();
        for (const DraftStep& step : d.path) {
            out.steps.push_back(Step{step.name, step.descendant, lay_predicate(step.predicate)});
        }
        row.path = std::span<const Step>(out.steps).subspan(first, d.path.size());
        out.rows.push_back(row);
    }

    // the index: every row under the last name of its context, names sorted
    std::vector<std::uint16_t> order;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        if (!out.rows[i].context.empty()) order.push_back(static_cast<std::uint16_t>(i));
    }
    const auto last_name = [&](std::uint16_t i) { return out.rows[i].context.back(); };
    // Stable, so rows with the same last name keep the order of the table. Last names b, a, b give
    // the order 1, 0, 2, and the loop below files 1 under a and 0, 2 under b.
    std::ranges::stable_sort(order, {}, last_name);
    // Moved into place before the spans are taken, as they must point into named_rows.
    out.named_rows = std::move(order);
    for (std::size_t i = 0; i < out.named_rows.size();) {
        std::size_t j = i;
        while (j < out.named_rows.size() && last_name(out.named_rows[j]) == last_name(out.named_rows[i])) ++j;
        out.by_name.push_back(Named{last_name(out.named_rows[i]), std::span(out.named_rows).subspan(i, j - i)});
        i = j;
    }
    return out;
}

// A binary search, so by_name must be sorted by name, as compile leaves it. An unknown name gives
// an empty span.
std::span<const std::uint16_t> rows_named(const Once& once, std::string_view element_name) {
    const auto it = std::ranges::lower_bound(once.by_name, element_name, {}, &Named::name);
    if (it == once.by_name.end() || it->name != element_name) return {};
    return it->rows;
}

namespace {

// One walk over a tree: what depends only on an element's name is looked up once per
// distinct name of the document, not once per element.
struct Walker {
    const Once& once;
    const Tree& tree;
    std::vector<std::string_view>& stack;
    std::vector<Duplicate>& hits;
    // The rows under a name, and whether every one of them is a one-name row (one child
    // name, no predicate), which cannot hit unless two child elements share a name.
    struct NameRows {
        std::span<const std::uint16_t> rows;
        bool one_name_only = false;
        // Kept apart from rows, because finding no rows is also an answer worth remembering.
        bool looked_up = false;
    };
    std::vector<NameRows> rows_of{tree.names.size()};  // by Tree::names index

    static bool is_one_name(const Row& row) {
        return row.path.size() == 1 && !row.path[0].descendant && row.path[0].predicate == nullptr;
    }

    const NameRows& rows_for(std::uint32_t name_index) {
        NameRows& r = rows_of[name_index];
        if (!r.looked_up) {
            r.rows = rows_named(once, tree.names[name_index].local);
            r.one_name_only = std::ranges::all_of(r.rows, [&](std::uint16_t i) { return is_one_name(once.rows[i]); });
            r.looked_up = true;
        }
        return r;
    }

    // the same number for every name of the document with the same local name
    std::vector<std::uint32_t> local_of = std::vector<std::uint32_t>(tree.names.size(), none);
    std::unordered_map<std::string_view, std::uint32_t> locals;
    std::vector<std::uint32_t> scratch;

    // Children can then be compared as integers: with the local name "ID" at indices 3 and 7, and
    // 3 asked first, both give 3.
    std::uint32_t local_id(std::uint32_t name_index) {
        if (local_of[name_index] == none) {
            const auto [it, added] = locals.try_emplace(tree.names[name_index].local, name_index);
            local_of[name_index] = it->second;
        }
        return local_of[name_index];
    }

    // Whether two child elements share a local name: without, no one-name row can hit.
    bool kids_repeat_a_name(const NodeData& d) {
        scratch.clear();
        for (std::uint32_t k = d.first_child; k != none; k = tree.nodes[k].next_sibling) {
            if (tree.nodes[k].kind == Kind::element) scratch.push_back(local_id(tree.nodes[k].name));
        }
        // most elements have a handful of children: comparing each pair beats sorting
        if (scratch.size() <= 16) {
            for (std::size_t a = 1; a < scratch.size(); ++a) {
                if (std::find(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(a), scratch[a]) !=
                    scratch.begin() + static_cast<std::ptrdiff_t>(a))
                    return true;
            }
            return false;
        }
        std::ranges::sort(scratch);
        return std::ranges::adjacent_find(scratch) != scratch.end();
    }

    bool is_element_named(std::uint32_t index, std::string_view local) const {
        const NodeData& d = tree.nodes[index];
        return d.kind == Kind::element && tree.names[d.name].local == local;
    }

    // Handles one element, then its child elements by recursion, one call per level. While the
    // rows run, the stack ends with this element's own name, as applies expects; it is left as it
    // was found.
    void visit(std::uint32_t index) {
        const Node element{&tree, index};
        const NodeData& d = tree.nodes[index];
        stack.push_back(tree.names[d.name].local);
        const NameRows& named = rows_for(d.name);
        const bool repeats = !named.rows.empty() && kids_repeat_a_name(d);
        // With one-name rows alone and no repeated child name nothing can hit, so the loop gets no
        // rows at all.
        const std::span<const std::uint16_t> rows =
            named.one_name_only && !repeats ? std::span<const std::uint16_t>{} : named.rows;
        for (const std::uint16_t i : rows) {
            const Row& row = once.rows[i];
            const bool one_name = is_one_name(row);
            // Needed where longer rows share the name, as they keep the list from being emptied
            // above.
            if (one_name && !repeats) continue;
            // found by the context's last name: a one-name context without predicate applies
            const bool plain_context = row.context.size() == 1 && !row.absolute && row.context_predicate == nullptr;
            if (!plain_context && !applies(row, stack, element)) continue;
            if (one_name) {
                // most rows: one child name, no predicate; the children come in document order
                bool seen = false;
                for (std::uint32_t k = d.first_child; k != none; k = tree.nodes[k].next_sibling) {
                    if (!is_element_named(k, row.path[0].name)) continue;
                    // Children ID, Name, ID, ID give two hits: the second and the third ID.
                    if (seen) hits.push_back({Node{&tree, k}, row.rule, row.warning});
                    seen = true;
                }
                continue;
            }
            std::vector<Node> list = follow(element, row.path);
            if (list.size() < 2) continue;
            // Nested start nodes may leave the list out of document order; sorting by start also
            // brings repeats of one element together, which unique needs.
            std::ranges::stable_sort(list, {}, start_of);
            // a descendant step below a nested match reaches an element twice; it is one occurrence
            const auto [rest, end] = std::ranges::unique(list);
            list.erase(rest, end);
            for (std::size_t k = 1; k < list.size(); ++k) hits.push_back({list[k], row.rule, row.warning});
        }
        for (std::uint32_t k = d.first_child; k != none; k = tree.nodes[k].next_sibling) {
            if (tree.nodes[k].kind == Kind::element) visit(k);
        }
        stack.pop_back();
    }
};

}  // namespace

// For an element below the top, stack must already hold the local names of its ancestors, or
// contexts that reach above it cannot match. Hits are appended in the order of the walk, not
// sorted by position.
void walk(Node element, const Once& once, std::vector<std::string_view>& stack, std::vector<Duplicate>& hits) {
    if (kind(element) != Kind::element) return;
    Walker{.once = once, .tree = *element.tree, .stack = stack, .hits = hits}.visit(element.index);
}

std::vector<Duplicate> duplicates(const Document& doc, const Once& once) {
    std::vector<Duplicate> hits;
    const Node top = document_element(doc);
    if (!top) return hits;
    std::vector<std::string_view> stack;
    walk(top, once, stack, hits);

    // false sorts before true, so on the same element an error comes ahead of a warning and is the
    // one that unique keeps below.
    std::ranges::stable_sort(hits, [](const Duplicate& a, const Duplicate& b) {
        return std::pair(start_of(a.element), a.warning) < std::pair(start_of(b.element), b.warning);
    });
    const auto [rest, end] = std::ranges::unique(hits, {}, &Duplicate::element);
    hits.erase(rest, end);

    // A hit inside a kept one is cut with it. An error hit inside warning hits only is
    // still reported: cutting the warning's element must not hide that the schema or
    // CEN rejects the document.
    // Hits come in document order and elements nest, so the kept hits around the current
    // one are a chain: a stack of them keeps this linear in the number of hits.
    std::vector<Duplicate> kept;
    std::vector<Duplicate> around;
    std::size_t errors_around = 0;
    for (const Duplicate& hit : hits) {
        // Drops the kept hits that ended before this one; what stays in around encloses it,
        // innermost last.
        while (!around.empty() && !inside(hit.element, around.back().element)) {
            if (!around.back().warning) --errors_around;
            around.pop_back();
        }
        // A warning is dropped inside a kept hit of either kind, an error only inside a kept
        // error. With warning W around error E around warning V, both W and E are kept and V is
        // dropped.
        const bool covered = hit.warning ? !around.empty() : errors_around > 0;
        if (covered) continue;
        kept.push_back(hit);
        around.push_back(hit);
        if (!hit.warning) ++errors_around;
    }
    return kept;
}

// An empty rule means the limit comes from the schema, whose name goes into the message; otherwise
// it is a CEN syntax rule and the entry carries that rule.
report::Entry duplicate_entry(const Duplicate& hit, std::string_view schema) {
    using report::Entry;
    using report::Kind;
    const Kind kind = hit.warning ? Kind::repeated : Kind::duplicate;
    std::string message;
    if (hit.rule.empty()) {
        message = "a second occurrence of an element " + std::string(schema) +
                  " allows once; the first is read, this one is not";
    } else if (hit.warning) {
        message = "a further occurrence of an element CEN's syntax rule (a warning) allows once; the first is read, "
                  "this one is not";
    } else {
        message = "a further occurrence of an element CEN's syntax rule allows once; the first is read, this one is not";
    }
    Entry entry = Entry::make(kind, path_of(hit.element), std::move(message));
    if (!hit.rule.empty()) entry.with_rule(hit.rule);
    if (kids(hit.element).begin() == std::default_sentinel) {  // no child elements
        if (auto value = text(hit.element)) entry.value = std::move(value);
    }
    return entry;
}

// Copies the stretches between the hits, whose ranges must be offsets into this very text and in
// document order. Hits at 10 to 20 and 30 to 35 of a text of 50 bytes leave 0 to 10, 20 to 30 and
// 35 to 50.
std::string without(std::string_view text, std::span<const Duplicate> hits) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;  // end of the last cut
    for (const Duplicate& hit : hits) {
        const Range r = range(hit.element);
        // skipped: inside the previous cut (an error hit kept within a warning hit), or out of the text
        if (r.begin < copied || r.end > text.size() || r.end < r.begin) continue;
        out.append(text.substr(copied, r.begin - copied));
        copied = r.end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace belvarn_formats::xml
