// Reader -> writer round trip: whatever the reader accepts, the writer writes as JSON that
// reads back to the same events, in both layouts, and the value tree agrees.

#include "core/json/json.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace belvarn::json;

constexpr Limits limits{.max_depth = 64};

struct Seen {
    Token token;
    std::string text;
    bool operator==(const Seen&) const = default;
};

void check(bool ok) {
    if (!ok) std::abort();
}

// The events of a document, or nothing when it is refused.
std::optional<std::vector<Seen>> events(std::string_view document) {
    Reader reader(document, limits);
    std::vector<Seen> out;
    for (;;) {
        const auto e = reader.next();
        if (!e) {
            check(e.error().at.offset <= document.size());
            check(!message(e.error()).empty());
            return std::nullopt;
        }
        check(e->offset <= document.size());
        check(reader.depth() <= limits.max_depth);
        if (e->token == Token::end) return out;
        out.push_back({e->token, std::string(e->text)});
    }
}

std::string written(const std::vector<Seen>& seen, Layout layout) {
    std::string out;
    Writer w(out, layout);
    for (const Seen& s : seen) {
        switch (s.token) {
        case Token::begin_object: w.begin_object(); break;
        case Token::end_object: w.end_object(); break;
        case Token::begin_array: w.begin_array(); break;
        case Token::end_array: w.end_array(); break;
        case Token::key: w.key(s.text); break;
        case Token::string: w.string(s.text); break;
        case Token::number: w.number(s.text); break;
        case Token::boolean: w.boolean(s.text == "true"); break;
        case Token::null: w.null(); break;
        case Token::end: break;
        }
    }
    check(w.complete());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const auto seen = events(document);

    // skipping the whole document agrees with reading it
    Reader skipper(document, limits);
    const bool skipped = skipper.skip_value().has_value() && skipper.next().has_value();
    check(skipped || !seen);  // skipping has no depth bound, so it may accept more

    const auto tree = parse(document, limits);
    if (!seen) {
        check(!tree);
        return 0;
    }
    for (const Layout layout : {Layout::pretty, Layout::compact}) {
        const std::string out = written(*seen, layout);
        const auto again = events(out);
        check(again.has_value() && *again == *seen);
        if (tree) {
            std::string from_tree;
            Writer w(from_tree, layout);
            write(w, *tree);
            check(from_tree == out);
        }
    }
    return 0;
}
