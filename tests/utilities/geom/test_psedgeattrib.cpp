#include <gtest/gtest.h>

#include "utilities/geom/psedgeattrib.h"

namespace psedgeattrib_test {

// A small kernel: entity 10 is a face, 11 an edge of body 100 (type 5604,
// attribute 77 of definition 3), 12 an edge of body 101 (type 5601), 13 an
// edge whose body query fails, 14 an edge of body 102 whose type query fails,
// 15 an entity the kernel cannot describe, 16 one with a single item.
struct FakeKernel {
  static void enquire(int entity, int room, int* items, int* nItems, int* ifail) {
    EXPECT_EQ(room, 5);
    *ifail = 0;
    *nItems = 2;
    items[0] = entity;
    items[1] = UTL_PS_CLASS_EDGE;
    if (entity == 10) items[1] = 5003;
    if (entity == 15) *ifail = 1;
    if (entity == 16) *nItems = 1;
  }
  static int body(int edge, int* b) {
    if (edge == 13) return 904;
    *b = edge == 11 ? 100 : edge == 12 ? 101 : 102;
    return 0;
  }
  static int type(int b, int* t) {
    if (b == 102) return 905;
    *t = b == 100 ? UTL_PS_BODY_TYPE_ATTRIBUTED : 5601;
    return 0;
  }
  static int first(int entity, int def, int* a) {
    EXPECT_EQ(entity, 100);
    *a = def == 3 ? 77 : 0;
    return def == 9 ? 906 : 0;
  }
};

class PsEdgeBodyFirstAttribTest : public testing::Test {
 protected:
  void SetUp() override {
    const UtlPsKernelQueries q{FakeKernel::enquire, FakeKernel::body, FakeKernel::type, FakeKernel::first};
    UtlPsSetKernelQueries(&q);
  }
  void TearDown() override { UtlPsSetKernelQueries(nullptr); }
};

TEST_F(PsEdgeBodyFirstAttribTest, AnswersByEntityClassAndBodyType) {
  struct Case {
    int entity, def, status, attrib;
  } cases[] = {
      {11, 3, 0, 77},   // edge of an attributed body
      {11, 4, 0, 0},    // no attribute of that definition
      {11, 9, 906, 0},  // attribute query error returned
      {10, 3, 0, 0},    // a face
      {12, 3, 0, 0},    // edge of a body of another type
      {13, 3, 904, 0},  // body query error
      {14, 3, 905, 0},  // type query error
      {15, 3, 0, 0},    // entity enquiry fails
      {16, 3, 0, 0},    // too few items
  };
  for (const Case& c : cases) {
    int attrib = -1;
    EXPECT_EQ(PsEdgeBodyFirstAttrib(c.entity, c.def, &attrib), c.status) << c.entity << " " << c.def;
    EXPECT_EQ(attrib, c.attrib) << c.entity << " " << c.def;
  }
}

TEST(PsEdgeBodyFirstAttribNoKernel, GivesNoAttribute) {
  UtlPsSetKernelQueries(nullptr);
  int attrib = -1;
  EXPECT_EQ(PsEdgeBodyFirstAttrib(11, 3, &attrib), 0);
  EXPECT_EQ(attrib, 0);
}

}  // namespace psedgeattrib_test
