// Fragmentation query, text splitting and CAD model lookup by name.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/dbfrag.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/util/dbcad.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"

namespace {

using lbctest::LbcDbTest;

// Checks the small helpers around LBC data: splitting a CAD model text into a name and a path,
// cutting text into tokens, the fragmentation query, finding a CAD model by file name, and the id
// bounds of connectors and entities. The text tests need no database, while the others run on the
// LBC fixture and fill it with just the records they query. Outputs are preset to values the call
// should not give, so a test can tell a written result from an untouched one.
TEST(CadModelText, SplitKeepsSpacingInsideEachPart) {
  struct Case {
    const char* text;
    const char* head;
    const char* tail;
  } cases[] = {
      {"model /data/part.x_t", "model", "/data/part.x_t"},
      {"plain  words", "plain  words", ""},
      {"single   ", "single", ""},
      {"a b  c:\\x\\y.prt  rest", "a b", "c:\\x\\y.prt  rest"},
      {"~/home.igs", "~/home.igs", ""},
  };
  for (const Case& c : cases) {
    // Both buffers start as "x", so an expected empty tail must have been written by the split.
    char head[64] = "x", tail[64] = "x";
    DbSplitCadModelText(c.text, head, tail);
    EXPECT_STREQ(head, c.head) << c.text;
    EXPECT_STREQ(tail, c.tail) << c.text;
  }
}

TEST(CadModelText, TokensSkipLeadingDelimiters) {
  char text[] = "  one,,two ";
  char* state = nullptr;
  EXPECT_STREQ(DbStrTok(text, " ,", &state), "one");
  // A null text goes on from where state stands. The leading blanks and the double comma give no
  // empty tokens.
  EXPECT_STREQ(DbStrTok(nullptr, " ,", &state), "two");
  EXPECT_EQ(DbStrTok(nullptr, " ,", &state), nullptr);
}

TEST_F(LbcDbTest, FragmentationNeedsAnOpenDatabase) {
  float ratio = -1.0f;
  long long amount = -1;
  EXPECT_EQ(DbGetFrag(&ratio, &amount), 0);
  EXPECT_GE(ratio, 0.0f);
  EXPECT_GE(amount, 0);
  {
    // With the current database hidden for this scope, the query fails yet still sets both outputs
    // to 0, replacing the -1 put there.
    dbmodeltest::NoCurrentDb hide;
    ratio = -1.0f;
    amount = -1;
    EXPECT_EQ(DbGetFrag(&ratio, &amount), 13000007);
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(amount, 0);
  }
}

TEST_F(LbcDbTest, CadModelFoundByFileNameWhateverTheSeparators) {
  struct Model {
    std::int32_t id, key;
    const char* text;
  } models[] = {{3, 1, "/cad/a/part.x_t"}, {4, 2, "/cad/b/wing.x_t"}, {5, 1, "/cad/c/wing.x_t"}};
  // The records are built by hand: the id at the start, the text and the key at their own offsets.
  // Adding the id to the index afterwards ties it to the record's key.
  for (const Model& m : models) {
    RecordKey key;
    void* address = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_CAD_MODEL, &key, &address, DB_CAD_MODEL_RECORD_BYTES), 0);
    char* record = static_cast<char*>(address);
    std::memcpy(record, &m.id, sizeof m.id);
    std::strcpy(record + DB_CAD_MODEL_NAME, m.text);
    std::memcpy(record + DB_CAD_MODEL_CODE, &m.key, sizeof m.key);
    ASSERT_EQ(mDbAddCadModelId(m.id, key), 0);
  }
  int id = -1;
  // Two models end in wing.x_t, id 4 with key 2 and id 5 with key 1, so the key 1 decides for 5.
  // The folder and the backslashes of the searched name play no part.
  EXPECT_EQ(DbFindCadModelByFileName(1, "D:\\models\\wing.x_t", &id), 0);
  EXPECT_EQ(id, 5);
  id = -1;
  // No model has the key 3, and the failed search leaves id as it was.
  EXPECT_NE(DbFindCadModelByFileName(3, "wing.x_t", &id), 0);
  EXPECT_EQ(id, -1);
}

struct IdBoundCase {
  const char* name;
  std::vector<int> elements;
  std::vector<int> connectors;
  // The smallest connector id, or 0 when the model has no connectors.
  int minConnector;
  // One above the largest id among elements and connectors together, so 1 for an empty model.
  int nextEntity;
};

class IdBoundTest : public LbcDbTest, public ::testing::WithParamInterface<IdBoundCase> {};

TEST_P(IdBoundTest, ConnectorAndEntityBounds) {
  const IdBoundCase& c = GetParam();
  if (!c.elements.empty()) {
    // The topology cache is emptied before topology 4 is created, and the topology and grid nodes
    // must exist before the elements that refer to them.
    DbElemTopCacheReset();
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    for (int id : c.elements) {
      const int top = 4, zero = 0, nodes[4] = {1, 2, 5, 4};
      int elemId = id, conflict = 0;
      ASSERT_EQ(DbFCreateElems(1, 4, &top, &zero, &zero, nodes, -1, &elemId, &conflict), 0);
    }
  }
  for (int id : c.connectors) {
    KdbRef<Connector> connector;
    ASSERT_TRUE(Connector::insert(connector, id).isOk());
  }
  int low = -1, next = -1;
  EXPECT_EQ(DbGetMinConnectorId(&low), 0);
  EXPECT_EQ(low, c.minConnector);
  EXPECT_EQ(DbGetNextEntityId(&next), 0);
  EXPECT_EQ(next, c.nextEntity);
}

// With elements 12 and 40 and connectors 55 and 52, the lowest connector is 52 and the next entity
// is 55 + 1 = 56. The ids are given out of order so that neither bound can rest on insertion
// order.
const IdBoundCase kIdBoundCases[] = {
    {"empty_model", {}, {}, 0, 1},
    {"elements_and_connectors", {12, 40}, {55, 52}, 52, 56},
    {"elements_only", {40, 3}, {}, 0, 41},
    {"connectors_only", {}, {9, 7}, 7, 10},
};

// The case names become part of the test names, so they may hold only letters, digits and
// underscores, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Models, IdBoundTest, ::testing::ValuesIn(kIdBoundCases),
                         [](const ::testing::TestParamInfo<IdBoundCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(IdBounds, NullOutIsRefused) {
  EXPECT_EQ(DbGetMinConnectorId(nullptr), 13000242);
  EXPECT_EQ(DbGetNextEntityId(nullptr), 13000242);
}

}  // namespace
