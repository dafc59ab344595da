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

// The entry of an indicator written "1" or "0": read, and reported under the Peppol rule
// that wants the words.
inline report::Entry digit_entry(std::string path, std::string_view text) {
    return report::Entry::make(report::Kind::prohibited, std::move(path),
                               std::string("an xs:boolean written as a digit; read as ") +
                                   (text == "1" ? "true" : "false"))
        .with_value(text)
        .with_hint("the value must be `true` or `false`")
        .with_rule("PEPPOL-EN16931-R043");
}

}  // namespace belvarn_formats::record::testing
