/*
 * Resolves the orientation of one element to a vector in global components or to a node id. The
 * words of orientWords are tried in turn on the element's property region; the first that can be
 * read settles the result, its type choosing between a frame axis, a given vector, an offset to a
 * node and a field value. With none readable, a bar can still get the default of the current
 * analysis code. DbiGetElemOrientationVector runs the same search and refuses the node form.
 */
#include "interlib/dbi/model/dbielemorient.h"

#include <cmath>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/coord/dbframevec.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"

namespace {

constexpr int orientWords[4] = {6, 4101, 4127, 4174};
constexpr int orientTypeInteger = 9;
constexpr int orientTypeVector = 2;
constexpr int orientTypeNode = 8;
constexpr int orientTypeField = -2;
constexpr int orientBarElementType = 17;
constexpr int orientElementEntity = 124;
constexpr float orientMinLength = 1.0e-6f;

// The frame's vector at the point in global components (frame 0: as given).
bool orientToGlobal(int frame, const float point[3], float vector[3]) {
  const int one = 1;
  return LBC_VEC_LOCAL_TO_GLOBAL(&frame, &one, point, vector) == 0;
}

// Step of a defined orientation word; false when it cannot be used.
bool orientFromWord(int elementId, int word, int type, int intValue, const float reals[3], int cid, int node, int field,
                    const float point[3], int* kind, float vector[3], int* nodeId) {
  switch (type) {
    case orientTypeInteger:
      if (word == 6 || word == 4101) {
        // The integer is a frame id here: the frame's first unit vector is taken at the point and
        // turned to global components. For the other words the same integer is a node id, and
        // vector keeps the zeros set by the caller.
        vector[0] = 1.0f;
        vector[1] = vector[2] = 0.0f;
        if (!orientToGlobal(intValue, point, vector)) return false;
        *kind = DBI_ORIENT_KIND_VECTOR;
      } else {
        *nodeId = intValue;
        *kind = DBI_ORIENT_KIND_NODE;
      }
      return true;
    case orientTypeVector:
      for (int k = 0; k < 3; ++k) vector[k] = reals[k];
      if (cid > 0 && !orientToGlobal(cid, point, vector)) return false;
      *kind = DBI_ORIENT_KIND_VECTOR;
      return true;
    case orientTypeNode: {
      float xyz[3];
      if (DbFGetNode(node, xyz) != 0) return false;
      // Not normalised: point (1, 0, 0) and node (1, 2, 0) give (0, 2, 0).
      for (int k = 0; k < 3; ++k) vector[k] = xyz[k] - point[k];
      *kind = DBI_ORIENT_KIND_VECTOR;
      return true;
    }
    case orientTypeField: {
      const int zero = 0;
      float out[3];
      if (GetFieldValues25(field, 1, 3, 3, point, orientElementEntity, &elementId, &zero, &zero, &zero, out) != 0)
        return false;
      // A null component counts as zero, so that the null marker does not enter the vector.
      for (int k = 0; k < 3; ++k) vector[k] = DbFieldIsNullReal(out[k]) ? 0.0f : out[k];
      *kind = DBI_ORIENT_KIND_VECTOR;
      return true;
    }
    default:
      return false;
  }
}

// The default of the analysis codes 2, 10 and 20 for a bar (element type 17)
// without orientation words.
bool orientDefault(int elementId, int region, int* kind, float vector[3]) {
  int code = 0, elementType = 0;
  if (DbFGetDefaultAnalysisCodeId(&code) != 0) return false;
  if (code != 2 && code != 10 && code != 20) return false;
  if (DbGetPropDefnIdForRegion(region, &elementType) != 0 || elementType != orientBarElementType) return false;
  if (code != 20) {
    vector[0] = vector[1] = 0.0f;
    vector[2] = -1.0f;
    *kind = DBI_ORIENT_KIND_VECTOR;
    return true;
  }
  int topology = 0, dimension = 0;
  if (DbFGetElemEtop(1, &elementId, &topology) != 0 || DbFGetElemDimens(topology, &dimension) != 0 || dimension != 1)
    return false;
  int corners[8] = {};
  float a[3], b[3];
  if (DbFGetElemCornerNodes(1, &elementId, corners) != 0 || DbFGetNode(corners[0], a) != 0 ||
      DbFGetNode(corners[1], b) != 0)
    return false;
  // The bar's direction in the xy plane turned by -90 degrees about z: a = (0, 0, 0) and b = (2,
  // 0, 0) give (0, -2, 0), which normalises to (0, -1, 0).
  const float v[3] = {b[1] - a[1], a[0] - b[0], 0.0f};
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  // A bar parallel to z has no direction in that plane. The negated test also turns away a length
  // that is not a number.
  if (!(length > orientMinLength)) return false;
  for (int k = 0; k < 3; ++k) vector[k] = v[k] / length;
  *kind = DBI_ORIENT_KIND_VECTOR;
  return true;
}

}  // namespace

int DbiGetElemOrientation(int elementId, const float point[3], int* word, int* kind, float vector[3], int* nodeId) {
  *word = 0;
  *kind = 0;
  vector[0] = vector[1] = vector[2] = 0.0f;
  *nodeId = -1;
  int region = 0;
  if (DbFGetElemPropRegions(1, &elementId, &region) != 0) return DBI_STS_NO_ORIENTATION;
  for (int w : orientWords) {
    int material = 0, type = 0, intValue = 0, cid = 0, node = 0, field = 0;
    float reals[3] = {0, 0, 0};
    char text[32] = {};
    if (DbGetPropValue(region, w, &material, &type, &intValue, reals, text, &cid, &node, &field) != 0) continue;
    *word = w;
    // A word that reads but cannot be used ends the search: later words and the default are not
    // tried, and *word still names it.
    if (!orientFromWord(elementId, w, type, intValue, reals, cid, node, field, point, kind, vector, nodeId))
      return DBI_STS_NO_ORIENTATION;
    return 0;
  }
  return orientDefault(elementId, region, kind, vector) ? 0 : DBI_STS_NO_ORIENTATION;
}

int DbiGetElemOrientationVector(int elementId, const float point[3], float vector[3]) {
  int word = 0, kind = 0, nodeId = -1;
  if (const int st = DbiGetElemOrientation(elementId, point, &word, &kind, vector, &nodeId)) return st;
  return kind == DBI_ORIENT_KIND_VECTOR ? 0 : DBI_STS_NO_ORIENTATION;
}
