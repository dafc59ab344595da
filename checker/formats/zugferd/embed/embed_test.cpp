/*
 * Tests embed from the outside: build makes a small PDF with chosen traits, embed adds the sample
 * invoice, and the result is checked in one of three ways. Either extract reads the invoice back,
 * or the result is loaded again and single objects are printed and compared as text, or the
 * appended bytes are compared whole. Refusals are compared by their full message. Most expected
 * object numbers follow from the input: the new objects start after its highest number, in the
 * order file, file specification, name tree and, where the input has no /Info, information
 * dictionary.
 */
#include "formats/zugferd/embed/embed.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/write.hpp"
#include "formats/zugferd/embed/testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace belvarn_formats::zugferd::embed {
namespace {

using namespace std::chrono;
using testing::build;
using testing::Input;
using Validated = belvarn::validation::profile::Validated<belvarn::profiles::En16931>;
using ValidatedXr = belvarn::validation::profile::Validated<belvarn::profiles::XRechnung>;

// Built on first use and shared by the tests. The result of make is dereferenced without a check,
// so the sample invoice has to satisfy the EN 16931 profile.
const Validated& sample() {
    static const Validated v = *Validated::make(belvarn::validation::rules::testing::sample_invoice());
    return v;
}
// The same invoice with a specification identifier, a business process and a delivery date set
// before it is validated against the other profile. Here too the result is dereferenced unchecked,
// so a change to the sample has to satisfy both profiles.
const ValidatedXr& sample_xrechnung() {
    static const ValidatedXr v = [] {
        auto inv = belvarn::validation::rules::testing::sample_invoice();
        inv.specification_id = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
        inv.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
        inv.delivery = belvarn::invoice::Delivery{.date = belvarn::validation::rules::testing::day("2024-01-10")};
        return *ValidatedXr::make(inv);
    }();
    return v;
}

// A fixed time in UTC, so that /ModDate and with it the whole output can be predicted. It appears
// in the file as D:20261218120000+00'00'.
const EmbedOptions at_noon{.time = sys_days{2026y / 12 / 18} + hours{12}};

// Gives the written form of a text string by sending it through the same text and write_object
// that embed uses: "T" becomes <54>. Expected values built with it do not test that form itself;
// the golden update does, with literals.
std::string hex(std::string_view s) {
    Update u;
    write_object(u, text(s));
    return u.buffer;
}

// Folds success and failure into one string, so a table can list accepted and refused inputs side
// by side.
std::string outcome(const std::expected<std::string, EmbedError>& e) {
    return e ? std::string("embedded") : to_string(e.error());
}

// The objects of the update: a loaded document of the result.
struct Reloaded {
    std::string bytes;
    pdf::Document doc;
};
Reloaded reload(std::string bytes) {
    // The bytes move into the struct first and are loaded from there, because the parameter is
    // empty after the move and whatever the document refers to in the bytes has to live as long as
    // it does.
    Reloaded r{std::move(bytes), {}};
    auto doc = pdf::load(r.bytes);
    // A failed load marks the test as failed but does not stop it; doc then stays empty, and
    // object_text reports its objects as "<missing>".
    EXPECT_TRUE(doc) << to_string(doc.error());
    if (doc) r.doc = std::move(*doc);
    return r;
}
std::string object_text(const pdf::Document& doc, std::uint32_t number) {
    // Looks up generation 0 only, which is the generation the new objects are written with.
    const pdf::Object* o = pdf::find(doc, {number, 0});
    if (o == nullptr) return "<missing>";
    Update u;
    // For a stream the dictionary alone is printed; its data is compressed or long and is checked
    // by other means.
    if (const auto* s = std::get_if<pdf::Stream>(&o->value)) {
        write_object(u, {s->dict});
    } else {
        write_object(u, *o);
    }
    return u.buffer;
}

// The round trip, for an input that ends in a cross-reference table and for one that ends in a
// cross-reference stream.
TEST(Embed, ReadsBackAsTheInvoiceItWrote) {
    for (const bool xref_stream : {false, true}) {
        SCOPED_TRACE(xref_stream);
        const std::string input = build({.xref_stream = xref_stream});
        const auto out = embed(input, sample(), at_noon);
        ASSERT_TRUE(out) << outcome(out);
        // An incremental update must leave the input's bytes as they are, at the front of the
        // result.
        EXPECT_EQ(out->substr(0, input.size()), input);
        const auto back = extract::extract(*out, {});
        ASSERT_TRUE(back);
        const std::string cii = write(sample(), Syntax::cii).text;
        // The payload comes back as raw bytes and is viewed as text here, to be compared with a
        // fresh writing of the same invoice.
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(back->payload.data()), back->payload.size()), cii);
        EXPECT_EQ(back->filename, "factur-x.xml");
        EXPECT_EQ(back->relationship, "Alternative");
        EXPECT_EQ(back->xmp.conformance_level, "EN 16931");
        EXPECT_EQ(back->xmp.pdfa_part, "3");
        const std::size_t section = out->rfind(xref_stream ? "/Type /XRef" : "\nxref\n");
        EXPECT_GT(section, input.size());
    }
}

// The profile type alone selects the file name and the conformance level. The name has to agree in
// four places: the attachment, the XMP packet, /F with /UF, and the key in the name tree.
TEST(Embed, TheXRechnungInstanceNamesItsOwnFile) {
    const auto out = embed(build({}), sample_xrechnung(), at_noon);
    ASSERT_TRUE(out) << outcome(out);
    const auto back = extract::extract(*out, {});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->filename, "xrechnung.xml");
    EXPECT_EQ(back->xmp.conformance_level, "XRECHNUNG");
    EXPECT_EQ(back->xmp.document_file_name, "xrechnung.xml");
    const Reloaded r = reload(*out);
    // The input's highest number is 5, so 6 is the embedded file, 7 this file specification and 8
    // the name tree.
    EXPECT_EQ(object_text(r.doc, 7), "<</Type /Filespec /F " + hex("xrechnung.xml") + " /UF " + hex("xrechnung.xml") +
                                         " /Desc " + hex("ZUGFeRD / Factur-X invoice, profile XRECHNUNG") +
                                         " /AFRelationship /Alternative /EF <</F 6 0 R /UF 6 0 R >> >>");
    EXPECT_EQ(object_text(r.doc, 8), "<</Names [" + hex("xrechnung.xml") + " 7 0 R] >>");
}

// Inputs with more than one fault pin down the order of the checks: the message must be that of
// the earlier step. An encrypted file without metadata is called encrypted, and a PDF/A-2 file
// with an invoice attached is refused for its part.
TEST(Embed, RefusesInTheOrderOfItsSteps) {
    // Replaces the first occurrence in a built file. The cross-reference offsets are not
    // recomputed, so a replacement of the same length, padded with blanks where needed, keeps them
    // right.
    const auto patched = [](Input in, std::string_view from, std::string_view to) {
        std::string bytes = build(in);
        const std::size_t at = bytes.find(from);
        // Without this a changed builder would leave the input unpatched, and the case would fail
        // with a misleading message.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    const std::string a2 = testing::packet("2");
    // The part that follows the declared or missing PDF/A part in the message for inputs that are
    // not PDF/A-3.
    const std::string not_a3 = " \u2014 a hybrid invoice must be PDF/A-3, and embed does not convert to PDF/A";
    struct Case {
        std::string why;
        std::string bytes;
        std::string want;
    };
    // The cases on object numbers sit at the limit of 8388607. With /Info, a /Size of 8388604
    // makes the last number 8388604 + 3 = 8388607, which is accepted, and 8388605 goes one past
    // it. Without /Info one more object is needed, so 8388604 + 4 = 8388608 is refused. "hello
    // /Encrypt" does not start with %PDF, so the early encryption test passes it by and loading
    // fails instead. Of two invoice names the message takes order-x.xml, which sorts before
    // zugferd-invoice.xml although its object number is higher.
    const Case cases[] = {
        {"no PDF, though /Encrypt ends it", "hello /Encrypt",
         "not a readable PDF: at offset 0: no trailer and no catalogue found"},
        {"/Encrypt near the end", build({.tail = "%%EOF\n% /Encrypt\n"}), "the PDF is encrypted, which PDF/A forbids"},
        {"an encrypted file before its metadata", build({.packet = std::nullopt, .tail = "%%EOF\n/Encrypt"}),
         "the PDF is encrypted, which PDF/A forbids"},
        {"no /Root", patched({}, "/Root 1 0 R", "/Rooz 1 0 R"),
         "not a readable PDF: the trailer has no /Root reference"},
        {"a direct /Root", patched({}, "/Root 1 0 R", "/Root 1    "),
         "not a readable PDF: the trailer has no /Root reference"},
        {"/Root to nothing", patched({}, "/Root 1 0 R", "/Root 9 0 R"), "not a readable PDF: /Root is not a dictionary"},
        {"/Root to an array", patched({}, "/Root 1 0 R", "/Root 6 0 R"), "not a readable PDF: /Root is not a dictionary"},
        {"no /Metadata", build({.packet = std::nullopt}),
         "the PDF has no /Metadata stream, so it declares no PDF/A conformance"},
        {"a direct /Metadata dictionary", patched({}, "/Metadata 4 0 R", "/Metadata <<>>  "),
         "the PDF has no /Metadata stream, so it declares no PDF/A conformance"},
        {"/Metadata to a dictionary", patched({}, "/Metadata 4 0 R", "/Metadata 5 0 R"),
         "the PDF has no /Metadata stream, so it declares no PDF/A conformance"},
        {"a filtered packet", build({.metadata_dict = "<< /Type /Metadata /Filter []"}),
         "the /Metadata stream is filtered; PDF/A requires the XMP packet unfiltered"},
        {"an invalid byte", build({.packet = "<a>\xFF</a>"}),
         "the XMP packet cannot be edited: not UTF-8: invalid utf-8 sequence of 1 bytes from index 3"},
        {"a broken sequence", build({.packet = "<a>\xE2\x82x</a>"}),
         "the XMP packet cannot be edited: not UTF-8: invalid utf-8 sequence of 2 bytes from index 3"},
        {"a surrogate", build({.packet = "<a>\xED\xA0\x80</a>"}),
         "the XMP packet cannot be edited: not UTF-8: invalid utf-8 sequence of 1 bytes from index 3"},
        {"a sequence cut short", build({.packet = "<a/>\xF0\x9F\x98"}),
         "the XMP packet cannot be edited: not UTF-8: incomplete utf-8 byte sequence from index 4"},
        {"no XML", build({.packet = "<a>"}),
         "the XMP packet cannot be edited: not well-formed XML at line 1, column 4: no element found"},
        {"PDF/A-2", build({.packet = a2}), "the PDF declares PDF/A-2" + not_a3},
        {"an empty part", build({.packet = testing::packet("")}), "the PDF declares no PDF/A conformance" + not_a3},
        {"a blank part", build({.packet = testing::packet(" ")}), "the PDF declares PDF/A-" + not_a3},
        {"no pdfaid", build({.packet = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"> </rdf:RDF>"}),
         "the PDF declares no PDF/A conformance" + not_a3},
        {"03", build({.packet = testing::packet("03")}), "the PDF declares PDF/A-03" + not_a3},
        {"an attribute with a blank",
         build({.packet = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                          "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\" 3\"/></rdf:RDF>"}),
         "the PDF declares PDF/A- 3" + not_a3},
        {"PDF/A-2 before an attachment", build({.af = Input::Af::direct, .packet = a2,
                                                .attachment = "<< /Type /Filespec /F (factur-x.xml) /EF << /F 12 0 R >> >>"}),
         "the PDF declares PDF/A-2" + not_a3},
        {"invoice metadata", build({.packet = testing::packet("3", "<x xmlns:z=\"urn:ZUGFeRD:pdfa:1p0#\"/>")}),
         "the PDF already carries invoice metadata in the namespace \"urn:ZUGFeRD:pdfa:1p0#\"; embedding a second "
         "invoice is refused"},
        {"an attachment", build({.af = Input::Af::direct,
                                 .attachment = "<< /Type /Filespec /F (Factur-X.XML) /EF << /F 12 0 R >> >>"}),
         "the PDF already carries an attachment named \"Factur-X.XML\"; embedding a second invoice is refused"},
        {"the first invoice name in byte order",
         build({.af = Input::Af::direct,
                .attachment = "<< /Type /Filespec /F (zugferd-invoice.xml) /EF << /F 12 0 R >> >>",
                .extra = {{13, "<< /Type /Filespec /F (order-x.xml) /EF << /F 12 0 R >> >>"}}}),
         "the PDF already carries an attachment named \"order-x.xml\"; embedding a second invoice is refused"},
        {"a name tree that cycles", patched({.kids = true}, "<< /Kids [10 0 R] >>", "<< /Kids [7 0 R]  >>"),
         "the /Names/EmbeddedFiles name tree refers back to itself through /Kids"},
        {"no startxref", patched({}, "startxref", "startxreX"), "not a readable PDF: no startxref"},
        {"numbers past the most a PDF holds", build({.size = 8388605}),
         "not a readable PDF: the update would number objects past 8388607, the most a PDF holds"},
        {"without /Info one number more", build({.info = false, .size = 8388604}),
         "not a readable PDF: the update would number objects past 8388607, the most a PDF holds"},
        {"the last number a PDF holds", build({.size = 8388604}), "embedded"},
        {"a stream-less invoice name is no attachment",
         build({.af = Input::Af::direct, .attachment = "<< /Type /Filespec /F (FACTUR-X.XML) >>"}), "embedded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The whole message is compared, so changing the wording of a refusal means changing this
        // table.
        EXPECT_EQ(outcome(embed(c.bytes, sample(), at_noon)), c.want);
    }
}

// Object 25 is added to every input, so numbering must start at 26 at the least, whatever /Size
// claims.
TEST(Embed, NumbersNewObjectsPastTheHighestAndTheSize) {
    struct Case {
        std::optional<std::int64_t> size;
        bool info;
        std::uint32_t first;
    };
    // A /Size of 20 is below the highest number and loses to 26; 40 is above it and wins. -1 and
    // 4294967296, which is 2^32, lie outside the accepted range and count as 0, so 26 holds again.
    const Case cases[] = {{20, false, 26}, {40, false, 40}, {40, true, 40}, {-1, true, 26}, {4294967296, true, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const auto out = embed(build({.info = c.info, .size = c.size, .extra = {{25, "(spare)"}}}), sample(), at_noon);
        ASSERT_TRUE(out) << outcome(out);
        const Reloaded r = reload(*out);
        // The slash of text/xml is written as #2F, because a bare slash would start a new name.
        EXPECT_TRUE(object_text(r.doc, c.first).starts_with("<</Type /EmbeddedFile /Subtype /text#2Fxml /Params"));
        EXPECT_TRUE(object_text(r.doc, c.first + 1).starts_with("<</Type /Filespec"));
        EXPECT_TRUE(object_text(r.doc, c.first + 2).starts_with("<</Names ["));
        // An existing /Info keeps its number 5; otherwise the dictionary follows the file, the
        // specification and the name tree.
        const std::uint32_t info = c.info ? 5 : c.first + 3;
        // The offset tells whether old entries were kept. In a new dictionary /Title follows the
        // two characters of <<; in the input's own, /Producer and its value come first and move it
        // to 23.
        EXPECT_EQ(object_text(r.doc, info).find("/Title"), c.info ? 23u : 2u);
        // Number 0 is reserved in a PDF for the head of the free list and must not name an object.
        EXPECT_EQ(object_text(r.doc, 0), "<missing>");
        const std::string trailer = "/Root 1 0 R /Info " + std::to_string(info) + " 0 R /ID [";
        EXPECT_NE(out->find("trailer\n<<" + trailer), std::string::npos);
        // /Size is one more than the highest number: for a first of 26 without /Info the objects
        // run to 29, and /Size is 30.
        EXPECT_NE(out->find("/Size " + std::to_string(c.first + (c.info ? 3 : 4)) + " >>\nstartxref"),
                  std::string::npos);
    }
}

// The input keeps its names in nodes below /Kids; the result has one node with every key. Capital
// letters sort before small ones in byte order, so A.xml comes ahead of b.pdf, and the new name
// goes last because f follows c.
TEST(Embed, MergesTheNameTreeFlatInByteOrder) {
    const auto out = embed(build({.kids = true}), sample(), at_noon);
    ASSERT_TRUE(out) << outcome(out);
    const Reloaded r = reload(*out);
    EXPECT_EQ(object_text(r.doc, 15), "<</Names [" + hex("A.xml") + " 11 0 R " + hex("b.pdf") + " 11 0 R " +
                                          hex("c.txt") + " 11 0 R " + hex("factur-x.xml") + " 14 0 R] >>");
    // /Names stays where it was in the catalogue, and /Dests inside it survives. /AF was absent
    // before, so it is added at the end.
    EXPECT_EQ(object_text(r.doc, 1), "<</Type /Catalog /Pages 2 0 R /Metadata 4 0 R "
                                     "/Names <</EmbeddedFiles 15 0 R /Dests 3 0 R >> /PageMode /UseAttachments "
                                     "/AF [14 0 R] >>");
}

// Both forms of /AF, in an object of its own and directly in the catalogue, must lead to the same
// catalogue: a direct array with the old reference first and the new one after it.
TEST(Embed, RewritesTheCatalogueAndTheInformationInPlace) {
    struct Case {
        Input::Af af;
        bool info;
        std::string catalogue;
        std::string information;
    };
    // The input's highest number is 12, so 13 is the file, 14 the specification and 15 this name
    // tree; a new information dictionary gets 16.
    const std::string names = "/Names <</EmbeddedFiles 15 0 R >>";
    const std::string meta = "/Title " + hex("ACME: Invoice 42") + " /Subject " + hex("Invoice 42 dated 2024-01-15 issued by ACME") +
                             " /Author " + hex("ACME");
    const Case cases[] = {
        {Input::Af::indirect, true,
         "<</Type /Catalog /Pages 2 0 R /Metadata 4 0 R /AF [11 0 R 14 0 R] /PageMode /UseAttachments " + names + " >>",
         "<</Producer " + hex("test") + " /Title " + hex("ACME: Invoice 42") + " /Subject " +
             hex("Invoice 42 dated 2024-01-15 issued by ACME") + " /Author " + hex("ACME") + " >>"},
        {Input::Af::direct, false,
         "<</Type /Catalog /Pages 2 0 R /Metadata 4 0 R /AF [11 0 R 14 0 R] /PageMode /UseAttachments " + names + " >>",
         "<<" + meta + " >>"},
    };
    // Given through the options, so the values are written as they stand, without
    // Metadata::derived. They have to match the texts expected above.
    const Metadata m{.title = "ACME: Invoice 42", .subject = "Invoice 42 dated 2024-01-15 issued by ACME", .author = "ACME"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalogue);
        EmbedOptions options = at_noon;
        options.metadata = m;
        options.relationship = Relationship::Source;
        const auto out = embed(build({.info = c.info, .af = c.af}), sample(), options);
        ASSERT_TRUE(out) << outcome(out);
        const Reloaded r = reload(*out);
        EXPECT_EQ(object_text(r.doc, 1), c.catalogue);
        // Rewritten as object 5 the dictionary keeps its /Producer; created as object 16 it holds
        // just the three new entries.
        EXPECT_EQ(object_text(r.doc, c.info ? 5 : 16), c.information);
        EXPECT_NE(object_text(r.doc, 14).find("/AFRelationship /Source "), std::string::npos);
        // The rewritten stream has a single /Length, and it counts the edited packet, not the
        // input's.
        EXPECT_EQ(object_text(r.doc, 4), "<</Type /Metadata /Subtype /XML /Length " +
                                             std::to_string(std::get<pdf::Stream>(pdf::find(r.doc, {4, 0})->value).data.size()) +
                                             " >>");
    }
}

TEST(Embed, TwiceIsRefusedAsExisting) {
    const auto once = embed(build({}), sample(), at_noon);
    ASSERT_TRUE(once) << outcome(once);
    // The output now holds both an invoice namespace and an attachment named factur-x.xml. The
    // metadata is checked first, so the message names the namespace.
    const auto twice = embed(*once, sample(), at_noon);
    ASSERT_FALSE(twice);
    EXPECT_EQ(to_string(twice.error()),
              "the PDF already carries invoice metadata in the namespace "
              "\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\"; embedding a second invoice is refused");
}

// Equal input, invoice and time must give equal bytes, so nothing else that varies between runs
// may get into the file.
TEST(Embed, TheSameTimeGivesTheSameBytes) {
    const std::string input = build({.xref_stream = true});
    const auto a = embed(input, sample(), at_noon);
    const auto b = embed(input, sample(), at_noon);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(a->find(hex("D:20261218120000+00'00'")), std::string::npos);
    // without a time, now
    const auto now = embed(input, sample(), {});
    ASSERT_TRUE(now);
    const Reloaded r = reload(*now);
    const std::string params = object_text(r.doc, 7);  // after the input's cross-reference stream
    // The first ten characters are D: and the date; the time of day is left out, since it moves on
    // between embedding and checking.
    const std::string today = pdf_date(system_clock::now()).substr(0, 10);  // D:YYYYMMDD
    // Covers a run that passes midnight UTC between embedding and this line: the file then carries
    // the date of an hour ago.
    const std::string earlier = pdf_date(system_clock::now() - hours{1}).substr(0, 10);
    // hex closes the string with >, but in the file the time follows the date. The first 21
    // characters, < and twenty digits, leave that bracket out.
    EXPECT_TRUE(params.find(hex(today).substr(0, 21)) != std::string::npos ||
                params.find(hex(earlier).substr(0, 21)) != std::string::npos)
        << params;
}

// One update in full: its objects in writing order, each in its byte form, then the table.
TEST(Embed, WritesOneGoldenUpdate) {
    const std::string input = build({});
    EmbedOptions options = at_noon;
    options.metadata = Metadata{.title = "T", .subject = "S", .author = "A"};
    const auto out = embed(input, sample(), options);
    ASSERT_TRUE(out) << outcome(out);
    const std::string cii = write(sample(), Syntax::cii).text;
    const std::string packet = testing::packet();
    // The edited packet and the compressed invoice come from the same functions that embed calls.
    // What this test fixes by literals is the frame around them: dictionaries, order, offsets and
    // trailer.
    const std::string edited =
        std::move(*Xmp::parse(packet)).edit(packet, {profile::Profile::En16931}, "factur-x.xml", *options.metadata);
    const std::string z = pdf::deflate(cii);
    // Spelled out instead of built with hex, so that the written form of a text string is tested
    // as well.
    const std::string name = "<6661637475722D782E786D6C>";
    // Writing order is the new objects 6, 7 and 8, then the rewritten catalogue, metadata and
    // information dictionary under their old numbers 1, 4 and 5.
    std::string want =
        "6 0 obj\n<</Type /EmbeddedFile /Subtype /text#2Fxml /Params <</Size " + std::to_string(cii.size()) +
        " /ModDate <443A32303236313231383132303030302B303027303027> >> /Filter /FlateDecode /Length " +
        std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream\nendobj\n" +
        "7 0 obj\n<</Type /Filespec /F " + name + " /UF " + name +
        " /Desc <5A554746655244202F204661637475722D5820696E766F6963652C2070726F66696C6520454E203136393331> "
        "/AFRelationship /Alternative /EF <</F 6 0 R /UF 6 0 R >> >>\nendobj\n"
        "8 0 obj\n<</Names [" + name + " 7 0 R] >>\nendobj\n"
        "1 0 obj\n<</Type /Catalog /Pages 2 0 R /Metadata 4 0 R /PageMode /UseAttachments /AF [7 0 R] "
        "/Names <</EmbeddedFiles 8 0 R >> >>\nendobj\n"
        "4 0 obj\n<</Type /Metadata /Subtype /XML /Length " + std::to_string(edited.size()) + " >>\nstream\n" + edited +
        "\nendstream\nendobj\n"
        "5 0 obj\n<</Producer <74657374> /Title <54> /Subject <53> /Author <41> >>\nendobj\n";
    // Builds a table row from where the object's header first occurs in want. The offset counts
    // from the start of the whole file, hence the added input size.
    const auto at = [&](std::string_view header) {
        // A table row has exactly 20 bytes: ten digits, a blank, five digits, a blank, n, a blank
        // and a line feed. With the closing zero it fits into 24.
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", input.size() + want.find(header));
        return std::string(line);
    };
    // Taken before the table is appended, because want ends here at the place where xref begins,
    // and startxref must give that place.
    const std::size_t xref = input.size() + want.size();
    // The rows are sorted by number, unlike the objects above, and grouped in runs: "1 1" is
    // object 1 alone, "4 5" the five objects from 4 to 8. The highest number is 8, so /Size is 9.
    // The calls of at finish before anything is appended, so they search the objects only.
    want += "xref\n1 1\n" + at("1 0 obj") + "4 5\n" + at("4 0 obj") + at("5 0 obj") + at("6 0 obj") + at("7 0 obj") +
            at("8 0 obj") +
            "trailer\n<</Root 1 0 R /Info 5 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> "
            "<0123456789ABCDEF0123456789ABCDEF>] /Prev " +
            std::to_string(*last_startxref(input)) + " /Size 9 >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // The update starts right at the end of the input, with no line feed put between, because the
    // built input already ends with one.
    EXPECT_EQ(out->substr(input.size()), want);
}

TEST(EmbedMetadata, IsDerivedFromTheSellerTheNumberAndTheDate) {
    using belvarn::invoice::DocumentKind;
    using belvarn::invoice::Invoice;
    struct Case {
        std::string why;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(Invoice&);
        Metadata want;
    };
    const Case cases[] = {
        {"an invoice", [](Invoice& i) {
             i.seller.name = "ACME";
             i.number = "42";
             i.issue_date = belvarn::validation::rules::testing::day("2024-01-15");
         },
         {"ACME: Invoice 42", "Invoice 42 dated 2024-01-15 issued by ACME", "ACME"}},
        {"a credit note", [](Invoice& i) {
             i.kind = DocumentKind::CreditNote;
             i.seller.name = "ACME";
             i.number = "7";
             i.issue_date = belvarn::validation::rules::testing::day("2024-02-29");
         },
         {"ACME: Credit note 7", "Credit note 7 dated 2024-02-29 issued by ACME", "ACME"}},
        {"nothing known", [](Invoice& i) {
             // Missing values leave their blanks behind, which is why the expected subject has two
             // blanks in a row.
             i.seller.name.reset();
             i.number.reset();
             i.issue_date.reset();
         },
         {": Invoice ", "Invoice  dated  issued by ", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh sample for each case, so changes do not carry over. Cases that leave kind alone
        // rely on the sample being an invoice, not a credit note.
        Invoice invoice = belvarn::validation::rules::testing::sample_invoice();
        c.change(invoice);
        EXPECT_EQ(Metadata::derived(invoice), c.want);
    }
}

TEST(EmbedError, EachRefusalHasItsText) {
    using D = extract::Divergence;
    struct Case {
        EmbedError error;
        std::string want;
    };
    // Names taken from the PDF are shown escaped: the quote, the backslash, the tab and the line
    // feed appear as \", \\, \t and \n, so they cannot break up the message. NotPdfA3 appears with
    // a part and without one, because the two are worded differently.
    const Case cases[] = {
        {{Error{Error::Unreadable{"no startxref"}}}, "not a readable PDF: no startxref"},
        {{EmbedError::NotPdfA3{"2"}}, "the PDF declares PDF/A-2 \u2014 a hybrid invoice must be PDF/A-3, and embed "
                                      "does not convert to PDF/A"},
        {{EmbedError::NotPdfA3{}}, "the PDF declares no PDF/A conformance \u2014 a hybrid invoice must be PDF/A-3, "
                                   "and embed does not convert to PDF/A"},
        {{EmbedError::Encrypted{}}, "the PDF is encrypted, which PDF/A forbids"},
        {{EmbedError::NoMetadata{}}, "the PDF has no /Metadata stream, so it declares no PDF/A conformance"},
        {{EmbedError::FilteredMetadata{}}, "the /Metadata stream is filtered; PDF/A requires the XMP packet unfiltered"},
        {{EmbedError::Xmp{"rdf:RDF is empty"}}, "the XMP packet cannot be edited: rdf:RDF is empty"},
        {{Existing{Existing::Namespace{"urn:\"a\"\\\t"}}},
         "the PDF already carries invoice metadata in the namespace \"urn:\\\"a\\\"\\\\\\t\"; embedding a second "
         "invoice is refused"},
        {{Existing{Existing::Attachment{"x\ny"}}},
         "the PDF already carries an attachment named \"x\\ny\"; embedding a second invoice is refused"},
        {{EmbedError::Divergent{{D{D::NoXmp{}}, D{D::Relationship{"Data", {profile::Profile::En16931}}},
                                 D{D::NotPdfA3{"2"}}, D{D::NotPdfA3{}}}}},
         "the written file reads back with divergences: [NoXmp, Relationship { found: \"Data\", profile: En16931 }, "
         "NotPdfA3 { part: Some(\"2\") }, NotPdfA3 { part: None }]"},
        {{EmbedError::DifferentPayload{}}, "the written file reads back with a different payload"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_string(c.error), c.want);
    EXPECT_EQ(to_string(Relationship::Alternative), "Alternative");
    EXPECT_EQ(to_string(Relationship::Source), "Source");
}

}  // namespace
}  // namespace belvarn_formats::zugferd::embed
