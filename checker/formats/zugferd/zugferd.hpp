#pragma once
// The bounds and the error of reading a hybrid PDF (ZUGFeRD / Factur-X). The
// container itself is not read yet: the front door refuses every PDF with
// Error::Unreadable until the extraction lands.

#include <cstdint>
#include <string>
#include <variant>

namespace belvarn_formats::zugferd {

// What a PDF may make us inflate or walk, passed in by whoever reads one.
struct Limits {
    std::uint64_t max_stream_bytes = 67108864;   // one stream
    std::uint64_t max_total_bytes = 134217728;   // one extraction, all streams together
    std::uint64_t max_objects = 10000;           // one walk of the embedded-files tree
};

struct Error {
    struct Unreadable {
        std::string message;
    };
    std::variant<Unreadable> value;
};

// "not a readable PDF: {}"
std::string to_string(const Error& e);

}  // namespace belvarn_formats::zugferd
