/*
 * Checks that Identifier::schemed stores content and scheme unchanged, without trimming or
 * splitting, and leaves the version absent.
 */
#include "core/identifier/identifier.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace belvarn::identifier {
namespace {

TEST(Identifier, SchemedKeepsBothTextsAsGivenAndHasNoVersion) {
    struct Case {
        const char* name;
        std::string content;
        std::string scheme;
    };
    const Case cases[] = {
        {"plain", "DE123456789", "VA"},
        {"empty scheme is present", "4000001123452", ""},
        {"padded texts stay padded", " 0088:123 ", " 0088 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Identifier id = Identifier::schemed(c.content, c.scheme);
        EXPECT_EQ(id.content, c.content);
        // Comparing with an engaged optional makes the empty scheme row meaningful: an absent
        // scheme would not equal a present empty string.
        EXPECT_EQ(id.scheme, std::optional<std::string>(c.scheme));
        EXPECT_EQ(id.scheme_version, std::nullopt);
    }
}

}  // namespace
}  // namespace belvarn::identifier
