// Attributes read through database entities: a stored surface linked by its
// model tag to a face of a box held by the kernel.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbcad.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sm/interface/smvalue.h"
#include "solidtools/pstools/psattr.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/memory/mem.h"

namespace psattrentity_test {

// Reads attributes starting from a database entity instead of a kernel tag. The fixture builds the
// link the readers depend on: a box face in the kernel, a stored surface whose blob carries the
// face's tag, and a CAD model tag entry that pairs the surface's id with that face. The tests then
// put values on the face or on its body through PsAttr and read them back by surface id, so the
// value returned shows which of the two was used. The database session opens before the kernel's
// and closes after it.
class PsAttrEntity : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), &body_), 0);
    int n = 0, *faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
    face_ = faces[0];
    PK_MEMORY_free(faces);
    // A CAD face blob (form 1010) stored as surface 3's geometry, tagged to
    // the face.
    std::vector<int32_t> blob(34, 0);
    blob[0] = 1010;
    // Equals the size of the vector above, so the two have to change together.
    blob[1] = 34;
    blob[5] = 30;
    // The tag's word is one below the number in blob[5]: 30 - 1 = 29.
    blob[29] = face_;
    surface_ = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    ASSERT_GT(surface_, 0);
    const int32_t model = geomtest::makeCadModel("box", 101867);
    const char* handles[1] = {"h"};
    // Parallel arrays of one element each: position 0 pairs the kernel's face tag with the stored
    // surface's id.
    const int kernelTags[1] = {face_}, kinds[1] = {0}, ids[1] = {surface_};
    ASSERT_EQ(SgmDbCCadModelTagEntry(model, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  }
  void TearDown() override {
    int ifail = -1;
    STOMOD(&ifail);
    GeomSession::TearDown();
  }
  // Makes a definition with a single field, number 0. A failing ASSERT in here leaves only this
  // helper, and the calling test carries on.
  static void define(const char* name, int type) {
    int def = 0;
    const int types[1] = {type};
    ASSERT_EQ(PK_ATTDEF_create(name, 1, types, &def), 0);
  }
  int body_ = 0, face_ = 0, surface_ = 0;
};

TEST_F(PsAttrEntity, PartAttributeFirstThenTheEntitysOwn) {
  define("DENSITY", SK_FIELD_DOUBLE);
  define("LAYER_IDS", SK_FIELD_INT);
  const double partRho = 7.85, faceRho = 2.5;
  ASSERT_EQ(PsAttr(face_, "DENSITY").SetDoubles(0, 1, &faceRho), 0);
  std::vector<float> reals;
  // The body has no DENSITY yet, so the read falls back to the face.
  ASSERT_EQ(PsEntityAttrGetReals(surface_, 3, "DENSITY", 0, &reals), 0);
  EXPECT_EQ(reals, (std::vector<float>{2.5f})) << "only the face has one";
  ASSERT_EQ(PsAttr(body_, "DENSITY").SetDoubles(0, 1, &partRho), 0);
  ASSERT_EQ(PsEntityAttrGetReals(surface_, 3, "DENSITY", 0, &reals), 0);
  // The stored double comes back narrowed to float, so the expected value has to be 7.85f; the
  // double 7.85 would not compare equal.
  EXPECT_EQ(reals, (std::vector<float>{7.85f})) << "the part's comes first";
  const int layers[2] = {3, 9};
  ASSERT_EQ(PsAttr(face_, "LAYER_IDS").SetInts(0, 2, layers), 0);
  std::vector<int> ints;
  ASSERT_EQ(PsEntityAttrGetInts(surface_, 3, "LAYER_IDS", 0, &ints), 0);
  EXPECT_EQ(ints, (std::vector<int>{3, 9}));
  EXPECT_NE(PsEntityAttrGetInts(surface_, 3, "NOT_THERE", 0, &ints), 0);
  // The vector still held 3 and 9 from the read before, so a failed read has to clear it.
  EXPECT_TRUE(ints.empty());
  EXPECT_NE(PsEntityAttrGetReals(surface_ + 100, 3, "DENSITY", 0, &reals), 0);
}

TEST_F(PsAttrEntity, SourceNameFromPublicationElseFeature) {
  define("PUBLICATION_NAME", SK_FIELD_STRING);
  define("FEATURE_NAME", SK_FIELD_STRING);
  // PUBLICATION_NAME is defined but has no value on the face, which sends the lookup on to the
  // feature name.
  ASSERT_EQ(PsAttr(face_, "FEATURE_NAME").SetString(0, "Pocket_3"), 0);
  char *value = nullptr, *kind = nullptr;
  ASSERT_EQ(PsEntityAttrGetSourceName(surface_, 3, "PUBLICATION_NAME", "FEATURE_NAME", 0, &value, &kind), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "Pocket_3");
  EXPECT_STREQ(kind, "Feature");
  // Both strings belong to the caller and are released before the next call overwrites the
  // pointers.
  MEM_FREE(32, value);
  MEM_FREE(32, kind);
  ASSERT_EQ(PsAttr(face_, "PUBLICATION_NAME").SetString(0, "Wing skin"), 0);
  // The face now carries both names, and the feature's is passed over.
  ASSERT_EQ(PsEntityAttrGetSourceName(surface_, 3, "PUBLICATION_NAME", "FEATURE_NAME", 0, &value, &kind), 0);
  EXPECT_STREQ(value, "Wing skin");
  EXPECT_STREQ(kind, "Publication");
  MEM_FREE(32, value);
  MEM_FREE(32, kind);
}

// A script string variable, virtual, holding "stale" before each read.
class ScriptString {
 public:
  // Begins with a two-byte buffer holding an empty string, then asks SmVirtStrAllocate for 8,
  // enough for the 6 bytes of "stale" and its terminator.
  ScriptString() {
    SmSymbInit(&cell_);
    cell_.storageClass = SM_CLASS_GLOBAL;
    cell_.dataType = SM_TYPE_STRING;
    cell_.flags = SM_FLAG_VIRTUAL_STRING;
    cell_.maxLen = 1;
    cell_.value.p = MEM_ALLOC(MEM_APPL_SM, 2);
    static_cast<char*>(cell_.value.p)[0] = '\0';
    // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be used
    // in a constructor.
    EXPECT_EQ(SmVirtStrAllocate(&cell_, 8), 0);
    // The pointer is fetched from the cell again, since the allocation may have replaced the
    // buffer.
    std::strcpy(static_cast<char*>(cell_.value.p), "stale");
  }
  // Frees the buffer the cell ends up with, which need not be the one from the constructor once a
  // reader has stored a text.
  ~ScriptString() {
    if (cell_.value.p) MEM_FREE(MEM_APPL_SM, cell_.value.p);
  }
  SmValue* cell() { return &cell_; }
  std::string text() const { return static_cast<const char*>(cell_.value.p); }
  int maxLen() const { return cell_.maxLen; }

 private:
  SmValue cell_;
};

TEST_F(PsAttrEntity, StringsOfTheEntityAndOfItsPartIntoScriptValues) {
  define("SDL/TYSA_NAME", SK_FIELD_STRING);
  define("NOTE", SK_FIELD_STRING);
  ASSERT_EQ(PsAttr(face_, "SDL/TYSA_NAME").SetString(0, "Hole_1#77|Boss_2#9;"), 0);
  // The same raw text as under the alias name, so only the definition's name decides whether it is
  // decoded.
  ASSERT_EQ(PsAttr(face_, "NOTE").SetString(0, "Hole_1#77|Boss_2#9;"), 0);
  ASSERT_EQ(PsAttr(body_, "SDL/TYSA_NAME").SetString(0, "bracket"), 0);
  struct Case {
    const char* what;
    bool part;
    const char* name;
    const char* text;
  };
  // NOTE is set on the face alone, so its empty result for the part shows that the part reader
  // does not fall back to the face. An absent attribute or definition still gives status 0 and
  // replaces "stale" with an empty string.
  const Case cases[] = {
      {"alias decoded", false, "SDL/TYSA_NAME", "Hole_1|Boss_2;"},
      {"other names kept as they are", false, "NOTE", "Hole_1#77|Boss_2#9;"},
      {"the part's own", true, "SDL/TYSA_NAME", "bracket"},
      {"none on the part: empty", true, "NOTE", ""},
      {"no such definition: empty", false, "ABSENT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptString s;
    const int st = c.part ? PsEntityPartAttrGetString(surface_, 3, c.name, 0, s.cell())
                          : PsEntityAttrGetString(surface_, 3, c.name, 0, s.cell());
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s.text(), c.text);
    // For "bracket" this is 7 + 1 = 8, and for an empty result 1, so the room of 8 asked for at
    // the start does not simply stay.
    EXPECT_EQ(s.maxLen(), static_cast<int>(std::strlen(c.text)) + 1) << "room for the text and one more";
  }
  // An entity without a model tag: the lookup's status, the value untouched.
  ScriptString s;
  EXPECT_NE(PsEntityAttrGetString(surface_ + 100, 3, "NOTE", 0, s.cell()), 0);
  EXPECT_NE(PsEntityPartAttrGetString(surface_ + 100, 3, "NOTE", 0, s.cell()), 0);
  EXPECT_EQ(s.text(), "stale");
}

}  // namespace psattrentity_test
