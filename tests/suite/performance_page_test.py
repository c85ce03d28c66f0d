#!/usr/bin/env python3
"""The performance page's guards: it refuses a busy machine unless told, and keeps the hand-written
section of the page it replaces."""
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
    def kept(self, text):
        with tempfile.TemporaryDirectory() as work:
            page = pathlib.Path(work) / "performance.md"
            page.write_text(text)
            return performance_page.kept_section(str(page))

    def test_the_section_up_to_the_next_one(self):
        text = ("# Performance\n\n## Start-up\n\nx\n\n" + performance_page.KEPT_SECTION +
                "\n\nBy hand.\n\n### Its own part\n\ny\n\n## Method\n\nz\n")
        self.assertEqual(self.kept(text),
                         [performance_page.KEPT_SECTION, "", "By hand.", "", "### Its own part", "", "y"])

    def test_the_last_section_and_none(self):
        self.assertEqual(self.kept("# P\n\n" + performance_page.KEPT_SECTION + "\n\nlast\n"),
                         [performance_page.KEPT_SECTION, "", "last"])
        self.assertEqual(self.kept("# P\n\n## Method\n"), [])
        self.assertEqual(performance_page.kept_section("/nonexistent/performance.md"), [])


if __name__ == "__main__":
    unittest.main()
