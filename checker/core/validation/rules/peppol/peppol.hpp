#pragma once
// The business rules of Peppol BIS Billing 3.0 over the semantic invoice: one
// static record per rule, the lists the profiles pick from, and the helpers the
// checks share. XR_R040 and XR_R120 are the XRechnung forms of R040 and R120:
// the same identifiers, a tolerance that depends on the currency, and R120 only
// a warning.

#include "core/amount/amount.hpp"
#include "core/bt/bt.hpp"
#include "core/numeric/decimal.hpp"
#include "core/numeric/numeric.hpp"
#include "core/validation/rules/peppol/identifiers.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace belvarn::validation::rules::peppol {

// ---- helpers ----

// How much a computed amount may differ from the stated one.
using Tolerance = numeric::Decimal (*)(const invoice::Invoice&);
numeric::Decimal fixed_slack(const invoice::Invoice& invoice);     // 0.02
numeric::Decimal currency_slack(const invoice::Invoice& invoice);  // 0.5 for "HUF" exactly, else 0.02

// |a - b| <= slack; a difference the decimal type cannot hold is not within.
bool within(const numeric::Decimal& a, const numeric::Decimal& b, const numeric::Decimal& slack);

// R040: amount = base amount x percentage / 100 within the tolerance, for every
// document and line allowance and charge that has both.
void check_allowance_basis(const invoice::Invoice& invoice, Findings& findings, Tolerance tolerance);
void check_basis(amount::InvoiceAmount amount, amount::InvoiceAmount base_amount, const numeric::Percentage& percentage,
                 const bt::Path& path, Findings& findings, const numeric::Decimal& slack);

// R120: line net amount = quantity x net price / base quantity + charges - allowances.
void check_line_amount(const invoice::Invoice& invoice, Findings& findings, Tolerance tolerance);

enum class ProcessClass : std::uint8_t { billing, billing_with_response, not_approved };
ProcessClass peppol_process(std::string_view business_process);  // BT-23, trimmed

// The first two characters of the first identifier with more than one (ASCII
// letters upper-cased), else the whole trimmed fallback upper-cased, else "XX".
std::string peppol_country(std::span<const std::optional<std::string_view>> identifiers,
                           std::optional<std::string_view> fallback);

// Every identifier whose scheme is exactly `scheme` must pass `valid`; with
// addresses_only only the two electronic addresses are looked at.
void check_scheme(const invoice::Invoice& invoice, Findings& findings, std::string_view scheme, bool addresses_only,
                  bool (*valid)(std::string_view));

// ---- the records, in catalogue order ----

extern const Rule R001;
extern const Rule R002;
extern const Rule R003;
extern const Rule R004;
extern const Rule R005;
extern const Rule R007;
extern const Rule R010;
extern const Rule R020;
extern const Rule R040;
extern const Rule R041;
extern const Rule R042;
extern const Rule R046;
extern const Rule R055;
extern const Rule R061;
extern const Rule R110;
extern const Rule R111;
extern const Rule R120;
extern const Rule R121;
extern const Rule R130;
extern const Rule XR_R040;
extern const Rule XR_R120;

extern const Rule CL001;
extern const Rule CL002;
extern const Rule CL003;
extern const Rule CL006;
extern const Rule CL008;
extern const Rule P0100;
extern const Rule P0101;

extern const Rule P0104;
extern const Rule P0105;
extern const Rule P0106;
extern const Rule P0107;
extern const Rule P0108;
extern const Rule P0109;
extern const Rule P0110;
extern const Rule P0111;
extern const Rule P0112;

extern const Rule COMMON_R040;
extern const Rule COMMON_R041;
extern const Rule COMMON_R042;
extern const Rule COMMON_R043;
extern const Rule COMMON_R044;
extern const Rule COMMON_R045;
extern const Rule COMMON_R046;
extern const Rule COMMON_R047;
extern const Rule COMMON_R049;
extern const Rule COMMON_R050;
extern const Rule COMMON_R052;
extern const Rule COMMON_R053;
extern const Rule COMMON_R054;
extern const Rule COMMON_R055;
extern const Rule COMMON_R056_1;
extern const Rule COMMON_R057;
extern const Rule COMMON_R056_2;

// Checked elsewhere or not expressible on the model: the readers record empty elements,
// indicators and tax total counts, and the schema layer judges them under the profiles
// carrying the Peppol rules; the once-only table holds repeats. Kept so that catalogues,
// explanations and rule counts name them.
extern const Rule F001;
extern const Rule R008;
extern const Rule R043;
extern const Rule R044;
extern const Rule R051;
extern const Rule CL007;
extern const Rule R053;
extern const Rule R054;
extern const Rule R080;
extern const Rule R100;
extern const Rule R101;

// Every record of the family.
inline constexpr std::array<const Rule*, 65> RULES{
    &R001,        &R002,        &R003,        &R004,        &R005,        &R007,          &R010,
    &R020,        &R040,        &R041,        &R042,        &R046,        &R055,          &R061,
    &R110,        &R111,        &R120,        &R121,        &R130,        &XR_R040,       &XR_R120,
    &CL001,       &CL002,       &CL003,       &CL006,       &CL008,       &P0100,         &P0101,
    &P0104,       &P0105,       &P0106,       &P0107,       &P0108,       &P0109,         &P0110,
    &P0111,       &P0112,       &COMMON_R040, &COMMON_R041, &COMMON_R042, &COMMON_R043,   &COMMON_R044,
    &COMMON_R045, &COMMON_R046, &COMMON_R047, &COMMON_R049, &COMMON_R050, &COMMON_R052,   &COMMON_R053,
    &COMMON_R054, &COMMON_R055, &COMMON_R056_1, &COMMON_R057, &COMMON_R056_2, &F001,      &R008,
    &R043,        &R044,        &R051,        &CL007,       &R053,        &R054,          &R080,
    &R100,        &R101,
};

// What Peppol BIS Billing 3.0 runs, in its run order: every record but the two
// XRechnung variants.
inline constexpr std::array<const Rule*, 63> BIS_RULES{
    &R040,        &R041,        &R042,        &R046,        &R061,        &R120,          &R121,
    &R130,        &R001,        &R002,        &R003,        &R004,        &R005,          &R007,
    &R010,        &R020,        &R055,        &R110,        &R111,        &P0104,         &P0105,
    &P0106,       &P0107,       &P0108,       &P0109,       &P0110,       &P0111,         &P0112,
    &CL001,       &CL002,       &CL003,       &CL006,       &CL008,       &P0100,         &P0101,
    &F001,        &R008,        &R043,        &R044,        &R051,        &CL007,         &R053,
    &R054,        &R080,        &R100,        &R101,        &COMMON_R040, &COMMON_R041,   &COMMON_R042,
    &COMMON_R043, &COMMON_R044, &COMMON_R045, &COMMON_R046, &COMMON_R047, &COMMON_R049,   &COMMON_R050,
    &COMMON_R052, &COMMON_R053, &COMMON_R054, &COMMON_R055, &COMMON_R056_1, &COMMON_R056_2, &COMMON_R057,
};

// What the XRechnung profiles take from this family.
inline constexpr std::array<const Rule*, 21> XRECHNUNG_RULES{
    &R001, &R005, &R008, &R010, &R020,  &XR_R040, &R041, &R042, &R043,    &R044, &R046,
    &R053, &R054, &R055, &R061, &R101,  &R110,    &R111, &XR_R120, &R121, &R130,
};

}  // namespace belvarn::validation::rules::peppol
