// Embedding, step by step: every check before anything is written, then one update,
// then the read-back that decides whether the new file is handed out.

#include "formats/zugferd/embed/embed.hpp"

#include "core/date/date.hpp"
#include "core/text/text.hpp"
#include "formats/pdf/filter.hpp"
#include "formats/write.hpp"

#include <algorithm>

namespace belvarn_formats::zugferd::embed {

namespace {

namespace txt = belvarn::text;

// Declared but not defined, so a profile without a specialization below fails to compile. A
// further profile needs one, and also a place in Embeddable and among the explicit instantiations
// at the end.
template <class P>
struct Parameters;
template <>
struct Parameters<belvarn::profiles::En16931> {
    static constexpr std::string_view filename = "factur-x.xml";
    static constexpr profile::Profile profile{profile::Profile::En16931};
};
template <>
struct Parameters<belvarn::profiles::XRechnung> {
    static constexpr std::string_view filename = "xrechnung.xml";
    static constexpr profile::Profile profile{profile::Profile::XRechnung};
};

std::unexpected<EmbedError> unreadable(std::string message) {
    return std::unexpected(EmbedError{Error{Error::Unreadable{std::move(message)}}});
}
template <class C>
std::unexpected<EmbedError> refuse(C c) {
    return std::unexpected(EmbedError{std::move(c)});
}

// Where the first invalid UTF-8 sequence starts and how long it is; none at the end of
// the bytes. Valid sequences as RFC 3629 has them: no overlong forms, no surrogates.
struct Utf8Fault {
    std::size_t at = 0;
    std::optional<std::size_t> length;
};
// Takes the width from the lead byte, then checks the following bytes one at a time. The length
// reported counts the bytes that still were a valid beginning: E2 82 78 gives 2, while ED A0 80
// gives 1, because A0 already fails as the second byte.
std::optional<Utf8Fault> utf8_fault(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const auto b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            ++pos;
            continue;
        }
        std::size_t width = 0;
        // These bounds hold for the second byte only. E0 and F0 raise the lower one to shut out
        // overlong forms; ED lowers the upper one to shut out surrogates, F4 to stop at U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            width = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            width = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            width = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            // A continuation byte without a lead, C0 or C1, which could only start overlong forms,
            // or F5 and above.
            return Utf8Fault{pos, 1};
        }
        for (std::size_t i = 1; i < width; ++i) {
            // The end is tested byte by byte, so a wrong byte inside a sequence that is also cut
            // short is reported as invalid, not as incomplete.
            if (pos + i >= s.size()) return Utf8Fault{pos, std::nullopt};
            const auto c = static_cast<unsigned char>(s[pos + i]);
            const bool fits = i == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
            if (!fits) return Utf8Fault{pos, i};
        }
        pos += width;
    }
    return std::nullopt;
}

std::string to_string(const Utf8Fault& f) {
    if (!f.length) return "incomplete utf-8 byte sequence from index " + std::to_string(f.at);
    return "invalid utf-8 sequence of " + std::to_string(*f.length) + " bytes from index " + std::to_string(f.at);
}

pdf::Object reference(std::uint32_t number, std::uint16_t generation = 0) {
    return {pdf::Reference{{number, generation}}};
}
pdf::Object name(std::string_view n) { return {pdf::Name{std::string(n)}}; }
pdf::Object integer(std::uint64_t v) { return {static_cast<std::int64_t>(v)}; }

// The value under key, followed through references, when it is a T.
template <class T>
const T* resolved(const pdf::Document& doc, const pdf::Dictionary& d, std::string_view key) {
    return pdf::as<T>(pdf::lookup(doc, d, key));
}

}  // namespace

// A field the invoice lacks leaves a gap in the texts instead of failing: with no name and no
// number the title is ": Invoice ". Kinds other than CreditNote are worded as an invoice.
Metadata Metadata::derived(const belvarn::invoice::Invoice& invoice) {
    const std::string author = invoice.seller.name.value_or("");
    const std::string word = invoice.kind == belvarn::invoice::DocumentKind::CreditNote ? "Credit note" : "Invoice";
    const std::string number = invoice.number.value_or("");
    const std::string date = invoice.issue_date ? belvarn::date::to_string(*invoice.issue_date) : "";
    return Metadata{
        .title = author + ": " + word + " " + number,
        .subject = word + " " + number + " dated " + date + " issued by " + author,
        .author = author,
    };
}

// The first step that fails decides the error. The step numbers are out of sequence in one place:
// 18 runs before 16 and 17, so a name tree that cannot be read is refused before the update is
// begun.
template <Embeddable P>
std::expected<std::string, EmbedError> embed(std::string_view pdf,
                                             const belvarn::validation::profile::Validated<P>& invoice,
                                             const EmbedOptions& options) {
    using Params = Parameters<P>;
    const Limits limits;

    // 1: before loading, so that an encrypted file costs no decryption
    if (pdf.starts_with("%PDF") && encrypted(pdf)) return refuse(EmbedError::Encrypted{});
    // 2, 3
    extract::Budget budget = extract::Budget::of(limits);
    auto loaded = extract::load(pdf, budget);
    if (!loaded) return refuse(loaded.error());
    // doc, catalogue and metadata refer into loaded, which therefore has to stay alive and
    // unchanged until the update is written.
    const pdf::Document& doc = *loaded;
    // The test in step 1 looks at the last 4096 bytes only; asking the loaded document also
    // catches an /Encrypt further from the end.
    if (doc.encrypted || doc.decrypted || pdf::get(doc.trailer, "Encrypt") != nullptr) {
        return refuse(EmbedError::Encrypted{});
    }
    // 4: the catalogue, rewritten later under its own number
    const auto* root = pdf::as<pdf::Reference>(pdf::get(doc.trailer, "Root"));
    // The new catalogue is written under this reference's number and generation; a direct
    // dictionary has no number to reuse.
    if (root == nullptr) return unreadable("the trailer has no /Root reference");
    const pdf::Dictionary* catalogue = pdf::catalogue(doc);
    if (catalogue == nullptr) return unreadable("/Root is not a dictionary");
    // 5, 6, 7: the metadata stream, its packet as stored
    const auto* metadata_ref = pdf::as<pdf::Reference>(pdf::get(*catalogue, "Metadata"));
    const pdf::Stream* metadata = metadata_ref ? resolved<pdf::Stream>(doc, *catalogue, "Metadata") : nullptr;
    // A direct value is refused like a missing one, since the edited packet is written back under
    // metadata_ref's number. Past this line both pointers are non-null.
    if (metadata == nullptr) return refuse(EmbedError::NoMetadata{});
    // The packet is edited as text straight from the stored bytes, so the mere presence of /Filter
    // refuses, even with an empty array.
    if (pdf::get(metadata->dict, "Filter") != nullptr) return refuse(EmbedError::FilteredMetadata{});
    const std::string_view packet = metadata->data;
    if (const auto fault = utf8_fault(packet)) return refuse(EmbedError::Xmp{"not UTF-8: " + to_string(*fault)});
    // 8, 9, 10
    auto xmp = Xmp::parse(packet);
    if (!xmp) return std::unexpected(std::move(xmp.error()));
    // An exact comparison of text: "03" and " 3" are refused, and so is a packet that declares no
    // part.
    if (xmp->part != "3") return refuse(EmbedError::NotPdfA3{xmp->part});
    if (xmp->existing) return refuse(Existing{Existing::Namespace{*xmp->existing}});
    // 11: in byte order of the names
    for (const auto& [found, spec] : extract::filespecs(doc)) {
        // Case is ignored for ASCII letters, so Factur-X.XML counts as factur-x.xml.
        const bool invoice_name = std::ranges::any_of(extract::candidates, [&](std::string_view c) {
            return txt::ascii_iequals(found, c);
        });
        if (invoice_name) return refuse(Existing{Existing::Attachment{found}});
    }
    // 12, 13, 14
    const std::string payload = write(invoice, Syntax::cii).text;
    const Metadata meta = options.metadata ? *options.metadata : Metadata::derived(invoice.invoice());
    // edit consumes xmp, whose offsets fit this packet only; xmp must not be read after this line.
    const std::string edited = std::move(*xmp).edit(packet, Params::profile, Params::filename, meta);

    // 15: numbering past both the highest object met and the trailer's /Size
    const std::int64_t* size_entry = pdf::as<std::int64_t>(pdf::get(doc.trailer, "Size"));
    // A /Size that is missing, negative or above 2^32 - 1 counts as 0, which leaves the decision
    // to the highest number.
    const std::uint64_t size = size_entry != nullptr && *size_entry >= 0 && *size_entry <= 4294967295
                                   ? static_cast<std::uint64_t>(*size_entry)
                                   : 0;
    // With 25 as the highest number, a /Size of 20 gives 26 and a /Size of 40 gives 40.
    const std::uint64_t first = std::max<std::uint64_t>(std::uint64_t{doc.highest_number} + 1, size);
    const auto* info_ref = pdf::as<pdf::Reference>(pdf::get(doc.trailer, "Info"));
    // the cross-reference stream, or the /Size of a table, takes the number after the last object
    const std::uint64_t last = first + (info_ref ? 3 : 4);
    // With first at 26, the objects 26 to 28 are new and last is 29; without an /Info reference 29
    // is the information dictionary and last is 30. Passing this check also means that the cast to
    // 32 bits below loses nothing.
    if (last > extract::max_pdf_objects) {
        return unreadable("the update would number objects past " + std::to_string(extract::max_pdf_objects) +
                          ", the most a PDF holds");
    }
    const auto n = static_cast<std::uint32_t>(first);
    // n is the embedded file, n + 1 its file specification and n + 2 the name tree. next is the
    // first number still free, and a new information dictionary takes it.
    std::uint32_t next = n + 3;
    const pdf::Id info_id = info_ref ? info_ref->id : pdf::Id{next++, 0};

    // 18: the name tree's leaves and the new one, flat, in byte order of their keys
    std::vector<std::pair<pdf::Object, pdf::Object>> leaves;
    auto entries = extract::embedded_file_entries(doc, limits);
    if (!entries) return refuse(Error{Error::NameTree{entries.error()}});
    for (const auto& [key, value] : *entries) leaves.emplace_back(*key, *value);
    leaves.emplace_back(text(Params::filename), reference(n + 1));
    // Readers search a name tree by its sorted keys, so the order is part of the format. The sort
    // is stable: among equal keys the new entry, added last, stays last.
    std::ranges::stable_sort(leaves, {}, [](const auto& leaf) { return key_bytes(leaf.first); });
    pdf::Array flat;
    flat.items.reserve(leaves.size() * 2);
    for (auto& [key, value] : leaves) {
        flat.items.push_back(std::move(key));
        flat.items.push_back(std::move(value));
    }

    // 16, 17
    Update update = Update::make(pdf);
    const std::string compressed = pdf::deflate(payload);
    const Time time = options.time.value_or(std::chrono::system_clock::now());

    pdf::Dictionary file;
    pdf::set(file, "Type", name("EmbeddedFile"));
    pdf::set(file, "Subtype", name("text/xml"));
    pdf::Dictionary params;
    // The length of the invoice before compression, not that of the stream as stored.
    pdf::set(params, "Size", integer(payload.size()));
    pdf::set(params, "ModDate", text(pdf_date(time)));
    pdf::set(file, "Params", {std::move(params)});
    pdf::set(file, "Filter", name("FlateDecode"));
    update.stream(n, 0, std::move(file), compressed);

    pdf::Dictionary spec;
    pdf::set(spec, "Type", name("Filespec"));
    pdf::set(spec, "F", text(Params::filename));
    pdf::set(spec, "UF", text(Params::filename));
    pdf::set(spec, "Desc", text("ZUGFeRD / Factur-X invoice, profile " + to_string(Params::profile)));
    pdf::set(spec, "AFRelationship", name(to_string(options.relationship)));
    pdf::Dictionary ef;
    pdf::set(ef, "F", reference(n));
    pdf::set(ef, "UF", reference(n));
    pdf::set(spec, "EF", {std::move(ef)});
    update.object(n + 1, 0, {std::move(spec)});

    pdf::Dictionary tree;
    pdf::set(tree, "Names", {std::move(flat)});
    update.object(n + 2, 0, {std::move(tree)});

    // 19: the catalogue keeps its entries in their places
    pdf::Dictionary rewritten = *catalogue;
    pdf::Array af;
    if (const auto* old = resolved<pdf::Array>(doc, *catalogue, "AF")) af = *old;
    af.items.push_back(reference(n + 1));
    pdf::set(rewritten, "AF", {std::move(af)});
    pdf::Dictionary names;
    // Other entries of /Names, such as /Dests, survive. The old embedded files do too, through
    // their copies in the flat tree.
    if (const auto* old = resolved<pdf::Dictionary>(doc, *catalogue, "Names")) names = *old;
    pdf::set(names, "EmbeddedFiles", reference(n + 2));
    pdf::set(rewritten, "Names", {std::move(names)});
    // Reusing the number keeps existing references to the catalogue valid: the newer
    // cross-reference section makes them lead to this version.
    update.object(root->id.number, root->id.generation, {std::move(rewritten)});

    pdf::Dictionary packet_dict = metadata->dict;
    // The old /Length counts the old packet; stream writes the one that fits edited.
    pdf::remove(packet_dict, "Length");
    update.stream(metadata_ref->id.number, metadata_ref->id.generation, std::move(packet_dict), edited);

    // 20
    pdf::Dictionary info;
    if (const auto* old = resolved<pdf::Dictionary>(doc, doc.trailer, "Info")) info = *old;
    pdf::set(info, "Title", text(meta.title));
    pdf::set(info, "Subject", text(meta.subject));
    pdf::set(info, "Author", text(meta.author));
    update.object(info_id.number, info_id.generation, {std::move(info)});

    // 21, 22
    pdf::Dictionary trailer;
    pdf::set(trailer, "Root", pdf::Object{*root});
    pdf::set(trailer, "Info", reference(info_id.number, info_id.generation));
    if (const pdf::Object* id = pdf::get(doc.trailer, "ID")) pdf::set(trailer, "ID", *id);
    const std::optional<std::uint64_t> prev = last_startxref(pdf);
    if (!prev) return unreadable("no startxref");
    // The new section is of the same kind as the one /Prev points to. next goes in by reference
    // because a cross-reference stream is itself an object and needs a number.
    std::string written = std::move(update).finish(*prev, xref_is_stream(pdf, *prev), std::move(trailer), next);

    // 23: handed out only when the reading finds exactly this invoice and nothing amiss
    auto back = extract::extract(written, limits);
    if (!back) return refuse(std::move(back.error()));
    if (!back->divergences.empty()) return refuse(EmbedError::Divergent{std::move(back->divergences)});
    // A file can read back without divergences and still carry other bytes, so the payload is
    // compared with the uncompressed text that was written.
    if (extract::as_text(back->payload) != payload) return refuse(EmbedError::DifferentPayload{});
    return written;
}

// The template's body is in this .cpp, so the profiles are instantiated here; the header's extern
// template declarations make other files link to these.
template std::expected<std::string, EmbedError> embed<belvarn::profiles::En16931>(
    std::string_view, const belvarn::validation::profile::Validated<belvarn::profiles::En16931>&, const EmbedOptions&);
template std::expected<std::string, EmbedError> embed<belvarn::profiles::XRechnung>(
    std::string_view, const belvarn::validation::profile::Validated<belvarn::profiles::XRechnung>&,
    const EmbedOptions&);

}  // namespace belvarn_formats::zugferd::embed
