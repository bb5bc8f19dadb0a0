/*
 * Keeps a register of coordinate systems keyed by id and kind, and rotates vectors and symmetric
 * tensors between them. A lookup normalises the key, then returns the registered object or builds
 * and stores a new one. A system yields a 3x3 matrix whose rows are its axes in global components;
 * a null matrix stands for no rotation. The transforms fetch the matrices of source and target,
 * copy them, and go through the global frame. The matrices sit in buffers inside the shared
 * systems, so a returned pointer holds only until that system computes again.
 */
#include "results/DataRegister/drcoordsys.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbevents.h"
#include "elementprops/results/EpGetElemProps.h"
#include "fem/connector/fastener.h"
#include "fem/connector/util/connutil.h"
#include "fem/connector/util/connproject.h"
#include "geom/math/mathvec.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drsingle.h"
#include "results/DataRegister/drtypes.h"
#include "results/DataRegister/drxform.h"
#include "results/util/femindex.h"
#include "results/util/rdmutil.h"
#include "utilities/message/message.h"

namespace {

// The smallest normal single-precision value; a length at or below it counts as zero, so nothing
// is divided by it.
constexpr double kTiny = 1.1754944e-38;

void identity(float m[9]) {
  // In row order the diagonal sits at 0, 4 and 8, the multiples of 4.
  for (int k = 0; k < 9; ++k) m[k] = k % 4 == 0 ? 1.0f : 0.0f;
}
void sub(const float* a, const float* b, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
void cross(const float* a, const float* b, float* out) { MathVecCross(a, b, out, 1); }
bool unit(float* v) { return MathVecNormalize(v) == 0; }

void warn(int code, int severity, int argument) {
  (void)MsgToFormC(code, severity, 4000000, &argument, nullptr, 0, nullptr);
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Scales v to unit length in double precision. The negated test also turns down a NaN length, and
// v is left unscaled when the result is false.
bool unitD(double* v) {
  const double l = std::sqrt(dot3(v, v));
  if (!(l > kTiny)) return false;
  for (int k = 0; k < 3; ++k) v[k] /= l;
  return true;
}

// Shape codes are stored 3 lower than the values compared here, so a stored -1 reads as 2. The
// position is not checked; call validElem first.
int elemShape(const FEMIndex* x, int e) { return x->elemShapes[static_cast<size_t>(e)] + 3; }
bool validElem(const FEMIndex* x, int e) { return x && e >= 0 && e < x->elemCount; }

// The natural coordinates of a pattern point (zeros when it has none).
void naturalOf(const DrDataPattern* pattern, int pointIndex, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  // Coordinates are packed four to a point, so point 2 needs entries 8 to 11 and at least 12
  // values in the pattern. Out-of-range points keep the zeros set above.
  if (!pattern || pointIndex < 0 || static_cast<size_t>(4 * pointIndex + 3) >= pattern->pointCoords.size()) return;
  std::memcpy(out, &pattern->pointCoords[4 * static_cast<size_t>(pointIndex)], 4 * sizeof(float));
}

// The global position of an element point: through its pattern, or the mean
// of the element's nodes without one.
void pointOf(int e, int pointIndex, const DrDataPattern* pattern, double p[3]) {
  float q[3] = {0, 0, 0};
  if (pattern && !pattern->pointCoords.empty()) {
    pattern->PointLocation(e, pointIndex, q);
  } else {
    // Each term is divided by n as it is added, so an element without nodes skips the loop and
    // yields the global origin rather than a division by zero.
    int n = 0;
    const float* c = DrGetElemNodeCoords(e, &n);
    for (int i = 0; c && i < n; ++i)
      for (int k = 0; k < 3; ++k) q[k] += c[3 * i + k] / static_cast<float>(n);
  }
  for (int k = 0; k < 3; ++k) p[k] = q[k];
}

// The IJK frame of an element; false when it has no nodes.
bool ijkFrame(int e, float m[9]) {
  const FEMIndex* x = FEMIndexGet();
  int n = 0;
  const float* c = DrGetElemNodeCoords(e, &n);
  if (!c || !validElem(x, e)) return false;
  // Two-node shapes take their orientation vector when the database has one. Otherwise a reference
  // direction is made up below, so a frame comes out in both cases.
  if (elemShape(x, e) == 2 && n >= 2) {
    const float* c1 = c;
    const float* c2 = c + 3;
    float d[3];
    sub(c2, c1, d);
    const float length = MathVecLength(d);
    float orientation[3];
    if (DbiGetElemOrientVector(x->elemIds[static_cast<size_t>(e)], c1, orientation) == 0) {
      if (length > kTiny)
        DrFrameFromVectors(d, orientation, m);
      else
        identity(m);
      return true;
    }
    if (length > kTiny) {
      // Picks the global axis along which the element extends least and moves a copy of the first
      // node that way, so the third point is off the line. For d = (2, 0, 0) k becomes 1, the
      // point is 2 above the first node in y, and the frame's y axis is (0, 1, 0).
      int k = 0;
      for (int j = 1; j < 3; ++j)
        if (std::fabs(d[j]) < std::fabs(d[k])) k = j;
      float xy[3] = {c1[0], c1[1], c1[2]};
      xy[k] += length;
      DrFrameFromPoints(c1, c2, xy, m);
    } else {
      identity(m);
    }
    return true;
  }
  // The first node is the origin, the second lies on x and the third fixes the xy plane; further
  // nodes have no influence.
  if (n > 2) {
    DrFrameFromPoints(c, c + 3, c + 6, m);
    return true;
  }
  identity(m);
  return true;
}

// The bisector frame of a quadrilateral; false for degenerate diagonals.
bool bisectorFrame(const float* c, float m[9]) {
  // Works on the diagonals from node 1 to 3 and from node 4 to 2. Once they have unit length,
  // their sum and difference are perpendicular, which gives x and y without a further correction.
  // On the unit square they are (1, 1) and (1, -1) over root 2, so x is (1, 0) and y is (0, 1).
  float d1[3], d2[3];
  sub(c + 6, c, d1);
  sub(c + 3, c + 9, d2);
  if (!unit(d1) || !unit(d2)) return false;
  float* xa = m;
  float* ya = m + 3;
  for (int k = 0; k < 3; ++k) {
    xa[k] = d1[k] + d2[k];
    ya[k] = d1[k] - d2[k];
  }
  // Parallel diagonals make the sum or the difference vanish. The x and y rows have been written
  // by then, so m must not be used after a false result.
  if (!unit(xa) || !unit(ya)) return false;
  cross(xa, ya, m + 6);
  return true;
}

// Turns the x and y rows about the z row by an angle in radians, x towards y: a quarter turn makes
// the new x the old y and the new y the old x reversed.
void turn(float m[9], double angle) {
  if (angle == 0.0) return;
  const double cs = std::cos(angle), sn = std::sin(angle);
  for (int k = 0; k < 3; ++k) {
    const double xv = m[k], yv = m[3 + k];
    m[k] = DrSingle(cs * xv + sn * yv);
    m[3 + k] = DrSingle(cs * yv - sn * xv);
  }
}

}  // namespace

// ---- the classes -------------------------------------------------------------------------

class DrGlobalSystem : public DrCoordSystem {
 public:
  // Overrides no matrix method: the null matrix of the base class already means global axes, so
  // the transforms skip that factor.
  DrGlobalSystem() : DrCoordSystem(0, 0) {}
};

// Stands in for a system that cannot be resolved. It keeps the id asked for, and its kind 8 makes
// the transforms leave values that are given in it unchanged.
class DrUnDefSystem : public DrCoordSystem {
 public:
  explicit DrUnDefSystem(int frameId) : DrCoordSystem(frameId, 8) {}
};

class DrUserSystem : public DrCoordSystem {
 public:
  DrUserSystem(int frameId, int frameType, const double origin[3], const double axes[9])
      : DrCoordSystem(frameId, 1), type(frameType) {
    // The members are named through this because the parameters hide them. It matters for sizeof
    // too: the parameters are pointers, and their size would copy too few bytes.
    std::memcpy(this->origin, origin, sizeof this->origin);
    std::memcpy(this->axes, axes, sizeof this->axes);
    // Type 1 has the same axes everywhere; the axes of the other types turn with position, so
    // their matrix is fetched again for each point.
    perPoint = frameType != 1;
  }
  // A global point in the frame's own coordinates (angles in degrees).
  void ToLocalPoint(float point[3]) const {
    // The origin and axes are held in double, while the conversion routine takes single-precision
    // arrays, hence the rounded copies.
    float o[3], r[9];
    for (int k = 0; k < 3; ++k) o[k] = DrSingle(origin[k]);
    for (int k = 0; k < 9; ++k) r[k] = DrSingle(axes[k]);
    const int count = 1;
    DR_POINTS_TO_CURVILINEAR(point, &type, o, r, &count);
  }
  int type;
  double origin[3];
  double axes[9];  // row k: axis k
};

// A rectangular frame: its matrix is fixed, so it is rounded once on construction and returned for
// any point or element.
class DrRectSystem : public DrUserSystem {
 public:
  DrRectSystem(int frameId, const double origin[3], const double axes[9]) : DrUserSystem(frameId, 1, origin, axes) {
    for (int k = 0; k < 9; ++k) matrix[k] = DrSingle(axes[k]);
  }
  const float* GetMatrixAtPoint(const double*) override { return matrix; }
  const float* GetMatrix(int, int, int, const DrDataPattern*, int* noTransform) override {
    *noTransform = 0;
    return matrix;
  }
  float matrix[9];
};

// The basis of a cylindrical (2) or spherical (3) frame at a point.
class DrCurvilinearSystem : public DrUserSystem {
 public:
  using DrUserSystem::DrUserSystem;
  const float* GetMatrixAtPoint(const double p[3]) override {
    basisAt(p);
    return matrix;
  }
  // Finds the global position of the element point first, then builds the basis there. The flag is
  // cleared even for a position that falls back to the frame's own axes.
  const float* GetMatrix(int e, int, int pointIndex, const DrDataPattern* pattern, int* noTransform) override {
    double p[3];
    pointOf(e, pointIndex, pattern, p);
    basisAt(p);
    *noTransform = 0;
    return matrix;
  }
  // Fills matrix with the local basis at p. From the unit direction d, its parts b and c along the
  // first two axes give the tangent t = b a2 - c a1. With global axes and p = (0, 2, 0), b is 0, c
  // is 1 and t is (-1, 0, 0); the cylindrical rows are then (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
  void basisAt(const double p[3]) {
    const double* a1 = axes;
    const double* a2 = axes + 3;
    const double* a3 = axes + 6;
    double rows[9];
    double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    bool ok = unitD(d);
    if (ok) {
      const double b = dot3(a1, d), c = dot3(a2, d);
      double t[3];
      for (int k = 0; k < 3; ++k) t[k] = b * a2[k] - c * a1[k];
      if (type == 2) {
        // The radial row drops the part of d along the third axis, so it must be normalised again.
        for (int k = 0; k < 3; ++k) rows[k] = b * a1[k] + c * a2[k];
        ok = unitD(rows) && unitD(t);
        for (int k = 0; k < 3; ++k) {
          rows[3 + k] = t[k];
          rows[6 + k] = a3[k];
        }
      } else {
        // The spherical rows are r, theta and phi: r is d itself, phi is the tangent t, and theta
        // is t x d. At (0, 2, 0) theta is (0, 0, -1), pointing away from the polar axis.
        ok = unitD(t);
        for (int k = 0; k < 3; ++k) {
          rows[k] = d[k];
          rows[6 + k] = t[k];
        }
        rows[3] = t[1] * d[2] - t[2] * d[1];
        rows[4] = t[2] * d[0] - t[0] * d[2];
        rows[5] = t[0] * d[1] - t[1] * d[0];
      }
    }
    // At the origin or on the third axis the tangent has no direction. The frame's own axes are
    // used there, which also replaces rows that were not filled or not normalised.
    if (!ok) std::memcpy(rows, axes, sizeof rows);
    for (int k = 0; k < 9; ++k) matrix[k] = DrSingle(rows[k]);
  }
  float matrix[9] = {};
};

// Frames that come from the element itself, from a connector or from a stored matrix. The kind
// selects the rule, and results land in the one matrix buffer.
class DrElemSystem : public DrCoordSystem {
 public:
  DrElemSystem(int frameId, int systemKind) : DrCoordSystem(frameId, systemKind) {
    // For these kinds TransformElementValues asks for the matrix again at each point instead of
    // reusing that of point 0.
    perPoint = systemKind == 11 || systemKind == 14 || systemKind == 15;
    identity(matrix);
  }
  int IsElementDependent() const override { return 1; }
  const float* GetMatrix(int e, int, int pointIndex, const DrDataPattern* pattern, int* noTransform) override {
    *noTransform = 0;
    // Kind 13 has nothing to compute: it returns what DrElemSystemStoreMatrix put in, or the
    // identity until then, and does not look at the element.
    if (kind == 13) return matrix;
    if (kind == 16) {
      // Without an element, or for a connector the model does not hold (the
      // direct-results sources store solver connectors' frames), the stored
      // matrix.
      if (!validElem(FEMIndexGet(), e) || DbConnectorExists(id) != 1) return matrix;
      // DrConnectorFrame writes the matrix only once it has succeeded, so a failure returns null
      // and leaves the stored values as they were.
      return DrConnectorFrame(id, matrix) == 0 ? matrix : nullptr;
    }
    if (!validElem(FEMIndexGet(), e)) {
      *noTransform = 1;
      return nullptr;
    }
    return compute(e, pointIndex, pattern) ? matrix : nullptr;
  }
  // Fills matrix by the rule of the kind, and returns false if no frame results. The caller must
  // have checked e, since elemShape indexes with it directly.
  bool compute(int e, int pointIndex, const DrDataPattern* pattern) {
    const FEMIndex* x = FEMIndexGet();
    const int shape = elemShape(x, e);
    int n = 0;
    const float* c = DrGetElemNodeCoords(e, &n);
    if (!c) return false;
    switch (kind) {
      case 3:
        return ijkFrame(e, matrix);
      case 4:
        if (shape == 4 && n >= 4) return bisectorFrame(c, matrix);
        return ijkFrame(e, matrix);
      case 2: {
        if (shape == 4 && n >= 4) {
          // The normal comes from the bisector frame, and the edge from node 1 to 2 sets x. On a
          // warped quadrilateral that edge need not be perpendicular to the normal, so y = z x
          // edge is formed first and x = y x z is then the edge projected into the plane.
          float b[9];
          if (!bisectorFrame(c, b)) return false;
          float edge[3];
          sub(c + 3, c, edge);
          std::memcpy(matrix + 6, b + 6, 3 * sizeof(float));
          cross(matrix + 6, edge, matrix + 3);
          if (!unit(matrix + 3)) return false;
          cross(matrix + 3, matrix + 6, matrix);
          if (!unit(matrix)) return false;
        } else if (!ijkFrame(e, matrix)) {
          return false;
        }
        // The material angle turns the axes about the normal. Two-node shapes keep their frame as
        // it is.
        if (shape != 2) turn(matrix, DrGetMaterialAngle(e));
        return true;
      }
      case 7: {
        float natural[4];
        naturalOf(pattern, pointIndex, natural);
        return DrCQuad8Frame(shape, n, c, natural, matrix) == 0;
      }
      case 11: {
        const float* dir = DrGetLocalDirection(e, pointIndex);
        // Set before the checks so that a missing or zero-length direction still succeeds, with
        // global axes.
        identity(matrix);
        if (!dir) return true;
        // The six values are the x and y directions. The cross product is not normalised, so z has
        // unit length when the two are perpendicular.
        float xa[3] = {dir[0], dir[1], dir[2]}, ya[3] = {dir[3], dir[4], dir[5]}, za[3];
        if (!unit(xa) || !unit(ya)) return true;
        cross(xa, ya, za);
        std::memcpy(matrix, xa, sizeof xa);
        std::memcpy(matrix + 3, ya, sizeof ya);
        std::memcpy(matrix + 6, za, sizeof za);
        return true;
      }
      case 14:
        return DrSolidShellConvention(e, pointIndex, pattern, matrix) == 0;
      case 15:
        return DrQuadConvention(e, pointIndex, pattern, matrix) == 0;
      default:
        return false;
    }
  }
  float matrix[9];
};

// Projects an axis of a reference frame onto the surface of an element. The record holds the
// reference id, the axis, the angle and the normal flip.
class DrProjSystem : public DrCoordSystem {
 public:
  DrProjSystem(int frameId, int systemKind, const DbResCoordFrameRecord& row)
      : DrCoordSystem(frameId, systemKind), row(row) {
    perPoint = systemKind == 6;
    identity(matrix);
  }
  int IsElementDependent() const override { return 1; }
  const float* GetMatrix(int e, int sourceKind, int pointIndex, const DrDataPattern* pattern,
                         int* noTransform) override {
    const FEMIndex* x = FEMIndexGet();
    if (!validElem(x, e)) {
      *noTransform = 1;
      return nullptr;
    }
    *noTransform = 0;
    const int shape = elemShape(x, e);
    // Looked up on each call rather than kept as a pointer, so a frame that has been modified and
    // replaced is picked up. Reference id 0 becomes the global system in the lookup.
    DrCoordSystem* reference = DrGetCoordSystem(row.projCid, 1);
    // Two-node elements have no surface to project on and use their IJK frame. Kind 3 computes
    // that same frame, so values already in it are flagged as needing no transform.
    if (shape == 2) {
      *noTransform = sourceKind == 3;
      return ijkFrame(e, matrix) ? matrix : nullptr;
    }
    if (shape == 3 || shape == 4) {
      int n = 0;
      const float* c = DrGetElemNodeCoords(e, &n);
      if (!c) return nullptr;
      // A curvilinear reference may call DrGetElemNodeCoords again through pointOf. The copy keeps
      // the nodes used for the projection independent of that call.
      std::vector<float> nodes(c, c + 3 * static_cast<size_t>(n));
      float R[9];
      int nt = 0;
      // The reference's own flag is dropped: without a matrix the global axes are projected
      // instead.
      const float* r = reference ? reference->GetMatrix(e, sourceKind, pointIndex, pattern, &nt) : nullptr;
      if (r)
        std::memcpy(R, r, sizeof R);
      else
        identity(R);
      float natural[4];
      naturalOf(pattern, pointIndex, natural);
      DrProjectAxisOnElement(shape, n, nodes.data(), natural, R, row.projAxis, row.angle1, row.flipNormal, matrix);
      return matrix;
    }
    // Other shapes take the reference frame unprojected. The pointer is then to the reference's
    // buffer, not to this object's.
    return reference ? reference->GetMatrix(e, sourceKind, pointIndex, pattern, noTransform) : nullptr;
  }
  DbResCoordFrameRecord row;
  float matrix[9];
};

// A projected system that applies only to shapes 3 and 4 with values of source kind 3, 4 or 7. In
// other cases it asks for no transform, and the values stay in their own system.
class DrReasonableSystem : public DrProjSystem {
 public:
  DrReasonableSystem() : DrProjSystem(0, 10, DbResCoordFrameRecord{0, 0, 1, 0, 0, 0, 0}) { perPoint = 0; }
  const float* GetMatrix(int e, int sourceKind, int pointIndex, const DrDataPattern* pattern,
                         int* noTransform) override {
    const FEMIndex* x = FEMIndexGet();
    if (validElem(x, e) && (elemShape(x, e) == 3 || elemShape(x, e) == 4) &&
        (sourceKind == 3 || sourceKind == 4 || sourceKind == 7))
      return DrProjSystem::GetMatrix(e, sourceKind, pointIndex, pattern, noTransform);
    *noTransform = 1;
    return nullptr;
  }
};

// ---- base operations -------------------------------------------------------------------

const float* DrCoordSystem::GetMatrixAtPoint(const double*) { return nullptr; }

// A null matrix has two readings, told apart by the flag: 0 means global axes, so the other factor
// still applies, and 1 means the values must be left alone.
const float* DrCoordSystem::GetMatrix(int e, int, int, const DrDataPattern*, int* noTransform) {
  *noTransform = validElem(FEMIndexGet(), e) ? 0 : 1;
  return nullptr;
}

// Rotates v in place, first to global with the transpose of from, then into to. The rows are axes,
// so v = (1, 0, 0) becomes the first row of from after the first step. Sums run in double and are
// rounded once at the end.
void DrTransformVector(const float* from, const float* to, float* v) {
  double w[3] = {v[0], v[1], v[2]};
  if (from)
    for (int i = 0; i < 3; ++i) w[i] = double(from[i]) * v[0] + double(from[3 + i]) * v[1] + double(from[6 + i]) * v[2];
  double out[3] = {w[0], w[1], w[2]};
  if (to)
    for (int i = 0; i < 3; ++i) out[i] = to[3 * i] * w[0] + to[3 * i + 1] * w[1] + to[3 * i + 2] * w[2];
  for (int i = 0; i < 3; ++i) v[i] = DrSingle(out[i]);
}

// Rotates a symmetric tensor stored as xx, yy, zz, xy, yz, zx by forming R S R^T in place. With to
// rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and from null, a tensor with only xx = 5 comes out with
// only yy = 5.
void DrTransformTensor(const float* from, const float* to, float* t) {
  if (!from && !to) return;
  // R = T F^T (a null factor dropped).
  double R[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      if (from && to) {
        for (int k = 0; k < 3; ++k) s += double(to[3 * i + k]) * from[3 * j + k];
      } else if (to) {
        s = to[3 * i + j];
      } else {
        s = from[3 * j + i];
      }
      R[3 * i + j] = s;
    }
  // Expands the six values to the full matrix; the shear terms enter unscaled, so they must be
  // tensor components.
  const double S[9] = {t[0], t[3], t[5], t[3], t[1], t[4], t[5], t[4], t[2]};
  double RS[9], out[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) RS[3 * i + j] = R[3 * i] * S[j] + R[3 * i + 1] * S[3 + j] + R[3 * i + 2] * S[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[3 * i + j] = RS[3 * i] * R[3 * j] + RS[3 * i + 1] * R[3 * j + 1] + RS[3 * i + 2] * R[3 * j + 2];
  // The product is symmetric, so the shear terms are read from the upper triangle alone.
  t[0] = DrSingle(out[0]);
  t[1] = DrSingle(out[4]);
  t[2] = DrSingle(out[8]);
  t[3] = DrSingle(out[1]);
  t[4] = DrSingle(out[5]);
  t[5] = DrSingle(out[2]);
}

namespace {
// Three values are a vector; any other step is handled as a six-value tensor. Callers must
// therefore pass 3 or 6.
void transformSet(int step, const float* from, const float* to, float* values) {
  if (step == 3)
    DrTransformVector(from, to, values);
  else
    DrTransformTensor(from, to, values);
}
}  // namespace

void DrCoordSystem::TransformValues(const double point[3], int step, DrCoordSystem* target, float* values,
                                    DrCoordSystem** result) {
  if (result) *result = this;
  // Systems are compared by id and kind, not by address. With no target, an equal one or an
  // undefined source, the values stay as they are and this system remains the reported one.
  if (!target || *static_cast<DrCoordSysKey*>(this) == *static_cast<DrCoordSysKey*>(target) || kind == 8) return;
  if (result) *result = target;
  float F[9], T[9];
  const float* f = GetMatrixAtPoint(point);
  // Copied out because the pointer leads into the system's own buffer, which computing another
  // matrix may refill.
  if (f) f = static_cast<const float*>(std::memcpy(F, f, sizeof F));
  const float* t = target->GetMatrixAtPoint(point);
  if (t) t = static_cast<const float*>(std::memcpy(T, t, sizeof T));
  transformSet(step, f, t, values);
}

void DrCoordSystem::TransformElementPoint(int e, const DrDataPattern* pattern, int step, int pointIndex,
                                          DrCoordSystem* target, float* values) {
  if (!target || *static_cast<DrCoordSysKey*>(this) == *static_cast<DrCoordSysKey*>(target) || kind == 8) return;
  int noTransform = 0;
  float F[9], T[9];
  // The target is asked first, with this system's kind as the source kind, because it can call the
  // transform off before any value changes.
  const float* t = target->GetMatrix(e, kind, pointIndex, pattern, &noTransform);
  if (noTransform) return;
  // This system may be a projected one whose reference is the target; its GetMatrix would then
  // refill the target's buffer, so the matrix must be copied before the next call.
  if (t) t = static_cast<const float*>(std::memcpy(T, t, sizeof T));
  int unused = 0;
  const float* f = GetMatrix(e, kind, pointIndex, pattern, &unused);
  if (f) f = static_cast<const float*>(std::memcpy(F, f, sizeof F));
  transformSet(step, f, t, values);
}

void DrCoordSystem::TransformElementValues(int e, const DrDataPattern* pattern, int step, DrCoordSystem* target,
                                           float* values, DrCoordSystem** result) {
  // Reported for the early returns; it is replaced only once the target has accepted the
  // transform.
  if (result) *result = this;
  if (!target || *static_cast<DrCoordSysKey*>(this) == *static_cast<DrCoordSysKey*>(target) || kind == 8) return;
  int noTransform = 0;
  float F[9], T[9];
  const float* t = target->GetMatrix(e, kind, 0, pattern, &noTransform);
  if (noTransform) return;
  if (t) t = static_cast<const float*>(std::memcpy(T, t, sizeof T));
  DrCoordSystem* reported = target;
  // Kind 10 only chooses whether to project. Values it has transformed are reported in the
  // projected system with id 0 and kind 5, or as undefined, after a warning, if that cannot be
  // had.
  if (dynamic_cast<DrReasonableSystem*>(target)) {
    reported = DrGetCoordSystem(0, 5);
    if (!reported || reported->kind != 5) {
      warn(DR_MSG_NO_FRAME, 2, 0);
      reported = DrGetCoordSystem(0, 8);
    }
  }
  if (result) *result = reported;
  int unused = 0;
  const float* f = GetMatrix(e, kind, 0, pattern, &unused);
  if (f) f = static_cast<const float*>(std::memcpy(F, f, sizeof F));
  transformSet(step, f, t, values);
  // Without a pattern the element has a single set of values, and the loop below does not run.
  const int points = pattern ? pattern->pointCount : 1;
  for (int p = 1; p < points; ++p) {
    // Point 0 is done above. A system without perPoint keeps that first matrix for the whole
    // element, so mixed pairs refresh only the side that varies.
    if (perPoint) {
      f = GetMatrix(e, kind, p, pattern, &unused);
      if (f) f = static_cast<const float*>(std::memcpy(F, f, sizeof F));
    }
    if (target->perPoint) {
      t = target->GetMatrix(e, kind, p, pattern, &unused);
      if (t) t = static_cast<const float*>(std::memcpy(T, t, sizeof T));
    }
    // Values are packed point after point: with step 6, point 2 starts at value 12.
    transformSet(step, f, t, values + static_cast<size_t>(step) * p);
  }
}

void DrCoordSystem::TransformObjectValues(DrElDataObject* object, int elemPosition, DrCoordSystem* target,
                                          DrCoordSystem** result) {
  if (result) *result = this;
  const int r = object->Rank(elemPosition);
  // A negative rank or offset means the element has no values here; nothing is changed and the
  // source system stays reported.
  if (r < 0 || !object->offsets || object->offsets[r] < 0 || !object->values) return;
  const DrDataPattern* pattern = object->GetElementPattern(elemPosition);
  const int off = object->offsets[r];
  TransformElementValues(elemPosition, pattern, object->dataNcomp, target, object->values + off, result);
  // The conjugate values share the offsets and go through the same transform. The system was
  // already reported by the first call, so null is passed.
  if (object->conjValues)
    TransformElementValues(elemPosition, pattern, object->dataNcomp, target, object->conjValues + off, nullptr);
}

// ---- frames ------------------------------------------------------------------------------

void DrFrameFromVectors(const float x[3], const float v[3], float m[9]) {
  // Keeps the direction of x exactly and uses v only to fix the xy plane. For x = (2, 0, 0) and v
  // = (1, 1, 0), z becomes (0, 0, 1) and y = z x x is (0, 1, 0). A zero or parallel pair gives the
  // identity. The copies let m share storage with an input.
  float xa[3] = {x[0], x[1], x[2]}, va[3] = {v[0], v[1], v[2]}, za[3], ya[3];
  if (!unit(xa) || !unit(va)) return identity(m);
  cross(xa, va, za);
  if (!unit(za)) return identity(m);
  // Needs no normalising, as z and x are perpendicular unit vectors.
  cross(za, xa, ya);
  std::memcpy(m, xa, sizeof xa);
  std::memcpy(m + 3, ya, sizeof ya);
  std::memcpy(m + 6, za, sizeof za);
}

void DrFrameFromPoints(const float origin[3], const float xPoint[3], const float xyPoint[3], float m[9]) {
  float xa[3], va[3];
  sub(xPoint, origin, xa);
  sub(xyPoint, origin, va);
  DrFrameFromVectors(xa, va, m);
}

void DrProjectAxisOnElement(int shape, int nodeCount, const float* nodes, const float natural[3], const float R[9],
                            int axis, float angle, int flip, float m[9]) {
  // R is the answer for each early return below, so a failed projection leaves the reference axes
  // in m.
  std::memcpy(m, R, 9 * sizeof(float));
  float n[3];
  if (FemConnUProjectPoint(shape, nodeCount, nodes, natural, n, nullptr, nullptr) != 0) return;
  if (!unit(n)) return;
  if (flip)
    for (float& c : n) c = -c;
  // Axis numbers run from 1 to 3; others fall back to the first axis.
  int k = (axis >= 1 && axis <= 3 ? axis : 1) - 1;
  // An axis within about 0.57 degrees of the normal has almost no projection to build on. The
  // remaining axis less aligned with the normal replaces it; for axis 1 a tie takes axis 3, the
  // one before.
  if (std::fabs(MathVecDot(R + 3 * k, n)) > 0.99995f) {
    // The other two rows, the one before first (cyclically).
    const int before = (k + 2) % 3, after = (k + 1) % 3;
    const float db = std::fabs(MathVecDot(R + 3 * before, n)), da = std::fabs(MathVecDot(R + 3 * after, n));
    k = da < db ? after : before;
  }
  float a[3] = {R[3 * k], R[3 * k + 1], R[3 * k + 2]}, xa[3], ya[3];
  // The first product gives y in the surface; crossing it with the normal gives x, which is the
  // projection of a. For n = (0, 0, 1) and a = (1, 0, 1), y is (0, 1, 0) and x is (1, 0, 0).
  cross(n, a, ya);
  if (!unit(ya)) return;
  cross(ya, n, xa);
  if (!unit(xa)) return;
  // The angle is in radians and turns x towards y about the normal after any flip, so flipping
  // also reverses the sense of the turn.
  if (angle != 0.0f) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    float x2[3], y2[3];
    for (int c = 0; c < 3; ++c) {
      x2[c] = DrSingle(cs * xa[c] + sn * ya[c]);
      y2[c] = DrSingle(cs * ya[c] - sn * xa[c]);
    }
    if (!unit(x2) || !unit(y2)) return;
    std::memcpy(xa, x2, sizeof xa);
    std::memcpy(ya, y2, sizeof ya);
  }
  std::memcpy(m, xa, sizeof xa);
  std::memcpy(m + 3, ya, sizeof ya);
  std::memcpy(m + 6, n, sizeof n);
}

void DrElemSystemStoreMatrix(DrCoordSystem* system, const float matrix[9]) {
  // Other system classes are ignored. Kinds that compute their frame overwrite the stored matrix
  // at the next successful GetMatrix.
  if (auto* e = dynamic_cast<DrElemSystem*>(system)) std::memcpy(e->matrix, matrix, 9 * sizeof(float));
}

// ---- the register ------------------------------------------------------------------------

namespace {

// The owner of the systems; pointers given to callers do not carry ownership.
struct CoordRegister {
  std::map<DrCoordSysKey, std::unique_ptr<DrCoordSystem>> systems;
  // Systems dropped while callers may still point to them; freed on clear.
  std::vector<std::unique_ptr<DrCoordSystem>> retired;
  // Set when the frames change, and acted on at the next lookup of kind 1.
  int modified = 0;
};
// Null until DrCoordSystemsCreate has run, so code that may come earlier must test it.
std::unique_ptr<CoordRegister>& theRegister() {
  static std::unique_ptr<CoordRegister> r;
  return r;
}

// Only marks the register. The systems are exchanged at a later lookup, so none is dropped during
// the notification.
int onFramesModified(void*) {
  DrCoordSystemsMarkModified();
  return 0;
}

// Declared ahead because creation falls back on a lookup of kind 8, and that lookup may create in
// turn.
DrCoordSystem* getCoordSystem(int id, int kind);

DrCoordSystem* createCoordSystem(int id, int kind) {
  std::unique_ptr<DrCoordSystem> s;
  try {
    if (kind == 0) {
      s = std::make_unique<DrGlobalSystem>();
    } else if (kind == 1) {
      int label = 0, fid = 0, type = 0;
      double origin[3], axes[9];
      // The database is read in two steps, from id to label and from label to the frame data. If
      // either fails the undefined system is returned. It is registered under kind 8, not 1, so a
      // later request reads the database again.
      if (DbFGetCoordFrameLabel(id, &label) != 0 || DbFGetCoordinateFrameD(label, &fid, &type, origin, axes) != 0) {
        warn(DR_MSG_NO_FRAME, 2, id);
        return getCoordSystem(id, 8);
      }
      if (type == 1)
        s = std::make_unique<DrRectSystem>(id, origin, axes);
      else if (type == 2 || type == 3)
        s = std::make_unique<DrCurvilinearSystem>(id, type, origin, axes);
      else
        return nullptr;
    } else if (kind == 5 || kind == 6) {
      DbResCoordFrameRecord row{id, 0, 1, 0, 0, 0, 0};
      // Ids 0 and 100000 are not read from the database and keep the defaults of the record above.
      if (id != 0 && id != 100000 && DbGetResCoordFrame(&row) != 0) {
        warn(DR_MSG_NO_FRAME, 2, id);
        return getCoordSystem(id, 8);
      }
      s = std::make_unique<DrProjSystem>(id, kind, row);
    } else if (kind == 10) {
      s = std::make_unique<DrReasonableSystem>();
    } else if (kind == 13 || kind == 16) {
      // These two keep their id, since each id has its own matrix. The element kinds below are
      // shared under id 0, and the lookup has to use that same id.
      s = std::make_unique<DrElemSystem>(id, kind);
    } else if (kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 11 || kind == 14 || kind == 15) {
      s = std::make_unique<DrElemSystem>(0, kind);
    } else {
      s = std::make_unique<DrUnDefSystem>(id);
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  CoordRegister& r = *theRegister();
  const DrCoordSysKey key = *s;
  // The object's key can differ from the one looked up: a negative kind is searched as it is but
  // built as kind 8. If such an object exists already, it is returned and the new one is
  // discarded.
  auto found = r.systems.find(key);
  if (found != r.systems.end()) return found->second.get();
  // Taken before the move, which leaves s empty.
  DrCoordSystem* raw = s.get();
  r.systems.emplace(key, std::move(s));
  return raw;
}

DrCoordSystem* getCoordSystem(int id, int kind) {
  // Makes the key unique for the global system: kind 0 ignores the id, and id 0 of kind 1 means
  // global as well.
  if (kind == 0) id = 0;
  if (id == 0 && kind == 1) kind = 0;
  DrCoordSystemsCreate();
  CoordRegister& r = *theRegister();
  // Changed frames are handled only when a database frame is asked for. The old kind 1 objects are
  // moved to the retired list, so pointers held by callers stay valid, and new ones are built on
  // demand.
  if (r.modified && kind == 1) {
    for (auto it = r.systems.begin(); it != r.systems.end();) {
      if (it->first.kind == 1) {
        r.retired.push_back(std::move(it->second));
        it = r.systems.erase(it);
      } else {
        ++it;
      }
    }
    r.modified = 0;
  }
  // Undefined systems keep kind 8 under the key they are asked by.
  const int lookupKind = (kind == 9 || kind == 12 || kind > 16) ? 8 : kind;
  // Must name the same kinds that createCoordSystem builds with id 0; otherwise the search would
  // miss the shared object and build another on each call.
  const int lookupId = (lookupKind == 2 || lookupKind == 3 || lookupKind == 4 || lookupKind == 7 || lookupKind == 11 ||
                        lookupKind == 14 || lookupKind == 15 || lookupKind == 10)
                           ? 0
                           : id;
  auto found = r.systems.find(DrCoordSysKey{lookupId, lookupKind});
  if (found != r.systems.end()) return found->second.get();
  return createCoordSystem(id, kind);
}

}  // namespace

DrCoordSystem* DrGetCoordSystem(int id, int kind) { return getCoordSystem(id, kind); }

// Maps the type codes stored with results to the kinds used here. The numbering differs: stored 2
// is kind 3, while stored 4 and 5 are both kind 2. Unlisted codes become the undefined kind 8,
// with the id kept.
DrCoordSystem* DrGetResultCoordSystem(int id, int storedType) {
  int kind = 8;
  switch (storedType) {
    case 0:
      kind = 0;
      break;
    case 1:
    case 3:
      kind = 1;
      break;
    case 2:
      kind = 3;
      break;
    case 4:
    case 5:
      kind = 2;
      break;
    case 20:
      kind = 4;
      break;
    case 21:
      kind = 5;
      break;
    case 22:
      kind = 6;
      break;
    case 23:
      kind = 7;
      break;
    case 24:
      kind = 11;
      break;
    case 25:
      kind = 13;
      break;
    case 26:
      kind = 14;
      break;
    case 27:
      kind = 15;
      break;
    case 28:
      kind = 16;
      break;
    default:
      kind = 8;
      break;
  }
  return DrGetCoordSystem(id, kind);
}

void DrCoordSystemsCreate() {
  auto& r = theRegister();
  // Later calls stop here, so the listener is added once; clearing empties the register but does
  // not remove it.
  if (r) return;
  r = std::make_unique<CoordRegister>();
  (void)DbSessionListenerAdd(DB_SESSION_COORD_FRAMES_MODIFIED, onFramesModified);
}

// Frees the retired systems as well, so pointers obtained earlier must not be used afterwards.
void DrCoordSystemsClear() {
  DrCoordSystemsCreate();
  CoordRegister& r = *theRegister();
  r.systems.clear();
  r.retired.clear();
  r.modified = 0;
}

void DrCoordSystemsMarkModified() {
  // Without a register nothing is cached, and there is nothing to mark.
  if (theRegister()) theRegister()->modified = 1;
}

int DrCoordSystemsItemCount() { return theRegister() ? static_cast<int>(theRegister()->systems.size()) : 0; }

int DrCoordSystemsDump(const char* fileName, const char* mode) {
  std::FILE* out = nullptr;
  if (RDMUtlOpenOutput(mode, fileName, &out) != 0 || !out) {
    (void)MsgToFormC(DR_STS_PATTERN_DUMP_OUTPUT, 4, 4000000, nullptr, nullptr, 0, nullptr);
    return DR_STS_PATTERN_DUMP_OUTPUT;
  }
  DrCoordSystemsCreate();
  const CoordRegister& r = *theRegister();
  std::fprintf(out, " DrCoordSystems bush Dump: itemCount=%d\n", static_cast<int>(r.systems.size()));
  for (const auto& [key, system] : r.systems) {
    // Each entry is printed from its key alone; no matrix is computed for the dump.
    DrCoordSpec spec;
    spec.kind = key.kind;
    spec.id = key.id;
    DrOpDump(out, DR_OP_TRANSFORM, &spec);
  }
  RDMUtlCloseOutput(out);
  return 0;
}

int DrGetCoordMatrixAtPoint(const char* text, const double point[3], float matrix[9]) {
  (void)FEMIndexValidate();
  DrCoordSystemsCreate();
  DrCoordSpec spec;
  // A parse error is passed on as it is, with matrix untouched.
  if (int st = DrParseCoordSpec(text, &spec)) return st;
  DrCoordSystem* s = DrGetCoordSystem(spec.id, spec.kind);
  if (!s) return DR_STS_NO_COORD_SYSTEM;
  // Systems that do not override the point method, such as the element frames, return null here
  // and give the identity.
  const float* m = s->GetMatrixAtPoint(point);
  if (m)
    std::memcpy(matrix, m, 9 * sizeof(float));
  else
    identity(matrix);
  return 0;
}

int DrGetElemCoordMatrix(const char* text, int elementId, const float natural[4], float matrix[9]) {
  (void)FEMIndexValidate();
  DrCoordSystemsCreate();
  DrCoordSpec spec;
  // These two names are taken before the general parser, which handles the remaining texts.
  if (text && std::strcmp(text, "STVR") == 0) {
    spec.kind = 7;
  } else if (text && std::strcmp(text, "BISC") == 0) {
    spec.kind = 4;
  } else if (int st = DrParseCoordSpec(text, &spec)) {
    return st;
  }
  DrCoordSystem* s = DrGetCoordSystem(spec.id, spec.kind);
  if (!s) return DR_STS_NO_COORD_SYSTEM;
  const int e = FEMIndexElemPosition(elementId);
  if (e < 0) return DR_STS_NO_ELEMENT_ID;
  const FEMIndex* x = FEMIndexGet();
  // Builds a one-point pattern that carries the caller's natural coordinates, so that frames which
  // vary over the element are evaluated there as point 0.
  const int32_t centroidId = DR_PTN_CENTROID_ID;
  const DrPtnKey key = DrPtnKeyMake(elemShape(x, e), FEMIndexElemNodeCount(e), 1, &centroidId);
  DrCentroidPattern pattern(0, key, natural);
  int noTransform = 0;
  const float* m = s->GetMatrix(e, spec.kind, 0, &pattern, &noTransform);
  if (m)
    std::memcpy(matrix, m, 9 * sizeof(float));
  else
    identity(matrix);
  return 0;
}

// Builds the frame of a connector from the patch on its first side. Status codes of the database
// calls are returned as they come, and matrix is written only at the very end.
int DrConnectorFrame(int connectorId, float matrix[9]) {
  int type = 0;
  DbConnectorDefn d;
  int st = DbConnectorGetType(connectorId, &type);
  if (st == 0) st = DbConnectorGetDefn(connectorId, &d);
  if (st != 0) return st;
  double location[3] = {d.location[0], d.location[1], d.location[2]};
  // A location grid takes precedence over the coordinates in the definition.
  if (d.locationGrid > 0 && (st = DbFGetNodeXyz(d.locationGrid, location)) != 0) return st;
  if (std::strcmp(d.format, "PROP") == 0) {
    const float point[3] = {static_cast<float>(location[0]), static_cast<float>(location[1]),
                            static_cast<float>(location[2])};
    for (int side = 0; side < 2; ++side) {
      // The element found is not used further; the search serves as a check that each side with
      // patch grids can be resolved.
      if (d.patchGridCounts[side] == 0) continue;
      int grids[31] = {};
      std::memcpy(grids, d.patchGrids[side], sizeof d.patchGrids[side]);
      int element = 0;
      if ((st = FemConnUGetElemAtGridPoint(grids, d.locationGrid, point, side, &element)) != 0) return st;
    }
  } else {
    for (int side = 0; side < 2; ++side) {
      if (d.patchIds[side] <= 0) continue;
      int region = 0;
      // Here too only the status counts: a patch id that cannot be resolved ends the call with its
      // error.
      if ((st = DbFGetElemPropRegions(1, &d.patchIds[side], &region)) != 0) return st;
    }
  }
  const int gridCount = d.patchGridCounts[0];
  if (gridCount < 3 || d.endGrids[0] <= 0) return DR_STS_DEGENERATE_FRAME;
  // Only corner nodes define the patch. Counts divisible by 4 are quadrilaterals, so 4 or 8 grids
  // give 4 corners, while 3 or 6 give 3; the corners must come first in the list.
  const int cornerCount = gridCount % 4 == 0 ? 4 : 3;
  double corners[12];
  for (int i = 0; i < cornerCount; ++i)
    if ((st = DbFGetNodeXyz(d.patchGrids[0][i], corners + 3 * i)) != 0) return st;
  // The reference points: end grid A and the location, so that x runs from
  // end A towards the location (the patch normal when the two coincide).
  double points[6];
  if ((st = DbFGetNodeXyz(d.endGrids[0], points)) != 0) return st;
  std::memcpy(points + 3, location, sizeof location);
  double frame[9];
  double tolerance = 0.0;
  if ((st = DrConnProjectFrame(-1, cornerCount, location, points, corners, frame, &tolerance, -1, "PA")) != 0)
    return st;
  for (int k = 0; k < 9; ++k) matrix[k] = DrSingle(frame[k]);
  return 0;
}

int DrCoordSystemToLocalPoint(const DrCoordSystem* system, float point[3]) {
  // Only user-defined frames have local coordinates. For others, null included, the point is
  // unchanged and 1 is returned.
  const auto* user = dynamic_cast<const DrUserSystem*>(system);
  if (!user) return 1;
  user->ToLocalPoint(point);
  return 0;
}

const char* DrCoordSysKindName(int kind) {
  // Names for kinds 13 to 16 in that order, indexed by kind - 13. Other kinds are named by
  // DrCoordKindName, with a fallback so that the dump never prints a null string.
  static const char* const stored[] = {"ElemFrame", "SolidFrame", "QuadFrame", "ConnFrame"};
  if (kind >= 13 && kind <= 16) return stored[kind - 13];
  const char* name = DrCoordKindName(kind);
  return name ? name : "Unknown";
}

void DrCoordSysKeyDump(std::FILE* out, const DrCoordSysKey& key) {
  // Writes no line end, so the caller can add to the same line.
  std::fprintf(out, "CID= %d, CTYPE= %s", key.id, DrCoordSysKindName(key.kind));
}
