// Read arbitrary bytes as a CII invoice: whatever the root, the reader returns an
// invoice and its entries and never crashes. Small limits keep large inputs quick.

#include "formats/cii/read/read.hpp"
#include "formats/xml/xml.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace belvarn_formats;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = xml::decode(bytes);
    if (!decoded) return 0;
    const auto doc = xml::parse(decoded->text, xml::Limits{.depth = 32, .nodes = 100000});
    if (!doc) return 0;
    cii::read::Reader reader;
    (void)reader.read(xml::document_element(*doc));
    // every entry says where and what
    for (const auto& e : std::move(reader).finish()) {
        if (e.path.empty() || e.message.empty()) __builtin_trap();
    }
    return 0;
}
