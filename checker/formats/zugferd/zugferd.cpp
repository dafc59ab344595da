#include "formats/zugferd/zugferd.hpp"

namespace belvarn_formats::zugferd {

std::string to_string(const Error& e) {
    return std::visit([](const Error::Unreadable& c) { return "not a readable PDF: " + c.message; }, e.value);
}

}  // namespace belvarn_formats::zugferd
