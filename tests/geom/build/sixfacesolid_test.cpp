// Six-face solids: corner reorientation of faces against the corner points
// of the face, the topology tables, volumes of hexahedra, wedges and
// pyramids against closed forms, and the refusal of bad topologies.
#include "geom/build/sixfacesolid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/build/bsplinesurface.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_sixfacesolid_test {

using P = std::array<float, 3>;

// The bilinear surface whose parameter corners (0, 0), (0, 1), (1, 1),
// (1, 0) are the points of positions 1 to 4.
std::vector<int32_t> bilinear(const P& c1, const P& c2, const P& c3, const P& c4) {
  std::vector<float> pts;
  for (const P* p : {&c1, &c4, &c2, &c3}) pts.insert(pts.end(), p->begin(), p->end());
  const std::vector<float> knots = {0, 0, 1, 1};
  const int n = 2, k = 2, nk = 4, rational = 0, flag = 0, origin = GEOM_ORIGIN_OWN, convert = 0, capacity = 400;
  const float lo = 0, hi = 1;
  std::vector<int32_t> blob(capacity, 0);
  int status = -1;
  SGM_BUILD_BSPLINE_SURFACE(&n, &n, &k, &k, pts.data(), &rational, nullptr, &nk, knots.data(), &nk, knots.data(), &lo,
                            &hi, &lo, &hi, &flag, nullptr, &origin, &convert, &capacity, blob.data(), &status);
  EXPECT_EQ(status, 0);
  blob.resize(blob[1]);
  return blob;
}

P at(const int32_t* blob, float u, float v) {
  float r[3] = {};
  int st = -1;
  const int zero = 0;
  SGM_SURFACE_EVALUATE(blob, &u, &v, &zero, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

void expectNear(const P& a, const P& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

// |det J| integrated over the unit cube by 8-point Gauss rules.
double volume(const int32_t* solid) {
  const double x[8] = {0.019855071751231856, 0.10166676129318664, 0.2372337950418355, 0.4082826787521751,
                       0.5917173212478249,   0.7627662049581645,  0.8983332387068134, 0.9801449282487681};
  const double g[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363, 0.18134189168918100,
                       0.18134189168918100, 0.15685332293894363, 0.11119051722668724, 0.05061426814518813};
  double sum = 0.0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      for (int k = 0; k < 8; ++k) {
        double r[SGM_SOLID_RESULT_DOUBLES];
        int st = 0;
        SolevlDbl(solid, x[i], x[j], x[k], 1, r, &st);
        EXPECT_EQ(st, 0);
        const double* a = r + 3;
        const double* b = r + 6;
        const double* c = r + 9;
        const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                           a[2] * (b[0] * c[1] - b[1] * c[0]);
        sum += g[i] * g[j] * g[k] * std::fabs(det);
      }
  return sum;
}

// A hexahedron by its corners c0..c7 at (u, v, w) = (0,0,0), (0,1,0),
// (1,1,0), (1,0,0), (0,0,1), (0,1,1), (1,1,1), (1,0,1), with corner ids
// (equal ids for corners that coincide).
struct Hex {
  std::array<P, 8> corner;
  std::array<int32_t, 8> id;
};

// Its six faces as corner cycles.
constexpr int kFaceCycles[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};

// Faces in the order `perm`, face i's cycle turned by rot[i] and reversed
// when flip[i]: the surfaces one after another and the id table.
void faces(const Hex& h, const int* perm, const int* rot, const int* flip, std::vector<int32_t>& blobs,
           std::vector<int32_t>& table) {
  blobs.clear(), table.clear();
  for (int f = 0; f < 6; ++f) {
    const int* cyc = kFaceCycles[perm[f]];
    int c[4];
    for (int p = 0; p < 4; ++p) {
      const int q = flip[f] != 0 ? (4 - p) % 4 : p;
      c[p] = cyc[(q + rot[f]) % 4];
    }
    const auto s = bilinear(h.corner[c[0]], h.corner[c[1]], h.corner[c[2]], h.corner[c[3]]);
    blobs.insert(blobs.end(), s.begin(), s.end());
    for (int p = 0; p < 4; ++p) table.push_back(h.id[c[p]]);
  }
}

Hex frustum() {
  // Square 2 x 2 at z = 0 under a square 1 x 1 at z = 1 (both centred).
  Hex h;
  const float lo[2] = {-1.0f, -0.5f}, hi[2] = {1.0f, 0.5f};
  for (int w = 0; w < 2; ++w) {
    h.corner[4 * w + 0] = {lo[w], lo[w], float(w)};
    h.corner[4 * w + 1] = {lo[w], hi[w], float(w)};
    h.corner[4 * w + 2] = {hi[w], hi[w], float(w)};
    h.corner[4 * w + 3] = {hi[w], lo[w], float(w)};
  }
  for (int i = 0; i < 8; ++i) h.id[i] = 10 + i;
  return h;
}

Hex parallelepiped() {
  const P o = {1, 2, 3}, a = {2, 0.5f, 0}, b = {0.3f, 1.5f, 0.2f}, c = {0.1f, -0.4f, 3};
  static constexpr int kUvw[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                     {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
  Hex h;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 3; ++k) h.corner[i][k] = o[k] + kUvw[i][0] * a[k] + kUvw[i][1] * b[k] + kUvw[i][2] * c[k];
    h.id[i] = 100 + i;
  }
  return h;
}

// Triangular prism over (0, 0), (L, 0), (0, H), z in [0, D]: the face
// v = 1 collapses into the edge c1 = c2, c5 = c6.
Hex wedge(float L, float H, float D) {
  Hex h;
  for (int w = 0; w < 2; ++w) {
    const float z = w * D;
    h.corner[4 * w + 0] = {0, 0, z};
    h.corner[4 * w + 1] = {0, H, z};
    h.corner[4 * w + 2] = {0, H, z};
    h.corner[4 * w + 3] = {L, 0, z};
  }
  h.id = {1, 2, 2, 4, 5, 6, 6, 8};
  return h;
}

// Pyramid over [0, a] x [0, b] with its apex at (a / 3, b / 4, height).
Hex pyramid(float a, float b, float height) {
  Hex h;
  h.corner[0] = {0, 0, 0}, h.corner[1] = {0, b, 0}, h.corner[2] = {a, b, 0}, h.corner[3] = {a, 0, 0};
  for (int i = 4; i < 8; ++i) h.corner[i] = {a / 3, b / 4, height};
  h.id = {1, 2, 3, 4, 9, 9, 9, 9};
  return h;
}

TEST(FaceReorientByCorners, MovesPositionsMAndNToCorners1And4) {
  const P pts[4] = {{0, 0, 0}, {0, 2, 0.5f}, {3, 2, 1}, {3, 0, 0}};
  const auto face = bilinear(pts[0], pts[1], pts[2], pts[3]);
  // (m, n) and the new ids from old ids 1..4.
  const struct {
    int m, n;
    int32_t ids[4];
  } rows[] = {{1, 4, {1, 2, 3, 4}}, {1, 2, {1, 4, 3, 2}}, {2, 3, {2, 1, 4, 3}}, {2, 1, {2, 3, 4, 1}},
              {3, 2, {3, 4, 1, 2}}, {3, 4, {3, 2, 1, 4}}, {4, 3, {4, 1, 2, 3}}, {4, 1, {4, 3, 2, 1}}};
  static constexpr float kPos[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.m << "," << r.n);
    std::vector<int32_t> dest(GeomSurfaceReorientWords(face.data()), 0);
    int32_t ids[4] = {1, 2, 3, 4};
    int st = -1;
    FACE_REORIENT_BY_CORNERS(face.data(), &r.m, &r.n, dest.data(), ids, &st);
    ASSERT_EQ(st, 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(ids[k], r.ids[k]);
      expectNear(at(dest.data(), kPos[k][0], kPos[k][1]), pts[r.ids[k] - 1], 1e-5);
    }
    // The centre stays the centre and an edge midpoint goes to an edge midpoint.
    expectNear(at(dest.data(), 0.5f, 0.5f), at(face.data(), 0.5f, 0.5f), 1e-5);
    const P& a = pts[r.ids[0] - 1];
    const P& b = pts[r.ids[3] - 1];
    expectNear(at(dest.data(), 0.5f, 0.0f), {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}, 1e-5);
  }
  for (const auto mn : {std::array<int, 2>{1, 3}, {2, 4}, {1, 1}, {0, 1}}) {
    std::vector<int32_t> dest(GeomSurfaceReorientWords(face.data()), 0);
    int32_t ids[4] = {1, 2, 3, 4};
    int st = 0;
    FACE_REORIENT_BY_CORNERS(face.data(), &mn[0], &mn[1], dest.data(), ids, &st);
    EXPECT_EQ(st, 1);
  }
}

TEST(FaceEdgeNormalise, GivesNeighbouringPositions) {
  const struct {
    int32_t ids[4];
    int in[2], out[2];
  } rows[] = {{{1, 2, 3, 4}, {1, 1}, {1, 4}}, {{1, 2, 3, 4}, {2, 2}, {2, 3}}, {{1, 2, 3, 4}, {3, 3}, {3, 4}},
              {{1, 2, 3, 4}, {4, 4}, {4, 1}}, {{1, 2, 3, 4}, {1, 2}, {1, 2}}, {{1, 2, 3, 4}, {4, 3}, {4, 3}},
              {{7, 7, 8, 9}, {1, 3}, {2, 3}}, {{7, 8, 9, 9}, {1, 3}, {1, 4}}, {{7, 8, 8, 9}, {2, 4}, {3, 4}}};
  for (const auto& r : rows) {
    int pair[2] = {r.in[0], r.in[1]};
    FACE_EDGE_NORMALISE(r.ids, pair);
    EXPECT_EQ(pair[0], r.out[0]) << r.in[0] << "," << r.in[1];
    EXPECT_EQ(pair[1], r.out[1]) << r.in[0] << "," << r.in[1];
  }
}

TEST(FaceSharedCorners, PairsAndCollapsedFlags) {
  const int32_t base[4] = {1, 2, 3, 4};
  const int flat[6] = {0, 0, 0, 0, 0, 0}, folded[6] = {0, 1, 1, 0, 0, 0};
  int k = 2, count = 0, bp[4], fp[4], f1 = -1, f2 = -1;
  const int32_t side[4] = {2, 1, 11, 12};
  FACE_SHARED_CORNERS(&k, base, side, flat, &count, bp, fp, &f1, &f2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(bp[0], 1);
  EXPECT_EQ(fp[0], 2);
  EXPECT_EQ(bp[1], 2);
  EXPECT_EQ(fp[1], 1);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 0);
  // A triangle whose repeated id is base id 1: one pair, flag1, face
  // position of pair 1 replaced by the later match.
  const int32_t tri[4] = {1, 1, 20, 21};
  FACE_SHARED_CORNERS(&k, base, tri, folded, &count, bp, fp, &f1, &f2);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fp[0], 2);
  EXPECT_EQ(f1, 1);
  EXPECT_EQ(f2, 0);
  // The repeated id is base id 2, after the pair of base id 1: flag2, and
  // the further match still lands in pair 1.
  const int32_t tri2[4] = {2, 2, 1, 21};
  k = 3;
  FACE_SHARED_CORNERS(&k, base, tri2, folded, &count, bp, fp, &f1, &f2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(bp[0], 1);
  EXPECT_EQ(bp[1], 2);
  EXPECT_EQ(fp[0], 2);
  EXPECT_EQ(fp[1], 1);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 1);
  // An uncollapsed face keeps every pair.
  k = 4;
  FACE_SHARED_CORNERS(&k, base, base, folded, &count, bp, fp, &f1, &f2);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(fp[3], 4);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 0);
}

// Every face of the solid at the corners of its parameter square is the
// solid corner that the evaluator's layout puts there: faces u = 0, 1 over
// (v, w), v = 0, 1 over (w, u), w = 0, 1 over (u, v); corners stored in
// the order (0,0,0), (0,1,0), (1,1,0), (1,0,0), (0,0,1), (0,1,1), (1,1,1),
// (1,0,1).
void expectFacesMeetCorners(const int32_t* solid) {
  const int32_t* face[6];
  const int32_t* f = solid + (solid[GEOM_BLOB_BODY_START] - 1);
  for (auto& x : face) {
    x = f;
    f += f[1];
  }
  auto corner = [&](int u, int v, int w) {
    static constexpr int kAt[2][2] = {{0, 1}, {3, 2}};
    P c;
    GeomBlobGetReals(solid, solid[1] - 24 + 3 * (4 * w + kAt[u][v]), c.data(), 3);
    return c;
  };
  for (int side = 0; side < 2; ++side)
    for (int p = 0; p < 2; ++p)
      for (int q = 0; q < 2; ++q) {
        SCOPED_TRACE(testing::Message() << "side " << side << " at " << p << "," << q);
        expectNear(at(face[side], p, q), corner(side, p, q), 1e-5);
        expectNear(at(face[2 + side], p, q), corner(q, side, p), 1e-5);
        expectNear(at(face[4 + side], p, q), corner(p, q, side), 1e-5);
      }
}

// Builds the solid of the hexahedron's faces in the given arrangement.
std::vector<int32_t> build(const Hex& h, const int* perm, const int* rot, const int* flip, int* status) {
  std::vector<int32_t> blobs, table;
  faces(h, perm, rot, flip, blobs, table);
  std::vector<int32_t> solid(GeomSixFaceSolidWords(blobs.data()) + 8, -7);
  SGM_BUILD_SIX_FACE_SOLID(blobs.data(), table.data(), solid.data(), status);
  return solid;
}

TEST(BuildSixFaceSolid, VolumesAgainstClosedForms) {
  const struct {
    const char* name;
    Hex hex;
    double volume;
  } rows[] = {
      {"frustum", frustum(), 7.0 / 3.0},
      {"parallelepiped", parallelepiped(), 0.0},
      {"wedge", wedge(2.0f, 3.0f, 1.5f), 2.0 * 3.0 / 2.0 * 1.5},
      {"pyramid", pyramid(3.0f, 2.0f, 1.2f), 3.0 * 2.0 * 1.2 / 3.0},
  };
  // Face orders, cycle turns and reversals.
  const int perms[4][6] = {{0, 1, 2, 3, 4, 5}, {4, 2, 5, 0, 3, 1}, {1, 5, 3, 2, 0, 4}, {3, 0, 4, 1, 5, 2}};
  const int rots[4][6] = {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 0, 1, 2}, {3, 1, 0, 2, 3, 1}, {2, 3, 1, 1, 0, 3}};
  const int flips[4][6] = {{0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0}, {0, 1, 1, 0, 0, 1}, {1, 1, 0, 1, 1, 1}};
  for (const auto& r : rows) {
    double expected = r.volume;
    if (expected == 0.0) {
      // |det(a, b, c)| of the parallelepiped's edges.
      const auto& c = r.hex.corner;
      double e[3][3];
      for (int k = 0; k < 3; ++k) e[0][k] = c[3][k] - c[0][k], e[1][k] = c[1][k] - c[0][k], e[2][k] = c[4][k] - c[0][k];
      expected = std::fabs(e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]));
    }
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(testing::Message() << r.name << " arrangement " << a << "/" << b);
        int status = -1;
        const auto solid = build(r.hex, perms[a], rots[b], flips[(a + b) % 4], &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(solid[0], 2006);
        EXPECT_EQ(solid[GEOM_BLOB_BODY_START], GEOM_SOLID_BODY);
        EXPECT_NEAR(volume(solid.data()), expected, 2e-5 * expected);
        expectFacesMeetCorners(solid.data());
        // The eight corners of the solid are the hexahedron's corners.
        for (int u = 0; u < 2; ++u)
          for (int v = 0; v < 2; ++v)
            for (int w = 0; w < 2; ++w) {
              double p[SGM_SOLID_RESULT_DOUBLES];
              int st = 0;
              SolevlDbl(solid.data(), u, v, w, 0, p, &st);
              double best = 1e30;
              for (const auto& c : r.hex.corner)
                best = std::min(best, std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]));
              EXPECT_LT(best, 1e-5);
            }
      }
  }
}

TEST(BuildSixFaceSolid, HexahedronKeepsFaceOneAsBaseAndWritesCornersInOrder) {
  const Hex h = parallelepiped();
  const int perm[6] = {0, 1, 2, 3, 4, 5}, rot[6] = {0, 2, 1, 3, 0, 1}, flip[6] = {0, 1, 0, 1, 1, 0};
  int status = -1;
  const auto solid = build(h, perm, rot, flip, &status);
  ASSERT_EQ(status, 0);
  // Base: input face 1 untouched at the first body word.
  std::vector<int32_t> blobs, table;
  faces(h, perm, rot, flip, blobs, table);
  for (int i = 0; i < blobs[1]; ++i) ASSERT_EQ(solid[28 + i], blobs[i]) << i;
  // Corners: A(0,0), A(1,0), B(1,0), B(0,0), A(0,1), A(1,1), B(1,1), B(0,1)
  // with A the base over hexahedron corners c0, c1, c2, c3 (positions 1 to
  // 4 at (0,0), (0,1), (1,1), (1,0)) and B the opposite face (each B
  // corner across the side edge from its A corner).
  const int cornerWord = solid[1] - 24;
  const int expected[8] = {0, 3, 7, 4, 1, 2, 6, 5};
  for (int c = 0; c < 8; ++c) {
    P got;
    GeomBlobGetReals(solid.data(), cornerWord + 3 * c, got.data(), 3);
    expectNear(got, h.corner[expected[c]], 1e-5);
  }
}

TEST(BuildSixFaceSolid, RefusesBadTopologiesAndWritesNothing) {
  const int perm[6] = {0, 1, 2, 3, 4, 5}, zero[6] = {0, 0, 0, 0, 0, 0};
  std::vector<int32_t> blobs, table;
  faces(wedge(2, 3, 1), perm, zero, zero, blobs, table);
  // Face 6 is the collapsed edge (2, 2, 6, 6).
  const struct {
    const char* name;
    int face, position;
    int32_t id;
  } rows[] = {
      {"wedge whose special face is a triangle", 5, 3, 8},
      {"four collapsed faces", 2, 0, 2},
      {"side face sharing one corner with the base", 4, 1, 77},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int32_t> t = table;
    t[4 * r.face + r.position] = r.id;
    std::vector<int32_t> solid(GeomSixFaceSolidWords(blobs.data()), -7);
    int status = 0;
    SGM_BUILD_SIX_FACE_SOLID(blobs.data(), t.data(), solid.data(), &status);
    EXPECT_EQ(status, GEOM_SIX_FACE_BAD_TOPOLOGY);
    for (int32_t w : solid) ASSERT_EQ(w, -7);
  }
  // A hexahedron face sharing exactly one corner with the base.
  faces(parallelepiped(), perm, zero, zero, blobs, table);
  table[4 * 2 + 1] = 500, table[4 * 2 + 2] = 501;
  std::vector<int32_t> solid(GeomSixFaceSolidWords(blobs.data()), -7);
  int status = 0;
  SGM_BUILD_SIX_FACE_SOLID(blobs.data(), table.data(), solid.data(), &status);
  EXPECT_EQ(status, GEOM_SIX_FACE_BAD_TOPOLOGY);
  // A face of bad length.
  faces(parallelepiped(), perm, zero, zero, blobs, table);
  blobs[1] = 3;
  SGM_BUILD_SIX_FACE_SOLID(blobs.data(), table.data(), solid.data(), &status);
  EXPECT_EQ(status, GEOM_SIX_FACE_BAD_TOPOLOGY);
}

}  // namespace h59_sixfacesolid_test

namespace h59_sixfacesolid_test {

// Face forms of the solid, walking from face to face by their lengths.
std::vector<int32_t> faceForms(const int32_t* solid) {
  std::vector<int32_t> forms;
  const int32_t* f = solid + (solid[GEOM_BLOB_BODY_START] - 1);
  for (int i = 0; i < 6; ++i, f += f[1]) forms.push_back(f[0]);
  return forms;
}

float gDeviation = 0.0f;
int gRefitStatus = 0;
int gRefitCalls = 0;
// A stand-in refit: the given solid with its cached volume word set to 42.
int fakeRefit(const int32_t* solid, float tolerance, float* deviation, int32_t* buffer, int capacity) {
  ++gRefitCalls;
  *deviation = gDeviation;
  if (gRefitStatus != 0) return gRefitStatus;
  if (!(gDeviation <= tolerance) || solid[1] > capacity) return 1;
  std::copy(solid, solid + solid[1], buffer);
  GeomBlobSetReal(buffer, GEOM_SOLID_VOLUME, 42.0f);
  return 0;
}

TEST(BuildSixFaceSolidRefit, StoresArcLengthFacesAndKeepsTheVolume) {
  const int perm[6] = {0, 1, 2, 3, 4, 5}, rot[6] = {1, 0, 3, 2, 0, 1}, flip[6] = {0, 1, 1, 0, 0, 1};
  const struct {
    const char* name;
    Hex hex;
    double volume;
    int arcFaces;  // faces with four edges of length
  } rows[] = {{"frustum", frustum(), 7.0 / 3.0, 6}, {"wedge", wedge(2.0f, 3.0f, 1.5f), 4.5, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int32_t> blobs, table;
    faces(r.hex, perm, rot, flip, blobs, table);
    const int capacity = 4 * GeomSixFaceSolidWords(blobs.data());
    std::vector<int32_t> solid(capacity, -7);
    int status = -1;
    SGM_BUILD_SIX_FACE_SOLID_REFIT(blobs.data(), table.data(), solid.data(), &capacity, &status);
    ASSERT_EQ(status, 0);
    ASSERT_LE(solid[1], capacity);
    const auto forms = faceForms(solid.data());
    EXPECT_EQ(std::count(forms.begin(), forms.end(), 1037), r.arcFaces);
    EXPECT_NEAR(volume(solid.data()), r.volume, 2e-5 * r.volume);
    expectFacesMeetCorners(solid.data());
  }
}

TEST(BuildSixFaceSolidRefit, RefusesTooSmallCapacities) {
  const int perm[6] = {0, 1, 2, 3, 4, 5}, zero[6] = {0, 0, 0, 0, 0, 0};
  std::vector<int32_t> blobs, table;
  faces(frustum(), perm, zero, zero, blobs, table);
  int lengths = 0;
  for (int i = 0, at = 0; i < 6; ++i, at += blobs[at + 1]) lengths += blobs[at + 1];
  std::vector<int32_t> solid(8 * GeomSixFaceSolidWords(blobs.data()), -7);
  int capacity = lengths + 51, status = 0;
  SGM_BUILD_SIX_FACE_SOLID_REFIT(blobs.data(), table.data(), solid.data(), &capacity, &status);
  EXPECT_EQ(status, 1);
  for (int32_t w : solid) ASSERT_EQ(w, -7);
  // Room for the given faces but not for their reoriented copies: refused,
  // nothing written past the capacity.
  capacity = lengths + 52;
  SGM_BUILD_SIX_FACE_SOLID_REFIT(blobs.data(), table.data(), solid.data(), &capacity, &status);
  EXPECT_EQ(status, 1);
  for (size_t i = capacity; i < solid.size(); ++i) ASSERT_EQ(solid[i], -7);
}

TEST(BuildSixFaceSolidRefit, TakesTheRefitOnlyWithinTheTolerance) {
  const int perm[6] = {0, 1, 2, 3, 4, 5}, zero[6] = {0, 0, 0, 0, 0, 0};
  std::vector<int32_t> blobs, table;
  faces(parallelepiped(), perm, zero, zero, blobs, table);
  const int capacity = 4 * GeomSixFaceSolidWords(blobs.data());
  GeomBuildHooks hooks;
  hooks.sixFaceSolidRefit = fakeRefit;
  GeomBuildSetHooks(hooks);
  const float tol = GeomBuildGeometryTolerance();
  const struct {
    float deviation;
    int refitStatus;
    bool taken;
  } rows[] = {{0.5f * tol, 0, true}, {2.0f * tol, 0, false}, {0.0f, 7, false}};
  for (const auto& r : rows) {
    gDeviation = r.deviation, gRefitStatus = r.refitStatus, gRefitCalls = 0;
    std::vector<int32_t> solid(capacity, -7);
    int status = -1;
    SGM_BUILD_SIX_FACE_SOLID_REFIT(blobs.data(), table.data(), solid.data(), &capacity, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gRefitCalls, 1);
    EXPECT_EQ(GeomBlobReal(solid.data(), GEOM_SOLID_VOLUME), r.taken ? 42.0f : -1.0f) << r.deviation;
  }
  GeomBuildSetHooks(GeomBuildHooks{});
  // The first entry never refits.
  gRefitCalls = 0;
  GeomBuildSetHooks(hooks);
  std::vector<int32_t> solid(GeomSixFaceSolidWords(blobs.data()), 0);
  int status = -1;
  SGM_BUILD_SIX_FACE_SOLID(blobs.data(), table.data(), solid.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gRefitCalls, 0);
  GeomBuildSetHooks(GeomBuildHooks{});
}

}  // namespace h59_sixfacesolid_test
