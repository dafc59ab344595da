/*
 * Feeds small UBL fragments to the reader and compares the invoice and the recorded entries with
 * what is expected. Most tests go through the fixture helpers, which take the body of the root
 * element and, where it matters, the root's name. Two others skip the XML and call
 * evaluate_tax_totals and move_creditor_identifier on a model built by hand. Entry lists are
 * compared whole, so an extra, absent or reworded entry fails a test just as a wrong one does.
 */
#include "formats/ubl/read/read.hpp"
#include "formats/ubl/read/fixture.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using namespace belvarn::invoice;
using fixture::read_ubl;
using fixture::texts;
using report::Kind;

using fixture::read_with_totals;
using report::not_mapped_message;

TEST(UblRead, TheRootNamesTheDocumentKind) {
    // Without a second argument the helper builds an Invoice root.
    EXPECT_EQ(read_with_totals("").invoice.kind, DocumentKind::Invoice);
    EXPECT_EQ(read_with_totals("", "CreditNote").invoice.kind, DocumentKind::CreditNote);
}

// One document with the header elements side by side, so that a row added to a table or a branch
// added to the walk cannot quietly take over another's element.
TEST(UblRead, HeaderTerms) {
    // Blanks around CustomizationID and ID check trimming, the zone on IssueDate checks that it is
    // dropped, and the second note in PaymentTerms must not be read. The last three lines, with
    // UBLVersionID at the top, cover the eight names in passed_over.
    const auto r = read_with_totals(R"(
        <cbc:UBLVersionID>2.1</cbc:UBLVersionID>
        <cbc:CustomizationID> urn:cen.eu:en16931:2017 </cbc:CustomizationID>
        <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>
        <cbc:ID> INV-1 </cbc:ID>
        <cbc:IssueDate>2024-03-01+01:00</cbc:IssueDate>
        <cbc:DueDate>2024-03-31</cbc:DueDate>
        <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
        <cbc:TaxPointDate>2024-02-29</cbc:TaxPointDate>
        <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
        <cbc:TaxCurrencyCode>SEK</cbc:TaxCurrencyCode>
        <cbc:AccountingCost>4711</cbc:AccountingCost>
        <cbc:BuyerReference>04011000-12345-34</cbc:BuyerReference>
        <cac:InvoicePeriod><cbc:StartDate>2024-02-01</cbc:StartDate><cbc:DescriptionCode>35</cbc:DescriptionCode>
        </cac:InvoicePeriod>
        <cac:OrderReference><cbc:ID>PO-1</cbc:ID><cbc:SalesOrderID>SO-1</cbc:SalesOrderID></cac:OrderReference>
        <cac:DespatchDocumentReference><cbc:ID>DES-1</cbc:ID></cac:DespatchDocumentReference>
        <cac:ReceiptDocumentReference><cbc:ID>REC-1</cbc:ID></cac:ReceiptDocumentReference>
        <cac:OriginatorDocumentReference><cbc:ID>TEN-1</cbc:ID></cac:OriginatorDocumentReference>
        <cac:ContractDocumentReference><cbc:ID>CON-1</cbc:ID></cac:ContractDocumentReference>
        <cac:ProjectReference><cbc:ID>PRJ-1</cbc:ID></cac:ProjectReference>
        <cac:PaymentTerms><cbc:Note>  30 days net </cbc:Note><cbc:Note>ignored</cbc:Note></cac:PaymentTerms>
        <cbc:UUID>x</cbc:UUID><cbc:IssueTime>12:00:00</cbc:IssueTime><cbc:CopyIndicator>false</cbc:CopyIndicator>
        <cbc:LineCountNumeric>1</cbc:LineCountNumeric><cac:TaxExchangeRate/><cac:Signature/>
        <cac:InvoiceDocumentReference/>)");
    const Invoice& i = r.invoice;
    EXPECT_EQ(i.specification_id, "urn:cen.eu:en16931:2017");
    EXPECT_EQ(i.business_process, "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    EXPECT_EQ(i.number, "INV-1");
    // The zone is cut off and not applied: +01:00 does not move the date to the day before.
    EXPECT_EQ(i.issue_date, belvarn::date::Date::parse("2024-03-01").value());
    EXPECT_EQ(i.due_date, belvarn::date::Date::parse("2024-03-31").value());
    EXPECT_EQ(i.type_code, "380");
    EXPECT_EQ(i.vat_point_date, belvarn::date::Date::parse("2024-02-29").value());
    EXPECT_EQ(i.currency, "EUR");
    EXPECT_EQ(i.vat_accounting_currency, "SEK");
    EXPECT_EQ(i.accounting_reference, "4711");
    EXPECT_EQ(i.buyer_reference, "04011000-12345-34");
    EXPECT_EQ(i.vat_point_date_code, "35");
    // An ASSERT, because the next lines look inside the optional and would have undefined
    // behaviour on an empty one.
    ASSERT_TRUE(i.invoicing_period);
    EXPECT_EQ(i.invoicing_period->start, belvarn::date::Date::parse("2024-02-01").value());
    EXPECT_FALSE(i.invoicing_period->end);
    // Both values come from one cac:OrderReference, so its rows must each be applied and not just
    // the first that matches.
    EXPECT_EQ(i.purchase_order_reference, "PO-1");
    EXPECT_EQ(i.sales_order_reference, "SO-1");
    EXPECT_EQ(i.despatch_advice_reference, "DES-1");
    EXPECT_EQ(i.receiving_advice_reference, "REC-1");
    EXPECT_EQ(i.tender_reference, "TEN-1");
    EXPECT_EQ(i.contract_reference, "CON-1");
    EXPECT_EQ(i.project_reference, "PRJ-1");
    EXPECT_EQ(i.payment_terms, "  30 days net ");  // untrimmed
    EXPECT_EQ(texts(r.entries), texts({}));        // the passed-over elements leave no entry
}

// The model tells a code that is written but blank from one that is not there. The code form in
// the leaf tables keeps this difference, and a rule that tests for presence would give another
// answer if it were lost.
TEST(UblRead, AnEmptyCodeIsPresentAndAMissingOneAbsent) {
    // One element has no content and the other a single space; trimming makes both an empty
    // string.
    const auto empty = read_with_totals("<cbc:InvoiceTypeCode/><cbc:DocumentCurrencyCode> </cbc:DocumentCurrencyCode>");
    EXPECT_EQ(empty.invoice.type_code, "");
    EXPECT_EQ(empty.invoice.currency, "");
    // The ID is there to give the document some content; neither code element occurs.
    const auto missing = read_with_totals("<cbc:ID>1</cbc:ID>");
    EXPECT_FALSE(missing.invoice.type_code);
    EXPECT_FALSE(missing.invoice.currency);
    // either type code under either root
    EXPECT_EQ(read_with_totals("<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>").invoice.type_code, "381");
    EXPECT_EQ(read_with_totals("<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>", "CreditNote").invoice.type_code,
              "380");
}

// Shows what repeated root elements do. A table row is written again for each element, so the last
// one counts, and an inner value absent from it is cleared. The invoicing period differs: it is
// replaced only by a period with a readable date or by one with neither dates nor a code.
TEST(UblRead, ALaterSingleElementReplacesAnEarlierOne) {
    // The second order reference lacks the sales order ID, and the second period has an unreadable
    // end date and no code. Each therefore shows what a later, poorer element does to values
    // already read.
    const auto r = read_with_totals(R"(<cbc:ID>A</cbc:ID><cbc:ID>B</cbc:ID>
        <cac:OrderReference><cbc:ID>PO-1</cbc:ID><cbc:SalesOrderID>SO-1</cbc:SalesOrderID></cac:OrderReference>
        <cac:OrderReference><cbc:ID>PO-2</cbc:ID></cac:OrderReference>
        <cac:InvoicePeriod><cbc:StartDate>2024-01-01</cbc:StartDate><cbc:DescriptionCode>3</cbc:DescriptionCode>
        </cac:InvoicePeriod>
        <cac:InvoicePeriod><cbc:EndDate>bad</cbc:EndDate></cac:InvoicePeriod>)");
    EXPECT_EQ(r.invoice.number, "B");
    EXPECT_EQ(r.invoice.purchase_order_reference, "PO-2");
    EXPECT_FALSE(r.invoice.sales_order_reference);  // cleared by the later element
    // the second period has no readable date: the first stays, its code is cleared
    ASSERT_TRUE(r.invoice.invoicing_period);
    EXPECT_EQ(r.invoice.invoicing_period->start, belvarn::date::Date::parse("2024-01-01").value());
    EXPECT_FALSE(r.invoice.vat_point_date_code);
    // The replaced ID and order reference leave no entry here; the unreadable date is the one
    // fault recorded.
    const std::vector<Entry> want{
        Entry::make(Kind::malformed, "InvoicePeriod/EndDate", "not an xs:date").with_value("bad")};
    EXPECT_EQ(texts(r.entries), texts(want));
}

// Separates a period that is empty from one that merely carries BT-8. A description counts for
// nothing: the element with "March" has neither a date nor a code, so it is still a period.
TEST(UblRead, AnInvoicingPeriodWithoutDates) {
    struct Case {
        std::string_view body;  // of cac:InvoicePeriod
        // Whether the model gets an invoicing period, which is not the same as whether the element
        // was there.
        bool period;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"", true, std::nullopt},  // BR-CO-19 reports it on the model
        {"<cbc:Description>March</cbc:Description>", true, std::nullopt},
        {"<cbc:DescriptionCode>3</cbc:DescriptionCode>", false, "3"},  // BT-8 alone
        {"<cbc:StartDate>2024-03-01</cbc:StartDate>", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto r = read_with_totals("<cac:InvoicePeriod>" + std::string(c.body) + "</cac:InvoicePeriod>");
        // Must stop the test on a mismatch, since the lines below look into the period.
        ASSERT_EQ(r.invoice.invoicing_period.has_value(), c.period);
        if (c.period && c.body.empty()) {
            EXPECT_FALSE(r.invoice.invoicing_period->start);
            EXPECT_FALSE(r.invoice.invoicing_period->end);
        }
        EXPECT_EQ(r.invoice.vat_point_date_code, c.code);
    }
}

// An unreadable date leaves the field unset and records the text as written. The offset +14:30
// fails because xs:date allows at most 14:00 either way, and an empty element is reported with an
// empty value.
TEST(UblRead, AnIssueDateThatIsNoXsDate) {
    struct Case {
        std::string_view element;
        // Serves two checks: a value here means both that an entry is expected and that the
        // invoice has no issue date.
        std::optional<std::string_view> value;  // of the entry; none: no entry
    };
    const Case cases[] = {
        {"<cbc:IssueDate>2024-01-31Z</cbc:IssueDate>", std::nullopt},
        {"<cbc:IssueDate>31.01.2024</cbc:IssueDate>", "31.01.2024"},
        {"<cbc:IssueDate>2024-01-31+14:30</cbc:IssueDate>", "2024-01-31+14:30"},
        {"<cbc:IssueDate/>", ""},
        {"<cbc:IssueDate>bad</cbc:IssueDate><cbc:IssueDate>2024-01-31</cbc:IssueDate>", "bad"},  // the first counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // A CreditNote root, so that the "Invoice/IssueDate" path expected below is shown to be
        // fixed and not taken from the document.
        const auto r = read_with_totals(c.element, "CreditNote");
        EXPECT_EQ(r.invoice.issue_date.has_value(), !c.value.has_value());
        std::vector<Entry> want;
        if (c.value) {
            // a fixed path for both roots
            want.push_back(Entry::make(Kind::malformed, "Invoice/IssueDate", "not an xs:date")
                               .with_term("BT-2")
                               .with_value(*c.value));
        }
        EXPECT_EQ(texts(r.entries), texts(want));
    }
}

// The split depends on the second hash standing at byte 4. In "#AB#two letters" it is at 3 and in
// "#ABCD#four letters" at 5, so both stay whole notes. The count is in UTF-8 bytes and not in
// characters: "Ä" takes two and fails, while "€" takes three and is accepted as a code.
TEST(UblRead, NotesWithAndWithoutSubjectCode) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> subject;
        std::string_view note;
    };
    const Case cases[] = {
        {"#AAI#Payment within 10 days", "AAI", "Payment within 10 days"},
        {"  #AAI# spaced  ", "AAI", " spaced"},  // trimmed once, before the split
        {"#AAI#", "AAI", ""},
        {"#AB#two letters", std::nullopt, "#AB#two letters"},
        {"#ABCD#four letters", std::nullopt, "#ABCD#four letters"},
        {"AAI#no leading hash", std::nullopt, "AAI#no leading hash"},
        {"#Ä#", std::nullopt, "#Ä#"},  // two bytes between
        {"#€#x", "€", "x"},            // three bytes between
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text goes into the element unescaped, so a new case must not hold characters that
        // XML gives a meaning, such as < or &.
        const auto r = read_with_totals("<cbc:Note>" + std::string(c.text) + "</cbc:Note>");
        ASSERT_EQ(r.invoice.notes.size(), 1u);
        EXPECT_EQ(r.invoice.notes[0].subject_code, c.subject);
        EXPECT_EQ(r.invoice.notes[0].note, c.note);
    }
    // An empty note is kept as a note; dropping it would shift the indices of those after it.
    EXPECT_EQ(read_with_totals("<cbc:Note>a</cbc:Note><cbc:Note/>").invoice.notes.size(), 2u);
}

// The three billing references are a full one, one with only a credit note reference, and one with
// a date but no ID. Each gives one preceding invoice, so the index in the model matches the
// position in the document.
TEST(UblRead, PrecedingInvoices) {
    const auto r = read_with_totals(R"(
        <cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>P-1</cbc:ID>
          <cbc:IssueDate>2023-12-01</cbc:IssueDate></cac:InvoiceDocumentReference>
          <cac:InvoiceDocumentReference><cbc:ID>ignored</cbc:ID></cac:InvoiceDocumentReference></cac:BillingReference>
        <cac:BillingReference><cac:CreditNoteDocumentReference><cbc:ID>C</cbc:ID></cac:CreditNoteDocumentReference>
        </cac:BillingReference>
        <cac:BillingReference><cac:InvoiceDocumentReference><cbc:IssueDate>2023-12-02</cbc:IssueDate>
        </cac:InvoiceDocumentReference></cac:BillingReference>)");
    // a billing reference without its invoice reference is still a preceding invoice
    ASSERT_EQ(r.invoice.preceding_invoices.size(), 3u);
    EXPECT_EQ(r.invoice.preceding_invoices[0].reference, "P-1");
    EXPECT_EQ(r.invoice.preceding_invoices[0].issue_date, belvarn::date::Date::parse("2023-12-01").value());
    // An empty string is the placeholder for the reference the document lacks; the entry below
    // tells it apart from one that was read.
    EXPECT_EQ(r.invoice.preceding_invoices[1].reference, "");
    EXPECT_FALSE(r.invoice.preceding_invoices[1].issue_date);
    EXPECT_EQ(r.invoice.preceding_invoices[2].reference, "");
    EXPECT_EQ(r.invoice.preceding_invoices[2].issue_date, belvarn::date::Date::parse("2023-12-02").value());
    constexpr std::string_view absent =
        "the preceding invoice reference is absent; BR-55 requires it, and the model holds a placeholder";
    // The terms carry the indices 1 and 2, counted from zero. The first path ends at the billing
    // reference because nothing is below it to point to; the second reaches the empty document
    // reference.
    const std::vector<Entry> want{
        Entry::make(Kind::missing, "Invoice/BillingReference", absent).with_term("BG-3[1]/BT-25"),
        Entry::make(Kind::missing, "Invoice/BillingReference/InvoiceDocumentReference", absent)
            .with_term("BG-3[2]/BT-25"),
    };
    EXPECT_EQ(texts(r.entries), texts(want));
}

// Uses the same two gaps under three declared profiles. An unknown profile is expected to report
// as much as the full EN 16931 one, and the minimum profile nothing.
TEST(UblRead, MissingItemsAreReportedOnlyWhenTheDeclaredProfileRequiresThem) {
    // the declaration governs even where it stands after the gaps
    constexpr std::string_view gaps = R"(
        <cac:BillingReference><cac:InvoiceDocumentReference/></cac:BillingReference>
        <cac:LegalMonetaryTotal><cbc:LineExtensionAmount>0</cbc:LineExtensionAmount>
          <cbc:TaxExclusiveAmount>0</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount>0</cbc:TaxInclusiveAmount>
          <cbc:PayableAmount/></cac:LegalMonetaryTotal>)";
    // The expected terms stand in the order the walk meets the gaps: the billing reference comes
    // before the totals.
    struct Case {
        std::string_view bt24;
        std::vector<std::string_view> terms;  // of the missing entries
    };
    const Case cases[] = {
        {"urn:cen.eu:en16931:2017", {"BG-3[0]/BT-25", "BG-22/BT-115"}},
        {"urn:example:unknown", {"BG-3[0]/BT-25", "BG-22/BT-115"}},
        {"urn:factur-x.eu:1p0:minimum", {}},  // totals only: BR-15 and BR-55 do not run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bt24);
        // Calls read_ubl because the fragment brings its own LegalMonetaryTotal. The declaration
        // is put last, so this passes only if BT-24 is known by the time the gaps are judged.
        const auto r =
            read_ubl(std::string(gaps) + "<cbc:CustomizationID>" + std::string(c.bt24) + "</cbc:CustomizationID>");
        std::vector<std::string_view> terms;
        for (const Entry& e : r.entries) {
            EXPECT_EQ(e.kind, Kind::missing);
            // The term is read without a check, so an entry without one would be undefined
            // behaviour here and not a clean failure.
            terms.push_back(*e.term);
        }
        EXPECT_EQ(terms, c.terms);
        EXPECT_EQ(r.invoice.preceding_invoices.size(), 1u);  // the placeholder is held either way
    }
}

// Four references take different ways through additional_document. The first, with code 130, is
// the object identifier and gets no index; the other three are BG-24[0] to BG-24[2]. Of these, the
// first is complete, the second lacks its ID and a filename, and the third has content that is not
// valid base64.
TEST(UblRead, AdditionalDocumentReferences) {
    constexpr std::string_view code_entry =
        "a document type code on a supporting document (BG-24), which has no term "
        "for it; read as a supporting document, the code not mapped";
    // The base64 text of the first attachment is broken by a line break and a space, which
    // decoding has to skip: "aGVs" and "bG8=" together give "hello". In "a=b=" a character follows
    // the padding, which is refused.
    const auto r = read_with_totals(R"(
        <cac:AdditionalDocumentReference><cbc:ID schemeID="AUN"> OBJ-1 </cbc:ID>
          <cbc:DocumentTypeCode>130</cbc:DocumentTypeCode><cbc:DocumentDescription>d</cbc:DocumentDescription>
        </cac:AdditionalDocumentReference>
        <cac:AdditionalDocumentReference><cbc:ID>DOC-1</cbc:ID>
          <cbc:DocumentDescription>Timesheet</cbc:DocumentDescription>
          <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode="text/csv" filename="t.csv">
            aGVs bG8=</cbc:EmbeddedDocumentBinaryObject>
            <cac:ExternalReference><cbc:URI>https://example.com/t.csv</cbc:URI></cac:ExternalReference>
          </cac:Attachment>
        </cac:AdditionalDocumentReference>
        <cac:AdditionalDocumentReference><cbc:DocumentTypeCode>916</cbc:DocumentTypeCode>
          <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode="text/csv">aGVsbG8=
          </cbc:EmbeddedDocumentBinaryObject></cac:Attachment>
        </cac:AdditionalDocumentReference>
        <cac:AdditionalDocumentReference><cbc:ID>DOC-3</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode>
          <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode="a" filename="b">a=b=
          </cbc:EmbeddedDocumentBinaryObject></cac:Attachment>
        </cac:AdditionalDocumentReference>)");
    ASSERT_TRUE(r.invoice.object_identifier);
    // The schemeID becomes the scheme and the content is trimmed.
    EXPECT_EQ(*r.invoice.object_identifier, belvarn::identifier::Identifier::schemed("OBJ-1", "AUN"));
    // Three and not four, as the object identifier is no attachment. An ASSERT, since the checks
    // below index the list.
    ASSERT_EQ(r.invoice.attachments.size(), 3u);
    const auto& doc = r.invoice.attachments[0];
    EXPECT_EQ(doc.reference, "DOC-1");
    EXPECT_EQ(doc.description, "Timesheet");
    EXPECT_EQ(doc.uri, "https://example.com/t.csv");
    ASSERT_TRUE(doc.attachment);
    // The content is held as bytes, so it is turned into a string by pointer and length; it need
    // not end in a zero byte.
    const std::string content(reinterpret_cast<const char*>(doc.attachment->content.data()),
                              doc.attachment->content.size());
    EXPECT_EQ(content, "hello");
    EXPECT_EQ(doc.attachment->mime_code, "text/csv");
    EXPECT_EQ(doc.attachment->filename, "t.csv");
    EXPECT_EQ(r.invoice.attachments[1].reference, "");
    // The document itself stays although its attachment was refused for lack of a filename.
    EXPECT_FALSE(r.invoice.attachments[1].attachment);
    EXPECT_EQ(r.invoice.attachments[2].reference, "DOC-3");
    EXPECT_FALSE(r.invoice.attachments[2].attachment);
    EXPECT_FALSE(r.invoice.project_reference);  // code 50 in an invoice is no project reference
    constexpr std::string_view binary = "AdditionalDocumentReference/Attachment/EmbeddedDocumentBinaryObject";
    // Within one reference the order follows the code: first the type code, then the absent ID,
    // then the attachment. A step moved in additional_document shows up here as a changed order.
    const std::vector<Entry> want{
        Entry::make(Kind::unmapped, "AdditionalDocumentReference/DocumentTypeCode", code_entry)
            .with_term("BG-24[1]")
            .with_value("916"),
        Entry::make(Kind::missing, "Invoice/AdditionalDocumentReference",
                    "the supporting document reference is absent; BR-52 requires it, and the model holds a "
                    "placeholder")
            .with_term("BG-24[1]/BT-122"),
        Entry::make(Kind::malformed, binary, "attachment filename is required (EN 16931-1 §6.5.11)")
            .with_term("BT-125"),
        Entry::make(Kind::unmapped, "AdditionalDocumentReference/DocumentTypeCode", code_entry)
            .with_term("BG-24[2]")
            .with_value("50"),
        Entry::make(Kind::malformed, binary, "base64 content continues after its padding").with_term("BT-125"),
    };
    EXPECT_EQ(texts(r.entries), texts(want));
}

// Only what the element carries beyond cbc:ID and the code is lost: a bare project
// reference, as CEN's maximal credit note has it, is BT-11 whole.
TEST(UblRead, TypeCode50InACreditNoteIsTheProjectReference) {
    // One entry stands for the rest of the element, however many children it has, and its value is
    // the trimmed code.
    const Entry rest_unmapped =
        Entry::make(Kind::unmapped, "AdditionalDocumentReference/DocumentTypeCode",
                    "type code 50 in a credit note is the project reference; its cbc:ID is read as BT-11 and the "
                    "rest of the element is not mapped")
            .with_term("BT-11")
            .with_value("50");
    // The comment and the blank after it are no elements, so the second case must count as bare.
    // The other two carry one real child each and lose it.
    struct Case {
        std::string_view more;  // children after the ID and the code
        std::vector<Entry> want;
    };
    const Case cases[] = {
        {"", {}},
        {"<!-- a comment --> ", {}},
        {"<cbc:DocumentDescription>Bau 9</cbc:DocumentDescription>", {rest_unmapped}},
        {"<cac:Attachment><cac:ExternalReference><cbc:URI>u</cbc:URI></cac:ExternalReference></cac:Attachment>",
         {rest_unmapped}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more);
        // The blanks around 50 check that the code is trimmed before it is compared; otherwise the
        // element would become a supporting document.
        const auto r = read_with_totals(
            "<cac:AdditionalDocumentReference><cbc:ID>PRJ-9</cbc:ID><cbc:DocumentTypeCode> 50 </cbc:DocumentTypeCode>" +
                std::string(c.more) + "</cac:AdditionalDocumentReference>",
            "CreditNote");
        EXPECT_EQ(r.invoice.project_reference, "PRJ-9");
        EXPECT_TRUE(r.invoice.attachments.empty());
        EXPECT_EQ(texts(r.entries), texts(c.want));
    }
}

// The second reference is neither read nor turned into a supporting document, which an empty
// attachment list confirms. Its entry names a rule, unlike the one for unmapped remains.
TEST(UblRead, ASecondProjectReferenceInACreditNoteIsARepeat) {
    const auto r = read_with_totals(R"(
        <cac:AdditionalDocumentReference><cbc:ID>PRJ-1</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode>
        </cac:AdditionalDocumentReference>
        <cac:AdditionalDocumentReference><cbc:ID>PRJ-2</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode>
        </cac:AdditionalDocumentReference>)",
                                    "CreditNote");
    EXPECT_EQ(r.invoice.project_reference, "PRJ-1");  // the first is kept
    EXPECT_TRUE(r.invoice.attachments.empty());
    // the first is BT-11 whole; the second is not read
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].kind, Kind::repeated);
    // This path is built from the node, so it starts with the actual root; the issue date's entry
    // says "Invoice" for both roots.
    EXPECT_EQ(r.entries[0].path, "CreditNote/AdditionalDocumentReference");
    EXPECT_EQ(r.entries[0].term, "BT-11");
    EXPECT_EQ(r.entries[0].rule, "PEPPOL-EN16931-R080");
}

// The fragment puts the unmapped elements around a malformed date, yet the date's entry is
// expected first. The keys then follow in byte order, "Delivery", "Invoice", "Party", and not as
// they stand in the document.
TEST(UblRead, UnmappedChildrenComeLastOncePerKeyInByteOrder) {
    // Two keys occur twice: PaymentCurrencyCode as a plain repeat, and WebsiteURI once below the
    // seller and once below the buyer. Both parties share the key "Party/WebsiteURI", so one entry
    // covers them.
    const auto r = read_with_totals(R"(
        <cac:AccountingSupplierParty><cac:Party><cbc:WebsiteURI>w</cbc:WebsiteURI></cac:Party>
        </cac:AccountingSupplierParty>
        <cbc:PaymentCurrencyCode>EUR</cbc:PaymentCurrencyCode>
        <cbc:IssueDate>x</cbc:IssueDate>
        <cac:Delivery><cac:DeliveryTerms/></cac:Delivery>
        <cbc:PaymentCurrencyCode>EUR</cbc:PaymentCurrencyCode>
        <cac:AccountingCustomerParty><cac:Party><cbc:WebsiteURI>w</cbc:WebsiteURI></cac:Party>
        </cac:AccountingCustomerParty>)",
                                    "CreditNote");
    const std::vector<Entry> want{
        Entry::make(Kind::malformed, "Invoice/IssueDate", "not an xs:date").with_term("BT-2").with_value("x"),
        Entry::make(Kind::unmapped, "Delivery/DeliveryTerms", not_mapped_message),
        Entry::make(Kind::unmapped, "Invoice/PaymentCurrencyCode", not_mapped_message),  // "Invoice" for both roots
        Entry::make(Kind::unmapped, "Party/WebsiteURI", not_mapped_message),
    };
    EXPECT_EQ(texts(r.entries), texts(want));
}

// The totals stand before cbc:DocumentCurrencyCode, and the USD amount must still be refused. That
// works because read fetches BT-5 before the walk; taking it from the invoice during the walk
// would find it unset here.
TEST(UblRead, TheInvoiceCurrencyGovernsAmountsBeforeIt) {
    const auto r = read_ubl(R"(<cac:LegalMonetaryTotal>
        <cbc:LineExtensionAmount currencyID="USD">1</cbc:LineExtensionAmount>
        <cbc:TaxExclusiveAmount currencyID="EUR">2</cbc:TaxExclusiveAmount>
        <cbc:TaxInclusiveAmount currencyID="EUR">3</cbc:TaxInclusiveAmount>
        <cbc:PayableAmount currencyID="EUR">4</cbc:PayableAmount>
        </cac:LegalMonetaryTotal>
        <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>)");
    // The refused amount leaves zero in the field, so the entry is what tells it from a true zero.
    // Amounts are in minor units: 4 EUR is 400.
    EXPECT_EQ(r.invoice.totals.line_total.minor_units, 0);
    EXPECT_EQ(r.invoice.totals.due.minor_units, 400);
    const std::vector<Entry> want{
        Entry::make(Kind::malformed, "LegalMonetaryTotal/LineExtensionAmount",
                    "an amount in USD, not in the invoice currency (BT-5 = EUR); not read")
            .with_term("BG-22/BT-106")
            .with_value("USD"),
    };
    EXPECT_EQ(texts(r.entries), texts(want));
}

// Sets the currencies and the totals seen by hand, then checks which total fills which field. The
// cases cover the rules of evaluate_tax_totals: no currency counts as BT-5, the first total takes
// its field even if unreadable, one total can fill both, and each further one gives an entry.
TEST(UblRead, TaxTotalsFillBT110AndBT111) {
    struct Seen {
        std::optional<std::int64_t> amount;
        std::optional<std::string> currency;
    };
    struct Case {
        std::string_view name;
        std::optional<std::string> bt5;
        std::optional<std::string> bt6;
        // In document order, which matters because the first total of a currency is the one read.
        std::vector<Seen> seen;
        std::optional<std::int64_t> bt110;
        std::optional<std::int64_t> bt111;
        std::vector<std::pair<Kind, std::string>> entries;  // kind and message; the term, if any, follows
    };
    // Numbers the texts by position, 1.00 and then 2.00, so an entry's value shows which total it
    // is about even where two amounts are equal or one is absent.
    const auto text_of = [](std::size_t i) { return std::to_string(i + 1) + ".00"; };
    const Case cases[] = {
        {"one in the invoice currency", "EUR", std::nullopt, {{100, "EUR"}}, 100, std::nullopt, {}},
        {"without currency", "EUR", std::nullopt, {{100, std::nullopt}}, 100, std::nullopt, {}},
        {"one in each", "EUR", "SEK", {{100, "SEK"}, {200, "EUR"}}, 200, 100, {}},
        {"one for both", "EUR", "EUR", {{100, "EUR"}}, 100, 100, {}},
        {"an unreadable first still takes BT-110",
         "EUR",
         std::nullopt,
         {{std::nullopt, "EUR"}, {200, "EUR"}},
         std::nullopt,
         std::nullopt,
         {{Kind::duplicate, "a further tax total in EUR; the first (1.00) is read"}}},
        {"a second in the invoice currency",
         std::nullopt,
         std::nullopt,
         {{100, std::nullopt}, {200, std::nullopt}},
         100,
         std::nullopt,
         {{Kind::duplicate, "a further tax total in the invoice currency; the first (1.00) is read"}}},
        {"equal, and a second in the invoice currency all the same",
         "EUR",
         std::nullopt,
         {{100, "EUR"}, {100, "EUR"}},
         100,
         std::nullopt,
         {{Kind::duplicate, "a further tax total in EUR; the first (1.00) is read"}}},
        {"a second where BT-5 is BT-6",
         "EUR",
         "EUR",
         {{100, "EUR"}, {200, "EUR"}},
         100,
         100,
         {{Kind::duplicate, "a further tax total in EUR; the first (1.00) is read"}}},
        {"a second without currency names BT-5",
         "EUR",
         "SEK",
         {{100, "EUR"}, {200, std::nullopt}},
         100,
         std::nullopt,
         {{Kind::duplicate, "a further tax total in EUR; the first (1.00) is read"}}},
        {"a second in the accounting currency",
         "EUR",
         "SEK",
         {{100, "SEK"}, {200, "SEK"}},
         std::nullopt,
         100,
         {{Kind::unmapped, "a further tax total in SEK; BT-111 is read from the first; not read"}}},
        {"a third currency without BT-6",
         "EUR",
         std::nullopt,
         {{100, "USD"}},
         std::nullopt,
         std::nullopt,
         {{Kind::malformed,
           "a tax total in USD, which is neither the invoice currency (BT-5 = EUR) nor the VAT "
           "accounting currency (BT-6); not read"}}},
        {"a third currency without BT-5",
         std::nullopt,
         "SEK",
         {{100, "USD"}},
         std::nullopt,
         std::nullopt,
         {{Kind::malformed,
           "a tax total in USD, which is neither the invoice currency (BT-5) nor the VAT "
           "accounting currency (BT-6 = SEK); not read"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader;
        Invoice invoice;
        invoice.currency = c.bt5;
        invoice.vat_accounting_currency = c.bt6;
        for (std::size_t i = 0; i < c.seen.size(); ++i) {
            const auto& s = c.seen[i];
            // The path is the same for each total, so the checks below tell them apart by their
            // text.
            reader.tax_totals_seen.push_back(TaxAmountSeen{
                .amount = s.amount ? std::optional(InvoiceAmount{*s.amount}) : std::nullopt,
                .path = "Invoice/TaxTotal/TaxAmount",
                .currency = s.currency,
                .text = text_of(i),
            });
        }
        reader.evaluate_tax_totals(invoice);
        // Compared as optionals, so a field that should be unset fails if it holds a zero.
        EXPECT_EQ(invoice.totals.vat_total, c.bt110 ? std::optional(InvoiceAmount{*c.bt110}) : std::nullopt);
        EXPECT_EQ(invoice.totals.vat_total_accounting, c.bt111 ? std::optional(InvoiceAmount{*c.bt111}) : std::nullopt);
        // Guards the loop below, which indexes the recorded entries by the expected ones.
        ASSERT_EQ(reader.record.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const Entry& e = reader.record.entries[i];
            EXPECT_EQ(e.kind, c.entries[i].first);
            EXPECT_EQ(e.message, c.entries[i].second);
            EXPECT_EQ(e.path, "Invoice/TaxTotal/TaxAmount");
            // Holds because in each case with an entry the fault lies in the last total; a new
            // case with a fault further up would need its own expected value.
            EXPECT_EQ(e.value, text_of(c.seen.size() - 1));  // the last total is the one reported
            if (e.kind == Kind::unmapped) {
                EXPECT_EQ(e.term, "BT-111");
            } else if (e.kind == Kind::duplicate) {  // fatal: BR-CO-15 allows one
                EXPECT_EQ(e.term, "BG-22/BT-110");
                EXPECT_EQ(e.rule, "BR-CO-15");
            } else {
                EXPECT_FALSE(e.term);
            }
        }
    }
}

// The same three identifiers are tried with payment instructions that name no means, with a direct
// debit and the scheme in lower case, and with a direct debit and the exact scheme. Only the last
// may change the seller.
TEST(UblRead, TheCreditorIdentifierMovesOnlyToADirectDebit) {
    using belvarn::identifier::Identifier;
    Invoice invoice;
    invoice.seller.identifiers = {Identifier::schemed("A", "0088"), Identifier::schemed("B", "SEPA"),
                                  Identifier::schemed("C", "SEPA")};
    // A copy, since the function changes the invoice it is given; the original is needed unchanged
    // for the later steps.
    Invoice without_mandate = invoice;
    without_mandate.payment = belvarn::invoice::PaymentInstructions{};
    move_creditor_identifier(without_mandate);
    EXPECT_EQ(without_mandate.seller.identifiers.size(), 3u);

    invoice.payment = belvarn::invoice::PaymentInstructions{.means = belvarn::invoice::DirectDebit{}};
    // Copied after the direct debit is set, so the spelling of the scheme is the one reason left
    // for nothing to move.
    Invoice lower_case = invoice;
    lower_case.seller.identifiers[1].scheme = "sepa";
    lower_case.seller.identifiers[2].scheme = "sepa";
    move_creditor_identifier(lower_case);
    EXPECT_EQ(lower_case.seller.identifiers.size(), 3u);

    move_creditor_identifier(invoice);
    // "B" was the first with scheme SEPA and is gone; "C" has the same scheme and stays, and the
    // order of the rest is unchanged.
    EXPECT_EQ(invoice.seller.identifiers,
              (std::vector{Identifier::schemed("A", "0088"), Identifier::schemed("C", "SEPA")}));
    EXPECT_EQ(std::get<belvarn::invoice::DirectDebit>(*invoice.payment->means).creditor_identifier, "B");
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
