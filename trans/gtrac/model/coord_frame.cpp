/*
 * Converts points and vectors between a frame's local coordinates and global ones, and looks
 * frames up by id. The vector conversions and localAxes first need the axes at a given point,
 * since these turn with the point in cylindrical (type 2) and spherical (type 3) frames.
 * localMatrix gives them as rows in some cases and columns in others, so callers here go through
 * cframeAxesAt, which brings both to rows. The store hands out one shared global frame for id 0.
 */
#include "trans/gtrac/model/coord_frame.h"

#include "trans/gtrac/model/node.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

namespace GTraC {

CoordFrame::CoordFrame(int id, int type, const float origin[3], const float axes[9])
    : DbObject(id), type_(type == 0 ? 1 : type) {
  for (int i = 0; i < 3; ++i) {
    origin_[i] = origin ? origin[i] : 0.0f;
    for (int j = 0; j < 3; ++j) axes_[i][j] = axes ? axes[3 * i + j] : (i == j ? 1.0f : 0.0f);
  }
}

// Type 0 is not turned into 1 here: toGlobal would treat such a frame as rectangular, but
// localMatrix raises an error for it.
CoordFrame::CoordFrame(int id, int type, const Matrix& axes, const Vector& origin) : DbObject(id), type_(type) {
  for (int i = 0; i < 3; ++i) {
    origin_[i] = origin[i];
    for (int j = 0; j < 3; ++j) axes_[i][j] = axes.row(i)[j];
  }
}

CoordFrame::~CoordFrame() = default;

void CoordFrame::axisList(float out[9]) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[3 * i + j] = axes_[i][j];
}

int CoordFrame::setRefNodes(const int nodeIds[3]) {
  for (int i = 0; i < 3; ++i) refNodes_[i] = nodeStore().findOrCreate(nodeIds[i]);
  return 0;
}

int CoordFrame::setRefNodes(Node* a, Node* b, Node* c) {
  // Tested before any assignment, so a failed call leaves no mix of old and new nodes.
  if (!a || !b || !c) return -1;
  refNodes_[0] = a;
  refNodes_[1] = b;
  refNodes_[2] = c;
  return 0;
}

Vector CoordFrame::toGlobal(float a, float b, float c) const {
  const double turn = 2.0 * 3.1415927;
  double l[3] = {a, b, c};
  // Angle b is a fraction of a turn: in a cylindrical frame (2, 0.25, 5) makes a quarter turn, so
  // l is about (0, 2, 5).
  if (type_ == 2) {
    l[0] = a * std::cos(turn * b);
    l[1] = a * std::sin(turn * b);
    l[2] = c;
  } else if (type_ == 3) {
    l[0] = a * std::sin(turn * c) * std::cos(turn * b);
    l[1] = a * std::sin(turn * c) * std::sin(turn * b);
    l[2] = a * std::cos(turn * c);
  }
  float g[3];
  for (int j = 0; j < 3; ++j)
    g[j] = static_cast<float>(origin_[j] + l[0] * axes_[0][j] + l[1] * axes_[1][j] + l[2] * axes_[2][j]);
  return Vector(g);
}

namespace {

constexpr float cframeTolerance = 1e-8f;

void cframeCopyAxes(const float axes[3][3], float m[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = axes[i][j];
}

void cframeSetColumns(const Vector& a, const Vector& b, const Vector& c, float m[3][3]) {
  for (int i = 0; i < 3; ++i) {
    m[i][0] = a[i];
    m[i][1] = b[i];
    m[i][2] = c[i];
  }
}

}  // namespace

int CoordFrame::localMatrix(float x, float y, float z, float m[3][3]) const {
  const Vector point(x, y, z);
  const Vector row0(axes_[0]), row1(axes_[1]), row2(axes_[2]);
  switch (type_) {
    case 1:
      cframeCopyAxes(axes_, m);
      return 0;
    case 2: {
      Vector d = point - origin();
      if (!(d.length() > cframeTolerance)) {
        cframeCopyAxes(axes_, m);
        return 1;
      }
      d = d / d.length();
      const Vector zAxis = row2 / row2.length();
      // Crossing the axis with d gives the tangential direction; crossing that with the axis gives
      // the radial one, free of any axial part. With zAxis (0,0,1) and the point at (0,2,5) from
      // the origin, t becomes (-1,0,0) and r (0,1,0).
      Vector t = zAxis.cross(d);
      if (t.length() > cframeTolerance) {
        t = t / t.length();
      } else {
        printWarning(
            "localMatrix: Point on OZ axis of frame %d. The 2nd local axis is set as "
            "the OT axis.",
            id());
        // On the axis no tangential direction exists, so axis 1 stands in; with right-handed
        // orthogonal axes r then falls along axis 0.
        t = row1;
      }
      Vector r = t.cross(zAxis);
      if (!(r.length() > cframeTolerance))
        raiseError("localMatrix: Internal ERROR: Call the developer. Cylindrical frame %d", id());
      r = r / r.length();
      cframeSetColumns(r, t, zAxis, m);
      return 0;
    }
    case 3: {
      Vector r = point - origin();
      if (!(r.length() > cframeTolerance)) {
        cframeCopyAxes(axes_, m);
        return 1;
      }
      r = r / r.length();
      const Vector zAxis = row2 / row2.length();
      // p runs around the axis and q leads away from its positive end: for r = (1,0,0) and zAxis =
      // (0,0,1) they are (0,1,0) and (0,0,-1).
      Vector p = zAxis.cross(r);
      if (p.length() > cframeTolerance) {
        p = p / p.length();
      } else {
        printWarning(
            "localMatrix: Point on OZ axis of frame %d. The 3rd local axis is set as "
            "the reverse of the OR axis.",
            id());
        p = Vector(0.0f, 0.0f, 0.0f) - row0;
      }
      Vector q = p.cross(r);
      if (!(q.length() > cframeTolerance))
        raiseError("localMatrix: Internal ERROR: Call the developer.Spherical frame %d", id());
      q = q / q.length();
      cframeSetColumns(r, q, p, m);
      return 0;
    }
    default:
      raiseError("localMatrix: Unsupported coordinate type = %d", type_);
  }
}

namespace {

// Local axes at a point as rows (axis i = a[i]); the frame's own axes when
// the local matrix cannot be made.
void cframeAxesAt(const CoordFrame& f, const Vector& point, float a[3][3]) {
  float m[3][3];
  const int status = f.localMatrix(point.x(), point.y(), point.z(), m);
  if (status != 0) std::cout << "Problem with localMatrix() : " << status << std::endl;
  // Status 1 leaves the frame's own axes in m as rows, even for types 2 and 3, so only status 0
  // calls for transposing.
  const bool columns = status == 0 && (f.type() == 2 || f.type() == 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = columns ? m[j][i] : m[i][j];
}

}  // namespace

Vector CoordFrame::vectorToGlobal(const Vector& v, const Vector& point) const {
  float a[3][3];
  cframeAxesAt(*this, point, a);
  float g[3];
  // The point only selects the axes; the origin is not added, as v is a direction and not a
  // position.
  for (int j = 0; j < 3; ++j) g[j] = a[0][j] * v[0] + a[1][j] * v[1] + a[2][j] * v[2];
  return Vector(g);
}

Vector CoordFrame::vectorToLocal(const Vector& v, const Vector& point) const {
  float a[3][3];
  cframeAxesAt(*this, point, a);
  float l[3];
  // Dot products with the axes undo vectorToGlobal only while the axes are orthonormal.
  for (int i = 0; i < 3; ++i) l[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
  return Vector(l);
}

Matrix CoordFrame::localAxes(const Vector& point) const {
  float a[3][3];
  cframeAxesAt(*this, point, a);
  return Matrix(Vector(a[0]), Vector(a[1]), Vector(a[2]), Vector(0.0f, 0.0f, 0.0f));
}

Coord0::Coord0() : CoordFrame(0, 1, nullptr, nullptr) { setIncomplete(false); }

}  // namespace GTraC

namespace {

GTraC::CoordFrame* cframeGlobal() {
  static GTraC::Coord0 global;
  return &global;
}

}  // namespace

// The constructor turns type 0 into 1, so a new frame is rectangular with identity axes until
// dbGet fills it.
GTraC::CoordFrame* CoordFrameStore::newObject(int id) { return new GTraC::CoordFrame(id, 0, nullptr, nullptr); }

GTraC::CoordFrame* CoordFrameStore::frame(int id) const {
  if (id == 0) return cframeGlobal();
  return find(id);
}

GTraC::CoordFrame* CoordFrameStore::frameOrCreate(int id) {
  if (id == 0) return cframeGlobal();
  return findOrCreate(id);
}

GTraC::CoordFrame* CoordFrameStore::findEqual(const GTraC::CoordFrame& f) {
  DbObjectStoreIterator<GTraC::CoordFrame> it(*this);
  while (GTraC::CoordFrame* c = it()) {
    // Frames not yet read take part with their default values, and the global frame is never a
    // candidate because the store does not hold it.
    if (c->type() != f.type()) continue;
    bool same = true;
    for (int i = 0; i < 3 && same; ++i) {
      if (std::fabs(c->origin()[i] - f.origin()[i]) > 1e-5f) same = false;
      for (int j = 0; j < 3 && same; ++j)
        if (std::fabs(c->axis(i, j) - f.axis(i, j)) > 1e-7f) same = false;
    }
    if (same) return c;
  }
  return nullptr;
}

CoordFrameStore& coordFrameStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static CoordFrameStore& store = *new CoordFrameStore;
  return store;
}
