/*
 * Tests an allocation layer in its plain and its checking mode. Settings come from the
 * environment, so most tests run their body in a child process through RunMem, call MemInit there
 * first, and then compare the child's output. With checking on, each block is framed by picket
 * text on both sides and recorded with its application number, file, line and size. Damage reports
 * and log lines go to standard error; unfreed and statistics reports go to standard output or a
 * named file. File names and line numbers in the expected text are the arguments passed to the
 * calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "isolate.h"
#include "utilities/hash/hash.h"
#include "utilities/memory/mem.h"

namespace {

// Settings that RunMem removes from the child unless the test passes them, so the environment of
// whoever runs the tests cannot change the results.
const char* const kMemVars[] = {"KV8_MEMORY_CHECK",   "KV8_MEMORY_PICKETSIZE", "KV8_MEMORY_APPLLOG",
                                "KV8_MEMSTAT_DEBUG",  "KV8_MALLOC_DEBUG",      "KV8_MEMORY_STATS",
                                "KV8_MALLOC_MAXFAST", "KV8_MALLOC_NUMFAST",    "KV8_MALLOC_GRAIN"};

// Runs body in a child whose allocator settings are exactly `env`.
IsolatedRun RunMem(std::vector<std::pair<std::string, std::string>> env, const std::function<void()>& body) {
  IsolatedRun r = RunIsolated(env, [&] {
    for (const char* v : kMemVars) {
      bool keep = false;
      for (auto& kv : env) keep = keep || kv.first == v;
      // This happens in the child before body calls MemInit, so the settings are right when they
      // are read and the parent's environment stays unchanged.
      if (!keep) unsetenv(v);
    }
    body();
  });
  // These two checks apply to every run, so a crash or a sanitizer report in the child fails a
  // test even when the text it looks for was printed.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  return r;
}

std::string Section(const std::string& text, int n) {  // n-th stretch between "--mark--" lines
  size_t b = 0;
  // The marker is nine characters long with its newline. Section 0 is the text before the first
  // marker, and n must not exceed the number of markers: a failed find gives npos, and npos + 9
  // wraps to 8, which restarts the search near the beginning.
  for (int i = 0; i < n; ++i) b = text.find("--mark--\n", b) + 9;
  size_t e = text.find("--mark--\n", b);
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

}  // namespace

TEST(MemAlloc, PlainModeAllocatesWithoutPicketsOrReports) {
  auto r = RunMem({}, [] {
    MemInit();
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 32, "plain.c", 1));
    std::memset(p, 'x', 32);
    p = static_cast<char*>(MemReAlloc(MEM_APPL_DB, p, 64, "plain.c", 2));
    // Byte 31 is the last one of the old 32-byte block, so it shows that the whole old length was
    // carried over.
    if (p[31] != 'x') std::printf("lost contents\n");
    // Without checking there are no pickets or records, and both functions answer 1, the same
    // value as for a run without findings.
    std::printf("check=%d unfreed=%d debug=%d\n", MemCheckPickets(), MemReportUnfreed(), MemDebugOn());
    MemFree(MEM_APPL_DB, p, "plain.c", 3);
    MemFree(MEM_APPL_DB, nullptr, "plain.c", 4);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "check=1 unfreed=1 debug=0\n");
  EXPECT_EQ(r.err, "");
}

TEST(MemAlloc, ZeroSizeGivesErrorLineAndUsableByte) {
  for (const char* level : {"0", "1"}) {
    // The block belongs to application 7 while logging is set to 5, so the error line is the only
    // text on standard error and can be compared exactly.
    auto r = RunMem({{"KV8_MEMORY_CHECK", level}, {"KV8_MEMORY_APPLLOG", "5"}}, [] {
      MemInit();
      char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 0, "zero.c", 9));
      // A request for 0 bytes still yields a block with one writable byte; a null or empty block
      // would fail here.
      p[0] = 'a';
      std::printf("ok=%d\n", MemCheckPickets());
      MemFree(MEM_APPL_DB, p, "zero.c", 10);
    });
    EXPECT_EQ(r.out, "ok=1\n") << level;
    EXPECT_EQ(r.err, "MemAlloc error, 0 byte allocation from zero.c at line 9\n") << level;
  }
}

TEST(MemAlloc, IgnoredSettingsChangeNothing) {
  auto r = RunMem({{"KV8_MALLOC_DEBUG", "2"},
                   {"KV8_MEMORY_STATS", "1"},
                   {"KV8_MALLOC_MAXFAST", "64"},
                   {"KV8_MALLOC_NUMFAST", "10"},
                   {"KV8_MALLOC_GRAIN", "8"}},
                  [] {
                    MemInit();
                    void* p = MemAlloc(MEM_APPL_UTILS, 40, "ign.c", 1);
                    MemFree(MEM_APPL_UTILS, p, "ign.c", 2);
                    std::printf("debug=%d table=%d\n", MemDebugOn(), HashFindTable("mem_hash") != nullptr);
                    MemStatsPrint();
                  });
  EXPECT_NE(r.out.find("debug=0 table=0\n"), std::string::npos);
  // The plain layer keeps no block classes: every counter stays zero.
  EXPECT_NE(r.out.find("Utils "), std::string::npos);
  // Visits each line after the one that holds "Appl". The digit search starts at column 8 to skip
  // the row's label, so only the counters are examined. After the last newline the line is empty
  // and the loop ends.
  for (size_t p = r.out.find('\n', r.out.find("Appl")); p != std::string::npos; p = r.out.find('\n', p + 1)) {
    std::string line = r.out.substr(p + 1, r.out.find('\n', p + 1) - p - 1);
    if (line.empty()) continue;
    EXPECT_EQ(line.find_first_of("123456789", 8), std::string::npos) << line;
  }
  EXPECT_EQ(r.err, "");
}

TEST(MemCheck, PicketsFrameEveryBlock) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 10, "frame.c", 5));
    // The precision limits each read to the 16 picket bytes. The trailing picket starts right at p
    // + 10, with no padding between, so even a one-byte overrun changes it.
    std::printf("[%.16s][%.16s] named=%d\n", p - 16, p + 10, HashFindTable("MEM_HASH") != nullptr);
    MemFree(MEM_APPL_DB, p, "frame.c", 6);
  });
  EXPECT_EQ(r.out, "[0123456789012345][0123456789012345] named=1\n");
  EXPECT_EQ(r.err, "");
}

TEST(MemCheck, PicketSizeFromEnvironment) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}, {"KV8_MEMORY_PICKETSIZE", "4"}}, [] {
    MemInit();
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 3, "frame.c", 5));
    std::printf("[%.4s][%.4s]\n", p - 4, p + 3);
    MemFree(MEM_APPL_DB, p, "frame.c", 6);
  });
  EXPECT_EQ(r.out, "[0123][0123]\n");
  // A size the picket text cannot cover is not taken.
  r = RunMem({{"KV8_MEMORY_CHECK", "1"}, {"KV8_MEMORY_PICKETSIZE", "200"}}, [] {
    MemInit();
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 3, "frame.c", 5));
    std::printf("[%.16s]\n", p + 3);
    MemFree(MEM_APPL_DB, p, "frame.c", 6);
  });
  EXPECT_EQ(r.out, "[0123456789012345]\n");
}

TEST(MemCheck, OverwritePastEndIsReportedAtFree) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    // An undamaged neighbour, there to show that the report names only the damaged block.
    char* good = static_cast<char*>(MemAlloc(MEM_APPL_DB, 20, "good.c", 3));
    char* bad = static_cast<char*>(MemAlloc(MEM_APPL_DB, 10, "alloc.c", 42));
    bad[10] = 'X';  // one byte past the end, inside the trailing picket
    MemFree(MEM_APPL_DB, bad, "free.c", 77);
    // The damaged block has left the records by now, so the check sees only the good one and
    // answers 1.
    std::printf("after=%d\n", MemCheckPickets());
    MemFree(MEM_APPL_DB, good, "good.c", 4);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "after=1\n");
  const std::string& e = r.err;
  EXPECT_EQ(CountOf(e, "Memory munged, pickets overwritten!\n"), 1);
  EXPECT_NE(e.find("  Information from allocate call:\n    Application number: 7\n"
                   "    File Name: alloc.c\n    Line Number:    42, Size:    10, Address: "),
            std::string::npos);
  // The count is the block's place in the order of allocations: the damaged block was the second.
  EXPECT_NE(e.find(", Count:2\n\n"), std::string::npos);
  EXPECT_NE(e.find("  Information from free call:\n    File Name: free.c\n    Line Number:    77\n\n"),
            std::string::npos);
  EXPECT_NE(e.find("  Likely offending block allocated at:\n    Application number: 7\n"
                   "    File Name: alloc.c\n    Line Number:    42, Size:    10, Address"),
            std::string::npos);
  EXPECT_EQ(e.find("good.c"), std::string::npos);
}

TEST(MemCheck, UnderwriteIsDamageButNotLikelyOffender) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_LBC, 8, "under.c", 8));
    p[-1] = 'Y';  // last byte of the leading picket
    // Damage makes the check return 0. The block stays recorded, so the free below reports the
    // same damage again.
    std::printf("check=%d\n", MemCheckPickets());
    MemFree(MEM_APPL_LBC, p, "under.c", 9);
  });
  EXPECT_EQ(r.out, "check=0\n");
  EXPECT_EQ(CountOf(r.err, "Memory munged"), 2);  // the check, then the free
  EXPECT_EQ(CountOf(r.err, "Information from free call"), 1);
  // Only damage to the trailing picket names a block as the likely offender, and here the leading
  // picket was hit.
  EXPECT_EQ(CountOf(r.err, "Likely offending"), 0);
}

TEST(MemCheck, LevelFourReportsOnEveryCallUntilFreed) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "4"}, {"KV8_MEMORY_APPLLOG", "99"}}, [] {
    MemInit();
    char* bad = static_cast<char*>(MemAlloc(MEM_APPL_DB, 4, "l4.c", 1));
    // Index 4 is the first byte after the four-byte block and thus the start of its trailing
    // picket.
    bad[4] = 'Z';
    std::fputs("--mark--\n", stderr);
    void* a = MemAlloc(MEM_APPL_DB, 4, "l4.c", 2);
    void* b = MemAlloc(MEM_APPL_DB, 4, "l4.c", 3);
    std::fputs("--mark--\n", stderr);
    MemFree(MEM_APPL_DB, bad, "l4.c", 4);
    std::fputs("--mark--\n", stderr);
    MemFree(MEM_APPL_DB, a, "l4.c", 5);
    MemFree(MEM_APPL_DB, b, "l4.c", 6);
    MemDebugEnd();
  });
  EXPECT_EQ(CountOf(Section(r.err, 0), "Memory munged"), 0);
  // At this level each allocation checks all recorded blocks, so the two calls in this stretch
  // report the bad block once each.
  EXPECT_EQ(CountOf(Section(r.err, 1), "Memory munged"), 2);
  // The release may report the damage more than once, so only a lower bound is set. The next
  // stretch must be quiet because the bad block is gone.
  EXPECT_GE(CountOf(Section(r.err, 2), "Memory munged"), 1);
  EXPECT_EQ(CountOf(Section(r.err, 3), "Memory munged"), 0);
  EXPECT_EQ(r.out, "");  // level 4 includes the unfreed report, and nothing is left
}

TEST(MemCheck, UnfreedBlockReportedOnStandardOutput) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "2"}}, [] {
    MemInit();
    void* freed = MemAlloc(MEM_APPL_DB, 16, "ok.c", 1);
    void* leak = MemAlloc(MEM_APPL_FIELD, 33, "leak.c", 12);
    MemFree(MEM_APPL_DB, freed, "ok.c", 2);
    std::fputs("--mark--\n", stdout);
    // Shutdown triggers the unfreed report at level 2; this test never calls MemDebugEnd itself.
    UtlShutdown();
    std::fputs("--mark--\n", stdout);
    // A block reported as unfreed can still be released afterwards.
    MemFree(MEM_APPL_FIELD, leak, "leak.c", 13);
    std::printf("done\n");
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Section(r.out, 0), "");
  std::string rep = Section(r.out, 1);
  // With position 0, rfind can match only at the very start, so this is a starts-with test.
  EXPECT_EQ(rep.rfind("Unfreed memory found:\nApplication number: 29\nFile Name: leak.c\n"
                      "Line Number:    12, Size:    33, Address:",
                      0),
            0u)
      << rep;
  EXPECT_NE(rep.find(", Count:2\n\n"), std::string::npos);
  EXPECT_EQ(rep.find("ok.c"), std::string::npos);
  EXPECT_EQ(Section(r.out, 2), "done\n");
  // The report must leave the block's record in place. Otherwise the later MemFree would complain
  // about an unknown block.
  EXPECT_EQ(r.err.find("not allocated"), std::string::npos);
}

TEST(MemCheck, UnfreedReportGoesToNamedFile) {
  // The process id keeps parallel runs apart, and removing the file first prevents an old report
  // from being taken for the new one.
  std::string path = IsolateTmpDir() + "/unfreed_report_" + std::to_string(getpid()) + ".txt";
  unlink(path.c_str());
  // A path in place of a level number turns on the unfreed report and sends it to that file;
  // standard output gets only a notice.
  auto r = RunMem({{"KV8_MEMORY_CHECK", path}}, [] {
    MemInit();
    void* leak = MemAlloc(MEM_APPL_UTILS, 7, "leakfile.c", 21);
    MemDebugEnd();
    MemFree(MEM_APPL_UTILS, leak, "leakfile.c", 22);
  });
  EXPECT_EQ(r.out, "Unfreed memory messages written to file " + path + "\n");
  std::string rep = IsolateReadFile(path);
  EXPECT_EQ(rep.rfind("Unfreed memory found:\nApplication number: 19\nFile Name: leakfile.c\n"
                      "Line Number:    21, Size:     7, Address:",
                      0),
            0u)
      << rep;
  unlink(path.c_str());
}

TEST(MemCheck, LevelOneDoesNotReportUnfreed) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    void* leak = MemAlloc(MEM_APPL_UTILS, 7, "l1.c", 1);
    // The block is still live here, yet level 1 prints nothing and answers 1. Listing live blocks
    // starts with level 2.
    std::printf("unfreed=%d\n", MemReportUnfreed());
    MemDebugEnd();
    MemFree(MEM_APPL_UTILS, leak, "l1.c", 2);
  });
  EXPECT_EQ(r.out, "unfreed=1\n");
  EXPECT_EQ(r.err, "");
}

TEST(MemCheck, LevelHundredDropsFileNames) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "100"}, {"KV8_MEMSTAT_DEBUG", "1"}}, [] {
    MemInit();
    // Level 100 leaves the file name out of the block's record, so later reports cannot show
    // "named.c". The name of the freeing file still appears because it comes from the MemFree call
    // itself.
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 10, "named.c", 42));
    MemPrintStats(nullptr);
    p[10] = '!';
    MemFree(MEM_APPL_DB, p, "freer.c", 43);
    std::printf("debug=%d unfreedOff=%d\n", MemDebugOn(), MemReportUnfreed());
  });
  EXPECT_NE(r.err.find("Memory munged"), std::string::npos);
  EXPECT_EQ(r.err.find("    File Name: named.c"), std::string::npos);
  EXPECT_NE(r.err.find("    File Name: freer.c"), std::string::npos);  // the free call's own file
  EXPECT_EQ(r.out.find("Func:"), std::string::npos);
  EXPECT_NE(r.out.find("For Application number 7\n"), std::string::npos);
  EXPECT_NE(r.out.find("debug=1 unfreedOff=1\n"), std::string::npos);
}

TEST(MemCheck, LogLinesFollowLoggedApplication) {
  // With no logging setting only application 0, MEM_APPL_UNKNOWN, is logged, and application 7
  // stays silent.
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    void* a = MemAlloc(MEM_APPL_UNKNOWN, 8, "log.c", 1);
    void* b = MemAlloc(MEM_APPL_DB, 8, "log.c", 2);
    MemFree(MEM_APPL_UNKNOWN, a, "log.c", 3);
    MemFree(MEM_APPL_DB, b, "log.c", 4);
  });
  EXPECT_EQ(CountOf(r.err, "MemAlloc Appl 0, 8 byte alloc to "), 1);
  EXPECT_NE(r.err.find(" from log.c at line 1\n"), std::string::npos);
  EXPECT_EQ(CountOf(r.err, "MemFree Appl 0, free from "), 1);
  EXPECT_EQ(CountOf(r.err, "Appl 7"), 0);

  // The value -1 brings in application 7 as well, so it is not read as the number of one
  // application.
  r = RunMem({{"KV8_MEMORY_CHECK", "1"}, {"KV8_MEMORY_APPLLOG", "-1"}}, [] {
    MemInit();
    void* a = MemAlloc(MEM_APPL_DB, 8, "log.c", 1);
    a = MemReAlloc(MEM_APPL_DB, a, 16, "log.c", 2);
    MemFree(MEM_APPL_DB, a, "log.c", 3);
    MemFree(MEM_APPL_DB, nullptr, "log.c", 4);
  });
  EXPECT_EQ(CountOf(r.err, "MemAlloc Appl 7, 8 byte alloc to "), 1);
  EXPECT_EQ(CountOf(r.err, "MemReAlloc Appl 7, 16 byte alloc to "), 1);
  EXPECT_EQ(CountOf(r.err, "MemFree Appl 7, free from "), 1);  // the null block logs nothing
}

TEST(MemCheck, ReallocKeepsContentsAndReframes) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "2"}}, [] {
    MemInit();
    char* p = static_cast<char*>(MemAlloc(MEM_APPL_DB, 8, "re.c", 1));
    std::memcpy(p, "abcdefgh", 8);
    p = static_cast<char*>(MemReAlloc(MEM_APPL_DB, p, 100, "re.c", 2));
    // The frame moves with the new size: the trailing picket now starts at p + 100.
    std::printf("[%.8s][%.16s][%.16s]\n", p, p - 16, p + 100);
    p[100] = '#';
    // Reallocation checks the old block as a free would, so the overwritten picket is reported
    // with shrink.c in the place of the freeing file. The first four bytes still have to survive.
    p = static_cast<char*>(MemReAlloc(MEM_APPL_DB, p, 4, "shrink.c", 3));
    std::printf("[%.4s]\n", p);
    void* fresh = MemReAlloc(MEM_APPL_DB, nullptr, 4, "new.c", 4);
    (void)fresh;
    std::fputs("--mark--\n", stdout);
    MemDebugEnd();
  });
  std::string first = Section(r.out, 0);
  EXPECT_NE(first.find("[abcdefgh][0123456789012345][0123456789012345]\n[abcd]\n"), std::string::npos) << first;
  EXPECT_NE(r.err.find("  Information from free call:\n    File Name: shrink.c\n"), std::string::npos);
  // The realloc'd block is recorded under the realloc's tag; the null realloc is a new block.
  std::string rep = Section(r.out, 1);
  EXPECT_NE(rep.find("File Name: shrink.c\nLine Number:     3, Size:     4"), std::string::npos) << rep;
  EXPECT_NE(rep.find("File Name: new.c\nLine Number:     4, Size:     4"), std::string::npos) << rep;
  // This is a substring search, so no other file name used in this test may end in "re.c".
  EXPECT_EQ(rep.find("re.c"), std::string::npos);
}

TEST(MemCheck, DoubleFreeIsReportedAndHarmless) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    void* p = MemAlloc(MEM_APPL_DB, 8, "df.c", 1);
    MemFree(MEM_APPL_DB, p, "df.c", 2);
    // The address has left the records, so the second free only prints a message with the caller's
    // file and line and does not touch the memory.
    MemFree(MEM_APPL_DB, p, "df.c", 3);
    // A reallocation of the same stale address is refused with null and allocates nothing in its
    // place.
    void* q = MemReAlloc(MEM_APPL_DB, p, 16, "df.c", 4);
    std::printf("q=%d\n", q == nullptr);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "q=1\n");
  EXPECT_NE(r.err.find("Memory block to be freed was not allocated with mem_alloc.\n"
                       "  File Name: df.c Line # 3\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("  File Name: df.c Line # 4\n"), std::string::npos);
}

TEST(MemStats, PerApplicationReport) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}, {"KV8_MEMSTAT_DEBUG", ""}}, [] {
    MemInit();
    void* a = MemAlloc(MEM_APPL_DB, 10, "stat.c", 5);
    void* b = MemAlloc(MEM_APPL_DB, 200, "stat.c", 6);
    void* c = MemAlloc(MEM_APPL_DB, 50, "stat.c", 7);
    void* d = MemAlloc(MEM_APPL_UNKNOWN, 5, "stat.c", 8);
    void* e = MemAlloc(MEM_APPL_FIELD, 300, "stat.c", 9);
    void* f = MemAlloc(MEM_APPL_FIELD, 1, "stat.c", 10);
    MemFree(MEM_APPL_FIELD, f, "stat.c", 11);
    // The freed one-byte block f no longer counts. Five remain with 10 + 200 + 50 + 5 + 300 = 565
    // bytes, and 10, 50 and 5 are the three below 100. Application 7 holds 10 + 200 + 50 = 260
    // bytes in three blocks, two of them small.
    MemPrintStats(nullptr);
    // Application 0 is passed for blocks of 7 and 29 too; the child must still exit with 0.
    for (void* p : {a, b, c, d, e}) MemFree(MEM_APPL_UNKNOWN, p, "stat.c", 12);
  });
  const std::string& o = r.out;
  EXPECT_EQ(o.rfind("\nTotal # of allocations is 5\n  # of allocs smaller than 100 bytes is 3\n"
                    "  Total # of bytes allocated is 565\n",
                    0),
            0u)
      << o;
  EXPECT_NE(o.find("For Application number 7\n  Total # of allocations is 3\n"
                   "  # of allocs smaller than 100 bytes is 2\n  Total # of bytes allocated is 260\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("   Func: stat.c Line 9 Size 300\nFor Application number 29\n"
                   "  Total # of allocations is 1\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("   Func: stat.c Line 8 Size 5\nFor Application numbers < 1 or > 30\n"
                   "  Total # of allocations is 1\n  # of allocs smaller than 100 bytes is 1\n"
                   "  Total # of bytes allocated is 5\n"),
            std::string::npos)
      << o;
  EXPECT_EQ(o.find("Line 10"), std::string::npos);  // freed blocks are gone
  EXPECT_EQ(o.substr(o.size() - 2), "\n\n");
  // Application 7 comes before 29, and the out-of-range group is last.
  EXPECT_LT(o.find("number 7\n"), o.find("number 29\n"));
  EXPECT_LT(o.find("number 29\n"), o.find("numbers < 1"));
}

TEST(MemStats, ReportToFileAndNothingWhenDebugOff) {
  std::string path = IsolateTmpDir() + "/memstats_" + std::to_string(getpid()) + ".txt";
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [&] {
    MemInit();
    void* a = MemAlloc(MEM_APPL_TRANS, 10, "s.c", 1);
    MemPrintStats(path.c_str());
    MemFree(MEM_APPL_TRANS, a, "s.c", 2);
  });
  // With a file name given, nothing may reach standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(IsolateReadFile(path).find("For Application number 17\n"), std::string::npos);
  unlink(path.c_str());
  r = RunMem({}, [] {
    MemInit();
    MemPrintStats(nullptr);
  });
  EXPECT_EQ(r.out, "");
}

// These calls run in the test process itself, not in a child, so their effects last beyond this
// test.
TEST(MemApi, SmallEntries) {
  EXPECT_EQ(MemQueryFour(), 4);
  EXPECT_EQ(MemQueryFour2(), 4);
  EXPECT_EQ(MemDebugAvailable(), 1);
  EXPECT_EQ(MemSetDebugMode(2), 0);
  // Each call returns the former setting, so the second one also restores the 1 that the first
  // replaced.
  EXPECT_EQ(MemSetOomAdvice(0), 1);
  EXPECT_EQ(MemSetOomAdvice(1), 0);
  // The counter is shared by the whole process, so only the step between two calls is compared,
  // not a fixed value.
  int a = MemNextCount();
  EXPECT_EQ(MemNextCount(), a + 1);
}

TEST(MemCheck, SwitchingLevelsKeepsBlocksReleasable) {
  auto r = RunMem({{"KV8_MEMORY_CHECK", "1"}}, [] {
    MemInit();
    char* framed = static_cast<char*>(MemAlloc(MEM_APPL_DB, 8, "sw.c", 1));
    char* framed2 = static_cast<char*>(MemAlloc(MEM_APPL_DB, 8, "sw.c", 2));
    std::memcpy(framed2, "12345678", 8);
    // Blocks framed so far remain live after checking goes off. Their real start lies 16 bytes
    // before the pointer the caller holds, so MemFree and MemReAlloc must still recognise them, or
    // they would pass a wrong address to the system allocator.
    MemSetCheckLevel(0, nullptr);
    char* plain = static_cast<char*>(MemAlloc(MEM_APPL_DB, 8, "sw.c", 3));
    framed2 = static_cast<char*>(MemReAlloc(MEM_APPL_DB, framed2, 16, "sw.c", 4));
    std::printf("[%.8s]\n", framed2);
    MemFree(MEM_APPL_DB, framed, "sw.c", 5);
    MemFree(MEM_APPL_DB, plain, "sw.c", 6);
    MemFree(MEM_APPL_DB, framed2, "sw.c", 7);
    // Back on: blocks allocated while off are released as plain blocks.
    MemSetCheckLevel(2, nullptr);
    char* p2 = static_cast<char*>(MemAlloc(MEM_APPL_DB, 8, "sw.c", 8));
    MemFree(MEM_APPL_DB, p2, "sw.c", 9);
    // A framed block whose record survived its release would print an unfreed report before this
    // line and break the exact comparison.
    std::printf("unfreed=%d\n", MemReportUnfreed());
  });
  EXPECT_EQ(r.out, "[12345678]\nunfreed=1\n");
}
