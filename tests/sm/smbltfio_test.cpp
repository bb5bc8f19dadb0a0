// File built-ins through scripts: channels, line reads and writes,
// formatted output and saved declarations.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sm/misc/smbltfio.h"
#include "tests/sm/smtestrun.h"

namespace {

// The prefix keeps these files apart from those of other tests in the shared temporary directory.
std::string smFioPath(const char* name) { return testing::TempDir() + "smbltfio_" + name; }

std::string smFioContents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is closed on return, so the text is on disk before a script opens the file.
void smFioWriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// The names the scripts declare. They are global and outlive a run, so they are cleaned before
// each script and once more at the end of a test.
const std::initializer_list<const char*> kSmFioGlobals = {"c", "st", "line", "i", "x", "s", "r"};

// Each script starts with c, st and line declared. Closing all channels afterwards also covers
// scripts that stop at an error before their own fio_close.
std::vector<std::string> smFioRun(const std::string& text) {
  smtest::Clean(kSmFioGlobals);
  std::vector<std::string> lines = smtest::Run("INTEGER c, st\nSTRING line[10]\n" + text);
  SmFioCloseAll();
  return lines;
}

TEST(SmBltFio, OpenStatusesAndChannels) {
  const std::string missing = smFioPath("missing.txt"), existing = smFioPath("existing.txt");
  std::remove(missing.c_str());
  smFioWriteFile(existing, "old\n");
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"st = fio_openr(\"" + missing + "\", c)\nwrite(st, c)", {"7000038", "0"}},
      {"st = fio_openw(\"" + existing + "\", c)\nwrite(st, c)", {"7000037", "0"}},
      {"st = fio_openw(\"" + existing + "\", c, TRUE)\nwrite(st, c > 0, fio_close(c), fio_close(c))",
       {"0", "TRUE", "0", "-1"}},
      {"st = fio_openr(\"" + testing::TempDir() + "no/such/dir/x\", c)\nwrite(st)", {"7000038"}},
      {"st = fio_openw(\"" + testing::TempDir() + "no/such/dir/x\", c)\nwrite(st > 0, c)", {"TRUE", "0"}},
      {"write(fio_close(0), fio_rewind(0), fio_write(0, \"x\"), fio_read(0, line), fio_writec(0, \"x\"), "
       "fio_save_vars(0, line), fio_close(77))",
       {"-1", "-1", "-1", "-1", "-1", "-1", "-1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(smFioRun(c.text), c.lines) << c.text;
    // Failures come back as statuses only; no error message is raised for them.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // The open with TRUE emptied the file, and nothing was written before the close.
  EXPECT_EQ(smFioContents(existing), "");
  std::remove(existing.c_str());
  smtest::Clean(kSmFioGlobals);
}

TEST(SmBltFio, LinesAreReadInPiecesOfTheVariablesLength) {
  const std::string path = smFioPath("read.txt");
  smFioWriteFile(path, "abcdefghijklmnopqrst\nxy\n");
  const std::vector<std::string> lines = smFioRun(
      "st = fio_openr(\"" + path +
      "\", c)\nWHILE (fio_read(c, line) == 0)\nwrite_line(\"[\" // line // \"]\", str_length(line))\nEND WHILE\n"
      "write_line(fio_read(c, line), str_length(line), fio_rewind(c), fio_read(c, line), line)\nfio_close(c)");
  // Into STRING line[10] a read takes at most nine characters, so the line of 20 comes as 9 + 9 +
  // 2. At the end of the file the read gives -1 and leaves the variable empty; after the rewind
  // the first piece is read again.
  const std::vector<std::string> want = {"[abcdefghi] 9", "[jklmnopqr] 9", "[st] 2", "[xy] 2", "-1 0 0 0 abcdefghi"};
  EXPECT_EQ(lines, want);
  EXPECT_EQ(SmMsgFirstCode(), 0);
  std::remove(path.c_str());
  smtest::Clean(kSmFioGlobals);
}

TEST(SmBltFio, WritersProduceTheirText) {
  const std::string path = smFioPath("write.txt");
  const struct {
    const char* body;
    const char* contents;
  } cases[] = {
      {"fio_write(c, \"one\")\nfio_write(c, \"two\")", "one\ntwo\n"},
      {"fio_writec(c, \"%d-\", 4)\nfio_writec(c, \"%d\\n\", 5)", "4-5\n"},
      {"fio_writef(c, \"(I3)\", 7)\nfio_writef(c, \"(A)\", \"z\")", "  7\nz\n"},
      {"INTEGER i(3) = 1, 2, 3\nREAL x = 2.5\nfio_save_vars(c, i, x)", "INTEGER i(3) = [1, 2, 3]\nREAL x = 2.5\n"},
      {"STRING s[4] = \"ab\"\nst = fio_save_vars(c, s)\nfio_write(c, str_from_integer(st))",
       "STRING s[4] = \"ab\"\n0\n"},
  };
  for (const auto& c : cases) {
    // All cases use the same path, and fio_openw without TRUE refuses a file that exists.
    std::remove(path.c_str());
    const std::vector<std::string> lines =
        smFioRun("st = fio_openw(\"" + path + "\", c)\n" + c.body + "\nfio_close(c)");
    EXPECT_EQ(smFioContents(path), c.contents) << c.body;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.body;
  }
  // Appending keeps what is there.
  smFioRun("st = fio_opena(\"" + path + "\", c)\nfio_write(c, \"more\")\nfio_close(c)");
  // The file still holds the text of the last case above, so this check depends on the order of
  // the cases.
  EXPECT_EQ(smFioContents(path), "STRING s[4] = \"ab\"\n0\nmore\n");
  std::remove(path.c_str());
  smtest::Clean(kSmFioGlobals);
}

TEST(SmBltFio, DeleteRemovesTheFile) {
  const std::string path = smFioPath("delete.txt");
  smFioWriteFile(path, "gone\n");
  EXPECT_EQ(smFioRun("write(fio_delete(\"" + path + "\"))"), (std::vector<std::string>{"0"}));
  EXPECT_FALSE(std::ifstream(path).good());
  // The second delete finds nothing and returns the status of SmFileDelete to the script.
  EXPECT_EQ(smFioRun("write(fio_delete(\"" + path + "\"))"), (std::vector<std::string>{"8103007"}));
  smtest::Clean(kSmFioGlobals);
}

TEST(SmBltFio, ErrorsGiveTheirCodes) {
  const std::string path = smFioPath("errors.txt");
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"st = fio_openr(\"x\")", 7000018},
      {"st = fio_openr(5, c)", 7000019},
      {"REAL r\nst = fio_openr(\"x\", r)", 7000019},
      {"st = fio_openw(\"x\")", 7000018},
      {"st = fio_openw(\"" + path + "\", c, 1)", 7000019},
      {"st = fio_close(\"x\")", 7000019},
      {"st = fio_delete(5)", 7000019},
      {"st = fio_delete()", 7000018},
      {"st = fio_read(1, 5)", 7000019},
      {"st = fio_writec(1)", 7000018},
      {"st = fio_writef(1, 5)", 7000019},
      {"st = fio_openw(\"" + path + "\", c, TRUE)\nst = fio_save_vars(c, 5)", 7000020},
  };
  for (const auto& c : cases) {
    smFioRun(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
  }
  // Needed because the last case really opens and creates the file.
  std::remove(path.c_str());
  smtest::Clean(kSmFioGlobals);
}

}  // namespace
