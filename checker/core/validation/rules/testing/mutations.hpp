#pragma once
// Test-only: one change to a base invoice and the findings it must give, as the
// labels of core/validation/rules/en16931/labels.hpp in report order.

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/en16931/labels.hpp"
#include "core/validation/validation.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::testing {

struct Mutation {
    std::string_view name;
    void (*mutate)(invoice::Invoice&);
    std::vector<std::string> want;
};

inline void expect_mutations(const invoice::Invoice& base, std::span<const Rule* const> rules,
                             std::span<const Mutation> cases) {
    for (const Mutation& c : cases) {
        SCOPED_TRACE(c.name);
        invoice::Invoice inv = base;
        c.mutate(inv);
        EXPECT_EQ(labels(inv, rules), c.want);
    }
}

}  // namespace belvarn::validation::rules::testing
