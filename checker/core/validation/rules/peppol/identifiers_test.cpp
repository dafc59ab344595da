/*
 * Checks the identifier validators with tables of texts and the answers wanted, then with valid
 * numbers altered one digit at a time. The first test pins down the white space handling that the
 * normalising validators rely on. The second calls them through plain function pointers, so one
 * loop serves all the schemes. The third expects a refusal for each altered digit. The tests share
 * no state, and a failed expectation does not stop a loop, except the one that vets a starting
 * number.
 */
#include "core/validation/rules/peppol/identifiers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::peppol {
namespace {

using Validator = bool (*)(std::string_view);

TEST(NormalizeSpace, CollapsesUnicodeWhiteSpaceRuns) {
    struct Case {
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"\t12  34\n", "12 34"},
        {"", ""},
        {" \t\r\n ", ""},
        {"a", "a"},
        {"a\u00A0\u3000b\u2028c", "a b c"},
        {"a\u200Bb", "a\u200Bb"},  // zero width space is not white space
        {"  x  y  ", "x y"},
        {"k\xFF l", "k\xFF l"},  // an invalid byte is kept as it is
    };
    // The trace names the row, since a failure has the same source line for each of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(normalize_space(c.in), c.want);
    }
}

// The text reaches the validator as it stands, so blanks around a number are part of the case.
struct Row {
    std::string text;
    bool want;
};
// One validator with its rows; the name serves only the failure trace.
struct Scheme {
    std::string_view name;
    Validator validator;
    std::vector<Row> rows;
};

TEST(IdentifierValidators, AcceptWhatTheSchemeAllows) {
    // The digits of 4000001000005 before the last, weighted 1 and 3 in turn, sum to 4 + 1 = 5, and
    // 10 - 5 gives the check digit 5. For 0403019261, 4030192 modulo 97 is 36, and 97 - 36 gives
    // the last two digits, 61. Rows with outer blanks show which validators normalise: kvk accepts
    // them, dk_cvr does not.
    const Scheme schemes[] = {
        {"gln", gln,
         {{"4000001000005", true}, {"4000001000006", false}, {"5790000435951", true}, {"0", true},
          {"1", false}, {"", false}, {"  4000001000005\n", true}, {"4000001 000005", false},
          {"40000010000057", false}, {"00000000000000000000000000000000000000004000001000005", true},
          {"400000100000X", false}, {"+4000001000005", false}}},
        {"no_orgnr", no_orgnr,
         {{"974760673", true}, {"923609016", true}, {" 988077917 ", true}, {"000000000", false},
          {"97476067", false}, {"9747606730", false}, {"974 760 673", false}, {"97476067A", false},
          {"060000000", false}, {"060000001", false}}},  // the check digit would be 10
        {"be_enterprise_number", be_enterprise_number,
         {{"0403019261", true}, {"0202239951", true}, {"0000000097", true}, {"0000000000", false},
          {"0000009797", true}, {"0000009700", false},  // n a multiple of 97 needs 97
          {"\t0417497106", true}, {"403019261", false}, {"BE0403019261", false}, {"0403.019.261", false}}},
        {"codice_ipa", codice_ipa,
         {{"UFXYZ9", true}, {"abc123", true}, {" UFXYZ9 ", true}, {"UFXYZ", false}, {"UFXYZ90", false},
          {"UF-YZ9", false}, {"UF YZ9", false}, {"UFXYZ\u00C9", false}, {"", false}}},
        {"codice_fiscale", codice_fiscale,
         {{"+1234567890", true}, {"-1234567890", true}, {"12345678901", true}, {"1234567890", false},
          {"123456789012", false}, {"1234567890A", false}, {"+-123456789", false}, {"ABCDEF12G34H567I", true},
          {"RSSMRA85T10A562S", true}, {"rssmra85t10a562s", true}, {"ABCDEF1AG34H567I", false},
          {"ABCDEF+1G34H567I", true}, {"ABCDEF 1G34H567I", true}, {"ABCDEF12G3 H567I", true} /* trimmed */,
          {"ABCDE112G34H567I", false}, {"ABCDEF12134H567I", false}, {"ABCDEF12G34H56NI", false},
          {"ABCDEF12G34H5671", false}, {"ABCDEF12G34\u00E9\u00E9\u00E97I", true},  // 12 to 14 unexamined
          {"\u00C0BCDEF12G34H567I", false}, {"ABCDEF12G34H567I7", false}, {"", false},
          {"  ABCDEF12G34H567I\t", true}}},
        {"partita_iva", partita_iva,
         {{"IT00743110157", true}, {"it00743110157", true}, {"IT00743110158", false}, {"IT12345678903", true},
          {"12345678901", true}, {"", true}, {"I", true}, {"It00743110158", true}, {"IT", false},
          {"it", false}, {"IT0074311015", false}, {"IT007431101570", false}, {"IT 00743110157", false},
          {" IT00743110157 ", true}, {"IT0074311015A", false}}},
        {"se_orgnr", se_orgnr,
         {{"5560360793", true}, {"2021005489", true}, {"5565475489", true}, {"5560360794", false},
          {"556036-0793", false}, {"556036079", false}, {" 5560360793\n", true}, {"SE5560360793", false}}},
        {"abn", abn,
         {{"51824753556", true}, {"53004085616", true}, {"33051775556", true}, {"51824753557", false},
          {"51 824 753 556", false}, {"5182475355", false}, {"518247535560", false}, {"\u00A051824753556", true},
          {"00000000000", false}}},
        {"dk_cvr", dk_cvr,
         {{"12345678", true}, {"DK12345678", true}, {"dk12345678", false}, {" 12345678", false},
          {"12345678 ", false}, {"1234567", false}, {"123456789", false}, {"DK1234567", false},
          {"DK123456789", false}, {"DK 12345678", false}, {"", false}}},
        {"dk_p_number", dk_p_number,
         {{"1234567890", true}, {"123456789", false}, {"12345678901", false}, {" 1234567890", false},
          {"DK12345678", false}}},
        {"dk_and_eight", dk_and_eight,
         {{"DK12345678", true}, {"12345678", false}, {"Dk12345678", false}, {"DK1234567A", false},
          {"DK12345678\n", false}, {"DK", false}}},
        {"kvk", kvk,
         {{"12345678", true}, {" 12345678\t", true}, {"1234 5678", false}, {"1234567", false},
          {"123456789", false}, {"1234567A", false}}},
        {"oin", oin,
         {{"12345678901234567890", true}, {"00000001234567890000", true}, {"1234567890123456789", false},
          {"123456789012345678901", false}, {"1234567890 1234567890", false}}},
        {"dutch_vat", dutch_vat,
         {{"NL123456789B12", true}, {" NL123456789B12 ", true}, {"nl123456789B12", false},
          {"NL123456789b12", false}, {"NL12345678B12", false}, {"NL123456789B123", false},
          {"NL123456789 B12", false}, {"NL12345678AB12", false}, {"NL123456789B1A", false}}},
        {"kvk_establishment", kvk_establishment,
         {{"123456789012", true}, {"12345678901", false}, {"1234567890123", false}, {"12345678901A", false},
          {"\n123456789012", true}}},
    };
    for (const auto& scheme : schemes) {
        for (const auto& row : scheme.rows) {
            // Scheme and text are both needed to find a row: 12345678 stands under dk_cvr,
            // dk_and_eight and kvk, wanted true, false and true.
            SCOPED_TRACE(std::string(scheme.name) + " " + row.text);
            EXPECT_EQ(scheme.validator(row.text), row.want);
        }
    }
}

// The check digits catch every change of a single digit.
TEST(IdentifierValidators, RejectEveryOneDigitChange) {
    struct Valid {
        std::string_view name;
        Validator validator;
        std::vector<std::string> numbers;
    };
    // Only schemes with a checksum can stand here. One such as kvk, which asks for 8 digits and no
    // more, would accept every altered number.
    const Valid valid[] = {
        {"gln", gln, {"4000001000005", "5790000435951", "7300010000001", "1234567890128"}},
        {"no_orgnr", no_orgnr, {"974760673", "923609016", "988077917"}},
        {"be_enterprise_number", be_enterprise_number, {"0403019261", "0202239951", "0417497106"}},
        {"partita_iva", partita_iva, {"IT00743110157", "IT12345678903", "it01114601006"}},
        {"se_orgnr", se_orgnr, {"5560360793", "2021005489", "5565475489"}},
        {"abn", abn, {"51824753556", "53004085616", "33051775556"}},
    };
    for (const auto& scheme : valid) {
        for (const auto& number : scheme.numbers) {
            SCOPED_TRACE(std::string(scheme.name) + " " + number);
            // Stops the whole test when a starting number is refused, because the refusals
            // expected below would then prove nothing.
            ASSERT_TRUE(scheme.validator(number));
            for (std::size_t i = 0; i < number.size(); ++i) {
                // Letters stay as they are. partita_iva examines only what follows "IT" or "it",
                // so 1T00743110157 would be accepted and fail the expectation.
                if (number[i] < '0' || number[i] > '9') continue;
                // Nine other digits are tried at each place, which makes 117 altered texts for a
                // GLN of 13 digits.
                for (char d = '0'; d <= '9'; ++d) {
                    if (d == number[i]) continue;
                    // A new copy each time keeps it to one altered digit; two changes can cancel
                    // each other out in a checksum.
                    std::string changed = number;
                    changed[i] = d;
                    EXPECT_FALSE(scheme.validator(changed)) << changed;
                }
            }
        }
    }
}

}  // namespace
}  // namespace belvarn::validation::rules::peppol
