// The incremental update: objects appended to a copy of the input in one fixed byte
// form, then the cross-reference section and trailer; and the scans of the input that
// decide where the previous section is and what form it has.

#include "formats/zugferd/embed/embed.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace belvarn_formats::zugferd::embed {

namespace {

// Builds the output by copying the input and appending objects behind it, so a reader starting
// from the last startxref meets the new versions first. Update::make fills the buffer, object and
// stream append to it and record each offset in entries, and finish turns the entries into a
// cross-reference section and moves the buffer out, so it comes last. Values go through one
// writer, which gives equal objects equal bytes. last_startxref and xref_is_stream scan an input
// for the kind of values that finish takes as prev and xref_stream.
constexpr std::array<char, 16> hex_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// The unsigned type matters: a negative char would shift to a negative index into the digits.
void hex_byte(std::string& out, unsigned char c) {
    out.push_back(hex_digits[c >> 4]);
    out.push_back(hex_digits[c & 15]);
}

// Covers whitespace, delimiters and bytes outside printable ASCII, and also '#', which itself
// starts an escape.
bool name_escaped(unsigned char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '\f':
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%': case '#':
        return true;
    default: return c < 0x21 || c > 0x7E;
    }
}

// Takes the name without its slash: "A B" is written as /A#20B.
void append_name(std::string& out, std::string_view name) {
    out.push_back('/');
    for (const char c : name) {
        if (name_escaped(static_cast<unsigned char>(c))) {
            out.push_back('#');
            hex_byte(out, static_cast<unsigned char>(c));
        } else {
            out.push_back(c);
        }
    }
}

void write_real(std::string& out, float f) {
    if (!std::isfinite(f)) f = 0;  // no PDF form; the parser never makes one
    // Large enough for any finite float: the greatest has 39 digits before the point, and the
    // smallest fractions need about 50 characters.
    std::array<char, 64> buf{};
    // fixed without a precision: the shortest digits that read back as the same float
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), f, std::chars_format::fixed);
    out.append(buf.data(), r.ec == std::errc{} ? r.ptr : buf.data());
}

// A stack instead of recursion: arrays nested as deep as the loader allows.
void write(std::string& out, const pdf::Object& root) {
    struct Frame {
        const pdf::Object* object;
        std::size_t next = 0;  // the item or entry to write next
    };
    std::vector<Frame> stack{{&root}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const pdf::Object& o = *f.object;
        if (const auto* a = std::get_if<pdf::Array>(&o.value)) {
            // An empty array passes both tests in one round and gives "[]".
            if (f.next == 0) out.push_back('[');
            if (f.next == a->items.size()) {
                out.push_back(']');
                stack.pop_back();
                continue;
            }
            if (f.next > 0) out.push_back(' ');
            // next is advanced before the push, because push_back may move the frames and leave f
            // dangling.
            const pdf::Object* item = &a->items[f.next++];
            stack.push_back({item});
            continue;
        }
        if (const auto* d = std::get_if<pdf::Dictionary>(&o.value)) {
            // The space comes before the end test, so a dictionary with one entry is written as
            // "<</K 1 >>", unlike an array, which has no space before its bracket.
            if (f.next == 0) out.append("<<");
            else out.push_back(' ');  // after the previous value
            if (f.next == d->entries.size()) {
                out.append(">>");
                stack.pop_back();
                continue;
            }
            const pdf::Entry& e = d->entries[f.next++];
            append_name(out, e.key);
            out.push_back(' ');
            stack.push_back({&e.value});
            continue;
        }
        // A scalar is done in one step. Popping first is fine because o refers to the object tree,
        // not to the frame.
        stack.pop_back();
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                Bytes b{out};
                if constexpr (std::is_same_v<V, pdf::Null> || std::is_same_v<V, pdf::Stream>) {
                    b << "null";  // a stream is written only by Update::stream
                } else if constexpr (std::is_same_v<V, bool>) {
                    b << (v ? "true" : "false");
                } else if constexpr (std::is_same_v<V, std::int64_t>) {
                    b << v;
                } else if constexpr (std::is_same_v<V, float>) {
                    write_real(out, v);
                } else if constexpr (std::is_same_v<V, pdf::Name>) {
                    append_name(out, v.bytes);
                } else if constexpr (std::is_same_v<V, pdf::String>) {
                    // The hex form needs no escapes for parentheses, backslashes or line ends: the
                    // bytes AB become <4142>.
                    out.push_back('<');
                    for (const char c : v.bytes) hex_byte(out, static_cast<unsigned char>(c));
                    out.push_back('>');
                } else if constexpr (std::is_same_v<V, pdf::Reference>) {
                    b << v.id.number << ' ' << v.id.generation << " R";
                } else {
                    // Containers were handled above and never get here at run time; the assertion
                    // makes a new value type fail the build.
                    static_assert(std::is_same_v<V, pdf::Array> || std::is_same_v<V, pdf::Dictionary>);
                }
            },
            o.value);
    }
}

}  // namespace

// ---- Bytes

Bytes& Bytes::operator<<(char32_t c) {
    belvarn::text::append_utf8(out, c);
    return *this;
}

Bytes& Bytes::operator<<(std::uint64_t n) {
    // The largest 64-bit value has 20 digits.
    std::array<char, 20> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    out.append(buf.data(), r.ptr);
    return *this;
}

Bytes& Bytes::operator<<(std::int64_t n) {
    // The lowest value has 19 digits and a sign, so 20 characters are enough here too.
    std::array<char, 20> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    out.append(buf.data(), r.ptr);
    return *this;
}

// Fills with zeros on the left, so 7 at width 10 gives 0000000007. A number longer than the width
// is written whole, not cut.
Bytes& Bytes::padded(std::uint64_t n, std::size_t width) {
    std::array<char, 20> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    const auto digits = static_cast<std::size_t>(r.ptr - buf.data());
    if (digits < width) out.append(width - digits, '0');
    out.append(buf.data(), r.ptr);
    return *this;
}

// ---- objects

void write_object(Update& update, const pdf::Object& object) { write(update.buffer, object); }

void write_name(Update& update, std::string_view name) { append_name(update.buffer, name); }

// Printable ASCII, and so also empty text, keeps its bytes. Other text, even with just a tab or
// line end, becomes big-endian UTF-16 behind a byte order mark, which tells a reader the encoding.
pdf::Object text(std::string_view t) {
    const bool ascii = std::ranges::all_of(t, [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (ascii) return {pdf::String{std::string(t), true}};
    std::string out = "\xFE\xFF";
    const auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    };
    belvarn::text::for_each_scalar(t, [&](char32_t c) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x10000) {
            unit(u);
        } else {
            // Scalars above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600 after the
            // subtraction, which gives D83D and DE00.
            unit(0xD800 + ((u - 0x10000) >> 10));
            unit(0xDC00 + ((u - 0x10000) & 0x3FF));
        }
    });
    return {pdf::String{std::move(out), true}};
}

std::string pdf_date(Time time) {
    using namespace std::chrono;
    // Fractions of a second are dropped and times before 1970 become its first second, so the
    // unsigned casts below never see a negative year.
    const sys_seconds seconds = std::max(floor<std::chrono::seconds>(time), sys_seconds{});
    const sys_days day = floor<days>(seconds);
    const year_month_day ymd{day};
    const hh_mm_ss hms{seconds - day};
    std::string out = "D:";
    Bytes b{out};
    b.padded(static_cast<std::uint64_t>(static_cast<int>(ymd.year())), 4);
    b.padded(static_cast<unsigned>(ymd.month()), 2).padded(static_cast<unsigned>(ymd.day()), 2);
    b.padded(static_cast<std::uint64_t>(hms.hours().count()), 2);
    b.padded(static_cast<std::uint64_t>(hms.minutes().count()), 2);
    b.padded(static_cast<std::uint64_t>(hms.seconds().count()), 2);
    return out + "+00'00'";
}

// ---- scans of the input

bool encrypted(std::string_view pdf) {
    // The min keeps the start in range: a file of 10000 bytes is searched from 5904, one of 1000
    // from 0.
    const std::string_view tail = pdf.substr(pdf.size() - std::min<std::size_t>(pdf.size(), 4096));
    return tail.find("/Encrypt") != std::string_view::npos;
}

std::optional<std::uint64_t> last_startxref(std::string_view pdf) {
    // Each incremental update adds its own startxref, so the last one is the one in force.
    const std::size_t at = pdf.rfind("startxref");
    if (at == std::string_view::npos) return std::nullopt;
    // Skips the nine letters of the keyword. The 40 bytes leave room for whitespace and the 20
    // digits of the largest offset.
    const std::string after = belvarn::text::display_lossy(pdf.substr(at + 9, 40));
    const std::vector<std::string_view> pieces = belvarn::text::words(after);
    if (pieces.empty()) return std::nullopt;
    std::string_view piece = pieces.front();
    if (piece.starts_with('+')) piece.remove_prefix(1);
    // from_chars would stop quietly at the first non-digit, so "12abc" is refused here. A number
    // too large for 64 bits is refused by the check of r below.
    if (piece.empty() || !std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint64_t value = 0;
    const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (r.ec != std::errc{} || r.ptr != piece.data() + piece.size()) return std::nullopt;
    return value;
}

bool xref_is_stream(std::string_view pdf, std::uint64_t offset) {
    // Without this test substr would throw for an offset past the end. Such an offset, like one
    // with only whitespace after it, counts as a stream.
    if (offset > pdf.size()) return true;
    std::string_view rest = pdf.substr(static_cast<std::size_t>(offset));
    const std::size_t first = rest.find_first_not_of(" \t\n\f\r");
    if (first == std::string_view::npos) return true;
    // A table begins with the keyword, while a stream begins with an object header such as "12 0
    // obj".
    return !rest.substr(first).starts_with("xref");
}

// The view points into the object, which must outlive it. Anything but a string gives an empty
// view, the same as an empty string does.
std::string_view key_bytes(const pdf::Object& o) {
    const auto* s = std::get_if<pdf::String>(&o.value);
    return s != nullptr ? std::string_view(s->bytes) : std::string_view{};
}

// Groups consecutive object numbers and relies on ascending order: 3, 4, 5, 9 gives the runs (3,
// 3) and (9, 1).
std::vector<Run> runs(std::span<const Update::Entry> entries) {
    std::vector<Run> out;
    for (const Update::Entry& e : entries) {
        // Added in 64 bits, so a run ending at the highest 32-bit number does not wrap to 0.
        if (!out.empty() && static_cast<std::uint64_t>(out.back().first) + out.back().count == e.number) {
            ++out.back().count;
        } else {
            out.push_back({e.number, 1});
        }
    }
    return out;
}

// The limit is 2 to the power of 32, the first offset that no longer fits in four bytes.
std::size_t offset_width(std::uint64_t start) { return start < 4294967296u ? 4 : 8; }

// Each row is type 1, the offset in w bytes and the generation in two, high bytes first. Offset
// 0x1234 with w 4 and generation 0 gives 01 00 00 12 34 00 00.
std::string xref_rows(std::span<const Update::Entry> sorted, std::size_t w) {
    std::string rows;
    rows.reserve(sorted.size() * (3 + w));
    for (const Update::Entry& e : sorted) {
        rows.push_back('\x01');
        for (std::size_t byte = w; byte-- > 0;) {
            rows.push_back(static_cast<char>((static_cast<std::uint64_t>(e.offset) >> (8 * byte)) & 0xFF));
        }
        rows.push_back(static_cast<char>(e.generation >> 8));
        rows.push_back(static_cast<char>(e.generation & 0xFF));
    }
    return rows;
}

// ---- the update

Update Update::make(std::string_view input) {
    Update u;
    u.buffer.reserve(input.size() + 16384 + 1);
    u.buffer.append(input);
    // Makes the first appended object start on a line of its own. The input's bytes stay in front,
    // so its old offsets remain valid.
    if (input.empty() || input.back() != '\n') u.buffer.push_back('\n');
    return u;
}

void Update::object(std::uint32_t number, std::uint16_t generation, const pdf::Object& o) {
    // Recorded before the header is written, since a cross-reference offset must point at the
    // object number.
    entries.push_back({number, generation, buffer.size()});
    Bytes{buffer} << number << ' ' << generation << " obj\n";
    write_object(*this, o);
    buffer.append("\nendobj\n");
}

void Update::stream(std::uint32_t number, std::uint16_t generation, pdf::Dictionary dict, std::string_view data) {
    // Length counts the data alone; the line end before endstream is not part of it.
    pdf::set(dict, "Length", {static_cast<std::int64_t>(data.size())});
    entries.push_back({number, generation, buffer.size()});
    Bytes{buffer} << number << ' ' << generation << " obj\n";
    write_object(*this, pdf::Object{std::move(dict)});
    buffer.append("\nstream\n");
    buffer.append(data);
    buffer.append("\nendstream\nendobj\n");
}

// Callable only on an rvalue, since it moves the buffer out and leaves the update spent. next must
// be one past the highest object number in use, because Size is derived from it.
std::string Update::finish(std::uint64_t prev, bool xref_stream, pdf::Dictionary trailer, std::uint32_t& next) && {
    constexpr auto int_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Capped because the cast would turn a greater value into a negative offset.
    pdf::set(trailer, "Prev", {static_cast<std::int64_t>(std::min(prev, int_max))});
    const std::uint32_t x = next++;
    // The section begins here, so this is the value for startxref and, in the stream form, also
    // the offset of the stream object.
    const std::size_t start = buffer.size();
    if (!xref_stream) {
        // runs needs ascending numbers, and k below walks the entries in the same order as the
        // runs.
        std::ranges::sort(entries);
        Bytes b{buffer};
        b << "xref\n";
        std::size_t k = 0;
        for (const Run& r : runs(entries)) {
            b << r.first << ' ' << r.count << '\n';
            for (std::uint32_t i = 0; i < r.count; ++i, ++k) {
                // A table row must be exactly 20 bytes: ten digits, a space, five digits, and the
                // four bytes of " n \n".
                b.padded(entries[k].offset, 10) << ' ';
                b.padded(entries[k].generation, 5) << " n \n";
            }
        }
        // No object takes the number x in this form, so x itself is one past the highest.
        pdf::set(trailer, "Size", {static_cast<std::int64_t>(x)});
        b << "trailer\n";
        write_object(*this, pdf::Object{std::move(trailer)});
        b << "\nstartxref\n" << static_cast<std::uint64_t>(start) << "\n%%EOF\n";
        return std::move(buffer);
    }
    // The cross-reference stream is an object too and lists itself, so its entry has to be there
    // before the sort.
    entries.push_back({x, 0, start});
    std::ranges::sort(entries);
    // Every other entry was written earlier and has a smaller offset, so a width that holds start
    // holds them all.
    const std::size_t w = offset_width(start);
    pdf::Array index;
    for (const Run& r : runs(entries)) {
        index.items.push_back({static_cast<std::int64_t>(r.first)});
        index.items.push_back({static_cast<std::int64_t>(r.count)});
    }
    const std::string rows = xref_rows(entries, w);
    pdf::set(trailer, "Type", {pdf::Name{"XRef"}});
    // Here x is the number of the stream itself, so with x = 12 the size is 13, where the table
    // form would say 12.
    pdf::set(trailer, "Size", {static_cast<std::int64_t>(x) + 1});
    pdf::set(trailer, "Index", {std::move(index)});
    // The widths must match the rows of xref_rows: type, offset, generation.
    pdf::set(trailer, "W", {pdf::Array{{{std::int64_t{1}}, {static_cast<std::int64_t>(w)}, {std::int64_t{2}}}}});
    // The buffer has not grown since start was taken, so the object lands exactly there. stream
    // records x a second time, but the rows and Index are already built and do not show it.
    stream(x, 0, std::move(trailer), rows);
    Bytes{buffer} << "startxref\n" << static_cast<std::uint64_t>(start) << "\n%%EOF\n";
    return std::move(buffer);
}

}  // namespace belvarn_formats::zugferd::embed
