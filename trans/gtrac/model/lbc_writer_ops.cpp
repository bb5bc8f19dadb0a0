// Vectors given in an LBC's coordinate frame, turned into global components.
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"

#include <cmath>

namespace {

// A vector no longer than 1e-8 is left as it is, which avoids dividing by a length of zero.
void lbcOpsNormalise(float v[3]) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 1e-8f)
    for (int i = 0; i < 3; ++i) v[i] /= len;
}

float lbcOpsLength(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void lbcOpsCross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

namespace GTraC {

// Types 2 and 3 build the axes from the node's offset to the origin. For a type 2 frame with its
// origin at 0 and the global axes, node (3,4,5) gives the rows (0.6,0.8,0), (-0.8,0.6,0) and
// (0,0,1).
int Lbc::CalcTransMatrixAtNode(int nodeId, float m[3][3]) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
  if (!frame_ || frame_->id() == 0) return 0;
  float a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = frame_->axis(i, j);
  int type = frame_->type();
  if (type == 1) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
    return 0;
  }
  if (type != 2 && type != 3) raiseError("CalcTransMatrixAtNode: Unsupported coordinate type = %d", type);
  Node* node = nodeStore().find(nodeId);
  if (!node) raiseError("CalcTransMatrixAtNode: node %d is not in the model", nodeId);
  Vector o = frame_->origin();
  float e1[3] = {node->x() - o.x(), node->y() - o.y(), node->z() - o.z()};
  if (type == 2) {
    if (lbcOpsLength(e1) > 1e-8f) {
      lbcOpsNormalise(e1);
      for (float& c : e1)
        if (std::fabs(c) < 1e-7f) c = 0.0f;
    } else {
      // A node at the origin has no direction of its own, so the frame's first axis stands in.
      for (int j = 0; j < 3; ++j) e1[j] = a[0][j];
    }
    float e3[3] = {a[2][0], a[2][1], a[2][2]};
    lbcOpsNormalise(e3);
    float e2[3];
    lbcOpsCross(e3, e1, e2);
    // The cross product vanishes when e1 is parallel to the third axis, that is for a node on that
    // axis.
    if (lbcOpsLength(e2) > 1e-8f) {
      lbcOpsNormalise(e2);
    } else {
      printWarning(
          "CalcTransMatrixAtNode: Node %d on the OZ axis of the cylindrical frame %d. The 2nd "
          "local axis is set as the OT axis.",
          nodeId, frame_->id());
      for (int j = 0; j < 3; ++j) e2[j] = a[1][j];
    }
    float r[3];
    // e1 can still have a part along the third axis. Crossing e2 with e3 gives a first row
    // perpendicular to both.
    lbcOpsCross(e2, e3, r);
    if (lbcOpsLength(r) <= 1e-8f)
      raiseError("CalcTransMatrixAtNode: Internal ERROR: Call the developer. Node %d, cylindrical frame %d", nodeId,
                 frame_->id());
    lbcOpsNormalise(r);
    for (int j = 0; j < 3; ++j) {
      m[0][j] = r[j];
      m[1][j] = e2[j];
      m[2][j] = e3[j];
    }
    return 0;
  }
  // Here e1 is kept as the first row, with its part along the third axis, and the other two rows
  // are built around it.
  if (lbcOpsLength(e1) > 1e-8f)
    lbcOpsNormalise(e1);
  else
    for (int j = 0; j < 3; ++j) e1[j] = a[0][j];
  float z[3] = {a[2][0], a[2][1], a[2][2]};
  float zl = lbcOpsLength(z);
  if (zl > 0.0f)
    for (float& c : z) c /= zl;
  float e3[3];
  lbcOpsCross(z, e1, e3);
  if (lbcOpsLength(e3) > 1e-8f) {
    lbcOpsNormalise(e3);
  } else {
    printWarning(
        "CalcTransMatrixAtNode: Node %d on the OZ axis of the spherical frame %d. The 3rd local "
        "axis is set as the reverse of the OR axis.",
        nodeId, frame_->id());
    // With the global axes and a node on OZ, e1 is (0,0,1) and this gives (-1,0,0), so the cross
    // product below yields (0,1,0) for the second row.
    for (int j = 0; j < 3; ++j) e3[j] = -a[0][j];
  }
  float e2[3];
  lbcOpsCross(e3, e1, e2);
  if (lbcOpsLength(e2) <= 1e-8f)
    raiseError("CalcTransMatrixAtNode: Internal ERROR: Call the developer. Node %d, spherical frame %d", nodeId,
               frame_->id());
  lbcOpsNormalise(e2);
  for (int j = 0; j < 3; ++j) {
    m[0][j] = e1[j];
    m[1][j] = e2[j];
    m[2][j] = e3[j];
  }
  return 0;
}

void Lbc::transformAtNode(int nodeId, float v[3]) const {
  if (!frame_ || frame_->id() == 0) return;
  float m[3][3];
  CalcTransMatrixAtNode(nodeId, m);
  // One NaN would otherwise spread to all three sums below.
  for (int i = 0; i < 3; ++i)
    if (std::isnan(v[i])) v[i] = 0.0f;
  float out[3];
  // The axes are rows, so each is weighted by its component: with a first row of (0.6,0.8,0), v =
  // (10,0,0) becomes (6,8,0). The result goes to out because each pass still reads the whole of v.
  for (int j = 0; j < 3; ++j) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
  for (int j = 0; j < 3; ++j) v[j] = out[j];
}

}  // namespace GTraC
