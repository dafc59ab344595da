#pragma once
// For the tests of the invoice JSON form: the smallest body that reads, and ways to add to it.

#include <string>
#include <string_view>

namespace belvarn::invoice::json::testing {

inline constexpr std::string_view party = R"({"address":{},"contact":{}})";
inline const std::string minimal_body =
    std::string(R"({"kind":"Invoice","seller":)") + std::string(party) + R"(,"buyer":)" + std::string(party) +
    R"(,"totals":{"line_total":"0","taxable_total":"0","gross_total":"0","due":"0"}})";

inline std::string envelope(std::string_view body) {
    return R"({"belvarn":"0.10","invoice":)" + std::string(body) + "}";
}

// the smallest body with more keys after its own
inline std::string body_with(std::string_view keys) {
    std::string body = minimal_body;
    body.pop_back();
    return body + "," + std::string(keys) + "}";
}

// a line with only its required keys, and more
inline std::string line_with(std::string_view keys, std::string_view item = "{}") {
    std::string line = R"({"id":"1","quantity":"1","unit_code":"C62","net_amount":"0",)"
                       R"("price":{"net_price":"0"},"vat":{"category":"S"},"item":)" +
                       std::string(item);
    if (!keys.empty()) line += "," + std::string(keys);
    return line + "}";
}

}  // namespace belvarn::invoice::json::testing
