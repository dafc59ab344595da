// Extract from arbitrary bytes: every input ends in an extraction or an error, never in
// a crash, and nothing inflates past the bounds. Small bounds keep bombs quick.

#include "formats/zugferd/extract/extract.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace extract = belvarn_formats::zugferd::extract;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const belvarn_formats::zugferd::Limits limits{1 << 16, 1 << 18, 1000};
    const auto got = extract::extract(bytes, limits);
    if (!got) {
        (void)to_string(got.error());
        return 0;
    }
    if (got->payload.size() > limits.max_stream_bytes) __builtin_trap();
    for (const auto& d : got->divergences) {
        (void)to_string(d);
        (void)extract::debug(d);
    }
    return 0;
}
