// Results targets: the model entities a results display tool or a results
// request works on, written as target texts of a two-letter type key, one
// separator character and a name ("GR" and a group name, "MA" and a material
// name, "NO" and a node pick list, ...). A target turns its texts into an
// entity list of nodes, elements, element faces or element edges; a path
// target instead samples points along element edges and keeps, for every
// point, its element and the weights that interpolate the element's node
// values there.
#pragma once

#include <memory>
#include <vector>

#include "results/util/femlist.h"

constexpr int RDM_STS_UNKNOWN_TARGET = 4700001;  // a target text with an unknown key
constexpr int RDM_STS_NO_ID_MEMORY = 4700093;    // no memory for the id array
constexpr int RDM_STS_NO_TOOL = 4700201;         // no results display tool of that name
constexpr int RDM_STS_EMPTY_PATH = 4700701;      // a path that yields no point
constexpr int RDM_STS_PATH_KIND = 4700702;       // a path kind this build does not sample

// Type codes of the target keys.
enum RDMTargetCode {
  RDM_TARGET_GROUP = 0,     // "GR"
  RDM_TARGET_PROPERTY = 1,  // "PR"
  RDM_TARGET_MATERIAL = 2,  // "MA"
  RDM_TARGET_TOPOLOGY = 3,  // "ET"
  RDM_TARGET_DISPLAY = 4,   // "IS"
  RDM_TARGET_SELECT = 5,    // "SL"
  RDM_TARGET_PATH_POINTS = 6,
  RDM_TARGET_PATH_CURVES = 7,
  RDM_TARGET_PATH_EDGES = 8,
  RDM_TARGET_PICK = 9,      // "CO", "EL"
  RDM_TARGET_NODES = 10,    // "NO"
  RDM_TARGET_DEFAULT = 11,  // "DF"
  RDM_TARGET_UNKNOWN = 14,
};

// Codes of the texts' keys into codes (resized to count). At the first
// unknown key its code is 14 and 4700001 is returned; the later codes are
// left unset (-1).
int RDMGetTargetTypes(int count, const char* const* texts, std::vector<int>* codes);

// An element list (elementFlag set) or a node list of the texts applied by
// their codes; a text whose name cannot be looked up adds nothing. With no
// texts, or only "DF" texts, every entity. Null only when no list can be made.
FEMEntityList* RDMTargetBuildList(int elementFlag, int count, const int* codes, const char* const* texts);

// The results display tool of that name: 0 with its id, or the read's
// status; an id of 0 or less gives -1 and 4700201.
int RDMToolIdByName(const char* name, int* id);

// The number of subdivisions of a path definition: the integer starting at
// its 15th character (0 when there is none).
int RDMPathSubdivisions(const char* definition);

// The target classes live in namespace rdm: the model schema has a row type
// of the same name.
namespace rdm {

class RDMTarget {
 public:
  virtual ~RDMTarget() = default;
  RDMTarget(const RDMTarget&) = delete;
  RDMTarget& operator=(const RDMTarget&) = delete;

  int TargetType() const { return targetType; }
  int EntityKind() const { return entityKind; }
  // The target's entities (null when the list could not be made).
  const FEMEntityList* List() const { return list.get(); }
  // Replaces the id array by a copy (count 0 or less: no array).
  int SetIds(int count, const int* ids);
  int GetIdCount() const { return static_cast<int>(ids.size()); }
  const int* GetIds() const { return ids.empty() ? nullptr : ids.data(); }
  // A new node list of the target's entities; a new element list of the
  // elements touching the nodes of the target's entities. Null without a
  // list.
  FEMEntityList* GetNodeList() const;
  FEMEntityList* GetElemList() const;

 protected:
  RDMTarget(int type, int kind) : targetType(type), entityKind(kind) {}
  int targetType;
  int entityKind;
  std::unique_ptr<FEMEntityList> list;
  std::vector<int> ids;
};

class RDMNodeTarget : public RDMTarget {
 public:
  RDMNodeTarget(int targetType, int count, const int* codes, const char* const* texts);
};

class RDMElemTarget : public RDMTarget {
 public:
  RDMElemTarget(int targetType, int count, const int* codes, const char* const* texts);
};

// Every face of the texts' elements with target type 5, else their free faces.
class RDMFaceTarget : public RDMTarget {
 public:
  RDMFaceTarget(int targetType, int count, const int* codes, const char* const* texts);
};

// Every edge of the texts' elements with target type 6, else the edges of
// their free faces.
class RDMEdgeTarget : public RDMTarget {
 public:
  RDMEdgeTarget(int targetType, int count, const int* codes, const char* const* texts);
};

// A path of points. With a definition (definitionGiven set), codes[0] is the
// path kind and texts[0] its definition: the subdivisions n at the 15th
// character and, after the second ':', a pick list. Kind 8 samples the
// picked element edges (bars: their edge; element edges by face row and
// entry) at n + 1 parameters, chaining edges that share end nodes; a
// continuing edge skips its first sample unless repeatShared is set.
// Distances run along straight chords and restart at 0 for a new run. Kind 6
// runs through the picked points (geometry points, immediate points and
// nodes) with n - 1 points inserted evenly between consecutive ones, keeps
// the points that lie in an element of the current group (with their
// running distances) and their weights. Kind 7 samples the picked curves at
// n + 1 equal arc-length fractions, chained through their end vertices (a
// curve that starts, or ends, where the path ends continues it forwards, or
// backwards, without its first sample; any other starts a new run, walked
// backwards when only its start vertex is shared with the next curve), the
// distance growing by length / n per sample, and keeps the located points
// as kind 6 does. The list holds the elements of the points.
class RDMPathTarget : public RDMTarget {
 public:
  RDMPathTarget(int targetType, int definitionGiven, const int* codes, const char* const* texts, int repeatShared);
  // 0, or the status that left the path without points.
  int Status() const { return status; }
  int PointCount() const { return pointCount; }
  int Stride() const { return stride; }
  const int* ElemPositions() const { return elemPositions.data(); }
  const float* Weights() const { return weights.data(); }
  const float* Points() const { return points.data(); }
  const float* Distances() const { return distances.data(); }
  // out[j] = sum over the node slots i of the point's element of
  // weight(point, i) * values[i * components + j].
  void Interpolate(int point, int components, const float* values, float* out) const;

 private:
  int sampleEdges(const char* definition, int repeatShared);
  int samplePoints(const char* definition);
  int sampleCurves(const char* definition);
  // Keeps the sampled points that lie in an element of the current group.
  int locate(const std::vector<float>& sampled, const std::vector<float>& along);
  int status = 0;
  int pointCount = 0;
  std::vector<int> elemPositions;
  int stride = 0;
  std::vector<float> weights;
  std::vector<float> points;
  std::vector<float> distances;
};

}  // namespace rdm
