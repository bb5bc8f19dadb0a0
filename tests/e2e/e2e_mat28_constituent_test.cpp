// A laminate read from a deck follows its ply material: a script run by the
// interpreter gives the ply new in-plane stiffness terms through the material
// bindings, the composite upkeep installed as at start-up re-derives the
// laminate, and the forward translation writes the laminate's shell material
// with the stiffness of the ply turned to the ply angle.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bindings/db/dbfmpblt.h"
#include "db/fa/mp/dbmaterial.h"
#include "materials/util/comp/matcompupkeep.h"
#include "sm/interface/smblt.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2EMat28Constituent : public dbtest::SessionTest {
 protected:
  void TearDown() override {
    DbMaterialSetCompositeHooks(nullptr, nullptr);
    SessionTest::TearDown();
  }
};

constexpr double kMat28Pi = 3.14159265358979323846;
constexpr double kMat28Angle = 30.0;

// One card: the keyword and its values, four to a line.
std::string mat28Card(const char* keyword, const std::vector<double>& values) {
  std::string out;
  char field[32];
  for (size_t i = 0; i < values.size(); ++i) {
    if (i % 4 == 0) {
      if (i > 0) out += '\n';
      std::snprintf(field, sizeof field, "%-8s", i == 0 ? keyword : "");
      out += field;
    }
    std::snprintf(field, sizeof field, "%16.8E", values[i]);
    out += field;
  }
  return out + '\n';
}

// A square shell (geometry number 1: a one-layer laminate at the ply angle)
// whose ply is the shell material 3 with a layer of in-plane stiffness that
// the script replaces.
std::string mat28Deck() {
  std::string d = mat28Card("IDENT", {1, 1, 1});
  const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int n = 1; n <= 4; ++n) {
    d += mat28Card("GNODE", {double(n), double(n), 6, 123456});
    d += mat28Card("GCOORD", {double(n), xy[n - 1][0], xy[n - 1][1], 0});
  }
  d += mat28Card("GELMNT1", {1, 1, 24, 0, 1, 2, 3, 4});
  d += mat28Card("GELREF1", {1, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  d += mat28Card("GELTH", {100001, 0.01, 5});
  d += mat28Card("GSLAYER", {1, 1, 1});
  d += mat28Card("GSLPLATE", {1, 3, 1.2, 1, 0, 1, 100001, kMat28Angle});
  // MORSSEL: number, axis, density, layers, then per layer the thickness
  // share, angle, D11 D12 D22 D16 D26 D66, twelve more terms, a reserved
  // position and two expansion terms.
  std::vector<double> morssel = {3, 1, 0, 0, 1600, 1, 100, 0, 1e9, 1e8, 1e9, 0, 0, 5e8};
  morssel.resize(6 + 21, 0.0);
  d += mat28Card("MORSSEL", morssel);
  d += mat28Card("IEND", {0, 0, 0, 0});
  return d;
}

// Reduced stiffness of the orthotropic ply turned by theta degrees, in the
// MORSSEL order Q11, Q12, Q22, Q16, Q26, Q66.
std::vector<double> mat28TurnedQ(double Q11, double Q12, double Q22, double Q66, double theta) {
  const double m = std::cos(theta * kMat28Pi / 180), n = std::sin(theta * kMat28Pi / 180);
  const double m2 = m * m, n2 = n * n;
  return {Q11 * m2 * m2 + 2 * (Q12 + 2 * Q66) * m2 * n2 + Q22 * n2 * n2,
          (Q11 + Q22 - 4 * Q66) * m2 * n2 + Q12 * (m2 * m2 + n2 * n2),
          Q11 * n2 * n2 + 2 * (Q12 + 2 * Q66) * m2 * n2 + Q22 * m2 * m2,
          (Q11 - Q12 - 2 * Q66) * m2 * m * n + (Q12 - Q22 + 2 * Q66) * m * n2 * n,
          (Q11 - Q12 - 2 * Q66) * m * n2 * n + (Q12 - Q22 + 2 * Q66) * m2 * m * n,
          (Q11 + Q22 - 2 * Q12 - 2 * Q66) * m2 * n2 + Q66 * (m2 * m2 + n2 * n2)};
}

// Lines the script writes and the messages posted meanwhile, joined by blanks.
std::string mat28Run(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2EMat28Constituent, ChangedPlyIsWrittenThroughTheRederivedLaminate) {
  const std::string dir = e2eTmp() + "/e2e_mat28";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_mat28/mat28.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/mat28.fem";
  {
    std::FILE* f = std::fopen(deck.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const std::string text = mat28Deck();
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;

  ASSERT_EQ(open(db), 0);
  MatInstallCompositeHooks();
  SmInit();
  if (!SmBltFind("db_modify_matl_prop_value")) DbFmpBltRegister();
  // The ply: E1 = 140e9, E2 = 10e9, NU12 = 0.3, G12 = 5e9.
  const double E1 = 140e9, E2 = 10e9, nu12 = 0.3, G12 = 5e9;
  const double D = 1 - nu12 * nu12 * E2 / E1;
  const double Q11 = E1 / D, Q12 = nu12 * E2 / D, Q22 = E2 / D;
  char script[1024];
  std::snprintf(script, sizeof script,
                "INTEGER st, ply, words(6) = 75, 76, 77, 78, 79, 80, fields(6) = 0, 0, 0, 0, 0, 0\n"
                "REAL q(6) = %.9g, %.9g, 0, %.9g, 0, %.9g\n"
                "st = db_get_material_id_from_name(\"morssel_3\", ply)\n"
                "write(st, ply)\n"
                "write(db_modify_matl_prop_value(ply, words, fields, q, 6))\n",
                Q11, Q12, Q22, G12);
  // The script's lines, with the upkeep's notes on the laminate derived
  // again between them.
  const std::string out = mat28Run(script);
  EXPECT_EQ(out.rfind("0 ", 0), 0u) << out;
  EXPECT_NE(out.find("28003304"), std::string::npos) << out;
  EXPECT_NE(out.find("28003305"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 2), " 0") << out;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"st", "ply", "words", "fields", "q"});
  DbCloseDatabase();

  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "mat28_mat28"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string written = e2eSlurp(dir + "/Reader_JobT1.FEM");
  std::vector<double> layer;
  for (const E2ECard& c : e2eCards(written))
    if (c.keyword == "MORSSEL") layer = c.values;
  ASSERT_GE(layer.size(), 14u) << written;
  // One layer of the laminate's own words: its density and the stiffness of
  // the ply turned to the ply angle.
  EXPECT_NEAR(layer[4], 1600, 1e-3);
  EXPECT_EQ(layer[5], 1);
  const std::vector<double> expect = mat28TurnedQ(Q11, Q12, Q22, G12, kMat28Angle);
  for (size_t k = 0; k < expect.size(); ++k) EXPECT_NEAR(layer[8 + k], expect[k], 1e-5 * Q11) << k << "\n" << written;
}
#endif
