#include "core/numeric/decimal.hpp"

#include <array>

namespace belvarn::numeric {

namespace {

using u64 = std::uint64_t;

constexpr std::array<u64, 20> pow10_u64 = [] {
    std::array<u64, 20> table{};
    for (unsigned k = 0; k < table.size(); ++k) table[k] = static_cast<u64>(power_of_ten(k));
    return table;
}();

// 256 bits, little-endian limbs: room for a full 96 x 96-bit product (192 bits) and
// for a coefficient aligned to scale 28 (below 2^190), plus one carry.
struct Wide {
    std::array<u64, 4> limb{};
};

Wide wide(u128 v) { return Wide{{static_cast<u64>(v), static_cast<u64>(v >> 64), 0, 0}}; }

bool fits96(const Wide& w) { return w.limb[3] == 0 && w.limb[2] == 0 && w.limb[1] <= 0xFFFF'FFFFu; }

u128 low128(const Wide& w) { return (u128{w.limb[1]} << 64) | w.limb[0]; }

std::strong_ordering compare(const Wide& a, const Wide& b) {
    for (std::size_t i = a.limb.size(); i-- > 0;)
        if (a.limb[i] != b.limb[i]) return a.limb[i] <=> b.limb[i];
    return std::strong_ordering::equal;
}

void add(Wide& a, const Wide& b) {
    u64 carry = 0;
    for (std::size_t i = 0; i < a.limb.size(); ++i) {
        const u128 t = u128{a.limb[i]} + b.limb[i] + carry;
        a.limb[i] = static_cast<u64>(t);
        carry = static_cast<u64>(t >> 64);
    }
}

// a -= b with a >= b
void subtract(Wide& a, const Wide& b) {
    u64 borrow = 0;
    for (std::size_t i = 0; i < a.limb.size(); ++i) {
        const u64 d = a.limb[i] - b.limb[i] - borrow;
        borrow = (a.limb[i] < b.limb[i] || (a.limb[i] == b.limb[i] && borrow != 0)) ? 1 : 0;
        a.limb[i] = d;
    }
}

void increment(Wide& w) {
    for (auto& l : w.limb)
        if (++l != 0) return;
}

// w *= m; the callers keep the product below 2^256
void multiply(Wide& w, u64 m) {
    u64 carry = 0;
    for (auto& l : w.limb) {
        const u128 t = u128{l} * m + carry;
        l = static_cast<u64>(t);
        carry = static_cast<u64>(t >> 64);
    }
}

void multiply_pow10(Wide& w, unsigned k) {
    for (; k > 19; k -= 19) multiply(w, pow10_u64[19]);
    if (k > 0) multiply(w, pow10_u64[k]);
}

// w /= d, giving the remainder
u64 divide(Wide& w, u64 d) {
    u128 rest = 0;
    for (std::size_t i = w.limb.size(); i-- > 0;) {
        const u128 current = (rest << 64) | w.limb[i];
        w.limb[i] = static_cast<u64>(current / d);
        rest = current % d;
    }
    return static_cast<u64>(rest);
}

// a * b for a, b below 2^128 (schoolbook on two limbs each)
Wide product(u128 a, u128 b) {
    const std::array<u64, 2> x{static_cast<u64>(a), static_cast<u64>(a >> 64)};
    const std::array<u64, 2> y{static_cast<u64>(b), static_cast<u64>(b >> 64)};
    Wide w;
    for (std::size_t i = 0; i < 2; ++i) {
        u64 carry = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            // at most (2^64-1)^2 + 2 (2^64-1) = 2^128 - 1
            const u128 t = u128{x[i]} * y[j] + w.limb[i + j] + carry;
            w.limb[i + j] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        w.limb[i + 2] = carry;
    }
    return w;
}

// An exact magnitude w / 10^scale on its way into 96 bits at a scale of at most 28.
struct Cut {
    Wide w;
    unsigned scale = 0;
    unsigned top = 0;   // the last digit dropped
    bool rest = false;  // a non-zero digit was dropped before it
};

void drop_digit(Cut& c) {
    c.rest = c.rest || c.top != 0;
    c.top = static_cast<unsigned>(divide(c.w, 10));
    --c.scale;
}

// Drops the fewest digits that bring the scale to 28 and the truncated value into
// 96 bits; stops at scale 0, where what is left is the integer part.
void truncate(Cut& c) {
    while (c.scale > 0 && (c.scale > Decimal::max_scale || !fits96(c.w))) drop_digit(c);
}

bool inexact(const Cut& c) { return c.top != 0 || c.rest; }

void round_half_even(Cut& c) {
    if (c.top > 5 || (c.top == 5 && (c.rest || (c.w.limb[0] & 1) != 0))) increment(c.w);
}

Decimal held(const Cut& c, bool negative) {
    // the callers checked fits96 and the scale
    return *make_decimal(low128(c.w), static_cast<std::uint8_t>(c.scale), negative);
}

std::expected<Decimal, ExactError> exact(Cut c, bool negative) {
    truncate(c);
    // beyond the largest magnitude 2^96 - 1 (a fraction above it counts too)
    if (!fits96(c.w) || (c.scale == 0 && inexact(c) && low128(c.w) == max_coefficient))
        return std::unexpected(ExactError::out_of_range);
    if (inexact(c)) return std::unexpected(ExactError::inexact);
    return held(c, negative);
}

std::optional<Decimal> rounded(Cut c, bool negative) {
    truncate(c);
    if (!fits96(c.w)) return std::nullopt;
    round_half_even(c);
    if (!fits96(c.w)) {
        // rounded up to 2^96: one digit less. The exact value lies in
        // [2^96 - 1/2, 2^96), so the shorter coefficient rounds up as 2^96 does
        // (it ends in 6) and then fits.
        if (c.scale == 0) return std::nullopt;
        drop_digit(c);
        round_half_even(c);
    }
    return held(c, negative);
}

// a + b, or a - b when subtract, exactly, at scale max(scale a, scale b)
Cut sum(const Decimal& a, const Decimal& b, bool subtract_b, bool& negative) {
    const unsigned scale = a.scale > b.scale ? a.scale : b.scale;
    Wide x = wide(coefficient(a));
    Wide y = wide(coefficient(b));
    multiply_pow10(x, scale - a.scale);
    multiply_pow10(y, scale - b.scale);
    const bool b_negative = b.negative != subtract_b;
    negative = a.negative;
    if (a.negative == b_negative) {
        add(x, y);
    } else if (compare(x, y) >= 0) {
        subtract(x, y);
    } else {
        subtract(y, x);
        x = y;
        negative = b_negative;
    }
    return Cut{.w = x, .scale = scale};
}

Cut mul(const Decimal& a, const Decimal& b) {
    return Cut{.w = product(coefficient(a), coefficient(b)), .scale = unsigned{a.scale} + b.scale};
}

}  // namespace

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int sign_a = is_zero(a) ? 0 : a.negative ? -1 : 1;
    const int sign_b = is_zero(b) ? 0 : b.negative ? -1 : 1;
    if (sign_a != sign_b || sign_a == 0) return sign_a <=> sign_b;
    const unsigned scale = a.scale > b.scale ? a.scale : b.scale;
    Wide x = wide(coefficient(a));
    Wide y = wide(coefficient(b));
    multiply_pow10(x, scale - a.scale);
    multiply_pow10(y, scale - b.scale);
    return sign_a > 0 ? compare(x, y) : compare(y, x);
}

std::expected<Decimal, ExactError> add_exact(const Decimal& a, const Decimal& b) {
    bool negative = false;
    const Cut c = sum(a, b, false, negative);
    return exact(c, negative);
}

std::expected<Decimal, ExactError> sub_exact(const Decimal& a, const Decimal& b) {
    bool negative = false;
    const Cut c = sum(a, b, true, negative);
    return exact(c, negative);
}

std::expected<Decimal, ExactError> mul_exact(const Decimal& a, const Decimal& b) {
    return exact(mul(a, b), a.negative != b.negative);
}

std::optional<Decimal> checked_add(const Decimal& a, const Decimal& b) {
    bool negative = false;
    const Cut c = sum(a, b, false, negative);
    return rounded(c, negative);
}

std::optional<Decimal> checked_sub(const Decimal& a, const Decimal& b) {
    bool negative = false;
    const Cut c = sum(a, b, true, negative);
    return rounded(c, negative);
}

std::optional<Decimal> checked_mul(const Decimal& a, const Decimal& b) {
    return rounded(mul(a, b), a.negative != b.negative);
}

// Long division one decimal digit at a time, all in 128 bits: the remainder stays
// below the divisor (< 2^96) and the quotient below 2^96 before each step, so
// ten times either fits.
std::optional<Decimal> checked_div(const Decimal& a, const Decimal& b) {
    const u128 divisor = coefficient(b);
    if (divisor == 0) return std::nullopt;
    const bool negative = a.negative != b.negative;
    // the quotient q + r / divisor is the value times 10^scale
    int scale = int{a.scale} - int{b.scale};
    u128 q = coefficient(a) / divisor;
    u128 r = coefficient(a) % divisor;
    const auto step = [&] {
        r *= 10;
        q = q * 10 + r / divisor;
        r %= divisor;
        ++scale;
    };
    while (scale < 0) {  // still forming the integer part
        step();
        if (q > max_coefficient) return std::nullopt;
    }
    while (r != 0 && scale < Decimal::max_scale) {
        const u128 q_before = q;
        const u128 r_before = r;
        step();
        if (q > max_coefficient) {
            q = q_before;
            r = r_before;
            --scale;
            break;
        }
    }
    if (r != 0) {
        const u128 twice = r * 2;
        if (twice > divisor || (twice == divisor && (q & 1) != 0)) ++q;
        if (q > max_coefficient) {
            // q was 2^96 - 1 and the value lies in [2^96 - 1/2, 2^96) units: one
            // digit less rounds up
            if (scale == 0) return std::nullopt;
            q = max_coefficient / 10 + 1;
            --scale;
        }
    }
    return make_decimal(q, static_cast<std::uint8_t>(scale), negative);
}

Decimal floor(const Decimal& d) {
    const u128 unit = power_of_ten(d.scale);
    u128 q = coefficient(d) / unit;
    if (d.negative && coefficient(d) % unit != 0) ++q;  // below max / 10: fits
    return *make_decimal(q, 0, d.negative);
}

Decimal round_half_even(const Decimal& d, std::uint8_t scale) {
    if (scale >= d.scale) return d;
    const u128 unit = power_of_ten(unsigned{d.scale} - scale);
    u128 q = coefficient(d) / unit;
    const u128 r = coefficient(d) % unit;
    const u128 half = unit / 2;
    if (r > half || (r == half && (q & 1) != 0)) ++q;  // below max / 10: fits
    return *make_decimal(q, scale, d.negative);
}

Decimal normalize(const Decimal& d) {
    u128 c = coefficient(d);
    std::uint8_t scale = d.scale;
    while (scale > 0 && c % 10 == 0) {
        c /= 10;
        --scale;
    }
    return *make_decimal(c, scale, d.negative);
}

char* to_chars(char* out, const Decimal& d) {
    std::array<char, 29> digits{};  // 2^96 has 29 decimal digits
    std::size_t count = 0;
    for (u128 c = coefficient(d); c != 0 || count == 0; c /= 10)
        digits[count++] = static_cast<char>('0' + static_cast<int>(c % 10));
    if (d.negative && !is_zero(d)) *out++ = '-';
    if (count <= d.scale) {
        *out++ = '0';
        *out++ = '.';
        for (std::size_t i = count; i < d.scale; ++i) *out++ = '0';
    }
    for (std::size_t i = count; i-- > 0;) {
        *out++ = digits[i];
        if (i == d.scale && i != 0 && count > d.scale) *out++ = '.';
    }
    return out;
}

std::string to_string(const Decimal& d, const fmt::Spec& spec) {
    // room for any 8-bit scale: a hand-made Decimal beyond 28 must not overrun
    std::array<char, 3 + 255> buffer{};
    const char* end = to_chars(buffer.data(), d);
    return fmt::number(spec, std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
}

}  // namespace belvarn::numeric
