#!/usr/bin/env python3
"""Checks the #include lines under checker/ against the table of allowed include
directions below: folders include downwards only (cli -> formats -> core), and
inside a library the lower layer never includes the higher one.

Usage: check_layers.py            check the tree; exit 1 naming file:line of each violation
       check_layers.py --self-test  check the checker on a small tree it makes"""
import pathlib
import re
import sys
import tempfile

# One row per layer, bottom-up: the folders of the layer and the folders their
# sources may include. A row may only name folders of rows above it, so the table
# itself holds no cycle. A row of several folders is one layer whose folders still
# include each other; it is listed as it is until someone splits it.
LAYERS = [
    (("core/memory",), ()),
    (("core/text",), ()),
    (("core/identifier",), ()),
    (("core/codes/generated",), ()),
    (("core/fmt",), ("core/text",)),
    (("core/json",), ("core/text",)),
    (("core/attachment",), ("core/text",)),
    (("core/iban",), ("core/text",)),
    (("core/bt",), ("core/fmt",)),
    (("core/edition",), ("core/fmt",)),
    (("core/numeric",), ("core/fmt",)),
    (("core/codes",), ("core/codes/generated", "core/fmt", "core/text")),
    (("core/error",), ("core/text",)),
    (("core/date",), ("core/error", "core/fmt")),
    (("core/amount",), ("core/error", "core/fmt", "core/numeric", "core/text")),
    # the invoice's groups, then the extension groups made of them, then the invoice holding both
    (("core/invoice/groups",), ("core/amount", "core/attachment", "core/date", "core/identifier", "core/numeric")),
    (("core/extensions",), ("core/invoice/groups",)),
    (("core/invoice",), ("core/codes", "core/extensions", "core/invoice/groups", "core/json", "core/memory")),
    # the invoice JSON envelope, read straight into the model
    (("core/invoice/json",), ("core/invoice", "core/json", "core/numeric", "core/text")),
    (("core/validation/rules/arith",), ("core/amount", "core/numeric")),
    # the vocabulary: rule records, findings, reports
    (("core/validation",), ("core/bt", "core/edition", "core/fmt", "core/text", "core/validation/rules/arith")),
    (("core/validation/rules/category",),
     ("core/codes", "core/invoice", "core/numeric", "core/validation", "core/validation/rules/arith")),
    (("core/validation/rules/en16931",),
     ("core/codes", "core/invoice", "core/text", "core/validation", "core/validation/rules/arith")),
    (("core/validation/rules/structural",), ("core/codes", "core/invoice", "core/text", "core/validation")),
    # the core rules every profile draws on
    (("core/validation/rules",),
     ("core/validation", "core/validation/rules/category", "core/validation/rules/en16931",
      "core/validation/rules/structural")),
    # the profile record and its run; the nine profiles are in core/profiles, far above
    (("core/validation/profile",),
     ("core/bt", "core/codes", "core/edition", "core/extensions", "core/fmt", "core/invoice", "core/numeric",
      "core/text", "core/validation", "core/validation/rules")),
    (("core/validation/check",), ("core/validation", "core/validation/profile")),
    (("core/validation/rules/testing",), ("core/invoice", "core/numeric", "core/validation",
                                          "core/validation/rules/en16931")),
    (("core/validation/rules/xrechnung",), ("core/bt", "core/iban", "core/invoice", "core/text", "core/validation")),
    (("core/validation/rules/xrechnung/cvd",),
     ("core/codes", "core/codes/generated", "core/invoice", "core/text", "core/validation",
      "core/validation/rules/xrechnung")),
    (("core/validation/rules/xrechnung/extension",),
     ("core/amount", "core/bt", "core/codes", "core/codes/generated", "core/extensions", "core/invoice",
      "core/validation", "core/validation/rules/arith", "core/validation/rules/xrechnung")),
    (("core/validation/rules/peppol",),
     ("core/amount", "core/bt", "core/codes", "core/codes/generated", "core/invoice", "core/numeric", "core/text",
      "core/validation", "core/validation/rules/arith", "core/validation/rules/testing")),
    # the catalogue of profiles sits above the profile record and every rule
    (("core/profiles",),
     ("core/fmt", "core/text", "core/validation", "core/validation/profile", "core/validation/rules",
      "core/validation/rules/peppol", "core/validation/rules/xrechnung", "core/validation/rules/xrechnung/cvd",
      "core/validation/rules/xrechnung/extension")),
    (("core/report",), ("core/bt", "core/json", "core/profiles", "core/text", "core/validation")),
    # ---- formats: over core
    # the PDF object library: bytes to objects, nothing of invoices
    (("formats/pdf",), ("core/text",)),
    (("formats/zugferd",), ("core/text",)),
    (("formats/zugferd/profile",), ("core/fmt", "core/text")),
    (("formats/cii/order",), ()),
    (("formats/ubl/order",), ()),
    (("formats/report/entry",), ("core/fmt", "core/report", "core/text", "core/validation")),
    (("formats/xml",), ("core/fmt", "core/memory", "core/numeric", "core/text", "formats/report/entry")),
    # hybrid PDF extraction: the PDF library and the XML reader over the container's types
    (("formats/zugferd/extract",),
     ("core/text", "formats/pdf", "formats/xml", "formats/zugferd", "formats/zugferd/profile")),
    (("formats/report",),
     ("core/date", "core/fmt", "core/invoice", "core/report", "core/text", "core/validation",
      "core/validation/profile", "formats/report/entry")),
    (("formats/required",), ("core/profiles",)),
    # the reading frame both syntaxes hold
    (("formats/record",),
     ("core/amount", "core/codes", "core/codes/generated", "core/invoice", "core/numeric", "core/text",
      "formats/report/entry", "formats/required", "formats/xml")),
    (("formats/cii",), ("core/invoice", "formats/record", "formats/xml")),
    (("formats/ubl",), ("core/invoice", "formats/record", "formats/xml")),
    (("formats/cii/prohibitions",), ("formats/xml",)),
    (("formats/cii/write",),
     ("core/codes", "core/codes/generated", "core/invoice", "formats/cii", "formats/cii/order",
      "formats/cii/prohibitions", "formats/record", "formats/report/entry", "formats/xml")),
    (("formats/ubl/prohibitions",), ("formats/xml",)),
    (("formats/ubl/write",),
     ("core/invoice", "core/text", "formats/record", "formats/report/entry", "formats/ubl", "formats/ubl/order",
      "formats/ubl/prohibitions", "formats/xml")),
    (("formats/cii/read",),
     ("core/codes", "core/codes/generated", "core/date", "core/identifier", "core/invoice", "core/numeric",
      "core/text", "formats/cii", "formats/record", "formats/report/entry", "formats/required", "formats/xml")),
    (("formats/ubl/read",),
     ("core/codes", "core/codes/generated", "core/invoice", "core/numeric", "core/text", "formats/record",
      "formats/report/entry", "formats/required", "formats/ubl", "formats/xml")),
    # the front door: bytes in, a read out
    (("formats",),
     ("core/fmt", "core/invoice", "core/profiles", "core/text", "core/validation/profile", "formats/cii",
      "formats/cii/read", "formats/cii/write", "formats/report", "formats/report/entry", "formats/ubl",
      "formats/ubl/read", "formats/ubl/write", "formats/xml", "formats/zugferd", "formats/zugferd/extract")),
    # hybrid PDF embedding: the front door's CII writer, the PDF library and the reading it must pass
    (("formats/zugferd/embed",),
     ("core/date", "core/invoice", "core/profiles", "core/text", "core/validation/profile", "formats",
      "formats/pdf", "formats/xml", "formats/zugferd", "formats/zugferd/extract", "formats/zugferd/profile")),
    (("formats/receive",),
     ("core/fmt", "core/invoice", "core/profiles", "core/report", "core/text", "core/validation",
      "core/validation/check", "formats", "formats/report", "formats/xml", "formats/zugferd",
      "formats/zugferd/extract")),
    # ---- cli: over formats and core
    (("cli/input",), ("core/text", "formats")),
    # the writers of each command's output; cli defines the commands and runs them
    (("cli/output",),
     ("cli/input", "core/amount", "core/bt", "core/codes", "core/date", "core/edition", "core/fmt", "core/invoice",
      "core/json", "core/numeric", "core/profiles", "core/report", "core/text", "core/validation",
      "core/validation/profile", "core/validation/rules", "core/validation/rules/structural", "formats",
      "formats/receive", "formats/report", "formats/zugferd", "formats/zugferd/profile")),
    (("cli",),
     ("cli/input", "cli/output", "core/bt", "core/codes", "core/edition", "core/fmt", "core/invoice", "core/json",
      "core/profiles", "core/report", "core/text", "core/validation", "core/validation/profile",
      "core/validation/rules", "core/validation/rules/structural", "formats", "formats/receive", "formats/zugferd",
      "formats/zugferd/embed")),
]

# What a folder's tests (*_test.cpp, *_fuzz.cpp) may include besides: they may
# exercise the module through a higher layer of its own library, never a higher library.
TESTS_ALSO = {
    "cli": ("core/json", "formats/pdf", "formats/xml", "formats/zugferd/extract"),
    "cli/output": ("formats/xml", "formats/zugferd/extract"),
    "core/amount": (),
    "core/error": ("core/amount", "core/date"),
    "core/numeric": ("core/amount",),
    "core/profiles": ("core/validation/rules/en16931",),
    "core/report": ("core/validation/rules/testing",),
    "core/validation": ("core/amount", "core/invoice", "core/numeric"),
    "core/validation/check": ("core/profiles", "core/validation/rules/testing"),
    "core/validation/rules/category": ("core/validation/rules/en16931", "core/validation/rules/testing"),
    "core/validation/rules/en16931": ("core/validation/rules/testing",),
    "core/validation/rules/structural": ("core/validation/rules/testing",),
    "core/validation/rules/xrechnung": ("core/validation/rules/en16931", "core/validation/rules/testing"),
    "core/validation/rules/xrechnung/cvd": ("core/validation/rules/testing",),
    "core/validation/rules/xrechnung/extension": ("core/validation/rules/en16931", "core/validation/rules/testing"),
    "formats": ("core/validation/rules/testing", "formats/receive", "formats/record"),
    "formats/cii": ("formats/cii/order", "formats/report"),
    "formats/cii/write": ("core/validation/rules/testing",),
    "formats/receive": ("core/bt", "core/validation/rules/testing"),
    "formats/ubl": ("formats/ubl/order",),
    "formats/ubl/write": ("core/validation/rules/testing",),
    "formats/xml": ("formats/cii", "formats/cii/write", "formats/ubl"),
    "formats/zugferd/embed": ("core/validation/rules/testing",),
}

LIBRARIES = ("core", "formats", "cli")
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def library(folder):
    return folder.split("/")[0]


def is_test(path):
    return path.name.endswith(("_test.cpp", "_fuzz.cpp"))


def table_faults(layers, tests_also):
    """What is wrong with the table itself: a folder listed twice, a direction
    to a folder not listed below it, a test exception across libraries."""
    faults = []
    seen = set()
    for folders, allowed in layers:
        for f in folders:
            if f in seen:
                faults.append(f"table: {f} is listed twice")
            if library(f) not in LIBRARIES:
                faults.append(f"table: {f} is in no library")
        for a in allowed:
            if a not in seen:
                faults.append(f"table: {', '.join(folders)} may include {a}, which is not listed below it")
            elif LIBRARIES.index(library(a)) > LIBRARIES.index(library(folders[0])):
                faults.append(f"table: {folders[0]} may include {a} of a higher library")
        seen.update(folders)
    for f, extra in tests_also.items():
        if f not in seen:
            faults.append(f"table: tests of {f}, which is not listed")
        for a in extra:
            if LIBRARIES.index(library(a)) > LIBRARIES.index(library(f)):
                faults.append(f"table: tests of {f} may include {a} of a higher library")
    return faults


def check(checker, layers=LAYERS, tests_also=TESTS_ALSO):
    faults = table_faults(layers, tests_also)
    layer_of = {}
    allowed = {}
    for folders, may in layers:
        for f in folders:
            layer_of[f] = folders
            allowed[f] = set(folders) | set(may)
    present = set()
    for path in sorted(checker.rglob("*")):
        if path.suffix not in (".hpp", ".cpp"):
            continue
        folder = path.parent.relative_to(checker).as_posix()
        present.add(folder)
        where = path.relative_to(checker.parent).as_posix()
        if folder not in layer_of:
            faults.append(f"{where}: folder {folder} is not in the table of tools/check_layers.py")
            continue
        may = allowed[folder] | (set(tests_also.get(folder, ())) if is_test(path) else set())
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or library(m.group(1)) not in LIBRARIES:
                continue  # a third-party header
            target = str(pathlib.PurePosixPath(m.group(1)).parent)
            if target == folder or target in may:
                continue
            direction = "across libraries upwards" if library(target) != library(folder) else "upwards or sideways"
            faults.append(f"{where}:{number}: {folder} may not include {m.group(1)} ({direction}); "
                          f"it may include {', '.join(sorted(may - {folder})) or 'nothing outside itself'}")
    for f in sorted(set(layer_of) - present):
        faults.append(f"table: {f} has no sources under {checker.name}/")
    return faults


def self_test():
    """The checker fails on each kind of fault and passes a clean tree."""
    layers = [(("core/a",), ()), (("core/b",), ("core/a",)), (("formats/x",), ("core/b",))]
    cases = [
        ({"core/a/a.hpp": "", "core/b/b.hpp": '#include "core/a/a.hpp"\n',
          "formats/x/x.cpp": '#include "core/b/b.hpp"\n#include <vector>\n#include "expat.h"\n'}, []),
        ({"core/a/a.hpp": '\n#include "core/b/b.hpp"\n', "core/b/b.hpp": "", "formats/x/x.cpp": ""},
         ["checker/core/a/a.hpp:2: core/a may not include core/b/b.hpp"]),
        ({"core/a/a.hpp": '#include "formats/x/x.hpp"\n', "core/b/b.hpp": "", "formats/x/x.hpp": ""},
         ["checker/core/a/a.hpp:1: core/a may not include formats/x/x.hpp (across libraries upwards)"]),
        ({"core/a/a.hpp": "", "core/b/b.hpp": "", "formats/x/x.cpp": '#include "core/a/a.hpp"\n'},
         ["checker/formats/x/x.cpp:1: formats/x may not include core/a/a.hpp"]),  # not transitive
        ({"core/a/a.hpp": "", "core/b/b.hpp": "", "formats/x/x.cpp": "", "core/new/new.hpp": ""},
         ["checker/core/new/new.hpp: folder core/new is not in the table"]),
    ]
    failed = 0
    for files, want in cases:
        with tempfile.TemporaryDirectory() as tmp:
            checker = pathlib.Path(tmp) / "checker"
            for name, text in files.items():
                (checker / name).parent.mkdir(parents=True, exist_ok=True)
                (checker / name).write_text(text, encoding="utf-8")
            got = check(checker, layers, {})
        if len(got) != len(want) or not all(g.startswith(w) for g, w in zip(got, want)):
            print(f"check_layers self-test: {sorted(files)}: want {want}, got {got}", file=sys.stderr)
            failed += 1
    bad_table = table_faults([(("core/a",), ("core/b",)), (("core/b",), ("core/a",))], {"core/a": ("formats/x",)})
    if bad_table != ["table: core/a may include core/b, which is not listed below it",
                     "table: tests of core/a may include formats/x of a higher library"]:
        print(f"check_layers self-test: a cyclic table passed: {bad_table}", file=sys.stderr)
        failed += 1
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    checker = pathlib.Path(__file__).resolve().parent.parent / "checker"
    faults = check(checker)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} include(s) against the layers; fix the include or, "
              "if the direction is meant, the table in tools/check_layers.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
