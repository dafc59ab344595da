#pragma once
// The receive decision: may this document be booked as it is? Everything found on
// the way from bytes to model goes into the layers of the formats report, the
// invoice is validated under the profile its BT-24 declares (and, on request, a
// profile the receiver requires), and accept, reject or undefined follows with
// its reasons.

#include "core/fmt/fmt.hpp"
#include "core/invoice/invoice.hpp"
#include "core/profiles/profiles.hpp"
#include "core/report/report.hpp"
#include "core/text/text.hpp"
#include "core/validation/validation.hpp"
#include "formats/error.hpp"
#include "formats/read.hpp"
#include "formats/report/report.hpp"
#include "formats/xml/xml.hpp"
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/zugferd.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::receive {

using belvarn::validation::profile::Profile;

// What the receiver asks for.
struct Policy {
    std::vector<belvarn::validation::Relevel> relevel{};  // caller-imposed severities
    std::vector<std::string> without{};                   // rules whose findings are dropped
    const Profile* require = nullptr;                     // checked besides the declared one
    zugferd::Limits limits{};
    xml::Limits xml_limits{};
};

enum class Recommendation : std::uint8_t { accept, reject, undefined };

// "accept", "reject", "undefined": the interchange report's words
std::string_view word(Recommendation r);
// "accept", "REJECT", "undefined"
std::string to_string(Recommendation r, const belvarn::fmt::Spec& spec = {});

struct Received {
    std::optional<belvarn::invoice::Invoice> invoice{};  // absent when nothing was read
    std::optional<belvarn::profiles::Declaration> declaration{};  // absent when nothing was read
    report::Report report{};  // under the declared profile
    std::vector<std::string> reasons{};  // empty exactly when accepted
    std::optional<report::Report> required{};  // under the required profile
    Recommendation recommendation = Recommendation::reject;
};

// Reads under the policy's limits and assesses the result; never fails.
Received receive(std::string_view bytes, const Policy& policy);
Received assess(std::expected<Read, Error> read, const Policy& policy);

// The declared report's interchange form with declaration, recommendation, reasons
// and the required report's interchange form.
belvarn::report::Report to_interchange(const Received& received);
// "recommendation: …", the reasons, "declared: …", the declared report and, when
// there is one, the required report. No final line feed.
std::string to_string(const Received& received, const belvarn::fmt::Spec& spec = {});
// The same appended to out, which the spill sees after every entry and reason.
void append(std::string& out, const Received& received, const belvarn::text::Spill& spill = {});

// ---- the steps of the decision (the front door sorts a read's entries into layers)

// The document-level entries as the profile judges them: a repeated or prohibited
// entry whose rule the profile's syntax_errors name (below their root, when they name
// one) is an error, as the validator configuration the profile ships with reports it.
std::vector<report::Entry> schema_under(std::span<const report::Entry> document, const Profile& profile);

// "{kind} {path} ({term})" or "{kind} {path}" per fatal-level entry, joined by "; "
std::string fatal_entries(std::span<const report::Entry> entries);
// "{n} fatal finding(s): {ids}"; absent without a validation report or a fatal finding
std::optional<std::string> fatal_findings(const report::Report& r);

}  // namespace belvarn_formats::receive
