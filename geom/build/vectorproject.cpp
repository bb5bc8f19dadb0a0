#include "geom/build/vectorproject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/build/buildhooks.h"
#include "geom/eval/sgmsurface.h"
#include "geom/eval/sgmsurfutil.h"
#include "geom/math/blobheader.h"
#include "geom/math/gridhits.h"

namespace {

constexpr int kVpCellsPerBlock = 25;
constexpr double kVpFractions[5] = {0.01, 0.25, 0.5, 0.75, 0.99};
constexpr double kVpCellEdges[6] = {0.0, 0.13, 0.375, 0.625, 0.87, 1.0};

double vpDot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Parameters of the sample of a cell record (from 1).
void vpCellParameters(int record, int blocksU, int blocksV, double* u, double* v) {
  const int block = (record - 1) / kVpCellsPerBlock, cell = (record - 1) % kVpCellsPerBlock;
  const int bu = block / blocksV, bv = block % blocksV;
  *u = (bu + kVpFractions[cell / 5]) / blocksU;
  *v = (bv + kVpFractions[cell % 5]) / blocksV;
}

// A parameter after a step: wrapped into [0, 1) across the seam of a closed
// direction, else held within [0, 1].
double vpStepParameter(double t, bool closed) {
  if (!closed) return std::clamp(t, 0.0, 1.0);
  t -= std::floor(t);
  return t >= 1.0 ? 0.0 : t;
}

// Gauss-Newton steps within the unit square (across the seams of a surface
// flagged closed) towards a surface point on the line through P along the
// unit vector e; true when one lies within accept of the line, with its
// parameters and point.
bool vpSearchFrom(const int32_t* blob, const double* P, const double* e, double accept, double u, double v,
                  double* uOut, double* vOut, double* point) {
  const bool closedU = blob[GEOM_SURFACE_CLOSED_U] == 1, closedV = blob[GEOM_SURFACE_CLOSED_V] == 1;
  double r[SGM_SURFACE_RESULT_DOUBLES];
  for (int iteration = 0; iteration < 40; ++iteration) {
    int status = 0;
    SrfevlDbl(blob, u, v, 1, r, &status);
    if (status == 1) return false;
    double w[3], a[3], b[3];
    for (int c = 0; c < 3; ++c) w[c] = r[c] - P[c];
    const double wa = vpDot3(w, e), ua = vpDot3(r + 6, e), va = vpDot3(r + 9, e);
    for (int c = 0; c < 3; ++c) {
      w[c] -= wa * e[c];
      a[c] = r[6 + c] - ua * e[c];
      b[c] = r[9 + c] - va * e[c];
    }
    const double distance = std::sqrt(vpDot3(w, w));
    if (distance <= accept * 1e-3) break;
    // The step (du, dv) that brings the point's offset from the line closest
    // to zero.
    const double aa = vpDot3(a, a), ab = vpDot3(a, b), bb = vpDot3(b, b), det = aa * bb - ab * ab;
    if (!(std::fabs(det) > 1e-30 * std::max(1.0, aa * bb))) return false;
    const double ga = -vpDot3(a, w), gb = -vpDot3(b, w);
    const double du = (bb * ga - ab * gb) / det, dv = (aa * gb - ab * ga) / det;
    if (!std::isfinite(du) || !std::isfinite(dv)) return false;
    const double un = vpStepParameter(u + du, closedU), vn = vpStepParameter(v + dv, closedV);
    const bool stalled = std::fabs(un - u) < 1e-13 && std::fabs(vn - v) < 1e-13;
    u = un, v = vn;
    if (stalled) break;
  }
  int status = 0;
  SrfevlDbl(blob, u, v, 0, r, &status);
  if (status == 1) return false;
  double w[3];
  for (int c = 0; c < 3; ++c) w[c] = r[c] - P[c];
  const double along = vpDot3(w, e);
  for (int c = 0; c < 3; ++c) w[c] -= along * e[c];
  if (!(std::sqrt(vpDot3(w, w)) <= accept)) return false;
  *uOut = u, *vOut = v;
  for (int c = 0; c < 3; ++c) point[c] = r[c];
  return true;
}

void vpProjectAlongVector(float* P, const float* d, int32_t* blob, float* u, float* v, float* point, int* status,
                          bool trimTest) {
  *status = 1;
  double origin[SGM_SURFACE_RESULT_DOUBLES];
  int evalStatus = 0;
  SrfevlDbl(blob, 0.0, 0.0, 0, origin, &evalStatus);
  if (evalStatus == 1) return;
  const float O[3] = {static_cast<float>(origin[0]), static_cast<float>(origin[1]), static_cast<float>(origin[2])};
  float savedP[3];
  std::memcpy(savedP, P, sizeof savedP);
  // The placement moved so that the surface passes through the origin at
  // (0, 0).
  const int32_t savedFlag = blob[GEOM_BLOB_TRANSFORM];
  int32_t savedMatrix[12];
  std::memcpy(savedMatrix, blob + GEOM_BLOB_MATRIX, sizeof savedMatrix);
  if (savedFlag == 0) {
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    GeomBlobSetReals(blob, GEOM_BLOB_MATRIX, identity, 12);
    blob[GEOM_BLOB_TRANSFORM] = 1;
  }
  for (int c = 0; c < 3; ++c) {
    const int word = GEOM_BLOB_MATRIX + 4 * c + 3;
    GeomBlobSetReal(blob, word, GeomBlobReal(blob, word) - O[c]);
    P[c] -= O[c];
  }
  const int one = 1, k = 2;
  float cells[7 * kVpCellsPerBlock], box[6];
  int gridStatus = 0;
  TRIM_SURFACE_GRID_CLASSIFY(&one, blob, &one, cells, box, &gridStatus);
  if (gridStatus == 0) {
    for (int c = 0; c < 3; ++c) P[c] -= 10.0f * d[c];
    float found[3];
    int search = 0;
    TRIM_SURFACE_GRID_EVAL(&one, blob, &one, P, d, &k, cells, box, &search, found, u, v);
    if (search == 2) {
      *status = 0;
      if (trimTest && SgmBlobIsTrimmed(blob) == 1 &&
          GeomBuildClassifyUvOnSurface(blob, static_cast<double>(*u), static_cast<double>(*v)) < 0)
        *status = 2;
      for (int c = 0; c < 3; ++c) point[c] = found[c] + O[c];
    }
  }
  std::memcpy(P, savedP, sizeof savedP);
  std::memcpy(blob + GEOM_BLOB_MATRIX, savedMatrix, sizeof savedMatrix);
  blob[GEOM_BLOB_TRANSFORM] = savedFlag;
}

}  // namespace

void TRIM_SURFACE_GRID_CLASSIFY(const int* blocksU, const int32_t* blob, const int* blocksV, float* cells, float* boxes,
                                int* status) {
  *status = 1;
  const int nu = *blocksU, nv = *blocksV;
  if (nu < 1 || nv < 1) return;
  double r[SGM_SURFACE_RESULT_DOUBLES];
  for (int bu = 0; bu < nu; ++bu)
    for (int bv = 0; bv < nv; ++bv) {
      const int block = bu * nv + bv;
      // The corners of the block's cells.
      double corners[6][6][3];
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
          int st = 0;
          SrfevlDbl(blob, (bu + kVpCellEdges[i]) / nu, (bv + kVpCellEdges[j]) / nv, 0, r, &st);
          if (st == 1) return;
          std::memcpy(corners[i][j], r, sizeof corners[i][j]);
        }
      float* box = boxes + 6 * block;
      double lo[3] = {corners[0][0][0], corners[0][0][1], corners[0][0][2]};
      double hi[3] = {lo[0], lo[1], lo[2]};
      auto widen = [&](const double* p) {
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
      };
      for (auto& row : corners)
        for (auto& p : row) widen(p);
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
          int st = 0;
          SrfevlDbl(blob, (bu + kVpFractions[i]) / nu, (bv + kVpFractions[j]) / nv, 1, r, &st);
          if (st == 1) return;
          widen(r);
          float* cell = cells + 7 * (block * kVpCellsPerBlock + 5 * i + j);
          const double length = std::sqrt(vpDot3(r + 3, r + 3));
          double size = 0.0;
          for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
              const double* q = corners[i + a][j + b];
              const double x = q[0] - r[0], y = q[1] - r[1], z = q[2] - r[2];
              size = std::max(size, std::sqrt(x * x + y * y + z * z));
            }
          for (int c = 0; c < 3; ++c) {
            cell[c] = static_cast<float>(r[c]);
            cell[3 + c] = length > 0.0 ? static_cast<float>(r[3 + c] / length) : 0.0f;
          }
          cell[6] = static_cast<float>(size);
        }
      for (int c = 0; c < 3; ++c) box[c] = static_cast<float>(lo[c]), box[3 + c] = static_cast<float>(hi[c]);
    }
  *status = 0;
}

void TRIM_SURFACE_GRID_EVAL(const int* blocksU, const int32_t* blob, const int* blocksV, const float* P, const float* d,
                            const int* k, const float* cells, const float* boxes, int* status, float* point, float* u,
                            float* v) {
  *status = 1;
  const int nu = *blocksU, nv = *blocksV, hits = *k;
  if (nu < 1 || nv < 1 || hits < 1 || hits > 20) return;
  const double length =
      std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] + static_cast<double>(d[2]) * d[2]);
  if (!(length > 1e-20) || !std::isfinite(length)) return;
  const double e[3] = {d[0] / length, d[1] / length, d[2] / length};
  const double origin[3] = {P[0], P[1], P[2]};
  if (!std::isfinite(origin[0]) || !std::isfinite(origin[1]) || !std::isfinite(origin[2])) return;
  const int records = nu * nv * kVpCellsPerBlock, allBlocks = 1;
  int hitRecords[20];
  float hitKeys[20];
  SURFACE_GRID_LINE_HITS(P, d, &records, cells, boxes, &hits, hitRecords, hitKeys, &allBlocks);
  const double accept = 0.01 * GeomBuildGeometryTolerance();
  for (int h = 0; h < hits; ++h) {
    const int record = hitRecords[h];
    if (record < 1 || record > records) continue;
    double u0 = 0.0, v0 = 0.0, uf = 0.0, vf = 0.0, q[3];
    vpCellParameters(record, nu, nv, &u0, &v0);
    if (!vpSearchFrom(blob, origin, e, accept, u0, v0, &uf, &vf, q)) continue;
    *status = 2;
    *u = static_cast<float>(uf), *v = static_cast<float>(vf);
    for (int c = 0; c < 3; ++c) point[c] = static_cast<float>(q[c]);
    return;
  }
}

void SURFACE_PROJECT_ALONG_VECTOR(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                  int* status) {
  vpProjectAlongVector(P, d, blob, u, v, point, status, true);
}

void SURFACE_PROJECT_ALONG_VECTOR_E2(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                     int* status) {
  vpProjectAlongVector(P, d, blob, u, v, point, status, false);
}
