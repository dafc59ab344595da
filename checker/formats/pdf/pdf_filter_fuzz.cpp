// Arbitrary data through each filter and each crypt method: every input ends in bytes
// within the cap or an error, never in a crash. The first byte picks the filter, its
// parameters and a cipher; the rest is the data.

#include "formats/pdf/filter.hpp"
#include "formats/pdf/pdf.hpp"
#include "formats/pdf/security.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace belvarn_formats::pdf;

constexpr std::uint64_t cap = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned pick = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    static constexpr std::array<std::string_view, 7> filters{"FlateDecode",    "LZWDecode",       "ASCII85Decode", "ASCIIHexDecode",
                                                             "RunLengthDecode", "DCTDecode", "Crypt"};
    static constexpr std::array<std::string_view, 4> parms{
        "null", "<< /EarlyChange 0 >>", "<< /Predictor 12 /Columns 3 /Colors 2 >>", "<< /Predictor 2 /BitsPerComponent 4 /Columns 5 >>"};
    const auto p = parse_object(parms[(pick >> 3) % parms.size()]);
    const auto out = apply(filters[pick % filters.size()], rest, cap, &*p);
    if (out && out->size() > cap) __builtin_trap();
    if (!out) (void)to_string(out.error());

    // the same data as a string or stream of object 7 under each method
    const Security s{.key = std::string(pick & 1 ? 32 : 16, static_cast<char>(pick))};
    for (const CryptMethod m : {CryptMethod::rc4, CryptMethod::aes128, CryptMethod::aes256}) {
        const auto plain = decrypt(s, m, {7, 0}, rest);
        if (plain && plain->size() > rest.size()) __builtin_trap();
    }
    return 0;
}
