// Named attributes on kernel entities of a box, the owning part of its
// entities, and the decoding of alias names.
#include "solidtools/pstools/psattr.h"
#include "solidtools/pstools/psfilename.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"

namespace psattr_test {

// Runs named attributes against a live kernel session: the fixture starts the kernel, registers a
// 1 x 2 x 3 box, and keeps the body's tag and that of the first face listed as the entities to
// hang attributes on. The string and number tests write through one PsAttr and read through
// another on the same entity and name, so what is read does not come from the writer's own
// members. The caller owns what the getters return: text goes back with free, number arrays with
// PK_MEMORY_free. The alias and file-name tests work on plain strings and need no session.
class PsAttrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int journal = 0, len = 6;
    int ifail = -1;
    // len has to match the six characters of the name, and the session has to be running before a
    // body can be registered.
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), &body_), 0);
    int n = 0, *faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
    // The tag is copied out before the array is freed. Which side of the box it belongs to makes
    // no difference to the tests.
    face_ = faces[0];
    PK_MEMORY_free(faces);
  }
  void TearDown() override {
    int ifail = -1;
    STOMOD(&ifail);
  }
  int body_ = 0, face_ = 0;
};

TEST_F(PsAttrTest, WithoutNameOrEntity) {
  PsAttr noName(face_, "");
  // Starts non-null, so the null seen afterwards must have been written by GetName, which reports
  // success for an empty name.
  const char* name = "x";
  EXPECT_EQ(noName.GetName(&name), 0);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(noName.GetName(nullptr), PS_ATTR_NULL_OUTPUT);
  EXPECT_EQ(noName.FindDefinition(), PS_ATTR_NO_NAME);
  EXPECT_EQ(noName.FindAttribute(), PS_ATTR_NO_NAME);
  EXPECT_EQ(noName.DefineAttribute(), PS_ATTR_NO_NAME);
  EXPECT_EQ(noName.SetString(0, "v"), PS_ATTR_NO_NAME);
  // The name is usable here, so the status can only come from the missing entity.
  PsAttr noEntity(0, "DENSITY");
  EXPECT_EQ(noEntity.EnsureAttribute(), PS_ATTR_NO_ENTITY);
  int n = 0;
  double* values = nullptr;
  EXPECT_EQ(noEntity.GetDoubles(0, &n, &values), PS_ATTR_NO_ENTITY);
  PsAttr undefined(face_, "NOT_DEFINED");
  EXPECT_EQ(undefined.FindDefinition(), PS_ATTR_NO_DEFINITION);
}

TEST_F(PsAttrTest, StringsAreDefinedCreatedAndReadBack) {
  {
    PsAttr a(body_, "PART_NAME");
    // Nothing is defined beforehand: SetString makes both the definition and the attribute on its
    // way, which is why both tags are set afterwards.
    EXPECT_EQ(a.SetString(0, "bracket"), 0);
    EXPECT_NE(a.definitionTag(), 0);
    EXPECT_NE(a.attributeTag(), 0);
  }
  // A new accessor finds the same attribute.
  PsAttr b(body_, "PART_NAME");
  int length = 0;
  char* text = nullptr;
  ASSERT_EQ(b.GetString(0, &length, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "bracket");
  // The length leaves out the terminator.
  EXPECT_EQ(length, 7);
  std::free(text);
  const int attribute = b.attributeTag();
  EXPECT_EQ(b.CreateAttribute(), 0);
  EXPECT_EQ(b.attributeTag(), attribute) << "the existing attribute is kept";
  // The second field is empty: null and 0.
  ASSERT_EQ(b.GetString(1, &length, &text), 0);
  // An empty field counts as success. text still held the freed pointer before this call, so the
  // null is the call's own doing.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
  // Another entity has none.
  PsAttr c(face_, "PART_NAME");
  // The definition exists by now, made through the body, so the status reports the missing
  // attribute and not a missing definition.
  EXPECT_EQ(c.GetString(0, &length, &text), PS_ATTR_NOT_FOUND);
}

TEST_F(PsAttrTest, NumbersOnADefinitionOfNumberFields) {
  int def = 0;
  // The field numbers given to the setters and getters below index this array: 0 takes doubles, 1
  // takes ints.
  const int types[2] = {SK_FIELD_DOUBLE, SK_FIELD_INT};
  ASSERT_EQ(PK_ATTDEF_create("DENSITY", 2, types, &def), 0);
  PsAttr a(face_, "DENSITY");
  const double rho[1] = {7.85e-9};
  const int ids[3] = {4, 5, 6};
  EXPECT_EQ(a.SetDoubles(0, 1, rho), 0);
  EXPECT_EQ(a.SetInts(1, 3, ids), 0);
  PsAttr b(face_, "DENSITY");
  int n = 0;
  double* d = nullptr;
  ASSERT_EQ(b.GetDoubles(0, &n, &d), 0);
  ASSERT_EQ(n, 1);
  // Compared exactly: the double has to come back unrounded, without a pass through float.
  EXPECT_EQ(d[0], 7.85e-9);
  PK_MEMORY_free(d);
  int* iv = nullptr;
  ASSERT_EQ(b.GetInts(1, &n, &iv), 0);
  EXPECT_EQ(std::vector<int>(iv, iv + n), (std::vector<int>{4, 5, 6}));
  PK_MEMORY_free(iv);
  // The kernel's field-type failure passes through, its error cleared.
  EXPECT_NE(b.GetInts(0, &n, &iv), 0);
  int last = -1;
  PK_ERROR_ask_last(&last);
  EXPECT_EQ(last, 0);
}

TEST_F(PsAttrTest, PartOfEveryEntity) {
  int part = -1;
  // A body is its own part, while a face, the face's surface and an edge lead back to the body
  // that holds them.
  EXPECT_EQ(PsEntityGetPart(body_, &part), 0);
  EXPECT_EQ(part, body_);
  EXPECT_EQ(PsEntityGetPart(face_, &part), 0);
  EXPECT_EQ(part, body_);
  int surf = 0;
  ASSERT_EQ(PK_FACE_ask_surf(face_, &surf), 0);
  EXPECT_EQ(PsEntityGetPart(surf, &part), 0);
  EXPECT_EQ(part, body_);
  int n = 0, *edges = nullptr;
  ASSERT_EQ(PK_FACE_ask_edges(face_, &n, &edges), 0);
  EXPECT_EQ(PsEntityGetPart(edges[0], &part), 0);
  EXPECT_EQ(part, body_);
  PK_MEMORY_free(edges);
  EXPECT_NE(PsEntityGetPart(987654, &part), 0);
  // A failed lookup resets the output to 0, since part still held the body's tag from the call
  // before.
  EXPECT_EQ(part, 0);
}

// Decoding drops each '#' and what follows it up to the next '|' or ';', which stays: "A#1;B#2|C"
// becomes "A;B|C". A '#' with no separator after it, as in "Hole_1#77", is left alone.
TEST(PsAttrAlias, DecodesOnlyAliasDefinitions) {
  struct Case {
    const char* definition;
    const char* value;
    const char* expected;
  };
  for (const Case& c :
       {Case{"SDL/TYSA_NAME", "Hole_1#77|Boss_2#9;", "Hole_1|Boss_2;"},
        Case{"ATTRIB_XGENERIC_ALIAS", "A#1;B#2|C", "A;B|C"},
        Case{"OTHER_NAME", "Hole_1#77|Boss_2#9;", "Hole_1#77|Boss_2#9;"},
        Case{"SDL/TYSA_NAME", "Hole_1#77", "Hole_1#77"}, Case{"SDL/TYSA_NAME", "Hole_1|Boss", "Hole_1|Boss"}}) {
    // The decoder gets the address of the pointer, so it needs a heap copy and not the literal,
    // and the pointer it leaves behind is the one freed.
    char* value = strdup(c.value);
    EXPECT_EQ(PsAttrDecodeAlias(&value, c.definition), 0);
    EXPECT_STREQ(value, c.expected) << c.definition << " " << c.value;
    std::free(value);
  }
}

}  // namespace psattr_test

namespace psattr_test {

// The room includes the terminator: 5 just fits "part", while 3 cuts it to "pa". The extension
// starts at the last dot, so "wing.v2.xmt_txt" keeps "wing.v2" and ".hidden" leaves nothing.
TEST(PsFileName, BaseNameAfterEverySeparator) {
  struct Case {
    const char* path;
    int room;
    const char* expected;
  };
  for (const Case& c : {Case{"/a/b/part.x_t", 5, "part"}, Case{"/a/b/part.x_t", 3, "pa"},
                        Case{"DISK:[dir.sub]model.db", 64, "model"}, Case{"C:\\w\\wing.v2.xmt_txt", 64, "wing.v2"},
                        Case{"~user", 64, "user"}, Case{"/tmp/.hidden", 64, ""}, Case{"plain", 64, "plain"}}) {
    char out[64];
    // The filler makes a missing terminator show up as trailing x's in the comparison.
    std::memset(out, 'x', sizeof out);
    PsFileBaseName(c.path, c.room, out);
    EXPECT_STREQ(out, c.expected) << c.path << " " << c.room;
  }
}

}  // namespace psattr_test
