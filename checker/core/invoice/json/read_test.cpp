/*
 * Feeds JSON text to Invoice::deserialize and compares the outcome with an exact error text, with
 * "ok", or with fields of the resulting model. read() and message_of() turn a result into text,
 * with and without the position, and the table tests loop over rows of input and expected text.
 * Inputs are mostly assembled by helpers: body_with() appends keys to a complete smallest body,
 * line_with() does the like for a line, and envelope() wraps a body with the version. A key that
 * the smallest body already holds therefore becomes a duplicate when it is added. Expected columns
 * count the bytes these helpers write, so changing their text moves the columns. The tests pass no
 * state to one another and can run in any order.
 */
#include "core/invoice/invoice.hpp"
#include "core/invoice/json/testing.hpp"
#include "core/numeric/decimal.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <vector>
#include <string>
#include <string_view>
#include <variant>

namespace belvarn::invoice {
namespace {

using namespace json::testing;

// Gives the full error text, including its "at line … column …" tail, so a row compared through it
// fixes the place of the fault as well as its wording.
std::string read(std::string_view input) {
    // The model itself is dropped here: "ok" proves that the input was accepted, not that its
    // values landed in the right fields.
    const auto got = Invoice::deserialize(input);
    return got ? "ok" : belvarn::json::to_string(got.error());
}

// Rows fall into two kinds of strictness. The envelope refuses unknown keys but accepts a repeated
// one, while a body skips unknown keys and refuses a repeated one. A null counts as the first
// occurrence, so "number":null followed by "number":"1" is still a duplicate.
TEST(InvoiceJson, ReadsOrNamesTheFaultAndWhere) {
    struct Case {
        // Owns its text because most rows are concatenated from temporaries; a view would dangle
        // once the row is built. The expected text is a literal, so a view is enough there.
        std::string input;
        std::string_view want;  // "ok" or the error text
    };
    // Columns can be worked out from the pieces. The envelope's opening up to the body is 28
    // bytes, the smallest body 167 and the closing brace 1, which makes 196, so a "{}" appended
    // after it is reported at column 197. A key added with body_with() starts at column 196, after
    // the comma at 195: "notes":null takes 12 bytes and its fault is reported at 207. A missing
    // key is reported at the closing brace of its object, a duplicate at the end of the repeated
    // key.
    const Case cases[] = {
        // the envelope
        {envelope(minimal_body), "ok"},
        {R"({"invoice":)" + minimal_body + R"(,"belvarn":"0.10"})", "ok"},
        {R"({"belvarn":"0.10","belvarn":"0.10","invoice":)" + minimal_body + "}", "ok"},
        {R"(["0.10",)" + minimal_body + "]", "ok"},
        {envelope(minimal_body) + "\n\n  \r\n", "ok"},
        {R"({"belvarn":"0.1","invoice":{}})", R"(Invoice JSON version "0.1"; this build reads version "0.10" at line 1 column 16)"},
        {R"({"belvarn":0.10})", "invalid type: floating point `0.1`, expected a string at line 1 column 15"},
        {R"({"invoice":)" + minimal_body + "}",
         R"(not an Invoice envelope: no "belvarn" version (this build reads "0.10") at line 1 column 179)"},
        {R"({"invoice":{"kind":"Invoice"}})", "missing field `seller` at line 1 column 29"},
        {R"({"belvarn":"0.10"})", "missing field `invoice` at line 1 column 18"},
        {R"({"belvarn":"0.10","extra":1})", "unknown field `extra`, expected `belvarn` or `invoice` at line 1 column 25"},
        {R"(["0.10"])", R"(invalid length 1, expected an Invoice envelope {"belvarn": "0.10", "invoice": …} at line 1 column 8)"},
        {"[]", R"(invalid length 0, expected an Invoice envelope {"belvarn": "0.10", "invoice": …} at line 1 column 2)"},
        {R"(["0.10",)" + minimal_body + ",1]", "trailing characters at line 1 column 177"},
        {R"(["0.10",)" + minimal_body + ",]", "trailing comma at line 1 column 176"},
        {envelope(minimal_body) + "{}", "trailing characters at line 1 column 197"},
        {"5", R"(invalid type: integer `5`, expected an Invoice envelope {"belvarn": "0.10", "invoice": …} at line 1 column 1)"},
        {"", "EOF while parsing a value at line 1 column 1"},
        {R"({"belvarn":"0.10","invoice":"x"})", R"(invalid type: string "x", expected struct Invoice at line 1 column 31)"},
        // the body
        {envelope(R"({"Kind":"Invoice"})"), "missing field `kind` at line 1 column 46"},
        {envelope(R"({"kind":"Invoice","seller":null})"), "invalid type: null, expected struct Party at line 1 column 59"},
        {envelope(body_with(R"("notes":null)")), "invalid type: null, expected a sequence at line 1 column 207"},
        {envelope(body_with(R"("payee":null,"comment":{"a":[1,{"b":null}]})")), "ok"},
        {envelope(body_with(R"("extensions":null)")), "invalid type: null, expected struct Extensions at line 1 column 212"},
        {envelope(body_with(R"("number":null,"number":"1")")), "duplicate field `number` at line 1 column 217"},
        {envelope(body_with("\"comment\":[\"\\u00e9 \xff\"]")), "invalid unicode code point at line 1 column 215"},
        {envelope(body_with(R"("kind2":1e400,"x":[1e400])")), "ok"},  // skipped, never converted
        // document kind
        {envelope(R"({"kind":"invoice"})"), "unknown variant `invoice`, expected `Invoice` or `CreditNote` at line 1 column 45"},
        {envelope(R"({"kind":null})"), "expected value at line 1 column 37"},
        {envelope(R"({"kind":{"Invoice":5}})"), "invalid type: integer `5`, expected unit at line 1 column 48"},
        {envelope(R"({"kind":{"Invoice":null,"x":1}})"), "expected value at line 1 column 52"},
        {envelope(R"({"kind":{}})"), "expected value at line 1 column 38"},
        // values
        {envelope(body_with(R"("issue_date":"2024-02-30")")), "date 2024-02-30 does not exist at line 1 column 220"},
        {envelope(body_with(R"("issue_date":"2024-2-3")")),
         R"(date "2024-2-3" is not an ISO 8601 calendar date (YYYY-MM-DD) at line 1 column 218)"},
        {envelope(body_with(R"("lines":[)" + line_with(R"("net_amount":"1")") + "]")),
         "duplicate field `net_amount` at line 1 column 335"},
        {envelope(body_with(R"("allowances":[{"amount":12.5,"vat":{"category":"S"}}])")),
         "invalid type: floating point `12.5`, expected a string at line 1 column 223"},
        {envelope(body_with(R"("allowances":[{"amount":1.0,"vat":{"category":"S"}}])")),
         "invalid type: floating point `1.0`, expected a string at line 1 column 222"},
        {envelope(body_with(R"("allowances":[{"amount":"12.505","vat":{"category":"S"}}])")),
         R"(amount "12.505" has more than 2 decimals (EN 16931-1 §6.5.2) at line 1 column 227)"},
        {envelope(body_with(R"("allowances":[{"amount":"1","percentage":true,"vat":{"category":"S"}}])")),
         "invalid type: boolean `true`, expected a Decimal type representing a fixed-point number at line 1 column 240"},
        {envelope(body_with(R"("allowances":[{"amount":"1","percentage":"1,5","vat":{"category":"S"}}])")),
         R"(invalid value: string "1,5", expected a Decimal type representing a fixed-point number at line 1 column 241)"},
        {envelope(body_with(R"("allowances":[{"amount":"1","percentage":1e400,"vat":{"category":"S"}}])")),
         "invalid number at line 1 column 241"},
        {envelope(body_with(R"("allowances":[{"amount":"1","percentage":1e-40,"vat":{"category":"S"}}])")),
         R"(invalid value: floating point `0.0000000000000000000000000000000000000001`, expected a Decimal type representing a fixed-point number at line 1 column 241)"},
        {envelope(body_with(R"("allowances":[{"amount":"1"}])")), "missing field `vat` at line 1 column 223"},
        {envelope(body_with(R"("allowances":[{"amount":"1","vat":null}])")),
         "invalid type: null, expected struct LineVat at line 1 column 233"},
        // payment means
        {envelope(body_with(R"("payment":{"means":"Card"})")),
         "invalid type: unit variant, expected newtype variant at line 1 column 220"},
        {envelope(body_with(R"("payment":{"means":{"Cash":{}}})")),
         "unknown variant `Cash`, expected one of `CreditTransfer`, `Card`, `DirectDebit` at line 1 column 221"},
        {envelope(body_with(R"("payment":{"means":{}})")), "expected value at line 1 column 216"},
        {envelope(body_with(R"("payment":{"means":5})")), "expected value at line 1 column 215"},
        {envelope(body_with(R"("payment":{"means":{"Card":{},"x":1}})")), "expected value at line 1 column 225"},
        {envelope(body_with(R"("payment":{"means":{"Card":null}})")),
         "invalid type: null, expected struct PaymentCard at line 1 column 226"},
        {envelope(body_with(R"("payment":{"means":{"CreditTransfer":null}})")),
         "invalid type: null, expected a sequence at line 1 column 236"},
        {envelope(body_with(R"("payment":{"means":null},"notes":[null])")),
         "invalid type: null, expected struct InvoiceNote at line 1 column 233"},
        {envelope(body_with(R"("notes":[["S"]])")), "invalid length 1, expected struct InvoiceNote with 2 elements at line 1 column 209"},
        {envelope(body_with(R"("notes":[["S","n",null]])")), "trailing characters at line 1 column 214"},
        // attachments
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":[],"mime_code":"  ","filename":""}}])")),
         "attachment mime code is required (EN 16931-1 §6.5.11) at line 1 column 285"},
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":[],"mime_code":"x","filename":" "}}])")),
         "attachment filename is required (EN 16931-1 §6.5.11) at line 1 column 285"},
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":[0,255,256]}}])")),
         "invalid value: integer `256`, expected u8 at line 1 column 261"},
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":[-1]}}])")),
         "invalid value: integer `-1`, expected u8 at line 1 column 254"},
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":[1.5]}}])")),
         "invalid type: floating point `1.5`, expected u8 at line 1 column 255"},
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":"AAE="}}])")),
         R"(invalid type: string "AAE=", expected a sequence at line 1 column 257)"},
        {envelope(body_with(R"("attachments":[{"reference":"a","attachment":{"content":[]}}])")),
         "missing field `mime_code` at line 1 column 254"},
        {envelope(body_with(R"("attachments":[["a"]])")),
         "invalid length 1, expected struct SupportingDocument with 4 elements at line 1 column 215"},
        {envelope(body_with(R"("attachments":[["a",null,null,null]])")), "ok"},
        // items and lines in the array form
        {envelope(body_with(R"("lines":[)" + line_with("", "[null,null,null,null,null,[],null]") + "]")), "ok"},
        {envelope(body_with(R"("lines":[)" + line_with("", "[null,null,null,null,null,[],null,[]]") + "]")), "ok"},
        {envelope(body_with(R"("lines":[{"id":"1","item":[null,null,null,null,null,[]]}])")),
         "invalid length 6, expected struct Item with 8 elements at line 1 column 250"},
        {envelope(body_with(R"("lines":[{"quantity":"1","price":{}}])")), "missing field `net_price` at line 1 column 230"},
        {envelope(body_with(R"("lines":[{"unit_code":"C62"}])")), "missing field `id` at line 1 column 223"},
        {envelope(body_with(R"("vat_breakdown":[{"taxable_amount":"1","rate":19}])")),
         "missing field `tax_amount` at line 1 column 244"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each row that differs. The
    // rows share one source line, and the trace is what tells them apart in the output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read(c.input), c.want);
    }
}


// The message of a read that must fail, or "ok".
std::string message_of(std::string_view input) {
    // Leaves out the position that read() adds, so the tables built on this do not depend on how
    // many bytes the helpers put before the fault.
    const auto got = Invoice::deserialize(input);
    return got ? "ok" : belvarn::json::message(got.error());
}

// Two properties: the required keys of the smallest body carry the same values as a
// default-constructed Invoice, and a repeated "invoice" key in the envelope is accepted, with the
// later body taking over.
TEST(InvoiceJson, TheSmallestBodyIsTheEmptyInvoice) {
    const auto got = Invoice::deserialize(envelope(minimal_body));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, Invoice{});
    // a later body replaces an earlier one
    std::string twice = envelope(minimal_body);
    // Drops the envelope's closing brace so that a second "invoice" member can follow; the next
    // statement puts the brace back.
    twice.pop_back();
    // The body begins with {"kind":" which is nine bytes, so offset 9 with length 7 covers exactly
    // the word Invoice. If the smallest body began differently, this would overwrite something
    // else.
    twice += R"(,"invoice":)" + body_with(R"("number":"2")").replace(9, 7, "CreditNote") + "}";
    const auto second = Invoice::deserialize(twice);
    ASSERT_TRUE(second.has_value()) << belvarn::json::to_string(second.error());
    // The first body says Invoice and has no number, so both values checked here can come from the
    // second body alone.
    EXPECT_EQ(second->kind, DocumentKind::CreditNote);
    EXPECT_EQ(second->number, "2");
}

TEST(InvoiceJson, ReadsEveryKindOfValueIntoTheModel) {
    // One body mixes the two ways to write a record, as an object with keys or as an array by
    // position, with nulls in optional places. The three sub line pairs are deliberately uneven:
    // position 2 with no lines, position 0 with one line, and position 0 again with none.
    const std::string body = body_with(
        R"("issue_date":"2024-05-01","notes":[{"note":" kept "},["AAI",null]],)"
        R"("object_identifier":["AB-1",null,null],"payee":null,)"
        R"("payment":{"means":{"CreditTransfer":[{"account_identifier":"DE02"},{}]}},)"
        R"("attachments":[{"reference":"a","attachment":{"content":[0,104,255],"mime_code":" text/plain ","filename":"a.txt"}}],)"
        R"("lines":[)" + line_with(R"("allowances":[{"amount":" 20.5 "}])") + "]," +
        R"("extensions":{"sub_invoice_lines":[[2,[]],[0,[{"id":"s","net_amount":"1","item":{},"quantity":{"value":2.50}}]],[0,[]]]})");
    const auto got = Invoice::deserialize(envelope(body));
    // ASSERT ends the test on failure. That matters from here on, because the following lines
    // dereference the result and index into its vectors after checking their sizes.
    ASSERT_TRUE(got.has_value()) << belvarn::json::to_string(got.error());
    EXPECT_EQ(got->issue_date, (Date{.year = 2024, .month = 5, .day = 1}));
    ASSERT_EQ(got->notes.size(), 2U);
    // Free text keeps its surrounding spaces. The mime code further down does too, although one
    // made up of blanks alone is refused.
    EXPECT_EQ(got->notes[0].note, " kept ");
    // This note came as ["AAI",null]: the first array position is the subject code, the second the
    // note text.
    EXPECT_EQ(got->notes[1].subject_code, "AAI");
    EXPECT_EQ(got->object_identifier, Identifier{.content = "AB-1"});
    ASSERT_TRUE(got->payment && got->payment->means);
    // get_if takes a pointer to the variant inside the optional, hence the &* pair, and returns
    // null when another payment means is held. The null check must come before the vector is
    // compared.
    const auto* transfers = std::get_if<std::vector<CreditTransfer>>(&*got->payment->means);
    ASSERT_NE(transfers, nullptr);
    // The empty object {} still yields an element, equal to a default CreditTransfer, so the list
    // keeps its length.
    EXPECT_EQ(*transfers, (std::vector<CreditTransfer>{{.account_identifier = "DE02"}, {}}));
    ASSERT_EQ(got->attachments.size(), 1U);
    ASSERT_TRUE(got->attachments[0].attachment);
    // The content is written as a JSON array of numbers, one per byte. 0 and 255 are the ends of
    // the accepted range; 256 and -1 are refused in the first table.
    EXPECT_EQ(got->attachments[0].attachment->content,
              (std::vector<std::byte>{std::byte{0}, std::byte{104}, std::byte{255}}));
    EXPECT_EQ(got->attachments[0].attachment->mime_code, " text/plain ");
    ASSERT_EQ(got->lines.size(), 1U);
    // The input is the string " 20.5 ": the blanks around an amount are ignored and the single
    // decimal is scaled to two, giving 2050 minor units.
    EXPECT_EQ(got->lines[0].allowances.at(0).amount.minor_units, 2050);
    // pairs stay as given: order, repeats and empty ones
    const auto& pairs = got->extensions.sub_invoice_lines;
    ASSERT_EQ(pairs.size(), 3U);
    EXPECT_EQ(pairs[0].first, 2U);
    EXPECT_EQ(pairs[1].first, 0U);
    ASSERT_EQ(pairs[1].second.size(), 1U);
    // The quantity was the bare number 2.50, which loses its trailing zero; the string "2.50"
    // would have kept it.
    EXPECT_EQ(numeric::to_string(pairs[1].second[0].quantity->value.value), "2.5");
    // Position 0 occurs twice, first with one line and then with none. A size of 1 shows that the
    // later, empty pair does not replace the earlier one.
    EXPECT_EQ(extensions::sub_lines(got->extensions, 0).size(), 1U);
}

// Decimals keep the scale of a string; a number is taken from its own digits without
// trailing fraction zeros, so digits beyond a double's survive.
TEST(InvoiceJson, DecimalsKeepTheirScaleOrTheirOwnDigits) {
    // The json field holds a raw JSON token, so the quotes inside the literal decide whether a row
    // tests a string or a number. "19.00" in quotes stays 19.00, while a bare 1.000 becomes 1.
    struct Case {
        std::string_view json;
        std::string_view want;
    };
    // An exponent moves the scale: the string 1.50e1 has two decimals, less one for the exponent,
    // and gives 15.0. When the exponent exceeds the decimals, zeros are filled in, as in 1.5e3 to
    // 1500. 18446744073709551616 is one more than a 64-bit unsigned integer can hold and must
    // still come out exact. 1e-28 is accepted here, while the first table refuses 1e-40.
    const Case cases[] = {
        {R"("19.00")", "19.00"},
        {R"("19")", "19"},
        {R"("-0.50")", "-0.50"},
        {R"("1e3")", "1000"},
        {R"("1.5e3")", "1500"},
        {R"("1.50e1")", "15.0"},
        {R"("25E-1")", "2.5"},
        {"2.50", "2.5"},
        {"3", "3"},
        {"-7", "-7"},
        {"-0", "0"},
        {"0.1", "0.1"},
        {"1.000", "1"},
        {"1.5e3", "1500"},
        {"1E+2", "100"},
        {"-0.50", "-0.5"},
        {"12345678901234567890.123", "12345678901234567890.123"},
        {"18446744073709551616", "18446744073709551616"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1e-28", "0.0000000000000000000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The VAT rate carries the value under test because it takes both strings and numbers,
        // whereas amounts refuse a bare number. The other keys of the record are filled with fixed
        // values so that nothing else can fail.
        const auto got = Invoice::deserialize(envelope(body_with(
            R"("vat_breakdown":[{"taxable_amount":"0","tax_amount":"0","category":"S","rate":)" + std::string(c.json) +
            "}]")));
        // Unlike the EXPECT below, a failure here leaves the whole test, so later rows are not
        // run.
        ASSERT_TRUE(got.has_value()) << belvarn::json::to_string(got.error());
        ASSERT_TRUE(got->vat_breakdown.at(0).rate.has_value());
        EXPECT_EQ(numeric::to_string(got->vat_breakdown[0].rate->value), c.want);
    }
}

// The body and the records in the array form: positions with a default may be left
// off at the end, the first other one missing is named by its position.
TEST(InvoiceJson, ArrayFormsEndWhereADefaultCannotStandIn) {
    // Ten positions, with the four amounts that may not be null at 0, 3, 6 and 9.
    const std::string totals = R"(["0",null,null,"0",null,null,"0",null,null,"0"])";
    // The body is built by position, so the index of each value matters: 0 is the kind and 1 to 21
    // are optional values given as null.
    std::vector<std::string> body{R"("Invoice")"};
    for (int i = 1; i <= 21; ++i) body.emplace_back("null");
    // Positions 22 and 23 are lists, 24 and 25 the two parties. The lists may be left off at the
    // end, the parties may not.
    body.insert(body.end(), {"[]", "[]", std::string(party), std::string(party)});
    for (int i = 26; i <= 30; ++i) body.emplace_back("null");
    for (int i = 31; i <= 35; ++i) body.emplace_back("[]");
    body.push_back(totals);
    // The record has 38 positions and the last is left out on purpose, since it has a default. The
    // check catches a slip in the loops above before it shows up as a puzzling length error.
    ASSERT_EQ(body.size(), 37U);
    // The text starts as "[" with size 1, so a size above 1 means a value has already been written
    // and a comma is due.
    const auto array_of = [](std::span<const std::string> values) {
        std::string out = "[";
        for (const auto& v : values) out += (out.size() > 1 ? "," : "") + v;
        return out + "]";
    };
    // Fourteen values, counted from 0. The lists at 8, 9 and 13 may be missing at the end, but the
    // item at 10 may not, nor may the null at 12: a position that accepts null must still be
    // written.
    const std::string sub_line = R"("1",null,null,null,"0",null,null,null,[],[],{},null,null,[])";
    // Builds a sub line in array form from the first `values` entries of sub_line and places it
    // under position 0 in the extensions. The count may be at most 14.
    const auto sub_lines = [&](std::size_t values) {
        std::string array = "[";
        std::size_t taken = 0;
        for (std::size_t i = 0, start = 0; taken < values; ++taken) {
            // split the values at the commas between them: [] and {} hold none
            i = sub_line.find(',', start);
            // For the last value find() returns npos. The length is then far too large and
            // substr() cuts it at the end of the string, which is the wanted piece.
            array += (taken ? "," : "") + sub_line.substr(start, i - start);
            // After the last value npos + 1 wraps to 0. That is harmless at 14 values because the
            // loop ends there; a larger count would start over with the first value.
            start = i + 1;
        }
        // The closing brackets end, in order, the sub line, the list of lines, the pair and the
        // list of pairs, and the brace ends the extensions.
        return envelope(body_with(R"("extensions":{"sub_invoice_lines":[[0,[)" + array + "]]]]}"));
    };
    struct Case {
        std::string input;
        std::string_view want;
    };
    // The reported length is the index of the first missing position without a default, not the
    // number of values given. With 23 body values, position 23 is a list and is filled in,
    // position 24 is a party, so the message says 24. With 8 sub line values, 8 and 9 are filled
    // in and the item at 10 is named. The repeated totals is reported as a duplicate although its
    // array is also too short, because the key is checked before its value is read.
    const Case cases[] = {
        {envelope(array_of(body)), "ok"},
        {envelope(array_of(std::span(body).first(36))), "invalid length 36, expected struct Invoice with 38 elements"},
        {envelope(array_of(std::span(body).first(23))), "invalid length 24, expected struct Invoice with 38 elements"},
        {sub_lines(8), "invalid length 10, expected struct SubInvoiceLine with 14 elements"},
        {sub_lines(9), "invalid length 10, expected struct SubInvoiceLine with 14 elements"},
        {sub_lines(12), "invalid length 12, expected struct SubInvoiceLine with 14 elements"},
        {sub_lines(13), "ok"},
        {sub_lines(14), "ok"},
        {envelope(body_with(R"("extensions":[])")), "ok"},
        {envelope(body_with(R"("extensions":[[],[[0,[]]]])")), "ok"},
        {envelope(body_with(R"("extensions":{"advance_payments":[["1.00","2024-01-01"]]})")),
         "invalid length 3, expected struct AdvancePayment with 5 elements"},
        {envelope(body_with(R"("extensions":{"advance_payments":[{"gross":"1.00","tax":null}]})")),
         "invalid type: null, expected a sequence"},
        {envelope(body_with(R"("object_identifier":["x"])")), "invalid length 1, expected struct Identifier with 3 elements"},
        {envelope(body_with(R"("totals":["0","0","0"])")), "duplicate field `totals`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(message_of(c.input), c.want);
    }
}

TEST(InvoiceJson, SubLinePairsAreAPositionAndItsLines) {
    const auto pair = [](std::string_view json) {
        return envelope(body_with(R"("extensions":{"sub_invoice_lines":[)" + std::string(json) + "]}"));
    };
    struct Case {
        std::string input;
        std::string_view want;
    };
    // A position must be an unsigned integer token. 18446744073709551615 is the largest accepted;
    // one more is treated as a floating point number, so it fails by type, while -1 fails by
    // value. Positions are not compared with the invoice's lines: that largest value passes
    // although the body lists no lines.
    const Case cases[] = {
        {pair("[0,[]]"), "ok"},
        {pair("[18446744073709551615,[]]"), "ok"},
        {pair("[-1,[]]"), "invalid value: integer `-1`, expected usize"},
        {pair("[18446744073709551616,[]]"), "invalid type: floating point `18446744073709551616.0`, expected usize"},
        {pair("[1.0,[]]"), "invalid type: floating point `1.0`, expected usize"},
        {pair(R"(["0",[]])"), R"(invalid type: string "0", expected usize)"},
        {pair("[0]"), "invalid length 1, expected a tuple of size 2"},
        {pair("[]"), "invalid length 0, expected a tuple of size 2"},
        {pair("[0,[],1]"), "trailing characters"},
        {pair("{}"), "invalid type: map, expected a tuple of size 2"},
        {pair("[0,null]"), "invalid type: null, expected a sequence"},
        {pair(R"([0,[{"net_amount":"1"}]])"), "missing field `id`"},
        {pair(R"([0,[{"id":"1","net_amount":10.005}]])"), "invalid type: floating point `10.005`, expected a string"},
        {pair(R"([0,[{"id":"1","net_amount":"10.005"}]])"),
         R"(amount "10.005" has more than 2 decimals (EN 16931-1 §6.5.2))"},
        {pair(R"([0,[{"id":"1","net_amount":"1","item":{},"quantity":{"unit_code":"C62"}}]])"), "missing field `value`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(message_of(c.input), c.want);
    }
}

// Sub lines nested `generations` deep below the pair, the innermost with the item given.
std::string nested_sub_lines(int generations, std::string_view innermost_item) {
    // Built from the inside out: this is the deepest line, and each round of the loop wraps it in
    // a parent's children list. One generation means no wrapping, hence the loop starts at 1.
    std::string line = R"({"id":"1","net_amount":"0","item":)" + std::string(innermost_item) + "}";
    for (int g = 1; g < generations; ++g) line = R"({"id":"1","net_amount":"0","item":{},"children":[)" + line + "]}";
    return envelope(body_with(R"("extensions":{"sub_invoice_lines":[[0,[)" + line + "]]]}"));
}

TEST(InvoiceJson, NestingIsBoundedWhereReadAndFreeWhereSkipped) {
    // 200 levels is more than the reader follows in data it keeps, so "ok" for this value shows
    // that the limit does not apply to skipped keys.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    EXPECT_EQ(message_of(envelope(body_with(R"("comment":)" + deep))), "ok");
    // envelope, body, extensions, pairs, pair, sub lines, then two levels a generation:
    // the 60th generation's object is at level 125, its item at 126
    EXPECT_EQ(message_of(nested_sub_lines(60, R"({"standard_identifier":{"content":"x"}})")), "ok");
    // The object of generation g is at level 5 + 2g, so the 60th is at 125 and its item at 126. An
    // identifier directly in the item is at 127 and passes; here the list takes 127 and its object
    // 128, which is refused.
    EXPECT_EQ(message_of(nested_sub_lines(60, R"({"classification_identifiers":[{"content":"x"}]})")),
              "recursion limit exceeded");
    // One generation more puts the line at 127 and its empty item at 128, the same limit reached
    // through nesting alone.
    EXPECT_EQ(message_of(nested_sub_lines(61, "{}")), "recursion limit exceeded");
    // what is skipped may go deeper than what is read
    EXPECT_EQ(message_of(nested_sub_lines(60, R"({"x":)" + deep + "}")), "ok");
}

TEST(InvoiceJson, PositionsCountLinesAndBytes) {
    // The third line has 13 bytes before the inner brace at column 14, and the quoted "Invoce"
    // fills columns 23 to 30. The reported column 30 is thus its closing quote.
    const std::string input = "{\n  \"belvarn\": \"0.10\",\n  \"invoice\": {\"kind\": \"Invoce\"}\n}\n";
    EXPECT_EQ(read(input), "unknown variant `Invoce`, expected `Invoice` or `CreditNote` at line 3 column 30");
    const std::string missing = "{\n  \"belvarn\": \"0.10\",\n  \"invoice\": {\n    \"kind\": \"Invoice\"\n  }\n}";
    EXPECT_EQ(read(missing), "missing field `seller` at line 5 column 3");
    // columns count bytes: é is two
    EXPECT_EQ(read("{\"belvarn\": \"é\"}"), R"(Invoice JSON version "é"; this build reads version "0.10" at line 1 column 16)");
}

// Per record: the first required key missing in declaration order, null where it is
// refused, and what is complete.
TEST(InvoiceJson, RecordsNameTheirFirstMissingKeyAndRefuseNullWhereRequired) {
    // The body stops after the seller, so it is incomplete. Rows using this must fail inside the
    // seller; a valid party would run into the missing rest of the body instead.
    const auto party_as = [](std::string_view json) {
        return envelope(R"({"kind":"Invoice","seller":)" + std::string(json) + "}");
    };
    const auto with = [](std::string_view keys) { return envelope(body_with(keys)); };
    struct Case {
        std::string input;
        std::string_view want;
    };
    // A bad value is reported as soon as it is read, a missing key only when its object closes.
    // That is why an empty gross_total wins over the absent taxable_total, and why the totals
    // without "due" must have the keys before it filled in. The rows expecting "ok" show what the
    // reader leaves unchecked: unknown keys inside records, and a period whose end lies before its
    // start.
    const Case cases[] = {
        {party_as("{}"), "missing field `address`"},
        {party_as(R"({"address":{}})"), "missing field `contact`"},
        {party_as(R"({"address":null,"contact":{}})"), "invalid type: null, expected struct PostalAddress"},
        {party_as(R"({"address":{},"contact":null})"), "invalid type: null, expected struct Contact"},
        {party_as(R"({"address":{},"contact":{},"identifiers":null})"), "invalid type: null, expected a sequence"},
        {party_as(R"({"address":{},"contact":{"name":null,"name":"x"}})"), "duplicate field `name`"},
        {party_as(R"({"address":{},"contact":{},"name":5})"), "invalid type: integer `5`, expected a string"},
        {party_as(R"({"address":{},"contact":{},"identifiers":[{"scheme":"0088"}]})"), "missing field `content`"},
        {party_as(R"({"address":{},"contact":{},"identifiers":[{"content":null}]})"),
         "invalid type: null, expected a string"},
        {party_as(R"({"address":"x","contact":{}})"), R"(invalid type: string "x", expected struct PostalAddress)"},
        {with(R"("tax_representative":{"name":"x"})"), "missing field `address`"},
        {with(R"("payee":{"identifier":{"content":"x","scheme":null,"language":"de"}})"), "ok"},
        {with(R"("delivery":{},"invoicing_period":{"start":"2024-02-01","end":"2024-01-01"})"), "ok"},
        {with(R"("delivery":{"location":[]})"), "invalid length 0, expected struct Identifier with 3 elements"},
        {with(R"("preceding_invoices":[{"issue_date":"2024-01-01"}])"), "missing field `reference`"},
        {with(R"("preceding_invoices":[{"reference":null}])"), "invalid type: null, expected a string"},
        {with(R"("attachments":[{"reference":"a","attachment":{"content":[],"mime_code":"  ","filename":" "}}])"),
         "attachment mime code is required (EN 16931-1 §6.5.11)"},
        {with(R"("attachments":[{"reference":"a","attachment":{"content":[],"mime_code":" a ","filename":"f"}}])"),
         "ok"},
        {with(R"("attachments":[{"reference":"a","attachment":{"mime_code":"a"}}])"), "missing field `content`"},
        {with(R"("lines":[{"id":"1","unit_code":"C62"}])"), "missing field `quantity`"},
        {with(R"("lines":[)" + line_with(R"("item":null)") + "]"), "duplicate field `item`"},
        {with(R"("lines":[{"id":"1","quantity":"1","unit_code":"C62","net_amount":20,"price":{}}])"),
         "invalid type: integer `20`, expected a string"},
        {with(R"("lines":[{"id":"1","quantity":"1","unit_code":"C62","net_amount":"0","price":{"net_price":"0"},)"
              R"("vat":["S","19"],"item":{"name":"n","colour":"red","attributes":[{}]}}])"),
         "ok"},
        {with(R"("lines":[{"id":"1","quantity":"1","unit_code":"C62","net_amount":"0","price":{"net_price":"0"},)"
              R"("vat":{"rate":19},"item":{}}])"),
         "missing field `category`"},
        {with(R"("lines":[{"id":"1","quantity":null}])"),
         "invalid type: null, expected a Decimal type representing a fixed-point number"},
        {with(R"("allowances":[{"amount":"1","vat":{"category":"S"},"reason":"a","reason":"b"}])"),
         "duplicate field `reason`"},
        {with(R"("vat_breakdown":[{"rate":19}])"), "missing field `taxable_amount`"},
        {with(R"("vat_breakdown":[{"taxable_amount":"1","tax_amount":"1","tax_amount":"1"}])"),
         "duplicate field `tax_amount`"},
        {envelope(R"({"kind":"Invoice","seller":{"address":{},"contact":{}},"buyer":{"address":{},"contact":{}},)"
                  R"("totals":{"line_total":"0","taxable_total":"0","gross_total":"0","currency":"EUR"}})"),
         "missing field `due`"},
        {envelope(R"({"kind":"Invoice","seller":{"address":{},"contact":{}},"buyer":{"address":{},"contact":{}},)"
                  R"("totals":{"line_total":"0","gross_total":""}})"),
         "amount must not be empty"},
        {with(R"("payment":{})"), "ok"},
        {with(R"("payment":{"means":{"CreditTransfer":[{"account_identifier":"x"},{}]}})"), "ok"},
        {with(R"("payment":{"means":{"DirectDebit":{"mandate_reference":" m "}}})"), "ok"},
        {with(R"("payment":{"means":{"CreditTransfer":[null]}})"), "invalid type: null, expected struct CreditTransfer"},
        {with(R"("notes":[{"subject_code":1}])"), "invalid type: integer `1`, expected a string"},
        {with(R"("notes":[{"note":["x"]}])"), "invalid type: sequence, expected a string"},
        {with(R"("notes":[{"note":"x","language":"de"},["AAI","y"]])"), "ok"},
        {with(R"("extensions":{"third_party_payments":[{}],"advance_payments":[{"gross":"1"}]})"), "ok"},
        {with(R"("extensions":{"advance_payments":[{"received_on":"2024-01-01"}]})"), "missing field `gross`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // A row that expects a fault but reads without one shows up as "ok" against the expected
        // message.
        EXPECT_EQ(message_of(c.input), c.want);
    }
}

}  // namespace
}  // namespace belvarn::invoice
