// Embedding into arbitrary bytes: every input ends in a new file or a refusal, never in
// a crash. A first byte of 'X' makes the rest an XMP packet instead: one that parses
// must edit into one that parses and declares the invoice.

#include "formats/zugferd/embed/embed.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace embed = belvarn_formats::zugferd::embed;
    using Validated = belvarn::validation::profile::Validated<belvarn::profiles::En16931>;
    static const Validated invoice = *Validated::make(belvarn::validation::rules::testing::sample_invoice());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.starts_with('X')) {
        const std::string_view packet = bytes.substr(1);
        auto xmp = embed::Xmp::parse(packet);
        if (!xmp) {
            (void)to_string(xmp.error());
            return 0;
        }
        const std::string edited = std::move(*xmp).edit(
            packet, {belvarn_formats::zugferd::profile::Profile::En16931}, "factur-x.xml", {"t&", "<s>", "a\""});
        const auto again = embed::Xmp::parse(edited);
        if (!again || !again->existing) __builtin_trap();
        return 0;
    }
    const auto out = embed::embed(bytes, invoice, {.time = embed::Time{}});
    if (!out) (void)to_string(out.error());
    return 0;
}
