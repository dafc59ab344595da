/*
 * Checks how party elements, addresses, deliveries and periods turn into model values and entries.
 * Some tests hand a parsed fragment straight to one Reader method; the others go through
 * read_with_totals and look at the resulting invoice, so they also cover how the elements are
 * found and stored. An unknown child is noted in two stages: its path lands in the set
 * reader.record.unmapped, and finish turns the set into entries. Tests that stop before finish
 * therefore look at the set, while the others compare entries as text.
 */
#include "formats/ubl/read/read.hpp"
#include "formats/ubl/read/fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using belvarn::identifier::Identifier;
using namespace belvarn::invoice;
using fixture::texts;
using report::Kind;

using fixture::read_with_totals;
using report::not_mapped_message;

// Reads the document element of a fragment as a party; the entries are those of finish.
std::pair<Party, std::vector<Entry>> read_party(std::string_view children) {
    // The fixture puts the children inside an element called Party. A new Reader for each call
    // keeps the entries of one fragment out of the next.
    const fixture::Parsed parsed(fixture::document(children, "Party"));
    Reader reader;
    Party p = reader.party(parsed.root());
    // finish is called on an rvalue, so reader must not be used after it; p is a separate object
    // and stays valid.
    return {std::move(p), std::move(reader).finish()};
}

// One fragment reaches each named branch of party(), the leaf table and, with WebsiteURI, the
// unknown case. The third PartyIdentification has no ID and must add neither an identifier nor an
// entry.
TEST(UblParty, ReadsEveryPartOfAParty) {
    const auto [party, entries] = read_party(R"(
        <cbc:EndpointID schemeID="0088">7300010000001</cbc:EndpointID>
        <cac:PartyIdentification><cbc:ID schemeID="0088">A</cbc:ID></cac:PartyIdentification>
        <cac:PartyIdentification><cbc:ID>B</cbc:ID></cac:PartyIdentification>
        <cac:PartyIdentification/>
        <cac:PartyName><cbc:Name>Trader</cbc:Name></cac:PartyName>
        <cac:PostalAddress><cbc:StreetName>Main Street 1</cbc:StreetName><cbc:CityName>Big City</cbc:CityName>
          <cbc:PostalZone>12345</cbc:PostalZone><cac:Country><cbc:IdentificationCode>SE</cbc:IdentificationCode>
          </cac:Country></cac:PostalAddress>
        <cac:PartyTaxScheme><cbc:CompanyID>SE123456789001</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID>
          </cac:TaxScheme></cac:PartyTaxScheme>
        <cac:PartyTaxScheme><cbc:CompanyID>123/456/789</cbc:CompanyID><cac:TaxScheme><cbc:ID>FC</cbc:ID>
          </cac:TaxScheme></cac:PartyTaxScheme>
        <cac:PartyLegalEntity><cbc:RegistrationName>Seller AB</cbc:RegistrationName>
          <cbc:CompanyID schemeID="0007">5560000000</cbc:CompanyID>
          <cbc:CompanyLegalForm>Share capital</cbc:CompanyLegalForm></cac:PartyLegalEntity>
        <cac:Contact><cbc:Name>Anna</cbc:Name><cbc:ElectronicMail>a@example.com</cbc:ElectronicMail></cac:Contact>
        <cbc:WebsiteURI>https://example.com</cbc:WebsiteURI>)");
    // The schemeID attribute becomes the scheme of the Identifier. Without it the content stands
    // alone, as for B below.
    EXPECT_EQ(party.electronic_address, Identifier::schemed("7300010000001", "0088"));
    EXPECT_EQ(party.identifiers, (std::vector{Identifier::schemed("A", "0088"), Identifier{.content = "B"}}));
    EXPECT_EQ(party.trading_name, "Trader");
    EXPECT_EQ(party.address.line1, "Main Street 1");
    EXPECT_EQ(party.address.city, "Big City");
    EXPECT_EQ(party.address.post_code, "12345");
    EXPECT_EQ(party.address.country, "SE");
    EXPECT_EQ(party.vat_identifier, "SE123456789001");
    EXPECT_EQ(party.tax_registration, "123/456/789");
    EXPECT_EQ(party.name, "Seller AB");
    EXPECT_EQ(party.legal_registration, Identifier::schemed("5560000000", "0007"));
    EXPECT_EQ(party.additional_legal_information, "Share capital");
    EXPECT_EQ(party.contact, (belvarn::invoice::Contact{.name = "Anna", .email = "a@example.com"}));
    EXPECT_EQ(texts(entries), texts({Entry::make(Kind::unmapped, "Party/WebsiteURI", not_mapped_message)}));
}

// Leads PartyTaxScheme through the three outcomes in party(): VAT, another scheme, and no usable
// scheme identifier.
TEST(UblParty, TheTaxSchemeDecidesBetweenVatIdentifierAndTaxRegistration) {
    constexpr std::string_view no_scheme =
        "a party tax scheme without a scheme identifier is neither the VAT "
        "identifier nor the tax registration identifier; not mapped";
    // vat and registration are what the two fields must hold. entries is the full list expected,
    // so an extra entry fails the row too.
    struct Case {
        std::string_view name;
        std::string children;
        std::optional<std::string_view> vat;
        std::optional<std::string_view> registration;
        std::vector<Entry> entries;
    };
    // Builds one PartyTaxScheme element; two results joined with + make a repeated one.
    const auto scheme = [](std::string_view id, std::string_view scheme_id) {
        return "<cac:PartyTaxScheme><cbc:CompanyID>" + std::string(id) + "</cbc:CompanyID><cac:TaxScheme><cbc:ID>" +
               std::string(scheme_id) + "</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>";
    };
    // The scheme name is trimmed and compared without regard to case, so a spaced lower-case vat
    // counts as VAT. A VAT scheme without a CompanyID sets no field and raises no entry. A missing
    // or blank scheme identifier does raise one, which carries DE1 when there is a CompanyID and
    // no value when there is none.
    const Case cases[] = {
        {"VAT", scheme("DE1", "VAT"), "DE1", std::nullopt, {}},
        {"lower case, spaced", scheme("DE1", " vat "), "DE1", std::nullopt, {}},
        {"another scheme", scheme("201/113/40209", "FC"), std::nullopt, "201/113/40209", {}},
        {"the second VAT wins", scheme("DE1", "VAT") + scheme("DE2", "VAT"), "DE2", std::nullopt, {}},
        {"VAT without CompanyID",
         "<cac:PartyTaxScheme><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>",
         std::nullopt,
         std::nullopt,
         {}},
        {"no scheme identifier",
         "<cac:PartyTaxScheme><cbc:CompanyID>DE1</cbc:CompanyID><cac:TaxScheme/></cac:PartyTaxScheme>",
         std::nullopt,
         std::nullopt,
         {Entry::make(Kind::unmapped, "Party/PartyTaxScheme/TaxScheme", no_scheme).with_value("DE1")}},
        {"neither",
         "<cac:PartyTaxScheme/>",
         std::nullopt,
         std::nullopt,
         {Entry::make(Kind::unmapped, "Party/PartyTaxScheme/TaxScheme", no_scheme)}},
        {"an empty scheme counts as none",
         "<cac:PartyTaxScheme><cbc:CompanyID>DE1</cbc:CompanyID><cac:TaxScheme><cbc:ID> </cbc:ID></cac:TaxScheme>"
         "</cac:PartyTaxScheme>",
         std::nullopt,
         std::nullopt,
         {Entry::make(Kind::unmapped, "Party/PartyTaxScheme/TaxScheme", no_scheme).with_value("DE1")}},
    };
    for (const auto& c : cases) {
        // The same three expectations run for each row, so the trace is what names the failing
        // one.
        SCOPED_TRACE(c.name);
        const auto [party, entries] = read_party(c.children);
        EXPECT_EQ(party.vat_identifier, c.vat);
        EXPECT_EQ(party.tax_registration, c.registration);
        EXPECT_EQ(texts(entries), texts(c.entries));
    }
}

// The second legal entity has a blank name, an empty CompanyID and no legal form. Name and form
// need text to be assigned, so First and Form survive, whereas the CompanyID counts by its
// presence. PartyName is read through the leaf table, where an empty later element overwrites the
// earlier value.
TEST(UblParty, ALegalEntityChangesOnlyWhatItHolds) {
    const auto [party, entries] = read_party(R"(
        <cac:PartyLegalEntity><cbc:RegistrationName>First</cbc:RegistrationName>
          <cbc:CompanyLegalForm>Form</cbc:CompanyLegalForm></cac:PartyLegalEntity>
        <cac:PartyLegalEntity><cbc:RegistrationName> </cbc:RegistrationName><cbc:CompanyID/></cac:PartyLegalEntity>
        <cac:PartyName><cbc:Name>Trader</cbc:Name></cac:PartyName>
        <cac:PartyName/>)");
    EXPECT_EQ(party.name, "First");
    EXPECT_EQ(party.additional_legal_information, "Form");
    EXPECT_EQ(party.legal_registration, Identifier{});  // present, if empty
    EXPECT_FALSE(party.trading_name);                   // cleared by the later element
    EXPECT_TRUE(entries.empty());
}

// The blank PostalZone must give no post code rather than a string of spaces. BuildingNumber is
// not among the address leaves and has to turn up as unmapped.
TEST(UblAddress, EachKnownChildSetsItsPart) {
    const fixture::Parsed parsed(fixture::document(R"(
        <cbc:StreetName>Line 1</cbc:StreetName>
        <cbc:AdditionalStreetName>Line 2</cbc:AdditionalStreetName>
        <cac:AddressLine><cbc:Line>first</cbc:Line></cac:AddressLine>
        <cac:AddressLine><cbc:Line>Line 3</cbc:Line></cac:AddressLine>
        <cbc:CityName>City</cbc:CityName>
        <cbc:PostalZone>  </cbc:PostalZone>
        <cbc:CountrySubentity>Region</cbc:CountrySubentity>
        <cac:Country><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:Country>
        <cbc:BuildingNumber>5</cbc:BuildingNumber>)",
                                                   "Address"));
    // finish is not called here, so the set can be examined as address() left it.
    Reader reader;
    const PostalAddress a = reader.address(parsed.root());
    // Comparing the whole PostalAddress also catches a value that landed in the wrong field.
    EXPECT_EQ(a, (PostalAddress{.line1 = "Line 1",
                                .line2 = "Line 2",
                                .line3 = "Line 3",  // the last one
                                .city = "City",
                                .post_code = std::nullopt,
                                .subdivision = "Region",
                                .country = "DE"}));
    // the same parent name for cac:Address and cac:PostalAddress
    EXPECT_EQ(reader.record.unmapped, (std::set<std::string>{"PostalAddress/BuildingNumber"}));
}

// The second AccountingCustomerParty has its name directly inside, with no Party between. It must
// neither replace buyer B nor cause an entry. The payee is more lenient and accepts both forms.
TEST(UblRead, SellerAndBuyerComeFromTheirParty) {
    const auto r = read_with_totals(R"(
        <cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>S</cbc:Name></cac:PartyName></cac:Party>
        </cac:AccountingSupplierParty>
        <cac:AccountingCustomerParty><cac:Party><cac:PartyName><cbc:Name>B</cbc:Name></cac:PartyName></cac:Party>
        </cac:AccountingCustomerParty>
        <cac:AccountingCustomerParty><cac:PartyName><cbc:Name>skipped</cbc:Name></cac:PartyName>
        </cac:AccountingCustomerParty>)");
    EXPECT_EQ(r.invoice.seller.trading_name, "S");
    EXPECT_EQ(r.invoice.buyer.trading_name, "B");
    EXPECT_TRUE(r.entries.empty());
}

// The registration name goes before the trading name, and the first identifier is the one taken.
// The whole Payee is compared, so fields a row does not name must be empty. The second identifier
// in the third row is lost without an entry.
TEST(UblRead, PayeeIsCutFromAParty) {
    struct Case {
        std::string_view name;
        std::string_view children;
        belvarn::invoice::Payee want;
    };
    const Case cases[] = {
        {"only a party name", "<cac:PartyName><cbc:Name>Factor</cbc:Name></cac:PartyName>", {.name = "Factor"}},
        {"the registration name first",
         "<cac:PartyName><cbc:Name>Trading</cbc:Name></cac:PartyName>"
         "<cac:PartyLegalEntity><cbc:RegistrationName>Legal</cbc:RegistrationName>"
         "<cbc:CompanyID schemeID=\"0002\">R-1</cbc:CompanyID></cac:PartyLegalEntity>",
         {.name = "Legal", .legal_registration = Identifier::schemed("R-1", "0002")}},
        {"the first identifier",
         "<cac:PartyIdentification><cbc:ID schemeID=\"SEPA\">DE98ZZZ09999999999</cbc:ID></cac:PartyIdentification>"
         "<cac:PartyIdentification><cbc:ID>second</cbc:ID></cac:PartyIdentification>",
         {.identifier = Identifier::schemed("DE98ZZZ09999999999", "SEPA")}},
        {"inside a cac:Party",
         "<cac:Party><cac:PartyName><cbc:Name>Inner</cbc:Name></cac:PartyName></cac:Party>",
         {.name = "Inner"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PayeeParty is added here, so the rows hold its children. The last row nests a Party
        // among them to reach the other branch of payee().
        const auto r = read_with_totals("<cac:PayeeParty>" + std::string(c.children) + "</cac:PayeeParty>");
        ASSERT_TRUE(r.invoice.payee);
        EXPECT_EQ(*r.invoice.payee, c.want);
        EXPECT_TRUE(r.entries.empty());
    }
}

// The party has a VAT identifier and a registration under FC. TaxRepresentative has room for the
// first, so TAX-9 must be reported with its value. The PartyIdentification is dropped with no
// entry, which the single wanted entry confirms.
TEST(UblRead, TaxRepresentativeKeepsItsVatIdentifierOnly) {
    const auto r = read_with_totals(R"(<cac:TaxRepresentativeParty>
        <cac:PartyName><cbc:Name>Rep</cbc:Name></cac:PartyName>
        <cac:PostalAddress><cbc:CityName>Paris</cbc:CityName></cac:PostalAddress>
        <cac:PartyTaxScheme><cbc:CompanyID>FR123</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>
        </cac:PartyTaxScheme>
        <cac:PartyTaxScheme><cbc:CompanyID>TAX-9</cbc:CompanyID><cac:TaxScheme><cbc:ID>FC</cbc:ID></cac:TaxScheme>
        </cac:PartyTaxScheme>
        <cac:PartyIdentification><cbc:ID>dropped</cbc:ID></cac:PartyIdentification>
        </cac:TaxRepresentativeParty>)");
    ASSERT_TRUE(r.invoice.tax_representative);
    EXPECT_EQ(*r.invoice.tax_representative,
              (belvarn::invoice::TaxRepresentative{
                  .name = "Rep", .vat_identifier = "FR123", .address = PostalAddress{.city = "Paris"}}));
    const std::vector<Entry> want{
        Entry::make(Kind::unmapped, "TaxRepresentativeParty/PartyTaxScheme",
                    "a tax registration under a scheme other than VAT; BG-11 holds only the VAT identifier (BT-63); "
                    "not mapped")
            .with_term("BG-11")
            .with_value("TAX-9"),
    };
    EXPECT_EQ(texts(r.entries), texts(want));
}

// DeliveryParty is read through the delivery leaves, the date and the location through named
// branches. Floor sits in the nested address and is unknown there.
TEST(UblRead, Delivery) {
    const auto r = read_with_totals(R"(<cac:Delivery>
        <cbc:ActualDeliveryDate>2024-01-15</cbc:ActualDeliveryDate>
        <cac:DeliveryLocation><cbc:ID schemeID="0088">LOC-1</cbc:ID>
          <cac:Address><cbc:CityName>Oslo</cbc:CityName><cbc:Floor>3</cbc:Floor></cac:Address></cac:DeliveryLocation>
        <cac:DeliveryParty><cac:PartyName><cbc:Name>Receiver</cbc:Name></cac:PartyName></cac:DeliveryParty>
        </cac:Delivery>)");
    ASSERT_TRUE(r.invoice.delivery);
    EXPECT_EQ(*r.invoice.delivery, (belvarn::invoice::Delivery{
                                       .party_name = "Receiver",
                                       .location = Identifier::schemed("LOC-1", "0088"),
                                       .date = belvarn::date::Date::parse("2024-01-15").value(),
                                       .address = PostalAddress{.city = "Oslo"},
                                   }));
    // The path starts at PostalAddress, not at Address or Delivery, because address() reports
    // under that fixed label.
    EXPECT_EQ(texts(r.entries), texts({Entry::make(Kind::unmapped, "PostalAddress/Floor", not_mapped_message)}));
}

// The second Delivery holds just an unknown child. delivery() fills an empty value and assigns it
// at the end, so the date of the first must be gone while the optional is still set.
TEST(UblRead, ADeliveryReplacesTheEarlierOneEvenWhenNothingWasRead) {
    const auto r = read_with_totals(R"(<cac:Delivery><cbc:ActualDeliveryDate>2024-01-15</cbc:ActualDeliveryDate>
        </cac:Delivery><cac:Delivery><cac:DeliveryTerms/></cac:Delivery>)");
    ASSERT_TRUE(r.invoice.delivery);
    EXPECT_EQ(*r.invoice.delivery, belvarn::invoice::Delivery{});
    EXPECT_EQ(texts(r.entries), texts({Entry::make(Kind::unmapped, "Delivery/DeliveryTerms", not_mapped_message)}));
}

// The end date has the suffix Z and must still read as 2024-01-31. DescriptionCode is tolerated by
// period() without being read, whereas StartTime goes into the set.
TEST(UblPeriod, ReadsBothDatesAndSendsOtherChildrenToTheSet) {
    const fixture::Parsed parsed(
        fixture::document("<cbc:StartDate>2024-01-01</cbc:StartDate><cbc:DescriptionCode>35</cbc:DescriptionCode>"
                          "<cbc:EndDate>2024-01-31Z</cbc:EndDate><cbc:StartTime>10:00:00</cbc:StartTime>",
                          "InvoicePeriod"));
    Reader reader;
    const auto p = reader.period(parsed.root());
    EXPECT_EQ(p, (belvarn::invoice::Period{.start = belvarn::date::Date::parse("2024-01-01").value(),
                                           .end = belvarn::date::Date::parse("2024-01-31").value()}));
    EXPECT_EQ(reader.record.unmapped, (std::set<std::string>{"InvoicePeriod/StartTime"}));
    // Before finish runs, the unknown child shows in the set alone, and neither date caused an
    // entry.
    EXPECT_TRUE(reader.record.entries.empty());
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
