#!/usr/bin/env python3
"""Drives the twin that an edition file describes over the headless protocol, as the runner does, and
checks what docs/protocol.md promises: the ready event, the controls the file names, the refusals, the
listing's shape and, with --bench, one report in the declared format and the 40 search lines, and the
trace of the press's clock readings when the twin writes one: in order, by the press's road, and
agreeing with the report.

    drive_twin.py --twin-dir DIR [--bench [--trace N]] [--argument ARG]... EDITION.toml

--trace N requires a trace of N readings; --argument replaces the file's arguments (a cheaper bench of a
slow twin).
"""

import argparse
import json
import os
import pathlib
import re
import select
import subprocess
import sys
import time
import tomllib

TIMEOUT_SECONDS = 120

NAME = r"[a-z]{1,8}"
PATH = rf"C:(?:\\{NAME})*"

# The report formats, as docs/protocol.md defines them: the four times in ms (in the plain format with
# a fraction to the nanosecond at most), in the order construction, find, destruction, total.
PLAIN_TIME = r"(\d{1,15}(?:\.\d{1,6})?)"
PLAIN = re.compile(rf"Construction: {PLAIN_TIME} ms\r?\nFind: {PLAIN_TIME} ms\r?\n"
                   rf"Destruction: {PLAIN_TIME} ms\r?\nTotal: {PLAIN_TIME} ms(?:\r?\n)?")
OSTRA_TIME = r"(\d\d)([^0-9]?)(\d\d)\2(\d\d\d)"
OSTRA = re.compile("".join(rf"{label:<25}\t{OSTRA_TIME}\r\n" for label in
                           ("Time:", "Construction:", "Destruction:", "Find:")))
MILLIS_TIME = r"(\d{2,15}):([0-5]\d):([0-5]\d)\.(\d\d\d)"
MILLIS = re.compile(rf"Time:\t\t{MILLIS_TIME}\nfor Construction:\t{MILLIS_TIME}\n"
                    rf"for Destruction:\t{MILLIS_TIME}\nfor Find:\t\t{MILLIS_TIME}")


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


def report_times(text, report):
    """The construction, find, destruction and total of a report, in ms; a Failed when it is not one."""
    if report == "plain":
        match = PLAIN.fullmatch(text)
        check(match, f"not a plain report: {text!r}")
        return tuple(float(value) for value in match.groups())
    if report == "ostra":
        match = OSTRA.fullmatch(text)
        check(match, f"not an Ostra report: {text!r}")
        values = match.groups()
        ms = [(int(values[i]) * 60 + int(values[i + 2])) * 1000 + int(values[i + 3]) for i in range(0, 16, 4)]
        total, construction, destruction, find = ms
        return construction, find, destruction, total
    match = MILLIS.fullmatch(text)
    check(match, f"not a Merrow or Kestle report: {text!r}")
    values = [int(value) for value in match.groups()]
    ms = [((values[i] * 60 + values[i + 1]) * 60 + values[i + 2]) * 1000 + values[i + 3] for i in range(0, 16, 4)]
    total, construction, destruction, find = ms
    return construction, find, destruction, total


READINGS_PER_PASS = 6
# A report's clock counts whole milliseconds; the report's clock and the trace's may run 0.1 % apart.
TICK_MS = 1
CLOCK_RATE_SLACK = 0.001


def check_trace(event, times, readings):
    """The trace event of docs/protocol.md: `readings` readings (any number of passes when None), each
    made after the one before was done, counters that never go back, and phases that agree with the
    report's `times` (construction, find, destruction, total in ms) within its clock's tick."""
    trace = event.get("readings")
    check(isinstance(trace, list), f"a trace without readings: {event}")
    check("lost" not in event, f"a trace that lost {event.get('lost')} readings")
    count = len(trace)
    if readings is not None:
        check(count == readings, f"a trace of {count} readings instead of {readings}")
    check(count >= 2 + READINGS_PER_PASS and (count - 2) % READINGS_PER_PASS == 0,
          f"a trace of {count} readings is not a bench press's road")
    counted = "cpuNs" in trace[0]
    done_before = None
    counters_before = None
    for index, reading in enumerate(trace, 1):
        ns, done = reading["ns"], reading.get("doneNs", reading["ns"])
        check(isinstance(ns, int) and isinstance(done, int) and 0 <= ns <= done,
              f"reading {index} is not made before it is done: {reading}")
        check(done_before is None or ns >= done_before,
              f"reading {index} is made before reading {index - 1} is done")
        done_before = done
        check(("cpuNs" in reading) == counted, f"reading {index} has other counters than reading 1")
        if counted:
            counters = [reading[key] for key in ("cpuNs", "faults", "switches")]
            check(counters_before is None or all(now >= then for now, then in zip(counters, counters_before)),
                  f"reading {index}'s counters go back: {counters} after {counters_before}")
            counters_before = counters
    passes = (count - 2) // READINGS_PER_PASS

    def span(begin, end):
        return (trace[end]["ns"] - trace[begin].get("doneNs", trace[begin]["ns"])) / 1e6

    def phase(first):
        return sum(span(start, start + 1) for start in range(1 + first, count - 1, READINGS_PER_PASS))

    traced = [phase(0), phase(2), phase(4), span(0, count - 1)]
    for name, reported, spans, value in zip(("construction", "find", "destruction", "total"), times,
                                            (passes, passes, passes, 1), traced):
        allowed = spans * TICK_MS + CLOCK_RATE_SLACK * value
        check(abs(reported - value) <= allowed, f"the trace's {name} of {value:.3f} ms and the report's "
                                                f"{reported} ms are more than {allowed:.3f} ms apart")
    return traced


def check_listing(lines):
    """The listing's shape of docs/protocol.md: the root first, two blanks per level, 1 to 8 letters."""
    check(lines, "the listing is empty")
    marker = re.fullmatch(r"C:( \(LIST\)| ###)", lines[0])
    check(marker, f"the listing does not begin with the root: {lines[0]!r}")
    line_shape = re.compile(rf"((?:  )+)({NAME})({re.escape(marker.group(1))})?")
    depth, was_list = 1, True
    for line in lines[1:]:
        match = line_shape.fullmatch(line)
        check(match, f"not a listing line: {line!r}")
        level = len(match.group(1)) // 2 + 1
        check(level == depth + 1 if was_list else level <= depth,
              f"{line!r} after a line of level {depth}: " +
              ("a list without entries" if was_list else "deeper than a leaf allows"))
        depth, was_list = level, match.group(3) is not None
    check(not was_list, "the last entry is an empty list")
    # A budget of 100 is spent: 100 entries or a few more, besides the root.
    check(len(lines) - 1 >= 100, f"a listing of {len(lines) - 1} entries, fewer than its budget of 100")


def check_search_lines(lines):
    check(len(lines) == 40, f"{len(lines)} list-box lines after the bench press instead of 40")
    for index, line in enumerate(lines):
        name = ("a", "ax", "axv", "axve")[index % 4]
        match = re.fullmatch(rf"Search {name}: ({PATH})?", line)
        check(match, f"not the search line for {name!r}: {line!r}")
        check(match.group(1) is None or match.group(1).endswith("\\" + name), f"{line!r} found another name")


class Twin:
    def __init__(self, command, environment):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env={**os.environ, **environment})
        self.deadline = time.monotonic() + TIMEOUT_SECONDS
        self.pending = b""

    def send(self, line):
        self.process.stdin.write(line.encode("latin-1") + b"\n")
        self.process.stdin.flush()

    def next(self):
        while b"\n" not in self.pending:
            left = self.deadline - time.monotonic()
            check(left > 0, "the twin did not answer in time")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                check(chunk, "the twin's output ended")
                self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        message = json.loads(line.decode("utf-8"))
        check(isinstance(message, dict), f"not a JSON object: {line!r}")
        return message

    def ask(self, command):
        self.send(command)
        return self.next()

    def refused(self, command, error):
        answer = self.ask(command)
        check(answer == {"ok": False, "command": command, "error": error},
              f"{command!r} was answered {answer} instead of the refusal {error!r}")

    def finish(self):
        check(self.ask("close") == {"reply": "close", "ok": True}, "close was not answered")
        self.process.stdin.close()
        status = self.process.wait(timeout=max(1, self.deadline - time.monotonic()))
        check(status == 0, f"the twin ended with status {status}")
        check(self.process.stdout.read() == b"" and self.pending == b"", "output after the close reply")


def control_word(value):
    return str(value)


def find_control(controls, word):
    for control in controls:
        if word.isdigit() and control["id"] == int(word) or control["name"] == word:
            return control
    raise Failed(f"no control {word!r} among {[c['name'] or c['id'] for c in controls]}")


def drive(edition_file, twin_dir, bench, trace, arguments):
    edition = tomllib.loads(edition_file.read_text())
    if "twin" in edition:
        program = twin_dir / edition["twin"]
    else:
        program = edition_file.parent / edition["program"]
    command = [str(program), *(edition.get("arguments", []) if arguments is None else arguments)]
    buttons = edition["buttons"]
    create = control_word(buttons["create"]) if "create" in buttons else None
    bench_button = control_word(buttons["bench"])
    list_box = control_word(edition["list_box"])

    twin = Twin(command, edition.get("environment", {}))
    try:
        converse(twin, edition, create, bench_button, list_box, bench, trace)
    finally:
        if twin.process.poll() is None:
            twin.process.kill()
            twin.process.wait()


def converse(twin, edition, create, bench_button, list_box, bench, trace):
    ready = twin.next()
    check(ready.get("event") == "ready" and "window" in ready and "caption" in ready,
          f"the first line is not the ready event: {ready}")

    listing = twin.ask("controls")
    check(listing.get("reply") == "controls" and listing.get("ok") is True, f"controls answered {listing}")
    controls = listing["controls"]
    check(controls and controls[0]["kind"] == "window", "the controls do not begin with the window")
    check(find_control(controls, bench_button)["kind"] == "button", f"{bench_button} is not a button")
    check(find_control(controls, bench_button)["caption"].startswith("bBenchCreate"),
          "the bench button's caption does not begin with bBenchCreate")
    check(find_control(controls, list_box)["kind"] == "listbox", f"{list_box} is not a list box")

    twin.refused("", "empty command")
    twin.refused("jump", "unknown command jump")
    twin.refused("press", "press takes one control")
    twin.refused("close now", "close takes no argument")
    twin.refused("dismiss", "no message box is open")
    twin.refused("press NoSuchControl", "no control named NoSuchControl")

    if create is not None:
        check(find_control(controls, create)["kind"] == "button", f"{create} is not a button")
        answer = twin.ask("press " + create)
        check(answer.get("reply") == "press" and answer.get("ok") is True, f"the listing press answered {answer}")
        lines = twin.ask("read " + list_box)
        check(lines.get("reply") == "read" and lines.get("ok") is True, f"read answered {lines}")
        check_listing(lines["lines"])

    if bench:
        twin.send("press " + bench_button)
        message = twin.next()
        trace_event = None
        if message.get("event") == "trace":
            trace_event, message = message, twin.next()
        check(trace_event is not None or trace is None, "the bench press wrote no trace before its report")
        check(message.get("event") == "message" and message.get("kind") == "information",
              f"the bench press showed {message} instead of its report")
        times = report_times(message["text"], edition["report"])
        traced = None if trace_event is None else check_trace(trace_event, times, trace)
        # While the report is open the window still answers, but takes no press.
        twin.refused("press " + bench_button, "a message box is open")
        check(twin.ask("read " + list_box).get("ok") is True, "no read while the report is open")
        check(twin.ask("dismiss") == {"reply": "dismiss", "ok": True}, "the report was not dismissed")
        answer = twin.next()
        check(answer.get("reply") == "press" and answer.get("ok") is True, f"the bench press ended with {answer}")
        check_search_lines(twin.ask("read " + list_box)["lines"])
        construction, find, destruction, total = times
        check(total >= construction + find + destruction - 3, f"a total below the sum of its phases: {times}")
        print(f"{edition['name']}: construction {construction} ms, find {find} ms, "
              f"destruction {destruction} ms, total {total} ms")
        if traced is not None:
            print(f"{edition['name']}: traced in {len(trace_event['readings'])} readings: construction "
                  f"{traced[0]:.3f} ms, find {traced[1]:.3f} ms, destruction {traced[2]:.3f} ms, "
                  f"total {traced[3]:.3f} ms")

    twin.finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("edition_file", type=pathlib.Path)
    parser.add_argument("--twin-dir", type=pathlib.Path, required=True)
    parser.add_argument("--bench", action="store_true")
    parser.add_argument("--trace", type=int, help="the readings the bench press's trace must hold")
    parser.add_argument("--argument", action="append", dest="arguments")
    options = parser.parse_args()
    try:
        drive(options.edition_file.resolve(), options.twin_dir, options.bench, options.trace, options.arguments)
    except Failed as failure:
        print(f"{options.edition_file}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
