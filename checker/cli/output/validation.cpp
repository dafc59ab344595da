/*
 * Writes received documents as text, JSON or SVRL, appending to the caller's buffer in the order
 * given. The text form prints the received results directly; the other two first turn each into an
 * interchange report stamped with its source. Text and JSON pass the spill on to what they write
 * with, whereas SVRL takes none and holds all its reports at once.
 */
#include "cli/output/validation.hpp"

#include "cli/input/input.hpp"
#include "core/json/json.hpp"
#include "core/report/svrl.hpp"

#include <array>
#include <utility>
#include <vector>

namespace belvarn_cli::output {
namespace {

using belvarn_formats::receive::Recommendation;

std::vector<belvarn::report::Report> interchanges(std::span<const Received> documents) {
    std::vector<belvarn::report::Report> out;
    out.reserve(documents.size());
    for (const Received& d : documents) out.push_back(interchange(d.path, d.received));
    return out;
}

void validation_text(std::string& out, std::span<const Received> documents, const belvarn::text::Spill& spill) {
    std::array<std::size_t, 3> counts{};  // by recommendation, in its order
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const Received& d = documents[i];
        if (i > 0) out += '\n';
        out += input::display(d.path);
        out += '\n';
        belvarn_formats::receive::append(out, d.received, spill);
        out += '\n';
        // The enumerator's value picks the counter. `at` throws if a fourth recommendation is ever
        // added, where plain indexing would write past the array; the array and the summary below
        // would both have to grow.
        ++counts.at(static_cast<std::size_t>(d.received.recommendation));
    }
    // None or one document gets no summary. For three, one of each outcome, it reads "3
    // document(s): 1 accepted, 1 rejected, 1 undefined".
    if (documents.size() < 2) return;
    out += '\n' + std::to_string(documents.size()) + " document(s): " +
           std::to_string(counts[static_cast<std::size_t>(Recommendation::accept)]) + " accepted, " +
           std::to_string(counts[static_cast<std::size_t>(Recommendation::reject)]) + " rejected, " +
           std::to_string(counts[static_cast<std::size_t>(Recommendation::undefined)]) + " undefined\n";
}

// "<!-- {source} {label} -->": the source may hold anything a path can, so what a
// comment cannot carry goes (runs of "-", characters XML forbids).
void comment_line(std::string& out, const belvarn::report::Report& report, std::string_view label) {
    out += "<!-- ";
    // A report without a source is named "-", the same name that standard input has.
    belvarn::svrl::comment_text(report.source.value_or("-"), out);
    out += ' ';
    out += label;
    out += " -->\n";
}

}  // namespace

belvarn::report::Report interchange(const std::filesystem::path& path,
                                    const belvarn_formats::receive::Received& received) {
    belvarn::report::Report report = belvarn_formats::receive::to_interchange(received);
    report.source = input::display(path);
    // The required report becomes an SVRL document of its own, with its own comment line, which
    // would name "-" if the source were not copied. The copy has to follow the assignment above
    // it.
    if (report.required) report.required->source = report.source;
    return report;
}

void validation(std::string& out, std::span<const Received> documents, Format format,
                const belvarn::text::Spill& spill) {
    switch (format) {
    case Format::text: return validation_text(out, documents, spill);
    case Format::json: return validation_json(out, documents, spill);
    case Format::svrl: return validation_svrl(out, documents);
    }
    // Each format returns from the switch, so control cannot get here with a named value. A new
    // format without a case would make this undefined behaviour.
    std::unreachable();
}

void validation_json(std::string& out, std::span<const Received> documents, const belvarn::text::Spill& spill) {
    belvarn::json::Writer writer(out, belvarn::json::Layout::pretty, spill);
    writer.begin_array();
    // one interchange report at a time: each may hold millions of entries
    for (const Received& d : documents) belvarn::report::serialize(interchange(d.path, d.received), writer);
    writer.end_array();
    out += '\n';
}

void validation_svrl(std::string& out, std::span<const Received> documents) {
    const std::vector<belvarn::report::Report> reports = interchanges(documents);
    // A single SVRL document stays bare so that its XML declaration comes first, as XML demands.
    // The size is tested before `front`, which must not be called on an empty vector; with no
    // documents the loop below writes nothing.
    if (reports.size() == 1 && !reports.front().required) {
        out += belvarn::svrl::to_svrl(reports.front());
        return;
    }
    for (const belvarn::report::Report& report : reports) {
        comment_line(out, report, "as declared");
        out += belvarn::svrl::to_svrl(report);
        if (report.required) {
            comment_line(out, *report.required, "as required");
            out += belvarn::svrl::to_svrl(*report.required);
        }
    }
}

}  // namespace belvarn_cli::output
