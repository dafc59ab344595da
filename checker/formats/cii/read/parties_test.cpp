/*
 * Checks how Reader::party and Reader::address turn small XML fragments into model values, and
 * which children they leave in the unmapped set. The cases concentrate on what is easy to break:
 * the difference between seller and buyer, the exact match of the VAT scheme, repeated elements
 * replacing earlier ones, and the line between an absent value and an empty one. Each test calls
 * the reader directly on the root element of its Fixture.
 */
#include "formats/cii/read/read.hpp"
#include "formats/cii/read/testing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

using belvarn::identifier::Identifier;
using testing::Fixture;

// One element of each kind that a seller can have, so that both the entries and the unmapped set
// must stay empty.
TEST(ReaderParty, ReadsEveryMappedChild) {
    const Fixture f(R"(<ram:SellerTradeParty>
        <ram:ID> S-1 </ram:ID>
        <ram:GlobalID schemeID="0088">4000001000005</ram:GlobalID>
        <ram:ID>S-2</ram:ID>
        <ram:Name>Lieferant GmbH</ram:Name>
        <ram:Description>Kapital 25000 EUR</ram:Description>
        <ram:SpecifiedLegalOrganization>
          <ram:ID schemeID="0002">HRB 1234</ram:ID>
          <ram:TradingBusinessName>Lieferant</ram:TradingBusinessName>
        </ram:SpecifiedLegalOrganization>
        <ram:DefinedTradeContact>
          <ram:PersonName>Anna</ram:PersonName>
          <ram:DepartmentName>Sales</ram:DepartmentName>
          <ram:TelephoneUniversalCommunication><ram:CompleteNumber>+49 1</ram:CompleteNumber></ram:TelephoneUniversalCommunication>
          <ram:EmailURIUniversalCommunication><ram:URIID>a@example.org</ram:URIID></ram:EmailURIUniversalCommunication>
        </ram:DefinedTradeContact>
        <ram:PostalTradeAddress><ram:CityName>Berlin</ram:CityName></ram:PostalTradeAddress>
        <ram:URIUniversalCommunication><ram:URIID schemeID="EM">s@example.org</ram:URIID></ram:URIUniversalCommunication>
        <ram:SpecifiedTaxRegistration><ram:ID schemeID="VA">DE123456789</ram:ID></ram:SpecifiedTaxRegistration>
        <ram:SpecifiedTaxRegistration><ram:ID schemeID="FC">201/113/40209</ram:ID></ram:SpecifiedTaxRegistration>
      </ram:SellerTradeParty>)");
    Reader r;
    // Without a path, at() gives the root element; true selects the seller's table of leaves.
    const auto p = r.party(f.at(), true);
    // ID and GlobalID go into one list in document order, so the GlobalID stands between the two
    // plain ones. Blanks around S-1 are trimmed.
    EXPECT_EQ(p.identifiers,
              (std::vector<Identifier>{{"S-1", {}, {}}, {"4000001000005", "0088", {}}, {"S-2", {}, {}}}));
    EXPECT_EQ(p.name, "Lieferant GmbH");
    EXPECT_EQ(p.additional_legal_information, "Kapital 25000 EUR");
    EXPECT_EQ(p.legal_registration, (Identifier{"HRB 1234", "0002", {}}));
    EXPECT_EQ(p.trading_name, "Lieferant");
    EXPECT_EQ(p.vat_identifier, "DE123456789");
    EXPECT_EQ(p.tax_registration, "201/113/40209");
    EXPECT_EQ(p.electronic_address, (Identifier{"s@example.org", "EM", {}}));
    EXPECT_EQ(p.contact.name, "Anna");  // the person before the department
    EXPECT_EQ(p.contact.phone, "+49 1");
    EXPECT_EQ(p.contact.email, "a@example.org");
    EXPECT_EQ(p.address.city, "Berlin");
    EXPECT_TRUE(r.record.entries.empty());
    EXPECT_TRUE(r.record.unmapped.empty());
}

// The same Description that a seller's party reads as additional legal information is unmapped for
// a buyer, so the role flag decides which children are known.
TEST(ReaderParty, BuyerHasNoDescription) {
    const Fixture f(
        "<BuyerTradeParty><Description>x</Description><Name>B</Name><RoleCode>y</RoleCode></BuyerTradeParty>");
    Reader r;
    const auto p = r.party(f.at(), false);
    EXPECT_FALSE(p.additional_legal_information);
    EXPECT_EQ(p.name, "B");
    // Paths start with TradeParty for either role and not with the name of the element that was
    // read.
    EXPECT_EQ(r.record.unmapped, (std::set<std::string>{"TradeParty/Description", "TradeParty/RoleCode"}));
    EXPECT_TRUE(r.record.entries.empty());  // parties raise no entries of their own
}

TEST(ReaderParty, TaxRegistrationByExactSchemeVa) {
    // The two results are listed separately, so a case also shows that the value did not land in
    // the other field.
    struct Case {
        std::string registrations;
        std::optional<std::string> vat;
        std::optional<std::string> tax;
    };
    const auto reg = [](std::string_view id) {
        return "<SpecifiedTaxRegistration>" + std::string(id) + "</SpecifiedTaxRegistration>";
    };
    // Only the exact text VA selects the VAT field; lower case, a leading blank, another scheme or
    // none all go to the tax registration. A registration without an ID sets neither field. Of two
    // VAT identifiers the later one, V2, is kept.
    const Case cases[] = {
        {reg(R"(<ID schemeID="VA">V</ID>)"), "V", std::nullopt},
        {reg(R"(<ID schemeID="FC">V</ID>)"), std::nullopt, "V"},
        {reg(R"(<ID schemeID="va">V</ID>)"), std::nullopt, "V"},
        {reg(R"(<ID schemeID=" VA">V</ID>)"), std::nullopt, "V"},
        {reg("<ID>V</ID>"), std::nullopt, "V"},
        {reg(""), std::nullopt, std::nullopt},
        {reg(R"(<ID schemeID="VA">V1</ID>)") + reg(R"(<ID schemeID="VA">V2</ID>)"), "V2", std::nullopt},
        // a later empty ID replaces the earlier value with nothing
        {reg(R"(<ID schemeID="VA">V1</ID>)") + reg(R"(<ID schemeID="VA"> </ID>)"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registrations);
        // The root may have any name, because party looks only at the children.
        const Fixture f("<P>" + c.registrations + "</P>");
        // A new Reader for each case keeps the record of one from reaching the next.
        Reader r;
        const auto p = r.party(f.at(), true);
        EXPECT_EQ(p.vat_identifier, c.vat);
        EXPECT_EQ(p.tax_registration, c.tax);
    }
}

// Each second element lacks something the first one had, which shows that a repeat replaces the
// whole group and does not merge into it.
TEST(ReaderParty, LaterElementsReplaceEarlierOnes) {
    const Fixture f(R"(<P>
        <URIUniversalCommunication><URIID>first@example.org</URIID></URIUniversalCommunication>
        <URIUniversalCommunication><CompleteNumber>1</CompleteNumber></URIUniversalCommunication>
        <SpecifiedLegalOrganization><ID>L</ID><TradingBusinessName>T</TradingBusinessName></SpecifiedLegalOrganization>
        <SpecifiedLegalOrganization><TradingBusinessName>T2</TradingBusinessName></SpecifiedLegalOrganization>
        <DefinedTradeContact><PersonName>P</PersonName><EmailURIUniversalCommunication><URIID>e</URIID></EmailURIUniversalCommunication></DefinedTradeContact>
        <DefinedTradeContact><DepartmentName>D</DepartmentName></DefinedTradeContact>
      </P>)");
    Reader r;
    const auto p = r.party(f.at(), true);
    EXPECT_FALSE(p.electronic_address);  // the later one has no URIID
    // The second organization has only a trading name, so the identifier L of the first is gone.
    EXPECT_FALSE(p.legal_registration);
    EXPECT_EQ(p.trading_name, "T2");
    // The second contact has only a department, which becomes the name D; the email of the first
    // contact is not carried over.
    EXPECT_EQ(p.contact, (belvarn::invoice::Contact{.name = "D", .phone = {}, .email = {}}));
}

// The input mixes known fields with StreetName and LineFour, which the address has no place for.
TEST(ReaderAddress, ReadsTheSevenFieldsAndCollectsTheRest) {
    const Fixture f(R"(<ram:PostalTradeAddress>
        <ram:PostcodeCode> 10115 </ram:PostcodeCode>
        <ram:LineOne>Street 1</ram:LineOne>
        <ram:LineTwo>Back</ram:LineTwo>
        <ram:LineThree>Floor 3</ram:LineThree>
        <ram:StreetName>Street</ram:StreetName>
        <ram:CityName>Berlin</ram:CityName>
        <ram:CountryID>DE</ram:CountryID>
        <ram:CountrySubDivisionName>BE</ram:CountrySubDivisionName>
        <ram:CountrySubDivisionName>Berlin</ram:CountrySubDivisionName>
        <ram:LineFour>x</ram:LineFour>
      </ram:PostalTradeAddress>)");
    Reader r;
    const auto a = r.address(f.at());
    EXPECT_EQ(a, (belvarn::invoice::PostalAddress{.line1 = "Street 1",
                                                  .line2 = "Back",
                                                  .line3 = "Floor 3",
                                                  .city = "Berlin",
                                                  .post_code = "10115",
                                                  .subdivision = "Berlin",  // D16B lets it repeat; the last is kept
                                                  .country = "DE"}));
    // The set sorts its paths, so their order here need not follow the document.
    EXPECT_EQ(r.record.unmapped,
              (std::set<std::string>{"PostalTradeAddress/LineFour", "PostalTradeAddress/StreetName"}));
}

// An empty CountryID gives a present but empty country, while a CityName of blanks alone counts as
// absent. A change to how blank text is read must keep the two apart.
TEST(ReaderAddress, EmptyCountryIsPresentAndEmpty) {
    const Fixture empty("<A><CountryID/><CityName> </CityName></A>");
    const Fixture none("<A/>");
    Reader r;
    const auto a = r.address(empty.at());
    // This holds only if the optional has a value, so an absent country would fail here.
    EXPECT_EQ(a.country, "");
    EXPECT_FALSE(a.city);
    // Reusing the Reader is harmless, as each call of address starts from a new PostalAddress.
    EXPECT_FALSE(r.address(none.at()).country);
}

}  // namespace
}  // namespace belvarn_formats::cii::read
