/*
 * Builds attachments behind two blankness checks. try_from only unpacks the wire form and passes
 * its parts to make, which does the testing, so both entrances refuse the same input with the same
 * error.
 */
#include "core/attachment/attachment.hpp"

#include "core/text/text.hpp"

#include <utility>

namespace belvarn::attachment {

std::string to_string(const AttachmentError& e) {
    switch (e.kind) {  // no default: a missing message fails the build
    case AttachmentError::Kind::missing_mime_code: return "attachment mime code is required (EN 16931-1 §6.5.11)";
    case AttachmentError::Kind::missing_filename: return "attachment filename is required (EN 16931-1 §6.5.11)";
    }
    std::unreachable();
}

std::expected<Attachment, AttachmentError> Attachment::make(std::vector<std::byte> content, std::string mime_code,
                                                            std::string filename) {
    // Both checks come before the moves below, and the first failure returns at once: two blank
    // texts are reported as a missing mime code only.
    if (text::is_blank(mime_code)) return std::unexpected(AttachmentError{AttachmentError::Kind::missing_mime_code});
    if (text::is_blank(filename)) return std::unexpected(AttachmentError{AttachmentError::Kind::missing_filename});
    return Attachment{
        .content = std::move(content), .mime_code = std::move(mime_code), .filename = std::move(filename)};
}

std::expected<Attachment, AttachmentError> Attachment::try_from(Parts parts) {
    return make(std::move(parts.content), std::move(parts.mime_code), std::move(parts.filename));
}

}  // namespace belvarn::attachment
