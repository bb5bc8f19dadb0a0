/*
 * Builds element frames from corner coordinates and holds the tables that result readers consult
 * by element position. Node coordinates, material angles, local directions and the unknown-system
 * flag are process-wide statics, so callers share one current set of each. The two convention
 * functions fetch corners through the coordinate cache, pick a frame routine by shape and turn a
 * failure into the identity frame plus a message. DrSetupMaterialAngles and the local-direction
 * loaders have to run before their getters give more than zero or null. DrEndRequest empties those
 * tables and the flag but leaves the coordinate cache. The connector wrappers at the end share
 * none of this state.
 */
#include "results/DataRegister/drregutil.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "db/results/resaccess/respos.h"
#include "elementprops/EpPlainShims.h"
#include "fem/connector/util/connframe.h"
#include "fem/connector/util/connproject.h"
#include "geom/math/mathvec.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsource.h"
#include "results/util/femindex.h"
#include "utilities/message/message.h"

namespace {

// The smallest normal single-precision number. As a length limit it rejects vectors that are
// practically zero, not ones that are merely short.
constexpr float kRegTiny = 1.1754944e-38f;

// A hit needs both the position and the index generation to match, so the same position is read
// again once the generation changes.
struct ElemCoordCache {
  int elemPosition = -1;
  int generation = -1;
  int count = 0;
  std::vector<float> points;
  long fills = 0;
};
ElemCoordCache& coordCache() {
  static ElemCoordCache cache;
  return cache;
}

// key is the layer whose ply angles were added. 0 is a filled table of material angles alone,
// while -1 means no table.
struct AngleTable {
  std::vector<float> angles;
  int key = -1;
};
AngleTable& angleTable() {
  static AngleTable table;
  return table;
}

// components is the stride from one point to the next. It can differ from six after
// DrLoadLocalDirections, although readers still take six floats.
struct LocalDirections {
  std::vector<int> offsets;
  std::vector<float> values;
  int components = 6;  // floats per point
};
LocalDirections& localDirections() {
  static LocalDirections dirs;
  return dirs;
}

// Stays raised until DrEndRequest, so many values in unknown systems still lead to one warning.
int unknownCoordFlag = 0;

void regSub(const float* a, const float* b, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
void mid(const float* a, const float* b, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = 0.5f * (a[k] + b[k]);
}
void regCross(const float* a, const float* b, float* out) { MathVecCross(a, b, out, 1); }
bool regTiny(const float* v) { return MathVecLength(v) <= kRegTiny; }
// Normalises in place; false when the vector is too short.
bool regUnit(float* v) { return MathVecNormalize(v) == 0; }
void setIdentity(float frame[9]) {
  for (int k = 0; k < 9; ++k) frame[k] = k % 4 == 0 ? 1.0f : 0.0f;
}

void warnElement(int code, int elementId) { (void)MsgToFormC(code, 2, 4000000, &elementId, nullptr, 0, nullptr); }

// Yields 0 for a position outside the index, so a message can still be shown for it.
int elementId(int elemPosition) {
  const FEMIndex* x = FEMIndexGet();
  return x && elemPosition >= 0 && elemPosition < x->elemCount ? x->elemIds[elemPosition] : 0;
}
// Shifts the stored shape code by 3 to the numbers used here: a stored 1 becomes 4
// (quadrilateral), 4 becomes 7 (wedge), 5 becomes 8 (hexahedron). 0 matches none of the shapes
// tested below.
int elementShape(int elemPosition) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount) return 0;
  return x->elemShapes[elemPosition] + 3;
}

}  // namespace

const float* DrGetElemNodeCoords(int elemPosition, int* count) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount) return nullptr;
  ElemCoordCache& c = coordCache();
  if (c.elemPosition != elemPosition || c.generation != x->generation) {
    const int n = FEMIndexElemNodeCount(elemPosition);
    // Grows but does not shrink: after an 8-node element the vector holds 24 floats, and a 4-node
    // one then uses the first 12. The node count must therefore come from count, not from the
    // vector's size.
    if (static_cast<size_t>(3 * n) > c.points.size()) c.points.resize(static_cast<size_t>(3 * n));
    c.count = DrElemNodeCoords(elemPosition, n, c.points.data());
    c.elemPosition = elemPosition;
    c.generation = x->generation;
    ++c.fills;
  }
  if (count) *count = c.count;
  return c.points.data();
}

long DrElemNodeCoordsFills() { return coordCache().fills; }

int DrElemNodeCoords(int elemPosition, int count, float* points) {
  return FEMIndexElemNodeCoords(elemPosition, count, points);
}

int DrElemNodeCoordsD(int elemPosition, int count, double* points) {
  return FEMIndexElemNodeCoordsD(elemPosition, count, points);
}

int DrElemReferencePoints(int shape, const float* c, float points[12]) {
  std::memset(points, 0, 12 * sizeof(float));
  switch (shape) {
    case 4:
      // Node k starts at c + 3(k - 1), so c + 9 is node 4. The last six floats keep the zeros set
      // above.
      mid(c + 0, c + 9, points);
      mid(c + 3, c + 6, points + 3);
      return 0;
    case 8:
      std::memcpy(points, c, 12 * sizeof(float));
      return 0;
    case 7:
      std::memcpy(points, c, 9 * sizeof(float));
      return 0;
    default:
      return DR_STS_DEGENERATE_FRAME;
  }
}

// Row 1 follows the edge direction from side 1-2 towards side 4-3, and the normal is row 1 cross
// d. For the unit square (0,0), (1,0), (1,1), (0,1), d is (1,0,0), row 1 is (0,1,0), row 3 is
// (0,0,-1) and row 2 is (1,0,0).
int DrQuadFrameAtPoint(const float* c, float x, float frame[9]) {
  float m23[3], m14[3], d[3];
  mid(c + 3, c + 6, m23);
  mid(c + 0, c + 9, m14);
  regSub(m23, m14, d);
  if (regTiny(d)) return DR_STS_DEGENERATE_FRAME;
  float* r1 = frame;
  float* r2 = frame + 3;
  float* r3 = frame + 6;
  // At either end the true edge is used: 2-3 at x = 1, 1-4 at x = 0. Between them the plain mean
  // of both edges serves, without weighting by x, so 0.3 and 0.7 give the same row.
  if (x > 0.99999f) {
    regSub(c + 6, c + 3, r1);
  } else if (x < 0.00001f) {
    regSub(c + 9, c + 0, r1);
  } else {
    float a[3], b[3];
    regSub(c + 9, c + 0, a);
    regSub(c + 6, c + 3, b);
    for (int k = 0; k < 3; ++k) r1[k] = 0.5f * (a[k] + b[k]);
  }
  regCross(r1, d, r3);
  if (!regUnit(r3) || !regUnit(r1)) return DR_STS_DEGENERATE_FRAME;
  // Rows 3 and 1 are perpendicular unit vectors here, so their product needs no length check.
  regCross(r3, r1, r2);
  return 0;
}

// Holds row 2, the line between the midpoints of edges 1-4 and 2-3, and derives row 1 from it.
// DrQuadFrameAtPoint holds row 1 instead, so the two differ on skewed elements even though they
// agree on a square.
int DrQuadShellFrame(const float* c, float frame[9]) {
  float* r1 = frame;
  float* r2 = frame + 3;
  float* r3 = frame + 6;
  float m23[3], m14[3], e[3];
  mid(c + 3, c + 6, m23);
  mid(c + 0, c + 9, m14);
  regSub(m23, m14, r2);
  regSub(c + 9, c + 0, e);
  // Edge 1-4 may be collapsed to a point, as in a triangle stored with four nodes; edge 2-3 then
  // supplies the second direction.
  if (regTiny(e)) regSub(c + 6, c + 3, e);
  if (regTiny(e)) {
    // With both edges collapsed the corners define no plane, so global z stands in for the normal.
    r3[0] = 0;
    r3[1] = 0;
    r3[2] = 1;
  } else {
    regCross(e, r2, r3);
    if (!regUnit(r3)) return DR_STS_DEGENERATE_FRAME;
  }
  if (!regUnit(r2)) return DR_STS_DEGENERATE_FRAME;
  regCross(r2, r3, r1);
  return 0;
}

// The midpoints of edges 1-4, 2-5 and 3-6 span the middle surface. Row 1 is its normal, unlike the
// quadrilateral frames, which put the normal in row 3. Row 2 runs from the first midpoint to the
// second.
int DrWedgeFrame(float frame[9], const float* c) {
  float m1[3], m2[3], m3[3], d[3];
  mid(c + 0, c + 9, m1);
  mid(c + 3, c + 12, m2);
  mid(c + 6, c + 15, m3);
  float* r1 = frame;
  float* r2 = frame + 3;
  regSub(m2, m1, r2);
  regSub(m3, m1, d);
  regCross(r2, d, r1);
  if (!regUnit(r1) || !regUnit(r2)) return DR_STS_DEGENERATE_FRAME;
  regCross(r1, r2, frame + 6);
  return 0;
}

int DrFaceNormalAtPoint(int id, const float* c, const float natural[2], float normal[3]) {
  const float x = natural[0], y = natural[1];
  int corner = 1;
  if (x > 0.99999f && y < 0.00001f)
    corner = 2;
  else if (x > 0.99999f && y > 0.99999f)
    corner = 3;
  else if (x < 0.00001f && y > 0.99999f)
    corner = 4;
  // The next and the previous corner, in that order, so the cross product points to the same side
  // at each corner of a convex face.
  static const int neighbours[4][2] = {{2, 4}, {3, 1}, {4, 2}, {1, 3}};
  const float* p = c + 3 * (corner - 1);
  float s1[3], s2[3];
  regSub(c + 3 * (neighbours[corner - 1][0] - 1), p, s1);
  regSub(c + 3 * (neighbours[corner - 1][1] - 1), p, s2);
  if (regTiny(s1) || regTiny(s2)) return DR_STS_DEGENERATE_FRAME;
  regCross(s1, s2, normal);
  if (!regUnit(normal)) return DR_STS_DEGENERATE_FRAME;
  // A point away from the four corners borrows the normal of corner 1, which is exact for a flat
  // face. It is compared with the normal of triangle 1-2-3; a cosine below 0.99999, about a
  // quarter of a degree, brings the message, yet the normal is still returned with status 0.
  if (corner == 1 && !(x < 0.00001f && y < 0.00001f)) {
    float diag[3], other[3];
    regSub(c + 6, c + 0, diag);
    regCross(s1, diag, other);
    if (regUnit(other) && std::fabs(MathVecDot(normal, other)) < 0.99999f) warnElement(DR_MSG_WARPED_FACE, id);
  }
  return 0;
}

int DrHexFrameAtPoint(float frame[9], int id, const float* c, const float* natural) {
  float m[12], e[3];
  // Averaging corners k and k + 4 gives the four corners of the middle surface.
  for (int k = 0; k < 4; ++k) mid(c + 3 * k, c + 3 * (k + 4), m + 3 * k);
  regSub(m + 3, m, e);
  if (!regUnit(e)) return DR_STS_DEGENERATE_FRAME;
  if (int st = DrFaceNormalAtPoint(id, m, natural, frame)) return st;
  // Edge 1-2 need not be perpendicular to the normal, hence the unit check. Row 2 then becomes
  // that edge laid into the face plane: for a unit cube the rows are z, x, y.
  regCross(frame, e, frame + 6);
  if (!regUnit(frame + 6)) return DR_STS_DEGENERATE_FRAME;
  regCross(frame + 6, frame, frame + 3);
  return 0;
}

int DrQuadConvention(int elemPosition, int pointIndex, const DrDataPattern* pattern, float frame[9]) {
  int n = 0;
  const float* c = DrGetElemNodeCoords(elemPosition, &n);
  // served guards the pattern access below. Testing 4 * pointIndex is enough because this
  // convention reads just the first of a point's four coordinates.
  const bool served = c && elementShape(elemPosition) == 4 && n >= 4 && pattern && pointIndex >= 0 &&
                      pointIndex < pattern->pointCount &&
                      static_cast<size_t>(4 * pointIndex) < pattern->pointCoords.size();
  if (served && DrQuadFrameAtPoint(c, pattern->pointCoords[4 * pointIndex], frame) == 0) return 0;
  setIdentity(frame);
  warnElement(DR_STS_DEGENERATE_FRAME, elementId(elemPosition));
  return 0;
}

int DrSolidShellConvention(int elemPosition, int pointIndex, const DrDataPattern* pattern, float frame[9]) {
  int n = 0;
  const float* c = DrGetElemNodeCoords(elemPosition, &n);
  const int shape = elementShape(elemPosition);
  int st = DR_STS_DEGENERATE_FRAME;
  // The quadrilateral and wedge frames are constant over the element and need no pattern. The
  // hexahedron frame depends on the point and does.
  if (c && shape == 4 && n >= 4) {
    st = DrQuadShellFrame(c, frame);
  } else if (c && shape == 8 && n >= 8 && pattern && pointIndex >= 0 && pointIndex < pattern->pointCount &&
             static_cast<size_t>(4 * pointIndex + 3) < pattern->pointCoords.size()) {
    st = DrHexFrameAtPoint(frame, elementId(elemPosition), c, &pattern->pointCoords[4 * pointIndex]);
  } else if (c && shape == 7 && n >= 6) {
    st = DrWedgeFrame(frame, c);
  }
  if (st == 0) return 0;
  setIdentity(frame);
  warnElement(DR_STS_DEGENERATE_FRAME, elementId(elemPosition));
  return 0;
}

int DrCQuad8Frame(int shape, int nodeCount, const float* coords, const float natural[3], float frame[9]) {
  float n[3], t1[3], t2[3];
  if (FemConnUProjectPoint(shape, nodeCount, coords, natural, n, t1, t2) != 0) return -1;
  float* r1 = frame;
  float* r2 = frame + 3;
  if (shape == 4 && nodeCount == 8) {
    if (!regUnit(t1) || !regUnit(t2)) return -1;
    float b[3] = {t1[0] + t2[0], t1[1] + t2[1], t1[2] + t2[2]};
    if (!regUnit(b)) return -1;
    float w[3];
    regCross(n, b, w);
    if (!regUnit(w)) return -1;
    // Adding two perpendicular unit vectors turns the bisector by 45 degrees, which spreads any
    // skew of the tangents evenly over both axes. Tangents x and y with normal z give b = (0.707,
    // 0.707, 0), w = (-0.707, 0.707, 0), row 2 = y and row 1 = x.
    for (int k = 0; k < 3; ++k) r2[k] = b[k] + w[k];
    if (!regUnit(r2)) return -1;
    regCross(r2, n, r1);
    if (!regUnit(r1)) return -1;
  } else if (shape == 3 && nodeCount == 6) {
    for (int k = 0; k < 3; ++k) r1[k] = t1[k];
    if (!regUnit(r1)) return -1;
    regCross(n, r1, r2);
    if (!regUnit(r2)) return -1;
  }
  for (int k = 0; k < 3; ++k) frame[6 + k] = n[k];
  return 0;
}

int DrSetupMaterialAngles(int layerPositionId) {
  AngleTable& t = angleTable();
  auto reset = [&t]() {
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<float>().swap(t.angles);
    t.key = -1;
  };
  if (layerPositionId == -1) {
    reset();
    return 0;
  }
  LayerPosRec rec{};
  rec.id = layerPositionId;
  // A layer position that cannot be looked up falls back to key 0, material angles without ply
  // angles. Positions that share a layer share the key, so moving between them reads nothing.
  const int key = DbGetLayerPosAttrs(&rec) == 0 ? rec.layerId : 0;
  if (key == t.key) return 0;
  if (int st = FEMIndexValidate()) {
    reset();
    return st;
  }
  const FEMIndex* x = FEMIndexGet();
  const int n = x->elemCount;
  try {
    t.angles.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    reset();
    return DR_STS_NO_ANGLE_TABLE;
  }
  if (int st = EpGetAnglesForElems(n, x->elemIds.data(), t.angles.data())) {
    reset();
    return st;
  }
  if (key != 0) {
    std::vector<float> ply;
    try {
      ply.assign(static_cast<size_t>(n), 0.0f);
    } catch (const std::bad_alloc&) {
      reset();
      return DR_STS_NO_ANGLE_TABLE;
    }
    if (int st = EpGetPlyAnglesForElems(n, key, x->elemIds.data(), ply.data())) {
      reset();
      return st;
    }
    for (int i = 0; i < n; ++i) t.angles[static_cast<size_t>(i)] += ply[static_cast<size_t>(i)];
  }
  // Set last: failures above pass through reset, which leaves -1, so the next call tries again.
  t.key = key;
  return 0;
}

float DrGetMaterialAngle(int elemPosition) {
  const AngleTable& t = angleTable();
  if (elemPosition < 0 || static_cast<size_t>(elemPosition) >= t.angles.size()) return 0.0f;
  return t.angles[static_cast<size_t>(elemPosition)];
}

void DrSetUnknownCoordSystemFlag() { unknownCoordFlag = 1; }
int DrUnknownCoordSystemFlag() { return unknownCoordFlag; }

void DrSetLocalDirections(int elemCount, const int* offsets, int valueCount, const float* values) {
  LocalDirections& d = localDirections();
  if (elemCount <= 0 || !offsets || valueCount <= 0 || !values) {
    std::vector<int>().swap(d.offsets);
    std::vector<float>().swap(d.values);
    return;
  }
  d.offsets.assign(offsets, offsets + elemCount);
  d.values.assign(values, values + valueCount);
  // Restores the stride of six, since an earlier load may have left another one.
  d.components = 6;
}

int DrLoadLocalDirections(int, int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int layerId) {
  // Cleared first, so that a failed load cannot leave the directions of the previous one in use.
  DrSetLocalDirections(0, nullptr, 0, nullptr);
  int st = 0;
  std::unique_ptr<DrDataObject> o(
      DrBuildDataObject(loadCaseId, resultCaseId, primaryId, secondaryId, layerId, nullptr, nullptr, &st));
  if (!o) return st ? st : DR_STS_NO_DATA;
  const FEMIndex* x = FEMIndexGet();
  if (!x || !o->IsElementBased() || !o->values) return DR_STS_NO_DATA;
  LocalDirections& d = localDirections();
  d.offsets.assign(static_cast<size_t>(x->elemCount), -1);
  for (int e = 0; e < x->elemCount; ++e) d.offsets[static_cast<size_t>(e)] = o->GetEntityOffset(e);
  d.values.assign(o->values, o->values + o->valueCount);
  d.components = o->dataNcomp;
  return 0;
}

const float* DrGetLocalDirection(int elemPosition, int pointIndex) {
  const LocalDirections& d = localDirections();
  if (elemPosition < 0 || static_cast<size_t>(elemPosition) >= d.offsets.size() || pointIndex < 0) return nullptr;
  const int offset = d.offsets[static_cast<size_t>(elemPosition)];
  if (offset < 0) return nullptr;
  // With offset 12 and stride 6, point 2 starts at 24 and needs at least 30 values.
  const size_t at = static_cast<size_t>(offset) + static_cast<size_t>(d.components) * static_cast<size_t>(pointIndex);
  // Readers take six floats (the x and y directions).
  if (at + 6 > d.values.size()) return nullptr;
  return d.values.data() + at;
}

void DrEndRequest() {
  DrSetLocalDirections(0, nullptr, 0, nullptr);
  if (unknownCoordFlag) {
    (void)MsgToFormC(DR_MSG_UNKNOWN_COORD_SYSTEM, 2, 4000000, nullptr, nullptr, 0, nullptr);
    unknownCoordFlag = 0;
  }
  (void)DrSetupMaterialAngles(-1);
  DrReleaseRowBuffers();
}

int DrInitContainers() { return 0; }
int RDMToolValidate() { return 0; }

int DrConnProjectSolve(int sizeMode, int directionMode, int nodeCount, float naturalTolerance, const double* nodes,
                       const double point[3], double projected[3], double direction[3], double tangentR[3],
                       double tangentS[3], double* shapeValues, double* sizeTolerance) {
  // The routine takes its scalars by address. They are this function's own copies, so nothing it
  // writes to them reaches the caller.
  int status = 0;
  FEM_CONN_PROJECT_SOLVE(&status, &sizeMode, &directionMode, &nodeCount, &naturalTolerance, nodes, point, projected,
                         direction, tangentR, tangentS, shapeValues, sizeTolerance);
  return status;
}

int DrConnProjectFrame(int option, int cornerCount, const double axis[3], const double points[6], const double* corners,
                       double frame[9], double* sizeTolerance, int signFlag, const char* method) {
  if (cornerCount != 3 && cornerCount != 4) return DR_STS_DEGENERATE_FRAME;
  // A fixed-length text of the method's length (at least 1); the routine
  // writes three characters into its name argument, so the buffer holds at
  // least three and the caller's text is never written.
  std::string text = method ? method : "";
  int length = static_cast<int>(text.size());
  if (length < 1) length = 1;
  // "PA" is passed with length 2 in a three-character buffer; a null method becomes length 1 and
  // three blanks.
  text.resize(static_cast<size_t>(length < 3 ? 3 : length), ' ');
  double tolerance = sizeTolerance ? *sizeTolerance : 0.0;
  int status = 0;
  FEM_CONN_AXIS_FRAME(&status, &option, &cornerCount, axis, points, corners, frame, &tolerance, &signFlag, &option,
                      text.data(), &length, nullptr);
  if (sizeTolerance) *sizeTolerance = tolerance;
  return status;
}

int DrConnPatchPoints(const double v[3], double halfSize, const double endA[3], const double endB[3],
                      const double normalA[3], const double normalB[3], double patchA[12], double patchB[12],
                      double frameA[9], double frameB[9]) {
  // The routine checks nothing: a direction parallel to a normal leaves e1
  // without a length.
  for (const double* n : {normalA, normalB}) {
    const double nv = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
    double e[3];
    // Removes the part of v along n, which presumes n has unit length. With v equal to n nothing
    // remains; the negated comparison also rejects a result that is not a number.
    for (int k = 0; k < 3; ++k) e[k] = v[k] - nv * n[k];
    if (!(std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) > 1.1754944e-38)) return DR_STS_DEGENERATE_FRAME;
  }
  FEM_CONN_PATCH_SQUARES(v, &halfSize, endA, endB, normalA, normalB, patchA, patchB, frameA, frameB);
  return 0;
}

int DrConnUnpackIndices(int count, const int words[2], int values[8]) {
  if (count < 0 || count > 8) {
    for (int k = 0; k < 8; ++k) values[k] = 0;
    return -1;
  }
  return FEM_CONN_UNPACK_FIELDS(&count, words, values);
}
