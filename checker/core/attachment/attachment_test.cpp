/*
 * Runs one table of mime code and filename pairs through both make and try_from, which holds the
 * two to the same answers. A row expects either success or one kind of error, and on success the
 * content and both texts must come back unchanged. Separate tests cover empty content, raw bytes
 * and the wording of the error messages.
 */
#include "core/attachment/attachment.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace belvarn::attachment {
namespace {

using enum AttachmentError::Kind;

// Turns each char into one byte, so "%PDF" gives four bytes and no terminating zero.
std::vector<std::byte> bytes(std::string_view s) {
    std::vector<std::byte> out;
    for (const char c : s) out.push_back(static_cast<std::byte>(c));
    return out;
}

struct Case {
    const char* name;
    std::string mime_code;
    std::string filename;
    // An empty initialiser means success; otherwise this holds just the kind, not a whole
    // AttachmentError.
    std::expected<void, AttachmentError::Kind> want;
};

// blank is Unicode White_Space, not isspace; the texts are stored untrimmed
const Case cases[] = {
    {"plain", "application/pdf", "a.pdf", {}},
    {"both blank: the mime code is named", "   ", "\t", std::unexpected(missing_mime_code)},
    {"empty mime code", "", "a.pdf", std::unexpected(missing_mime_code)},
    {"no-break space only", "\u00A0", "a.pdf", std::unexpected(missing_mime_code)},
    {"ideographic space and line separator", "\u3000\u2028", "a.pdf", std::unexpected(missing_mime_code)},
    {"empty filename", "text/csv", "", std::unexpected(missing_filename)},
    {"filename of line breaks", "text/csv", "\r\n\u0085", std::unexpected(missing_filename)},
    {"padded texts are kept", " application/pdf ", "\ta.pdf ", {}},
    {"zero width space is not white space", "\u200B", "\u200B", {}},
    {"invalid UTF-8 is not blank", "\xFF", "a", {}},
};

TEST(Attachment, MakeRefusesABlankMimeCodeThenABlankFilename) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = Attachment::make(bytes("%PDF"), c.mime_code, c.filename);
        // A mismatch must end the test here, because the lines below read error() or the value
        // according to this answer.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) {
            EXPECT_EQ(got.error().kind, c.want.error());
            continue;
        }
        EXPECT_EQ(got->content, bytes("%PDF"));
        EXPECT_EQ(got->mime_code, c.mime_code);
        EXPECT_EQ(got->filename, c.filename);
    }
}

TEST(Attachment, TryFromChecksPartsTheSameWayAndTakesThemOver) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts are const, so try_from works on a copy and the original is still intact for
        // the comparisons below.
        const Parts parts{.content = bytes("a,b\n"), .mime_code = c.mime_code, .filename = c.filename};
        const auto got = Attachment::try_from(parts);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) {
            EXPECT_EQ(got.error().kind, c.want.error());
            continue;
        }
        EXPECT_EQ(got->content, parts.content);
        EXPECT_EQ(got->mime_code, parts.mime_code);
        EXPECT_EQ(got->filename, parts.filename);
    }
}

TEST(Attachment, EmptyContentIsValid) {
    const auto got = Attachment::make({}, "text/plain", "empty.txt");
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->content.empty());
    EXPECT_TRUE(Attachment::try_from(Parts{.content = {}, .mime_code = "text/plain", .filename = "e.txt"}));
}

TEST(Attachment, ContentIsKeptByteForByte) {
    // The zero bytes at both ends would be lost if the content were ever treated as a C string.
    const std::vector<std::byte> content{std::byte{0x00}, std::byte{0xFF}, std::byte{0x0A}, std::byte{0x00}};
    const auto got = Attachment::make(content, "application/octet-stream", "raw.bin");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->content, content);
}

TEST(AttachmentError, MessagesNameTheMissingPart) {
    EXPECT_EQ(to_string(AttachmentError{missing_mime_code}), "attachment mime code is required (EN 16931-1 §6.5.11)");
    EXPECT_EQ(to_string(AttachmentError{missing_filename}), "attachment filename is required (EN 16931-1 §6.5.11)");
}

}  // namespace
}  // namespace belvarn::attachment
