#include "core/invoice/invoice.hpp"
#include "core/numeric/decimal.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace belvarn::invoice {
namespace {

// The smallest body that reads, and ways to add to it.
constexpr std::string_view party = R"({"address":{},"contact":{}})";
const std::string minimal_body = std::string(R"({"kind":"Invoice","seller":)") + std::string(party) + R"(,"buyer":)" +
                                 std::string(party) +
                                 R"(,"totals":{"line_total":"0","taxable_total":"0","gross_total":"0","due":"0"}})";

std::string envelope(std::string_view body) { return R"({"belvarn":"0.10","invoice":)" + std::string(body) + "}"; }

// the smallest body with more keys after its own
std::string body_with(std::string_view keys) {
    std::string body = minimal_body;
    body.pop_back();
    return body + "," + std::string(keys) + "}";
}

// a line with only its required keys, and more
std::string line_with(std::string_view keys, std::string_view item = "{}") {
    std::string line = R"({"id":"1","quantity":"1","unit_code":"C62","net_amount":"0",)"
                       R"("price":{"net_price":"0"},"vat":{"category":"S"},"item":)" +
                       std::string(item);
    if (!keys.empty()) line += "," + std::string(keys);
    return line + "}";
}

std::string read(std::string_view input) {
    const auto got = Invoice::deserialize(input);
    return got ? "ok" : json::to_string(got.error());
}

TEST(InvoiceJson, ReadsOrNamesTheFaultAndWhere) {
    struct Case {
        std::string input;
        std::string_view want;  // "ok" or the error text
    };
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read(c.input), c.want);
    }
}

}  // namespace
}  // namespace belvarn::invoice
