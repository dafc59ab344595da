// The texts of the refusals: what the command line shows when a PDF cannot take an invoice.

#include "formats/zugferd/embed/embed.hpp"

#include "core/text/text.hpp"

#include <type_traits>
#include <utility>

namespace belvarn_formats::zugferd::embed {

namespace txt = belvarn::text;

// Turns the result types of embedding into text: a relationship becomes a bare name, an existing
// invoice a noun phrase, and an error a whole refusal. Both variants are visited through an if
// constexpr chain whose last branch asserts the one type left, so an added alternative stops the
// build instead of getting another case's words. The error overload calls the one for Existing and
// sets its phrase inside a longer sentence, so the two wordings must keep fitting together.
std::string_view to_string(Relationship r) {
    switch (r) {  // no default: a new relationship needs its name
    case Relationship::Alternative: return "Alternative";
    case Relationship::Source: return "Source";
    }
    std::unreachable();
}

// Returns a phrase without capital or full stop, because the error overload puts it between "the
// PDF already carries " and "; embedding a second invoice is refused".
std::string to_string(const Existing& e) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Existing::Namespace>) {
                return "invoice metadata in the namespace " + txt::quoted(c.uri);
            } else {
                static_assert(std::is_same_v<C, Existing::Attachment>);  // a new case needs its text
                return "an attachment named " + txt::quoted(c.name);
            }
        },
        e.value);
}

std::string to_string(const EmbedError& e) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, EmbedError::Extract>) {
                // Qualified because the overloads in this namespace hide the outer to_string from
                // ordinary lookup.
                return zugferd::to_string(c);
            } else if constexpr (std::is_same_v<C, EmbedError::NotPdfA3>) {
                // A part of "2" gives "the PDF declares PDF/A-2"; without a part the sentence says
                // that no conformance is declared.
                const std::string declared =
                    c.part ? "the PDF declares PDF/A-" + *c.part : std::string("the PDF declares no PDF/A conformance");
                return declared + " \u2014 a hybrid invoice must be PDF/A-3, and embed does not convert to PDF/A";
            } else if constexpr (std::is_same_v<C, EmbedError::Encrypted>) {
                return "the PDF is encrypted, which PDF/A forbids";
            } else if constexpr (std::is_same_v<C, EmbedError::NoMetadata>) {
                return "the PDF has no /Metadata stream, so it declares no PDF/A conformance";
            } else if constexpr (std::is_same_v<C, EmbedError::FilteredMetadata>) {
                return "the /Metadata stream is filtered; PDF/A requires the XMP packet unfiltered";
            } else if constexpr (std::is_same_v<C, EmbedError::Xmp>) {
                return "the XMP packet cannot be edited: " + c.message;
            } else if constexpr (std::is_same_v<C, EmbedError::Existing>) {
                return "the PDF already carries " + to_string(c) + "; embedding a second invoice is refused";
            } else if constexpr (std::is_same_v<C, EmbedError::Divergent>) {
                return "the written file reads back with divergences: " + extract::debug(c.divergences);
            } else {
                static_assert(std::is_same_v<C, EmbedError::DifferentPayload>);  // a new case needs its text
                return "the written file reads back with a different payload";
            }
        },
        e.value);
}

}  // namespace belvarn_formats::zugferd::embed
