// The invoice JSON reader and writer on any bytes: an invoice or one error, never a
// crash, and the error points inside the input. An envelope that reads writes and reads
// back to the same invoice; bytes the front door reads as XML go model, tree, text and
// model again unchanged, and their text is the same bytes each time it is written.

#include "core/invoice/invoice.hpp"
#include "core/invoice/round_trip_testing.hpp"
#include "formats/read.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok, std::string_view what = "") {
    if (ok) return;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

void round_trips(const belvarn::invoice::Invoice& invoice) {
    const std::string fault = belvarn::invoice::testing::round_trip_fault(invoice);
    check(fault.empty(), fault);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto invoice = belvarn::invoice::Invoice::deserialize(input);
    if (invoice) {
        round_trips(*invoice);
    } else {
        const auto& e = invoice.error();
        check(e.at.offset <= size);
        check(e.at.line >= 1 && e.at.column >= 1);
        check(!belvarn::json::message(e).empty());
    }
    if (const auto xml = belvarn_formats::read_xml(input)) round_trips(xml->invoice);
    return 0;
}
