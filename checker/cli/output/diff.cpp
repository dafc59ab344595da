/*
 * Compares two documents as invoices: both are loaded, their models serialised to JSON trees and
 * the trees walked in step. walk compares one pair of nodes and hands arrays and objects to
 * walk_arrays and walk_objects, which call it again for children that are not equal; the shape
 * goes down alongside and tells which strings are decimals. Each difference is kept as a path and
 * two compact JSON texts, which diff_text prints unchanged and diff_json parses back. A missing
 * member or element counts as null.
 */
#include "cli/output/diff.hpp"

#include "cli/output/inspect.hpp"
#include "core/fmt/fmt.hpp"
#include "core/numeric/numeric.hpp"
#include "core/text/text.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <variant>

namespace belvarn_cli::output {
namespace {

namespace js = belvarn::json;
using belvarn::invoice::json::Shape;

// Caps the path column, so that one long path does not widen the padding of all the other lines.
constexpr std::size_t max_path_width = 44;

// Stands in for a side that is missing. It is static, so the reference stays valid for the rest of
// the program.
const js::Value& null_value() {
    static const js::Value null{nullptr};
    return null;
}

std::string compact(const js::Value& value) {
    std::string out;
    js::Writer writer(out, js::Layout::compact);
    js::write(writer, value);
    return out;
}

// Texts that differ can still be equal in value, as 1.50 and 1.5; one that number_value rejects
// equals nothing but the same text.
bool same_number(const js::Number& left, const js::Number& right) {
    if (left.text == right.text) return true;
    const auto l = js::number_value(left.text);
    const auto r = js::number_value(right.text);
    // held the same way (non-negative, negative, floating point) and of the same value
    return l && r && *l == *r;
}

// Both must parse as decimals before the zeros are dropped, or "a.0" would equal "a". What remains
// is compared as text, so nothing is rounded.
bool same_decimal(std::string_view left, std::string_view right) {
    return belvarn::numeric::parse_decimal(left) && belvarn::numeric::parse_decimal(right) &&
           trimmed_scale(left) == trimmed_scale(right);
}

// The root path is empty, so a top-level key gets no leading period: "a", then "a.b".
std::string member_path(const std::string& path, std::string_view key) {
    if (path.empty()) return std::string(key);
    std::string out;
    out.reserve(path.size() + 1 + key.size());
    return out.append(path).append(1, '.').append(key);
}

std::string index_path(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Pairs elements by position: one inserted at the front shifts all later ones against each other.
// With lengths 2 and 3, index 2 is compared with null.
void walk_arrays(const js::Array& left, const js::Array& right, const std::string& path, const Shape* shape,
                 std::vector<Difference>& out) {
    // no whole-tree comparison first: each element is compared once, below
    const std::size_t length = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < length; ++i) {
        const js::Value& l = i < left.size() ? left[i] : null_value();
        const js::Value& r = i < right.size() ? right[i] : null_value();
        // equal elements say nothing: no path to build for them
        if (i < left.size() && i < right.size() && l == r) continue;
        // Once the shape is unknown it stays null further down, and strings there are compared
        // exactly.
        walk(l, r, index_path(path, i), shape ? belvarn::invoice::json::element(*shape, i) : nullptr, out);
    }
}

void walk_objects(const js::Object& left, const js::Object& right, const std::string& path, const Shape* shape,
                  std::vector<Difference>& out) {
    std::vector<std::string_view> keys;
    keys.reserve(left.size() + right.size());
    for (const js::Member& m : left) keys.emplace_back(m.key);
    for (const js::Member& m : right) keys.emplace_back(m.key);
    // unique drops neighbours only, so the keys of both sides are sorted first. That also puts the
    // differences in key order, whatever order the objects have.
    std::ranges::sort(keys);
    const auto [end, last] = std::ranges::unique(keys);
    keys.erase(end, last);
    for (const std::string_view key : keys) {
        const js::Value* l = js::find(left, key);
        const js::Value* r = js::find(right, key);
        // Unequal here is not yet a difference: "12.50" and "12.5" get past this line, and walk
        // settles it by the shape.
        if (l && r && *l == *r) continue;
        walk(l ? *l : null_value(), r ? *r : null_value(), member_path(path, key),
             shape ? belvarn::invoice::json::field(*shape, key) : nullptr, out);
    }
}

void side(js::Writer& writer, std::string_view key, const input::Loaded& document) {
    writer.key(key);
    writer.begin_object();
    writer.key("container");
    writer.string(container(document));
    writer.key("source");
    writer.string(input::display(document.path));
    writer.end_object();
}

// The value a difference's text stands for; null for a text that does not parse.
void value_of(js::Writer& writer, std::string_view text) {
    // The text was made by compact; parsing it back puts the value itself in the report instead of
    // a string quoting it.
    const auto value = js::parse(text, js::Limits{});
    if (value) js::write(writer, *value);
    else writer.null();
}

}  // namespace

std::expected<Answer, std::string> diff(const std::filesystem::path& left_path,
                                        const std::filesystem::path& right_path, Format format) {
    auto left = input::load(left_path);
    if (!left) return std::unexpected(std::move(left.error()));
    // Loaded second, so when both fail the left error is the one reported. With "-" for both, this
    // side finds standard input at its end.
    auto right = input::load(right_path);
    if (!right) return std::unexpected(std::move(right.error()));
    auto differences = model_differences(left->read.invoice, right->read.invoice);
    if (!differences) return std::unexpected(std::move(differences.error()));
    // 0 when the invoices are the same, 1 when they differ; failures leave through the error
    // instead.
    Answer answer{.status = static_cast<std::uint8_t>(differences->empty() ? 0 : 1)};
    switch (format) {
    case Format::svrl: return std::unexpected("SVRL describes a verdict, not a comparison. Use --format json.");
    case Format::text: diff_text(answer.text, *left, *right, *differences); break;
    case Format::json: diff_json(answer.text, *left, *right, *differences); break;
    }
    return answer;
}

std::string_view change(const Difference& d) {
    // The sides are JSON texts, so this matches a real null or a missing value; the string "null"
    // carries its quotes and does not match.
    if (d.left == "null") return "+";
    if (d.right == "null") return "-";
    return "~";
}

std::string_view trimmed_scale(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return text;
    // "12.50" becomes "12.5". For "12.00" end stops at 3, just past the point, and the point goes
    // too: "12". Zeros before the point stay, as in "100".
    std::size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    if (end == point + 1) end = point;
    return text.substr(0, end);
}

void walk(const js::Value& left, const js::Value& right, const std::string& path, const Shape* shape,
          std::vector<Difference>& differences) {
    const auto differ = [&] { differences.push_back({path, compact(left), compact(right)}); };
    // Values of different kinds are one difference, not opened further: an object missing on one
    // side is reported whole. Past this line both hold the same alternative, so std::get on the
    // right cannot throw.
    if (left.data.index() != right.data.index()) return differ();
    if (std::holds_alternative<std::nullptr_t>(left.data)) return;
    if (const auto* l = std::get_if<bool>(&left.data)) {
        if (*l != std::get<bool>(right.data)) differ();
        return;
    }
    if (const auto* l = std::get_if<js::Number>(&left.data)) {
        if (!same_number(*l, std::get<js::Number>(right.data))) differ();
        return;
    }
    if (const auto* l = std::get_if<std::string>(&left.data)) {
        const std::string& r = std::get<std::string>(right.data);
        if (*l == r) return;
        // by the field, not by the text: an invoice number 12.0 is not 12
        if (shape && shape->kind == Shape::Kind::decimal && same_decimal(*l, r)) return;
        return differ();
    }
    if (const auto* l = std::get_if<js::Array>(&left.data)) {
        return walk_arrays(*l, std::get<js::Array>(right.data), path, shape, differences);
    }
    return walk_objects(std::get<js::Object>(left.data), std::get<js::Object>(right.data), path, shape, differences);
}

std::expected<std::vector<Difference>, std::string> model_differences(const belvarn::invoice::Invoice& left,
                                                                      const belvarn::invoice::Invoice& right) {
    // Lines equal as models are equal as trees (decimals compare by value, and a zero
    // has no sign): left out of both, a comparison of thousands of lines builds the few
    // that differ. The differences are those of the whole trees.
    const std::size_t common = std::min(left.lines.size(), right.lines.size());
    // A plain array because the flags are passed on as contiguous bools, which std::vector<bool>
    // does not offer. All start false.
    const auto same = std::make_unique<bool[]>(common);
    for (std::size_t i = 0; i < common; ++i) same[i] = left.lines[i] == right.lines[i];
    // Both calls get the same flags, so a line is left out of both trees or of neither; left out
    // of one alone, it would look added or removed. Lines past the shorter list have no flag.
    auto l = belvarn::invoice::json::serialize({left, {same.get(), common}});
    if (!l) return std::unexpected("the model did not serialise: " + js::to_string(l.error()));
    auto r = belvarn::invoice::json::serialize({right, {same.get(), common}});
    if (!r) return std::unexpected("the model did not serialise: " + js::to_string(r.error()));
    std::vector<Difference> differences;
    walk(*l, *r, "", &belvarn::invoice::json::body_shape(), differences);
    return differences;
}

void diff_text(std::string& out, const input::Loaded& left, const input::Loaded& right,
               std::span<const Difference> differences) {
    out += "--- " + input::display(left.path) + " — " + container(left) + "\n";
    out += "+++ " + input::display(right.path) + " — " + container(right) + "\n";
    append_entries(out, left.read.entries);
    append_entries(out, right.read.entries);
    if (differences.empty()) {
        out += "\nidentical as invoices\n";
        return;
    }
    std::size_t width = 0;
    // Measured in scalar values, so a path with multi-byte characters is not counted too wide.
    for (const Difference& d : differences) width = std::max(width, belvarn::text::scalar_count(d.at));
    const belvarn::fmt::Spec column{.width = std::min(width, max_path_width)};
    out += "\n" + std::to_string(differences.size()) + " difference(s)\n";
    for (const Difference& d : differences) {
        out += "  ";
        out += change(d);
        out += ' ';
        belvarn::fmt::append_padded(out, column, d.at);
        out += "  ";
        out += d.left;
        out += " → ";
        out += d.right;
        out += '\n';
    }
}

void diff_json(std::string& out, const input::Loaded& left, const input::Loaded& right,
               std::span<const Difference> differences) {
    js::Writer writer(out, js::Layout::pretty);
    writer.begin_object();  // keys in byte order
    writer.key("differences");
    writer.begin_array();
    // An empty list still gives an empty array, so readers can rely on the key.
    for (const Difference& d : differences) {
        writer.begin_object();
        writer.key("at");
        writer.string(d.at);
        writer.key("change");
        writer.string(change(d));
        writer.key("left");
        value_of(writer, d.left);
        writer.key("right");
        value_of(writer, d.right);
        writer.end_object();
    }
    writer.end_array();
    writer.key("identical");
    writer.boolean(differences.empty());
    side(writer, "left", left);
    side(writer, "right", right);
    writer.end_object();
    out += '\n';
}

}  // namespace belvarn_cli::output
