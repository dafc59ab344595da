/*
 * Turns PDF syntax into object values. A Lexer holds the text, a read position and an end, and the
 * helpers advance that position past what they accept. parse_value reads one object of any nesting
 * in a single loop, keeping open containers on the stacks of a Parser passed in by the caller.
 * parse_indirect wraps it with the "N G obj" header and stream data, and parse_object runs it over
 * a text of its own. Syntax errors travel back as a Failure holding a message and an offset into
 * the text.
 */
#include "formats/pdf/syntax.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_map>
#include <limits>
#include <utility>

namespace belvarn_formats::pdf {

namespace {

// Returns -1 for a byte that is no hex digit, so callers test the sign before they use the value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits as a number, saturating; 19 digits cannot overflow, so only longer
// runs pay for the check.
std::uint64_t digits_value(std::string_view digits) {
    std::uint64_t v = 0;
    std::size_t k = 0;
    for (; k < digits.size() && k < 19; ++k) v = v * 10 + static_cast<std::uint64_t>(digits[k] - '0');
    for (; k < digits.size(); ++k) {
        const auto d = static_cast<std::uint64_t>(digits[k] - '0');
        // The bound is rearranged so that the test itself cannot overflow. With v =
        // 1844674407370955161, a next digit of 5 gives exactly the 64-bit maximum, while 6 lowers
        // the bound to 1844674407370955160 and saturates. Once saturated, v stays above the bound
        // for all further digits.
        v = v > (std::numeric_limits<std::uint64_t>::max() - d) / 10 ? std::numeric_limits<std::uint64_t>::max() : v * 10 + d;
    }
    return v;
}

std::unexpected<Failure> fail(std::string what, std::size_t offset) {
    return std::unexpected(Failure{std::move(what), offset, false});
}

// Expects pos on the slash and leaves it after the last regular character. The first pass finds
// the end of the name and notes whether it has a "#", so names without one are copied in one go.
// An empty name is accepted.
std::string name_at(Lexer& lx) {
    ++lx.pos;  // the slash
    std::size_t e = lx.pos;
    bool escaped = false;
    while (e < lx.end && is_regular(lx.s[e])) escaped |= lx.s[e++] == '#';
    if (!escaped) {  // the common case: the bytes as they stand
        std::string out(lx.s.substr(lx.pos, e - lx.pos));
        lx.pos = e;
        return out;
    }
    std::string out;
    while (lx.pos < e) {
        const char c = lx.s[lx.pos];
        // Both hex digits must lie before e, inside the name. "/A#42" gives "AB", while "/A#4"
        // keeps all three characters after the slash.
        if (c == '#' && lx.pos + 2 < e && hex_value(lx.s[lx.pos + 1]) >= 0 &&
            hex_value(lx.s[lx.pos + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(lx.s[lx.pos + 1]) * 16 + hex_value(lx.s[lx.pos + 2])));
            lx.pos += 3;
        } else {
            out.push_back(c);  // a "#" without two hex digits stands for itself
            ++lx.pos;
        }
    }
    return out;
}

// Expects pos on the opening parenthesis and returns with pos after the matching one. Balanced
// inner parentheses belong to the string, so depth starts at 1 and only the closing one that
// brings it to 0 ends the string. "(a(b)c)" gives "a(b)c".
std::expected<String, Failure> literal_at(Lexer& lx) {
    const std::size_t start = lx.pos++;
    String out;
    int depth = 1;
    while (lx.pos < lx.end) {
        // copy the plain run at once
        std::size_t run = lx.pos;
        while (run < lx.end) {
            const char c = lx.s[run];
            // CR stops the run because it must be rewritten as LF; a bare LF is already in its
            // final form and is copied with the run.
            if (c == '\\' || c == '(' || c == ')' || c == '\r') break;
            ++run;
        }
        out.bytes.append(lx.s.data() + lx.pos, run - lx.pos);
        lx.pos = run;
        if (lx.pos >= lx.end) break;
        const char c = lx.s[lx.pos++];
        if (c == '(') {
            ++depth;
            out.bytes.push_back(c);
        } else if (c == ')') {
            if (--depth == 0) return out;
            out.bytes.push_back(c);
        } else if (c == '\r') {  // an end of line in a string reads as LF
            out.bytes.push_back('\n');
            if (lx.pos < lx.end && lx.s[lx.pos] == '\n') ++lx.pos;
        } else {  // a backslash
            if (lx.pos >= lx.end) break;
            const char e = lx.s[lx.pos++];
            switch (e) {
            case 'n': out.bytes.push_back('\n'); break;
            case 'r': out.bytes.push_back('\r'); break;
            case 't': out.bytes.push_back('\t'); break;
            case 'b': out.bytes.push_back('\b'); break;
            case 'f': out.bytes.push_back('\f'); break;
            case '\r':  // a line continues
                // Backslash, CR and LF together add nothing to the string. Without this step the
                // LF would be read next as a character of its own.
                if (lx.pos < lx.end && lx.s[lx.pos] == '\n') ++lx.pos;
                break;
            case '\n': break;
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    // Takes at most two more octal digits after the first, so "\0053" is byte 5
                    // followed by the character "3", and "\53" is byte 43, a plus sign.
                    for (int k = 0; k < 2 && lx.pos < lx.end && lx.s[lx.pos] >= '0' && lx.s[lx.pos] <= '7'; ++k)
                        v = v * 8 + (lx.s[lx.pos++] - '0');
                    out.bytes.push_back(static_cast<char>(v & 0xFF));  // \777 keeps its low byte
                } else {
                    out.bytes.push_back(e);  // an unknown escape is the character itself
                }
            }
        }
    }
    return fail("a literal string is not closed", start);
}

std::expected<String, Failure> hex_at(Lexer& lx) {
    const std::size_t start = lx.pos++;
    String out{{}, true};
    // Holds the first digit of a pair until the second arrives; -1 means no digit is waiting.
    // White space between the two does not disturb it, so "<4A 5>" gives the bytes 4A and 50.
    int high = -1;
    while (lx.pos < lx.end) {
        const char c = lx.s[lx.pos++];
        if (c == '>') {
            if (high >= 0) out.bytes.push_back(static_cast<char>(high * 16));  // an odd digit count ends in 0
            return out;
        }
        if (is_white(c)) continue;
        const int v = hex_value(c);
        // The position has already moved past the bad character, hence the minus one in the
        // offset.
        if (v < 0) return fail("a hexadecimal string holds " + std::string(1, c), lx.pos - 1);
        if (high < 0) {
            high = v;
        } else {
            out.bytes.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return fail("a hexadecimal string is not closed", start);
}

// A number token: an integer, or a real when it has a point.
std::expected<Object, Failure> number_at(Lexer& lx) {
    const std::size_t start = lx.pos;
    std::size_t p = lx.pos;
    bool negative = false;
    // The sign is consumed here and applied at the end, because from_chars takes no leading plus
    // and digits_value expects digits only.
    if (lx.s[p] == '+' || lx.s[p] == '-') negative = lx.s[p++] == '-';
    const std::size_t digits_start = p;
    bool point = false;
    std::size_t digits = 0;
    // Only the first point is taken, so "5." and ".5" are reals. A second point ends the loop and
    // is then rejected by the check on the following character.
    while (p < lx.end && (is_digit(lx.s[p]) || (lx.s[p] == '.' && !point))) {
        if (lx.s[p] == '.') point = true;
        else ++digits;
        ++p;
    }
    // A number needs at least one digit and must end at white space, a delimiter or the end of the
    // window. "+.", "--5" and "12ab" all fail here, before pos has moved.
    if (digits == 0 || (p < lx.end && is_regular(lx.s[p])))
        return fail("unexpected " + std::string(lx.s.substr(start, std::min<std::size_t>(p + 1 - start, 20))), start);
    lx.pos = p;
    if (point) {
        double v = 0;
        const auto r = std::from_chars(lx.s.data() + digits_start, lx.s.data() + p, v, std::chars_format::fixed);
        if (r.ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::max();
        else if (r.ec != std::errc()) return fail("unreadable number", start);
        // The value is clamped while still a double, since converting one beyond the range of
        // float is undefined.
        const double f = std::min(v, static_cast<double>(std::numeric_limits<float>::max()));
        return Object{static_cast<float>(negative ? -f : f)};
    }
    const std::uint64_t v = digits_value(lx.s.substr(digits_start, p - digits_start));
    // out of range saturates, as readers commonly do
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A magnitude of 9223372036854775808 is already above max, yet its negative is exactly the
    // int64 minimum, so this branch gives the right value there too and never negates something
    // that does not fit.
    if (negative) return Object{v > max ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v)};
    return Object{static_cast<std::int64_t>(std::min(v, max))};
}

// After an integer: " G R" makes it a reference.
std::optional<Reference> reference_after(Lexer& lx, std::int64_t number) {
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    const std::size_t saved = lx.pos;
    if (lx.pos < lx.end && is_white(lx.s[lx.pos])) {
        lx.skip_white();
        if (const auto g = lx.unsigned_integer(); g && *g <= 65535) {
            lx.skip_white();
            if (lx.keyword("R"))
                return Reference{{static_cast<std::uint32_t>(number), static_cast<std::uint16_t>(*g)}};
        }
    }
    lx.pos = saved;
    return std::nullopt;
}

}  // namespace

// Comments count as white space. A "%" skips up to the line end, which the next round of the loop
// then handles as an ordinary character.
void Lexer::skip_white() {
    while (pos < end) {
        const char c = s[pos];
        if (is_white(c)) {
            ++pos;
        } else if (c == '%') {
            while (pos < end && s[pos] != '\n' && s[pos] != '\r') ++pos;
        } else {
            return;
        }
    }
}

// Moves pos only on success. Digits that run into another regular character, as in "12ab", are no
// integer. Huge values come back saturated, so callers must check the range themselves.
std::optional<std::uint64_t> Lexer::unsigned_integer() {
    std::size_t p = pos;
    while (p < end && is_digit(s[p])) ++p;
    if (p == pos || (p < end && is_regular(s[p]))) return std::nullopt;
    const std::uint64_t v = digits_value(s.substr(pos, p - pos));
    pos = p;
    return v;
}

bool Lexer::keyword(std::string_view word) {
    // Testing pos against end first keeps the unsigned subtraction from wrapping.
    if (pos > end || end - pos < word.size() || s.substr(pos, word.size()) != word) return false;
    const std::size_t after = pos + word.size();
    // The word must stand alone: "endobjx" does not match "endobj", and pos stays where it was.
    if (after < end && is_regular(s[after])) return false;
    pos = after;
    return true;
}

namespace {

// Repeated keys: the last value counts, in the first one's place.
Dictionary dictionary_of(std::vector<Entry>& entries, std::size_t start) {
    Dictionary d;
    const std::size_t n = entries.size() - start;
    // n is the most that can be kept, so no push_back below reallocates. A reallocation would move
    // the key strings, and the views of short keys, stored inside the string objects, would
    // dangle.
    d.entries.reserve(n);
    if (n <= 16) {
        for (std::size_t k = start; k < entries.size(); ++k) {
            Entry& e = entries[k];
            const auto same = std::ranges::find(d.entries, e.key, &Entry::key);
            if (same == d.entries.end()) d.entries.push_back(std::move(e));
            else same->value = std::move(e.value);
        }
    } else {  // hostile sizes stay linear
        std::unordered_map<std::string_view, std::size_t> seen;
        for (std::size_t k = start; k < entries.size(); ++k) {
            Entry& e = entries[k];
            const auto it = seen.find(e.key);
            if (it != seen.end()) {
                d.entries[it->second].value = std::move(e.value);
            } else {
                d.entries.push_back(std::move(e));  // reserved: the views in `seen` stay valid
                seen.emplace(d.entries.back().key, d.entries.size() - 1);
            }
        }
    }
    // Cuts the stack back to where this dictionary began, so that the last entry is again the
    // outer key waiting for this dictionary as its value.
    entries.resize(start);
    return d;
}

}  // namespace

// Reads one value and leaves pos right after it; what follows is not looked at. Finished children
// wait on p.items or p.entries, and each frame remembers where its own begin. The stacks are
// cleared on entry, so a Parser can be used again after a failure, but not for a second parse
// while one is running.
std::expected<Object, Failure> parse_value(Parser& p, Lexer& lx) {
    p.frames.clear();
    p.items.clear();
    p.entries.clear();
    Object result;
    // where the next value goes: built in place, not moved there afterwards
    auto slot = [&]() -> Object& {
        if (p.frames.empty()) return result;
        Parser::Frame& top = p.frames.back();
        if (!top.dict) return p.items.emplace_back();
        // The key has its value now, so the next token in this dictionary must be another key or
        // ">>".
        top.has_key = false;
        return p.entries.back().value;
    };
    for (;;) {
        lx.skip_white();
        if (lx.pos >= lx.end) return fail("the data ends inside an object", lx.pos);
        const std::size_t at = lx.pos;
        const char c = lx.s[at];
        const bool closes_dict = c == '>' && at + 1 < lx.end && lx.s[at + 1] == '>';
        // Handles the key position before anything else, so a name here becomes a key and not a
        // value. In "<< /A /B >>" the first name is the key and the second, read with has_key set,
        // is its value.
        if (!p.frames.empty() && p.frames.back().dict && !p.frames.back().has_key && !closes_dict) {
            if (c != '/') return fail("a dictionary key is not a name", at);
            p.entries.push_back(Entry{name_at(lx), Object{}});
            p.frames.back().has_key = true;
            continue;
        }
        // "<<" has to be recognised before the single "<" further down, which starts a hexadecimal
        // string.
        if (c == '[' || (c == '<' && at + 1 < lx.end && lx.s[at + 1] == '<')) {
            // a stack of our own: depth costs heap, not the call stack
            if (p.frames.size() >= max_depth)
                return std::unexpected(Failure{"objects nest deeper than " + std::to_string(max_depth) + " levels", at, true});
            const bool dict = c == '<';
            p.frames.push_back({dict, false, dict ? p.entries.size() : p.items.size()});
            lx.pos += dict ? 2 : 1;
            continue;
        }
        if (c == ']') {
            if (p.frames.empty() || p.frames.back().dict) return fail("unexpected ]", at);
            ++lx.pos;
            const std::size_t start = p.frames.back().start;
            Array a;
            // Everything from start up belongs to this array. For "[1 [2 3] 4]" the inner frame
            // starts at 1, takes 2 and 3, and the stack shrinks to the single 1 before the inner
            // array is pushed as the second item.
            a.items.assign(std::make_move_iterator(p.items.begin() + static_cast<std::ptrdiff_t>(start)),
                           std::make_move_iterator(p.items.end()));
            p.items.resize(start);
            p.frames.pop_back();
            slot().value = std::move(a);
        } else if (closes_dict) {
            if (p.frames.empty() || !p.frames.back().dict) return fail("unexpected >>", at);
            lx.pos += 2;
            // a key without a value keeps its null
            Dictionary d = dictionary_of(p.entries, p.frames.back().start);
            p.frames.pop_back();
            slot().value = std::move(d);
        } else if (c == '(') {
            auto s = literal_at(lx);
            if (!s) return std::unexpected(s.error());
            slot().value = std::move(*s);
        } else if (c == '<') {
            auto s = hex_at(lx);
            if (!s) return std::unexpected(s.error());
            slot().value = std::move(*s);
        } else if (c == '/') {
            slot().value.emplace<Name>(Name{name_at(lx)});
        } else if (is_digit(c) || c == '+' || c == '-' || c == '.') {
            auto n = number_at(lx);
            if (!n) return std::unexpected(n.error());
            Object& dst = slot();
            dst = std::move(*n);
            // Only integers can begin a reference; a real such as "1.0" is left as it is.
            if (const auto* i = std::get_if<std::int64_t>(&dst.value)) {
                if (auto r = reference_after(lx, *i)) dst.value = *r;
            }
        } else if (is_regular(c)) {
            std::size_t e = at;
            while (e < lx.end && is_regular(lx.s[e])) ++e;
            const std::string_view word = lx.s.substr(at, e - at);
            if (word == "true") slot().value = true;
            else if (word == "false") slot().value = false;
            else if (word == "null") slot().value = Null{};
            else return fail("unexpected " + std::string(word.substr(0, 20)), at);
            lx.pos = e;
        } else {
            return fail(std::string("unexpected ") + c, at);
        }
        // Opening a container and reading a key both continue the loop, so this point is reached
        // only after a complete value. With no frame left, that value is the whole object.
        if (p.frames.empty()) return result;
    }
}

std::expected<Parsed, Failure> parse_indirect(Parser& p, Lexer& lx, const StreamHelp& help) {
    lx.skip_white();
    const std::size_t start = lx.pos;
    const auto number = lx.unsigned_integer();
    lx.skip_white();
    const auto generation = lx.unsigned_integer();
    lx.skip_white();
    // The keyword is tested last, so the casts below work on numbers already known to fit 32 and
    // 16 bits.
    if (!number || !generation || *number > std::numeric_limits<std::uint32_t>::max() || *generation > 65535 ||
        !lx.keyword("obj"))
        return fail("no object header \"N G obj\"", start);
    Parsed out{{static_cast<std::uint32_t>(*number), static_cast<std::uint16_t>(*generation)}, {}, 0};
    auto value = parse_value(p, lx);
    if (!value) return std::unexpected(value.error());
    out.object = std::move(*value);
    lx.skip_white();
    auto* dict = std::get_if<Dictionary>(&out.object.value);
    if (dict && lx.keyword("stream")) {
        std::size_t data = lx.pos;
        // Skips one line end after "stream", be it CR LF, LF or CR alone. The limit is the size of
        // the whole text and not lx.end, because stream data may run past the current window.
        if (data < lx.s.size() && lx.s[data] == '\r') ++data;
        if (data < lx.s.size() && lx.s[data] == '\n') ++data;
        std::optional<std::size_t> data_end;
        std::optional<std::int64_t> length;
        // The length may be given directly or as a reference, which needs the help.length
        // callback. Anything else leaves it empty, and the search for "endstream" decides.
        if (const Object* l = get(*dict, "Length")) {
            if (const auto* i = as<std::int64_t>(l)) length = *i;
            else if (const auto* r = as<Reference>(l); r && help.length) length = help.length(r->id);
        }
        // Comparing with the bytes that remain, rather than adding first, keeps data + length from
        // overflowing on a huge value.
        if (length && *length >= 0 && static_cast<std::uint64_t>(*length) <= lx.s.size() - data) {
            Lexer after{lx.s, data + static_cast<std::size_t>(*length), lx.s.size()};
            after.skip_white();
            // The stated length is believed only if "endstream" follows it, with white space
            // allowed between. A separate Lexer does the looking, so lx stays put when the check
            // fails.
            if (after.keyword("endstream")) {
                data_end = data + static_cast<std::size_t>(*length);
                lx.pos = after.pos;
            }
        }
        if (!data_end) {  // a wrong /Length: the data runs up to "endstream"
            const std::size_t e = help.endstream_at_or_after ? help.endstream_at_or_after(data)
                                                             : lx.s.find("endstream", data);
            if (e == std::string_view::npos) return fail("a stream has no endstream", data);
            std::size_t d = e;
            // Drops a single line end before "endstream", as it is not part of the data. "abc",
            // CR, LF gives three bytes; the tests against data keep an empty stream from reaching
            // back before its start.
            if (d > data && lx.s[d - 1] == '\n') --d;
            if (d > data && lx.s[d - 1] == '\r') --d;
            data_end = d;
            // 9 is the length of "endstream".
            lx.pos = e + 9;
        }
        // dict points into the value being replaced, so its contents are moved into the new Stream
        // first. The pointer must not be used after this line.
        out.object.value = Stream{std::move(*dict), lx.s.substr(data, *data_end - data)};
        // The old window may have ended inside the stream data, so a new end is set behind it;
        // otherwise "endobj" could be out of reach. The caller's Lexer keeps this new end.
        lx.end = help.window_after ? help.window_after(lx.pos) : lx.s.size();
        lx.skip_white();
    }
    lx.keyword("endobj");  // often missing in damaged files; the next header ends the object anyway
    out.end = lx.pos;
    return out;
}

// Text after the first object is ignored. On failure the result is empty and error, if given,
// receives the message and the offset within text.
std::optional<Object> parse_object(std::string_view text, ParseError* error) {
    Parser p;
    Lexer lx{text, 0, text.size()};
    auto v = parse_value(p, lx);
    if (v) return std::move(*v);
    if (error) *error = ParseError{v.error().what, v.error().offset};
    return std::nullopt;
}

}  // namespace belvarn_formats::pdf
