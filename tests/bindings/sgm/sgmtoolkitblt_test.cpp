// The geometry toolkit built-ins called by name from scripts, against
// closed forms and values worked by hand: lines, arcs and a cylinder whose
// points, lengths, areas, nearest points and boxes are known exactly.
#include "bindings/sgm/sgmtoolkitblt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/intersect/ixfixtures.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace toolkitblt_test {

struct TkBuiltin {
  const char* name;
  int argc;
  int firstOutput;
  int firstCounted;
};
// Every built-in of the toolkit's tables with its argument count, the
// position of its first output (-1: none or behind a counted array) and of
// its first array with a least element count (-1: none), whose count is
// tested before its kind.
const TkBuiltin kTkBuiltins[] = {
    {"sgm_get_curve_length", 2, 1, -1},
    {"sgm_get_surface_area", 2, 1, -1},
    {"sgm_get_solid_volume", 2, 1, -1},
    {"sgm_curve_evaluate", 5, 3, -1},
    {"sgm_solid_evaluate", 7, 5, -1},
    {"sgm_surface_evaluate", 6, 4, -1},
    {"sgm_db_get_blob_size", 4, 2, -1},
    {"sgm_db_get_curve", 4, 2, -1},
    {"sgm_db_get_surface", 4, 2, -1},
    {"sgm_db_get_plane", 4, -1, 1},
    {"sgm_db_get_solid", 4, 2, -1},
    {"sgm_get_arc_center_radius", 4, -1, 1},
    {"sgm_curve_compare", 4, 3, -1},
    {"sgm_intersect_curves", 7, 2, -1},
    {"sgm_trm_sf_true_by_id", 1, -1, -1},
    {"sgm_create_curve_on_surface", 4, 3, -1},
    {"query_pts_on_surf", 7, 4, -1},
    {"sgm_nearest_point_on_curve", 4, -1, 0},
    {"sgm_nearest_point_on_curve_aea", 4, -1, 0},
    {"sgm_nearest_point_on_surface", 5, -1, 0},
    {"sgm_nearest_point_on_surface1", 5, -1, 0},
    {"prj_pt_2_pln", 3, -1, 0},
    {"sgm_curve_convert_s_to_u", 5, 3, -1},
    {"sgm_curve_convert_u_to_s", 5, 3, -1},
    {"get_arc_center_3d", 8, -1, 0},
    {"curve_parm_to_arc", 5, 3, -1},
    {"curve_arc_to_parm", 5, 3, -1},
    {"closest_point_to_boundary", 8, 3, -1},
    {"in_out_on", 4, 3, -1},
    {"prj_pt_2_vec", 5, 3, -1},
    {"least_squares_plane", 4, 2, -1},
    {"sgm_boxcrv2", 2, 1, -1},
    {"sgm_boxsrf", 2, 1, -1},
    {"sgm_mdptsfx", 6, -1, 0},
    {"sgm_mdptsgx", 6, -1, 0},
    {"sgm_mdptsfqx", 6, -1, 0},
    {"sgm_mdptsgqx", 6, -1, 0},
    {"sgm_mdptcv_xlst", 7, -1, 0},
    {"sgm_cvcomp", 5, 3, -1},
    {"sgm_cvcomp1", 6, 4, -1},
    {"sgm_is_point_in_box", 2, -1, -1},
    {"sgm_does_box_intr_box", 2, -1, -1},
    {"sgm_is_box_subset_box", 2, -1, -1},
    {"sgm_is_box_not_superset_box", 2, -1, -1},
    {"sgm_is_box_empty", 1, -1, -1},
    {"sgm_set_box_big", 1, 0, -1},
    {"sgm_set_box_empty", 1, 0, -1},
    {"sgm_box_intersection", 3, 0, -1},
    {"sgm_box_n_intersection", 3, 0, -1},
    {"sgm_box_enclosing", 3, 0, -1},
    {"sgm_box_n_enclosing", 3, 0, -1},
    {"closest_pnt_surf", 7, -1, 0},
    {"closest_pnt_surf_dbl", 7, -1, 0},
    {"closest_pnt_surf1_dbl", 7, -1, 0},
};

const char* const kTkGlobals[] = {"st", "n", "k",  "x",  "y",  "z",  "d",  "c1", "c2",  "srf", "res",
                                  "p",  "q", "b1", "b2", "bx", "pl", "us", "ss", "idx", "blob"};

bool endsWith(const std::string& line, const std::string& tail) {
  return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// Declares the global real array `name` and copies the words in.
void setWords(const char* name, const std::vector<int32_t>& words) {
  smtest::Run("REAL " + std::string(name) + "(" + std::to_string(words.size()) + ")");
  SmValue* cell = SmSymbFindGlobal(name);
  ASSERT_NE(cell, nullptr);
  std::memcpy(SmSymbDataPtr(cell), words.data(), words.size() * sizeof(int32_t));
}

// The script's lines joined by blanks; without a database the tolerance
// read reports its failure (and falls back to the default), lines left out.
std::string run(const std::string& text) {
  std::string all;
  for (const std::string& l : smtest::Run(text))
    if (l.rfind("Sql error", 0) != 0) all += (all.empty() ? "" : " ") + l;
  return all;
}

class SgmToolkitBlt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SgmBltToolkitRegister();
    bindingtest::cleanScript(kTkGlobals);
  }
  void TearDown() override { bindingtest::cleanScript(kTkGlobals); }
};

TEST_F(SgmToolkitBlt, EveryBuiltInIsRegisteredAndChecksItsArguments) {
  EXPECT_EQ(sizeof kTkBuiltins / sizeof kTkBuiltins[0], 54u);
  bindingtest::checkArgumentCountsAndKinds(
      kTkBuiltins, [](const std::string& text) { bindingtest::runScript(kTkGlobals, "INTEGER st\n", text); });
  // A scalar where a counted array belongs: 7000075 with its number.
  for (const TkBuiltin& b : kTkBuiltins) {
    if (b.firstCounted < 0) continue;
    std::string args;
    for (int k = 0; k < b.argc; ++k) args += k ? ", 1.0" : "1.0";
    bindingtest::runScript(kTkGlobals, "INTEGER st\n", std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000075) << b.name;
    EXPECT_NE(std::string(SmMsgFirstText()).find(std::to_string(b.firstCounted + 1)), std::string::npos)
        << b.name << ": " << SmMsgFirstText();
  }
}

TEST_F(SgmToolkitBlt, ArgumentErrorsCallNothing) {
  const float a[3] = {0, 0, 0}, b[3] = {2, 2, 2};
  std::vector<int32_t> cut = geomtest::lineBlob(a, b);
  cut.resize(cut.size() - 2);
  setWords("c1", cut);
  setWords("srf", tktest::cylinder(1, 2));
  const struct {
    const char* text;
    int code;
    const char* where;
  } cases[] = {
      {"st = sgm_get_curve_length(1)", 7000018, "2 , 1"},
      {"sgm_db_get_plane(1, [0.0, 0.0], q, st)", 7000005, "3 , 2"},
      {"sgm_db_get_plane(1, x, q, st)", 7000075, "2"},
      {"st = prj_pt_2_pln([1.0, 2.0, 3.0], [0.0, 0.0, 1.0], q)", 7000005, "4 , 2"},
      {"st = prj_pt_2_pln([1.0, 2.0], pl, q)", 7000005, "3 , 1"},
      // A blob shorter than its own length word is not read.
      {"sgm_curve_evaluate(c1, 0.5, 0, res, st)", 7000005, "1"},
      {"st = sgm_nearest_point_on_curve([0.0, 0.0, 0.0], c1, x, q)", 7000005, "2"},
      {"sgm_cvcomp(srf, c1, 0.01, x, st)", 7000005, "2"},
      // Only "no property record" is taken from a script.
      {"sgm_mdptsfx([2.0, 0.0, 1.0], srf, 77, x, y, res)", 7000019, "3"},
      {"st = sgm_is_box_empty(1.0)", 7000075, "1"},
  };
  for (const auto& c : cases) {
    const std::string line = run(std::string("REAL x = -3.0, y = -3.0, q(3), res(12), pl(4)\nINTEGER st = -3\n") +
                                 c.text + "\nwrite(st, x, y, q(1), res(1))");
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.text << ": " << SmMsgFirstText();
    EXPECT_TRUE(endsWith(line, "-3 -3. -3. 0. 0.")) << c.text << ": " << line;
    SmMsgFirstClear();
    run("st = 0");
  }
}

// Blobs held whole by their arrays whose count words reach past their length: refused by the
// blob check before any routine reads them (the message names the words and the argument).
TEST_F(SgmToolkitBlt, BlobsWhoseCountsReachPastTheirLengthAreRefused) {
  const std::vector<int32_t> two = tktest::composite({tktest::line(0, 0, 0, 1, 0, 0), tktest::line(1, 0, 0, 1, 1, 0)});
  const int data = two[GEOM_BLOB_BODY_START] - 1;
  struct Case {
    const char* name;
    int word;  // from the data start
    int32_t value;
  };
  const Case blobs[] = {
      {"member count", 0, 1 << 28},
      {"member position", 5, 100000},
      {"member position before the data", 4, -40},
  };
  const char* const calls[] = {
      "sgm_curve_convert_u_to_s(c1, 3, [0.0, 0.5, 1.0], ss, st)",
      "sgm_boxcrv2(c1, b1)",
      "sgm_curve_evaluate(c1, 0.5, 0, res, st)",
  };
  for (const Case& b : blobs)
    for (const char* call : calls) {
      SCOPED_TRACE(std::string(b.name) + ": " + call);
      std::vector<int32_t> blob = two;
      blob[static_cast<std::size_t>(data + b.word)] = b.value;
      setWords("c1", blob);
      const std::string line =
          run(std::string("REAL ss(3), b1(6), res(12)\nINTEGER st = -3\n") + call + "\nwrite(st, ss(1), b1(1))");
      EXPECT_EQ(SmMsgFirstCode(), 7000005);
      EXPECT_NE(std::string(SmMsgFirstText()).find(std::to_string(two.size() + 1)), std::string::npos)
          << SmMsgFirstText();
      EXPECT_TRUE(endsWith(line, "-3 0. 0.")) << line;
      SmMsgFirstClear();
      run("st = 0");
    }
}

TEST_F(SgmToolkitBlt, EvaluatorsGivePointsAndDerivativesOfKnownShapes) {
  // The line from (1, 2, 3) to (5, 4, 3): C(t) = (1 + 4t, 2 + 2t, 3), C' = (4, 2, 0).
  setWords("c1", tktest::line(1, 2, 3, 5, 4, 3));
  EXPECT_EQ(run("REAL res(6)\nINTEGER st = -1\nsgm_curve_evaluate(c1, 0.25, 1, res, st)\n"
                "write(st, res(1), res(2), res(3), res(4), res(5), res(6))"),
            "0 2. 2.5 3. 4. 2. 0.");
  // The cylinder of radius 2 and height 3: S(u, v) = (2 cos 2 pi u, 2 sin 2 pi u, 3 v).
  setWords("srf", tktest::cylinder(2, 3));
  EXPECT_EQ(run("REAL res(3)\nINTEGER st = -1\nsgm_surface_evaluate(srf, 0.25, 0.5, 0, res, st)\n"
                "write(st, mth_abs(res(1)) < 1.0e-5, mth_abs(res(2) - 2.0) < 1.0e-5, mth_abs(res(3) - 1.5) < 1.0e-5)"),
            "0 TRUE TRUE TRUE");
  // A short result array takes what fits of the point and its derivatives.
  EXPECT_EQ(run("REAL res(2)\nINTEGER st = -1\nsgm_surface_evaluate(srf, 0.0, 1.0, 1, res, st)\n"
                "write(st, mth_abs(res(1) - 2.0) < 1.0e-5, mth_abs(res(2)) < 1.0e-5)"),
            "0 TRUE TRUE");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

TEST_F(SgmToolkitBlt, NearestPointsOnALineAndACylinder) {
  setWords("c1", tktest::line(0, 0, 0, 2, 2, 0));
  setWords("srf", tktest::cylinder(1, 2));
  const char* const curveCalls[] = {"sgm_nearest_point_on_curve", "sgm_nearest_point_on_curve_aea"};
  for (const char* call : curveCalls) {
    // The foot of (1, 1, 5) is the line's midpoint.
    const std::string line =
        run(std::string("REAL x, q(3)\nINTEGER st = -1\nst = ") + call +
            "([1.0, 1.0, 5.0], c1, x, q)\n"
            "write(st, mth_abs(x - 0.5) < 1.0e-4, mth_abs(q(1) - 1.0) < 1.0e-4, mth_abs(q(2) - 1.0) < 1.0e-4, q(3))");
    EXPECT_TRUE(endsWith(line, "0 TRUE TRUE TRUE 0.")) << call << ": " << line;
    bindingtest::cleanScript(std::vector<const char*>{"x", "q", "st"});
  }
  // The foot of (3 cos 1, 3 sin 1, 0.8) on the unit cylinder is
  // (cos 1, sin 1, 0.8) at u = 1 / (2 pi), v = 0.4.
  const std::string p = "[" + std::to_string(3 * std::cos(1.0)) + ", " + std::to_string(3 * std::sin(1.0)) + ", 0.8]";
  const std::string check = "write(st, mth_abs(x - " + std::to_string(1 / (2 * tktest::kPi)) +
                            ") < 1.0e-3, mth_abs(y - 0.4) < 1.0e-3, mth_abs(res(1) - " + std::to_string(std::cos(1.0)) +
                            ") < 1.0e-3, mth_abs(res(2) - " + std::to_string(std::sin(1.0)) +
                            ") < 1.0e-3, mth_abs(res(3) - 0.8) < 1.0e-3)";
  const char* const surfaceCalls[] = {
      "st = sgm_nearest_point_on_surface(P, srf, x, y, res)",
      "st = sgm_nearest_point_on_surface1(P, srf, x, y, res)",
      "st = 0\nx = 0.2\ny = 0.5\nsgm_mdptsfx(P, srf, 0, x, y, res)",
      "st = 0\nx = 0.2\ny = 0.5\nsgm_mdptsgx(P, srf, 0, x, y, res)",
      "st = 0\nx = 0.2\ny = 0.5\nsgm_mdptsfqx(P, srf, 0, x, y, res)",
      "st = 0\nx = 0.2\ny = 0.5\nsgm_mdptsgqx(P, srf, 0, x, y, res)",
      "st = closest_pnt_surf(P, srf, 0.2, 0.5, x, y, res)",
      "st = closest_pnt_surf_dbl(P, srf, 0.2, 0.5, x, y, res)",
      "st = closest_pnt_surf1_dbl(P, srf, 0.2, 0.5, x, y, res)",
  };
  for (std::string call : surfaceCalls) {
    call.replace(call.find('P'), 1, p);
    const std::string line = run("REAL x, y, res(12)\nINTEGER st = -1\n" + call + "\n" + check);
    EXPECT_TRUE(endsWith(line, "0 TRUE TRUE TRUE TRUE TRUE")) << call << ": " << line;
    bindingtest::cleanScript(std::vector<const char*>{"x", "y", "res", "st"});
  }
}

TEST_F(SgmToolkitBlt, ProjectionsArcCentresAndPlanesWorkedByHand) {
  // (1, 2, 3) onto z = 1, and onto the x axis (distance sqrt 13).
  EXPECT_EQ(run("REAL q(3), d, pl(4)\nINTEGER st = -1\npl(1) = 0.0\npl(2) = 0.0\npl(3) = 1.0\npl(4) = 1.0\n"
                "st = prj_pt_2_pln([1.0, 2.0, 3.0], pl, q)\nwrite(st, q(1), q(2), q(3))\n"
                "prj_pt_2_vec([1.0, 2.0, 3.0], [0.0, 0.0, 0.0], [2.0, 0.0, 0.0], q, d)\n"
                "write(q(1), q(2), q(3), mth_abs(d - 3.6055513) < 1.0e-5)"),
            "0 1. 2. 1. 1. 0. 0. TRUE");
  // The unit arc from (1, 0, 0) to (0, 1, 0) about z: centre at the origin,
  // half chord sqrt(2) / 2; a radius below the half chord is refused.
  EXPECT_PRED2(endsWith,
               run("REAL c(3), h, w\nINTEGER st = -1\n"
                   "get_arc_center_3d([1.0, 0.0, 0.0], [0.0, 1.0, 0.0], 1.0, [0.0, 0.0, 1.0], c, h, w, st)\n"
                   "write(st, mth_abs(c(1)) < 1.0e-5, mth_abs(c(2)) < 1.0e-5, mth_abs(c(3)) < 1.0e-5, "
                   "mth_abs(w - 0.7071068) < 1.0e-5)\n"
                   "get_arc_center_3d([1.0, 0.0, 0.0], [0.0, 1.0, 0.0], 0.5, [0.0, 0.0, 1.0], c, h, w, st)\n"
                   "write(st)"),
               "0 TRUE TRUE TRUE TRUE 1");
  // A half circle of radius 2 at height 3 lies in z = 3: the plane through
  // its centroid (0, 4 / pi, 3) with the normal along z; a line has no plane.
  setWords("c1", tktest::arc(2, 0, tktest::kPi, 0, 0, 3));
  setWords("c2", tktest::line(0, 0, 0, 1, 1, 1));
  EXPECT_PRED2(endsWith,
               run("REAL pl(6)\nINTEGER st = -1\nleast_squares_plane(c1, TRUE, pl, st)\n"
                   "write(st, mth_abs(pl(1)) < 1.0e-4, mth_abs(pl(2) - 1.2732395) < 1.0e-4, "
                   "mth_abs(pl(3) - 3.0) < 1.0e-5, mth_abs(pl(4)) < 1.0e-5, mth_abs(pl(5)) < 1.0e-5, "
                   "mth_abs(mth_abs(pl(6)) - 1.0) < 1.0e-5)\n"
                   "least_squares_plane(c2, TRUE, pl, st)\nwrite(st)"),
               "0 TRUE TRUE TRUE TRUE TRUE TRUE -1");
}

TEST_F(SgmToolkitBlt, ArcLengthConversionsOfACompositeCurve) {
  // A line of length 2 then a half circle of length pi: the joint lies at
  // the fraction 2 / (2 + pi), the circle's midpoint at (2 + pi / 2) / (2 + pi).
  setWords("c1", tktest::composite({tktest::line(-1, 0, 0, 1, 0, 0), tktest::arc(1, 0, tktest::kPi)}));
  const double total = 2 + tktest::kPi;
  const std::string s1 = std::to_string(2 / total), s2 = std::to_string((2 + tktest::kPi / 2) / total);
  EXPECT_PRED2(endsWith,
               run("REAL ss(3), us(3)\nINTEGER st = -1\n"
                   "sgm_curve_convert_u_to_s(c1, 3, [0.0, 0.5, 0.75], ss, st)\n"
                   "write(st, ss(1), mth_abs(ss(2) - " +
                   s1 + ") < 1.0e-3, mth_abs(ss(3) - " + s2 +
                   ") < 1.0e-3)\n"
                   "sgm_curve_convert_s_to_u(c1, 3, ss, us, st)\n"
                   "write(st, us(1), mth_abs(us(2) - 0.5) < 1.0e-4, mth_abs(us(3) - 0.75) < 1.0e-4)"),
               "0 0. TRUE TRUE 0 0. TRUE TRUE");
  // Fewer positions than the count: the missing ones read as 0 and the
  // script keeps what fits.
  EXPECT_PRED2(endsWith,
               run("REAL ss(1)\nINTEGER st = -1\nsgm_curve_convert_u_to_s(c1, 3, [1.0], ss, st)\nwrite(st, ss(1))"),
               "0 1.");
}

TEST_F(SgmToolkitBlt, CurvePairsIntersectAndCompare) {
  // The diagonals of the square [0, 2]^2 cross at (1, 1, 0), halfway along both.
  setWords("c1", tktest::line(0, 0, 0, 2, 2, 0));
  setWords("c2", tktest::line(0, 2, 0, 2, 0, 0));
  EXPECT_TRUE(
      endsWith(run("REAL d, x, y, p(3), q(3)\nINTEGER st = -1\nst = sgm_intersect_curves(c1, c2, d, x, y, p, q)\n"
                   "write(st, d < 1.0e-5, mth_abs(x - 0.5) < 1.0e-4, mth_abs(y - 0.5) < 1.0e-4, "
                   "mth_abs(p(1) - 1.0) < 1.0e-4, mth_abs(q(2) - 1.0) < 1.0e-4)"),
               "0 TRUE TRUE TRUE TRUE TRUE"));
  // The same line run backwards deviates by nothing; a parallel copy a unit
  // off (its start beyond a tenth of the length away, so taken as running
  // backwards) lies 1 from it, while with a limit of 10 the distances at the
  // reversed parameter stand unsearched, the largest sqrt(2^2 + 2^2 + 1) = 3.
  setWords("c2", tktest::line(2, 2, 0, 0, 0, 0));
  setWords("blob", tktest::line(0, 0, 1, 2, 2, 1));
  EXPECT_PRED2(endsWith,
               run("REAL d = -1.0\nINTEGER k = -1\nsgm_cvcomp(c1, c2, 0.001, d, k)\nwrite(d, k)\n"
                   "sgm_cvcomp(c1, blob, 0.001, d, k)\nwrite(d, k)\n"
                   "sgm_cvcomp1(c1, blob, 0.001, 10.0, d, k)\nwrite(d, k)"),
               "0. 1 1. 1 3. 1");
}

TEST_F(SgmToolkitBlt, BoxesByHand) {
  const struct {
    const char* call;
    const char* value;
  } cases[] = {
      // A point on a face is inside; boxes that only touch overlap.
      {"sgm_is_point_in_box([1.0, 0.5, 0.5], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0])", "1"},
      {"sgm_is_point_in_box([1.1, 0.5, 0.5], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0])", "0"},
      {"sgm_does_box_intr_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [1.0, 0.0, 0.0, 2.0, 1.0, 1.0])", "1"},
      {"sgm_does_box_intr_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [1.5, 0.0, 0.0, 2.0, 1.0, 1.0])", "0"},
      {"sgm_is_box_subset_box([0.2, 0.2, 0.2, 1.0, 1.0, 1.0], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0])", "1"},
      {"sgm_is_box_subset_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [0.2, 0.2, 0.2, 1.0, 1.0, 1.0])", "0"},
      {"sgm_is_box_not_superset_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [0.5, 0.5, 0.5, 1.0, 1.0, 1.5])", "1"},
      {"sgm_is_box_not_superset_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [0.5, 0.5, 0.5, 1.0, 1.0, 1.0])", "0"},
      {"sgm_is_box_empty([0.0, 0.0, 0.0, 1.0, -1.0, 1.0])", "1"},
      {"sgm_is_box_empty([0.0, 0.0, 0.0, 0.0, 0.0, 0.0])", "0"},
      // An empty array reaches the routine as no box.
      {"sgm_is_point_in_box([1.0, 0.5, 0.5], bx)", "0"},
      {"sgm_does_box_intr_box(bx, [0.0, 0.0, 0.0, 1.0, 1.0, 1.0])", "0"},
      {"sgm_is_box_subset_box(bx, [0.0, 0.0, 0.0, 1.0, 1.0, 1.0])", "0"},
      {"sgm_is_box_not_superset_box([0.0, 0.0, 0.0, 1.0, 1.0, 1.0], bx)", "0"},
      {"sgm_is_box_empty(bx)", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(
        endsWith(run(std::string("REAL bx(VIRTUAL)\nINTEGER st = -1\nst = ") + c.call + "\nwrite(st)"), c.value))
        << c.call;
    bindingtest::cleanScript(std::vector<const char*>{"bx", "st"});
  }
  EXPECT_EQ(run("REAL b1(6), b2(6)\n"
                "sgm_box_intersection(b1, [0.0, 0.0, 0.0, 2.0, 2.0, 2.0], [1.0, -1.0, 0.5, 3.0, 1.0, 1.5])\n"
                "write(b1(1), b1(2), b1(3), b1(4), b1(5), b1(6))\n"
                "sgm_box_enclosing(b2, [0.0, 0.0, 0.0, 2.0, 2.0, 2.0], [1.0, -1.0, 0.5, 3.0, 1.0, 1.5])\n"
                "write(b2(1), b2(2), b2(3), b2(4), b2(5), b2(6))\n"
                "sgm_box_n_enclosing(b2, 3, [0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 5.0, 5.0, 5.0, 6.0, 6.0, 6.0, "
                "-1.0, 2.0, 2.0, 0.0, 3.0, 3.0])\n"
                "write(b2(1), b2(2), b2(3), b2(4), b2(5), b2(6))\n"
                "sgm_box_n_intersection(b1, 2, [0.0, 0.0, 0.0, 4.0, 4.0, 4.0, 1.0, 2.0, 3.0, 5.0, 5.0, 5.0])\n"
                "write(b1(1), b1(2), b1(3), b1(4), b1(5), b1(6))\n"
                "sgm_set_box_empty(b1)\nwrite(sgm_is_box_empty(b1))\n"
                "sgm_set_box_big(b1)\nwrite(sgm_is_point_in_box([1.0e30, -1.0e30, 0.0], b1))"),
            "1. 0. 0.5 2. 1. 1.5 0. -1. 0. 3. 2. 2. -1. 0. 0. 6. 6. 6. 1. 2. 3. 4. 4. 4. 1 1");
  // The box of a line and of a cylinder hold them.
  setWords("c1", tktest::line(0, 0, 0, 2, 1, 3));
  setWords("srf", tktest::cylinder(1, 2));
  EXPECT_PRED2(endsWith,
               run("REAL b1(6), b2(6)\nsgm_boxcrv2(c1, b1)\nsgm_boxsrf(srf, b2)\n"
                   "write(sgm_is_point_in_box([0.0, 0.0, 0.0], b1), sgm_is_point_in_box([2.0, 1.0, 3.0], b1), "
                   "sgm_is_point_in_box([3.0, 1.0, 3.0], b1), sgm_is_point_in_box([-1.0, 0.0, 2.0], b2), "
                   "sgm_is_point_in_box([0.0, 0.99, 0.0], b2), sgm_is_point_in_box([0.0, 0.0, 2.5], b2))"),
               "1 1 0 1 1 0");
}

TEST_F(SgmToolkitBlt, TrimmingQueriesOfAFaceWithAHole) {
  // The plane over [0, 4]^2 keeping [0.1, 0.9]^2 of its parameters less the
  // hole [0.4, 0.6]^2.
  setWords("srf", ixtest::floorFace());
  const struct {
    const char* uv;
    const char* code;
  } cases[] = {{"0.2, 0.2", "0"}, {"0.5, 0.5", "-20"}, {"0.1, 0.5", "-10"}, {"0.95, 0.5", "-20"}};
  for (const auto& c : cases) {
    EXPECT_PRED2(endsWith, run(std::string("INTEGER k = 7\nin_out_on(srf, ") + c.uv + ", k)\nwrite(k)"), c.code)
        << c.uv;
    bindingtest::cleanScript(std::vector<const char*>{"k"});
  }
  // The nearest boundary point to (0.15, 0.5) lies on the outer loop at
  // u = 0.1; to (0.43, 0.52) on the hole at u = 0.4.
  EXPECT_PRED2(endsWith,
               run("REAL x = -1.0, y = -1.0, d = -1.0\nINTEGER k = -5, n = -5\n"
                   "closest_point_to_boundary(srf, 0.15, 0.5, x, y, d, k, n)\n"
                   "write(k, mth_abs(x - 0.1) < 1.0e-5, mth_abs(y - 0.5) < 1.0e-5)\n"
                   "closest_point_to_boundary(srf, 0.43, 0.52, x, y, d, k, n)\n"
                   "write(k, mth_abs(x - 0.4) < 1.0e-5, mth_abs(y - 0.52) < 1.0e-5)"),
               "1 TRUE TRUE 2 TRUE TRUE");
}

int32_t wordOfReal(float value) {
  int32_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

class SgmToolkitBltStored : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    SmInit();
    SgmBltToolkitRegister();
    bindingtest::cleanScript(kTkGlobals);
  }
  void TearDown() override {
    bindingtest::cleanScript(kTkGlobals);
    geomtest::GeomSession::TearDown();
  }
};

TEST_F(SgmToolkitBltStored, MeasuresAndReadsOfStoredGeometryById) {
  // A quarter arc of radius 3 about (1, 1, 0) and a cylinder of radius 2, height 3.
  // Stored as the curve writer stores it: with its length in word 20.
  std::vector<int32_t> arcBlob = tktest::arc(3, 0, tktest::kPi / 2, 1, 1, 0);
  arcBlob[20] = wordOfReal(SgmCurveLengthFromBlob(arcBlob.data()));
  const int32_t arc = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, arcBlob);
  const int32_t cyl = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, tktest::cylinder(2, 3));
  ASSERT_NE(arc, 0);
  ASSERT_NE(cyl, 0);
  const std::string a = std::to_string(arc), s = std::to_string(cyl);
  const std::string size = std::to_string(arcBlob.size());
  EXPECT_EQ(run("REAL x = -1.0, y = -1.0\nINTEGER st = -1, k = -1\n"
                "st = sgm_get_curve_length(" +
                a + ", x)\nk = sgm_get_surface_area(" + s +
                ", y)\n"
                "write(st, mth_abs(x - 4.712389) < 1.0e-4, k, mth_abs(y - 37.699112) < 2.0e-3)"),
            "0 TRUE 0 TRUE");
  // Centre and radius of the arc, its point at parameter 0.5.
  EXPECT_EQ(run("REAL p(3), c(3), x = -1.0\nINTEGER st = -1\nst = sgm_get_arc_center_radius(" + a +
                ", p, c, x)\nwrite(st, mth_abs(c(1) - 1.0) < 1.0e-4, mth_abs(c(2) - 1.0) < 1.0e-4, "
                "mth_abs(x - 3.0) < 1.0e-4, mth_abs(p(1) - 3.1213203) < 1.0e-4)"),
            "0 TRUE TRUE TRUE TRUE");
  // The blob's size, a read into an array too short (38000001, the array
  // untouched) and one that holds it; the read blob is evaluated back.
  EXPECT_EQ(run("REAL blob(" + size +
                "), d(3), res(3)\nINTEGER n = -1, st = -1\n"
                "sgm_db_get_blob_size(2, " +
                a +
                ", n, st)\nwrite(n, st)\n"
                "sgm_db_get_curve(" +
                a +
                ", 1000, d, st)\nwrite(st, d(1))\n"
                "sgm_db_get_curve(" +
                a + ", " + size +
                ", blob, st)\n"
                "sgm_curve_evaluate(blob, 1.0, 0, res, n)\n"
                "write(st, n, mth_abs(res(1) - 1.0) < 1.0e-5, mth_abs(res(2) - 4.0) < 1.0e-5)\n"
                "sgm_db_get_blob_size(99, " +
                a + ", n, st)\nwrite(st)"),
            size + " 0 38000001 0. 0 0 TRUE TRUE 38000003");
  // Arc lengths by label, the same curve compared with itself, and a
  // surface id that cannot be read is not trimmed.
  int label = 0;
  ASSERT_EQ(DbGetCurveLabelFromId(arc, &label), 0);
  EXPECT_EQ(run("REAL ss(2), us(2), d = -1.0\nINTEGER st = -1, k = -1\n"
                "curve_parm_to_arc(" +
                std::to_string(label) +
                ", 2, [0.5, 1.0], ss, st)\n"
                "curve_arc_to_parm(" +
                std::to_string(label) +
                ", 2, [1.0, 4.712389], us, k)\n"
                "write(st, mth_abs(ss(1) - 2.3561945) < 1.0e-3, mth_abs(ss(2) - 4.712389) < 1.0e-3, k, "
                "mth_abs(us(1) - 0.2122066) < 1.0e-3, mth_abs(us(2) - 1.0) < 1.0e-4)\n"
                "st = sgm_curve_compare(" +
                a + ", " + a +
                ", 0.001, d)\nwrite(st, d < 1.0e-4)\n"
                "write(sgm_trm_sf_true_by_id(" +
                s + "), sgm_trm_sf_true_by_id(987654))"),
            "0 TRUE TRUE 0 TRUE TRUE 0 TRUE 0 0");
}

}  // namespace toolkitblt_test
