// Stream decoding under a limit: a lone FlateDecode without parameters is inflated
// here, with a raw-deflate retry for a damaged zlib wrapper; every other chain goes
// through the library's capped filters.

#include "formats/pdf/filter.hpp"
#include "formats/zugferd/extract/extract.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace belvarn_formats::zugferd::extract {

namespace {

// The smallest step by which the output buffer grows, unless the limit leaves less room. When only
// counting, it is also the largest, since no bytes are carried over between rounds.
constexpr std::uint64_t least_growth = 65536;

std::vector<std::byte> bytes_of(std::string_view s) {
    std::vector<std::byte> out(s.size());
    if (!s.empty()) std::memcpy(out.data(), s.data(), s.size());
    return out;
}

// Owns the zlib state. Copying is deleted because two owners would both call inflateEnd on it, and
// the destructor ends only what was started.
struct Inflater {
    z_stream z{};
    bool ready = false;
    // Negative window bits tell zlib to expect raw deflate, with neither header nor checksum.
    explicit Inflater(bool zlib) { ready = inflateInit2(&z, zlib ? MAX_WBITS : -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

Outcome inflate_with(std::string_view data, std::uint64_t limit, bool zlib, bool keep) {
    Inflater in(zlib);
    if (!in.ready) return Failure{"corrupt /FlateDecode data: the decompressor does not start"};
    // One byte of room beyond the limit is enough to notice an overrun: with limit 100 the buffer
    // may reach 101 bytes. The largest limit is left alone because adding one would wrap to 0.
    const std::uint64_t target = limit == UINT64_MAX ? limit : limit + 1;
    // `out` is sized to its capacity; `length` says how much of it holds data
    std::vector<std::byte> out;
    std::size_t length = 0;
    std::uint64_t discarded = 0;
    std::size_t consumed = 0;  // of data
    for (;;) {
        // When counting, the last round's bytes are added to the tally and the buffer is filled
        // again from its start.
        if (!keep) {
            discarded += length;
            length = 0;
        }
        // The buffer doubles until the target cuts it short: with limit 200000 it is asked to hold
        // 65536, 131072, then 200001 bytes.
        if (length == out.size() && length + discarded < target) {
            const std::uint64_t grow = std::min<std::uint64_t>(target - (length + discarded),
                                                               std::max<std::uint64_t>(length, least_growth));
            out.reserve(length + static_cast<std::size_t>(grow));
            out.resize(out.capacity());
        }
        // zlib counts in unsigned int: feed and take at most that much per call
        const std::size_t in_now = std::min<std::size_t>(data.size() - consumed, UINT_MAX);
        const std::size_t out_now = std::min<std::size_t>(out.size() - length, UINT_MAX);
        // The cast is needed for zlib's non-const pointer type; inflate only reads its input.
        in.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
        in.z.avail_in = static_cast<uInt>(in_now);
        in.z.next_out = reinterpret_cast<Bytef*>(out.data() + length);
        in.z.avail_out = static_cast<uInt>(out_now);
        const int status = inflate(&in.z, Z_NO_FLUSH);
        const std::size_t took = in_now - in.z.avail_in;
        const std::size_t made = out_now - in.z.avail_out;
        consumed += took;
        length += made;
        // Z_BUF_ERROR means only that this call could make no progress, which is judged below. A
        // request for a preset dictionary does end here as a failure.
        if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
            const char* why = in.z.msg != nullptr ? in.z.msg : zError(status);
            return Failure{std::string("corrupt /FlateDecode data: ") + why};
        }
        const std::uint64_t total = length + discarded;
        if (status == Z_STREAM_END || took > 0 || made > 0) {
            // The limit is tested before the end of the stream, so a complete but too long stream
            // is still past the limit.
            if (total > limit) return PastLimit{};
            if (status == Z_STREAM_END) {
                // When counting, these bytes are just the last round's; the total is the figure to
                // use.
                out.resize(length);
                return Decoded{std::move(out), total};
            }
            continue;
        }
        // There was room for output, so a call that neither reads nor writes has run out of input.
        return Failure{"corrupt /FlateDecode data: the stream ends before its end-of-stream marker"};
    }
}

Outcome decode(const pdf::Stream& stream, std::uint64_t limit, bool keep) {
    const pdf::Object* filter = pdf::get(stream.dict, "Filter");
    // An undecryptable stream takes neither short route below and is left to the library.
    const bool plain = stream.crypt != pdf::Stream::Crypt::undecryptable;
    if (filter == nullptr && plain) {
        if (stream.data.size() > limit) return PastLimit{};
        return Decoded{keep ? bytes_of(stream.data) : std::vector<std::byte>{}, stream.data.size()};
    }
    auto names = pdf::filter_names(stream.dict);
    if (!names) return Failure{"unreadable /Filter: " + pdf::to_string(names.error())};
    // An array holding just this filter counts as a lone one; the presence of /DecodeParms alone
    // is enough to go to the library.
    if (plain && names->size() == 1 && names->front() == "FlateDecode" && !pdf::get(stream.dict, "DecodeParms")) {
        const std::string_view content = stream.data;
        // Empty content decodes to nothing; the inflater would report a missing end marker.
        if (content.empty()) return Decoded{};
        Outcome first = inflate_with(content, limit, true, keep);
        if (!std::holds_alternative<Failure>(first) || content.size() <= 2) return first;
        // a damaged zlib header or checksum around sound deflate data
        Outcome retry = inflate_with(content.substr(2), limit, false, keep);
        if (!std::holds_alternative<Failure>(retry)) return retry;
        // When both attempts fail, the first message is kept, as it describes the data from its
        // real start.
        return first;
    }
    auto decoded = pdf::decode(stream, limit);
    if (!decoded) {
        if (decoded.error().kind == pdf::DecodeError::Kind::cap) return PastLimit{};
        return Failure{pdf::to_string(decoded.error())};
    }
    // Holds the result to the limit whatever the library returned.
    if (decoded->size() > limit) return PastLimit{};
    const std::uint64_t count = decoded->size();
    return Decoded{bytes_of(*decoded), count};
}

}  // namespace belvarn_formats::zugferd::extract
