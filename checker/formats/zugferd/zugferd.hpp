#pragma once
// The bounds and the error of reading a hybrid PDF (ZUGFeRD / Factur-X): what a PDF
// may make us inflate or walk, and why nothing could be extracted from one.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace belvarn_formats::zugferd {

// What a PDF may make us inflate or walk, passed in by whoever reads one.
struct Limits {
    std::uint64_t max_stream_bytes = 67108864;   // one stream
    std::uint64_t max_total_bytes = 134217728;   // one extraction, all streams together
    std::uint64_t max_objects = 10000;           // one walk of the embedded-files tree
};

// Which bound was hit, with its value.
struct Limit {
    enum class Kind : std::uint8_t { PerStream, PerCall, Objects, Depth };
    Kind kind = Kind::PerStream;
    std::uint64_t value = 0;
    friend bool operator==(const Limit&, const Limit&) = default;
};
std::string to_string(const Limit& l);

// A defect of the /EmbeddedFiles name tree.
struct TreeDefect {
    struct Cycle {
        friend bool operator==(Cycle, Cycle) = default;
    };
    struct Exceeds {
        Limit limit;
        friend bool operator==(const Exceeds&, const Exceeds&) = default;
    };
    struct Malformed {
        friend bool operator==(Malformed, Malformed) = default;
    };
    std::variant<Cycle, Exceeds, Malformed> value;
    friend bool operator==(const TreeDefect&, const TreeDefect&) = default;
};
std::string to_string(const TreeDefect& d);

// The stream an error concerns.
struct PdfStream {
    struct EmbeddedFile {
        std::string name;
        friend bool operator==(const EmbeddedFile&, const EmbeddedFile&) = default;
    };
    struct Metadata {
        friend bool operator==(Metadata, Metadata) = default;
    };
    // an object or cross-reference stream
    struct Structure {
        friend bool operator==(Structure, Structure) = default;
    };
    std::variant<EmbeddedFile, Metadata, Structure> value;
    friend bool operator==(const PdfStream&, const PdfStream&) = default;
};
std::string to_string(const PdfStream& s);

struct Error {
    struct Unreadable {
        std::string message;
    };
    struct NoInvoice {
        std::vector<std::string> found;       // every file specification's name, in byte order
        std::vector<std::string> looked_for;  // the candidate names
    };
    // the payload decoder's text: "invalid UTF-8", or the declared encoding's name
    struct Encoding {
        std::string text;
    };
    struct Inflates {
        PdfStream stream;
        Limit limit;
    };
    struct Undecodable {
        PdfStream stream;
        std::string message;
    };
    struct NameTree {
        TreeDefect defect;
    };
    std::variant<Unreadable, NoInvoice, Encoding, Inflates, Undecodable, NameTree> value;
};

// One sentence: why nothing could be extracted.
std::string to_string(const Error& e);

}  // namespace belvarn_formats::zugferd
