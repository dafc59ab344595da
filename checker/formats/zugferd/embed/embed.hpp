#pragma once
// Embedding a validated invoice into a PDF/A-3 file as a hybrid invoice (ZUGFeRD /
// Factur-X): the CII file attached and associated, the XMP packet and the document
// information rewritten, all appended as one incremental update and read back before
// it is handed out. Besides embed, the steps are here for their tests.

#include "core/invoice/invoice.hpp"
#include "core/profiles/profiles.hpp"
#include "core/validation/profile/validated.hpp"
#include "formats/pdf/pdf.hpp"
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/profile/profile.hpp"
#include "formats/zugferd/zugferd.hpp"

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace belvarn_formats::zugferd::embed {

// The /AFRelationship written for the invoice file.
enum class Relationship : std::uint8_t { Alternative, Source };
// "Alternative" or "Source": the name written, without the slash.
std::string_view to_string(Relationship r);

// What goes into the document information and the XMP Dublin Core properties.
struct Metadata {
    std::string title;    // /Title, dc:title
    std::string subject;  // /Subject, dc:description
    std::string author;   // /Author, dc:creator

    // "{seller}: Invoice {number}", "Invoice {number} dated {date} issued by {seller}", "{seller}"
    static Metadata derived(const belvarn::invoice::Invoice& invoice);
    friend bool operator==(const Metadata&, const Metadata&) = default;
};

using Time = std::chrono::system_clock::time_point;

struct EmbedOptions {
    std::optional<Metadata> metadata;  // none: Metadata::derived
    std::optional<Time> time;          // the embedded file's /ModDate; none: now
    Relationship relationship = Relationship::Alternative;
};

// What the PDF already carries that rules out a second invoice.
struct Existing {
    struct Namespace {
        std::string uri;  // as found in the XMP packet
        friend bool operator==(const Namespace&, const Namespace&) = default;
    };
    struct Attachment {
        std::string name;  // as spelled in the PDF
        friend bool operator==(const Attachment&, const Attachment&) = default;
    };
    std::variant<Namespace, Attachment> value;
    friend bool operator==(const Existing&, const Existing&) = default;
};
// "invoice metadata in the namespace \"...\"", "an attachment named \"...\""
std::string to_string(const Existing& e);

struct EmbedError {
    using Extract = zugferd::Error;  // loading, the name tree or the read-back
    struct NotPdfA3 {
        std::optional<std::string> part;  // the declared PDF/A part, when there is one
    };
    struct Encrypted {};
    struct NoMetadata {};
    struct FilteredMetadata {};
    // why the packet cannot be edited
    struct Xmp {
        std::string message;
    };
    using Existing = embed::Existing;
    struct Divergent {
        std::vector<extract::Divergence> divergences;
    };
    struct DifferentPayload {};
    std::variant<Extract, NotPdfA3, Encrypted, NoMetadata, FilteredMetadata, Xmp, Existing, Divergent, DifferentPayload>
        value;
};
// The message the command line shows.
std::string to_string(const EmbedError& e);

template <class P>
concept Embeddable = std::same_as<P, belvarn::profiles::En16931> || std::same_as<P, belvarn::profiles::XRechnung>;

// The input bytes, a line feed when they did not end with one, and one incremental
// update; or why the PDF is unsuitable. Writes no file.
template <Embeddable P>
std::expected<std::string, EmbedError> embed(std::string_view pdf,
                                             const belvarn::validation::profile::Validated<P>& invoice,
                                             const EmbedOptions& options);
extern template std::expected<std::string, EmbedError> embed<belvarn::profiles::En16931>(
    std::string_view, const belvarn::validation::profile::Validated<belvarn::profiles::En16931>&, const EmbedOptions&);
extern template std::expected<std::string, EmbedError> embed<belvarn::profiles::XRechnung>(
    std::string_view, const belvarn::validation::profile::Validated<belvarn::profiles::XRechnung>&,
    const EmbedOptions&);

// ---- the XMP packet, edited as text

namespace xmp_ns {
inline constexpr std::string_view rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view dc = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view pdfaid = "http://www.aiim.org/pdfa/ns/id/";
inline constexpr std::string_view pdfa_extension = "http://www.aiim.org/pdfa/ns/extension/";
inline constexpr std::string_view pdfa_schema = "http://www.aiim.org/pdfa/ns/schema#";
inline constexpr std::string_view pdfa_property = "http://www.aiim.org/pdfa/ns/property#";
inline constexpr std::string_view fx = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";
}  // namespace xmp_ns

// A half-open byte range of the packet text.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// What parsing found; positions are byte offsets into the packet text.
struct Xmp {
    // where the Factur-X extension schema entry goes
    struct InBag {
        std::size_t at = 0;  // after the last element of the existing bag
        friend bool operator==(const InBag&, const InBag&) = default;
    };
    struct ReplaceBag {
        Range range;  // the whole bag element, which holds no element
        friend bool operator==(const ReplaceBag&, const ReplaceBag&) = default;
    };
    struct NewDescription {
        friend bool operator==(NewDescription, NewDescription) = default;
    };
    std::variant<InBag, ReplaceBag, NewDescription> schemas{NewDescription{}};
    std::string about;             // rdf:about of the first description, unescaped
    std::vector<Range> dc;         // dc:title, dc:creator and dc:description children of descriptions
    std::optional<std::string> part;      // the declared PDF/A part
    std::optional<std::string> existing;  // the first invoice namespace or text found
    std::size_t end = 0;                  // after the last child of rdf:RDF

    static std::expected<Xmp, EmbedError> parse(std::string_view packet);
    std::string edit(std::string_view packet, profile::Profile profile, std::string_view filename,
                     const Metadata& metadata) &&;
    friend bool operator==(const Xmp&, const Xmp&) = default;
};

// The Factur-X entry of pdfaExtension:schemas; the same text every time.
const std::string& schema_item();
// " & < > as entities; the apostrophe stays.
std::string escape(std::string_view text);
// Whether a namespace or text names invoice metadata (Factur-X, ZUGFeRD, Order-X).
bool is_invoice_namespace(std::string_view value);

// ---- the incremental update

// Formatted text straight into a byte buffer.
struct Bytes {
    std::string& out;
    Bytes& operator<<(std::string_view s) {
        out.append(s);
        return *this;
    }
    Bytes& operator<<(char32_t c);
    Bytes& operator<<(char c) {
        out.push_back(c);
        return *this;
    }
    Bytes& operator<<(std::uint64_t n);
    Bytes& operator<<(std::int64_t n);
    Bytes& operator<<(std::uint32_t n) { return *this << static_cast<std::uint64_t>(n); }
    Bytes& operator<<(std::uint16_t n) { return *this << static_cast<std::uint64_t>(n); }
    // n as exactly `width` digits, zero-padded (more when it does not fit)
    Bytes& padded(std::uint64_t n, std::size_t width);
};

struct Update {
    struct Entry {
        std::uint32_t number = 0;
        std::uint16_t generation = 0;
        std::size_t offset = 0;  // of the object's first digit in buffer
        friend auto operator<=>(const Entry&, const Entry&) = default;
    };
    std::string buffer;
    std::vector<Entry> entries;  // in writing order until finish sorts them

    static Update make(std::string_view input);
    void object(std::uint32_t number, std::uint16_t generation, const pdf::Object& object);
    void stream(std::uint32_t number, std::uint16_t generation, pdf::Dictionary dict, std::string_view data);
    // The cross-reference section (a table, or a stream when `xref_stream`) and trailer.
    std::string finish(std::uint64_t prev, bool xref_stream, pdf::Dictionary trailer, std::uint32_t& next) &&;
};

void write_object(Update& update, const pdf::Object& object);
void write_name(Update& update, std::string_view name);
// The PDF text string: the bytes when all are printable ASCII, else FE FF and UTF-16BE.
pdf::Object text(std::string_view text);
// D:YYYYMMDDHHmmSS+00'00' in UTC; a time before 1970 gives the epoch.
std::string pdf_date(Time time);
// "/Encrypt" within the last 4096 bytes.
bool encrypted(std::string_view pdf);
// The offset after the last "startxref".
std::optional<std::uint64_t> last_startxref(std::string_view pdf);
// Whether the section at offset is a cross-reference stream: anything but "xref".
bool xref_is_stream(std::string_view pdf, std::uint64_t offset);
// A string's bytes; empty for anything else.
std::string_view key_bytes(const pdf::Object& o);

struct Run {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    friend bool operator==(const Run&, const Run&) = default;
};
// Maximal runs of consecutive object numbers of entries sorted by number.
std::vector<Run> runs(std::span<const Update::Entry> entries);
// The bytes of a cross-reference stream's offsets: 4 below 4 GiB, else 8.
std::size_t offset_width(std::uint64_t start);
// Its rows, 1 + w + 2 bytes each: type 1, the offset and the generation, big-endian.
std::string xref_rows(std::span<const Update::Entry> sorted, std::size_t w);

}  // namespace belvarn_formats::zugferd::embed
