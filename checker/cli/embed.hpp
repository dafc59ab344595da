#pragma once
// The embed branch: a validated invoice into a PDF/A-3 file as a hybrid invoice.

#include "cli/parse.hpp"
#include "cli/run.hpp"

#include <string_view>

namespace belvarn_cli {

// The invoice as the embedder gets it: JSON when the first byte other than tab, line
// feed, carriage return and space is "{", else a document of the formats reader (UBL,
// CII or a hybrid PDF; empty or blank input goes there too).
bool is_invoice_json(std::string_view bytes);

// Both inputs read whole, the PDF first; the invoice read, its profile chosen (from
// --profile or BT-24) and validated under it; embedded and written to --output.
// Refusals print their lines on standard error and give 1; unreadable inputs, an
// unknown --profile and a failed write are the error message. Nothing on standard
// output, and --output untouched unless the embedding succeeded.
Outcome run_embed(const command::Embed& c);

}  // namespace belvarn_cli
