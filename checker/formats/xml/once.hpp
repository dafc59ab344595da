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
#include <vector>

namespace belvarn_formats::xml {

// The compiled rules view the texts of their table rows, which must outlive them
// (the syntax tables are static). The syntaxes' tables are compiled by their
// generators; compile() does the same at run time, for other rows and to check them.

// A predicate as parsed, owning its path.
struct ParsedPredicate {
    std::vector<std::string_view> path;
    std::string_view value;
    bool negated = false;
    bool upper = false;
    bool norm = false;
    Predicate view() const { return {path, value, negated, upper, norm}; }
};

// Rows compiled at run time and the storage they view; moving it keeps them valid.
struct Compiled {
    std::vector<std::string_view> names;
    std::vector<Predicate> predicates;
    std::vector<Step> steps;
    std::vector<Row> rows;
    std::vector<std::uint16_t> named_rows;
    std::vector<Named> by_name;
    Once once() const { return {rows, by_name}; }
};

struct Duplicate {
    Node element;  // carries its byte range in the source text
    std::string_view rule;
    bool warning = false;
};

// Split at "/" outside brackets; "" gives one empty step, a leading "/" an empty
// first step, "//" an empty step between its neighbours.
std::vector<std::string_view> split_steps(std::string_view path);
ParsedPredicate predicate(std::string_view text);
bool holds(const Predicate& p, Node element);
Compiled compile(std::span<const RuleRow> rows);  // at most 65,535 rows: indexes are 16 bits
// The rows whose context ends in `name`; empty when there are none.
std::span<const std::uint16_t> rows_named(const Once& once, std::string_view name);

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
