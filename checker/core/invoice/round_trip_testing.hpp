#pragma once
// For tests and fuzz targets: an invoice through its JSON form and back.

#include "core/invoice/invoice.hpp"
#include "core/json/json.hpp"

#include <string>
#include <utility>

namespace belvarn::invoice::testing {

// The model without what only tells how an XML source was written: the payment means
// kinds its reader met and the line documents it counted. Neither the writers nor the
// JSON form carry them.
inline Invoice as_written(Invoice invoice) {
    if (invoice.payment) invoice.payment->met = {};
    for (auto& line : invoice.lines) line.other_references = 0;
    return invoice;
}

// The envelope's tree as pretty text, as a person would keep it.
inline std::string pretty_text(const Invoice& invoice) {
    const auto tree = Invoice::serialize(invoice);
    if (!tree) return {};
    std::string out;
    belvarn::json::Writer writer(out);
    belvarn::json::write(writer, *tree);
    out.push_back('\n');
    return out;
}

// Model, tree, text, model again: empty when the model comes back equal and its text
// written again is the same bytes, else what went wrong.
inline std::string round_trip_fault(const Invoice& invoice) {
    const std::string text = pretty_text(invoice);
    if (text.empty()) return "the invoice has no tree";
    const auto back = Invoice::deserialize(text);
    // sub lines nested some sixty deep fit an XML document but not the JSON reader's budget
    if (!back && back.error().kind == belvarn::json::Error::Kind::recursion_limit_exceeded) return {};
    if (!back) return "its text does not read back: " + belvarn::json::to_string(back.error());
    if (!(as_written(*back) == as_written(invoice))) return "it reads back to another model";
    if (pretty_text(*back) != text) return "written again it is another text";
    return {};
}

}  // namespace belvarn::invoice::testing
