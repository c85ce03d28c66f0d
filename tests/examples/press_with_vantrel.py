#!/usr/bin/env python3
"""Presses the twins that edition files describe through vantrel, as a user does: `vantrel press BUTTON
--edition-file FILE...` for each button, one JSON object per edition in the order of the files, each
checked as drive_twin.py checks the twin it drives: the listing's shape, and the 40 search lines and one
report in the declared format.

    press_with_vantrel.py --vantrel PROGRAM EDITION.toml...
"""

import argparse
import json
import pathlib
import subprocess
import sys
import tomllib

from drive_twin import Failed, check, check_listing, check_search_lines, report_times

TIMEOUT_SECONDS = 300


def press(vantrel, button, files):
    command = [str(vantrel), "press", button, "--json"]
    for file in files:
        command += ["--edition-file", str(file)]
    done = subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT_SECONDS)
    check(done.returncode == 0, f"{' '.join(command)} ended with {done.returncode}: {done.stderr.strip()}")
    return [json.loads(line) for line in done.stdout.splitlines()]


def press_all(vantrel, files):
    editions = [tomllib.loads(file.read_text()) for file in files]
    names = [edition["name"] for edition in editions]
    listings = press(vantrel, "create", files)
    check([listing["edition"] for listing in listings] == names, f"create pressed {listings} for {names}")
    for listing in listings:
        check(listing["messages"] == [], f"{listing['edition']}: the listing press showed {listing['messages']}")
        check_listing(listing["lines"])
    benches = press(vantrel, "bench", files)
    check([bench["edition"] for bench in benches] == names, f"bench pressed {benches} for {names}")
    for edition, bench in zip(editions, benches):
        check(len(bench["messages"]) == 1, f"{edition['name']}: {len(bench['messages'])} message boxes")
        report_times(bench["messages"][0], edition["report"])
        check_search_lines(bench["lines"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("edition_files", type=pathlib.Path, nargs="+")
    parser.add_argument("--vantrel", type=pathlib.Path, required=True)
    options = parser.parse_args()
    try:
        press_all(options.vantrel, [file.resolve() for file in options.edition_files])
    except Failed as failure:
        print(f"press_with_vantrel: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
