// The invoice JSON envelope. Reading: one pass from the pull reader straight into the
// model, no value tree between. Writing: the model into a value tree, keys in byte order.
// Every record is read and written over one static table of its keys in declaration
// order, so no key can be read but not written; the table serves the object and the
// array form.

#include "core/invoice/invoice.hpp"
#include "core/json/json.hpp"
#include "core/numeric/decimal.hpp"
#include "core/numeric/numeric.hpp"
#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace belvarn::invoice {
namespace {

namespace js = belvarn::json;
using js::Event;
using js::Token;
using Kind = js::Error::Kind;
using Done = std::expected<void, js::Error>;

// one unit per object or array read: 127 levels are read, the 128th is refused
constexpr js::Limits limits{.max_depth = js::max_depth - 1};

// These phrases fill the expected part of an error. The last one also serves the length error of a
// sub line pair, so a change of wording shows up in both.
constexpr std::string_view a_string = "a string";
constexpr std::string_view a_sequence = "a sequence";
constexpr std::string_view a_decimal = "a Decimal type representing a fixed-point number";
constexpr std::string_view a_pair = "a tuple of size 2";

// The pull reader, and where the last token read ended: the errors that have no
// position of their own (model checks, missing keys, short arrays) point there.
class In {
public:
    explicit In(std::string_view bytes) : reader_(bytes, limits) {}

    // An event's end lies one past its last byte, so a token ending at 12 sets last_ to 11. The
    // test for an end above zero keeps the unsigned subtraction from wrapping round. When reading
    // fails, last_ stays on the token before.
    std::expected<Event, js::Error> next() {
        auto e = reader_.next();
        if (e && e->end > 0) last_ = e->end - 1;
        return e;
    }
    // Looking ahead leaves last_ alone, and so does skip(). Code that wants an error to point at a
    // peeked token has to consume it with next() first, which is why the readers below take a
    // closing bracket before they complain about the length.
    std::expected<Event, js::Error> peek() { return reader_.peek(); }
    Done skip() { return reader_.skip_value(); }
    std::size_t ahead() { return reader_.offset_ahead(); }
    std::size_t last() const { return last_; }

    // Errors are built without a place and get it here, where the byte offset is turned into a
    // position by the reader.
    std::unexpected<js::Error> fail(js::Error e, std::size_t offset) const {
        e.at = reader_.position(offset);
        return std::unexpected(std::move(e));
    }
    std::unexpected<js::Error> fail(Kind kind, std::size_t offset) const {
        return fail(js::Error{.kind = kind}, offset);
    }
    // For refusals by the model and not by the JSON syntax. The message travels in found, and the
    // place is the last byte of the token just consumed.
    std::unexpected<js::Error> custom(std::string message) const {
        return fail(js::Error{.kind = Kind::custom, .found = std::move(message)}, last_);
    }

private:
    js::Reader reader_;
    std::size_t last_ = 0;
};

// A value of the wrong kind: a container is refused at its bracket, anything else at its
// last byte.
std::unexpected<js::Error> invalid_type(const In& in, const Event& e, std::string_view expected) {
    const bool container = e.token == Token::begin_object || e.token == Token::begin_array;
    // For a `true` at offsets 10 to 13 the end is 14 and the error points at 13; for a `[` at
    // offset 10 it points at 10 itself.
    const std::size_t at = container ? e.offset : e.end - 1;
    // Describing the value can fail, and then the number itself is at fault: that is reported in
    // place of the wrong type.
    auto found = js::found(e);
    if (!found) return in.fail(Kind::invalid_number, at);
    return in.fail(js::Error{.kind = Kind::invalid_type, .found = std::move(*found), .expected = std::string(expected)},
                   at);
}

// The length is a count of elements, and the place is the last token read. Callers consume the
// closing bracket first, so the error points there.
std::unexpected<js::Error> invalid_length(const In& in, std::size_t length, std::string expected) {
    return in.fail(js::Error{.kind = Kind::invalid_length, .expected = std::move(expected), .length = length},
                   in.last());
}

// After the last element of a fixed array: its bracket, or the first element too many.
Done close_array(In& in) {
    // Call this only after every position has been read. In a pair written as [0, [], 5] the error
    // points at the first byte of the 5.
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token == Token::end_array) return {};
    return in.fail(Kind::trailing_characters, e->offset);
}

// ---------------------------------------------------------------------------------------
// Single values

// text, code and document reference alike
Done read(In& in, std::string& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::string) return invalid_type(in, *e, a_string);
    // The text is copied into the model, so the invoice doesn't depend on the event it came from.
    // On a wrong type out is left as it was.
    out.assign(e->text);
    return {};
}

Done read(In& in, Date& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::string) return invalid_type(in, *e, a_string);
    // Two kinds of refusal are kept apart: a value that is no string was a type error above, while
    // a string that is no date carries the model's own message.
    auto date = Date::try_from(std::string(e->text));
    if (!date) return in.custom(error::to_string(date.error()));
    out = *date;
    return {};
}

Done read(In& in, InvoiceAmount& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    // Amounts are accepted as strings only. A bare JSON number is refused here, unlike in the
    // decimal reader, so 12.5 fails where "12.5" goes on to the model's check.
    if (e->token != Token::string) return invalid_type(in, *e, a_string);
    auto amount = InvoiceAmount::try_from(std::string(e->text));
    if (!amount) return in.custom(error::to_string(amount.error()));
    out = *amount;
    return {};
}

// A JSON number with a point or an exponent from its own digits, trailing fraction zeros
// dropped: 2.50 is 2.5, 1.5e3 is 1500. Nothing when they do not fit the decimal type.
std::optional<numeric::Decimal> decimal_from_digits(std::string_view number) {
    // Without an exponent e is npos, and substr then yields the whole number as the mantissa.
    const std::size_t e = number.find_first_of("eE");
    std::string_view mantissa = number.substr(0, e);
    // Only a mantissa with a point may lose zeros; without this test 100 would shrink to 1. The
    // point also means the search finds a character to stop at. 2.50 loses one zero and gives 2.5,
    // while 3.00 loses two, ends as "3." and then drops the point.
    if (mantissa.find('.') != std::string_view::npos) {
        mantissa.remove_suffix(mantissa.size() - 1 - mantissa.find_last_not_of('0'));
        if (mantissa.ends_with('.')) mantissa.remove_suffix(1);
    }
    // The exponent is put back behind the trimmed mantissa, so 1.50e3 is parsed as 1.5e3. The two
    // cases must stay apart, as substr at npos would throw for a number without an exponent.
    const auto parsed = e == std::string_view::npos
                            ? numeric::parse_decimal(mantissa)
                            : numeric::parse_scientific(std::string(mantissa).append(number.substr(e)));
    if (!parsed) return std::nullopt;
    return numeric::normalize(*parsed);
}

// Takes a string or a number. A string is parsed as plain digits and then in scientific form. A
// number is tried in order of exactness: as an unsigned integer, as a signed one, from its own
// digits, and last by way of a double. Moving the double forward would let binary rounding change
// values the decimal type can hold exactly.
Done read(In& in, numeric::Decimal& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token == Token::string) {
        auto parsed = numeric::parse_decimal(e->text);
        if (!parsed) parsed = numeric::parse_scientific(e->text);
        if (!parsed)
            return in.fail(js::Error{.kind = Kind::invalid_value,
                                     .found = "string " + text::quoted(e->text),
                                     .expected = std::string(a_decimal)},
                           in.last());
        out = *parsed;
        return {};
    }
    if (e->token != Token::number) return invalid_type(in, *e, a_decimal);
    const auto value = js::number_value(e->text);
    if (!value) return in.fail(Kind::invalid_number, in.last());
    if (const auto* u = std::get_if<std::uint64_t>(&*value)) {
        // The result is used without a test, which rests on every unsigned 64-bit integer fitting
        // the decimal type at scale 0.
        out = *numeric::make_decimal(*u, 0);
        return {};
    }
    if (const auto* i = std::get_if<std::int64_t>(&*value)) {
        out = numeric::from_int(*i);
        return {};
    }
    if (const auto own = decimal_from_digits(e->text)) {
        out = *own;
        return {};
    }
    // more digits than the type holds: the shortest text of the double decides
    const double d = std::get<double>(*value);
    // float_text may end a whole number in ".0", which is cut so that 1500.0 is parsed as 1500.
    // There is no second try in scientific form here, so a text that plain parsing refuses ends as
    // an invalid value, quoted with its uncut form.
    std::string shortest = js::float_text(d);
    if (shortest.ends_with(".0")) shortest.resize(shortest.size() - 2);
    const auto parsed = numeric::parse_decimal(shortest);
    if (!parsed)
        return in.fail(js::Error{.kind = Kind::invalid_value,
                                 .found = "floating point `" + js::float_text(d) + "`",
                                 .expected = std::string(a_decimal)},
                       in.last());
    out = *parsed;
    return {};
}

// The wrappers are read as bare decimals, not as objects, and the matching value() overloads write
// them the same way. No range is checked at this point.
Done read(In& in, Quantity& out) { return read(in, out.value); }
Done read(In& in, Percentage& out) { return read(in, out.value); }
Done read(In& in, UnitPriceAmount& out) { return read(in, out.value); }

// A JSON integer from 0 to max; expected names the type ("u8", "usize").
Done read_unsigned(In& in, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::number) return invalid_type(in, *e, expected);
    const auto value = js::number_value(e->text);
    if (!value) return in.fail(Kind::invalid_number, in.last());
    // With a limit of 255, 1.5 is a type error because it is no integer, while -1 and 256 are
    // value errors: the first is held as a signed number, so the unsigned lookup gives nothing,
    // and the second exceeds the limit.
    if (std::holds_alternative<double>(*value)) return invalid_type(in, *e, expected);
    const auto* u = std::get_if<std::uint64_t>(&*value);
    if (!u || *u > max)
        return in.fail(
            js::Error{.kind = Kind::invalid_value, .found = *js::found(*e), .expected = std::string(expected)},
            in.last());
    out = *u;
    return {};
}

// One element of an attachment's content, which the JSON carries as an array of numbers from 0 to
// 255 and not as encoded text.
Done read(In& in, std::byte& out) {
    std::uint64_t value = 0;
    if (auto r = read_unsigned(in, 255, "u8", value); !r) return r;
    out = static_cast<std::byte>(value);
    return {};
}

// After a variant's value the one-key object must close.
Done close_variant(In& in) {
    // The offset has to be taken before next() moves on, as the error is reported at what lay
    // ahead and not at the end of the token that was consumed.
    const std::size_t at = in.ahead();
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::end_object) return in.fail(Kind::expected_value, at);
    return {};
}

constexpr auto& kind_names = document_kind_names;

// Accepts the name alone, "CreditNote", or an object with the name as its one key and null as its
// value, {"CreditNote": null}. The writer produces the first form.
Done read(In& in, DocumentKind& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    const auto name = [&](std::string_view text) -> Done {
        if (text == kind_names[0]) out = DocumentKind::Invoice;
        else if (text == kind_names[1]) out = DocumentKind::CreditNote;
        else
            return in.fail(js::Error{.kind = Kind::unknown_variant,
                                     .key = std::string(text),
                                     .expected = "`Invoice` or `CreditNote`"},
                           in.last());
        return {};
    };
    if (e->token == Token::string) return name(e->text);
    if (e->token != Token::begin_object) return in.fail(Kind::expected_value, e->offset);
    auto key = in.next();
    if (!key) return std::unexpected(key.error());
    // Catches the empty object, where the closing brace arrives in place of a key.
    if (key->token != Token::key) return in.fail(Kind::expected_value, key->offset);
    if (auto r = name(key->text); !r) return r;
    auto unit = in.next();  // the variant carries nothing
    if (!unit) return std::unexpected(unit.error());
    if (unit->token != Token::null) return invalid_type(in, *unit, "unit");
    return close_variant(in);
}

Done read(In& in, PaymentMeans& out);
Done read(In& in, Attachment& out);
Done read(In& in, extensions::SubLines& out);

// The null has to be seen before a value reader consumes it, hence the peek. Otherwise a value is
// created in place and filled. If that fails, out is left holding a half-read value, so callers
// must drop the whole result on an error, as read_envelope does.
template <class T>
Done read(In& in, std::optional<T>& out) {
    auto p = in.peek();
    if (!p) return std::unexpected(p.error());
    if (p->token == Token::null) {
        (void)in.next();
        out.reset();
        return {};
    }
    return read(in, out.emplace());
}

template <class T, class A>
Done read(In& in, std::vector<T, A>& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::begin_array) return invalid_type(in, *e, a_sequence);
    // Earlier contents go first, so a list is replaced and not extended. A null is no empty list
    // and is refused as a wrong type; a list is left empty by omitting its key or by writing [].
    out.clear();
    for (;;) {
        auto p = in.peek();
        if (!p) return std::unexpected(p.error());
        if (p->token == Token::end_array) {
            (void)in.next();
            return {};
        }
        // The element is created before it is read, so a failure leaves a partly filled last
        // element behind.
        if (auto r = read(in, out.emplace_back()); !r) return r;
    }
}

// ---------------------------------------------------------------------------------------
// Records

// One key of a record: its name, whether it must be there, whether it has a default
// (lists and the extension record: the array form may end before it), its reader, and
// its writer, which adds the member to the record's object (or leaves it out).
template <class R>
struct Key {
    std::string_view name;
    bool required = false;
    bool has_default = false;
    // Plain function pointers let the tables be built at compile time and let one loop handle
    // members of different types.
    Done (*read)(In&, R&) = nullptr;
    void (*write)(const R&, std::string_view name, js::Object&) = nullptr;
    json::Shape::Of shape = nullptr;
};

// Splits a pointer to member into the record it belongs to and the member's type, so that a table
// entry needs to name only the member.
template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using record = R;
    using type = T;
};

template <class T>
inline constexpr bool is_list = false;
template <class T, class A>
inline constexpr bool is_list<std::vector<T, A>> = true;

// Optionals are deliberately not counted here. In the object form a key may be missing, but in the
// array form an absent optional must be written as null: a contact given as ["Ann"] is refused,
// while ["Ann", null, null] is read.
template <class T>
inline constexpr bool defaults = is_list<T> || std::is_same_v<T, extensions::Extensions>;

// Each member gets its own function with the same signature for a given record, which is what the
// read pointer in Key needs. The overload of read is chosen by the member's type.
template <auto member>
Done read_member(In& in, typename MemberOf<decltype(member)>::record& record) {
    return read(in, record.*member);
}

// The keys of each record in declaration order. The names are the members' names.
template <class R>
struct Form;

// A type counts as a record once a Form with keys exists for it. That alone selects the generic
// reader, writer and shape, so adding a record means adding its table.
template <class R>
concept Record = requires { Form<R>::keys; };

// Declared this early because key() stores the address of the function for each member's type.
template <class T>
const json::Shape& shape();

// The writers are declared ahead of the optional and list templates because those call value() on
// types from other namespaces, and argument lookup doesn't reach into this unnamed one. An
// overload first declared further down would not be considered there. The readers are less
// exposed, as their In argument lives in this namespace.
template <Record R>
js::Value value(const R& record);

js::Value value(const std::string& text) { return {text}; }
js::Value value(const Date& date) { return {date::to_string(date)}; }
js::Value value(InvoiceAmount amount) { return {amount::to_string(amount)}; }
js::Value value(const numeric::Decimal& decimal);
js::Value value(const Quantity& q) { return value(q.value); }
js::Value value(const Percentage& p) { return value(p.value); }
js::Value value(const UnitPriceAmount& p) { return value(p.value); }
js::Value value(std::byte b);
js::Value value(DocumentKind kind);
js::Value value(const PaymentMeans& means);
js::Value value(const Attachment& attachment);
js::Value value(const extensions::SubLines& pair);

template <class T>
js::Value value(const std::optional<T>& v) {
    // Absence is written as null and not left out, so the written object still shows the key.
    if (!v) return {nullptr};
    return value(*v);
}

template <class T, class A>
js::Value value(const std::vector<T, A>& list) {
    js::Array out;
    out.reserve(list.size());
    for (const T& element : list) out.push_back(value(element));
    return {std::move(out)};
}

// Appends without sorting or looking for an earlier entry of the same name. The order of the
// written object comes entirely from the loop that calls the writers.
template <auto member>
void write_member(const typename MemberOf<decltype(member)>::record& record, std::string_view name, js::Object& out) {
    out.push_back({std::string(name), value(record.*member)});
}

// an Identifier's scheme and scheme version: left out rather than null
template <auto member>
void write_present(const typename MemberOf<decltype(member)>::record& record, std::string_view name,
                   js::Object& out) {
    // An absent member adds no entry at all, so an Identifier holding only the content P1 is
    // written as {"content": "P1"}.
    if (record.*member) write_member<member>(record, name, out);
}

// Unscoped on purpose of use: the tables write required and left_out bare. Within this namespace
// the word optional therefore also names an enumerator, distinct from std::optional.
enum Need : bool { optional = false, required = true };
enum Absent : bool { as_null = false, left_out = true };

// Derives the whole table entry from one member. The need counts for the object form only; whether
// the array form may end before the key follows from the member's type. The name must outlive the
// table, which the string literals passed here do.
template <auto member, Absent absent = as_null>
constexpr Key<typename MemberOf<decltype(member)>::record> key(std::string_view name, Need need = optional) {
    Key<typename MemberOf<decltype(member)>::record> k{.name = name,
                                                       .required = need == required,
                                                       .has_default = defaults<typename MemberOf<decltype(member)>::type>,
                                                       .read = &read_member<member>,
                                                       .shape = &shape<typename MemberOf<decltype(member)>::type>};
    // The choice is made at compile time because write_present tests the member as a condition,
    // which a string or a list member would not compile with.
    if constexpr (absent == left_out) k.write = &write_present<member>;
    else k.write = &write_member<member>;
    return k;
}


// The key's text is made from the member's own name, so renaming a member changes the JSON.
// BELVARN_KEY(Party, address, required) becomes key<&Party::address>("address", required); without
// a third argument the comma goes as well.
#define BELVARN_KEY(record, member, ...) key<&record::member>(#member __VA_OPT__(, ) __VA_ARGS__)

// The order of a table is the order of the array form, so ["123", "STI", "2.0"] is content, scheme
// and version; moving an entry changes what such arrays mean. The last two call key() directly
// because left_out is a template argument, which the macro doesn't pass.
template <>
struct Form<Identifier> {
    static constexpr std::array keys{
        BELVARN_KEY(Identifier, content, required),
        key<&Identifier::scheme, left_out>("scheme"),
        key<&Identifier::scheme_version, left_out>("scheme_version"),
    };
};

// No key is required, so {} is a complete address with nothing in it. The array form still needs
// all seven positions, with null for what is absent.
template <>
struct Form<PostalAddress> {
    static constexpr std::array keys{
        BELVARN_KEY(PostalAddress, line1),     BELVARN_KEY(PostalAddress, line2),
        BELVARN_KEY(PostalAddress, line3),     BELVARN_KEY(PostalAddress, city),
        BELVARN_KEY(PostalAddress, post_code), BELVARN_KEY(PostalAddress, subdivision),
        BELVARN_KEY(PostalAddress, country),
    };
};

template <>
struct Form<Contact> {
    static constexpr std::array keys{
        BELVARN_KEY(Contact, name),
        BELVARN_KEY(Contact, phone),
        BELVARN_KEY(Contact, email),
    };
};

// The address and the contact have to be there, yet their own keys are optional, so "contact": {}
// is enough to satisfy this table. A null would not be, as these members are records and not
// optionals.
template <>
struct Form<Party> {
    static constexpr std::array keys{
        BELVARN_KEY(Party, name),
        BELVARN_KEY(Party, trading_name),
        BELVARN_KEY(Party, identifiers),
        BELVARN_KEY(Party, legal_registration),
        BELVARN_KEY(Party, vat_identifier),
        BELVARN_KEY(Party, tax_registration),
        BELVARN_KEY(Party, additional_legal_information),
        BELVARN_KEY(Party, electronic_address),
        BELVARN_KEY(Party, address, required),
        BELVARN_KEY(Party, contact, required),
    };
};

template <>
struct Form<Payee> {
    static constexpr std::array keys{
        BELVARN_KEY(Payee, name),
        BELVARN_KEY(Payee, identifier),
        BELVARN_KEY(Payee, legal_registration),
    };
};

template <>
struct Form<TaxRepresentative> {
    static constexpr std::array keys{
        BELVARN_KEY(TaxRepresentative, name),
        BELVARN_KEY(TaxRepresentative, vat_identifier),
        BELVARN_KEY(TaxRepresentative, address, required),
    };
};

// The address may be missing or null here, unlike the one of a party or a tax representative,
// which their tables require.
template <>
struct Form<Delivery> {
    static constexpr std::array keys{
        BELVARN_KEY(Delivery, party_name),
        BELVARN_KEY(Delivery, location),
        BELVARN_KEY(Delivery, date),
        BELVARN_KEY(Delivery, address),
    };
};

template <>
struct Form<Period> {
    static constexpr std::array keys{BELVARN_KEY(Period, start), BELVARN_KEY(Period, end)};
};

template <>
struct Form<PrecedingInvoice> {
    static constexpr std::array keys{
        BELVARN_KEY(PrecedingInvoice, reference, required),
        BELVARN_KEY(PrecedingInvoice, issue_date),
    };
};

// Stands in for Attachment on both sides: the reader fills these parts and hands them to the
// model's check, and the writer builds them from an attachment. All three keys are required.
template <>
struct Form<attachment::Parts> {
    static constexpr std::array keys{
        BELVARN_KEY(attachment::Parts, content, required),
        BELVARN_KEY(attachment::Parts, mime_code, required),
        BELVARN_KEY(attachment::Parts, filename, required),
    };
};

template <>
struct Form<SupportingDocument> {
    static constexpr std::array keys{
        BELVARN_KEY(SupportingDocument, reference, required),
        BELVARN_KEY(SupportingDocument, description),
        BELVARN_KEY(SupportingDocument, uri),
        BELVARN_KEY(SupportingDocument, attachment),
    };
};

template <>
struct Form<ItemAttribute> {
    static constexpr std::array keys{BELVARN_KEY(ItemAttribute, name), BELVARN_KEY(ItemAttribute, value)};
};

// A list in the middle can't end the array form. An array of five elements stops before
// classification_identifiers, which has a default, but origin_country after it has none, so the
// array is refused with the length 6. Seven elements are enough, as only attributes is left to its
// default.
template <>
struct Form<Item> {
    static constexpr std::array keys{
        BELVARN_KEY(Item, name),
        BELVARN_KEY(Item, description),
        BELVARN_KEY(Item, seller_identifier),
        BELVARN_KEY(Item, buyer_identifier),
        BELVARN_KEY(Item, standard_identifier),
        BELVARN_KEY(Item, classification_identifiers),
        BELVARN_KEY(Item, origin_country),
        BELVARN_KEY(Item, attributes),
    };
};

template <>
struct Form<PriceDetails> {
    static constexpr std::array keys{
        BELVARN_KEY(PriceDetails, net_price, required),
        BELVARN_KEY(PriceDetails, price_discount),
        BELVARN_KEY(PriceDetails, gross_price),
        BELVARN_KEY(PriceDetails, base_quantity),
        BELVARN_KEY(PriceDetails, base_quantity_code),
    };
};

// The category is kept as the text that was read. A code that names no category is no reading
// error; categories_used later passes over it.
template <>
struct Form<LineVat> {
    static constexpr std::array keys{BELVARN_KEY(LineVat, category, required), BELVARN_KEY(LineVat, rate)};
};

template <>
struct Form<LineAllowanceCharge> {
    static constexpr std::array keys{
        BELVARN_KEY(LineAllowanceCharge, amount, required),
        BELVARN_KEY(LineAllowanceCharge, base_amount),
        BELVARN_KEY(LineAllowanceCharge, percentage),
        BELVARN_KEY(LineAllowanceCharge, reason),
        BELVARN_KEY(LineAllowanceCharge, reason_code),
    };
};

// The last key is a required record without a default, so the array form must spell out all 14
// positions, including the empty lists.
template <>
struct Form<InvoiceLine> {
    static constexpr std::array keys{
        BELVARN_KEY(InvoiceLine, id, required),
        BELVARN_KEY(InvoiceLine, note),
        BELVARN_KEY(InvoiceLine, order_line_reference),
        BELVARN_KEY(InvoiceLine, accounting_reference),
        BELVARN_KEY(InvoiceLine, object_identifier),
        BELVARN_KEY(InvoiceLine, quantity, required),
        BELVARN_KEY(InvoiceLine, unit_code, required),
        BELVARN_KEY(InvoiceLine, net_amount, required),
        BELVARN_KEY(InvoiceLine, period),
        BELVARN_KEY(InvoiceLine, allowances),
        BELVARN_KEY(InvoiceLine, charges),
        BELVARN_KEY(InvoiceLine, price, required),
        BELVARN_KEY(InvoiceLine, vat, required),
        BELVARN_KEY(InvoiceLine, item, required),
    };
};

// Differs from the line's table by vat in fourth place, which moves the reason and its code back
// by one in the array form. The two kinds of arrays can't be exchanged.
template <>
struct Form<DocumentAllowanceCharge> {
    static constexpr std::array keys{
        BELVARN_KEY(DocumentAllowanceCharge, amount, required),
        BELVARN_KEY(DocumentAllowanceCharge, base_amount),
        BELVARN_KEY(DocumentAllowanceCharge, percentage),
        BELVARN_KEY(DocumentAllowanceCharge, vat, required),
        BELVARN_KEY(DocumentAllowanceCharge, reason),
        BELVARN_KEY(DocumentAllowanceCharge, reason_code),
    };
};

template <>
struct Form<VatBreakdown> {
    static constexpr std::array keys{
        BELVARN_KEY(VatBreakdown, taxable_amount, required),
        BELVARN_KEY(VatBreakdown, tax_amount, required),
        BELVARN_KEY(VatBreakdown, category, required),
        BELVARN_KEY(VatBreakdown, rate),
        BELVARN_KEY(VatBreakdown, exemption_reason),
        BELVARN_KEY(VatBreakdown, exemption_reason_code),
    };
};

// Only the line, taxable, gross and due totals must be present. The sums are not compared with
// each other here: reading settles the form, not the arithmetic.
template <>
struct Form<DocumentTotals> {
    static constexpr std::array keys{
        BELVARN_KEY(DocumentTotals, line_total, required),
        BELVARN_KEY(DocumentTotals, allowance_total),
        BELVARN_KEY(DocumentTotals, charge_total),
        BELVARN_KEY(DocumentTotals, taxable_total, required),
        BELVARN_KEY(DocumentTotals, vat_total),
        BELVARN_KEY(DocumentTotals, vat_total_accounting),
        BELVARN_KEY(DocumentTotals, gross_total, required),
        BELVARN_KEY(DocumentTotals, paid),
        BELVARN_KEY(DocumentTotals, rounding),
        BELVARN_KEY(DocumentTotals, due, required),
    };
};

template <>
struct Form<CreditTransfer> {
    static constexpr std::array keys{
        BELVARN_KEY(CreditTransfer, account_identifier),
        BELVARN_KEY(CreditTransfer, account_name),
        BELVARN_KEY(CreditTransfer, provider_identifier),
    };
};

template <>
struct Form<PaymentCard> {
    static constexpr std::array keys{
        BELVARN_KEY(PaymentCard, primary_account_number),
        BELVARN_KEY(PaymentCard, holder_name),
    };
};

template <>
struct Form<DirectDebit> {
    static constexpr std::array keys{
        BELVARN_KEY(DirectDebit, mandate_reference),
        BELVARN_KEY(DirectDebit, creditor_identifier),
        BELVARN_KEY(DirectDebit, debited_account),
    };
};

// The means go through the variant reader further down, not through a table of their own, since
// the key inside them names the alternative.
template <>
struct Form<PaymentInstructions> {
    static constexpr std::array keys{
        BELVARN_KEY(PaymentInstructions, means_code),
        BELVARN_KEY(PaymentInstructions, means_text),
        BELVARN_KEY(PaymentInstructions, remittance_information),
        BELVARN_KEY(PaymentInstructions, means),
    };
};

template <>
struct Form<InvoiceNote> {
    static constexpr std::array keys{BELVARN_KEY(InvoiceNote, subject_code), BELVARN_KEY(InvoiceNote, note)};
};

template <>
struct Form<extensions::AdvancePayment> {
    static constexpr std::array keys{
        BELVARN_KEY(extensions::AdvancePayment, gross, required),
        BELVARN_KEY(extensions::AdvancePayment, received_on),
        BELVARN_KEY(extensions::AdvancePayment, tax),
        BELVARN_KEY(extensions::AdvancePayment, reference),
        BELVARN_KEY(extensions::AdvancePayment, reference_date),
    };
};

// An object with its own unit code, whereas the quantity of an invoice line is a bare decimal with
// the unit beside it.
template <>
struct Form<extensions::SubLineQuantity> {
    static constexpr std::array keys{
        BELVARN_KEY(extensions::SubLineQuantity, value, required),
        BELVARN_KEY(extensions::SubLineQuantity, unit_code),
    };
};

// The children are a list of this same record, so reading, writing and shapes all recurse through
// this table. When reading, the nesting is bounded by the reader's depth limit. The order is not
// that of an invoice line: net_amount stands before the references, which matters for the array
// form.
template <>
struct Form<extensions::SubInvoiceLine> {
    static constexpr std::array keys{
        BELVARN_KEY(extensions::SubInvoiceLine, id, required),
        BELVARN_KEY(extensions::SubInvoiceLine, note),
        BELVARN_KEY(extensions::SubInvoiceLine, object_identifier),
        BELVARN_KEY(extensions::SubInvoiceLine, quantity),
        BELVARN_KEY(extensions::SubInvoiceLine, net_amount, required),
        BELVARN_KEY(extensions::SubInvoiceLine, order_line_reference),
        BELVARN_KEY(extensions::SubInvoiceLine, accounting_reference),
        BELVARN_KEY(extensions::SubInvoiceLine, period),
        BELVARN_KEY(extensions::SubInvoiceLine, allowances),
        BELVARN_KEY(extensions::SubInvoiceLine, charges),
        BELVARN_KEY(extensions::SubInvoiceLine, item, required),
        BELVARN_KEY(extensions::SubInvoiceLine, vat),
        BELVARN_KEY(extensions::SubInvoiceLine, price),
        BELVARN_KEY(extensions::SubInvoiceLine, children),
    };
};

template <>
struct Form<extensions::ThirdPartyPayment> {
    static constexpr std::array keys{
        BELVARN_KEY(extensions::ThirdPartyPayment, payment_type),
        BELVARN_KEY(extensions::ThirdPartyPayment, amount),
        BELVARN_KEY(extensions::ThirdPartyPayment, description),
    };
};

// Each member is a list, so both {} and [] read as extensions with nothing in them.
template <>
struct Form<extensions::Extensions> {
    static constexpr std::array keys{
        BELVARN_KEY(extensions::Extensions, advance_payments),
        BELVARN_KEY(extensions::Extensions, sub_invoice_lines),
        BELVARN_KEY(extensions::Extensions, third_party_payments),
    };
};

// the body
template <>
struct Form<Invoice> {
    // Just kind, seller, buyer and totals are required; an invoice without a number or a date is
    // read with the field absent and not refused. In the array form only extensions may be left
    // off, because totals before it has no default. The 38 keys stay below the 64 that the record
    // reader can track.
    static constexpr std::array keys{
        BELVARN_KEY(Invoice, kind, required),
        BELVARN_KEY(Invoice, specification_id),
        BELVARN_KEY(Invoice, business_process),
        BELVARN_KEY(Invoice, number),
        BELVARN_KEY(Invoice, issue_date),
        BELVARN_KEY(Invoice, type_code),
        BELVARN_KEY(Invoice, currency),
        BELVARN_KEY(Invoice, vat_accounting_currency),
        BELVARN_KEY(Invoice, vat_point_date),
        BELVARN_KEY(Invoice, vat_point_date_code),
        BELVARN_KEY(Invoice, due_date),
        BELVARN_KEY(Invoice, buyer_reference),
        BELVARN_KEY(Invoice, project_reference),
        BELVARN_KEY(Invoice, contract_reference),
        BELVARN_KEY(Invoice, purchase_order_reference),
        BELVARN_KEY(Invoice, sales_order_reference),
        BELVARN_KEY(Invoice, receiving_advice_reference),
        BELVARN_KEY(Invoice, despatch_advice_reference),
        BELVARN_KEY(Invoice, tender_reference),
        BELVARN_KEY(Invoice, object_identifier),
        BELVARN_KEY(Invoice, accounting_reference),
        BELVARN_KEY(Invoice, payment_terms),
        BELVARN_KEY(Invoice, notes),
        BELVARN_KEY(Invoice, preceding_invoices),
        BELVARN_KEY(Invoice, seller, required),
        BELVARN_KEY(Invoice, buyer, required),
        BELVARN_KEY(Invoice, payee),
        BELVARN_KEY(Invoice, tax_representative),
        BELVARN_KEY(Invoice, delivery),
        BELVARN_KEY(Invoice, invoicing_period),
        BELVARN_KEY(Invoice, payment),
        BELVARN_KEY(Invoice, allowances),
        BELVARN_KEY(Invoice, charges),
        BELVARN_KEY(Invoice, vat_breakdown),
        BELVARN_KEY(Invoice, attachments),
        BELVARN_KEY(Invoice, lines),
        BELVARN_KEY(Invoice, totals, required),
        BELVARN_KEY(Invoice, extensions),
    };
};

#undef BELVARN_KEY


// "struct Party with 10 elements"
template <Record R>
std::string length_description() {
    // The count is taken from the table, so the message follows when a key is added.
    return std::string(R::type_description) + " with " + std::to_string(Form<R>::keys.size()) + " elements";
}

// The positions of a record's keys in the byte order of their names: the order of the
// written object.
template <Record R>
constexpr auto byte_order() {
    constexpr auto& keys = Form<R>::keys;
    std::array<std::uint8_t, keys.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i);
    // Views of char compare as unsigned bytes, which gives byte order whatever the locale. For a
    // contact, declared as name, phone, email, the result is 2, 0, 1. A shorter name comes before
    // a longer one that starts with it, so scheme precedes scheme_version.
    std::ranges::sort(order, [&](std::uint8_t a, std::uint8_t b) { return keys[a].name < keys[b].name; });
    return order;
}

// ---------------------------------------------------------------------------------------
// Shapes: what the writer makes of each type

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
// Marks the types that are compared by value. A new decimal type needs its own line here, since
// without one its shape falls through to plain and 2.5 and 2.50 would count as different texts.
template <class T>
inline constexpr bool is_decimal = false;
template <>
inline constexpr bool is_decimal<InvoiceAmount> = true;
template <>
inline constexpr bool is_decimal<numeric::Decimal> = true;
template <>
inline constexpr bool is_decimal<Quantity> = true;
template <>
inline constexpr bool is_decimal<Percentage> = true;
template <>
inline constexpr bool is_decimal<UnitPriceAmount> = true;

template <Record R>
constexpr auto fields_of() {
    // Uses the same table and the same order as the record writer, so the fields of a shape line
    // up with the members of a written object, apart from those that were left out.
    constexpr auto& keys = Form<R>::keys;
    constexpr auto order = byte_order<R>();
    std::array<json::Shape::Field, keys.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {keys[order[i]].name, keys[order[i]].shape};
    return out;
}

template <std::size_t... I>
constexpr auto means_fields(std::index_sequence<I...>) {
    // Pairs the name at each index with the alternative at the same index, so payment_means_names
    // has to follow the order of the variant.
    return std::array<json::Shape::Field, sizeof...(I)>{
        json::Shape::Field{payment_means_names[I], &shape<std::variant_alternative_t<I, PaymentMeans>>}...};
}

template <class T>
const json::Shape& shape() {
    using S = json::Shape;
    if constexpr (is_optional<T>) {
        return shape<typename T::value_type>();  // absent is null, whatever the field
    } else if constexpr (std::is_same_v<T, Attachment>) {
        // The writer turns an attachment into its parts, so the shape has to be that of the parts.
        return shape<attachment::Parts>();
    } else if constexpr (is_list<T>) {
        // Stores the address of the element's shape function and doesn't call it. That ends the
        // recursion for sub lines, which contain themselves. The array is static because the shape
        // only keeps a span over it, and callers keep references to the shape.
        static constexpr std::array<S::Of, 1> element{&shape<typename T::value_type>};
        static constexpr S s{.kind = S::Kind::list, .elements = element};
        return s;
    } else if constexpr (Record<T>) {
        static constexpr auto fields = fields_of<T>();
        static constexpr S s{.kind = S::Kind::record, .fields = fields};
        return s;
    } else if constexpr (std::is_same_v<T, PaymentMeans>) {
        // {variant name: its value}
        static constexpr auto fields = means_fields(std::make_index_sequence<std::variant_size_v<PaymentMeans>>());
        static constexpr S s{.kind = S::Kind::record, .fields = fields};
        return s;
    } else if constexpr (std::is_same_v<T, extensions::SubLines>) {
        // [line position, [sub lines...]]
        static constexpr std::array<S::Of, 2> elements{&shape<std::size_t>, &shape<typename T::second_type>};
        static constexpr S s{.kind = S::Kind::tuple, .elements = elements};
        return s;
    } else if constexpr (is_decimal<T>) {
        static constexpr S s{.kind = S::Kind::decimal};
        return s;
    } else {
        // Whatever matched nothing above ends here without a complaint: strings, dates, bytes, the
        // document kind and the line position of a sub line pair.
        static constexpr S s{};
        return s;
    }
}

template <Record R>
js::Value value(const R& record) {
    static constexpr auto& keys = Form<R>::keys;
    static constexpr auto order = byte_order<R>();
    js::Object out;
    out.reserve(keys.size());
    // The indices run in byte order while the table stays in declaration order, so a contact is
    // written as email, name, phone. Each writer decides for itself whether an entry is added.
    for (const std::uint8_t i : order) keys[i].write(record, keys[i].name, out);
    return {std::move(out)};
}

template <Record R>
Done read(In& in, R& out) {
    static constexpr auto& keys = Form<R>::keys;
    static_assert(keys.size() <= 64, "met keys are bits of one word");
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    // In the array form the position alone decides which member is read. Required plays no part;
    // what counts is whether the members after an early end have defaults.
    if (e->token == Token::begin_array) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto p = in.peek();
            if (!p) return std::unexpected(p.error());
            if (p->token == Token::end_array) {
                (void)in.next();
                // what is left takes its default, up to the first value without one
                for (std::size_t k = i; k < keys.size(); ++k)
                    if (!keys[k].has_default) return invalid_length(in, k, length_description<R>());
                return {};
            }
            if (auto r = keys[i].read(in, out); !r) return r;
        }
        // All positions are filled, so the next token has to be the closing bracket.
        return close_array(in);
    }
    if (e->token != Token::begin_object) return invalid_type(in, *e, R::type_description);
    std::uint64_t met = 0;
    for (;;) {
        auto k = in.next();
        if (!k) return std::unexpected(k.error());
        if (k->token == Token::end_object) break;
        std::size_t index = 0;
        while (index < keys.size() && keys[index].name != k->text) ++index;
        // A key the table doesn't know is skipped with its whole value, however deep. Such keys
        // are not remembered, so repeating one is no error. The envelope around the invoice is
        // stricter and refuses unknown keys.
        if (index == keys.size()) {
            if (auto r = in.skip(); !r) return r;
            continue;
        }
        // One bit per table position; the shift is valid because the assertion above keeps the
        // index below 64.
        const std::uint64_t bit = std::uint64_t{1} << index;
        // Tested before the value is read, so the first value is not overwritten. The error points
        // at the last byte of the second key and not at its value.
        if (met & bit)
            return in.fail(js::Error{.kind = Kind::duplicate_field, .key = std::string(k->text)}, k->end - 1);
        met |= bit;
        if (auto r = keys[index].read(in, out); !r) return r;
    }
    // Runs only after the closing brace, as the keys may come in any order. The first missing key
    // in declaration order is reported: a party with neither address nor contact is refused for
    // the address, at the closing brace.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].required && !(met & (std::uint64_t{1} << i)))
            return in.fail(js::Error{.kind = Kind::missing_field, .key = std::string(keys[i].name)}, in.last());
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Values made of records

Done read(In& in, PaymentMeans& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    const auto variant = [&](std::string_view name) -> std::size_t {
        // A name that is not in the list gives the size of the list, which the callers below test
        // for or let fall into the default case.
        std::size_t index = 0;
        while (index < std::size(payment_means_names) && payment_means_names[index] != name) ++index;
        return index;
    };
    const auto unknown = [&](std::string_view name) {
        return in.fail(js::Error{.kind = Kind::unknown_variant,
                                 .key = std::string(name),
                                 .expected = "one of `CreditTransfer`, `Card`, `DirectDebit`"},
                       in.last());
    };
    if (e->token == Token::string) {
        // A bare string can't succeed, but the message differs: a known name such as "Card" lacks
        // its value, while an unknown one is reported as an unknown variant.
        if (variant(e->text) == std::size(payment_means_names)) return unknown(e->text);
        // every variant carries a value
        return in.fail(js::Error{.kind = Kind::invalid_type, .found = "unit variant", .expected = "newtype variant"},
                       in.last());
    }
    if (e->token != Token::begin_object) return in.fail(Kind::expected_value, e->offset);
    auto key = in.next();
    if (!key) return std::unexpected(key.error());
    if (key->token != Token::key) return in.fail(Kind::expected_value, key->offset);
    Done r;
    // The case numbers are positions in payment_means_names as well as in the variant. The
    // assertion below catches a fourth alternative but not a change of order, so both have to be
    // changed together.
    switch (variant(key->text)) {
    case 0: r = read(in, out.emplace<0>()); break;
    case 1: r = read(in, out.emplace<1>()); break;
    case 2: r = read(in, out.emplace<2>()); break;
    default: return unknown(key->text);
    }
    static_assert(std::variant_size_v<PaymentMeans> == 3);
    // An error inside the value comes first; only then must the object close, so a second key next
    // to the variant's name is refused.
    if (!r) return r;
    return close_variant(in);
}

Done read(In& in, Attachment& out) {
    attachment::Parts parts;
    // Reads the parts as an ordinary record, in either form, before the model looks at them. By
    // then the closing bracket was the last token, so a refused attachment is reported at its end
    // and not at the part that caused it.
    if (auto r = read(in, parts); !r) return r;
    auto attachment = Attachment::try_from(std::move(parts));
    if (!attachment) return in.custom(attachment::to_string(attachment.error()));
    out = std::move(*attachment);
    return {};
}

// [line position, [sub lines...]]
Done read(In& in, extensions::SubLines& out) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::begin_array) return invalid_type(in, *e, a_pair);
    // Tells whether the array ends here. The bracket is consumed only when it is found, so on
    // false the next value is still waiting to be read.
    const auto ended = [&]() -> std::expected<bool, js::Error> {
        auto p = in.peek();
        if (!p) return std::unexpected(p.error());
        if (p->token != Token::end_array) return false;
        (void)in.next();
        return true;
    };
    // The loop looks for an early end before each of the two positions: [] is refused with length
    // 0 and [3] with length 1. The second round stops after that look, and the sub lines are read
    // below.
    for (std::size_t index = 0; index < 2; ++index) {
        auto end = ended();
        if (!end) return std::unexpected(end.error());
        if (*end) return invalid_length(in, index, std::string(a_pair));
        if (index == 1) break;
        std::uint64_t position = 0;
        if (auto r = read_unsigned(in, std::numeric_limits<std::size_t>::max(), "usize", position); !r) return r;
        // The cast loses nothing, as the limit passed above is the largest value of the target
        // type.
        out.first = static_cast<std::size_t>(position);
    }
    if (auto r = read(in, out.second); !r) return r;
    return close_array(in);
}

js::Value value(const numeric::Decimal& decimal) {
    std::array<char, numeric::max_chars> text{};
    // The text is not zero-terminated as far as this code relies on it; its length comes from the
    // returned end. The result is a JSON string, which keeps the digits out of reach of readers
    // that turn numbers into doubles.
    const char* end = numeric::to_chars(text.data(), decimal);
    return {std::string(text.data(), static_cast<std::size_t>(end - text.data()))};
}

// Written as a number, matching the byte reader: the bytes 1 and 0 of an attachment become [1, 0].
js::Value value(std::byte b) { return {js::Number{std::to_string(std::to_integer<unsigned>(b))}}; }

// The enumeration's value is the index, so the names must keep its order. The reader relies on the
// same positions 0 and 1.
js::Value value(DocumentKind kind) { return {std::string(kind_names[static_cast<std::size_t>(kind)])}; }

js::Value value(const PaymentMeans& means) {
    js::Object out;
    // Gives an object with a single key, for example {"Card": {...}}; for credit transfers the
    // value under the key is a list. The name is looked up by the index of the alternative that is
    // held.
    std::visit([&](const auto& v) { out.push_back({std::string(payment_means_names[means.index()]), value(v)}); },
               means);
    return {std::move(out)};
}

js::Value value(const Attachment& attachment) {
    // The parts are set by position, so this line depends on content, MIME code and filename being
    // declared in that order. They are copies, and the attachment stays as it is.
    return value(attachment::Parts{attachment.content, attachment.mime_code, attachment.filename});
}

// an initializer list would copy the sub lines' tree
js::Value value(const extensions::SubLines& pair) {
    js::Array out;
    out.reserve(2);
    // The position goes out as a number and not as a string, because read_unsigned accepts nothing
    // else.
    out.push_back({js::Number{std::to_string(pair.first)}});
    out.push_back(value(pair.second));
    return {std::move(out)};
}

// ---------------------------------------------------------------------------------------
// The envelope

constexpr std::string_view version_key = "belvarn";
constexpr std::string_view body_key = "invoice";

Done read_version(In& in) {
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token != Token::string) return invalid_type(in, *e, a_string);
    // Compared as text and in full, so "0.1" is another version than "0.10". The number 0.10 was
    // refused above as a wrong type.
    if (e->text != envelope_version)
        return in.custom("Invoice JSON version " + text::quoted(e->text) + "; this build reads version " +
                         text::quoted(envelope_version));
    return {};
}

std::expected<Invoice, js::Error> read_envelope(std::string_view bytes) {
    In in(bytes);
    std::optional<Invoice> body;
    const auto read_body = [&]() -> Done {
        // Each body is read into a fresh invoice and kept only when it was read whole. Fields of
        // an earlier body can't linger in a later one, and a failed read never reaches the result.
        Invoice invoice;
        if (auto r = read(in, invoice); !r) return r;
        body = std::move(invoice);  // a later body replaces an earlier one
        return {};
    };
    auto e = in.next();
    if (!e) return std::unexpected(e.error());
    if (e->token == Token::begin_object) {
        // The keys may come in either order, so whether a version was given is known only at the
        // closing brace. With the body first, an error inside it is reported before the version is
        // even seen.
        bool version = false;
        for (;;) {
            auto k = in.next();
            if (!k) return std::unexpected(k.error());
            if (k->token == Token::end_object) break;
            if (k->text == version_key) {
                if (auto r = read_version(in); !r) return std::unexpected(r.error());
                version = true;
            } else if (k->text == body_key) {
                if (auto r = read_body(); !r) return std::unexpected(r.error());
            } else {
                // Unlike in the records below it, an unknown key is an error here, placed at the
                // key's last byte.
                return in.fail(js::Error{.kind = Kind::unknown_field,
                                         .key = std::string(k->text),
                                         .expected = "`belvarn` or `invoice`"},
                               k->end - 1);
            }
        }
        // The version is asked for before the body, so {} is answered with the message that this
        // is no envelope and not with a missing invoice.
        if (!version)
            return in.custom("not an Invoice envelope: no \"belvarn\" version (this build reads " +
                             text::quoted(envelope_version) + ")");
        if (!body) return in.fail(js::Error{.kind = Kind::missing_field, .key = std::string(body_key)}, in.last());
    } else if (e->token == Token::begin_array) {
        // The array form is the version and then the body, ["0.10", {...}]. An empty array is
        // refused with length 0 and one holding just the version with length 1.
        for (std::size_t index = 0; index < 2; ++index) {
            auto p = in.peek();
            if (!p) return std::unexpected(p.error());
            if (p->token == Token::end_array) {
                (void)in.next();
                return invalid_length(in, index, std::string(envelope_description));
            }
            if (auto r = index == 0 ? read_version(in) : read_body(); !r) return std::unexpected(r.error());
        }
        if (auto r = close_array(in); !r) return std::unexpected(r.error());
    } else {
        return invalid_type(in, *e, envelope_description);
    }
    auto end = in.next();  // blanks only, or trailing characters
    if (!end) return std::unexpected(end.error());
    // The body is present on each path that gets here: the object form has tested for it, and the
    // array form has read its second position.
    return std::move(*body);
}

}  // namespace

std::expected<Invoice, belvarn::json::Error> Invoice::deserialize(std::string_view bytes) {
    return read_envelope(bytes);
}

std::expected<belvarn::json::Value, belvarn::json::Error> Invoice::serialize(const Invoice& invoice) {
    // In this namespace json means invoice::json, declared in the header, and not the library of
    // the value tree, which is reached as js.
    auto body = json::serialize(json::Out{invoice});
    if (!body) return std::unexpected(std::move(body.error()));
    // belvarn before invoice: byte order; pushed, as an initializer list would copy the body
    js::Object envelope;
    envelope.reserve(2);
    envelope.push_back({std::string(version_key), {std::string(envelope_version)}});
    // The body is moved in, so the tree of a large invoice is not built twice.
    envelope.push_back({std::string(body_key), std::move(*body)});
    return js::Value{std::move(envelope)};
}

namespace json {

std::expected<belvarn::json::Value, belvarn::json::Error> serialize(Out out) {
    // Without a mask the body is an ordinary record. The loop below must write the same keys in
    // the same order, and differs only in the lines.
    if (out.lines_as_null.empty()) return value(out.invoice);
    static constexpr auto& keys = Form<Invoice>::keys;
    static constexpr auto order = byte_order<Invoice>();
    constexpr std::string_view lines_key = "lines";
    js::Object body;
    body.reserve(keys.size());
    for (const std::uint8_t i : order) {
        // The name is compared with the table's, so renaming the member without changing lines_key
        // would send the lines through the ordinary writer and the mask would have no effect.
        if (keys[i].name != lines_key) {
            keys[i].write(out.invoice, keys[i].name, body);
            continue;
        }
        js::Array lines;
        lines.reserve(out.invoice.lines.size());
        for (std::size_t n = 0; n < out.invoice.lines.size(); ++n) {
            // A mask shorter than the list leaves the remaining lines written in full: true, false
            // over three lines gives null, tree, tree. The array keeps one entry per line, so the
            // indices still match the invoice, and surplus entries of the mask are not read.
            const bool as_null = n < out.lines_as_null.size() && out.lines_as_null[n];
            lines.push_back(as_null ? js::Value{nullptr} : value(out.invoice.lines[n]));
        }
        body.push_back({std::string(lines_key), {std::move(lines)}});
    }
    return js::Value{std::move(body)};
}

const Shape* field(const Shape& record, std::string_view name) {
    // Shapes that are no records have no fields, so the loop finds nothing and the answer is
    // nullptr. The field's shape function is called only for the match, which lets a walk go as
    // deep into nested sub lines as the data does.
    for (const Shape::Field& f : record.fields)
        if (f.name == name) return &f.shape();
    return nullptr;
}

const Shape* element(const Shape& array, std::size_t index) {
    // For a list the index is not looked at, as the shape knows nothing of the actual length. For
    // a sub line pair, index 0 gives a plain value, 1 the list of sub lines, and 2 nullptr.
    if (array.kind == Shape::Kind::list) return &array.elements.front()();
    if (array.kind == Shape::Kind::tuple && index < array.elements.size()) return &array.elements[index]();
    return nullptr;
}

// The starting point for field() and element(): from here "lines", then some index, then
// "net_amount" leads to a decimal. The shape is static, so pointers into it stay valid.
const Shape& body_shape() { return shape<Invoice>(); }

}  // namespace json

}  // namespace belvarn::invoice
