/*
 * Takes invoices through their JSON form and checks what comes out: a body is wrapped in an
 * envelope, deserialized to a model, serialized to a tree, and the value under a path is compared
 * as compact text. The helpers each do one of these steps and the tests chain them. A failed read
 * or write is reported by the helper, which then hands back an empty invoice or a null value, so
 * the test goes on to its own comparison. Other tests compare two trees key by key, walk the shape
 * that types the fields, or send pretty text back through the reader.
 */
#include "core/invoice/invoice.hpp"
#include "core/invoice/json/testing.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn::invoice {
namespace {

using namespace json::testing;

// Changes the first occurrence only. A fragment that is not there counts as a test failure, since
// the unchanged text would otherwise go on as if it were the wanted variant.
std::string replaced(std::string s, std::string_view from, std::string_view to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The quantity is raw JSON, so the caller picks the kind of token: an argument with its own quotes
// gives a string, 2.50 without quotes gives a number. The two are written back differently.
std::string with_quantity(std::string_view quantity) {
    return body_with("\"lines\":[" + replaced(line_with(""), R"("quantity":"1")", "\"quantity\":" + std::string(quantity)) +
                     "]");
}

// The expected texts are compared with this layout, so they hold no blanks outside of strings. The
// writer appends to out through a pointer, so out is declared first and outlives it.
std::string compact(const belvarn::json::Value& v) {
    std::string out;
    belvarn::json::Writer w(out, belvarn::json::Layout::compact);
    belvarn::json::write(w, v);
    return out;
}

// The last newline is added here, as the writer stops after the closing bracket. The reader skips
// it as a blank, so the text still parses.
std::string pretty(const belvarn::json::Value& v) {
    std::string out;
    belvarn::json::Writer w(out);
    belvarn::json::write(w, v);
    return out + "\n";
}

// The value under a path of keys and array positions; null when there is none.
belvarn::json::Value at(const belvarn::json::Value& tree, std::initializer_list<std::string_view> path) {
    // Only the pointer moves down the tree; nothing is copied on the way. An object takes the step
    // as a key, an array as a decimal position, and a scalar ends the walk because nothing lies
    // under it.
    const belvarn::json::Value* v = &tree;
    for (const std::string_view step : path) {
        if (const auto* object = std::get_if<belvarn::json::Object>(&v->data)) {
            v = belvarn::json::find(*object, step);
        } else if (const auto* array = std::get_if<belvarn::json::Array>(&v->data)) {
            std::size_t index = 0;
            // A step without digits leaves index at 0 and would pick the first element, so paths
            // give array positions as digits.
            std::from_chars(step.data(), step.data() + step.size(), index);
            v = index < array->size() ? &(*array)[index] : nullptr;
        } else {
            v = nullptr;
        }
        // A missing key and a key that holds null both come back as null. A case that wants null
        // therefore does not show that the key was written.
        if (v == nullptr) return {nullptr};
    }
    // The result is a copy, because callers pass a temporary tree that is gone at the end of their
    // statement.
    return *v;
}

Invoice read(std::string_view body) {
    auto got = Invoice::deserialize(envelope(body));
    // The message is evaluated only when the expectation fails, so error() is not called on a good
    // result.
    EXPECT_TRUE(got.has_value()) << belvarn::json::to_string(got.error());
    return got ? std::move(*got) : Invoice{};
}

// After a failed write the result is a bare null. Any path into it then gives null again, and the
// golden comparison shows that beside the first failure.
belvarn::json::Value tree(const Invoice& invoice) {
    auto got = Invoice::serialize(invoice);
    EXPECT_TRUE(got.has_value());
    return got ? std::move(*got) : belvarn::json::Value{nullptr};
}

// Absent fields are written as null rather than left out, with the keys in byte order. A key added
// to the address belongs here at its sorted place.
constexpr std::string_view null_address =
    R"({"city":null,"country":null,"line1":null,"line2":null,"line3":null,"post_code":null,"subdivision":null})";
constexpr std::string_view null_contact = R"({"email":null,"name":null,"phone":null})";
// The ten keys of a party with nothing in it. Its list, identifiers, is written as [] and not as
// null, and address and contact are objects even when empty.
const std::string null_party = R"({"additional_legal_information":null,"address":)" + std::string(null_address) +
                               R"(,"contact":)" + std::string(null_contact) +
                               R"(,"electronic_address":null,"identifiers":[],"legal_registration":null,)"
                               R"("name":null,"tax_registration":null,"trading_name":null,"vat_identifier":null})";
// The keys that sort after net_amount, with the closing brace. The case that uses it writes the
// first half of the sub line itself, since only there do the values differ.
const std::string null_sub_line_tail =
    R"("note":null,"object_identifier":null,"order_line_reference":null,"period":null,"price":null,"quantity":null,"vat":null})";
// What an item given as {} is written as: both of its lists become [] and the other keys null.
constexpr std::string_view null_item =
    R"({"attributes":[],"buyer_identifier":null,"classification_identifiers":[],"description":null,)"
    R"("name":null,"origin_country":null,"seller_identifier":null,"standard_identifier":null})";

// The whole path is under test here, from text through the model to the tree, so a case fails when
// either the reading or the writing of its field changes.
TEST(InvoiceJsonWrite, GoldenTrees) {
    struct Case {
        std::string_view name;
        std::string body;
        // The braces of the table initialise each list in place, so its elements live as long as
        // cases. A Case copied out of the table would keep a list whose elements can be gone.
        std::initializer_list<std::string_view> path;
        std::string want;  // compact text of the value under the path
    };
    // The decimals show three rules. Text keeps its scale, so "1.500" and "-19.00" stay as they
    // are; a JSON number loses its last zeros, so 2.50 becomes "2.5"; amounts get two places, so "
    // 12.5 " becomes "12.50" and "-.05" becomes "-0.05". Identifiers differ from the other records
    // in that absent schemes are left out instead of written as null.
    const Case cases[] = {
        {"minimal body: all 38 keys, lists [], extensions an object", minimal_body, {"invoice"},
         std::string(R"({"accounting_reference":null,"allowances":[],"attachments":[],"business_process":null,)") +
             R"("buyer":)" + null_party +
             R"(,"buyer_reference":null,"charges":[],"contract_reference":null,"currency":null,"delivery":null,)"
             R"("despatch_advice_reference":null,"due_date":null,)"
             R"("extensions":{"advance_payments":[],"sub_invoice_lines":[],"third_party_payments":[]},)"
             R"("invoicing_period":null,"issue_date":null,"kind":"Invoice","lines":[],"notes":[],"number":null,)"
             R"("object_identifier":null,"payee":null,"payment":null,"payment_terms":null,"preceding_invoices":[],)"
             R"("project_reference":null,"purchase_order_reference":null,"receiving_advice_reference":null,)"
             R"("sales_order_reference":null,"seller":)" +
             null_party +
             R"(,"specification_id":null,"tax_representative":null,"tender_reference":null,)"
             R"("totals":{"allowance_total":null,"charge_total":null,"due":"0.00","gross_total":"0.00",)"
             R"("line_total":"0.00","paid":null,"rounding":null,"taxable_total":"0.00","vat_total":null,)"
             R"("vat_total_accounting":null},"type_code":null,"vat_accounting_currency":null,"vat_breakdown":[],)"
             R"("vat_point_date":null,"vat_point_date_code":null})"},
        {"the envelope", minimal_body, {"belvarn"}, R"("0.10")"},
        {"a credit note", replaced(minimal_body, "\"Invoice\"", "\"CreditNote\""), {"invoice", "kind"},
         R"("CreditNote")"},
        {"a party of only address and contact: ten keys", minimal_body, {"invoice", "seller"}, null_party},
        {"an identifier of only content: one key", body_with(R"("object_identifier":{"content":"X"})"),
         {"invoice", "object_identifier"}, R"({"content":"X"})"},
        {"an absent scheme given as null is left out too",
         body_with(R"("object_identifier":{"content":"X","scheme":null,"scheme_version":null})"),
         {"invoice", "object_identifier"}, R"({"content":"X"})"},
        {"a scheme is written", body_with(R"("object_identifier":["X","S","1"])"), {"invoice", "object_identifier"},
         R"({"content":"X","scheme":"S","scheme_version":"1"})"},
        {"a text keeps its blanks, the empty text stays", body_with(R"("number":" R 1 ","buyer_reference":"")"),
         {"invoice", "number"}, R"(" R 1 ")"},
        {"the empty text", body_with(R"("buyer_reference":"")"), {"invoice", "buyer_reference"}, R"("")"},
        {"a date", body_with(R"("issue_date":"2024-02-29")"), {"invoice", "issue_date"}, R"("2024-02-29")"},
        {"quantity 1.500 stays 1.500", with_quantity("\"1.500\""),
         {"invoice", "lines", "0", "quantity"}, R"("1.500")"},
        {"the number 2.50 becomes 2.5", with_quantity("2.50"),
         {"invoice", "lines", "0", "quantity"}, R"("2.5")"},
        {"the number 3 becomes 3", with_quantity("3"),
         {"invoice", "lines", "0", "quantity"}, R"("3")"},
        {"the text 1e3 reads as 1000", with_quantity("\"1e3\""),
         {"invoice", "lines", "0", "quantity"}, R"("1000")"},
        {"minus five cents", replaced(minimal_body, R"("line_total":"0")", R"("line_total":"-.05")"),
         {"invoice", "totals", "line_total"}, R"("-0.05")"},
        {"zero", minimal_body, {"invoice", "totals", "due"}, R"("0.00")"},
        {"a negative rate keeps its scale",
         body_with(R"("vat_breakdown":[{"taxable_amount":" 12.5 ","tax_amount":"0","category":"S","rate":"-19.00"}])"),
         {"invoice", "vat_breakdown", "0"},
         R"({"category":"S","exemption_reason":null,"exemption_reason_code":null,"rate":"-19.00",)"
         R"("tax_amount":"0.00","taxable_amount":"12.50"})"},
        {"two credit transfers", body_with(R"("payment":{"means":{"CreditTransfer":[{"account_identifier":"A"},{}]}})"),
         {"invoice", "payment"},
         R"({"means":{"CreditTransfer":[{"account_identifier":"A","account_name":null,"provider_identifier":null},)"
         R"({"account_identifier":null,"account_name":null,"provider_identifier":null}]},)"
         R"("means_code":null,"means_text":null,"remittance_information":null})"},
        {"no credit transfer is still the variant", body_with(R"("payment":{"means":{"CreditTransfer":[]}})"),
         {"invoice", "payment", "means"}, R"({"CreditTransfer":[]})"},
        {"a card", body_with(R"("payment":{"means":{"Card":{}}})"), {"invoice", "payment", "means"},
         R"({"Card":{"holder_name":null,"primary_account_number":null}})"},
        {"a direct debit", body_with(R"("payment":{"means":{"DirectDebit":{"mandate_reference":"M"}}})"),
         {"invoice", "payment", "means"},
         R"({"DirectDebit":{"creditor_identifier":null,"debited_account":null,"mandate_reference":"M"}})"},
        {"attachment bytes as integers",
         body_with(R"("attachments":[{"reference":"R","attachment":{"content":[104,0,255],"mime_code":"text/plain","filename":"a.txt"}}])"),
         {"invoice", "attachments", "0"},
         R"({"attachment":{"content":[104,0,255],"filename":"a.txt","mime_code":"text/plain"},)"
         R"("description":null,"reference":"R","uri":null})"},
        {"a sub-line pair, three generations",
         body_with(R"("extensions":{"sub_invoice_lines":[[2,[{"id":"a","net_amount":"1","item":{},"children":[)"
                   R"({"id":"b","net_amount":"2","item":{},"children":[{"id":"c","net_amount":"3","item":{}}]}]}]]]})"),
         {"invoice", "extensions", "sub_invoice_lines", "0", "1", "0", "children", "0", "children"},
         R"([{"accounting_reference":null,"allowances":[],"charges":[],"children":[],"id":"c","item":)" +
             std::string(null_item) + R"(,"net_amount":"3.00",)" + null_sub_line_tail + "]"},
        {"the pair's position", body_with(R"("extensions":{"sub_invoice_lines":[[2,[]]]})"),
         {"invoice", "extensions", "sub_invoice_lines"}, "[[2,[]]]"},
        {"an advance payment", body_with(R"("extensions":{"advance_payments":[{"gross":"5"}],"third_party_payments":[{}]})"),
         {"invoice", "extensions"},
         R"({"advance_payments":[{"gross":"5.00","received_on":null,"reference":null,"reference_date":null,"tax":[]}],)"
         R"("sub_invoice_lines":[],"third_party_payments":[{"amount":null,"description":null,"payment_type":null}]})"},
    };
    // Taken by reference, since a copied path would not carry its elements along.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing text and not trees makes the order of keys, the scale of decimals and the
        // brackets of empty lists all count.
        EXPECT_EQ(compact(at(tree(read(c.body)), c.path)), c.want);
    }
}

TEST(InvoiceJsonWrite, TheBodyHas38KeysInByteOrderAndTheEnvelopeTwo) {
    const auto written = tree(read(minimal_body));
    // The references below point into written, so the tree has to be a named variable. From here
    // on the name envelope hides the helper function.
    const auto& envelope = std::get<belvarn::json::Object>(written.data);
    // The size is asserted and not just expected, because the next lines index both members.
    ASSERT_EQ(envelope.size(), 2u);
    EXPECT_EQ(envelope[0].key, "belvarn");
    EXPECT_EQ(envelope[1].key, "invoice");
    const auto& body = std::get<belvarn::json::Object>(envelope[1].value.data);
    ASSERT_EQ(body.size(), 38u);
    EXPECT_EQ(body.front().key, "accounting_reference");
    EXPECT_EQ(body.back().key, "vat_point_date_code");
    // Strictly less, so a key that appears twice fails as well as one out of order.
    for (std::size_t i = 1; i < body.size(); ++i) EXPECT_LT(body[i - 1].key, body[i].key);
    // the body view writes the same body
    const auto alone = json::serialize(json::Out{read(minimal_body)});
    ASSERT_TRUE(alone.has_value());
    // Without the envelope the result must equal the value under its invoice key, not merely have
    // the same keys.
    EXPECT_EQ(*alone, envelope[1].value);
}

// The flags go by position: the first line is asked for as null, the second as written, and the
// third has no flag at all. Every other key must be the same as without flags.
TEST(InvoiceJsonWrite, LinesAskedForAsNullAreNullAndTheRestAsWritten) {
    Invoice invoice = read(body_with(R"("lines":[)" + line_with("") + "]"));
    invoice.lines.resize(3, invoice.lines.front());
    // With its own id the second line differs from its neighbours, so a writer that shifted the
    // lines by one would not pass.
    invoice.lines[1].id = "2";
    const auto whole = json::serialize(json::Out{invoice});
    ASSERT_TRUE(whole.has_value());
    const bool as_null[] = {true, false};  // the third is beyond the list: written
    const auto some = json::serialize(json::Out{invoice, as_null});
    ASSERT_TRUE(some.has_value());
    const auto& whole_body = std::get<belvarn::json::Object>(whole->data);
    const auto& some_body = std::get<belvarn::json::Object>(some->data);
    // Equal sizes are needed before the loop, which uses one index for both bodies.
    ASSERT_EQ(some_body.size(), whole_body.size());
    for (std::size_t i = 0; i < whole_body.size(); ++i) {
        SCOPED_TRACE(whole_body[i].key);
        EXPECT_EQ(some_body[i].key, whole_body[i].key);
        if (whole_body[i].key != "lines") {
            EXPECT_EQ(some_body[i].value, whole_body[i].value);
        }
    }
    const auto& whole_lines = std::get<belvarn::json::Array>(belvarn::json::find(whole_body, "lines")->data);
    const auto& some_lines = std::get<belvarn::json::Array>(belvarn::json::find(some_body, "lines")->data);
    // A line written as null keeps its place. The list stays three long, and position 1 means the
    // same line in both trees.
    ASSERT_EQ(some_lines.size(), 3u);
    EXPECT_EQ(some_lines[0], belvarn::json::Value{nullptr});
    EXPECT_EQ(some_lines[1], whole_lines[1]);
    EXPECT_EQ(some_lines[2], whole_lines[2]);
}

// Decimals are told from texts by their field, as the key tables type them.
TEST(InvoiceJsonWrite, TheShapeTellsDecimalsByField) {
    using Kind = json::Shape::Kind;
    struct Case {
        // A path starts at the body, not at the envelope. "[]" asks for element 0 and "[1]" for
        // element 1, which matters for a tuple, whose positions have shapes of their own.
        std::vector<std::string_view> path;  // field names; "[]" an element
        std::optional<Kind> want;            // none: no such field
    };
    // The quantity of a line is a decimal itself, while that of a sub line is a record with the
    // decimal under value. In a sub line pair, position 0 is plain and position 1 leads to the
    // list of lines.
    const Case cases[] = {
        {{"number"}, Kind::plain},
        {{"totals", "due"}, Kind::decimal},
        {{"lines"}, Kind::list},
        {{"lines", "[]", "quantity"}, Kind::decimal},
        {{"lines", "[]", "vat", "rate"}, Kind::decimal},
        {{"lines", "[]", "price", "net_price"}, Kind::decimal},
        {{"lines", "[]", "item", "attributes", "[]", "value"}, Kind::plain},
        {{"extensions", "sub_invoice_lines", "[]"}, Kind::tuple},
        {{"extensions", "sub_invoice_lines", "[]", "[]"}, Kind::plain},  // the line position
        {{"extensions", "sub_invoice_lines", "[]", "[1]", "[]", "quantity"}, Kind::record},
        {{"extensions", "sub_invoice_lines", "[]", "[1]", "[]", "quantity", "value"}, Kind::decimal},
        {{"extensions", "sub_invoice_lines", "[]", "[1]", "[]", "children", "[]", "net_amount"}, Kind::decimal},
        {{"payment", "means", "CreditTransfer", "[]", "account_identifier"}, Kind::plain},
        {{"attachments", "[]", "attachment", "filename"}, Kind::plain},
        {{"seller", "identifiers", "[]", "scheme"}, Kind::plain},
        {{"nonsense"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const json::Shape* shape = &json::body_shape();
        std::string trace;
        for (const std::string_view step : c.path) {
            trace += "/" + std::string(step);
            // Once a step has found nothing there is no shape to go on from. The null stays and is
            // compared with the case's want.
            if (!shape) break;
            if (step == "[]") shape = json::element(*shape, 0);
            else if (step == "[1]") shape = json::element(*shape, 1);
            else shape = json::field(*shape, step);
        }
        SCOPED_TRACE(trace);
        // Presence must agree both ways. It is asserted because want is dereferenced below
        // whenever there is a shape.
        ASSERT_EQ(shape != nullptr, c.want.has_value());
        if (shape) {
            EXPECT_EQ(shape->kind, *c.want);
        }
    }
}

// Each change is made on a fresh copy of the same invoice, so cases do not add up.
TEST(InvoiceJsonWrite, OneChangedFieldChangesOneKey) {
    Invoice invoice = read(body_with(R"("number":"1","lines":[)" + line_with("") + "]"));
    const auto first = tree(invoice);
    EXPECT_EQ(tree(invoice), first);  // the same invoice twice
    struct Case {
        std::string_view name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(Invoice&);
        std::string_view key;
    };
    const Case cases[] = {
        {"number", [](Invoice& i) { i.number = "2"; }, "number"},
        {"a line's unit", [](Invoice& i) { i.lines[0].unit_code = "KGM"; }, "lines"},
        {"the buyer's city", [](Invoice& i) { i.buyer.address.city = "Berlin"; }, "buyer"},
        {"the kind", [](Invoice& i) { i.kind = DocumentKind::CreditNote; }, "kind"},
    };
    // Held in a variable because before refers into it; at hands back a copy that would otherwise
    // end with the statement.
    const auto before_tree = at(first, {"invoice"});
    const auto& before = std::get<belvarn::json::Object>(before_tree.data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice changed = invoice;
        c.change(changed);
        const auto after_tree = at(tree(changed), {"invoice"});
        const auto& after = std::get<belvarn::json::Object>(after_tree.data);
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::string> differ;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].key, before[i].key);
            if (!(after[i].value == before[i].value)) differ.push_back(after[i].key);
        }
        // The full list of changed keys is compared, so a change that shows nowhere fails just
        // like one that shows in two places. The new unit of a line, for example, may show only
        // under lines.
        EXPECT_EQ(differ, std::vector<std::string>{std::string(c.key)});
    }
}

TEST(InvoiceJsonWrite, TheTextReadsBackToTheSameModelAndTheSameText) {
    const std::string full = body_with(
        R"("number":"R-1","issue_date":"2024-01-31","object_identifier":{"content":"O","scheme":"AAA"},)"
        R"("notes":[{"note":"n\u00e9\n\"q\""}],"preceding_invoices":[{"reference":"P"}],)"
        R"("payee":{"name":"P"},"tax_representative":{"address":{"country":"DE"}},)"
        R"("delivery":{"date":"2024-01-02","address":{}},"invoicing_period":{"start":"2024-01-01"},)"
        R"("payment":{"means":{"DirectDebit":{}}},)"
        R"("allowances":[{"amount":"1","percentage":2.50,"vat":{"category":"S","rate":"19.00"}}],)"
        R"("attachments":[{"reference":"R","attachment":{"content":[1,2],"mime_code":"a/b","filename":"f"}}],)"
        R"("lines":[)" +
        line_with(R"("period":{"end":"2024-01-31"},"allowances":[{"amount":"0.5"}])") +
        R"(],"extensions":{"sub_invoice_lines":[[0,[{"id":"a","net_amount":"1","item":{},"quantity":{"value":"1.50"},)"
        R"("children":[{"id":"b","net_amount":"2","item":{}}]}]]]})");
    for (const std::string& body : {minimal_body, full}) {
        const Invoice invoice = read(body);
        const std::string text = pretty(tree(invoice));
        const auto back = Invoice::deserialize(text);
        // The error and the whole text are printed on failure, and the test stops because back is
        // dereferenced next.
        ASSERT_TRUE(back.has_value()) << belvarn::json::to_string(back.error()) << "\n" << text;
        EXPECT_TRUE(*back == invoice);
        // Equal models are not enough: writing again must give the same bytes, which also fixes
        // key order and layout.
        EXPECT_EQ(pretty(tree(*back)), text);
    }
}

}  // namespace
}  // namespace belvarn::invoice
