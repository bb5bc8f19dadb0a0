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


@unittest.skipUnless(COMPILER and shutil.which("git"), "needs clang++ and git")
class AloneColdTest(unittest.TestCase):
    """With an empty cache, a checkout of its own: two commits seven hours apart."""

    def setUp(self):
        self.repo = tempfile.mkdtemp(prefix="alone-repo-")
        self.build = tempfile.mkdtemp(prefix="alone-build-")
        self.cache = tempfile.mkdtemp(prefix="alone-cache-")
        os.makedirs(os.path.join(self.repo, "tools", "alone"))
        os.makedirs(os.path.join(self.repo, "src"))
        shutil.copy(ALONE, os.path.join(self.repo, "tools", "alone", "alone"))
        self.git("init", "-q")

    def tearDown(self):
        for d in (self.repo, self.build, self.cache):
            shutil.rmtree(d, ignore_errors=True)

    def git(self, *args, when="2026-01-01T00:00:00Z"):
        env = dict(os.environ, GIT_AUTHOR_DATE=when, GIT_COMMITTER_DATE=when, GIT_AUTHOR_NAME="t",
                   GIT_AUTHOR_EMAIL="t@t", GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@t")
        subprocess.run(["git", "-C", self.repo, *args], check=True, capture_output=True, env=env)

    def commit(self, files, when):
        for name, text in files.items():
            with open(os.path.join(self.repo, "src", name), "w", encoding="utf-8") as f:
                f.write(text)
        self.git("add", "-A", when=when)
        self.git("commit", "-q", "-m", "step", when=when)

    def test_only_members_whose_text_changed_or_that_lost_an_include_are_parsed(self):
        self.commit({
            "counts.h": "#pragma once\n#include <vector>\nint countOf(const std::vector<int>& v);\n",
            "names.h": "#pragma once\n",
            "first.cpp": '#include "counts.h"\nint countOf(const std::vector<int>& v) { return int(v.size()); }\n',
            # Uses std::vector, which only the header includes.
            "second.cpp": '#include "counts.h"\nint twice(const std::vector<int>& v) { return 2 * int(v.size()); }\n',
            "third.cpp": '#include "names.h"\nint three() { return 3; }\n',
            "fourth.cpp": "int four() { return 4; }\n",
        }, "2026-01-01T00:00:00Z")
        # Seven hours on: the header's include taken away, the first member's text changed, an
        # include added to the other header.
        self.commit({
            "counts.h": "#pragma once\nint countOf(int n);\n",
            "names.h": "#pragma once\n#include <string>\n",
            "first.cpp": '#include "counts.h"\nint countOf(int n) { return n; }\n',
        }, "2026-01-01T07:00:00Z")
        os.makedirs(os.path.join(self.build, "unity"))
        batch = os.path.join(self.build, "unity", "probe_0.cpp")
        with open(batch, "w", encoding="utf-8") as f:
            f.write("".join(f'#include "src/{n}.cpp"\n' for n in ("first", "second", "third", "fourth")))
        with open(os.path.join(self.build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump([{"directory": self.build, "file": batch,
                        "command": f"{COMPILER} -I{self.repo} -std=c++20 -o probe_0.o -c {batch}"}], f)
        env = dict(os.environ, KRV_ALONE_CACHE=self.cache, KRV_JOBS="2")
        env.pop("KRV_ALONE_SINCE", None)
        run = subprocess.run([sys.executable, os.path.join(self.repo, "tools", "alone", "alone"), self.build],
                             capture_output=True, text=True, env=env)
        out = run.stdout + run.stderr
        self.assertEqual(run.returncode, 1, out)
        self.assertIn("2 members changed since, 2 taken as checked", out)
        self.assertIn("src/second.cpp does not compile alone", out)
        self.assertNotIn("src/first.cpp does not compile alone", out)
        self.assertIn("2 parsed alone", out)

    def test_files_renamed_or_moved_since_the_base_are_the_same_files(self):
        decls = "".join(f"int declared{i}();\n" for i in range(8))
        self.commit({
            "counts.h": "#pragma once\n#include <vector>\n" + decls,
            "names.h": "#pragma once\n#include <string>\n" + decls,
            "first.cpp": '#include "src/counts.h"\nint one(const std::vector<int>& v) { return int(v.size()); }\n',
            # Uses std::string, which only the header includes.
            "second.cpp": '#include "src/names.h"\nint two(const std::string& s) { return int(s.size()); }\n',
            "third.cpp": '#include "counts.h"\nint three() { return 3; }\n',
        }, "2026-01-01T00:00:00Z")
        # Seven hours on: both headers renamed and their members' #include lines with them, the
        # second header without its include; the third member moved to a folder of its own, its
        # include beside it no more.
        for name in ("counts.h", "names.h", "third.cpp"):
            os.remove(os.path.join(self.repo, "src", name))
        os.makedirs(os.path.join(self.repo, "src", "more"))
        self.commit({
            "tally.h": "#pragma once\n#include <vector>\n" + decls,
            "labels.h": "#pragma once\n" + decls,
            "first.cpp": '#include "src/tally.h"\nint one(const std::vector<int>& v) { return int(v.size()); }\n',
            "second.cpp": '#include "src/labels.h"\nint two(const std::string& s) { return int(s.size()); }\n',
            "more/third.cpp": '#include "counts.h"\nint three() { return 3; }\n',
        }, "2026-01-01T07:00:00Z")
        os.makedirs(os.path.join(self.build, "unity"))
        batch = os.path.join(self.build, "unity", "probe_0.cpp")
        with open(batch, "w", encoding="utf-8") as f:
            f.write("".join(f'#include "src/{n}.cpp"\n' for n in ("first", "second", "more/third")))
        with open(os.path.join(self.build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump([{"directory": self.build, "file": batch,
                        "command": f"{COMPILER} -I{self.repo} -std=c++20 -o probe_0.o -c {batch}"}], f)
        env = dict(os.environ, KRV_ALONE_CACHE=self.cache, KRV_JOBS="2")
        env.pop("KRV_ALONE_SINCE", None)
        run = subprocess.run([sys.executable, os.path.join(self.repo, "tools", "alone", "alone"), self.build],
                             capture_output=True, text=True, env=env)
        out = run.stdout + run.stderr
        self.assertEqual(run.returncode, 1, out)
        # The first member reads what it read, under the header's new name; the second lost
        # <string> with its header's include; the third's include names no file any more.
        self.assertIn("2 members changed since, 1 taken as checked", out)
        self.assertIn("src/second.cpp does not compile alone", out)
        self.assertIn("src/more/third.cpp does not compile alone", out)
        self.assertNotIn("src/first.cpp does not compile alone", out)
        self.assertIn("2 parsed alone", out)


if __name__ == "__main__":
    unittest.main()
