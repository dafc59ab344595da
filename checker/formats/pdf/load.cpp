// Loading: the cross-reference sections newest first, the objects they point to in
// file order, then the object streams; a linear scan of the whole file when the
// cross-references lie.

#include "formats/pdf/filter.hpp"
#include "formats/pdf/pdf.hpp"
#include "formats/pdf/security.hpp"
#include "formats/pdf/syntax.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace belvarn_formats::pdf {

namespace {

// One cross-reference entry, in the order the sections give them (newest first).
struct Row {
    // Several rows may carry the same number until settle_rows keeps the first of them.
    std::uint32_t number = 0;
    std::uint8_t type = 0;  // 0 free, 1 at an offset, 2 inside an object stream
    // Filled for rows at an offset and for table rows; a cross-reference stream leaves it 0 for
    // free objects and for those inside object streams.
    std::uint16_t generation = 0;
    std::uint64_t field = 0;  // the offset, or the object stream's number
    std::uint64_t index = 0;  // the place inside the object stream
};

// The cross-references cannot be trusted: scan the file instead.
struct Damaged {
    std::string what;
    std::uint64_t offset = 0;
};

using Fatal = Error;  // ends the load: caps, depth

// Loads one document, once. The first attempt follows the cross-references and answers with three
// outcomes: loaded, damaged (false), or an error that ends the load. Damage makes run start over
// with a scan. Both ways end in keep, which decrypts and filters each object into doc_.objects,
// and then in unpack, which adds what the object streams hold. Encryption has to be opened between
// finding the trailer and the first call of keep.
class Loader {
public:
    // Holds a view and a reference, so both arguments have to outlive the Loader.
    Loader(std::string_view bytes, const LoadOptions& options) : s_(bytes), options_(options) {}

    std::expected<Document, Error> run() {
        auto normal = from_cross_references();
        if (!normal) return std::unexpected(normal.error());
        if (!*normal) {
            const std::uint64_t spent = doc_.inflated;  // the caller's budget counts it all the same
            // Objects and trailer of the failed attempt are thrown away whole, so that none of
            // them mix with what the scan finds. rows_ is left as it is; the repair does not read
            // it.
            doc_ = Document{};
            doc_.inflated = spent;
            // A handler opened from the old trailer must not decrypt objects found under the new
            // one.
            security_.reset();
            encrypt_id_.reset();
            auto repaired = repair();
            if (!repaired) return std::unexpected(repaired.error());
            doc_.repaired = true;
        }
        doc_.encrypted = get(doc_.trailer, "Encrypt") != nullptr;
        // Sorted at the very end, because unpack refers to objects by their index in this vector.
        if (!std::ranges::is_sorted(doc_.objects, {}, &Indirect::id)) std::ranges::sort(doc_.objects, {}, &Indirect::id);
        // Counts the objects that were kept; one dropped by the options' filter does not raise it.
        for (const Indirect& o : doc_.objects) doc_.highest_number = std::max(doc_.highest_number, o.id.number);
        return std::move(doc_);
    }

private:
    // The next "endstream" at or after a position, for streams whose /Length is wrong.
    // Found once for the whole file, so that no search is repeated.
    std::size_t endstream_at_or_after(std::size_t pos) {
        // The list is built at the first request and is ascending by construction, which the
        // binary search below relies on. A position exactly at pos counts as found.
        if (!endstreams_ready_) {
            for (std::size_t at = s_.find("endstream"); at != std::string_view::npos; at = s_.find("endstream", at + 9))
                endstreams_.push_back(at);
            endstreams_ready_ = true;
        }
        const auto it = std::ranges::lower_bound(endstreams_, pos);
        return it == endstreams_.end() ? std::string_view::npos : *it;
    }

    // The length lookup stays unset here. load_objects and repair each add their own, since they
    // find an object's offset in different ways. The lambda captures this, so the result must not
    // outlive the Loader.
    StreamHelp help() {
        StreamHelp h;
        h.endstream_at_or_after = [this](std::size_t pos) { return endstream_at_or_after(pos); };
        return h;
    }

    // ---- errors

    Error fatal(const Failure& f, std::optional<Id> id) const {
        // Excessive nesting keeps its own kind, because callers end the load on it where other
        // parse failures lead to a repair or are skipped.
        return Error{f.too_deep ? Error::Kind::too_deep : Error::Kind::malformed, f.what, id, f.offset, 0};
    }

    // A structure stream (cross-reference or object stream) through its filters, counted.
    std::expected<std::string, Error> inflate_structure(const Stream& st, Id id, std::uint64_t offset) {
        // What is left of the total budget; the inner min keeps the unsigned subtraction from
        // wrapping. With a total of 100, 70 already spent and 50 allowed per stream, 30 remain and
        // 30 becomes the cap.
        const std::uint64_t remaining = options_.max_total_bytes - std::min(options_.max_total_bytes, doc_.inflated);
        const std::uint64_t cap = std::min(options_.max_stream_bytes, remaining);
        auto r = decode(st, cap);
        if (!r) {
            if (r.error().kind == DecodeError::Kind::cap) {
                // Tells which of the two limits was the cap: the total if less than a full
                // stream's allowance remained, otherwise the stream limit. When both are equal the
                // stream limit is reported.
                if (remaining < options_.max_stream_bytes)
                    return std::unexpected(Error{Error::Kind::total_cap, {}, id, offset, options_.max_total_bytes});
                return std::unexpected(Error{Error::Kind::stream_cap, {}, id, offset, options_.max_stream_bytes});
            }
            return std::unexpected(Error{Error::Kind::malformed, "the stream does not decode: " + to_string(r.error()), id, offset, 0});
        }
        // The decoded size is charged to the budget on success; a failed decode adds nothing.
        doc_.inflated += r->size();
        return std::move(*r);
    }

    // ---- the cross-reference sections

    std::optional<std::uint64_t> startxref() const {
        // The last one in the file counts, since updates are appended with a startxref of their
        // own.
        const std::size_t at = s_.rfind("startxref");
        if (at == std::string_view::npos) return std::nullopt;
        Lexer lx{s_, at + 9, s_.size()};
        lx.skip_white();
        return lx.unsigned_integer();
    }

    // Nothing both when the key is absent and when its value is no direct integer; a reference is
    // not followed.
    static std::optional<std::int64_t> integer(const Dictionary& d, std::string_view key) {
        if (const auto* i = as<std::int64_t>(get(d, key))) return *i;
        return std::nullopt;
    }

    // true: loaded; false: damaged, scan instead
    std::expected<bool, Error> from_cross_references() {
        const auto start = startxref();
        // No usable starting point is damage and leads to the scan.
        if (!start || *start >= s_.size()) return false;
        std::unordered_set<std::uint64_t> seen;  // each offset is read once: /Prev loops end
        std::optional<std::uint64_t> next = *start;
        bool first = true;
        while (next) {
            const std::uint64_t at = *next;
            next.reset();
            // A later offset that is out of range or already seen merely ends the chain, and the
            // sections read so far are used. That differs from a bad startxref, which is damage.
            if (at >= s_.size() || !seen.insert(at).second) break;
            Dictionary trailer;
            Lexer lx{s_, static_cast<std::size_t>(at), s_.size()};
            lx.skip_white();
            if (lx.keyword("xref")) {
                // Held back so that these rows can be queued behind those of an /XRefStm.
                std::vector<Row> free_rows;
                auto t = table(lx, free_rows);
                if (!t) return false;
                trailer = std::move(*t);
                // The stream's offset goes into seen as well, so it is not read again through
                // /Prev. Its dictionary is not used further; /Prev comes from the table's trailer.
                if (const auto x = integer(trailer, "XRefStm"); x && *x >= 0 && seen.insert(static_cast<std::uint64_t>(*x)).second) {
                    // a hybrid file: what the table leaves free may sit in the stream
                    auto d = xref_stream(static_cast<std::uint64_t>(*x));
                    if (!d) return std::unexpected(d.error());
                    if (!*d) return false;
                }
                // The first row of a number wins in settle_rows. An object that the table calls
                // free and the stream places in an object stream is therefore taken from the
                // stream, while in-use rows of the table still come before both.
                rows_.insert(rows_.end(), free_rows.begin(), free_rows.end());
            } else {
                auto d = xref_stream(at);
                if (!d) return std::unexpected(d.error());
                if (!*d) return false;
                trailer = std::move(**d);
            }
            // Read before the trailer is moved away below.
            if (const auto prev = integer(trailer, "Prev"); prev && *prev >= 0) next = static_cast<std::uint64_t>(*prev);
            // The newest section's trailer stands for the document; older ones serve just for
            // their /Prev.
            if (first) doc_.trailer = std::move(trailer);
            first = false;
        }
        return load_objects();
    }

    // The usual entry "oooooooooo ggggg n" and its end of line, read without the lexer.
    bool fixed_entry(Lexer& lx, std::uint64_t number, std::vector<Row>& free_rows) {
        // Answers false without moving the lexer or adding a row, so that table can read the same
        // entry again token by token. An entry with a one-byte line end, for instance, has no
        // white space at its 20th byte.
        if (lx.end - lx.pos < 20 || number > std::numeric_limits<std::uint32_t>::max()) return false;
        const char* e = lx.s.data() + lx.pos;
        std::uint64_t offset = 0;
        std::uint32_t generation = 0;
        // Ten digits are at most 9999999999, which fits in 64 bits, so no overflow check is
        // needed.
        for (int k = 0; k < 10; ++k) {
            if (e[k] < '0' || e[k] > '9') return false;
            offset = offset * 10 + static_cast<std::uint64_t>(e[k] - '0');
        }
        // Five digits can reach 99999, so the range of a generation is checked separately below.
        for (int k = 11; k < 16; ++k) {
            if (e[k] < '0' || e[k] > '9') return false;
            generation = generation * 10 + static_cast<std::uint32_t>(e[k] - '0');
        }
        if (e[10] != ' ' || e[16] != ' ' || (e[17] != 'n' && e[17] != 'f') || !is_white(e[18]) || !is_white(e[19]) ||
            generation > 65535)
            return false;
        // An entry marked n with offset 0 is stored as free, since no object can start there.
        const Row row{static_cast<std::uint32_t>(number), static_cast<std::uint8_t>(e[17] == 'n' && offset != 0),
                      static_cast<std::uint16_t>(generation), offset, 0};
        (row.type == 1 ? rows_ : free_rows).push_back(row);
        lx.pos += 20;
        return true;
    }

    // "xref", subsections of "start count" and 20-byte entries, then "trailer" << >>.
    // In-use rows go to rows_, free ones to free_rows (for hybrid files).
    std::optional<Dictionary> table(Lexer& lx, std::vector<Row>& free_rows) {
        // Each round reads one subsection, until the word trailer. Nothing is returned for
        // whatever does not fit the form, and the caller takes that as damage.
        for (;;) {
            lx.skip_white();
            if (lx.keyword("trailer")) break;
            const auto first = lx.unsigned_integer();
            lx.skip_white();
            const auto count = lx.unsigned_integer();
            if (!first || !count) return std::nullopt;
            // nothing is allocated from the count: entries are read while bytes remain
            for (std::uint64_t k = 0; k < *count; ++k) {
                if (fixed_entry(lx, *first + k, free_rows)) continue;
                lx.skip_white();
                const auto offset = lx.unsigned_integer();
                lx.skip_white();
                const auto generation = lx.unsigned_integer();
                lx.skip_white();
                // The end is checked here because the next line reads a byte directly.
                if (!offset || !generation || lx.pos >= lx.end) return std::nullopt;
                const char kind = lx.s[lx.pos++];
                if (kind != 'n' && kind != 'f') return std::nullopt;
                const std::uint64_t number = *first + k;
                // Numbers or generations out of range condemn the whole table; a cross-reference
                // stream skips or clamps them instead.
                if (number > std::numeric_limits<std::uint32_t>::max() || *generation > 65535) return std::nullopt;
                const Row row{static_cast<std::uint32_t>(number), static_cast<std::uint8_t>(kind == 'n' && *offset != 0),
                              static_cast<std::uint16_t>(*generation), *offset, 0};
                (row.type == 1 ? rows_ : free_rows).push_back(row);
            }
        }
        lx.skip_white();
        auto t = parse_value(parser_, lx);
        if (!t || !std::holds_alternative<Dictionary>(t->value)) return std::nullopt;
        return std::get<Dictionary>(std::move(t->value));
    }

    // The cross-reference stream at an offset, its rows appended; its dictionary, or
    // nothing when there is none.
    std::expected<std::optional<Dictionary>, Error> xref_stream(std::uint64_t at) {
        if (at >= s_.size()) return std::nullopt;
        Lexer lx{s_, static_cast<std::size_t>(at), s_.size()};
        // This help has no length lookup, because rows_ is still incomplete while the sections are
        // being read.
        auto parsed = parse_indirect(parser_, lx, help());
        if (!parsed) {
            // Nesting too deep ends the load. Other parse failures mean that no cross-reference
            // stream is here, and the caller goes on to repair.
            if (parsed.error().too_deep) return std::unexpected(fatal(parsed.error(), std::nullopt));
            return std::nullopt;
        }
        auto* st = as<Stream>(&parsed->object);
        if (!st || name_of(st->dict, "Type") != "XRef") return std::nullopt;
        // A stream that is found but does not decode, or that passes a cap, is an error and not
        // damage, so no repair follows.
        auto data = inflate_structure(*st, parsed->id, at);
        if (!data) return std::unexpected(data.error());
        const auto* w = as<Array>(get(st->dict, "W"));
        if (!w || w->items.size() < 3) return std::nullopt;
        std::array<std::size_t, 3> widths{};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto* i = as<std::int64_t>(&w->items[k]);
            // Eight bytes are the most that fit into the 64-bit value built by field.
            if (!i || *i < 0 || *i > 8) return std::nullopt;
            widths[k] = static_cast<std::size_t>(*i);
        }
        const std::size_t entry = widths[0] + widths[1] + widths[2];
        // Pairs of first number and count. Without an /Index there is one pair, from 0 up to
        // /Size.
        std::vector<std::uint64_t> index;
        if (const auto* ix = as<Array>(get(st->dict, "Index"))) {
            for (const Object& o : ix->items) {
                const auto* i = as<std::int64_t>(&o);
                if (!i || *i < 0) return std::nullopt;
                index.push_back(static_cast<std::uint64_t>(*i));
            }
        } else if (const auto size = integer(st->dict, "Size"); size && *size >= 0) {
            index = {0, static_cast<std::uint64_t>(*size)};
        } else {
            return std::nullopt;
        }
        // With entries of zero bytes the cut-short test below could never end the loop, and it
        // would run for the declared count.
        if (entry == 0) return std::nullopt;
        std::size_t pos = 0;
        // Reads a big-endian number and moves pos; a width of 0 gives 0. With /W [1 2 1] the bytes
        // 01 01 2C 00 are type 1, offset 300, generation 0.
        auto field = [&](std::size_t width) {
            std::uint64_t v = 0;
            for (std::size_t k = 0; k < width; ++k) v = (v << 8) | static_cast<unsigned char>((*data)[pos++]);
            return v;
        };
        // An odd item left at the end of /Index is ignored.
        for (std::size_t k = 0; k + 1 < index.size(); k += 2) {
            // the declared count only bounds the loop; the data decides how many rows there are
            for (std::uint64_t n = 0; n < index[k + 1]; ++n) {
                // The rows read so far stay, and the section counts as read.
                if (data->size() - pos < entry) return std::optional<Dictionary>(std::move(st->dict));  // cut short
                const std::uint64_t number = index[k] + n;
                // A type field of width 0 means type 1; the other two fields default to 0.
                const std::uint64_t type = widths[0] ? field(widths[0]) : 1;
                const std::uint64_t f1 = field(widths[1]);
                const std::uint64_t f2 = field(widths[2]);
                // Skipped after its fields are read, so that pos stays in step with the entries.
                if (number > std::numeric_limits<std::uint32_t>::max()) continue;
                // Starts out as a free row. A type 1 entry at offset 0 stays that way and still
                // hides older rows of the same number.
                Row row{static_cast<std::uint32_t>(number), 0, 0, f1, 0};
                if (type == 1 && f1 != 0) {
                    row.type = 1;
                    // Clamped, not cut: a value of 65536 would otherwise turn into generation 0.
                    row.generation = static_cast<std::uint16_t>(std::min<std::uint64_t>(f2, 65535));
                } else if (type == 2) {
                    row.type = 2;
                    row.index = f2;
                } else if (type > 2) {
                    continue;  // reserved types mean null references; they claim nothing
                }
                rows_.push_back(row);
            }
        }
        return std::optional<Dictionary>(std::move(st->dict));
    }

    // ---- objects at their offsets

    // The newest row of each number, free rows included (a freed object stays free).
    void settle_rows() {
        // The sort has to be stable, as equal numbers must stay newest first for unique to keep
        // the right one. If number 5 comes at offset 900 and then at 100, the row at 900 remains.
        if (!std::ranges::is_sorted(rows_, {}, &Row::number)) std::ranges::stable_sort(rows_, {}, &Row::number);
        const auto dup = std::ranges::unique(rows_, {}, &Row::number);
        rows_.erase(dup.begin(), dup.end());
    }

    // A binary search, valid once settle_rows has sorted the rows and removed duplicates. Null
    // when no section mentions the number.
    const Row* row_of(std::uint32_t number) const {
        const auto it = std::ranges::lower_bound(rows_, number, {}, &Row::number);
        return it != rows_.end() && it->number == number ? &*it : nullptr;
    }

    // The object `id` at an offset, read without looking for stream ends: what is read
    // this way (a length, the /Encrypt dictionary) is no stream.
    std::optional<Object> parse_at(std::size_t offset, Id id) const {
        Lexer lx{s_, offset, s_.size()};
        // A parser of its own, because a length lookup can get here while parser_ is still busy
        // with the stream that needs it.
        Parser p;
        StreamHelp no_streams;
        no_streams.endstream_at_or_after = [](std::size_t) { return std::string_view::npos; };
        auto parsed = parse_indirect(p, lx, no_streams);
        // The header at the offset has to carry the wanted number and generation; otherwise the
        // offset belongs to something else.
        if (!parsed || parsed->id != id) return std::nullopt;
        return std::move(parsed->object);
    }

    // An indirect /Length: the integer object it names, read where the cross-references say.
    std::optional<std::int64_t> length_at(std::size_t offset, Id id) {
        // many streams may share one length object: it is read once
        const auto [cached, fresh] = lengths_.try_emplace(offset);
        // The id is remembered along with the value, so a request for another object at the same
        // offset gets nothing.
        if (!fresh) return cached->second.first == id ? cached->second.second : std::nullopt;
        cached->second.first = id;
        const auto parsed = parse_at(offset, id);
        // When there is no integer the entry stays empty, and that failure is remembered too.
        // parse_at gives its parser no length lookup, so this method is not entered again from
        // here.
        if (const auto* i = as<std::int64_t>(parsed ? &*parsed : nullptr)) cached->second.second = *i;
        return cached->second.second;
    }

    // ---- the security handler

    // Opens the trailer's /Encrypt, if any, with the empty password; `resolve` finds an
    // indirect one. False: it does not resolve.
    std::expected<bool, Error> open_encryption(const std::function<std::optional<Object>(Id)>& resolve) {
        const Object* e = get(doc_.trailer, "Encrypt");
        if (!e) return true;
        // Owns a resolved dictionary, so that dict stays valid until open_security has read it.
        std::optional<Object> held;
        const Dictionary* dict = as<Dictionary>(e);
        if (const auto* r = as<Reference>(e)) {
            // Recorded so that decrypt_object leaves this object alone. A dictionary written
            // directly in the trailer has no id and never passes through there.
            encrypt_id_ = r->id;
            held = resolve(r->id);
            dict = as<Dictionary>(held ? &*held : nullptr);
        }
        // Left to the caller: load_objects answers with a repair, and repair itself with an error.
        if (!dict) return false;
        // The first string of the trailer's /ID, or empty when there is none.
        std::string id;
        if (const auto* a = as<Array>(get(doc_.trailer, "ID")); a && !a->items.empty())
            if (const auto* first = as<String>(&a->items[0])) id = first->bytes;
        auto opened = open_security(*dict, id);
        if (!opened) return std::unexpected(Error{Error::Kind::encrypted, to_string(opened.error()), encrypt_id_, 0, 0});
        security_ = std::move(*opened);
        doc_.decrypted = true;
        // Decrypted stream data lives here and is shared with the document, so it outlasts the
        // Loader. A deque does not move its elements when it grows at the end, which keeps earlier
        // data in place.
        doc_.plain = std::make_shared<std::deque<std::string>>();
        return true;
    }

    // The crypt filter of a stream: its own /Crypt filter, else the one for its kind.
    std::optional<CryptMethod> stream_method(const Stream& st) const {
        // Looks at the first filter alone, whether /Filter is a name or an array, and takes the
        // matching first entry of /DecodeParms. security_ must be set.
        const Object* f = get(st.dict, "Filter");
        const Name* first = as<Name>(f);
        if (const auto* a = as<Array>(f); a && !a->items.empty()) first = as<Name>(&a->items[0]);
        if (first && first->bytes == "Crypt") {
            const Object* parms = get(st.dict, "DecodeParms");
            if (const auto* a = as<Array>(parms)) parms = a->items.empty() ? nullptr : &a->items[0];
            const auto* d = as<Dictionary>(parms);
            // Without a /Name the identity filter applies. An empty result means an unknown
            // filter, and the caller marks the stream undecryptable.
            return crypt_filter(*security_, (d ? name_of(*d, "Name") : std::nullopt).value_or("Identity"));
        }
        // Reached when no /Crypt filter comes first, as that one overrides the choice by type.
        const auto type = name_of(st.dict, "Type");
        if (type == "Metadata" && !security_->encrypt_metadata) return CryptMethod::identity;
        if (type == "EmbeddedFile") return security_->files;
        return security_->streams;
    }

    // Walks arrays and dictionaries in place. The id stays that of the enclosing indirect object
    // at every depth, because decrypt takes it as an input. A string that fails ends the load,
    // whereas a stream that fails is just marked.
    std::expected<void, Error> decrypt_strings(Id id, Object& o) {
        if (security_->strings == CryptMethod::identity) return {};
        if (auto* str = as<String>(&o)) {
            auto plain = decrypt(*security_, security_->strings, id, str->bytes);
            if (!plain) return std::unexpected(Error{Error::Kind::malformed, "a string does not decrypt: " + plain.error(), id, 0, 0});
            str->bytes = std::move(*plain);
        } else if (auto* a = as<Array>(&o)) {
            for (Object& item : a->items)
                if (auto r = decrypt_strings(id, item); !r) return r;
        } else if (auto* d = as<Dictionary>(&o)) {
            for (Entry& e : d->entries)
                if (auto r = decrypt_strings(id, e.value); !r) return r;
        }
        return {};
    }

    // Strings and stream data of an object read from the file (not from an object
    // stream, which was decrypted as a whole); never the /Encrypt dictionary nor a
    // cross-reference stream.
    std::expected<void, Error> decrypt_object(Id id, Object& o) {
        // The gate for the helpers: decrypt_strings and stream_method use security_ without
        // testing it.
        if (!security_ || id == encrypt_id_) return {};
        auto* st = as<Stream>(&o);
        if (!st) return decrypt_strings(id, o);
        if (name_of(st->dict, "Type") == "XRef") return {};
        for (Entry& e : st->dict.entries)
            if (auto r = decrypt_strings(id, e.value); !r) return r;
        // a stream that does not decrypt (an unknown /Crypt filter, broken AES data)
        // fails when it is decoded: the rest of the document may not need it
        const auto method = stream_method(*st);
        // Identity counts as decrypted although the data is unchanged, so a named /Crypt filter
        // lets it pass later on.
        st->crypt = method ? Stream::Crypt::decrypted : Stream::Crypt::undecryptable;
        if (method && *method != CryptMethod::identity) {
            // The plain text moves into doc_.plain and the stream is pointed at it. On failure the
            // stream keeps its encrypted data and is marked.
            auto plain = decrypt(*security_, *method, id, st->data);
            if (plain) st->data = doc_.plain->emplace_back(std::move(*plain));
            else st->crypt = Stream::Crypt::undecryptable;
        }
        return {};
    }

    // Answers false as soon as a row and the file disagree; run then throws away whatever was
    // stored up to that point.
    std::expected<bool, Error> load_objects() {
        settle_rows();
        // Finds an /Encrypt dictionary that stands at an offset of its own. One that the rows
        // place inside an object stream is not resolved, since object streams cannot be opened
        // before the handler exists.
        auto opened = open_encryption([this](Id id) -> std::optional<Object> {
            const Row* r = row_of(id.number);
            if (!r || r->type != 1 || r->field >= s_.size()) return std::nullopt;
            return parse_at(static_cast<std::size_t>(r->field), id);
        });
        if (!opened) return std::unexpected(opened.error());
        if (!*opened) return false;
        StreamHelp help = this->help();
        // A length object inside an object stream gives no length here, because those streams are
        // unpacked after the direct objects.
        help.length = [this](Id id) -> std::optional<std::int64_t> {
            const Row* r = row_of(id.number);
            if (!r || r->type != 1 || r->field >= s_.size()) return std::nullopt;
            return length_at(static_cast<std::size_t>(r->field), id);
        };
        // Pointers into rows_, so rows_ must not change from here on.
        std::vector<const Row*> direct;
        for (const Row& r : rows_) {
            if (r.number == 0 || r.type != 1) continue;
            if (r.field >= s_.size()) return false;
            direct.push_back(&r);
        }
        // in file order, no object inside another: every byte is parsed once
        if (!std::ranges::is_sorted(direct, {}, &Row::field)) std::ranges::sort(direct, {}, &Row::field);
        std::size_t end = 0;
        doc_.objects.reserve(direct.size());
        std::vector<std::size_t> object_streams;
        for (const Row* r : direct) {
            // Catches rows that point into an object already read, and two numbers that share an
            // offset. If one object covers bytes 100 to 250, a row at 180 is damage.
            if (r->field < end) return false;
            Lexer lx{s_, static_cast<std::size_t>(r->field), s_.size()};
            auto parsed = parse_indirect(parser_, lx, help);
            if (!parsed) {
                if (parsed.error().too_deep) return std::unexpected(fatal(parsed.error(), Id{r->number, r->generation}));
                return false;
            }
            // The object found has to be the one the row promised, generation included.
            if (parsed->id != Id{r->number, r->generation}) return false;
            end = parsed->end;
            if (auto k = keep(parsed->id, std::move(parsed->object), object_streams); !k) return std::unexpected(k.error());
        }
        auto unpacked = unpack(object_streams, true);
        if (!unpacked) return std::unexpected(unpacked.error());
        return true;
    }

    // Decrypts before asking the filter, so the filter sees plain strings. An object stream that
    // the filter refuses is not queued, and what it holds is not unpacked.
    std::expected<void, Error> keep(Id id, Object object, std::vector<std::size_t>& object_streams) {
        if (auto d = decrypt_object(id, object); !d) return d;
        if (options_.filter && !options_.filter(id, object)) return {};
        const auto* st = as<Stream>(&object);
        // The index the object is about to get, so this has to come before the push_back.
        if (st && name_of(st->dict, "Type") == "ObjStm") object_streams.push_back(doc_.objects.size());
        doc_.objects.push_back(Indirect{id, std::move(object)});
        return {};
    }

    // The objects of the object streams (indexes into doc_.objects). With the
    // cross-references, only what they place in a stream is taken from it; when
    // repairing, every object not found elsewhere.
    std::expected<void, Error> unpack(const std::vector<std::size_t>& streams, bool by_rows) {
        // Stays empty when the rows decide. In a repair it holds the numbers found directly in the
        // file, which take precedence over object streams.
        std::unordered_set<std::uint32_t> present;
        if (!by_rows)
            for (const Indirect& o : doc_.objects) present.insert(o.id.number);
        // Collected apart from doc_.objects, so that duplicates can be settled once all streams
        // are read.
        std::vector<Indirect> found;
        for (const std::size_t k : streams) {
            const Id stream_id = doc_.objects[k].id;
            // A row of type 2 names its object stream by number alone, and such a stream has
            // generation 0.
            if (by_rows && stream_id.generation != 0) continue;
            const Stream st = std::get<Stream>(doc_.objects[k].object.value);
            const std::uint64_t offset = static_cast<std::uint64_t>(st.data.data() - s_.data());
            auto data = inflate_structure(st, stream_id, offset);
            if (!data) return std::unexpected(data.error());
            const auto n = integer(st.dict, "N");
            const auto first = integer(st.dict, "First");
            auto broken = [&](std::string what) {
                return std::unexpected(Error{Error::Kind::malformed, "an object stream " + what, stream_id, offset, 0});
            };
            if (!n || *n < 0) return broken("has no /N of 0 or more");
            if (!first || *first < 0 || static_cast<std::uint64_t>(*first) > data->size())
                return broken("has a /First outside its data");
            // The header is confined to the bytes before /First, so an /N that is too large runs
            // out of pairs instead of reading into the objects.
            Lexer header{*data, 0, static_cast<std::size_t>(*first)};
            std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;  // grows with the header, not /N
            for (std::int64_t i = 0; i < *n; ++i) {
                header.skip_white();
                const auto number = header.unsigned_integer();
                header.skip_white();
                const auto at = header.unsigned_integer();
                if (!number || !at) return broken("has fewer header pairs than /N says");
                // The subtraction cannot wrap, as /First was checked against the size above.
                if (*at > data->size() - static_cast<std::size_t>(*first)) return broken("places an object outside its data");
                // Each object ends where the next one begins, so offsets must not fall; equal ones
                // pass this check.
                if (!pairs.empty() && *at < pairs.back().second) return broken("places its objects out of order");
                pairs.emplace_back(*number, *at);
            }
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                const auto [number, at] = pairs[i];
                // The number is skipped, but its offset still marks the end of the object before
                // it.
                if (number == 0 || number > std::numeric_limits<std::uint32_t>::max()) continue;
                const auto num = static_cast<std::uint32_t>(number);
                if (by_rows) {
                    // The row has to name this very stream, so an outdated copy in another object
                    // stream is passed over.
                    const Row* r = row_of(num);
                    if (!r || r->type != 2 || r->field != stream_id.number) continue;
                } else if (present.contains(num)) {
                    continue;
                }
                const std::size_t from = static_cast<std::size_t>(*first + at);
                // With /First 10, offsets 0 and 15 and 40 bytes of data, the first object gets
                // bytes 10 to 25 and the last one 25 to 40.
                const std::size_t to = i + 1 < pairs.size() ? static_cast<std::size_t>(*first + pairs[i + 1].second) : data->size();
                Lexer lx{*data, from, to};
                auto v = parse_value(parser_, lx);
                if (!v) {
                    if (v.error().too_deep) return std::unexpected(fatal(v.error(), Id{num, 0}));
                    return broken("holds an object " + std::to_string(num) + " that does not parse: " + v.error().what);
                }
                found.push_back(Indirect{{num, 0}, std::move(*v)});
            }
        }
        std::unordered_set<std::uint32_t> taken;
        // The number is marked as taken before the filter is asked, so an older copy does not step
        // in for a newer one that was refused.
        for (auto it = found.rbegin(); it != found.rend(); ++it) {  // a later stream wins
            if (!taken.insert(it->id.number).second) continue;
            if (options_.filter && !options_.filter(it->id, it->object)) continue;
            doc_.objects.push_back(std::move(*it));
        }
        return {};
    }

    // ---- repair: a linear scan for "N G obj" and "trailer"

    struct Header {
        // Where the object number begins, not the word obj, so that parse_indirect can start
        // there.
        std::size_t offset;
        Id id;
    };

    // Searches for obj and reads backwards from it; the result is in file order. An endobj is
    // dropped because no white space stands before its obj. For "12 0 obj" at offset 100 the word
    // is found at 105, the generation at 103, and the header starts at 100.
    std::vector<Header> headers() const {
        std::vector<Header> out;
        for (std::size_t at = s_.find("obj"); at != std::string_view::npos; at = s_.find("obj", at + 3)) {
            if (at + 3 < s_.size() && is_regular(s_[at + 3])) continue;
            std::size_t p = at;
            // Moves q to the first digit and returns the value. The run stops at 11 digits, which
            // fit in 64 bits; a longer one is refused, as another digit still stands before it. So
            // is "x12", where a regular character touches the number.
            auto digits_before = [&](std::size_t& q) -> std::optional<std::uint64_t> {
                std::size_t e = q;
                while (q > 0 && s_[q - 1] >= '0' && s_[q - 1] <= '9' && e - q < 11) --q;
                if (q == e || (q > 0 && is_regular(s_[q - 1]))) return std::nullopt;
                std::uint64_t v = 0;
                for (std::size_t k = q; k < e; ++k) v = v * 10 + static_cast<std::uint64_t>(s_[k] - '0');
                return v;
            };
            auto white_before = [&](std::size_t& q) {
                const std::size_t e = q;
                while (q > 0 && is_white(s_[q - 1])) --q;
                return q != e;
            };
            if (!white_before(p)) continue;
            const auto g = digits_before(p);
            if (!g || !white_before(p)) continue;
            const auto n = digits_before(p);
            if (!n || *n > std::numeric_limits<std::uint32_t>::max() || *g > 65535) continue;
            out.push_back({p, {static_cast<std::uint32_t>(*n), static_cast<std::uint16_t>(*g)}});
        }
        return out;
    }

    std::expected<void, Error> repair() {
        const std::vector<Header> found = headers();
        // The first header after a position, or the end of the file when there is none.
        auto next_header = [&](std::size_t pos) {
            const auto it = std::ranges::upper_bound(found, pos, {}, &Header::offset);
            return it == found.end() ? s_.size() : it->offset;
        };
        // the last header of each number, for indirect lengths
        std::vector<Header> latest = found;
        // Stable, so headers of one number stay in file order and r.back() below is the last one.
        // It works on a copy because found has to stay sorted by offset for next_header.
        std::ranges::stable_sort(latest, {}, [](const Header& h) { return h.id.number; });
        StreamHelp help = this->help();
        help.length = [&](Id id) -> std::optional<std::int64_t> {
            auto r = std::ranges::equal_range(latest, id.number, {}, [](const Header& h) { return h.id.number; });
            if (r.empty()) return std::nullopt;
            return length_at(r.back().offset, id);
        };
        help.window_after = next_header;
        std::vector<std::pair<Indirect, std::size_t>> parsed_objects;
        std::size_t end = 0;
        for (std::size_t k = 0; k < found.size(); ++k) {
            if (found[k].offset < end) continue;  // inside an object already read
            // each object is read up to the next header at most: the scan stays linear
            Lexer lx{s_, found[k].offset, k + 1 < found.size() ? found[k + 1].offset : s_.size()};
            auto parsed = parse_indirect(parser_, lx, help);
            // An object that does not parse is left out and the scan goes on; nesting too deep
            // still ends the load.
            if (!parsed) {
                if (parsed.error().too_deep) return std::unexpected(fatal(parsed.error(), found[k].id));
                continue;
            }
            // Text inside this object that looks like a header is passed over by the check above.
            end = parsed->end;
            parsed_objects.push_back({Indirect{parsed->id, std::move(parsed->object)}, found[k].offset});
        }
        // the last object of each number wins: later bytes are later updates
        std::ranges::stable_sort(parsed_objects, {}, [](const auto& p) { return p.first.id.number; });
        std::optional<Dictionary> xref_trailer;
        std::optional<Reference> catalog;
        std::vector<std::size_t> winners;
        for (std::size_t k = 0; k < parsed_objects.size(); ++k) {
            // Equal numbers now stand together in file order, so all but the last of them are
            // skipped.
            if (k + 1 < parsed_objects.size() && parsed_objects[k + 1].first.id.number == parsed_objects[k].first.id.number)
                continue;
            const Indirect& o = parsed_objects[k].first;
            // The loop goes by object number, so if several streams qualify the one with the
            // highest number remains. The same holds for the catalogue below.
            if (const auto* st = as<Stream>(&o.object); st && name_of(st->dict, "Type") == "XRef" && get(st->dict, "Root"))
                xref_trailer = st->dict;
            if (const auto* d = as<Dictionary>(&o.object); d && name_of(*d, "Type") == "Catalog") catalog = Reference{o.id};
            winners.push_back(k);
        }
        // the trailer: the last "trailer" dictionary naming a /Root, else a cross-reference
        // stream's, else one made for the catalogue
        std::optional<Dictionary> trailer;
        for (std::size_t at = s_.find("trailer"); at != std::string_view::npos;) {
            // Bounded by the next header, so a broken trailer cannot read on into the objects
            // behind it.
            Lexer lx{s_, at + 7, next_header(at)};
            lx.skip_white();
            auto t = parse_value(parser_, lx);
            if (t && std::holds_alternative<Dictionary>(t->value) && get(std::get<Dictionary>(t->value), "Root"))
                trailer = std::get<Dictionary>(std::move(t->value));
            at = s_.find("trailer", std::max(at + 7, lx.pos));  // not again inside what was just read
        }
        if (!trailer) trailer = std::move(xref_trailer);
        if (!trailer && catalog) {
            trailer.emplace();
            set(*trailer, "Root", Object{*catalog});
        }
        if (!trailer)
            return std::unexpected(Error{Error::Kind::malformed, "no trailer and no catalogue found", std::nullopt, 0, 0});
        // before the objects are kept: they are decrypted as they are
        doc_.trailer = std::move(*trailer);
        // These are offsets of sections that the scan has replaced.
        for (const char* key : {"Prev", "XRefStm"}) remove(doc_.trailer, key);
        // Copies the object, since the original is still to be moved into keep below. The
        // generation has to match as well.
        auto opened = open_encryption([&](Id id) -> std::optional<Object> {
            for (const std::size_t k : winners)
                if (parsed_objects[k].first.id == id) return parsed_objects[k].first.object;
            return std::nullopt;
        });
        if (!opened) return std::unexpected(opened.error());
        if (!*opened)
            return std::unexpected(Error{Error::Kind::encrypted, "the document is encrypted, but its /Encrypt dictionary is missing",
                                         encrypt_id_, 0, 0});
        std::vector<std::size_t> object_streams;
        // Moves the objects out of parsed_objects, so the resolver above must not be used after
        // this.
        for (const std::size_t k : winners) {
            Indirect& o = parsed_objects[k].first;
            if (auto kept = keep(o.id, std::move(o.object), object_streams); !kept) return std::unexpected(kept.error());
        }
        // Runs after the direct objects are all kept, because they decide what may still be taken
        // from a stream.
        auto unpacked = unpack(object_streams, false);
        if (!unpacked) return std::unexpected(unpacked.error());
        return {};
    }

    std::string_view s_;
    const LoadOptions& options_;
    Document doc_;
    // Newest section first while reading; sorted by number and without duplicates after
    // settle_rows.
    std::vector<Row> rows_;
    Parser parser_;
    std::vector<std::size_t> endstreams_;
    std::unordered_map<std::size_t, std::pair<Id, std::optional<std::int64_t>>> lengths_;
    // Tells an empty list that was built from one that was not: a file without any endstream is
    // searched once.
    bool endstreams_ready_ = false;
    // Unset when the document has no /Encrypt.
    std::optional<Security> security_;
    std::optional<Id> encrypt_id_;  // never decrypted
};

}  // namespace

// Stream data that needed no decryption keeps pointing into bytes, so bytes has to outlive the
// document returned.
std::expected<Document, Error> load(std::string_view bytes, const LoadOptions& options) {
    return Loader(bytes, options).run();
}

}  // namespace belvarn_formats::pdf
