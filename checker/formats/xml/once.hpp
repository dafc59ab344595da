#pragma once
// The once-only check: a syntax's table of path rules says which elements may occur
// once; every further occurrence is reported and cut out of the source text, so the
// reader only ever sees the first.

#include "formats/report/entry/entry.hpp"
#include "formats/xml/rows.hpp"
#include "formats/xml/xml.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace belvarn_formats::xml {

// The compiled rules view the texts of their table rows, which must outlive them
// (the syntax tables are static).

// "[upper:norm:a/b!=value]" without its brackets
struct Predicate {
    std::vector<std::string_view> path;  // local names of child steps
    std::string_view value;
    bool negated = false;  // "!="
    bool upper = false;    // compare upper-cased
    bool norm = false;     // compare with white space collapsed
};

struct Step {
    std::string_view name;  // local name
    bool descendant = false;  // the element itself or any below it, not children only
    std::optional<Predicate> predicate{};
};

struct Row {
    std::string_view rule;  // empty for a schema row
    bool warning = false;
    bool absolute = false;                  // the context began with exactly one "/"
    std::vector<std::string_view> context;  // local names, outermost first
    std::optional<Predicate> context_predicate{};  // on the element the context names
    std::vector<Step> path;
};

struct Once {
    std::vector<Row> rows;  // in table order
    // last context name -> indices into rows, in table order
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> by_name;

    static Once make(std::span<const RuleRow> rows);
};

struct Duplicate {
    Node element;  // carries its byte range in the source text
    std::string_view rule;
    bool warning = false;
};

// Split at "/" outside brackets; "" gives one empty step, a leading "/" an empty
// first step, "//" an empty step between its neighbours.
std::vector<std::string_view> split_steps(std::string_view path);
Predicate predicate(std::string_view text);
bool holds(const Predicate& p, Node element);
std::vector<Row> compile(std::span<const RuleRow> rows);

// Adds the hits at this element and below; `stack` holds the ancestors' local names.
void walk(Node element, const Once& once, std::vector<std::string_view>& stack, std::vector<Duplicate>& hits);

// The hits to report and cut, in document order: one per element, error rows before
// warning rows, and none inside another hit unless it is an error hit inside a
// warning hit only (the cut removes it either way; its level must still count).
std::vector<Duplicate> duplicates(const Document& doc, const Once& once);

// `schema` names the schema a row without rule identifier states ("the D16B schema").
report::Entry duplicate_entry(const Duplicate& hit, std::string_view schema);

// The text without the hits' elements; everything else byte for byte.
std::string without(std::string_view text, std::span<const Duplicate> hits);

}  // namespace belvarn_formats::xml
