#pragma once
// What the tests of the frame, of both readers and of both writers share: a parsed fragment and the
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

// The texts at a path of local names below the root, in document order. A last step
// "@name" gives that attribute's values, "@" each element's attribute names joined by ",".
inline std::vector<std::string> at(const std::string& written, std::string_view path) {
    Parsed parsed(written);
    std::vector<xml::Node> nodes{parsed.root()};
    std::vector<std::string> out;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.starts_with('@')) {
            for (const xml::Node n : nodes) {
                if (step == "@") {
                    std::string names;
                    for (const auto& a : xml::attributes(n)) names += (names.empty() ? "" : ",") + std::string(a.name);
                    out.push_back(names);
                } else if (const auto v = xml::attribute(n, step.substr(1))) {
                    out.emplace_back(*v);
                }
            }
            return out;
        }
        std::vector<xml::Node> next;
        for (const xml::Node n : nodes) {
            for (const xml::Node k : xml::kids(n)) {
                if (xml::name(k) == step) next.push_back(k);
            }
        }
        nodes = std::move(next);
    }
    for (const xml::Node n : nodes) out.push_back(xml::raw_text(n).value_or(std::string{}));
    return out;
}

// "kind term = value": what the table of cases compares
inline std::vector<std::string> brief(const std::vector<report::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
        std::string s(report::word(e.kind));
        if (e.term) s += " " + *e.term;
        if (e.value) s += " = " + *e.value;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace belvarn_formats::record::testing
