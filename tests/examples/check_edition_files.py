#!/usr/bin/env python3
"""Checks edition files against docs/edition-file.md: the keys, their types and values, one program
each that exists, names unique across all the files given.

    check_edition_files.py --twin-dir DIR FILE...
"""

import argparse
import pathlib
import re
import sys
import tomllib

REPORTS = {"ostra", "merrow", "kestle", "plain"}
NAME = re.compile(r"[a-z0-9][a-z0-9._-]*")
WORD = re.compile(r"[a-z0-9][a-z0-9-]*")
TOP_KEYS = {"name", "family", "design", "twin", "program", "arguments", "environment", "order", "report",
            "list_box", "entries", "microbenchmark", "buttons", "phases"}
PHASES = {"construction", "find", "destruction"}


def control(value):
    # A component name, or a control id: an integer, or a text of decimal digits.
    if isinstance(value, bool):
        return False
    if isinstance(value, int):
        return 1 <= value <= 2**31 - 1
    return isinstance(value, str) and re.fullmatch(r"[A-Za-z0-9_]+", value) is not None


def problems(path, edition, twin_dir):
    for key in edition.keys() - TOP_KEYS:
        yield f"unknown key {key}"
    for key in ("name", "family", "design", "report", "list_box", "buttons"):
        if key not in edition:
            yield f"no {key}"
    if not isinstance(edition.get("name", ""), str) or not NAME.fullmatch(edition.get("name", "x")):
        yield "name: expected a text of lowercase letters, digits, '.', '_' and '-'"
    for key in ("family", "design"):
        if not isinstance(edition.get(key, ""), str) or not WORD.fullmatch(edition.get(key, "x")):
            yield f"{key}: expected a word of lowercase letters, digits and '-'"
    if edition.get("report", "plain") not in REPORTS:
        yield f"report: expected one of {sorted(REPORTS)}"
    if ("twin" in edition) == ("program" in edition):
        yield "expected either twin or program"
    elif "twin" in edition:
        if not (twin_dir / edition["twin"]).is_file():
            yield f"twin: no program {edition['twin']} in {twin_dir}"
    elif not (path.parent / edition["program"]).is_file():
        yield f"program: no {edition['program']} beside the file"
    if "microbenchmark" in edition and not (twin_dir / edition["microbenchmark"]).is_file():
        yield f"microbenchmark: no program {edition['microbenchmark']} in {twin_dir}"
    arguments = edition.get("arguments", [])
    if not isinstance(arguments, list) or not all(isinstance(a, str) for a in arguments):
        yield "arguments: expected an array of texts"
    environment = edition.get("environment", {})
    if not isinstance(environment, dict) or not all(
            isinstance(v, str) and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", k) for k, v in environment.items()):
        yield "environment: expected a table of NAME = \"value\""
    for key in ("order", "entries"):
        value = edition.get(key, 1)
        if isinstance(value, bool) or not isinstance(value, int) or value < 1:
            yield f"{key}: expected a whole number of 1 or more"
    buttons = edition.get("buttons", {})
    if not isinstance(buttons, dict) or buttons.keys() - {"create", "bench"} or "bench" not in buttons:
        yield "buttons: expected a table with bench and, if the twin lists a tree, create"
    elif not all(control(value) for value in buttons.values()):
        yield "buttons: expected component names or control ids"
    if not control(edition.get("list_box", "x")):
        yield "list_box: expected a component name or a control id"
    phases = edition.get("phases", {p: "x" for p in PHASES})
    if not isinstance(phases, dict) or phases.keys() != PHASES or not all(
            isinstance(v, str) and v for v in phases.values()):
        yield "phases: expected construction, find and destruction, each a function's name"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("files", nargs="+", type=pathlib.Path)
    parser.add_argument("--twin-dir", type=pathlib.Path, required=True)
    options = parser.parse_args()
    failed = False
    names, orders = {}, {}
    for path in options.files:
        try:
            edition = tomllib.loads(path.read_text())
        except tomllib.TOMLDecodeError as error:
            print(f"{path}: not TOML: {error}", file=sys.stderr)
            failed = True
            continue
        for problem in problems(path, edition, options.twin_dir):
            print(f"{path}: {problem}", file=sys.stderr)
            failed = True
        for key, seen in (("name", names), ("order", orders)):
            if key in edition and edition[key] in seen:
                print(f"{path}: {key} {edition[key]} is also {seen[edition[key]]}'s", file=sys.stderr)
                failed = True
            if key in edition:
                seen.setdefault(edition[key], path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
