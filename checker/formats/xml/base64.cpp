#include "formats/xml/xml.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace belvarn_formats::xml {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> sextets = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(invalid);
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
}();

// The sextet of a character already moved to its place in a group of four; anything
// outside the alphabet sets the top bit, so one test checks a whole group.
constexpr std::uint32_t outside = 0x80000000u;
template <int Shift>
constexpr std::array<std::uint32_t, 256> placed = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::size_t c = 0; c < 256; ++c) t[c] = sextets[c] == invalid ? outside : std::uint32_t{sextets[c]} << Shift;
    return t;
}();

}  // namespace

std::string base64(std::span<const std::byte> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto sextet = [](std::uint32_t group, int shift) { return alphabet[(group >> shift) & 0x3Fu]; };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t g = std::to_integer<std::uint32_t>(bytes[i]) << 16 |
                                std::to_integer<std::uint32_t>(bytes[i + 1]) << 8 |
                                std::to_integer<std::uint32_t>(bytes[i + 2]);
        out += {sextet(g, 18), sextet(g, 12), sextet(g, 6), sextet(g, 0)};
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t g = std::to_integer<std::uint32_t>(bytes[i]) << 16;
        if (left == 2) g |= std::to_integer<std::uint32_t>(bytes[i + 1]) << 8;
        out += {sextet(g, 18), sextet(g, 12), left == 2 ? sextet(g, 6) : '=', '='};
    }
    return out;
}

std::expected<std::vector<std::byte>, std::string_view> decode_base64(std::string_view text) {
    std::vector<std::byte> out(text.size() / 4 * 3 + 3);  // at most; cut to size at the end
    std::size_t written = 0;
    std::size_t significant = 0;
    std::size_t padding = 0;
    std::uint32_t bits = 0;
    int bit_count = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        // between groups, four alphabet characters make three bytes at once: the bulk
        // of an attachment, whose line breaks and padding take the careful way below
        // (a whole group leaves the count of significant characters a multiple of four)
        if (bit_count == 0 && padding == 0) {
            // eight characters, six bytes, stored as one word: `out` has room for the two
            // spare bytes while eight characters are left
            while (text.size() - i >= 8) {
                const std::uint32_t a =
                    placed<18>[in[i]] | placed<12>[in[i + 1]] | placed<6>[in[i + 2]] | placed<0>[in[i + 3]];
                const std::uint32_t b =
                    placed<18>[in[i + 4]] | placed<12>[in[i + 5]] | placed<6>[in[i + 6]] | placed<0>[in[i + 7]];
                if (((a | b) & outside) != 0) break;
                const std::uint64_t word = std::uint64_t{a} << 40 | std::uint64_t{b} << 16;
                const std::uint64_t stored = std::endian::native == std::endian::little ? std::byteswap(word) : word;
                std::memcpy(out.data() + written, &stored, sizeof stored);
                written += 6;
                i += 8;
            }
            while (text.size() - i >= 4) {
                const std::uint32_t group =
                    placed<18>[in[i]] | placed<12>[in[i + 1]] | placed<6>[in[i + 2]] | placed<0>[in[i + 3]];
                if ((group & outside) != 0) break;
                out[written] = static_cast<std::byte>(group >> 16);
                out[written + 1] = static_cast<std::byte>((group >> 8) & 0xFFu);
                out[written + 2] = static_cast<std::byte>(group & 0xFFu);
                written += 3;
                i += 4;
            }
            if (i == text.size()) break;
        }
        const char ch = text[i++];
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
        if (ch == '=') {
            ++significant;
            ++padding;
            continue;
        }
        if (padding > 0) return std::unexpected("base64 content continues after its padding");
        const std::uint8_t v = sextets[static_cast<unsigned char>(ch)];
        if (v == invalid) return std::unexpected("not base64: a character outside the base64 alphabet");
        ++significant;
        bits = (bits << 6 | v) & 0xFFFFFFu;  // never more than 14 bits are pending
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            out[written++] = static_cast<std::byte>((bits >> bit_count) & 0xFFu);
        }
    }
    if (padding > 2 || significant % 4 != 0)
        return std::unexpected("not base64: the length is not a multiple of four");
    out.resize(written);
    return out;
}

}  // namespace belvarn_formats::xml
