#!/usr/bin/env python3
"""The include check on a small tree of its own: recorded dependencies in, verdicts out."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes")

TABLE = textwrap.dedent("""\
    # Rooms
    <!-- rooms table: scripts/check-includes reads it -->
    | room | folders | may include |
    |---|---|---|
    | platform | `src/platform` | nothing |
    | engine | `src/engine` | platform |
    | backends/gl | `src/backends/gl` | platform, engine |
    | backends/adsim | `src/backends/adsim` | platform, engine |
    | core | `src/core` | platform |
    | level | `src/level` | platform, core |
    | scenes | `src/scenes` | level |
    | app | `app`, `tools` | anything |
    <!-- end of rooms table -->
    """)


class IncludeCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.build = os.path.join(self.root, "build", "debug")
        os.makedirs(self.build)
        self.rules = os.path.join(self.root, "architecture.md")
        with open(self.rules, "w") as f:
            f.write(TABLE)

    def tearDown(self):
        self.dir.cleanup()

    def run_check(self, units, rules=None):
        """units: {source: [headers]} with paths relative to the root (or absolute)."""
        lines = []
        for i, (source, headers) in enumerate(units.items()):
            lines.append(f"obj{i}.o: #deps {len(headers) + 1}, deps mtime 1 (VALID)")
            for path in [source] + headers:
                lines.append("    " + (path if os.path.isabs(path) else os.path.join(self.root, path)))
            lines.append("")
        deps = os.path.join(self.root, "deps.txt")
        with open(deps, "w") as f:
            f.write("\n".join(lines))
        run = subprocess.run([sys.executable, SCRIPT, self.build, "--deps", deps, "--rules", rules or self.rules,
                              "--root", self.root], capture_output=True, text=True)
        return run.returncode, run.stdout, run.stderr

    def test_what_each_room_may_reach(self):
        cases = [
            # (unit, headers, forbidden headers reported)
            ("src/level/a.cpp", ["src/level/a.hpp", "src/core/k.hpp", "src/platform/p.hpp"], []),
            # scenes names level only; level's own rooms come with it
            ("src/scenes/s.cpp", ["src/level/a.hpp", "src/core/k.hpp", "src/platform/p.hpp"], []),
            ("src/scenes/s.cpp", ["src/level/a.hpp", "src/backends/gl/ui.hpp"], ["src/backends/gl/ui.hpp"]),
            ("src/scenes/s.cpp", ["src/engine/prefs/sqlite_prefs.hpp"], ["src/engine/prefs/sqlite_prefs.hpp"]),
            ("src/backends/gl/o.cpp", ["src/engine/e.hpp", "src/backends/adsim/ad_sim.hpp"],
             ["src/backends/adsim/ad_sim.hpp"]),
            ("src/platform/x.hpp", [], []),
            ("src/core/c.cpp", ["src/level/a.hpp"], ["src/level/a.hpp"]),
            ("app/main.cpp", ["src/backends/gl/ui.hpp", "src/engine/e.hpp", "src/scenes/s.hpp"], []),
            ("tools/t.cpp", ["src/engine/e.hpp"], []),
            # system headers, files of no room and the build tree's own files are not judged
            ("src/core/c.cpp", ["/usr/include/c++/12/vector", "third_party/x.h", "build/debug/gen/version.hpp"], []),
        ]
        for unit, headers, forbidden in cases:
            with self.subTest(unit=unit, headers=headers):
                code, out, _ = self.run_check({unit: headers})
                reported = [line.split(": includes ", 1)[1].split(" ", 1)[0] for line in out.splitlines()
                            if ": includes " in line]
                self.assertEqual(reported, forbidden)
                self.assertEqual(code, 1 if forbidden else 0)

    def test_a_report_names_the_file_the_header_and_the_rule(self):
        code, out, err = self.run_check({"src/scenes/s.cpp": ["src/backends/gl/ui.hpp"]})
        self.assertEqual(code, 1)
        self.assertIn("src/scenes/s.cpp: includes src/backends/gl/ui.hpp", out)
        self.assertIn("scenes may not include backends/gl (scenes may include level)", out)
        self.assertIn("1 forbidden include(s) in 1 file(s)", err)

    def test_a_header_compiled_alone_is_judged_in_its_own_room(self):
        alone = "build/debug/tests/architecture/header_alone/src/platform/ads.hpp.cpp"
        code, out, _ = self.run_check({alone: ["src/platform/ads.hpp", "src/engine/engine_core.hpp"]})
        self.assertEqual(code, 1)
        self.assertIn("src/platform/ads.hpp: includes src/engine/engine_core.hpp", out)
        self.assertIn("platform may not include engine (platform may include nothing but itself)", out)
        code, _, _ = self.run_check({alone: ["src/platform/ads.hpp", "src/platform/object.hpp"]})
        self.assertEqual(code, 0)

    def test_a_table_that_cannot_be_read_stops_the_check(self):
        bad_tables = [
            ("no table at all\n", "no rooms table"),
            (TABLE.replace("| level | `src/level` | platform, core |", "| level | `src/level` | platform, kore |"),
             "unknown room(s): kore"),
            (TABLE.replace("| core | `src/core` | platform |", "| core | src/core | platform |"),
             "room 'core': no folder in backticks"),
            (TABLE.replace("| core | `src/core` | platform |", "| core | `src/core` | platform |\n| core | `x` | |"),
             "room 'core' is listed twice"),
        ]
        for text, message in bad_tables:
            with self.subTest(message=message):
                path = os.path.join(self.root, "bad.md")
                with open(path, "w") as f:
                    f.write(text)
                code, _, err = self.run_check({"src/core/c.cpp": []}, rules=path)
                self.assertEqual(code, 2)
                self.assertIn(message, err)

    def test_no_recorded_dependencies_is_an_error_not_a_pass(self):
        code, _, err = self.run_check({})
        self.assertEqual(code, 2)
        self.assertIn("no dependency records", err)


if __name__ == "__main__":
    unittest.main()
