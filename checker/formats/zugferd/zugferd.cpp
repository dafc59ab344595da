/*
 * Builds error sentences out of nested fragments. The text of an Error supplies the sentence and
 * calls the overloads for the stream, the limit or the tree defect it carries, so a fragment's
 * wording has to fit wherever it is inserted. Each variant is visited with a compile-time chain
 * whose last branch asserts the remaining type.
 */
#include "formats/zugferd/zugferd.hpp"

#include "core/text/text.hpp"

#include <type_traits>
#include <utility>

namespace belvarn_formats::zugferd {

namespace text = belvarn::text;

// A noun phrase that follows "exceeds" or "inflates past", hence the leading article and no full
// stop.
std::string to_string(const Limit& l) {
    const std::string value = std::to_string(l.value);
    switch (l.kind) {  // no default: a missing message fails the build
    case Limit::Kind::PerStream: return "the per-stream limit of " + value + " bytes";
    case Limit::Kind::PerCall: return "the per-call limit of " + value + " inflated bytes";
    case Limit::Kind::Objects: return "the limit of " + value + " objects per walk";
    case Limit::Kind::Depth: return "the depth limit of " + value + " levels";
    }
    std::unreachable();
}

// A predicate without a subject; the name tree error puts the subject in front. An object limit of
// 10000 reads "exceeds the limit of 10000 objects per walk".
std::string to_string(const TreeDefect& d) {
    // The explicit return type is needed: some branches return a literal and others a string, and
    // std::visit requires one type for all alternatives.
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, TreeDefect::Cycle>) {
                return "refers back to itself through /Kids";
            } else if constexpr (std::is_same_v<C, TreeDefect::Exceeds>) {
                return "exceeds " + to_string(c.limit);
            } else {
                static_assert(std::is_same_v<C, TreeDefect::Malformed>);  // a new case needs its text
                return "has a node that is missing or not a dictionary";
            }
        },
        d.value);
}

// Gives the subject for both stream errors, "inflates past" and "does not decode", so each text
// must read as a singular noun.
std::string to_string(const PdfStream& s) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, PdfStream::EmbeddedFile>) {
                return "the embedded file " + text::quoted(c.name);
            } else if constexpr (std::is_same_v<C, PdfStream::Metadata>) {
                return "the XMP metadata stream";
            } else {
                static_assert(std::is_same_v<C, PdfStream::Structure>);  // a new case needs its text
                return "the document structure (an object or cross-reference stream)";
            }
        },
        s.value);
}

std::string to_string(const Error& e) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Error::Unreadable>) {
                return "not a readable PDF: " + c.message;
            } else if constexpr (std::is_same_v<C, Error::NoInvoice>) {
                return "no embedded invoice found (looked for " + text::list_form(c.looked_for) + ", found " +
                       text::list_form(c.found) + ")";
            } else if constexpr (std::is_same_v<C, Error::Encoding>) {
                return "the embedded invoice is encoded as " + c.text + "; it must be UTF-8 or UTF-16";
            } else if constexpr (std::is_same_v<C, Error::Inflates>) {
                // A metadata stream over a per-stream limit of 67108864 gives "the XMP metadata
                // stream inflates past the per-stream limit of 67108864 bytes".
                return to_string(c.stream) + " inflates past " + to_string(c.limit);
            } else if constexpr (std::is_same_v<C, Error::Undecodable>) {
                return to_string(c.stream) + " does not decode: " + c.message;
            } else {
                static_assert(std::is_same_v<C, Error::NameTree>);  // a new case needs its message
                return "the /Names/EmbeddedFiles name tree " + to_string(c.defect);
            }
        },
        e.value);
}

}  // namespace belvarn_formats::zugferd
