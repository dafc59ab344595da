#pragma once
// Why a document could not be read at all. Each case carries what its message needs.

#include "formats/xml/error.hpp"
#include "formats/zugferd/zugferd.hpp"

#include <string>
#include <variant>

namespace belvarn_formats {

struct Error {
    // the XML could not be decoded or parsed; its message is the XML reader's own
    struct Xml {
        xml::Error error;
    };
    // the root's local name, or "{name} in namespace {quoted namespace}"
    struct NotAnInvoice {
        std::string text;
    };
    // the hybrid PDF could not be read; its message is the extraction's own
    struct Pdf {
        zugferd::Error error;
    };

    std::variant<Xml, NotAnInvoice, Pdf> value;
};

std::string to_string(const Error& e);

}  // namespace belvarn_formats
