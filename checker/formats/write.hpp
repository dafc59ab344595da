#pragma once
// Writing the invoice model as UBL or CII: as it is, refused when the target schema
// has no form for it, or from an invoice validated under a profile type; and converting
// a document into the other syntax through the model, refused when something is lost.

#include "core/invoice/invoice.hpp"
#include "core/profiles/profiles.hpp"
#include "core/validation/profile/profile.hpp"
#include "core/validation/profile/validated.hpp"
#include "formats/read.hpp"
#include "formats/error.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/report/report.hpp"
#include "formats/xml/write.hpp"

#include <concepts>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn_formats {

using xml::Written;

// A write the caller may not deliver: the target schema has no form for the model.
struct Unwritable {
    std::vector<report::Entry> entries;  // all of the write's, the text discarded
};
// "not written: the target schema has no form for this model ({})": the term, else the
// path, of each schema entry, joined by ", "
std::string to_string(const Unwritable& u);

// The prohibitions a profile lifts for the UBL writer, from the extension groups it admits.
std::vector<std::string_view> waived_rules(const belvarn::validation::profile::Profile& profile);

// The profile decides nothing for CII; for UBL it decides which prohibitions are waived.
Written write_model(const belvarn::invoice::Invoice& invoice, Syntax syntax,
                    const belvarn::validation::profile::Profile& profile);

// Under the profile BT-24 names (EN 16931 when it names none); refused when any entry
// has kind schema.
std::expected<Written, Unwritable> write_unchecked(const belvarn::invoice::Invoice& invoice, Syntax syntax);

// A validated invoice under its own profile: BT-24 is the profile's, whatever the copy held.
template <class P>
    requires std::same_as<P, belvarn::profiles::En16931> || std::same_as<P, belvarn::profiles::XRechnung>
Written write(const belvarn::validation::profile::Validated<P>& validated, Syntax syntax) {
    belvarn::invoice::Invoice copy = validated.invoice();
    copy.specification_id = std::string(P::profile().specification_id);
    return write_model(copy, syntax, P::profile());
}

// ---- converting

struct Converted {
    Written written;
    report::Report report;  // the source's, assessed under the default policy
    std::vector<report::Entry> lost;  // what did not reach the target; empty unless loss was allowed
};

struct ConvertError {
    using Read = Error;  // the source could not be read
    // the entries that would not reach the target
    struct Lost {
        std::vector<report::Entry> entries;
    };
    std::variant<Read, Lost, Unwritable> value;
};
// The reading error's text; "not converted — {n} item(s) would be lost; --allow-loss
// converts and lists them"; or the refusal of the write.
std::string to_string(const ConvertError& e);

// Whether an entry stands for something the target will not carry: kinds unmapped,
// malformed, missing, duplicate, repeated, dropped and prohibited.
bool is_loss(const report::Entry& e);

// Read (default limits), write in the target syntax, account for what is lost, and
// assess the source. A loss refuses the conversion unless `allow_loss`; a target with
// no form for the model refuses it always. Defined in formats/receive, whose decision
// assesses the source: the front door below it never calls upwards by include.
std::expected<Converted, ConvertError> convert(std::string_view bytes, Syntax target, bool allow_loss);

}  // namespace belvarn_formats
