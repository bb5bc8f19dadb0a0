/*
 * Loads small plugin libraries by name, looks up their symbols and unloads them again. A form hook
 * stands in for the user interface and records the message codes, so a test can compare both the
 * returned status and the order of the reports. The rest covers the service tables that a library
 * fetches in SlApiInit, read once through a loaded plugin and once by calling the lookup directly.
 * Loaded libraries and tables are shared by the process, so the tests undo what they load or set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/utilities/isolate.h"
#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/sys/dynlib.h"

namespace dynlib_test {

std::vector<int> codes;
// Keeps the code alone, since the order of the codes is what the tests compare.
int RecordForm(int code, int, const char*, const char*, int, const int*, int) {
  codes.push_back(code);
  return 0;
}

class DynLib : public ::testing::Test {
 protected:
  void SetUp() override {
    codes.clear();
    previous = UiSetFormHook(RecordForm);
  }
  void TearDown() override { UiSetFormHook(previous); }
  // Gives the path without a suffix; the loader has to add it.
  static std::string lib(const char* stem) { return std::string(KRV_PLUGIN_DIR) + "/" + stem; }
  UiFormHook previous = nullptr;
};

TEST_F(DynLib, LoadsByNameWithTheSuffixAndFindsSymbols) {
  const std::string name = lib("plug_plain");
  ASSERT_EQ(UtlDynLibLoad(name.c_str(), ""), 0);
  EXPECT_EQ(codes, (std::vector<int>{DYNLIB_LOADING}));
  auto answer = reinterpret_cast<int (*)()>(UtlDynLibSymbol(name.c_str(), "plug_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(UtlDynLibSymbol(name.c_str(), "no_such_symbol"), nullptr);
  EXPECT_EQ(UtlDynLibSymbol("never-loaded", "plug_answer"), nullptr);

  codes.clear();
  EXPECT_EQ(UtlDynLibLoad(name.c_str(), ""), 0);  // already loaded
  EXPECT_EQ(codes, (std::vector<int>{DYNLIB_ALREADY}));
  codes.clear();
  EXPECT_EQ(UtlDynLibUnload(name.c_str(), ""), 0);
  EXPECT_EQ(UtlDynLibUnload(name.c_str(), ""), DYNLIB_NOT_LOADED);
  // The refused second unload reports the same code that it returns; the first one reports only
  // that it is unloading.
  EXPECT_EQ(codes, (std::vector<int>{DYNLIB_UNLOADING, DYNLIB_NOT_LOADED}));
  EXPECT_EQ(UtlDynLibSymbol(name.c_str(), "plug_answer"), nullptr);
  // A name can be loaded again after it was unloaded.
  EXPECT_EQ(UtlDynLibLoad(name.c_str(), "S"), 0);
  EXPECT_EQ(UtlDynLibUnload(name.c_str(), "s"), 0);
}

TEST_F(DynLib, FoundOnTheScriptPathAndSilentWithS) {
  // The script path is process-wide: changed in a child process only.
  const IsolatedRun r = RunIsolated({}, [] {
    UtlInitScriptPath(1);
    const int added = UtlAddPathEntry(KRV_PLUGIN_DIR);
    // The name has no directory, so the load can succeed only by way of the path entry added
    // above.
    const int loaded = UtlDynLibLoad("plug_plain", "PS");
    const bool symbol = UtlDynLibSymbol("plug_plain", "plug_answer") != nullptr;
    const int unloaded = UtlDynLibUnload("plug_plain", "S");
    std::printf("%d %d %d %d %zu\n", added, loaded, symbol ? 1 : 0, unloaded, codes.size());
  });
  // In order: entry added, library loaded, symbol found, library unloaded, and no form recorded,
  // because S was given both times.
  EXPECT_EQ(r.out, "0 0 1 0 0\n");
}

TEST_F(DynLib, MissingLibraryOrFileThatIsNoLibrary) {
  // Without a file the loading form is not posted; the not-found code stands alone.
  EXPECT_EQ(UtlDynLibLoad(lib("plug_none").c_str(), ""), DYNLIB_NOT_FOUND);
  EXPECT_EQ(codes, (std::vector<int>{DYNLIB_NOT_FOUND}));
  codes.clear();
  // The source of a plugin exists but is not a loadable library.
  const std::string notLib = std::string(KRV_SOURCE_DIR) + "/tests/utilities/sys/plugins/plug_plain.c";
  EXPECT_EQ(UtlDynLibLoad(notLib.c_str(), ""), DYNLIB_LOAD_FAILED);
  // This file is found, so loading is announced first and the failure follows.
  EXPECT_EQ(codes, (std::vector<int>{DYNLIB_LOADING, DYNLIB_LOAD_FAILED}));
  EXPECT_EQ(UtlDynLibSymbol(notLib.c_str(), "plug_answer"), nullptr);
}

TEST_F(DynLib, FailingSlApiInitUnloadsTheLibrary) {
  const std::string name = lib("plug_refuses");
  EXPECT_EQ(UtlDynLibLoad(name.c_str(), ""), DYNLIB_LOAD_FAILED);
  // The library was already open when its SlApiInit answered 1, so it is unloaded again before the
  // failure is reported.
  EXPECT_EQ(codes, (std::vector<int>{DYNLIB_LOADING, DYNLIB_UNLOADING, DYNLIB_LOAD_FAILED}));
  EXPECT_EQ(UtlDynLibSymbol(name.c_str(), "plug_answer"), nullptr);
}

TEST_F(DynLib, LibraryReceivesTheServiceTables) {
  const std::string name = lib("plug_services");
  ASSERT_EQ(UtlDynLibLoad(name.c_str(), "S"), 0);
  auto status = reinterpret_cast<int (*)()>(UtlDynLibSymbol(name.c_str(), "plug_seen_status"));
  auto table = reinterpret_cast<void** (*)()>(UtlDynLibSymbol(name.c_str(), "plug_seen_table"));
  ASSERT_NE(status, nullptr);
  ASSERT_NE(table, nullptr);
  // The plugin stored the answer of its own request for table 11, version 1, while it was being
  // loaded.
  EXPECT_EQ(status(), 0);
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(table()[3], reinterpret_cast<void*>(&MemAlloc));
  // Table 11 has 55 entries, so 53 is within it.
  EXPECT_EQ(table()[53], reinterpret_cast<void*>(&UtlFindFile));
  // Unloading comes last, because both functions called above, and the variables they read, live
  // in the library.
  EXPECT_EQ(UtlDynLibUnload(name.c_str(), "S"), 0);
}

// Type 11 refuses version 0 with status 1, type 14 answers 2, and the types without a table answer
// 3. The size depends on the type alone, so type 11 gives 55 even where the version is refused.
TEST(UtlDynLibGetServices, StatusesByTypeAndVersion) {
  struct Case {
    int version, type, status, size;
  } cases[] = {{0, 11, 1, 55}, {1, 11, 0, 55}, {5, 2, 0, 1},  {5, 3, 0, 11}, {5, 4, 0, 6},
               {5, 6, 0, 5},   {5, 8, 0, 1},   {5, 12, 0, 7}, {5, 13, 0, 4}, {5, 5, 3, 0},
               {5, 14, 2, 0},  {5, 0, 3, 0},   {5, 1, 3, 0},  {5, 10, 3, 0}, {5, -4, 3, 0}};
  for (const Case& c : cases) {
    UtlServiceEntry* table = nullptr;
    EXPECT_EQ(UtlDynLibGetServices(c.version, c.type, &table), c.status) << c.type << "/" << c.version;
    EXPECT_EQ(table != nullptr, c.status == 0) << c.type << "/" << c.version;
    EXPECT_EQ(UtlDynLibServiceSize(c.type), c.size) << c.type;
  }
  // Table 3 has 11 entries, so 11 is one past the end and 10, used below, is the last valid index.
  EXPECT_EQ(UtlDynLibSetService(3, 11, nullptr), -1);
  EXPECT_EQ(UtlDynLibSetService(5, 0, nullptr), -1);
  int marker = 0;
  ASSERT_EQ(UtlDynLibSetService(3, 10, &marker), 0);
  UtlServiceEntry* table = nullptr;
  ASSERT_EQ(UtlDynLibGetServices(1, 3, &table), 0);
  EXPECT_EQ(table[10], &marker);
  // The table outlives this test, so the address of the local marker must not stay in it.
  UtlDynLibSetService(3, 10, nullptr);
}

}  // namespace dynlib_test
