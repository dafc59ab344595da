// Any bytes converted into both syntaxes: nothing may crash, a loss refuses exactly when
// loss is not allowed, and whatever is written reads back as the syntax it was written in.

#include "formats/read.hpp"
#include "formats/write.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace belvarn_formats;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const Syntax target : {Syntax::ubl, Syntax::cii}) {
        const auto allowed = convert(bytes, target, true);
        const auto refused = convert(bytes, target, false);
        if (!allowed) {
            // loss allowed, only reading and writing can refuse, and they refuse alike
            if (std::holds_alternative<ConvertError::Lost>(allowed.error().value)) __builtin_trap();
            if (refused || refused.error().value.index() != allowed.error().value.index()) __builtin_trap();
            (void)to_string(allowed.error());
            continue;
        }
        if (!std::ranges::all_of(allowed->lost, is_loss)) __builtin_trap();
        if (refused.has_value() != allowed->lost.empty()) __builtin_trap();
        const auto back = read(allowed->written.text);
        if (!back || back->syntax != target) __builtin_trap();
    }
    return 0;
}
