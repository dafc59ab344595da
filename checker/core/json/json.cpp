/*
 * Reads and writes JSON text, and reports faults with line and column. Reader is a state machine
 * over the input with a stack of open containers and hands out one event per token; read_value
 * builds a Value tree from the events, and parse also checks that nothing follows it. Writer goes
 * the other way: it appends to the caller's string and works out commas, line breaks and
 * indentation from its own stack of levels, and write drives it from a tree. Both directions share
 * the number grammar and the table of short escapes. The first fault Reader finds is kept, and
 * later scans return it again.
 */
#include "core/json/json.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>

namespace belvarn::json {

namespace {

// ASCII digits only and independent of the locale. Unlike std::isdigit it also takes a negative
// char.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Scans one number of the JSON grammar starting at start:
//   -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
// ok: end is one past the number; otherwise end is the offset of the fault.
struct NumberScan {
    std::size_t end;
    bool ok;
};
NumberScan scan_number_at(std::string_view s, std::size_t start) {
    std::size_t i = start;
    // Past the end it gives a NUL, which matches nothing in the grammar, so the steps below need
    // no bounds checks of their own.
    const auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    // Moves i over a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const std::size_t from = i;
        while (is_digit(at(i))) ++i;
        return i > from;
    };
    if (at(i) == '-') ++i;
    // A zero must be the whole integer part: 0, -0 and 0.5 pass, while 01 ends with the fault at
    // offset 1, its second digit.
    if (at(i) == '0') {
        ++i;
        if (is_digit(at(i))) return {i, false};  // no leading zeros
    } else if (!digits()) {
        return {i, false};
    }
    if (at(i) == '.') {
        ++i;
        if (!digits()) return {i, false};
    }
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-') ++i;
        if (!digits()) return {i, false};
    }
    // What follows the number is not judged: 12abc gives end 2 and ok. is_number then wants the
    // end of the text, and the reader refuses the a in its next state.
    return {i, true};
}

// The escapes with a letter of their own, both ways.
struct ShortEscape {
    // The letter after the backslash in the text, and below it the character it stands for. The
    // reader searches by the first and the writer by the second.
    char letter;
    char character;
};
constexpr std::array<ShortEscape, 7> short_escapes{{
    {'"', '"'}, {'\\', '\\'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
}};

// Minus one means no hex digit, which hex4 turns into an invalid escape at that very byte.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Writer

Writer::Writer(std::string& out, Layout layout, text::Spill spill)
    : out_(&out), layout_(layout), spill_(std::move(spill)) {}

// Indents by two blanks for each level open at the moment of the call. Callers therefore push or
// pop first: with two levels open the next line starts with four blanks.
void Writer::line_break() {
    if (layout_ != Layout::pretty) return;
    out_->push_back('\n');
    out_->append(2 * levels_.size(), ' ');
}

// Every value passes through here before its own text is appended, and this is the only place
// where array elements get their comma. The text so far is also offered to the spill here.
void Writer::before_value() {
    spill_(*out_);
    if (levels_.empty()) {
        assert(!started_ && "a writer writes one value");
        started_ = true;
        return;
    }
    Level& level = levels_.back();
    // The key has already written the comma and the line break, so the value follows on the same
    // line and only clears the mark.
    if (level.object) {
        assert(level.key_written && "a key is due before a value in an object");
        level.key_written = false;
        return;
    }
    // The comma comes before each element but the first, so close never has one to take back.
    if (!level.empty) out_->push_back(',');
    level.empty = false;
    line_break();
}

void Writer::key(std::string_view name) {
    assert(!levels_.empty() && levels_.back().object && "a key stands only in an object");
    assert((levels_.empty() || !levels_.back().key_written) && "a value is due after a key");
    // Checked again for builds without assertions, where back() on an empty stack would be
    // undefined.
    if (!levels_.empty()) {
        Level& level = levels_.back();
        if (!level.empty) out_->push_back(',');
        level.empty = false;
        level.key_written = true;
        line_break();
    }
    append_string(*out_, name);
    out_->append(layout_ == Layout::pretty ? ": " : ":");
}

void Writer::begin_object() {
    // Has to run before the push: the comma and the break belong to the level that contains the
    // new object, not to the object itself.
    before_value();
    out_->push_back('{');
    levels_.push_back({.object = true});
}

void Writer::begin_array() {
    before_value();
    out_->push_back('[');
    levels_.push_back({.object = false});
}

// The argument is used only by the assertion, hence maybe_unused.
void Writer::close([[maybe_unused]] bool object) {
    assert(!levels_.empty() && levels_.back().object == object && "closer without its opener");
    assert((levels_.empty() || !levels_.back().key_written) && "a value is due after a key");
    if (levels_.empty()) return;
    // A copy and not a reference, since the level is popped before it is last used.
    const Level level = levels_.back();
    levels_.pop_back();
    // Comes after the pop, so the bracket lines up with the line of its opener. An empty container
    // gets no break and stays {} or [].
    if (!level.empty) line_break();
    out_->push_back(level.object ? '}' : ']');  // the opener's, whatever was asked
}

void Writer::end_object() { close(true); }
void Writer::end_array() { close(false); }

void Writer::string(std::string_view text) {
    before_value();
    append_string(*out_, text, spill_);  // a text of megabytes goes in pieces too
}

// Only an absent text becomes null; an empty one is written as "".
void Writer::string_or_null(std::optional<std::string_view> text) {
    if (text) string(*text);
    else null();
}

void Writer::boolean(bool value) {
    before_value();
    out_->append(value ? "true" : "false");
}

void Writer::null() {
    before_value();
    out_->append("null");
}

void Writer::unsigned_integer(std::uint64_t value) {
    before_value();
    // The longest 64-bit values, 18446744073709551615 and -9223372036854775808, take 20
    // characters, so to_chars cannot run out of room and its error code need not be tested.
    std::array<char, 24> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_->append(buffer.data(), r.ptr);
}

void Writer::signed_integer(std::int64_t value) {
    before_value();
    std::array<char, 24> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_->append(buffer.data(), r.ptr);
}

// The text goes out as given, so 1.50 keeps its last zero. Without assertions a text that is no
// number is written as a string, which keeps the output valid JSON.
void Writer::number(std::string_view text) {
    if (!is_number(text)) {
        assert(false && "number text is not a JSON number");
        string(text);
        return;
    }
    before_value();
    out_->append(text);
}

// False before the first value and while any container is open; after begin_object it turns true
// only with the matching end_object.
bool Writer::complete() const { return started_ && levels_.empty(); }

void append_string(std::string& out, std::string_view s) { append_string(out, s, {}); }

void append_string(std::string& out, std::string_view s, const text::Spill& spill) {
    static constexpr std::string_view hex = "0123456789abcdef";
    // a piece ends where a character starts: the pieces read as the whole
    constexpr std::size_t piece = 4096;
    std::size_t next_piece = piece;
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        // Counted in bytes of s, not of out. A character of several bytes can step over the mark:
        // if i goes from 4095 to 4098, the spill runs at 4098 and the next mark is 8194.
        if (i >= next_piece) {
            spill(out);
            next_piece = i + piece;
        }
        const auto b = static_cast<unsigned char>(s[i]);
        // Characters beyond ASCII are copied as they are, not escaped. An invalid sequence becomes
        // the replacement character, and the loop relies on its length being at least one to move
        // on.
        if (b >= 0x80) {
            const text::Decoded d = text::decode(s, i);
            if (d.valid) out.append(s.substr(i, d.length));
            else text::append_utf8(out, text::replacement_character);
            i += d.length;
            continue;
        }
        // The plain range ends at 0x7F, which JSON allows unescaped.
        if (b >= 0x20 && b != '"' && b != '\\') {
            out.push_back(static_cast<char>(b));
        } else if (const auto* e = std::ranges::find(short_escapes, static_cast<char>(b), &ShortEscape::character);
                   e != short_escapes.end()) {
            out.push_back('\\');
            out.push_back(e->letter);
        } else {
            out.append("\\u00");
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 0xF]);
        }
        ++i;
    }
    out.push_back('"');
}

// The whole text has to be the number, so an empty text, " 1" and "1x" are all refused.
bool is_number(std::string_view text) {
    const NumberScan n = scan_number_at(text, 0);
    return n.ok && n.end == text.size();
}

namespace {
// from_chars refuses a minus sign for unsigned types
template <class T>
std::optional<T> integer(std::string_view number) {
    // The grammar is checked first because from_chars alone would take 007. A point or an exponent
    // is refused even where the value is whole, as in 1.0 or 1e3.
    if (!is_number(number) || number.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    T value = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
    // Catches what the grammar lets through: values outside the range of T, and any minus sign
    // when T is unsigned, -0 included.
    if (r.ec != std::errc{} || r.ptr != number.data() + number.size()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<std::uint64_t> to_unsigned(std::string_view number) { return integer<std::uint64_t>(number); }
std::optional<std::int64_t> to_signed(std::string_view number) { return integer<std::int64_t>(number); }

// ---------------------------------------------------------------------------------------
// Errors

Position locate(std::string_view document, std::size_t offset) {
    // An offset beyond the end is moved to just past the last byte, the place where a premature
    // end is reported.
    offset = std::min(offset, document.size());
    const std::string_view before = document.substr(0, offset);
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return {.offset = offset,
            .line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n')),
            .column = 1 + offset - line_start};
}

// Which fields of the error are read depends on its kind: key, found, expected or length must be
// filled for the kinds that print them. The position is left to to_string.
std::string message(const Error& e) {
    using enum Error::Kind;
    switch (e.kind) {
    case eof_value: return "EOF while parsing a value";
    case eof_object: return "EOF while parsing an object";
    case eof_list: return "EOF while parsing a list";
    case eof_string: return "EOF while parsing a string";
    case expected_value: return "expected value";
    case expected_ident: return "expected ident";
    case expected_colon: return "expected `:`";
    case expected_comma_or_brace: return "expected `,` or `}`";
    case expected_comma_or_bracket: return "expected `,` or `]`";
    case key_must_be_string: return "key must be a string";
    case trailing_characters: return "trailing characters";
    case trailing_comma: return "trailing comma";
    case invalid_number: return "invalid number";
    case invalid_escape: return "invalid escape";
    case invalid_unicode_code_point: return "invalid unicode code point";
    case control_character: return "control character (\\u0000-\\u001F) found while parsing a string";
    case recursion_limit_exceeded: return "recursion limit exceeded";
    case duplicate_key: return "duplicate key " + text::quoted(e.key);
    case missing_field: return "missing field `" + e.key + "`";
    case duplicate_field: return "duplicate field `" + e.key + "`";
    case unknown_field: return "unknown field `" + e.key + "`, expected " + e.expected;
    case unknown_variant: return "unknown variant `" + e.key + "`, expected " + e.expected;
    case invalid_type: return "invalid type: " + e.found + ", expected " + e.expected;
    case invalid_value: return "invalid value: " + e.found + ", expected " + e.expected;
    case invalid_length: return "invalid length " + std::to_string(e.length) + ", expected " + e.expected;
    case custom: return e.found;
    }
    // Reaching this is undefined, so a new kind needs its own case above. Without a default label
    // the compiler can warn about one that was forgotten.
    std::unreachable();
}

std::string to_string(const Error& e) {
    return message(e) + " at line " + std::to_string(e.at.line) + " column " + std::to_string(e.at.column);
}

// Expects text that follows the number grammar. Whole numbers stay integers, signed with a minus
// and unsigned without; the rest becomes a double. The result is empty when the number is too
// large for a double.
std::optional<NumberValue> number_value(std::string_view number) {
    if (number.find_first_of(".eE") == std::string_view::npos) {
        if (number.starts_with('-')) {
            // -0 keeps its sign only as a double
            if (const auto v = to_signed(number)) return *v == 0 ? NumberValue{-0.0} : NumberValue{*v};
        } else if (const auto v = to_unsigned(number)) {
            return NumberValue{*v};
        }
    }
    // Whole numbers that do not fit 64 bits come here as well: 18446744073709551616 is one more
    // than the largest unsigned value and becomes a double.
    double value = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
    if (r.ec == std::errc{}) return NumberValue{value};
    // The error code is the same for too large and too small, so the text itself has to tell them
    // apart below.
    if (r.ec != std::errc::result_out_of_range) return std::nullopt;
    // too small is zero, too large is refused: compare the decimal exponent with 0
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = digits.starts_with('-');
        if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
        // The exponent can have any number of digits. Capping it at each step keeps the
        // multiplication from overflowing, and the cap is far beyond the range of a double.
        for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    // Without a point the integer part ends with the mantissa. For 12e400 the point is at 2 and
    // the first digit at 0, magnitude 2, and 402 is above 0, so it is refused. For 0.005e-400 they
    // are at 1 and 4, magnitude -2, and -402 means zero.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return NumberValue{0.0};
    // the power of ten of the first digit that is not zero, plus one
    const long long magnitude =
        first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
    // The sign of the sum is enough, because from_chars has already found the value out of range:
    // it is either far above 1 or far below.
    if (magnitude + exponent > 0) return std::nullopt;
    return NumberValue{number.starts_with('-') ? -0.0 : 0.0};
}

std::string float_text(double value) {
    // fixed notation of a double is at most 17 digits after "0." and 324 zeros, or 309 digits
    std::array<char, 400> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string out(buffer.data(), r.ptr);
    // A whole double gets a fraction so that it does not look like an integer: 1e3 becomes 1000.0.
    // Infinity and NaN are left as to_chars writes them.
    if (std::isfinite(value) && out.find('.') == std::string::npos) out += ".0";
    return out;
}

// Describes an event in the words that message puts after "invalid type:" and "invalid value:". It
// is empty only for a number too large for a double.
std::optional<std::string> found(const Event& e) {
    switch (e.token) {
    case Token::null: return "null";
    case Token::boolean: return "boolean `" + std::string(e.text) + "`";
    case Token::string:
    case Token::key: return "string " + text::quoted(e.text);
    case Token::begin_array:
    case Token::end_array: return "sequence";
    case Token::begin_object:
    case Token::end_object: return "map";
    case Token::number: {
        const auto v = number_value(e.text);
        if (!v) return std::nullopt;
        // Doubles are told apart first, so only integers reach the visit. The text 2.50 gives 2.5
        // here, and -0 gives -0.0, as number_value makes it a double.
        if (const double* d = std::get_if<double>(&*v)) return "floating point `" + float_text(*d) + "`";
        return "integer `" + std::visit([](auto n) { return std::to_string(n); }, *v) + "`";
    }
    case Token::end: return "end of input";
    }
    std::unreachable();
}

// ---------------------------------------------------------------------------------------
// Reader

std::size_t Reader::offset_ahead() {
    // Peeking moves pos_ past the token it looked at, so the offset would then belong to whatever
    // comes after it.
    assert(!peeked_ && "offset_ahead after peek");
    skip_blanks();
    return pos_;
}

Reader::Reader(std::string_view document, Limits limits) : input_(document), limits_(limits) {}

// Keeps the error so that later scans repeat it, and drops a peeked event. Line and column are
// worked out only here, since locate counts from the start of the document.
std::unexpected<Error> Reader::fail(Error::Kind kind, std::size_t offset) {
    failed_ = Error{.kind = kind, .at = locate(input_, offset), .key = {}};
    peeked_.reset();
    return std::unexpected(*failed_);
}

void Reader::skip_blanks() {
    while (pos_ < input_.size()) {
        const char c = input_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
    }
}

std::expected<Event, Error> Reader::next() {
    // The peeked event was fully scanned and the state has already moved on, so scanning again
    // would skip a token.
    if (peeked_) {
        const Event e = *peeked_;
        peeked_.reset();
        return e;
    }
    return scan(true);
}

// Repeated calls give the same event until next or skip_value takes it. A failure is not stored as
// an event; failed_ repeats it.
std::expected<Event, Error> Reader::peek() {
    if (!peeked_) {
        auto e = scan(true);
        if (!e) return e;
        peeked_ = *e;
    }
    return *peeked_;
}

// Moves past one whole value, whether or not its first event was peeked. The content is still
// checked against the grammar, but keys are not compared with each other, so duplicates inside
// pass unnoticed.
std::expected<void, Error> Reader::skip_value() {
    if (failed_) return std::unexpected(*failed_);
    Event first;
    if (peeked_) {
        first = *peeked_;
        peeked_.reset();
    } else {
        assert((state_ == State::value || state_ == State::colon || state_ == State::element ||
                state_ == State::first_element) &&
               "skip_value where no value is due");
        auto e = scan(false);
        if (!e) return std::unexpected(e.error());
        first = *e;
    }
    // A scalar is a single event and already consumed.
    if (first.token != Token::begin_object && first.token != Token::begin_array) return {};
    // the skipped value's own brackets go on the stack unbounded: its size is the input's
    const std::size_t outer = stack_.size() - 1;
    while (stack_.size() > outer) {
        auto e = scan(false);
        if (!e) return std::unexpected(e.error());
    }
    return {};
}

std::expected<Event, Error> Reader::scan(bool bounded) {
    using enum Error::Kind;
    if (failed_) return std::unexpected(*failed_);
    // Colons and commas give no event; they change the state and go round again. Every other path
    // returns, so each call yields one event or an error.
    for (;;) {
        skip_blanks();
        const bool at_end = pos_ >= input_.size();
        // The NUL stands for the end only together with at_end, which each state tests first, so a
        // NUL byte in the input is refused like any other wrong character.
        const char c = at_end ? '\0' : input_[pos_];
        const std::size_t at = pos_;
        switch (state_) {
        // The end can be asked for repeatedly and gives the same event each time.
        case State::done:
            return Event{.token = Token::end, .text = {}, .offset = input_.size(), .end = input_.size()};
        case State::value:
            if (at_end) return fail(eof_value, at);
            return scan_value(bounded, false);
        // Stands after a comma in an array, where a closing bracket is a fault. first_element
        // below is the state in which it closes an empty array.
        case State::element:
            if (at_end) return fail(eof_value, at);
            return scan_value(bounded, true);
        case State::first_element:
            if (at_end) return fail(eof_list, at);
            if (c == ']') return close();
            return scan_value(bounded, false);
        case State::first_key:
        case State::key: {
            if (at_end) return fail(eof_object, at);
            if (c == '}') {
                // Reported at the comma and not at the brace: in {"a":1,} that is offset 6. The
                // comma is always the last one seen, because nothing but blanks can lie between
                // the two.
                if (state_ == State::key) return fail(trailing_comma, last_comma_);
                return close();
            }
            if (c != '"') return fail(key_must_be_string, at);
            // Keys have a scratch of their own, so the text of a key with escapes is still there
            // after its string value has been read.
            auto text = scan_string(key_scratch_);
            if (!text) return std::unexpected(text.error());
            state_ = State::colon;
            return Event{.token = Token::key, .text = *text, .offset = at, .end = pos_};
        }
        case State::colon:
            if (at_end) return fail(eof_object, at);
            if (c != ':') return fail(expected_colon, at);
            ++pos_;
            state_ = State::value;
            continue;
        case State::after_value:
            // With no container open the document's one value is complete, and only blanks may
            // follow.
            if (stack_.empty()) {
                if (!at_end) return fail(trailing_characters, at);
                state_ = State::done;
                continue;
            }
            {
                // The top of the stack, true for an object, decides which closer fits, which state
                // a comma leads to and which error is given.
                const bool object = stack_.back();
                if (at_end) return fail(object ? eof_object : eof_list, at);
                if (c == ',') {
                    last_comma_ = pos_++;
                    state_ = object ? State::key : State::element;
                    continue;
                }
                if (c != (object ? '}' : ']'))
                    return fail(object ? expected_comma_or_brace : expected_comma_or_bracket, at);
                return close();
            }
        }
        std::unreachable();
    }
}

// pos_ stands on the bracket that closes the innermost container.
Event Reader::close() {
    // The callers have compared the bracket with the stack, so its kind is taken from the stack
    // alone.
    const std::size_t at = pos_++;
    const bool object = stack_.back();
    stack_.pop_back();
    // Now applies to the container around this one, or to the document when the stack is empty.
    state_ = State::after_value;
    return Event{.token = object ? Token::end_object : Token::end_array,
                 .text = input_.substr(at, 1),
                 .offset = at,
                 .end = at + 1};
}

// after_comma only selects the error for a closing bracket. bounded is false while a value is
// being skipped, which lifts the depth limit.
std::expected<Event, Error> Reader::scan_value(bool bounded, bool after_comma) {
    using enum Error::Kind;
    const std::size_t at = pos_;
    const char c = input_[pos_];
    switch (c) {
    case '{':
    case '[':
        // refused before anything is pushed: deep nesting fails by its bound, not by memory
        if (bounded && stack_.size() >= limits_.max_depth) return fail(recursion_limit_exceeded, at);
        ++pos_;
        stack_.push_back(c == '{');
        state_ = c == '{' ? State::first_key : State::first_element;
        return Event{.token = c == '{' ? Token::begin_object : Token::begin_array,
                     .text = input_.substr(at, 1),
                     .offset = at,
                     .end = at + 1};
    case '"': {
        auto text = scan_string(string_scratch_);
        if (!text) return std::unexpected(text.error());
        state_ = State::after_value;
        return Event{.token = Token::string, .text = *text, .offset = at, .end = pos_};
    }
    case 't': return scan_literal("true");
    case 'f': return scan_literal("false");
    case 'n': return scan_literal("null");
    // In [1,] the fault is the comma at offset 2. After a colon, as in {"a":], a value is missing
    // and the bracket itself is reported.
    case ']':
        if (after_comma) return fail(trailing_comma, last_comma_);
        return fail(expected_value, at);
    default:
        if (c == '-' || is_digit(c)) return scan_number();
        return fail(expected_value, at);
    }
}

std::expected<Event, Error> Reader::scan_literal(std::string_view word) {
    const std::size_t at = pos_;
    // Starts at the second letter, as the first one chose the word. What follows is left to the
    // next state: in truex the x is refused there. The input nul is a premature end, and nulx a
    // wrong letter at offset 3.
    for (std::size_t k = 1; k < word.size(); ++k) {
        if (at + k >= input_.size()) return fail(Error::Kind::eof_value, input_.size());
        if (input_[at + k] != word[k]) return fail(Error::Kind::expected_ident, at + k);
    }
    pos_ = at + word.size();
    state_ = State::after_value;
    return Event{.token = word == "null" ? Token::null : Token::boolean,
                 .text = input_.substr(at, word.size()),
                 .offset = at,
                 .end = pos_};
}

// The number is handed out as text and not converted, so its scale and all its digits reach the
// caller.
std::expected<Event, Error> Reader::scan_number() {
    const std::size_t at = pos_;
    const NumberScan n = scan_number_at(input_, at);
    if (!n.ok) return fail(Error::Kind::invalid_number, n.end);
    pos_ = n.end;
    state_ = State::after_value;
    return Event{.token = Token::number, .text = input_.substr(at, n.end - at), .offset = at, .end = n.end};
}

// pos_ stands on the opening quote. Text without escapes is handed out as a view into the
// input; with escapes it is unescaped into scratch.
std::expected<std::string_view, Error> Reader::scan_string(std::string& scratch) {
    using enum Error::Kind;
    const std::size_t start = pos_ + 1;
    std::size_t run = start;  // start of the bytes not yet copied to scratch
    bool copied = false;
    const auto hex4 = [&](std::size_t from) -> std::expected<char32_t, Error> {
        char32_t value = 0;
        for (std::size_t k = from; k < from + 4; ++k) {
            if (k >= input_.size()) return fail(eof_string, input_.size());
            const int h = hex_value(input_[k]);
            if (h < 0) return fail(invalid_escape, k);
            value = value * 16 + static_cast<char32_t>(h);
        }
        return value;
    };
    std::size_t i = start;
    for (;;) {
        if (i >= input_.size()) return fail(eof_string, input_.size());
        const auto b = static_cast<unsigned char>(input_[i]);
        if (b == '"') break;
        if (b < 0x20) return fail(control_character, i);
        if (b >= 0x80) {
            // Each character is checked even when nothing is copied, since the bytes are handed
            // out as they stand.
            const text::Decoded d = text::decode(input_, i);
            if (!d.valid) return fail(invalid_unicode_code_point, i);
            i += d.length;
            continue;
        }
        if (b != '\\') {
            ++i;
            continue;
        }
        // Cleared only at the first escape. A string without escapes leaves the scratch alone, and
        // with it a view handed out earlier.
        if (!copied) scratch.clear();
        copied = true;
        // Copies the plain stretch before the backslash. For a\nb this appends a, then the newline
        // is added, and b follows as the last stretch after the loop.
        scratch.append(input_.substr(run, i - run));
        if (i + 1 >= input_.size()) return fail(eof_string, input_.size());
        const char e = input_[i + 1];
        std::size_t length = 2;
        if (const auto* short_escape = std::ranges::find(short_escapes, e, &ShortEscape::letter);
            short_escape != short_escapes.end()) {
            scratch.push_back(short_escape->character);
        } else if (e == '/') {
            scratch.push_back('/');  // read, never written
        } else if (e == 'u') {
            auto high = hex4(i + 2);
            if (!high) return std::unexpected(high.error());
            char32_t scalar = *high;
            length = 6;
            // A trailing surrogate with no leading one before it stands for no character.
            if (scalar >= 0xDC00 && scalar <= 0xDFFF) return fail(invalid_unicode_code_point, i);
            if (scalar >= 0xD800 && scalar <= 0xDBFF) {
                // a leading surrogate must be followed by the escape of a trailing one
                const std::size_t j = i + 6;
                // An input that stops before the second escape is a premature end, not a bad pair.
                // The test also makes sure that input_[j + 1] exists whenever the next line reads
                // it.
                if (j >= input_.size() || (j + 1 >= input_.size() && input_[j] == '\\'))
                    return fail(eof_string, input_.size());
                if (input_[j] != '\\' || input_[j + 1] != 'u') return fail(invalid_unicode_code_point, i);
                auto low = hex4(j + 2);
                if (!low) return std::unexpected(low.error());
                if (*low < 0xDC00 || *low > 0xDFFF) return fail(invalid_unicode_code_point, i);
                // Each half carries ten bits. For D83D and DE00 that is 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                scalar = 0x10000 + ((scalar - 0xD800) << 10) + (*low - 0xDC00);
                length = 12;
            }
            text::append_utf8(scratch, scalar);
        } else {
            return fail(invalid_escape, i + 1);
        }
        i += length;
        run = i;
    }
    pos_ = i + 1;
    // A view into the document, which therefore has to outlive the events.
    if (!copied) return input_.substr(start, i - start);
    scratch.append(input_.substr(run, i - run));
    // Valid until the next string with an escape is read into the same scratch, so callers that
    // keep the text must copy it.
    return std::string_view(scratch);
}

// ---------------------------------------------------------------------------------------
// Value tree

bool operator==(const Value& a, const Value& b) { return a.data == b.data; }
// Members are compared in sequence, so two objects with the same members in a different order are
// not equal.
bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }

// Reads exactly one value and leaves the reader right behind it. Open containers are kept in a
// vector and not in nested calls, so deep input does not use up the call stack.
std::expected<Value, Error> read_value(Reader& reader) {
    struct Frame {
        Value* container;
        std::set<std::string, std::less<>> keys;  // sorted: no hash to flood
        std::string key;                           // of the member being read
    };
    Value root;
    // A frame's container sits in its parent, which does not change while the frame is open.
    std::vector<Frame> frames;
    // Moves a value into the innermost open container, or makes it the root, and returns where it
    // now lies. In an object it uses up the key of the frame, which the key event before it has
    // set.
    const auto place = [&](Value v) -> Value* {
        if (frames.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& f = frames.back();
        if (auto* array = std::get_if<Array>(&f.container->data)) {
            array->push_back(std::move(v));
            return &array->back();
        }
        auto& object = std::get<Object>(f.container->data);
        object.push_back(Member{.key = std::move(f.key), .value = std::move(v)});
        return &object.back().value;
    };
    const auto misplaced = [&](const Event& e) {
        // only when called where no value starts: at the end, a key or a closer
        return std::unexpected(Error{.kind = e.token == Token::end ? Error::Kind::eof_value : Error::Kind::expected_value,
                                     .at = reader.position(e.offset),
                                     .key = {}});
    };
    do {
        auto e = reader.next();
        if (!e) return std::unexpected(e.error());
        switch (e->token) {
        // place runs first and still sees the parent as the last frame; only then is the new
        // container's own frame pushed.
        case Token::begin_object: frames.push_back({.container = place(Value{Object{}}), .keys = {}, .key = {}}); break;
        case Token::begin_array: frames.push_back({.container = place(Value{Array{}}), .keys = {}, .key = {}}); break;
        case Token::end_object:
        case Token::end_array:
            if (frames.empty()) return misplaced(*e);
            // The reader has already matched the bracket with its opener, so the kind need not be
            // compared.
            frames.pop_back();
            break;
        case Token::key: {
            if (frames.empty()) return misplaced(*e);
            Frame& f = frames.back();
            if (!f.keys.emplace(e->text).second)
                return std::unexpected(Error{.kind = Error::Kind::duplicate_key,
                                             .at = reader.position(e->offset),
                                             .key = std::string(e->text)});
            f.key = e->text;
            break;
        }
        case Token::string: place(Value{std::string(e->text)}); break;
        case Token::number: place(Value{Number{std::string(e->text)}}); break;
        case Token::boolean: place(Value{e->text == "true"}); break;
        case Token::null: place(Value{nullptr}); break;
        case Token::end: return misplaced(*e);
        }
    } while (!frames.empty());
    return root;
}

std::expected<Value, Error> parse(std::string_view document, Limits limits) {
    Reader reader(document, limits);
    auto value = read_value(reader);
    if (!value) return value;
    auto end = reader.next();  // blanks only, or trailing characters
    // The event needs no look: after a complete value the reader gives either the end or an error.
    if (!end) return std::unexpected(end.error());
    return value;
}

// Calls itself once per level, so the depth of the tree is the depth of the calls. Members go out
// in the order in which they are stored; nothing is sorted here.
void write(Writer& writer, const Value& value) {
    struct Visit {
        Writer& w;
        void operator()(std::nullptr_t) const { w.null(); }
        void operator()(bool b) const { w.boolean(b); }
        void operator()(const Number& n) const { w.number(n.text); }
        void operator()(const std::string& s) const { w.string(s); }
        void operator()(const Array& a) const {
            w.begin_array();
            for (const Value& v : a) write(w, v);
            w.end_array();
        }
        void operator()(const Object& o) const {
            w.begin_object();
            for (const Member& m : o) {
                w.key(m.key);
                write(w, m.value);
            }
            w.end_object();
        }
    };
    std::visit(Visit{writer}, value.data);
}

// The object must already be sorted by key, as the binary search depends on it, and it stays
// sorted: b goes between a and c. Objects from read_value keep the order of the document, so they
// qualify only when that was sorted.
void set(Object& object, std::string key, Value value) {
    const auto it = std::ranges::lower_bound(object, key, std::less<>{}, &Member::key);
    if (it != object.end() && it->key == key) {
        it->value = std::move(value);
        return;
    }
    object.insert(it, Member{.key = std::move(key), .value = std::move(value)});
}

// Searches from the front, so the object need not be sorted. The pointer leads into the object and
// can dangle once set inserts a member.
const Value* find(const Object& object, std::string_view key) {
    const auto it = std::ranges::find(object, key, &Member::key);
    return it == object.end() ? nullptr : &it->value;
}

}  // namespace belvarn::json
