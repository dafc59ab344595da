#pragma once
// What every reader over expat shares: a namespace-aware parser that reads UTF-8
// whatever the text declares, and feeding it a text in pieces.

#include <expat.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace belvarn_formats::xml::expat {

// expat reports "namespace-URI SEP local-name"; no XML name or URI can hold U+0001
inline constexpr char ns_separator = '\x01';

struct ParserDeleter {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// Parameter entities are never parsed. Only std::bad_alloc when expat has no memory for it.
Parser namespace_parser();

// The text in pieces of `step` bytes (at most INT_MAX), the last one final, until the
// first failure or stop. expat copies each piece into a buffer of its own.
XML_Status feed(XML_Parser parser, std::string_view text, std::size_t step);

}  // namespace belvarn_formats::xml::expat
