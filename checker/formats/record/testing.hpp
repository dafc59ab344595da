#pragma once
// What the tests of the frame and of both readers share: a parsed fragment and the
// text form of entries.

#include "formats/report/entry/entry.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::record::testing {

// A parsed fragment; the tree views its source, so both live together.
struct Parsed {
    std::string source;
    xml::Document doc;

    explicit Parsed(std::string_view text) : source(text) {
        auto parsed = xml::parse(source);
        if (parsed) {
            doc = std::move(*parsed);
        } else {
            ADD_FAILURE() << to_string(parsed.error());
        }
    }
    xml::Node root() const { return xml::document_element(doc); }
};

// The text forms show every field of an entry and print readably when they differ.
inline std::vector<std::string> texts(const std::vector<report::Entry>& entries) {
    std::vector<std::string> out;
    for (const report::Entry& e : entries) out.push_back(to_string(e));
    return out;
}

}  // namespace belvarn_formats::record::testing
