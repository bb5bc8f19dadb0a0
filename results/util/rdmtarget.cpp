/*
 * Turns target texts, a two-letter key followed by a name or definition, into lists of nodes,
 * elements, faces or edges, and samples paths through the model. The key gives a code, and
 * RDMTargetBuildList applies the texts to a node or element list from which the face and edge
 * targets derive theirs. A path target samples picked element edges, control points or curves into
 * parallel arrays: per point the coordinates, a distance along the path, an element position and a
 * row of stride weights. Interpolate later combines nodal values with those weights. Element
 * positions refer to the entity index, so they hold only as long as that index stays the same.
 */
#include "results/util/rdmtarget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "db/fa/mp/dbmatmodify.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupid.h"
#include "db/geometry/geomlabel.h"
#include "db/results/vki/dbdataregister.h"
#include "fem/femutil.h"
#include "fem/shapefn.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmtopo.h"
#include "sgm/toolkit/sgmarclength.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "results/util/reslocate.h"
#include "results/util/respicklist.h"

namespace {

// A row of the key table. keyCode searches it by bisection, so a new key has to go in at its
// alphabetical place or lookups will miss entries.
struct TargetKey {
  const char* key;
  int code;
};

// Sorted by key.
constexpr TargetKey kTargetKeys[] = {
    {"CO", RDM_TARGET_PICK},       {"DF", RDM_TARGET_DEFAULT},     {"EL", RDM_TARGET_PICK},
    {"ET", RDM_TARGET_TOPOLOGY},   {"GR", RDM_TARGET_GROUP},       {"IS", RDM_TARGET_DISPLAY},
    {"MA", RDM_TARGET_MATERIAL},   {"NO", RDM_TARGET_NODES},       {"PC", RDM_TARGET_PATH_CURVES},
    {"PE", RDM_TARGET_PATH_EDGES}, {"PP", RDM_TARGET_PATH_POINTS}, {"PR", RDM_TARGET_PROPERTY},
    {"SL", RDM_TARGET_SELECT},
};

// Only the first two characters count, in either case: "gr" and "GR" both give RDM_TARGET_GROUP.
// Null and texts shorter than two characters are unknown.
int keyCode(const char* text) {
  if (!text || !text[0] || !text[1]) return RDM_TARGET_UNKNOWN;
  const char k[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                     static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])))};
  const auto* end = std::end(kTargetKeys);
  const auto* it = std::lower_bound(std::begin(kTargetKeys), end, k, [](const TargetKey& row, const char* want) {
    // The wanted key is two characters without a terminator, so comparisons must be limited to 2.
    return std::strncmp(row.key, want, 2) < 0;
  });
  // lower_bound gives the first key not below the wanted one, which may be a different key or the
  // end, hence the second comparison.
  return it != end && std::strncmp(it->key, k, 2) == 0 ? it->code : RDM_TARGET_UNKNOWN;
}

// The name of a target text: what follows its third character, without
// trailing blanks.
std::string targetName(const char* text) {
  // "GR:part" gives "part". The third character is skipped whatever it is, and a shorter text
  // gives an empty name.
  if (!text || std::strlen(text) < 3) return {};
  std::string name(text + 3);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  return name;
}

// Adds what one text names to the list. Groups, property regions, materials and topologies are
// first resolved from name to id; a name that does not resolve adds nothing and is not reported,
// so the caller cannot tell it from an empty selection.
void applyText(FEMEntityList& list, int code, const char* text) {
  const std::string name = targetName(text);
  int id = 0;
  switch (code) {
    case RDM_TARGET_PICK:
    case RDM_TARGET_NODES:
      list.AddPickListString(name.c_str(), nullptr);
      break;
    case RDM_TARGET_GROUP:
      if (DbFGetGroupId(name.c_str(), &id) == 0) list.AddGroups(1, &id, nullptr, 0);
      break;
    case RDM_TARGET_PROPERTY:
      if (DbGetRegionIdFromName(name.c_str(), &id) == 0 && id > 0) list.AddByProperty(2, 1, &id, nullptr);
      break;
    case RDM_TARGET_MATERIAL:
      if (DbGetMaterialIdByName(name.c_str(), &id) == 0 && id > 0) list.AddByProperty(0, 1, &id, nullptr);
      break;
    case RDM_TARGET_TOPOLOGY:
      if (DbFGetElemTopCodeFromName(name.c_str(), &id) == 0 && id > 0) list.AddByTopology(1, &id, nullptr);
      break;
    default:  // "DF", "SL", "IS" and path texts add nothing to a list
      break;
  }
}

}  // namespace

// Stops at the first unknown text: its entry holds RDM_TARGET_UNKNOWN and those after it keep the
// initial -1. A negative count is treated as an empty vector.
int RDMGetTargetTypes(int count, const char* const* texts, std::vector<int>* codes) {
  codes->assign(static_cast<size_t>(std::max(count, 0)), -1);
  for (int i = 0; i < count; ++i) {
    const int code = keyCode(texts[i]);
    (*codes)[static_cast<size_t>(i)] = code;
    if (code == RDM_TARGET_UNKNOWN) return RDM_STS_UNKNOWN_TARGET;
  }
  return 0;
}

// Builds one list out of all the texts; the caller owns it. Codes and texts are read in parallel
// and both need count entries.
FEMEntityList* RDMTargetBuildList(int elementFlag, int count, const int* codes, const char* const* texts) {
  FEMEntityList* list =
      elementFlag ? static_cast<FEMEntityList*>(ElemEntityListNew()) : static_cast<FEMEntityList*>(NodeEntityListNew());
  if (!list) return nullptr;
  bool onlyDefault = true;
  for (int i = 0; i < count; ++i) {
    applyText(*list, codes[i], texts[i]);
    if (codes[i] != RDM_TARGET_DEFAULT) onlyDefault = false;
  }
  // Reached with a count of 0 as well as with nothing but default codes. One other code is enough
  // to prevent it, even when its text added nothing, so a name that is not found does not widen
  // the target.
  if (onlyDefault) list->CopyOrFill(nullptr);
  return list;
}

int RDMToolIdByName(const char* name, int* id) {
  DbRDMToolRecord record{};
  // Starts at -1 so that a query that succeeds without supplying an id is still reported as
  // RDM_STS_NO_TOOL.
  record.id = -1;
  std::snprintf(record.name, sizeof record.name, "%s", name ? name : "");
  record.toolType = 9;
  if (const int st = DbGetRDMTool(&record)) {
    *id = -1;
    return st;
  }
  if (record.id <= 0) {
    *id = -1;
    return RDM_STS_NO_TOOL;
  }
  *id = record.id;
  return 0;
}

// The number starts at offset 14 of the definition; the length test keeps that offset inside the
// string. The result is 0 when no number is there, and the samplers refuse values below 1.
int RDMPathSubdivisions(const char* definition) {
  int n = 0;
  if (definition && std::strlen(definition) > 14 && std::sscanf(definition + 14, "%d", &n) == 1) return n;
  return 0;
}

namespace rdm {

// The old ids are dropped first, so after a failed allocation the target has none. A count of 0 or
// less is a plain way to empty it, and source is then not read.
int RDMTarget::SetIds(int count, const int* source) {
  ids.clear();
  if (count <= 0) return 0;
  try {
    ids.assign(source, source + count);
  } catch (const std::bad_alloc&) {
    return RDM_STS_NO_ID_MEMORY;
  }
  return 0;
}

// Returns a new list that the caller must delete, or null when the target has no list of its own.
FEMEntityList* RDMTarget::GetNodeList() const {
  if (!list) return nullptr;
  NodeEntityList* nodes = NodeEntityListNew();
  if (nodes) list->ToNodeList(nodes);
  return nodes;
}

// Goes through the nodes: the target's list becomes a temporary node list, and the elements are
// derived from that, not taken from the list directly. The caller owns the result.
FEMEntityList* RDMTarget::GetElemList() const {
  std::unique_ptr<FEMEntityList> nodes(GetNodeList());
  if (!nodes) return nullptr;
  ElemEntityList* elems = ElemEntityListNew();
  if (elems) nodes->ToElemList(elems);
  return elems;
}

RDMNodeTarget::RDMNodeTarget(int type, int count, const int* codes, const char* const* texts)
    : RDMTarget(type, FEM_LIST_NODE) {
  list.reset(RDMTargetBuildList(0, count, codes, texts));
}

RDMElemTarget::RDMElemTarget(int type, int count, const int* codes, const char* const* texts)
    : RDMTarget(type, FEM_LIST_ELEM) {
  list.reset(RDMTargetBuildList(1, count, codes, texts));
}

// Starts from an element list. A selection target passes it to CopyOrFill, while other types
// collect the free faces of those elements. When either list cannot be made, the target stays
// without one.
RDMFaceTarget::RDMFaceTarget(int type, int count, const int* codes, const char* const* texts)
    : RDMTarget(type, FEM_LIST_FACE) {
  std::unique_ptr<FEMEntityList> elems(RDMTargetBuildList(1, count, codes, texts));
  std::unique_ptr<FEMEntityList> faces(FaceEntityListNew());
  if (!elems || !faces) return;
  if (type == RDM_TARGET_SELECT)
    faces->CopyOrFill(elems.get());
  else
    faces->AddFreeFaces(elems.get());
  list = std::move(faces);
}

// Works like the face target, with RDM_TARGET_PATH_POINTS as the type that goes to CopyOrFill and
// the edges of free faces for the rest.
RDMEdgeTarget::RDMEdgeTarget(int type, int count, const int* codes, const char* const* texts)
    : RDMTarget(type, FEM_LIST_EDGE) {
  std::unique_ptr<FEMEntityList> elems(RDMTargetBuildList(1, count, codes, texts));
  std::unique_ptr<FEMEntityList> edges(EdgeEntityListNew());
  if (!elems || !edges) return;
  if (type == RDM_TARGET_PATH_POINTS)
    edges->CopyOrFill(elems.get());
  else
    edges->AddFreeFaceEdges(elems.get());
  list = std::move(edges);
}

}  // namespace rdm

// ---- paths ---------------------------------------------------------------------------------------

namespace {

// One picked element edge: its element position, the element node slots
// along it end to end, and its end node positions.
struct PathEdge {
  // Slots count from 0 within the element's own nodes, whereas first and last are node positions
  // in the entity index, which can be compared between elements.
  int elem = -1;
  std::vector<int> slots;
  int first = -1;
  int last = -1;
};

// The nodes of element e lie in elemNodes from elemNodeStart[e] up to, but not including,
// elemNodeStart[e + 1]; the result is relative to that start, or -1 when the node is not one of
// them.
int elemSlotOf(const FEMIndex& x, int e, int nodePosition) {
  for (int k = x.elemNodeStart[e]; k < x.elemNodeStart[e + 1]; ++k)
    if (x.elemNodes[static_cast<size_t>(k)] == nodePosition) return k - x.elemNodeStart[e];
  return -1;
}

// The node slots of a bar, end to end: the topology's edge row when it
// matches the bar's current view, else the view in order.
std::vector<int> barSlots(const FEMIndex& x, int e) {
  const int first = x.elemViewFirst[e], n = x.elemViewCount[e];
  // The callers take the first and last slot as the ends of the bar. Two nodes satisfy that in
  // either case, but with more the stored order may put a middle node last, so the topology's edge
  // row is asked.
  if (n > 2 && first == 0)
    if (const DbElemTopRecord* r = DbElemTopCacheLoad(x.elemTopologies[e], nullptr))
      if (r->edgeCount >= 1 && r->nodesPerEdge == n && r->edgeValues >= n) {
        std::vector<int> slots(r->edges, r->edges + n);
        // The edge row counts from 1: a row 1, 3, 2 becomes the slots 0, 2, 1, with the middle
        // node between the ends. A row with a slot outside 0..n-1 is dropped in favour of the view
        // order.
        for (int& s : slots) --s;
        if (std::all_of(slots.begin(), slots.end(), [n](int s) { return s >= 0 && s < n; })) return slots;
      }
  std::vector<int> slots;
  for (int k = 0; k < n; ++k) slots.push_back(first + k);
  return slots;
}

// Fills the edge for one element, or returns false when the pick does not lead to a usable edge. A
// bar is its own edge; for other shapes the two sub-numbers of the pick select one, and both must
// be non-zero.
bool pickedEdge(const FEMIndex& x, const FEMPickItem& item, int e, PathEdge* edge) {
  edge->elem = e;
  edge->slots.clear();
  if (x.elemShapes[e] + 3 == 2) {
    edge->slots = barSlots(x, e);
  } else {
    if (item.sub1 == 0 || item.sub2 == 0) return false;
    const int local = FEMConnectPickEdge(e, item.sub1, item.sub2);
    int nodes[16];
    const int n = local < 0 ? 0 : FEMConnectEdgeNodeList(e, local, nodes);
    for (int i = 0; i < n; ++i) {
      const int slot = elemSlotOf(x, e, nodes[i]);
      // The connectivity gives node positions, but the weights are stored per element slot, so
      // each node has to be found in the element.
      if (slot < 0) return false;
      edge->slots.push_back(slot);
    }
  }
  // The upper limit of 4 matches the fixed xyz and w buffers in sampleEdges; raising it means
  // enlarging them. An edge that was not found arrives here with no slots and is refused as well.
  if (edge->slots.size() < 2 || edge->slots.size() > 4) return false;
  const int base = x.elemNodeStart[e];
  edge->first = x.elemNodes[static_cast<size_t>(base + edge->slots.front())];
  edge->last = x.elemNodes[static_cast<size_t>(base + edge->slots.back())];
  // A negative position marks an end node that is not in the index, and the edge could not be
  // joined to its neighbours.
  return edge->first >= 0 && edge->last >= 0;
}

}  // namespace

namespace rdm {

// Only the first code and text are used. Without a definition the target is left empty and no
// sampling takes place.
RDMPathTarget::RDMPathTarget(int type, int definitionGiven, const int* codes, const char* const* texts,
                             int repeatShared)
    : RDMTarget(type, FEM_LIST_ELEM) {
  if (!definitionGiven) return;
  switch (codes[0]) {
    case RDM_TARGET_PATH_EDGES:
      status = sampleEdges(texts[0], repeatShared);
      break;
    case RDM_TARGET_PATH_POINTS:
      status = samplePoints(texts[0]);
      break;
    case RDM_TARGET_PATH_CURVES:
      status = sampleCurves(texts[0]);
      break;
    default:
      status = RDM_STS_PATH_KIND;
      break;
  }
  // A sampler may fail after it has filled part of the arrays, so they are emptied together to
  // keep them of matching length.
  if (status != 0) {
    pointCount = 0;
    elemPositions.clear();
    weights.clear();
    points.clear();
    distances.clear();
    return;
  }
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  if (!elems) {
    status = RDM_STS_EMPTY_PATH;
    pointCount = 0;
    return;
  }
  elems->AddPositions(pointCount, elemPositions.data(), nullptr);
  list = std::move(elems);
}

// Collects the picked edges in pick order, then walks them end to end and places n + 1 points on
// each, from t = 0 to 1. Edges that touch are joined into one run with a running distance.
int RDMPathTarget::sampleEdges(const char* definition, int repeatShared) {
  const int n = RDMPathSubdivisions(definition);
  const char* colon = definition ? std::strchr(definition, ':') : nullptr;
  // The pick list is whatever follows the second colon of the definition.
  colon = colon ? std::strchr(colon + 1, ':') : nullptr;
  if (n < 1 || !colon) return RDM_STS_EMPTY_PATH;
  if (FEMIndexValidate() != 0 || !FEMIndexGet()) return RDM_STS_EMPTY_PATH;
  const FEMIndex& x = *FEMIndexGet();
  std::vector<FEMPickItem> items;
  if (ResPickList().decodeWithLookup(colon + 1, &items) != 0) return RDM_STS_EMPTY_PATH;

  std::vector<PathEdge> edges;
  for (const FEMPickItem& item : items) {
    if (item.classCode != 4 || item.entityType != 2) continue;
    long step = item.step;
    // A step of 0 means one by one towards the last id: first 9 and last 7 give 9, 8, 7. The loop
    // condition below turns with the sign.
    if (step == 0) step = item.first <= item.last ? 1 : -1;
    for (long id = item.first; step > 0 ? id <= item.last : id >= item.last; id += step) {
      const int e = FEMIndexElemPosition(static_cast<int>(id));
      PathEdge edge;
      // Ids without an element, or whose pick gives no usable edge, are passed over; the path
      // fails only when no edge is left.
      if (e >= 0 && e < x.elemCount && pickedEdge(x, item, e, &edge)) edges.push_back(std::move(edge));
    }
  }
  if (edges.empty()) return RDM_STS_EMPTY_PATH;
  stride = 0;
  // The largest node count among the picked elements becomes the common width of the weight rows,
  // so that a slot of any of them fits and row p starts at p * stride.
  for (const PathEdge& edge : edges)
    stride = std::max(stride, x.elemNodeStart[edge.elem + 1] - x.elemNodeStart[edge.elem]);

  int previousEnd = -1;
  float xyz[3 * 4], w[4], at[3];
  for (size_t k = 0; k < edges.size(); ++k) {
    const PathEdge& edge = edges[k];
    // An edge that touches the end of the previous one is walked away from it. Otherwise the next
    // edge decides: with ends 8-5 followed by 8-3, node 8 is shared at the start, so the first
    // edge is walked backwards, from 5 to 8, and the second continues from there.
    bool backwards = false, continues = false;
    if (k > 0 && edge.first == previousEnd) {
      continues = true;
    } else if (k > 0 && edge.last == previousEnd) {
      continues = backwards = true;
    } else if (k + 1 < edges.size()) {
      const PathEdge& next = edges[k + 1];
      const bool endShared = edge.last == next.first || edge.last == next.last;
      const bool startShared = edge.first == next.first || edge.first == next.last;
      backwards = !endShared && startShared;
    }
    previousEnd = backwards ? edge.first : edge.last;
    const int m = static_cast<int>(edge.slots.size());
    const int base = x.elemNodeStart[edge.elem];
    for (int i = 0; i < m; ++i) {
      const int node = x.elemNodes[static_cast<size_t>(base + edge.slots[static_cast<size_t>(i)])];
      for (int c = 0; c < 3; ++c) xyz[3 * i + c] = static_cast<float>(x.nodeXyz[3 * static_cast<size_t>(node) + c]);
    }
    // A continuing edge starts with the point the previous one ended on. With n = 4 the first edge
    // gives 5 points and a continuing one 4, or 5 when repeatShared asks for the shared point
    // again.
    for (int j = (continues && !repeatShared) ? 1 : 0; j <= n; ++j) {
      // Walking backwards reverses only the parameter. Nodes and slots keep their order, so the
      // weights below still belong to the right slots.
      const float t =
          backwards ? static_cast<float>(n - j) / static_cast<float>(n) : static_cast<float>(j) / static_cast<float>(n);
      ElemTopoEvalShapeFunctions(m, 3, xyz, t, at);
      ElemTopoEvalShapeFunctionsAt(m, t, w);
      float distance = 0.0f;
      // The distance adds the straight length from the previous point. It restarts at 0 where an
      // edge does not continue the path; a repeated shared point adds a length of 0.
      if (!points.empty() && (continues || j > 0)) {
        const float* last = &points[points.size() - 3];
        distance =
            distances.back() + std::sqrt((at[0] - last[0]) * (at[0] - last[0]) + (at[1] - last[1]) * (at[1] - last[1]) +
                                         (at[2] - last[2]) * (at[2] - last[2]));
      }
      points.insert(points.end(), at, at + 3);
      distances.push_back(distance);
      elemPositions.push_back(edge.elem);
      const size_t row = weights.size();
      // The row is filled with zeros first, so element nodes off the edge have no influence on an
      // interpolated value.
      weights.resize(row + static_cast<size_t>(stride), 0.0f);
      for (int i = 0; i < m; ++i) weights[row + static_cast<size_t>(edge.slots[static_cast<size_t>(i)])] = w[i];
    }
  }
  pointCount = static_cast<int>(distances.size());
  return pointCount > 0 ? 0 : RDM_STS_EMPTY_PATH;
}

namespace {

// A coordinate as a single-precision float: magnitudes below the smallest
// normal float become 0, those beyond the float range are clamped.
float toFloat(double v) {
  // A NaN fails these three comparisons and is passed on unchanged.
  if (std::fabs(v) < 1.1754944e-38) return 0.0f;
  if (v > 3.4028235e38) return 3.4028235e38f;
  if (v < -3.4028235e38) return -3.4028235e38f;
  return static_cast<float>(v);
}

}  // namespace

// Reduces the pick list to control points and joins them by straight segments of n equal parts.
// The samples are not tied to elements yet; locate does that.
int RDMPathTarget::samplePoints(const char* definition) {
  const int n = RDMPathSubdivisions(definition);
  const char* colon = definition ? std::strchr(definition, ':') : nullptr;
  colon = colon ? std::strchr(colon + 1, ':') : nullptr;
  if (n < 1 || !colon) return RDM_STS_EMPTY_PATH;
  if (FEMIndexValidate() != 0 || !FEMIndexGet()) return RDM_STS_EMPTY_PATH;
  const FEMIndex& x = *FEMIndexGet();
  std::vector<FEMPickItem> items;
  if (ResPickList().decodeWithLookup(colon + 1, &items) != 0) return RDM_STS_EMPTY_PATH;
  // The control points in pick-list order.
  std::vector<float> control;
  for (const FEMPickItem& item : items) {
    // This kind of pick carries its own coordinates, so no lookup is needed.
    if (item.classCode == 3 && item.entityType == 9) {
      control.insert(control.end(), {item.x, item.y, item.z});
      continue;
    }
    const bool geometryPoints = item.classCode == 3 && item.entityType == 1;
    const bool nodes = item.classCode == 4 && item.entityType == 1;
    if (!geometryPoints && !nodes) continue;
    long step = item.step;
    if (step == 0) step = item.first <= item.last ? 1 : -1;
    for (long label = item.first; step > 0 ? label <= item.last : label >= item.last; label += step) {
      if (nodes) {
        const int p = FEMIndexNodePosition(static_cast<int>(label));
        // A label without a node, like a geometry point that cannot be read further down, is left
        // out, and its neighbours in the list are then joined directly.
        if (p < 0 || p >= x.nodeCount) continue;
        for (int k = 0; k < 3; ++k) control.push_back(toFloat(x.nodeXyz[3 * static_cast<size_t>(p) + k]));
      } else {
        int id = 0, st = 0;
        float xyz[3] = {0, 0, 0};
        if (DbGetPointIdByLabel(static_cast<int>(label), &id) != 0) continue;
        SgmDbGetPoint(id, xyz, &st);
        if (st == 0) control.insert(control.end(), xyz, xyz + 3);
      }
    }
  }
  const size_t k = control.size() / 3;
  if (k == 0) return RDM_STS_EMPTY_PATH;
  std::vector<float> sampled;
  std::vector<float> along;
  // The first control point is sampled once and each later one adds n samples ending on itself, so
  // 3 points with n = 4 give 9 samples. A single control point gives one sample at distance 0.
  for (size_t c = 0; c < k; ++c) {
    const float* a = &control[3 * c];
    if (c == 0) {
      sampled.insert(sampled.end(), a, a + 3);
      along.push_back(0.0f);
      continue;
    }
    const float* from = &control[3 * (c - 1)];
    for (int j = 1; j <= n; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(n);
      float at[3];
      for (int q = 0; q < 3; ++q) at[q] = from[q] + t * (a[q] - from[q]);
      const float* last = &sampled[sampled.size() - 3];
      const float d = std::sqrt((at[0] - last[0]) * (at[0] - last[0]) + (at[1] - last[1]) * (at[1] - last[1]) +
                                (at[2] - last[2]) * (at[2] - last[2]));
      along.push_back(along.back() + d);
      sampled.insert(sampled.end(), at, at + 3);
    }
  }
  return locate(sampled, along);
}

// Places n + 1 points at equal arc length on each distinct curve and joins curves that share an
// end vertex, by the same rules of direction as sampleEdges.
int RDMPathTarget::sampleCurves(const char* definition) {
  const int n = RDMPathSubdivisions(definition);
  const char* colon = definition ? std::strchr(definition, ':') : nullptr;
  colon = colon ? std::strchr(colon + 1, ':') : nullptr;
  if (n < 1 || !colon) return RDM_STS_EMPTY_PATH;
  // The distinct curves of the pick list, the room grown until they fit.
  std::vector<int> curves(64);
  for (;;) {
    int count = static_cast<int>(curves.size());
    if (FemUExtractUniqueCurveIdsC(colon + 1, &count, curves.data()) != 0) return RDM_STS_EMPTY_PATH;
    // A count equal to the room may mean that ids were cut off, so only a smaller one is accepted;
    // otherwise the room doubles, 64 to 128 and so on, and the extraction is repeated.
    if (count < static_cast<int>(curves.size())) {
      curves.resize(static_cast<size_t>(std::max(count, 0)));
      break;
    }
    curves.resize(curves.size() * 2);
  }
  if (curves.empty()) return RDM_STS_EMPTY_PATH;
  const size_t m = curves.size();
  std::vector<int> starts(m, 0), ends(m, 0);
  for (size_t c = 0; c < m; ++c) {
    int vertices = 0;
    SgmDbGetEdgeVertexCount(curves[c], &vertices, &starts[c], &ends[c]);
  }
  // Vertex ids of 0 or less stand for no vertex here; without the test, two curves whose ids
  // stayed 0 would seem to be joined.
  auto shared = [](int vertex, int a, int b) { return vertex > 0 && (vertex == a || vertex == b); };
  std::vector<float> fractions(static_cast<size_t>(n) + 1), u(fractions.size());
  for (int j = 0; j <= n; ++j) fractions[static_cast<size_t>(j)] = static_cast<float>(j) / static_cast<float>(n);
  std::vector<float> sampled, along;
  int pathEnd = 0;
  for (size_t c = 0; c < m; ++c) {
    const int32_t* stored = nullptr;
    if (SgmUGetCurveBlobById(curves[c], &stored) != 0 || !stored) continue;
    // The arc-length routines take the blob by reference and only read it.
    int32_t* blob = const_cast<int32_t*>(stored);
    float length = -1.0f;
    // When the length cannot be read, or is negative, it is computed from the curve data instead.
    if (SgmGetCurveLength(curves[c], &length) != 0 || length < 0.0f) length = SgmCurveLengthFromBlob(blob);
    // Turns the equally spaced length fractions into curve parameters, since equal steps in the
    // parameter need not be equal in length. A curve that cannot be converted is left out.
    if (SgmCurveConvertSToU(blob, n + 1, fractions.data(), u.data()) != 0) continue;
    bool backwards = false, continues = false;
    if (c > 0 && starts[c] > 0 && starts[c] == pathEnd) {
      continues = true;
    } else if (c > 0 && ends[c] > 0 && ends[c] == pathEnd) {
      continues = backwards = true;
    } else {
      const bool next = c + 1 < m;
      backwards = next && !shared(ends[c], starts[c + 1], ends[c + 1]) && shared(starts[c], starts[c + 1], ends[c + 1]);
    }
    pathEnd = backwards ? starts[c] : ends[c];
    // Distances grow by length / n and not by the chord between samples. A curve of length 10 with
    // n = 4 gives 0, 2.5, 5, 7.5, 10, and a continuing one of length 8 goes on with 12, 14, 16,
    // 18.
    const float step = length / static_cast<float>(n);
    for (int j = continues ? 1 : 0; j <= n; ++j) {
      const int k = backwards ? n - j : j;
      float point[12] = {};
      int st = 0;
      SgmCurveEvaluate(blob, u[static_cast<size_t>(k)], 0, point, &st);
      if (st != 0) continue;
      // A curve that does not continue the path starts its distances at 0 again.
      const bool first = !continues && j == 0;
      along.push_back(first || along.empty() ? 0.0f : along.back() + step);
      sampled.insert(sampled.end(), point, point + 3);
    }
  }
  if (sampled.empty()) return RDM_STS_EMPTY_PATH;
  return locate(sampled, along);
}

// Finds the element of the current group around each sample and takes over its weights. Samples
// without an element are dropped but the others keep their distances, so a gap in the model shows
// as a jump in distance. The path is empty only when no sample is found.
int RDMPathTarget::locate(const std::vector<float>& sampled, const std::vector<float>& along) {
  int group = 0, most = 0;
  if (DbGetCurrentGroupId(&group) != 0 || ResGroupMaxNodes(group, &most) != 0 || most <= 0) return RDM_STS_EMPTY_PATH;
  const int count = static_cast<int>(along.size());
  std::vector<float> w(static_cast<size_t>(count) * static_cast<size_t>(most));
  std::vector<int> elems(static_cast<size_t>(count)), missing(static_cast<size_t>(count));
  if (GroupLocatePoints(group, count, sampled.data(), most, w.data(), elems.data(), nullptr, missing.data()) != 0)
    return RDM_STS_EMPTY_PATH;
  // The rows have the width of the group's largest node count, as passed to the location call;
  // Interpolate relies on stride being the same number.
  stride = most;
  for (int p = 0; p < count; ++p) {
    if (missing[static_cast<size_t>(p)]) continue;
    points.insert(points.end(), &sampled[3 * static_cast<size_t>(p)], &sampled[3 * static_cast<size_t>(p)] + 3);
    distances.push_back(along[static_cast<size_t>(p)]);
    // The location call reports element ids, while the path stores index positions, as sampleEdges
    // does.
    elemPositions.push_back(FEMIndexElemPosition(elems[static_cast<size_t>(p)]));
    weights.insert(weights.end(), &w[static_cast<size_t>(p) * most], &w[static_cast<size_t>(p) * most] + most);
  }
  pointCount = static_cast<int>(distances.size());
  return pointCount > 0 ? 0 : RDM_STS_EMPTY_PATH;
}

// Values are laid out slot by slot with their components together, in the node order of the
// point's element. Each output is the weighted sum over the slots: weights 0.25 and 0.75 on the
// values 10 and 20 give 17.5. A point out of range gives zeros.
void RDMPathTarget::Interpolate(int point, int components, const float* values, float* out) const {
  for (int j = 0; j < components; ++j) out[j] = 0.0f;
  if (point < 0 || point >= pointCount) return;
  const FEMIndex* x = FEMIndexGet();
  const int e = elemPositions[static_cast<size_t>(point)];
  // Limits the sum to the element's own node count, so values need hold no more slots than that
  // even when stride is larger. Without an index, or for a position outside it, the full stride is
  // read.
  const int slots =
      x && e >= 0 && e < x->elemCount ? std::min(stride, x->elemNodeStart[e + 1] - x->elemNodeStart[e]) : stride;
  const float* w = &weights[static_cast<size_t>(point) * static_cast<size_t>(stride)];
  for (int i = 0; i < slots; ++i)
    for (int j = 0; j < components; ++j) out[j] += w[i] * values[static_cast<size_t>(i) * components + j];
}

}  // namespace rdm
