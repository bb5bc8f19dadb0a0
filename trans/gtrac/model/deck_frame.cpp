/*
 * Builds a frame's origin and axes from nine stored numbers or from node positions, then reworks a
 * frame given in another frame with that frame's origin and axes. defineFromNodes sets the axes
 * that resolve reads, so it has to run on a frame and on the one it refers to before resolve does.
 * Running it after resolve would put the unconverted axes back while the frame still counts as
 * resolved.
 */
#include "trans/gtrac/model/deck_frame.h"

#include <cmath>
#include <iostream>

#include "trans/gtrac/model/node.h"

namespace {

// A zero vector stays zero instead of being divided by its length.
void dframeNormalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

void dframeCross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

float determinant3x3(const float m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// out must not be m itself: entries are written while m is still being read.
void invert3x3(const float m[3][3], float out[3][3]) {
  const float d = determinant3x3(m);
  if (std::fabs(d) < 0.0001f) {
    std::cerr << "Determinent is zero. Inverse does not exist. "
              << "Matrix returned unaltered." << std::endl;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i][j] = m[i][j];
    return;
  }
  // Entry (i, j) is the cofactor (j, i) over d.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the indexes cyclically gives each cofactor its sign: for i = 0, j = 1 the result is
      // m[2][1] * m[0][2] - m[2][2] * m[0][1], already negated.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      out[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / d;
    }
}

CDeckFrame::CDeckFrame(int id, int type, const int nodeIds[3]) : GTraC::CoordFrame(id, 0, nullptr, nullptr) {
  setType(type);
  for (int i = 0; i < 3; ++i) nodes_[i] = nodeIds[i];
}

CDeckFrame::CDeckFrame(int id, int type, const float values[9]) : GTraC::CoordFrame(id, 0, nullptr, nullptr) {
  setType(type);
  for (int i = 0; i < 9; ++i) definition_[i] = values[i];
}

CDeckFrame::CDeckFrame(int id, int refFrameId, int type, const float values[9])
    : GTraC::CoordFrame(id, 0, nullptr, nullptr), refFrameId_(refFrameId), resolved_(refFrameId == 0) {
  setType(type);
  for (int i = 0; i < 9; ++i) definition_[i] = values[i];
}

CDeckFrame::~CDeckFrame() = default;

void CDeckFrame::defineFromNodes(NodeStore& nodes) {
  float taken[9];
  for (int i = 0; i < 9; ++i) taken[i] = definition_[i];
  int triple = 0;
  for (int n : nodes_) {
    if (n <= 0) continue;
    const GTraC::Node* node = nodes.find(n);
    // Only the local copy has been changed so far, so definition_, origin and axes keep their
    // values.
    if (!node) return;
    taken[3 * triple] = node->x();
    taken[3 * triple + 1] = node->y();
    taken[3 * triple + 2] = node->z();
    ++triple;
  }
  // Three nodes give the origin and two points: the directions run from the
  // first node to the other two.
  if (triple == 3)
    for (int i = 3; i < 9; ++i) taken[i] -= taken[i % 3];
  for (int i = 0; i < 9; ++i) definition_[i] = taken[i];
  float axes[3][3];
  for (int j = 0; j < 3; ++j) axes[0][j] = definition_[3 + j];
  dframeNormalise(axes[0]);
  dframeCross(axes[0], definition_ + 6, axes[2]);
  dframeNormalise(axes[2]);
  // Axes 3 and 1 are perpendicular unit vectors, so this needs no normalising. Directions (2,0,0)
  // and (1,1,0) give axis 1 (1,0,0), axis 3 (0,0,1) and axis 2 (0,1,0).
  dframeCross(axes[2], axes[0], axes[1]);
  setOrigin(definition_);
  setAxes(axes);
}

void CDeckFrame::resolve(CoordFrameStore& frames) {
  // resolving_ ends a cycle: when A refers to B and B to A, the inner call on A returns here and
  // both stay unresolved.
  if (refFrameId_ == 0 || resolved_ || resolving_) return;
  CDeckFrame* ref = dynamic_cast<CDeckFrame*>(frames.frame(refFrameId_));
  if (!ref) return;
  resolving_ = true;
  ref->resolve(frames);
  resolving_ = false;
  if (!ref->resolved()) return;
  float refAxes[3][3], inv[3][3], axes[3][3], product[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      refAxes[i][j] = ref->axis(i, j);
      axes[i][j] = axis(i, j);
    }
  invert3x3(refAxes, inv);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += inv[i][k] * axes[k][j];
      product[i][j] = s;
    }
  const Vector o = origin();
  const Vector r = ref->origin();
  const float moved[3] = {o.x() + r.x(), o.y() + r.y(), o.z() + r.z()};
  setOrigin(moved);
  setAxes(product);
  resolved_ = true;
}
