// The bounded load: a raw scan refuses unbounded cross-reference stream dictionaries,
// a first load keeps the object streams packed, they are measured against the budget
// without keeping their bytes, and only then the library loads the whole document.

#include "formats/zugferd/extract/extract.hpp"

#include <limits>

namespace belvarn_formats::zugferd::extract {

namespace {

// the widest cross-reference field
constexpr std::uint64_t max_field_width = 8;

bool scan_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool name_end(char c) {
    switch (c) {
    case '\0': case '\t': case '\n': case '\f': case '\r': case ' ':
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
        return true;
    default: return false;
    }
}

void skip_white(std::string_view b, std::size_t& pos) {
    while (pos < b.size() && scan_white(b[pos])) ++pos;
}

std::optional<int> hex_value(std::string_view two) {
    // as strtol would read two characters: an optional plus sign, then hex digits
    std::size_t k = 0;
    if (two[0] == '+') k = 1;
    if (k == two.size()) return std::nullopt;
    int v = 0;
    for (; k < two.size(); ++k) {
        const char c = two[k];
        int d = 0;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

std::string decode_name(std::string_view raw) {
    std::string out;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '#' && k + 2 < raw.size()) {
            if (const auto v = hex_value(raw.substr(k + 1, 2))) {
                out += static_cast<char>(*v);
                k += 2;
                continue;
            }
        }
        out += raw[k];
    }
    return out;
}

template <class N>
std::string number_list(const std::vector<N>& v) {
    std::string out = "[";
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (k > 0) out += ", ";
        out += std::to_string(v[k]);
    }
    return out + "]";
}

struct Dict {
    std::optional<std::int64_t> size;
    std::optional<std::vector<std::int64_t>> widths;
    std::optional<std::vector<std::int64_t>> index;
    std::size_t depth = 0;
};

std::optional<std::string> check(const Dict& d) {
    if (!d.size || !d.widths) return std::nullopt;  // not a cross-reference stream
    for (const std::int64_t w : *d.widths) {
        if (static_cast<std::uint64_t>(w) > max_field_width)
            return "a cross-reference stream declares field widths /W " + number_list(*d.widths) +
                   "; each is at most 8 bytes";
    }
    const std::vector<std::int64_t> sections = d.index ? *d.index : std::vector<std::int64_t>{0, *d.size};
    std::vector<std::uint64_t> counts;
    for (std::size_t k = 0; k + 1 < sections.size(); k += 2) counts.push_back(static_cast<std::uint64_t>(sections[k + 1]));
    const bool too_many = static_cast<std::uint64_t>(*d.size) > max_pdf_objects ||
                          std::ranges::any_of(counts, [](std::uint64_t c) { return c > max_pdf_objects; });
    if (too_many)
        return "a cross-reference stream declares /Size " + std::to_string(*d.size) + " and sections " +
               number_list(counts) + "; a PDF holds at most " + std::to_string(max_pdf_objects) + " objects";
    const bool zero_width = std::ranges::all_of(*d.widths, [](std::int64_t w) { return w == 0; });
    if (zero_width && std::ranges::any_of(counts, [](std::uint64_t c) { return c > 0; }))
        return "a cross-reference stream declares entries of zero width";
    return std::nullopt;
}

Error unreadable(std::string message) { return Error{Error::Unreadable{std::move(message)}}; }
Error structure_inflates(Limit limit) { return Error{Error::Inflates{PdfStream{PdfStream::Structure{}}, limit}}; }

// A library failure: its caps name the bound they stand for, anything else is unreadable.
Error load_error(const pdf::Error& e, const Limits& limits) {
    switch (e.kind) {
    case pdf::Error::Kind::stream_cap: return structure_inflates({Limit::Kind::PerStream, limits.max_stream_bytes});
    case pdf::Error::Kind::total_cap: return structure_inflates({Limit::Kind::PerCall, limits.max_total_bytes});
    case pdf::Error::Kind::too_deep:
    case pdf::Error::Kind::encrypted:
    case pdf::Error::Kind::malformed: return unreadable(pdf::to_string(e));
    }
    std::unreachable();
}

}  // namespace

std::optional<std::int64_t> integer(std::string_view bytes, std::size_t& pos) {
    std::size_t at = pos;
    skip_white(bytes, at);
    bool negative = false;
    if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) negative = bytes[at++] == '-';
    if (at >= bytes.size() || bytes[at] < '0' || bytes[at] > '9') return std::nullopt;
    constexpr std::uint64_t top = std::numeric_limits<std::int64_t>::max();
    std::uint64_t v = 0;
    bool saturated = false;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
        const auto d = static_cast<std::uint64_t>(bytes[at] - '0');
        if (saturated || v > (top + 1 - d) / 10) {
            saturated = true;
            continue;
        }
        v = v * 10 + d;
    }
    pos = at;
    if (saturated || v > top + (negative ? 1 : 0))
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    if (negative) return v == top + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
    return static_cast<std::int64_t>(v);
}

std::optional<std::vector<std::int64_t>> integers(std::string_view bytes, std::size_t& pos) {
    if (pos >= bytes.size()) return std::nullopt;
    std::size_t at = pos;
    skip_white(bytes, at);
    if (at >= bytes.size() || bytes[at] != '[') return std::nullopt;
    ++at;
    std::vector<std::int64_t> out;
    while (const auto i = integer(bytes, at)) out.push_back(*i);
    skip_white(bytes, at);
    if (at >= bytes.size() || bytes[at] != ']') return std::nullopt;
    pos = at + 1;
    return out;
}

std::optional<std::string> xref_streams_are_bounded(std::string_view b) {
    std::vector<Dict> open;
    std::size_t pos = 0;
    while (pos < b.size()) {
        const char c = b[pos];
        if (c == '%') {
            while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
            if (pos < b.size()) ++pos;
        } else if (c == '(') {
            std::size_t nesting = 0;
            for (; pos < b.size(); ++pos) {
                if (b[pos] == '\\') {
                    ++pos;
                } else if (b[pos] == '(') {
                    ++nesting;
                } else if (b[pos] == ')' && --nesting == 0) {
                    ++pos;
                    break;
                }
            }
        } else if (c == '/') {
            std::size_t end = pos + 1;
            while (end < b.size() && !name_end(b[end])) ++end;
            const std::string name = decode_name(b.substr(pos + 1, end - pos - 1));
            pos = end;
            if (!open.empty() && open.back().depth == 0) {
                Dict& d = open.back();
                if (name == "Size") d.size = integer(b, pos);
                else if (name == "W") d.widths = integers(b, pos);
                else if (name == "Index") d.index = integers(b, pos);
            }
        } else if (c == '<' && pos + 1 < b.size() && b[pos + 1] == '<') {
            open.emplace_back();
            pos += 2;
        } else if (c == '<') {
            const std::size_t gt = b.find('>', pos + 1);
            pos = gt == std::string_view::npos ? b.size() : gt + 1;
        } else if (c == '>' && pos + 1 < b.size() && b[pos + 1] == '>') {
            if (!open.empty()) {
                const Dict d = std::move(open.back());
                open.pop_back();
                if (auto refused = check(d)) return refused;
            }
            pos += 2;
            std::size_t after = pos;
            skip_white(b, after);
            if (b.substr(after, 6) == "stream") {
                const std::size_t end = b.find("endstream", after);
                if (end == std::string_view::npos) return std::nullopt;  // the library decides about the file
                pos = end + 9;
            }
        } else if (c == '[') {
            if (!open.empty()) ++open.back().depth;
            ++pos;
        } else if (c == ']') {
            if (!open.empty() && open.back().depth > 0) --open.back().depth;
            ++pos;
        } else {
            ++pos;
        }
    }
    return std::nullopt;
}

bool object_streams_only(pdf::Id, pdf::Object& object) {
    auto* st = pdf::as<pdf::Stream>(&object);
    if (!st || pdf::name_of(st->dict, "Type") != "ObjStm") return false;
    pdf::set(st->dict, "Type", pdf::Object{pdf::Name{"DeferredObjStm"}});
    return true;
}

std::expected<pdf::Document, Error> load(std::string_view bytes, Budget& budget) {
    if (auto refused = xref_streams_are_bounded(bytes)) return std::unexpected(unreadable(std::move(*refused)));
    const Limits limits{budget.max_stream_bytes, budget.max_total_bytes, 0};

    // Cross-reference streams are inflated by both loads but counted once, here: a
    // /Prev chain of them must not inflate past the per-call bound.
    pdf::LoadOptions first;
    first.max_stream_bytes = budget.max_stream_bytes;
    first.max_total_bytes = budget.remaining();
    first.filter = object_streams_only;
    auto packed = pdf::load(bytes, first);
    if (!packed) return std::unexpected(load_error(packed.error(), limits));
    budget.add(packed->inflated);

    for (const pdf::Indirect& o : packed->objects) {
        const auto* st = pdf::as<pdf::Stream>(&o.object);
        if (!st) continue;
        const Outcome measured = decode(*st, budget.cap(), false);
        if (std::holds_alternative<PastLimit>(measured)) return std::unexpected(structure_inflates(budget.passed()));
        if (const auto* f = std::get_if<Failure>(&measured))
            return std::unexpected(Error{Error::Undecodable{PdfStream{PdfStream::Structure{}}, f->message}});
        budget.add(std::get<Decoded>(measured).count);
    }

    // what was measured above is what this load inflates: it may spend the whole bound again
    pdf::LoadOptions full;
    full.max_stream_bytes = budget.max_stream_bytes;
    full.max_total_bytes = budget.max_total_bytes;
    auto doc = pdf::load(bytes, full);
    if (!doc) return std::unexpected(load_error(doc.error(), limits));
    return std::move(*doc);
}

}  // namespace belvarn_formats::zugferd::extract
