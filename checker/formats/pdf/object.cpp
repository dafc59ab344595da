/*
 * Works on PDF objects already in memory: compares them, reads and edits dictionaries by a linear
 * scan of their entries, and follows references through a loaded document. The lookups build on
 * each other: catalogue asks lookup for a trailer entry, lookup passes what get finds to deref,
 * and deref calls find for each reference in turn. Absence travels as a null pointer, which as<T>
 * passes on, so the calls nest without checks between them. The pointers returned point into the
 * dictionary or document given, so changing or destroying that can leave them dangling. The rest
 * turns load errors and PDFDocEncoding bytes into text.
 */
#include "formats/pdf/pdf.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace belvarn_formats::pdf {

bool operator==(const Array& a, const Array& b) { return a.items == b.items; }

bool operator==(const Dictionary& a, const Dictionary& b) {
    return std::ranges::equal(a.entries, b.entries,
                              [](const Entry& x, const Entry& y) { return x.key == y.key && x.value == y.value; });
}

// crypt takes no part: equal dictionaries and equal raw bytes make equal streams, whatever the
// security handler did.
bool operator==(const Stream& a, const Stream& b) { return a.dict == b.dict && a.data == b.data; }

bool operator==(const Object& a, const Object& b) { return a.value == b.value; }

const Object* get(const Dictionary& d, std::string_view key) {
    for (const Entry& e : d.entries)
        if (e.key == key) return &e.value;
    return nullptr;
}

Object* get(Dictionary& d, std::string_view key) {
    for (Entry& e : d.entries)
        if (e.key == key) return &e.value;
    return nullptr;
}

void set(Dictionary& d, std::string_view key, Object value) {
    if (Object* o = get(d, key)) *o = std::move(value);
    else d.entries.push_back(Entry{std::string(key), std::move(value)});
}

bool remove(Dictionary& d, std::string_view key) {
    const auto it = std::ranges::find(d.entries, key, &Entry::key);
    if (it == d.entries.end()) return false;
    // Removing A from A B C leaves C B. The guard keeps the last entry from being moved onto
    // itself.
    if (it != d.entries.end() - 1) *it = std::move(d.entries.back());
    d.entries.pop_back();
    return true;
}

std::optional<std::string_view> name_of(const Dictionary& d, std::string_view key) {
    if (const auto* n = as<Name>(get(d, key))) return std::string_view(n->bytes);
    return std::nullopt;
}

std::string to_string(const Error& e) {
    std::string where;
    if (e.object) where = "object " + std::to_string(e.object->number) + " " + std::to_string(e.object->generation) + " ";
    where += "at offset " + std::to_string(e.offset);
    using enum Error::Kind;
    switch (e.kind) {  // no default: a missing message fails the build
    case stream_cap: return where + " inflates past the per-stream cap of " + std::to_string(e.limit) + " bytes";
    case total_cap:
        return where + " takes the bytes inflated while loading past the cap of " + std::to_string(e.limit) + " bytes";
    case too_deep: return where + ": " + e.what;
    case encrypted: return e.what;  // about the whole document, not a place in it
    case malformed: return where + ": " + e.what;
    }
    std::unreachable();
}

const Object* find(const Document& doc, Id id) {
    const auto it = std::ranges::lower_bound(doc.objects, id, {}, &Indirect::id);
    // lower_bound relies on objects being sorted by id and gives the first one not below it, so a
    // missing id lands on its successor or the end.
    return it != doc.objects.end() && it->id == id ? &it->object : nullptr;
}

Resolved deref(const Document& doc, const Object& o) {
    Resolved r{&o, std::nullopt};
    for (std::size_t hops = 0; const auto* ref = as<Reference>(r.object); ++hops) {
        // 32 references may be followed; if the result is still a reference, there is no object,
        // but through still names the first one.
        if (hops == max_reference_chain) return {nullptr, r.through};  // a cycle, or as bad as one
        if (!r.through) r.through = ref->id;
        // A missing target makes this null, which ends the loop through as.
        r.object = find(doc, ref->id);
    }
    return r;
}

const Object* lookup(const Document& doc, const Dictionary& d, std::string_view key) {
    const Object* o = get(d, key);
    return o ? deref(doc, *o).object : nullptr;
}

const Dictionary* catalogue(const Document& doc) { return as<Dictionary>(lookup(doc, doc.trailer, "Root")); }

namespace {
// 0x18-0x1F and 0x80-0xA0 of PDFDocEncoding; 0 where undefined
constexpr std::array<char16_t, 8> low{0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr std::array<char16_t, 33> high{
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC};
}  // namespace

std::optional<std::string> decode_pdf_doc(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        // Goes first because the index b - 0x18 below needs b to be at least 0x18.
        if (b < 0x18 || b == 0x7F || b == 0xAD) return std::nullopt;
        // 0x18 reads low[0], U+02D8; 0xA0 reads high[32], U+20AC; 0x9F reads the 0 in high and is
        // refused below.
        if (b < 0x20) c = low[b - 0x18];
        else if (b >= 0x80 && b <= 0xA0) c = high[b - 0x80];
        if (c == 0) return std::nullopt;
        belvarn::text::append_utf8(out, c);
    }
    return out;
}

}  // namespace belvarn_formats::pdf
