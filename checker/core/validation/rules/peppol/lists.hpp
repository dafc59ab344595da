#pragma once
// The code lists only Peppol BIS 3 uses. The allowance reason, charge reason and
// credit note type lists it also names are the general ones of core/codes/generated,
// its MIME codes those of core/codes.

#include <algorithm>
#include <array>
#include <string_view>

namespace belvarn::validation::rules::peppol::lists {

// electronic address schemes (BT-34-1, BT-49-1): narrower than the EAS list
inline constexpr std::array<std::string_view, 83> ADDRESS_SCHEME{
    "0002", "0007", "0009", "0060", "0088", "0096", "0097", "0106", "0130", "0135", "0142", "0151",
    "0158", "0183", "0184", "0188", "0190", "0191", "0192", "0195", "0196", "0198", "0199", "0200",
    "0201", "0204", "0208", "0209", "0210", "0211", "0216", "0218", "0221", "0225", "0230", "0235",
    "0240", "0242", "0244", "0245", "0246", "0248", "9910", "9913", "9914", "9915", "9918", "9919",
    "9920", "9922", "9923", "9924", "9925", "9926", "9927", "9928", "9929", "9930", "9931", "9932",
    "9933", "9934", "9935", "9936", "9937", "9938", "9939", "9940", "9941", "9942", "9943", "9944",
    "9945", "9946", "9947", "9948", "9949", "9950", "9951", "9952", "9953", "9957", "9959",
};
static_assert(std::ranges::is_sorted(ADDRESS_SCHEME));

// invoice type codes (BT-3) of a Peppol billing process
inline constexpr std::array<std::string_view, 26> INVOICE_TYPE{
    "102", "218", "219", "326", "331", "380", "382", "383", "384", "386", "388", "393", "395",
    "553", "575", "623", "71",  "780", "80",  "817", "82",  "84",  "870", "875", "876", "877",
};
static_assert(std::ranges::is_sorted(INVOICE_TYPE));

// credit note type codes (BT-3) of a Peppol billing process
inline constexpr std::array<std::string_view, 5> CREDIT_NOTE_TYPE{"381", "396", "532", "81", "83"};
static_assert(std::ranges::is_sorted(CREDIT_NOTE_TYPE));

}  // namespace belvarn::validation::rules::peppol::lists
