// Read arbitrary bytes as a UBL document: whatever the tree holds, the reader ends in
// an invoice and entries, never in a crash. The root's name and namespace are not
// checked here, so every shape of tree reaches the walkers.

#include "formats/ubl/read/read.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace belvarn_formats;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = xml::decode(bytes);
    if (!decoded) return 0;
    const auto doc = xml::parse(decoded->text, xml::Limits{.depth = 16, .nodes = 100000});
    if (!doc) return 0;
    ubl::read::Reader reader;
    const auto invoice = reader.read(xml::document_element(*doc));
    const auto entries = std::move(reader).finish();
    for (const report::Entry& e : entries) {
        if (e.path.empty() || e.message.empty()) __builtin_trap();
    }
    (void)invoice;
    return 0;
}
