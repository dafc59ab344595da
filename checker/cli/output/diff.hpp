#pragma once
// What `diff` prints: two documents compared as invoices, not as bytes or XML. Both
// models go through the invoice JSON writer and the two value trees are walked side by
// side; the text form lists what differs under a header naming both documents, the JSON
// form gives the differing values themselves.

#include "cli/input/input.hpp"
#include "cli/output/format.hpp"
#include "core/invoice/invoice.hpp"
#include "core/json/json.hpp"

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_cli::output {

// The answer of `diff`: left, then right loaded (an unreadable one ends it with its
// message), compared, then rendered; SVRL is refused once both were read and compared.
// Status 1 when they differ, else 0.
std::expected<Answer, std::string> diff(const std::filesystem::path& left, const std::filesystem::path& right,
                                        Format format);

struct Difference {
    std::string at;     // in the value tree: seller.name, totals.due, lines[1].quantity, notes[0]
    std::string left;   // compact JSON; "null" when the left lacks the value
    std::string right;  // the same for the right
};

// "+" when the left lacks the value (added), "-" when the right lacks it (removed),
// "~" when it changed.
std::string_view change(const Difference& d);

// The differences of the two invoices' value trees in walk order. Error: "the model did
// not serialise: {}" with the JSON library's text.
std::expected<std::vector<Difference>, std::string> model_differences(const belvarn::invoice::Invoice& left,
                                                                      const belvarn::invoice::Invoice& right);

// Appends what differs between two values found at `path`. Texts are equal byte for
// byte, and in a decimal field (by `shape`, nullptr when unknown) also when both are
// decimals with the same trimmed_scale: 19.00 and 19 are one amount, while invoice
// numbers 12.0 and 12 differ. Arrays and objects that differ are walked element by
// element and key by key (the union of both, in byte order); values of different kinds
// are one difference.
void walk(const belvarn::json::Value& left, const belvarn::json::Value& right, const std::string& path,
          const belvarn::invoice::json::Shape* shape, std::vector<Difference>& differences);

// The text without trailing fraction zeros, and without the point when nothing is left
// after it: 19.00 and 19 give 19, -0.10 gives -0.1; signs and leading zeros stay.
std::string_view trimmed_scale(std::string_view text);

// "--- " and "+++ " lines naming both documents, the reader's entries of each, then
// "identical as invoices" or the count and one line per difference.
void diff_text(std::string& out, const input::Loaded& left, const input::Loaded& right,
               std::span<const Difference> differences);

// One pretty-printed object: "differences" (with the values themselves), "identical",
// "left" and "right" (container and source), and a line feed. The reader's entries are
// not part of it.
void diff_json(std::string& out, const input::Loaded& left, const input::Loaded& right,
               std::span<const Difference> differences);

}  // namespace belvarn_cli::output
