#pragma once
// The tokens and objects of ISO 32000-1, 7.3, read from a window of the file. Shared
// by the loader and parse_object; not part of the library's face.

#include "formats/pdf/pdf.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace belvarn_formats::pdf {

// One table for the three classes of bytes (ISO 32000-1, 7.2.2): the lexer asks per byte.
inline constexpr auto byte_class = [] {
    std::array<std::uint8_t, 256> t{};  // 0 regular
    for (const unsigned char c : {' ', '\n', '\r', '\t', '\f', '\0'}) t[c] = 1;
    for (const unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) t[c] = 2;
    return t;
}();
constexpr bool is_white(char c) { return byte_class[static_cast<unsigned char>(c)] == 1; }
constexpr bool is_delimiter(char c) { return byte_class[static_cast<unsigned char>(c)] == 2; }
constexpr bool is_regular(char c) { return byte_class[static_cast<unsigned char>(c)] == 0; }

struct Lexer {
    std::string_view s;  // the whole input: offsets are file offsets
    std::size_t pos = 0;
    std::size_t end = 0;  // the window: nothing at or past it is read as syntax

    void skip_white();  // and comments
    // An unsigned decimal integer token, saturating; the position moves past it only on success.
    std::optional<std::uint64_t> unsigned_integer();
    // The keyword at the position (a run of regular characters), moved past when it matches.
    bool keyword(std::string_view word);
};

struct Failure {
    std::string what;
    std::size_t offset = 0;
    bool too_deep = false;  // fails the whole load, not just this object
};

// Reused across objects so that the stack of open containers is allocated once.
struct Parser {
    struct Frame {
        bool dict = false;
        bool has_key = false;
        std::size_t start = 0;  // of its items in `items` or `entries`
    };
    std::vector<Frame> frames;
    // the items of every open container, innermost last: a closed container takes its
    // own in one exactly sized allocation
    std::vector<Object> items;
    std::vector<Entry> entries;
};

std::expected<Object, Failure> parse_value(Parser& p, Lexer& lx);

// What parsing an indirect object needs from the loader.
struct StreamHelp {
    std::function<std::optional<std::int64_t>(Id)> length;  // an indirect /Length
    std::function<std::size_t(std::size_t)> endstream_at_or_after;  // position of the next "endstream", or npos
    std::function<std::size_t(std::size_t)> window_after;            // the window end after stream data
};

struct Parsed {
    Id id;
    Object object;
    std::size_t end = 0;  // just past the object ("endobj" when present)
};
// "N G obj value [stream ... endstream] [endobj]" at the lexer's position.
std::expected<Parsed, Failure> parse_indirect(Parser& p, Lexer& lx, const StreamHelp& help);

}  // namespace belvarn_formats::pdf
