#include "trans/krv7zep/writer/femwriter.h"

#include <gtest/gtest.h>

#include <string>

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
    char fem[512] = {}, err[512] = {}, mlg[512] = {};
    ASSERT_EQ(femFileNamesFor(c.database, c.superElement, fem, err, mlg), c.result) << c.database;
    EXPECT_STREQ(fem, c.fem);
    EXPECT_STREQ(err, c.err);
    EXPECT_STREQ(mlg, c.mlg);
  }
}

TEST(FemFileNames, EmptyDatabaseNameAndOverlongNamesAreRefused) {
  char fem[512] = "x", err[512] = "x", mlg[512] = "x";
  EXPECT_EQ(femFileNamesFor("", "A.FEM", fem, err, mlg), 1);
  EXPECT_STREQ(err, "");
  const std::string longDir = "/" + std::string(600, 'd') + "/m.db";
  EXPECT_EQ(femFileNamesFor(longDir.c_str(), "A.FEM", fem, err, mlg), -1);
}

}  // namespace
