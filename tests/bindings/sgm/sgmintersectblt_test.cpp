// The intersection built-ins called by name from scripts, against values
// worked by hand: angles and distances of plane pairs, and where a straight
// line crosses a plane.
#include "bindings/sgm/sgmintersectblt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/geom/geomtestblobs.h"

namespace {

bool endsWith(const std::string& line, const std::string& tail) {
  return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

const char* const kIntersectGlobals[] = {"st", "ang", "dist",  "rel", "n",  "pts", "blob", "p1", "n1",
                                         "p2", "n2",  "short", "c1",  "c2", "prm", "dst",  "q1", "q2"};

class SgmIntersectBlt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SgmBltIntersectRegister();
    bindingtest::cleanScript(kIntersectGlobals);
  }
  void TearDown() override { bindingtest::cleanScript(kIntersectGlobals); }
  static std::string run(const std::string& text) {
    std::string all;
    for (const std::string& l : smtest::Run(text)) all += (all.empty() ? "" : " ") + l;
    return all;
  }
  // Declares the global real array `name` and copies the words in.
  static void setWords(const char* name, const std::vector<int32_t>& words) {
    run("REAL " + std::string(name) + "(" + std::to_string(words.size()) + ")");
    SmValue* cell = SmSymbFindGlobal(name);
    ASSERT_NE(cell, nullptr);
    std::memcpy(SmSymbDataPtr(cell), words.data(), words.size() * sizeof(int32_t));
  }
};

TEST_F(SgmIntersectBlt, PlanePairsByRelation) {
  const struct {
    const char* n2;
    const char* p2;
    const char* line;
  } cases[] = {
      // Normals (0,0,1) and (0,1,1): 45 degrees apart.
      {"[0.0, 1.0, 1.0]", "[0.0, 0.0, 3.0]", "0 45. 0. 0"},
      // Parallel, plane 2 through z = 3: distance 3 along n1.
      {"[0.0, 0.0, 2.0]", "[5.0, 1.0, 3.0]", "1 0. 3. 1"},
      {"[0.0, 0.0, -1.0]", "[0.0, 0.0, -2.0]", "1 0. -2. 1"},
      // A normal shorter than the tolerance.
      {"[0.0, 0.0, 0.0]", "[0.0, 0.0, 3.0]", "2 0. 0. 2"},
  };
  for (const auto& c : cases) {
    const std::string line = run(std::string("REAL ang, dist\nINTEGER rel, st\nst = get_plane_plane_info([0.0, 0.0, "
                                             "0.0], [0.0, 0.0, 1.0], ") +
                                 c.p2 + ", " + c.n2 + ", 0.0001, ang, dist, rel)\nwrite(st, ang, dist, rel)");
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.n2 << ": " << SmMsgFirstText();
    EXPECT_EQ(line, c.line) << c.n2;
    bindingtest::cleanScript(kIntersectGlobals);
  }
}

TEST_F(SgmIntersectBlt, LineCrossesPlaneWhereWorkedByHand) {
  // From (0,0,0) to (2,2,2) crosses z = 0.5 at (0.5,0.5,0.5), t = 0.25.
  const float a[3] = {0, 0, 0}, b[3] = {2, 2, 2};
  setWords("blob", geomtest::lineBlob(a, b));
  const std::string line =
      run("REAL pts(8)\nINTEGER n\n"
          "intersect_plane_curve([0.0, 0.0, 1.0, 0.5], blob, 2, n, pts)\n"
          "write(n, mth_abs(pts(1) - 0.5) < 1.0e-5, mth_abs(pts(2) - 0.5) < 1.0e-5, mth_abs(pts(3) - 0.5) < 1.0e-5, "
          "mth_abs(pts(4) - 0.25) < 1.0e-5)");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  // Without a database the tolerance read reports and falls back to the
  // default; the script's own line comes last.
  EXPECT_TRUE(endsWith(line, "1 TRUE TRUE TRUE TRUE")) << line;
  // A plane the line never reaches.
  const std::string none = run("intersect_plane_curve([0.0, 0.0, 1.0, 9.0], blob, 2, n, pts)\nwrite(n)");
  EXPECT_TRUE(none == "0" || endsWith(none, " 0")) << none;
}

TEST_F(SgmIntersectBlt, CurvesCrossWhereWorkedByHand) {
  // The diagonals of the square [0, 2]^2 meet at (1, 1, 0), halfway along both.
  const float a0[3] = {0, 0, 0}, a1[3] = {2, 2, 0}, b0[3] = {0, 2, 0}, b1[3] = {2, 0, 0};
  setWords("c1", geomtest::lineBlob(a0, a1));
  setWords("c2", geomtest::lineBlob(b0, b1));
  const std::string line =
      run("REAL prm(20), dst(10), q1(30), q2(30)\nINTEGER n\n"
          "intersect_curve_curve(c1, c2, 0.001, 10, n, prm, dst, q1, q2)\n"
          "write(n, mth_abs(prm(1) - 0.5) < 1.0e-5, mth_abs(prm(2) - 0.5) < 1.0e-5, dst(1) < 1.0e-5, "
          "mth_abs(q1(1) - 1.0) < 1.0e-5, mth_abs(q2(2) - 1.0) < 1.0e-5)");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_TRUE(endsWith(line, "1 TRUE TRUE TRUE TRUE TRUE")) << line;
  // Parallel lines a unit apart: the closest pair, one result.
  const float c0[3] = {0, 1, 0}, cc[3] = {2, 3, 0};
  setWords("c2", geomtest::lineBlob(c0, cc));
  const std::string apart =
      run("intersect_curve_curve(c1, c2, 0.001, 10, n, prm, dst, q1, q2)\n"
          "write(n, mth_abs(dst(1) - 0.7071068) < 1.0e-4)");
  EXPECT_TRUE(endsWith(apart, "1 TRUE")) << apart;
  // The value: pairs within the tolerance, 0 for the parallel lines and 1
  // for the crossing diagonals.
  const std::string value =
      run("INTEGER k = -1\nk = intersect_curve_curve(c1, c2, 0.001, 10, n, prm, dst, q1, q2)\nwrite(k)");
  EXPECT_TRUE(endsWith(value, "0")) << value;
  setWords("c2", geomtest::lineBlob(b0, b1));
  const std::string crossing =
      run("INTEGER k = -1\nk = intersect_curve_curve(c1, c2, 0.001, 10.7, n, prm, dst, q1, q2)\nwrite(k)");
  EXPECT_TRUE(endsWith(crossing, "1")) << crossing;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

TEST_F(SgmIntersectBlt, ArgumentErrorsCallNothing) {
  const float a[3] = {0, 0, 0}, b[3] = {2, 2, 2};
  std::vector<int32_t> words = geomtest::lineBlob(a, b);
  words.resize(words.size() - 2);
  setWords("short", words);
  const struct {
    const char* text;
    int code;
    const char* where;
  } cases[] = {
      {"st = get_plane_plane_info([0.0, 0.0], [0.0, 0.0, 1.0], [0.0, 0.0, 0.0], [0.0, 0.0, 1.0], 0.1, ang, dist, "
       "rel)",
       7000005, "3 , 1"},
      {"st = get_plane_plane_info([0.0, 0.0, 0.0], [0.0, 0.0, 1.0], [0.0, 0.0, 0.0], [0.0, 0.0, 1.0], 0.1, ang, "
       "dist)",
       7000018, "8 , 7"},
      {"st = get_plane_plane_info([0.0, 0.0, 0.0], [0.0, 0.0, 1.0], [0.0, 0.0, 0.0], [0.0, 0.0, 1.0], 0.1, ang, "
       "rel, rel)",
       7000019, "7"},
      // A blob shorter than its own length word is not read.
      {"intersect_plane_curve([0.0, 0.0, 1.0, 0.5], short, 2, n, pts)", 7000005, "2"},
      {"intersect_plane_curve([0.0, 0.0, 1.0], short, 2, n, pts)", 7000005, "4 , 1"},
  };
  for (const auto& c : cases) {
    const std::string line =
        run(std::string("REAL ang, dist, pts(8)\nINTEGER rel, st, n\nst = -3\nn = -3\n") + c.text + "\nwrite(st, n)");
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.text << ": " << SmMsgFirstText();
    EXPECT_EQ(line, "-3 -3") << c.text;
    SmMsgFirstClear();
  }
}

}  // namespace
