// A laminated shell, a plain shell of the laminate's ply material and an
// eccentric beam: read into a database, given crossing material
// orientations, written out, and the written file read back and written
// again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/dbsession.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

class E2ELaminate : public dbtest::SessionTest {
 protected:
  // A new database <name>/<name>.db with the deck copied beside it as
  // <stem>.fem and read in.
  RunResult readInto(const std::string& name, const std::string& deck, const std::string& stem) {
    dir_ = e2eTmp() + "/" + name;
    mkdir(dir_.c_str(), 0755);
    db_ = e2eNewDatabase(name + "/" + name + ".db");
    const std::string copy = dir_ + "/" + stem + ".fem";
    {
      std::ifstream in(deck, std::ios::binary);
      std::ofstream(copy, std::ios::binary) << in.rdbuf();
    }
    return e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", copy});
  }
  RunResult forward(const std::string& job) { return e2eRun({KRV7ZEP_EXE, "-d", db_, "-j", job}); }
  std::string writtenPath() const { return dir_ + "/Reader_JobT1.FEM"; }
  static std::string deckPath() { return std::string(KRV_TEST_DATA_DIR) + "/krv7zep/laminate.fem"; }

  std::string dir_, db_;
};

// What a FEM file says about the layered shells and the beam offsets.
struct Written {
  // Per GSLAYER, in file order: the set id and per layer its material,
  // thickness and angle.
  struct Layer {
    int material;
    double thickness, angle;
  };
  std::vector<std::pair<int, std::vector<Layer>>> shells;
  std::map<int, int> setMaterial;   // shell set id -> GELREF1 material
  std::vector<double> beamOffsets;  // the beam's end 1 and end 2 vectors
};

Written readWritten(const std::string& path) {
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(path));
  std::map<int, std::vector<double>> plates, eccen;
  std::map<int, double> thickness;
  std::map<int, int> types;  // element number -> element type
  Written w;
  for (const E2ECard& c : cards) {
    const std::vector<double>& v = c.values;
    if (c.keyword == "GSLPLATE" && v.size() >= 8) plates[static_cast<int>(v[0])] = v;
    if (c.keyword == "GELTH" && v.size() >= 2) thickness[static_cast<int>(v[0])] = v[1];
    if (c.keyword == "GECCEN" && v.size() >= 4) eccen[static_cast<int>(v[0])] = {v[1], v[2], v[3]};
    if (c.keyword == "GELMNT1" && v.size() >= 3) types[static_cast<int>(v[1])] = static_cast<int>(v[2]);
  }
  for (const E2ECard& c : cards) {
    const std::vector<double>& v = c.values;
    if (c.keyword == "GSLAYER" && v.size() >= 2) {
      std::vector<Written::Layer> layers;
      for (size_t k = 2; k < v.size(); ++k) {
        const std::vector<double>& p = plates[static_cast<int>(v[k])];
        if (p.empty()) continue;
        layers.push_back({static_cast<int>(p[1]), thickness[static_cast<int>(p[6])], p[7]});
      }
      w.shells.push_back({static_cast<int>(v[0]), layers});
    }
    if (c.keyword == "GELREF1" && v.size() >= 12) {
      const int type = types[static_cast<int>(v[0])];
      if (type == 24) w.setMaterial[static_cast<int>(v[8])] = static_cast<int>(v[1]);
      if (type == 15 && v[10] == -1 && v.size() >= 14)
        for (size_t k : {12u, 13u}) {
          const std::vector<double>& e = eccen[static_cast<int>(v[k])];
          w.beamOffsets.insert(w.beamOffsets.end(), e.begin(), e.end());
        }
    }
  }
  return w;
}

// The laminate (region 1) lies along x; element 2 moves to a plain shell
// region of the laminate's ply material that lies along y.
void crossOrientations() {
  char name[64] = {};
  int type = 0, dof = 0, condense = 0, geometric = 0, formulation = 0, lamination = 0;
  ASSERT_EQ(DbFGetPhysPropRegion(1, name, &type, &dof, &condense, &geometric, &formulation, &lamination), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(3, "PLAIN", type, geometric, condense, formulation, lamination, dof), 0);
  ASSERT_EQ(DbRemoveElementFromRegion(2, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(2, 3), 0);
  const float thickness[3] = {0.02f, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  ASSERT_EQ(DbCreatePhysPropValue(3, 13, 1, 5, 0, thickness, "", 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 1080, 0, 1, 0, thickness, "", 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(1, 20, 0, 2, 0, x, "", 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 20, 0, 2, 0, y, "", 0, 0, 0), 0);
}

TEST_F(E2ELaminate, CrossingOrientationsSeparateTheSharedMaterialAndReadBack) {
  const RunResult rev = readInto("e2e_laminate", deckPath(), "laminate");
  ASSERT_EQ(rev.status, 0) << rev.out;
  ASSERT_EQ(open(db_), 0);
  crossOrientations();
  ASSERT_EQ(DbCloseDatabase(), 0);
  const RunResult fwd = forward("e2e_laminate_laminate");
  ASSERT_EQ(fwd.status, 0) << fwd.out;

  const Written first = readWritten(writtenPath());
  ASSERT_EQ(first.shells.size(), 2u);
  // Every element names a material whose card is written, the laminate's its first ply's.
  EXPECT_EQ(e2eMaterialsWithoutCard(e2eCards(e2eSlurp(writtenPath()))), std::vector<double>{});
  // The laminate keeps its plies' material; the plain shell is written with
  // a copy of it, in its element reference and its layer alike.
  const auto& [laminateSet, plies] = first.shells[0];
  ASSERT_EQ(plies.size(), 2u);
  const int ply = plies[0].material;
  EXPECT_EQ(plies[1].material, ply);
  EXPECT_NEAR(plies[0].thickness, 0.01, 1e-7);
  EXPECT_NEAR(plies[1].thickness, 0.015, 1e-7);
  EXPECT_EQ(plies[0].angle, 0.0);
  EXPECT_EQ(plies[1].angle, 45.0);
  const auto& [plainSet, plate] = first.shells[1];
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_NEAR(plate[0].thickness, 0.02, 1e-7);
  const int copy = plate[0].material;
  EXPECT_NE(copy, ply);
  EXPECT_GT(copy, 0);
  EXPECT_EQ(first.setMaterial.at(plainSet), copy);
  EXPECT_EQ(first.setMaterial.at(laminateSet), ply);
  // Both ends of the beam carry the deck's eccentricity.
  const std::vector<double> offsets = {0, 0.1, 0.2, 0, 0.1, 0.2};
  ASSERT_EQ(first.beamOffsets.size(), offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(first.beamOffsets[i], offsets[i], 1e-7) << i;

  // The written file carries no material cards; the read-back supplies the
  // two materials its cards refer to.
  std::string text = e2eSlurp(writtenPath());
  const size_t end = text.find("IEND");
  ASSERT_NE(end, std::string::npos);
  const std::string steel =
      "  2.10000000E+11  3.00000000E-01  7.85000000E+03\n          0.00000000E+00  0.00000000E+00  1.20000000E-05\n";
  for (int id : {ply, copy}) {
    char head[32];
    std::snprintf(head, sizeof head, "MISOSEL %16.8E", static_cast<double>(id));
    text.insert(end, head + steel);
  }
  const std::string withMaterials = dir_ + "/with_materials.fem";
  std::ofstream(withMaterials) << text;
  const RunResult back = readInto("e2e_laminate_back", withMaterials, "back");
  ASSERT_EQ(back.status, 0) << back.out;
  const RunResult again = forward("e2e_laminate_back_back");
  ASSERT_EQ(again.status, 0) << again.out;
  const Written second = readWritten(writtenPath());
  ASSERT_EQ(second.shells.size(), first.shells.size());
  for (size_t s = 0; s < first.shells.size(); ++s) {
    const auto& a = first.shells[s].second;
    const auto& b = second.shells[s].second;
    ASSERT_EQ(a.size(), b.size()) << s;
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_NEAR(b[k].thickness, a[k].thickness, 1e-7) << s << " " << k;
      EXPECT_EQ(b[k].angle, a[k].angle) << s << " " << k;
    }
  }
  EXPECT_EQ(second.shells[0].second[0].material, ply);
  EXPECT_EQ(second.beamOffsets, first.beamOffsets);
}

}  // namespace
#endif
