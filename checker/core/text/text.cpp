/*
 * Handles text kept as UTF-8 bytes: decoding, checking, trimming, splitting, case mapping, quoting
 * and XML escaping. decode is the base of it: it reads one scalar at a position and says how many
 * bytes to step over, and a bad byte counts as a step of one, so loops over it always move on.
 * Case mapping goes through UTF-16, because that is what ICU works on. The trimming functions and
 * words return views into the caller's text, which has to outlive them. Shared keeps its own copy
 * of a text and counts the objects that use it.
 */
#include "core/text/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace belvarn::text {

// Needs pos to be less than bytes.size(), since the lead byte is read unchecked. For C3 A9 the
// lead gives 3, the next byte adds 0x29, and (3 << 6) | 0x29 is U+00E9 with length 2.
Decoded decode(std::string_view bytes, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    std::uint8_t length = 0;
    char32_t value = 0;
    // The smallest scalar that needs this many bytes. E0 80 80 decodes to 0, which is below 0x800,
    // so it is refused as overlong.
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1Fu;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0Fu;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07u;
        minimum = 0x10000;
    } else {
        // Stray continuation bytes land here, as do C0 and C1, which could only start overlong
        // forms, and F5 upwards, which would pass U+10FFFF.
        return {replacement_character, 1, false};
    }
    // A sequence cut off by the end costs one byte at a time, so a final E2 82 yields two invalid
    // results.
    if (bytes.size() - pos < length) return {replacement_character, 1, false};
    for (std::uint8_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        // Only the lead byte is given up; the byte that broke the sequence is decoded next on its
        // own. C3 41 gives one invalid byte and then the letter A.
        if ((b & 0xC0u) != 0x80u) return {replacement_character, 1, false};
        value = (value << 6) | (b & 0x3Fu);
    }
    // overlong forms, surrogates and values past U+10FFFF are not UTF-8
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {replacement_character, 1, false};
    return {value, length, true};
}

bool is_valid_utf8(std::string_view bytes) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::size_t pos = 0; pos < bytes.size();) {
        // most of a document is ASCII: 32, then eight bytes at a time until a byte has its high bit
        while (bytes.size() - pos >= 32) {
            std::uint64_t words[4];
            // memcpy reads the bytes at any alignment.
            std::memcpy(words, bytes.data() + pos, sizeof words);
            // pos has not moved past this block, so the steps below go through it again in smaller
            // pieces.
            if (((words[0] | words[1] | words[2] | words[3]) & high_bits) != 0) break;
            pos += 32;
        }
        // The loop above may have used up the text exactly, and decode must not be called at the
        // end.
        if (pos == bytes.size()) break;
        if (bytes.size() - pos >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + pos, 8);
            if ((word & high_bits) == 0) {
                pos += 8;
                continue;
            }
        }
        const Decoded d = decode(bytes, pos);
        if (!d.valid) return false;
        pos += d.length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF are swapped for U+FFFD, so what is appended is valid
    // UTF-8 for any input. U+20AC takes the three-byte branch and gives E2 82 AC.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement_character;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::size_t scalar_count(std::string_view bytes) {
    std::size_t n = 0;
    // Counts scalars, not what a reader sees as characters: e followed by U+0301 counts as two.
    for_each_scalar(bytes, [&](char32_t) { ++n; });
    return n;
}

bool is_white_space(char32_t c) {
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // U+200B and U+FEFF are not in this table, so trimming keeps them and words does not split at
    // them.
    static constexpr std::array<char32_t, 25> white_space{
        0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
        0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
        0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    static_assert(std::ranges::is_sorted(white_space));  // binary_search relies on it
    return std::ranges::binary_search(white_space, c);
}

namespace {

constexpr bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the white space scalar `s` ends with, 0 when it ends otherwise. Every
// white space scalar past ASCII is two or three bytes long, and its lead byte is never
// a continuation byte, so reading from the end agrees with decoding from the start.
std::size_t white_space_suffix(std::string_view s) {
    if (s.empty()) return 0;
    if (is_ascii_white_space(s.back())) return 1;
    if (static_cast<unsigned char>(s.back()) < 0x80) return 0;
    for (const std::size_t length : {std::size_t{2}, std::size_t{3}}) {
        if (s.size() < length) break;
        const std::size_t at = s.size() - length;
        const Decoded d = decode(s, at);
        // The length must match as well, because decoding may start at an unrelated shorter
        // scalar. For U+2003, E2 80 83, the try at two bytes starts on a continuation byte and
        // fails, and the try at three succeeds. A final four-byte scalar matches neither and gives
        // 0.
        if (d.valid && d.length == length) return is_white_space(d.scalar) ? length : 0;
    }
    return 0;
}

}  // namespace

std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (is_ascii_white_space(s[pos])) {
            ++pos;
            continue;
        }
        if (static_cast<unsigned char>(s[pos]) < 0x80) break;
        const Decoded d = decode(s, pos);
        // An invalid byte ends the trimming and stays in the text.
        if (!d.valid || !is_white_space(d.scalar)) break;
        pos += d.length;
    }
    return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
    while (const std::size_t n = white_space_suffix(s)) s.remove_suffix(n);
    return s;
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

// An empty text counts as blank.
bool is_blank(std::string_view s) { return trim_start(s).empty(); }

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;  // of the current word
    for (std::size_t pos = 0; pos < s.size();) {
        const Decoded d = decode(s, pos);
        if (d.valid && is_white_space(d.scalar)) {
            // A run of white space adds no empty words, since start then equals pos. In " a  b"
            // the words are "a" and "b". Invalid bytes belong to the word around them.
            if (pos > start) out.push_back(s.substr(start, pos - start));
            start = pos + d.length;
        }
        pos += d.length;
    }
    // The last word has no white space after it to trigger the push above.
    if (s.size() > start) out.push_back(s.substr(start));
    return out;
}

namespace {

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for_each_scalar(s, [&](char32_t c) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Past U+FFFF a scalar becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits give D83D and whose lower ten bits give DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    });
    return out;
}

std::string from_utf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Only a high surrogate followed directly by a low one is joined. A lone one goes on to
        // append_utf8, which writes U+FFFD for it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        append_utf8(out, c);
    }
    return out;
}

using CaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string map_case(std::string_view s, CaseMap map) {
    const std::u16string in = to_utf16(s);
    // full case mapping can grow a text; ask ICU for the size when the guess is short
    std::vector<UChar> out(in.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name picks ICU's root locale, so the result does not follow the language
    // settings of the machine.
    int32_t n = map(out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(in.size()), "",
                    &status);
    // On overflow n is the full length needed. The status has to be reset before the second call,
    // because ICU functions return at once when they are handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(n));
        status = U_ZERO_ERROR;
        n = map(out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(in.size()), "",
                &status);
    }
    // When ICU fails the text comes back unchanged, so a caller gets no sign of the failure.
    if (U_FAILURE(status)) return std::string(s);
    return from_utf16(std::u16string_view(out.data(), static_cast<std::size_t>(n)));
}

// Bytes of 0x80 and above pass through both of these unchanged, so multi-byte characters stay
// whole; é and É do not match in ascii_iequals.
constexpr char ascii_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

std::string to_upper(std::string_view s) { return map_case(s, u_strToUpper); }
std::string to_lower(std::string_view s) { return map_case(s, u_strToLower); }

bool ascii_iequals(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower_char(x) == ascii_lower_char(y); });
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower_char(c);
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper_char(c);
    return out;
}

bool is_printable(char32_t c) {
    // Has to come before the switch, which refuses space separators. Other spaces, such as U+00A0,
    // are therefore not printable and get escaped.
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
        return false;
    default:
        return true;
    }
}

namespace {
// The quoted form's escapes; `quote` also escapes double quotes and backslashes.
void append_escapes(std::string& out, std::string_view s, bool quote) {
    static constexpr char hex[] = "0123456789abcdef";
    for_each_scalar(s, [&](char32_t c) {
        switch (c) {
        case U'"':
        case U'\\':
            // With quote false a backslash goes out single, so a tab and a backslash followed by t
            // read the same in that form.
            if (quote) out.push_back('\\');
            out.push_back(static_cast<char>(c));
            return;
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        case U'\0': out += "\\0"; return;
        default: break;
        }
        if (is_printable(c)) {
            append_utf8(out, c);
            return;
        }
        out += "\\u{";
        char digits[8];
        int n = 0;
        do {
            digits[n++] = hex[c & 0xF];
            c >>= 4;
        } while (c != 0);
        while (n > 0) out.push_back(digits[--n]);
        out.push_back('}');
    });
}
}  // namespace

void append_quoted(std::string& out, std::string_view s) {
    out.push_back('"');
    append_escapes(out, s, true);
    out.push_back('"');
}

void append_escaped(std::string& out, std::string_view s) { append_escapes(out, s, false); }

std::string escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    append_escapes(out, s, false);
    return out;
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    append_quoted(out, s);
    return out;
}

namespace {
template <class Items>
std::string list_form_of(const Items& items) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        // Quoting each item keeps a comma or a quote inside it apart from the list's own. An empty
        // list gives [].
        append_quoted(out, item);
    }
    out += "]";
    return out;
}
}  // namespace

std::string list_form(std::span<const std::string_view> items) { return list_form_of(items); }
std::string list_form(std::span<const std::string> items) { return list_form_of(items); }

// The count and the characters in one allocation. Not shared between threads.
struct Shared::Block {
    // How many Shared objects point at this block. It is a plain integer, so copying or destroying
    // them from several threads at once would race.
    std::size_t count;
    std::size_t size;
    char* characters() { return reinterpret_cast<char*>(this + 1); }
};

Shared::Shared(std::string_view text) {
    // An empty text allocates nothing; the other members treat a null block as empty.
    if (text.empty()) return;
    // No closing NUL is stored, so the characters are only meaningful together with size.
    void* memory = ::operator new(sizeof(Block) + text.size());
    block_ = ::new (memory) Block{.count = 1, .size = text.size()};
    std::memcpy(block_->characters(), text.data(), text.size());
}

Shared::Shared(const Shared& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) ++block_->count;
}

Shared::~Shared() {
    // Only the last owner goes on to free the block. The memory came from a raw operator new, so
    // the block is destroyed by hand and then released with the matching operator delete.
    if (block_ == nullptr || --block_->count > 0) return;
    block_->~Block();
    ::operator delete(block_);
}

std::string_view Shared::view() const noexcept {
    if (block_ == nullptr) return {};
    // The view is good only as long as some Shared still holds the block.
    return {block_->characters(), block_->size};
}

std::string display_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The result can be longer than the input, since U+FFFD takes three bytes.
    for_each_scalar(bytes, [&](char32_t c) { append_utf8(out, c); });
    return out;
}

// Returns true when something was dropped. Writing U+FFFD for an invalid byte does not count as
// dropping it.
bool append_xml_escaped(std::string& out, std::string_view text, const XmlEscaping& how) {
    bool left_out = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decode(text, pos);
        const std::string_view bytes = text.substr(pos, d.length);
        pos += d.length;
        if (!d.valid) {
            if (how.invalid_as_replacement) append_utf8(out, d.scalar);
            else left_out = true;
            continue;
        }
        switch (d.scalar) {
        // continue moves on to the next scalar; a break would reach the check after the switch and
        // write the raw character as well.
        case '"': out += "&quot;"; continue;
        case '&': out += "&amp;"; continue;
        case '\'': out += "&apos;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        // An XML parser turns a raw carriage return into a line feed, and raw tabs and line feeds
        // in an attribute value into spaces; the references keep them.
        case '\r': out += how.carriage_return_as_reference ? "&#13;" : "\r"; continue;
        case '\t': out += how.tab_and_line_feed_as_references ? "&#9;" : "\t"; continue;
        case '\n': out += how.tab_and_line_feed_as_references ? "&#10;" : "\n"; continue;
        default: break;
        }
        // Copies the original bytes, already known to be valid, instead of encoding the scalar
        // again.
        if (is_xml_char(d.scalar)) out += bytes;
        else left_out = true;
    }
    return left_out;
}

}  // namespace belvarn::text
