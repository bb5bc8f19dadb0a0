#!/usr/bin/env python3
"""Runs tools/depcheck/depcheck on the fixture trees beside this file."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
DEPCHECK = os.path.normpath(os.path.join(HERE, "..", "..", "..", "tools", "depcheck", "depcheck"))


def depcheck(tree, layers=os.path.join(FIXTURES, "layers.txt")):
    run = subprocess.run([sys.executable, DEPCHECK, "--root", os.path.join(FIXTURES, tree), "--layers", layers],
                         capture_output=True, text=True)
    return run.returncode, run.stdout.splitlines(), run.stderr


class DepcheckTest(unittest.TestCase):
    def test_fixture_trees(self):
        cases = [
            # Same-layer includes and DEPS, a header beside the file, tests/ skipped.
            ("clean", 0, []),
            ("include", 1, [
                "base/base.h:3: base may not include app/app.h (layer app is above layer base)",
                "core/low/low.h:4: core/low may not include core/core.h (layer core is above layer core/low)",
                "extra/extra.c: extra is in no layer",
            ]),
            # The commented-out dependency on line 3 is no finding.
            ("cmake", 1, [
                "base/CMakeLists.txt:2: base may not depend on mid (layer mid is above layer base)",
                "core/low/CMakeLists.txt:3: core_low may not depend on core (layer core is above layer core/low)",
            ]),
            # Tables of base filled from above: those ARCHITECTURE.md's section lists, a plain value, a
            # callback of no setter, a call from base itself or from tests/ and one in a comment are
            # no finding; a name outside the section does not list it.
            ("tables", 1, [
                "app/app.c:8: BaseSetReader (base/hooks.h) fills a table of layer base from layer app; "
                "ARCHITECTURE.md does not list it",
                "app/app.c:10: BaseSetService (base/hooks.h) fills a table of layer base from layer app; "
                "ARCHITECTURE.md does not list it",
            ]),
            # A setter under any spelling of its name (camel case, underscores, upper or lower case, a
            # static member) and an extern function pointer assigned: each is a finding unless listed
            # (base_register_callbacks is). A member's setter, a declaration of the same name in the
            # higher layer, a comparison and names without a setter's word (Reset, Settle) are none.
            ("spellings", 1, [
                f"app/app.cc:{line}: {name} (base/hooks.h) fills a table of layer base from layer app; "
                "ARCHITECTURE.md does not list it"
                for line, name in [(16, "BASE_SESSION_REGISTER_READER"), (17, "baseSetHandler"),
                                   (18, "base_install_reader"), (19, "registerMessageCallback"),
                                   (20, "BaseDoneListenerAdd"), (21, "baseReaderHook"), (22, "baseCountHook")]
            ]),
        ]
        for tree, status, findings in cases:
            with self.subTest(tree=tree):
                rc, out, err = depcheck(tree)
                self.assertEqual(out, findings, err)
                self.assertEqual(rc, status, err)

    def test_directory_named_twice_is_refused(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("base\ncore mid\nbase\n")
        try:
            rc, out, err = depcheck("clean", f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(rc, 2)
        self.assertEqual(out, [])
        self.assertIn(":3: base is named twice", err)

    def test_top_level_directory_split_in_two_bands_is_refused(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("base\ncore/low\nmid\ncore app\n")
        try:
            rc, out, err = depcheck("clean", f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(rc, 2)
        self.assertEqual(out, [])
        self.assertIn(":4: core splits the band of core", err)


if __name__ == "__main__":
    unittest.main()
