/*
 * Turns the outcome of a validation run into a report that owns its texts, and writes a report as
 * JSON. Report::of copies the run and calls Entry::of for each finding; later stages fill the
 * remaining fields before serialize walks the whole structure. The writing functions share one
 * json::Writer and pass it down, so each must leave it with exactly one complete value written.
 * Key names and their order are part of the format and are spelled out here, apart from the field
 * names.
 */
#include "core/report/report.hpp"

#include "core/bt/bt.hpp"
#include "core/profiles/profiles.hpp"

namespace belvarn::report {

// The rule record is looked up for its basis alone. The severity comes from the finding, because a
// profile may change it and records with the same id may differ: PEPPOL-EN16931-R120 is fatal for
// Peppol and a warning for XRechnung. An id without a record, such as the restriction BR-DE-15,
// gets the source "profile".
Entry Entry::of(const validation::Finding& finding) {
    const validation::Rule* rule = profiles::explain(finding.rule);
    Entry e{
        .rule = finding.rule,
        .severity = std::string(validation::word(finding.severity)),
        .source = rule ? std::string(validation::word(rule->basis)) : std::string("profile"),
        .location = bt::to_string(finding.path),
        .text = finding.text,
        .hint = finding.hint,
    };
    // Expected and actual are set together or stay absent together, which the JSON shows as two
    // nulls.
    if (finding.detail) {
        e.expected = finding.detail->expected;
        e.actual = finding.detail->found;
    }
    return e;
}

// Schema and attribution keep their defaults. The verdict is taken from the findings, so a run
// without findings is valid. Findings keep the order of the run.
Report Report::of(const validation::ValidationReport& validation) {
    Report r;
    r.valid = validation::is_valid(validation);
    r.profile = validation.profile;
    r.edition = std::string(edition::name(validation.edition));
    r.rules_checked = validation.rules_checked;
    r.artefacts.reserve(validation.artefacts.size());
    for (const auto& a : validation.artefacts)
        r.artefacts.push_back({std::string(a.publisher), std::string(a.repository), std::string(a.version)});
    r.suppressed = validation.skipped;
    r.relevelled.reserve(validation.relevelled.size());
    for (const auto& rl : validation.relevelled)
        r.relevelled.push_back({rl.rule, std::string(validation::word(rl.severity))});
    r.findings.reserve(validation.findings.size());
    for (const auto& f : validation.findings) r.findings.push_back(Entry::of(f));
    return r;
}

namespace {

// An empty list still writes its brackets, so the key before it has a value.
void texts(json::Writer& w, const std::vector<std::string>& list) {
    w.begin_array();
    for (const auto& t : list) w.string(t);
    w.end_array();
}

void write_entry(json::Writer& w, const DocumentEntry& e) {
    w.begin_object();
    w.key("kind");
    w.string(e.kind);
    w.key("level");
    w.string(e.level);
    w.key("path");
    w.string(e.path);
    w.key("term");
    w.string_or_null(e.term);
    w.key("value");
    w.string_or_null(e.value);
    w.key("rule");
    w.string_or_null(e.rule);
    w.key("message");
    w.string(e.message);
    w.key("hint");
    w.string_or_null(e.hint);
    w.end_object();
}

void write_layer(json::Writer& w, const Layer& l) {
    w.begin_object();
    w.key("name");
    w.string(l.name);
    w.key("validity");
    w.string(l.validity);
    w.key("reason");
    w.string_or_null(l.reason);
    w.key("entries");
    w.begin_array();
    for (const auto& e : l.entries) write_entry(w, e);
    w.end_array();
    w.end_object();
}

void write_finding(json::Writer& w, const Entry& e) {
    w.begin_object();
    w.key("rule");
    w.string(e.rule);
    w.key("severity");
    w.string(e.severity);
    w.key("source");
    w.string(e.source);
    w.key("location");
    w.string(e.location);
    w.key("text");
    w.string(e.text);
    w.key("expected");
    w.string_or_null(e.expected);
    w.key("actual");
    w.string_or_null(e.actual);
    w.key("hint");
    w.string_or_null(e.hint);
    w.end_object();
}

}  // namespace

// Each key is followed by one value on every path, null included; a key left without one would
// break the object. A new field needs its place here, in the struct and in the expected texts of
// the tests.
void serialize(const Report& r, json::Writer& w) {
    w.begin_object();
    w.key("schema");
    w.string(r.schema);
    w.key("valid");
    w.boolean(r.valid);
    w.key("profile");
    w.string_or_null(r.profile);
    w.key("edition");
    w.string(r.edition);
    w.key("rulesChecked");
    w.unsigned_integer(r.rules_checked);
    w.key("attribution");
    w.string(r.attribution);
    w.key("artefacts");
    w.begin_array();
    for (const auto& a : r.artefacts) {
        w.begin_object();
        w.key("authority");
        w.string(a.authority);
        w.key("repo");
        w.string(a.repo);
        w.key("gitRef");
        w.string(a.git_ref);
        w.end_object();
    }
    w.end_array();
    w.key("suppressed");
    texts(w, r.suppressed);
    w.key("relevelled");
    w.begin_array();
    for (const auto& rl : r.relevelled) {
        w.begin_object();
        w.key("rule");
        w.string(rl.rule);
        w.key("severity");
        w.string(rl.severity);
        w.end_object();
    }
    w.end_array();
    w.key("leftOut");
    texts(w, r.left_out);
    w.key("source");
    w.string_or_null(r.source);
    w.key("identity");
    // An absent identity is null as a whole, while a present one is an object whose members may
    // each be null.
    if (r.identity) {
        w.begin_object();
        w.key("seller");
        w.string_or_null(r.identity->seller);
        w.key("number");
        w.string_or_null(r.identity->number);
        w.key("issueDate");
        w.string_or_null(r.identity->issue_date);
        w.end_object();
    } else {
        w.null();
    }
    w.key("declaration");
    w.string_or_null(r.declaration);
    w.key("recommendation");
    w.string_or_null(r.recommendation);
    w.key("reasons");
    texts(w, r.reasons);
    w.key("layers");
    w.begin_array();
    for (const auto& l : r.layers) write_layer(w, l);
    w.end_array();
    w.key("required");
    // Recurses with the same writer, so the nested report is indented in place. The depth follows
    // the chain of required reports.
    if (r.required) serialize(*r.required, w);
    else w.null();
    w.key("findings");
    w.begin_array();
    for (const auto& f : r.findings) write_finding(w, f);
    w.end_array();
    w.end_object();
}

std::string serialize(const Report& report) {
    std::string out;
    json::Writer w(out, json::Layout::pretty);
    serialize(report, w);
    return out;
}

}  // namespace belvarn::report
