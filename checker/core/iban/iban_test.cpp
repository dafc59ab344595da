/*
 * Feeds accepted and rejected texts to the IBAN and creditor identifier checks and then examines
 * the country table both rely on. Many rejected rows carry good check digits, so that the
 * remainder alone can't explain the refusal and the length, country or format check has to act.
 * The table test covers the exact-match lookup and the length limits that the validators assume.
 */
#include "core/iban/iban.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/iban/countries.hpp"

namespace belvarn::iban {
namespace {

// Shared by both validator tests. The text is an owning string because some rows are built by
// concatenation.
struct Case {
    std::string_view why;
    std::string text;
    bool want;
};

TEST(Iban, AcceptsOnlyRegistryFormatsWithGoodCheckDigits) {
    const Case cases[] = {
        {"germany", "DE89370400440532013000", true},
        {"last digit changed", "DE89370400440532013001", false},
        {"check digit changed", "DE88370400440532013000", false},
        {"two digits swapped", "DE89370400440532010300", false},
        {"united kingdom", "GB82WEST12345698765432", true},
        {"norway, the shortest", "NO9386011117947", true},
        {"russia, the longest", "RU0204452560040702810412345678901", true},
        {"france, letters in the account", "FR1420041010050500013M02606", true},
        {"lower case", "gb82west12345698765432", true},
        {"mixed case", "Gb82WeSt12345698765432", true},
        {"paper form", "DE89 3704 0044 0532 0130 00", true},
        {"tabs, line feeds, edges", "\t DE89 3704\n0044 0532 0130 00\r\n", true},
        {"no-break and ideographic spaces", "DE89\u00A03704\u30000044053201300\u202F0", true},
        {"zero width space is not white space", "DE89\u200B370400440532013000", false},
        {"hyphens", "DE89-3704-0044-0532-0130-00", false},
        {"invalid UTF-8", "DE89370400440532013000\xFF", false},
        {"non-ASCII digit", "DE89370400440532013\u0660\u0660\u0660", false},
        {"empty", "", false},
        {"white space only", "  \t ", false},
        {"too short for any country", "NO938601111794", false},
        {"two digits short for DE, good check digits", "DE863704004405320130", false},
        {"DE one digit short, good check digits", "DE5137040044053201300", false},
        {"DE two digits long, good check digits", "DE6537040044053201300012", false},
        {"too long for any country", "RU0204452560040702810412345678901234", false},
        {"unknown country, good check digits", "XX46370400440532013000", false},
        {"country outside the registry, good check digits", "US88370400440532013000", false},
        {"country code in digits", "12893704004405320130", false},
        {"GB bank code in digits, good check digits", "GB25123412345698765432", false},
        {"letter in check digits", "DEA9370400440532013000", false},
        {"check digits 01 alias 98", "DE01100000000000000010", false},
        {"the same with 98", "DE98100000000000000010", true},
        {"check digits 00 alias 97", "DE00100000000000000028", false},
        {"the same with 97", "DE97100000000000000028", true},
        {"check digits 99 alias 02", "RU9904452560040702810412345678901", false},
        {"a thousand spaces around", std::string(500, ' ') + "NO9386011117947" + std::string(500, ' '), true},
        {"a thousand digits", "DE89" + std::string(1000, '0'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The checks answer only true or false, so the text is printed to show what was judged.
        EXPECT_EQ(is_valid_iban(c.text), c.want) << c.text;
    }
}

TEST(CreditorId, AcceptsTheEpcStructureWithGoodCheckDigits) {
    // No country length applies here, only the overall limits: four leading characters, three of
    // business code and 1 to 28 national ones, so 8 to 35 in total. The business code may change
    // freely among letters and digits, but punctuation in it is still refused because the whole
    // text is filtered first. The IBAN row passes the length and country checks and fails on the
    // remainder, since its characters 5 to 7 are left out.
    const Case cases[] = {
        {"germany", "DE98ZZZ09999999999", true},
        {"check digit changed", "DE99ZZZ09999999999", false},
        {"national identifier changed", "DE98ZZZ09999999998", false},
        {"spain, a letter in the national part", "ES23ZZZ47690558N", true},
        {"business code takes no part", "DE98ABC09999999999", true},
        {"business code in digits", "DE9812309999999999", true},
        {"lower case", "es23zzz47690558n", true},
        {"spaces", " DE98 ZZZ 0999 9999 999 ", true},
        {"shortest: one national character", "AT88ABC1", true},
        {"no national part", "AT88ABC", false},
        {"national part of 28", "IT55ZZZAAAAAAAAAAAAAAAAAAAAAAAAAAAA", true},
        {"national part of 29", "IT55ZZZAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
        {"netherlands", "NL69ZZZ123456780000", true},
        {"check digits 01 alias 98", "DE01ZZZ09999999999", false},
        {"check digits 99 alias 02", "DE99ZZZ00000000030", false},
        {"the same with 02", "DE02ZZZ00000000030", true},
        {"unknown country, good check digits", "XX55ZZZ09999999999", false},
        {"punctuation in the business code", "DE98ZZ-09999999999", false},
        {"invalid UTF-8", "DE98ZZZ0999999999\x80", false},
        {"an IBAN", "DE89370400440532013000", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(is_valid_creditor_id(c.text), c.want) << c.text;
    }
}

TEST(Countries, HoldTheRegistry) {
    // Adding or removing a country means changing this count as well.
    EXPECT_EQ(countries.size(), 82U);
    struct Row {
        std::string_view code;
        std::uint8_t length;
    };
    const Row rows[] = {{"NO", 15}, {"DE", 22}, {"GB", 22}, {"RU", 33}, {"AD", 24}, {"XK", 20}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        const auto c = find_country(r.code);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->length, r.length);
    }
    // 18 classes, the length of 22 less the country code and check digits.
    EXPECT_EQ(find_country("GB")->bban, "aaaannnnnnnnnnnnnn");
    // The lookup is a binary search followed by an exact comparison, so neither a prefix such as
    // "D" nor a longer text such as "DEU" matches. "de" is absent because folding to upper case
    // happens in the validators before they look up the code.
    for (const std::string_view absent : {"US", "de", "", "D", "DEU", "ZZ"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(find_country(absent).has_value());
    }
    // An entry outside 15..34 could never match, as is_valid_iban refuses such lengths before it
    // compares them with the country's.
    for (const auto& c : countries) {
        SCOPED_TRACE(c.code);
        EXPECT_GE(c.length, 15);
        EXPECT_LE(c.length, 34);
    }
}

}  // namespace
}  // namespace belvarn::iban
