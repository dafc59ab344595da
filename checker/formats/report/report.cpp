/*
 * Combines what happened to a document into one verdict, one highest severity, an interchange
 * report and a text for people. Three layers hold entries and take their validity from them when
 * built with Layer::of; the semantic layer holds a validation report and a validity that is set
 * separately. The verdict looks only at the four validities, whereas the highest severity looks at
 * the entries and findings, so the two can differ. The interchange form carries the verdict; the
 * text form shows the highest severity and the validity of each layer.
 */
#include "formats/report/report.hpp"

#include "core/date/date.hpp"
#include "core/invoice/invoice.hpp"
#include "core/text/text.hpp"
#include "core/validation/profile/profile.hpp"

#include <algorithm>
#include <utility>

namespace belvarn_formats::report {

namespace fmt = belvarn::fmt;

std::string to_string(const Validity& v, const fmt::Spec& spec) {
    switch (v.state) {
    case Validity::State::valid: return fmt::padded(spec, "valid");
    case Validity::State::invalid: return fmt::padded(spec, "INVALID");
    case Validity::State::skipped: return fmt::padded(spec, "skipped (" + v.reason + ")");
    }
    std::unreachable();
}

Layer Layer::of(std::vector<Entry> entries) {
    // Decided before the vector is moved from below. One fatal entry is enough: derived plus
    // malformed gives invalid, while derived plus repeated stays valid, and so does an empty list.
    const bool fatal = std::ranges::any_of(entries, [](const Entry& e) { return level(e) == Severity::fatal; });
    return {std::move(entries), {fatal ? Validity::State::invalid : Validity::State::valid, {}}};
}

Identity Identity::of(const belvarn::invoice::Invoice& invoice) {
    Identity id;
    id.seller = invoice.seller.name;
    id.number = invoice.number;
    if (invoice.issue_date) id.issue_date = belvarn::date::to_string(*invoice.issue_date);
    return id;
}

RuleSet RuleSet::of(const belvarn::validation::profile::Profile& profile) {
    RuleSet set{std::string(profile.name), std::string(profile.specification_id)};
    set.artefacts.reserve(profile.artefacts.size());
    for (const auto& a : profile.artefacts) set.artefacts.push_back(belvarn::validation::profile::to_string(a));
    for (const std::string_view id : profile.left_out()) set.left_out.emplace_back(id);
    return set;
}

std::vector<Entry> entries(const Report& r) {
    std::vector<Entry> out;
    out.reserve(r.container.entries.size() + r.syntax.entries.size() + r.schema.entries.size());
    for (const Layer* layer : {&r.container, &r.syntax, &r.schema}) {
        out.insert(out.end(), layer->entries.begin(), layer->entries.end());
    }
    return out;
}

bool is_valid(const Report& r) {
    // Skipped passes because the test is for not invalid rather than for valid. A fatal finding
    // does not count by itself: whoever fills the semantic layer must set its validity as well.
    return std::ranges::none_of(
        std::initializer_list<const Validity*>{&r.container.validity, &r.syntax.validity, &r.schema.validity,
                                               &r.semantic.validity},
        [](const Validity* v) { return v->state == Validity::State::invalid; });
}

std::optional<Severity> most_severe(const Report& r) {
    std::optional<Severity> most;
    // fatal < warning < information: the smallest is the most severe
    const auto see = [&](Severity s) {
        // With information, then fatal, then warning seen, most goes information, fatal, fatal.
        // The strict comparison leaves it unchanged on ties.
        if (!most || s < *most) most = s;
    };
    for (const Layer* layer : {&r.container, &r.syntax, &r.schema}) {
        for (const Entry& e : layer->entries) see(level(e));
    }
    if (r.semantic.report) {
        for (const auto& f : r.semantic.report->findings) see(f.severity);
    }
    return most;
}

namespace {

std::string_view interchange_word(Validity::State state) {
    switch (state) {
    case Validity::State::valid: return "valid";
    case Validity::State::invalid: return "invalid";
    case Validity::State::skipped: return "skipped";
    }
    std::unreachable();
}

belvarn::report::Layer interchange_layer(std::string_view name, const std::vector<Entry>& entries,
                                         const Validity& validity) {
    belvarn::report::Layer layer;
    layer.name = std::string(name);
    layer.validity = std::string(interchange_word(validity.state));
    // In the other states reason stays absent, so a consumer can tell no reason from an empty one.
    if (validity.state == Validity::State::skipped) layer.reason = validity.reason;
    layer.entries.reserve(entries.size());
    for (const Entry& e : entries) layer.entries.push_back(to_interchange(e));
    return layer;
}

}  // namespace

belvarn::report::Report to_interchange(const Report& r) {
    // a default-built interchange report is the blank one: no rules checked, nothing found
    belvarn::report::Report out =
        r.semantic.report ? belvarn::report::Report::of(*r.semantic.report) : belvarn::report::Report{};
    // Replaces the verdict taken from the validation report, which does not cover the container,
    // syntax and schema layers.
    out.valid = is_valid(r);
    out.identity = belvarn::report::Identity{r.identity.seller, r.identity.number, r.identity.issue_date};
    if (r.rule_set) {
        // A name given by the validation report wins; the rule set's name only fills the gap.
        if (!out.profile) out.profile = r.rule_set->name;
        out.left_out = r.rule_set->left_out;
    }
    // Starting from empty gives exactly the four layers below, in this order, whatever the report
    // above began with.
    out.layers.clear();
    out.layers.push_back(interchange_layer("container", r.container.entries, r.container.validity));
    out.layers.push_back(interchange_layer("syntax", r.syntax.entries, r.syntax.validity));
    out.layers.push_back(interchange_layer("schema", r.schema.entries, r.schema.validity));
    // The findings are already in out from the validation report, so this layer carries just its
    // validity and no entries.
    out.layers.push_back(interchange_layer("semantic", {}, r.semantic.validity));
    return out;
}

namespace {

void append_or_absent(std::string& out, const std::optional<std::string>& text) {
    if (text) belvarn::text::append_escaped(out, *text);
    else out += "(absent)";
}

void append_joined(std::string& out, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i];
    }
}

}  // namespace

void append(std::string& out, const Report& r, const belvarn::text::Spill& spill) {
    const fmt::Spec name_column{.width = 10, .align = fmt::Align::left};
    out += "document: ";
    append_or_absent(out, r.identity.seller);
    out += " — invoice ";
    append_or_absent(out, r.identity.number);
    out += " of ";
    append_or_absent(out, r.identity.issue_date);
    out += '\n';

    if (!r.rule_set) {
        out += "rule set: none ran\n";
    } else {
        out += "rule set: " + r.rule_set->name + " (";
        append_joined(out, r.rule_set->artefacts);
        out += ')';
        if (!r.rule_set->left_out.empty()) {
            out += " — totals only; " + std::to_string(r.rule_set->left_out.size()) + " core rule(s) not run: ";
            append_joined(out, r.rule_set->left_out);
        }
        out += '\n';
    }

    const auto most = most_severe(r);
    out += "most severe: ";
    out += most ? to_string(*most) : std::string("nothing to report");
    out += '\n';

    const std::pair<std::string_view, const Layer*> layers[] = {
        {"container", &r.container}, {"syntax", &r.syntax}, {"schema", &r.schema}};
    for (const auto& [name, layer] : layers) {
        // The longest name, container, has 9 letters, so a width of 10 plus the space starts each
        // state at the same column.
        fmt::append_padded(out, name_column, name);
        out += ' ';
        out += to_string(layer->validity);
        out += '\n';
        for (const Entry& e : layer->entries) {
            out += "  ";
            out += to_string(e);
            out += '\n';
            // Called after the line feed, so the spill is given whole lines; from here on the code
            // only adds to the end of out.
            spill(out);
        }
    }

    fmt::append_padded(out, name_column, "semantic");
    out += ' ';
    out += to_string(r.semantic.validity);
    if (r.semantic.report) {
        const std::string text = belvarn::validation::to_string(*r.semantic.report);
        std::string_view rest = text;
        // Splits at line feeds and indents each line by two spaces. The line feed is written
        // before a line, not after it, so the report does not end with one: a text of two lines, a
        // and b, adds a line feed, two spaces, a, a line feed, two spaces, b. The body runs at
        // least once, so an empty text adds one blank indented line.
        while (true) {
            const auto cut = rest.find('\n');
            std::string_view line = rest.substr(0, cut);
            if (cut != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
            out += "\n  ";
            out += line;
            if (cut == std::string_view::npos) break;
            // Skips the line feed too; without the + 1 the next search would find the same one and
            // the loop would not end.
            rest.remove_prefix(cut + 1);
        }
    }
}

std::string to_string(const Report& r, const fmt::Spec& spec) {
    std::string out;
    append(out, r);
    return fmt::padded(spec, out);
}

}  // namespace belvarn_formats::report
