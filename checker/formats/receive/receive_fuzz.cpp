// Any bytes through the whole front door: read, decide, and write both outputs. Nothing
// may crash, and the decision must agree with its reasons.

#include "core/report/report.hpp"
#include "formats/receive/receive.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace belvarn_formats::receive;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Received r = receive(bytes, {.require = &belvarn::profiles::XRECHNUNG});
    if (r.reasons.empty() != (r.recommendation == Recommendation::accept)) __builtin_trap();
    if (r.invoice.has_value() != r.declaration.has_value()) __builtin_trap();
    (void)to_string(r);
    (void)belvarn::report::serialize(to_interchange(r));
    return 0;
}
