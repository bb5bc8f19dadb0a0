/*
 * Checks numbered text units: opening files by mode letters, writing lines, closing with an
 * option, and the status codes for refused calls. UnitDir gives a test its own empty directory,
 * and file contents are compared after the unit is closed. ThirtyUnits needs the whole range of
 * units free, so a test must not leave one open behind it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/utilities/isolate.h"
#include "utilities/io/filename.h"
#include "utilities/io/textunit.h"
#include "utilities/message/message.h"

namespace {

std::string UnitDir(const std::string& name) {
  std::string d = IsolateTmpDir() + "/unit_" + std::to_string(getpid()) + "_" + name;
  // The pid in the name keeps concurrent runs apart; rm -rf clears what an earlier process with
  // the same pid left.
  std::string cmd = "rm -rf '" + d + "' && mkdir -p '" + d + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return d;
}

}  // namespace

TEST(TextUnit, OpenWriteCloseDelete) {
  std::string d = UnitDir("basic");
  std::string path = d + "/log.txt";
  int unit = -1;
  ASSERT_EQ(TextOpen(path.c_str(), "RWN", nullptr, nullptr, &unit), 0);  // missing: created
  EXPECT_GE(unit, 1);
  EXPECT_EQ(UtlWriteUnitLine(unit, "first"), 0);
  EXPECT_EQ(TextClose(unit, ""), 0);
  EXPECT_EQ(IsolateReadFile(path), "first\n");
  // Existing file: opened for update, not truncated.
  ASSERT_EQ(TextOpen(path.c_str(), "RWNO", nullptr, nullptr, &unit), 0);
  // Writing starts at the beginning of the file, so X and its newline replace the two bytes "fi"
  // and "rst" remains.
  EXPECT_EQ(UtlWriteUnitLine(unit, "X"), 0);
  EXPECT_EQ(TextClose(unit, ""), 0);
  EXPECT_EQ(IsolateReadFile(path), "X\nrst\n");
  ASSERT_EQ(TextOpen(path.c_str(), "AO", nullptr, nullptr, &unit), 0);
  EXPECT_EQ(UtlWriteUnitLine(unit, "appended"), 0);
  EXPECT_EQ(TextClose(unit, "D"), 0);
  EXPECT_EQ(FileExists(path.c_str()), 0);
  EXPECT_EQ(TextClose(unit, ""), TEXT_NOT_OPEN);
  // Units run from 1 to 30, so 0 and 31 are the numbers just outside the range.
  EXPECT_EQ(TextClose(0, ""), TEXT_NOT_OPEN);
  EXPECT_EQ(TextClose(31, ""), TEXT_NOT_OPEN);
  EXPECT_EQ(TextUnitStream(unit), nullptr);
  // Not found with O only.
  EXPECT_EQ(TextOpen((d + "/absent").c_str(), "RO", nullptr, nullptr, &unit), FILE_NOT_FOUND);
  // A failed open also resets the output, which still held the number of the closed unit.
  EXPECT_EQ(unit, 0);
}

TEST(TextUnit, ThirtyUnits) {
  std::string d = UnitDir("many");
  std::vector<int> units;
  for (int i = 0; i < 30; ++i) {
    int unit = 0;
    ASSERT_EQ(TextOpen((d + "/f" + std::to_string(i)).c_str(), "WN", nullptr, nullptr, &unit), 0);
    units.push_back(unit);
  }
  int unit = -1;
  EXPECT_EQ(TextOpen((d + "/f30").c_str(), "WN", nullptr, nullptr, &unit), TEXT_NO_FREE_UNIT);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(TextClose(units[4], ""), 0);
  EXPECT_EQ(TextOpen((d + "/f30").c_str(), "WN", nullptr, nullptr, &unit), 0);
  EXPECT_EQ(unit, units[4]);  // the lowest free unit
  // Lets the cleanup loop close the right unit even if the check above failed.
  units[4] = unit;
  for (int u : units) EXPECT_EQ(TextClose(u, ""), 0);
}
