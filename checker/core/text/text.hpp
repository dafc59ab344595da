#pragma once
// Text helpers shared by every module: UTF-8 by scalar value, Unicode white space,
// full case mapping and the quoted form used in messages.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn::text {

inline constexpr char32_t replacement_character = U'\uFFFD';

// Where a long output goes in pieces instead of as one text: once a buffer holds `at`
// bytes, `drain` takes them and leaves it empty. Without a drain the buffer just grows.
struct Spill {
    std::function<void(std::string&)> drain{};
    std::size_t at = std::size_t{64} * 1024;

    void operator()(std::string& out) const {
        if (drain && out.size() >= at) drain(out);
    }
};

// One step of UTF-8 decoding. An invalid or truncated sequence yields U+FFFD and
// consumes one byte, so every byte is seen exactly once.
struct Decoded {
    char32_t scalar;
    std::uint8_t length;  // bytes consumed, 1..4
    bool valid;
};
Decoded decode(std::string_view bytes, std::size_t pos);

bool is_valid_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t scalar);

// Visits every scalar value; invalid bytes come through as U+FFFD.
template <class F>
void for_each_scalar(std::string_view bytes, F&& visit) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Decoded d = decode(bytes, pos);
        visit(d.scalar);
        pos += d.length;
    }
}

std::size_t scalar_count(std::string_view bytes);

// The Unicode White_Space property (25 code points), not the C locale's isspace.
bool is_white_space(char32_t c);
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
bool is_blank(std::string_view s);
// The text split at every run of white space: no empty words, none at either end.
std::vector<std::string_view> words(std::string_view s);

// Full Unicode case mapping (ß upper-cases to SS), locale independent.
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
bool ascii_iequals(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

// Whether the quoted form writes the scalar as it is (printable) or escaped.
bool is_printable(char32_t c);

// An immutable text every copy shares: a copy costs a count, not the characters. Report
// entries hold their texts so, as a million repeats of one element must not hold a
// million copies of its path and message. Empty when default-made.
class Shared {
public:
    Shared() = default;
    Shared(std::string_view text);  // NOLINT: any text may be shared, as a string may be
    Shared(const std::string& text) : Shared(std::string_view(text)) {}
    Shared(const char* text) : Shared(std::string_view(text)) {}
    Shared(const Shared& other) noexcept;
    Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Shared& operator=(Shared other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~Shared();

    std::string_view view() const noexcept;
    // read as the string it stood for before it was shared
    operator std::string_view() const noexcept { return view(); }  // NOLINT
    operator std::string() const { return std::string(view()); }   // NOLINT
    bool empty() const noexcept { return view().empty(); }
    std::size_t size() const noexcept { return view().size(); }
    bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const noexcept { return view().ends_with(suffix); }
    bool contains(std::string_view part) const noexcept { return view().find(part) != std::string_view::npos; }
    std::size_t find(std::string_view part, std::size_t from = 0) const noexcept { return view().find(part, from); }
    std::size_t find_last_of(char c, std::size_t from = std::string_view::npos) const noexcept {
        return view().find_last_of(c, from);
    }
    std::string substr(std::size_t from, std::size_t count = std::string::npos) const {
        return std::string(view().substr(from, count));
    }

    friend bool operator==(const Shared& a, std::string_view b) noexcept { return a.view() == b; }
    friend auto operator<=>(const Shared& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::string operator+(const Shared& a, std::string_view b) { return std::string(a.view()).append(b); }
    friend std::string operator+(std::string_view a, const Shared& b) { return std::string(a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& out, const Shared& s) { return out << s.view(); }

private:
    struct Block;
    Block* block_ = nullptr;
};

// The quoted form of messages: "text" with \" \\ \t \r \n \0 and \u{hex} for
// every other control or unprintable character. Invalid UTF-8 shows as U+FFFD.
std::string quoted(std::string_view s);
void append_quoted(std::string& out, std::string_view s);
// The same escapes without the quotes, for document texts shown bare in a line of
// output: quotes and backslashes stay as they are, control characters cannot break the line.
std::string escaped(std::string_view s);
void append_escaped(std::string& out, std::string_view s);

// The list form: [ "a", "b" ].
std::string list_form(std::span<const std::string_view> items);
std::string list_form(std::span<const std::string> items);

// ---- XML text

// XML 1.0 has no place for controls other than tab, line feed and carriage return,
// nor for U+FFFE and U+FFFF: a document holding one is not well formed.
constexpr bool is_xml_char(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

// How append_xml_escaped writes what is not plain text.
struct XmlEscaping {
    bool carriage_return_as_reference = false;  // "&#13;": survives a parser's line-end normalisation
    bool tab_and_line_feed_as_references = false;  // "&#9;", "&#10;": survive attribute-value normalisation
    bool invalid_as_replacement = false;  // bytes that are not UTF-8 become U+FFFD rather than go
};
// Appends text with & < > " ' as the predefined entities and leaves out what XML 1.0
// cannot hold (see is_xml_char) and, unless replaced, bytes that are not UTF-8.
// True when something was left out.
bool append_xml_escaped(std::string& out, std::string_view text, const XmlEscaping& how = {});

// A byte string shown as text: invalid sequences replaced by U+FFFD, unquoted.
std::string display_lossy(std::string_view bytes);

}  // namespace belvarn::text
