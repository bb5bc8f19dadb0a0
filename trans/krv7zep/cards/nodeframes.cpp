/*
 * Gives nodes Cartesian frames of their own in place of curved or load-defined axes, and hands out
 * the transformation numbers that frames and orientation cards share. transformNonCartesian and
 * transformLbcFrame work out three axes and pass them to installFrame, which numbers, attaches and
 * stores the frame. Numbers are checked against the global frame store and a set of reservations;
 * that set and the map of orientation numbers last between calls until they are cleared.
 */
#include "trans/krv7zep/cards/nodeframes.h"

#include <cmath>
#include <climits>
#include <cstdint>
#include <map>
#include <set>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Vectors no longer than this are taken to have no direction, which keeps the divisions by length
// below away from zero.
constexpr float kZeroLength = 1e-8f;

struct V3 {
  float x, y, z;
};

V3 cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 scaled(const V3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 axisOf(const GTraC::CoordFrame& f, int i) { return {f.axis(i, 0), f.axis(i, 1), f.axis(i, 2)}; }

// An ordered set, so that the largest reservation can be read from its end.
std::set<int>& reservedNumbers() {
  static std::set<int> numbers;
  return numbers;
}

// Property set id -> the transformation number reserved for its orientation.
std::map<int, int>& orientationNumbers() {
  static std::map<int, int> numbers;
  return numbers;
}

// The number of a new frame: the frame count + 1, or, when a frame or a
// reservation holds that number, the next free one above the largest frame.
int newFrameId() {
  CoordFrameStore& frames = coordFrameStore();
  // With frames 1, 2 and 4 the count gives 3 + 1 = 4, which is taken, so the search goes on above
  // the largest frame and finds 5.
  const int id = static_cast<int>(frames.entries()) + 1;
  if (!frames.find(id) && !transformationNumberReserved(id)) return id;
  return nextFreeFrameNumber(frames.maxId());
}

void installFrame(GTraC::Node& node, const V3 axes[3]) {
  const float rows[9] = {axes[0].x, axes[0].y, axes[0].z, axes[1].x, axes[1].y,
                         axes[1].z, axes[2].x, axes[2].y, axes[2].z};
  const float origin[3] = {node.x(), node.y(), node.z()};
  // The frame sits at the node with the axes as its rows. It gets its number before it enters the
  // store, since both the frame count and the search depend on what is stored.
  auto* frame = new GTraC::CoordFrame(newFrameId(), 1, origin, rows);
  node.setAnalyFrame(frame);
  coordFrameStore().insert(frame);
}

}  // namespace

void reserveTransformationNumber(int number) { reservedNumbers().insert(number); }

bool transformationNumberReserved(int number) { return reservedNumbers().count(number) != 0; }

int largestReservedTransformationNumber() { return reservedNumbers().empty() ? 0 : *reservedNumbers().rbegin(); }

// Both go together: a number left in the map without its reservation could be given to a frame as
// well.
void clearReservedTransformationNumbers() {
  reservedNumbers().clear();
  orientationNumbers().clear();
}

// The number found is not reserved here. The caller has to store a frame under it or reserve it
// before the next search, or the same number comes back.
int nextFreeFrameNumber(int after) {
  CoordFrameStore& frames = coordFrameStore();
  // The 64-bit counter lets the loop end cleanly when after is INT_MAX, where an int would
  // overflow.
  for (std::int64_t id = std::int64_t{after} + 1; id <= INT_MAX; ++id)
    if (!frames.find(static_cast<int>(id)) && !transformationNumberReserved(static_cast<int>(id)))
      return static_cast<int>(id);
  raiseError("No transformation number is left above %d", after);
}

int propertyOrientationNumber(int setId, int wanted) {
  // The 0 is only a placeholder for a new set. For a known set nothing is added and its first
  // number is returned, whatever wanted says.
  const auto [at, added] = orientationNumbers().emplace(setId, 0);
  if (added) {
    // The search begins one above its argument, so wanted itself is given out when it is free.
    at->second = nextFreeFrameNumber(wanted - 1);
    reserveTransformationNumber(at->second);
  }
  return at->second;
}

// The node must already have an analysis frame, of type 2 (cylindrical) or 3 (spherical). Its
// position relative to that frame's origin decides the new axes.
int transformNonCartesian(GTraC::Node& node) {
  const GTraC::CoordFrame& frame = *node.analyFrame();
  const Vector o = frame.origin();
  const V3 d0 = {node.x() - o.x(), node.y() - o.y(), node.z() - o.z()};
  const float l = length(d0);
  const V3 a3 = axisOf(frame, 2);
  const float a3Length = length(a3);
  const V3 e3 = a3Length > kZeroLength ? scaled(a3, 1.0f / a3Length) : a3;
  V3 axes[3];
  if (frame.type() == 2) {
    if (l <= kZeroLength) {
      errorStream << "transformNonCartesian: Node " << node.id() << " at origin of the cylindrical frame " << frame.id()
                  << std::endl;
      raiseError("transformNonCartesian: Node %d at origin of the cylindrical frame %d", node.id(), frame.id());
    }
    const V3 d = scaled(d0, 1.0f / l);
    // The tangent stands at right angles to the frame's axis and to the line from the origin. For
    // axis z and a node at (3, 4, 5) it is (-0.8, 0.6, 0).
    V3 t = cross(e3, d);
    if (length(t) > kZeroLength) {
      t = scaled(t, 1.0f / length(t));
    } else {
      printWarning(
          "transformNonCartesian: Node %d on the OZ axis of the cylindrical frame %d. The 2nd local axis is set as "
          "the OT axis.",
          node.id(), frame.id());
      // On the axis the cross product vanishes and no tangent is defined, so the frame's own
      // second axis stands in.
      t = axisOf(frame, 1);
    }
    // Crossing back removes the part along the axis: the node at (3, 4, 5) gets the radial
    // direction (0.6, 0.8, 0).
    V3 r = cross(t, e3);
    if (length(r) <= kZeroLength)
      raiseError("transformNonCartesian: Internal ERROR: Call the developer. Node %d, cylindrical frame %d", node.id(),
                 frame.id());
    r = scaled(r, 1.0f / length(r));
    axes[0] = r, axes[1] = t, axes[2] = e3;
  } else if (frame.type() == 3) {
    if (l <= kZeroLength)
      raiseError("transformNonCartesian: Node %d at origine of the spherical frame %d", node.id(), frame.id());
    const V3 r = scaled(d0, 1.0f / l);
    // For axis z and a node on x, p is y and s becomes -z, so the second axis points away from the
    // pole and r, s, p stay right-handed.
    V3 p = cross(e3, r);
    if (length(p) > kZeroLength) {
      p = scaled(p, 1.0f / length(p));
    } else {
      printWarning(
          "transformNonCartesian: Node %d on the OZ axis of the spherical frame %d. The 3rd local axis is set as the "
          "reverse of the OR axis.",
          node.id(), frame.id());
      // On the polar axis p is undefined; the reversed first axis is perpendicular to r there, so
      // the cross product for s does not vanish.
      p = scaled(axisOf(frame, 0), -1.0f);
    }
    V3 s = cross(p, r);
    if (length(s) <= kZeroLength)
      raiseError("transformNonCartesian: Internal ERROR: Call the developer. Node %d, spherical frame %d", node.id(),
                 frame.id());
    s = scaled(s, 1.0f / length(s));
    axes[0] = r, axes[1] = s, axes[2] = p;
  } else {
    raiseError("transformNonCartesian: Unsupported coordinate type = %d", frame.type());
  }
  installFrame(node, axes);
  return 0;
}

// Only entity list 0 is used, and entries without a node are skipped. The rows of the matrix at a
// node become its axes; a node listed twice gets a second frame, and the later one stays attached.
void transformLbcFrame(const GTraC::Lbc& lbc) {
  const int n = lbc.numEntities(0);
  for (int j = 0; j < n; ++j) {
    const LoadEntity* entity = lbc.entityAt(0, j);
    GTraC::Node* node = entity ? entity->node() : nullptr;
    if (!node) continue;
    float m[3][3];
    lbc.CalcTransMatrixAtNode(node->id(), m);
    const V3 axes[3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
    installFrame(*node, axes);
  }
}
