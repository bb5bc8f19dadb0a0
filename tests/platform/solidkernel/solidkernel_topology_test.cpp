// Topology of primitive bodies as the kernel's callers read it: counts,
// fin order and orientation round loops, faces of edges, oriented surfaces.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tests/platform/solidkernel/solidkernel_fixture.h"

namespace sktest {
namespace {

using KernelTopology = Session;

// Expected counts for one body. The fins are twice the edges in every row of the table below, as
// an edge of a closed solid is used twice.
struct Counts {
  Shape shape;
  const char* name;
  int faces, loops, fins, edges, vertices, bodyType;
};

// Hand-counted: a seam edge of a periodic face is used twice by its loop.
const Counts kCounts[] = {
    {Shape::Block, "block", 6, 6, 24, 12, 8, SK_BODY_SOLID},
    {Shape::Cylinder, "cylinder", 3, 3, 6, 3, 2, SK_BODY_SOLID},
    {Shape::BlockMinusCylinder, "block minus cylinder", 7, 9, 30, 15, 10, SK_BODY_SOLID},
    {Shape::FilletedBlock, "filleted block", 7, 7, 30, 15, 10, SK_BODY_SOLID},
    {Shape::RevolvedProfile, "revolved profile", 4, 6, 12, 6, 4, SK_BODY_SOLID},
};

TEST_F(KernelTopology, CountsOfFacesLoopsFinsEdgesVertices) {
  for (const Counts& c : kCounts) {
    SCOPED_TRACE(c.name);
    const int body = makePart(c.shape);
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(body, &type), 0);
    EXPECT_EQ(type, c.bodyType);
    const std::vector<int> fs = faces(body);
    EXPECT_EQ(static_cast<int>(fs.size()), c.faces);
    int nLoops = 0, nFins = 0;
    for (int f : fs)
      for (int l : loops(f)) {
        ++nLoops;
        // Fins are summed over the loops, so a seam counts twice within one loop: the cylinder's
        // wall has four fins, two from the rims and two from the seam, and its caps add one each,
        // which makes 6.
        nFins += static_cast<int>(fins(l).size());
      }
    EXPECT_EQ(nLoops, c.loops);
    EXPECT_EQ(nFins, c.fins);
    EXPECT_EQ(static_cast<int>(connected(body, SK_CLASS_EDGE).size()), c.edges);
    EXPECT_EQ(static_cast<int>(vertices(body).size()), c.vertices);
    // Euler-Poincare for one shell: V - E + F - (L - F) = 2 (1 - genus).
    const int genus = c.shape == Shape::BlockMinusCylinder || c.shape == Shape::RevolvedProfile ? 1 : 0;
    // This checks the hand-counted table itself, not the kernel. The block gives 8 - 12 + 6 - 0 =
    // 2. The block with the hole gives 10 - 15 + 7 - (9 - 7) = 0, which fits genus 1.
    EXPECT_EQ(c.vertices - c.edges + c.faces - (c.loops - c.faces), 2 * (1 - genus));
  }
}

TEST_F(KernelTopology, FinsRunHeadToTailRoundEveryLoopAndEdgesHaveTwoOpposedFins) {
  for (const Counts& c : kCounts) {
    SCOPED_TRACE(c.name);
    const int body = makePart(c.shape);
    // Collected over the whole body before it is checked, because the two fins of an edge usually
    // lie in loops of different faces.
    std::map<int, std::vector<int>> finsOfEdge;
    for (int f : faces(body))
      for (int l : loops(f)) {
        int face = 0;
        ASSERT_EQ(PK_LOOP_ask_face(l, &face), 0);
        EXPECT_EQ(face, f);
        const std::vector<int> fl = fins(l);
        for (std::size_t i = 0; i < fl.size(); ++i) {
          // The index wraps round, so the last fin must end where the first starts. In a loop of
          // one fin, such as a cap's rim, the fin is compared with itself and must be closed.
          EXPECT_EQ(finEnd(fl[i]), finStart(fl[(i + 1) % fl.size()])) << "loop " << l << " fin " << i;
          int loop = 0, fb = 0;
          ASSERT_EQ(PK_FIN_ask_loop(fl[i], &loop), 0);
          EXPECT_EQ(loop, l);
          ASSERT_EQ(PK_FIN_ask_body(fl[i], &fb), 0);
          EXPECT_EQ(fb, body);
          finsOfEdge[finEdge(fl[i])].push_back(fl[i]);
        }
      }
    for (const auto& [edge, efins] : finsOfEdge) {
      // Must stop the test on failure, since both entries are indexed below.
      ASSERT_EQ(efins.size(), 2u) << "edge " << edge;
      int p0 = 0, p1 = 0;
      PK_FIN_is_positive(efins[0], &p0);
      PK_FIN_is_positive(efins[1], &p1);
      EXPECT_NE(p0, p1) << "edge " << edge;
      int n = 0;
      int* kf = nullptr;
      ASSERT_EQ(PK_EDGE_ask_fins(edge, &n, &kf), 0);
      std::vector<int> kernelFins = take(n, kf);
      std::vector<int> walked = efins;
      // The kernel may list the fins in another order than the walk met them, so both lists are
      // sorted before they are compared.
      std::sort(kernelFins.begin(), kernelFins.end());
      std::sort(walked.begin(), walked.end());
      EXPECT_EQ(kernelFins, walked);
      int next = 0, first = 0;
      ASSERT_EQ(PK_FIN_ask_next_of_edge(efins[0], &next), 0);
      EXPECT_EQ(next, efins[1]);
      ASSERT_EQ(PK_EDGE_ask_first_fin(edge, &first), 0);
      EXPECT_TRUE(first == efins[0] || first == efins[1]);
      // Faces of the edge: those of its fins' loops, once each.
      int* ef = nullptr;
      ASSERT_EQ(PK_EDGE_ask_faces(edge, &n, &ef), 0);
      const std::vector<int> edgeFaces = take(n, ef);
      std::set<int> finFaces;
      for (int fin : efins) {
        int loop = 0, face = 0;
        PK_FIN_ask_loop(fin, &loop);
        PK_LOOP_ask_face(loop, &face);
        finFaces.insert(face);
      }
      EXPECT_EQ(std::set<int>(edgeFaces.begin(), edgeFaces.end()), finFaces);
      // The comparison of sets hides repeats, and the sizes catch them. Both fins of a seam lie in
      // one face, so that face must be listed once, not twice.
      EXPECT_EQ(edgeFaces.size(), finFaces.size());
    }
  }
}

// Newell's normal of the polygon of a loop's fin start points.
std::vector<double> loopNormal(int loop) {
  std::vector<double> n(3, 0.0);
  const std::vector<int> fl = fins(loop);
  for (std::size_t i = 0; i < fl.size(); ++i) {
    const std::vector<double> a = vertexPoint(finStart(fl[i])), b = vertexPoint(finStart(fl[(i + 1) % fl.size()]));
    // The sum points to the side from which the loop runs anticlockwise, and its length is twice
    // the area: the unit square in the xy plane gives (0, 0, 2). A loop with a single vertex gives
    // zero, so this cannot tell the direction of a hole's circle.
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return n;
}

// The face's outward normal at the middle of its parameter box.
std::vector<double> outwardNormal(int face, std::vector<double>* at = nullptr) {
  int surf = 0, orient = 0;
  EXPECT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &orient), 0);
  double box[4];
  EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
  double p[3], nrm[3];
  // The middle of the box may fall into a hole, as it does on the top of the cut block. The normal
  // is still right there, because the surface is evaluated without regard to the face's limits and
  // a plane has one normal throughout.
  EXPECT_EQ(PK_SURF_eval_with_normal(surf, 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]), 0, 0, p, nrm), 0);
  if (at) *at = {p[0], p[1], p[2]};
  // The evaluated normal belongs to the surface. It is turned round when the face is oriented
  // against its surface.
  const double s = orient ? 1.0 : -1.0;
  return {s * nrm[0], s * nrm[1], s * nrm[2]};
}

TEST_F(KernelTopology, BlockFacesPointOutwardAndOuterLoopsRunAnticlockwise) {
  const int body = makePart(Shape::Block);
  for (int f : faces(body)) {
    std::vector<double> at;
    const std::vector<double> n = outwardNormal(f, &at);
    // Away from the block's centre (5, 10, 15).
    EXPECT_GT(n[0] * (at[0] - 5) + n[1] * (at[1] - 10) + n[2] * (at[2] - 15), 0.0) << "face " << f;
    // A block face has a single loop, so the first one is its outer boundary. Its direction is
    // compared with the outward normal, which has just been checked against the centre.
    const std::vector<double> ln = loopNormal(loops(f)[0]);
    EXPECT_GT(ln[0] * n[0] + ln[1] * n[1] + ln[2] * n[2], 0.0) << "face " << f;
    int type = 0, ifail = -1, loop = loops(f)[0];
    ENLOTY(&loop, &type, &ifail);
    EXPECT_EQ(type, SK_LOOP_OUTER);
  }
}

TEST_F(KernelTopology, HoleLoopsRunClockwiseAndComeAfterTheOuterLoop) {
  const int body = makePart(Shape::BlockMinusCylinder);
  int withHoles = 0;
  for (int f : faces(body)) {
    const std::vector<int> ls = loops(f);
    // Only the top and the bottom have two loops; the other block faces and the wall of the hole
    // have one. The count at the end makes sure that both were reached.
    if (ls.size() != 2) continue;
    ++withHoles;
    const std::vector<double> n = outwardNormal(f);
    int ifail = -1, type0 = 0, type1 = 0;
    ENLOTY(&ls[0], &type0, &ifail);
    ENLOTY(&ls[1], &type1, &ifail);
    EXPECT_EQ(type0, SK_LOOP_OUTER);
    EXPECT_EQ(type1, SK_LOOP_INNER);
    const std::vector<double> outer = loopNormal(ls[0]);
    EXPECT_GT(outer[0] * n[0] + outer[1] * n[1] + outer[2] * n[2], 0.0);
    // The hole's one fin runs along a circle: its direction at the start
    // point, crossed with the way to the hole's centre, is against the normal.
    const int fin = fins(ls[1])[0];
    int curve = 0, positive = 0;
    double iv[2];
    ASSERT_EQ(PK_FIN_ask_geometry(fin, &curve, iv), 0);
    PK_FIN_is_positive(fin, &positive);
    const int one = 1;
    double d[6];
    // One derivative is asked for at the start of the fin's interval, so d holds the point in
    // slots 0 to 2 and the tangent in 3 to 5.
    ENPOPC(&curve, &iv[0], &one, d, &ifail);
    ASSERT_EQ(ifail, 0);
    const double s = positive ? 1.0 : -1.0;
    const double tx = s * d[3], ty = s * d[4], cx = 10 - d[0], cy = 10 - d[1];
    // On the top the normal is +z. At (13, 10) the way to the centre is (-3, 0) and a clockwise
    // fin heads along (0, -k), so the cross product is 0 * 0 - (-k) * (-3) = -3k, below zero. An
    // anticlockwise fin would give +3k.
    EXPECT_LT((tx * cy - ty * cx) * n[2], 0.0);
  }
  EXPECT_EQ(withHoles, 2);
}

TEST_F(KernelTopology, OwnersAndTheFaceOfEachSurface) {
  const int body = makePart(Shape::Cylinder);
  for (int f : faces(body)) {
    int b = 0, surf = 0, part = 0, shells[2] = {-1, -1}, sb = 0;
    ASSERT_EQ(PK_FACE_ask_body(f, &b), 0);
    EXPECT_EQ(b, body);
    ASSERT_EQ(PK_FACE_ask_surf(f, &surf), 0);
    ASSERT_EQ(PK_SURF_ask_part(surf, &part), 0);
    EXPECT_EQ(part, body);
    int n = 0;
    int* sf = nullptr;
    ASSERT_EQ(PK_SURF_ask_faces(surf, &n, &sf), 0);
    // The surface must lead back to exactly this face, so surfaces are not shared between the
    // faces of this body.
    EXPECT_EQ(take(n, sf), std::vector<int>{f});
    ASSERT_EQ(PK_FACE_ask_shells(f, shells), 0);
    EXPECT_GT(shells[0], 0);
    // Both slots started at -1, so the 0 shows that the call itself marks the second side as
    // having no shell.
    EXPECT_EQ(shells[1], 0);
    ASSERT_EQ(PK_SHELL_ask_body(shells[0], &sb), 0);
    EXPECT_EQ(sb, body);
    // Both start at the opposite of the expected answer, so a call that leaves its output
    // untouched is noticed.
    int isSurf = 0, isCurve = 1;
    PK_ENTITY_is_surf(surf, &isSurf);
    PK_ENTITY_is_curve(surf, &isCurve);
    EXPECT_EQ(isSurf, 1);
    EXPECT_EQ(isCurve, 0);
  }
  const std::vector<int> regions = connected(body, SK_CLASS_REGION);
  ASSERT_EQ(regions.size(), 2u);  // the void outside and the solid
  for (int r : regions) {
    int rb = 0;
    ASSERT_EQ(PK_REGION_ask_body(r, &rb), 0);
    EXPECT_EQ(rb, body);
  }
  long starts = 0;
  for (int v : vertices(body)) {
    int n = 0, vb = 0;
    int* e = nullptr;
    int* o = nullptr;
    ASSERT_EQ(PK_VERTEX_ask_oriented_edges(v, &n, &e, &o), 0);
    // The call hands out two separate arrays of the same length, and each needs its own take to be
    // freed.
    const std::vector<int> edges = take(n, e), orient = take(n, o);
    // A cylinder's vertex carries its circle (start and end) and the seam.
    EXPECT_EQ(edges.size(), 3u);
    // An orientation of 1 marks an edge that starts at the vertex. A circle appears twice at its
    // vertex, once for each end, so the two vertices have six entries, three of which are starts.
    starts += std::count(orient.begin(), orient.end(), 1);
    ASSERT_EQ(PK_VERTEX_ask_body(v, &vb), 0);
    EXPECT_EQ(vb, body);
  }
  EXPECT_EQ(starts, 3);  // each of the three edges starts at one vertex
}

TEST_F(KernelTopology, EntityEnquiryAndClasses) {
  const int body = makePart(Shape::Block);
  const int face = faces(body)[0];
  int surf = 0, cls = 0, ifail = -1, n = 0, items[5] = {};
  PK_FACE_ask_surf(face, &surf);
  ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
  EXPECT_EQ(cls, SK_CLASS_PLANE);
  const int code = 5, room = 5;
  ENENTY(&code, &face, &room, items, &n, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(items[0], 1002);
  EXPECT_EQ(items[1], SK_CLASS_FACE);
  // For a surface the second item is the general class and the third the particular one, here a
  // plane.
  ENENTY(&code, &surf, &room, items, &n, &ifail);
  EXPECT_EQ(items[0], 1001);
  EXPECT_EQ(items[1], SK_CLASS_SURF);
  EXPECT_EQ(items[2], SK_CLASS_PLANE);
  IDSOFF(&face, &cls, &ifail);
  EXPECT_EQ(ifail, 0);
  // cls was reused as the output of IDSOFF and now holds the tag of the face's surface, not a
  // class.
  EXPECT_EQ(cls, surf);
}

TEST_F(KernelTopology, BadTagsAndClassesAreErrorsNotCrashes) {
  const int body = makePart(Shape::Block);
  int n = 0, out = 0, code = 0;
  int* a = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(999999, &n, &a), SK_ERR_BAD_TAG);
  EXPECT_EQ(PK_ERROR_ask_last(&code), 0);
  EXPECT_EQ(code, SK_ERR_BAD_TAG);
  EXPECT_EQ(PK_ERROR_ask_last(&code), 0);
  EXPECT_EQ(code, 0);  // asking cleared it
  // The body's tag is live but does not name a face, which must be told apart from a tag that
  // names nothing. A null output pointer is a third kind of error, tested below.
  EXPECT_EQ(PK_FACE_ask_loops(body, &n, &a), SK_ERR_WRONG_CLASS);
  EXPECT_EQ(PK_LOOP_ask_face(0, &out), SK_ERR_BAD_TAG);
  EXPECT_EQ(PK_FACE_ask_body(faces(body)[0], nullptr), SK_ERR_BAD_ARGUMENT);
  // Starts at 0, the value for success, so IDCOEN must set it for the check below to pass.
  int ifail = 0;
  const int bad = -3, cls = SK_CLASS_FACE;
  IDCOEN(&bad, &cls, &out, &ifail);
  EXPECT_EQ(ifail, SK_ERR_BAD_TAG);
}

// Uses TEST and not the Session fixture, whose SetUp would start the session beforehand. It relies
// on tests run earlier in the same process having stopped theirs, and stops its own at the end.
TEST(KernelSession, CallsNeedAStartedSession) {
  int n = 0, mark = 0, ifail = 0;
  int* a = nullptr;
  EXPECT_EQ(SkSessionStarted(), 0);
  EXPECT_EQ(PK_BODY_ask_faces(1, &n, &a), SK_ERR_NOT_STARTED);
  EXPECT_EQ(PK_MARK_create(&mark), SK_ERR_NOT_STARTED);
  STOMOD(&ifail);
  EXPECT_EQ(ifail, SK_ERR_NOT_STARTED);
  const int journal = 0, len = 6, param = 6, value = 2;
  const double zero = 0;
  STAMOD(&journal, "KORVIN", &len, &ifail);
  EXPECT_EQ(ifail, 0);
  // A second start is refused but must leave the first session running, since the parameter calls
  // and the stop below depend on it.
  STAMOD(&journal, "KORVIN", &len, &ifail);
  EXPECT_EQ(ifail, SK_ERR_STARTED);
  SEINTP(&param, &value, &zero, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(SkInterfaceParameter(6), 2);
  const int badParam = 0;
  SEINTP(&badParam, &value, &zero, &ifail);
  EXPECT_EQ(ifail, SK_ERR_BAD_ARGUMENT);
  STOMOD(&ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(SkSessionStarted(), 0);
  // The 2 set for parameter 6 must be gone once the session stops, so that a setting does not
  // carry over to the next one.
  EXPECT_EQ(SkInterfaceParameter(6), 0);
}

}  // namespace
}  // namespace sktest
