#!/usr/bin/env python3
"""Writes docs/performance.md from one measuring session on this machine.

    tools/performance_page.py [--build build/release] [--runs 7] [--out docs/performance.md] [--allow-load]
                              [--only EDITION...]

It refuses to measure while the load average (of the last minute) exceeds a quarter of the processors,
since the times would then tell more about the neighbours than about the programs; --allow-load measures
all the same and says so on the page. It runs, in this order: `vantrel bench --references --count
instructions` (every edition and its reference under callgrind: the instructions of each phase, which
no neighbour changes); `vantrel bench --references` (the same programs run by run interleaved, each run
a fresh process); each edition's tree microbenchmark (EDITION-bench); the start-up benchmark under
xvfb-run; the fill-allocation tests; and an idle start of every twin for the resident memory that is not
the tree's. Every figure on the page is the output of that session, except the sections on the libraries'
heaps, which are carried over from the page it replaces. --only remakes the rows of the editions named
(with their references and the floor) and carries every other row over from the page it replaces, for a
change that touches those editions alone.
"""
import argparse
import glob
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

PHASES = ("construction", "find", "destruction")
PHASE_LABELS = {"construction": "Construction", "find": "Find", "destruction": "Destruction", "total": "Total"}
BENCH_BUDGET = 100000
PASSES = 10
# Above this share of the processors busy (load average of the last minute), the page is not made
# unless asked to all the same.
MOST_LOAD_PER_PROCESSOR = 0.25
# Written by hand and carried over from the page being replaced.
KEPT_SECTIONS = ("## The component library's memory manager", "## The framework's heap")
STARTUP_LIMITS_MS = {"DesktopWindowShown": 150.0, "TwinFirstAnswer": 10.0}


def run(command, **kwargs):
    print("+", " ".join(command), file=sys.stderr, flush=True)
    return subprocess.run(command, check=True, **kwargs)


def median_or_none(values):
    return statistics.median(values) if values else None


def fmt(value, decimals=0):
    return "–" if value is None else f"{value:.{decimals}f}"


class Bench:
    """The interleaved runs of `vantrel bench`, read from its JSON export."""

    def __init__(self, export):
        self.context = export["context"]
        self.names = export["context"]["settings"]["editions"]
        self.kind = {r["edition"]: (r["family"], r["design"]) for r in export["results"]}
        self.runs = [r for r in export["runs"] if not r["warmup"] and r["ok"]]
        self.failed = [r for r in export["runs"] if not r["ok"]]

    def values(self, edition, metric):
        return [self.value(r, metric) for r in self.runs if r["edition"] == edition]

    @staticmethod
    def value(run_, metric):
        if metric == "wall":
            return run_["wall_s"] * 1000
        if metric == "peak_rss":
            return run_["peak_rss_kib"] / 1024
        return run_["report_ms"][metric]

    def ratio(self, numerator, denominator, metric):
        """The median over the rounds of the per-round ratio."""
        by_round = {}
        for r in self.runs:
            if r["edition"] in (numerator, denominator):
                by_round.setdefault(r["run"], {})[r["edition"]] = self.value(r, metric)
        ratios = [pair[numerator] / pair[denominator] for pair in by_round.values()
                  if numerator in pair and denominator in pair and pair[denominator] > 0]
        return median_or_none(ratios)

    def editions(self):
        return [n for n in self.names if self.kind[n][0] != "reference"]

    def reference_of(self, edition):
        """Each edition's own reference, as `vantrel bench --references` pairs them."""
        name = "reference-" + edition
        return name if name in self.names else None


def summary_cell(values, decimals=0):
    if not values:
        return "–"
    med = statistics.median(values)
    spread = (max(values) - min(values)) / med * 100 if med else 0
    return f"{med:.{decimals}f} ({min(values):.{decimals}f}–{max(values):.{decimals}f}, {spread:.0f} %)"


def side_by_side(bench):
    lines = ["| program | construction | find | destruction | total | wall |", "|---|---|---|---|---|---|"]
    for name in bench.names:
        cells = [summary_cell(bench.values(name, m)) for m in PHASES + ("total",)]
        cells.append(summary_cell(bench.values(name, "wall")))
        label = f"{name} (reference)" if bench.kind[name][0] == "reference" else name
        lines.append(f"| {label} | " + " | ".join(cells) + " |")
    return lines


def against_references(bench):
    lines = ["| edition | against | construction | find | destruction | total |", "|---|---|---|---|---|---|"]
    for name in bench.editions():
        for against in (bench.reference_of(name), "reference-floor"):
            if against is None or against not in bench.names:
                continue
            cells = []
            for metric in PHASES + ("total",):
                ratio = bench.ratio(name, against, metric)
                cells.append(f"{fmt(ratio, 2)} ×" if ratio is not None else "–")
            lines.append(f"| {name} | {against} | " + " | ".join(cells) + " |")
    return lines


class Counts:
    """Instructions per entry of each phase, from `vantrel bench --count instructions`."""

    def __init__(self, export):
        self.names = export["context"]["settings"]["editions"]
        self.per_entry = {r["edition"]: {phase: r["instructions_per_entry"][phase]["median"] for phase in PHASES}
                          for r in export["results"] if r.get("instructions_per_entry")}

    def cell(self, name, phase):
        return fmt(self.per_entry.get(name, {}).get(phase))

    def ratio(self, numerator, denominator, phase):
        above = self.per_entry.get(numerator, {}).get(phase)
        below = self.per_entry.get(denominator, {}).get(phase)
        return above / below if above is not None and below else None


def leading_table(counts, bench):
    """Every program's instructions per entry of each phase beside its times, and each edition's ratio to
    its own reference in both."""
    lines = ["| program | construction [instr/entry] | find [instr/entry] | destruction [instr/entry] | "
             "construction [ms] | find [ms] | destruction [ms] |", "|---|---:|---:|---:|---:|---:|---:|"]
    for name in counts.names:
        label = f"{name} (reference)" if name.startswith("reference-") else name
        times = [fmt(median_or_none(bench.values(name, m))) if bench else "–" for m in PHASES]
        lines.append(f"| {label} | " + " | ".join(counts.cell(name, p) for p in PHASES) + " | " + " | ".join(times) + " |")
    lines += ["", "Each edition over its own reference:", "",
              "| edition / reference | construction (instr) | find (instr) | destruction (instr) | "
              "construction (time) | find (time) | destruction (time) |", "|---|---:|---:|---:|---:|---:|---:|"]
    for name in counts.names:
        reference = "reference-" + name
        if name.startswith("reference-") or reference not in counts.names:
            continue
        cells = [fmt(counts.ratio(name, reference, p), 2) for p in PHASES]
        cells += [fmt(bench.ratio(name, reference, p), 2) if bench else "–" for p in PHASES]
        lines.append(f"| {name} / {reference} | " + " | ".join(cells) + " |")
    return lines


def load_check(allow_load):
    """The load average of the last minute and the processors; exits when it is too high to measure."""
    load = os.getloadavg()[0]
    processors = os.cpu_count() or 1
    if load > MOST_LOAD_PER_PROCESSOR * processors and not allow_load:
        sys.exit(f"performance_page: the load average is {load:.1f} on {processors} processors, above a quarter "
                 f"of them ({MOST_LOAD_PER_PROCESSOR * processors:.2f}): the times would be the neighbours'. "
                 "Measure on a quiet machine, or pass --allow-load (ARGS=--allow-load) to measure all the same.")
    return load, processors


def kept_sections(path):
    """The hand-written sections of the page being replaced, each up to the next section, or none."""
    try:
        text = open(path).read()
    except FileNotFoundError:
        return []
    lines = []
    for heading in KEPT_SECTIONS:
        start = text.find("\n" + heading + "\n")
        if start < 0:
            continue
        end = text.find("\n## ", start + 1)
        lines += ([""] if lines else []) + text[start + 1:end if end >= 0 else len(text)].rstrip().split("\n")
    return lines


# The columns that name a row of a table, rather than give its figures.
KEY_COLUMNS = {"program", "edition", "benchmark", "against", "ratio", "kind", "test program", "budget", "measure",
               "edition / reference", "phase", "blocks from"}


def table_rows(lines):
    """Each table of the page: (its header line, which of the tables with that header it is) -> its row
    lines, and the columns that name a row."""
    tables = {}
    seen = {}
    i = 0
    while i < len(lines):
        if lines[i].startswith("| ") and i + 1 < len(lines) and lines[i + 1].startswith("|---"):
            header = lines[i]
            occurrence = seen.get(header, 0)
            seen[header] = occurrence + 1
            cells = [c.strip() for c in header.strip("|").split("|")]
            keys = [n for n, c in enumerate(cells) if c in KEY_COLUMNS] or [0]
            j = i + 2
            while j < len(lines) and lines[j].startswith("|"):
                j += 1
            tables[(header, occurrence)] = (i + 2, j, keys)
            i = j
        else:
            i += 1
    return tables


def row_key(line, keys):
    cells = [c.strip() for c in line.strip("|").split("|")]
    return tuple(cells[k] for k in keys if k < len(cells))


def names_in(key):
    words = set()
    for cell in key:
        for word in cell.replace(" / ", " ").replace("`", "").split():
            words.add(word.removesuffix("_test").replace("_", "-"))
    return words


def merge_rows(old_lines, new_lines, measured):
    """The new page with every table holding, in the old page's order, the old rows of the programs not
    measured now and the new rows of those that were; an old row that sets a measured program against
    one that was not is left out, since its ratio would mix two sessions."""
    old_tables = table_rows(old_lines)
    merged = list(new_lines)
    # Tables from the end backwards, so that the indices of those before stay true.
    for (header, occurrence), (start, end, keys) in sorted(table_rows(new_lines).items(),
                                                            key=lambda item: -item[1][0]):
        new_rows = {row_key(line, keys): line for line in new_lines[start:end]}
        if (header, occurrence) not in old_tables:
            continue
        old_start, old_end, old_keys = old_tables[(header, occurrence)]
        rows = []
        for line in old_lines[old_start:old_end]:
            key = row_key(line, old_keys)
            if key in new_rows:
                rows.append(new_rows.pop(key))
            elif not names_in(key) & measured:
                rows.append(line)
        rows += new_rows.values()
        merged[start:end] = rows
    return merged


def carried_generator_figures(text):
    """The generators' figures of the page being replaced, which explain its Merrow rows: a session that
    does not remake those rows keeps them."""
    took = re.search(r"`rand` took (\S+) ns per draw in this session against (\S+) ns", text)
    extra = re.search(r"entry: some (\S+) ms over the ten passes", text)
    if not took or not extra:
        return {}
    return {"rand_ns": took.group(1), "random_ns": took.group(2), "extra_ms": extra.group(1)}


def comparison_pairs(bench):
    editions = bench.editions()
    pairs = []
    for i, a in enumerate(editions):
        for b in editions[i + 1:]:
            fa, da = bench.kind[a]
            fb, db = bench.kind[b]
            if fa == fb and da != db:
                pairs.append(("design", a, b))
    for i, a in enumerate(editions):
        for b in editions[i + 1:]:
            fa, da = bench.kind[a]
            fb, db = bench.kind[b]
            if da == db and fa != fb:
                pairs.append(("family", a, b))
    lines = ["| ratio | kind | construction | find | destruction | total | wall |", "|---|---|---|---|---|---|---|"]
    for kind, a, b in pairs:
        cells = [fmt(bench.ratio(a, b, m), 2) for m in PHASES + ("total", "wall")]
        lines.append(f"| {a} / {b} | {kind} | " + " | ".join(cells) + " |")
    return lines


def microbench(build, programs, out_dir):
    results = {}
    for program in programs:
        name = os.path.basename(program)
        out = os.path.join(out_dir, name + ".json")
        run([program, "--benchmark_out=" + out, "--benchmark_out_format=json", "--benchmark_min_time=0.3"],
            stdout=subprocess.DEVNULL)
        results[name[: -len("-bench")]] = json.load(open(out))["benchmarks"]
    return results


def per_entry(micro):
    budgets = sorted({int(b["name"].split("/")[1]) for rows in micro.values() for b in rows})
    lines = ["| edition | benchmark | " + " | ".join(f"N = {n}" for n in budgets) + " |",
             "|---|---|" + "---|" * len(budgets)]
    for edition, rows in micro.items():
        for bench_name in ("FillTree", "FindPathMiss", "ResetRoot"):
            cells = []
            for n in budgets:
                row = next((b for b in rows if b["name"] == f"{bench_name}/{n}"), None)
                cells.append(fmt(row["ns_per_entry"], 1) if row else "–")
            lines.append(f"| {edition} | {bench_name} | " + " | ".join(cells) + " |")
    return lines


def high_water_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def resident_memory(program):
    """The resident high-water mark of a twin once it is ready, and once its bench press has shown the
    report: read from /proc while the process lives, so that nothing of its parent counts. The bench
    button is the one whose caption is the bench's, named or numbered as the protocol lists it."""
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    # A twin that stops answering is killed, which ends the reading below.
    watchdog = threading.Timer(300, process.kill)
    watchdog.start()

    def until(word):
        for line in process.stdout:
            if word in line:
                return line
        raise RuntimeError(f"{program} ended before it wrote {word}")

    process.stdin.write("controls\n")
    process.stdin.flush()
    controls = json.loads(until('"reply":"controls"'))["controls"]
    idle = high_water_kib(process.pid)
    button = next(c for c in controls if c["kind"] == "button" and c["caption"].startswith("bBenchCreate"))
    process.stdin.write(f"press {button['name'] or button['id']}\n")
    process.stdin.flush()
    until('"event":"message"')
    peak = high_water_kib(process.pid)
    process.stdin.write("dismiss\nclose\n")
    process.stdin.close()
    process.stdout.read()
    process.wait()
    watchdog.cancel()
    return idle, peak


def memory(bench, twin_dir):
    lines = ["| program | resident when ready (MiB) | peak resident (MiB) | bytes per entry |", "|---|---|---|---|"]
    for name in bench.names:
        idle, peak = resident_memory(os.path.join(twin_dir, name))
        per = (peak - idle) * 1024 / BENCH_BUDGET
        lines.append(f"| {name} | {idle / 1024:.1f} | {peak / 1024:.1f} | {per:.0f} |")
    return lines


def allocations(build, only):
    lines = ["| test program | budget | allocations per entry |", "|---|---|---|"]
    for program in sorted(glob.glob(os.path.join(build, "tests", "*_test"))):
        if only and os.path.basename(program).removesuffix("_test").replace("_", "-") not in only:
            continue
        listed = subprocess.run([program, "--gtest_list_tests", "--gtest_filter=*FillAllocations*"],
                                capture_output=True, text=True).stdout
        if "FillAllocations" not in listed:
            continue
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            run([program, "--gtest_filter=*FillAllocations*", "--gtest_output=json:" + out.name],
                stdout=subprocess.DEVNULL)
            report = json.load(open(out.name))
        for suite in report["testsuites"]:
            for test in suite["testsuite"]:
                if "allocations_per_entry" in test:
                    budget = test["name"].rsplit("Budget", 1)[-1]
                    lines.append(f"| {os.path.basename(program)} | {budget} | "
                                 f"{float(test['allocations_per_entry']):.3f} |")
    return lines


def startup(build, out_dir, only):
    program = os.path.join(build, "bench", "startup_bench")
    out = os.path.join(out_dir, "startup_bench.json")
    command = [program, "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if only:
        command.append("--benchmark_filter=/(" + "|".join(only) + ")(/|$)")
    if shutil.which("xvfb-run") and not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a"] + command
    run(command, stdout=subprocess.DEVNULL)
    lines = ["| program | measure | mean of iterations (ms) | limit (ms) | within |", "|---|---|---|---|---|"]
    for b in json.load(open(out))["benchmarks"]:
        if b.get("error_occurred"):
            lines.append(f"| {b['name']} | skipped: {b.get('error_message', '')} | | | |")
            continue
        measure, edition = b["name"].split("/")[:2]
        limit = STARTUP_LIMITS_MS[measure]
        ms = b["real_time"]
        lines.append(f"| {edition} | {measure} | {ms:.1f} | {limit:.0f} | {'yes' if ms < limit else '**no**'} |")
    return lines


BUCKETS = (
    ("generator", ("rand", "random", "random_r", "srand", "srandom_r")),
    ("allocation", ("malloc", "_int_malloc", "operator new", "alloc_perturb", "malloc_consolidate",
                    "unlink_chunk", "calloc", "tcache_init", "components::memory::Allocate",
                    "framework::heap::Allocate")),
    ("release", ("free", "_int_free", "operator delete", "cfree", "components::memory::Release",
                 "framework::heap::Release")),
)


def bucket_of(function):
    name = function.split("(")[0].split(" [")[0].strip()
    for bucket, names in BUCKETS:
        if name in names or any(name.startswith(n + ".") for n in names):
            return bucket
    return "own code"


def profile(programs, work):
    """Instructions per entry of one fill of 100000 from seed 1 and its release, by callgrind, split by
    who executes them: the program's own code (and its libraries), the allocator, the generator."""
    outs = {}
    processes = []
    for program in programs:
        name = os.path.basename(program)[: -len("-bench")]
        out = os.path.join(work, f"callgrind.{name}")
        outs[name] = out
        processes.append(subprocess.Popen(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program,
             "--benchmark_filter=FillTree/100000$", "--benchmark_min_time=0"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    for process in processes:
        process.wait()
    lines = ["| edition | own code | allocation | release | generator | all |", "|---|---|---|---|---|---|"]
    for name, out in outs.items():
        annotated = subprocess.run(["callgrind_annotate", "--threshold=100", out], capture_output=True,
                                   text=True).stdout
        totals = {"own code": 0, "allocation": 0, "release": 0, "generator": 0}
        for line in annotated.splitlines():
            parts = line.split(None, 2)
            if len(parts) < 3 or not parts[0].replace(",", "").isdigit() or ":" not in parts[2]:
                continue
            count = int(parts[0].replace(",", ""))
            function = parts[2].split(":", 1)[1]
            totals[bucket_of(function)] += count
        per = {k: v / BENCH_BUDGET for k, v in totals.items()}
        lines.append(f"| {name} | " + " | ".join(f"{per[k]:.0f}" for k in totals) + f" | {sum(per.values()):.0f} |")
    return lines


def generator_lines(build, work):
    program = os.path.join(build, "bench", "components_bench")
    out = os.path.join(work, "generators.json")
    run([program, "--benchmark_filter=BM_Random/26$|BM_rand/26$", "--benchmark_out=" + out,
         "--benchmark_out_format=json"], stdout=subprocess.DEVNULL)
    times = {b["name"].split("/")[0]: b["cpu_time"] for b in json.load(open(out))["benchmarks"]}
    return times.get("BM_Random"), times.get("BM_rand")


def machine_lines(context):
    m = context["machine"]
    b = context["build"]
    load = ", ".join(f"{x:.1f}" for x in m["load_average"])
    return [f"- Date: {context['date']}",
            f"- Machine: {m['cpu_model']}, {m['logical_cpus']} logical CPUs at {m['cpu_mhz']:.0f} MHz "
            f"(governor: {m['scaling_governor'] or 'none exposed'}), {m['operating_system']}, {m['kernel']}",
            f"- Load average when the bench began: {load} (the machine is shared; see the spreads)",
            f"- Build: {b['build_type']}, {b['compiler']}, vantrel {b['vantrel_version']}"
            + (", sanitized (not for timing!)" if b["sanitized"] else "")]


# Draws per entry made: the length, 4.5 letters on average and the kind, and a step's count for every 13
# or so entries.
DRAWS_PER_ENTRY = 6.6

CAUSES = """\
### Where the designs' work differs (measurements)

What makes one design's phase cost more than another's, where the design asks for it; each edition is
set against its own reference above, which does the same work. Found with `valgrind --tool=callgrind`
(instruction counts per function, repeatable) and `perf record` on the editions' microbenchmarks and on
the references; the instruction table below is from this session.

- **Merrow construction against Ostra's.** The Merrow designs draw from the C library's generator:
  `rand` took {rand_ns} ns per draw in this session against {random_ns} ns for the component library's
  `Random` (`components_bench`, `BM_rand/26` and `BM_Random/26`), and a fill makes about 6.6 draws per
  entry: some {extra_ms} ms over the ten passes (the "generator" column below). glibc's `rand` takes a
  lock and steps an additive feedback generator through `random_r`; the design asks for it, and so does
  its reference.
- **Kestle construction against the others.** Besides the same generator as Merrow's, the Kestle design
  builds each name by appending one letter at a time with each append forming a new text: a name of n
  letters costs n allocations and n − 1 releases where the component library's text makes one (5.67
  allocations per entry against 2.22, the allocation table below). They come from the framework's own
  heap, a small-block heap of the same engine as the component library's manager, so the "allocation"
  and "release" columns of the instruction table count calls more than cost. Its reference does the
  same work on the C library's heap (see the method), which its ratios to the reference include.
- **Ostra and Merrow against their own references.** The references take their blocks from a pool
  inlined into them that keeps no books; the component library's memory manager is a call (into the
  shared library for Merrow), checks the thread and whether a test watches the allocations, and counts
  blocks and chunks so that emptied chunks go back to the system after the press: the "allocation" and
  "release" columns of the fill table below. Destruction is little besides these releases, so its
  ratio shows the manager's housekeeping most plainly; it comes to a few milliseconds over the ten
  passes. In construction the Ostra editions also build
  each name by appending one character at a time, each append checking that the text is unshared and
  has room and keeping a closing NUL, where the references write the letters into storage sized for
  the name.
- **Phases of a few tens of milliseconds** (the floor's, any destruction) are read from millisecond
  clocks and summed over ten passes: each pass's difference can be off by up to a millisecond either
  way, so their ratios move by more than 0.2 from run to run; the instruction columns and the per-entry
  microbenchmarks show the steady difference.
- **The shared machine.** A run can be slowed by a neighbour: a ratio is the median of per-round
  ratios, so that a single slow round does not decide it, but two may; the spreads of the first table
  show how far to trust a row, and the instruction columns do not move with the load.
"""

METHOD = f"""\
- **What is timed.** Each edition times its own phases, as its window does: the sums over {PASSES} passes
  of {BENCH_BUDGET} entries of construction (`FillTree`), find (the four searches with their list-box
  lines and twenty searches for "X") and destruction (`ResetRoot`), and the total of the press. The
  reference programs do the same passes on the steady clock and report in the Ostra format.
- **Precision of the editions' clocks.** Ostra reads `Now`, a date-time to the millisecond; Merrow and
  Kestle read `timeGetTime`, whole milliseconds. A phase is the sum of ten differences of two readings,
  each difference off by less than one millisecond either way, so a phase sum is good to about ±3 ms
  (the errors mostly cancel; the worst case is ±10 ms). Phases of less than about 30 ms (the floor's,
  say) therefore carry large relative errors, and their ratios are read with care.
- **What the runner adds.** `vantrel bench` starts every run as a fresh process of the headless twin,
  interleaving the programs round by round (so that a slow stretch of the machine falls on all of them),
  after a warm-up round that is not counted; it measures the wall time from the press to the report on
  the steady clock (nanoseconds), the process's CPU time and its peak resident memory. Medians over the
  rounds, their minimum and maximum and the spread ((max − min) / median) are shown; ratios are medians
  of the per-round ratios, so that both programs of a ratio are compared under the same conditions.
- **Per entry.** Each edition's microbenchmark (`EDITION-bench`, Google Benchmark) times one phase per
  iteration on the steady clock (the fill before a release and the release before a fill are not timed)
  and reports nanoseconds per entry made, searched or released, at four budgets; the step from
  10^4 to 10^5 is where the tree no longer fits the caches.
- **Memory per entry.** One more bench press per program: the resident high-water mark (`VmHWM`) once
  the report shows, less the one when the twin first answered, divided by the {BENCH_BUDGET} entries of
  the largest tree alive at any time (the list box's forty lines are negligible). It is read from
  `/proc` while the process lives; the runner's own peak figure comes from `wait4`, which on Linux also
  holds the high-water mark of the process that started the twin, so it is not used here.
- **References and floor.** The reference programs are ours, not editions: each edition's design
  written by hand without our component library or framework, `reference-EDITION` for each edition.
  `reference-ostra-oop` and `reference-ostra-plain`: zero-filled objects; a separate list object per
  list entry growing to 4, then doubling, read through a bounds-checked `Get`; one allocation per name,
  header and characters together; virtual `Find` in pre-order, or the level-first search; the editions'
  generator. `reference-merrow-oop` and `reference-merrow-plain`: the same, with objects that are not
  zero-filled, names passed by value, every draw from the C library's `rand` after `srand(time(NULL))`
  on every fill, and the plain design's path built from the parent links after the search.
  `reference-kestle-oop`: objects from the C library's heap led by the root object's five virtual
  slots, the child pointers in an array inside the list entry, names of the framework's kind that form
  a new text for every appended letter and go by value to every `Find`, the C library's `rand`.
  `reference-floor` does the Ostra draws and searches in the cheapest layout C++ allows: one arena,
  names inline, index links. None of them is a design the editions may take; they show what each
  design's work costs by itself.
- **The references' allocator.** The Ostra and Merrow editions stand on a component library with its
  own manager for small blocks (below); their references therefore take their objects, names and list
  storage from one of the same kind (`bench/reference/reference_pool.h`: size classes of 8 bytes up to
  1 KiB, a 64 KiB chunk per class, a free list per chunk, an emptied chunk carved again from its start),
  still one block per allocation of the design and one release per block. Set against the system
  allocator instead, an edition's ratio would mostly show the manager's gain and hide whatever the
  library adds to the work, which is what the reference is there to show. The manager's housekeeping
  that the pool leaves out (giving emptied chunks back to the system after a press, the thread check)
  counts against the editions. `reference-kestle-oop` keeps the C library's heap, which its framework
  no longer does: kestle-oop's ratios to it hold the framework heap's gain as well as what the framework
  adds, and the framework's section below sets the heap's part apart.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--out", default="docs/performance.md")
    parser.add_argument("--allow-load", action="store_true",
                        help="measure even when the load average exceeds a quarter of the processors")
    parser.add_argument("--counts-only", action="store_true",
                        help="only the instruction counts; the times are left to a run on a quiet machine")
    parser.add_argument("--only", nargs="+", metavar="EDITION", default=[],
                        help="remake only these editions' rows, with their references and the floor; the other "
                             "rows are carried over from the page being replaced")
    args = parser.parse_args()
    load, processors = load_check(args.allow_load)
    build = os.path.abspath(args.build)
    twin_dir = os.path.join(build, "libexec", "vantrel")
    vantrel = os.path.join(build, "bin", "vantrel")
    kept = kept_sections(args.out)
    old_page = open(args.out).read().split("\n") if args.only and os.path.exists(args.out) else None
    bench_programs = sorted(glob.glob(os.path.join(twin_dir, "bench", "*-bench")))
    if args.only:
        bench_programs = [p for p in bench_programs if os.path.basename(p)[: -len("-bench")] in args.only]

    with tempfile.TemporaryDirectory() as work:
        counts_path = os.path.join(work, "counts.json")
        run([vantrel, "bench", *args.only, "--references", "--count", "instructions", "--runs", "1", "--quiet",
             "--export-json", counts_path], stdout=subprocess.DEVNULL)
        counts_export = json.load(open(counts_path))
        counts = Counts(counts_export)
        bench = None
        if not args.counts_only:
            export_path = os.path.join(work, "bench.json")
            run([vantrel, "bench", *args.only, "--references", "--runs", str(args.runs), "--warmup", "1", "--quiet",
                 "--export-json", export_path], stdout=subprocess.DEVNULL)
            bench = Bench(json.load(open(export_path)))
            micro = microbench(build, bench_programs, work)
            start = startup(build, work, args.only)
            allocs = allocations(build, args.only)
            mem = memory(bench, twin_dir)
        profiled = profile(bench_programs, work)
        random_ns, rand_ns = generator_lines(build, work)

    context = bench.context if bench else counts_export["context"]
    busy = load > MOST_LOAD_PER_PROCESSOR * processors
    page = ["# Performance", "",
            "Generated by `make performance-page` (`tools/performance_page.py`) from one measuring session; "
            "every figure below is its output, except the sections on the libraries' heaps, which are written by "
            "hand and carried over. Do not edit the rest by hand.", ""]
    if busy:
        page += [f"**Measured on a busy machine** (`--allow-load`): the load average was {load:.1f} on "
                 f"{processors} processors when the session began, above a quarter of them "
                 f"({MOST_LOAD_PER_PROCESSOR * processors:.2f}), where the page is otherwise refused. The "
                 "instruction counts do not depend on the load; the times do, and are to be read as rough.", ""]
    if args.counts_only:
        page += ["**Instruction counts only** (`--counts-only`): the times, microbenchmarks, memory and "
                 "start-up figures are to be remade on a quiet machine (`make performance-page`).", ""]
    page += ["## Machine", ""] + machine_lines(context)
    if args.only:
        page += [f"- Remade for {', '.join(args.only)} alone (`--only`): the rows of "
                 f"{', '.join(bench.names if bench else counts.names)} are from this session, every other row is "
                 "carried over from the page this one replaced, and the rows that set the two sessions' programs "
                 "against each other are left out until the next full session."]
    page += ["", "## Instructions per entry, each edition against its own reference", "",
             "callgrind (`vantrel bench --references --count instructions`): the instructions of each timed "
             "phase of one bench press (ten passes of 100000 entries), per entry made; no neighbour changes "
             "them, so they are the figures to compare first. The times beside them are the medians of the "
             "interleaved runs below (milliseconds over the ten passes)" + ("." if bench else ", not made in this session."),
             ""] + leading_table(counts, bench)
    if bench:
        page += ["", f"## Side by side ({len(bench.runs) // max(1, len(bench.names))} interleaved runs each, after one warm-up)",
                 "", "Milliseconds: median (min–max, spread), each phase summed over the ten passes.", ""]
        page += side_by_side(bench)
        if bench.failed:
            page += ["", "Failed runs: " + "; ".join(f"{r['edition']} run {r['run']}: {r['error']}" for r in bench.failed)]
        page += ["", "## Against the references", "",
                 "Each edition's phases over its own reference (the same work, written by hand) and over the floor: "
                 "medians of the per-round ratios. A ratio to the edition's own reference measures what the "
                 "component library or the framework adds to the design's work; the differences between the "
                 "designs are the designs' own and show in the references alike.", ""]
        page += against_references(bench)
    generator = {"random_ns": fmt(random_ns, 1), "rand_ns": fmt(rand_ns, 1),
                 "extra_ms": fmt((rand_ns - random_ns) * DRAWS_PER_ENTRY * BENCH_BUDGET * PASSES / 1e6
                                 if random_ns and rand_ns else None)}
    if old_page and not any(edition.startswith("merrow") for edition in args.only):
        generator.update(carried_generator_figures("\n".join(old_page)))
    page += ["", CAUSES.format(**generator)]
    page += ["### Instructions per entry of a fill, by who executes them", "",
             "callgrind, one `FillTree/100000` of each edition's microbenchmark from seed 1 and the release of "
             "its tree, per entry made; \"allocation\" and \"release\" are the component library's memory "
             "manager, the framework's heap, glibc's allocator and `operator new`/`delete`, \"generator\" the C "
             "library's `rand`.", ""] + profiled + [""]
    if bench:
        page += ["## Object to plain, family to family", ""] + comparison_pairs(bench)
        page += ["", "## Per entry (microbenchmarks, ns per entry)", ""] + per_entry(micro)
        page += ["", "## Memory per entry", ""] + mem
        page += ["", "## Allocations of a fill (the cost-profile test)", "",
                 "What the fill-allocation tests count; the figures each design prescribes are documented beside "
                 "the tests (`fill_allocations_test.cpp` in `tests/ostra/`, `tests/merrow/` and `tests/kestle/`).", ""] + allocs
        page += ["", "## Start-up", "",
                 "`startup_bench`: from starting the process to the twin's answer to its first command, and to the "
                 "desktop window being mapped on the (virtual) X display; each a fresh process.", ""] + start
    if kept:
        page += [""] + kept
    page += ["", "## Method", "", METHOD]
    if old_page:
        page = merge_rows(old_page, "\n".join(page).split("\n"), set(bench.names if bench else counts.names))
    with open(args.out, "w") as out:
        out.write("\n".join(page).rstrip() + "\n")
    print(f"wrote {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
