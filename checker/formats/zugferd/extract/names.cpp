// The two views of what a PDF embeds: the /EmbeddedFiles name tree, walked under
// bounds against cycles, depth and size, and every file specification by its name.

#include "formats/xml/xml.hpp"
#include "formats/zugferd/extract/extract.hpp"

#include "core/text/text.hpp"

#include <set>
#include <unordered_map>

namespace belvarn_formats::zugferd::extract {

namespace {

// the root is depth 0: nodes down to this depth are visited
constexpr std::uint64_t max_tree_depth = 32;

struct Walk {
    std::vector<Pair> entries;
    std::set<pdf::Id> path;
    std::set<pdf::Id> visited;
    std::uint64_t count = 0;
    std::uint64_t limit = 0;
    const pdf::Document& doc;

    std::optional<TreeDefect> counted() {
        if (++count > limit) return TreeDefect{TreeDefect::Exceeds{{Limit::Kind::Objects, limit}}};
        return std::nullopt;
    }

    std::optional<TreeDefect> node(const pdf::Object& n, std::uint64_t depth) {
        if (depth > max_tree_depth) return TreeDefect{TreeDefect::Exceeds{{Limit::Kind::Depth, max_tree_depth}}};
        const pdf::Resolved r = pdf::deref(doc, n);
        if (!r.object) return TreeDefect{TreeDefect::Malformed{}};
        if (r.through) {
            if (path.contains(*r.through)) return TreeDefect{TreeDefect::Cycle{}};
            if (!visited.insert(*r.through).second) return std::nullopt;  // a shared subtree is walked once
        }
        if (auto d = counted()) return d;
        const auto* dict = pdf::as<pdf::Dictionary>(r.object);
        if (!dict) return TreeDefect{TreeDefect::Malformed{}};
        if (r.through) path.insert(*r.through);
        if (const auto* names = pdf::as<pdf::Array>(pdf::lookup(doc, *dict, "Names"))) {
            for (std::size_t k = 0; k < names->items.size(); k += 2) {
                if (auto d = counted()) return d;
                if (k + 1 >= names->items.size()) break;  // a last key without its value
                const pdf::Resolved key = pdf::deref(doc, names->items[k]);
                if (key.object) entries.emplace_back(key.object, &names->items[k + 1]);
            }
        }
        if (const auto* kids = pdf::as<pdf::Array>(pdf::lookup(doc, *dict, "Kids"))) {
            for (const pdf::Object& kid : kids->items)
                if (auto d = node(kid, depth + 1)) return d;
        }
        if (r.through) path.erase(*r.through);
        return std::nullopt;
    }
};

bool iequals(std::string_view a, std::string_view b) { return belvarn::text::ascii_iequals(a, b); }

}  // namespace

std::expected<std::vector<Pair>, TreeDefect> embedded_file_entries(const pdf::Document& doc, const Limits& limits) {
    const pdf::Dictionary* cat = pdf::catalogue(doc);
    if (!cat) return std::vector<Pair>{};
    const auto* names = pdf::as<pdf::Dictionary>(pdf::lookup(doc, *cat, "Names"));
    if (!names) return std::vector<Pair>{};
    const pdf::Object* files = pdf::get(*names, "EmbeddedFiles");
    if (!files) return std::vector<Pair>{};
    Walk walk{.limit = limits.max_objects, .doc = doc};
    if (auto defect = walk.node(*files, 0)) return std::unexpected(*defect);
    return std::move(walk.entries);
}

std::vector<std::string> embedded_file_names(std::span<const Pair> entries) {
    std::vector<std::string> out;
    // a key object that many pairs share by reference is decoded and kept once
    std::unordered_map<const pdf::Object*, bool> seen;
    for (const Pair& p : entries) {
        if (!seen.try_emplace(p.first, true).second) continue;
        if (auto t = text_string(*p.first)) out.push_back(std::move(*t));
    }
    return out;
}

std::optional<std::string> text_string(const pdf::Object& o) {
    const auto* s = pdf::as<pdf::String>(&o);
    if (!s) return std::nullopt;
    const std::string_view b = s->bytes;
    if (b.size() >= 2 && b.starts_with("\xFE\xFF")) {
        auto t = xml::utf16(b.substr(2), xml::ByteOrder::big_endian);
        if (!t) return std::nullopt;
        return std::move(*t);
    }
    if (b.size() >= 3 && b.starts_with("\xEF\xBB\xBF")) {
        if (!belvarn::text::is_valid_utf8(b.substr(3))) return std::nullopt;
        return std::string(b.substr(3));
    }
    return pdf::decode_pdf_doc(b);
}

std::optional<std::string> filespec_name(const pdf::Document& doc, const pdf::Dictionary& d) {
    for (const char* key : {"UF", "F"}) {
        const pdf::Object* v = pdf::lookup(doc, d, key);
        if (!v) continue;
        if (auto t = text_string(*v); t && !t->empty()) return t;
    }
    return std::nullopt;
}

std::map<std::string, Filespec> filespecs(const pdf::Document& doc) {
    std::map<std::string, Filespec> out;
    for (const pdf::Indirect& o : doc.objects) {
        const auto* d = pdf::as<pdf::Dictionary>(&o.object);
        if (!d || pdf::name_of(*d, "Type") != "Filespec") continue;
        auto name = filespec_name(doc, *d);
        if (!name) continue;
        const auto* ef = pdf::as<pdf::Dictionary>(pdf::lookup(doc, *d, "EF"));
        if (!ef) continue;
        const pdf::Object* file = pdf::get(*ef, "F");
        if (!file) file = pdf::get(*ef, "UF");
        if (!file) continue;
        const pdf::Stream* stream = pdf::as<pdf::Stream>(file);
        if (const auto* ref = pdf::as<pdf::Reference>(file)) stream = pdf::as<pdf::Stream>(pdf::find(doc, ref->id));
        if (!stream) continue;
        out.insert_or_assign(std::move(*name), Filespec{o.id, stream});
    }
    return out;
}

Placement placement(const pdf::Document& doc, std::span<const std::string> tree_names, std::string_view filename,
                    pdf::Id filespec) {
    Placement out;
    const auto* spec = pdf::as<pdf::Dictionary>(pdf::find(doc, filespec));
    if (!spec) return out;
    if (const pdf::Dictionary* cat = pdf::catalogue(doc)) {
        if (const auto* af = pdf::as<pdf::Array>(pdf::lookup(doc, *cat, "AF"))) {
            for (const pdf::Object& item : af->items)
                if (const auto* ref = pdf::as<pdf::Reference>(&item); ref && ref->id == filespec) out.associated = true;
        }
    }
    out.in_embedded_files = std::ranges::any_of(tree_names, [&](const std::string& n) { return iequals(n, filename); });
    if (const auto rel = pdf::name_of(*spec, "AFRelationship")) out.relationship = belvarn::text::display_lossy(*rel);
    return out;
}

}  // namespace belvarn_formats::zugferd::extract
