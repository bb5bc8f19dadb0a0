/*
 * Lays a lattice over an element's parametric space, numbers the points inside the shape and
 * carries values given on them to nodes, faces, edges, vertices and the centroid. Build fills a
 * grid from a constant table of shape boundaries; the lookups and Interpolate read what it left,
 * so it must run first. A grid set builds one grid per shape on request, while a data pattern
 * builds its own in its constructor. The structural pattern's value getters return pointers into
 * one shared work buffer, so a result lasts until the next such call, and GetNodeValue relies on
 * the element named by an earlier call.
 */
#include "results/DataRegister/drpelem.h"

#include <algorithm>
#include <cstring>

#include "db/fem/elem/dbelem.h"
#include "fem/shapefn.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drregutil.h"
#include "results/util/femindex.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"

namespace {

// A face or edge: per direction -1 free, 0 or 1 the bound; then the slanted
// plane it lies on (0 none, 1 i + j = n, 2 i + j + k = n, 3 i + k = n, 4
// j + k = n).
struct PeBox {
  signed char b[3];
  signed char slant;
};

// The counts say how many rows of face and edge are in use. The rest are zero-filled, and a zero
// box is a real one (the corner i = j = k = 0), so loops must stop at the counts.
struct PeShapeTable {
  int shape, dimension, faces, edges, vertices;
  PeBox face[6];
  PeBox edge[12];
};

// Row order within a shape is the face and edge numbering seen by callers, so reordering rows
// renumbers them. For a hexahedron, face 0 is j = 0 and face 3 is i = n.
const PeShapeTable kPeShapes[] = {
    {2, 1, 0, 1, 2, {}, {{{-1, -1, -1}, 0}}},
    {4, 2, 1, 4, 4, {{{-1, -1, -1}, 0}}, {{{-1, 0, -1}, 0}, {{1, -1, -1}, 0}, {{-1, 1, -1}, 0}, {{0, -1, -1}, 0}}},
    {3, 2, 1, 3, 3, {{{-1, -1, -1}, 0}}, {{{-1, 0, -1}, 0}, {{-1, -1, -1}, 1}, {{0, -1, -1}, 0}}},
    {8,
     3,
     6,
     12,
     8,
     {{{-1, 0, -1}, 0}, {{-1, 1, -1}, 0}, {{-1, -1, 0}, 0}, {{1, -1, -1}, 0}, {{-1, -1, 1}, 0}, {{0, -1, -1}, 0}},
     {{{-1, 0, 0}, 0},
      {{1, 0, -1}, 0},
      {{-1, 0, 1}, 0},
      {{0, 0, -1}, 0},
      {{-1, 1, 0}, 0},
      {{1, 1, -1}, 0},
      {{-1, 1, 1}, 0},
      {{0, 1, -1}, 0},
      {{0, -1, 0}, 0},
      {{1, -1, 0}, 0},
      {{1, -1, 1}, 0},
      {{0, -1, 1}, 0}}},
    {7,
     3,
     5,
     9,
     6,
     {{{-1, -1, 0}, 0}, {{-1, -1, 1}, 0}, {{-1, 0, -1}, 0}, {{0, -1, -1}, 0}, {{-1, -1, -1}, 1}},
     {{{-1, 0, 0}, 0},
      {{0, -1, 0}, 0},
      {{-1, -1, 0}, 1},
      {{-1, 0, 1}, 0},
      {{0, -1, 1}, 0},
      {{-1, -1, 1}, 1},
      {{1, 0, -1}, 0},
      {{0, 0, -1}, 0},
      {{0, 1, -1}, 0}}},
    {5,
     3,
     4,
     6,
     4,
     {{{-1, -1, 0}, 0}, {{-1, 0, -1}, 0}, {{-1, -1, -1}, 2}, {{0, -1, -1}, 0}},
     {{{-1, 0, 0}, 0}, {{-1, -1, 0}, 1}, {{0, -1, 0}, 0}, {{0, 0, -1}, 0}, {{-1, 0, -1}, 3}, {{0, -1, -1}, 4}}},
};

const PeShapeTable* peTable(int shape) {
  for (const PeShapeTable& t : kPeShapes)
    if (t.shape == shape) return &t;
  return nullptr;
}

bool peSimplex2(int shape) { return shape == 3 || shape == 7; }

// Whether lattice point (i, j, k) lies inside the shape whose common
// simplex division is n.
bool peInside(int shape, int n, int i, int j, int k) {
  // A wedge is cut in i and j while k runs freely, so every k layer is the same triangle. With n =
  // 2 a layer keeps 6 of its 9 points.
  if (peSimplex2(shape)) return i + j <= n;
  if (shape == 5) return i + j + k <= n;
  return true;
}

// Points are matched by index, not by coordinate, so no rounding enters. In a triangle with n = 2,
// the slanted edge picks (2, 0), (1, 1) and (0, 2).
bool peOnBox(const PeBox& box, const int n[3], int i, int j, int k) {
  const int idx[3] = {i, j, k};
  for (int d = 0; d < 3; ++d)
    if (box.b[d] >= 0 && idx[d] != box.b[d] * n[d]) return false;
  // Testing against n[0] alone holds because Build gives equal divisions to the directions that
  // share a slanted plane.
  switch (box.slant) {
    case 1:
      return i + j == n[0];
    case 2:
      return i + j + k == n[0];
    case 3:
      return i + k == n[0];
    case 4:
      return j + k == n[0];
    default:
      return true;
  }
}

// The lattice fractions (r, s, t) of a parametric point.
void peFractions(int shape, const float* c, float f[3]) {
  // Undoes the coordinate layout that Build writes. For simplex shapes the last area or volume
  // coordinate follows from the sum being 1, so c[2] of a triangle or wedge and c[3] of a
  // tetrahedron are not read.
  switch (shape) {
    case 3:
      f[0] = c[1];
      f[1] = 1.0f - c[0] - c[1];
      f[2] = 0.0f;
      break;
    case 7:
      f[0] = c[1];
      f[1] = 1.0f - c[0] - c[1];
      f[2] = c[3];
      break;
    case 5:
      f[0] = c[1];
      f[1] = c[2];
      f[2] = 1.0f - c[0] - c[1] - c[2];
      break;
    default:
      f[0] = c[0];
      f[1] = c[1];
      f[2] = c[2];
  }
}

const char* peShapeLabel(int shape) {
  switch (shape) {
    case 2:
      return "Line";
    case 3:
      return "Triangular";
    case 4:
      return "Quadralateral";
    case 5:
      return "Tetrahedron";
    case 7:
      return "Pentagon";
    case 8:
      return "Hexagon";
    default:
      return nullptr;
  }
}

void peCoordLine(int id, const float* c) {
  std::printf(" %4d %10.4f %10.4f %10.4f %10.4f\n", id, static_cast<double>(c[0]), static_cast<double>(c[1]),
              static_cast<double>(c[2]), static_cast<double>(c[3]));
}

// The position in this list is the slot in grids_, so the two must stay in step.
constexpr int kPeSetOrder[6] = {8, 7, 5, 4, 3, 2};

}  // namespace

// ---- the grid -------------------------------------------------------------------------------------

void DrPElemVGPattern::Build(int elemShape, const int resolutions[3]) {
  gridIds.clear();
  gridCoords.clear();
  // The upper bound comes from the fixed 10 x 10 x 10 arrays; below 2 a direction has no cell to
  // interpolate in. All three values are checked, even those a flat shape drops later.
  for (int d = 0; d < 3; ++d)
    if (resolutions[d] < 2 || resolutions[d] > 10) return;
  shape = elemShape;
  std::copy_n(resolutions, 3, resolution);
  maxResolution = std::max({resolutions[0], resolutions[1], resolutions[2]});
  const PeShapeTable* table = peTable(elemShape);
  if (!table) return;
  int R[3] = {resolutions[0], resolutions[1], resolutions[2]};
  // Collapsed directions get one point, and directions sharing a slanted plane take one common
  // resolution, since i + j <= n needs equal divisions. A request of (3, 5, 4) gives a triangle 5
  // x 5 x 1 with 15 points, a wedge 5 x 5 x 4 with 60 and a tetrahedron 5 x 5 x 5 with 35.
  switch (elemShape) {
    case 2:
      R[1] = R[2] = 1;
      maxResolution = R[0];
      break;
    case 4:
      R[2] = 1;
      break;
    case 3:
      R[0] = R[1] = std::max(R[0], R[1]);
      R[2] = 1;
      break;
    case 7:
      R[0] = R[1] = maxResolution;
      break;
    case 5:
      R[0] = R[1] = R[2] = maxResolution;
      break;
    default:
      break;
  }
  std::copy_n(R, 3, resolution);
  dimension = table->dimension;
  faceCount = table->faces;
  edgeCount = table->edges;
  vertexCount = table->vertices;
  const int n[3] = {R[0] - 1, R[1] - 1, R[2] - 1};
  const float nf[3] = {static_cast<float>(std::max(n[0], 1)), static_cast<float>(std::max(n[1], 1)),
                       static_cast<float>(std::max(n[2], 1))};
  // Interpolate and the fills below read -1 as outside the shape, so ids of an earlier build must
  // not remain.
  std::fill_n(&latticeIds[0][0][0], 1000, -1);
  gridCount = 0;
  for (int k = 0; k < R[2]; ++k)
    for (int j = 0; j < R[1]; ++j)
      for (int i = 0; i < R[0]; ++i) {
        if (!peInside(elemShape, n[0], i, j, k)) continue;
        latticeIds[i][j][k] = gridCount++;
        float* c = latticeCoords[i][j][k];
        const float r = static_cast<float>(i) / nf[0], s = static_cast<float>(j) / nf[1],
                    t = static_cast<float>(k) / nf[2];
        // The first coordinate is what the in-plane or volume fractions leave of 1. In a triangle
        // with n = 2, point (1, 0) has r = 0.5 and s = 0, hence (0.5, 0.5, 0, 0).
        if (peSimplex2(elemShape)) {
          c[0] = 1.0f - r - s;
          c[1] = r;
          c[2] = s;
          c[3] = elemShape == 7 ? t : 0.0f;
        } else if (elemShape == 5) {
          c[0] = 1.0f - r - s - t;
          c[1] = r;
          c[2] = s;
          c[3] = t;
        } else {
          c[0] = r;
          c[1] = elemShape == 2 ? 0.0f : s;
          c[2] = elemShape == 8 ? t : 0.0f;
          c[3] = 0.0f;
        }
      }
  // Collects the points of one face or edge in the same k, j, i order as the numbering, so the ids
  // in a list rise; edge lists therefore do not follow a path around their face. The caps equal
  // the array sizes: a full 10 x 10 face has 100 points, an edge 10.
  auto fill = [&](const PeBox& box, int cap, int* ids, float(*coords)[4]) {
    int count = 0;
    for (int k = 0; k < R[2]; ++k)
      for (int j = 0; j < R[1]; ++j)
        for (int i = 0; i < R[0]; ++i) {
          if (latticeIds[i][j][k] < 0 || !peOnBox(box, n, i, j, k) || count >= cap) continue;
          ids[count] = latticeIds[i][j][k];
          std::copy_n(latticeCoords[i][j][k], 4, coords[count]);
          ++count;
        }
    return count;
  };
  for (int f = 0; f < faceCount; ++f) faceGridCounts[f] = fill(table->face[f], 100, faceGridIds[f], faceGridCoords[f]);
  for (int e = 0; e < edgeCount; ++e) edgeGridCounts[e] = fill(table->edge[e], 10, edgeGridIds[e], edgeGridCoords[e]);
  // Vertices: the distinct lattice corners inside the shape, i fastest.
  const int ks[2] = {0, n[2]}, js[2] = {0, n[1]}, is[2] = {0, n[0]};
  int v = 0;
  // A collapsed direction is visited once, as its two ends would list the same corner twice. A
  // wedge keeps 6 of the 8 corners because i = j = n lies outside.
  for (int a = 0; a < (n[2] > 0 ? 2 : 1); ++a)
    for (int b = 0; b < (n[1] > 0 ? 2 : 1); ++b)
      for (int c = 0; c < (n[0] > 0 ? 2 : 1); ++c) {
        const int id = latticeIds[is[c]][js[b]][ks[a]];
        if (id < 0 || v >= 8) continue;
        vertexIds[v] = id;
        std::copy_n(latticeCoords[is[c]][js[b]][ks[a]], 4, vertexCoords[v]);
        ++v;
      }
  gridIds.resize(static_cast<size_t>(gridCount));
  gridCoords.resize(4 * static_cast<size_t>(gridCount));
  for (int k = 0; k < R[2]; ++k)
    for (int j = 0; j < R[1]; ++j)
      for (int i = 0; i < R[0]; ++i) {
        const int id = latticeIds[i][j][k];
        if (id < 0) continue;
        // Each id equals its own index, which lets gatherGrids treat the whole grid like a face or
        // edge list.
        gridIds[static_cast<size_t>(id)] = id;
        std::copy_n(latticeCoords[i][j][k], 4, gridCoords.data() + 4 * static_cast<size_t>(id));
      }
}

// Swapping with an empty temporary gives the memory back, which clear() alone would not. Counts
// and fixed arrays stay, so GetGrids afterwards reports the count with null pointers.
void DrPElemVGPattern::Release() {
  std::vector<int>().swap(gridIds);
  std::vector<float>().swap(gridCoords);
}

void DrPElemVGPattern::GetGrids(int* count, const int** ids, const float** coords) const {
  *count = gridCount;
  *ids = gridIds.empty() ? nullptr : gridIds.data();
  *coords = gridCoords.empty() ? nullptr : gridCoords.data();
}

void DrPElemVGPattern::GetFaceGrids(int face, int* count, const int** ids, const float** coords) const {
  const bool ok = face >= 0 && face < faceCount;
  *count = ok ? faceGridCounts[face] : 0;
  *ids = ok ? faceGridIds[face] : nullptr;
  *coords = ok ? faceGridCoords[face][0] : nullptr;
}

void DrPElemVGPattern::GetEdgeGrids(int edge, int* count, const int** ids, const float** coords) const {
  const bool ok = edge >= 0 && edge < edgeCount;
  *count = ok ? edgeGridCounts[edge] : 0;
  *ids = ok ? edgeGridIds[edge] : nullptr;
  *coords = ok ? edgeGridCoords[edge][0] : nullptr;
}

void DrPElemVGPattern::GetVertexGrids(int* count, const int** ids, const float** coords) const {
  *count = vertexCount;
  *ids = vertexIds;
  *coords = vertexCoords[0];
}

void DrPElemVGPattern::Interpolate(int nComp, const float* gridValues, int count, const float* points,
                                   float* out) const {
  // The output is zeroed before gridValues is read, so the two must not overlap. With no grid the
  // zeros are the result.
  std::fill_n(out, static_cast<size_t>(count) * nComp, 0.0f);
  if (gridCount <= 0) return;
  const int n[3] = {resolution[0] - 1, resolution[1] - 1, resolution[2] - 1};
  const int dims = dimension;
  for (int p = 0; p < count; ++p) {
    float f[3];
    peFractions(shape, points + 4 * p, f);
    int idx[3] = {0, 0, 0};
    for (int d = 0; d < dims; ++d) {
      if (n[d] <= 0) continue;
      // With n = 2, f = 0.75 falls in cell 1; f = 1 would give cell 2 and is clamped to 1, where
      // the point is the cell's upper end. Only the cell is clamped, not f, so a point beyond the
      // lattice is extrapolated from the end cell.
      idx[d] = static_cast<int>(f[d] * static_cast<float>(n[d]));
      idx[d] = std::clamp(idx[d], 0, n[d] - 1);
    }
    // The cell's origin corner lies inside the shape.
    const int slanted = shape == 5 ? 3 : 2;
    // Clamping each direction alone can leave the origin beyond the slanted plane. The largest
    // index steps back until the origin has a number: in a tetrahedron with n = 2, (1, 1, 1)
    // becomes (0, 1, 1). The loop ends at the latest when the slanted indices are all 0.
    while (latticeIds[idx[0]][idx[1]][idx[2]] < 0) {
      int big = 0;
      for (int d = 1; d < slanted; ++d)
        if (idx[d] > idx[big]) big = d;
      if (idx[big] == 0) break;
      --idx[big];
    }
    float w[3][2] = {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    for (int d = 0; d < dims; ++d) {
      if (n[d] <= 0) continue;
      const float b0 = static_cast<float>(idx[d]) / static_cast<float>(n[d]);
      const float b1 = static_cast<float>(idx[d] + 1) / static_cast<float>(n[d]);
      w[d][0] = (f[d] - b1) / (b0 - b1);
      w[d][1] = (f[d] - b0) / (b1 - b0);
    }
    const int origin = latticeIds[idx[0]][idx[1]][idx[2]];
    if (origin < 0) continue;
    const float* o = gridValues + static_cast<size_t>(nComp) * origin;
    // Rows of the axis neighbours of the origin (the origin's own when
    // outside the shape or beyond the lattice).
    const float* axis[3] = {o, o, o};
    for (int d = 0; d < dims; ++d) {
      int a[3] = {idx[0], idx[1], idx[2]};
      if (n[d] <= 0 || a[d] + 1 > n[d]) continue;
      ++a[d];
      const int id = latticeIds[a[0]][a[1]][a[2]];
      if (id >= 0) axis[d] = gridValues + static_cast<size_t>(nComp) * id;
    }
    float* dst = out + static_cast<size_t>(nComp) * p;
    // Each bit of corner picks the lower or upper end in one direction: in three dimensions corner
    // 5 is the origin moved by one in i and k.
    for (int corner = 0; corner < (1 << dims); ++corner) {
      int a[3] = {idx[0], idx[1], idx[2]};
      float weight = 1.0f;
      bool used = true;
      for (int d = 0; d < dims; ++d) {
        const int bit = (corner >> d) & 1;
        if (bit && n[d] <= 0) used = false;
        a[d] += bit;
        weight *= w[d][bit];
      }
      // A corner of zero weight is skipped, so its row, whatever it holds, cannot disturb the sum.
      if (!used || weight == 0.0f) continue;
      const int id = latticeIds[a[0]][a[1]][a[2]];
      if (id >= 0) {
        const float* row = gridValues + static_cast<size_t>(nComp) * id;
        for (int c = 0; c < nComp; ++c) dst[c] += weight * row[c];
        continue;
      }
      // Outside the shape: the linear field through the origin and its
      // axis neighbours.
      for (int c = 0; c < nComp; ++c) {
        float v = o[c];
        for (int d = 0; d < dims; ++d)
          if ((corner >> d) & 1) v += axis[d][c] - o[c];
        dst[c] += weight * v;
      }
    }
  }
}

void DrPElemVGPattern::DumpSummary() const {
  const char* label = peShapeLabel(shape);
  if (!label) {
    std::printf("Error: Invalid Element shape found: %d\n", shape);
    return;
  }
  const char* dashes = "----------------------------------------------";
  std::printf("\n%s\n|          P-Element Data Pattern            |\n%s\n", dashes, dashes);
  std::printf("Shape Label             : %s\n", label);
  std::printf("Dimensions              : %4d\n", dimension);
  std::printf("Resolution              : %4d %4d %4d\n", resolution[0], resolution[1], resolution[2]);
  std::printf("Total # of View Grids   : %4d\n", gridCount);
  std::printf("Total # of Faces        : %4d\n", faceCount);
  std::printf("Total # of Edges        : %4d\n", edgeCount);
  std::printf("Total # of Vertices     : %4d\n", vertexCount);
  std::printf("%s\n\n", dashes);
}

void DrPElemVGPattern::DumpLattice() const {
  std::printf("   VG       RR         SS         TT         UU\n");
  for (int k = 0; k < std::max(resolution[2], 0); ++k)
    for (int j = 0; j < std::max(resolution[1], 0); ++j)
      for (int i = 0; i < std::max(resolution[0], 0); ++i)
        if (latticeIds[i][j][k] >= 0) peCoordLine(latticeIds[i][j][k], latticeCoords[i][j][k]);
  std::printf("\n");
}

void DrPElemVGPattern::DumpFaces() const {
  std::printf("            RR         SS         TT         UU\n");
  for (int f = 0; f < faceCount; ++f) {
    std::printf("Face:%2d\n", f + 1);
    for (int g = 0; g < faceGridCounts[f]; ++g) peCoordLine(faceGridIds[f][g], faceGridCoords[f][g]);
  }
  std::printf("\n");
}

void DrPElemVGPattern::DumpEdges() const {
  std::printf("            RR         SS         TT         UU\n");
  for (int e = 0; e < edgeCount; ++e) {
    std::printf("Edge:%2d\n", e + 1);
    for (int g = 0; g < edgeGridCounts[e]; ++g) peCoordLine(edgeGridIds[e][g], edgeGridCoords[e][g]);
  }
  std::printf("\n");
}

void DrPElemVGPattern::DumpVertices() const {
  std::printf("            RR         SS         TT         UU\n");
  std::printf("Vertices:\n");
  for (int v = 0; v < vertexCount; ++v) peCoordLine(vertexIds[v], vertexCoords[v]);
  std::printf("\n\n");
}

// ---- the grid set ---------------------------------------------------------------------------------

DrPElemVGPatternSet::DrPElemVGPatternSet(int r, int s, int t) {
  const int given[3] = {r, s, t};
  for (int d = 0; d < 3; ++d) {
    resolutions_[d] = given[d];
    // Each direction is judged alone, so (12, 4, 1) becomes (3, 4, 3) with two messages, each
    // given the rejected value.
    if (given[d] < 2 || given[d] > 10) {
      resolutions_[d] = 3;
      (void)MsgToFormC(DR_MSG_PELEM_RESOLUTION, 2, 4000000, &given[d], nullptr, 0, nullptr);
    }
  }
}

// Delegation settles the resolutions before any grid is built from them. A value other than 1
// leaves the grids to be built on request.
DrPElemVGPatternSet::DrPElemVGPatternSet(int r, int s, int t, int buildAll) : DrPElemVGPatternSet(r, s, t) {
  if (buildAll == 1)
    for (int shape : kPeSetOrder) (void)GridIndexFor(shape);
}

DrPElemVGPatternSet::~DrPElemVGPatternSet() {
  for (auto& g : grids_)
    if (g) g->Release();
}

int DrPElemVGPatternSet::GridIndexFor(int shape) {
  for (int i = 0; i < 6; ++i) {
    if (kPeSetOrder[i] != shape) continue;
    // Build runs once per shape; the grid then stays in place, so pointers handed out remain valid
    // until the set is destroyed.
    if (!grids_[i]) {
      grids_[i] = std::make_unique<DrPElemVGPattern>();
      grids_[i]->Build(shape, resolutions_);
    }
    return i;
  }
  return -1;
}

const DrPElemVGPattern* DrPElemVGPatternSet::grid(int shape) {
  const int i = GridIndexFor(shape);
  return i < 0 ? nullptr : grids_[i].get();
}

int DrPElemVGPatternSet::GridCount(int shape) {
  const DrPElemVGPattern* g = grid(shape);
  return g ? g->gridCount : 0;
}

int DrPElemVGPatternSet::FaceGridCount(int shape, int face) {
  const DrPElemVGPattern* g = grid(shape);
  return g && face >= 0 && face < g->faceCount ? g->faceGridCounts[face] : 0;
}

int DrPElemVGPatternSet::EdgeGridCount(int shape, int edge) {
  const DrPElemVGPattern* g = grid(shape);
  return g && edge >= 0 && edge < g->edgeCount ? g->edgeGridCounts[edge] : 0;
}

int DrPElemVGPatternSet::VertexCount(int shape) {
  const DrPElemVGPattern* g = grid(shape);
  return g ? g->vertexCount : 0;
}

// An unknown shape writes nothing to the outputs, so the caller must preset them. The same holds
// for the face, edge and vertex versions below, though a face or edge out of range does give 0 and
// nulls.
void DrPElemVGPatternSet::Grids(int shape, int* count, const int** ids, const float** coords) {
  if (const DrPElemVGPattern* g = grid(shape)) g->GetGrids(count, ids, coords);
}

void DrPElemVGPatternSet::FaceGrids(int shape, int face, int* count, const int** ids, const float** coords) {
  if (const DrPElemVGPattern* g = grid(shape)) g->GetFaceGrids(face, count, ids, coords);
}

void DrPElemVGPatternSet::EdgeGrids(int shape, int edge, int* count, const int** ids, const float** coords) {
  if (const DrPElemVGPattern* g = grid(shape)) g->GetEdgeGrids(edge, count, ids, coords);
}

void DrPElemVGPatternSet::VertexGrids(int shape, int* count, const int** ids, const float** coords) {
  if (const DrPElemVGPattern* g = grid(shape)) g->GetVertexGrids(count, ids, coords);
}

// ---- p-element patterns ---------------------------------------------------------------------------

DrPElemPattern::DrPElemPattern(const int resolutions[3], int patternKind, const DrPtnKey& k) {
  construct(patternKind, k, nullptr);
  // Build comes before the rest because the point count, coordinates and buffer sizes below are
  // taken from its result.
  grid.Build(k.shape(), resolutions);
  pointCount = grid.gridCount;
  centroidIndex = -1;
  elemShape = k.shape();
  nodeCount = k.nodeCount();
  // Keeps the resolutions as requested; grid.resolution may hold adjusted ones.
  std::copy_n(resolutions, 3, resolution);
  // The grids' parametric coordinates serve the coordinate systems and the
  // point locations; grid points have no element-position row (ids 0).
  pointCoords = grid.gridCoords;
  // The pattern's pointIds refers to this vector's storage, so the vector must not be resized
  // later.
  gridPointIds.assign(static_cast<size_t>(std::max(pointCount, 1)), 0);
  pointIds = gridPointIds.data();
  // Room for 6 components per point or node, whichever are more, so nComp must not exceed 6 where
  // these buffers are filled. A 27-point grid on a 20-node element gets 162 floats.
  const size_t room = 6 * static_cast<size_t>(std::max({pointCount, nodeCount, 1}));
  workValues.assign(room, 0.0f);
  workValues2.assign(room, 0.0f);
  const size_t ints = static_cast<size_t>(std::max({pointCount, nodeCount, 1}));
  workInts.assign(ints, 0);
  workInts2.assign(ints, 0);
}

DrPElemPattern::~DrPElemPattern() { grid.Release(); }

void DrPElemPattern::GetGrids(int* count, const int** ids, const float** coords) { grid.GetGrids(count, ids, coords); }

void DrPElemPattern::GetFaceGrids(int face, int* count, const int** ids, const float** coords) {
  grid.GetFaceGrids(face, count, ids, coords);
}

void DrPElemPattern::GetEdgeGrids(int edge, int* count, const int** ids, const float** coords) {
  grid.GetEdgeGrids(edge, count, ids, coords);
}

void DrPElemPattern::GetVertexGrids(int* count, const int** ids, const float** coords) {
  grid.GetVertexGrids(count, ids, coords);
}

int DrPElemPattern::GetGridCount() { return grid.gridCount; }

int DrPElemPattern::GetFaceGridCount(int face) {
  return face >= 0 && face < grid.faceCount ? grid.faceGridCounts[face] : 0;
}

int DrPElemPattern::GetEdgeGridCount(int edge) {
  return edge >= 0 && edge < grid.edgeCount ? grid.edgeGridCounts[edge] : 0;
}

int DrPElemPattern::GetVertexCount() { return grid.vertexCount; }

// With no index or a position outside it, the line is printed with zeros for the element rather
// than dropped.
void DrPElemPattern::dumpHead(std::FILE* out, int elemPosition, const DrCoordSysKey* system) const {
  const FEMIndex* x = FEMIndexGet();
  int id = 0, shape = 0, nodes = 0;
  if (x && elemPosition >= 0 && elemPosition < x->elemCount) {
    id = x->elemIds[static_cast<size_t>(elemPosition)];
    shape = x->elemShapes[static_cast<size_t>(elemPosition)] + 3;
    nodes = FEMIndexElemNodeCount(elemPosition);
  }
  std::fprintf(out, "EID= %-7d, Shape= %-2d, NNode= %-2d, NData= %-2d\n", id, shape, nodes, pointCount);
  if (system) DrCoordSysKeyDump(out, *system);
}

void DrPElemPattern::dumpValues(std::FILE* out, int nComp, const float* values) const {
  for (int p = 0; values && p < pointCount; ++p) {
    const float* v = values + static_cast<size_t>(nComp) * p;
    std::fprintf(out, "   Data Values= %-12.6e", static_cast<double>(v[0]));
    for (int c = 1; c < nComp; ++c) std::fprintf(out, ", %-12.6e", static_cast<double>(v[c]));
    std::fputs("\n", out);
  }
}

void DrPElemPattern::Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                          const DrCoordSysKey* system) {
  dumpHead(out, elemPosition, system);
  for (int d = 0; d < 3; ++d) std::fprintf(out, ",  PElemRes_%-2d = %-3d", d + 1, resolution[d]);
  std::fputs("\n", out);
  dumpValues(out, nComp, values);
}

DrStvPElemPattern::DrStvPElemPattern(const int resolutions[3], const DrPtnKey& k)
    : DrPElemPattern(resolutions, DR_PELEM_KIND, k) {}

void DrStvPElemPattern::MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) {
  if (method != 0 && method != 2) {
    baseMapToNodes(nComp, method, src, dst, result);
    return;
  }
  DrDataPattern* nodesPattern = DrPatternForNodes(key);
  const ElemParamPoint* layout = nullptr;
  // Without a node layout for this shape and node count there are no points to interpolate at, so
  // the base mapping steps in.
  if (ElemTopoNodeLayout(elemShape, nodeCount, &layout) != 0 || !layout) {
    baseMapToNodes(nComp, method, src, dst, result);
    return;
  }
  // Nodes are treated as plain parametric points of 4 floats each, so dst needs nodeCount rows and
  // must not overlap src.
  grid.Interpolate(nComp, src, nodeCount, layout[0], dst);
  if (method == 2 && nodesPattern) nodesPattern->MapToNodes(nComp, 2, dst, dst, nullptr);
  if (result) *result = nodesPattern;
}

void DrStvPElemPattern::GetGridLocation(int elemPosition, int gridNumber, float point[3]) {
  point[0] = point[1] = point[2] = 0.0f;
  // A bad grid number returns zeros and leaves the remembered element as it was, since
  // GetPointLocations is not reached.
  if (gridNumber < 0 || gridNumber >= grid.gridCount || grid.gridCoords.empty()) return;
  GetPointLocations(1, elemPosition, grid.gridCoords.data() + 4 * static_cast<size_t>(gridNumber), point);
}

void DrStvPElemPattern::GetPointLocations(int count, int elemPosition, const float* coords, float* points) {
  // Remembered for GetNodeValue, which is given no element of its own; it is set even when no node
  // coordinates are found.
  lastElement_ = elemPosition;
  std::fill_n(points, 3 * static_cast<size_t>(std::max(count, 0)), 0.0f);
  int got = 0;
  const float* xyz = DrGetElemNodeCoords(elemPosition, &got);
  if (!xyz || !shapeFuncs) return;
  const int n = std::min({got, key.nodeCount(), shapeFuncCount});
  for (int p = 0; p < count; ++p) {
    float* at = points + 3 * static_cast<size_t>(p);
    for (int i = 0; i < n; ++i) {
      // A position is the sum of shape function values times node positions. Weights of 0.5 on two
      // nodes at x = 0 and x = 4 give x = 2.
      const float w = shapeFuncs[i](coords + 4 * static_cast<size_t>(p));
      for (int c = 0; c < 3; ++c) at[c] += w * xyz[3 * static_cast<size_t>(i) + c];
    }
  }
}

// Copies the rows named by ids into one packed block in workValues, which the next value getter
// overwrites. A missing value in the first component of any row gives up the whole set; the other
// components are not tested.
const float* DrStvPElemPattern::gatherGrids(const int* ids, int n, int nComp, const float* src) {
  if (!ids || !src) return nullptr;
  for (int g = 0; g < n; ++g) {
    const float* row = src + static_cast<size_t>(nComp) * ids[g];
    if (UtlIsNullReal(row[0])) return nullptr;
    std::memcpy(workValues.data() + static_cast<size_t>(nComp) * g, row, static_cast<size_t>(nComp) * 4);
  }
  return workValues.data();
}

const float* DrStvPElemPattern::GetGridValue(int gridIndex, int nComp, int* count, const float* src) {
  *count = grid.gridCount;
  if (gridIndex < 0 || gridIndex >= grid.gridCount || grid.gridIds.empty()) return nullptr;
  return gatherGrids(&grid.gridIds[static_cast<size_t>(gridIndex)], 1, nComp, src);
}

const float* DrStvPElemPattern::GetGridValues(int nComp, int* count, const float* src) {
  *count = grid.gridCount;
  return grid.gridIds.empty() ? nullptr : gatherGrids(grid.gridIds.data(), grid.gridCount, nComp, src);
}

const float* DrStvPElemPattern::GetFaceGridValues(int face, int nComp, int* count, const float* src) {
  const int* ids = nullptr;
  const float* coords = nullptr;
  grid.GetFaceGrids(face, count, &ids, &coords);
  return *count > 0 ? gatherGrids(ids, *count, nComp, src) : nullptr;
}

const float* DrStvPElemPattern::GetEdgeGridValues(int edge, int nComp, int* count, const float* src) {
  const int* ids = nullptr;
  const float* coords = nullptr;
  grid.GetEdgeGrids(edge, count, &ids, &coords);
  return *count > 0 ? gatherGrids(ids, *count, nComp, src) : nullptr;
}

const float* DrStvPElemPattern::GetVertexValues(int nComp, int* count, const float* src) {
  const int* ids = nullptr;
  const float* coords = nullptr;
  grid.GetVertexGrids(count, &ids, &coords);
  return *count > 0 ? gatherGrids(ids, *count, nComp, src) : nullptr;
}

const float* DrStvPElemPattern::GetFaceGridAverage(int face, int nComp, const float* src) {
  int n = 0;
  // These rows are the copy in workValues, so summing into the first one leaves src alone. The
  // null check also rules out n = 0. Every grid counts the same: values 1, 2, 3 and 6 average to
  // 3.
  float* rows = const_cast<float*>(GetFaceGridValues(face, nComp, &n, src));
  if (!rows) return nullptr;
  for (int g = 1; g < n; ++g)
    for (int c = 0; c < nComp; ++c) rows[c] += rows[static_cast<size_t>(nComp) * g + c];
  for (int c = 0; c < nComp; ++c) rows[c] /= static_cast<float>(n);
  return rows;
}

const float* DrStvPElemPattern::GetElementNodeValues(const float* src, int elemPosition, int nComp) {
  lastElement_ = elemPosition;
  if (grid.gridCount <= 0) return nullptr;
  // Interpolation writes to workValues2 and the copy returns the result in workValues, like the
  // other getters. Missing grid values are not looked for here.
  MapToNodes(nComp, 0, src, workValues2.data(), nullptr);
  std::memcpy(workValues.data(), workValues2.data(), static_cast<size_t>(nComp) * nodeCount * 4);
  return workValues.data();
}

const float* DrStvPElemPattern::GetNodeValue(int nodePosition, int nComp, const float* src) {
  if (lastElement_ < 0 || nodePosition < 0 || !src || grid.gridCount <= 0 || nComp <= 0) return nullptr;
  // The smaller count keeps slot within the nodeCount rows that the mapping provides.
  const int nodes = std::min(FEMIndexElemNodeCount(lastElement_), nodeCount);
  int slot = -1;
  for (int i = 0; i < nodes && slot < 0; ++i)
    if (FEMIndexGetElemNodePosition(lastElement_, i) == nodePosition) slot = i;
  if (slot < 0) return nullptr;
  // Interpolation would blend a missing marker into the nodes as if it were a number, so one
  // anywhere in the grid ends the call.
  for (int g = 0; g < grid.gridCount; ++g)
    if (!grid.gridIds.empty() && UtlIsNullReal(src[static_cast<size_t>(nComp) * grid.gridIds[static_cast<size_t>(g)]]))
      return nullptr;
  MapToNodes(nComp, 0, src, workValues2.data(), nullptr);
  std::memcpy(workValues.data(), workValues2.data() + static_cast<size_t>(nComp) * slot,
              static_cast<size_t>(nComp) * 4);
  return workValues.data();
}

const float* DrStvPElemPattern::GetCentroidValue(int nComp, const float* src) {
  // The centroid is handled as a single parametric point, so one row is written; a grid without
  // points gives zeros.
  grid.Interpolate(nComp, src, 1, centroidCoords, workValues.data());
  return workValues.data();
}

void DrStvPElemPattern::Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                             const DrCoordSysKey* system) {
  dumpHead(out, elemPosition, system);
  dumpValues(out, nComp, values);
}

DrDataPattern* DrStvPElemPatternGet(int shape, int nodeCount, int, int, const int resolutions[3]) {
  // The masks keep the low 4 bits of the shape and the low 7 of the node count, so node counts up
  // to 127 stay distinct.
  const DrPtnKey key = DrPtnKeyMake(shape & 0xF, nodeCount & 0x7F, 3, resolutions);
  // Callers with the same key share one object, including its work buffers and remembered element.
  if (DrDataPattern* found = DrPatternLookup(key)) return found;
  return DrPatternRegister(new DrStvPElemPattern(resolutions, key));
}

namespace {

// 0 capacity, 1 sum.
int peGridTotal(int elementCount, const int resolutions[3], const int* elementIds, int mode) {
  if (elementCount <= 0 || !elementIds) return 0;
  // The set replaces unusable resolutions and builds each shape's grid once, however many elements
  // share it.
  DrPElemVGPatternSet set(resolutions[0], resolutions[1], resolutions[2]);
  std::vector<int> shapes(static_cast<size_t>(elementCount), 0);
  if (DbFGetElemShapeForId(elementCount, elementIds, shapes.data()) != 0) return 0;
  long long total = 0;
  int largest = 0;
  for (int shape : shapes) {
    // A shape without a grid counts as 0 points and does not fail the call.
    const int g = set.GridCount(shape);
    total += g;
    largest = std::max(largest, g);
  }
  // Two hexahedra and a tetrahedron at 3 x 3 x 3 have 27, 27 and 10 points: the capacity is 3 x 27
  // = 81, the sum 64. The arithmetic is done in 64 bits so that a result beyond the int range can
  // be detected and returned as 0.
  const long long result = mode == 0 ? static_cast<long long>(largest) * elementCount : total;
  return result > 2147483647LL ? 0 : static_cast<int>(result);
}

}  // namespace

int DrPElemGridCapacity(int elementCount, const int resolutions[3], const int* elementIds) {
  return peGridTotal(elementCount, resolutions, elementIds, 0);
}

int DrPElemGridSum(int elementCount, const int resolutions[3], const int* elementIds) {
  return peGridTotal(elementCount, resolutions, elementIds, 1);
}
