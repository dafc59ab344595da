#pragma once
// Why the XML reader could not give a tree. Each case carries what its message needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace belvarn_formats::xml {

struct Error {
    // the byte-level fault ("invalid UTF-8", ...) or the declared encoding name as written
    struct Encoding {
        std::string text;
    };
    struct NotWellFormed {
        std::string message;  // expat's, without a trailing position
        std::uint32_t line = 1;
        std::uint32_t column = 1;
    };
    struct TooDeep {
        std::size_t depth = 0;  // the deepest level anywhere in the document
        std::size_t limit = 0;
    };

    std::variant<Encoding, NotWellFormed, TooDeep> value;
};

std::string to_string(const Error& e);

}  // namespace belvarn_formats::xml
