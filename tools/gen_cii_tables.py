#!/usr/bin/env python3
"""Generates the three static CII tables from the standards data in ../shared/data/cii:

- checker/formats/cii/order/order_table.hpp: for each parent element the binding uses, the
  local names of its children in D16B schema order (choices with every alternative);
- checker/formats/cii/prohibitions/prohibition_rows.hpp: the element paths CEN's CII syntax
  binding fences out of the EN 16931 subset (the not(PATH) values of CII-SR and CII-DT);
- checker/formats/cii/once_rows.hpp: the once-only rule rows, first the schema's maxOccurs 1
  declarations, then CEN's CII-SR rules that allow an element once.

The data cannot say which parents the binding uses, nor which CEN rows the once-only check
takes; those choices are written out below and every count is asserted, so a changed data
file fails loudly instead of changing a table. CII-SR-495, 496 and 497 belong to a CEN
edition newer than the data and are written out in full.

With --check nothing is written: the tables are made in memory and compared with the
committed files; any difference exits 1.
"""
import re
import sys
import xml.etree.ElementTree as ET

from tablegen import (DATA, REPO, SCH, XSD, emit_once, emit_order, expect, fail, header, lit, local, resolve,
                      split_steps, write_or_check)

CII = DATA / "cii"
SCHEMA = CII / "schema"
BINDING = CII / "schematron" / "EN16931-CII-syntax.sch"
ABSTRACT = CII / "schematron" / "abstract" / "EN16931-CII-syntax.sch"

OUT_ORDER = REPO / "checker/formats/cii/order/order_table.hpp"
OUT_PROHIBITIONS = REPO / "checker/formats/cii/prohibitions/prohibition_rows.hpp"
OUT_ONCE = REPO / "checker/formats/cii/once_rows.hpp"

# ---------------------------------------------------------------------------------------------
# What the data cannot decide

# The parents of the order table and the length of each list.
PARENT_LENGTHS = {
    "ActualDeliverySupplyChainEvent": 10, "AdditionalReferencedDocument": 18,
    "ApplicableHeaderTradeAgreement": 27, "ApplicableHeaderTradeDelivery": 15,
    "ApplicableHeaderTradeSettlement": 42, "ApplicableProductCharacteristic": 13,
    "ApplicableTradeSettlementFinancialCard": 12, "ApplicableTradeTax": 30,
    "AppliedTradeAllowanceCharge": 14, "AssociatedDocumentLineDocument": 5,
    "BillingSpecifiedPeriod": 14, "BusinessProcessSpecifiedDocumentContextParameter": 3,
    "BuyerOrderReferencedDocument": 18, "BuyerTradeParty": 12, "CategoryTradeTax": 30,
    "ChargeIndicator": 2, "ContractReferencedDocument": 18, "CrossIndustryInvoice": 4,
    "DefinedTradeContact": 17, "DesignatedProductClassification": 7,
    "DespatchAdviceReferencedDocument": 18, "DueDateDateTime": 2,
    "EmailURIUniversalCommunication": 3, "EndDateTime": 2, "ExchangedDocument": 18,
    "ExchangedDocumentContext": 9, "GrossPriceProductTradePrice": 13,
    "GuidelineSpecifiedDocumentContextParameter": 3, "IncludedNote": 5,
    "IncludedSupplyChainTradeLineItem": 7, "InvoiceReferencedDocument": 18, "IssueDateTime": 2,
    "NetPriceProductTradePrice": 13, "OccurrenceDateTime": 2, "OriginTradeCountry": 3,
    "PayeePartyCreditorFinancialAccount": 3, "PayeeSpecifiedCreditorFinancialInstitution": 27,
    "PayeeTradeParty": 12, "PayerPartyDebtorFinancialAccount": 3,
    "PayerSpecifiedDebtorFinancialInstitution": 27, "PostalTradeAddress": 21,
    "ReceivableSpecifiedTradeAccountingAccount": 6, "ReceivingAdviceReferencedDocument": 18,
    "SellerOrderReferencedDocument": 18, "SellerTaxRepresentativeTradeParty": 12,
    "SellerTradeParty": 12, "ShipToTradeParty": 12, "SpecifiedLegalOrganization": 6,
    "SpecifiedLineTradeAgreement": 17, "SpecifiedLineTradeDelivery": 28,
    "SpecifiedLineTradeSettlement": 19, "SpecifiedProcuringProject": 3,
    "SpecifiedTaxRegistration": 2, "SpecifiedTradeAllowanceCharge": 14,
    "SpecifiedTradePaymentTerms": 14, "SpecifiedTradeProduct": 43,
    "SpecifiedTradeSettlementHeaderMonetarySummation": 19,
    "SpecifiedTradeSettlementLineMonetarySummation": 13,
    "SpecifiedTradeSettlementPaymentMeans": 11, "StartDateTime": 2,
    "SupplyChainTradeTransaction": 4, "TaxPointDate": 2, "TelephoneUniversalCommunication": 3,
    "URIUniversalCommunication": 3,
}
PARENTS = 64
CHILD_NAMES = 803

# The (parent, child) pairs whose child the schema allows more than once: no schema row.
PARTY_REPEATS = ("ID GlobalID RoleCode Description DefinedTradeContact URIUniversalCommunication "
                 "SpecifiedTaxRegistration LogoAssociatedSpecifiedBinaryFile")
DOCUMENT_REPEATS = "Name AttachmentBinaryObject Information SectionName PreviousRevisionID AttachedSpecifiedBinaryFile"
TAX_REPEATS = ("CalculatedAmount BasisAmount UnitBasisAmount LineTotalBasisAmount AllowanceChargeBasisAmount "
               "Jurisdiction InformationAmount CategoryName SpecifiedTradeAccountingAccount PlaceApplicableTradeLocation")
PRICE_REPEATS = ("ChargeAmount ChangeReason AppliedTradeAllowanceCharge IncludedTradeTax DeliveryTradeLocation "
                 "TradeComparisonReferencePrice AssociatedReferencedDocument")
REPEATABLE = {
    "ActualDeliverySupplyChainEvent": "Description DescriptionBinaryObject",
    "AdditionalReferencedDocument": DOCUMENT_REPEATS,
    "ApplicableHeaderTradeAgreement": "Reference BuyerRequisitionerTradeParty AdditionalReferencedDocument "
        "RequisitionerReferencedDocument PurchaseConditionsReferencedDocument UltimateCustomerOrderReferencedDocument",
    "ApplicableHeaderTradeDelivery": "AdditionalReferencedDocument PreviousDeliverySupplyChainEvent",
    "ApplicableHeaderTradeSettlement": "DuePayableAmount CreditorReferenceTypeCode CreditorReferenceType "
        "CreditorReferenceIssuerID PaymentReference NextInvoiceDateTime CreditReason SpecifiedTradeSettlementPaymentMeans "
        "ApplicableTradeTax SpecifiedTradeAllowanceCharge SubtotalCalculatedTradeTax SpecifiedLogisticsServiceCharge "
        "SpecifiedTradePaymentTerms SpecifiedFinancialAdjustment FactoringAgreementReferencedDocument "
        "FactoringListReferencedDocument PayableSpecifiedTradeAccountingAccount ReceivableSpecifiedTradeAccountingAccount "
        "PurchaseSpecifiedTradeAccountingAccount SalesSpecifiedTradeAccountingAccount "
        "SpecifiedTradeSettlementFinancialCard SpecifiedAdvancePayment",
    "ApplicableProductCharacteristic": "ID Description Value ApplicableProductCharacteristicCondition",
    "ApplicableTradeSettlementFinancialCard": "CreditLimitAmount CreditAvailableAmount",
    "ApplicableTradeTax": TAX_REPEATS,
    "AppliedTradeAllowanceCharge": "ActualAmount CategoryTradeTax",
    "AssociatedDocumentLineDocument": "IncludedNote",
    "BillingSpecifiedPeriod": "DurationMeasure Description Name",
    "BuyerOrderReferencedDocument": DOCUMENT_REPEATS,
    "BuyerTradeParty": PARTY_REPEATS,
    "CategoryTradeTax": TAX_REPEATS,
    "ContractReferencedDocument": DOCUMENT_REPEATS,
    "DefinedTradeContact": "PersonID SpecifiedNote",
    "DesignatedProductClassification": "SystemName ClassName ClassProductCharacteristic",
    "DespatchAdviceReferencedDocument": DOCUMENT_REPEATS,
    "ExchangedDocument": "Name LanguageID IncludedNote",
    "ExchangedDocumentContext": "BusinessProcessSpecifiedDocumentContextParameter BIMSpecifiedDocumentContextParameter "
        "ScenarioSpecifiedDocumentContextParameter ApplicationSpecifiedDocumentContextParameter "
        "GuidelineSpecifiedDocumentContextParameter SubsetSpecifiedDocumentContextParameter",
    "GrossPriceProductTradePrice": PRICE_REPEATS,
    "IncludedNote": "Content",
    "IncludedSupplyChainTradeLineItem": "IncludedSubordinateTradeLineItem",
    "InvoiceReferencedDocument": DOCUMENT_REPEATS,
    "NetPriceProductTradePrice": PRICE_REPEATS,
    "OriginTradeCountry": "Name SubordinateTradeCountrySubDivision",
    "PayeeTradeParty": PARTY_REPEATS,
    "PostalTradeAddress": "CountryName CountrySubDivisionName",
    "ReceivingAdviceReferencedDocument": DOCUMENT_REPEATS,
    "SellerOrderReferencedDocument": DOCUMENT_REPEATS,
    "SellerTaxRepresentativeTradeParty": PARTY_REPEATS,
    "SellerTradeParty": PARTY_REPEATS,
    "ShipToTradeParty": PARTY_REPEATS,
    "SpecifiedLegalOrganization": "AuthorizedLegalRegistration",
    "SpecifiedLineTradeAgreement": "BuyerRequisitionerTradeParty AdditionalReferencedDocument "
        "RequisitionerReferencedDocument UltimateCustomerOrderReferencedDocument",
    "SpecifiedLineTradeDelivery": "SpecifiedDeliveryAdjustment IncludedSupplyChainPackaging AdditionalReferencedDocument",
    "SpecifiedLineTradeSettlement": "PaymentReference ApplicableTradeTax SpecifiedTradeAllowanceCharge "
        "SubtotalCalculatedTradeTax SpecifiedLogisticsServiceCharge SpecifiedTradePaymentTerms "
        "SpecifiedFinancialAdjustment AdditionalReferencedDocument PayableSpecifiedTradeAccountingAccount "
        "ReceivableSpecifiedTradeAccountingAccount PurchaseSpecifiedTradeAccountingAccount "
        "SalesSpecifiedTradeAccountingAccount",
    "SpecifiedTradeAllowanceCharge": "ActualAmount CategoryTradeTax",
    "SpecifiedTradePaymentTerms": "Description DirectDebitMandateID PaymentMeansID PartialPaymentAmount PayeeTradeParty",
    "SpecifiedTradeProduct": "Name ProductGroupID EndItemTypeCode EndItemName UseDescription ColourDescription "
        "Designation ApplicableProductCharacteristic ApplicableMaterialGoodsCharacteristic "
        "DesignatedProductClassification IndividualTradeProductInstance "
        "CertificationEvidenceReferenceReferencedDocument InspectionReferenceReferencedDocument "
        "PresentationSpecifiedBinaryFile AdditionalReferenceReferencedDocument IncludedReferencedProduct InformationNote",
    "SpecifiedTradeSettlementHeaderMonetarySummation": "*",  # all of them
    "SpecifiedTradeSettlementLineMonetarySummation": "*",
    "SpecifiedTradeSettlementPaymentMeans": "Information ID",
    "SupplyChainTradeTransaction": "IncludedSupplyChainTradeLineItem",
}
# A schema row beyond the order table: the formatted date-time of referenced documents.
EXTRA_SCHEMA_ROW = ("FormattedIssueDateTime", "DateTimeString")
SCHEMA_ROWS = 545

# Prohibition rows: the rule identifiers under each context.
INVOICE = "/rsm:CrossIndustryInvoice"
LINE = INVOICE + "/rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem"
HEADER = INVOICE + "/rsm:SupplyChainTradeTransaction"
PROHIBITION_GROUPS = {
    "//ram:BillingSpecifiedPeriod": "DT 068-081",
    "//ram:PostalTradeAddress": "DT 082-084 086-096",
    INVOICE + "/rsm:ExchangedDocumentContext": "SR 001 002 006-008 011 012",
    INVOICE + "/rsm:ExchangedDocument": "SR 013 015-028 032-034",
    LINE + "/ram:AssociatedDocumentLineDocument": "SR 035-038 041-044 221",
    LINE + "/ram:SpecifiedTradeProduct": "SR 045 048-068 070 071 073-089 091-103",
    LINE + "/ram:SpecifiedLineTradeAgreement": "SR 104-118 120-136 138-150 445-447",
    LINE + "/ram:SpecifiedLineTradeDelivery": "SR 151-177",
    LINE + "/ram:SpecifiedLineTradeSettlement": "SR 178-185 187-210 212-220",
    HEADER + "/ram:ApplicableHeaderTradeAgreement": "SR 222-252 254-307 442 448",
    HEADER + "/ram:ApplicableHeaderTradeDelivery": "SR 308-338",
    HEADER + "/ram:ApplicableHeaderTradeSettlement": "SR 339-342 344-373 375-382 384-386 388-402 404-409 421-437 443 444",
    HEADER + "/ram:ApplicableHeaderTradeSettlement/ram:SpecifiedTradeSettlementHeaderMonetarySummation": "SR 411-420",
    INVOICE: "SR 438",
    "//ram:SpecifiedTradeSettlementPaymentMeans": "SR 464",
}
# CEN states these five line-item rules under the line item, but the grouping above keeps
# all nine line-document rules under one context; the rows take the grouping's context.
REGROUPED = {"CII-SR-035", "CII-SR-036", "CII-SR-037", "CII-SR-038", "CII-SR-221"}
PROHIBITIONS, PROHIBITIONS_DT, PROHIBITIONS_SR = 447, 28, 419

# CEN once rows: the identifiers taken, the warnings among them, and the three rows of the
# newer CEN edition. CII-SR-471 counts ram:RateApplicablePercent below an allowance or
# charge, where the schema has no such child; it can never hit and is left out.
CEN_ONCE_IDS = ("003 009 010 014 030 039 040 069 072 439 440 441 452 453 454 455 456 457 458 459 460 "
                "461 469 472 473 474 475 476 477 478 479 480 481 482 483 484 485 486 487 488 489 490 "
                "491 492 493 494 495 496 497")
CEN_WARNINGS = "003 030 039 040 452 453 454 457 458 474 475 476"
CEN_LEFT_OUT = {"CII-SR-471"}
NEWER_EDITION_ROWS = [
    ("CII-SR-495", "fatal", INVOICE, "//ram:SpecifiedTradeSettlementPaymentMeans/ram:ApplicableTradeSettlementFinancialCard"),
    ("CII-SR-496", "fatal", INVOICE, "//ram:SpecifiedTradeSettlementPaymentMeans/ram:PayerPartyDebtorFinancialAccount"),
    ("CII-SR-497", "fatal", HEADER + "/ram:ApplicableHeaderTradeSettlement",
     "ram:SpecifiedTradePaymentTerms/ram:DirectDebitMandateID"),
]
CEN_ROWS, CEN_WARNING_ROWS = 49, 12
ONCE_ROWS = 594


def ids(spec):
    """'SR 001 006-008' -> ['CII-SR-001', 'CII-SR-006', 'CII-SR-007', 'CII-SR-008']"""
    kind, *parts = spec.split()
    out = []
    for part in parts:
        first, _, last = part.partition("-")
        for n in range(int(first), int(last or first) + 1):
            out.append(f"CII-{kind}-{n:03d}")
    return out


# ---------------------------------------------------------------------------------------------
# The schema

def load_schema():
    """complex types by (namespace, name), with the namespace maps to resolve type names."""
    types = {}
    elements = {}  # global element declarations: name -> type qname
    for path in sorted(SCHEMA.glob("*.xsd")):
        prefixes = {prefix: uri for _, (prefix, uri) in ET.iterparse(path, events=["start-ns"])}
        root = ET.parse(path).getroot()
        target = root.get("targetNamespace")
        for ct in root.findall(XSD + "complexType"):
            types[(target, ct.get("name"))] = (ct, prefixes)
        for el in root.findall(XSD + "element"):
            elements[el.get("name")] = resolve(el.get("type"), prefixes)
    return types, elements


def particles(node, prefixes, repeat=False):
    """The elements of a content model in schema order: (name, type key, repeatable); an
    anonymous type gets a key of its own."""
    out = []
    for child in node:
        if child.tag == XSD + "element":
            repeatable = repeat or child.get("maxOccurs", "1") != "1"
            key = resolve(child.get("type"), prefixes) if child.get("type") else ("", id(child))
            out.append((child.get("name"), key, repeatable))
        elif child.tag in (XSD + "sequence", XSD + "choice"):
            out += particles(child, prefixes, repeat or child.get("maxOccurs", "1") != "1")
        elif child.tag in (XSD + "annotation", XSD + "attribute", XSD + "simpleContent"):
            pass
        else:
            fail(f"unexpected content model part {child.tag}")
    return out


def content(types, key):
    """The child elements of a complex type; an empty list for simple or unknown types."""
    if key not in types:
        return []
    ct, prefixes = types[key]
    return particles(ct, prefixes)


def order_table():
    types, elements = load_schema()
    # every element name with the types it is declared with, wherever it stands
    declared = {}
    for name, key in elements.items():
        declared.setdefault(name, set()).add(key)
    for key in types:
        for name, child_key, _ in content(types, key):
            declared.setdefault(name, set()).add(child_key)

    def type_of(name):
        keys = declared.get(name, set())
        expect(len(keys) == 1, f"{name} is declared with {len(keys)} types")
        return next(iter(keys))

    def children(name):
        return content(types, type_of(name))

    table, type_names = {}, {}
    for parent in sorted(PARENT_LENGTHS, key=str.encode):
        kids = children(parent)
        type_names[parent] = type_of(parent)[1]
        expect(sum(k[1] == type_names[parent] for k in types) == 1, f"two types named {type_names[parent]}")
        names = [n for n, _, _ in kids]
        expect(len(names) == PARENT_LENGTHS[parent],
               f"{parent} has {len(names)} children, expected {PARENT_LENGTHS[parent]}")
        expect(len(set(names)) == len(names), f"{parent} names a child twice")
        table[parent] = kids
    expect(len(table) == PARENTS, f"{len(table)} parents, expected {PARENTS}")
    total = sum(len(v) for v in table.values())
    expect(total == CHILD_NAMES, f"{total} child names, expected {CHILD_NAMES}")
    extra = children(EXTRA_SCHEMA_ROW[0])
    expect([(n, r) for n, _, r in extra] == [(EXTRA_SCHEMA_ROW[1], False)],
           f"{EXTRA_SCHEMA_ROW[0]} is not a single once-only {EXTRA_SCHEMA_ROW[1]}")
    return table, type_names


def schema_rows(table):
    rows = []
    for parent, kids in table.items():
        listed = REPEATABLE.get(parent, "")
        want = {n for n, _, _ in kids} if listed == "*" else set(listed.split())
        got = {n for n, _, r in kids if r}
        expect(got == want, f"{parent}: repeatable in the schema {sorted(got - want)}, "
                            f"listed as repeatable {sorted(want - got)}")
        rows += [("", "fatal", parent, n) for n, _, r in kids if not r]
    rows.append(("", "fatal") + EXTRA_SCHEMA_ROW)
    rows.sort(key=lambda r: (r[2].encode(), r[3].encode()))
    expect(len(rows) == SCHEMA_ROWS, f"{len(rows)} schema rows, expected {SCHEMA_ROWS}")
    return rows


# ---------------------------------------------------------------------------------------------
# CEN's CII syntax binding

def load_binding():
    """rule identifier -> (context path, flag, test expression)"""
    params = {p.get("name"): p.get("value") for p in ET.parse(BINDING).getroot().iter(SCH + "param")}
    rules = {}
    for rule in ET.parse(ABSTRACT).getroot().iter(SCH + "rule"):
        context = params[rule.get("context").strip().lstrip("$")].strip()
        for a in rule.iter(SCH + "assert"):
            # keyed by the tested parameter: two asserts carry a shortened id (CII-SR-04)
            rid = a.get("test").removeprefix("$")
            expect(rid not in rules, f"{rid} asserted twice")
            rules[rid] = (context, a.get("flag"), params[rid])
    return rules


PLAIN_PATH = r"[A-Za-z]+:[A-Za-z]+(?:/[A-Za-z]+:[A-Za-z]+)*"


COUNTED_STEP = r"[A-Za-z]+:[A-Za-z]+(?:\[[^\[\]]*\])?"


def plain_context(context):
    return re.fullmatch(r"/?/" + PLAIN_PATH, context) is not None


def prohibition_rows(rules):
    rows = []
    for rid, (context, _, test) in rules.items():
        m = re.fullmatch(r"\s*not\s*\((" + PLAIN_PATH + r")\)\s*", test)
        # contexts that name elements by a pattern (every ...ReferencedDocument, every
        # ...TradeTax) cannot be written as a row and are left to the reading side
        if m and plain_context(context):
            rows.append((rid, context, m.group(1)))
    by_context = {}
    for rid, context, _ in rows:
        by_context.setdefault(context, []).append(rid)
    moved = by_context.pop(LINE, [])
    expect(set(moved) == REGROUPED, f"line-item prohibitions {sorted(moved)}")
    by_context[LINE + "/ram:AssociatedDocumentLineDocument"] += moved
    for context, spec in PROHIBITION_GROUPS.items():
        got = sorted(by_context.pop(context, []))
        expect(got == ids(spec), f"{context}: {sorted(set(got) ^ set(ids(spec)))} differ")
    expect(not by_context, f"unexpected prohibition contexts {sorted(by_context)}")
    rows = [(rid, LINE + "/ram:AssociatedDocumentLineDocument" if rid in REGROUPED else context, path)
            for rid, context, path in rows]
    rows.sort(key=lambda r: r[0].encode())
    expect(len(rows) == PROHIBITIONS, f"{len(rows)} prohibition rows, expected {PROHIBITIONS}")
    dt = sum(r[0].startswith("CII-DT-") for r in rows)
    expect((dt, len(rows) - dt) == (PROHIBITIONS_DT, PROHIBITIONS_SR), f"{dt} CII-DT rows")
    return rows


def once_step(step):
    """A step of CEN's count() argument in row syntax: predicates become [norm:a=v] or [a=v]."""
    m = re.fullmatch(r"(" + PLAIN_PATH + r")(?:\[(.*)\])?", step)
    expect(m is not None, f"step {step!r}")
    name, predicate = m.group(1), m.group(2)
    if predicate is None:
        return name
    p = re.fullmatch(r"\s*normalize-space\((" + PLAIN_PATH + r")\)\s*=\s*'([^']*)'\s*", predicate)
    if p:
        return f"{name}[norm:{p.group(1)}={p.group(2)}]"
    p = re.fullmatch(r"\s*(" + PLAIN_PATH + r")\s*=\s*'([^']*)'\s*", predicate)
    expect(p is not None, f"predicate {predicate!r}")
    return f"{name}[{p.group(1)}={p.group(2)}]"


def cen_once_rows(rules, table):
    rows = []
    for rid, (context, flag, test) in rules.items():
        m = re.fullmatch(r"\s*\(?\s*count\s*\(\s*(.*?)\s*\)\s*(<=|=)\s*1\s*\)?\s*", test)
        if not m or not re.fullmatch(f"(?://)?{COUNTED_STEP}(?:/{COUNTED_STEP})*", m.group(1)):
            continue
        if rid in CEN_LEFT_OUT:
            continue
        expect(plain_context(context), f"{rid} context {context}")
        lead = "//" if m.group(1).startswith("//") else ""
        steps = [once_step(s) for s in split_steps(m.group(1).removeprefix("//"))]
        # a filtered step before the counted element bounds the count per filtered element
        while any("[" in s for s in steps[:-1]):
            expect(not lead, f"{rid}: filtered descendant step")
            context += "/" + steps.pop(0)
        if not lead:
            parent = local(context.rsplit("/", 1)[-1].split("[")[0])
            for step in steps:
                name = local(step.split("[")[0])
                expect(parent not in table or name in [n for n, _, _ in table[parent]],
                       f"{rid}: {name} is no child of {parent}")
                parent = name
        rows.append((rid, flag, context, lead + "/".join(steps)))
    for rid in CEN_LEFT_OUT:
        context, _, test = rules[rid]
        name = re.search(r"count\((" + PLAIN_PATH + r")\)", test).group(1)
        parent = local(context.rsplit("/", 1)[-1])
        expect(local(name) not in [n for n, _, _ in table[parent]], f"{rid} can hit after all")
    expect(not {r[0] for r in rows} & {r[0] for r in NEWER_EDITION_ROWS},
           "the data already has the newer edition's rows")
    rows += NEWER_EDITION_ROWS
    rows.sort(key=lambda r: r[0].encode())
    expect([r[0] for r in rows] == ids("SR " + CEN_ONCE_IDS), "CEN once-row identifiers differ")
    warnings = [r[0] for r in rows if r[1] == "warning"]
    expect(warnings == ids("SR " + CEN_WARNINGS), f"warning rows {warnings}")
    expect(all(r[1] in ("fatal", "warning") for r in rows), "unknown severity")
    expect((len(rows), len(warnings)) == (CEN_ROWS, CEN_WARNING_ROWS), f"{len(rows)} CEN rows")
    return rows


# ---------------------------------------------------------------------------------------------
# C++ output

def emit_prohibitions(rows):
    out = [header("cii/schematron/EN16931-CII-syntax.sch and its abstract rules"),
           "#pragma once\n\n#include \"formats/xml/rows.hpp\"\n\n#include <algorithm>\n#include <array>\n\n"
           "namespace belvarn_formats::cii::prohibitions {\n\n"
           "// the paths CEN's CII syntax binding fences out of the EN 16931 subset, by rule identifier\n"
           f"inline constexpr std::array<xml::ProhibitionRow, {len(rows)}> rows{{{{\n"]
    out += [f"    {{{lit(r)}, {lit(c)}, {lit(p)}}},\n" for r, c, p in rows]
    out.append("}};\n"
               "static_assert(std::ranges::is_sorted(rows, {}, &xml::ProhibitionRow::rule));\n\n"
               "}  // namespace belvarn_formats::cii::prohibitions\n")
    return "".join(out)


def main():
    check = "--check" in sys.argv[1:]
    table, type_names = order_table()
    rules = load_binding()
    schema = schema_rows(table)
    cen = cen_once_rows(rules, table)
    expect(len(schema) + len(cen) == ONCE_ROWS, "once-row count")
    outputs = {
        OUT_ORDER: emit_order("belvarn_formats::cii::order", "cii/schema/*.xsd", "D16B",
                              {p: [n for n, _, _ in kids] for p, kids in table.items()}, type_names),
        OUT_PROHIBITIONS: emit_prohibitions(prohibition_rows(rules)),
        OUT_ONCE: emit_once("belvarn_formats::cii",
                            "cii/schema/*.xsd and cii/schematron/EN16931-CII-syntax.sch with its abstract rules",
                            "CII-SR", schema, cen,
                            "// where both hit an element, the schema row comes first and is the one reported\n"),
    }
    return write_or_check(outputs, check)

if __name__ == "__main__":
    sys.exit(main())
