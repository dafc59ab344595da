#pragma once
// The front door: the bytes of a document (CII, UBL or a hybrid PDF carrying one)
// in, the invoice model and the formats entries found on the way out.

#include "core/fmt/fmt.hpp"
#include "core/invoice/invoice.hpp"
#include "formats/error.hpp"
#include "formats/report/report.hpp"
#include "formats/xml/xml.hpp"
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/zugferd.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats {

enum class Syntax : std::uint8_t { ubl, cii };

// "UBL 2.1", "UN/CEFACT CII D16B"
std::string_view name(Syntax s);
std::string to_string(Syntax s, const belvarn::fmt::Spec& spec = {});

struct Read {
    belvarn::invoice::Invoice invoice;  // as far as it could be read
    // the once-only check's entries (document order), then the reader's
    std::vector<report::Entry> entries;
    // present exactly when the input was a hybrid PDF
    std::optional<zugferd::extract::Extracted> extracted;
    Syntax syntax = Syntax::cii;

    // The layers without validation: what inspecting a document shows.
    belvarn_formats::report::Report report() const;
};

// The syntax a root element stands for, by local name and namespace, both exact.
std::expected<Syntax, Error> syntax_of(xml::Node root);

// Bytes beginning with "%PDF" (four bytes at least) are a hybrid PDF; nothing else
// is sniffed, so a PDF with bytes before its header is read as XML and fails there.
bool is_pdf(std::string_view bytes);

std::expected<Read, Error> read(std::string_view bytes);
std::expected<Read, Error> read_with(std::string_view bytes, const zugferd::Limits& limits,
                                     const xml::Limits& xml_limits = {});
// Decode, parse, recognise the root, cut repeated once-only elements out, read.
std::expected<Read, Error> read_xml(std::string_view bytes, const xml::Limits& limits = {});

// ---- sorting a read's entries into the report's layers

// One entry per divergence, path "PDF": ambiguous when the metadata declares
// another profile, container otherwise.
std::vector<report::Entry> container_entries(std::span<const zugferd::extract::Divergence> divergences);

struct Split {
    std::vector<report::Entry> syntax;    // everything else
    std::vector<report::Entry> document;  // duplicate, repeated, schema and prohibited: the schema layer
};
Split document_entries(std::vector<report::Entry> entries);

}  // namespace belvarn_formats
