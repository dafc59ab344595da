#include "formats/xml/xml.hpp"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// Sixteen characters at a time with SSSE3 byte shuffles: a character is in the alphabet
// when its high nibble's bit is set in the row of its low nibble (a bitmap of ASCII), and
// its sextet is the character plus an offset chosen by the high nibble ("/" apart).
// Writes sixteen bytes, twelve of them meant; returns the characters it took, a multiple
// of sixteen, stopping before the first group with anything else (blanks, padding).
constexpr std::array<std::uint8_t, 16> alphabet_rows = [] {
    std::array<std::uint8_t, 16> rows{};
    for (const char c : alphabet) {
        const auto u = static_cast<unsigned char>(c);
        rows[u & 0x0Fu] = static_cast<std::uint8_t>(rows[u & 0x0Fu] | 1u << (u >> 4));
    }
    return rows;
}();

__attribute__((target("ssse3"))) std::size_t decode_sixteens(const unsigned char* in, std::size_t size,
                                                               std::byte* out) {
    const __m128i rows = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphabet_rows.data()));
    const __m128i bit_of_high = _mm_setr_epi8(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    // by high nibble; index 1 (no character of the alphabet) serves "/", whose nibble is 2
    const __m128i offsets = _mm_setr_epi8(0, 63 - '/', 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0,
                                          0, 0, 0, 0);
    const __m128i low_nibble = _mm_set1_epi8(0x0F);
    const __m128i in_order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t done = 0;
    for (; size - done >= 16; done += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), low_nibble);
        const __m128i low = _mm_and_si128(chars, low_nibble);
        const __m128i found = _mm_and_si128(_mm_shuffle_epi8(rows, low), _mm_shuffle_epi8(bit_of_high, high));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(found, _mm_setzero_si128())) != 0) break;
        const __m128i slash = _mm_cmpeq_epi8(chars, _mm_set1_epi8('/'));
        const __m128i values = _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, _mm_add_epi8(high, slash)));
        // pairs to twelve bits, pairs of those to twenty-four, then the three bytes of each in order
        const __m128i twelves = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i groups = _mm_madd_epi16(twelves, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done / 4 * 3), _mm_shuffle_epi8(groups, in_order));
    }
    return done;
}

bool has_ssse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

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
#if defined(__x86_64__)
            // `out` has room for the four spare bytes while twenty-four characters are left
            if (text.size() - i >= 24 && has_ssse3()) {
                const std::size_t taken = decode_sixteens(in + i, text.size() - i - 8, out.data() + written);
                i += taken;
                written += taken / 4 * 3;
            }
#endif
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
