// Fixture of the kdb tests: a fresh model database per test in the scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/kdb/schema/test_schema.h"

// Gives a test its own database file, created before the test body and removed after it. The file
// name joins suite and test names, so scratchPath needs a running test.
class KdbTest : public ::testing::Test {
 protected:
  static std::string scratchPath(const std::string& name) {
    const char* dir = std::getenv("KRV_TEST_TMP");
    std::filesystem::path p = dir && *dir ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(p);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    p /= std::string("kdb_") + info->test_suite_name() + "_" + info->name() + "_" + name;
    std::filesystem::remove(p);
    // SQLite could replay a leftover rollback journal into the new file of the same name.
    std::filesystem::remove(p.string() + "-journal");
    return p.string();
  }

  void SetUp() override {
    path = scratchPath("model.db");
    db = new Db;
    ASSERT_TRUE(db->create(path.c_str(), "2008 r2").isOk());
  }

  void TearDown() override {
    delete db;
    db = nullptr;
    // Comes after the delete because some platforms refuse to remove an open file.
    std::filesystem::remove(path);
  }

  void reopen(int mode = kdbModeReadWrite) {
    db->close();
    // A failure here returns from this helper only; the test body continues.
    ASSERT_TRUE(db->open(path.c_str(), mode).isOk());
  }

  KdbRef<KdbTestItem> item(int id, const char* name = nullptr) {
    KdbRef<KdbTestItem> r;
    // EXPECT, since ASSERT cannot be used in a function returning a value.
    EXPECT_TRUE(KdbTestItem::insert(r, id).isOk());
    if (name) {
      EXPECT_TRUE(r->set_name(name).isOk());
    }
    return r;
  }

  std::string path;
  Db* db = nullptr;
};
