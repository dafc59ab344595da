/*
 * Checks the printed catalogue from outside: the JSON tests parse the output and look members up
 * by key, the text tests compare exact lines, padding included. They run over the real rule and
 * profile tables, so a figure such as the 335 distinct rules has to be updated when a rule is
 * added or dropped. The helpers return references into the parsed tree, and std::get throws,
 * failing the test, when a member has another type than expected.
 */
#include "cli/output/catalogue.hpp"

#include "core/json/json.hpp"
#include "core/profiles/profiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace belvarn_cli::output {
namespace {

using belvarn::json::Array;
using belvarn::json::Member;
using belvarn::json::Object;

TEST(Summary, EndsAtTheFirstPeriodASpaceFollows) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        {"One sentence. Another one.", "One sentence."},
        {"No period at all", "No period at all"},
        {"Ends with its period.", "Ends with its period."},
        {"Values like 1.5 and a.b stay.", "Values like 1.5 and a.b stay."},
        {"An abbreviation, e.g. this, ends it.", "An abbreviation, e.g."},  // as any period before a space
        {"  Words\n  are\tjoined.\n\nSecond.", "Words are joined."},  // the break counts as a space once joined
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(summary(c.text), c.want);
    }
}

// The reference points into v, so callers keep the parsed value in a variable of its own first.
const Object& object(const belvarn::json::Value& v) { return std::get<Object>(v.data); }

const belvarn::json::Value& member(const Object& o, std::string_view key) {
    const auto it = std::ranges::find(o, std::string(key), &Member::key);
    EXPECT_NE(it, o.end()) << key;
    return it->value;
}

// In the order the object holds them, so comparing with a literal list checks the order of the
// keys as well as their presence.
std::vector<std::string> keys(const Object& o) {
    std::vector<std::string> out;
    for (const Member& m : o) out.push_back(m.key);
    return out;
}

// Prints, parses and returns the JSON catalogue; a null profile asks for all rules.
belvarn::json::Value catalogue_json(const belvarn::validation::profile::Profile* profile,
                                    std::optional<std::uint16_t> term = std::nullopt) {
    std::string out;
    catalogue(out, profile, term, true);
    EXPECT_TRUE(out.ends_with("}\n"));
    auto value = belvarn::json::parse(out, {});
    EXPECT_TRUE(value.has_value());
    // After a failed parse the test goes on with an empty value rather than dereferencing an
    // expected that holds an error.
    return value ? *value : belvarn::json::Value{};
}

// Every check a profile declares is one object, and the report counts the same.
TEST(Catalogue, JsonHasOneObjectPerCheckOfTheProfile) {
    for (const auto* p : belvarn::profiles::ALL) {
        SCOPED_TRACE(p->key);
        const auto value = catalogue_json(p);
        const Object& top = object(value);
        EXPECT_EQ(keys(top), (std::vector<std::string>{"artefacts", "attribution", "edition", "profile", "rules"}));
        EXPECT_EQ(std::get<std::string>(member(top, "profile").data), p->name);
        // The CHECKS column of profiles is the size of the same check_ids, so the two outputs
        // agree.
        EXPECT_EQ(std::get<Array>(member(top, "rules").data).size(), p->check_ids().size());
    }
}

TEST(Catalogue, JsonWithoutAProfileListsEveryDistinctRuleOnce) {
    const auto value = catalogue_json(nullptr);
    const Object& top = object(value);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(member(top, "profile").data));
    EXPECT_EQ(std::get<std::string>(member(top, "artefacts").data), "validation-1.3.17");
    EXPECT_EQ(std::get<std::string>(member(top, "edition").data), "EN 16931-1:2017+A1:2019");
    const Array& rules = std::get<Array>(member(top, "rules").data);
    EXPECT_EQ(rules.size(), 335u);
    // Counts by id alone, which shows whether records sharing an id were merged or kept apart by
    // their severity.
    const auto count = [&](std::string_view id) {
        return std::ranges::count_if(rules, [&](const belvarn::json::Value& r) {
            return std::get<std::string>(member(object(r), "rule").data) == id;
        });
    };
    EXPECT_EQ(count("PEPPOL-EN16931-R040"), 1);  // the same record text and severity twice
    EXPECT_EQ(count("PEPPOL-EN16931-R120"), 2);  // XRechnung's variant is a warning
    // Restrictions need a profile, so no object here has a "restriction" key.
    for (const auto& r : rules) {
        EXPECT_EQ(keys(object(r)), (std::vector<std::string>{"rule", "severity", "source", "terms", "text"}));
    }
}

TEST(Catalogue, JsonRestrictionsOnAGroupHaveNoTerms) {
    const auto value = catalogue_json(&belvarn::profiles::XRECHNUNG);
    const Array& rules = std::get<Array>(member(object(value), "rules").data);
    // Restrictions are written after the rules, so this is the last entry of the profile's
    // restriction list.
    const Object& last = object(rules.back());
    EXPECT_EQ(std::get<std::string>(member(last, "rule").data), "BR-DE-21");
    const auto first = std::ranges::find_if(rules, [](const belvarn::json::Value& r) {
        return std::get<std::string>(member(object(r), "rule").data) == "BR-DE-1";
    });
    ASSERT_NE(first, rules.end());
    // BG-16 is a group, so the accessor's term is 0 and "terms" comes out as an empty array.
    const Object& group = object(*first);
    EXPECT_EQ(keys(group), (std::vector<std::string>{"restriction", "rule", "severity", "source", "terms", "text"}));
    EXPECT_EQ(std::get<std::string>(member(group, "restriction").data), "mandatory");
    EXPECT_EQ(std::get<std::string>(member(group, "severity").data), "fatal");
    EXPECT_TRUE(std::get<Array>(member(group, "terms").data).empty());
    EXPECT_EQ(std::get<std::string>(member(group, "text").data), "PAYMENT INSTRUCTIONS (BG-16) shall be present.");
}

TEST(Catalogue, TextNarrowedToATerm) {
    std::string out;
    // 117 stands for BT-117. BR-46 takes 5 of the 26 columns, so 21 blanks and the gap precede its
    // severity.
    catalogue(out, nullptr, 117, false);
    EXPECT_TRUE(out.starts_with("RULE                       SEVERITY     SOURCE             TEXT\n")) << out;
    EXPECT_NE(out.find("\nBR-46                      fatal        standard+artefact  Each VAT breakdown (BG-23) "
                       "shall have a VAT category tax amount (BT-117).\n"),
              std::string::npos)
        << out;
    // Without a profile the closing paragraph is left out, so the count is the last line.
    EXPECT_TRUE(out.ends_with("\n\n3 check(s): 3 rule(s) and 0 restriction(s)\n")) << out;

    std::string narrowed;
    // Narrowing by term keeps checks that come from the profile too, not just core ones.
    catalogue(narrowed, &belvarn::profiles::XRECHNUNG, 3, false);
    EXPECT_NE(narrowed.find("\nBR-DE-17                   fatal        profile            Invoice type code (BT-3)"),
              std::string::npos)
        << narrowed;
}

TEST(Categories, RepeatsStayAndDecideTogether) {
    using enum belvarn::codes::VatCategory;
    std::string shared;
    const std::array same{AE, AE};
    categories(shared, same);
    // AE is padded to 3 and followed by the one-space gap, hence two blanks.
    EXPECT_EQ(shared, "  AE  VAT reverse charge\n  AE  VAT reverse charge\n\nthese categories may share one invoice\n");
    // Walks the whole list, so a listed category with an empty name shows up here.
    for (const auto c : belvarn::codes::VAT_CATEGORIES) EXPECT_FALSE(category_name(c).empty());
}

}  // namespace
}  // namespace belvarn_cli::output
