#pragma once
// CEN's unit test sets (vefa validator testSet files) for tests: the scope, and per
// test its expectations and its document cut out as a document of its own.

#include "formats/xml/xml.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::xml::test_set {

inline constexpr std::string_view vefa_namespace = "http://difi.no/xsd/vefa/validator/1.0";

// success: the rule must not fire; error: it fires `number` times as fatal;
// warning: it fires `number` times as a warning.
enum class Flag : std::uint8_t { success, error, warning };

struct Expectation {
    std::string rule;
    Flag flag = Flag::success;
    std::size_t number = 1;
};

struct Unit {  // one <test>
    std::string label;                      // id or number when given, else the position from 1
    std::vector<Expectation> expectations;  // only firings of scoped rules count
    std::string document;                   // the one element outside the vefa namespace, as written
};

struct TestSet {
    std::string configuration;       // tc434-ubl, tc434-cii
    std::vector<std::string> scope;  // the rule ids the file is about
    std::vector<Unit> tests;
};

namespace detail {

inline bool is_vefa(Node n) { return kind(n) == Kind::element && namespace_uri(n) == vefa_namespace; }

inline std::expected<Expectation, std::string> expectation(Node element) {
    Expectation e;
    const std::string_view word = name(element);
    if (word == "success") e.flag = Flag::success;
    else if (word == "error") e.flag = Flag::error;
    else if (word == "warning") e.flag = Flag::warning;
    else return std::unexpected("unknown expectation <" + std::string(word) + ">");
    const auto rule = text(element);
    if (!rule) return std::unexpected("<" + std::string(word) + "> names no rule");
    e.rule = *rule;
    if (const auto number = attribute(element, "number")) {
        const auto [end, ec] = std::from_chars(number->data(), number->data() + number->size(), e.number);
        if (ec != std::errc{} || end != number->data() + number->size() || e.number == 0) {
            return std::unexpected("number \"" + std::string(*number) + "\" is not a positive count");
        }
    }
    return e;
}

inline std::expected<Unit, std::string> test(Node element, std::size_t position) {
    Unit t;
    const auto label = attribute(element, "id") ? attribute(element, "id") : attribute(element, "number");
    t.label = label ? std::string(*label) : std::to_string(position);
    std::size_t documents = 0;
    for (const Node child : kids(element)) {
        if (!is_vefa(child)) {
            const Range r = range(child);
            t.document.assign(child.tree->source.substr(r.begin, r.end - r.begin));
            ++documents;
            continue;
        }
        if (name(child) != "assert") continue;  // description and the like sit inside assert
        for (const Node item : kids(child)) {
            if (name(item) == "description") continue;
            auto e = expectation(item);
            if (!e) return std::unexpected("test " + t.label + ": " + e.error());
            t.expectations.push_back(std::move(*e));
        }
    }
    if (documents != 1) {
        return std::unexpected("test " + t.label + " holds " + std::to_string(documents) + " documents, not one");
    }
    return t;
}

}  // namespace detail

// Fails with a message when the bytes are no testSet or a test is not as described.
inline std::expected<TestSet, std::string> parse_test_set(std::string_view bytes) {
    const auto decoded = decode(bytes);
    if (!decoded) return std::unexpected(to_string(decoded.error()));
    const auto doc = parse(decoded->text);
    if (!doc) return std::unexpected(to_string(doc.error()));
    const Node top = document_element(*doc);
    if (!detail::is_vefa(top) || name(top) != "testSet") return std::unexpected(std::string("no vefa testSet"));
    TestSet out;
    out.configuration = attribute(top, "configuration").value_or("");
    for (const Node child : kids(top)) {
        if (name(child) == "assert") {
            for (const Node scope : kids(child)) {
                // expectations here would apply to every test; no test set has them
                if (name(scope) == "description") continue;
                if (name(scope) != "scope") return std::unexpected("<" + std::string(name(scope)) + "> beside the scope");
                if (auto rule = text(scope)) out.scope.push_back(std::move(*rule));
            }
        } else if (name(child) == "test") {
            auto t = detail::test(child, out.tests.size() + 1);
            if (!t) return std::unexpected(t.error());
            out.tests.push_back(std::move(*t));
        }
    }
    if (out.scope.empty()) return std::unexpected(std::string("the testSet names no scope"));
    return out;
}

}  // namespace belvarn_formats::xml::test_set
