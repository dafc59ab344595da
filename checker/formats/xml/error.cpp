/*
 * Words an Error for the reader: std::visit passes the held case to one generic lambda, and if
 * constexpr picks the branch for its type at compile time.
 */
#include "formats/xml/error.hpp"

#include <type_traits>

namespace belvarn_formats::xml {

std::string to_string(const Error& e) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            // decay_t strips const and the reference from the deduced type; with them no is_same_v
            // would match.
            if constexpr (std::is_same_v<C, Error::Encoding>) {
                // A declared "UTF-16LE" reads: the document is encoded as UTF-16LE.
                return "the document is encoded as " + c.text +
                       "; EN 16931 XML must be UTF-8, or UTF-16 with a byte-order mark";
            } else if constexpr (std::is_same_v<C, Error::NotWellFormed>) {
                return "not well-formed XML at line " + std::to_string(c.line) + ", column " +
                       std::to_string(c.column) + ": " + c.message;
            } else {
                static_assert(std::is_same_v<C, Error::TooDeep>);  // a new case needs its message
                return "nested " + std::to_string(c.depth) + " elements deep, and the limit is " +
                       std::to_string(c.limit) +
                       ". A document this deep is not an invoice; it is a denial of service, and the XML "
                       "parser would abort the process rather than fail.";
            }
        },
        e.value);
}

}  // namespace belvarn_formats::xml
