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
    return s.size() == head.size() + 1 + tail.size() && s.starts_with(head) && s[head.size()] == '/' &&
           s.ends_with(tail);
}

}  // namespace

ProhibitionIndex ProhibitionIndex::build(std::span<const ProhibitionRow> rows) {
    ProhibitionIndex index;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        index.by_last_segment[last_segment(rows[i].path)].push_back(i);
    }
    return index;
}

std::optional<std::string_view> ProhibitionIndex::find(std::span<const ProhibitionRow> rows,
                                                       std::string_view written_path) const {
    const auto it = by_last_segment.find(last_segment(written_path));
    if (it == by_last_segment.end()) return std::nullopt;
    for (const auto i : it->second) {
        if (i < rows.size() && matches(rows[i], written_path)) return rows[i].rule;
    }
    return std::nullopt;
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
    const std::size_t length = context.size() + 1 + row.path.size();
    if (written_path.size() < length) return false;
    const auto tail = written_path.substr(written_path.size() - length);
    if (!tail.starts_with(context) || tail[context.size()] != '/' || !tail.ends_with(row.path)) return false;
    return written_path.size() == length || written_path[written_path.size() - length - 1] == '/';
}

}  // namespace belvarn_formats::xml
