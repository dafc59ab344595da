#pragma once
// The XRechnung 3.0 extension: sub invoice lines (BG-DEX-01) whose amounts add up to
// their parent's, third party payments (BG-DEX-09) counted into the amount due, and
// identifier schemes widened by the DiGA codes XR01 to XR03.

#include "core/amount/amount.hpp"
#include "core/bt/bt.hpp"
#include "core/extensions/extensions.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace belvarn::validation::rules::xrechnung::extension {

// ---- helpers ----

// The parent's net amount against the exact sum of its sub lines' net amounts.
void check_sum(amount::InvoiceAmount parent, std::span<const extensions::SubInvoiceLine> children, const bt::Path& path,
               Findings& findings);

// check_sum of the sub line's children, then the same for every child, depth first.
void check_subtree(const extensions::SubInvoiceLine& line, const bt::Path& path, Findings& findings);

// Every sub line below invoice line `line_index` without its VAT information, depth first.
void walk(std::span<const extensions::SubInvoiceLine> lines, std::size_t line_index, Findings& findings);

// ---- the records, in number order ----

extern const Rule BR_DEX_01;
extern const Rule BR_DEX_02;
extern const Rule BR_DEX_03;
extern const Rule BR_DEX_04;
extern const Rule BR_DEX_05;
extern const Rule BR_DEX_06;
extern const Rule BR_DEX_07;
extern const Rule BR_DEX_08;
extern const Rule BR_DEX_09;
extern const Rule BR_DEX_10;
extern const Rule BR_DEX_11;
extern const Rule BR_DEX_12;
extern const Rule BR_DEX_13;  // never reports: a model amount has two places at most
extern const Rule BR_DEX_14;  // never reports: the model keeps no currency per amount

// Every record of the family, in the order the extension profile runs them.
inline constexpr std::array<const Rule*, 14> RULES{
    &BR_DEX_01, &BR_DEX_02, &BR_DEX_03, &BR_DEX_04, &BR_DEX_05, &BR_DEX_06, &BR_DEX_07,
    &BR_DEX_08, &BR_DEX_09, &BR_DEX_10, &BR_DEX_11, &BR_DEX_12, &BR_DEX_13, &BR_DEX_14,
};

}  // namespace belvarn::validation::rules::xrechnung::extension
