#!/usr/bin/env python3
"""The benchmark's tree in plain Python 3, as a headless twin that vantrel benches: one window with a
listing button, a bench button and a list box, driven by the line protocol of docs/protocol.md on
standard input and output. Entries are objects of two classes whose methods Python looks up at run time;
the report is in the plain format, and the trace of the bench press's clock readings comes before it.

    twin.py [--passes N] [--budget N]    the bench press's passes and entries per tree (10 and 100000)
"""

import argparse
import json
import random
import resource
import sys
import time

CAPTION = "Python: Vantrel"
WINDOW = "VTForm"
CREATE = "bCreateTree"
BENCH = "bBenchCreate"
LIST_BOX = "ListBox1"
LISTING_BUDGET = 100
MAX_LINE = 65536

CONTROLS = [
    {"name": WINDOW, "class": "TPythonTwin", "kind": "window", "id": 0, "caption": CAPTION,
     "left": 192, "top": 107, "width": 256, "height": 428, "tabOrder": 0},
    {"name": CREATE, "class": "TButton", "kind": "button", "id": 0, "caption": "bCreateTree (100 Entries)",
     "left": 16, "top": 16, "width": 185, "height": 25, "tabOrder": 0},
    {"name": BENCH, "class": "TButton", "kind": "button", "id": 0, "caption": "bBenchCreate (1 Mio Calls)",
     "left": 16, "top": 48, "width": 185, "height": 25, "tabOrder": 1},
    {"name": LIST_BOX, "class": "TListBox", "kind": "listbox", "id": 0, "caption": "",
     "left": 8, "top": 88, "width": 217, "height": 297, "tabOrder": 2},
]

LETTERS = "abcdefghijklmnopqrstuvwxyz"


# No entry links back to its list: a tree without cycles is released by reference counting the moment
# its root goes, inside the destruction phase, instead of by the cycle collector during a later fill.
# So a search returns the path, built on the way back up.
class Entry:
    __slots__ = ("name",)

    def __init__(self, name):
        self.name = name

    def text(self):
        return self.name

    def find(self, name):
        return self.name if self.name == name else None

    def walk(self, level, lines):
        lines.append("  " * (level - 1) + self.text())


class ListEntry(Entry):
    __slots__ = ("children",)

    def __init__(self, name):
        super().__init__(name)
        self.children = []

    def text(self):
        return self.name + " (LIST)"

    def find(self, name):
        if self.name == name:
            return self.name
        for child in self.children:
            found = child.find(name)
            if found is not None:
                return self.name + "\\" + found
        return None

    def walk(self, level, lines):
        lines.append("  " * (level - 1) + self.text())
        for child in self.children:
            child.walk(level + 1, lines)


class Tree:
    def __init__(self):
        self.root = None
        self.remaining = 0
        self.random = random.Random()

    def fill(self, budget):
        self.root = ListEntry("C:")
        self.remaining = budget
        while self.remaining > 0:
            self.grow(self.root, 1)

    # A child counts after its own sub-tree has grown and the budget is tested after each child, so
    # every sub-list has a child and a tree may end a few entries over its budget.
    def grow(self, parent, level):
        draw = self.random.randrange
        children = parent.children
        for _ in range(draw(25) + 1):
            name = "".join([LETTERS[draw(26)] for _ in range(draw(8) + 1)])
            if draw(10 * level) == 0:
                child = ListEntry(name)
                children.append(child)
                self.grow(child, level + 1)
            else:
                children.append(Entry(name))
            self.remaining -= 1
            if self.remaining < 1:
                return

    def find(self, name):
        path = self.root.find(name) if self.root is not None else None
        return path if path is not None else ""

    def release(self):
        self.root = None

    def listing(self):
        lines = []
        if self.root is not None:
            self.root.walk(1, lines)
        return lines


class ClockTrace:
    """The bench press's clock, every reading kept for the trace event of docs/protocol.md: the clock's
    nanoseconds as it was read, the process's counters, and the clock again once they are kept, so that
    the runner leaves their cost out of the phases."""

    def __init__(self):
        self.readings = []

    def read(self):
        now = time.perf_counter_ns()
        usage = resource.getrusage(resource.RUSAGE_SELF)
        reading = {"ns": now, "doneNs": now, "cpuNs": round((usage.ru_utime + usage.ru_stime) * 1e6) * 1000,
                   "faults": usage.ru_minflt + usage.ru_majflt, "switches": usage.ru_nivcsw}
        self.readings.append(reading)
        reading["doneNs"] = time.perf_counter_ns()
        return now

    def event(self):
        return {"event": "trace", "readings": self.readings}


def bench(tree, passes, budget, lines, trace):
    """The bench press's passes: each phase timed around the tree's own calls, each reading of the clock
    kept in `trace`; the sums in ms."""
    searches = (("Search a: ", "a"), ("Search ax: ", "ax"), ("Search axv: ", "axv"), ("Search axve: ", "axve"))
    clock = trace.read
    lines.clear()
    tree.release()
    construction = find = destruction = 0
    start = clock()
    for _ in range(passes):
        t = clock()
        tree.fill(budget)
        construction += clock() - t

        t = clock()
        for label, name in searches:
            lines.append(label + tree.find(name))
        for _ in range(20):
            tree.find("X")
        find += clock() - t

        t = clock()
        tree.release()
        destruction += clock() - t
    total = clock() - start

    def ms(nanoseconds):
        return (nanoseconds + 500000) // 1000000

    return (f"Construction: {ms(construction)} ms\nFind: {ms(find)} ms\n"
            f"Destruction: {ms(destruction)} ms\nTotal: {ms(total)} ms\n")


class Refusal(Exception):
    pass


class Twin:
    def __init__(self, tree, passes, budget):
        self.tree = tree
        self.passes = passes
        self.budget = budget
        self.lines = []
        self.open_boxes = 0
        self.ending = False
        self.line = ""

    def write(self, message):
        # Texts are bytes; each is written as the code point of its value, which Latin-1 decoding gives.
        sys.stdout.write(json.dumps(message, ensure_ascii=False, separators=(",", ":")) + "\n")
        sys.stdout.flush()

    def run(self):
        self.write({"event": "ready", "window": WINDOW, "caption": CAPTION})
        while not self.ending:
            self.read_command()
        self.tree.release()
        return 0

    def read_command(self):
        raw = sys.stdin.buffer.readline()
        if not raw:
            self.ending = True
            return
        line = raw.decode("latin-1").removesuffix("\n").removesuffix("\r")
        self.line = line[:MAX_LINE]
        try:
            if len(line) > MAX_LINE:
                raise Refusal("command longer than 65536 bytes")
            self.execute([word for word in line.replace("\t", " ").split(" ") if word])
        except Refusal as refusal:
            self.write({"ok": False, "command": self.line, "error": str(refusal)})
        except MemoryError:
            self.write({"ok": False, "command": self.line, "error": "out of memory"})

    def execute(self, words):
        if not words:
            raise Refusal("empty command")
        command, arguments = words[0], words[1:]
        takes = {"controls": 0, "press": 1, "read": 1, "dismiss": 0, "close": 0}
        if command not in takes:
            raise Refusal("unknown command " + command)
        if len(arguments) != takes[command]:
            raise Refusal(command + (" takes no argument" if takes[command] == 0 else " takes one control"))
        if command == "controls":
            self.write({"reply": "controls", "ok": True, "controls": CONTROLS})
        elif command == "press":
            self.press(arguments[0])
        elif command == "read":
            control = self.lookup(arguments[0])
            if control["kind"] != "listbox":
                raise Refusal(arguments[0] + " is not a list box")
            self.write({"reply": "read", "ok": True, "control": control["name"], "lines": self.lines})
        elif command == "dismiss":
            if self.open_boxes == 0:
                raise Refusal("no message box is open")
            self.write({"reply": "dismiss", "ok": True})
            self.open_boxes -= 1
        else:
            self.write({"reply": "close", "ok": True})
            self.ending = True

    def lookup(self, word):
        # The controls have names only: a decimal id names none of them.
        if word.strip("0123456789") == "":
            raise Refusal("no control with id " + word)
        for control in CONTROLS:
            if control["name"] == word:
                return control
        raise Refusal("no control named " + word)

    def press(self, word):
        if self.open_boxes:
            raise Refusal("a message box is open")
        control = self.lookup(word)
        if control["kind"] != "button":
            raise Refusal(word + " is not a button")
        # A failure of the work shows as an error box, and the press still ends with its reply.
        try:
            if control["name"] == CREATE:
                self.lines.clear()
                self.tree.fill(LISTING_BUDGET)
                self.lines.extend(self.tree.listing())
                self.tree.release()
            else:
                trace = ClockTrace()
                report = bench(self.tree, self.passes, self.budget, self.lines, trace)
                self.write(trace.event())
                self.show_message("information", report)
        except MemoryError:
            self.tree.release()
            self.show_message("error", "Out of memory.")
        self.write({"reply": "press", "ok": True, "control": control["name"]})

    def show_message(self, kind, text):
        """A modal box: commands are answered until it is dismissed, the twin is closed or input ends."""
        self.write({"event": "message", "kind": kind, "title": CAPTION, "text": text})
        if self.ending:
            return
        self.open_boxes += 1
        depth = self.open_boxes
        while self.open_boxes >= depth and not self.ending:
            self.read_command()
        self.open_boxes = depth - 1


def main():
    parser = argparse.ArgumentParser(description="A headless twin of the benchmark, in Python.")
    parser.add_argument("--passes", type=int, default=10, help="passes of the bench press (10)")
    parser.add_argument("--budget", type=int, default=100000, help="entries per tree of the bench press (100000)")
    options = parser.parse_args()
    if options.passes < 1 or options.budget < 1:
        parser.error("--passes and --budget take a count of 1 or more")
    # The stream's own text layer would translate line ends; replies are written as the protocol has them.
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    return Twin(Tree(), options.passes, options.budget).run()


if __name__ == "__main__":
    sys.exit(main())
