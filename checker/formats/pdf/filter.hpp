#pragma once
// Stream filters: the /Filter list and capped decoding as the bytes arrive. FlateDecode
// and LZWDecode (with the PNG and TIFF predictors), ASCII85Decode, ASCIIHexDecode,
// RunLengthDecode and the identity /Crypt filter; image filters are refused by name.

#include "formats/pdf/pdf.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::pdf {

struct DecodeError {
    enum class Kind : std::uint8_t {
        cap,          // the output would pass the cap
        filter_list,  // /Filter is no name or array of names
        unsupported,  // a filter we do not know
        image,        // an image filter: its output is pixels, never a file we read
        parameters,   // /DecodeParms out of range
        corrupt,      // the data does not decode
    };
    Kind kind = Kind::corrupt;
    std::string what;
    std::uint64_t limit = 0;  // the cap, for Kind::cap
    std::string filter = "FlateDecode";  // the filter whose data is corrupt
};
std::string to_string(const DecodeError& e);

// The names of /Filter in order; none when absent.
std::expected<std::vector<std::string>, DecodeError> filter_names(const Dictionary& stream_dict);

struct Predictor {
    std::int64_t predictor = 1;  // 1 none, 2 TIFF, 10-15 PNG
    std::int64_t colors = 1;
    std::int64_t bits = 8;
    std::int64_t columns = 1;
};
// The predictor of a /DecodeParms dictionary (absent entries take their defaults).
std::expected<Predictor, DecodeError> predictor_of(const Object* decode_parms);

// Inflates zlib data and undoes the predictor, row by row as the bytes arrive; no more
// than cap bytes are ever produced: one more is DecodeError::Kind::cap.
std::expected<std::string, DecodeError> inflate(std::string_view data, std::uint64_t cap, const Predictor& p = {});

// zlib at level 6.
std::string deflate(std::string_view data);

// One filter over data under the cap; `parms` is its /DecodeParms entry (null or absent
// for none). Abbreviated names (AHx, A85, LZW, Fl, RL) are taken too.
std::expected<std::string, DecodeError> apply(std::string_view filter, std::string_view data, std::uint64_t cap,
                                              const Object* parms = nullptr);

// The stream's data through its whole filter chain, each stage under the cap. A /Crypt
// filter passes data through: /Identity always, a named one only when the security
// handler has already decrypted the stream with it.
std::expected<std::string, DecodeError> decode(const Stream& s, std::uint64_t cap);

}  // namespace belvarn_formats::pdf
