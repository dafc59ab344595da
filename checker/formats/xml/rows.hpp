#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace belvarn_formats::xml {

// One once-only rule row as a syntax's table stores it; the generator also emits it
// compiled (below), so nothing is built when the program starts.
struct RuleRow {
    std::string_view rule;      // "CII-SR-452"; empty for a row stating the schema's maxOccurs 1
    std::string_view severity;  // "fatal" or "warning"; exactly "warning" makes a warning row
    std::string_view context;   // the elements the rule is about ("/rsm:CrossIndustryInvoice", "IncludedNote")
    std::string_view path;      // relative to a context element: what may occur once below it
};

// One prohibition row: an element path CEN's syntax binding fences out of written documents.
// Paths are compared as written, prefixes included; no row carries a predicate.
struct ProhibitionRow {
    std::string_view rule;     // "CII-DT-088"
    std::string_view context;  // absolute ("/rsm:CrossIndustryInvoice/...") or anywhere ("//ram:PostalTradeAddress")
    std::string_view path;     // prefixed names below a context element ("ram:IssueDateTime/udt:DateTime")
};

// ---- a compiled row: constant data that views the texts of its table

// "[upper:norm:a/b!=value]" without its brackets
struct Predicate {
    std::span<const std::string_view> path;  // local names of child steps
    std::string_view value;
    bool negated = false;  // "!="
    bool upper = false;    // compare upper-cased
    bool norm = false;     // compare with white space collapsed
};

struct Step {
    std::string_view name;                // local name
    bool descendant = false;              // the element itself or any below it, not children only
    const Predicate* predicate = nullptr;
};

struct Row {
    std::string_view rule;  // empty for a schema row
    bool warning = false;
    bool absolute = false;                          // the context began with exactly one "/"
    std::span<const std::string_view> context;      // local names, outermost first
    const Predicate* context_predicate = nullptr;  // on the element the context names
    std::span<const Step> path;
};

// The rows whose context ends in one local name, in table order.
struct Named {
    std::string_view name;
    std::span<const std::uint16_t> rows;
};

struct Once {
    std::span<const Row> rows;      // in table order
    std::span<const Named> by_name;  // sorted by name, byte by byte
};

}  // namespace belvarn_formats::xml
