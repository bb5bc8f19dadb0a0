#!/usr/bin/env python3
"""Runs tools/alone/alone on a unity batch made in a temporary folder of the checkout."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
ALONE = os.path.join(ROOT, "tools", "alone", "alone")
COMPILER = shutil.which("clang++")


@unittest.skipUnless(COMPILER, "needs clang++")
class AloneTest(unittest.TestCase):
    def setUp(self):
        # The members lie below the source root, as the tree's own do.
        self.src = tempfile.mkdtemp(prefix=".alone-test-", dir=ROOT)
        self.build = tempfile.mkdtemp(prefix="alone-build-")
        self.cache = tempfile.mkdtemp(prefix="alone-cache-")
        self.rel = os.path.relpath(self.src, ROOT)
        self.write("counts.h", "#pragma once\n#include <vector>\nint countOf(const std::vector<int>& v);\n")
        self.write("first.cpp", f'#include "{self.rel}/counts.h"\nint countOf(const std::vector<int>& v) {{ return int(v.size()); }}\n')
        # Uses countOf and std::vector, which only the batch's first member includes.
        self.write("second.cpp", "int twice(const std::vector<int>& v) { return 2 * countOf(v); }\n")
        os.makedirs(os.path.join(self.build, "unity"))
        batch = os.path.join(self.build, "unity", "probe_0.cpp")
        with open(batch, "w", encoding="utf-8") as f:
            f.write(f'#include "{self.rel}/first.cpp"\n#include "{self.rel}/second.cpp"\n')
        with open(os.path.join(self.build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump([{"directory": self.build, "file": batch,
                        "command": f"{COMPILER} -I{ROOT} -std=c++20 -Wall -Werror -o probe_0.o -c {batch}"}], f)

    def tearDown(self):
        for d in (self.src, self.build, self.cache):
            shutil.rmtree(d, ignore_errors=True)

    def write(self, name, text):
        with open(os.path.join(self.src, name), "w", encoding="utf-8") as f:
            f.write(text)

    def run_alone(self, *args):
        env = dict(os.environ, KRV_ALONE_CACHE=self.cache, KRV_JOBS="2")
        run = subprocess.run([sys.executable, ALONE, self.build, *args], capture_output=True, text=True, env=env)
        return run.returncode, run.stdout + run.stderr

    def test_a_member_that_uses_a_name_it_does_not_include_fails(self):
        # The batch itself compiles: the first member's include serves the second.
        batch = subprocess.run([COMPILER, f"-I{ROOT}", "-std=c++20", "-fsyntax-only",
                                os.path.join(self.build, "unity", "probe_0.cpp")], capture_output=True)
        self.assertEqual(batch.returncode, 0, batch.stderr)
        rc, out = self.run_alone("--all")
        self.assertEqual(rc, 1, out)
        self.assertIn(f"{self.rel}/second.cpp does not compile alone", out)
        self.assertNotIn(f"{self.rel}/first.cpp does not compile alone", out)
        self.assertIn("2 parsed alone", out)
        self.assertIn("1 failed", out)

    def test_a_pass_is_kept_until_the_member_or_its_includes_change(self):
        self.write("second.cpp", f'#include "{self.rel}/counts.h"\nint twice(const std::vector<int>& v) {{ return 2 * countOf(v); }}\n')
        rc, out = self.run_alone("--all")
        self.assertEqual(rc, 0, out)
        # Both passes are kept: a second run parses nothing.
        rc, out = self.run_alone()
        self.assertEqual(rc, 0, out)
        self.assertIn("0 parsed alone, 2 unchanged since their pass", out)
        # A declaration added to the header changes what no member can see without including it.
        self.write("counts.h", "#pragma once\n#include <vector>\nint countOf(const std::vector<int>& v);\nint none();\n")
        rc, out = self.run_alone()
        self.assertIn("0 parsed alone", out)
        # The header's include taken away: both members that read it are parsed again, and the
        # second fails, using std::vector that it does not include.
        self.write("counts.h", "#pragma once\nnamespace std { template <class T> class allocator; }\n")
        rc, out = self.run_alone()
        self.assertEqual(rc, 1, out)
        self.assertIn("2 parsed alone", out)


if __name__ == "__main__":
    unittest.main()
