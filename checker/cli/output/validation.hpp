#pragma once
// What `validate` prints: the received documents in command-line order, as text for a
// person, as a JSON array of interchange reports, or as SVRL. Renderers only append
// to a buffer; the branch writes what the spill has not taken.

#include "cli/output/format.hpp"
#include "core/report/report.hpp"
#include "core/text/text.hpp"
#include "formats/receive/receive.hpp"

#include <filesystem>
#include <span>
#include <string>

namespace belvarn_cli::output {

// One received document and the path it was named by ("-" for standard input).
struct Received {
    std::filesystem::path path;
    belvarn_formats::receive::Received received;
};

// The interchange report, its source (and its required report's) set to the path's
// display form.
belvarn::report::Report interchange(const std::filesystem::path& path,
                                    const belvarn_formats::receive::Received& received);

// Dispatches by format to the text form, validation_json or validation_svrl.
void validation(std::string& out, std::span<const Received> documents, Format format,
                const belvarn::text::Spill& spill = {});

// One pretty-printed array, one report per document, and a line feed.
void validation_json(std::string& out, std::span<const Received> documents, const belvarn::text::Spill& spill = {});

// One report without a required report: its SVRL as it is. Otherwise every SVRL
// document after a comment line naming its source and "as declared" or "as required".
void validation_svrl(std::string& out, std::span<const Received> documents);

}  // namespace belvarn_cli::output
