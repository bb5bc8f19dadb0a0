/*
 * Collects the triangles of one CAD face into arrays owned by the caller. The render call points a
 * single static collection at the caller's variables and the face's blob, resets it, and starts
 * the kernel's faceting. The kernel calls back once per triangle; the callback packs the data as a
 * segment, and the segment output grows the arrays if needed, transforms the triangle and appends
 * it. The counts are read from the collection afterwards. Because that state is shared, two
 * renders must not overlap.
 */
#include "sgm/sgmfacets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadplace.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmps.h"
#include "utilities/memory/mem.h"

namespace {

// The first four members point at the caller's own variables, so growth shows there at once. After
// n triangles, triangleAt is 6n and vertexAt is 18n.
struct FacetCollection {
  float** vertices = nullptr;
  int** triangles = nullptr;
  int* vertexCapacity = nullptr;
  int* triangleCapacity = nullptr;
  int nTriangles = 0;
  int triangleAt = 0;  // write position (entries)
  int vertexAt = 0;
  const int32_t* blob = nullptr;
};
FacetCollection& collection() {
  static FacetCollection c;
  return c;
}

constexpr int kSegmentIgnored = 2018;
constexpr int kFaceSurfaceKind = 3;

// Both new arrays are obtained before either old one is freed, so a failed allocation leaves the
// caller's arrays and capacities as they were. From capacity 0 the first growth gives 500
// triangles and 1500 vertices.
bool grow(FacetCollection& c) {
  const int triCap = *c.triangleCapacity + 500;
  const int vertCap = 3 * triCap;
  auto* tri = static_cast<int*>(MEM_ALLOC(MEM_APPL_ASMDB, static_cast<unsigned>(triCap) * 6u * sizeof(int)));
  auto* vert = static_cast<float*>(MEM_ALLOC(MEM_APPL_ASMDB, static_cast<unsigned>(vertCap) * 6u * sizeof(float)));
  if (!tri || !vert) {
    if (tri) MEM_FREE(MEM_APPL_ASMDB, tri);
    if (vert) MEM_FREE(MEM_APPL_ASMDB, vert);
    return false;
  }
  if (*c.triangles) {
    std::memcpy(tri, *c.triangles, static_cast<std::size_t>(c.triangleAt) * sizeof(int));
    MEM_FREE(MEM_APPL_ASMDB, *c.triangles);
  }
  if (*c.vertices) {
    std::memcpy(vert, *c.vertices, static_cast<std::size_t>(c.vertexAt) * sizeof(float));
    MEM_FREE(MEM_APPL_ASMDB, *c.vertices);
  }
  *c.triangles = tri;
  *c.vertices = vert;
  *c.triangleCapacity = triCap;
  *c.vertexCapacity = vertCap;
  return true;
}

// The kernel hands over one triangle at a time; it gives no side tags.
int facetOutput(void*, int face, const double positions[9], const double normals[9]) {
  double geometry[18];
  std::memcpy(geometry, positions, 9 * sizeof(double));
  std::memcpy(geometry + 9, normals, 9 * sizeof(double));
  const int type = 0, nTags = 4, nGeom = 6, none = 0;
  const int tags[4] = {face, 0, 0, 0};
  int ifail = 0;
  SgmPsFacetSegmentOutput(&type, &nTags, tags, &nGeom, geometry, &none, &none, &ifail);
  return ifail;
}

}  // namespace

void SgmPsFacetOpenSegment(int* ifail) {
  FacetCollection& c = collection();
  c.nTriangles = 0;
  c.triangleAt = 0;
  c.vertexAt = 0;
  *ifail = 0;
}

void SgmPsFacetCloseSegment(int* ifail) { *ifail = 0; }

void SgmPsFacetSegmentOutput(const int* segmentType, const int* nTags, const int* tags, const int*,
                             const double* geometry, const int*, const int*, int* ifail) {
  *ifail = 0;
  if (*segmentType == kSegmentIgnored) return;
  FacetCollection& c = collection();
  if (!c.triangles || !c.vertices) {
    *ifail = 1;
    return;
  }
  // Growth comes one entry early: with capacity 500 it happens when 499 triangles are stored.
  if (c.nTriangles + 1 >= *c.triangleCapacity || 3 * c.nTriangles + 3 >= *c.vertexCapacity) {
    if (!grow(c)) {
      *ifail = 1;
      return;
    }
  }
  double pos[9], nor[9];
  std::memcpy(pos, geometry, sizeof pos);
  std::memcpy(nor, geometry + 9, sizeof nor);
  // Both transforms run before the count and write positions move, so a failure leaves the
  // collection unchanged.
  if (SgmBlobTransformVectors(c.blob, kFaceSurfaceKind, 3, pos, 1) != 0 ||
      SgmBlobTransformVectors(c.blob, kFaceSurfaceKind, 3, nor, 0) != 0) {
    *ifail = 1;
    return;
  }
  const int n = ++c.nTriangles;
  int* tri = *c.triangles + c.triangleAt;
  const int side[3] = {2, 3, 1};  // tags 3, 4 and 2
  for (int k = 0; k < 3; ++k) tri[k] = side[k] < *nTags && tags[side[k]] == 0 ? 1 : 0;
  // Vertices are not shared between triangles: the first uses 1, 2, 3 and the second 4, 5, 6.
  for (int k = 0; k < 3; ++k) tri[3 + k] = 3 * (n - 1) + 1 + k;
  c.triangleAt += 6;
  float* v = *c.vertices + c.vertexAt;
  for (int k = 0; k < 3; ++k) {
    double* nk = nor + 3 * k;
    const double len = std::sqrt(nk[0] * nk[0] + nk[1] * nk[1] + nk[2] * nk[2]);
    if (len > 1e-6)
      for (int j = 0; j < 3; ++j) nk[j] /= len;
    for (int j = 0; j < 3; ++j) {
      v[6 * k + j] = static_cast<float>(pos[3 * k + j]);
      v[6 * k + 3 + j] = static_cast<float>(nk[j]);
    }
  }
  c.vertexAt += 18;
}

// The result is in radians. A tolerance of 0.001 gives b = 1, d = 1 and 0.174533; 0.1 gives b =
// 100, d = 6 and 1.047198; 1 gives d = 9, which the cap holds at 1.570796. Zero or negative input
// keeps d = 1.
double SgmPsFacetAngle(double chordTol) {
  const double b = chordTol / 0.001;
  double d = 1.0;
  if (b >= 10.0)
    d = 3.0 * std::log10(b);
  else if (b >= 1.0)
    d = 3.0 * std::log10(b) + 1.0;
  else if (b >= 0.9)
    d = 1.0 - 3.0 * std::log10(b);
  else if (b > 0.0)
    d = -3.0 * std::log10(b);
  d = std::fabs(d);
  const double angle = b > 1.0 ? 0.174533 * d : 0.174533 / d;
  return std::min(angle, 1.570796);
}

int SgmPsRenderFaceFacets(int, const int32_t* blob, double chordTol, int* vertexCapacity, int* triangleCapacity,
                          int* nVertices, int* nTriangles, float** vertices, int** triangles) {
  int face = 0;
  if (SgmBlobGetCadTag(blob, &face) != 0) return 1;
  FacetCollection& c = collection();
  c.vertices = vertices;
  c.triangles = triangles;
  c.vertexCapacity = vertexCapacity;
  c.triangleCapacity = triangleCapacity;
  c.blob = blob;
  const int code = 9, nMax = 3;
  int items[3] = {0, 0, 0}, nItems = 0, ifail = 0;
  ENENTY(&code, &face, &nMax, items, &nItems, &ifail);
  if (ifail) return SgmPsFailCodePassThrough(ifail);
  if (items[0] != 1002 && items[1] != SK_CLASS_FACE) return -1;
  SgmPsFacetOpenSegment(&ifail);
  // The counts are set even when this call fails, so they cover the triangles collected up to
  // then; the earlier returns leave them untouched.
  int rc = PK_TOPOL_render_facet(1, &face, chordTol, SgmPsFacetAngle(chordTol), facetOutput, nullptr);
  SgmPsFacetCloseSegment(&ifail);
  *nTriangles = c.nTriangles;
  *nVertices = 3 * c.nTriangles;
  c.blob = nullptr;
  return rc ? SgmPsClearLastError(rc) : 0;
}
