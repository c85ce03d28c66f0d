#!/usr/bin/env python3
"""check_includes.py on the runner as it is, and on copies of it with one wrong include planted.

    tools/check_includes_test.py [ROOT]
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CHECK = HERE / "check_includes.py"

# (file to plant into, the include planted, what the message must say)
PLANTED = [
    ("suite/util/table.h", '#include "suite/run/bench.h"', "util includes run"),
    ("suite/output/summary_text.cpp", '#include "suite/export/svg.h"', "output includes export"),
    ("suite/export/svg.cpp", '#include "suite/output/progress.h"', "export includes output"),
    ("suite/export/svg.cpp", '#include "suite/history/history.h"', "export includes history"),
    ("suite/history/history.cpp", '#include "suite/scale/scale.h"', "history includes scale"),
    ("suite/scale/scale.cpp", '#include "suite/history/history.h"', "scale includes history"),
    ("suite/run/bench.cpp", '#include "suite/analysis/estimates.h"', "run includes analysis"),
    ("suite/system/process.cpp", '#include "suite/editions/editions.h"', "system includes editions"),
    ("suite/main.cpp", '#include "suite/run/bench.h"', "main.cpp includes run"),
    ("suite/stats/random.cpp", '#include "random.h"', "name it from the root"),
]


def check(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE.parent
    failures = []
    clean = check(root)
    if clean.returncode != 0:
        failures.append("the tree itself fails:\n" + clean.stdout)
    for file, include, expected in PLANTED:
        with tempfile.TemporaryDirectory() as temporary:
            copy = pathlib.Path(temporary)
            shutil.copytree(root / "suite", copy / "suite")
            target = copy / file
            lines = target.read_text(encoding="utf-8").splitlines()
            # After the file's first line, so that the message must name line 2.
            lines.insert(1, include)
            target.write_text("\n".join(lines) + "\n", encoding="utf-8")
            result = check(copy)
            if result.returncode != 1 or f"{file}:2:" not in result.stdout or expected not in result.stdout:
                failures.append(f"{include} in {file}: status {result.returncode}, said:\n{result.stdout}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
