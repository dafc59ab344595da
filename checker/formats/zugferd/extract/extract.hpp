#pragma once
// Extraction from a hybrid PDF: the embedded invoice's bytes, found under bounds, with
// what the container declares about them and the ways it disagrees with them. Besides
// extract, the steps are here for their tests.

#include "formats/pdf/pdf.hpp"
#include "formats/zugferd/profile/profile.hpp"
#include "formats/zugferd/zugferd.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace belvarn_formats::zugferd::extract {

using profile::Profile;

// One way the container disagrees with its payload.
struct Divergence {
    // the XMP metadata declares another profile than the payload's BT-24
    struct Profile {
        std::string xmp;
        std::string payload;  // "<absent>" when the payload has no BT-24
        friend bool operator==(const Profile&, const Profile&) = default;
    };
    struct Filename {
        std::string xmp;
        std::string actual;
        friend bool operator==(const Filename&, const Filename&) = default;
    };
    struct Relationship {
        std::string found;  // the /AFRelationship name, without the slash
        profile::Profile profile;
        friend bool operator==(const Relationship&, const Relationship&) = default;
    };
    struct NoXmp {
        friend bool operator==(NoXmp, NoXmp) = default;
    };
    struct NotAssociated {
        friend bool operator==(NotAssociated, NotAssociated) = default;
    };
    struct NotInEmbeddedFiles {
        friend bool operator==(NotInEmbeddedFiles, NotInEmbeddedFiles) = default;
    };
    struct NoRelationship {
        friend bool operator==(NoRelationship, NoRelationship) = default;
    };
    struct NotPdfA3 {
        std::optional<std::string> part;
        friend bool operator==(const NotPdfA3&, const NotPdfA3&) = default;
    };
    std::variant<Profile, Filename, Relationship, NoXmp, NotAssociated, NotInEmbeddedFiles, NoRelationship, NotPdfA3>
        value;
    friend bool operator==(const Divergence&, const Divergence&) = default;
};

// One sentence: what disagrees and what follows for a receiver.
std::string to_string(const Divergence& d);
// NoXmp; Relationship { found: "Data", profile: En16931 }; a list as [a, b].
std::string debug(const Divergence& d);
std::string debug(std::span<const Divergence> ds);

// What the XMP metadata declares.
struct Xmp {
    std::optional<std::string> document_type;
    std::optional<std::string> document_file_name;
    std::optional<std::string> version;
    std::optional<std::string> conformance_level;
    std::optional<std::string> pdfa_part;
    std::optional<std::string> pdfa_conformance;
    friend bool operator==(const Xmp&, const Xmp&) = default;
};

struct Extracted {
    std::vector<std::byte> payload;  // the embedded invoice, exactly as inflated
    std::string filename;            // as spelled in the PDF
    std::vector<Divergence> divergences;
    std::optional<std::string> specification;  // the payload's BT-24, by the raw scan
    std::optional<std::string> relationship;   // the /AFRelationship name, without the slash
    Xmp xmp;
    profile::Profile profile;  // of specification; Unknown without one
};

// The candidate file names, in order of preference, compared ignoring ASCII case.
inline constexpr std::array<std::string_view, 4> candidates{"factur-x.xml", "zugferd-invoice.xml", "xrechnung.xml",
                                                            "order-x.xml"};

// The whole file in; reads nothing else, keeps nothing afterwards.
std::expected<Extracted, Error> extract(std::span<const std::byte> bytes, const Limits& limits);
std::expected<Extracted, Error> extract(std::string_view bytes, const Limits& limits);

// Bytes such as a payload seen as text, without a copy.
std::string_view as_text(std::span<const std::byte> bytes);

// ---- the budget of one call

struct Budget {
    std::uint64_t max_stream_bytes = 0;
    std::uint64_t max_total_bytes = 0;
    std::uint64_t inflated = 0;

    static Budget of(const Limits& l) { return {l.max_stream_bytes, l.max_total_bytes, 0}; }
    std::uint64_t remaining() const { return inflated > max_total_bytes ? 0 : max_total_bytes - inflated; }
    // what one stream may inflate to now
    std::uint64_t cap() const { return std::min(max_stream_bytes, remaining()); }
    // the bound a stream that failed for cap() passed
    Limit passed() const {
        if (remaining() < max_stream_bytes) return {Limit::Kind::PerCall, max_total_bytes};
        return {Limit::Kind::PerStream, max_stream_bytes};
    }
    void add(std::uint64_t n) { inflated = n > UINT64_MAX - inflated ? UINT64_MAX : inflated + n; }
};

// ---- stream decoding

struct Decoded {
    std::vector<std::byte> bytes;  // counting mode: what the last chunk left, or nothing
    std::uint64_t count = 0;
};
struct PastLimit {};
struct Failure {
    std::string message;
};
using Outcome = std::variant<Decoded, PastLimit, Failure>;

// A stream's bytes under a limit; keep false counts them without keeping them.
Outcome decode(const pdf::Stream& stream, std::uint64_t limit, bool keep);
// zlib-wrapped or raw deflate, never producing more than limit + 1 bytes.
Outcome inflate_with(std::string_view data, std::uint64_t limit, bool zlib, bool keep);

// ---- the bounded load

// The most indirect objects a PDF can hold (ISO 32000-1, annex C).
inline constexpr std::uint64_t max_pdf_objects = 8388607;

// One integer token at pos (white space skipped first), saturating; pos moves past its
// last digit only on success.
std::optional<std::int64_t> integer(std::string_view bytes, std::size_t& pos);
// "[ int int ... ]"; pos stays where it was when a bracket is missing.
std::optional<std::vector<std::int64_t>> integers(std::string_view bytes, std::size_t& pos);
// The raw scan: refuses cross-reference stream dictionaries with unbounded widths or
// counts before the library sees them; the message of Error::Unreadable.
std::optional<std::string> xref_streams_are_bounded(std::string_view bytes);
// The library's load filter that keeps object streams packed and drops everything else.
bool object_streams_only(pdf::Id id, pdf::Object& object);
// Scan, load the object streams packed, measure them, then load in full.
std::expected<pdf::Document, Error> load(std::string_view bytes, Budget& budget);

// ---- embedded files

// The key and the value of a /Names pair, as objects of the document.
using Pair = std::pair<const pdf::Object*, const pdf::Object*>;
std::expected<std::vector<Pair>, TreeDefect> embedded_file_entries(const pdf::Document& doc, const Limits& limits);
// The keys as texts, in order; undecodable keys left out, and a key object shared by
// several pairs taken once.
std::vector<std::string> embedded_file_names(std::span<const Pair> entries);

struct Filespec {
    pdf::Id id;                        // the file specification's own object
    const pdf::Stream* stream = nullptr;  // its embedded file, in the document
};
// Every /Type /Filespec object with a name and an embedded file stream, by name in byte
// order; of equal names the highest-numbered object.
std::map<std::string, Filespec> filespecs(const pdf::Document& doc);
std::optional<std::string> filespec_name(const pdf::Document& doc, const pdf::Dictionary& d);
// A PDF text string: UTF-16BE or UTF-8 after their marks, else PDFDocEncoding.
std::optional<std::string> text_string(const pdf::Object& o);

// ---- XMP

// While reading: each invoice fact with the precedence of its namespace.
struct XmpReading {
    std::array<std::optional<std::pair<std::uint8_t, std::string>>, 4> facts;  // type, file name, version, level
    std::optional<std::string> pdfa_part;
    std::optional<std::string> pdfa_conformance;
};
void parse_xmp(XmpReading& reading, std::optional<std::string_view> namespace_uri, std::string_view local,
               std::string_view value);
// The facts of a metadata stream's bytes; none when they do not parse.
Xmp xmp_facts(std::string_view bytes);

// ---- placement and divergences

// BT-24 by a plain text scan.
std::optional<std::string> specification_id(std::string_view text);

struct Placement {
    std::optional<std::string> relationship;
    bool associated = false;
    bool in_embedded_files = false;
};
// Where the file specification that supplied the payload stands.
Placement placement(const pdf::Document& doc, std::span<const std::string> tree_names, std::string_view filename,
                    pdf::Id filespec);

std::vector<Divergence> diverge(const Xmp& xmp, std::string_view filename, profile::Profile payload,
                                const std::optional<std::string>& specification, const Placement& placement);

}  // namespace belvarn_formats::zugferd::extract
