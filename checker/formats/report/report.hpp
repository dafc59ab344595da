#pragma once
// What happened to a document between bytes and the invoice model, kept apart
// from the business-rule findings: entries in three layers (container, syntax,
// schema) plus the semantic layer that holds the validation report.

#include "core/fmt/fmt.hpp"
#include "core/report/report.hpp"
#include "core/text/text.hpp"
#include "core/validation/validation.hpp"
#include "formats/report/entry/entry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace belvarn::invoice {
struct Invoice;
}
namespace belvarn::validation::profile {
struct Profile;
}

namespace belvarn_formats::report {

// ---- layers

struct Validity {
    enum class State : std::uint8_t { valid, invalid, skipped };
    State state = State::valid;
    std::string reason{};  // skipped only

    static Validity skipped(std::string why) { return {State::skipped, std::move(why)}; }
    friend bool operator==(const Validity&, const Validity&) = default;
};
// "valid", "INVALID", "skipped ({reason})"
std::string to_string(const Validity& v, const belvarn::fmt::Spec& spec = {});

struct Layer {
    std::vector<Entry> entries{};  // in the order they were found
    Validity validity{};

    // Invalid exactly when an entry has a fatal-level kind
    static Layer of(std::vector<Entry> entries);
    static Layer skipped(std::string why) { return {{}, Validity::skipped(std::move(why))}; }
};

struct Identity {
    std::optional<std::string> seller{};      // BT-27
    std::optional<std::string> number{};      // BT-1
    std::optional<std::string> issue_date{};  // BT-2, YYYY-MM-DD

    static Identity of(const belvarn::invoice::Invoice& invoice);
};

struct RuleSet {
    std::string name;                            // the profile name
    std::string specification_id;                // the profile's BT-24
    std::vector<std::string> artefacts{};        // "CEN validation-1.3.17", in profile order
    std::vector<std::string> left_out{};         // core rules the profile does not run

    static RuleSet of(const belvarn::validation::profile::Profile& profile);
};

struct Semantic {
    std::optional<belvarn::validation::ValidationReport> report{};
    Validity validity{};
};

struct Report {
    Layer container{};
    Layer syntax{};
    Layer schema{};
    Identity identity{};
    std::optional<RuleSet> rule_set{};  // absent when no rules ran
    Semantic semantic{};
};

// Container, syntax and schema entries in this order; the semantic layer has none.
std::vector<Entry> entries(const Report& r);
// No validity is Invalid; Skipped counts as not Invalid.
bool is_valid(const Report& r);
// Over the entries of the three layers and the findings of the semantic report;
// absent when there is neither.
std::optional<Severity> most_severe(const Report& r);

// The interchange report: the validation report's, or a blank one when no rules ran,
// with this report's verdict, identity, rule set and exactly four layers.
belvarn::report::Report to_interchange(const Report& r);

// The report for a person. Texts from the document show control characters
// escaped, so an invoice cannot forge lines of it. No final line feed.
std::string to_string(const Report& r, const belvarn::fmt::Spec& spec = {});
// The same appended to out, which the spill sees after every entry.
void append(std::string& out, const Report& r, const belvarn::text::Spill& spill = {});

}  // namespace belvarn_formats::report
