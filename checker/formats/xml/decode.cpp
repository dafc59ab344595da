/*
 * Turns the raw bytes of a document into UTF-8 text, or names the encoding that stops it. decode
 * looks at the first bytes: a UTF-8 mark is dropped, UTF-16 with a mark goes through utf16, UTF-32
 * marks and unmarked UTF-16 are refused, and anything else must be valid UTF-8. The XML
 * declaration is read only after that, because its scan decodes scalars and so needs text already
 * in UTF-8. A declared name that differs from the detected encoding is an error that carries that
 * name.
 */
#include "core/text/text.hpp"
#include "formats/xml/xml.hpp"

#include <utility>

namespace belvarn_formats::xml {
namespace {

using belvarn::text::ascii_iequals;

std::unexpected<Error> encoding_error(std::string text) {
    return std::unexpected(Error{Error::Encoding{std::move(text)}});
}

// Steps by whole scalars, not bytes, so a no-break space (two bytes, C2 A0) counts as one blank;
// gives s.size() when nothing else follows.
std::size_t skip_white_space(std::string_view s, std::size_t pos) {
    while (pos < s.size()) {
        const auto d = belvarn::text::decode(s, pos);
        if (!belvarn::text::is_white_space(d.scalar)) break;
        pos += d.length;
    }
    return pos;
}

// The encoding name an XML declaration at the very start gives, when it gives one.
std::optional<std::string_view> declared_encoding(std::string_view t) {
    constexpr std::string_view open = "<?xml";
    if (!t.starts_with(open)) return std::nullopt;
    const std::size_t close = t.find("?>", open.size());
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view decl = t.substr(open.size(), close - open.size());
    const std::size_t key = decl.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    std::size_t pos = skip_white_space(decl, key + std::string_view("encoding").size());
    if (pos >= decl.size() || decl[pos] != '=') return std::nullopt;
    pos = skip_white_space(decl, pos + 1);
    if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return std::nullopt;
    const std::size_t end = decl.find(decl[pos], pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return decl.substr(pos + 1, end - pos - 1);
}

// Letter case is ignored but nothing else: "utf-8" passes for UTF-8, while "UTF8" and, after a
// UTF-16 mark, "UTF-16LE" fail. Text without a readable declaration passes too.
std::expected<void, Error> check_declaration(std::string_view t, std::string_view detected) {
    const auto declared = declared_encoding(t);
    if (!declared || (declared->size() == detected.size() && ascii_iequals(*declared, detected))) return {};
    return encoding_error(std::string(*declared));
}

}  // namespace

std::expected<std::string, Error> utf16(std::string_view bytes, ByteOrder order) {
    if (bytes.size() % 2 != 0) return encoding_error("invalid UTF-16");
    // Through unsigned char first: a plain char of 0xE4 may be negative and would fill the upper
    // bits when widened.
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return order == ByteOrder::little_endian ? char32_t{a} | (char32_t{b} << 8) : (char32_t{a} << 8) | char32_t{b};
    };
    std::string out;
    out.reserve(bytes.size() / 2 * 3 / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF) return encoding_error("invalid UTF-16");
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (bytes.size() - i < 4) return encoding_error("invalid UTF-16");
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return encoding_error("invalid UTF-16");
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // The pair took four bytes; the loop's own step adds the other two.
            i += 2;
        }
        belvarn::text::append_utf8(out, c);
    }
    return out;
}

// UTF-8 input is viewed, not copied, so the bytes must outlive the result; UTF-16 input is
// converted into a string the result owns.
std::expected<Decoded, Error> decode(std::string_view b) {
    const auto starts = [&](std::string_view prefix) { return b.starts_with(prefix); };
    Decoded out;
    std::string_view detected = "UTF-8";
    if (starts("\xEF\xBB\xBF")) {
        out.text = b.substr(3);
        if (!belvarn::text::is_valid_utf8(out.text)) return encoding_error("invalid UTF-8");
    } else if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4))) {
        // before UTF-16: the little-endian mark begins with UTF-16's
        return encoding_error("UTF-32");
    } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const ByteOrder order = b[0] == '\xFF' ? ByteOrder::little_endian : ByteOrder::big_endian;
        auto t = utf16(b.substr(2), order);
        if (!t) return std::unexpected(std::move(t.error()));
        // On the heap, so the view in text still points at the characters after the result is
        // moved.
        out.owned = std::make_unique<const std::string>(std::move(*t));
        out.text = *out.owned;
        detected = "UTF-16";
    } else if (starts(std::string_view("<\0", 2)) || starts(std::string_view("\0<", 2))) {
        return encoding_error("UTF-16 without a byte-order mark");
    } else {
        out.text = b;
        if (!belvarn::text::is_valid_utf8(out.text)) return encoding_error("invalid UTF-8");
    }
    // a second mark would hide the declaration from the check below
    if (out.text.starts_with("\xEF\xBB\xBF")) {
        return encoding_error(std::string(detected) + " with a second byte-order mark");
    }
    if (auto ok = check_declaration(out.text, detected); !ok) return std::unexpected(std::move(ok.error()));
    return out;
}

}  // namespace belvarn_formats::xml
