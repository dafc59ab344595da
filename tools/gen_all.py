#!/usr/bin/env python3
"""Runs every table generator in tools/. With --check, fails when a committed
table differs from what its generator makes now (skipped without ../shared)."""
import pathlib
import subprocess
import sys

tools = pathlib.Path(__file__).resolve().parent
shared = tools.parent.parent / "shared" / "data"

def main() -> int:
    check = "--check" in sys.argv[1:]
    if not shared.is_dir():
        print("gen_all: ../shared/data not found; generated tables not rechecked")
        return 0
    failed = False
    for gen in sorted(tools.glob("gen_*.py")):
        if gen.name == "gen_all.py":
            continue
        args = [sys.executable, str(gen)] + (["--check"] if check else [])
        if subprocess.run(args).returncode != 0:
            print(f"gen_all: {gen.name} failed", file=sys.stderr)
            failed = True
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
