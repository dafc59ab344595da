/*
 * Loads the named documents and describes each one without validating it, as labelled lines or as
 * a JSON array. All paths are read before anything is rendered, so a failed load returns its
 * message and no partial answer. Both renderers walk the loaded documents in the order given and
 * append to the caller's buffer. In the text form, optional texts of the invoice pass through an
 * escaping helper, while values produced by the program take the plain one.
 */
#include "cli/output/inspect.hpp"

#include "core/amount/amount.hpp"
#include "core/date/date.hpp"
#include "core/fmt/fmt.hpp"
#include "core/json/json.hpp"
#include "core/profiles/profiles.hpp"
#include "core/report/report.hpp"
#include "core/text/text.hpp"
#include "formats/report/report.hpp"
#include "formats/zugferd/profile/profile.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_cli::output {
namespace {

// The longest labels, such as "BT-24 profile" and "BT-5 currency", have exactly 13 characters.
// With two blanks before and one after, values start after 16 characters; a longer label would not
// fit the column.
constexpr belvarn::fmt::Spec label_column{.width = 13};
constexpr std::string_view absent = "—";

// "  {label:<13} " before the value.
void label(std::string& out, std::string_view name) {
    out += "  ";
    belvarn::fmt::append_padded(out, label_column, name);
    out += ' ';
}

// A line whose value is ours: no escaping needed.
void line(std::string& out, std::string_view name, std::string_view value) {
    label(out, name);
    out += value;
    out += '\n';
}

// A line whose value is the document's text, as the reader stored it but for escaped
// control characters.
void document_line(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    label(out, name);
    // The test is for presence, not for content: a term that is there but empty prints nothing
    // after its label, and the dash is kept for a term that is missing.
    if (value) belvarn::text::append_escaped(out, *value);
    else out += absent;
    out += '\n';
}

}  // namespace

std::expected<Answer, std::string> inspect(std::span<const std::filesystem::path> paths, Format format) {
    std::vector<input::Loaded> documents;
    documents.reserve(paths.size());
    for (const std::filesystem::path& path : paths) {
        auto loaded = input::load(path);
        // Documents loaded so far are dropped with the vector. As the format is looked at later,
        // an unreadable path is reported ahead of the SVRL refusal.
        if (!loaded) return std::unexpected(std::move(loaded.error()));
        documents.push_back(std::move(*loaded));
    }
    Answer answer;
    switch (format) {
    case Format::svrl:
        return std::unexpected(
            "SVRL is a validation report format; `inspect` does not validate. Use --format json, or "
            "`validate --format svrl`.");
    case Format::text: inspect_text(answer.text, documents); break;
    case Format::json: inspect_json(answer.text, documents); break;
    }
    // The status keeps its default of 0 even when the reading left entries in the output.
    return answer;
}

std::string container(const input::Loaded& document) {
    const std::string_view syntax = belvarn_formats::name(document.read.syntax);
    // `extracted` is set when the invoice came out of a PDF. The syntax named is then that of the
    // embedded XML, so both forms share the same lookup.
    if (!document.read.extracted) return std::string(syntax);
    return "ZUGFeRD / Factur-X (PDF/A-3 + " + std::string(syntax) + ")";
}

void append_entries(std::string& out, std::span<const belvarn_formats::report::Entry> entries) {
    for (const auto& entry : entries) {
        out += "  ! ";
        out += belvarn_formats::report::to_string(entry);
        out += '\n';
    }
}

void inspect_text(std::string& out, std::span<const input::Loaded> documents) {
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const input::Loaded& d = documents[i];
        const belvarn::invoice::Invoice& invoice = d.read.invoice;
        // The separator goes before each document but the first, so the output neither starts nor
        // ends with an empty line.
        if (i > 0) out += '\n';
        out += input::display(d.path);
        out += '\n';
        line(out, "syntax", container(d));
        if (d.read.extracted) line(out, "ZUGFeRD", belvarn_formats::zugferd::profile::debug_name(d.read.extracted->profile));
        // The enumerator's value is the index into the table of names, so the two must keep the
        // same order, and a new kind needs its name there.
        line(out, "kind", belvarn::invoice::document_kind_names[static_cast<std::size_t>(invoice.kind)]);
        document_line(out, "BT-24 profile", invoice.specification_id);
        // the declaration quotes what it does not know, escapes included
        line(out, "declares", belvarn::profiles::to_string(belvarn::profiles::classify(invoice.specification_id)));
        document_line(out, "BT-1 number", invoice.number);
        line(out, "BT-2 issued", invoice.issue_date ? belvarn::date::to_string(*invoice.issue_date) : std::string(absent));
        document_line(out, "BT-3 type", invoice.type_code);
        document_line(out, "BT-5 currency", invoice.currency);
        document_line(out, "BT-27 seller", invoice.seller.name);
        document_line(out, "BT-44 buyer", invoice.buyer.name);
        line(out, "BG-25 lines", std::to_string(invoice.lines.size()));
        line(out, "BG-23 groups", std::to_string(invoice.vat_breakdown.size()));
        line(out, "BT-112 gross", belvarn::amount::to_string(invoice.totals.gross_total));
        line(out, "BT-115 due", belvarn::amount::to_string(invoice.totals.due));
        append_entries(out, belvarn_formats::report::entries(d.read.report()));
    }
}

void inspect_json(std::string& out, std::span<const input::Loaded> documents) {
    belvarn::json::Writer writer(out, belvarn::json::Layout::pretty);
    writer.begin_array();
    for (const input::Loaded& d : documents) {
        // The report is built inside the loop and gone before the next one, so only one
        // interchange report is held at a time.
        belvarn::report::Report report = belvarn_formats::report::to_interchange(d.read.report());
        // The reading result is converted without its path, so the source has to be set before the
        // report is serialized. The declaration is worked out from BT-24 exactly as for the
        // "declares" line of the text form.
        report.source = input::display(d.path);
        report.declaration = belvarn::profiles::to_string(belvarn::profiles::classify(d.read.invoice.specification_id));
        belvarn::report::serialize(report, writer);
    }
    writer.end_array();
    out += '\n';
}

}  // namespace belvarn_cli::output
