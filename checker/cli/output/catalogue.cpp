/*
 * Appends tables and JSON about profiles, rules and VAT categories to a string the caller owns.
 * For the catalogue, select first gathers the rules and restrictions that pass the profile and
 * term filters; the text and JSON renderers then walk that one selection, so both show the same
 * checks in the same order. Severity is looked up while rendering, because a profile may override
 * the one a rule carries. Text tables go through row, which pads each cell to its width and leaves
 * a cell without one as it is.
 */
#include "cli/output/catalogue.hpp"

#include "cli/output/explain.hpp"
#include "core/bt/bt.hpp"
#include "core/edition/edition.hpp"
#include "core/fmt/fmt.hpp"
#include "core/json/json.hpp"
#include "core/profiles/profiles.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/registry.hpp"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace belvarn_cli::output {
namespace {

using belvarn::validation::Rule;
using belvarn::validation::Severity;
using belvarn::validation::profile::ArtefactRef;
using belvarn::validation::profile::Profile;
using belvarn::validation::profile::Restriction;
using belvarn::validation::profile::RestrictionKind;

// Both the profile list and the JSON catalogue print this edition, whichever profile is asked for.
constexpr belvarn::edition::Edition first_edition = belvarn::edition::Edition::en16931_2017_a1_2019;

belvarn::fmt::Spec left(std::size_t width) { return {.width = width, .align = belvarn::fmt::Align::left}; }
// For the CHECKS numbers, so that their digits line up at the right.
belvarn::fmt::Spec right(std::size_t width) { return {.width = width, .align = belvarn::fmt::Align::right}; }

// Holds a view only, so the text must outlive the call to row. A temporary such as the string from
// restriction_text does, as it lives to the end of the full expression.
struct Cell {
    std::string_view text;
    belvarn::fmt::Spec spec{};  // no width: the text as it is
};
// One line of a table: the indent, then the cells padded and joined by the gap.
void row(std::string& out, std::string_view indent, std::string_view gap, std::initializer_list<Cell> cells) {
    out += indent;
    for (const Cell& cell : cells) {
        // The cells lie next to each other in memory, so the address tells the first one, which
        // gets no gap.
        if (&cell != cells.begin()) out += gap;
        belvarn::fmt::append_padded(out, cell.spec, cell.text);
    }
    out += '\n';
}

// The width of a column: the longest of its heading and its values, in scalar values.
template <class Range, class Field>
std::size_t column(std::string_view heading, const Range& rows, Field field) {
    // An empty heading, passed for tables without a heading line, counts 0 and leaves the width to
    // the values.
    std::size_t width = belvarn::text::scalar_count(heading);
    for (const auto& row : rows) width = std::max(width, belvarn::text::scalar_count(field(row)));
    return width;
}

// ---- the rule catalogue ----

struct Selection {
    // Pointers into the rule and profile tables, not copies: those must outlive the selection.
    // Without a profile the restrictions stay empty.
    std::vector<const Rule*> rules;
    std::vector<const Restriction*> restrictions;
};

// A null profile means all listed profiles, an empty term means no narrowing. Rules keep the order
// of the candidates, restrictions that of the profile.
Selection select(const Profile* profile, std::optional<std::uint16_t> term) {
    std::vector<const Rule*> candidates;
    if (profile) {
        // the whole registry, whatever the profile's core subset
        candidates.assign(belvarn::validation::rules::CORE.begin(), belvarn::validation::rules::CORE.end());
        // After the core rules, so where a profile repeats a core rule's id, severity and text,
        // the core record is the one kept.
        candidates.insert(candidates.end(), profile->rules.begin(), profile->rules.end());
    } else {
        const auto all = belvarn::profiles::all_rules();
        candidates.assign(all.begin(), all.end());
    }
    Selection out;
    // profiles share rule lists: one line per distinct rule, the first occurrence wins
    std::set<std::tuple<std::string_view, Severity, std::string_view>> seen;
    for (const Rule* rule : candidates) {
        // Before the duplicate check, so a rule that does not name the term cannot hide a later
        // twin that does.
        if (term && std::ranges::find(rule->terms, belvarn::bt::BtId{*term}) == rule->terms.end()) continue;
        // emplace reports false for a key already present. Severity is part of the key: one id
        // listed as fatal and as a warning gives two lines.
        if (!seen.emplace(rule->id, rule->severity, rule->text).second) continue;
        out.rules.push_back(rule);
    }
    if (profile) {
        for (const Restriction& r : profile->restrictions)
            if (!term || r.accessor->term == *term) out.restrictions.push_back(&r);
    }
    return out;
}

// The profile's override wins; a rule it says nothing about, or a null profile, falls back to the
// rule's own severity.
Severity severity_in(const Profile* profile, const Rule& rule) {
    if (profile) {
        if (const auto s = profile->severity_of(rule.id)) return *s;
    }
    return rule.severity;
}

void catalogue_line(std::string& out, std::string_view id, std::string_view severity, std::string_view source,
                    std::string_view text) {
    // Fixed widths, unlike the measured ones in profiles. With the one-space gaps, TEXT starts
    // after 26+1+12+1+18+1 = 59 columns. The last cell has no width, so lines get no trailing
    // blanks.
    row(out, "", " ", {{id, left(26)}, {severity, left(12)}, {source, left(18)}, {text}});
}

void catalogue_text(std::string& out, const Profile* profile, const Selection& s) {
    catalogue_line(out, "RULE", "SEVERITY", "SOURCE", "TEXT");
    for (const Rule* rule : s.rules) {
        catalogue_line(out, rule->id, belvarn::validation::word(severity_in(profile, *rule)),
                       belvarn::validation::word(rule->basis), summary(rule->text));
    }
    for (const Restriction* r : s.restrictions) catalogue_line(out, r->id, "fatal", "profile", restriction_text(*r));
    // Counted after narrowing and merging, so the figures match the lines above. An empty
    // selection still prints the heading and three zeros.
    out += '\n' + std::to_string(s.rules.size() + s.restrictions.size()) + " check(s): " +
           std::to_string(s.rules.size()) + " rule(s) and " + std::to_string(s.restrictions.size()) +
           " restriction(s)\n";
    if (profile) {
        out += "as ";
        out += profile->name;
        out += " runs them. A restriction is data rather than a predicate (§7.3.2) — `belvarn explain BR-DE-3` "
               "says which kind.\n";
    }
}

std::string_view restriction_word(RestrictionKind kind) {
    switch (kind) {
    case RestrictionKind::Mandatory: return "mandatory";
    case RestrictionKind::NotUsed: return "not-used";
    case RestrictionKind::CodeValues: return "code-values";
    }
    // Reaching this is undefined behaviour, so a new kind needs its case above.
    std::unreachable();
}

// Keys in byte order, here and in every object below.
void catalogue_json(std::string& out, const Profile* profile, const Selection& s) {
    belvarn::json::Writer w(out, belvarn::json::Layout::pretty);
    w.begin_object();
    w.key("artefacts");
    w.string(belvarn::validation::profile::CEN.version);
    // the catalogue carries CEN's rule texts just as a report does
    w.key("attribution");
    w.string(belvarn::validation::cen_notice);
    w.key("edition");
    w.string(belvarn::edition::name(first_edition));
    w.key("profile");
    w.string_or_null(profile ? std::optional(profile->name) : std::nullopt);
    w.key("rules");
    w.begin_array();
    for (const Rule* rule : s.rules) {
        w.begin_object();
        w.key("rule");
        w.string(rule->id);
        w.key("severity");
        // The same lookup as in the text table, so both formats agree on the severity.
        w.string(belvarn::validation::word(severity_in(profile, *rule)));
        w.key("source");
        w.string(basis_sentence(rule->basis));
        w.key("terms");
        w.begin_array();
        for (const belvarn::bt::BtId t : rule->terms) w.string(belvarn::bt::to_string(t));
        w.end_array();
        w.key("text");
        // The whole text; the table shortens it with summary.
        w.string(rule->text);
        w.end_object();
    }
    for (const Restriction* r : s.restrictions) {
        w.begin_object();
        // Rules have no such key, so its presence tells the two sorts of object in this array
        // apart. It comes first because "re" sorts before "ru".
        w.key("restriction");
        w.string(restriction_word(r->kind));
        w.key("rule");
        w.string(r->id);
        w.key("severity");
        w.string(belvarn::validation::word(Severity::fatal));
        w.key("source");
        w.string("a profile narrowing (EN 16931-1 §7.3.2), not a rule");
        w.key("terms");
        w.begin_array();
        // Term 0 marks a restriction on a group, which has no BT number: the array stays empty
        // instead of naming a BT-0.
        if (r->accessor->term != 0) w.string(belvarn::bt::to_string(belvarn::bt::BtId{r->accessor->term}));
        w.end_array();
        w.key("text");
        w.string(restriction_text(*r));
        w.end_object();
    }
    w.end_array();
    w.end_object();
    out += '\n';
}

}  // namespace

void profiles(std::string& out) {
    const auto& all = belvarn::profiles::ALL;
    // Measured over the rows and the heading, so a longer key or name widens its column by itself;
    // CHECKS and CIUS? are fixed at the length of their headings, 6 and 5.
    const std::size_t key_width = column("PROFILE", all, [](const Profile* p) { return p->key; });
    const std::size_t name_width = column("NAME", all, [](const Profile* p) { return p->name; });
    const auto line = [&](std::string_view key, std::string_view name, std::string_view checks,
                          std::string_view cius, std::string_view id) {
        row(out, "", "  ",
            {{key, left(key_width)}, {name, left(name_width)}, {checks, right(6)}, {cius, left(5)}, {id}});
    };
    line("PROFILE", "NAME", "CHECKS", "CIUS?", "BT-24");
    for (const Profile* p : all) {
        // "n/a" when the profile names nothing else it conforms to; the question is put to the
        // others alone.
        const std::string_view cius = p->also_conforms_to.empty() ? "n/a" : p->is_conformant_cius() ? "yes" : "no";
        line(p->key, p->name, std::to_string(p->check_ids().size()), cius, p->specification_id);
    }
    out += "\nPROFILE is what `--require` takes; NAME is what a report prints. CHECKS\n"
           "counts the rules and restrictions a profile declares, and a report says the\n"
           "same number for every document: every check runs, whether or not it has\n"
           "anything to report. `belvarn rules --profile <PROFILE>` lists them.\n";

    out += "\nZUGFeRD / Factur-X (read and required, not written):\n";
    const auto& zugferd = belvarn::profiles::ZUGFERD;
    const std::size_t zkey_width = column("", zugferd, [](const Profile* p) { return p->key; });
    const std::size_t zname_width = column("", zugferd, [](const Profile* p) { return p->name; });
    for (const Profile* p : zugferd)
        row(out, "  ", "  ", {{p->key, left(zkey_width)}, {p->name, left(zname_width)}, {p->specification_id}});

    out += "\nedition: ";
    out += belvarn::edition::name(first_edition);
    out += "\nverified against:\n";
    // one line per repository and version, whoever publishes it
    std::vector<ArtefactRef> kept;
    // The first profile in the order of ALL to name a repository and version supplies the
    // publisher shown. Two versions of one repository stay two lines.
    for (const Profile* p : all) {
        for (const ArtefactRef& a : p->artefacts) {
            if (std::ranges::none_of(kept, [&](const ArtefactRef& k) {
                    return k.repository == a.repository && k.version == a.version;
                }))
                kept.push_back(a);
        }
    }
    const std::size_t publisher_width = column("", kept, [](const ArtefactRef& a) { return a.publisher; });
    const std::size_t repository_width = column("", kept, [](const ArtefactRef& a) { return a.repository; });
    for (const ArtefactRef& a : kept)
        row(out, "  ", "  ",
            {{a.publisher, left(publisher_width)}, {a.repository, left(repository_width)}, {a.version}});
}

// Joins first and searches afterwards, so a line break after a period ends the sentence just as a
// space does.
std::string summary(std::string_view text) {
    std::string joined;
    for (const std::string_view word : belvarn::text::words(text)) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    // Keeps the period: in "One sentence. Another one." it is at index 12, so 13 characters stay.
    // The period in "1.5" or at the very end has no space after it and is passed over.
    if (const std::size_t stop = joined.find(". "); stop != std::string::npos) joined.resize(stop + 1);
    return joined;
}

void catalogue(std::string& out, const Profile* profile, std::optional<std::uint16_t> term, bool json) {
    const Selection s = select(profile, term);
    if (json) {
        catalogue_json(out, profile, s);
    } else {
        catalogue_text(out, profile, s);
    }
}

std::string_view category_name(belvarn::codes::VatCategory category) {
    using enum belvarn::codes::VatCategory;
    switch (category) {
    case S: return "standard rate";
    case Z: return "zero rated goods";
    case E: return "exempt from VAT";
    case AE: return "VAT reverse charge";
    case K: return "VAT-exempt intra-Community supply";
    case G: return "free export item, VAT not charged";
    case O: return "services outside the scope of VAT";
    case L: return "Canary Islands general indirect tax (IGIC)";
    case M: return "tax for Ceuta and Melilla (IPSI)";
    case B: return "split payment";
    }
    // As in restriction_word, a new category needs its case above, or control runs into undefined
    // behaviour.
    std::unreachable();
}

void categories(std::string& out, std::span<const belvarn::codes::VatCategory> categories) {
    // Repeats are printed as given, and the verdict below is taken over the same span.
    for (const belvarn::codes::VatCategory c : categories)
        row(out, "  ", " ", {{belvarn::codes::code(c), left(3)}, {category_name(c)}});
    out += '\n';
    // Empty when the categories may stand together; otherwise it holds the conflict and the ids of
    // its rules.
    const auto conflict = belvarn::codes::can_share_document(categories);
    if (!conflict) {
        out += "these categories may share one invoice\n";
        return;
    }
    out += "REFUSED: " + belvarn::codes::to_string(*conflict) + "\n";
    out += "\nthe rules that govern it: ";
    for (std::size_t i = 0; i < conflict->rules.size(); ++i) {
        if (i > 0) out += ", ";
        out += conflict->rules[i];
    }
    out += "\n(which of them reports depends on whether the other category is on a line, an allowance, a charge or "
           "a breakdown group — `belvarn explain ";
    // The first rule serves as the example; front needs the conflict to name at least one.
    out += conflict->rules.front();
    out += "` for each)\n";
}

}  // namespace belvarn_cli::output
