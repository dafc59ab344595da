#include "formats/xml/expat.hpp"

#include <algorithm>
#include <new>

namespace belvarn_formats::xml::expat {

Parser namespace_parser() {
    // the decoded text is UTF-8 whatever its declaration says
    Parser p(XML_ParserCreateNS("UTF-8", ns_separator));
    if (!p) throw std::bad_alloc();
    // no external parameter entities, whatever a reader's DTD handlers do
    XML_SetParamEntityParsing(p.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    return p;
}

XML_Status feed(XML_Parser parser, std::string_view text, std::size_t step) {
    std::size_t pos = 0;
    XML_Status status = XML_STATUS_OK;
    do {
        const std::size_t n = std::min(step, text.size() - pos);
        const bool last = pos + n == text.size();
        status = XML_Parse(parser, text.data() + pos, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        pos += n;
    } while (status == XML_STATUS_OK && pos < text.size());
    return status;
}

}  // namespace belvarn_formats::xml::expat
