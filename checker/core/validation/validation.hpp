#pragma once
// The vocabulary of the validation engine: rule records, severities, rule
// identifiers and their one comparison, findings, the sink checks record them
// through, the one order findings are kept in, and the result of a run.

#include "core/bt/bt.hpp"
#include "core/edition/edition.hpp"
#include "core/fmt/fmt.hpp"
#include "core/validation/artefact.hpp"

#include <algorithm>
#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace belvarn::invoice {
struct Invoice;
}
namespace belvarn::validation::rules::arith {
struct ArithmeticFailure;
}

namespace belvarn::validation {

// ---- severities ----

// The lower value is the more severe: the order of reports and of sorting.
enum class Severity : std::uint8_t { fatal, warning, information };

std::string_view word(Severity s);  // "fatal", "warning", "information"
std::string to_string(Severity s, const fmt::Spec& spec = {});

struct UnknownSeverity {
    std::string text;  // trimmed, as typed (not lower-cased)
};
std::string to_string(const UnknownSeverity& e);

// fatal/error, warning, information/info; trimmed, ASCII case-insensitive
std::expected<Severity, UnknownSeverity> parse_severity(std::string_view text);

// ---- where a rule comes from ----

enum class Basis : std::uint8_t {
    standard_and_artefact,  // EN 16931-1 and the CEN validation artefacts
    standard,               // EN 16931-1 only, not shipped as an artefact assertion
    artefact,               // the artefacts only, an authority's addition
    own,                    // this checker's own rule, outside the standard
};
// the source word of the interchange report: "standard+artefact", "standard", "artefact", "belvarn"
std::string_view word(Basis b);

// ---- rule identifiers ----

struct SplitId {
    std::string_view stem;
    std::optional<std::uint32_t> number;
};
// Only the last "-" counts, and only when 1 to 9 ASCII digits and nothing else
// follow it: BR-CO-09 is (BR-CO, 9), BR-DE-23-a and PEPPOL-EN16931-R040 have no number.
constexpr SplitId split_trailing_number(std::string_view id) {
    const std::size_t dash = id.rfind('-');
    if (dash == std::string_view::npos) return {id, std::nullopt};
    const std::string_view digits = id.substr(dash + 1);
    // nine digits always fit 32 bits; longer runs are part of the stem
    if (digits.empty() || digits.size() > 9) return {id, std::nullopt};
    std::uint32_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return {id, std::nullopt};
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return {id.substr(0, dash), number};
}

// The order of canonical ids: stems byte by byte with ASCII letters lower-cased, then
// the numbers, an absent one first. Equal exactly when canonical_eq holds.
constexpr std::strong_ordering canonical_order(const SplitId& a, const SplitId& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const std::size_t n = std::min(a.stem.size(), b.stem.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto c = lower(a.stem[i]) <=> lower(b.stem[i]); c != 0) return c;
    }
    if (const auto c = a.stem.size() <=> b.stem.size(); c != 0) return c;
    return a.number <=> b.number;
}

// Trimmed, the trailing numbers equal as numbers (or both absent), the stems
// equal byte for byte but for ASCII letter case: br-co-9 == " BR-CO-009 ".
// Every comparison of user-given rule ids goes through this.
bool canonical_eq(std::string_view a, std::string_view b);

// A rule id as a user typed it (skip lists, relevel lists, explanations).
struct RuleId {
    std::string_view text;

    bool matches(std::string_view rule_id) const { return canonical_eq(text, rule_id); }
};
std::string to_string(RuleId id, const fmt::Spec& spec = {});

// ---- findings ----

struct Detail {
    std::string expected;
    std::string found;
};

struct Finding {
    bt::Path path;
    std::string rule;
    std::string text;  // the rule's text, or a term restriction's message
    std::optional<Detail> detail;
    std::optional<std::string> hint;
    Severity severity = Severity::fatal;  // the rule's default; relevelling may change it
};
// "{:<12} [{}] {} — {}", then " (expected {}, found {})", then " [hint: {}]"
std::string to_string(const Finding& f, const fmt::Spec& spec = {});

// The one finding order: severity; path group, index and term, each absent
// first; rule id byte by byte. Callers sort stably, so ties keep production order.
bool finding_less(const Finding& a, const Finding& b);
void sort_findings(std::vector<Finding>& findings);

// ---- rule records ----

class Findings;
using CheckFn = void (*)(const invoice::Invoice&, Findings&);

// A static rule: one named constexpr record per rule in its family's module.
struct Rule {
    std::string_view id;
    std::string_view text;
    std::span<const bt::BtId> terms;
    CheckFn check = nullptr;
    Basis basis = Basis::standard_and_artefact;
    Severity severity = Severity::fatal;  // default severity of its findings
};

// Static storage for a record's term list: `.terms = term_list<106, 131>`.
template <std::uint16_t... Numbers>
inline constexpr std::array<bt::BtId, sizeof...(Numbers)> term_list{bt::BtId{Numbers}...};

// Several rule lists as one, in order: how registries and profiles are assembled.
template <std::size_t... N>
constexpr std::array<const Rule*, (N + ... + 0)> concat(const std::array<const Rule*, N>&... lists) {
    std::array<const Rule*, (N + ... + 0)> out{};
    std::size_t k = 0;
    ((std::ranges::copy(lists, out.begin() + static_cast<std::ptrdiff_t>(k)), k += N), ...);
    return out;
}

// The text form a detail shows of a value: texts as they are, counts in
// decimal, everything else (decimals, amounts, codes) by its own to_string.
template <class T>
std::string detail_text(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::unsigned_integral<T>) {
        return std::to_string(value);
    } else {
        return to_string(value);
    }
}

// The sink a check records through: bound to the run's finding list and to the
// rule being run. A check can only append; it never sees other rules' findings.
class Findings {
public:
    Findings(std::vector<Finding>& list, const Rule& rule) : list_(list), rule_(rule) {}

    // One finding of the current rule: its id, text and default severity, at the end.
    void push(bt::Path path, std::optional<Detail> detail = std::nullopt,
              std::optional<std::string> hint = std::nullopt);

    // A computed value against the stated one: detail from both text forms, no hint.
    template <class Expected, class Found>
    void arithmetic(bt::Path path, const Expected& expected, const Found& found) {
        push(std::move(path), Detail{detail_text(expected), detail_text(found)}, std::nullopt);
    }

    // A value the rule cannot compute exactly: no detail, the failure's fixed hint.
    void arithmetic_failure(bt::Path path, const rules::arith::ArithmeticFailure& failure);

private:
    std::vector<Finding>& list_;
    const Rule& rule_;
};

// ---- the result of a run ----

struct Relevel {
    std::string rule;  // as the caller gave it; compared canonically
    Severity severity = Severity::fatal;
};

struct ValidationReport {
    std::vector<Finding> findings;  // always in the finding order when handed out
    std::vector<std::string> skipped;
    std::vector<Relevel> relevelled;
    std::optional<std::string> profile;  // absent for a run over a bare rule list
    std::span<const profile::ArtefactRef> artefacts;  // static data
    std::size_t rules_checked = 0;
    edition::Edition edition = edition::Edition::en16931_2017_a1_2019;
};

bool is_valid(const ValidationReport& r);  // no fatal finding
std::vector<const Finding*> fatal_findings(const ValidationReport& r);  // in report order

struct Breakdown {
    std::size_t fatal = 0;
    std::size_t warning = 0;
    std::size_t information = 0;
};
Breakdown breakdown(const ValidationReport& r);
// " (2 fatal, 1 warning)" when two or more severities occur, else empty
std::string to_string(const Breakdown& b);

// The notice closing every report text.
inline constexpr std::string_view cen_notice =
    "implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC "
    "licence agreement";

// The report for a person: heading, caller's changes, findings, artefacts, notice.
std::string to_string(const ValidationReport& r, const fmt::Spec& spec = {});

// ---- the bare run ----

// Runs each rule once in the given order; findings sorted, no profile, the CEN
// artefacts, the first edition, nothing skipped or relevelled.
ValidationReport validate_with_all(const invoice::Invoice& invoice, std::span<const Rule* const> rules);

}  // namespace belvarn::validation
