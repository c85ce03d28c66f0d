#!/usr/bin/env python3
"""The performance page's guards: it refuses a busy machine unless told, keeps the hand-written
sections of the page it replaces, and, remade for some editions only, carries the other rows over."""
import os
import pathlib
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import performance_page  # noqa: E402


class LoadCheck(unittest.TestCase):
    CASES = (
        # load, processors, allowed, refused
        (3.0, 16, False, False),
        (4.0, 16, False, False),
        (4.1, 16, False, True),
        (17.0, 15, False, True),
        (17.0, 15, True, False),
    )

    def test_a_quarter_of_the_processors_is_the_line(self):
        for load, processors, allowed, refused in self.CASES:
            with self.subTest(load=load, processors=processors, allowed=allowed), \
                    mock.patch.object(os, "getloadavg", return_value=(load, 0.0, 0.0)), \
                    mock.patch.object(os, "cpu_count", return_value=processors):
                if refused:
                    with self.assertRaises(SystemExit) as stop:
                        performance_page.load_check(allowed)
                    self.assertIn("--allow-load", str(stop.exception.code))
                else:
                    self.assertEqual(performance_page.load_check(allowed), (load, processors))


class KeptSection(unittest.TestCase):
    MANAGER, HEAP = performance_page.KEPT_SECTIONS

    def kept(self, text):
        with tempfile.TemporaryDirectory() as work:
            page = pathlib.Path(work) / "performance.md"
            page.write_text(text)
            return performance_page.kept_sections(str(page))

    def test_the_section_up_to_the_next_one(self):
        text = ("# Performance\n\n## Start-up\n\nx\n\n" + self.MANAGER +
                "\n\nBy hand.\n\n### Its own part\n\ny\n\n## Method\n\nz\n")
        self.assertEqual(self.kept(text), [self.MANAGER, "", "By hand.", "", "### Its own part", "", "y"])

    def test_the_last_section_and_none(self):
        self.assertEqual(self.kept("# P\n\n" + self.MANAGER + "\n\nlast\n"), [self.MANAGER, "", "last"])
        self.assertEqual(self.kept("# P\n\n## Method\n"), [])
        self.assertEqual(performance_page.kept_sections("/nonexistent/performance.md"), [])

    def test_each_section_in_its_order_whichever_comes_first(self):
        text = "# P\n\n" + self.HEAP + "\n\nheap\n\n## Method\n\nz\n\n" + self.MANAGER + "\n\nmanager\n"
        self.assertEqual(self.kept(text), [self.MANAGER, "", "manager", "", self.HEAP, "", "heap"])


class MergeRows(unittest.TestCase):
    OLD = ["## Times", "", "| program | construction |", "|---|---|", "| ostra-oop | 52 |", "| kestle-oop | 233 |",
           "| reference-kestle-oop (reference) | 233 |", "", "## Ratios", "",
           "| ratio | kind | construction |", "|---|---|---|", "| ostra-oop / ostra-plain | design | 1.04 |",
           "| ostra-oop / kestle-oop | family | 0.22 |", "", "## Allocations", "",
           "| test program | budget | allocations per entry |", "|---|---|---|", "| kestle_oop_test | 1 | 6.000 |",
           "| ostra_oop_test | 1 | 3.000 |"]
    NEW = ["## Times", "", "| program | construction |", "|---|---|", "| kestle-oop | 150 |",
           "| reference-kestle-oop (reference) | 230 |", "| reference-floor (reference) | 25 |", "", "## Ratios", "",
           "| ratio | kind | construction |", "|---|---|---|", "", "## Allocations", "",
           "| test program | budget | allocations per entry |", "|---|---|---|", "| kestle_oop_test | 1 | 6.000 |"]

    def test_the_measured_rows_replace_theirs_and_the_others_stay_in_their_order(self):
        merged = performance_page.merge_rows(self.OLD, self.NEW,
                                             {"kestle-oop", "reference-kestle-oop", "reference-floor"})
        self.assertEqual(merged[2:8], ["| program | construction |", "|---|---|", "| ostra-oop | 52 |",
                                       "| kestle-oop | 150 |", "| reference-kestle-oop (reference) | 230 |",
                                       "| reference-floor (reference) | 25 |"])
        self.assertEqual(merged[merged.index("## Allocations") + 4:],
                         ["| kestle_oop_test | 1 | 6.000 |", "| ostra_oop_test | 1 | 3.000 |"])

    def test_a_ratio_across_the_two_sessions_is_left_out(self):
        merged = performance_page.merge_rows(self.OLD, self.NEW, {"kestle-oop", "reference-kestle-oop"})
        ratios = merged[merged.index("## Ratios"):merged.index("## Allocations")]
        self.assertIn("| ostra-oop / ostra-plain | design | 1.04 |", ratios)
        self.assertFalse(any("kestle-oop" in line for line in ratios), ratios)


class CarriedGeneratorFigures(unittest.TestCase):
    def test_the_figures_of_the_page_replaced_or_none(self):
        text = ("  `rand` took 19.1 ns per draw in this session against 1.6 ns for the component library's\n"
                "  `Random` (...), and a fill makes about 6.6 draws per\n  entry: some 116 ms over the ten passes")
        self.assertEqual(performance_page.carried_generator_figures(text),
                         {"rand_ns": "19.1", "random_ns": "1.6", "extra_ms": "116"})
        self.assertEqual(performance_page.carried_generator_figures("# Performance\n"), {})


if __name__ == "__main__":
    unittest.main()
