/*
 * Works out from corner ids how six faces meet and lays them out as one solid blob. The ids sort
 * the input into hexahedron, wedge or pyramid and pick a base; each other face is matched to the
 * base by shared corners and reoriented into a numbered slot. The opposite face is turned last,
 * because it needs the far corner ids that the side on base edge (1, 4) leaves behind. The slots
 * are then packed behind a header, followed by eight corner points, and the second entry may swap
 * in a refitted blob.
 */
#include "geom/build/sixfacesolid.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "geom/build/arcreparam.h"
#include "geom/build/buildhooks.h"
#include "geom/build/mappedsurface.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/coons.h"
#include "geom/math/fivefaces.h"
#include "geom/math/patchreorient.h"

namespace {

constexpr int kSixFaceForm = 2006;

// Orientation code and new id order (indices of the old ids) per (m, n).
struct Reorientation {
  // In each row order[0] is m - 1 and order[3] is n - 1, so the ids move along with the surface.
  // Equal and diagonal pairs have no row, and the lookup reports them as status 1. Pair (2, 1)
  // turns ids {5, 6, 7, 8} into {6, 7, 8, 5}.
  int m, n, code;
  int order[4];
};
constexpr Reorientation kReorientations[] = {{1, 4, 0, {0, 1, 2, 3}}, {1, 2, 1, {0, 3, 2, 1}}, {2, 3, 2, {1, 0, 3, 2}},
                                             {2, 1, 3, {1, 2, 3, 0}}, {3, 2, 4, {2, 3, 0, 1}}, {3, 4, 5, {2, 1, 0, 3}},
                                             {4, 3, 6, {3, 0, 1, 2}}, {4, 1, 7, {3, 2, 1, 0}}};

// The position diagonally across the face: 1 and 3 swap, 2 and 4 swap. x must be 1 to 4.
int opposite(int x) { return x < 3 ? x + 2 : x - 2; }

int32_t* slot(int32_t* slots, int stride, int s) { return slots + static_cast<size_t>(s - 1) * stride; }

// One straight UvCubics record from (u0, v0) to (u1, v1).
void straight(float* seg, double u0, double v0, double u1, double v1) {
  const float du = static_cast<float>(u1 - u0), dv = static_cast<float>(v1 - v0);
  // Both end derivatives equal the end-to-end difference, which reduces the cubic Hermite form to
  // a line run at constant speed: from 0 to 1 it gives u(t) = t.
  const float s[8] = {static_cast<float>(u0), static_cast<float>(u1), du, du,
                      static_cast<float>(v0), static_cast<float>(v1), dv, dv};
  std::memcpy(seg, s, sizeof s);
}

}  // namespace

int GeomSurfaceReorientWords(const int32_t* face) { return face[1] + GEOM_SURFACE_BODY + CoonsRecordWords(4) + 2; }

int GeomSurfaceReorient(const int32_t* face, int code, int32_t* dest) {
  if (code < 1 || code > 7 || face[1] < GEOM_SURFACE_BODY) return 1;
  // The four sides of the new unit square (A = (0, 0), B = (0, 1),
  // C = (1, 1), D = (1, 0); sides A-B, B-C, D-C, A-D) carried into the
  // face's square.
  static constexpr double kSides[4][4] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {0, 0, 1, 0}};
  float sides[32];
  for (int k = 0; k < 4; ++k) {
    double s0, t0, s1, t1;
    PatchOrientationMap(code, kSides[k][0], kSides[k][1], &s0, &t0);
    PatchOrientationMap(code, kSides[k][2], kSides[k][3], &s1, &t1);
    straight(sides + 8 * k, s0, t0, s1, t1);
  }
  const int starts[5] = {1, 2, 3, 4, 5};
  const float tolerance = 1e-4f;
  int32_t record[CoonsRecordWords(4)] = {};
  int status = 0;
  COONS_RECORD_FROM_SIDES_UNIFORM(sides, starts, &tolerance, record, &status);
  if (status != 0) return 1;
  const int origin = face[GEOM_BLOB_COMPANY], transformFlag = 0;
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // The orientation maps only turn or mirror the unit square onto itself, so the face's area is
  // passed on unchanged.
  const float area = GeomBlobReal(face, GEOM_SURFACE_AREA);
  SGM_BUILD_MAPPED_SURFACE_NO_FLIP(&origin, face, record, &transformFlag, identity, &area, dest, &status);
  return status == 0 ? 0 : 1;
}

void FACE_SHARED_CORNERS(const int* k, const int32_t* baseIds, const int32_t* faceIds, const int* collapsed, int* count,
                         int* basePositions, int* facePositions, int* flag1, int* flag2) {
  *count = 0, *flag1 = 0, *flag2 = 0;
  const bool isCollapsed = collapsed[*k - 1] != 0;
  for (int j = 1; j <= 4; ++j) {
    bool found = false;
    for (int l = 1; l <= 4; ++l) {
      if (baseIds[j - 1] != faceIds[l - 1]) continue;
      if (!isCollapsed || !found) {
        if (*count < 4) {
          basePositions[*count] = j, facePositions[*count] = l;
          ++*count;
        }
        found = true;
      } else {
        // Reached when a collapsed face repeats an id that already has a pair. With base ids {10,
        // 11, 12, 13} and face ids {10, 10, 11, 20}, id 10 first pairs with face position 1, the
        // repeat moves it to 2 and sets flag1, and 11 then pairs with position 3, so the two
        // positions are neighbours.
        facePositions[0] = l;
        if (*count == 1)
          *flag1 = 1;
        else
          *flag2 = 1;
      }
    }
  }
}

void FACE_EDGE_NORMALISE(const int32_t* ids, int* pair) {
  int& m = pair[0];
  int& n = pair[1];
  if (m < 1 || m > 4 || n < 1 || n > 4) return;
  if (m == n) {
    static constexpr int kTo[5] = {0, 4, 3, 4, 1};
    n = kTo[m];
    return;
  }
  // On a collapsed face one id sits at two positions, and its twin may lie next to the other end.
  // With ids {7, 7, 8, 9} the pair (1, 3) becomes (2, 3). Without a repeated id the pair stays
  // diagonal and FACE_REORIENT_BY_CORNERS rejects it.
  if (opposite(m) != n) return;
  for (int p = 1; p <= 4; ++p)
    if (p != m && ids[p - 1] == ids[m - 1]) return void(m = p);
  for (int p = 1; p <= 4; ++p)
    if (p != n && ids[p - 1] == ids[n - 1]) return void(n = p);
}

void FACE_REORIENT_BY_CORNERS(const int32_t* face, const int* m, const int* n, int32_t* dest, int32_t* ids,
                              int* status) {
  const Reorientation* r = nullptr;
  for (const auto& c : kReorientations)
    if (c.m == *m && c.n == *n) r = &c;
  if (r == nullptr) return void(*status = 1);
  if (r->code == 0) {
    std::memmove(dest, face, sizeof(int32_t) * static_cast<size_t>(face[1]));
    *status = 0;
  } else {
    *status = GeomSurfaceReorient(face, r->code, dest);
  }
  // The permutation reads from a copy, since writing in place would overwrite entries still to be
  // read. It also runs after a failed reorientation, so ids mean something only with status 0.
  const int32_t old[4] = {ids[0], ids[1], ids[2], ids[3]};
  for (int i = 0; i < 4; ++i) ids[i] = old[r->order[i]];
}

void FACE_PLACE_BY_BASE_EDGE(const int* shared, const int32_t* face, int32_t* ids, const int* basePositions,
                             const int* facePositions, const int* flag1, const int* flag2, const int* stride,
                             int32_t* oppositeIds, int32_t* farIds, int32_t* slots, int* status) {
  *status = 0;
  if (*shared == 0) {
    std::memmove(slot(slots, *stride, 7), face, sizeof(int32_t) * static_cast<size_t>(face[1]));
    std::copy(ids, ids + 4, oppositeIds);
    return;
  }
  const int a1 = basePositions[0], a2 = basePositions[1];
  const int p1 = facePositions[0], p2 = facePositions[1];
  int m = 0, n = 0, s = 0;
  // Edges (1, 2) and (3, 4) become the new side from corner 1 to corner 4, with (3, 4) taken
  // backwards so that both faces run the same way along the base. Edges (1, 4) and (2, 3) become
  // corners 1 to 2: opposite(p2) is p1's other neighbour, which leads away from the base. With p1
  // = 1 and p2 = 4, n is 2.
  if (a1 == 1 && a2 == 2)
    m = p1, n = p2, s = 3;
  else if (a1 == 3 && a2 == 4)
    m = p2, n = p1, s = 4;
  else if (a1 == 1 && a2 == 4)
    m = p1, n = opposite(p2), s = 5;
  else if (a1 == 2 && a2 == 3)
    m = p1, n = opposite(p2), s = 6;
  else
    return;
  FACE_REORIENT_BY_CORNERS(face, &m, &n, slot(slots, *stride, s), ids, status);
  if (s == 5 && *status == 0) {
    // New corner 1 lies on base corner 1 and new corner 2 on base corner 4, so corner 4 is the far
    // corner over base 1 and corner 3 the one over base 4. The opposite face is lined up by this
    // order.
    farIds[0] = ids[3], farIds[1] = ids[2];
    if (*flag1 != 0) farIds[0] = farIds[1] = ids[0];
    if (*flag2 != 0) farIds[0] = farIds[1] = ids[3];
  }
}

int GeomSixFaceSolidWords(const int32_t* faces) {
  int words = GEOM_SOLID_BODY + 8 + 24;
  const int32_t* f = faces;
  for (int i = 0; i < 6; ++i) {
    words += GeomSurfaceReorientWords(f);
    f += std::max(f[1], 1);
  }
  return words;
}

namespace {

// Both entries; capacity below 0 for the first (no arc-length faces, no
// refit).
void buildSixFaceSolid(const int32_t* faces, const int32_t* table, int capacity, int32_t* solid, int* status) {
  *status = GEOM_SIX_FACE_BAD_TOPOLOGY;
  const int32_t* face[6];
  int maxL = 0;
  const int32_t* at = faces;
  for (auto& f : face) {
    // status already holds the topology code, so a bare return reports it.
    if (at[1] < GEOM_SURFACE_BODY) return;
    f = at;
    maxL = std::max(maxL, at[1]);
    at += at[1];
  }
  // Slots 1 to 6 hold the faces of the solid, slot 7 the opposite face
  // before its reorientation; each holds a reoriented copy.
  const int stride = (maxL + GEOM_SURFACE_BODY + CoonsRecordWords(4) + 2 + 1) & ~1;
  std::vector<int32_t> slots(static_cast<size_t>(stride) * 7, 0);

  const int six = 6;
  int counts[6];
  int32_t distinct[24];
  FACE_DISTINCT_CORNERS(&six, table, counts, distinct);
  int collapsed[6], nCollapsed = 0, special = -1;
  for (int i = 0; i < 6; ++i) {
    collapsed[i] = counts[i] < 4 ? 1 : 0;
    nCollapsed += collapsed[i];
    if (counts[i] < 3) special = i;
  }
  // A wedge is a box with one face shrunk to a ridge of two ids, which makes triangles of two more
  // faces; a pyramid has one face shrunk to the apex and four triangles around it.
  const bool hexahedron = nCollapsed == 0;
  const bool wedge = nCollapsed == 3 && special >= 0 && counts[special] == 2;
  const bool pyramid = nCollapsed == 5 && special >= 0 && counts[special] == 1;
  if (!hexahedron && !wedge && !pyramid) return;

  // Processing order: the base first.
  int order[6] = {0, 1, 2, 3, 4, 5};
  if (!hexahedron) {
    // The base needs four distinct ids and none of the ridge or apex ids, because the two slanted
    // quads of a wedge touch the ridge. With ridge {5, 6}, a face {1, 2, 6, 5} is passed over and
    // {1, 2, 3, 4} is taken.
    int base = -1;
    for (int i = 0; i < 6 && base < 0; ++i) {
      if (collapsed[i] != 0) continue;
      bool avoids = true;
      for (int c = 0; c < 4; ++c)
        for (int d = 0; d < counts[special]; ++d)
          if (table[4 * i + c] == distinct[4 * special + d]) avoids = false;
      if (avoids) base = i;
    }
    if (base < 0) return;
    std::swap(order[0], order[base]);
  }
  int flags[6];
  for (int i = 0; i < 6; ++i) flags[i] = collapsed[order[i]];
  const int32_t* baseIds = table + 4 * order[0];
  std::memcpy(slot(slots.data(), stride, 1), face[order[0]], sizeof(int32_t) * static_cast<size_t>(face[order[0]][1]));

  int sides = 0;
  int32_t oppositeIds[4] = {}, farIds[2] = {};
  bool haveOpposite = false;
  for (int k = 2; k <= 6; ++k) {
    const int f = order[k - 1];
    int32_t ids[4];
    std::copy(table + 4 * f, table + 4 * f + 4, ids);
    int count = 0, basePos[4] = {}, facePos[4] = {}, flag1 = 0, flag2 = 0;
    FACE_SHARED_CORNERS(&k, baseIds, ids, flags, &count, basePos, facePos, &flag1, &flag2);
    // A single shared corner fits none of the shapes, and two corners across the base's diagonal
    // are no edge, so that face counts as an opposite one. A face sharing three or four corners
    // counts as neither side nor opposite and fails the check after the loop.
    if (count == 1) return;
    if (count == 2 && opposite(basePos[0]) == basePos[1]) count = 0;
    if (count == 2) ++sides;
    if (count == 0) {
      if (haveOpposite) return;
      haveOpposite = true;
    }
    if (flag1 != 0 || flag2 != 0) FACE_EDGE_NORMALISE(ids, facePos);
    int st = 0;
    FACE_PLACE_BY_BASE_EDGE(&count, face[f], ids, basePos, facePos, &flag1, &flag2, &stride, oppositeIds, farIds,
                            slots.data(), &st);
    if (st != 0) return void(*status = st);
  }
  if (sides != 4 || !haveOpposite) return;

  // The opposite face: far corner ids to positions 1 and 4.
  int m = 0, n = 0;
  if (hexahedron) {
    for (int p = 4; p >= 1; --p) {
      if (oppositeIds[p - 1] == farIds[0]) m = p;
      if (oppositeIds[p - 1] == farIds[1]) n = p;
    }
    if (m == 0 || n == 0) return;
  } else if (wedge) {
    for (int p = 1; p <= 4 && m == 0; ++p)
      if (oppositeIds[p - 1] == farIds[0]) m = p;
    if (m == 0) return;
    // Each ridge id can sit at two positions, so n must also be a neighbour of m. Opposite ids {5,
    // 5, 6, 6} with far ids {5, 6} give m = 1 and n = 4.
    for (int p = 1; p <= 4 && n == 0; ++p)
      if ((p == m % 4 + 1 || m == p % 4 + 1) && oppositeIds[p - 1] == farIds[1]) n = p;
    if (n == 0) return;
  } else {
    // All four corners are the apex, so a fixed neighbouring pair serves.
    m = 1, n = 2;
  }
  // Equal positions have no row in kReorientations, so n moves to a neighbour of m.
  if (m == n) n = (m == 1 || m == 3) ? 4 : 3;
  int st = 0;
  int32_t ids[4] = {oppositeIds[0], oppositeIds[1], oppositeIds[2], oppositeIds[3]};
  FACE_REORIENT_BY_CORNERS(slot(slots.data(), stride, 7), &m, &n, slot(slots.data(), stride, 2), ids, &st);
  if (st != 0) return void(*status = st);

  GeomBlobHeaderInit(GEOM_SOLID_BODY, kSixFaceForm, GEOM_ORIGIN_OWN, 0, nullptr, solid);
  int word = GEOM_SOLID_BODY - 1;
  int previous = -1;
  std::vector<int32_t> arc;
  for (int s = 1; s <= 6; ++s) {
    const int32_t* f = slot(slots.data(), stride, s);
    if (f[1] < 1 || f[1] > stride) return void(*status = GEOM_SIX_FACE_BAD_TOPOLOGY);
    // Room for the face, an alignment word and the corners.
    auto fits = [&](const int32_t* x) { return capacity < 0 || word + 1 + x[1] + 24 <= capacity; };
    if (capacity >= 0) {
      arc.assign(static_cast<size_t>(GeomArcLengthSurfaceWords(f)), 0);
      int arcStatus = 1;
      SGM_SURFACE_REPARAM_BY_ARC_LENGTH(f, arc.data(), &arcStatus);
      // The arc-length face is taken only when it leaves room for an alignment word and the 24
      // corner words; otherwise the slot's own face is tried.
      if (arcStatus == 0 && fits(arc.data())) f = arc.data();
      if (!fits(f)) return void(*status = 1);
    }
    // The test uses the address inside solid itself, so the skipped words depend on where the
    // caller's buffer lies. Counting the word in the body start or in the previous face's length
    // lets a reader stepping by lengths land on the next face.
    if (SGM_BLOB_FORM_IN_SET(f) == 1 && MEM_IS_DOUBLE_ALIGNED(solid + word) == 0) {
      solid[word] = 0;
      if (previous < 0)
        ++solid[GEOM_BLOB_BODY_START];
      else
        ++solid[previous + 1];
      ++word;
    }
    std::memcpy(solid + word, f, sizeof(int32_t) * static_cast<size_t>(f[1]));
    previous = word;
    word += f[1];
  }
  // Corners: (base A or opposite B, u, v) in the evaluator's order.
  static constexpr int kCorners[8][3] = {{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0},
                                         {1, 0, 1}, {1, 1, 1}, {2, 1, 1}, {2, 0, 1}};
  for (int c = 0; c < 8; ++c) {
    float r[3] = {};
    const float u = static_cast<float>(kCorners[c][1]), v = static_cast<float>(kCorners[c][2]);
    const int zero = 0;
    SGM_SURFACE_EVALUATE(slot(slots.data(), stride, kCorners[c][0]), &u, &v, &zero, r, &st);
    GeomBlobSetReals(solid, word + 3 * c, r, 3);
  }
  solid[GEOM_BLOB_LENGTH] = word + 24;
  *status = st;
  if (capacity < 0) return;
  // The refitted solid replaces the built one when it stays within the
  // tolerance and fits.
  const float tolerance = GeomBuildGeometryTolerance();
  float deviation = 0.0f;
  std::vector<int32_t> refit(static_cast<size_t>(capacity), 0);
  if (GeomBuildSixFaceSolidRefit(solid, tolerance, &deviation, refit.data(), capacity) != 0) return;
  // The negated comparison also turns away a NaN deviation, and the length bounds keep the copy
  // inside both buffers. On a return here the built solid and its status stand.
  if (!(deviation <= tolerance) || refit[GEOM_BLOB_LENGTH] < GEOM_SOLID_BODY || refit[GEOM_BLOB_LENGTH] > capacity)
    return;
  std::memcpy(solid, refit.data(), sizeof(int32_t) * static_cast<size_t>(refit[GEOM_BLOB_LENGTH]));
  *status = 0;
}

}  // namespace

void SGM_BUILD_SIX_FACE_SOLID(const int32_t* faces, const int32_t* table, int32_t* solid, int* status) {
  // A negative capacity switches off the size checks, the arc-length step and the refit, so solid
  // must already be large enough.
  buildSixFaceSolid(faces, table, -1, solid, status);
}

void SGM_BUILD_SIX_FACE_SOLID_REFIT(const int32_t* faces, const int32_t* table, int32_t* solid, const int* capacity,
                                    int* status) {
  int total = 0;
  const int32_t* at = faces;
  for (int i = 0; i < 6; ++i) {
    // A length below 1 would stall the walk or send it backwards.
    if (at[1] < 1) return void(*status = GEOM_SIX_FACE_BAD_TOPOLOGY);
    total += at[1];
    at += at[1];
  }
  if (*capacity < total + 52) return void(*status = 1);
  buildSixFaceSolid(faces, table, *capacity, solid, status);
}
