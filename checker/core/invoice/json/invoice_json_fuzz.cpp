// The invoice JSON reader on any bytes: an invoice or one error, never a crash, and the
// error points inside the input.

#include "core/invoice/invoice.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto invoice = belvarn::invoice::Invoice::deserialize(input);
    if (invoice) return 0;
    const auto& e = invoice.error();
    check(e.at.offset <= size);
    check(e.at.line >= 1 && e.at.column >= 1);
    check(!belvarn::json::message(e).empty());
    return 0;
}
