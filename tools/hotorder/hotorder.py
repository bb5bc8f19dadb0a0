#!/usr/bin/env python3
"""Writes the list of the translator's hot symbols that the link places first (trans/krv7zep/hot.order).

Runs the program under valgrind: --help, then the reverse and the forward of a small plate of
shell elements and of a large one (whose pages outgrow the page store's memory), and lists the
functions those runs execute (callgrind) and the data objects of the program's image that the runs
of the small plate read or write (lackey). Functions of start-up come first, then the others;
data objects after them the same way; within each group in the order of their addresses in the
program profiled, so that code and data of one source stay together. Names are those of the
symbol table (mangled).

    tools/hotorder/hotorder.py build/trans/krv7zep/krv7zep trans/krv7zep/hot.order

Needs valgrind, nm, readelf and a C++ compiler (which writes the plate deck with
tests/e2e/plate_deck.h); kdbinit is taken from the same build (--kdbinit to name another).
"""

import argparse
import bisect
import os
import re
import shlex
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA_TYPES = set("bBdDrRvVu")


def symbols(program):
    """(address, size, type, name) of every defined symbol with an address."""
    out = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    syms = []
    for line in out.splitlines():
        p = line.split()
        if len(p) == 4:
            syms.append((int(p[0], 16), int(p[1], 16), p[2], p[3]))
    return syms


def data_ranges(program):
    """Address ranges of the image's data sections."""
    out = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True, check=True).stdout
    ranges = []
    for line in out.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m and (m.group(1).startswith((".rodata", ".data", ".bss", ".tbss", ".tdata"))):
            lo = int(m.group(2), 16)
            if lo:
                ranges.append((lo, lo + int(m.group(3), 16)))
    return ranges


def executed_functions(program, args, cwd):
    """Names of the program's functions a run executes."""
    out = os.path.join(cwd, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no", "--compress-strings=no",
                    "--compress-pos=no", "--callgrind-out-file=" + out, program] + args,
                   cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    names, ob = set(), None
    with open(out, errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                ob = line[3:].strip()
            elif line.startswith("fn=") and ob and os.path.realpath(ob) == os.path.realpath(program):
                names.add(re.sub(r"'\d+$", "", line[3:].strip()))
    os.remove(out)
    return names


def touched_addresses(program, args, cwd, ranges):
    """Addresses of the image's data sections a run reads or writes."""
    blocks = sorted({a >> 16 for lo, hi in ranges for a in range(lo, hi, 1 << 16)} |
                    {(hi - 1) >> 16 for lo, hi in ranges})
    pattern = "^ [SLM] (" + "|".join("%04x" % b for b in blocks) + ")"
    cmd = ("valgrind --tool=lackey --trace-mem=yes --log-fd=9 " + " ".join(shlex.quote(x) for x in [program] + args) +
           " 9>&1 >/dev/null 2>/dev/null | grep -E '" + pattern + "' | cut -c4- | cut -d, -f1 | sort -u")
    out = subprocess.run(["bash", "-c", cmd], cwd=cwd, capture_output=True, text=True, check=False).stdout
    return {int(a, 16) for a in out.split()}


def write_plate(path, side):
    """A plate of side by side four-node shells, as the end-to-end tests write it."""
    src = ('#include <cstdlib>\n#include "tests/e2e/plate_deck.h"\n'
           'int main(int, char** argv) {\n'
           '  const int n = std::atoi(argv[2]);\n'
           '  return writePlateDeck(PlateDeck{n, n}, argv[1]) ? 0 : 1;\n}\n')
    exe = path + ".writer"
    subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-O1", "-I" + SOURCE, "-x", "c++", "-", "-o", exe],
                   input=src, text=True, check=True)
    subprocess.run([exe, path, str(side)], check=True)
    os.remove(exe)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("program")
    ap.add_argument("out")
    ap.add_argument("--kdbinit")
    ap.add_argument("--small", type=int, default=60, help="elements along a side of the small plate")
    ap.add_argument("--large", type=int, default=1000, help="elements along a side of the large plate")
    a = ap.parse_args()
    program = os.path.abspath(a.program)
    kdbinit = os.path.abspath(a.kdbinit or
                              os.path.join(os.path.dirname(program), "..", "..", "tools", "kdbinit", "kdbinit"))
    syms = symbols(program)
    names = {s[3] for s in syms}
    first_address = {}
    for addr, _, _, name in syms:
        first_address[name] = min(addr, first_address.get(name, addr))
    data = sorted(s for s in syms if s[2] in DATA_TYPES)
    starts = [s[0] for s in data]
    ranges = data_ranges(program)

    def objects(addresses):
        hit = set()
        for x in addresses:
            i = bisect.bisect_right(starts, x) - 1
            if i >= 0 and data[i][0] <= x < data[i][0] + max(data[i][1], 1):
                hit.add(data[i][3])
        return hit

    with tempfile.TemporaryDirectory() as work:
        write_plate(os.path.join(work, "small.fem"), a.small)
        write_plate(os.path.join(work, "large.fem"), a.large)
        subprocess.run([kdbinit, "fresh.db"], cwd=work, stdout=subprocess.DEVNULL, check=True)
        functions, objs = [], []
        for deck in ["small", "large"]:
            subprocess.run(["cp", "fresh.db", "m.db"], cwd=work, check=True)
            runs = [["-d", "m.db", "-i", deck + ".fem"], ["-d", "m.db", "-j", "m_" + deck]]
            if deck == "small":
                runs.insert(0, ["--help"])
            for args in runs:
                functions.append(executed_functions(program, args, work))
            if deck == "small":
                subprocess.run(["cp", "fresh.db", "m.db"], cwd=work, check=True)
                for args in runs:
                    objs.append(objects(touched_addresses(program, args, work, ranges)))
    groups = [functions[0], set().union(*functions[1:]), objs[0], set().union(*objs[1:])]
    listed, seen = [], set()
    for g in groups:
        for n in sorted((n for n in g if n in names and n not in seen), key=lambda n: first_address[n]):
            listed.append(n)
            seen.add(n)
    with open(a.out, "w") as f:
        f.write("# Symbols the translator's link places first: those that start-up, the reverse and the\n"
                "# forward of a plate execute or touch, written by tools/hotorder/hotorder.py. A name that\n"
                "# no longer exists is passed over.\n")
        f.write("\n".join(listed) + "\n")
    print("%s: %d functions, %d data objects" % (a.out, len([n for n in listed if n in set().union(*functions)]),
                                                  len([n for n in listed if n not in set().union(*functions)])))


if __name__ == "__main__":
    sys.exit(main())
