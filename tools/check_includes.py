#!/usr/bin/env python3
"""Fails on an include in the runner (suite/) that runs against the direction of its rooms.

    tools/check_includes.py [ROOT]

ROOT is the repository (default: the one this script is in). The rooms, each above the ones it may
include:

    cli -> {scale, history} -> {output, export} -> analysis -> run -> {editions, system, stats} -> util
    editions -> system

A room includes its own headers and those of the rooms below it; output and export never include each
other, nor do scale and history; suite/main.cpp includes cli only. Every include of a runner header names it from the repository
root ("suite/ROOM/NAME.h") and the file must exist. Each fault is printed as FILE:LINE: what is wrong;
the exit status is 1 when there is one.
"""
import pathlib
import re
import sys

# The rooms each room may include besides itself.
BELOW = {
    "util": set(),
    "stats": {"util"},
    "system": {"util"},
    "editions": {"system", "util"},
    "run": {"editions", "system", "stats", "util"},
}
BELOW["analysis"] = {"run"} | BELOW["run"]
BELOW["output"] = {"analysis"} | BELOW["analysis"]
BELOW["export"] = {"analysis"} | BELOW["analysis"]
BELOW["scale"] = {"output", "export"} | BELOW["output"] | BELOW["export"]
BELOW["history"] = {"output", "export"} | BELOW["output"] | BELOW["export"]
BELOW["cli"] = {"scale", "history"} | BELOW["scale"] | BELOW["history"]
TOP_LEVEL = {"main.cpp": {"cli"}}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def faults(root):
    suite = root / "suite"
    for path in sorted(suite.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(suite)
        if len(relative.parts) == 1:
            room = None
            allowed = TOP_LEVEL.get(relative.name)
            if allowed is None:
                yield f"suite/{relative}:1: a source outside the rooms (only main.cpp stays at the top)"
                continue
        elif len(relative.parts) == 2 and relative.parts[0] in BELOW:
            room = relative.parts[0]
            allowed = BELOW[room] | {room}
        else:
            yield f"suite/{relative}:1: not in a room ({', '.join(sorted(BELOW))})"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            where = f"suite/{relative}:{number}"
            parts = included.split("/")
            if parts[0] != "suite":
                if not (path.parent / included).exists():
                    continue  # a header of another project on the include path, not the runner's
                yield f"{where}: \"{included}\" is named from its folder; name it from the root, \"suite/...\""
                continue
            if len(parts) != 3 or not (root / included).is_file():
                yield f"{where}: \"{included}\" is no header of a room (suite/ROOM/NAME.h)"
                continue
            target = parts[1]
            if target not in allowed:
                who = room if room else relative.name
                yield f"{where}: {who} includes {target} (\"{included}\"), against the direction"


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(faults(root.resolve()))
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} include(s) against the direction of the runner's rooms", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
