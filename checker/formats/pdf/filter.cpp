/*
 * Decodes the /Filter chain of a PDF stream into plain bytes under a size cap, and compresses
 * bytes with zlib for the other direction. decode() walks the filter names, picks the parameters
 * of each and calls apply(), whose output becomes the next filter's input. The decoders push their
 * bytes into a Sink, which undoes a predictor if there is one and checks the cap before it
 * appends. Where a predictor can apply, Sink::finish() must follow the last put(), or a short last
 * row is lost. Decoding failures come back as a DecodeError and the partial output is dropped.
 */
#include "formats/pdf/filter.hpp"

#include "formats/pdf/syntax.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <limits>
#include <new>
#include <utility>

namespace belvarn_formats::pdf {

// The kinds use `what` differently: filter_list puts it mid-sentence, so "holding an integer"
// gives "/Filter holding an integer is no name or array of names". Only cap prints `limit`, and
// only corrupt prints `filter`.
std::string to_string(const DecodeError& e) {
    using enum DecodeError::Kind;
    switch (e.kind) {  // no default: a missing message fails the build
    case cap: return "the decoded data would pass the cap of " + std::to_string(e.limit) + " bytes";
    case filter_list: return "/Filter " + e.what + " is no name or array of names";
    case unsupported: return "the filter /" + e.what + " is not supported";
    case image: return "the image filter /" + e.what + " is not decoded: it yields pixels, not a file";
    case parameters: return "/DecodeParms " + e.what;
    case corrupt: return "corrupt /" + e.filter + " data: " + e.what;
    }
    // Reaching this is undefined behaviour, so kind must hold one of the enumerators above.
    std::unreachable();
}

namespace {

// The limit is 0 because to_string prints it for cap alone; errors that carry a cap build their
// DecodeError directly.
DecodeError error(DecodeError::Kind kind, std::string what) { return DecodeError{kind, std::move(what), 0}; }
DecodeError corrupt(std::string_view filter, std::string what) {
    return DecodeError{DecodeError::Kind::corrupt, std::move(what), 0, std::string(filter)};
}

// Goes by position in the variant, so the cases must follow the order of its alternatives.
// Reordering them changes these words without a build error.
std::string kind_name(const Object& o) {
    switch (o.value.index()) {
    case 0: return "null";
    case 1: return "a boolean";
    case 2: return "an integer";
    case 3: return "a real";
    case 4: return "a name";
    case 5: return "a string";
    case 6: return "an array";
    case 7: return "a dictionary";
    case 8: return "a stream";
    default: return "a reference";
    }
}

// Undoes a predictor row by row and appends the rows to `out`, never past `cap`.
class Sink {
public:
    Sink(const Predictor& p, std::uint64_t row_bytes, std::string& out, std::uint64_t cap, std::string_view filter = "FlateDecode")
        : p_(p), row_bytes_(row_bytes), out_(out), cap_(cap), filter_(filter),
          bpp_(std::max<std::uint64_t>(1, static_cast<std::uint64_t>(p.colors * p.bits) / 8)) {}

    // Takes pieces of any size, so a row may straddle calls. With a PNG predictor and 4-byte rows,
    // full is 5: a piece of 7 bytes finishes one row and leaves 2 bytes in row_ for the next call.
    std::expected<void, DecodeError> put(const unsigned char* data, std::size_t n) {
        if (p_.predictor == 1) return append(reinterpret_cast<const char*>(data), n);
        const bool png = p_.predictor >= 10;
        // PNG rows carry a type byte in front that is not part of the decoded row.
        const std::uint64_t full = row_bytes_ + (png ? 1 : 0);
        while (n > 0) {
            // the row grows with the data that arrived, never ahead of it
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, full - row_.size()));
            row_.append(reinterpret_cast<const char*>(data), take);
            data += take;
            n -= take;
            if (row_.size() == full) {
                if (auto r = finish_row(); !r) return r;
            }
        }
        return {};
    }

    std::expected<void, DecodeError> finish() {
        // After data that ended on a row boundary row_ is empty, and finish_row() must not run, as
        // it reads row[0].
        if (p_.predictor == 1 || row_.empty()) return {};
        return finish_row();  // a short last row decodes as far as it goes
    }

private:
    std::expected<void, DecodeError> append(const char* data, std::size_t n) {
        // Comparing with the room left avoids an overflow in size + n, and the min keeps the
        // subtraction from wrapping. With a cap of 10 and 8 bytes out, 2 more fit, while 3 are
        // refused whole.
        if (n > cap_ - std::min<std::uint64_t>(cap_, out_.size())) return std::unexpected(DecodeError{DecodeError::Kind::cap, {}, cap_});
        out_.append(data, n);
        return {};
    }

    // Decodes row_ in place from left to right, because each byte or sample builds on neighbours
    // that are already decoded, then appends the result.
    std::expected<void, DecodeError> finish_row() {
        auto* row = reinterpret_cast<unsigned char*>(row_.data());
        std::size_t size = row_.size();
        if (p_.predictor >= 10) {
            // The type byte of each row picks its filter, so predictors 10 to 15 all decode the
            // same way.
            const unsigned type = row[0];
            ++row;
            --size;
            if (type > 4) return std::unexpected(corrupt(filter_, "PNG predictor row type " + std::to_string(type)));
            const auto* up = reinterpret_cast<const unsigned char*>(prev_.data());
            const bool has_up = !prev_.empty();
            for (std::size_t i = 0; i < size; ++i) {
                // The neighbours are a to the left, b above and c above left; those outside the
                // image count as 0.
                const int a = i >= bpp_ ? row[i - bpp_] : 0;
                const int b = has_up ? up[i] : 0;
                const int c = (has_up && i >= bpp_) ? up[i - bpp_] : 0;
                int add = 0;
                switch (type) {
                case 0: break;
                case 1: add = a; break;
                case 2: add = b; break;
                case 3: add = (a + b) / 2; break;
                default: {
                    // Paeth: the neighbour nearest to a + b - c wins, ties going to a, then b.
                    // With a = 10, b = 20, c = 12 the estimate is 18 and the distances are 8, 2
                    // and 6, so b is added.
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    add = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                }
                }
                // The sum wraps modulo 256, as the format requires: 200 + 100 stores 44.
                row[i] = static_cast<unsigned char>(row[i] + add);
            }
            prev_.assign(reinterpret_cast<const char*>(row), size);
            // Keeps prev_ at full row length, even after a short row, so that up[i] stays in
            // range.
            prev_.resize(static_cast<std::size_t>(row_bytes_), '\0');
        } else {
            tiff(row, size);
        }
        auto r = append(reinterpret_cast<const char*>(row), size);
        // Must come after the append, since `row` points into row_.
        row_.clear();
        return r;
    }

    // horizontal differencing: each sample adds the one `colors` samples before it
    void tiff(unsigned char* row, std::size_t size) const {
        const auto colors = static_cast<std::size_t>(p_.colors);
        if (p_.bits == 8) {
            // With 3 colors, the bytes 10 20 30 1 1 1 become 10 20 30 11 21 31.
            for (std::size_t i = colors; i < size; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - colors]);
        } else if (p_.bits == 16) {
            // Samples are two bytes, high byte first, and a carry must cross between them: 0x00FF
            // plus 0x0001 gives 0x0100. The bound i + 1 < size leaves out half a sample at the end
            // of a short row.
            for (std::size_t i = 2 * colors; i + 1 < size; i += 2) {
                const unsigned v = ((row[i] << 8) | row[i + 1]) + ((row[i - 2 * colors] << 8) | row[i + 1 - 2 * colors]);
                row[i] = static_cast<unsigned char>(v >> 8);
                row[i + 1] = static_cast<unsigned char>(v);
            }
        } else {
            const auto bits = static_cast<std::size_t>(p_.bits);
            const unsigned mask = (1u << bits) - 1;
            const std::size_t samples = size * 8 / bits;
            // Samples are packed from the high bits down: with 4 bits, sample 2 is the high half
            // of byte 1 and sample 3 its low half.
            auto sample = [&](std::size_t s) { return (row[s * bits / 8] >> (8 - bits - s * bits % 8)) & mask; };
            for (std::size_t s = colors; s < samples; ++s) {
                // The mask keeps the sum within the sample's width. For one color of 4 bits, byte
                // 0x3F holds 3 and 15; 18 & 15 is 2, so the byte becomes 0x32.
                const unsigned v = (sample(s) + sample(s - colors)) & mask;
                const std::size_t shift = 8 - bits - s * bits % 8;
                unsigned char& byte = row[s * bits / 8];
                byte = static_cast<unsigned char>((byte & ~(mask << shift)) | (v << shift));
            }
        }
    }

    Predictor p_;
    // Decoded bytes in a row, without the PNG type byte; 0 when there is no predictor.
    std::uint64_t row_bytes_;
    // Belongs to the caller and must outlive the Sink.
    std::string& out_;
    std::uint64_t cap_;
    std::string_view filter_;
    std::size_t bpp_;
    // The row being collected, still encoded and with any PNG type byte in front.
    std::string row_;
    // The decoded row above, used by PNG predictors only; empty until the first row is done.
    std::string prev_;
};


// ISO 32000-1, 7.4.4: codes of 9 to 12 bits, MSB first; 256 clears the table, 257 ends.
std::expected<void, DecodeError> lzw(std::string_view data, std::int64_t early, Sink& sink) {
    // Codes have at most 12 bits, so 4096 entries cover whatever a code can index.
    constexpr std::size_t clear = 256, eod = 257, limit = 4096;
    // each code is its prefix code plus one byte; strings are rebuilt backwards
    std::array<std::uint16_t, limit> prefix{};
    std::array<unsigned char, limit> last{};
    // String lengths let a string be filled from its end. An entry is one longer than an earlier
    // one, so code k has at most k - 256 bytes, which fits in `text`.
    std::array<std::uint16_t, limit> length{};
    for (std::size_t c = 0; c < 256; ++c) {
        last[c] = static_cast<unsigned char>(c);
        length[c] = 1;
    }
    std::size_t next = 258;
    unsigned width = 9;
    // Unset at the start and after a clear, when there is no earlier string to extend and so no
    // entry to add.
    std::optional<std::size_t> previous;
    std::array<unsigned char, limit> text{};
    std::uint32_t bits = 0;
    unsigned held = 0;
    std::size_t pos = 0;
    for (;;) {
        // Refills only below the needed width, so at most 11 + 8 = 19 bits are held and the 32-bit
        // buffer loses none of them.
        while (held < width && pos < data.size()) {
            bits = (bits << 8) | static_cast<unsigned char>(data[pos++]);
            held += 8;
        }
        if (held < width) return {};  // ends without EOD, as many writers do
        // Takes the oldest `width` bits and masks off those already used. The bytes 0x80 0x0B with
        // width 9 give 0x800B >> 7 = 256, a clear, and leave 7 bits held.
        const std::size_t code = (bits >> (held - width)) & ((1u << width) - 1);
        held -= width;
        if (code == eod) return {};
        if (code == clear) {
            // Old entries stay in the arrays but cannot be reached, because codes beyond `next`
            // are refused.
            next = 258;
            width = 9;
            previous.reset();
            continue;
        }
        if (code > next || (code == next && !previous))
            return std::unexpected(corrupt("LZWDecode", "code " + std::to_string(code) + " is not in the table yet"));
        // the one code not yet in the table: the previous string and its own first byte
        const std::size_t known = code == next ? *previous : code;
        // If 'A' (65) comes first and then code 258 while next is 258, the string is "A" plus its
        // own first byte, "AA", and that also becomes entry 258.
        std::size_t n = length[known];
        // The count k ends the walk, not the prefix, which is 0 for single bytes and would lead on
        // to code 0.
        for (std::size_t c = known, k = n; k > 0; c = prefix[c]) text[--k] = last[c];
        if (code == next) text[n++] = text[0];
        // A full table takes no more entries, but its codes go on decoding until a clear.
        if (previous && next < limit) {
            prefix[next] = static_cast<std::uint16_t>(*previous);
            last[next] = text[0];
            length[next] = static_cast<std::uint16_t>(length[*previous] + 1);
            ++next;
            // With early 1 the width grows one entry sooner: codes become 10 bits when next
            // reaches 511, and with early 0 at 512. A wrong choice misreads every code after that
            // point.
            if (next + static_cast<std::size_t>(early) >= (std::size_t{1} << width) && width < 12) ++width;
        }
        if (auto r = sink.put(text.data(), n); !r) return r;
        previous = code;
    }
}

// 7.4.3: groups of five digits '!'..'u' make four bytes; z is four zeros; ~> ends.
std::expected<void, DecodeError> ascii85(std::string_view data, Sink& sink) {
    // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold, so the group is summed in
    // 64 bits and checked in flush.
    std::uint64_t value = 0;
    std::size_t count = 0;
    auto flush = [&](std::size_t digits) -> std::expected<void, DecodeError> {
        // Padding with the highest digit makes up for the digits cut off. "5l" is 20 * 85 + 75 =
        // 1775 and pads to 1090685999, whose top byte is 65, 'A'; padding with zeros would give
        // 64.
        for (std::size_t k = digits; k < 5; ++k) value = value * 85 + 84;  // pad with 'u'
        if (value > 0xFFFFFFFFu) return std::unexpected(corrupt("ASCII85Decode", "a group exceeds 2^32 - 1"));
        const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
        value = 0;
        count = 0;
        // A group of n digits carries n - 1 bytes; the rest comes from the padding.
        return sink.put(bytes, digits - 1);
    };
    for (const char c : data) {
        if (is_white(c)) continue;
        if (c == '~') break;
        // Inside a group z is no shorthand: it falls through to the range check, which refuses it.
        if (c == 'z' && count == 0) {
            static constexpr unsigned char zeros[4] = {0, 0, 0, 0};
            if (auto r = sink.put(zeros, 4); !r) return r;
            continue;
        }
        if (c < '!' || c > 'u')
            return std::unexpected(corrupt("ASCII85Decode", "byte " + std::to_string(static_cast<unsigned char>(c)) + " is no base-85 digit"));
        value = value * 85 + static_cast<std::uint64_t>(c - '!');
        if (++count == 5) {
            if (auto r = flush(5); !r) return r;
        }
    }
    // One digit holds fewer than 7 bits and cannot make a byte.
    if (count == 1) return std::unexpected(corrupt("ASCII85Decode", "the last group has a single digit"));
    if (count > 1) return flush(count);
    return {};
}

// 7.4.2: pairs of hexadecimal digits up to '>'; an odd last digit is followed by 0.
std::expected<void, DecodeError> ascii_hex(std::string_view data, Sink& sink) {
    std::array<unsigned char, 4096> chunk;
    std::size_t used = 0;
    // The first digit of a pair waits here; -1 means none is waiting.
    int high = -1;
    for (const char c : data) {
        if (is_white(c)) continue;
        if (c == '>') break;
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0)
            return std::unexpected(corrupt("ASCIIHexDecode", "byte " + std::to_string(static_cast<unsigned char>(c)) + " is no hexadecimal digit"));
        if (high < 0) {
            high = v;
            continue;
        }
        chunk[used++] = static_cast<unsigned char>(high << 4 | v);
        high = -1;
        if (used == chunk.size()) {
            if (auto r = sink.put(chunk.data(), used); !r) return r;
            used = 0;
        }
    }
    // A full chunk was flushed in the loop, so there is room for one more byte. A lone 7 becomes
    // 0x70.
    if (high >= 0) chunk[used++] = static_cast<unsigned char>(high << 4);
    return sink.put(chunk.data(), used);
}

// 7.4.5: a length byte 0-127 copies that many plus one bytes, 129-255 repeats the next
// byte 257 minus it times, 128 ends. A run cut short keeps what is there.
std::expected<void, DecodeError> run_length(std::string_view data, Sink& sink) {
    // The longest repeat is 257 - 129 = 128 bytes.
    std::array<unsigned char, 128> run;
    for (std::size_t pos = 0; pos < data.size();) {
        const unsigned length = static_cast<unsigned char>(data[pos++]);
        if (length == 128) break;
        if (length < 128) {
            // A length byte of 4 asks for 5 bytes; if 3 are left, 3 are copied.
            const std::size_t n = std::min<std::size_t>(length + 1, data.size() - pos);
            if (auto r = sink.put(reinterpret_cast<const unsigned char*>(data.data() + pos), n); !r) return r;
            pos += n;
        } else {
            if (pos == data.size()) break;
            run.fill(static_cast<unsigned char>(data[pos++]));
            // A length byte of 254 writes the byte 3 times.
            if (auto r = sink.put(run.data(), 257 - length); !r) return r;
        }
    }
    return {};
}

// Keeps image filters apart from unknown names, so that apply() can say why it does not decode
// them.
bool is_image_filter(std::string_view f) {
    return f == "DCTDecode" || f == "DCT" || f == "JPXDecode" || f == "CCITTFaxDecode" || f == "CCF" ||
           f == "JBIG2Decode";
}

}  // namespace

// Gives the names in the order they are applied in decoding. No /Filter is an empty list, not an
// error, and one wrong item refuses the whole array.
std::expected<std::vector<std::string>, DecodeError> filter_names(const Dictionary& d) {
    const Object* f = get(d, "Filter");
    if (!f) return std::vector<std::string>{};
    if (const auto* n = as<Name>(f)) return std::vector<std::string>{n->bytes};
    if (const auto* a = as<Array>(f)) {
        std::vector<std::string> names;
        for (const Object& o : a->items) {
            const auto* n = as<Name>(&o);
            if (!n) return std::unexpected(error(DecodeError::Kind::filter_list, "holding " + kind_name(o)));
            names.push_back(n->bytes);
        }
        return names;
    }
    return std::unexpected(error(DecodeError::Kind::filter_list, "being " + kind_name(*f)));
}

std::expected<Predictor, DecodeError> predictor_of(const Object* parms) {
    Predictor p;
    const auto* d = as<Dictionary>(parms);
    if (!d) return p;  // null or absent: no predictor
    // An absent key keeps the default in `into`; only a value of another type fails.
    auto read = [&](std::string_view key, std::int64_t& into) -> bool {
        const Object* o = get(*d, key);
        if (!o) return true;
        const auto* i = as<std::int64_t>(o);
        if (!i) return false;
        into = *i;
        return true;
    };
    if (!read("Predictor", p.predictor) || !read("Colors", p.colors) || !read("BitsPerComponent", p.bits) ||
        !read("Columns", p.columns))
        return std::unexpected(error(DecodeError::Kind::parameters, "holds a predictor value that is no integer"));
    const bool known = p.predictor == 1 || p.predictor == 2 || (p.predictor >= 10 && p.predictor <= 15);
    if (!known) return std::unexpected(error(DecodeError::Kind::parameters, "/Predictor " + std::to_string(p.predictor) + " is unknown"));
    // These limits keep colors * bits at 512 or less and above 0, which row_bytes_of relies on
    // when it multiplies and divides by it.
    if (p.colors < 1 || p.colors > 32)
        return std::unexpected(error(DecodeError::Kind::parameters, "/Colors " + std::to_string(p.colors) + " is not 1 to 32"));
    if (p.bits != 1 && p.bits != 2 && p.bits != 4 && p.bits != 8 && p.bits != 16)
        return std::unexpected(error(DecodeError::Kind::parameters, "/BitsPerComponent " + std::to_string(p.bits) + " is not 1, 2, 4, 8 or 16"));
    if (p.columns < 1)
        return std::unexpected(error(DecodeError::Kind::parameters, "/Columns " + std::to_string(p.columns) + " is not positive"));
    return p;
}

namespace {

// A predictor's row length, refused before anything is allocated when a row could not
// fit the output (columns <= 2^62, colors*bits <= 512).
std::expected<std::uint64_t, DecodeError> row_bytes_of(const Predictor& p, std::uint64_t cap) {
    if (p.predictor == 1) return 0;
    const auto columns = static_cast<std::uint64_t>(p.columns);
    const auto per = static_cast<std::uint64_t>(p.colors * p.bits);
    // The first test keeps columns * per + 7 from overflowing, so it must stand before the second,
    // which computes it.
    if (columns > (std::numeric_limits<std::uint64_t>::max() - 7) / per || (columns * per + 7) / 8 > cap)
        return std::unexpected(DecodeError{DecodeError::Kind::parameters,
                                           "/Columns " + std::to_string(p.columns) + " makes rows longer than the cap of " +
                                               std::to_string(cap) + " bytes",
                                           cap});
    // Rows end on a whole byte: 10 columns of one 1-bit color take (10 + 7) / 8 = 2 bytes.
    return (columns * per + 7) / 8;
}

}  // namespace

std::expected<std::string, DecodeError> inflate(std::string_view data, std::uint64_t cap, const Predictor& p) {
    const auto row_bytes = row_bytes_of(p, cap);
    if (!row_bytes) return std::unexpected(row_bytes.error());
    std::string out;
    Sink sink(p, *row_bytes, out, cap);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::unexpected(error(DecodeError::Kind::corrupt, "zlib cannot start"));
    std::array<unsigned char, 65536> buffer;
    std::size_t fed = 0;
    // Starts as success, so a plain break from the loop keeps the output and only an assigned
    // error discards it.
    std::expected<void, DecodeError> status;
    for (;;) {
        if (zs.avail_in == 0 && fed < data.size()) {
            // zlib counts its input in a uInt, so longer data is fed in several pieces.
            const std::size_t n = std::min<std::size_t>(data.size() - fed, std::numeric_limits<uInt>::max());
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
            zs.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - zs.avail_out;
        if (produced > 0) {
            // Handled before rc is looked at, since the call that ends the stream can also deliver
            // bytes. A cap error stops here, so a small input cannot expand without bound.
            status = sink.put(buffer.data(), produced);
            if (!status) break;
        }
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed == data.size()) break;  // cut short: keep what came, as readers do
        if (rc == Z_BUF_ERROR) continue;
        status = std::unexpected(error(DecodeError::Kind::corrupt, zs.msg ? zs.msg : "zlib error " + std::to_string(rc)));
        break;
    }
    // Each way out of the loop leads here, which frees zlib's state before any return.
    inflateEnd(&zs);
    if (status) status = sink.finish();
    if (!status) return std::unexpected(status.error());
    return out;
}

std::string deflate(std::string_view data) {
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) throw std::bad_alloc();  // zlib fails here only for memory
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    // zlib counts each call's bytes in 32 bits: at most 1 GiB in and out at a time
    constexpr std::size_t piece = std::size_t{1} << 30;
    std::size_t taken = 0;
    int status = Z_OK;
    do {
        // Input is refilled only once zlib has used up the last piece, and `taken` counts bytes
        // handed over, not bytes compressed.
        if (z.avail_in == 0) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + taken));
            z.avail_in = static_cast<uInt>(std::min(data.size() - taken, piece));
            taken += z.avail_in;
        }
        if (z.avail_out == 0) {
            const std::size_t used = z.total_out;
            // Growing may move the string, so next_out is set again from total_out right after.
            if (used == out.size()) out.resize(out.size() * 2 + 64);
            z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            z.avail_out = static_cast<uInt>(std::min(out.size() - used, piece));
        }
        // Z_FINISH starts with the call that holds the last piece and must be repeated until
        // Z_STREAM_END, as the output may need more room.
        status = ::deflate(&z, taken == data.size() ? Z_FINISH : Z_NO_FLUSH);
    } while (status != Z_STREAM_END && status != Z_STREAM_ERROR);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Runs one filter, by its full or short name. The cap bounds this filter's output alone, and parms
// matter only to the Flate and LZW filters.
std::expected<std::string, DecodeError> apply(std::string_view f, std::string_view data, std::uint64_t cap,
                                              const Object* parms) {
    if (f == "FlateDecode" || f == "Fl") {
        auto p = predictor_of(parms);
        if (!p) return std::unexpected(p.error());
        return inflate(data, cap, *p);
    }
    std::string out;
    std::expected<void, DecodeError> status;
    if (f == "LZWDecode" || f == "LZW") {
        auto p = predictor_of(parms);
        if (!p) return std::unexpected(p.error());
        std::int64_t early = 1;
        if (const auto* d = as<Dictionary>(parms); d && get(*d, "EarlyChange")) {
            const auto* e = as<std::int64_t>(get(*d, "EarlyChange"));
            if (!e || (*e != 0 && *e != 1)) return std::unexpected(error(DecodeError::Kind::parameters, "/EarlyChange is not 0 or 1"));
            early = *e;
        }
        const auto row_bytes = row_bytes_of(*p, cap);
        if (!row_bytes) return std::unexpected(row_bytes.error());
        Sink sink(*p, *row_bytes, out, cap, "LZWDecode");
        status = lzw(data, early, sink);
        // Only after success: a decoding error must not be replaced by the result of the last row.
        if (status) status = sink.finish();
    } else if (f == "ASCII85Decode" || f == "A85") {
        Sink sink({}, 0, out, cap);
        status = ascii85(data, sink);
    } else if (f == "ASCIIHexDecode" || f == "AHx") {
        Sink sink({}, 0, out, cap);
        status = ascii_hex(data, sink);
    } else if (f == "RunLengthDecode" || f == "RL") {
        Sink sink({}, 0, out, cap);
        status = run_length(data, sink);
    } else if (is_image_filter(f)) {
        return std::unexpected(error(DecodeError::Kind::image, std::string(f)));
    } else {
        return std::unexpected(error(DecodeError::Kind::unsupported, std::string(f)));
    }
    if (!status) return std::unexpected(status.error());
    return out;
}

// Each stage is held to the cap, intermediate results included, so a chain fails if one step grows
// too large even when the final output would be small.
std::expected<std::string, DecodeError> decode(const Stream& s, std::uint64_t cap) {
    if (s.crypt == Stream::Crypt::undecryptable) return std::unexpected(corrupt("Crypt", "the stream does not decrypt"));
    auto names = filter_names(s.dict);
    if (!names) return std::unexpected(names.error());
    const Object* parms = get(s.dict, "DecodeParms");
    std::string current;
    bool owned = false;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const Object* mine = parms;
        // An array pairs parameters with filters by index, and a missing item means none. A single
        // dictionary belongs to the first filter only.
        if (const auto* a = as<Array>(parms)) mine = i < a->items.size() ? &a->items[i] : nullptr;
        else if (i > 0) mine = nullptr;
        const std::string& f = (*names)[i];
        if (f == "Crypt") {
            const auto* d = as<Dictionary>(mine);
            const auto name = d ? name_of(*d, "Name") : std::nullopt;
            // A named filter other than Identity passes only if the stream was already decrypted;
            // otherwise the bytes would still be encrypted.
            if (s.crypt != Stream::Crypt::decrypted && name && *name != "Identity")
                return std::unexpected(error(DecodeError::Kind::unsupported, "Crypt with the crypt filter /" + std::string(*name)));
            continue;  // the security handler applies crypt filters while loading
        }
        // The view into `current` stays valid during the call, because the result is a new string
        // that replaces it only afterwards.
        auto next = apply(f, owned ? std::string_view(current) : s.data, cap, mine);
        if (!next) return std::unexpected(next.error());
        current = std::move(*next);
        // A flag rather than a test for emptiness, since a filter may rightly produce no bytes and
        // the next must not start again from the raw data.
        owned = true;
    }
    if (!owned) {
        // Without a filter, or with Crypt alone, no Sink has checked the size, so the cap is
        // applied here before the copy.
        if (s.data.size() > cap) return std::unexpected(DecodeError{DecodeError::Kind::cap, {}, cap});
        current.assign(s.data);
    }
    return current;
}

}  // namespace belvarn_formats::pdf
