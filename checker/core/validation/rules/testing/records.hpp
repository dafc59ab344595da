#pragma once
// Test-only: a family's records checked against the catalogue's table.

#include "core/validation/validation.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::testing {

// One record as the rule catalogue states it.
struct Record {
    const Rule* rule;
    std::string_view id;
    std::vector<std::uint16_t> terms;
    Severity severity;
    Basis basis;
    std::string_view text;
};

// The list holds exactly the table's records, in the table's order, each as stated.
inline void expect_records(std::span<const Record> want, std::span<const Rule* const> list) {
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        const Record& w = want[k];
        SCOPED_TRACE(w.id);
        EXPECT_EQ(list[k], w.rule);
        EXPECT_EQ(w.rule->id, w.id);
        EXPECT_EQ(w.rule->text, w.text);
        std::vector<std::uint16_t> terms;
        for (const bt::BtId t : w.rule->terms) terms.push_back(t.number);
        EXPECT_EQ(terms, w.terms);
        EXPECT_EQ(w.rule->severity, w.severity);
        EXPECT_EQ(w.rule->basis, w.basis);
        EXPECT_NE(w.rule->check, nullptr);
    }
}

}  // namespace belvarn::validation::rules::testing
