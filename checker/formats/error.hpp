#pragma once
// Why a document could not be read at all. Each case carries what its message needs.

#include "formats/zugferd/zugferd.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace belvarn_formats {

struct Error {
    // the byte-level fault ("invalid UTF-8", ...) or the declared encoding name as written
    struct Encoding {
        std::string text;
    };
    struct NotWellFormed {
        std::string message;  // the XML reader's, without a trailing position
        std::uint32_t line = 1;
        std::uint32_t column = 1;
    };
    struct TooDeep {
        std::size_t depth = 0;  // the deepest level anywhere in the document
        std::size_t limit = 0;
    };
    // the root's local name, or "{name} in namespace {quoted namespace}"
    struct NotAnInvoice {
        std::string text;
    };
    // the hybrid PDF could not be read; its message is the extraction's own
    struct Pdf {
        zugferd::Error error;
    };

    std::variant<Encoding, NotWellFormed, TooDeep, NotAnInvoice, Pdf> value;
};

std::string to_string(const Error& e);

}  // namespace belvarn_formats
