#pragma once
// One thing that happened to a document between bytes and the invoice model, or
// between the model and written XML: its kind (and so its level), where, and what
// follows. The layered report (formats/report) groups these; the XML layer and the
// syntax readers and writers make them.

#include "core/fmt/fmt.hpp"
#include "core/report/report.hpp"
#include "core/text/text.hpp"
#include "core/validation/validation.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace belvarn_formats::report {

using belvarn::validation::Severity;

// The numeric values are fixed: 0 to 11 in this order.
enum class Kind : std::uint8_t {
    unmapped,    // not held by the model; not read
    malformed,   // could not be read into its model type; left out
    missing,     // a required element is absent; the model holds a placeholder
    duplicate,   // a further occurrence an error rule allows once; not read
    repeated,    // a further occurrence a warning rule allows once; not read
    schema,      // the syntax's schema has no form for it
    unreadable,  // the document or its container could not be read at all
    container,   // the hybrid PDF container disagrees with its payload
    ambiguous,   // the PDF metadata declares another profile than BT-24
    dropped,     // left out of a written document
    prohibited,  // a written element or attribute a syntax rule forbids
    derived,     // a written value computed rather than copied
};

std::string_view word(Kind k);  // "unmapped", "malformed", ...
Severity level(Kind k);          // fixed per kind
std::string to_string(Kind k, const belvarn::fmt::Spec& spec = {});

// Texts are shared, so copies of an entry (per profile, in the interchange report) and
// entries made from one path and message cost a handle each, not the characters.
struct Entry {
    using Text = belvarn::text::Shared;
    Text path;     // element path, or "PDF" / "XML" for the container layer
    Text message;  // what happened and what follows for the receiver
    std::optional<Text> term{};   // BT-5, BG-25[0]/BT-129
    std::optional<Text> value{};  // as it stood in the document
    std::optional<Text> rule{};   // CII-SR-452, UBL-CR-646
    std::optional<Text> hint{};   // advice to the sender
    Kind kind = Kind::unmapped;

    // path and message each a text (string_view, literal, std::string) or a shared one,
    // which the entry then shares
    template <class Path, class Message>
        requires std::constructible_from<Text, Path&&> && std::constructible_from<Text, Message&&>
    static Entry make(Kind kind, Path&& path, Message&& message) {
        Entry e{};
        e.path = Text(std::forward<Path>(path));
        e.message = Text(std::forward<Message>(message));
        e.kind = kind;
        return e;
    }

    // Chain after make: Entry::make(...).with_term("BT-1").with_rule("CII-SR-452")
    Entry& with_term(std::string_view text) & { return set(term, text); }
    Entry& with_value(std::string_view text) & { return set(value, text); }
    Entry& with_rule(std::string_view text) & { return set(rule, text); }
    Entry& with_hint(std::string_view text) & { return set(hint, text); }
    Entry with_term(std::string_view text) && { return std::move(set(term, text)); }
    Entry with_value(std::string_view text) && { return std::move(set(value, text)); }
    Entry with_rule(std::string_view text) && { return std::move(set(rule, text)); }
    Entry with_hint(std::string_view text) && { return std::move(set(hint, text)); }

    friend bool operator==(const Entry&, const Entry&) = default;

private:
    Entry& set(std::optional<Text>& field, std::string_view text) {
        field = Text(text);
        return *this;
    }
};

inline Severity level(const Entry& e) { return level(e.kind); }

// One shared text per distinct text, for entries made by the million from few paths
// and messages (every repeat of an element).
struct Interned {
    std::unordered_map<std::string_view, belvarn::text::Shared> texts{};  // keys view their values

    belvarn::text::Shared operator()(std::string_view text);
    // every text of the entry: a repeated element repeats its value too
    void share(Entry& e);
};

// kind and level as their words, the texts shared
belvarn::report::DocumentEntry to_interchange(const Entry& e);

// "{kind:<12} {path}", then " ({term})", " = {quoted value}", " — {message}",
// " [{rule}]", " [hint: {hint}]"
std::string to_string(const Entry& e, const belvarn::fmt::Spec& spec = {});

// What a syntax reader met and does not map ("Parent/Child"): after the reader's
// other entries, one unmapped entry per key in the set's order, each with this message.
inline constexpr std::string_view not_mapped_message =
    "not mapped: outside the EN 16931 subset, or an extension the declared profile does not define";
std::vector<Entry> with_unmapped(std::vector<Entry> entries, const std::set<std::string>& keys);

}  // namespace belvarn_formats::report
