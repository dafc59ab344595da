#include "formats/write.hpp"

#include "core/profiles/profiles.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/read.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats {
namespace {

using belvarn::invoice::Invoice;
using belvarn::validation::rules::testing::sample_invoice;

TEST(WriteUnchecked, RefusesWhatTheSchemaHasNoFormForAndNamesIt) {
    struct Case {
        std::string_view name;
        void (*change)(Invoice&);
        Syntax syntax;
        std::optional<std::string_view> refusal;  // absent: written
    };
    const Case cases[] = {
        {"the sample", [](Invoice&) {}, Syntax::cii, std::nullopt},
        {"no BT-1", [](Invoice& i) { i.number.reset(); }, Syntax::cii,
         "not written: the target schema has no form for this model (BT-1)"},
        {"no BT-1 and no BT-2",
         [](Invoice& i) {
             i.number.reset();
             i.issue_date.reset();
         },
         Syntax::cii, "not written: the target schema has no form for this model (BT-1, BT-2)"},
        // dropped entries do not refuse: convert decides about losses
        {"a second preceding invoice",
         [](Invoice& i) { i.preceding_invoices = {{.reference = "A"}, {.reference = "B"}}; }, Syntax::cii,
         std::nullopt},
        {"an unknown BT-24 writes under EN 16931", [](Invoice& i) { i.specification_id = "urn:example"; }, Syntax::cii,
         std::nullopt},
        {"the sample as UBL", [](Invoice&) {}, Syntax::ubl, std::nullopt},
        {"no BT-1 as UBL", [](Invoice& i) { i.number.reset(); }, Syntax::ubl,
         "not written: the target schema has no form for this model (BT-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice invoice = sample_invoice();
        c.change(invoice);
        const auto got = write_unchecked(invoice, c.syntax);
        ASSERT_EQ(got.has_value(), !c.refusal.has_value());
        if (got) {
            EXPECT_TRUE(got->text.starts_with(c.syntax == Syntax::cii
                                                  ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsm:CrossIndustryInvoice"
                                                  : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice"));
        } else {
            EXPECT_EQ(to_string(got.error()), *c.refusal);
            // every entry of the write, not only the schema ones
            EXPECT_FALSE(got.error().entries.empty());
        }
    }
}

TEST(WriteUnchecked, NamesASchemaEntryWithoutATermByItsPath) {
    const Unwritable refused{{report::Entry::make(report::Kind::schema, "Invoice", "not written"),
                              report::Entry::make(report::Kind::dropped, "cac:Delivery", "dropped")}};
    EXPECT_EQ(to_string(refused), "not written: the target schema has no form for this model (Invoice)");
}

TEST(WriteUnchecked, KeepsEveryEntryOfARefusedWrite) {
    Invoice invoice = sample_invoice();
    invoice.number.reset();
    invoice.invoicing_period = belvarn::invoice::Period{};
    const auto got = write_unchecked(invoice, Syntax::cii);
    ASSERT_FALSE(got.has_value());
    ASSERT_EQ(got.error().entries.size(), 2u);
    EXPECT_EQ(got.error().entries[0].kind, report::Kind::schema);
    EXPECT_EQ(got.error().entries[1].kind, report::Kind::dropped);
    EXPECT_EQ(to_string(got.error()), "not written: the target schema has no form for this model (BT-1)");
}

// BT-24 must be present (BR-01), and one XRechnung accepts (BR-DE-21): the copy holds another
// such profile's, or its own.
template <class P>
void expect_own_specification_identifier(std::string_view profile_id, std::string_view other_id) {
    for (const std::optional<std::string>& held :
         {std::optional<std::string>{std::string(other_id)}, std::optional<std::string>{std::string(profile_id)}}) {
        SCOPED_TRACE(*held);
        Invoice invoice = sample_invoice();
        invoice.specification_id = held;
        invoice.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";  // XRechnung requires it
        auto validated = belvarn::validation::profile::Validated<P>::make(invoice);
        if (!validated) {
            for (const auto* f : belvarn::validation::fatal_findings(validated.error().held->report)) {
                ADD_FAILURE() << f->rule;
            }
        }
        ASSERT_TRUE(validated.has_value());
        const Written written = write(*validated, Syntax::cii);
        EXPECT_TRUE(written.entries.empty());
        const auto back = read(written.text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->invoice.specification_id, std::optional<std::string>(profile_id));
        // the validated invoice itself keeps what it held
        EXPECT_EQ(validated->invoice().specification_id, held);
    }
}

TEST(Write, SetsTheProfilesOwnSpecificationIdentifier) {
    {
        SCOPED_TRACE("XRechnung");
        expect_own_specification_identifier<belvarn::profiles::XRechnung>(
            belvarn::profiles::XRECHNUNG.specification_id, belvarn::profiles::XRECHNUNG_EXTENSION.specification_id);
    }
    {
        SCOPED_TRACE("EN 16931");
        expect_own_specification_identifier<belvarn::profiles::En16931>(
            belvarn::profiles::EN16931.specification_id, belvarn::profiles::XRECHNUNG.specification_id);
    }
}

TEST(WaivedRules, FollowTheAdmittedExtensionGroups) {
    EXPECT_EQ(waived_rules(belvarn::profiles::XRECHNUNG_EXTENSION),
              (std::vector<std::string_view>{"UBL-CR-646", "UBL-CR-470"}));
    EXPECT_EQ(waived_rules(belvarn::profiles::XRECHNUNG), std::vector<std::string_view>{});
    EXPECT_EQ(waived_rules(belvarn::profiles::EN16931), std::vector<std::string_view>{});
}

// UBL lets through what the profile's extension groups admit, and leaves the rest to the
// prohibitions; CII is written the same under every profile.
TEST(WriteModel, UblWaivesWhatTheProfileAdmits) {
    Invoice invoice = sample_invoice();
    invoice.extensions.sub_invoice_lines = {{0, {belvarn::extensions::SubInvoiceLine{.id = "1.1"}}}};
    invoice.extensions.third_party_payments = {belvarn::extensions::ThirdPartyPayment{.payment_type = "X"}};
    struct Case {
        std::string_view name;
        const belvarn::validation::profile::Profile& profile;
        bool admitted;
    };
    const Case cases[] = {
        {"XRechnung Extension", belvarn::profiles::XRECHNUNG_EXTENSION, true},
        {"XRechnung", belvarn::profiles::XRECHNUNG, false},
        {"EN 16931", belvarn::profiles::EN16931, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = write_model(invoice, Syntax::ubl, c.profile);
        EXPECT_EQ(written.text.find("<cac:SubInvoiceLine>") != std::string::npos, c.admitted);
        EXPECT_EQ(written.text.find("<cac:PrepaidPayment>") != std::string::npos, c.admitted);
        std::vector<std::string> rules;
        for (const auto& e : written.entries) rules.push_back(e.rule.value_or(""));
        const std::vector<std::string> prohibited{"UBL-CR-470", "UBL-CR-646"};
        EXPECT_EQ(rules, c.admitted ? std::vector<std::string>{} : prohibited);
    }
}

}  // namespace
}  // namespace belvarn_formats
