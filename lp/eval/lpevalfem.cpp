// Location, GeometryDefinition, Label and Id of nodes, elements, MPCs and
// connectors.
#include "lp/eval/lpevalfem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"

namespace {

// These codes go to the item functions as they are, and four of them also arrive as the attribute
// argument of LpEvalFemSublist, so they must keep their values.
enum {
  kFemAttrId = 1,
  kFemAttrLabel = 2,
  kFemAttrGeometry = 3,
  kFemAttrOrigin = 7,
  kFemAttrLocation = 11,
  kFemAttrClassName = 15,
  kFemAttrTopologyId = 16,
  kFemAttrDimensionality = 17,
  kFemAttrFaceNumber = 18,
  kFemAttrEdgeNumber = 19,
  kFemAttrVertexNumber = 20,
  kFemAttrNodeCount = 21,
  kFemAttrNodeList = 22,
};

constexpr int kFemConnectorMissing = 13000243;
// Layout of the element record as used here: word 0 the id, word 1 the node count, words 3 to 66
// up to 64 node ids, word 67 the topology code.
constexpr int kFemElemRecordWords = 70;
constexpr int kFemElemMaxNodes = 64;

// The text that names the entity: the Id attribute's first value, else the
// Label attribute's.
struct LpFemSource {
  // The item is kept beside its text so that the element evaluator can rewrite the value it came
  // from.
  LpNode* item = nullptr;
  const char* text = nullptr;
  bool fromLabel = false;
};

// An Id item without a value counts as missing, and the Label is tried next. Returns false when
// neither gives a text.
bool lpFemSource(LpNode* sublist, LpFemSource* source) {
  source->item = LpItemFind(sublist, kFemAttrId);
  source->text = LpItemFirstValue(source->item);
  source->fromLabel = false;
  if (!source->text) {
    source->item = LpItemFind(sublist, kFemAttrLabel);
    source->text = LpItemFirstValue(source->item);
    source->fromLabel = true;
  }
  return source->text != nullptr;
}

void lpFemNotice(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// The entity's id from the sublist: 0 with *id set, the error recorded under
// missingAttribute with missingCode when nothing names it, or the status of
// the number read. The notice is printed when the number came from a label.
int lpFemReadId(LpEvalStore* store, LpNode* sublist, int missingAttribute, int missingCode, const char* notice,
                int* id) {
  // If recording the error fails, that status is returned in place of missingCode. A number that
  // cannot be read is returned without being recorded in the sublist.
  LpFemSource source;
  if (!lpFemSource(sublist, &source)) {
    if (int st = LpItemError(store, sublist, missingAttribute, missingCode)) return st;
    return missingCode;
  }
  if (int st = LpAtoi(source.text, id)) return st;
  if (notice && source.fromLabel) lpFemNotice(notice);
  return 0;
}

// Records a failure under the attribute and returns its status.
int lpFemFail(LpEvalStore* store, LpNode* sublist, int attribute, int status) {
  // A failure to record hides the original status, so the caller sees the later of the two.
  if (int st = LpItemError(store, sublist, attribute, status)) return st;
  return status;
}

int lpFemAppendInt(LpEvalStore* store, LpNode* sublist, int attribute, int value) {
  LpNode* item = nullptr;
  if (int st = LpItemIntValue(store, attribute, value, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

// The coordinates are written only when the read succeeds; on failure xyz keeps what it held.
int lpFemReadNode(int id, float xyz[3]) {
  DbNodeQueryRecord record{};
  record.id = id;
  if (int st = DbFGetNodeRecord(&record)) return st;
  std::memcpy(xyz, record.xyz, sizeof record.xyz);
  return 0;
}

// The id goes in through word 0 of the same buffer that receives the record, so the caller must
// supply kFemElemRecordWords words.
int lpFemReadElement(int id, int* record) {
  record[0] = id;
  return DbFGetElemRecord(record);
}

// Only the status matters here: the values the query delivers are dropped, which makes this a test
// that the MPC can be read.
int lpFemReadMpc(int id) {
  int typeId = 0, reserved = 0, frameId = 0, sequence = 0, subCount = 0, terms = 0, position = 0, dofs = 0;
  float constant = 0;
  return DbGetMpc(id, &typeId, &reserved, &frameId, &constant, &sequence, &subCount, &terms, &position, &dofs);
}

// The existence test gives a yes or no, which is turned into a status so that the four classes can
// be handled alike.
int lpFemReadConnector(int id) { return DbConnectorExists(id) ? 0 : kFemConnectorMissing; }

// Kinds of read of the four classes.
enum LpFemClass { kFemNode = 1, kFemElement = 2, kFemMpc = 3, kFemConnector = 4 };

// Reads the entity and drops the data. A class outside the first three is taken as a connector, so
// the class must have been checked beforehand, as LpEvalFemSublist does.
int lpFemExists(int femClass, int id) {
  float xyz[3];
  int record[kFemElemRecordWords];
  switch (femClass) {
    case kFemNode:
      return lpFemReadNode(id, xyz);
    case kFemElement:
      return lpFemReadElement(id, record);
    case kFemMpc:
      return lpFemReadMpc(id);
    default:
      return lpFemReadConnector(id);
  }
}

// Label (from the Id) and Id (from the Label) of any class; nodes and
// elements gain the attribute, MPCs and connectors are only tested.
int lpFemIdOrLabel(LpEvalStore* store, LpNode* sublist, int femClass, int attribute, int missingCode,
                   const char* notice) {
  // An attribute already present ends the work at once, without testing that the entity exists.
  if (LpItemFind(sublist, attribute)) return 0;
  int id = 0;
  if (int st = lpFemReadId(store, sublist, attribute, missingCode, notice, &id)) return st;
  // The number is checked against the database before it is appended, so an id that cannot be read
  // does not become a Label or an Id.
  if (int st = lpFemExists(femClass, id)) return lpFemFail(store, sublist, attribute, st);
  if (femClass == kFemMpc || femClass == kFemConnector) return 0;
  // Id and Label carry the same number: a node with Id 12 gains Label 12, and the other way round.
  return lpFemAppendInt(store, sublist, attribute, id);
}

// GeometryDefinition of an element, MPC or connector: the read status is
// always recorded.
int lpFemNoGeometry(LpEvalStore* store, LpNode* sublist, LpNode** replacement, int femClass, int missingCode,
                    const char* notice) {
  *replacement = nullptr;
  int id = 0;
  // A missing name is recorded under kFemAttrOrigin, while the read status below goes under the
  // geometry attribute.
  if (int st = lpFemReadId(store, sublist, kFemAttrOrigin, missingCode, notice, &id)) return st;
  const int status = lpFemExists(femClass, id);
  // Status 0 is recorded too, so an entity that exists also gets an entry here, and *replacement
  // stays null in each case.
  if (int st = LpItemError(store, sublist, kFemAttrGeometry, status)) return st;
  return status;
}

// The element's topology tables, read in place from the topology cache.
struct LpFemTopology {
  // The record belongs to the topology cache. The name points into it and the two entry functions
  // read its tables, so read() must have succeeded before they are used.
  const DbElemTopRecord* rec = nullptr;
  int code = 0;
  const char* name = "";
  int dimensionality = 0;
  int nodesPerEdge = 0;
  int edgeCount = 0;
  int faceCount = 0;
  int edgesPerFace = 0;
  int nodesPerFace = 0;

  int read(int topology) {
    // Code 0 skips the cache and goes straight to the accessor, which supplies the status.
    rec = topology != 0 ? DbElemTopCacheLoad(topology, nullptr) : nullptr;
    if (!rec) {
      // The accessor's status for a topology that cannot be found.
      int missing = topology;
      const int st = DbFGetElemTopDef(&missing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
      if (st != 0) return st;
      // The accessor got the code by address, so the second lookup uses whatever value it left
      // there.
      rec = DbElemTopCacheLoad(missing, nullptr);
      if (!rec) return DB_STS_ETOP_DEF_CODE_NOT_FOUND;
    }
    code = rec->code;
    name = rec->name;
    dimensionality = rec->dimensionality;
    nodesPerEdge = rec->nodesPerEdge;
    edgeCount = rec->edgeCount;
    faceCount = rec->faceCount;
    edgesPerFace = rec->edgesPerFace;
    nodesPerFace = rec->nodesPerFace;
    return 0;
  }
  // Entry k (0-based) of the row of 1-based face f; 0 outside the table.
  int faceEntry(int f, int k) const {
    // The face table starts with one word per face, followed by a row per face holding its edge
    // numbers and then its node positions. With 6 faces, 4 edges and 1 node per face, edge slot 0
    // of face 2 is at 6 + 1 * 5 + 0 = 11.
    const int leading = std::min(rec->faceCount, rec->faceValues);
    const int width = edgesPerFace + nodesPerFace;
    // Computed in 64 bits so that a large face number cannot overflow before the range test on the
    // next line.
    const long long at = leading + static_cast<long long>(f - 1) * width + k;
    if (f < 1 || f > faceCount || k < 0 || k >= width || at >= rec->faceValues) return 0;
    return rec->faces[at];
  }
  // Position (1-based) of node m (0-based) of 1-based edge e; 0 outside.
  int edgeEntry(int e, int m) const {
    // Edges are stored one after another without a leading block: with 3 nodes per edge, node 1 of
    // edge 2 is at 1 * 3 + 1 = 4.
    const long long at = static_cast<long long>(e - 1) * nodesPerEdge + m;
    if (e < 1 || e > edgeCount || m < 0 || m >= nodesPerEdge || at >= rec->edgeValues) return 0;
    return rec->edges[at];
  }
};

// Turns a 1-based position in the element into a node id: position 1 is word 3 and position 64 is
// word 66. The bound keeps word 67, the topology code, from being read as a node; other positions
// give 0.
int lpFemNodeAt(const int* record, int position) {
  return position >= 1 && position <= kFemElemMaxNodes ? record[2 + position] : 0;
}

// The node ids of an element or of one of its faces, edges or vertices, in
// storage that one thread's evaluations share.
struct LpFemNodeList {
  std::vector<int>& ids;
  // Clears the shared vector but keeps its capacity for the next element. Two lists alive at once
  // on one thread would overwrite each other, so an evaluator may hold only one.
  LpFemNodeList() : ids(storage()) { ids.clear(); }
  static std::vector<int>& storage() {
    thread_local std::vector<int> kept;
    return kept;
  }
  void add(int id) { ids.push_back(id); }
  // A linear search, which is enough for the few nodes of a face.
  bool listed(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  int count() const { return static_cast<int>(ids.size()); }
};

}  // namespace

// Appends the node's three coordinates as its Location. A sublist that already has a Location is
// left alone, so calling this again adds nothing.
int LpaEvalFiniteElementNode(LpEvalStore* store, LpNode* sublist) {
  if (LpItemFind(sublist, kFemAttrLocation)) return 0;
  int id = 0;
  if (int st = lpFemReadId(store, sublist, kFemAttrLocation, 14000152,
                           "LpaEvalFiniteElementNode is trying to query a node by label: using id instead", &id))
    return st;
  float xyz[3];
  if (int st = lpFemReadNode(id, xyz)) return lpFemFail(store, sublist, kFemAttrLocation, st);
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, kFemAttrLocation, xyz, 3, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

// Runs in three stages: split the text into the element number and up to three sub-entity numbers,
// check and record those numbers, then collect the node ids they select. TopologyId marks a
// sublist that has already been evaluated. Items appended before a failure stay in the sublist.
int LpaEvalFiniteElementElement(LpEvalStore* store, LpNode* sublist) {
  if (LpItemFind(sublist, kFemAttrTopologyId)) return 0;
  LpFemSource source;
  if (!lpFemSource(sublist, &source)) return lpFemFail(store, sublist, kFemAttrTopologyId, 14000153);
  // The whole text is needed, not just the number lpFemReadId would give, because the sub-entity
  // numbers follow in it.
  const std::string text = source.text;
  int id = 0;
  if (int st = LpAtoi(text.c_str(), &id)) return st;
  int record[kFemElemRecordWords];
  if (int st = lpFemReadElement(id, record)) return lpFemFail(store, sublist, kFemAttrTopologyId, st);
  LpFemTopology topology;
  if (int st = topology.read(record[67])) return lpFemFail(store, sublist, kFemAttrTopologyId, st);

  // Face, edge and vertex numbers after the element number.
  int numbers[3] = {-1, -1, -1};
  int given = 0;
  if (text.size() > 1) {
    // The last character is not examined, so a dot at the very end starts no number. A fourth
    // number is refused, since the array holds three.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '.') continue;
      if (given == 3) return lpFemFail(store, sublist, kFemAttrTopologyId, 14000156);
      if (int st = LpAtoi(text.c_str() + i + 1, &numbers[given])) return st;
      ++given;
    }
  }
  int face = numbers[0], edge = numbers[1], vertex = numbers[2];
  if (given > 0) {
    // Sixteen characters hold any 32-bit number with its sign and terminator.
    char bare[16];
    LpIntToText(id, bare);
    // The naming item is cut back to the element number, "12.3" becoming "12", because the
    // sub-entity numbers now get items of their own. This happens before they are range-checked,
    // so it stands even if one is refused.
    if (int st = LpItemSetFirstValue(store, source.item, bare)) return st;
    if (face != -1) {
      // Only a solid element has an upper limit from its face count; with fewer dimensions any
      // positive number passes.
      if (face < 1 || (topology.dimensionality == 3 && face > topology.faceCount))
        return lpFemFail(store, sublist, kFemAttrFaceNumber, 14000158);
      if (int st = lpFemAppendInt(store, sublist, kFemAttrFaceNumber, face)) return st;
      // Below three dimensions the topology's first face row serves for the lookups. The item
      // appended just above keeps the number as it was written.
      if (topology.dimensionality < 3) face = 1;
    }
    if (edge != -1) {
      // The edge counts within the face, not within the element, so its limit is edgesPerFace. An
      // element below two dimensions accepts edge 1 only.
      if (edge < 1 || edge > topology.edgesPerFace || (topology.dimensionality < 2 && edge != 1))
        return lpFemFail(store, sublist, kFemAttrEdgeNumber, 14000159);
      if (int st = lpFemAppendInt(store, sublist, kFemAttrEdgeNumber, edge)) return st;
    }
    if (vertex != -1) {
      // The vertex is one of the two ends of the chosen edge, hence 1 or 2.
      if (vertex != 1 && vertex != 2) return lpFemFail(store, sublist, kFemAttrVertexNumber, 14000160);
      if (int st = lpFemAppendInt(store, sublist, kFemAttrVertexNumber, vertex)) return st;
    }
  }
  LpNode* item = nullptr;
  if (int st = LpItemTextValue(store, kFemAttrClassName, topology.name, &item)) return st;
  if (int st = LpItemAppend(store, sublist, item)) return st;
  if (int st = lpFemAppendInt(store, sublist, kFemAttrTopologyId, topology.code)) return st;
  if (int st = lpFemAppendInt(store, sublist, kFemAttrDimensionality, topology.dimensionality)) return st;

  // Limits the count to the ids the record has room for.
  const int nodeCount = record[1] < kFemElemMaxNodes ? record[1] : kFemElemMaxNodes;
  LpFemNodeList nodes;
  const bool subEntities = topology.dimensionality >= 1 && topology.dimensionality <= 3;
  // Without a face number the list is all nodes in record order. The same goes for a
  // dimensionality outside 1 to 3, whatever numbers were given.
  if (!subEntities || face == -1) {
    for (int k = 1; k <= nodeCount; ++k) nodes.add(lpFemNodeAt(record, k));
  } else if (edge == -1) {
    // Walks the edges of the face in turn. Neighbouring edges share their end nodes, so an end
    // already listed is skipped. Edges (1 4 2), (2 5 3) and (3 6 1) give 1 4 2 5 3 6.
    for (int slot = 0; slot < topology.edgesPerFace; ++slot) {
      const int e = topology.faceEntry(face, slot);
      // A slot holding 0 names no edge, as when a face has fewer edges than the topology's widest
      // row.
      if (e == 0) continue;
      for (int m = 0; m < topology.nodesPerEdge; ++m) {
        const int node = lpFemNodeAt(record, topology.edgeEntry(e, m));
        // Only the ends can be shared between edges, so nodes inside an edge are added without the
        // search.
        const bool end = m == 0 || m == topology.nodesPerEdge - 1;
        if (end && nodes.listed(node)) continue;
        nodes.add(node);
      }
    }
    // The rest of the row holds positions of further nodes of the face, which follow those on its
    // edges; 0 marks an empty slot.
    for (int k = 0; k < topology.nodesPerFace; ++k) {
      const int position = topology.faceEntry(face, topology.edgesPerFace + k);
      if (position != 0) nodes.add(lpFemNodeAt(record, position));
    }
  } else {
    // Translates the edge's place in the face into the element's own edge number, which is what
    // edgeEntry expects.
    const int e = topology.faceEntry(face, edge - 1);
    // The edge passed the general limit above, but this face has nothing in that slot, so it gets
    // the same error as a number out of range.
    if (e == 0) return lpFemFail(store, sublist, kFemAttrEdgeNumber, 14000159);
    if (vertex == -1) {
      for (int m = 0; m < topology.nodesPerEdge; ++m) nodes.add(lpFemNodeAt(record, topology.edgeEntry(e, m)));
    } else {
      // Vertex 1 is the first node of the edge and vertex 2 the last: with 3 nodes per edge,
      // entries 0 and 2. Nodes between the ends cannot be chosen this way.
      nodes.add(lpFemNodeAt(record, topology.edgeEntry(e, vertex == 1 ? 0 : topology.nodesPerEdge - 1)));
    }
  }
  // The count is taken from the list actually built, so it always agrees with the node list
  // appended after it.
  if (int st = lpFemAppendInt(store, sublist, kFemAttrNodeCount, nodes.count())) return st;
  if (int st = LpItemBlock(store, kFemAttrNodeList, nodes.ids.data(), nodes.count(), &item)) return st;
  return LpItemAppend(store, sublist, item);
}

// Only tests that the MPC can be read. Nothing is appended on success, so a second call reads it
// again.
int LpaEvalFiniteElementMPC(LpEvalStore* store, LpNode* sublist) {
  if (LpItemFind(sublist, kFemAttrLocation)) return 0;
  int id = 0;
  if (int st = lpFemReadId(store, sublist, kFemAttrLocation, 14000261,
                           "LpaEvalFiniteElementMPC is trying to query a MPC by label: using id instead", &id))
    return st;
  if (int st = lpFemReadMpc(id)) return lpFemFail(store, sublist, kFemAttrLocation, st);
  return 0;
}

// As for an MPC, success leaves the sublist unchanged; a connector that does not exist is recorded
// under Location as kFemConnectorMissing.
int LpaEvalFiniteElementConnector(LpEvalStore* store, LpNode* sublist) {
  if (LpItemFind(sublist, kFemAttrLocation)) return 0;
  int id = 0;
  if (int st =
          lpFemReadId(store, sublist, kFemAttrLocation, 14000395,
                      "LpaEvalFiniteElementConnector is trying to query a Connector by label: using id instead", &id))
    return st;
  if (int st = lpFemReadConnector(id)) return lpFemFail(store, sublist, kFemAttrLocation, st);
  return 0;
}

// Puts the coordinates into a new Point sublist instead of adding them to the node's own. When
// kFemAttrOrigin is already present it returns 0 with *replacement null, so success does not imply
// a replacement.
int LpaEvalGeometryNode(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  *replacement = nullptr;
  if (LpItemFind(sublist, kFemAttrOrigin)) return 0;
  int id = 0;
  if (int st = lpFemReadId(store, sublist, kFemAttrOrigin, 14000040,
                           "LpaEvalGeometryNode is trying to query a node by label: using id instead", &id))
    return st;
  float xyz[3];
  if (int st = lpFemReadNode(id, xyz)) return lpFemFail(store, sublist, kFemAttrGeometry, st);
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, kFemAttrGeometry, xyz, 3, &item)) return st;
  return LpItemReplacement(store, LP_GEO_POINT, {item}, replacement);
}

int LpaEvalGeometryElement(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  return lpFemNoGeometry(store, sublist, replacement, kFemElement, 14000293,
                         "LpaEvalGeometryElement is trying to query an element by label: using id instead");
}

int LpaEvalGeometryMPC(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  return lpFemNoGeometry(store, sublist, replacement, kFemMpc, 14000294,
                         "LpaEvalFiniteElementMPC is trying to query a MPC by label: using id instead");
}

int LpaEvalGeometryConnector(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  return lpFemNoGeometry(store, sublist, replacement, kFemConnector, 14000398,
                         "LpaEvalFiniteElementConnector is trying to query a Connector by label: using id instead");
}

// No notice is passed in the Label evaluators: they read a name only when the Label item is
// absent, so the number can come from the Id alone.
int LpaEvalLabelNode(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemNode, kFemAttrLabel, 14000197, nullptr);
}

int LpaEvalLabelElement(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemElement, kFemAttrLabel, 14000198, nullptr);
}

// Success adds no Label for an MPC or a connector; it only shows that the Id names one that
// exists.
int LpaEvalLabelMPC(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemMpc, kFemAttrLabel, 14000263, nullptr);
}

int LpaEvalLabelConnector(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemConnector, kFemAttrLabel, 14000397, nullptr);
}

// The Id item is absent whenever a number is read here, so it comes from the Label and the notice
// is printed.
int LpaEvalIdNode(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemNode, kFemAttrId, 14000178,
                        "LpaEvalIdNode is trying to query a node by label: using id instead");
}

int LpaEvalIdElement(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemElement, kFemAttrId, 14000179,
                        "LpaEvalIdElement is trying to query an element by label: using id instead");
}

int LpaEvalIdMPC(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemMpc, kFemAttrId, 14000262,
                        "LpaEvalIdMPC is trying to query a MPC by label: using id instead");
}

int LpaEvalIdConnector(LpEvalStore* store, LpNode* sublist) {
  return lpFemIdOrLabel(store, sublist, kFemConnector, kFemAttrId, 14000396,
                        "LpaEvalIdConnector is trying to query a Connector by label: using id instead");
}

// Picks the evaluator from a table per attribute. *replacement is cleared first and can become
// non-null only for the geometry of a node. An attribute without a table gives the same status as
// an unknown class.
int LpEvalFemSublist(LpEvalStore* store, int attribute, int femClass, LpNode* sublist, LpNode** replacement) {
  *replacement = nullptr;
  using Plain = int (*)(LpEvalStore*, LpNode*);
  using Replacing = int (*)(LpEvalStore*, LpNode*, LpNode**);
  // The entries of each table follow the order of LpFemClass, since the class minus 1 is the
  // index.
  static constexpr Plain kLocation[] = {LpaEvalFiniteElementNode, LpaEvalFiniteElementElement, LpaEvalFiniteElementMPC,
                                        LpaEvalFiniteElementConnector};
  static constexpr Replacing kGeometry[] = {LpaEvalGeometryNode, LpaEvalGeometryElement, LpaEvalGeometryMPC,
                                            LpaEvalGeometryConnector};
  static constexpr Plain kLabel[] = {LpaEvalLabelNode, LpaEvalLabelElement, LpaEvalLabelMPC, LpaEvalLabelConnector};
  static constexpr Plain kId[] = {LpaEvalIdNode, LpaEvalIdElement, LpaEvalIdMPC, LpaEvalIdConnector};
  // Must come before the tables are indexed, and also protects lpFemExists, which would take a
  // stray class for a connector.
  if (femClass < kFemNode || femClass > kFemConnector) return LP_STS_UNKNOWN_CLASS;
  const int k = femClass - 1;
  switch (attribute) {
    case kFemAttrLocation:
      return kLocation[k](store, sublist);
    case kFemAttrGeometry:
      return kGeometry[k](store, sublist, replacement);
    case kFemAttrLabel:
      return kLabel[k](store, sublist);
    case kFemAttrId:
      return kId[k](store, sublist);
    default:
      return LP_STS_UNKNOWN_CLASS;
  }
}
