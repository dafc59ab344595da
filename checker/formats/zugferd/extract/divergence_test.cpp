/*
 * Checks the judging steps of the extraction one by one: the scan for the payload's BT-24, the
 * verdict on where a file specification stands, the list of mismatches drawn from both, and the
 * wording of two of them. The steps are called directly on hand-made values, so the placement test
 * alone loads a PDF. Lists are compared through their debug text, which makes the order of the
 * divergences as much a part of the expectation as their fields.
 */
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

namespace belvarn_formats::zugferd::extract {
namespace {

TEST(SpecificationId, FindsBt24ByAPlainScan) {
    struct Case {
        std::string_view text;
        std::optional<std::string> want;
    };
    // The rows fix what the scan accepts: the namespace prefix may be anything or missing, and
    // white space around the value is trimmed. An identifier in another element, a blank ID, an ID
    // that is never closed and an empty parameter element all give no value rather than an empty
    // string.
    const Case cases[] = {
        {"<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID> urn:factur-x.eu:1p0:basic </ram:ID>",
         "urn:factur-x.eu:1p0:basic"},
        {"<GuidelineSpecifiedDocumentContextParameter><x:ID>a</x:ID>", "a"},
        {"<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>", std::nullopt},
        {"<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>  </ram:ID>", std::nullopt},
        {"<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>open", std::nullopt},
        {"<ram:GuidelineSpecifiedDocumentContextParameter/>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(specification_id(c.text), c.want);
    }
}

TEST(Diverge, ListsEachMismatchInItsOrder) {
    // Filled by position in the field order of Xmp: type, file name, version, level, part,
    // conformance. The fields share one type, so reordering them there would still compile and
    // change what these rows test.
    const Xmp correct{"INVOICE", "factur-x.xml", "1.0", "EN 16931", "3", "B"};
    // By position: relationship, associated, in_embedded_files. The two flags could be swapped
    // unnoticed here, as both are true.
    const Placement placed{"Alternative", true, true};
    const std::optional<std::string> en16931 = "urn:cen.eu:en16931:2017";
    const Profile en{Profile::En16931};
    // Takes the Xmp by value, so each row changes its own copy and the correct one stays as it is
    // for the rows after it.
    auto with = [](Xmp x, auto change) {
        change(x);
        return x;
    };
    struct Case {
        std::string_view why;
        Xmp xmp;
        Placement where;
        Profile payload;
        std::optional<std::string> specification;
        std::string want;
    };
    // Facts missing from the XMP are not compared: with part 3 alone, neither level nor file name
    // is reported. A wholly empty Xmp gives NoXmp and nothing after it, while one with some facts
    // but no part gives NotPdfA3 with None, as the last row shows. Placement mismatches come
    // first, then the part, the profile and the file name.
    const Case cases[] = {
        {"correct", correct, placed, en, en16931, "[]"},
        {"/Data for EN 16931", correct, {"Data", true, true}, en, en16931,
         "[Relationship { found: \"Data\", profile: En16931 }]"},
        {"/data for MINIMUM",
         with(correct, [](Xmp& x) { x.conformance_level = "MINIMUM"; }), {"data", true, true},
         Profile{Profile::Minimum}, "urn:factur-x.eu:1p0:minimum", "[]"},
        {"no relationship", correct, {std::nullopt, true, true}, en, en16931, "[NoRelationship]"},
        {"only pdfaid part 3", Xmp{.pdfa_part = "3"}, placed, en, en16931, "[]"},
        {"no XMP ends the list", Xmp{}, {std::nullopt, false, false}, en, en16931,
         "[NotAssociated, NotInEmbeddedFiles, NoRelationship, NoXmp]"},
        {"BASIC against EN 16931", with(correct, [](Xmp& x) { x.conformance_level = "BASIC"; }), placed, en, en16931,
         "[Profile { xmp: \"BASIC\", payload: \"urn:cen.eu:en16931:2017\" }]"},
        {"CUSTOM is no profile", with(correct, [](Xmp& x) { x.conformance_level = "CUSTOM"; }), placed, en, en16931,
         "[]"},
        {"no BT-24", correct, placed, Profile{}, std::nullopt,
         "[Profile { xmp: \"EN 16931\", payload: \"<absent>\" }]"},
        {"file name in capitals", with(correct, [](Xmp& x) { x.document_file_name = "FACTUR-X.XML"; }), placed, en,
         en16931, "[]"},
        {"another file name", with(correct, [](Xmp& x) { x.document_file_name = "invoice.xml"; }), placed, en, en16931,
         "[Filename { xmp: \"invoice.xml\", actual: \"factur-x.xml\" }]"},
        {"PDF/A-2", with(correct, [](Xmp& x) { x.pdfa_part = "2"; }), placed, en, en16931,
         "[NotPdfA3 { part: Some(\"2\") }]"},
        {"03 is not 3", with(correct, [](Xmp& x) { x.pdfa_part = "03"; }), placed, en, en16931,
         "[NotPdfA3 { part: Some(\"03\") }]"},
        {"the worst case",
         Xmp{.document_file_name = "invoice.xml", .conformance_level = "BASIC"}, {std::nullopt, false, false}, en,
         en16931,
         "[NotAssociated, NotInEmbeddedFiles, NoRelationship, NotPdfA3 { part: None }, Profile { xmp: \"BASIC\", "
         "payload: \"urn:cen.eu:en16931:2017\" }, Filename { xmp: \"invoice.xml\", actual: \"factur-x.xml\" }]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The actual file name is the same in every row, so the file name rows vary only what the
        // XMP says. It is compared ignoring letter case.
        EXPECT_EQ(debug(diverge(c.xmp, "factur-x.xml", c.payload, c.specification, c.where)), c.want);
    }
}

TEST(Divergence, SaysWhatFollowsForAReceiver) {
    EXPECT_EQ(to_string(Divergence{Divergence::NotPdfA3{"2"}}),
              "the PDF claims PDF/A-2; ZUGFeRD and Factur-X require PDF/A-3, and parts 1 and 2 forbid embedding a "
              "file of arbitrary type at all");
    // The relationship is stored without its slash; the sentence puts the slash back.
    EXPECT_EQ(to_string(Divergence{Divergence::Relationship{"Data", Profile{Profile::En16931}}}),
              "the invoice is attached as /AFRelationship /Data, but En16931 carries the invoice itself rather than "
              "accompanying one — /Data says the pages are the invoice");
}

TEST(Placement, JudgesTheFileSpecificationByItsOwnIdentifier) {
    pdf::testing::Builder b;
    // The 99 in /AF is a plain number and no reference. It has to be passed over without spoiling
    // the match of 4 0 R beside it.
    b.object(1, "<< /Type /Catalog /AF [2 1 R 4 0 R 99] /Names << /EmbeddedFiles << /Names [(factur-x.xml) 2 0 R] >> >> >>");
    b.object(2, "<< /Type /Filespec /F (factur-x.xml) /AFRelationship (Data) /EF << /F 3 0 R >> >>");
    b.stream(3, "<<", "<a/>");
    b.object(4, "<< /Type /Filespec /F (FACTUR-X.xml) /AFRelationship /Source /EF << /F 3 0 R >> >>");
    b.finish(b.table("/Root 1 0 R"));
    const auto doc = pdf::load(b.out);
    // Stops the test here if the load failed, since the document is dereferenced below.
    ASSERT_TRUE(doc);
    const std::vector<std::string> names{"factur-x.xml"};
    // referenced from /AF through another generation: not associated; a string relationship: none
    const Placement two = placement(*doc, names, "factur-x.xml", {2, 0});
    EXPECT_FALSE(two.associated);
    EXPECT_TRUE(two.in_embedded_files);
    EXPECT_FALSE(two.relationship);
    // Object 4 is not in the tree written above. It counts as embedded because its name equals a
    // key in names once letter case is ignored, while its association is found by object number
    // and generation.
    const Placement four = placement(*doc, names, "FACTUR-X.xml", {4, 0});
    EXPECT_TRUE(four.associated);
    EXPECT_TRUE(four.in_embedded_files);
    EXPECT_EQ(four.relationship, "Source");
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
