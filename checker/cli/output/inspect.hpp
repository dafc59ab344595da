#pragma once
// What `inspect` prints: what each document is, without validating it. Its container
// and syntax, its kind, what it declares, a handful of key terms, and everything the
// formats layer noticed while reading it.

#include "cli/input/input.hpp"
#include "cli/output/format.hpp"

#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace belvarn_cli::output {

// The answer of `inspect`: every path loaded in order (the first unreadable one ends it
// with its message), then rendered; SVRL is refused once all were read. Status 0.
std::expected<Answer, std::string> inspect(std::span<const std::filesystem::path> paths, Format format);

// "UBL 2.1" or "UN/CEFACT CII D16B"; read from a hybrid PDF,
// "ZUGFeRD / Factur-X (PDF/A-3 + {syntax})".
std::string container(const input::Loaded& document);

// A "  ! {entry}" line per entry, as inspect and diff list what the reading noticed.
void append_entries(std::string& out, std::span<const belvarn_formats::report::Entry> entries);

// Per document: its path, the labelled field lines ("—" for what is absent), then a
// "  ! " line per entry of the container, syntax and schema layers. One blank line
// between two documents. Texts of the document show control characters escaped, as the
// formats report does, so an invoice cannot forge lines of the answer.
void inspect_text(std::string& out, std::span<const input::Loaded> documents);

// One pretty-printed array of interchange reports (layers only, nothing validated) with
// their source and declaration, and a line feed.
void inspect_json(std::string& out, std::span<const input::Loaded> documents);

}  // namespace belvarn_cli::output
