// Sub invoice lines (BG-DEX-01): read as lines, then kept with only what they state.

#include "formats/ubl/read/read.hpp"

#include <utility>

namespace belvarn_formats::ubl::read {

using belvarn::extensions::SubInvoiceLine;
using report::Kind;

// The path is put together from the parent and a name, not from a child node, so an entry can
// point at a child that is absent.
void Reader::refused_on_sub_line(Node element, std::string_view child_name, Term term, std::string_view message) {
    std::string path = xml::path_of(element);
    path += '/';
    path += child_name;
    record.entries.push_back(Entry::make(Kind::malformed, std::move(path), message).with_term(xml::to_string(term)));
}

std::vector<SubInvoiceLine> Reader::sub_lines(Node parent, std::string_view group) {
    std::vector<SubInvoiceLine> out;
    const bool under_credit_note_line = xml::name(parent) == "CreditNoteLine";
    for (const Node element : xml::kids(parent)) {
        if (xml::name(element) != "SubInvoiceLine") continue;
        // Every match is pushed, so out.size() is the zero-based position among sibling sub lines:
        // the second one under BG-25[0] gets BG-25[0]/BG-DEX-01[1].
        const std::string own_group = std::string(group) + "/BG-DEX-01[" + std::to_string(out.size()) + "]";
        // The misplaced element is reported and then still read; recording it here puts it ahead
        // of entries about its fields.
        if (under_credit_note_line) {
            record.entries.push_back(
                Entry::make(Kind::schema, xml::path_of(element),
                            "a cac:CreditNoteLine nests cac:SubCreditNoteLine, not cac:SubInvoiceLine")
                    .with_term(own_group));
        }
        // Presence is judged by the element, not its value, so an empty cac:Price still keeps a
        // price.
        const bool has_quantity = xml::kid(element, "InvoicedQuantity") || xml::kid(element, "CreditedQuantity");
        const bool has_price = static_cast<bool>(xml::kid(element, "Price"));
        std::size_t categories = 0;
        for (const Node c : xml::kids(xml::kid(element, "Item"))) categories += xml::name(c) == "ClassifiedTaxCategory";

        SubInvoiceLine sub = SubInvoiceLine::from(line(element, own_group));
        if (!has_quantity) sub.quantity.reset();
        if (!has_price) sub.price.reset();
        // No category, or more than one, leaves no single VAT to keep.
        if (categories != 1) sub.vat.reset();
        // Passing own_group down makes nested terms grow by one BG-DEX-01 step per level.
        sub.children = sub_lines(element, own_group);
        out.push_back(std::move(sub));
    }
    return out;
}

}  // namespace belvarn_formats::ubl::read
