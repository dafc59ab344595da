#pragma once
// The interchange report: the machine-readable result of checking one document, and its
// JSON form "belvarn-report/4", which the desktop app decodes. Filled in stages: the
// validation run here, then the formats layer, the receive decision and the command line.

#include "core/json/json.hpp"
#include "core/text/text.hpp"
#include "core/validation/validation.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::report {

inline constexpr std::string_view schema_id = "belvarn-report/4";

struct Artefact {
    std::string authority;
    std::string repo;
    std::string git_ref;
};

struct Relevelled {
    std::string rule;      // as the caller named it
    std::string severity;  // the new severity word
};

struct Identity {
    std::optional<std::string> seller;
    std::optional<std::string> number;
    std::optional<std::string> issue_date;
};

// One entry of the formats layer. Its texts are shared with the entry it was made from:
// a document may hold millions of entries, which must not be held twice.
struct DocumentEntry {
    std::string_view kind;   // a word of the kinds' table, never a made text
    std::string_view level;  // "fatal", "warning" or "information"
    text::Shared path;       // the document's own syntax path
    std::optional<text::Shared> term;
    std::optional<text::Shared> value;
    std::optional<text::Shared> rule;
    text::Shared message;
    std::optional<text::Shared> hint;
};

struct Layer {
    std::string name;      // "container", "syntax", "schema" or "semantic"
    std::string validity;  // "valid", "invalid" or "skipped"
    std::optional<std::string> reason;
    std::vector<DocumentEntry> entries;
};

// One finding of the validation run.
struct Entry {
    std::string rule;
    std::string severity;  // the severity word
    // "standard+artefact", "standard", "artefact", "belvarn" by the rule's basis, or
    // "profile" for a finding no rule record stands behind (a term restriction)
    std::string source;
    std::string location;  // the business-term path
    std::string text;
    std::optional<std::string> expected;
    std::optional<std::string> actual;
    std::optional<std::string> hint;

    static Entry of(const validation::Finding& finding);
};

// Fields in the order of the JSON keys.
struct Report {
    std::string schema{schema_id};
    bool valid = true;  // no fatal finding; the formats layer replaces it by its verdict
    std::optional<std::string> profile;
    std::string edition{edition::name(edition::Edition::en16931_2017_a1_2019)};
    std::uint64_t rules_checked = 0;
    std::string attribution{validation::cen_notice};
    std::vector<Artefact> artefacts;
    std::vector<std::string> suppressed;
    std::vector<Relevelled> relevelled;
    std::vector<std::string> left_out;
    std::optional<std::string> source;
    std::optional<Identity> identity;
    std::optional<std::string> declaration;
    std::optional<std::string> recommendation;  // "accept", "reject" or "undefined"
    std::vector<std::string> reasons;
    std::vector<Layer> layers;
    // the report under the profile the receiver requires; one level only, its own
    // `required` stays empty
    std::unique_ptr<Report> required;
    std::vector<Entry> findings;

    // The validation run's part; everything the later stages fill is empty or absent.
    static Report of(const validation::ValidationReport& validation);
};

// The report as one JSON object, every key always written in the order above (null for
// an absent value, [] for an empty list), the nested required report by the same rules.
// The surrounding array and the final line break are the caller's.
void serialize(const Report& report, json::Writer& writer);
// The same into a fresh text, pretty printed.
std::string serialize(const Report& report);

}  // namespace belvarn::report
