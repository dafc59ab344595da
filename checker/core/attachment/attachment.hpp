#pragma once
// Attached documents (BT-125). An attachment always has a mime code and a filename
// that are not blank; the texts are kept as given, untrimmed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::attachment {

struct AttachmentError {
    enum class Kind : std::uint8_t { missing_mime_code, missing_filename };
    Kind kind = Kind::missing_mime_code;

    friend bool operator==(const AttachmentError&, const AttachmentError&) = default;
};
std::string to_string(const AttachmentError& e);

// The wire form: the same fields without the checks; it becomes an Attachment only
// through Attachment::try_from.
struct Parts {
    std::vector<std::byte> content{};
    std::string mime_code{};
    std::string filename{};

    static constexpr std::string_view type_description = "struct Parts";

    friend bool operator==(const Parts&, const Parts&) = default;
};

// Build it with make or try_from: both refuse a blank mime code or filename.
struct Attachment {
    std::vector<std::byte> content{};  // any length, possibly empty
    std::string mime_code{};           // never blank
    std::string filename{};            // never blank

    // The mime code is tested first.
    static std::expected<Attachment, AttachmentError> make(std::vector<std::byte> content, std::string mime_code,
                                                           std::string filename);
    static std::expected<Attachment, AttachmentError> try_from(Parts parts);

    friend bool operator==(const Attachment&, const Attachment&) = default;
};

}  // namespace belvarn::attachment
