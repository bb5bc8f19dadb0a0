/*
 * Checks how the paths of the FEM, error and log files are derived from a database path and a
 * superelement name. femFileNamesFor writes the three names into buffers of femNameRoom()
 * characters and reports the outcome by its result: 0 for names made, 1 for an empty database
 * name, -1 for a path that is too long. The first test runs a table of path styles and fallback
 * names, the second the refusals and a long path that still fits.
 */
#include "trans/krv7zep/writer/femwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FemFileNames, NamesFollowTheDatabaseDirectoryAndSuperelement) {
  struct Case {
    const char* database;
    const char* superElement;  // null: no current parameter set
    int result;
    const char* fem;
    const char* err;
    const char* mlg;
  };
  // A lone leading backslash counts as no folder, so the names start with "./". An empty
  // superelement falls back to DefaultT1.FEM and still gets .err appended, while null gives ZZZZT1
  // with .err in place of .FEM.
  const Case cases[] = {
      {"C:\\work\\m.db", "PLATET1.FEM", 0, "C:\\work\\PLATET1.FEM", "C:\\work\\PLATET1.FEM.err",
       "C:\\work\\PLATET1.FEM.mlg"},
      {"/data/run/m.db", "PLATET1.FEM", 0, "/data/run/PLATET1.FEM", "/data/run/PLATET1.FEM.err",
       "/data/run/PLATET1.FEM.mlg"},
      {"m.db", "A.FEM", 0, "./A.FEM", "./A.FEM.err", "./A.FEM.mlg"},
      {"\\m.db", "A.FEM", 0, "./A.FEM", "./A.FEM.err", "./A.FEM.mlg"},
      {"/data/m.db", "", 0, "/data/DefaultT1.FEM", "/data/DefaultT1.FEM.err", "/data/DefaultT1.FEM.mlg"},
      {"/data/m.db", nullptr, 0, "/data/ZZZZT1.FEM", "/data/ZZZZT1.err", "/data/ZZZZT1.mlg"},
  };
  for (const Case& c : cases) {
    std::vector<char> fem(static_cast<size_t>(femNameRoom())), err(fem.size()), mlg(fem.size());
    ASSERT_EQ(femFileNamesFor(c.database, c.superElement, fem.data(), err.data(), mlg.data()), c.result) << c.database;
    EXPECT_STREQ(fem.data(), c.fem);
    EXPECT_STREQ(err.data(), c.err);
    EXPECT_STREQ(mlg.data(), c.mlg);
  }
}

TEST(FemFileNames, EmptyDatabaseNameAndOverlongNamesAreRefused) {
  // The buffers start full of 'x', so the empty err name below proves that the refusal wrote a
  // terminator.
  std::vector<char> fem(static_cast<size_t>(femNameRoom()), 'x'), err(fem.size(), 'x'), mlg(fem.size(), 'x');
  EXPECT_EQ(femFileNamesFor("", "A.FEM", fem.data(), err.data(), mlg.data()), 1);
  EXPECT_STREQ(err.data(), "");
  // A long folder keeps every character; one beyond the system's limit is refused.
  std::string longDir;
  // Six folders of a slash and 99 letters make 600 characters, which must come through uncut.
  for (int i = 0; i < 6; ++i) longDir += "/" + std::string(99, static_cast<char>('a' + i));
  ASSERT_EQ(femFileNamesFor((longDir + "/m.db").c_str(), "A.FEM", fem.data(), err.data(), mlg.data()), 0);
  EXPECT_EQ(std::string(fem.data()), longDir + "/A.FEM");
  EXPECT_EQ(std::string(err.data()), longDir + "/A.FEM.err");
  // The folder alone already fills the whole room, so no name can fit behind it.
  const std::string tooLong = "/" + std::string(static_cast<size_t>(femNameRoom()), 'd') + "/m.db";
  EXPECT_EQ(femFileNamesFor(tooLong.c_str(), "A.FEM", fem.data(), err.data(), mlg.data()), -1);
}

}  // namespace
