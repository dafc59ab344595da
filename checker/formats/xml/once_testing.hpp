/*
 * Compares two Once tables member by member: first the rows by position, then the by_name index
 * with the row list of each entry. Predicates are held by pointer, so same_predicate compares what
 * they point to, and a mismatch is reported under the row number or name it belongs to.
 */
#pragma once
// For the syntaxes' tests: a generated once-only table must be what compile() makes of
// the same rows, row by row, so that the generator and the check read rows alike.

#include "formats/xml/once.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace belvarn_formats::xml::testing {

inline bool same_predicate(const Predicate* a, const Predicate* b) {
    // Two null pointers are equal and a single null is not; past this line both pointers can be
    // followed.
    if (a == nullptr || b == nullptr) return a == b;
    return std::ranges::equal(a->path, b->path) && a->value == b->value && a->negated == b->negated &&
           a->upper == b->upper && a->norm == b->norm;
}

inline void expect_same_table(const Once& generated, const Once& compiled) {
    // The loop indexes both tables by the generated size, so unequal sizes must end the function
    // before it.
    ASSERT_EQ(generated.rows.size(), compiled.rows.size());
    for (std::size_t i = 0; i < generated.rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row& g = generated.rows[i];
        const Row& c = compiled.rows[i];
        EXPECT_EQ(g.rule, c.rule);
        EXPECT_EQ(g.warning, c.warning);
        EXPECT_EQ(g.absolute, c.absolute);
        EXPECT_TRUE(std::ranges::equal(g.context, c.context));
        EXPECT_TRUE(same_predicate(g.context_predicate, c.context_predicate));
        // A differing step count returns from the whole function, leaving later rows and by_name
        // uncompared.
        ASSERT_EQ(g.path.size(), c.path.size());
        for (std::size_t k = 0; k < g.path.size(); ++k) {
            EXPECT_EQ(g.path[k].name, c.path[k].name);
            EXPECT_EQ(g.path[k].descendant, c.path[k].descendant);
            EXPECT_TRUE(same_predicate(g.path[k].predicate, c.path[k].predicate));
        }
    }
    ASSERT_EQ(generated.by_name.size(), compiled.by_name.size());
    for (std::size_t i = 0; i < generated.by_name.size(); ++i) {
        SCOPED_TRACE(std::string(generated.by_name[i].name));
        EXPECT_EQ(generated.by_name[i].name, compiled.by_name[i].name);
        EXPECT_TRUE(std::ranges::equal(generated.by_name[i].rows, compiled.by_name[i].rows));
    }
}

}  // namespace belvarn_formats::xml::testing
