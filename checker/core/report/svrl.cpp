/*
 * Writes one report as a single SVRL document, front to back, into one string that the helpers
 * append to and never rewrite. The root element opens first, then come comments about the report,
 * the active-pattern element, the layers and last the findings; the root is closed by hand at the
 * end. Element content and attribute values pass through escape, while comments pass through
 * comment_text, because entities mean nothing inside a comment and a double hyphen is forbidden
 * there. Tag, attribute and property names go out raw, so callers have to pass names that are
 * already fit for XML.
 */
#include "core/report/svrl.hpp"

#include "core/text/text.hpp"

#include <initializer_list>
#include <optional>
#include <utility>

namespace belvarn::svrl {

namespace {

constexpr std::string_view test_prefix = "belvarn:";
constexpr std::string_view fallback_title = "EN 16931";

// Calls append for every scalar XML can carry; invalid UTF-8 (a file name, say) comes
// through as U+FFFD.
template <class F>
void for_each_xml_char(std::string_view text, F&& append) {
    text::for_each_scalar(text, [&](char32_t c) {
        if (text::is_xml_char(c)) append(c);
    });
}

using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Attributes in the order given, values escaped.
void start_tag(std::string& out, std::string_view name, Attributes attributes, bool empty = false) {
    out.push_back('<');
    out.append(name);
    for (const auto& [attribute, value] : attributes) {
        out.push_back(' ');
        out.append(attribute);
        out.append("=\"");
        escape(value, out);
        out.push_back('"');
    }
    // A tag that is not empty stays open: no stack pairs it with its end, so the caller has to
    // append the matching end tag.
    out.append(empty ? "/>\n" : ">\n");
}

// One element holding text on its own line, four spaces in.
void text_line(std::string& out, std::string_view start, std::string_view end, std::string_view content,
               std::string_view suffix = {}) {
    // start and end are whole tags and are copied raw, and so is suffix; only content is escaped
    // here. A caller that puts report text in suffix must escape it first, as finding does.
    out.append("    ");
    out.append(start);
    escape(content, out);
    out.append(suffix);
    out.append(end);
    out.push_back('\n');
}

void diagnostic(std::string& out, std::string_view hint) {
    text_line(out, R"(<svrl:diagnostic-reference diagnostic="belvarn-hint">)", "</svrl:diagnostic-reference>",
              hint);
}

void property(std::string& out, std::string_view property, std::string_view content) {
    out.append("    <svrl:property-reference property=\"");
    out.append(property);
    out.append("\">");
    escape(content, out);
    out.append("</svrl:property-reference>\n");
}

void layer_entries(std::string& out, const report::Layer& layer) {
    for (const auto& e : layer.entries) {
        // Only the exact level "information" gives a successful-report; every other level, known
        // or not, becomes a failed-assert.
        const std::string_view element = e.level == "information" ? "svrl:successful-report" : "svrl:failed-assert";
        // Layer "syntax" with kind "malformed" gives the id belvarn:syntax:malformed and the test
        // belvarn:malformed. Two entries of one kind in the same layer share an id, so it names a
        // sort of entry, not a single one.
        const std::string id = std::string(test_prefix) + layer.name + ":" + std::string(e.kind);
        const std::string test = std::string(test_prefix) + std::string(e.kind);
        out.append("  ");
        start_tag(out, element, {{"id", id}, {"flag", e.level}, {"location", e.path}, {"test", test}});
        if (e.hint) diagnostic(out, *e.hint);
        if (e.term) property(out, "belvarn-term", *e.term);
        if (e.value) property(out, "belvarn-value", *e.value);
        if (e.rule) property(out, "belvarn-rule", *e.rule);
        text_line(out, "<svrl:text>", "</svrl:text>", e.message);
        out.append("  </");
        out.append(element);
        out.append(">\n");
    }
}

void finding(std::string& out, const report::Entry& f) {
    const std::string test = std::string(test_prefix) + f.rule;
    out.append("  ");
    // Unlike a layer entry, a finding is a failed-assert even at severity "information"; its
    // severity shows only in the flag.
    start_tag(out, "svrl:failed-assert",
              {{"id", f.rule}, {"flag", f.severity}, {"location", f.location}, {"test", test}});
    if (f.hint) diagnostic(out, *f.hint);
    std::string suffix;
    // Both values are needed: "119.00" and "118.99" give " (expected 119.00, found 118.99)", while
    // one alone leaves the suffix empty.
    if (f.expected && f.actual) {
        suffix = " (expected ";
        escape(*f.expected, suffix);
        suffix += ", found ";
        escape(*f.actual, suffix);
        suffix += ")";
    }
    text_line(out, "<svrl:text>", "</svrl:text>", f.text, suffix);
    out.append("  </svrl:failed-assert>\n");
}

template <class Range, class Part>
std::string joined(const Range& items, std::string_view separator, Part part) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out.append(separator);
        out.append(part(item));
    }
    return out;
}

}  // namespace

void escape(std::string_view text, std::string& out) {
    // invalid UTF-8 (a file name, say) shows, as U+FFFD
    text::append_xml_escaped(out, text, {.invalid_as_replacement = true});
}

void comment_text(std::string_view text, std::string& out) {
    // judged on what was written, so that a dropped control between two hyphens
    // cannot bring them together
    bool after_hyphen = false;
    for_each_xml_char(text, [&](char32_t c) {
        // Returning here leaves after_hyphen set, so a whole run shrinks to one hyphen: "a---b"
        // becomes "a-b". The flag starts afresh on each call and does not look at what out already
        // ends with.
        if (c == '-' && after_hyphen) return;
        after_hyphen = c == '-';
        text::append_utf8(out, c);
    });
}

void line_comment(std::string_view text, std::string& out) {
    out.append("  <!-- ");
    comment_text(text, out);
    // The space before the closing mark keeps a text such as "ends-" from touching it, which would
    // put two hyphens together.
    out.append(" -->\n");
}

std::string to_svrl(const report::Report& r) {
    std::string out;
    // A starting size only, 576 bytes for two findings; the string still grows when layers,
    // comments or long texts need more.
    out.reserve(160 * r.findings.size() + 256);
    const std::string_view pattern = r.profile ? std::string_view(*r.profile) : fallback_title;
    const std::string title =
        r.profile ? std::string(fallback_title) + " \u2014 " + *r.profile : std::string(fallback_title);

    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    start_tag(out, "svrl:schematron-output",
              {{"xmlns:svrl", svrl_namespace}, {"title", title}, {"schemaVersion", r.edition}});
    line_comment(
        "Produced by belvarn. Findings are judged on the semantic model: their `location` is a business-term "
        "path, not an XPath, and `test` names the rule; these rules are code, not XPath. Layer entries carry the "
        "document's own syntax path.",
        out);
    line_comment(r.attribution, out);
    if (!r.artefacts.empty()) {
        line_comment("verified against: " + joined(r.artefacts, "; ",
                                                   [](const report::Artefact& a) {
                                                       return a.authority + " " + a.repo + " " + a.git_ref;
                                                   }),
                     out);
    }
    if (r.source) line_comment("source: " + *r.source, out);
    if (r.identity) {
        // Once an identity is present its line is written whole, with "(absent)" in place of each
        // missing field.
        const auto shown = [](const std::optional<std::string>& v) { return v ? *v : std::string("(absent)"); };
        line_comment("document: " + shown(r.identity->seller) + " / invoice " + shown(r.identity->number) + " of " +
                         shown(r.identity->issue_date),
                     out);
    }
    if (r.declaration) line_comment("declared: " + *r.declaration, out);
    // Reasons are written only under a recommendation; without one they are passed over.
    if (r.recommendation) {
        line_comment("recommendation: " + *r.recommendation, out);
        for (const auto& reason : r.reasons) line_comment("because: " + reason, out);
    }
    out.append("  ");
    start_tag(out, "svrl:active-pattern", {{"name", pattern}}, true);
    for (const auto& rule : r.suppressed) line_comment("suppressed, NOT checked: " + rule, out);
    for (const auto& rl : r.relevelled) line_comment("relevelled to " + rl.severity + ": " + rl.rule, out);
    if (!r.left_out.empty()) {
        line_comment("totals only; " + std::to_string(r.left_out.size()) + " core rule(s) NOT checked: " +
                         joined(r.left_out, ", ", [](const std::string& id) { return id; }),
                     out);
    }
    for (const auto& layer : r.layers) {
        // A skipped layer leaves one comment and its entries are not written. A layer with any
        // other validity and no entries leaves no trace in the output.
        if (layer.validity == "skipped") {
            line_comment(layer.name + " layer skipped: " + (layer.reason ? *layer.reason : std::string("not run")),
                         out);
            continue;
        }
        layer_entries(out, layer);
    }
    for (const auto& f : r.findings) finding(out, f);
    out.append("</svrl:schematron-output>\n");
    return out;
}

}  // namespace belvarn::svrl
