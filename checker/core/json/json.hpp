#pragma once
// JSON: a streaming writer that appends to a std::string, a pull reader over a whole
// document, and a small value tree on top of both.

#include "core/text/text.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn::json {

// ---------------------------------------------------------------------------------------
// Writer

enum class Layout : std::uint8_t {
    // two spaces per level; a line break after every opening bracket and comma; a closing
    // bracket on its own line at its opener's indentation; ": " after a key; [] and {}
    pretty,
    compact,  // no blanks at all
};

// Writes one JSON value. Calls must form a valid document: a key before every value
// inside an object, no key in an array, closers matching openers. Debug builds assert
// this; nothing throws. The final line break, if any, is the caller's.
class Writer {
public:
    // The spill sees the text between values, so a long document need not be held whole.
    explicit Writer(std::string& out, Layout layout = Layout::pretty, text::Spill spill = {});

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void string(std::string_view text);
    // A text that may be absent: the string, or null.
    void string_or_null(std::optional<std::string_view> text);
    void boolean(bool value);
    void null();
    void unsigned_integer(std::uint64_t value);
    void signed_integer(std::int64_t value);
    // A number given as text, e.g. a decimal's text form. It must be a JSON number
    // (is_number); other text is a caller bug and is written as a string instead, so
    // the output stays JSON.
    void number(std::string_view text);

    // One whole value has been written and every bracket closed.
    bool complete() const;

private:
    struct Level {
        bool object;
        bool empty = true;
        bool key_written = false;
    };
    void before_value();
    void close(bool object);
    void line_break();

    std::string* out_;
    Layout layout_;
    text::Spill spill_;
    std::vector<Level> levels_;
    bool started_ = false;
};

// The JSON string form of text: \" \\ \b \f \n \r \t, other controls below 0x20 as
// \u00xx in lower-case hex, everything else as its UTF-8 bytes. Invalid UTF-8 (a file
// name, say) is written as U+FFFD so that the output is always valid JSON.
void append_string(std::string& out, std::string_view text);
// The same, the spill seeing the output between characters.
void append_string(std::string& out, std::string_view text, const text::Spill& spill);

// Whether text is exactly one number of the JSON grammar.
bool is_number(std::string_view text);

// A JSON number without fraction or exponent, within range; nothing otherwise.
std::optional<std::uint64_t> to_unsigned(std::string_view number);
std::optional<std::int64_t> to_signed(std::string_view number);

// ---------------------------------------------------------------------------------------
// Reader

// The bound on nesting: how many objects and arrays may be open at once. The reader never
// recurses, so the bound protects what callers build from the events, not the reader.
inline constexpr std::uint32_t max_depth = 128;

struct Limits {
    std::uint32_t max_depth = json::max_depth;
};

// Where a fault was found: byte offset, line from 1 (lines end at LF), column from 1 in
// bytes. At the end of the input the offset is the input's size.
struct Position {
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;
};
Position locate(std::string_view document, std::size_t offset);

struct Error {
    enum class Kind : std::uint8_t {
        eof_value,
        eof_object,
        eof_list,
        eof_string,
        expected_value,
        expected_ident,
        expected_colon,
        expected_comma_or_brace,
        expected_comma_or_bracket,
        key_must_be_string,
        trailing_characters,
        trailing_comma,
        invalid_number,
        invalid_escape,
        invalid_unicode_code_point,  // invalid UTF-8 or a lone surrogate in a string
        control_character,
        recursion_limit_exceeded,
        duplicate_key,  // value trees only
        // Of readers that map a document onto types (the texts the invoice JSON promises):
        missing_field,    // "missing field `{key}`"
        duplicate_field,  // "duplicate field `{key}`"
        unknown_field,    // "unknown field `{key}`, expected {expected}"
        unknown_variant,  // "unknown variant `{key}`, expected {expected}"
        invalid_type,     // "invalid type: {found}, expected {expected}"
        invalid_value,    // "invalid value: {found}, expected {expected}"
        invalid_length,   // "invalid length {length}, expected {expected}"
        custom,           // a value type's own message, in found
    };
    Kind kind;
    Position at;
    std::string key;       // duplicate_key, the field and variant kinds: the name, unescaped
    std::string found;     // invalid_type, invalid_value: the value met, as found() words it
    std::string expected;  // what the reader wanted, described
    std::size_t length = 0;  // invalid_length: the elements there were
};
// The message without position, e.g. "EOF while parsing a list".
std::string message(const Error& e);
// The message with position: "expected `:` at line 3 column 9".
std::string to_string(const Error& e);

enum class Token : std::uint8_t {
    begin_object,
    end_object,
    begin_array,
    end_array,
    key,
    string,
    number,
    boolean,
    null,
    end,  // of the document: only blanks followed the value
};

struct Event {
    Token token = Token::end;
    // key, string: the text unescaped, valid UTF-8. A key's text stays valid until the
    // next key is read, a string's until the next string: a key survives reading its value.
    // number: its exact source text (never converted, so big numbers lose nothing);
    // boolean: "true" or "false"; null: "null"; brackets: the bracket; end: empty.
    std::string_view text;
    std::size_t offset = 0;  // of the token's first byte in the document
    std::size_t end = 0;     // one past its last byte
};

// What a number is worth: an integer that fits 64 bits (but -0), else a double. Nothing for a
// number beyond the range of a double, which readers refuse as "invalid number".
using NumberValue = std::variant<std::uint64_t, std::int64_t, double>;
std::optional<NumberValue> number_value(std::string_view number);

// A double as messages show it: the shortest digits that read back the same, never an
// exponent, ".0" on a whole number (1.0, 0.1, 1000000.0).
std::string float_text(double value);

// The value an event starts, in the words of type errors: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map". Nothing for a
// number beyond the range of a double.
std::optional<std::string> found(const Event& e);

// Hands out the tokens of one JSON document: exactly one value between blanks (space,
// tab, LF, CR). The first error ends reading; every later call returns it again.
// The document must outlive the reader and the texts of its events.
class Reader {
public:
    Reader(std::string_view document, Limits limits);

    std::expected<Event, Error> next();
    // The next event without consuming it.
    std::expected<Event, Error> peek();
    // Consumes the next value whole, whatever its kind; nesting inside it is bounded
    // only by the input (it is scanned with the reader's own stack, never recursively).
    // Call it where a value is due: at the start, after a key, or inside an array.
    std::expected<void, Error> skip_value();

    std::size_t depth() const { return stack_.size(); }  // objects and arrays open
    // The offset of the next byte that is not blank, without reading a token: where a
    // caller's error about what follows points. Not after peek().
    std::size_t offset_ahead();
    std::string_view document() const { return input_; }
    // For a caller's own errors at an event's offset; counts lines up to it, so use it
    // when failing, not per event.
    Position position(std::size_t offset) const { return locate(input_, offset); }

private:
    enum class State : std::uint8_t {
        value,           // at the start, after ':'
        element,         // after ',' in an array
        first_element,   // after '['
        first_key,       // after '{'
        key,             // after ',' in an object
        colon,           // after a key
        after_value,
        done,
    };
    std::expected<Event, Error> scan(bool bounded);
    std::expected<Event, Error> scan_value(bool bounded, bool after_comma);
    std::expected<std::string_view, Error> scan_string(std::string& scratch);
    Event close();
    std::expected<Event, Error> scan_literal(std::string_view word);
    std::expected<Event, Error> scan_number();
    std::unexpected<Error> fail(Error::Kind kind, std::size_t offset);
    void skip_blanks();

    std::string_view input_;
    Limits limits_;
    std::size_t pos_ = 0;
    std::size_t last_comma_ = 0;  // where a trailing comma is reported
    State state_ = State::value;
    std::vector<bool> stack_;  // true: object
    std::optional<Error> failed_;
    std::optional<Event> peeked_;
    std::string key_scratch_;
    std::string string_scratch_;
};

// ---------------------------------------------------------------------------------------
// Value tree

struct Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // in document order when read; see set()

struct Number {
    std::string text;  // a JSON number, kept as written
    bool operator==(const Number&) const = default;
};

struct Value {
    std::variant<std::nullptr_t, bool, Number, std::string, Array, Object> data;
};

struct Member {
    std::string key;
    Value value;
};

bool operator==(const Value& a, const Value& b);
bool operator==(const Member& a, const Member& b);

// Reads the next value of the reader into a tree. Objects keep their keys in document
// order; a key that stands twice in one object fails with duplicate_key.
std::expected<Value, Error> read_value(Reader& reader);
// A whole document as a tree.
std::expected<Value, Error> parse(std::string_view document, Limits limits);

// Writes the tree: members in stored order. Recursive, so for trees of bounded depth
// (those read are bounded by their Limits).
void write(Writer& writer, const Value& value);

// Keeps an object in byte order of its keys: inserts in place, or replaces the value of
// a key already there. Objects built only through set() are written in byte order.
void set(Object& object, std::string key, Value value);
// The first member with the key; nullptr when absent.
const Value* find(const Object& object, std::string_view key);

}  // namespace belvarn::json
