/*
 * Turns the bytes of a document into an invoice and a list of entries, and sorts such entries into
 * the layers of a report. read calls read_with, which takes the payload out of a PDF first; PDF or
 * not, the XML then goes through read_xml. There the text is decoded and parsed, the root picks
 * CII or UBL, and repeated elements are cut out before the matching reader runs. A stage that
 * fails returns its error at once, so the later ones can count on its result.
 */
#include "formats/read.hpp"

#include "core/text/text.hpp"
#include "formats/cii/once.hpp"
#include "formats/cii/read/read.hpp"
#include "formats/ubl/once.hpp"
#include "formats/ubl/read/read.hpp"
#include "formats/xml/empty.hpp"
#include "formats/xml/once.hpp"

#include <array>
#include <iterator>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>

namespace belvarn_formats {

namespace {

struct Root {
    std::string_view name;
    std::string_view namespace_uri;
    Syntax syntax;
};

// No name may stand here twice: syntax_of gives up at the first row whose name matches, whatever
// its namespace.
constexpr std::array<Root, 3> roots{{
    {"Invoice", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2", Syntax::ubl},
    {"CreditNote", "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2", Syntax::ubl},
    {"CrossIndustryInvoice", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100", Syntax::cii},
}};

}  // namespace

std::string_view name(Syntax s) {
    switch (s) {
    case Syntax::ubl: return "UBL 2.1";
    case Syntax::cii: return "UN/CEFACT CII D16B";
    }
    // Every enumerator returns above. Getting here is undefined behaviour, so a new Syntax needs
    // its own case.
    std::unreachable();
}

std::string to_string(Syntax s, const belvarn::fmt::Spec& spec) { return belvarn::fmt::padded(spec, name(s)); }

std::expected<Syntax, Error> syntax_of(xml::Node root) {
    const std::string_view local = xml::name(root);
    for (const Root& r : roots) {
        if (local != r.name) continue;
        const std::string_view ns = xml::namespace_uri(root);
        if (ns == r.namespace_uri) return r.syntax;
        // No later row can have this name, so a wrong namespace ends the search. The message adds
        // the namespace because the name alone would look right; for an unknown name, below, the
        // name is enough.
        return std::unexpected(Error{Error::NotAnInvoice{std::string(local) + " in namespace " + belvarn::text::quoted(ns)}});
    }
    return std::unexpected(Error{Error::NotAnInvoice{std::string(local)}});
}

bool is_pdf(std::string_view bytes) { return bytes.starts_with("%PDF"); }

std::expected<Read, Error> read(std::string_view bytes) { return read_with(bytes, zugferd::Limits{}); }

std::expected<Read, Error> read_with(std::string_view bytes, const zugferd::Limits& limits,
                                     const xml::Limits& xml_limits) {
    if (is_pdf(bytes)) {
        auto extracted = zugferd::extract::extract(bytes, limits);
        if (!extracted) return std::unexpected(Error{Error::Pdf{std::move(extracted.error())}});
        auto read = read_xml(zugferd::extract::as_text(extracted->payload), xml_limits);
        if (!read) return read;
        // Moved only now, as read_xml had to read the payload first. Plain XML never comes through
        // here, so its extracted stays empty.
        read->extracted = std::move(*extracted);
        return read;
    }
    return read_xml(bytes, xml_limits);
}

std::expected<Read, Error> read_xml(std::string_view bytes, const xml::Limits& limits) {
    auto decoded = xml::decode(bytes);
    if (!decoded) return std::unexpected(Error{Error::Xml{std::move(decoded.error())}});
    // the readers look at elements and their text only
    auto doc = xml::parse(decoded->text, limits, xml::Blanks::indentation_dropped);
    if (!doc) return std::unexpected(Error{Error::Xml{std::move(doc.error())}});

    const xml::Node root = xml::document_element(*doc);
    const auto syntax = syntax_of(root);
    if (!syntax) return std::unexpected(syntax.error());
    const bool is_cii = *syntax == Syntax::cii;
    const xml::Once& once = is_cii ? cii::once_table() : ubl::once_table();
    // The hits belong to this first parse. Both their entries and the cut are made from them
    // before doc is replaced.
    const std::vector<xml::Duplicate> hits = xml::duplicates(*doc, once);
    // before the cut: an empty further occurrence is empty too
    static constexpr std::array<std::string_view, 1> cii_may_be_empty{"ApplicableHeaderTradeDelivery"};
    // paths, as the tree is parsed again after a cut; one entry per path with its count,
    // so that millions of empty elements cost one entry, not millions
    std::vector<std::pair<std::string, std::size_t>> empty;
    std::unordered_map<std::string, std::size_t> empty_at;
    const auto exempt = is_cii ? std::span<const std::string_view>(cii_may_be_empty) : std::span<const std::string_view>{};
    // The map gives the index of a path in empty, and the vector keeps the paths in the order they
    // were first met. For 1000 empty elements at one path the first adds a pair with count 0 and
    // raises it to 1; the others find the index and raise it to 1000. try_emplace copies the path,
    // so it can still be moved into the vector afterwards.
    xml::each_empty_element(root, exempt, [&](xml::Node e) {
        std::string path = xml::path_of(e);
        const auto [at, fresh] = empty_at.try_emplace(path, empty.size());
        if (fresh) empty.emplace_back(std::move(path), 0);
        ++empty[at->second].second;
    });

    Read out;
    out.syntax = *syntax;
    out.entries.reserve(hits.size());
    report::Interned interned;  // millions of repeats share a few paths and messages
    for (const xml::Duplicate& hit : hits) {
        out.entries.push_back(xml::duplicate_entry(hit, is_cii ? "the D16B schema" : "the UBL 2.1 schema"));
        interned.share(out.entries.back());
    }
    // the reader sees the document without the further occurrences
    std::string cut;
    // The cut is made in the same text the hits were found in. Once doc is assigned again, root
    // belongs to a tree that is gone, which is why the reader asks for the document element anew.
    // Without hits the first tree is read and nothing is parsed twice.
    if (!hits.empty()) {
        cut = xml::without(decoded->text, hits);
        doc = xml::parse(cut, limits, xml::Blanks::indentation_dropped);
        if (!doc) return std::unexpected(Error{Error::Xml{std::move(doc.error())}});
    }

    std::vector<report::Entry> read_entries;
    // One body for both reader types. It may run only once, as it moves the paths out of empty.
    // The tax totals are copied before finish, which consumes the reader, and their entries go
    // behind the reader's own.
    const auto read_with = [&](auto& reader) {
        for (auto& [path, count] : empty) reader.record.empty_element(std::move(path), count);
        out.invoice = reader.read(xml::document_element(*doc));
        const auto counts = reader.record.tax_totals;
        read_entries = std::move(reader).finish();
        if (counts) {
            for (report::Entry& e : record::tax_total_entries(*counts)) read_entries.push_back(std::move(e));
        }
    };
    if (is_cii) {
        cii::read::Reader reader;
        read_with(reader);
    } else {
        ubl::read::Reader reader;
        read_with(reader);
    }
    out.entries.reserve(out.entries.size() + read_entries.size());
    for (report::Entry& e : read_entries) {
        interned.share(e);
        out.entries.push_back(std::move(e));
    }
    return out;
}

std::vector<report::Entry> container_entries(std::span<const zugferd::extract::Divergence> divergences) {
    std::vector<report::Entry> out;
    out.reserve(divergences.size());
    for (const auto& d : divergences) {
        // A divergence about the profile is told apart by the alternative its variant holds, not
        // by its text.
        const bool ambiguous = std::holds_alternative<zugferd::extract::Divergence::Profile>(d.value);
        out.push_back(report::Entry::make(ambiguous ? report::Kind::ambiguous : report::Kind::container, "PDF",
                                          to_string(d)));
    }
    return out;
}

Split document_entries(std::vector<report::Entry> entries) {
    using report::Kind;
    Split out;
    // Each entry is moved into exactly one of the two lists, and within each list the order of the
    // input stays.
    for (report::Entry& e : entries) {
        // prohibited: what a rule of some profiles forbids, judged per profile like a repeat
        const bool document_level = e.kind == Kind::duplicate || e.kind == Kind::repeated ||
                                    e.kind == Kind::schema || e.kind == Kind::prohibited;
        (document_level ? out.document : out.syntax).push_back(std::move(e));
    }
    return out;
}

// the same layers as the receive decision, nothing validated
report::Report Read::report() const {
    // The entries are copied into the call, so the Read keeps its own and report can be asked for
    // again.
    Split split = document_entries(entries);
    report::Report r;
    r.container =
        report::Layer::of(extracted ? container_entries(extracted->divergences) : std::vector<report::Entry>{});
    r.syntax = report::Layer::of(std::move(split.syntax));
    r.schema = report::Layer::of(std::move(split.document));
    r.identity = report::Identity::of(invoice);
    // Marked as skipped, so that a report without findings is not taken for a passed validation.
    r.semantic.validity = report::Validity::skipped("not validated");
    return r;
}

}  // namespace belvarn_formats
