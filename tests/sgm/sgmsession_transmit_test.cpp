// The session keeps the CAD link in step: a commit writes the registered
// parts into their models' records and commits the loaded part tags; an undo
// deletes the registered files and forgets the parts loaded since.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmxmt.h"
#include "solidtools/pstools/edsps.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

class SgmSessionTransmitTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    // The session's listeners as the program's start-up registers them.
    EdsPsRegisterDbSessionHooks();
    SgmRegisterDbSessionHooks();
    SessionTest::SetUp();
    path_ = dbtest::scratchPath("cad.db");
    dir_ = dbtest::scratchPath("parts");
    std::filesystem::create_directories(dir_);
    dbtest::createModelDb(path_);
    // Transmit files of a model named without a directory go to the
    // current directory.
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    SessionTest::TearDown();
    ASSERT_EQ(chdir(cwd_), 0);
  }
  static int receiveCylinder() {
    int n = 0;
    int* parts = nullptr;
    const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
    if (PK_PART_receive(key.c_str(), &n, &parts) != 0 || n != 1) return 0;
    const int body = parts[0];
    PK_MEMORY_free(parts);
    return body;
  }
  static std::vector<int32_t> committed() {
    std::vector<int32_t> out;
    int32_t t = 0;
    for (int more = EdsPsPartTagFirst(&t); more; more = EdsPsPartTagNext(&t)) out.push_back(t);
    return out;
  }
  std::string path_, dir_;
  char cwd_[4096] = {};
};

TEST_F(SgmSessionTransmitTest, CommitStoresRegisteredPartsAndUndoForgetsNewOnes) {
  ASSERT_EQ(open(path_), 0);
  int32_t t = 0;
  EXPECT_EQ(EdsPsPartTagFirst(&t), 0);  // the open reset the registry
  const int32_t model = geomtest::makeCadModel("wing", 101867);
  ASSERT_GT(model, 0);
  const int body = receiveCylinder();
  ASSERT_GT(body, 0);
  ASSERT_EQ(EdsPsPartTagAddLoaded(body), 0);
  ASSERT_EQ(EdsPsCreateTagForBlob(body, model), 0);
  const std::string file = std::string(EdsPsBlobTransmitPath(0)) + ".xmt_txt";

  ASSERT_EQ(DbCommit(), 0);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(committed(), std::vector<int32_t>{body});
  ASSERT_EQ(PK_PART_transmit(1, &body, (dir_ + "/reference").c_str()), 0);
  const auto referenceSize = static_cast<int32_t>(std::filesystem::file_size(dir_ + "/reference.xmt_txt"));
  int32_t size = 0;
  ASSERT_EQ(SgmDbXmtDataSize(model, &size), 0);
  EXPECT_EQ(size, referenceSize);

  // A part received after the commit, registered, then undone.
  const int later = receiveCylinder();
  ASSERT_GT(later, 0);
  ASSERT_EQ(EdsPsPartTagAddLoaded(later), 0);
  ASSERT_EQ(EdsPsCreateTagForBlob(later, model), 0);
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 0);
  int cls = 0;
  EXPECT_NE(PK_ENTITY_ask_class(later, &cls), 0);
  EXPECT_EQ(PK_ENTITY_ask_class(body, &cls), 0);
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_EQ(committed(), std::vector<int32_t>{body});

  // The stored part outlives the session and is received at the next open.
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(path_), 0);
  ASSERT_EQ(EdsPsPartTagFirst(&t), 1);
  char name[512];
  ASSERT_EQ(SgmDbGetCadPartName(t, name), 0);
  EXPECT_STREQ(name, "wing");
  ASSERT_EQ(SgmDbXmtDataSize(model, &size), 0);
  EXPECT_EQ(size, referenceSize);
  ASSERT_EQ(DbCloseDatabase(), 0);
}

}  // namespace
