// Scripts that call the geometry database built-ins over a model stored by
// the geometry writers, shared by the run with the interpreter's own
// start-up and the run with the translator's: a B-rep box of six faces, a
// plane trimmed to a square with a square hole, labelled lines and an arc
// in a group, a plane, a CAD model with one tag, and the geometry tracking
// log of an import. Every output is checked against values worked by hand
// from the construction.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbhooks.h"
#include "sgm/sgmbrepbody.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmwrite.h"
#include "tests/bindings/bltscripts.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace bltgeomdb {

using bltscripts::near;
using bltscripts::Script;

constexpr float kTol = 0.005f;

// The ids of the stored model.
struct Model {
  // The box [0, 2] x [0, 3] x [0, 4] (volume 24) and its six faces:
  // bottom, top, front, back, left, right.
  int body = 0;
  std::vector<int> faces;
  // The plane (u, v, 0) trimmed to [0.25, 0.75]^2 less the hole
  // [0.45, 0.55]^2: loop 1 of four edges of length 0.5, loop 2 of four of
  // length 0.1.
  int holed = 0;
  int holedWords = 0;
  // Labelled: line A (2.008, 3, 4) to (2.008, 3, 9), line B (10, 0, 0) to
  // (13, 4, 0), both of length 5; the arc of radius 3 about (1, 1, 20) over
  // a quarter turn, of length 3 pi / 2; the plane patch (2u, 3v, 0) + (0,
  // 0, 30).
  int lineA = 0, lineB = 0, arc = 0, patch = 0;
  int lineALabel = 0;
  // The plane through (1, 2, 3) of normal (0, 0.6, 0.8).
  int plane = 0;
  // The group holding lines A and B, the arc, the patch, the trimmed
  // surface, the box and the box's (hidden) bottom face.
  int group = 0;
};

// Writes a curve with the label wanted; its id.
inline int writeCurve(std::vector<int32_t> blob, int label) {
  int flags[4] = {0, 0, 0, 0}, status = -1;
  SgmDbWriteCurve(blob.data(), kTol, &label, &flags[0], &flags[1], &flags[2], &flags[3], &status);
  EXPECT_EQ(status, 0);
  int id = 0;
  EXPECT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  return id;
}

inline void addToGroup(int group, int type, int id) {
  const DbGroupEntity entity{type, id, 0};
  ASSERT_EQ(DbAddEntityToGroup(&entity, group), 0) << type << " " << id;
}

// The curves written while an import is tracked: lines A and B and the arc.
inline void writeTrackedCurves(Model* m) {
  const float a0[3] = {2.008f, 3, 4}, a1[3] = {2.008f, 3, 9}, b0[3] = {10, 0, 0}, b1[3] = {13, 4, 0};
  m->lineALabel = 21;
  m->lineA = writeCurve(geomtest::lineBlob(a0, a1), m->lineALabel);
  m->lineB = writeCurve(geomtest::lineBlob(b0, b1), 22);
  m->arc = writeCurve(tktest::arc(3, 0, tktest::kPi / 2, 1, 1, 20), 23);
}

// Stores the rest of the model with the geometry writers of the database.
inline void storeModel(Model* m) {
  sgmtest::setGeoTol(kTol);
  for (const auto& side : geomtest::boxSides()) {
    int found = -1, sense = -1, id = 0, status = -1;
    std::vector<int32_t> blob = side;
    SgmDbCreateBodyFace(0, blob.data(), kTol, &found, &sense, &id, &status);
    ASSERT_EQ(status, 0);
    m->faces.push_back(id);
  }
  std::vector<int> faceIds = m->faces;
  int label = 0, form = 0, f[4] = {0, 0, 0, 1};
  double volume = -1;
  ASSERT_EQ(
      SgmDbWriteBrepSolid(52054, 6, kTol, faceIds.data(), &label, &f[0], &f[1], &f[2], &f[3], &m->body, &form, &volume),
      0);
  ASSERT_GT(m->body, 0);
  {
    std::vector<int32_t> holed = sgmtest::holedPlane();
    int tl = 0, g[4] = {0, 0, 0, 0}, status = -1;
    SgmDbWriteTrimmedSurface(holed.data(), kTol, &tl, &g[0], &g[1], &g[2], &g[3], &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DbGetSurfaceIdFromLabel(tl, &m->holed), 0);
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetSurfaceBlob(m->holed, &stored), 0);
    m->holedWords = stored[1];
  }
  m->patch = sgmtest::writtenSurface(geomtest::planePatch({0, 0, 30}, {2, 0, 0}, {0, 3, 0}), kTol);
  {
    const float point[3] = {1, 2, 3}, normal[3] = {0, 0.6f, 0.8f};
    int pl = 0, accept = 0, refuse = 0, status = -1;
    SgmDbWritePlane(point, normal, &pl, &accept, &refuse, 52054, &m->plane, &status);
    ASSERT_EQ(status, 0);
  }
  ASSERT_EQ(DbCreateGroupByName("iges_part"), 0);
  ASSERT_EQ(DbFGetGroupIdByName("iges_part", &m->group), 0);
  for (int c : {m->lineA, m->lineB, m->arc}) addToGroup(m->group, DB_GRP_CURVE, c);
  for (int s : {m->patch, m->holed, m->faces[0]}) addToGroup(m->group, DB_GRP_SURFACE, s);
  addToGroup(m->group, DB_GRP_SOLID, m->body);
}

inline std::string list(const std::vector<int>& ids) {
  std::string s = "[";
  for (size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + std::to_string(ids[i]);
  return s + "]";
}

// The scripts over the stored model.
inline std::vector<Script> scripts(const Model& m, const std::vector<int32_t>& open) {
  const std::string body = std::to_string(m.body), holed = std::to_string(m.holed), g = std::to_string(m.group);
  const std::string bottom = std::to_string(m.faces[0]), top = std::to_string(m.faces[1]);
  std::vector<Script> s;
  // The box: six faces, all of them the ones written, each with its sense
  // equal to its orientation code (a B-rep body); eight vertices at the
  // corners of [0, 2] x [0, 3] x [0, 4] (coordinate sums 8, 12 and 16, and
  // x y z summed 24 from the far corner alone); a closed body of volume 24.
  s.push_back({"geometry database",
               {},
               "INTEGER n = -1, st = -1, k = -1, ia(6), ib(6), ic(6), ids(8), fa(6), cnt = 0, i, j\nREAL r3(3), "
               "x = 0.0, y = 0.0, e = 0.0, g = 0.0, d = -1.0\nfa = " +
                   list(m.faces) +
                   "\n"
                   "sgm_db_get_num_faces_body(" +
                   body +
                   ", n, st)\nwrite(\">\", st, n)\n"
                   "sgm_db_get_gen_body_face_ids(" +
                   body +
                   ", 6, ia, ib, ic, st)\nFOR (i = 1 TO 6)\nFOR (j = 1 TO 6)\nIF (ia(i) == fa(j)) THEN cnt = cnt + "
                   "1\nEND FOR\nIF (ic(i) != ib(i)) THEN cnt = cnt + 100\n"
                   "IF (ib(i) < 0 || ib(i) > 7) THEN cnt = cnt + 1000\nEND FOR\nwrite(\">\", st, cnt)\n"
                   "sgm_db_get_num_vertices_body(" +
                   body +
                   ", n, st)\nwrite(\">\", st, n)\n"
                   "sgm_db_get_gen_body_vertex_ids(" +
                   body +
                   ", 8, ids, st)\nwrite(\">\", st)\ncnt = 0\nFOR (i = 1 TO 8)\nsgm_db_get_point(ids(i), r3, st)\n"
                   "cnt = cnt + st\nx = x + r3(1)\ny = y + r3(2)\ne = e + r3(3)\ng = g + r3(1) * r3(2) * r3(3)\n"
                   "FOR (j = 1 TO i - 1)\nIF (ids(j) == ids(i)) THEN cnt = cnt + 1\nEND FOR\nEND FOR\n"
                   "write(\">\", cnt, " +
                   near("x", "8.0") + ", " + near("y", "12.0") + ", " + near("e", "16.0") + ", " + near("g", "24.0") +
                   ")\nwrite(\">\", sgm_db_is_solid_open(" + body + ", k), k, sgm_get_solid_volume(" + body + ", d), " +
                   near("d", "24.0", "1.0e-3") + ")",
               "> 0 6 | > 0 6 | > 0 8 | > 0 | > 0 TRUE TRUE TRUE TRUE | > 0 0 0 TRUE",
               0});
  // The bottom face: four edges, its corners (0, 0, 0), (0, 3, 0), (2, 3,
  // 0) and (2, 0, 0); the top face: one loop of edges 2, 3, 2 and 3 long,
  // each joining two corners as far apart as it is long.
  s.push_back({"geometry database",
               {},
               "INTEGER n = -1, st = -1, ids(4), ia(4), ib(4), ic(4), ids2(2), cnt = 0, i\n"
               "REAL q1(3), q2(3), x = 0.0, y = 0.0, e = 0.0, d = 0.0, len = 0.0\n"
               "write(\">\", sgm_db_get_num_edges_face(" +
                   bottom +
                   ", n), n)\n"
                   "write(\">\", sgm_db_get_gen_face_vertex_ids(" +
                   bottom +
                   ", 4, ids))\nFOR (i = 1 TO 4)\nsgm_db_get_point(ids(i), q1, st)\nx = x + q1(1)\ny = y + q1(2)\n"
                   "e = e + mth_abs(q1(3))\nEND FOR\nwrite(\">\", " +
                   near("x", "4.0") + ", " + near("y", "6.0") + ", " + near("e", "0.0") +
                   ")\nwrite(\">\", sgm_db_get_gen_face_edge_ids(" + top +
                   ", 0, 4, ia, ib, ic))\nFOR (i = 1 TO 4)\ncnt = cnt + ia(i)\n"
                   "st = sgm_db_get_edge_vertex_ids(ib(i), ids2)\nsgm_db_get_point(ids2(1), q1, st)\n"
                   "sgm_db_get_point(ids2(2), q2, st)\n"
                   "d = mth_sqrt((q1(1) - q2(1)) * (q1(1) - q2(1)) + (q1(2) - q2(2)) * (q1(2) - q2(2)))\n"
                   "sgm_get_curve_length(ib(i), x)\nlen = len + x\nIF (mth_abs(d - x) > 1.0e-4 || "
                   "mth_abs(q1(3) - 4.0) > 1.0e-5) THEN cnt = cnt + 100\nEND FOR\nwrite(\">\", cnt, " +
                   near("len", "10.0") + ")",
               "> 0 4 | > 0 | > TRUE TRUE TRUE | > 0 | > 4 TRUE",
               0});
  // The trimmed surface: two loops of four edges each; the eight edges
  // are 0.5 long in loop 1 and 0.1 in loop 2, 2.4 in all; its eight
  // vertices have coordinate sums 4, 4 and 0. The first edge of the hole,
  // taken from the blob read back, runs from (0.45, 0.45, 0) to (0.45,
  // 0.55, 0).
  s.push_back({"geometry database",
               {},
               "INTEGER n = -1, st = -1, k = -1, ia(8), ib(8), ic(8), ids(8), ja(2), cnt = 0, i\n"
               "REAL q1(3), x = 0.0, y = 0.0, e = 0.0, d = 0.0, len = 0.0, sf(" +
                   std::to_string(m.holedWords) +
                   "), c1(4000), res(3)\n"
                   "sgm_db_get_num_loops_face(" +
                   holed +
                   ", FALSE, n, k, ja, st)\nwrite(\">\", st, n, k)\nn = 2\nja(1) = -1\n"
                   "sgm_db_get_num_loops_face(" +
                   holed +
                   ", TRUE, n, k, ja, st)\nwrite(\">\", st, n, k, ja(1), ja(2))\n"
                   "write(\">\", sgm_db_get_num_edges_face(" +
                   holed + ", n), n)\nwrite(\">\", sgm_db_get_gen_face_edge_ids(" + holed +
                   ", 0, 8, ia, ib, ic))\n"
                   "FOR (i = 1 TO 8)\nsgm_get_curve_length(ib(i), d)\nlen = len + d\n"
                   "IF (ia(i) == 1 && mth_abs(d - 0.5) < 1.0e-4) THEN cnt = cnt + 1\n"
                   "IF (ia(i) == 2 && mth_abs(d - 0.1) < 1.0e-4) THEN cnt = cnt + 10\nEND FOR\nwrite(\">\", cnt, " +
                   near("len", "2.4") + ")\nwrite(\">\", sgm_db_get_gen_face_vertex_ids(" + holed +
                   ", 8, ids))\nFOR (i = 1 TO 8)\nsgm_db_get_point(ids(i), q1, st)\nx = x + q1(1)\ny = y + q1(2)\n"
                   "e = e + mth_abs(q1(3))\nEND FOR\nwrite(\">\", " +
                   near("x", "4.0") + ", " + near("y", "4.0") + ", " + near("e", "0.0") + ")\nsgm_db_get_surface(" +
                   holed + ", " + std::to_string(m.holedWords) +
                   ", sf, st)\nwrite(\">\", st, sgm_db_ext_edg_ts(sf, 2, 1, c1))\n"
                   "sgm_curve_evaluate(c1, 0.0, 0, res, st)\nwrite(\">\", st, " +
                   near("res(1)", "0.45") + ", " + near("res(2)", "0.45") + ", " + near("res(3)", "0.0") +
                   ")\nsgm_curve_evaluate(c1, 1.0, 0, res, st)\nwrite(\">\", st, " + near("res(1)", "0.45") + ", " +
                   near("res(2)", "0.55") + ")",
               "> 0 2 8 | > 0 2 8 4 4 | > 0 8 | > 0 | > 44 TRUE | > 0 | > TRUE TRUE TRUE | > 0 0 | > 0 TRUE TRUE "
               "TRUE | > 0 TRUE TRUE",
               0});
  // A caller's loop count that differs from the face's gives 1000025 and the
  // face's count (2); a
  // count of 0 asks for no faces (1001006); an edge that does not exist.
  s.push_back({"geometry database",
               {},
               "INTEGER n = 3, st = -1, k = -1, ja(3), ia(1), ib(1), ic(1), ids2(2)\nja(1) = -7\n"
               "sgm_db_get_num_loops_face(" +
                   holed +
                   ", TRUE, n, k, ja, st)\nwrite(\">\", st, ja(1), n)\n"
                   "sgm_db_get_gen_body_face_ids(" +
                   body +
                   ", 0, ia, ib, ic, st)\nwrite(\">\", st)\nwrite(\">\", sgm_db_get_edge_vertex_ids(987654, "
                   "ids2) != 0)",
               "> 1000025 -7 2 | > 1001006 | > TRUE",
               0});
  // Ids that name nothing: every query answers a status other than 0 and
  // leaves the caller's id lists as they were; a loop or an edge of the
  // trimmed surface that does not exist gives status 1.
  s.push_back({"geometry database",
               {},
               "INTEGER n = -5, st = 0, ids(4), ia(4), ib(4), ic(4)\nREAL r3(3), sf(" + std::to_string(m.holedWords) +
                   "), c1(4000)\nids(1) = -5\n" +
                   "write(\">\", sgm_db_get_gen_face_edge_ids(987654, 0, 4, ia, ib, ic) != 0, "
                   "sgm_db_get_gen_face_vertex_ids(987654, 4, ids) != 0, sgm_db_get_num_edges_face(987654, n) != 0, "
                   "sgm_db_get_iges_in_group(987654, 106, ids, n) != 0, ids(1))\n"
                   "sgm_db_get_num_faces_body(987654, n, st)\nwrite(\">\", st != 0)\n"
                   "st = 0\nsgm_db_get_num_vertices_body(987654, n, st)\nwrite(\">\", st != 0)\n"
                   "st = 0\nsgm_db_get_gen_body_vertex_ids(987654, 4, ids, st)\nwrite(\">\", st != 0, ids(1))\n"
                   "st = 0\nsgm_db_get_point(987654, r3, st)\nwrite(\">\", st != 0)\n"
                   "sgm_db_get_surface(" +
                   holed + ", " + std::to_string(m.holedWords) +
                   ", sf, st)\nwrite(\">\", sgm_db_ext_edg_ts(sf, 3, 1, c1), sgm_db_ext_edg_ts(sf, 1, 5, c1))",
               "> TRUE TRUE TRUE TRUE -5 | > TRUE | > TRUE | > TRUE -5 | > TRUE | > 1 1",
               0});
  s.push_back({"geometry utilities",
               {},
               "INTEGER st = -3, n = -5, ids(2)\nREAL d(2)\n"
               "st = sgm_get_close_points([2.0, 3.0], 0.01, 0, 0, 1, n, ids, d)\nwrite(\">\", st, n)",
               "> -3 -5",
               7000005});
  // The IGES-origin counts of the group: lines A and B (form 106, slot
  // 4), the arc (104, slot 2), the patch (1013, slot 24), the trimmed
  // surface (1002, slot 9) and the box (2010, slot 46); the hidden face is
  // not counted. The group's lines, in ascending id order; no solids.
  s.push_back({"geometry database",
               {},
               "INTEGER ia(50), ids(4), n = -1, cnt = 0, i\nFOR (i = 1 TO 50)\nia(i) = 9\nEND FOR\n"
               "write(\">\", sgm_db_count_iges_in_group(" +
                   g +
                   ", ia))\nFOR (i = 1 TO 50)\ncnt = cnt + ia(i)\nEND FOR\n"
                   "write(\">\", ia(5), ia(3), ia(25), ia(10), ia(47), cnt)\n"
                   "write(\">\", sgm_db_get_iges_in_group(" +
                   g + ", 106, ids, n), n, ids(1) == " + std::to_string(std::min(m.lineA, m.lineB)) + ", ids(2) == " +
                   std::to_string(std::max(m.lineA, m.lineB)) + ")\nwrite(\">\", sgm_db_get_iges_in_group(" + g +
                   ", 1013, ids, n), n, ids(1) == " + std::to_string(m.patch) +
                   ")\nwrite(\">\", sgm_db_get_iges_in_group(" + g +
                   ", 2010, ids, n), n)\nwrite(\">\", sgm_db_count_iges_in_group(987654, ia) != 0)",
               "> 0 | > 2 1 1 1 1 6 | > 0 2 TRUE TRUE | > 0 1 TRUE | > 0 0 | > TRUE",
               0});
  // The plane as written; a plane that does not exist.
  s.push_back({"toolkit",
               {},
               "REAL q1(3), q2(3)\nINTEGER st = -1\nsgm_db_get_plane(" + std::to_string(m.plane) +
                   ", q1, q2, st)\nwrite(\">\", st, " + near("q1(1)", "1.0") + ", " + near("q1(2)", "2.0") + ", " +
                   near("q1(3)", "3.0") + ", " + near("q2(1)", "0.0") + ", " + near("q2(2)", "0.6") + ", " +
                   near("q2(3)", "0.8") + ")\nsgm_db_get_plane(987654, q1, q2, st)\nwrite(\">\", st != 0)",
               "> 0 TRUE TRUE TRUE TRUE TRUE TRUE | > TRUE",
               0});
  // The points within 0.01 of the box's corner (2, 3, 4): the corner itself
  // and line A's start 0.008 away, nearest first with their distances when
  // sorted, squared distances in index order otherwise; within 0.005 only
  // the corner; counted only, the lists untouched.
  s.push_back(
      {"geometry utilities",
       {},
       "INTEGER st = -1, n = -1, ids(3), i\nREAL d(3), q1(3), r3(3)\n"
       "st = sgm_get_close_points([2.0, 3.0, 4.0], 0.01, 0, 0, 1, n, ids, d)\n"
       "sgm_db_get_point(ids(1), q1, i)\nsgm_db_get_point(ids(2), r3, i)\nwrite(\">\", st, n, " +
           near("d(1)", "0.0", "1.0e-6") + ", " + near("d(2)", "0.008", "1.0e-5") + ", " + near("q1(1)", "2.0") + ", " +
           near("r3(1)", "2.008") + ", " + near("r3(3)", "4.0") +
           ")\nst = sgm_get_close_points([2.0, 3.0, 4.0], 0.01, 0, 0, 0, n, ids, d)\n"
           "write(\">\", st, n, " +
           near("d(1) + d(2)", "6.4e-5", "1.0e-6") +
           ")\nids(1) = -4\nst = sgm_get_close_points([2.0, 3.0, 4.0], 0.01, 1, 0, 0, n, ids, d)\n"
           "write(\">\", st, n, ids(1))\nst = sgm_get_close_points([2.0, 3.0, 4.0], 0.005, 0, 0, 1, n, ids, d)\n"
           "write(\">\", st, n)",
       "> 0 2 TRUE TRUE TRUE TRUE TRUE | > 0 2 TRUE | > 0 2 -4 | > 0 1",
       0});
  // The replacement of the box's face list and geometry: the faces in
  // reverse order with orientation codes of a B-rep body (senses equal to
  // them); the geometry of an open body (form 2011); then the block solid
  // of sides 2, 3 and 4 (a parametric form, volume 24), whose senses follow
  // the face index and the code: all codes 0 give 1 0 1 0 1 0, the codes
  // 3 1 5 0 6 2 give 1 1 1 0 1 1.
  std::vector<int> reversed(m.faces.rbegin(), m.faces.rend());
  const std::string rev = list(reversed);
  s.push_back({"geometry database",
               {{"b2", open}, {"bt", bltscripts::blockSolid()}},
               "INTEGER st = -1, k = -1, ia(6), ib(6), ic(6), fa(6)\nREAL d = -1.0\nfa = " + rev +
                   "\nwrite(\">\", sgm_db_modify_solid(4, " + body + ", 0, b2, 6, fa, [3, 1, 5, 0, 6, 2], " +
                   "[1, 1, 1, 1, 1, 1]))\nsgm_db_get_gen_body_face_ids(" + body +
                   ", 6, ia, ib, ic, st)\nwrite(\">\", st, ia(1) == fa(1), ia(6) == fa(6), ib(1), ib(2), ib(3), "
                   "ib(4), ib(5), ib(6), ic(1), ic(4), ic(6))\n"
                   "write(\">\", sgm_db_modify_solid(2, " +
                   body + ", 0, b2, 0, fa, fa, fa), sgm_db_is_solid_open(" + body +
                   ", k), k)\n"
                   "write(\">\", sgm_db_modify_solid(6, " +
                   body + ", 0, bt, 6, fa, [0, 0, 0, 0, 0, 0], [1, 1, 1, 1, 1, 1]), sgm_db_is_solid_open(" + body +
                   ", k), k)\nsgm_db_get_gen_body_face_ids(" + body +
                   ", 6, ia, ib, ic, st)\nwrite(\">\", st, ic(1), ic(2), ic(3), ic(4), ic(5), ic(6))\n"
                   "write(\">\", sgm_db_modify_solid(4, " +
                   body + ", 0, bt, 6, fa, [3, 1, 5, 0, 6, 2], [1, 1, 1, 1, 1, 1]))\nsgm_db_get_gen_body_face_ids(" +
                   body +
                   ", 6, ia, ib, ic, st)\nwrite(\">\", st, ic(1), ic(2), ic(3), ic(4), ic(5), ic(6))\n"
                   "write(\">\", sgm_get_solid_volume(" +
                   body + ", d), " + near("d", "24.0", "1.0e-3") + ")",
               "> 0 | > 0 TRUE TRUE 3 1 5 0 6 2 3 0 2 | > 0 0 1 | > 0 0 0 | > 0 1 0 1 0 1 0 | > 0 | "
               "> 0 1 1 1 0 1 1 | > 0 TRUE",
               0});
  // A blob shorter than its length word is refused before anything is
  // changed; a solid that does not exist.
  s.push_back(
      {"geometry database",
       {{"bu", std::vector<int32_t>(open.begin(), open.begin() + 20)}},
       "INTEGER st = -3, fa(1)\nst = sgm_db_modify_solid(2, " + body + ", 0, bu, 0, fa, fa, fa)\nwrite(\">\", st)",
       "> -3",
       7000005});
  s.push_back({"geometry database",
               {{"b2", open}},
               "INTEGER st = -3, fa(1)\nst = sgm_db_modify_solid(4, 987654, 0, b2, 1, [1], [0], [1])\n"
               "write(\">\", st != 0)",
               "> TRUE",
               0});
  return s;
}

// The CAD model "bracket.prt" of system 101254 whose tag "UG-17" is line
// A's: its body name, and one pair of texts (line A's pick-list name, the
// tag's id), with and without the verbosity.
inline std::vector<Script> cadScripts(const Model& m) {
  std::vector<Script> s;
  s.push_back({"geometry database",
               {},
               "STRING t[512] = \"kept\"\nwrite(\">\", sgm_db_get_cad_body_name(t), t // \"|\")",
               "> 0 bracket.prt|",
               0});
  s.push_back(
      {"geometry utilities",
       {},
       "INTEGER n = -1, k = -1\nSTRING ti[80](VIRTUAL)\nwrite(\">\", sgm_get_UG_data_tag(n, ti), n, ti(1), ti(2))\n"
       "write(\">\", sgm_get_UG_data_tag(k, ti, 0), k, ti(1), ti(2))",
       "> 0 1 Curve " + std::to_string(m.lineALabel) + " UG-17 | > 0 1 Curve " + std::to_string(m.lineALabel) +
           " UG-17",
       0});
  return s;
}

// The working directory changed for the life of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(before_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

inline std::string readLog(const std::filesystem::path& dir, const std::string& name) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(name, 0) == 0) {
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
  return "";
}

// The value after the text on the log line that starts with it.
inline double logValue(const std::string& log, const std::string& text) {
  const size_t at = log.find("\n" + text);
  if (at == std::string::npos) return -1e30;
  return std::atof(log.c_str() + at + 1 + text.size());
}

// Tracks the import of the three curves in the test's scratch folder, then
// stores the rest of the model and runs the scripts over it.
inline void checkGeomDbScripts() {
  Model m;
  const std::filesystem::path dir = dbtest::scratchPath("tracking");
  std::filesystem::create_directories(dir);
  std::optional<WorkingDirectory> inScratch(dir);
  // Tracking on (a second start does nothing), the curves written, the log
  // closed; stopping again does nothing.
  bltscripts::runScriptsOf({{"geometry database",
                             {},
                             "write(\">\", sgm_db_init_geometry_tracking(62738, \"part.igs\"), "
                             "sgm_db_init_geometry_tracking(40686, \"other.model\"))",
                             "> 0 0",
                             0}});
  writeTrackedCurves(&m);
  bltscripts::runScriptsOf(
      {{"geometry database",
        {},
        "write(\">\", sgm_db_exit_geometry_tracking(), sgm_db_exit_geometry_tracking())",
        "> 0 0",
        0},
       {"geometry database",
        {},
        "INTEGER st = -3\nst = sgm_db_init_geometry_tracking(\"62738\", \"part.igs\")\nwrite(\">\", st)",
        "> -3",
        7000019}});
  inScratch.reset();
  // The log of an IGES import: its header with the source file, the
  // shortest curve (the arc, 3 pi / 2 long), no degenerate curves nor
  // surfaces, no external errors.
  const std::string log = readLog(dir, "IGES_Geometry.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(readLog(dir, "CATIA_Geometry.log"), "");
  EXPECT_NE(log.find("G E O M E T R Y    T R A C K I N G    R E S U L T S"), std::string::npos) << log;
  EXPECT_NE(log.find("\nFILE :  part.igs\n"), std::string::npos) << log;
  EXPECT_NEAR(logValue(log, "Shortest Curve Length: "), 3 * tktest::kPi / 2, 1e-4) << log;
  for (const char* line : {"Number of Degenerate Curves:  0\n", "Number of Gap Surfaces:  0\n",
                           "Number of Degenerate Gap Surfaces:  0\n", "External System Errors:  0\n"})
    EXPECT_NE(log.find(std::string("\n") + line), std::string::npos) << line << log;
  EXPECT_LT(log.find("ERRORS:"), log.find("METRICS: "));

  // No CAD model yet: the name is emptied and the status is not 0.
  bltscripts::runScriptsOf({{"geometry database",
                             {},
                             "STRING t[512] = \"kept\"\nwrite(\">\", sgm_db_get_cad_body_name(t) != 0, t // \"|\")",
                             "> TRUE |",
                             0}});
  storeModel(&m);
  if (testing::Test::HasFatalFailure()) return;
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetSolidBlob(m.body, &stored), 0);
  std::vector<int32_t> open(stored, stored + stored[1]);
  open[0] = 2011;
  bltscripts::runScriptsOf(scripts(m, open));
  const int model = geomtest::makeCadModel("bracket.prt", 101254);
  ASSERT_GT(model, 0);
  const char* handles[1] = {"UG-17"};
  const int kernelTags[1] = {501}, kinds[1] = {0}, ids[1] = {m.lineA};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model, 2, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  bltscripts::runScriptsOf(cadScripts(m));
  // With the verbosity the counts are printed: 27 curves (the edges of the
  // box (12), of the trimmed surface (8) and of the patch (4), lines A and
  // B and the arc), 8 surfaces (the box's 6 faces, the trimmed surface and
  // the patch) and the box.
  testing::internal::CaptureStdout();
  smtest::Run("INTEGER n = -1\nSTRING ti[80](VIRTUAL)\nsgm_get_UG_data_tag(n, ti, 1)");
  const std::string printed = testing::internal::GetCapturedStdout();
  for (const std::string& line :
       {std::string("Num Curves  27 \n"), std::string("Num Surfaces 8 \n"), std::string("Num bodies 1 \n"),
        std::string("total 36 \n"), std::string("Permanent Cad Id      : UG-17\n"),
        "   KV8 Type, ID        : 2 " + std::to_string(m.lineA) + "\n",
        "created name = Curve " + std::to_string(m.lineALabel) + " \n"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  // A blob shorter than its length word names the words it needs and the
  // argument.
  bltscripts::clean();
  bltscripts::setBlob("bu", std::vector<int32_t>(open.begin(), open.begin() + 20));
  smtest::Run("INTEGER fa(1)\nsgm_db_modify_solid(2, " + std::to_string(m.body) + ", 0, bu, 0, fa, fa, fa)");
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
  EXPECT_NE(std::string(SmMsgFirstText()).find("[ 31 , 4 ]"), std::string::npos) << SmMsgFirstText();
  bltscripts::clean();
  SgmIncongruentGeomCleanup();
}

}  // namespace bltgeomdb
