/*
 * Checks the code lists, the membership test on them and the advice given for a code that does not
 * fit. The first two tests pin the tables: walk order, size, rule and, for six of them, the whole
 * content. The contains tests build on the ascending byte order proved there, since a bisection
 * finds codes reliably only in a sorted list. The last four tests cover the withdrawn schemes and
 * the texts that advice builds from the withdrawn table, from trimming and from ignoring case.
 */
#include "core/codes/guard.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/credit_note_type.hpp"
#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::codes::guard {
namespace {

// Rows in the order a profile's code restriction walks the guards.
TEST(CodeGuards, HaveTheirRuleCountAndBoundsInWalkOrder) {
    // The guard is held by reference, not copied, so that its address can be compared with the
    // pointer stored in ALL.
    struct Case {
        std::string_view name;
        const CodeList& guard;
        std::string_view rule;
        std::size_t count;
        std::string_view first;
        std::string_view last;
    };
    // First and last follow byte order, not numeric order: the credit-note types end with 83
    // although 532 is the larger number, because '8' sorts after '5'.
    const Case cases[] = {
        {"EAS", EAS, "BR-CL-25", 103, "0002", "EM"},
        {"UNIT", UNIT, "BR-CL-23", 2162, "10", "ZZ"},
        {"CURRENCY", CURRENCY, "BR-CL-04", 178, "AED", "ZWG"},
        {"COUNTRY", COUNTRY, "BR-CL-14", 251, "1A", "ZW"},
        {"INVOICE_TYPE", INVOICE_TYPE, "BR-CL-01", 50, "102", "935"},
        {"CREDIT_NOTE_TYPE", CREDIT_NOTE_TYPE, "BR-CL-01", 13, "261", "83"},
        {"VAT_CATEGORY", VAT_CATEGORY, "BR-CL-17", 10, "AE", "Z"},
        {"PAYMENT_MEANS", PAYMENT_MEANS, "BR-CL-16", 84, "1", "ZZZ"},
        {"VATEX", VATEX, "PEPPOL-EN16931-CL002", 106, "VATEX-ES-IGIC11", "VATEX-FR-FRANCHISE"},
        {"ALLOWANCE_REASON", ALLOWANCE_REASON, "BR-CL-19", 19, "100", "95"},
        {"CHARGE_REASON", CHARGE_REASON, "BR-CL-20", 178, "AA", "ZZZ"},
        {"NOTE_SUBJECT", NOTE_SUBJECT, "BR-CL-08", 401, "AAA", "ZZZ"},
        {"VAT_POINT_DATE", VAT_POINT_DATE, "BR-CL-05", 3, "3", "432"},
        {"REFERENCE_QUALIFIER", REFERENCE_QUALIFIER, "BR-CL-07", 818, "AAA", "ZZZ"},
        {"ICD", ICD, "BR-CL-10", 246, "0002", "0251"},
        {"ITEM_CLASSIFICATION", ITEM_CLASSIFICATION, "BR-CL-13", 185, "AA", "ZZZ"},
    };
    // Must hold before the loop, which uses one index for both tables. A guard added to ALL needs
    // a row here at the same position.
    ASSERT_EQ(std::size(cases), ALL.size());
    for (std::size_t i = 0; i < ALL.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Compares addresses, so an equal copy of a list, or two guards swapped in ALL, fails.
        EXPECT_EQ(ALL[i], &c.guard);
        EXPECT_EQ(c.guard.rule, c.rule);
        // An assertion rather than an expectation: front and back below are undefined on an empty
        // list.
        ASSERT_EQ(c.guard.codes.size(), c.count);
        EXPECT_EQ(c.guard.codes.front(), c.first);
        EXPECT_EQ(c.guard.codes.back(), c.last);
        // Looks for a neighbour pair whose left code is greater than or equal to the right one.
        // Finding none proves the list strictly ascending, so this one check rules out both a
        // misplaced code and a duplicate.
        EXPECT_TRUE(std::ranges::adjacent_find(c.guard.codes, std::ranges::greater_equal{}) == c.guard.codes.end());
        EXPECT_EQ(c.guard.withdrawn, c.name == "EAS");  // the only guard with withdrawn schemes
    }
    EXPECT_EQ(VAT_POINT_DATE.list, "UNTDID 2005, the three EN 16931 values");
    EXPECT_EQ(COUNTRY.terms, "BT-40 / BT-55 / BT-69 / BT-80");
}

// The lists narrowed or fixed here, in full, byte order included.
TEST(CodeGuards, NarrowedListsHoldExactlyTheirCodes) {
    struct Case {
        std::string_view name;
        const CodeList& guard;
        std::vector<std::string_view> codes;
    };
    // Rows must be written in byte order too, as the comparison goes position by position: 633,
    // then 71, then 751.
    const Case cases[] = {
        {"INVOICE_TYPE", INVOICE_TYPE, {"102", "130", "202", "203", "204", "211", "218", "219", "295", "325",
                                        "326", "331", "380", "382", "383", "384", "385", "386", "387", "388",
                                        "389", "390", "393", "394", "395", "456", "457", "471", "472", "473",
                                        "500", "501", "527", "553", "575", "623", "633", "71",  "751", "780",
                                        "80",  "81",  "817", "82",  "84",  "870", "875", "876", "877", "935"}},
        {"CREDIT_NOTE_TYPE", CREDIT_NOTE_TYPE,
         {"261", "262", "296", "308", "381", "396", "420", "458", "502", "503", "532", "81", "83"}},
        {"VAT_CATEGORY", VAT_CATEGORY, {"AE", "B", "E", "G", "K", "L", "M", "O", "S", "Z"}},
        {"VAT_POINT_DATE", VAT_POINT_DATE, {"3", "35", "432"}},
        {"ALLOWANCE_REASON", ALLOWANCE_REASON, {"100", "102", "103", "104", "105", "41", "42", "60", "62", "63",
                                                "64", "65", "66", "67", "68", "70", "71", "88", "95"}},
        {"EAS", EAS, {"0002", "0007", "0009", "0037", "0060", "0088", "0096", "0097", "0106", "0130", "0135",
                      "0142", "0147", "0151", "0154", "0158", "0170", "0177", "0183", "0184", "0188", "0190",
                      "0191", "0192", "0193", "0194", "0195", "0196", "0198", "0199", "0200", "0201", "0202",
                      "0203", "0204", "0205", "0208", "0209", "0210", "0211", "0212", "0213", "0215", "0216",
                      "0217", "0218", "0221", "0225", "0230", "0235", "0240", "0242", "0244", "0245", "0246",
                      "0248", "9910", "9913", "9914", "9915", "9918", "9919", "9920", "9922", "9923", "9924",
                      "9925", "9926", "9927", "9928", "9929", "9930", "9931", "9932", "9933", "9934", "9935",
                      "9936", "9937", "9938", "9939", "9940", "9941", "9942", "9943", "9944", "9945", "9946",
                      "9947", "9948", "9949", "9950", "9951", "9952", "9953", "9957", "9959", "9960", "AN",
                      "AQ",   "AS",   "AU",   "EM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also fails when the lengths differ, so a missing or an extra code at the end is noticed.
        EXPECT_TRUE(std::ranges::equal(c.guard.codes, c.codes));
    }
    // the readers' credit-note table is the guard's
    EXPECT_EQ(CREDIT_NOTE_TYPE.codes.data(), generated::CREDIT_NOTE_TYPE_CODES.data());
}

// Each row asks one list for one code. Nothing is trimmed, folded or matched by prefix: a code is
// found only if length and bytes are the same. A code may belong to one list and not to another,
// as 380 does, or to two, as 81 does.
TEST(Contains, IsExactByteMembershipInByteOrder) {
    struct Case {
        std::string_view name;
        const CodeList& guard;
        std::string_view code;
        bool want;
    };
    // The NUL row passes its length of 4 explicitly. Built from the bare literal, the view would
    // stop at the NUL and test "EU" instead.
    const Case cases[] = {
        {"100 sorts before 41", ALLOWANCE_REASON, "100", true},
        {"41", ALLOWANCE_REASON, "41", true},
        {"71 follows 633", INVOICE_TYPE, "71", true},
        {"81 is an invoice type", INVOICE_TYPE, "81", true},
        {"81 is a credit-note type", CREDIT_NOTE_TYPE, "81", true},
        {"380 is no credit-note type", CREDIT_NOTE_TYPE, "380", false},
        {"XXX is a currency", CURRENCY, "XXX", true},
        {"STN replaced STD", CURRENCY, "STN", true},
        {"Kosovo", COUNTRY, "1A", true},
        {"Northern Ireland", COUNTRY, "XI", true},
        {"0088 in EAS", EAS, "0088", true},
        {"AN in EAS", EAS, "AN", true},
        {"EM in EAS", EAS, "EM", true},
        {"9958 is withdrawn", EAS, "9958", false},
        {"0249 in ICD", ICD, "0249", true},
        {"0092 is no ICD", ICD, "0092", false},
        {"80 in UNIT", UNIT, "80", true},
        {"slash in VATEX", VATEX, "VATEX-ES-IVA23/24", true},
        {"VATEX prefix", VATEX, "VATEX-ES-IVA23", false},
        {"ZZZ", PAYMENT_MEANS, "ZZZ", true},
        {"ZZ is a prefix of ZZZ only", PAYMENT_MEANS, "ZZ", false},
        {"lower case", CURRENCY, "eur", false},
        {"mixed case", CURRENCY, "Eur", false},
        {"lower-case category", VAT_CATEGORY, "ae", false},
        {"trailing space", VAT_CATEGORY, "S ", false},
        {"leading space", EAS, " 0088", false},
        {"no-break space", CURRENCY, "EUR\u00A0", false},
        {"empty", CURRENCY, "", false},
        {"NUL inside", CURRENCY, std::string_view("EU\0R", 4), false},
        {"high byte", CURRENCY, "EU\xC3\x9F", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contains(c.guard.codes, c.code), c.want);
    }
    // An empty list holds nothing, not even the empty code, and the search must not read an
    // element of it.
    EXPECT_FALSE(contains({}, ""));
    EXPECT_FALSE(contains({}, "EUR"));

    // A linear search that gives the index of a code, independent of the bisection under test. For
    // an unlisted code it would give the list's size.
    const auto position = [](const CodeList& g, std::string_view code) {
        return std::ranges::find(g.codes, code) - g.codes.begin();
    };
    // '1' sorts before '4', so 100 stands at index 0 and 41 at index 5. Sorting by number would
    // turn this round and break the bisection.
    EXPECT_LT(position(ALLOWANCE_REASON, "100"), position(ALLOWANCE_REASON, "41"));
    // 633 is at index 36 and 71 at index 37, since '7' follows '6' and the first differing byte
    // decides.
    EXPECT_EQ(position(INVOICE_TYPE, "71"), position(INVOICE_TYPE, "633") + 1);
}

// Bisection agrees with a linear scan for every listed code and its near misses.
TEST(Contains, AgreesWithALinearScan) {
    // Runs over ALL, so a guard added there is covered without a change here.
    for (const CodeList* g : ALL) {
        SCOPED_TRACE(g->rule);
        for (const std::string_view code : g->codes) {
            ASSERT_TRUE(contains(g->codes, code)) << code;
            // Four variants of each code: a trailing space, the first byte dropped, a zero
            // appended and lower case. A one-byte code such as VAT category S becomes the empty
            // string in the second.
            for (const std::string& miss : {std::string(code) + " ", std::string(code.substr(1)),
                                            std::string(code) + "0", text::ascii_lower(code)}) {
                // The variants are not assumed to be absent, because some are codes themselves:
                // 380 without its first byte is 80, also an invoice type, and lower case leaves a
                // numeric code as it was. The linear scan supplies the expected answer.
                const bool linear = std::ranges::find(g->codes, miss) != g->codes.end();
                ASSERT_EQ(contains(g->codes, miss), linear) << miss;
            }
        }
    }
}

// Two schemes are found, one with a successor and one with only a note, and then codes that must
// not be found are tried.
TEST(Withdrawn, FindsOnlyWholeFourByteCodes) {
    const auto leitweg = withdrawn("9958");
    // Stops the test here when the lookup fails, since the next line reads through the result.
    ASSERT_TRUE(leitweg);
    EXPECT_EQ(leitweg->successor, "0204");
    const auto vans = withdrawn("9905");
    ASSERT_TRUE(vans);
    // A missing successor is a valid state, not an empty string, so callers have to test it before
    // use. The note then carries the explanation.
    EXPECT_FALSE(vans->successor);
    EXPECT_TRUE(vans->note);
    // Covers codes that are current (0088, 9959), one that is neither current nor withdrawn
    // (9903), and 9958 with a byte too many or too few. A prefix match would wrongly accept 99580.
    for (const std::string_view code : {"0088", "9958 ", " 9958", "995", "99580", "", "9903", "9959"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(withdrawn(code));
    }
}

// A withdrawn scheme is never a current one, and its successor always is.
TEST(Withdrawn, SuccessorsAreCurrentSchemes) {
    // Keeps the two tables consistent: moving a scheme into the withdrawn table means taking it
    // out of EAS as well, or the same code would be both valid and withdrawn.
    for (const Withdrawn& w : WITHDRAWN) {
        SCOPED_TRACE(w.code);
        EXPECT_FALSE(contains(EAS.codes, w.code));
        // Looks each entry up by its own code, which shows that the lookup reaches every row of
        // the table.
        EXPECT_EQ(withdrawn(w.code)->code, w.code);
        // Entries without a successor, such as 9905, have nothing more to check. For 9958 the
        // successor 0204 must be listed in EAS, otherwise the advice would send users to an
        // invalid code.
        if (w.successor) {
            EXPECT_TRUE(contains(EAS.codes, *w.successor));
        }
    }
}

// Fixes the full wording of each advice and the order in which the kinds are tried. A listed code
// needs no advice, and a code that no kind explains gets none.
TEST(Advice, NamesWithdrawnSchemesWhiteSpaceAndCase) {
    // Common end of the white space messages. The expected text puts the trimmed code in quotes
    // before it, so the user sees the form that is valid.
    const std::string whitespace_tail =
        " is valid — this value has surrounding whitespace, and EN 16931-1 §6.5.8 requires codes "
        "\"entered exactly as shown\"";
    // A guard without codes, for checking that neither trimming nor the case comparison finds a
    // suggestion in an empty list.
    const CodeList empty{};
    struct Case {
        std::string_view name;
        const CodeList& guard;
        std::string_view code;
        std::optional<std::string> want;
    };
    // Padding and case can be wrong together: " eur " trims to "eur", which is still unlisted, so
    // the case hint wins over the white space message. In the control character row the literal is
    // split after \x01, because a hex escape would otherwise take in the following E as a digit.
    const Case cases[] = {
        {"withdrawn with successor and note", EAS, "9958",
         "9958 was DE:LID — the Peppol Leitweg-ID scheme, and has been withdrawn; use 0204 instead (the "
         "Leitweg-ID itself belongs in BT-10 (buyer reference) under XRechnung's BR-DE-15; 0204 is the scheme "
         "for addressing that authority as a Peppol participant)"},
        {"withdrawn without successor", EAS, "9905",
         "9905 was DK:VANS — Danish VANS providers, and has been withdrawn (withdrawn on 2023-11-30 with no "
         "successor; use the party's own registry scheme)"},
        {"withdrawn with successor only", EAS, "9955",
         "9955 was SE:VAT — Swedish VAT number, and has been withdrawn; use 0007 instead"},
        {"listed", EAS, "0088", std::nullopt},
        {"trailing space", EAS, "0088 ", "\"0088\"" + whitespace_tail},
        {"tab and no-break space", CURRENCY, "\tEUR\u00A0", "\"EUR\"" + whitespace_tail},
        {"lower case", EAS, "em", "did you mean \"EM\"? Code lists are case-sensitive"},
        {"padded and lower case", CURRENCY, " eur ", "did you mean \"EUR\"? Code lists are case-sensitive"},
        {"currency lower case", CURRENCY, "eur", "did you mean \"EUR\"? Code lists are case-sensitive"},
        {"too long for a case hint", CURRENCY, "EURO", std::nullopt},
        {"category", VAT_CATEGORY, "ae", "did you mean \"AE\"? Code lists are case-sensitive"},
        {"slash code", VATEX, "vatex-es-iva23/24",
         "did you mean \"VATEX-ES-IVA23/24\"? Code lists are case-sensitive"},
        // the withdrawn table is looked up before trimming, and only for EAS
        {"padded withdrawn code", EAS, "9958 ", std::nullopt},
        {"withdrawn code on another guard", ICD, "9958", std::nullopt},
        {"unknown", UNIT, "XYZZY", std::nullopt},
        {"empty", UNIT, "", std::nullopt},
        {"only white space", UNIT, "  ", std::nullopt},
        {"zero width space is no white space", CURRENCY, "\u200BEUR", std::nullopt},
        {"control character", CURRENCY, "\x01" "EUR", std::nullopt},
        {"invalid UTF-8", CURRENCY, "EU\xFF", std::nullopt},
        {"empty list", empty, " x", std::nullopt},
        {"empty list, lower case", empty, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so a row expecting no advice fails on any text, even an empty one.
        EXPECT_EQ(advice(c.guard, c.code), c.want);
    }
}

// Uses made-up codes with a quote and a backslash to show that suggestions are escaped, not just
// placed between quotes.
TEST(Advice, QuotesTheCodeItNames) {
    // Kept in byte order like the real lists: 'A' (0x41) sorts before 'a' (0x61).
    static constexpr std::array<std::string_view, 2> codes{"A\"B", "a\\b"};
    const CodeList quoted_codes{.terms = "BT-0", .list = "odd codes", .rule = "X", .codes = codes};
    // The space and the newline are trimmed away, and the inner quote comes out with a backslash
    // before it.
    EXPECT_EQ(advice(quoted_codes, " A\"B\n"),
              std::string(R"("A\"B")") +
                  " is valid — this value has surrounding whitespace, and EN 16931-1 §6.5.8 requires codes "
                  "\"entered exactly as shown\"");
    // Without regard to case this equals the first code only; the second has a backslash in the
    // middle, not a quote.
    EXPECT_EQ(advice(quoted_codes, "a\"b"), R"(did you mean "A\"B"? Code lists are case-sensitive)");
}

}  // namespace
}  // namespace belvarn::codes::guard
