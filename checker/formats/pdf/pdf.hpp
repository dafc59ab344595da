#pragma once
// Our PDF object library: the objects of a PDF file (ISO 32000-1, 7.3), loaded from
// memory through its cross-reference sections, object streams and, when those lie, a
// linear repair scan, and decrypted when the empty user password opens them.
// Everything a file can make us inflate is capped by the caller.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn_formats::pdf {

// An indirect object's identifier.
struct Id {
    std::uint32_t number = 0;
    std::uint16_t generation = 0;
    friend auto operator<=>(const Id&, const Id&) = default;
};

struct Object;
struct Entry;

struct Null {
    friend bool operator==(Null, Null) = default;
};
struct Name {
    std::string bytes;  // decoded: /A#20B holds "A B"
    friend bool operator==(const Name&, const Name&) = default;
};
struct String {
    std::string bytes;  // decoded escapes
    bool hex = false;   // written <...> rather than (...)
    friend bool operator==(const String&, const String&) = default;
};
struct Array {
    std::vector<Object> items;
};
// Insertion-ordered: set replaces in place, a new key appends, removal moves the
// last entry into the gap.
struct Dictionary {
    std::vector<Entry> entries;
};
struct Stream {
    Dictionary dict;
    std::string_view data;  // raw, still filtered; views the bytes given to load, or the document's plain text
    // What the security handler did with data: a stream that does not decrypt fails
    // when it is decoded, not the whole load.
    enum class Crypt : std::uint8_t { plain, decrypted, undecryptable };
    Crypt crypt = Crypt::plain;
};
struct Reference {
    Id id;
    friend bool operator==(const Reference&, const Reference&) = default;
};

struct Object {
    std::variant<Null, bool, std::int64_t, float, Name, String, Array, Dictionary, Stream, Reference> value;
};
struct Entry {
    std::string key;  // decoded name bytes, without the slash
    Object value;
};

bool operator==(const Array&, const Array&);
bool operator==(const Dictionary&, const Dictionary&);  // same entries in the same order
bool operator==(const Stream&, const Stream&);
bool operator==(const Object&, const Object&);

template <class T>
const T* as(const Object* o) {
    return o ? std::get_if<T>(&o->value) : nullptr;
}
template <class T>
T* as(Object* o) {
    return o ? std::get_if<T>(&o->value) : nullptr;
}

const Object* get(const Dictionary& d, std::string_view key);
Object* get(Dictionary& d, std::string_view key);
void set(Dictionary& d, std::string_view key, Object value);
bool remove(Dictionary& d, std::string_view key);
// The name under key, when it is one.
std::optional<std::string_view> name_of(const Dictionary& d, std::string_view key);

// ---- syntax

// Deeper nesting fails: the parser keeps its own stack, but the objects it builds
// are destroyed recursively.
inline constexpr std::size_t max_depth = 256;

struct ParseError {
    std::string what;
    std::size_t offset = 0;  // where in the text it went wrong
};
// One direct object from text (no streams, no "obj" wrapper), as found in a content
// or a test table. Trailing text after the object is ignored.
std::optional<Object> parse_object(std::string_view text, ParseError* error = nullptr);

// ---- loading

struct Error {
    enum class Kind : std::uint8_t {
        stream_cap,  // one stream inflated past the per-stream cap
        total_cap,   // the streams inflated while loading passed the cap on their sum
        too_deep,    // objects nest past max_depth
        encrypted,   // the security handler does not open it: what says why
        malformed,   // anything else: what, where
    };
    Kind kind = Kind::malformed;
    std::string what;
    std::optional<Id> object;   // the object concerned, when known
    std::uint64_t offset = 0;   // byte offset in the file
    std::uint64_t limit = 0;    // the cap, for the two cap kinds
};
std::string to_string(const Error& e);

struct LoadOptions {
    std::uint64_t max_stream_bytes = 67108864;  // one inflated stream (cross-reference and object streams too)
    std::uint64_t max_total_bytes = UINT64_MAX;  // all streams inflated while loading
    // Offered each object as it is read (and decrypted); it may rewrite the object, and
    // drops it by returning false. Objects inside an object stream are offered after the stream.
    std::function<bool(Id, Object&)> filter;
};

struct Indirect {
    Id id;
    Object object;
};

struct Document {
    std::vector<Indirect> objects;  // ascending (number, generation)
    Dictionary trailer;             // the newest trailer (or the repaired one)
    std::uint32_t highest_number = 0;  // the highest object number met while loading
    std::uint64_t inflated = 0;        // bytes inflated while loading (cross-reference and object streams)
    bool encrypted = false;            // the trailer has /Encrypt
    bool decrypted = false;            // and the standard security handler opened it with the empty password
    bool repaired = false;             // the cross-references were wrong and the file was scanned
    // Decrypted stream data, which the streams view; shared by copies of the document.
    std::shared_ptr<std::deque<std::string>> plain;
};

// The document views `bytes`: keep them alive as long as it is used. An encrypted
// document is decrypted while loading when the empty user password opens it; one that
// needs another password or another handler fails with Error::Kind::encrypted.
std::expected<Document, Error> load(std::string_view bytes, const LoadOptions& options = {});

const Object* find(const Document& doc, Id id);

// Follows references; `through` is the identifier of the first reference followed.
// A reference to a missing object, or a chain longer than max_reference_chain (a
// cycle included), resolves to no object.
inline constexpr std::size_t max_reference_chain = 32;
struct Resolved {
    const Object* object = nullptr;
    std::optional<Id> through;
};
Resolved deref(const Document& doc, const Object& o);
// The dictionary's entry under key, dereferenced; null when absent or unresolvable.
const Object* lookup(const Document& doc, const Dictionary& d, std::string_view key);
// The trailer's /Root, dereferenced, when it is a dictionary.
const Dictionary* catalogue(const Document& doc);

// ---- PDFDocEncoding

// The text of bytes in PDFDocEncoding as UTF-8, or nothing when a byte is undefined
// there (0x00-0x17, 0x7F, 0x9F, 0xAD).
std::optional<std::string> decode_pdf_doc(std::string_view bytes);

}  // namespace belvarn_formats::pdf
