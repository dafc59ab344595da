#include "formats/xml/xml.hpp"

#include "formats/xml/expat.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace belvarn_formats::xml {

namespace {

// Most indentation is a line feed and spaces: eight spaces are compared at once.
bool all_indentation(std::string_view run) {
    constexpr std::uint64_t spaces = 0x2020202020202020u;
    std::size_t i = 0;
    while (i < run.size()) {
        if (std::uint64_t word = 0; i + 8 <= run.size()) {
            std::memcpy(&word, run.data() + i, 8);
            if (word == spaces) {
                i += 8;
                continue;
            }
        }
        if (!is_indentation(run[i])) return false;
        ++i;
    }
    return true;
}

}  // namespace

Nesting nesting(std::string_view t, Blanks blanks) {
    std::size_t depth = 0;
    Nesting out;
    out.nodes = 1;       // the root
    bool text = false;   // a run of text since the last markup that makes a node
    // as the tree builder decides: a run of indentation alone, before a start tag or
    // before an end tag that follows an element, makes no node
    const bool lean = blanks == Blanks::indentation_dropped;
    bool indentation = true;  // the run so far is indentation alone
    bool after_element = false;  // the last markup closed an element
    const auto markup = [&](bool is_node, bool drops_indentation = false) {
        if (text && !(lean && indentation && drops_indentation)) ++out.nodes;
        text = false;
        indentation = true;
        if (is_node) ++out.nodes;
    };
    // the end of the construct that begins at `from`, or npos when it is not terminated
    const auto after = [&](std::string_view terminator, std::size_t from) {
        const std::size_t at = t.find(terminator, from);
        return at == std::string_view::npos ? at : at + terminator.size();
    };
    std::size_t pos = 0;
    while (pos < t.size()) {
        const std::size_t lt = t.find('<', pos);
        if (lt == std::string_view::npos) break;
        if (lt > pos) {
            text = true;
            if (lean && indentation) indentation = all_indentation(t.substr(pos, lt - pos));
        }
        const std::string_view rest = t.substr(lt + 1);
        std::size_t next = 0;
        if (rest.starts_with("!--")) {
            markup(true);
            after_element = false;
            next = after("-->", lt + 4);
        } else if (rest.starts_with("![CDATA[")) {
            text = true;  // merged with the text around it
            indentation = false;
            next = after("]]>", lt + 9);
        } else if (rest.starts_with("?")) {
            markup(true);
            after_element = false;
            next = after("?>", lt + 2);
        } else if (rest.starts_with("!")) {
            next = after(">", lt + 2);
        } else if (rest.starts_with("/")) {
            markup(false, after_element);
            after_element = true;
            next = after(">", lt + 2);
            if (next != std::string_view::npos && depth > 0) --depth;
        } else {
            markup(true, true);
            // a start tag: a ">" inside a quoted attribute value does not end it; most tags
            // have no quote before their ">", found without looking at every byte
            std::size_t i = lt + 1;
            const std::size_t gt = t.find('>', i);
            const std::string_view tag = t.substr(i, gt == std::string_view::npos ? t.size() - i : gt - i);
            if (gt != std::string_view::npos && tag.find('"') == std::string_view::npos && tag.find('\'') == std::string_view::npos) {
                i = gt;
            } else {
                char quote = 0;
                for (; i < t.size(); ++i) {
                    const char c = t[i];
                    if (quote != 0) {
                        if (c == quote) quote = 0;
                    } else if (c == '"' || c == '\'') {
                        quote = c;
                        ++out.attributes;
                    } else if (c == '>') {
                        break;
                    }
                }
            }
            const bool empty = i < t.size() && t[i - 1] == '/';
            after_element = empty;
            if (!empty) out.deepest = std::max(out.deepest, ++depth);
            ++out.start_tags;
            next = i < t.size() ? i + 1 : std::string_view::npos;
        }
        if (next == std::string_view::npos) break;
        pos = next;
    }
    if (pos < t.size()) text = true;
    markup(false);
    return out;
}

namespace {

using expat::ns_separator;

constexpr std::string_view doctype_message = "a document type declaration is not allowed";

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Open {
    std::uint32_t index;
    std::uint32_t last_child = none;
    std::size_t start_tag_end = 0;
};

struct Builder {
    XML_Parser parser;
    Tree& tree;
    Limits limits;
    Blanks blanks = Blanks::kept;
    std::vector<Open> open;
    std::unordered_map<std::string_view, std::uint32_t> names;  // expat's full name -> Tree::names
    std::vector<std::string_view> full_names;                   // by Tree::names index
    // the last name seen for a few cheap keys: most tags repeat a recent name, found
    // with one comparison instead of hashing a namespace URI every time
    std::array<std::uint32_t, 64> recent = filled_with_none();

    static std::array<std::uint32_t, 64> filled_with_none() {
        std::array<std::uint32_t, 64> a{};
        a.fill(none);
        return a;
    }
    std::vector<Range> attribute_ranges;  // reused for every start tag
    std::size_t undeclared_from = 0;      // declarations whose element has not started yet
    std::string pending;                  // text not yet made a node: expat hands it out in pieces
    Range pending_range;
    // While the pieces are the source bytes from pending_range.begin on, one after the
    // other, they are not copied: pending_source_end is where they end.
    bool pending_in_source = true;
    std::size_t pending_source_end = 0;
    bool has_pending = false;
    std::optional<Error> failure;

    std::string_view keep(std::string_view s) {
        if (s.empty()) return {};
        void* p = tree.arena.allocate(s.size(), 1);
        std::memcpy(p, s.data(), s.size());
        return {static_cast<const char*>(p), s.size()};
    }

    std::uint32_t name_id(std::string_view full) {
        const std::size_t key =
            full.empty() ? 0 : (full.size() * 7 + static_cast<unsigned char>(full.back()) * 3 +
                                static_cast<unsigned char>(full[full.size() / 2])) % recent.size();
        if (recent[key] != none && full_names[recent[key]] == full) return recent[key];
        std::uint32_t id = none;
        if (const auto it = names.find(full); it != names.end()) {
            id = it->second;
        } else {
            const std::string_view kept = keep(full);
            const std::size_t sep = kept.rfind(ns_separator);
            id = static_cast<std::uint32_t>(tree.names.size());
            tree.names.push_back(sep == std::string_view::npos ? QName{{}, kept}
                                                               : QName{kept.substr(0, sep), kept.substr(sep + 1)});
            full_names.push_back(kept);
            names.emplace(kept, id);
        }
        recent[key] = id;
        return id;
    }

    QName qname(const XML_Char* expat_name) { return tree.names[name_id(expat_name)]; }

    // a text that is not source bytes: into the arena, the node keeps its index
    std::uint32_t keep_value(std::string_view s) {
        tree.values.push_back(keep(s));
        return static_cast<std::uint32_t>(tree.values.size() - 1);
    }

    static std::uint32_t offset32(std::size_t at) { return static_cast<std::uint32_t>(at); }  // checked by parse()

    std::size_t offset() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)); }
    std::size_t count() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(parser)); }

    void fail(Error e) {
        if (failure) return;
        failure = std::move(e);
        XML_StopParser(parser, XML_FALSE);
    }

    void fail_here(std::string_view message) {
        fail(Error{Error::NotWellFormed{std::string(message), position(XML_GetCurrentLineNumber(parser)),
                                        position(XML_GetCurrentColumnNumber(parser) + 1)}});
    }

    static std::uint32_t position(XML_Size p) {
        return p == 0 ? 1 : static_cast<std::uint32_t>(std::min<XML_Size>(p, std::numeric_limits<std::uint32_t>::max()));
    }

    // Appends a child of the innermost open node; none when a limit is reached.
    std::uint32_t append(NodeData node) {
        if (tree.nodes.size() >= limits.nodes) {
            fail_here("nodes limit reached");
            return none;
        }
        const auto index = static_cast<std::uint32_t>(tree.nodes.size());
        Open& top = open.back();
        node.parent = top.index;
        if (top.last_child == none) {
            tree.nodes[top.index].first_child = index;
        } else {
            tree.nodes[top.last_child].next_sibling = index;
        }
        top.last_child = index;
        tree.nodes.push_back(node);
        return index;
    }

    // the pieces so far as a string of their own, from here on appended to
    void copy_pending() {
        if (!pending_in_source) return;
        pending.assign(tree.source.substr(pending_range.begin, pending_source_end - pending_range.begin));
        pending_in_source = false;
    }

    // `beside_element`: the run comes right before an element, or after the last child,
    // an element
    void flush_text(bool beside_element) {
        if (!has_pending) return;
        has_pending = false;
        // most text is its own source bytes (no references, no CR, no CDATA markup): the
        // node points into the source
        const bool in_source = pending_in_source && pending_source_end == pending_range.end;
        if (in_source && beside_element && blanks == Blanks::indentation_dropped &&
            all_indentation(tree.source.substr(pending_range.begin, pending_range.end - pending_range.begin)))
            return;
        if (!in_source) copy_pending();
        if (!in_source && pending.empty()) return;  // an empty CDATA section alone
        if (in_source && pending_source_end == pending_range.begin) return;
        append(NodeData{.kind = Kind::text,
                        .value_in_source = in_source,
                        .begin = offset32(pending_range.begin),
                        .end = offset32(pending_range.end),
                        .slot = in_source ? 0 : keep_value(pending)});
    }

    void extend_text() {
        const std::size_t at = offset();
        if (!has_pending) {
            has_pending = true;
            pending.clear();
            pending_range = {at, at};
            pending_in_source = true;
            pending_source_end = at;
        }
        pending_range.end = std::max(pending_range.end, at + count());
    }

    // Where each attribute stands in the start tag `tag`, which begins at `base`;
    // namespace declarations left out, as expat leaves them out.
    void lex_attribute_ranges(std::string_view tag, std::size_t base) {
        attribute_ranges.clear();
        std::size_t i = 1;
        while (i < tag.size() && !is_xml_space(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
        for (;;) {
            while (i < tag.size() && is_xml_space(tag[i])) ++i;
            if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') return;
            const std::size_t name_begin = i;
            while (i < tag.size() && !is_xml_space(tag[i]) && tag[i] != '=') ++i;
            const std::string_view qname = tag.substr(name_begin, i - name_begin);
            while (i < tag.size() && is_xml_space(tag[i])) ++i;
            if (i >= tag.size() || tag[i] != '=') return;
            ++i;
            while (i < tag.size() && is_xml_space(tag[i])) ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return;
            const std::size_t close = tag.find(tag[i], i + 1);
            if (close == std::string_view::npos) return;
            i = close + 1;
            if (qname == "xmlns" || qname.starts_with("xmlns:")) continue;
            attribute_ranges.push_back({base + name_begin, base + i});
        }
    }

    void start_element(const XML_Char* expat_name, const XML_Char** atts) {
        if (failure) return;
        flush_text(true);
        const std::size_t begin = offset();
        const std::size_t end_of_tag = begin + count();
        // counted as the pre-scan counts, which should have caught it: an empty-element
        // tag adds no level
        const bool empty = end_of_tag - begin >= 2 && tree.source[end_of_tag - 2] == '/';
        if (!empty && open.size() > limits.depth) {
            fail(Error{Error::TooDeep{open.size(), limits.depth}});
            return;
        }
        std::size_t n_atts = 0;
        while (atts[2 * n_atts] != nullptr) ++n_atts;
        if (n_atts > std::numeric_limits<std::uint16_t>::max() ||
            tree.attributes.size() + n_atts > std::numeric_limits<std::uint32_t>::max()) {
            fail_here("attributes limit reached");
            return;
        }
        if (n_atts > 0) lex_attribute_ranges(tree.source.substr(begin, end_of_tag - begin), begin);
        const bool ranges_known = attribute_ranges.size() == n_atts;
        const auto first_attribute = static_cast<std::uint32_t>(tree.attributes.size());
        for (std::size_t a = 0; a < n_atts; ++a) {
            const QName q = qname(atts[2 * a]);
            tree.attributes.push_back(Attribute{
                .namespace_uri = q.namespace_uri,
                .name = q.local,
                .value = keep(atts[2 * a + 1]),
                .range = ranges_known ? attribute_ranges[a] : Range{begin, end_of_tag},
            });
        }
        const std::uint32_t index = append(NodeData{
            .kind = Kind::element,
            .attribute_count = static_cast<std::uint16_t>(n_atts),
            .name = name_id(expat_name),
            .begin = offset32(begin),
            .end = offset32(end_of_tag),
            .slot = first_attribute,
        });
        if (index == none) return;
        open.push_back({index, none, end_of_tag});
        for (std::size_t k = undeclared_from; k < tree.declarations.size(); ++k) tree.declarations[k].element = index;
        undeclared_from = tree.declarations.size();
    }

    // expat announces an element's declarations before the element itself
    void declaration(const XML_Char* prefix, const XML_Char* uri) {
        if (failure) return;
        tree.declarations.push_back(Declaration{.prefix = prefix != nullptr ? keep(prefix) : std::string_view{},
                                                .uri = uri != nullptr ? keep(uri) : std::string_view{}});
    }

    void end_element() {
        if (failure) return;
        flush_text(open.back().last_child != none && tree.nodes[open.back().last_child].kind == Kind::element);
        const Open top = open.back();
        open.pop_back();
        // the end event of an empty-element tag has no bytes of its own
        const std::size_t n = count();
        tree.nodes[top.index].end = offset32(n == 0 ? top.start_tag_end : offset() + n);
    }

    void character_data(std::string_view s) {
        if (failure) return;
        extend_text();
        const std::size_t at = offset();
        if (pending_in_source && at == pending_source_end && count() == s.size() &&
            tree.source.substr(at, s.size()) == s) {
            pending_source_end += s.size();
            return;
        }
        copy_pending();
        pending.append(s);
    }

    void cdata_boundary() {
        if (failure) return;
        extend_text();
    }

    void comment(const XML_Char* data) {
        if (failure) return;
        flush_text(false);
        const std::size_t begin = offset();
        append(NodeData{.kind = Kind::comment,
                        .begin = offset32(begin),
                        .end = offset32(begin + count()),
                        .slot = keep_value(data)});
    }

    void processing_instruction(const XML_Char* target, const XML_Char* data) {
        if (failure) return;
        flush_text(false);
        const std::size_t begin = offset();
        append(NodeData{.kind = Kind::processing_instruction,
                        .name = name_id(target),
                        .begin = offset32(begin),
                        .end = offset32(begin + count()),
                        .slot = keep_value(data)});
    }
};

Builder& builder(void* user) { return *static_cast<Builder*>(user); }

void on_start(void* user, const XML_Char* name, const XML_Char** atts) { builder(user).start_element(name, atts); }
void on_end(void* user, const XML_Char*) { builder(user).end_element(); }
void on_characters(void* user, const XML_Char* s, int len) {
    builder(user).character_data({s, static_cast<std::size_t>(len)});
}
void on_cdata(void* user) { builder(user).cdata_boundary(); }
void on_comment(void* user, const XML_Char* data) { builder(user).comment(data); }
void on_declaration(void* user, const XML_Char* prefix, const XML_Char* uri) {
    builder(user).declaration(prefix, uri);
}
void on_pi(void* user, const XML_Char* target, const XML_Char* data) {
    builder(user).processing_instruction(target, data);
}
// Refused on sight: no internal subset, so no entity expansion, is ever read.
void on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    builder(user).fail_here(doctype_message);
}
void on_entity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
               const XML_Char*, const XML_Char*) {
    builder(user).fail_here(doctype_message);
}

// The reader's own message without a trailing " at {line}:{column}": the error prints
// the position itself.
std::string without_position(std::string message, std::uint32_t line, std::uint32_t column) {
    const std::string suffix = " at " + std::to_string(line) + ":" + std::to_string(column);
    if (message.ends_with(suffix)) message.resize(message.size() - suffix.size());
    return message;
}

}  // namespace

std::expected<Document, Error> parse(std::string_view text, const Limits& limits, Blanks blanks) {
    const Nesting scanned = text.empty() ? Nesting{} : nesting(text, blanks);
    if (scanned.deepest > limits.depth) return std::unexpected(Error{Error::TooDeep{scanned.deepest, limits.depth}});

    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(Error{Error::NotWellFormed{"documents larger than 4 GiB are not read", 1, 1}});
    }
    auto tree = std::make_unique<Tree>();
    tree->source = text;
    // sized once: growing a vector of millions of nodes would copy it, and the old and the
    // new copy would both be memory at the moment of the copy
    tree->nodes.reserve(std::min<std::size_t>(scanned.nodes, limits.nodes));
    tree->nodes.push_back(NodeData{.kind = Kind::root, .end = Builder::offset32(text.size())});
    tree->attributes.reserve(scanned.attributes);

    const expat::Parser parser = expat::namespace_parser();
    Builder b{.parser = parser.get(), .tree = *tree, .limits = limits, .blanks = blanks, .open = {{0, none, 0}}};
    XML_SetUserData(parser.get(), &b);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_characters);
    XML_SetCdataSectionHandler(parser.get(), on_cdata, on_cdata);
    XML_SetCommentHandler(parser.get(), on_comment);
    XML_SetProcessingInstructionHandler(parser.get(), on_pi);
    XML_SetStartNamespaceDeclHandler(parser.get(), on_declaration);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
    XML_SetEntityDeclHandler(parser.get(), on_entity);

    // In pieces: expat copies what it is given into a buffer of its own, and a small
    // piece keeps that buffer small (and within expat's int lengths). A text of at most
    // one MiB goes whole: after every piece but the last, expat scans the piece again
    // for line numbers, which costs more than copying a small text.
    constexpr std::size_t piece = std::size_t{64} << 10;
    constexpr std::size_t whole_up_to = std::size_t{1} << 20;
    static_assert(piece <= INT_MAX && whole_up_to <= INT_MAX);
    const std::size_t step = text.size() <= whole_up_to ? whole_up_to : piece;
    const XML_Status status = expat::feed(parser.get(), text, step);

    if (b.failure) return std::unexpected(std::move(*b.failure));
    if (status != XML_STATUS_OK) {
        const XML_Error code = XML_GetErrorCode(parser.get());
        const XML_LChar* message = XML_ErrorString(code);
        const std::uint32_t line = Builder::position(XML_GetCurrentLineNumber(parser.get()));
        const std::uint32_t column = Builder::position(XML_GetCurrentColumnNumber(parser.get()) + 1);
        return std::unexpected(Error{Error::NotWellFormed{
            without_position(message != nullptr ? message : "unknown error", line, column), line, column}});
    }
    b.flush_text(false);
    return Document{std::move(tree)};
}

}  // namespace belvarn_formats::xml
