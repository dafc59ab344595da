/*
 * Finds which prohibition row, first in table order, matches a written element path. build files
 * row numbers under the last segment of each row's path and, for absolute contexts, also under the
 * path below the root. find takes candidates from both maps, confirms each with matches and keeps
 * the lowest number. The index holds numbers and views into the table's texts, so the table must
 * outlive it and reach find unchanged.
 */
#include "formats/xml/prohibition_index.hpp"

#include "formats/xml/xml.hpp"

namespace belvarn_formats::xml {
namespace {

std::string_view last_segment(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// s == head + "/" + tail, or s == tail when head is empty; nothing is joined
bool equals_joined(std::string_view s, std::string_view head, std::string_view tail) {
    if (head.empty()) return s == tail;
    // The size test comes first: it keeps s[head.size()] in range and stops head and tail from
    // overlapping.
    return s.size() == head.size() + 1 + tail.size() && s.starts_with(head) && s[head.size()] == '/' &&
           s.ends_with(tail);
}

bool is_absolute(std::string_view context) { return context.starts_with('/') && !context.starts_with("//"); }

}  // namespace

ProhibitionIndex ProhibitionIndex::build(std::span<const ProhibitionRow> rows) {
    ProhibitionIndex index;
    index.anywhere.reserve(rows.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const ProhibitionRow& row = rows[i];
        // Rows are visited in order, so each list ascends; find relies on that to stop early.
        index.by_last_segment[last_segment(row.path)].push_back(i);
        index.anywhere.push_back(!is_absolute(row.context));
        if (!is_absolute(row.context)) continue;
        const std::string_view context = row.context.substr(1);
        const auto slash = context.find('/');
        // "/rsm:Root/rsm:Doc" with "ram:Date/udt:DateTime" gives "rsm:Doc/ram:Date/udt:DateTime";
        // "/ubl:Invoice" alone adds nothing before the row's path. The root's name is left out
        // because its prefix may differ.
        std::string key = slash == std::string_view::npos ? std::string() : std::string(context.substr(slash + 1)) + "/";
        key += row.path;
        index.by_path_below_root[std::move(key)].push_back(i);
    }
    return index;
}

std::optional<std::string_view> ProhibitionIndex::find(std::span<const ProhibitionRow> rows,
                                                       std::string_view written_path) const {
    std::optional<std::uint32_t> first;
    // absolute rows: one lookup by the path below the root, which matches checks by local name
    if (const auto slash = written_path.find('/'); slash != std::string_view::npos) {
        const auto it = by_path_below_root.find(written_path.substr(slash + 1));
        if (it != by_path_below_root.end()) {
            for (const auto i : it->second) {
                // Rows for different roots can share a key, so matches still has to compare the
                // root.
                if (i < rows.size() && matches(rows[i], written_path)) {
                    first = i;
                    break;
                }
            }
        }
    }
    // anywhere rows listed before it, under the last segment
    const auto it = by_last_segment.find(last_segment(written_path));
    if (it != by_last_segment.end()) {
        for (const auto i : it->second) {
            // Only an earlier row can replace the absolute hit: with a hit at 3, an anywhere row
            // at 2 wins and the scan ends at 3.
            if (first && i >= *first) break;
            if (i < rows.size() && i < anywhere.size() && anywhere[i] && matches(rows[i], written_path)) {
                first = i;
                break;
            }
        }
    }
    if (!first) return std::nullopt;
    return rows[*first].rule;
}

bool matches(const ProhibitionRow& row, std::string_view written_path) {
    std::string_view context = row.context;
    if (context.starts_with('/') && !context.starts_with("//")) {
        context.remove_prefix(1);
        const auto context_slash = context.find('/');
        const auto context_first = context.substr(0, context_slash);
        const auto context_rest =
            context_slash == std::string_view::npos ? std::string_view{} : context.substr(context_slash + 1);
        const auto written_slash = written_path.find('/');
        if (written_slash == std::string_view::npos) return false;  // the root itself is never fenced out
        return local_of(written_path.substr(0, written_slash)) == local_of(context_first) &&
               equals_joined(written_path.substr(written_slash + 1), context_rest, row.path);
    }
    while (context.starts_with('/')) context.remove_prefix(1);
    // "cac:Address" and "cbc:ID" need 11 + 1 + 6 = 18 characters at the end of the written path.
    const std::size_t length = context.size() + 1 + row.path.size();
    if (written_path.size() < length) return false;
    const auto tail = written_path.substr(written_path.size() - length);
    if (!tail.starts_with(context) || tail[context.size()] != '/' || !tail.ends_with(row.path)) return false;
    // The tail must start at a segment boundary: in "Invoice/xcac:Address/cbc:ID" the last 18
    // characters fit, but "x" stands before them, so the row does not match.
    return written_path.size() == length || written_path[written_path.size() - length - 1] == '/';
}

}  // namespace belvarn_formats::xml
