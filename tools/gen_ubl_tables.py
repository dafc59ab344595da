#!/usr/bin/env python3
"""Generates the static UBL tables from the standards data in ../shared/data/ubl:

- checker/formats/ubl/order/order_table.hpp: for each parent element the binding writes, the
  local names of its children in UBL 2.1 schema order (the xsd:sequence of its type);
- checker/formats/ubl/prohibitions/prohibition_rows.hpp: the element paths and attribute names
  CEN's UBL syntax binding fences out of the EN 16931 subset (the not(PATH) values of UBL-CR,
  the not(//@NAME) values of UBL-DT);
- checker/formats/ubl/once_rows.hpp: the once-only rule rows, first the schema's maxOccurs 1
  declarations, then CEN's UBL-SR rules that allow an element once.

The data cannot say which parents the binding uses, nor which CEN rules the once-only check
takes; those choices are written out below and every count is asserted, so a changed data
file fails loudly instead of changing a table. UBL-SR-57, 58 and 59 belong to a CEN edition
newer than the data and are written out in full.

With --check nothing is written: the tables are made in memory and compared with the
committed files; any difference exits 1.
"""
import re
import sys
import xml.etree.ElementTree as ET

from tablegen import DATA, REPO, SCH, XSD, emit_once, emit_order, expect, header, lit, local, resolve, write_or_check

UBL = DATA / "ubl"
SCHEMA = UBL / "schema"
BINDING = UBL / "schematron" / "EN16931-UBL-syntax.sch"
ABSTRACT = UBL / "schematron" / "abstract" / "EN16931-syntax.sch"

NS = {
    "ubl": "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2",
    "cn": "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2",
    "cac": "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2",
    "cbc": "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2",
    "ext": "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2",
}
ROOTS = {"Invoice": "ubl", "CreditNote": "cn"}

OUT_ORDER = REPO / "checker/formats/ubl/order/order_table.hpp"
OUT_ONCE = REPO / "checker/formats/ubl/once_rows.hpp"
OUT_PROHIBITIONS = REPO / "checker/formats/ubl/prohibitions/prohibition_rows.hpp"

# ---------------------------------------------------------------------------------------------
# What the data cannot decide

# The parents of the order table and the length of each list.
PARENT_LENGTHS = {
    "AccountingCustomerParty": 7, "AccountingSupplierParty": 7, "AdditionalDocumentReference": 17,
    "AdditionalItemProperty": 13, "Address": 27, "AllowanceCharge": 15, "Attachment": 2,
    "BillingReference": 8, "BuyersItemIdentification": 6, "CardAccount": 11,
    "ClassifiedTaxCategory": 10, "CommodityClassification": 4, "Contact": 7,
    "ContractDocumentReference": 17, "Country": 2, "CreditNote": 51, "CreditNoteLine": 28,
    "Delivery": 24, "DeliveryLocation": 12, "DeliveryParty": 19, "DespatchDocumentReference": 17,
    "DocumentReference": 17, "ExternalReference": 11, "FinancialInstitutionBranch": 4, "Invoice": 54,
    "InvoiceDocumentReference": 17, "InvoiceLine": 28, "InvoicePeriod": 7, "Item": 30,
    "LegalMonetaryTotal": 9, "OrderLineReference": 5, "OrderReference": 9, "OriginCountry": 2,
    "OriginatorDocumentReference": 17, "Party": 19, "PartyLegalEntity": 14, "PartyTaxScheme": 7,
    "PayeeFinancialAccount": 9, "PayeeParty": 19, "PayerFinancialAccount": 9, "PaymentMandate": 10,
    "PaymentMeans": 13, "PaymentTerms": 19, "PostalAddress": 27, "PrepaidPayment": 6, "Price": 10,
    "ProjectReference": 4, "ReceiptDocumentReference": 17, "SellersItemIdentification": 6,
    "StandardItemIdentification": 6, "SubInvoiceLine": 28, "TaxCategory": 10,
    "TaxRepresentativeParty": 19, "TaxScheme": 5, "TaxSubtotal": 10, "TaxTotal": 5,
}
PARENTS = 56
CHILD_NAMES = 786

# The parents of the schema rows (those of the order table and four single-child ones the
# writer fills without sorting) and each one's number of children with maxOccurs 1.
ONCE_COUNTS = {
    "AccountingCustomerParty": 6, "AccountingSupplierParty": 6, "AdditionalDocumentReference": 15,
    "AdditionalItemProperty": 10, "Address": 25, "AddressLine": 1, "AllowanceCharge": 12,
    "Attachment": 2, "BillingReference": 7, "BuyersItemIdentification": 4, "CardAccount": 11,
    "ClassifiedTaxCategory": 9, "CommodityClassification": 4, "Contact": 5,
    "ContractDocumentReference": 15, "Country": 2, "CreditAccount": 1, "CreditNote": 33,
    "CreditNoteLine": 14, "Delivery": 22, "DeliveryLocation": 7, "DeliveryParty": 12,
    "DespatchDocumentReference": 15, "DocumentReference": 15, "ExternalReference": 10,
    "FinancialInstitutionBranch": 4, "Invoice": 35, "InvoiceDocumentReference": 15,
    "InvoiceLine": 15, "InvoicePeriod": 5, "Item": 12, "LegalMonetaryTotal": 9,
    "OrderLineReference": 5, "OrderReference": 9, "OriginCountry": 2,
    "OriginatorDocumentReference": 15, "Party": 12, "PartyIdentification": 1,
    "PartyLegalEntity": 13, "PartyName": 1, "PartyTaxScheme": 6, "PayeeFinancialAccount": 8,
    "PayeeParty": 12, "PayerFinancialAccount": 8, "PaymentMandate": 9, "PaymentMeans": 11,
    "PaymentTerms": 17, "PostalAddress": 25, "PrepaidPayment": 6, "Price": 7,
    "ProjectReference": 3, "ReceiptDocumentReference": 15, "SellersItemIdentification": 4,
    "StandardItemIdentification": 4, "SubInvoiceLine": 15, "TaxCategory": 9,
    "TaxRepresentativeParty": 12, "TaxScheme": 4, "TaxSubtotal": 10, "TaxTotal": 4,
}
ONCE_PARENTS = 60
SCHEMA_ROWS = 605

# CEN once rows: the identifiers taken. The UBL-SR rules left out cannot be written as a row:
# 19-21 hold only when the payee differs from the seller, 29 and 46 count by an attribute,
# 30 and 31 select allowances or charges by a boolean, 42 allows two, 44 and 47 compare
# values, and 07, 43 and 53 are no counts at all. 48 asks for exactly one; its row holds the
# "at most" half, the other is the reader's.
CEN_ONCE_IDS = "01-06 08-18 22-28 32-37 39 40 45 48-52 54-59"
CEN_LEFT_OUT = "07 19-21 29-31 42-44 46 47 53"
INVOICE = "/ubl:Invoice"
CREDIT_NOTE = "/cn:CreditNote"
NEWER_EDITION_ROWS = [
    ("UBL-SR-57", "fatal", root, f"{party}/cac:PartyLegalEntity")
    for root in (CREDIT_NOTE, INVOICE)
    for party in ("cac:AccountingCustomerParty/cac:Party", "cac:AccountingSupplierParty/cac:Party",
                  "cac:PayeeParty", "cac:TaxRepresentativeParty")
] + [
    ("UBL-SR-58", "fatal", "cac:PaymentMeans", "cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cbc:ID"),
    ("UBL-SR-59", "fatal", "cac:PaymentMeans", "cac:PayeeFinancialAccount/cbc:ID"),
]
# CEN states UBL-SR-39 for both roots, but a UBL 2.1 credit note has no cac:ProjectReference;
# the row is kept as CEN has it and can hit only a credit note that is not schema-valid.
OFF_SCHEMA = {("UBL-SR-39", CREDIT_NOTE)}
CEN_RULES = 44
CEN_ROWS = 83
ONCE_ROWS = 688


def ids(numbers):
    """'01-03 07' -> ['UBL-SR-01', 'UBL-SR-02', 'UBL-SR-03', 'UBL-SR-07']"""
    out = []
    for part in numbers.split():
        first, _, last = part.partition("-")
        out += [f"UBL-SR-{n:02d}" for n in range(int(first), int(last or first) + 1)]
    return out


def byte_key(*texts):
    return tuple(t.encode() for t in texts)


# ---------------------------------------------------------------------------------------------
# The schema

def load_schema():
    """complex types and global element declarations, both keyed by (namespace, name)."""
    types, elements = {}, {}
    for path in sorted(SCHEMA.rglob("*.xsd")):
        prefixes = {prefix: uri for _, (prefix, uri) in ET.iterparse(path, events=["start-ns"])}
        root = ET.parse(path).getroot()
        target = root.get("targetNamespace")
        for ct in root.findall(XSD + "complexType"):
            types[(target, ct.get("name"))] = (ct, prefixes)
        for el in root.findall(XSD + "element"):
            elements[(target, el.get("name"))] = resolve(el.get("type"), prefixes)
    return types, elements


class Schema:
    def __init__(self):
        self.types, self.elements = load_schema()

    def type_of(self, key):
        expect(key in self.elements, f"no global element {key}")
        return self.elements[key]

    def children(self, key):
        """The child elements of an element's type in schema order: (key, local name,
        repeatable); None for an element of simple content."""
        type_key = self.type_of(key)
        if type_key not in self.types:
            return None
        ct, prefixes = self.types[type_key]
        parts = [c for c in ct if c.tag != XSD + "annotation"]
        if len(parts) == 1 and parts[0].tag == XSD + "simpleContent":
            return None
        # aggregates and the two roots are one flat sequence of references
        expect(len(parts) == 1 and parts[0].tag == XSD + "sequence", f"{type_key[1]} is no plain sequence")
        out = []
        for el in parts[0]:
            expect(el.tag == XSD + "element" and el.get("ref"), f"{type_key[1]}: unexpected {el.tag}")
            expect(el.get("maxOccurs", "1") in ("1", "unbounded"), f"{type_key[1]}: maxOccurs")
            child = resolve(el.get("ref"), prefixes)
            out.append((child, child[1], el.get("maxOccurs", "1") != "1"))
        names = [n for _, n, _ in out]
        expect(len(set(names)) == len(names), f"{type_key[1]} names a child twice")
        return out


def parent_key(name):
    return (NS[ROOTS.get(name, "cac")], name)


def order_table(schema):
    table, type_keys = {}, {}
    for parent in sorted(PARENT_LENGTHS, key=str.encode):
        kids = schema.children(parent_key(parent))
        expect(kids is not None, f"{parent} has simple content")
        expect(len(kids) == PARENT_LENGTHS[parent],
               f"{parent} has {len(kids)} children, expected {PARENT_LENGTHS[parent]}")
        table[parent] = kids
        type_keys[parent] = schema.type_of(parent_key(parent))
    expect(len(table) == PARENTS, f"{len(table)} parents, expected {PARENTS}")
    total = sum(len(v) for v in table.values())
    expect(total == CHILD_NAMES, f"{total} child names, expected {CHILD_NAMES}")
    # the lists are named after their types, so two types of one name cannot both be used
    used = set(type_keys.values())
    expect(len({name for _, name in used}) == len(used), "two types of one name")
    type_names = {parent: key[1] for parent, key in type_keys.items()}
    return table, type_names


def schema_rows(schema):
    rows = []
    for parent, count in ONCE_COUNTS.items():
        once = [n for _, n, r in schema.children(parent_key(parent)) if not r]
        expect(len(once) == count, f"{parent}: {len(once)} children occur once, expected {count}")
        rows += [("", "fatal", parent, n) for n in once]
    expect(len(ONCE_COUNTS) == ONCE_PARENTS, "schema-row parents")
    expect(set(PARENT_LENGTHS) <= set(ONCE_COUNTS), "an ordered parent has no schema rows")
    rows.sort(key=lambda r: byte_key(r[2], r[3]))
    expect(len(rows) == SCHEMA_ROWS, f"{len(rows)} schema rows, expected {SCHEMA_ROWS}")
    return rows


# ---------------------------------------------------------------------------------------------
# CEN's UBL syntax binding

def load_binding():
    """UBL-SR identifier -> (context alternatives, flag, test expression)"""
    params = {p.get("name"): p.get("value") for p in ET.parse(BINDING).getroot().iter(SCH + "param")}
    rules = {}
    for rule in ET.parse(ABSTRACT).getroot().iter(SCH + "rule"):
        context = params[rule.get("context").strip().lstrip("$")]
        for a in rule.iter(SCH + "assert"):
            rid = a.get("id")
            if not rid.startswith("UBL-SR-"):
                continue
            expect(a.get("test") == "$" + rid, f"{rid} tests {a.get('test')}")
            expect(rid not in rules, f"{rid} asserted twice")
            rules[rid] = ([c.strip() for c in context.split("|")], a.get("flag"), params[rid])
    return rules


NAME = r"[a-z]+:[A-Za-z]+"
PLAIN_PATH = NAME + r"(?:/" + NAME + r")*"
PREDICATE_STEP = NAME + r"(?:\[[^\[\]]*\])?"
COUNTED = PREDICATE_STEP + r"(?:/" + PREDICATE_STEP + r")*"


def once_step(step):
    """A step of CEN's count() argument in row syntax: [a='v'] becomes [a=v], and
    [a/upper-case(b)='v'] becomes [upper:a/b=v] (likewise with !=)."""
    m = re.fullmatch(r"(" + NAME + r")(?:\[(.*)\])?", step)
    expect(m is not None, f"step {step!r}")
    name, predicate = m.group(1), m.group(2)
    if predicate is None:
        return name
    p = re.fullmatch(r"\s*(" + PLAIN_PATH + r")\s*(!?=)\s*'([^']*)'\s*", predicate)
    if p:
        return f"{name}[{p.group(1)}{p.group(2)}{p.group(3)}]"
    p = re.fullmatch(r"\s*((?:" + NAME + r"/)*)upper-case\((" + NAME + r")\)\s*(!?=)\s*'([^']*)'\s*", predicate)
    expect(p is not None, f"predicate {predicate!r}")
    return f"{name}[upper:{p.group(1)}{p.group(2)}{p.group(3)}{p.group(4)}]"


def counted_path(test):
    """The path a test allows at most once, or None for a test of another form."""
    forms = (r"\(?\s*count\s*\(\s*(" + COUNTED + r")\s*\)\s*(?:<=|=)\s*1\s*\)?",
             r"not\((" + PLAIN_PATH + r")\)\s+or\s+count\((" + PLAIN_PATH + r")\)\s*=\s*1")
    for form in forms:
        m = re.fullmatch(r"\s*" + form + r"\s*", test)
        if m and all(g == m.group(1) for g in m.groups()):
            return m.group(1)
    return None


def plain_context(context):
    return re.fullmatch(r"(?:/|//)?" + PLAIN_PATH, context) is not None


def schema_fault(schema, rid, context, path):
    """None when every step of the path, and of each predicate's path, is a child of the step
    before; else what is wrong."""
    def step_key(step):
        prefix, _, name = step.partition(":")
        expect(prefix in NS, f"{rid}: prefix of {step}")
        return (NS[prefix], name)

    def walk(key, steps):
        for step in steps:
            kids = schema.children(key)
            if kids is None or step_key(step) not in [k for k, _, _ in kids]:
                raise LookupError(f"{step} is no child of {key[1]}")
            key = step_key(step)
        return key

    last = context.split("/")[-1]
    key = parent_key(local(last)) if context.startswith("/") and not context.startswith("//") \
        else step_key(last)
    try:
        for step in re.findall(r"[^/\[]+(?:\[[^\]]*\])?", path):
            name, _, predicate = step.partition("[")
            key = walk(key, [name])
            if predicate:
                relpath = predicate.rstrip("]").removeprefix("upper:").split("=")[0].rstrip("!")
                walk(key, relpath.split("/"))
    except LookupError as e:
        return str(e)
    return None


def cen_once_rows(schema, rules):
    rows, left_out = [], []
    for rid, (contexts, flag, test) in rules.items():
        path = counted_path(test)
        if path is None or not all(plain_context(c) for c in contexts):
            left_out.append(rid)
            continue
        path = "/".join(once_step(s) for s in re.findall(PREDICATE_STEP, path))
        rows += [(rid, flag, c, path) for c in contexts]
    expect(sorted(left_out) == ids(CEN_LEFT_OUT), f"left out: {sorted(left_out)}")
    expect(not {r[0] for r in rows} & {r[0] for r in NEWER_EDITION_ROWS},
           "the data already has the newer edition's rows")
    rows += NEWER_EDITION_ROWS
    for rid, _, context, path in rows:
        fault = schema_fault(schema, rid, context, path)
        expect((fault is None) != ((rid, context) in OFF_SCHEMA), f"{rid} under {context}: {fault or 'fits the schema after all'}")
    rows.sort(key=lambda r: (int(r[0].rsplit("-", 1)[1]),) + byte_key(r[2], r[3]))
    got = sorted({r[0] for r in rows})
    expect(got == ids(CEN_ONCE_IDS) and len(got) == CEN_RULES, f"CEN once-row identifiers {got}")
    expect(all(r[1] == "fatal" for r in rows), "a CEN once row is no error row")
    expect(len(rows) == CEN_ROWS, f"{len(rows)} CEN rows, expected {CEN_ROWS}")
    return rows

# ---------------------------------------------------------------------------------------------
# Prohibitions: CEN's UBL-CR paths and UBL-DT attributes

# Every rule is stated for both roots; a line rule names "(cac:InvoiceLine|cac:CreditNoteLine)/REST"
# and gives one path under each line name. Left out: 002 and 412 allow the element on a
# condition, 648-680 name attributes, predicates or "//" paths (663 fences an attribute
# everywhere and is an attribute row).
PROHIBITION_LEFT_OUT = "002 412 648-662 664-680"
PROHIBITION_IDS = "001 003-119 121-411 413-422 424-535 537-630 632-647 681 682"
PROHIBITION_LINE_IDS = "515-535 537-630 632-647"
PROHIBITION_RULES, PROHIBITION_LINE_RULES, PROHIBITION_PATHS = 643, 131, 774  # paths per root
ATTRIBUTE_IDS = ["UBL-CR-663"] + [f"UBL-DT-{n:02d}" for n in range(8, 29) if n != 18]
# CEN's paths that UBL 2.1 cannot hold, kept as CEN has them: 629 and 630 write "cbc:" for the
# two aggregates of a price, and a credit note line has no cac:WithholdingTaxTotal and its sub
# lines are cac:SubCreditNoteLine.
PROHIBITION_OFF_SCHEMA = {
    ("UBL-CR-629", "cac:InvoiceLine/cac:Price/cbc:ValidityPeriod"),
    ("UBL-CR-629", "cac:CreditNoteLine/cac:Price/cbc:ValidityPeriod"),
    ("UBL-CR-630", "cac:InvoiceLine/cac:Price/cbc:PriceList"),
    ("UBL-CR-630", "cac:CreditNoteLine/cac:Price/cbc:PriceList"),
    ("UBL-CR-562", "cac:CreditNoteLine/cac:WithholdingTaxTotal"),
    ("UBL-CR-646", "cac:CreditNoteLine/cac:SubInvoiceLine"),
}


def cr_ids(numbers):
    """'001 003-004' -> ['UBL-CR-001', 'UBL-CR-003', 'UBL-CR-004']"""
    return [f"UBL-CR-{int(i.rsplit('-', 1)[1]):03d}" for i in ids(numbers)]


def load_prohibitions():
    """(roots, UBL-CR and UBL-DT identifier -> tested parameter value) of the asserts made at
    the document roots"""
    params = {p.get("name"): p.get("value") for p in ET.parse(BINDING).getroot().iter(SCH + "param")}
    roots, tests = None, {}
    for rule in ET.parse(ABSTRACT).getroot().iter(SCH + "rule"):
        context = [c.strip() for c in params[rule.get("context").strip().lstrip("$")].split("|")]
        for a in rule.iter(SCH + "assert"):
            rid = a.get("id")
            if not rid.startswith(("UBL-CR-", "UBL-DT-")) or context != [INVOICE, CREDIT_NOTE]:
                continue
            expect(a.get("test") == "$" + rid and rid not in tests, f"{rid} tests {a.get('test')}")
            roots, tests[rid] = context, params[rid].strip()
    expect(roots is not None, "no UBL-CR rules at the roots")
    return roots, tests


STEP = r"[a-z]+:[A-Za-z0-9]+"
STEPS = STEP + r"(?:/" + STEP + r")*"


def prohibition_rows(schema):
    roots, tests = load_prohibitions()
    paths, attributes, left_out = [], [], []
    for rid, test in tests.items():
        if m := re.fullmatch(r"not\(//@([A-Za-z]+)\)", test):
            attributes.append((rid, m.group(1)))
        elif not rid.startswith("UBL-CR-"):
            continue  # the other UBL-DT rules check values, not presence
        elif m := re.fullmatch(r"not\((" + STEPS + r")\)", test):
            paths.append((rid, m.group(1)))
        elif m := re.fullmatch(r"not\(\(cac:InvoiceLine\|cac:CreditNoteLine\)/(" + STEPS + r")\)", test):
            paths += [(rid, f"{line}/{m.group(1)}") for line in ("cac:InvoiceLine", "cac:CreditNoteLine")]
        else:
            left_out.append(rid)
    expect(sorted(left_out) == cr_ids(PROHIBITION_LEFT_OUT), f"left out: {sorted(left_out)}")
    expect(len(paths) == PROHIBITION_PATHS, f"{len(paths)} paths per root, expected {PROHIBITION_PATHS}")
    rules = sorted({r for r, _ in paths})
    expect(rules == cr_ids(PROHIBITION_IDS) and len(rules) == PROHIBITION_RULES, f"{len(rules)} identifiers")
    two = [r for r in rules if sum(q == r for q, _ in paths) == 2]
    expect(two == cr_ids(PROHIBITION_LINE_IDS) and len(two) == PROHIBITION_LINE_RULES, f"two-path rules {two}")
    # each path against the schema under the root that has its line (Invoice for the rest)
    off = {(r, p) for r, p in paths
           if schema_fault(schema, r, CREDIT_NOTE if p.startswith("cac:CreditNoteLine/") else INVOICE, p)}
    expect(off == PROHIBITION_OFF_SCHEMA, f"paths off the schema: {sorted(off ^ PROHIBITION_OFF_SCHEMA)}")
    rows = sorted(((r, root, p) for root in roots for r, p in paths),
                  key=lambda row: (int(row[0].rsplit("-", 1)[1]),) + byte_key(row[1], row[2]))
    attributes.sort(key=lambda a: a[0].encode())
    expect([r for r, _ in attributes] == ATTRIBUTE_IDS, f"attribute rules {attributes}")
    return rows, attributes


def emit_prohibitions(rows, attributes):
    out = [header("ubl/schematron/EN16931-UBL-syntax.sch and its abstract rules"),
           "#pragma once\n\n#include \"formats/xml/rows.hpp\"\n\n"
           "#include <algorithm>\n#include <array>\n#include <string_view>\n#include <tuple>\n\n"
           "namespace belvarn_formats::ubl::prohibitions {\n\n"
           "// the element paths CEN's UBL syntax binding fences out of the EN 16931 subset, each under\n"
           "// both roots; by rule number, then root, then path\n"
           f"inline constexpr std::array<xml::ProhibitionRow, {len(rows)}> rows{{{{\n"]
    out += [f"    {{{lit(r)}, {lit(c)}, {lit(p)}}},\n" for r, c, p in rows]
    out.append("}};\n"
               "static_assert(std::ranges::is_sorted(rows, {}, [](const xml::ProhibitionRow& r) {\n"
               "    return std::tuple(r.rule, r.context, r.path);\n"
               "}));\n\n"
               "// an attribute fenced out wherever it stands\n"
               "struct AttributeRow {\n    std::string_view rule;\n    std::string_view name;\n};\n\n"
               "// the attribute names CEN's UBL syntax binding fences out, by rule identifier\n"
               f"inline constexpr std::array<AttributeRow, {len(attributes)}> attributes{{{{\n")
    out += [f"    {{{lit(r)}, {lit(n)}}},\n" for r, n in attributes]
    out.append("}};\n"
               "static_assert(std::ranges::is_sorted(attributes, {}, &AttributeRow::rule));\n\n"
               "}  // namespace belvarn_formats::ubl::prohibitions\n")
    return "".join(out)


def main():
    check = "--check" in sys.argv[1:]
    schema = Schema()
    table, type_names = order_table(schema)
    once_schema = schema_rows(schema)
    cen = cen_once_rows(schema, load_binding())
    expect(len(once_schema) + len(cen) == ONCE_ROWS, "once-row count")
    outputs = {
        OUT_ORDER: emit_order("belvarn_formats::ubl::order", "ubl/schema/*.xsd", "UBL 2.1",
                              {p: [n for _, n, _ in kids] for p, kids in table.items()}, type_names),
        OUT_ONCE: emit_once("belvarn_formats::ubl",
                            "ubl/schema/*.xsd and ubl/schematron/EN16931-UBL-syntax.sch with its abstract rules",
                            "UBL-SR", once_schema, cen),
    }
    outputs[OUT_PROHIBITIONS] = emit_prohibitions(*prohibition_rows(schema))
    return write_or_check(outputs, check)

if __name__ == "__main__":
    sys.exit(main())
