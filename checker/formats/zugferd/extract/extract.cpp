/*
 * Runs the extraction in one pass: bounded load, keys of the embedded files tree, choice of a file
 * specification, payload, BT-24, XMP metadata, and last the comparison of what was gathered. One
 * Budget per call goes through the load, the payload and the metadata in that order, so the bytes
 * inflated by one lower the cap of the next. The first step that fails ends the call with its
 * Error, and no partial result is returned.
 */
#include "formats/zugferd/extract/extract.hpp"

#include "core/text/text.hpp"
#include "formats/xml/xml.hpp"

namespace belvarn_formats::zugferd::extract {

namespace {

// A stream decoded under the budget; its outcome named after the stream.
std::expected<std::vector<std::byte>, Error> decode_counted(const pdf::Stream& st, Budget& budget,
                                                            const PdfStream& which) {
    Outcome o = decode(st, budget.cap(), true);
    // Nothing has been added to the budget yet, so passed() sees the same remainder cap() used.
    // With bounds of 1000 per stream and 100 per call and 60 bytes spent, the cap is 40 and the
    // per-call bound of 100 is named.
    if (std::holds_alternative<PastLimit>(o)) return std::unexpected(Error{Error::Inflates{which, budget.passed()}});
    if (auto* f = std::get_if<Failure>(&o)) return std::unexpected(Error{Error::Undecodable{which, std::move(f->message)}});
    Decoded& d = std::get<Decoded>(o);
    budget.add(d.count);
    return std::move(d.bytes);
}

}  // namespace

// The view borrows the bytes and must not outlive their storage.
std::string_view as_text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::expected<Extracted, Error> extract(std::span<const std::byte> bytes, const Limits& limits) {
    return extract(as_text(bytes), limits);
}

std::expected<Extracted, Error> extract(std::string_view bytes, const Limits& limits) {
    Budget budget = Budget::of(limits);
    auto doc = load(bytes, budget);
    if (!doc) return std::unexpected(std::move(doc.error()));

    auto entries = embedded_file_entries(*doc, limits);
    if (!entries) return std::unexpected(Error{Error::NameTree{entries.error()}});
    const std::vector<std::string> tree_names = embedded_file_names(*entries);

    auto specs = filespecs(*doc);
    auto chosen = specs.end();
    // Candidates form the outer loop, so preference beats the order of the map. Within one
    // candidate the first name in byte order wins: Factur-X.xml comes before factur-x.xml.
    for (const std::string_view candidate : candidates) {
        chosen = std::ranges::find_if(specs, [&](const auto& s) { return belvarn::text::ascii_iequals(s.first, candidate); });
        if (chosen != specs.end()) break;
    }
    if (chosen == specs.end()) {
        Error::NoInvoice none;
        for (const auto& s : specs) none.found.push_back(s.first);
        none.looked_for.assign(candidates.begin(), candidates.end());
        return std::unexpected(Error{std::move(none)});
    }

    Extracted out;
    out.filename = chosen->first;
    const Filespec spec = chosen->second;
    auto payload = decode_counted(*spec.stream, budget, PdfStream{PdfStream::EmbeddedFile{out.filename}});
    if (!payload) return std::unexpected(std::move(payload.error()));
    out.payload = std::move(*payload);

    {
        // The decoded text serves the BT-24 scan only; out.payload keeps the bytes as inflated.
        auto text = xml::decode(as_text(out.payload));
        if (!text) {
            const auto* enc = std::get_if<xml::Error::Encoding>(&text.error().value);
            return std::unexpected(Error{Error::Encoding{enc ? enc->text : xml::to_string(text.error())}});
        }
        out.specification = specification_id(text->text);
    }

    if (const pdf::Dictionary* cat = pdf::catalogue(*doc)) {
        // Metadata that is absent or no stream leaves out.xmp empty, whereas a stream that fails
        // to decode ends the call.
        if (const auto* metadata = pdf::as<pdf::Stream>(pdf::lookup(*doc, *cat, "Metadata"))) {
            auto xmp = decode_counted(*metadata, budget, PdfStream{PdfStream::Metadata{}});
            if (!xmp) return std::unexpected(std::move(xmp.error()));
            out.xmp = xmp_facts(as_text(*xmp));
        }
    }

    out.profile = out.specification ? Profile::parse(*out.specification) : Profile{Profile::Unknown};
    // The id ties the verdict to the specification that supplied the payload, not to another whose
    // name differs only in letter case.
    const Placement where = placement(*doc, tree_names, out.filename, spec.id);
    out.relationship = where.relationship;
    out.divergences = diverge(out.xmp, out.filename, out.profile, out.specification, where);
    return out;
}

}  // namespace belvarn_formats::zugferd::extract
