// The invoice JSON envelope in, the model out, and back: the reader alone on generated
// envelopes of 1,000 to 4,000 invoice lines, the writer from their model to a value tree,
// and the reader on the writer's pretty text (the time should grow linearly with the lines).
#include "core/invoice/invoice.hpp"
#include "core/invoice/round_trip_testing.hpp"
#include "core/json/json.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace {

using belvarn::json::Writer;

// Writes one complete member, so an object must be open in `w`. Decimal values passed through here
// become JSON strings, not numbers.
void text(Writer& w, std::string_view key, std::string_view value) {
    w.key(key);
    w.string(value);
}

using Texts = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// an object of texts, under a key or as an array element
void object(Writer& w, std::string_view key, Texts members) {
    // Array elements have no key in JSON, so callers inside an array pass an empty one and the
    // object starts directly.
    if (!key.empty()) w.key(key);
    w.begin_object();
    for (const auto& [name, value] : members) text(w, name, value);
    w.end_object();
}

// Seller and buyer differ only in key and name; all other values are the same constants.
void party(Writer& w, std::string_view key, std::string_view name) {
    w.key(key);
    w.begin_object();
    text(w, "name", name);
    text(w, "vat_identifier", "DE123456789");
    object(w, "electronic_address", {{"content", "info@example.com"}, {"scheme", "EM"}});
    object(w, "address", {{"line1", "Hauptstraße 1"}, {"city", "Berlin"}, {"post_code", "10115"}, {"country", "DE"}});
    object(w, "contact", {{"name", "Accounts"}, {"email", "accounts@example.com"}});
    w.end_object();
}

// Writes one element of the open "lines" array. Only `n` varies, in the id, the order line
// reference and the seller's item number, so the text grows almost evenly with the line count. The
// amounts fit together: 12.5 x 98.7648 is 1234.56, which is also 1244.56 less the allowance of
// 10.00.
void line(Writer& w, int n) {
    const std::string id = std::to_string(n);
    w.begin_object();
    text(w, "id", id);
    text(w, "note", "Delivered in two parts, the second one on request");
    text(w, "order_line_reference", id);
    text(w, "quantity", "12.500");
    text(w, "unit_code", "KGM");
    text(w, "net_amount", "1234.56");
    object(w, "period", {{"start", "2024-05-01"}, {"end", "2024-05-31"}});
    w.key("allowances");
    w.begin_array();
    w.begin_object();
    text(w, "amount", "10.00");
    text(w, "base_amount", "1244.56");
    w.key("percentage");
    // The percentage and the base quantity are written as bare JSON numbers, while the other
    // decimals are strings, so the reader meets both forms in every line.
    w.number("0.8");
    text(w, "reason", "Discount");
    text(w, "reason_code", "95");
    w.end_object();
    w.end_array();
    w.key("charges");
    // An empty array is written on purpose as a member of its own, so the input also holds a list
    // that is present but has no elements.
    w.begin_array();
    w.end_array();
    w.key("price");
    w.begin_object();
    text(w, "net_price", "98.7648");
    text(w, "gross_price", "100.00");
    w.key("base_quantity");
    w.number("1");
    text(w, "base_quantity_code", "KGM");
    w.end_object();
    object(w, "vat", {{"category", "S"}, {"rate", "19.00"}});
    w.key("item");
    w.begin_object();
    text(w, "name", "Stainless steel screws M6 x 40, box of 500");
    text(w, "seller_identifier", "SCR-M6-40-" + id);
    object(w, "standard_identifier", {{"content", "4012345678901"}, {"scheme", "0160"}});
    w.key("classification_identifiers");
    w.begin_array();
    object(w, "", {{"content", "31161500"}, {"scheme", "STI"}, {"scheme_version", "19.0"}});
    w.end_array();
    text(w, "origin_country", "DE");
    w.key("attributes");
    w.begin_array();
    object(w, "", {{"name", "Material"}, {"value", "A2"}});
    w.end_array();
    w.end_object();
    w.end_object();
}

// A pretty-printed envelope as a person or a program would write it.
std::string envelope(int lines) {
    // `w` writes into `out`, so the text is complete only once each object and array opened below
    // has been closed, in reverse order.
    std::string out;
    Writer w(out);
    w.begin_object();
    text(w, "belvarn", "0.10");
    w.key("invoice");
    w.begin_object();
    text(w, "kind", "Invoice");
    text(w, "specification_id", "urn:cen.eu:en16931:2017");
    text(w, "number", "R-2024-0001");
    text(w, "issue_date", "2024-06-01");
    text(w, "type_code", "380");
    text(w, "currency", "EUR");
    text(w, "buyer_reference", "04011000-12345-03");
    party(w, "seller", "Seller GmbH");
    party(w, "buyer", "Buyer AG");
    w.key("payment");
    w.begin_object();
    text(w, "means_code", "58");
    w.key("means");
    w.begin_object();
    w.key("CreditTransfer");
    w.begin_array();
    object(w, "", {{"account_identifier", "DE02120300000000202051"}});
    w.end_array();
    w.end_object();
    w.end_object();
    w.key("vat_breakdown");
    w.begin_array();
    // Breakdown and totals are constants, not sums over `lines`. They match the largest run: 4000
    // x 1234.56 is 4938240.00, 19 percent of that is 938265.60, and together they make 5876505.60.
    object(w, "",
           {{"taxable_amount", "4938240.00"}, {"tax_amount", "938265.60"}, {"category", "S"}, {"rate", "19.00"}});
    w.end_array();
    w.key("lines");
    w.begin_array();
    // Counts from 1, so the ids run from "1" to the requested number; with 0 the array stays
    // empty.
    for (int n = 1; n <= lines; ++n) line(w, n);
    w.end_array();
    object(w, "totals",
           {{"line_total", "4938240.00"},
            {"taxable_total", "4938240.00"},
            {"vat_total", "938265.60"},
            {"gross_total", "5876505.60"},
            {"due", "5876505.60"}});
    w.end_object();
    w.end_object();
    // Added directly to the string after the writer has closed the outermost object, so the text
    // ends like a normal text file.
    out.push_back('\n');
    return out;
}

void BM_invoice_json_read(benchmark::State& state) {
    // Built once before the loop, so generating the text is not part of the measured time.
    const std::string input = envelope(static_cast<int>(state.range(0)));
    // One untimed read first: input that fails would otherwise yield a time for the error path
    // that looks like a very fast reader.
    if (const auto check = belvarn::invoice::Invoice::deserialize(input); !check) {
        state.SkipWithError(belvarn::json::to_string(check.error()).c_str());
        return;
    }
    for (auto _ : state) {
        // The result lives for one iteration, so the time includes destroying the model as well as
        // building it.
        auto invoice = belvarn::invoice::Invoice::deserialize(input);
        benchmark::DoNotOptimize(invoice);
    }
    // The total over all iterations, from which the library derives bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    // `kIsRate` divides the count by the elapsed time: 50 iterations in 2 seconds show as 25
    // invoices per second.
    state.counters["invoices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(state.range(0));
}

// the model of the generated envelope; nothing when it does not read (the run is skipped)
std::optional<belvarn::invoice::Invoice> generated(benchmark::State& state) {
    auto invoice = belvarn::invoice::Invoice::deserialize(envelope(static_cast<int>(state.range(0))));
    // Moves the model out of the result instead of copying all its lines.
    if (invoice) return std::move(*invoice);
    state.SkipWithError(belvarn::json::to_string(invoice.error()).c_str());
    return std::nullopt;
}

void BM_invoice_json_write(benchmark::State& state) {
    const auto invoice = generated(state);
    // `generated` has already marked the run as skipped, so returning before the loop is enough.
    if (!invoice) return;
    for (auto _ : state) {
        // Ends at the value tree; no text is produced, which is why this benchmark reports
        // invoices per second but no byte rate.
        auto tree = belvarn::invoice::Invoice::serialize(*invoice);
        benchmark::DoNotOptimize(tree);
    }
    state.counters["invoices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(state.range(0));
}

// what the writer's tree looks like as pretty text, read back
void BM_invoice_json_read_written(benchmark::State& state) {
    const auto invoice = generated(state);
    if (!invoice) return;
    // Written from the model and not taken from `envelope`, so its length can differ from the
    // generated text; the byte count below uses this length.
    const std::string input = belvarn::invoice::testing::pretty_text(*invoice);
    for (auto _ : state) {
        auto back = belvarn::invoice::Invoice::deserialize(input);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["lines"] = static_cast<double>(state.range(0));
}

}  // namespace

// the fastest repetition too: on a shared machine the median carries the neighbours' load
BENCHMARK(BM_invoice_json_read)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });

// The line counts double from step to step, so with linear growth the times should roughly double
// too. "min" is computed over the repetitions and appears only when the benchmark is run with more
// than one.
BENCHMARK(BM_invoice_json_write)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
// Uses the same line counts as `BM_invoice_json_read`, so the two readings can be compared size by
// size.
BENCHMARK(BM_invoice_json_read_written)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
