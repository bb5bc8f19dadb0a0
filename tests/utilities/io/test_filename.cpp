/*
 * Checks how file names are built, versioned, expanded and searched for, against real files in
 * temporary directories. TreeDir and Touch lay out a tree, and the functions are then judged by
 * the status and the name they return. Tests that depend on environment variables run their body
 * through RunIsolated with their own settings, print the results and compare the whole text at the
 * end. The script path list and the entries of PATH are kept once read, so the tests that use the
 * script path first rebuild it with UtlInitScriptPath(2).
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/utilities/isolate.h"
#include "utilities/io/filename.h"
#include "utilities/message/message.h"

namespace {

// The process id keeps runs going on at the same time apart, and the name keeps the tests of one
// process apart. Old content is removed first because the tests depend on which files exist. The
// returned path has no trailing slash.
std::string TreeDir(const std::string& name) {
  std::string d = IsolateTmpDir() + "/fname_" + std::to_string(getpid()) + "_" + name;
  std::string cmd = "rm -rf '" + d + "' && mkdir -p '" + d + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return d;
}

// A failed ASSERT_NE leaves only this function; the calling test goes on. The form is possible
// because Touch returns nothing, whereas TreeDir returns a value and must use EXPECT.
void Touch(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fclose(f);
}

// Hands FileBuildName a zeroed buffer of size bytes and returns the text up to the first null. The
// name comes back whatever the status, so callers can check both.
std::string Build(const std::string& dir, const std::string& base, const std::string& ext, const char* options,
                  int* status, int size = 512) {
  std::string out(static_cast<size_t>(size), '\0');
  *status = FileBuildName(dir.c_str(), base.c_str(), ext.c_str(), options, size, out.data());
  return std::string(out.c_str());
}

}  // namespace

TEST(FileBuildName, JoinAndExistence) {
  std::string d = TreeDir("join");
  Touch(d + "/data.txt");
  std::string cmd = "mkdir -p '" + d + "/sub'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // O asks for an existing file and N for one that does not exist yet; no letter acts like N, both
  // together accept either, and case is ignored. A directory satisfies O unless E is given as
  // well. The name is filled in even when the status reports a failure, and an empty directory
  // adds no slash.
  struct {
    std::string dir, base, ext;
    const char* options;
    int status;
    std::string name;
  } cases[] = {
      {d, "data", "txt", "O", 0, d + "/data.txt"},
      {d + "/", "data", "txt", "o", 0, d + "/data.txt"},
      {d, "data", "txt", "", FILE_ALREADY_EXISTS, d + "/data.txt"},
      {d, "data", "txt", "N", FILE_ALREADY_EXISTS, d + "/data.txt"},
      {d, "new", "txt", "O", FILE_NOT_FOUND, d + "/new.txt"},
      {d, "new", "txt", "N", 0, d + "/new.txt"},
      {d, "new", "", "ON", 0, d + "/new"},
      {d, "sub", "", "OE", FILE_IS_A_DIRECTORY, d + "/sub"},
      {d, "sub", "", "O", 0, d + "/sub"},
      {"", "relative.txt", "", "N", 0, "relative.txt"},
  };
  for (const auto& c : cases) {
    int status = -1;
    EXPECT_EQ(Build(c.dir, c.base, c.ext, c.options, &status), c.name) << c.options;
    EXPECT_EQ(status, c.status) << c.base << " " << c.options;
  }
  // The buffer holds 512 bytes, so these refusals come from a lower limit on the name itself. The
  // second case is 390 + 1 + 9 = 400 characters with the slash, and that is already too long.
  int status = 0;
  Build(std::string(400, 'd'), "x", "", "N", &status);
  EXPECT_EQ(status, FILE_NAME_TOO_LONG);
  Build(std::string(390, 'd'), std::string(9, 'b'), "", "N", &status);
  EXPECT_EQ(status, FILE_NAME_TOO_LONG);
}

TEST(FileBuildName, Versions) {
  std::string d = TreeDir("versions");
  int status = -1;
  // Nothing exists: the first version.
  EXPECT_EQ(Build(d, "out", "", "VN", &status), d + "/out.01");
  EXPECT_EQ(status, 0);
  // With V, an old file means the highest version, or else the plain name. Neither exists yet, so
  // the plain name comes back with a failure; adding N turns the same answer into success.
  EXPECT_EQ(Build(d, "out", "", "VO", &status), d + "/out");
  EXPECT_EQ(status, FILE_NOT_FOUND);
  EXPECT_EQ(Build(d, "out", "", "VON", &status), d + "/out");
  EXPECT_EQ(status, 0);
  // Only the plain name: .01.
  Touch(d + "/out");
  EXPECT_EQ(Build(d, "out", "", "VN", &status), d + "/out.01");
  EXPECT_EQ(Build(d, "out", "", "VO", &status), d + "/out");
  EXPECT_EQ(status, 0);
  // Versions 1 and 2: .03 new, .02 old.
  Touch(d + "/out.01");
  Touch(d + "/out.02");
  Touch(d + "/out.007");  // not written by either form: ignored
  // A suffix that is not a number is no version, so the highest remains 2.
  Touch(d + "/out.x1");
  EXPECT_EQ(Build(d, "out", "", "VN", &status), d + "/out.03");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Build(d, "out", "", "VO", &status), d + "/out.02");
  EXPECT_EQ(status, 0);
  // A version written without a leading zero keeps its form.
  Touch(d + "/out.12");
  EXPECT_EQ(Build(d, "out", "", "VO", &status), d + "/out.12");
  EXPECT_EQ(Build(d, "out", "", "VN", &status), d + "/out.13");
  // The highest version is now 9999, and the next number is refused instead of growing to five
  // digits.
  Touch(d + "/out.9999");
  Build(d, "out", "", "VN", &status);
  EXPECT_EQ(status, FILE_TOO_MANY_VERSIONS);

  int version = -1, two = -1;
  // Returns whether any version exists. The last argument tells if the highest was written with a
  // leading zero: 1 for .05, 0 for .9999.
  EXPECT_EQ(FileHighestVersion((d + "/out").c_str(), &version, &two), 1);
  EXPECT_EQ(version, 9999);
  EXPECT_EQ(two, 0);
  Touch(d + "/log.05");
  EXPECT_EQ(FileHighestVersion((d + "/log").c_str(), &version, &two), 1);
  EXPECT_EQ(version, 5);
  EXPECT_EQ(two, 1);
  EXPECT_EQ(FileHighestVersion((d + "/none").c_str(), &version, &two), 0);
  EXPECT_EQ(version, 0);
  // A directory that cannot be read counts as one without versions, not as an error.
  EXPECT_EQ(FileHighestVersion("/nonexistent/dir/x", &version, &two), 0);
}

TEST(FileBuildName, AppendVersion) {
  // Version 0 adds nothing, and a name that already has a dot is left alone, even if the dot is
  // its last character. The size includes the terminator: "run.03" needs 7 bytes, so with 6 the
  // name stays "run" instead of being cut.
  struct {
    const char* name;
    int version, two, size;
    const char* expected;
  } cases[] = {
      {"run", 3, 1, 40, "run.03"},    {"run", 12, 0, 40, "run.12"}, {"run", 0, 1, 40, "run"},
      {"run.02", 3, 1, 40, "run.02"}, {"run.", 3, 1, 40, "run."},   {"run", 3, 1, 6, "run"},
      {"run", 3, 1, 7, "run.03"},     {"r2", 4, 0, 40, "r2.4"},
  };
  for (const auto& c : cases) {
    char name[64];
    std::strcpy(name, c.name);
    FileAppendVersion(c.version, c.two, c.size, name);
    EXPECT_STREQ(name, c.expected) << c.name << " " << c.version << " " << c.size;
  }
}

TEST(FileExpandHome, HomeForms) {
  auto r = RunIsolated({{"HOME", "/home/u"}}, [] {
    // Only a tilde in the first position counts. The name in "~bob/docs" is not looked up: it is
    // dropped with its slash, which leaves "docs", and "~bob" alone leaves nothing.
    const char* names[] = {"~", "~/", "~/docs/a.txt", "~bob/docs", "~bob", "plain/~x", ""};
    for (const char* n : names) {
      char out[64];
      FileExpandHome(n, sizeof out, out);
      std::printf("[%s]", out);
    }
    char small[6];
    // The expansion "/home/u/docs" is cut to five characters and a terminator, giving "/home".
    FileExpandHome("~/docs", sizeof small, small);
    std::printf("[%s]\n", small);
    // Without HOME the drive and path variables are joined in its place. Once HOMEPATH is gone
    // too, the drive alone is not used and "~/rel" becomes the relative "rel".
    unsetenv("HOME");
    setenv("HOMEDRIVE", "C:", 1);
    setenv("HOMEPATH", "/Users/u", 1);
    char out[64];
    FileExpandHome("~/rel", sizeof out, out);
    std::printf("[%s]", out);
    unsetenv("HOMEPATH");
    FileExpandHome("~/rel", sizeof out, out);
    std::printf("[%s]\n", out);
  });
  EXPECT_EQ(r.out,
            "[/home/u][/home/u][/home/u/docs/a.txt][docs][][plain/~x][][/home]\n"
            "[C:/Users/u/rel][rel]\n");
}

TEST(FileChecks, ExistsFileDirectory) {
  std::string d = TreeDir("checks");
  Touch(d + "/f");
  EXPECT_EQ(FileExists((d + "/f").c_str()), 1);
  EXPECT_EQ(FileIsFile((d + "/f").c_str()), 1);
  EXPECT_EQ(FileIsDirectory((d + "/f").c_str()), 0);
  EXPECT_EQ(FileIsFile(d.c_str()), 0);
  EXPECT_EQ(FileIsDirectory(d.c_str()), 1);
  EXPECT_EQ(FileExists((d + "/g").c_str()), 0);
  char path[512];
  std::snprintf(path, sizeof path, "%s", d.c_str());
  EXPECT_EQ(FileDirExists(path), 1);
  std::snprintf(path, sizeof path, "%s/missing.txt", d.c_str());
  // The path must be writable: when it names no directory itself, its last part is cut off and the
  // parent is tested. The buffer then holds d and a slash, as the next check shows.
  EXPECT_EQ(FileDirExists(path), 1);
  EXPECT_EQ(std::string(path), d + "/");
  std::snprintf(path, sizeof path, "%s/no/missing.txt", d.c_str());
  EXPECT_EQ(FileDirExists(path), 0);
  std::snprintf(path, sizeof path, "nodir");
  // Without a slash there is no parent to fall back on, so a missing name answers 0.
  EXPECT_EQ(FileDirExists(path), 0);
}

TEST(SearchPath, ScriptPathEntries) {
  auto r = RunIsolated({{"KV8_INITIAL_PATH", "/first  /second /first"}, {"HOME", "/home/u"}}, [] {
    unsetenv("KV8_HOME");
    // Built from this environment, as a first use in a new process builds it: a test run before
    // this one in the same process may have built it from its own.
    UtlInitScriptPath(2);
    char e[300];
    for (int i = 0; i < 8; ++i) {
      // The return value is the index to ask for next, or -1 past the end, so a caller can walk
      // the list with it. Entry 0 is empty; the double blank in the variable makes no entry and
      // the second "/first" is dropped.
      int n = UtlGetPathEntry(i, sizeof e, e);
      std::printf("%d:%s|", n, e);
    }
    // The variable was unset above, yet it has a value here: building the list puts the default
    // directory into the environment.
    const char* kv = std::getenv("KV8_HOME");
    std::printf("\n%s\n", kv ? kv : "(unset)");
    std::string longEntry(256, 'p');
    // Only the first is added. The repeated entry, the one with a leading blank, the empty one and
    // the one of 256 characters are each refused with -1.
    for (const char* t : {"/extra", "/extra", " lead", "", longEntry.c_str()}) std::printf("%d", UtlAddPathEntry(t));
    std::printf("\n");
    UtlInitScriptPath(1);
    std::printf("%d\n", UtlGetPathEntry(1, sizeof e, e));
    // A home given from outside replaces the default, and the extra subdirectory entry that
    // followed the default is not added.
    setenv("KV8_HOME", "/opt/kv", 1);
    UtlInitScriptPath(2);
    for (int i = 1; i < 6; ++i) {
      int n = UtlGetPathEntry(i, sizeof e, e);
      std::printf("%d:%s|", n, e);
    }
    UtlGetHome(5, e);
    std::printf("\n%s\n", e);
    int added = 0;
    // Counts the additions that succeed. The list already holds four entries after the empty one,
    // so 60 more fill it at 64 and the other 40 are refused.
    for (int i = 0; i < 100; ++i) added += UtlAddPathEntry(("/d" + std::to_string(i)).c_str()) == 0;
    std::printf("%d\n", added);
  });
  EXPECT_EQ(r.out,
            "1:|2:/first|3:/second|4:/home/u|5:/korvin/korvin3|6:/korvin/korvin3/kvs|-1:|-1:|\n"
            "/korvin/korvin3\n"
            "0-1-1-1-1\n"
            "-1\n"
            "2:/first|3:/second|4:/home/u|5:/opt/kv|-1:|\n"
            "/op\n"
            "60\n");
}

TEST(SearchPath, PathEntries) {
  auto r = RunIsolated({{"PATH", "/usr/bin:/bin::/opt/x"}}, [] {
    // The empty part between the two colons keeps its place as entry 2, so it looks the same as
    // index 4, which is past the end.
    for (int i = 0; i < 5; ++i) {
      char e[64];
      UtlPathEntry(i, sizeof e, e);
      std::printf("[%s]", e);
    }
    setenv("PATH", "/changed", 1);
    char e[64];
    UtlPathEntry(0, sizeof e, e);
    std::printf("[%s]\n", e);  // read once and kept
  });
  EXPECT_EQ(r.out, "[/usr/bin][/bin][][/opt/x][][/usr/bin]\n");
}

TEST(SearchPath, FindFile) {
  std::string d = TreeDir("find");
  std::string cmd = "mkdir -p '" + d + "/cwd' '" + d + "/lib1' '" + d + "/lib2' '" + d + "/bin'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The same name in both libraries shows that the order of the script path decides: lib1 must
  // win.
  Touch(d + "/lib1/messages.database");
  Touch(d + "/lib2/messages.database");
  Touch(d + "/lib2/only2.txt");
  Touch(d + "/bin/tool.exe");
  Touch(d + "/bin/onpath");
  auto r = RunIsolated(
      {{"KV8_INITIAL_PATH", d + "/lib1 " + d + "/lib2"}, {"PATH", d + "/bin"}, {"KV8_HOME", d + "/none"}}, [&] {
        // The current directory is part of the search, so it is set to an empty one. If that fails
        // the body prints nothing and the comparison at the end fails.
        if (chdir((d + "/cwd").c_str()) != 0) return;
        UtlInitScriptPath(2);  // from this environment, whatever an earlier test of the process built
        char out[512];
        auto show = [&](const char* name, const char* options) {
          int s = UtlFindFile(name, options, sizeof out, out);
          std::printf("%d %s\n", s, s == 0 ? out : "-");
        };
        show("messages.database", "RPO");
        // With the file now in the current directory too, the same call must prefer it and return
        // the bare name.
        Touch(d + "/cwd/messages.database");
        show("messages.database", "RPO");
        show("only2.txt", "PO");
        show("only2.txt", "O");  // no search letters: current directory only
        // Z searches the directories of PATH and P the script path, so the file in bin is found by
        // the first call and not by the second.
        show("onpath", "ZO");
        show("onpath", "PO");
        // R lets the search try the name with .exe added; without it "tool" is not found.
        show("tool", "ZRO");
        show("tool", "ZO");
        // Nothing of that name exists, but N allows a new file, so the name comes back unchanged
        // with success.
        show("fresh.txt", "PON");
        show("fresh.txt", "P");
        show((d + "/lib2/only2.txt").c_str(), "ZPO");
        std::printf("%d\n", UtlFindFile("absent", "ZPRO", sizeof out, out));
      });
  std::string want = "0 " + d +
                     "/lib1/messages.database\n"
                     "0 messages.database\n"
                     "0 " +
                     d +
                     "/lib2/only2.txt\n"
                     "8103002 -\n"
                     "0 " +
                     d +
                     "/bin/onpath\n"
                     "8103002 -\n"
                     "0 " +
                     d +
                     "/bin/tool.exe\n"
                     "8103002 -\n"
                     "0 fresh.txt\n"
                     "8103002 -\n"
                     "0 " +
                     d +
                     "/lib2/only2.txt\n"
                     "8103002\n";
  EXPECT_EQ(r.out, want);
}

TEST(SearchPath, FailureIsRecordedWithTheName) {
  std::string d = TreeDir("record");
  std::string user = d + "/u.txt";
  FILE* f = std::fopen(user.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The doubled backslash puts a backslash and an n into the message file as two characters; the
  // message code turns them into the line break seen in the expected text.
  std::fputs("8103002 The file does not exist.\n10015 \\n   File: %s\n", f);
  std::fclose(f);
  auto r = RunIsolated({{"KV8_USER_MESSAGES", user}}, [] {
    MsgCloseFiles();
    char out[256];
    int s = UtlFindFile("no_such_file.dat", "O", sizeof out, out);
    char text[200];
    // No values are passed for the %s, so the file name in the text must have been recorded by the
    // failed search. The result is printed by its returned length n.
    int n = MsgFmtStringFC(s, nullptr, nullptr, nullptr, 0, sizeof text, text);
    std::printf("%d %.*s\n", s, n, text);
  });
  EXPECT_EQ(r.out, "8103002 The file does not exist.\n   File: no_such_file.dat\n");
}
