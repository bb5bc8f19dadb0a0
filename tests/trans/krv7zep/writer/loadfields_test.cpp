// Field values of the load writers at element nodes: function fields are
// evaluated through the field library.
#include <cstring>

#include "db/fa/field/dbfield.h"
#include "fields/eval/fldeval.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/writer/loadfields.h"

namespace {

class LoadFieldsTest : public modeldbtest::ModelDbTest {};

// The field is created in the database, read back into the model through dbGet, and evaluated at
// the nodes of a triangle. The evaluator is installed before any value is asked for.
TEST_F(LoadFieldsTest, FunctionFieldIsEvaluatedAtTheElementNodes) {
  openFresh("loadfields");
  FldInstallEvaluator();
  // With x at 0, 1.5 and 4 the formula gives 1, 4 and 9.
  const char* text = "2*'X+1";
  int id = 0;
  ASSERT_EQ(DbFCreateField(&id, "ByX", DB_FIELD_SPATIAL, 0, -1, -1, 1, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 1, 0, 0,
                           static_cast<int>(std::strlen(text)), 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  auto* field = new GTraC::Field(id);
  fieldStore().insert(field);
  field->dbGet();
  ASSERT_EQ(field->kind(), 0);

  const float xs[3] = {0.0f, 1.5f, 4.0f};
  for (int i = 0; i < 3; ++i) nodeStore().insert(new GTraC::Node(i + 1, xs[i], 0.0f, 0.0f, 0, 0));
  const int nodes[3] = {1, 2, 3};
  auto* tria = new GTraC::Element(7, 3, 3, nodes);
  elementStore().insert(tria);

  // Filled with -1, so the zeros expected in the last two slots must have been written by the
  // call. The room of 5 is larger than the triangle's 3 nodes on purpose.
  float out[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(loadFieldAtElementNodes(field, tria, 5, out), 0);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 4.0f);
  EXPECT_FLOAT_EQ(out[2], 9.0f);
  EXPECT_EQ(out[3], 0.0f) << "slots past the element's nodes stay 0";
  EXPECT_EQ(out[4], 0.0f);
}

}  // namespace
