#pragma once

#include "core/error/error.hpp"
#include "core/fmt/fmt.hpp"
#include "core/numeric/decimal.hpp"

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn::amount {

// An amount with exactly two decimals as hundredths in 64 bits: exact sums, known range.
struct InvoiceAmount {
    std::int64_t minor_units = 0;

    static std::expected<InvoiceAmount, error::ParseAmountError> parse(std::string_view text);
    static std::expected<InvoiceAmount, error::ParseAmountError> try_from(std::string text);
    static std::optional<InvoiceAmount> checked_add(InvoiceAmount a, InvoiceAmount b);

    friend constexpr auto operator<=>(InvoiceAmount, InvoiceAmount) = default;
};
std::string to_string(InvoiceAmount a, const fmt::Spec& spec = {});

// item prices: any scale
struct UnitPriceAmount {
    numeric::Decimal value;

    // by value: 19 == 19.00
    friend bool operator==(const UnitPriceAmount&, const UnitPriceAmount&) = default;
};
// normalised plain digits through fmt::number: 19.00 prints as 19
std::string to_string(const UnitPriceAmount& p, const fmt::Spec& spec = {});

}  // namespace belvarn::amount
