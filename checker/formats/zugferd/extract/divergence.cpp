#include "core/text/text.hpp"
#include "formats/zugferd/extract/extract.hpp"

#include <type_traits>

namespace belvarn_formats::zugferd::extract {

namespace text = belvarn::text;

std::string to_string(const Divergence& d) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Divergence::Profile>) {
                return "the PDF's XMP declares profile " + text::quoted(c.xmp) + " and the payload's BT-24 says " +
                       text::quoted(c.payload) +
                       " — a receiver routing on the metadata and one routing on the invoice will disagree";
            } else if constexpr (std::is_same_v<C, Divergence::Filename>) {
                return "the PDF's XMP names the embedded file " + text::quoted(c.xmp) + " and the attached file is " +
                       text::quoted(c.actual);
            } else if constexpr (std::is_same_v<C, Divergence::Relationship>) {
                return "the invoice is attached as /AFRelationship /" + c.found + ", but " + c.profile +
                       " carries the invoice itself rather than accompanying one — /Data says the pages are the "
                       "invoice";
            } else if constexpr (std::is_same_v<C, Divergence::NoXmp>) {
                return "the PDF carries no XMP invoice metadata; the payload was found by filename, and a "
                       "counterparty scanning metadata first will not see an e-invoice here";
            } else if constexpr (std::is_same_v<C, Divergence::NotAssociated>) {
                return "the invoice is not in the document catalogue's /AF array, so it is an ordinary attachment "
                       "rather than an associated file — a PDF/A-3 receiver asking what is associated with this "
                       "document is told nothing";
            } else if constexpr (std::is_same_v<C, Divergence::NotInEmbeddedFiles>) {
                return "the invoice is not reachable from /Names/EmbeddedFiles, where ZUGFeRD requires it so that "
                       "readers without PDF/A-3 support still find it";
            } else if constexpr (std::is_same_v<C, Divergence::NoRelationship>) {
                return "the invoice's file specification carries no /AFRelationship, so nothing in the PDF says "
                       "whether the XML is the invoice or merely accompanies one";
            } else {
                static_assert(std::is_same_v<C, Divergence::NotPdfA3>);  // a new case needs its sentence
                if (!c.part) {
                    return "the PDF claims no PDF/A conformance; ZUGFeRD and Factur-X require PDF/A-3, and a "
                           "recipient running veraPDF on what arrives will reject it";
                }
                return "the PDF claims PDF/A-" + *c.part +
                       "; ZUGFeRD and Factur-X require PDF/A-3, and parts 1 and 2 forbid embedding a file of "
                       "arbitrary type at all";
            }
        },
        d.value);
}

}  // namespace belvarn_formats::zugferd::extract
