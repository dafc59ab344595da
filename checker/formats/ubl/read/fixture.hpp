#pragma once
// Small UBL documents for the reader's tests: a body inside an Invoice or CreditNote
// root with the usual namespaces, read whole.

#include "formats/record/testing.hpp"
#include "formats/ubl/read/read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::ubl::read::fixture {

inline std::string document(std::string_view body, std::string_view root = "Invoice") {
    std::string s = "<";
    s += root;
    s += R"( xmlns="urn:oasis:names:specification:ubl:schema:xsd:)";
    s += root;
    s += R"(-2" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2")"
         R"( xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">)";
    s += body;
    s += "</";
    s += root;
    s += ">";
    return s;
}

using record::testing::Parsed;
using record::testing::texts;

struct Result {
    belvarn::invoice::Invoice invoice;
    std::vector<Entry> entries;
};

inline Result read_ubl(std::string_view body, std::string_view root = "Invoice") {
    const Parsed parsed(document(body, root));
    Reader reader;
    auto invoice = reader.read(parsed.root());
    return Result{std::move(invoice), std::move(reader).finish()};
}

// With the four required totals present, so that only what a test is about is reported.
inline Result read_with_totals(std::string_view body, std::string_view root = "Invoice") {
    std::string whole(body);
    whole += R"(<cac:LegalMonetaryTotal>
        <cbc:LineExtensionAmount>0</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount>0</cbc:TaxExclusiveAmount>
        <cbc:TaxInclusiveAmount>0</cbc:TaxInclusiveAmount><cbc:PayableAmount>0</cbc:PayableAmount>
        </cac:LegalMonetaryTotal>)";
    return read_ubl(whole, root);
}

}  // namespace belvarn_formats::ubl::read::fixture
