#pragma once
// CII spells the model's VAT point date codes (UNTDID 2005: 3, 35, 432) with UNTDID
// 2475 codes (5, 29, 72) of the same three meanings.

#include <optional>
#include <string_view>

namespace belvarn_formats::cii {

// "5" -> "3", "29" -> "35", "72" -> "432"; anything else (compared exactly) -> none
std::optional<std::string_view> vat_point_date_code_from_cii(std::string_view code);
// the same pairs the other way, for the writer
std::optional<std::string_view> vat_point_date_code_to_cii(std::string_view code);

}  // namespace belvarn_formats::cii
