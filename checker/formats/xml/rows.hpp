#pragma once

#include <string_view>

namespace belvarn_formats::xml {

// One once-only rule row as a syntax's table stores it; compiled into the syntax's once-only
// index on first use.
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

}  // namespace belvarn_formats::xml
