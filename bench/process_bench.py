#!/usr/bin/env python3
"""Whole-process figures for `belvarn validate --format json`, the honest ones on a
shared machine: every round starts each program once, in the same order, so the
ratios come from one paired run and a busy machine slows all sides alike.

  start:  a typical XRechnung invoice against a bare process start (/bin/true)
  lines:  generated 1,000 / 4,000 / 40,000-line invoices against expat's own
          well-formedness check of the same bytes (xmlwf)
  memory: peak resident size against the input size, for the line invoices and for
          two hostile documents (1 million repeated once-only IDs, 10 million empty
          elements)

Usage: bench/process_bench.py [--belvarn build/release/belvarn] [--before OTHER_BELVARN] [--rounds 15]
With --before, a second build (say, of the commit before a change) runs in the same
rounds, and both get their ratios.
"""

import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
SUITE = ROOT.parent / "shared" / "corpora" / "xrechnung-testsuite" / "business-cases" / "standard"
TYPICAL = SUITE / "01.01a-INVOICE_uncefact.xml"
MIB = 1024 * 1024


def run_once(argv):
    """Wall time in seconds of one run."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, _ = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.WIFSIGNALED(status):
        sys.exit(f"{argv} died by signal {os.WTERMSIG(status)}")
    return elapsed


def peak_of(argv):
    """Peak resident size in bytes, through GNU time: a child spawned from this large
    Python process would count the parent's pages as its own peak."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, check=False)
    return int(done.stderr.strip().splitlines()[-1]) * 1024


def with_lines(template: str, lines: int) -> str:
    """The invoice with its line items repeated (renumbered) up to `lines` lines."""
    items = re.findall(r"[ \t]*<ram:IncludedSupplyChainTradeLineItem>.*?</ram:IncludedSupplyChainTradeLineItem>\n",
                       template, re.S)
    first = template.find(items[0])
    last = template.rfind(items[-1]) + len(items[-1])
    out = [template[:first]]
    for i in range(lines):
        item = items[i % len(items)]
        out.append(re.sub(r"(<ram:AssociatedDocumentLineDocument>\s*<ram:LineID>)[^<]*", rf"\g<1>{i + 1}", item, 1))
    out.append(template[last:])
    return "".join(out)


def repeated_ids(count: int) -> str:
    head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100" '
            'xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100">'
            "<rsm:ExchangedDocument>")
    return head + "<ram:ID>RE-1</ram:ID>\n" * count + "</rsm:ExchangedDocument></rsm:CrossIndustryInvoice>\n"


def empty_elements(count: int) -> str:
    return "<a>" + "<b/>" * count + "</a>\n"


def measure(commands, rounds):
    """commands: name -> argv. Returns name -> (median seconds, peak bytes)."""
    times = {name: [] for name in commands}
    peaks = {name: peak_of(argv) for name, argv in commands.items()}  # also warms the page cache
    for _ in range(rounds):
        for name, argv in commands.items():
            times[name].append(run_once(argv))
    return {name: (statistics.median(times[name]), peaks[name]) for name in commands}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--belvarn", default=str(ROOT / "build" / "release" / "belvarn"))
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--before", help="another belvarn to time in the same rounds")
    parser.add_argument("--skip-hostile", action="store_true")
    args = parser.parse_args()
    builds = {"": str(pathlib.Path(args.belvarn).resolve())}
    if args.before:
        builds[" (before)"] = str(pathlib.Path(args.before).resolve())
    xmlwf = "/usr/bin/xmlwf"
    if not TYPICAL.exists():
        sys.exit(f"{TYPICAL} not found")
    if not os.path.exists(xmlwf):
        sys.exit("xmlwf not found (Debian package expat)")

    template = TYPICAL.read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as tmp:
        files = {}
        for lines in (1000, 4000, 40000):
            path = pathlib.Path(tmp) / f"lines-{lines}.xml"
            path.write_text(with_lines(template, lines), encoding="utf-8")
            files[lines] = path
        def validate(path, build=""):
            return [builds[build], "validate", "--format", "json", str(path)]

        commands = {"true": ["/bin/true"]}
        for build in builds:
            commands["typical" + build] = validate(TYPICAL, build)
        for lines, path in files.items():
            for build in builds:
                commands[f"belvarn {lines}{build}"] = validate(path, build)
            commands[f"xmlwf {lines}"] = [xmlwf, str(path)]
        result = measure(commands, args.rounds)

        bare = result["true"][0]
        print(f"rounds: {args.rounds}, medians of paired runs")
        print(f"/bin/true                    {bare * 1e3:8.2f} ms")
        for build in builds:
            typical = result["typical" + build][0]
            print(f"typical invoice{build:13} {typical * 1e3:8.2f} ms  {typical / bare:5.2f}x a bare start "
                  "(target <= 1.7)")
        for lines, path in files.items():
            size = path.stat().st_size
            theirs = result[f"xmlwf {lines}"][0]
            budget = 3 * size + 10 * MIB
            for build in builds:
                ours, peak = result[f"belvarn {lines}{build}"]
                print(f"{lines:6} lines{build:9} {size / MIB:5.1f} MiB {ours * 1e3:8.1f} ms, xmlwf {theirs * 1e3:7.1f} ms  "
                      f"{ours / theirs:5.2f}x xmlwf (target <= 1.5)  peak {peak / MIB:6.1f} MiB "
                      f"({'within' if peak <= budget else 'over'} 3x input + 10 MiB = {budget / MIB:.1f})")
        for build in builds:
            per_line = [result[f"belvarn {n}{build}"][0] / n for n in (4000, 40000)]
            print(f"linearity{build}: 40,000 lines cost {per_line[1] / per_line[0]:.2f}x per line what 4,000 lines do")

        if args.skip_hostile:
            return
        hostile = {"1M repeated IDs": lambda: repeated_ids(1_000_000),
                   "10M empty elements": lambda: empty_elements(10_000_000)}
        for name, make in hostile.items():
            path = pathlib.Path(tmp) / "hostile.xml"
            path.write_text(make(), encoding="utf-8")
            size = path.stat().st_size
            budget = 16 * size + 10 * MIB
            for build in builds:
                seconds = run_once(validate(path, build))
                peak = peak_of(validate(path, build))
                print(f"{name + build:29} {size / MIB:5.1f} MiB  {seconds:6.2f} s  peak {peak / MIB:7.1f} MiB "
                      f"({peak / size:5.1f}x input; {'within' if peak <= budget else 'over'} 16x + 10 MiB)")


if __name__ == "__main__":
    main()
