// Load arbitrary bytes as a PDF and walk what comes out: every input ends in a
// document or an error, never in a crash. Small caps keep bombs quick.

#include "formats/pdf/filter.hpp"
#include "formats/pdf/pdf.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace belvarn_formats::pdf;

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void walk(const Document& doc, const Object& o, std::string_view input) {
    (void)deref(doc, o);
    if (const auto* a = as<Array>(&o)) {
        for (const Object& item : a->items) walk(doc, item, input);
    } else if (const auto* d = as<Dictionary>(&o)) {
        for (const Entry& e : d->entries) walk(doc, e.value, input);
    } else if (const auto* s = as<Stream>(&o)) {
        // the data views the input, or what the document decrypted
        bool viewed = inside(s->data, input);
        if (doc.plain)
            for (const std::string& p : *doc.plain) viewed = viewed || inside(s->data, p);
        if (!viewed) __builtin_trap();
        const auto decoded = decode(*s, 1 << 16);
        if (decoded && decoded->size() > (1 << 16)) __builtin_trap();
        (void)filter_names(s->dict);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LoadOptions options{.max_stream_bytes = 1 << 16, .max_total_bytes = 1 << 18, .filter = {}};
    const auto doc = load(bytes, options);
    if (!doc) {
        (void)to_string(doc.error());
        return 0;
    }
    if (doc->inflated > options.max_total_bytes) __builtin_trap();
    for (std::size_t k = 1; k < doc->objects.size(); ++k)
        if (!(doc->objects[k - 1].id < doc->objects[k].id)) __builtin_trap();  // ascending, no duplicates
    for (const Indirect& o : doc->objects) walk(*doc, o.object, bytes);
    walk(*doc, Object{doc->trailer}, bytes);
    (void)catalogue(*doc);
    for (const Indirect& o : doc->objects)
        if (const auto* s = as<String>(&o.object)) (void)decode_pdf_doc(s->bytes);
    return 0;
}
