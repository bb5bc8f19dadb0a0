// By-reference entries of the material binding file.
#include "bindings/db/dbfmpbltentries.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings/db/dbfmpblt.h"
#include "db/fa/mp/dbmatldefn.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/catalogtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// The entries take their integers by address, so even fixed inputs need an object to point to.
const int kFmpEntry0 = 0, kFmpEntry1 = 1;

class DbFmpEntries : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    SmInit();
    if (!SmBltFind("db_get_all_const_model")) DbFmpBltRegister();
    smtest::Clean({});
    // run() declares n and nm, so both are removed before and after each test.
    SmSymbDeleteGlobal("n");
    SmSymbDeleteGlobal("nm");
  }
  void TearDown() override {
    smtest::Clean({});
    SmSymbDeleteGlobal("n");
    SmSymbDeleteGlobal("nm");
    femtest::FemSession::TearDown();
  }
  // Joins the lines the script wrote with one blank between them, so the two lines "0" and "1"
  // would come back as "0 1".
  static std::string run(const std::string& text) {
    std::string all;
    for (const std::string& l : smtest::Run("INTEGER n\nSTRING nm[32]\n" + text)) all += (all.empty() ? "" : " ") + l;
    return all;
  }
};

}  // namespace

// Texts travel as an address and a length, without a terminator. Blanks at the end of an input do
// not count: the material is created with 14 characters plus 2 blanks and found again with 14 plus
// 6.
TEST_F(DbFmpEntries, MaterialTextsAreCutAndPadded) {
  int id = 0;
  ASSERT_EQ(
      DB_CREATE_MATERIAL("aluminium-6061  ", 16, "plate", 5, &kFmpEntry1, &kFmpEntry1, &kFmpEntry1, &kFmpEntry0, &id),
      0);
  // The output buffers come back padded with blanks and not terminated, so the checks build
  // strings with an explicit length.
  char name[8], description[12];
  int category = 0, linearity = 0, directionality = 0, type = -1, hasValues = -1;
  EXPECT_EQ(DB_GET_MATERIAL(&id, name, 8, &category, &linearity, &directionality, description, 12, &type, &hasValues),
            0);
  // Seven characters and a blank: a name that is too long does not use the last position of the 8.
  EXPECT_EQ(std::string(name, 8), "alumini ");
  EXPECT_EQ(std::string(description, 12), "plate       ");
  EXPECT_EQ(hasValues, 0);
  int found = 0;
  EXPECT_EQ(DB_GET_MATERIAL_ID_FROM_NAME("aluminium-6061      ", 20, &found), 0);
  EXPECT_EQ(found, id);
  int count = -1;
  EXPECT_EQ(DB_COUNT_MATERIALS(&count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(DB_GET_ALL_MATERIAL_NAMES(), 0);
  char walked[20];
  int walkedId = 0;
  EXPECT_EQ(DB_GET_NEXT_MATERIAL_NAME(walked, 20, &walkedId, &category, &linearity, &directionality, &type), 0);
  EXPECT_EQ(std::string(walked, 20), "aluminium-6061      ");
  // One material exists, so the second step of the walk already reports the end.
  EXPECT_EQ(DB_GET_NEXT_MATERIAL_NAME(walked, 20, &walkedId, &category, &linearity, &directionality, &type), 13000117);
}

// Scripts and entries advance one common position. The script opens the walk, the entry takes
// model 1 and the script then gets model 2. Opening it again from the entry restarts it for the
// script too.
TEST_F(DbFmpEntries, WalksAreSharedWithTheBuiltins) {
  ASSERT_EQ(DbCreateConstitutiveModel(32, 1, "Elastic", 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(32, 2, "Plastic", 2), 0);
  ASSERT_EQ(run("write(db_get_all_const_model(32))"), "0");
  const int code = 32;
  int model = 0;
  char name[10];
  EXPECT_EQ(DB_GET_NEXT_CONST_MODEL(&code, &model, name, 10), 0);
  EXPECT_EQ(model, 1);
  EXPECT_EQ(std::string(name, 10), "Elastic   ");
  EXPECT_EQ(run("write(db_get_next_const_model(32, n, nm), n, nm)"), "0 2 Plastic");
  EXPECT_EQ(DB_GET_ALL_CONST_MODEL(&code), 0);
  EXPECT_EQ(run("write(db_get_next_const_model(32, n, nm), n)"), "0 1");
  // The walk ends for both, and no walk is left going after the end.
  EXPECT_EQ(DB_GET_NEXT_CONST_MODEL(&code, &model, name, 10), 0);
  EXPECT_EQ(model, 2);
  // The entry has just taken the last model, so the script meets the end (13000117), and its next
  // call finds no open walk (13000085).
  EXPECT_EQ(run("write(db_get_next_const_model(32, n, nm), db_get_next_const_model(32, n, nm))"), "13000117 13000085");
}

TEST_F(DbFmpEntries, LaminateByNameFillsItsLayers) {
  int ply = 0, lam = 0;
  ASSERT_EQ(DB_CREATE_MATERIAL("ply", 3, "", 0, &kFmpEntry1, &kFmpEntry1, &kFmpEntry1, &kFmpEntry0, &ply), 0);
  ASSERT_EQ(DB_CREATE_MATERIAL("lam", 3, "", 0, &kFmpEntry1, &kFmpEntry1, &kFmpEntry1, &kFmpEntry0, &lam), 0);
  // Layer names lie back to back in fields of 32 characters: 3 + 29 blanks each, so the second
  // name starts at offset 32.
  std::string names = "ply" + std::string(29, ' ') + "ply" + std::string(29, ' ');
  const float thick[2] = {0.1f, 0.2f}, orient[2] = {0.0f, 45.0f}, offset = 0.0f;
  const int two = 2, convention = 1, flag = 0, three = 3;
  ASSERT_EQ(DB_SET_COMP_LAM("lam", 3, &two, names.c_str(), thick, orient, &convention, &offset, &flag), 0);
  char out[3 * 32];
  // The -1 presets reveal which elements the call writes. Room is given for three layers but the
  // laminate has two, so t[2] must still be -1 afterwards while the status is 0.
  float t[3] = {-1.0f, -1.0f, -1.0f}, o[3] = {-1.0f, -1.0f, -1.0f}, off = -1.0f;
  int conv = 0, offFlag = -1;
  EXPECT_EQ(DB_GET_MATERIAL_BY_NAME("lam", 3, &three, out, t, o, &conv, &off, &offFlag), 0);
  EXPECT_EQ(std::string(out, 32), "ply" + std::string(29, ' '));
  EXPECT_FLOAT_EQ(t[1], 0.2f);
  EXPECT_FLOAT_EQ(o[1], 45.0f);
  EXPECT_FLOAT_EQ(t[2], -1.0f);
  float angle = 0.0f;
  // Layers count from 1, so layer 2 is the one with orient[1], 45 degrees.
  const int layer = 2;
  EXPECT_EQ(DB_GET_LAM_LYR_ORIENT_LYRID(&lam, &layer, &angle), 0);
  EXPECT_FLOAT_EQ(angle, 45.0f);
  int attr = 0;
  // A selector without an attribute is no error: the status is 0 and the value is -9999.
  const int selector = 9;
  EXPECT_EQ(DB_GET_MATERIAL_ATTR(&lam, &selector, &attr), 0);
  EXPECT_EQ(attr, -9999);
}
