// The installed programs: `cmake --install` puts them, the data file they read and the solid-
// modelling kernel's module under a prefix; kdbinit runs from there once the prefix has moved,
// reading the installed newdb.dat, and krv7zep translates there. A translation never calls the
// kernel and maps none of its libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace fs = std::filesystem;

namespace {

// The kernel's libraries (its module, the modelling library, its thread library) that the
// dynamic loader's report of a run names.
std::string kernelLibrariesLoaded(const std::string& out) {
  std::string found;
  for (const char* name : {"libkrvsolidkernel", "libTK", "libtbb"})
    if (out.find(name) != std::string::npos) found += std::string(found.empty() ? "" : ", ") + name;
  return found;
}

// A reverse run of the beam frame deck into a new database and a forward run of its job, with
// the dynamic loader reporting the files it loads; both must end with status 0.
void translateReportingLoads(const std::string& kdbinit, const std::string& krv7zep, const fs::path& work) {
  fs::create_directories(work);
  fs::copy_file(fs::path(KRV_TEST_DATA_DIR) / "krv7zep" / "beamframe.fem", work / "frame.fem",
                fs::copy_options::overwrite_existing);
  fs::remove(work / "k.db");
  ASSERT_EQ(e2eRun({kdbinit, "k.db"}, {}, work.string()).status, 0);
  RunResult reverse = e2eRun({krv7zep, "-d", "k.db", "-i", "frame.fem"}, {"LD_DEBUG=files"}, work.string());
  ASSERT_EQ(reverse.status, 0) << reverse.out;
  ASSERT_NE(reverse.out.find("file=libsqlite3"), std::string::npos) << "the loader reports its files";
  EXPECT_EQ(kernelLibrariesLoaded(reverse.out), "") << reverse.out;
  RunResult forward = e2eRun({krv7zep, "-d", "k.db", "-j", "k_frame"}, {"LD_DEBUG=files"}, work.string());
  ASSERT_EQ(forward.status, 0) << forward.out;
  EXPECT_NE(forward.out.find("Forward translation completed [written]"), std::string::npos) << forward.out;
  EXPECT_EQ(kernelLibrariesLoaded(forward.out), "") << forward.out;
}

}  // namespace

TEST(Install, TranslationsOfTheBuiltProgramMapNoneOfTheKernelsLibraries) {
  translateReportingLoads(KDBINIT_EXE, KRV7ZEP_EXE, fs::path(e2eTmp()) / "kernel_free");
}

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

  // The kernel's module lies below the prefix, where the installed program looks for it.
  bool module = false;
  for (const auto& entry : fs::recursive_directory_iterator(moved))
    module = module || entry.path().filename() == "libkrvsolidkernel.so";
  EXPECT_TRUE(module);

  // Run from a directory that holds no data file.
  const fs::path work = base / "work";
  fs::create_directories(work);
  RunResult made = e2eRun({kdbinit.string(), "new.db"}, {}, work.string());
  EXPECT_EQ(made.status, 0) << made.out;
  EXPECT_TRUE(fs::is_regular_file(work / "new.db"));

  // The installed translator translates from the moved prefix without the kernel's libraries.
  translateReportingLoads(kdbinit.string(), (moved / "bin" / "krv7zep").string(), base / "translate");

  // A fault in the installed data file is what stops it: that file is the one read.
  std::ofstream(data, std::ios::app) << "NoSuchEntity id=1\n";
  RunResult bad = e2eRun({kdbinit.string(), "bad.db"}, {}, work.string());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find(data.string()), std::string::npos) << bad.out;
  EXPECT_FALSE(fs::exists(work / "bad.db"));
}
#endif
