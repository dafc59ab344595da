/*
 * Gives each kind of entry its fixed word and severity, and turns entries into a line of text or
 * an interchange record. The severity is looked up from the kind and not stored, so an entry
 * cannot carry a level at odds with its kind. Optional texts that are absent leave no trace in the
 * line. For bulk production, texts can be interned so that equal ones share one stored text, and
 * unmapped keys can be appended as entries that share a single message.
 */
#include "formats/report/entry/entry.hpp"

#include "core/text/text.hpp"

#include <utility>

namespace belvarn_formats::report {

namespace fmt = belvarn::fmt;

std::string_view word(Kind k) {
    switch (k) {  // no default: a new kind must get its word
    case Kind::unmapped: return "unmapped";
    case Kind::malformed: return "malformed";
    case Kind::missing: return "missing";
    case Kind::duplicate: return "duplicate";
    case Kind::repeated: return "repeated";
    case Kind::schema: return "schema";
    case Kind::unreadable: return "unreadable";
    case Kind::container: return "container";
    case Kind::ambiguous: return "ambiguous";
    case Kind::dropped: return "dropped";
    case Kind::prohibited: return "prohibited";
    case Kind::derived: return "derived";
    }
    // Reaching this is undefined behaviour, so a Kind cast from an integer must be one of the
    // listed values, 0 to 11.
    std::unreachable();
}

Severity level(Kind k) {
    switch (k) {
    case Kind::malformed:
    case Kind::missing:
    case Kind::duplicate:
    case Kind::schema:
    case Kind::unreadable:
    case Kind::ambiguous: return Severity::fatal;
    case Kind::repeated:
    case Kind::container:
    case Kind::dropped:
    case Kind::prohibited: return Severity::warning;
    case Kind::unmapped:
    case Kind::derived: return Severity::information;
    }
    std::unreachable();
}

std::string to_string(Kind k, const fmt::Spec& spec) { return fmt::padded(spec, word(k)); }

// Every text may carry document content (paths and messages name values too).
std::string to_string(const Entry& e, const fmt::Spec& spec) {
    using belvarn::text::append_escaped;
    std::string out = to_string(e.kind, fmt::Spec{.width = 12, .align = fmt::Align::left});
    out += ' ';
    append_escaped(out, e.path);
    if (e.term) {
        out += " (";
        append_escaped(out, *e.term);
        out += ')';
    }
    // Tests presence, not content: an empty value still prints as = "", while an absent one prints
    // nothing.
    if (e.value) {
        out += " = ";
        belvarn::text::append_quoted(out, *e.value);
    }
    out += " — ";
    append_escaped(out, e.message);
    if (e.rule) {
        out += " [";
        append_escaped(out, *e.rule);
        out += ']';
    }
    if (e.hint) {
        out += " [hint: ";
        append_escaped(out, *e.hint);
        out += ']';
    }
    return fmt::padded(spec, out);
}

belvarn::text::Shared Interned::operator()(std::string_view text) {
    if (const auto found = texts.find(text); found != texts.end()) return found->second;
    belvarn::text::Shared made(text);
    // The key must view the stored text, not the caller's, whose buffer may end before the map
    // does. made and the mapped copy share their characters, so the view lasts as long as the
    // element.
    texts.emplace(made.view(), made);
    return made;
}

void Interned::share(Entry& e) {
    e.path = (*this)(e.path);
    e.message = (*this)(e.message);
    for (std::optional<Entry::Text>* field : {&e.term, &e.value, &e.rule, &e.hint}) {
        // An absent field stays absent; the first star reaches the optional, the second its text.
        if (*field) **field = (*this)(**field);
    }
}

std::vector<Entry> with_unmapped(std::vector<Entry> entries, const std::set<std::string>& keys) {
    entries.reserve(entries.size() + keys.size());
    const Entry::Text message(not_mapped_message);  // one for all: the keys may be millions
    for (const std::string& key : keys) entries.push_back(Entry::make(Kind::unmapped, key, message));
    return entries;
}

belvarn::report::DocumentEntry to_interchange(const Entry& e) {
    return {
        .kind = word(e.kind),
        .level = belvarn::validation::word(level(e)),
        .path = e.path,
        .term = e.term,
        .value = e.value,
        .rule = e.rule,
        .message = e.message,
        .hint = e.hint,
    };
}

}  // namespace belvarn_formats::report
