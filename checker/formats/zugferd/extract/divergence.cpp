/*
 * Compares what a PDF says about its embedded invoice with the invoice itself, and turns each
 * disagreement into text. The comparison takes the XMP facts, the attached file's name and
 * placement and the payload's profile, and returns its findings in a fixed order. A separate text
 * search gets the guideline ID out of the invoice XML, which a profile finding can quote. Findings
 * are rendered either as full sentences or in a compact debug form. Both renderers branch on the
 * same variant, and a new case stops either from compiling until it is handled.
 */
#include "core/text/text.hpp"
#include "formats/zugferd/extract/extract.hpp"

#include <type_traits>
#include <utility>

namespace belvarn_formats::zugferd::extract {

namespace text = belvarn::text;

// The explicit return type is needed because some branches return a literal and others a built
// string. Each branch is compiled only for its own case, so it may use fields that the other cases
// lack.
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
                // The value is printed as found, behind a slash: "Data" reads as /AFRelationship
                // /Data.
                return "the invoice is attached as /AFRelationship /" + c.found + ", but " +
                       std::string(profile::debug_name(c.profile)) +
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
                // A missing part means that the PDF makes no PDF/A claim, which needs another
                // sentence than a wrong part such as "2".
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

// The case name with its field values and no prose, so tests can compare it without depending on
// the wording of the sentences.
std::string debug(const Divergence& d) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Divergence::Profile>) {
                return "Profile { xmp: " + text::quoted(c.xmp) + ", payload: " + text::quoted(c.payload) + " }";
            } else if constexpr (std::is_same_v<C, Divergence::Filename>) {
                return "Filename { xmp: " + text::quoted(c.xmp) + ", actual: " + text::quoted(c.actual) + " }";
            } else if constexpr (std::is_same_v<C, Divergence::Relationship>) {
                return "Relationship { found: " + text::quoted(c.found) +
                       ", profile: " + std::string(profile::debug_name(c.profile)) + " }";
            } else if constexpr (std::is_same_v<C, Divergence::NoXmp>) {
                return "NoXmp";
            } else if constexpr (std::is_same_v<C, Divergence::NotAssociated>) {
                return "NotAssociated";
            } else if constexpr (std::is_same_v<C, Divergence::NotInEmbeddedFiles>) {
                return "NotInEmbeddedFiles";
            } else if constexpr (std::is_same_v<C, Divergence::NoRelationship>) {
                return "NoRelationship";
            } else {
                static_assert(std::is_same_v<C, Divergence::NotPdfA3>);  // a new case needs its form
                // None keeps a missing part apart from one that is present but empty.
                return std::string("NotPdfA3 { part: ") + (c.part ? "Some(" + text::quoted(*c.part) + ")" : "None") +
                       " }";
            }
        },
        d.value);
}

// Keeps the order of the findings; no findings give "[]", which the corpus test expects of valid
// samples.
std::string debug(std::span<const Divergence> ds) {
    std::string out = "[";
    for (std::size_t k = 0; k < ds.size(); ++k) {
        if (k > 0) out += ", ";
        out += debug(ds[k]);
    }
    return out + "]";
}

// A plain text search, not an XML parse: it takes the first element of that name, the next ":ID>"
// after it, and the text up to the following closing tag. If a step finds nothing, the result is
// nullopt.
std::optional<std::string> specification_id(std::string_view t) {
    const std::size_t element = t.find("GuidelineSpecifiedDocumentContextParameter");
    if (element == std::string_view::npos) return std::nullopt;
    // Starting from the colon lets any namespace prefix match, so both ram:ID and another prefix
    // will do.
    const std::size_t id = t.find(":ID>", element);
    if (id == std::string_view::npos) return std::nullopt;
    // Steps over the four characters of ":ID>". In "<ram:ID> urn:x </ram:ID>" the value then runs
    // up to "</" and is trimmed to "urn:x".
    const std::size_t begin = id + 4;
    const std::size_t end = t.find("</", begin);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view value = text::trim(t.substr(begin, end - begin));
    // An ID of nothing but white space counts as absent.
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

// Gathers all findings instead of stopping at the first: placement, then XMP. The specification is
// used only as text in a finding; the comparison itself goes by the payload's profile.
std::vector<Divergence> diverge(const Xmp& xmp, std::string_view filename, profile::Profile payload,
                                const std::optional<std::string>& specification, const Placement& placement) {
    std::vector<Divergence> out;
    if (!placement.associated) out.push_back({Divergence::NotAssociated{}});
    if (!placement.in_embedded_files) out.push_back({Divergence::NotInEmbeddedFiles{}});
    // A missing relationship is a finding of its own. Of those present, only Data is questioned,
    // in any case of letters; other values pass without a finding.
    if (!placement.relationship) {
        out.push_back({Divergence::NoRelationship{}});
    } else if (text::ascii_iequals(*placement.relationship, "data")) {
        // /Data says the pages are the invoice: only the totals-only profiles may say so
        using P = profile::Profile;
        // A payload whose profile is unknown is not in this list, so /Data on it is not reported.
        const bool carries_invoice = payload.kind == P::Basic || payload.kind == P::En16931 ||
                                     payload.kind == P::Extended || payload.kind == P::XRechnung;
        if (carries_invoice) out.push_back({Divergence::Relationship{*placement.relationship, payload}});
    }
    // An Xmp equal to a default one holds no facts at all. Going on would also report a missing
    // PDF/A claim, which is the same gap told twice.
    if (xmp == Xmp{}) {
        out.push_back({Divergence::NoXmp{}});
        return out;
    }
    // The part is compared as text, so anything but exactly "3" is reported, with the value found;
    // a missing part is reported without one.
    if (!xmp.pdfa_part) out.push_back({Divergence::NotPdfA3{}});
    else if (*xmp.pdfa_part != "3") out.push_back({Divergence::NotPdfA3{xmp.pdfa_part}});
    if (xmp.conformance_level) {
        const profile::Profile declared = profile::Profile::parse(*xmp.conformance_level);
        // A level that does not parse to a known profile gives no finding. Profiles are compared
        // after parsing, so different spellings of one profile agree, while the finding quotes the
        // level as written.
        if (declared.kind != profile::Profile::Unknown && declared != payload)
            out.push_back({Divergence::Profile{*xmp.conformance_level, specification.value_or("<absent>")}});
    }
    // Letter case is ignored: "Factur-X.xml" matches "factur-x.xml", while "ZUGFeRD-invoice.xml"
    // does not. XMP that gives no file name is not reported here.
    if (xmp.document_file_name && !text::ascii_iequals(*xmp.document_file_name, filename))
        out.push_back({Divergence::Filename{*xmp.document_file_name, std::string(filename)}});
    return out;
}

}  // namespace belvarn_formats::zugferd::extract
