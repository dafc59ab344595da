#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace belvarn_formats::zugferd::extract {
namespace {

// A document of the given objects (numbered from 1, object 1 the catalogue), with the
// bytes it views.
struct Loaded {
    std::unique_ptr<const std::string> bytes;
    pdf::Document doc;
};
Loaded document(const std::vector<std::string>& objects) {
    pdf::testing::Builder b;
    for (std::size_t k = 0; k < objects.size(); ++k) b.object(static_cast<std::uint32_t>(k + 1), objects[k]);
    b.finish(b.table("/Root 1 0 R"));
    Loaded out{std::make_unique<const std::string>(std::move(b.out)), {}};
    auto doc = pdf::load(*out.bytes);
    EXPECT_TRUE(doc) << to_string(doc.error());
    if (doc) out.doc = std::move(*doc);
    return out;
}

std::string walked(const Loaded& loaded, std::uint64_t max_objects = 10000) {
    const auto entries = embedded_file_entries(loaded.doc, {1, 1, max_objects});
    if (!entries) return "the /Names/EmbeddedFiles name tree " + to_string(entries.error());
    std::string out;
    for (const std::string& n : embedded_file_names(*entries)) out += n + ";";
    return out;
}

TEST(EmbeddedFileEntries, WalksTheTreeUnderItsBounds) {
    const std::string cat = "<< /Type /Catalog /Names << /EmbeddedFiles 2 0 R >> >>";
    struct Case {
        std::string_view why;
        std::vector<std::string> objects;
        std::string want;
    };
    const Case cases[] = {
        {"a leaf", {cat, "<< /Names [(a.xml) 9 0 R (b.xml) 9 0 R] >>"}, "a.xml;b.xml;"},
        {"names before kids", {cat, "<< /Names [(root) 1 0 R] /Kids [3 0 R] >>", "<< /Names [(kid) 1 0 R] >>"},
         "root;kid;"},
        {"a cycle", {cat, "<< /Kids [3 0 R] >>", "<< /Kids [2 0 R] >>"},
         "the /Names/EmbeddedFiles name tree refers back to itself through /Kids"},
        {"a shared leaf once", {cat, "<< /Kids [3 0 R 3 0 R] >>", "<< /Names [(leaf) 1 0 R] >>"}, "leaf;"},
        {"a missing root", {cat}, "the /Names/EmbeddedFiles name tree has a node that is missing or not a dictionary"},
        {"a root that is no dictionary", {cat, "[1 2]"},
         "the /Names/EmbeddedFiles name tree has a node that is missing or not a dictionary"},
        {"no /Names", {"<< /Type /Catalog >>"}, ""},
        {"/Names no dictionary", {"<< /Type /Catalog /Names 7 >>"}, ""},
        {"no /EmbeddedFiles", {"<< /Type /Catalog /Names << >> >>"}, ""},
        {"an odd last key", {cat, "<< /Names [(a) 1 0 R (odd)] >>"}, "a;"},
        {"a key by reference", {cat, "<< /Names [3 0 R 1 0 R] >>", "(by-ref.xml)"}, "by-ref.xml;"},
        {"a key to a missing object skipped", {cat, "<< /Names [9 0 R 1 0 R (b) 1 0 R] >>"}, "b;"},
        {"an undecodable key left out", {cat, "<< /Names [(a\tb) 1 0 R () 1 0 R] >>"}, ";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(walked(document(c.objects)), c.want);
    }
}

std::vector<std::string> kid_chain(std::size_t below_root) {
    std::vector<std::string> objects{"<< /Type /Catalog /Names << /EmbeddedFiles 2 0 R >> >>"};
    for (std::size_t k = 0; k < below_root; ++k) objects.push_back("<< /Kids [" + std::to_string(k + 3) + " 0 R] >>");
    objects.push_back("<< /Names [(deep.xml) 1 0 R] >>");
    return objects;
}

TEST(EmbeddedFileEntries, VisitsThirtyTwoLevelsBelowTheRootAndNoMore) {
    EXPECT_EQ(walked(document(kid_chain(32))), "deep.xml;");
    EXPECT_EQ(walked(document(kid_chain(33))),
              "the /Names/EmbeddedFiles name tree exceeds the depth limit of 32 levels");
}

TEST(EmbeddedFileEntries, CountsNodesAndPairsAgainstTheObjectLimit) {
    std::string names;
    for (int k = 0; k < 10000; ++k) names += "(f" + std::to_string(k) + ") 1 0 R ";
    const auto doc = document({"<< /Type /Catalog /Names << /EmbeddedFiles 2 0 R >> >>", "<< /Names [" + names + "] >>"});
    EXPECT_EQ(walked(doc, 10000), "the /Names/EmbeddedFiles name tree exceeds the limit of 10000 objects per walk");
    EXPECT_NE(walked(doc, 10001).find("f9999;"), std::string::npos);
}

TEST(TextString, DecodesMarkedUnicodeOrPdfDocEncoding) {
    struct Case {
        std::string_view text;  // a PDF string object
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"<FEFF0066006100630074007500720020>", "factur "},
        {"<FEFF00>", std::nullopt},        // odd
        {"<FEFFDC00>", std::nullopt},      // unpaired surrogate
        {"<EFBBBF6162>", "ab"},
        {"<EFBBBFFF>", std::nullopt},      // no fallback to PDFDocEncoding
        {"(a\\tb)", std::nullopt},         // TAB is undefined there
        {"<80>", "\u2022"},                // PDFDocEncoding's bullet
        {"<AD>", std::nullopt},
        {"()", ""},
        {"/Name", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_string(*pdf::parse_object(c.text)), c.want);
    }
}

TEST(Filespecs, NamesEachByUfThenFAndTakesTheFStream) {
    pdf::testing::Builder b;
    b.object(1, "<< /Type /Catalog /AF [<< /Type /Filespec /F (inline.xml) /EF << /F 3 0 R >> >>] >>");
    b.object(2, "<< /Type /Filespec /UF <FEFF0066002D0078002E0078006D006C> /F (other.xml) /EF << /F 3 0 R /UF 4 0 R >> >>");
    b.stream(3, "<<", "F");
    b.stream(4, "<<", "UF");
    b.object(5, "<< /Type /Filespec /UF () /F (from-f.xml) /EF << /UF 4 0 R >> >>");
    b.object(6, "<< /Type /Filespec /UF (a\\tb) /F (c\\td) /EF << /F 3 0 R >> >>");
    b.object(7, "<< /Type /Filespec /F (no-stream.xml) /EF << /F 1 0 R >> >>");
    b.object(8, "<< /Type /FileSpec /F (wrong-type.xml) /EF << /F 3 0 R >> >>");
    b.object(9, "<< /Type /Filespec /F (f-x.xml) /EF << /F 4 0 R >> >>");  // same name: the higher number wins
    b.finish(b.table("/Root 1 0 R"));
    const auto loaded = pdf::load(b.out);
    ASSERT_TRUE(loaded);
    std::string got;
    for (const auto& [name, spec] : filespecs(*loaded))
        got += name + "=" + std::to_string(spec.id.number) + ":" + std::string(spec.stream->data) + ";";
    EXPECT_EQ(got, "f-x.xml=9:UF;from-f.xml=5:UF;");
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
