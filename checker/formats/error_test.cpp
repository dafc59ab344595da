/*
 * Checks the sentence to_string gives for each kind of Error, using a table of errors and expected
 * texts that one loop compares. The XML and PDF rows run through the messages of those readers, so
 * rewording one there fails here too.
 */
#include "formats/error.hpp"

#include <gtest/gtest.h>

namespace belvarn_formats {
namespace {

TEST(Error, MessageOfEachCase) {
    // The view points at a string literal, so it outlives the table.
    struct Case {
        Error error;
        std::string_view want;
    };
    const Case cases[] = {
        {{Error::Xml{{xml::Error::Encoding{"invalid UTF-8"}}}},
         "the document is encoded as invalid UTF-8; EN 16931 XML must be UTF-8, or UTF-16 with a byte-order mark"},
        {{Error::Xml{{xml::Error::Encoding{""}}}},
         "the document is encoded as ; EN 16931 XML must be UTF-8, or UTF-16 with a byte-order mark"},
        {{Error::Xml{{xml::Error::NotWellFormed{"mismatched tag", 2, 6}}}},
         "not well-formed XML at line 2, column 6: mismatched tag"},
        {{Error::Xml{{xml::Error::TooDeep{70, 64}}}},
         "nested 70 elements deep, and the limit is 64. A document this deep is not an invoice; it is a denial of "
         "service, and the XML parser would abort the process rather than fail."},
        {{Error::NotAnInvoice{"Order"}},
         "expected a UBL <Invoice> or <CreditNote>, a CII <CrossIndustryInvoice>, or a PDF; found <Order>"},
        {{Error::Pdf{{zugferd::Error::Unreadable{"no startxref"}}}}, "not a readable PDF: no startxref"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all rows share one assertion line.
        SCOPED_TRACE(c.want);
        EXPECT_EQ(to_string(c.error), c.want);
    }
}

}  // namespace
}  // namespace belvarn_formats
