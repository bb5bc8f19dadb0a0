// The installed programs: `cmake --install` puts them and the data file they read under a prefix,
// and kdbinit runs from there once the prefix has moved, reading the installed newdb.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace fs = std::filesystem;

TEST(Install, KdbinitRunsFromAMovedPrefixOnTheInstalledDataFile) {
  const fs::path base = fs::path(e2eTmp()) / "install";
  fs::remove_all(base);
  fs::create_directories(base);
  const fs::path first = base / "first", moved = base / "moved";
  RunResult inst =
      e2eRun({krvTestPath("CMAKE_COMMAND"), "--install", krvTestPath("KRV_BUILD_DIR"), "--prefix", first.string()});
  ASSERT_EQ(inst.status, 0) << inst.out;
  fs::rename(first, moved);
  const fs::path kdbinit = moved / "bin" / "kdbinit";
  const fs::path data = moved / "share" / "krv7zep" / "newdb.dat";
  EXPECT_TRUE(fs::is_regular_file(moved / "bin" / "krv7zep"));
  ASSERT_TRUE(fs::is_regular_file(data));

  // Run from a directory that holds no data file.
  const fs::path work = base / "work";
  fs::create_directories(work);
  RunResult made = e2eRun({kdbinit.string(), "new.db"}, {}, work.string());
  EXPECT_EQ(made.status, 0) << made.out;
  EXPECT_TRUE(fs::is_regular_file(work / "new.db"));

  // A fault in the installed data file is what stops it: that file is the one read.
  std::ofstream(data, std::ios::app) << "NoSuchEntity id=1\n";
  RunResult bad = e2eRun({kdbinit.string(), "bad.db"}, {}, work.string());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find(data.string()), std::string::npos) << bad.out;
  EXPECT_FALSE(fs::exists(work / "bad.db"));
}
#endif
