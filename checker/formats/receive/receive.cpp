/*
 * Turns the bytes of an invoice into a recommendation with the reasons behind it. Reading comes
 * first. A failed read ends at once in a rejection, while a successful one is split into entries
 * shared by all reports and entries judged anew under each profile. The invoice is then checked
 * under the profile it declares, or the core rules if it declares none that is known, and a second
 * time if the policy requires a different profile. Reasons are gathered from the layers and rule
 * findings of both reports, and any such reason means reject. The closing functions render the
 * result as an interchange report or as text.
 */
#include "formats/receive/receive.hpp"

#include "core/text/text.hpp"
#include "core/validation/check/check.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace belvarn_formats::receive {

namespace {

using report::Entry;
using report::Kind;
using report::Layer;
using report::Validity;
using belvarn::validation::Severity;

// Whether an entry path lies below a document element; every path when none is named.
bool below(std::string_view path, std::string_view root) {
    // The character after the root must be a slash, so root "/a/b" covers "/a/b" and "/a/b/c" but
    // not "/a/bc".
    return root.empty() || (path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/'));
}

// The profile's first syntax error that names the entry's rule and covers its path, or null if
// there is none. The pointer leads into the profile's own list, so it must not outlive the
// profile. A non-null result also proves that e.rule is set, which schema_under relies on.
const belvarn::validation::profile::SyntaxError* raised_by(const Entry& e, const Profile& profile) {
    if (!e.rule) return nullptr;
    const auto it = std::ranges::find_if(profile.syntax_errors, [&](const auto& r) {
        return r.rule == *e.rule && below(e.path, r.root);
    });
    return it == profile.syntax_errors.end() ? nullptr : &*it;
}

bool is_fatal(const Entry& e) { return report::level(e) == Severity::fatal; }

// Every state other than invalid passes, not just valid, so a layer that was skipped adds no
// reason of its own.
bool is_invalid(const Validity& v) { return v.state == Validity::State::invalid; }

// What every report of one read shares, whatever profile it runs.
struct Common {
    Layer container;
    Layer syntax;
    // Kept as plain entries rather than a Layer, because schema_under may raise some of them
    // differently for each profile.
    std::vector<Entry> document;
    report::Identity identity;
};

// Takes the read's entries: the reports keep their own copies.
Common common_of(Read& read) {
    Split split = document_entries(std::move(read.entries));
    // A read with nothing extracted gets a container layer made from no entries. The invoice stays
    // in the read, as the reports still have to be run on it.
    return {
        .container = Layer::of(read.extracted ? container_entries(read.extracted->divergences) : std::vector<Entry>{}),
        .syntax = Layer::of(std::move(split.syntax)),
        .document = std::move(split.document),
        .identity = report::Identity::of(read.invoice),
    };
}

report::Report report_under(const Profile& profile, const Common& common, const belvarn::invoice::Invoice& invoice,
                            const Policy& policy) {
    report::Report r;
    r.container = common.container;
    r.syntax = common.syntax;
    // The layer is built after the profile has raised its entries, so its validity takes the new
    // kinds into account.
    r.schema = Layer::of(schema_under(common.document, profile));
    r.identity = common.identity;
    r.rule_set = report::RuleSet::of(profile);
    const belvarn::validation::Check check{policy.without, policy.relevel, profile};
    belvarn::validation::ValidationReport validation = check.run(invoice);
    // Must be asked before the next line moves the validation away.
    const bool valid = belvarn::validation::is_valid(validation);
    r.semantic = {std::move(validation), {valid ? Validity::State::valid : Validity::State::invalid, {}}};
    return r;
}

// What fatal_entries makes, after a lead. Measured first, as the text may run to tens of
// megabytes (a million repeats) and must not be held twice while it grows.
std::string with_fatal_entries(std::string lead, std::span<const Entry> entries) {
    std::size_t size = lead.size();
    bool first = true;
    for (const Entry& e : entries) {
        if (!is_fatal(e)) continue;
        // Has to mirror the second loop: 2 for "; " before all but the first, 1 for the space, 3
        // for " (" and ")". A 9-letter kind, a 20-character path and a 5-character term give 9 + 1
        // + 20 + 8 = 38, or 40 when another entry precedes it.
        size += (first ? 0 : 2) + report::word(e.kind).size() + 1 + e.path.view().size() +
                (e.term ? e.term->view().size() + 3 : 0);
        first = false;
    }
    lead.reserve(size);
    first = true;
    for (const Entry& e : entries) {
        if (!is_fatal(e)) continue;
        if (!first) lead += "; ";
        first = false;
        lead += report::word(e.kind);
        lead += ' ';
        lead += e.path;
        if (e.term) {
            lead += " (";
            lead += *e.term;
            lead += ')';
        }
    }
    return lead;
}

void layer_reason(std::vector<std::string>& reasons, std::string_view name, const Layer& layer) {
    if (!is_invalid(layer.validity)) return;
    reasons.push_back(with_fatal_entries("the " + std::string(name) + " layer is invalid: ", layer.entries));
}

// The result for a failed read. It has no declaration and no required report, so code that takes a
// Received must cope with both being absent. A PDF error is entered in the container layer and the
// syntax layer is skipped; any other error is entered in the syntax layer and the container layer
// keeps its default.
Received unreadable(const Error& e) {
    const std::string message = to_string(e);
    Received out;
    if (std::holds_alternative<Error::Pdf>(e.value)) {
        out.report.container = Layer::of({Entry::make(Kind::unreadable, "PDF", message)});
        out.report.syntax = Layer::skipped("the container could not be read");
    } else {
        out.report.syntax = Layer::of({Entry::make(Kind::unreadable, "XML", message)});
    }
    out.report.schema = Layer::skipped("nothing was read");
    out.report.semantic.validity = Validity::skipped("nothing was read");
    out.reasons.push_back("unreadable: " + message);
    out.recommendation = Recommendation::reject;
    return out;
}

// An empty string means no reason to reject. That happens only for a known profile without fatal
// findings: the other three cases always give text, so they always lead to a rejection, whatever
// the core rules found.
std::string declaration_reason(const belvarn::profiles::Declaration& declaration, const report::Report& declared) {
    namespace profiles = belvarn::profiles;
    return std::visit(
        [&](const auto& d) -> std::string {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, profiles::Missing>) {
                return "BT-24 is absent, so no profile matches; the core rules ran for information";
            } else if constexpr (std::is_same_v<D, profiles::Unknown>) {
                return "BT-24 " + belvarn::text::quoted(d.text) +
                       " names no profile this build ships; the core rules ran for information";
            } else if constexpr (std::is_same_v<D, profiles::AnotherProcess>) {
                return "BT-24 " + belvarn::text::quoted(d.text) +
                       " is the identifier of another business process; the core rules ran for information";
            } else {
                // A new alternative in Declaration stops compilation here instead of being treated
                // as a known profile.
                static_assert(std::is_same_v<D, profiles::Known>);
                const auto findings = fatal_findings(declared);
                if (!findings) return {};
                return "under the declared " + std::string(d.profile->name) + ": " + *findings;
            }
        },
        declaration);
}

}  // namespace

std::string_view word(Recommendation r) {
    switch (r) {
    case Recommendation::accept: return "accept";
    case Recommendation::reject: return "reject";
    case Recommendation::undefined: return "undefined";
    }
    std::unreachable();
}

std::string to_string(Recommendation r, const belvarn::fmt::Spec& spec) {
    // a rejection is what the reader must not miss
    return belvarn::fmt::padded(spec, r == Recommendation::reject ? "REJECT" : word(r));
}

// Works on a copy, so the same document entries can be judged again under another profile. Only
// repeated and prohibited entries that the profile lists as errors change; the rest pass through
// as they were, in the same order.
std::vector<Entry> schema_under(std::span<const Entry> document, const Profile& profile) {
    std::vector<Entry> out(document.begin(), document.end());
    report::Interned interned;  // the raised entries share their new messages too
    for (Entry& e : out) {
        if (e.kind != Kind::repeated && e.kind != Kind::prohibited) continue;
        const auto* raised = raised_by(e, profile);
        if (raised == nullptr) continue;
        const std::string says(raised->says);
        const std::string under = " as an error under " + std::string(profile.name);
        // The rule can be read without a test, since raised_by returns null for an entry that has
        // none. This branch replaces the message, while the other keeps the old text and adds to
        // it.
        if (e.kind == Kind::repeated && e.rule->starts_with("CII-SR-")) {
            e.message = "a further occurrence of an element CEN's syntax rule allows once, which " + says + under +
                        "; the first is read, this one is not";
        } else {
            e.message = std::string(e.message) + "; " + says + " it" + under;
        }
        e.message = interned(e.message);
        // Comes last because the choice of message above depends on the old kind.
        e.kind = e.kind == Kind::prohibited ? Kind::schema : Kind::duplicate;
    }
    return out;
}

std::string fatal_entries(std::span<const Entry> entries) { return with_fatal_entries({}, entries); }

// Gives, for example, "2 fatal finding(s): BR-01, BR-02". A rule that fails twice is counted and
// listed twice. There is no value when no validation ran or when nothing fatal was found, so
// callers can take a value as a reason to reject.
std::optional<std::string> fatal_findings(const report::Report& r) {
    if (!r.semantic.report) return std::nullopt;
    std::size_t count = 0;
    std::string ids;
    for (const auto& f : r.semantic.report->findings) {
        if (f.severity != Severity::fatal) continue;
        if (count++ > 0) ids += ", ";
        ids += f.rule;
    }
    if (count == 0) return std::nullopt;
    return std::to_string(count) + " fatal finding(s): " + ids;
}

Received receive(std::string_view bytes, const Policy& policy) { return assess(read_with(bytes, policy.limits, policy.xml_limits), policy); }

Received assess(std::expected<Read, Error> read, const Policy& policy) {
    if (!read) return unreadable(read.error());

    const Common common = common_of(*read);
    Received out;
    out.declaration = belvarn::profiles::classify(read->invoice.specification_id);
    // Points into out.declaration, which must therefore not be reassigned while known is in use.
    const auto* known = std::get_if<belvarn::profiles::Known>(&*out.declaration);
    // a document that declares nothing we know is checked against the core rules
    const Profile& declared = known ? *known->profile : belvarn::profiles::EN16931;

    out.report = report_under(declared, common, read->invoice, policy);
    // Profiles are compared by address. If the declaration is not a known one, the required report
    // is made even when the core rules are what is required, so its findings can be cited as such.
    if (policy.require && !(known && known->profile == policy.require)) {
        out.required = report_under(*policy.require, common, read->invoice, policy);
    }

    layer_reason(out.reasons, "container", out.report.container);
    layer_reason(out.reasons, "syntax", out.report.syntax);
    layer_reason(out.reasons, "schema", out.report.schema);
    // Cited only when the schema layer holds under the declared profile, as otherwise a schema
    // reason has already been given. The required report still carries its entries either way.
    if (out.required && !is_invalid(out.report.schema.validity) && is_invalid(out.required->schema.validity)) {
        out.reasons.push_back(with_fatal_entries(
            "the schema layer is invalid under the required " + std::string(policy.require->name) + ": ",
            out.required->schema.entries));
    }
    if (std::string reason = declaration_reason(*out.declaration, out.report); !reason.empty()) {
        out.reasons.push_back(std::move(reason));
    }
    if (out.required) {
        if (const auto findings = fatal_findings(*out.required)) {
            out.reasons.push_back("under the required " + std::string(policy.require->name) + ": " + *findings);
        }
    }

    // Tested before the note below is added, which explains an undefined outcome and must not
    // count as grounds for rejection. Reasons being present therefore does not by itself mean
    // reject.
    if (!out.reasons.empty()) {
        out.recommendation = Recommendation::reject;
    } else if (declared.core.only) {
        out.reasons.push_back(std::string(declared.name) +
                              " is not an EN 16931 invoice: only the totals rules its terms carry ran");
        out.recommendation = Recommendation::undefined;
    } else {
        out.recommendation = Recommendation::accept;
    }
    // Moved only now, because both reports are run on this invoice.
    out.invoice = std::move(read->invoice);
    return out;
}

belvarn::report::Report to_interchange(const Received& received) {
    belvarn::report::Report out = report::to_interchange(received.report);
    if (received.declaration) out.declaration = belvarn::profiles::to_string(*received.declaration);
    out.recommendation = std::string(word(received.recommendation));
    out.reasons = received.reasons;
    // The declaration, recommendation and reasons are set on the outer report alone, since they
    // belong to the document as a whole.
    if (received.required) {
        out.required = std::make_unique<belvarn::report::Report>(report::to_interchange(*received.required));
    }
    return out;
}

std::string to_string(const Received& received, const belvarn::fmt::Spec&) {
    std::string out;
    append(out, received);
    return out;
}

// The spill is handed the buffer after each reason, as a single one can run to megabytes. The code
// here only adds to the end of out and never reads back what it wrote.
void append(std::string& out, const Received& received, const belvarn::text::Spill& spill) {
    out += "recommendation: " + to_string(received.recommendation) + '\n';
    for (const std::string& reason : received.reasons) {
        out += "  because ";
        out += reason;
        out += '\n';
        spill(out);
    }
    out += "declared: ";
    out += received.declaration ? belvarn::profiles::to_string(*received.declaration) : "nothing was read";
    out += '\n';
    report::append(out, received.report, spill);
    if (received.required) {
        out += "\n\nas required (";
        if (received.required->rule_set) out += received.required->rule_set->name;
        out += "):\n";
        report::append(out, *received.required, spill);
    }
}

}  // namespace belvarn_formats::receive
