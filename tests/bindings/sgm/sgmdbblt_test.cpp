// The geometry database built-ins called by name from scripts over a
// session holding curves and solids stored for the test.
#include "bindings/sgm/sgmdbblt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "sgm/sgmwrite.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace sgmdbblt_test {

// Runs the geometry database built-ins from script text and compares what the scripts write, and
// what the database or shared state then holds, with worked values. The fixture opens a geometry
// session, registers the built-ins and clears the script globals; a test then stores blobs,
// splices their ids into a script and passes it to run, which returns the written values as one
// string. Outputs are mostly preset to values such as -1 or 9, so an argument the call left alone
// can be told from one it filled. The global transform outlives a script, so it is switched off
// after each test.
struct DbGeomBuiltin {
  const char* name;
  int argc;
  int firstOutput;
};
// firstOutput counts arguments from 0, and -1 marks a built-in without outputs:
// sgm_db_get_company_of_origin takes 5 arguments and its outputs start at index 2, the third. A
// wrong count or index here makes the shared argument check fail for that entry.
const DbGeomBuiltin kDbGeomBuiltins[] = {
    {"sgm_db_modify_entity_label", 3, -1},    {"sgm_db_get_edge_vertex_ids", 2, 1},
    {"sgm_db_get_type_entity_num", 2, 1},     {"sgm_db_count_labeled_entity", 2, 1},
    {"sgm_db_get_num_entity_types", 3, 2},    {"sgm_db_get_gen_face_edge_ids", 6, 3},
    {"sgm_db_get_gen_face_vertex_ids", 3, 2}, {"sgm_db_get_gen_body_face_ids", 6, 2},
    {"sgm_db_get_num_faces_body", 3, 1},      {"sgm_db_get_point", 3, 1},
    {"sgm_db_get_company_of_origin", 5, 2},   {"sgm_db_get_num_edges_face", 2, 1},
    {"sgm_db_get_gen_body_vertex_ids", 4, 2}, {"sgm_db_get_num_vertices_surface", 3, 1},
    {"sgm_db_get_num_vertices_body", 3, 1},   {"sgm_db_get_num_loops_face", 6, 2},
    {"sgm_db_get_cad_body_name", 1, 0},       {"sgm_db_count_iges_in_group", 2, 1},
    {"sgm_db_get_iges_in_group", 4, 2},       {"sgm_db_init_global_transform", 1, -1},
    {"sgm_db_exit_global_transform", 0, -1},  {"sgm_db_init_geometry_tracking", 2, -1},
    {"sgm_db_exit_geometry_tracking", 0, -1}, {"sgm_db_get_gen_surface_size", 2, 1},
    {"sgm_db_get_gen_surface", 3, 2},         {"sgm_db_modify_solid", 8, -1},
    {"sgm_db_is_solid_open", 2, 1},
};
// A global that a new script declares must be listed here, or it is not cleared between tests.
const char* const kDbGeomGlobals[] = {"st", "n", "k", "f", "ids", "a", "b", "c", "m"};

// Joins the output with single spaces, so the values of several write calls read as one sequence.
// Lines starting with "Sql error" are dropped and cannot make a comparison fail.
std::string run(const std::string& text) {
  std::string all;
  for (const std::string& l : smtest::Run(text))
    if (l.rfind("Sql error", 0) != 0) all += (all.empty() ? "" : " ") + l;
  return all;
}

class SgmDbBlt : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    SmInit();
    SgmDbBltRegister();
    bindingtest::cleanScript(kDbGeomGlobals);
  }
  // The transform is switched off and the globals cleared while the session is still open; the
  // base class closes it last.
  void TearDown() override {
    SgmDbExitGlobalTransform();
    bindingtest::cleanScript(kDbGeomGlobals);
    geomtest::GeomSession::TearDown();
  }
};

TEST_F(SgmDbBlt, EveryBuiltInIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(
      kDbGeomBuiltins, [](const std::string& text) { bindingtest::runScript(kDbGeomGlobals, "INTEGER st\n", text); });
}

TEST_F(SgmDbBlt, LabelsOriginAndVerticesOfAStoredCurve) {
  std::vector<int32_t> blob = tktest::line(0, 0, 0, 1, 2, 3);
  // Word 2 holds the company of origin, which the script must read back as k.
  blob[2] = 52054;
  const int32_t id = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
  ASSERT_NE(id, 0);
  const std::string c = std::to_string(id);
  // The expected text is three writes in a row: status 0, company and form; then status 0 and two
  // vertex ids, where 0 has replaced the preset 9; then the status of the relabelling.
  EXPECT_EQ(run("INTEGER st = -1, k = -1, f = -1, n = -1, ids(2) = 9\n"
                "sgm_db_get_company_of_origin(2, " +
                c +
                ", k, f, st)\nwrite(st, k, f)\n"
                "st = sgm_db_get_edge_vertex_ids(" +
                c +
                ", ids)\nwrite(st, ids(1), ids(2))\n"
                "st = sgm_db_modify_entity_label(2, " +
                c + ", 77)\nwrite(st)"),
            "0 52054 " + std::to_string(SGM_CURVE_FORM_LINE) + " 0 0 0 0");
  int label = 0;
  ASSERT_EQ(DbGetCurveLabelFromId(id, &label), 0);
  EXPECT_EQ(label, 77);
  // A type code that names no entity kind changes nothing.
  EXPECT_EQ(run("INTEGER st = -1\nst = sgm_db_modify_entity_label(99, " + c + ", 78)\nwrite(st)"), "1000052");
  ASSERT_EQ(DbGetCurveLabelFromId(id, &label), 0);
  EXPECT_EQ(label, 77);
}

// A surface that is not a CAD face reads back as its stored blob: its word
// count, then its words into a real array (an array shorter than the
// buffer size keeps what fits); a buffer size below the word count is
// refused; a face of form 1035 has no image.
TEST_F(SgmDbBlt, GeneralSurfacesOfStoredSurfaces) {
  std::vector<int32_t> plane(40, 0);
  // Word 0 is the form and word 1 the word count. The 12345 at index 30 is the last word that fits
  // b(31), so a copy that stops one short shows.
  plane[0] = 1001, plane[1] = 40, plane[5] = 28, plane[30] = 12345;
  const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, plane);
  std::vector<int32_t> parent(plane);
  parent[0] = 1035;
  const int32_t face = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, parent);
  ASSERT_NE(id, 0);
  ASSERT_NE(face, 0);
  const std::string s = std::to_string(id);
  // In order: size 40; a filled, upper bound 40; b filled as far as it goes, status 0; buffer size
  // 39 refused with 38000001; form 1035 refused with 21011004, n still 40 from the first call.
  EXPECT_EQ(run("INTEGER st = -1, n = -1\nREAL a(VIRTUAL), b(31)\nst = sgm_db_get_gen_surface_size(" + s +
                ", n)\nwrite(st, n)\nsys_allocate_array(a, 1, n)\nst = sgm_db_get_gen_surface(" + s +
                ", n, a)\nwrite(st, sys_array_hbound(a, 1))\nst = sgm_db_get_gen_surface(" + s +
                ", 40, b)\nwrite(st)\nst = sgm_db_get_gen_surface(" + s +
                ", 39, a)\nwrite(st)\n"
                "st = sgm_db_get_gen_surface_size(" +
                std::to_string(face) + ", n)\nwrite(st, n)"),
            "0 40 0 40 0 38000001 21011004 40");
  // The words arrive as they are stored.
  for (const auto& [name, count] : {std::pair<const char*, int>{"a", 40}, {"b", 31}}) {
    SmValue* cell = SmSymbFindGlobal(name);
    ASSERT_NE(cell, nullptr) << name;
    // The REAL storage is compared as integers because the blob's words are copied bit for bit,
    // not converted to reals.
    const auto* words = static_cast<const int32_t*>(SmSymbDataPtr(SmSymbResolve(cell)));
    ASSERT_NE(words, nullptr) << name;
    EXPECT_EQ(std::vector<int32_t>(words, words + count), std::vector<int32_t>(plane.begin(), plane.begin() + count))
        << name;
  }
}

TEST_F(SgmDbBlt, OpenSolidsAndUnreadableOnes) {
  std::vector<int32_t> open(40, 0);
  open[0] = 2011, open[1] = 40;
  const int32_t id = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, open);
  ASSERT_NE(id, 0);
  // k is set back to -1 before the second call, so the final -1 shows that a failed read leaves
  // the output alone instead of repeating the earlier 1.
  EXPECT_EQ(run("INTEGER st = -1, k = -1\nst = sgm_db_is_solid_open(" + std::to_string(id) +
                ", k)\nwrite(st, k)\nk = -1\nst = sgm_db_is_solid_open(987654, k)\nwrite(st, k)"),
            "0 1 1 -1");
}

TEST_F(SgmDbBlt, GlobalTransformSwitchesAndShortMatrices) {
  // The pointer is fetched once and reread after each script, so the checks see the built-ins' own
  // state.
  SgmGlobalTransform* state = SgmDbGlobalTransformState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(run("INTEGER st = -1\n"
                "st = sgm_db_init_global_transform([1.0, 0.0, 0.0, 5.0, 0.0, 1.0, 0.0, 6.0, 0.0, 0.0, 1.0, 7.0])\n"
                "write(st)"),
            "0");
  EXPECT_EQ(state->on, 1);
  // The twelve reals are kept in the order given: 5.0 is the fourth, at index 3, and 7.0 the
  // twelfth, at index 11.
  EXPECT_EQ(state->matrix[3], 5.0f);
  EXPECT_EQ(state->matrix[11], 7.0f);
  EXPECT_EQ(run("INTEGER st = -1\nst = sgm_db_exit_global_transform()\nwrite(st)"), "0");
  EXPECT_EQ(state->on, 0);
  // Eleven reals are refused and leave the transform as it was.
  EXPECT_EQ(run("INTEGER st = -3\n"
                "st = sgm_db_init_global_transform([1.0, 0.0, 0.0, 9.0, 0.0, 1.0, 0.0, 6.0, 0.0, 0.0, 1.0])\n"
                "write(st)"),
            "-3");
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
  EXPECT_NE(std::string(SmMsgFirstText()).find("12 , 1"), std::string::npos) << SmMsgFirstText();
  EXPECT_EQ(state->on, 0);
  EXPECT_EQ(state->matrix[3], 5.0f);
}

TEST_F(SgmDbBlt, ZeroCountsWriteNothing) {
  // With both counts 0 the call gives status 0 even for an id this test never stored, and the
  // first elements keep their 5, 6 and 7.
  EXPECT_EQ(run("INTEGER st = -1, a(2), b(2), c(2)\na(1) = 5\nb(1) = 6\nc(1) = 7\n"
                "st = sgm_db_get_gen_face_edge_ids(987654, 0, 0, a, b, c)\nwrite(st, a(1), b(1), c(1))"),
            "0 5 6 7");
}

}  // namespace sgmdbblt_test
