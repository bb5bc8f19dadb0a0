// Pick-list texts in the results utilities: entity lists from texts, id
// lists parsed from texts, the class of a list and the script form of the
// ids, through the list processor's decoder as the program installs it.
#include "results/util/respicklist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lp/decoder/lpdecoder.h"
#include "lp/eval/lpresservice.h"
#include "results/DataRegister/drxform.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/resarith.h"
#include "results/util/resutlcid.h"
#include "results/util/resutlids.h"
#include "sm/interface/smvalue.h"
#include "tests/fem/connector/conntest.h"

namespace {

constexpr int kPickHex = 45;

class ResPickListTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    LpRegisterResultsService();
    FEMIndexFree();
    FEMConnectFree();
    ASSERT_EQ(femtest::makeHex8Topology(kPickHex, "HEX8N"), 0);
    // Hexahedra 10 and 20 side by side on nodes 1 + i + 3j + 6k, and a
    // quadrilateral 30 on the x = 2 side of the second.
    std::vector<int> ids, frames;
    std::vector<double> xyz;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          ids.push_back(1 + i + 3 * j + 6 * k);
          frames.push_back(0);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
        }
    int dup = 0, conflict = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
    const int tops[] = {kPickHex, kPickHex}, zero[] = {0, 0};
    int elems[] = {10, 20};
    const int conn[] = {1, 2, 5, 4, 7, 8, 11, 10, 2, 3, 6, 5, 8, 9, 12, 11};
    ASSERT_EQ(DbFCreateElems(2, 8, tops, zero, zero, conn, 0, elems, &conflict), 0);
    const int quadTop = 4, quad[] = {3, 9, 12, 6};
    int quadId = 30;
    ASSERT_EQ(DbFCreateElems(1, 4, &quadTop, zero, zero, quad, 0, &quadId, &conflict), 0);
  }
  void TearDown() override {
    FEMConnectFree();
    FEMIndexFree();
    ConnSession::TearDown();
  }
  static std::vector<int> idsOf(const FEMEntityList& list) {
    std::vector<int> out;
    FEMEntityListIter it;
    list.BeginIteration(&it);
    for (int id = list.NextId(&it); id != -1; id = list.NextId(&it)) out.push_back(id);
    return out;
  }
};

using Ids = std::vector<int>;

TEST_F(ResPickListTest, EntityListsFromTexts) {
  std::unique_ptr<NodeEntityList> nodes(NodeEntityListNew());
  ASSERT_NE(nodes, nullptr);
  // Ids that are not in the model are dropped by the lookups.
  EXPECT_EQ(nodes->AddPickListString("Node 1:11:5 99 Element 10", nullptr), 0);
  EXPECT_EQ(idsOf(*nodes), (Ids{1, 6, 11}));
  std::unique_ptr<NodeEntityList> restrict(NodeEntityListNew());
  const int keep[] = {6, 11, 12};
  ASSERT_EQ(restrict->AddIds(3, keep, nullptr), 0);
  std::unique_ptr<NodeEntityList> restricted(NodeEntityListNew());
  EXPECT_EQ(restricted->AddPickListString("Node 1:12:5 12", restrict.get()), 0);
  EXPECT_EQ(idsOf(*restricted), (Ids{6, 11, 12}));

  std::unique_ptr<ElemEntityList> elems(ElemEntityListNew());
  EXPECT_EQ(elems->AddPickListString("Element 30 10 Node 1:12", nullptr), 0);
  EXPECT_EQ(idsOf(*elems), (Ids{10, 30}));
  // Face 3 of hexahedron 20, and the quadrilateral's one face.
  std::unique_ptr<FaceEntityList> faces(FaceEntityListNew());
  EXPECT_EQ(faces->AddPickListString("Element 20.3 30", nullptr), 0);
  EXPECT_EQ(faces->bits[0], 0);
  EXPECT_EQ(faces->bits[1], 1 << 2);
  EXPECT_EQ(faces->bits[2], 1);

  // A text the decoder refuses: its status, and nothing added.
  std::unique_ptr<NodeEntityList> bad(NodeEntityListNew());
  EXPECT_EQ(bad->AddPickListString("Node 3 )(", nullptr), LP_STS_NOT_A_PICKLIST);
  EXPECT_EQ(bad->Count(), 0);
  // Without the list processor nothing is decoded.
  ResSetPickListService(ResPickListService{});
  EXPECT_EQ(bad->AddPickListString("Node 3", nullptr), RES_PICK_STS_ABSENT);
  EXPECT_EQ(bad->Count(), 0);
}

TEST_F(ResPickListTest, IdListsParsedFromTexts) {
  struct {
    const char* text;
    int kindIn, status, kindOut;
    Ids ids;
  } cases[] = {
      {"Node 11:1:-5", 0, 0, 1, {11, 6, 1}},          {"Element 30 10:20:10 Node 4", 0, 0, 2, {30, 10, 20}},
      {"Element 10 Node 3 2", 1, 0, 1, {3, 2}},       {"Node 3 3 Node 3", 0, 0, 1, {3, 3, 3}},
      {"Element 10 Node 3", 0, 0, 2, {10}},           {"Node 999", 0, RES_UTL_STS_NO_IDS, 0, {}},
      {"Element 10", 1, RES_UTL_STS_NO_IDS, 1, {}},   {"", 0, RES_UTL_STS_NO_IDS, 0, {}},
      {"Node 3 )(", 0, LP_STS_NOT_A_PICKLIST, 0, {}},
  };
  for (const auto& c : cases) {
    ResUtlIdList list;
    ResUtlIdListInit(&list);
    list.kind = c.kindIn;
    EXPECT_EQ(ResUtlListParse(c.text, &list), c.status) << c.text;
    EXPECT_EQ(list.kind, c.kindOut) << c.text;
    EXPECT_EQ(Ids(list.ids, list.ids + list.count), c.ids) << c.text;
    EXPECT_EQ(list.sorted, 0) << c.text;
    if (c.status != 0) {
      EXPECT_EQ(list.ids, nullptr) << c.text;
    }
    ResUtlIdListFree(&list);
  }
  // A record that held ids gives them up for the parsed ones.
  ResUtlIdList list;
  ResUtlIdListInit(&list);
  ASSERT_EQ(ResUtlListParse("Node 1:4", &list), 0);
  ASSERT_EQ(ResUtlListParse("Node 7", &list), 0);
  EXPECT_EQ(Ids(list.ids, list.ids + list.count), (Ids{7}));
  ResUtlIdListFree(&list);
}

TEST_F(ResPickListTest, ListKindAndScriptIds) {
  int kind = -1;
  EXPECT_EQ(ResUtlListKind("Node 1:3", &kind), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(ResUtlListKind("Element 10 20", &kind), 0);
  EXPECT_EQ(kind, 2);

  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_GLOBAL;
  cell.dataType = SM_TYPE_INTEGER;
  cell.bounds = bounds;
  int count = -1;
  ASSERT_EQ(ResUtlListIds("Element 30 10:20:10", &count, &cell), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(bounds[1], 1);
  EXPECT_EQ(bounds[2], 3);
  const auto* data = static_cast<const std::int32_t*>(cell.value.p);
  EXPECT_EQ(Ids(data, data + 3), (Ids{30, 10, 20}));
  EXPECT_EQ(ResUtlListIds("Node 999", &count, &cell), RES_UTL_STS_NO_IDS);
  EXPECT_EQ(count, 0);
  // A list of neither nodes nor elements.
  EXPECT_EQ(ResUtlListIds("MPC 1", &count, &cell), RES_UTL_STS_NO_IDS);
  EXPECT_EQ(count, 0);
  // An integer cell that is not a script array cannot take the ids.
  SmValue scalar;
  SmSymbInit(&scalar);
  scalar.storageClass = SM_CLASS_GLOBAL;
  scalar.dataType = SM_TYPE_INTEGER;
  EXPECT_EQ(ResUtlListIds("Node 1:3", &count, &scalar), RES_UTL_STS_NO_MEMORY);
  EXPECT_EQ(count, 0);
  SmVirtualFree(&cell, 1);
}

// The geometry text of ids: the class keyword and the compressed ids,
// blank-padded to the caller's size; a text that does not fit leaves the
// caller's text as it was, with the list processor's status.
TEST_F(ResPickListTest, GeometryTextIsBlankPaddedOrLeftAsItWas) {
  const int point = 1, count = 5, ids[] = {1, 2, 3, 5, 7}, quiet = 0;
  char text[24];
  std::memset(text, '#', sizeof text);
  const int size = 20;
  int status = -1;
  ResUtlGeometryText(&point, &count, ids, &size, text, &quiet, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(text, 20), "Point 1:3,5,7       ");
  EXPECT_EQ(std::string(text + 20, 4), "####");
  const int small = 6, report = 1;
  std::memset(text, '#', sizeof text);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ResUtlGeometryText(&point, &count, ids, &small, text, &quiet, &status);
  const std::string silent = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '#'));
  EXPECT_EQ(silent, "");
  // Asked to report, the failure is shown.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int reported = -1;
  ResUtlGeometryText(&point, &count, ids, &small, text, &report, &reported);
  const std::string shown = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported, status);
  EXPECT_NE(shown, "");
  EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '#'));
  ResSetPickListService(ResPickListService{});
  ResUtlGeometryText(&point, &count, ids, &size, text, &quiet, &status);
  EXPECT_EQ(status, RES_PICK_STS_ABSENT);
}

// The element list's message: its text for several, one and no elements; a
// text that cannot be built gives its status and no message.
TEST_F(ResPickListTest, EntityMessageNamesTheElementsOfTheList) {
  const struct {
    std::vector<int> ids;
    const char* shown;
  } cases[] = {{{10, 11, 12, 30}, "The entities are "}, {{20}, "The entity is "}, {{}, "No entity is listed."}};
  for (const auto& c : cases) {
    const int count = static_cast<int>(c.ids.size());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = DR_REPORT_ENTITY_MESSAGE(&count, c.ids.data());
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
  }
  // The range of the first list is compressed in the text.
  const int four = 4, ids[] = {10, 11, 12, 30};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  (void)DR_REPORT_ENTITY_MESSAGE(&four, ids);
  const std::string listed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(listed.find("10:12"), std::string::npos) << listed;
  EXPECT_NE(listed.find("30"), std::string::npos) << listed;

  ResSetPickListService(ResPickListService{});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = DR_REPORT_ENTITY_MESSAGE(&four, ids);
  const std::string failed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, RES_PICK_STS_ABSENT);
  EXPECT_EQ(failed.find("The entities are"), std::string::npos) << failed;
}

}  // namespace
