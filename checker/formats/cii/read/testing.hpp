#pragma once
// Small inline CII fixtures for the reader's tests.

#include "formats/cii/read/read.hpp"
#include "formats/record/testing.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::cii::read::testing {

// The ram and udt prefixes are declared on the fixture's own root element.
inline std::string with_namespaces(std::string_view fragment) {
    const auto space = fragment.find_first_of(" >/");
    std::string s(fragment.substr(0, space));
    s += R"( xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100")"
         R"( xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100")"
         R"( xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100")";
    s += fragment.substr(space);
    return s;
}

struct Fixture {
    std::string source;
    xml::Document doc;

    explicit Fixture(std::string_view fragment) : source(with_namespaces(fragment)) {
        auto parsed = xml::parse(source);
        EXPECT_TRUE(parsed) << (parsed ? std::string() : to_string(parsed.error()));
        if (parsed) doc = std::move(*parsed);
    }
    // the document element, or the element found by following local names from it
    xml::Node at(std::initializer_list<std::string_view> path = {}) const {
        xml::Node n = doc.tree ? xml::document_element(doc) : xml::Node{};
        for (const auto step : path) n = xml::kid(n, step);
        return n;
    }
};

// Entries compare through their text form, which shows every field.
using record::testing::texts;

inline std::vector<std::string> texts_of(std::initializer_list<report::Entry> entries) {
    return texts(std::vector<report::Entry>(entries));
}

// What a read leaves behind: the model and the finished entries, unmapped paths last.
struct Finished {
    belvarn::invoice::Invoice invoice;
    std::vector<report::Entry> entries;
};

}  // namespace belvarn_formats::cii::read::testing
