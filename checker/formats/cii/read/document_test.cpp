#include "formats/cii/read/read.hpp"
#include "formats/cii/once.hpp"
#include "formats/cii/read/testing.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/once.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;
using testing::Finished;
using testing::Fixture;
using testing::texts;
using testing::texts_of;

Finished read_document(const xml::Document& doc) {
    Reader r;
    Invoice invoice = r.read(xml::document_element(doc));
    return {std::move(invoice), std::move(r).finish()};
}

Finished read_fragment(std::string_view document) {
    const Fixture f(document);
    return read_document(f.doc);
}

// A document whose transaction holds `agreement` and `delivery` and a settlement with totals.
std::string transaction(std::string_view agreement, std::string_view delivery = "") {
    return "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeAgreement>" +
           std::string(agreement) + "</ram:ApplicableHeaderTradeAgreement><ram:ApplicableHeaderTradeDelivery>" +
           std::string(delivery) +
           "</ram:ApplicableHeaderTradeDelivery><ram:ApplicableHeaderTradeSettlement>"
           "<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:LineTotalAmount>0</ram:LineTotalAmount>"
           "<ram:TaxBasisTotalAmount>0</ram:TaxBasisTotalAmount><ram:GrandTotalAmount>0</ram:GrandTotalAmount>"
           "<ram:DuePayableAmount>0</ram:DuePayableAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
           "</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>";
}

std::vector<std::string> missing_totals_at(std::string_view path) {
    std::vector<std::string> out;
    const std::pair<std::string_view, std::string_view> totals[] = {
        {"BT-106", "the sum of invoice line net amounts is absent; BR-12"},
        {"BT-109", "the invoice total amount without VAT is absent; BR-13"},
        {"BT-112", "the invoice total amount with VAT is absent; BR-14"},
        {"BT-115", "the amount due for payment is absent; BR-15"},
    };
    for (const auto& [id, start] : totals) {
        out.push_back(to_string(
            Entry::make(Kind::missing, path, std::string(start) + " requires it, and the model holds a placeholder")
                .with_term("BG-22/" + std::string(id))));
    }
    return out;
}

TEST(Document, MissingTransactionOrSettlementMeansMissingTotals) {
    const std::string at =
        "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
        "SpecifiedTradeSettlementHeaderMonetarySummation";
    EXPECT_EQ(texts(read_fragment("<rsm:CrossIndustryInvoice/>").entries), missing_totals_at(at));
    EXPECT_EQ(texts(read_fragment("<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction/>"
                                  "</rsm:CrossIndustryInvoice>")
                        .entries),
              missing_totals_at(at));
}

TEST(Document, CreditNoteByTypeCode) {
    struct Case {
        std::string_view element;
        DocumentKind kind;
        std::optional<std::string> type_code;
    };
    const Case cases[] = {
        {"<ram:TypeCode>381</ram:TypeCode>", DocumentKind::CreditNote, "381"},
        {"<ram:TypeCode> 381 </ram:TypeCode>", DocumentKind::CreditNote, "381"},
        {"<ram:TypeCode>83</ram:TypeCode>", DocumentKind::CreditNote, "83"},
        {"<ram:TypeCode>0381</ram:TypeCode>", DocumentKind::Invoice, "0381"},
        {"<ram:TypeCode>380</ram:TypeCode>", DocumentKind::Invoice, "380"},
        {"<ram:TypeCode/>", DocumentKind::Invoice, ""},
        {"", DocumentKind::Invoice, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const auto got = read_fragment("<rsm:CrossIndustryInvoice><rsm:ExchangedDocument>" + std::string(c.element) +
                                       "</rsm:ExchangedDocument></rsm:CrossIndustryInvoice>");
        EXPECT_EQ(got.invoice.kind, c.kind);
        EXPECT_EQ(got.invoice.type_code, c.type_code);
    }
}

TEST(Document, ContextHeaderAndNotes) {
    const auto got = read_fragment(
        "<rsm:CrossIndustryInvoice><rsm:ExchangedDocumentContext>"
        "<ram:TestIndicator><udt:Indicator>true</udt:Indicator></ram:TestIndicator>"
        "<ram:BusinessProcessSpecifiedDocumentContextParameter><ram:ID>P1</ram:ID>"
        "</ram:BusinessProcessSpecifiedDocumentContextParameter>"
        "<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID> urn:cen.eu:en16931:2017 </ram:ID>"
        "<ram:Value>v</ram:Value></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>"
        "<rsm:ExchangedDocument><ram:ID>N-1</ram:ID><ram:Name>x</ram:Name>"
        "<ram:IssueDateTime><udt:DateTimeString format=\"102\">20240229</udt:DateTimeString></ram:IssueDateTime>"
        "<ram:IncludedNote><ram:ContentCode>c</ram:ContentCode><ram:Content>first</ram:Content>"
        "<ram:SubjectCode>AAI</ram:SubjectCode></ram:IncludedNote><ram:IncludedNote/></rsm:ExchangedDocument>"
        "<rsm:ValuationBreakdownStatement/><rsm:ValuationBreakdownStatement/>"
        "<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeSettlement/></rsm:SupplyChainTradeTransaction>"
        "</rsm:CrossIndustryInvoice>");
    const auto& inv = got.invoice;
    EXPECT_EQ(inv.specification_id, "urn:cen.eu:en16931:2017");
    EXPECT_EQ(inv.business_process, "P1");
    EXPECT_EQ(inv.number, "N-1");
    ASSERT_TRUE(inv.issue_date);
    EXPECT_EQ(to_string(*inv.issue_date), "2024-02-29");
    ASSERT_EQ(inv.notes.size(), 2U);
    EXPECT_EQ(inv.notes[0].note, "first");
    EXPECT_EQ(inv.notes[0].subject_code, "AAI");
    EXPECT_FALSE(inv.notes[1].note);  // appended all the same

    std::vector<std::string> paths;
    for (const auto& e : got.entries) {
        if (e.kind == Kind::unmapped) paths.push_back(e.path);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{"CrossIndustryInvoice/ValuationBreakdownStatement", "ExchangedDocument/Name",
                                        "ExchangedDocumentContext/TestIndicator", "IncludedNote/ContentCode"}));
    // the settlement has no summation: the declared EN 16931 profile asks for all four
    EXPECT_EQ(std::ranges::count(got.entries, Kind::missing, &Entry::kind), 4);
}

TEST(Document, ReferencedDocumentsByTypeCode) {
    const auto document = [](std::string_view body) {
        return "<ram:AdditionalReferencedDocument>" + std::string(body) + "</ram:AdditionalReferencedDocument>";
    };
    const std::string attachment =
        R"(<ram:AttachmentBinaryObject mimeCode="text/plain" filename="a.txt">QQ==</ram:AttachmentBinaryObject>)";
    const auto got = read_fragment(transaction(
        document("<ram:TypeCode>916</ram:TypeCode>" + attachment) +
        document("<ram:IssuerAssignedID>S2</ram:IssuerAssignedID><ram:TypeCode>916</ram:TypeCode>"
                 "<ram:URIID>http://x</ram:URIID><ram:Name>desc</ram:Name>"
                 "<ram:AttachmentBinaryObject mimeCode=\"text/plain\">QQ==</ram:AttachmentBinaryObject>") +
        document("<ram:IssuerAssignedID>X</ram:IssuerAssignedID><ram:TypeCode>99</ram:TypeCode>") +
        document("<ram:IssuerAssignedID>X</ram:IssuerAssignedID>") +
        document("<ram:IssuerAssignedID>S3</ram:IssuerAssignedID><ram:TypeCode>916</ram:TypeCode>"
                 "<ram:AttachmentBinaryObject mimeCode=\"a\" filename=\"b\">Q!==</ram:AttachmentBinaryObject>") +
        document("<ram:IssuerAssignedID>T</ram:IssuerAssignedID><ram:TypeCode>50</ram:TypeCode>") +
        document("<ram:IssuerAssignedID>O</ram:IssuerAssignedID><ram:TypeCode> 130 </ram:TypeCode>"
                 "<ram:ReferenceTypeCode>AAG</ram:ReferenceTypeCode>") +
        document("<ram:TypeCode>50</ram:TypeCode>")));
    const auto& inv = got.invoice;
    ASSERT_EQ(inv.attachments.size(), 3U);
    EXPECT_EQ(inv.attachments[0].reference, "");
    ASSERT_TRUE(inv.attachments[0].attachment);
    EXPECT_EQ(inv.attachments[0].attachment->content, std::vector<std::byte>{std::byte{0x41}});
    EXPECT_EQ(inv.attachments[0].attachment->filename, "a.txt");
    EXPECT_EQ(inv.attachments[1].reference, "S2");
    EXPECT_EQ(inv.attachments[1].description, "desc");
    EXPECT_EQ(inv.attachments[1].uri, "http://x");
    EXPECT_FALSE(inv.attachments[1].attachment);
    EXPECT_EQ(inv.attachments[2].reference, "S3");
    EXPECT_FALSE(inv.attachments[2].attachment);
    EXPECT_EQ(inv.tender_reference, "");  // the last one wins, with its placeholder
    ASSERT_TRUE(inv.object_identifier);
    EXPECT_EQ(inv.object_identifier->content, "O");
    EXPECT_EQ(inv.object_identifier->scheme, "AAG");

    const std::string type_path = "ApplicableHeaderTradeAgreement/AdditionalReferencedDocument/TypeCode";
    const std::string binary_path = "AdditionalReferencedDocument/AttachmentBinaryObject";
    const std::string element_path =
        "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/AdditionalReferencedDocument";
    EXPECT_EQ(
        texts(got.entries),
        texts_of({
            Entry::make(Kind::missing, element_path,
                        "the referenced document's identifier is absent; BR-52 requires it, and the model holds a "
                        "placeholder")
                .with_term("BG-24[0]/BT-122"),
            Entry::make(Kind::malformed, binary_path, "attachment filename is required (EN 16931-1 §6.5.11)")
                .with_term("BT-125"),
            Entry::make(Kind::unmapped, type_path,
                        "a type code the CII binding does not define; which of BT-17 (50), BT-18 (130) or BG-24 "
                        "(916) this is cannot be told; not read")
                .with_term("BG-24[2]")
                .with_value("99"),
            Entry::make(Kind::unmapped, type_path,
                        "no type code; which of BT-17 (50), BT-18 (130) or BG-24 (916) this is cannot be told; not "
                        "read")
                .with_term("BG-24[2]"),
            Entry::make(Kind::malformed, binary_path, "not base64: a character outside the base64 alphabet")
                .with_term("BT-125"),
            Entry::make(Kind::missing, element_path,
                        "the referenced document's identifier is absent; the model requires it, and the model "
                        "holds a placeholder")
                .with_term("BT-17"),
        }));
}

TEST(Document, AgreementReferencesAndTaxRepresentative) {
    const auto registration = [](std::string_view scheme, std::string_view id) {
        return "<ram:SpecifiedTaxRegistration><ram:ID schemeID=\"" + std::string(scheme) + "\">" + std::string(id) +
               "</ram:ID></ram:SpecifiedTaxRegistration>";
    };
    const auto got = read_fragment(transaction(
        "<ram:BuyerReference>BR</ram:BuyerReference>"
        "<ram:SellerTradeParty><ram:Name>S</ram:Name></ram:SellerTradeParty>"
        "<ram:BuyerTradeParty><ram:Name>B</ram:Name></ram:BuyerTradeParty>"
        "<ram:SellerTaxRepresentativeTradeParty><ram:Name>R</ram:Name>" +
        registration("FC", "F1") + registration("va", "V0") + registration("VA", "V1") + registration("VA", "V2") +
        "<ram:PostalTradeAddress><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress>"
        "</ram:SellerTaxRepresentativeTradeParty>"
        "<ram:SellerOrderReferencedDocument><ram:IssuerAssignedID>SO</ram:IssuerAssignedID>"
        "</ram:SellerOrderReferencedDocument>"
        "<ram:BuyerOrderReferencedDocument><ram:IssuerAssignedID>PO</ram:IssuerAssignedID>"
        "<ram:FormattedIssueDateTime/></ram:BuyerOrderReferencedDocument>"
        "<ram:ContractReferencedDocument><ram:IssuerAssignedID>C</ram:IssuerAssignedID>"
        "</ram:ContractReferencedDocument>"
        "<ram:SpecifiedProcuringProject><ram:ID>PR</ram:ID><ram:Name>n</ram:Name></ram:SpecifiedProcuringProject>"
        "<ram:QuotationReferencedDocument/>"));
    const auto& inv = got.invoice;
    EXPECT_EQ(inv.buyer_reference, "BR");
    EXPECT_EQ(inv.seller.name, "S");
    EXPECT_EQ(inv.buyer.name, "B");
    ASSERT_TRUE(inv.tax_representative);
    EXPECT_EQ(inv.tax_representative->name, "R");
    EXPECT_EQ(inv.tax_representative->vat_identifier, "V1");  // the first exactly VA
    EXPECT_EQ(inv.tax_representative->address.country, "DE");
    EXPECT_EQ(inv.sales_order_reference, "SO");
    EXPECT_EQ(inv.purchase_order_reference, "PO");
    EXPECT_EQ(inv.contract_reference, "C");
    EXPECT_EQ(inv.project_reference, "PR");
    EXPECT_EQ(texts(got.entries),
              texts_of({Entry::make(Kind::unmapped, "ApplicableHeaderTradeAgreement/QuotationReferencedDocument",
                                    not_mapped_message)}));

    const auto without =
        read_fragment(transaction("<ram:SellerTaxRepresentativeTradeParty>" + registration("FC", "F1") +
                                  "</ram:SellerTaxRepresentativeTradeParty>"));
    ASSERT_TRUE(without.invoice.tax_representative);
    EXPECT_FALSE(without.invoice.tax_representative->vat_identifier);
    EXPECT_EQ(without.invoice.tax_representative->address, belvarn::invoice::PostalAddress{});
}

TEST(Document, DeliveryGroupOnlyWhenShipToOrDateIsMet) {
    struct Case {
        std::string_view name;
        std::string delivery;
        bool group;
        std::optional<std::string> party_name, location, despatch;
    };
    const Case cases[] = {
        {"only a despatch advice",
         "<ram:DespatchAdviceReferencedDocument><ram:IssuerAssignedID>D</ram:IssuerAssignedID>"
         "</ram:DespatchAdviceReferencedDocument>",
         false, std::nullopt, std::nullopt, "D"},
        {"an empty name", "<ram:ShipToTradeParty><ram:Name> </ram:Name></ram:ShipToTradeParty>", true, std::nullopt,
         std::nullopt, std::nullopt},
        {"ID then GlobalID",
         "<ram:ShipToTradeParty><ram:ID>1</ram:ID><ram:GlobalID>2</ram:GlobalID>"
         "<ram:Name>N</ram:Name></ram:ShipToTradeParty>",
         true, "N", "2", std::nullopt},
        {"GlobalID then ID",
         "<ram:ShipToTradeParty><ram:GlobalID>2</ram:GlobalID><ram:ID>1</ram:ID>"
         "</ram:ShipToTradeParty>",
         true, std::nullopt, "1", std::nullopt},
        {"only an unlisted ship-to child", "<ram:ShipToTradeParty><ram:Other/></ram:ShipToTradeParty>", false,
         std::nullopt, std::nullopt, std::nullopt},
        {"an event without a date", "<ram:ActualDeliverySupplyChainEvent/>", false, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = read_fragment(transaction("", c.delivery));
        ASSERT_EQ(got.invoice.delivery.has_value(), c.group);
        EXPECT_EQ(got.invoice.despatch_advice_reference, c.despatch);
        if (!c.group) continue;
        EXPECT_EQ(got.invoice.delivery->party_name, c.party_name);
        EXPECT_EQ(got.invoice.delivery->location.has_value(), c.location.has_value());
        if (c.location && got.invoice.delivery->location) {
            EXPECT_EQ(got.invoice.delivery->location->content, *c.location);
        }
    }

    const auto dated = read_fragment(transaction(
        "",
        "<ram:ActualDeliverySupplyChainEvent><ram:OccurrenceDateTime><udt:DateTimeString format=\"102\">20240105"
        "</udt:DateTimeString></ram:OccurrenceDateTime></ram:ActualDeliverySupplyChainEvent>"
        "<ram:ReceivingAdviceReferencedDocument><ram:IssuerAssignedID>R</ram:IssuerAssignedID>"
        "</ram:ReceivingAdviceReferencedDocument>"));
    ASSERT_TRUE(dated.invoice.delivery);
    EXPECT_EQ(to_string(*dated.invoice.delivery->date), "2024-01-05");
    EXPECT_EQ(dated.invoice.receiving_advice_reference, "R");
}

TEST(Document, InvoiceCurrencyIsKnownBeforeTheLines) {
    const auto got = read_fragment(
        "<rsm:CrossIndustryInvoice><rsm:SupplyChainTradeTransaction><ram:IncludedSupplyChainTradeLineItem>"
        "<ram:SpecifiedLineTradeSettlement><ram:SpecifiedTradeSettlementLineMonetarySummation>"
        "<ram:LineTotalAmount currencyID=\"USD\">1</ram:LineTotalAmount>"
        "</ram:SpecifiedTradeSettlementLineMonetarySummation></ram:SpecifiedLineTradeSettlement>"
        "</ram:IncludedSupplyChainTradeLineItem><ram:ApplicableHeaderTradeSettlement>"
        "<ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode></ram:ApplicableHeaderTradeSettlement>"
        "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>");
    ASSERT_EQ(got.invoice.lines.size(), 1U);
    EXPECT_EQ(got.invoice.currency, "EUR");
    const auto foreign =
        std::ranges::find_if(got.entries, [](const Entry& e) { return e.term == "BG-25[0]/BT-131"; });
    ASSERT_NE(foreign, got.entries.end());
    EXPECT_EQ(foreign->message, "an amount in USD, not in the invoice currency (BT-5 = EUR); not read");
}

std::string file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Document, ReadsTheExampleInvoice) {
    const std::string bytes = file("examples/invoice-cii.xml");
    ASSERT_FALSE(bytes.empty());
    const auto decoded = xml::decode(bytes);
    ASSERT_TRUE(decoded);
    const auto doc = xml::parse(decoded->text);
    ASSERT_TRUE(doc);
    const auto got = read_document(*doc);
    EXPECT_TRUE(got.entries.empty()) << ::testing::PrintToString(texts(got.entries));
    const auto& inv = got.invoice;
    EXPECT_EQ(inv.kind, DocumentKind::Invoice);
    EXPECT_EQ(inv.number, "RE-2026-0815");
    EXPECT_EQ(inv.currency, "EUR");
    EXPECT_EQ(inv.seller.vat_identifier, "DE123456789");
    ASSERT_EQ(inv.lines.size(), 1U);
    EXPECT_EQ(inv.lines[0].net_amount.minor_units, 96000);
    ASSERT_EQ(inv.vat_breakdown.size(), 1U);
    EXPECT_EQ(inv.vat_breakdown[0].tax_amount.minor_units, 18240);
    EXPECT_EQ(inv.totals.vat_total->minor_units, 18240);
    EXPECT_EQ(inv.totals.due.minor_units, 114240);
    ASSERT_TRUE(inv.payment);
    EXPECT_EQ(inv.payment->means_code, "58");
    EXPECT_EQ(to_string(*inv.due_date), "2026-12-31");
    ASSERT_TRUE(inv.delivery);
    EXPECT_EQ(to_string(*inv.delivery->date), "2026-11-30");
}

// ---- the public CII corpora

// Published as valid: CEN's own examples and the XRechnung test suite's invoices.
bool published_valid(const std::string& path) {
    return path.starts_with("en16931/cii/examples/") || path.starts_with("xrechnung-testsuite/");
}

// Some published examples still give the gross price a base quantity of its own, a
// line document another type than 130, or a header document no type code at all; the
// reader reports these by design. Every other value reads.
bool reported_by_design(const Entry& e) {
    const std::string term = e.term.value_or("");
    return term.ends_with("/BT-149") || term.ends_with("/BT-128") ||
           e.path == "ApplicableHeaderTradeAgreement/AdditionalReferencedDocument/TypeCode";
}

// As the front door reads: further occurrences of once-only elements are cut first.
// Every CII invoice reads; the published valid ones without a fatal entry.
void read_corpus_file(const std::string& path, std::size_t& read) {
    const std::string bytes = xml::corpus::bytes(path);
    const auto decoded = xml::decode(bytes);
    if (!decoded) return;
    auto doc = xml::parse(decoded->text);
    if (!doc || xml::name(xml::document_element(*doc)) != "CrossIndustryInvoice") return;
    ++read;
    const auto hits = xml::duplicates(*doc, once_table());
    std::vector<Entry> entries;
    for (const auto& hit : hits) entries.push_back(xml::duplicate_entry(hit, "the D16B schema"));
    const std::string cut = xml::without(decoded->text, hits);
    if (!hits.empty()) {
        doc = xml::parse(cut);
        ASSERT_TRUE(doc) << to_string(doc.error());
    }
    const auto got = read_document(*doc);
    if (!published_valid(path)) return;
    entries.insert(entries.end(), got.entries.begin(), got.entries.end());
    for (const auto& e : entries) {
        EXPECT_TRUE(level(e) != belvarn::validation::Severity::fatal || reported_by_design(e)) << to_string(e);
    }
    EXPECT_TRUE(got.invoice.number);
    EXPECT_FALSE(got.invoice.lines.empty());
    EXPECT_FALSE(got.invoice.vat_breakdown.empty());
    EXPECT_TRUE(got.invoice.currency);
}

TEST(CiiCorpus, ReadsWithoutFatalEntries) {
    if (!xml::corpus::read_each(read_corpus_file)) GTEST_SKIP() << xml::corpus::root << " is absent";
}

}  // namespace
}  // namespace belvarn_formats::cii::read
