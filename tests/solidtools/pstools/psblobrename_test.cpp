// Renaming a CAD model's stored path: the name, and the first occurrence of
// the old base name in the part information of its tag entries.
#include "solidtools/pstools/psblobrename.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/util/dbcad.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace psblobrename_test {

// Renames a stored CAD model and checks both its path and the part information of its tag entries.
// The helpers read and write the database records directly, so the tests see what EdsPsBlobRename
// left there. The old base name comes from the stored path and the new one from the path passed
// in; entries of other models stay as they are.
class PsBlobRename : public geomtest::GeomSession {
 protected:
  static std::string modelName(int32_t model) {
    void* a = nullptr;
    if (mDbGetCadModelReadKeyId(model, &a) != 0) return "?";
    const char* n = static_cast<const char*>(a) + DB_CAD_MODEL_NAME;
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    return std::string(n, strnlen(n, DB_CAD_MODEL_NAME_BYTES));
  }
  static void setInfo(int32_t tag, const std::string& text) {
    void* a = nullptr;
    ASSERT_EQ(mDbGetCadModelTagWriteKeyId(tag, &a), 0);
    // Clears the whole 256-byte field first, so no tail of a longer text survives. The text must
    // fit in those 256 bytes.
    std::memset(static_cast<char*>(a) + 8, 0, 256);
    std::memcpy(static_cast<char*>(a) + 8, text.data(), text.size());
  }
  static std::string info(int32_t tag) {
    void* a = nullptr;
    if (mDbGetCadModelTagReadKeyId(tag, &a) != 0) return "?";
    const char* t = static_cast<const char*>(a) + 8;
    return std::string(t, strnlen(t, 256));
  }
};

TEST_F(PsBlobRename, NewBaseNameReplacesTheFirstOccurrence) {
  const int32_t model = geomtest::makeCadModel("/old/dir/wing.prt", 101254);
  ASSERT_GT(model, 0);
  const int32_t t1 = geomtest::makeTag(model, 11), t2 = geomtest::makeTag(model, 12), t3 = geomtest::makeTag(model, 13);
  const int32_t other = geomtest::makeCadModel("/x/wing.prt", 101254);
  const int32_t t4 = geomtest::makeTag(other, 14);
  setInfo(t1, "UG:wing.prt:face:3 copy of wing.prt");
  setInfo(t2, "");
  setInfo(t3, "no base name here");
  setInfo(t4, "UG:wing.prt:edge:1");
  ASSERT_EQ(EdsPsBlobRename(model, "/new/place/wing_v2.prt"), 0);
  EXPECT_EQ(modelName(model), "/new/place/wing_v2.prt");
  // The base name grows from 8 to 11 characters, so the rest of the text has to move up by 3
  // instead of being overwritten.
  EXPECT_EQ(info(t1), "UG:wing_v2.prt:face:3 copy of wing.prt");
  EXPECT_EQ(info(t2), "");
  EXPECT_EQ(info(t3), "no base name here");
  EXPECT_EQ(info(t4), "UG:wing.prt:edge:1") << "another model's entry";
}

TEST_F(PsBlobRename, SameBaseNameOnlyStoresThePath) {
  const int32_t model = geomtest::makeCadModel("/old/wing.prt", 101254);
  const int32_t t1 = geomtest::makeTag(model, 11);
  // Holds the full old path, so replacing whole paths instead of base names would show up here.
  setInfo(t1, "/old/wing.prt");
  ASSERT_EQ(EdsPsBlobRename(model, "/elsewhere/wing.prt"), 0);
  EXPECT_EQ(modelName(model), "/elsewhere/wing.prt");
  EXPECT_EQ(info(t1), "/old/wing.prt");
}

TEST_F(PsBlobRename, MissingModelIsAFailure) {
  // This test stores no model, so the id has nothing to match.
  EXPECT_EQ(EdsPsBlobRename(4242, "/a/b.prt"), DB_STS_CAD_MODEL_NOT_FOUND);
}

}  // namespace psblobrename_test
