/*
 * Turns an Error into one sentence by visiting its variant: the XML and PDF cases pass on the
 * message of their own reader, and only the wrong-root case is worded here.
 */
#include "formats/error.hpp"

#include <type_traits>

namespace belvarn_formats {

std::string to_string(const Error& e) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Error::Xml>) {
                return xml::to_string(c.error);
            } else if constexpr (std::is_same_v<C, Error::NotAnInvoice>) {
                // The text goes in unescaped: "Order" ends the message with "found <Order>".
                return "expected a UBL <Invoice> or <CreditNote>, a CII <CrossIndustryInvoice>, or a PDF; found <" +
                       c.text + ">";
            } else {
                static_assert(std::is_same_v<C, Error::Pdf>);  // a new case needs its message
                return zugferd::to_string(c.error);
            }
        },
        e.value);
}

}  // namespace belvarn_formats
