/*
 * Picks the writer for the target syntax and passes the UBL writer the rules that the profile
 * waives. write_unchecked takes the profile from the invoice's own specification_id, goes through
 * write_model, and turns a result with any schema entry into a refusal that keeps the entries but
 * not the text. The rest words refusals and sorts entry kinds into loss or no loss.
 */
#include "formats/write.hpp"

#include "formats/cii/write/write.hpp"
#include "formats/ubl/write/write.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace belvarn_formats {
namespace {

using report::Entry;
using report::Kind;

}  // namespace

std::string to_string(const Unwritable& u) {
    std::string listed;
    for (const auto& e : u.entries) {
        if (e.kind != Kind::schema) continue;
        if (!listed.empty()) listed += ", ";
        listed += e.term ? *e.term : e.path;
    }
    return "not written: the target schema has no form for this model (" + listed + ")";
}

std::vector<std::string_view> waived_rules(const belvarn::validation::profile::Profile& profile) {
    const auto admits = [&](std::string_view group) {
        return std::ranges::find(profile.admitted_extensions, group) != profile.admitted_extensions.end();
    };
    // The views point at string literals, so the result may outlive the profile. Admitting both
    // groups gives UBL-CR-646 then UBL-CR-470; admitting neither gives an empty list.
    std::vector<std::string_view> waived;
    if (admits("BG-DEX-01")) waived.push_back("UBL-CR-646");  // sub invoice lines
    if (admits("BG-DEX-09")) waived.push_back("UBL-CR-470");  // payments by a third party
    return waived;
}

Written write_model(const belvarn::invoice::Invoice& invoice, Syntax syntax,
                    const belvarn::validation::profile::Profile& profile) {
    switch (syntax) {
        case Syntax::cii: return cii::write::write(invoice);
        case Syntax::ubl: return ubl::write::write(invoice, waived_rules(profile));
    }
    // A Syntax value without a case above is undefined behaviour here, so a new enumerator needs
    // its own case.
    std::unreachable();
}

std::expected<Written, Unwritable> write_unchecked(const belvarn::invoice::Invoice& invoice, Syntax syntax) {
    const auto declared = belvarn::profiles::classify(invoice.specification_id);
    // Points into declared, which must stay alive until the write below; null means the identifier
    // was not classified as Known.
    const auto* known = std::get_if<belvarn::profiles::Known>(&declared);
    Written written = write_model(invoice, syntax, known ? *known->profile : belvarn::profiles::EN16931);
    // Other kinds, dropped included, do not refuse the write: they reach the caller in entries,
    // where is_loss can sort them.
    if (std::ranges::any_of(written.entries, [](const Entry& e) { return e.kind == Kind::schema; })) {
        return std::unexpected(Unwritable{std::move(written.entries)});
    }
    return written;
}

std::string to_string(const ConvertError& e) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // Lost is worded here, by count alone; the other alternatives have their own to_string
            // overloads.
            if constexpr (std::is_same_v<V, ConvertError::Lost>) {
                return "not converted — " + std::to_string(v.entries.size()) +
                       " item(s) would be lost; --allow-loss converts and lists them";
            } else {
                return to_string(v);
            }
        },
        e.value);
}

bool is_loss(const Entry& e) {
    // Without a default, a new Kind must be put on one side or it runs into std::unreachable.
    switch (e.kind) {
        case Kind::unmapped:
        case Kind::malformed:
        case Kind::missing:
        case Kind::duplicate:
        case Kind::repeated:
        case Kind::dropped:
        case Kind::prohibited: return true;
        // written in another form, or about the container rather than the invoice
        case Kind::schema:
        case Kind::unreadable:
        case Kind::container:
        case Kind::ambiguous:
        case Kind::derived: return false;
    }
    std::unreachable();
}

}  // namespace belvarn_formats
