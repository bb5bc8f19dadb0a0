// Geometry that carries loads or boundary conditions is reversed only when
// the user agrees or a batch answer stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcgeomref.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmwrite.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmreverseloadstest {

// The form hook is a plain function without a context argument, so the answer it gives and the
// codes it saw are kept in namespace variables that a test sets and clears around its calls.
int gButton = 0;
std::vector<int> gCodes;
// Takes the place of the dialog: it notes which question was put and presses the button the test
// has chosen, so a test can check both that a question came up and what its answer led to.
int recordForm(int code, int, const char*, const char*, int, const int*, int) {
  gCodes.push_back(code);
  return gButton;
}

class SgmReverseLoads : public lbctest::LbcDbTest {
 protected:
  // The database session of the base class has to exist before the geometry methods are installed
  // on it. The form hook found here is kept so that TearDown can put it back.
  void SetUp() override {
    LbcDbTest::SetUp();
    dbInstallGeometryMethods();
    DbGeometryRegisterEvalHooks();
    previous_ = UiSetFormHook(recordForm);
    gCodes.clear();
  }
  // Undoes SetUp in reverse: the hook goes first, so that recordForm is not left behind for other
  // tests, and the base class closes the session last.
  void TearDown() override {
    UiSetFormHook(previous_);
    // The group record and current-group caches name this database's groups.
    (void)DbGetGroup(nullptr);
    LbcDbTest::TearDown();
  }
  // The height y sets the curves of one test apart; otherwise each is the same line of length 3
  // along x.
  static int writeCurve(float y) {
    const float a[3] = {0, y, 0}, b[3] = {3, y, 0};
    return sgmtest::writtenCurve(sgmtest::lineBlob(a, b), 0.005f);
  }
  static void apply(int lbc, int type, int id, int sub = 0) {
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, &type, &id, &sub), 0);
  }
  // Word 4 of a stored curve blob is its direction: 0 as written here, 1 once reversed. It is read
  // from the database, so it shows what was really stored.
  static int direction(int curve) {
    const int32_t* blob = nullptr;
    EXPECT_EQ(DbGetCurveBlob(curve, &blob), 0);
    return blob[4];
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmReverseLoads, ReferencesByApplicationRegions) {
  apply(makeLbc("force"), 2, 40);
  apply(makeLbc("edge load"), 149, 50, 2);  // a sub-entity of surface 50
  // Type and id must both match: curve 41 has the wrong id, and type 4 with id 40 the wrong type.
  // Surface 50 counts as referenced although its load was applied to a sub-entity under type 149.
  const struct { int type, id, referenced; } rows[] = {{2, 40, 1}, {2, 41, 0}, {3, 50, 1}, {4, 40, 0}};
  for (const auto& r : rows) {
    int flag = -1;
    ASSERT_EQ(DbLbcGeometryIsReferenced(r.type, r.id, &flag), 0) << r.type << " " << r.id;
    EXPECT_EQ(flag, r.referenced) << r.type << " " << r.id;
  }
}

TEST_F(SgmReverseLoads, TheAnswerDecidesWhetherALoadedCurveIsReversed) {
  // Buttons of the question and their answers: 0 go on (1), 1 leave (2),
  // 2 go on for all (3), 3 leave all (5), 4 cancel (4).
  struct Case {
    int button, acceptAll, refuseAll;
    bool asked, reversed;
    int status, acceptAfter, refuseAfter;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, true, true, 0, 0, 0},
      {1, 0, 0, true, false, 0, 0, 0},
      {2, 0, 0, true, true, 0, 1, 0},
      {3, 0, 0, true, false, 0, 0, 1},
      {4, 0, 0, true, false, SGM_STS_USER_CANCEL, 0, 0},
      {1, 1, 0, false, true, 0, 1, 0},   // accept-all stands
      {0, 0, 1, false, false, 0, 0, 1},  // refuse-all stands
  };
  for (const Case& c : cases) {
    // The position in the table, found from the element's address, gives each case its own height
    // and its own load name, such as "pin 3". It depends on c being a reference into the vector,
    // not a copy.
    const int index = static_cast<int>(&c - cases.data());
    const int loaded = writeCurve(static_cast<float>(index));
    apply(makeLbc(("pin " + std::to_string(index)).c_str()), 2, loaded);
    gCodes.clear();
    gButton = c.button;
    int acceptAll = c.acceptAll, refuseAll = c.refuseAll, status = -1;
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetCurveBlob(loaded, &stored), 0);
    // The reversal takes a writable blob, so it gets a copy of the stored one; word 1 is the
    // length in words.
    std::vector<int32_t> blob(stored, stored + stored[1]);
    SgmDbReverseCurve(loaded, blob.data(), 0, &acceptAll, &refuseAll, &status);
    EXPECT_EQ(status, c.status) << "button " << c.button;
    EXPECT_EQ(direction(loaded), c.reversed ? 1 : 0) << "button " << c.button;
    // The two rows with a standing batch answer set a button that would give the opposite result,
    // so they fail if the question is asked after all.
    EXPECT_EQ(gCodes.size(), c.asked ? 1u : 0u) << "button " << c.button;
    if (c.asked) {
      EXPECT_EQ(gCodes.front(), SGM_ASK_REVERSE_WITH_LOADS);
    }
    EXPECT_EQ(acceptAll, c.acceptAfter) << "button " << c.button;
    EXPECT_EQ(refuseAll, c.refuseAfter) << "button " << c.button;
  }
  // A curve without loads is reversed without a question.
  const int free = writeCurve(20);
  gCodes.clear();
  // Refuse-all is set on purpose: the result is still 0, so a batch refusal holds back only
  // geometry that carries loads.
  int acceptAll = 0, refuseAll = 1;
  EXPECT_EQ(SgmDbAskReverseWithLoads(2, free, &acceptAll, &refuseAll), 0);
  EXPECT_TRUE(gCodes.empty());
}

}  // namespace sgmreverseloadstest
