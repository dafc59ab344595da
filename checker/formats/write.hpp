#pragma once
// Writing the invoice model as UBL or CII: as it is, refused when the target schema
// has no form for it, or from an invoice validated under a profile type.

#include "core/invoice/invoice.hpp"
#include "core/profiles/profiles.hpp"
#include "core/validation/profile/profile.hpp"
#include "core/validation/profile/validated.hpp"
#include "formats/read.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/xml/write.hpp"

#include <concepts>
#include <expected>
#include <string>
#include <string_view>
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

}  // namespace belvarn_formats
