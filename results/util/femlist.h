// Entity lists: sets of nodes, elements, element faces or element edges of
// the model entity index, kept as bits over index positions. A list is bound
// to the index generation it was made with. A list's position map gives, for
// a set position, the rank of that entity among the set ones: where a data
// object keeps its values.
//
// Storage: node and element lists, bit p of byte p / 8 for position p, with
// count / 8 + 1 bytes (bits at and beyond count stay 0); face lists, one byte
// per element position (bit k: local face k); edge lists, one 16-bit word per
// element position (bit k: local edge k). Local faces and edges are numbered
// as by the face connectivity (results/util/femconnect.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int FEM_LIST_NO_WORK_LIST = 15300001;
constexpr int FEM_LIST_NO_OPERATION = 15300002;
constexpr int FEM_LIST_NO_REGIONS = 15300003;
constexpr int FEM_LIST_NO_MEMORY = 15300004;
constexpr int FEM_LIST_NO_MATERIALS = 15300005;
constexpr int FEM_LIST_BAD_COMBINE = 15300009;

enum FEMEntityKind { FEM_LIST_NODE = 0, FEM_LIST_ELEM = 1, FEM_LIST_FACE = 2, FEM_LIST_EDGE = 3 };

// One decoded pick-list item: class code (4 FEM entities), entity type (1
// node, 2 element, 3 MPC, 4 connector), the range first .. last by step
// (downwards for a step below 1), two sub-indices and the next item.
struct FEMPickItem {
  int classCode = 0;
  int entityType = 0;
  int first = 0;
  int last = 0;
  int step = 1;
  int sub1 = 0;
  int sub2 = 0;
  const FEMPickItem* next = nullptr;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // an immediate point (class 3, type 9)
};

// A walk over a list; several walks may run over one list at once.
struct FEMEntityListIter {
  int position = 0;
  int sub = 0;
};

class DrDataObject;

// A value filter: its name (8 characters compared) and two bounds.
struct FEMValueFilter {
  char name[32];
  float a;
  float b;
};

class FEMEntityList {
 public:
  virtual ~FEMEntityList() = default;

  // Sets the entities named by the FEM items of the chain; 0.
  virtual int AddPickList(const FEMPickItem* chain) = 0;
  // ORs the other list, converted into this kind, into this list.
  void CopyFrom(const FEMEntityList* other);
  // Every entity of the kind.
  virtual void SetAll() = 0;
  // A new empty list of this kind; null on failure.
  virtual FEMEntityList* NewEmpty() const = 0;
  // Members of each group (mode 0: elements and connectors, mode 1:
  // elements only; nodes in both modes), then intersected with the restrict
  // list; the status of the intersection.
  virtual int AddGroups(int count, const int* groupIds, const FEMEntityList* restrict, int mode);
  // Node and element lists: the ids found in the index (or the positions),
  // then intersected with the restrict list. 15300002 for face and edge lists.
  virtual int AddIds(int count, const int* ids, const FEMEntityList* restrict);
  virtual int AddPositions(int count, const int* positions, const FEMEntityList* restrict);
  // Successive NextId (NextPosition) results into out[0 .. n-1]; when the
  // list runs out first, -1 at that slot and -1 returned; else n.
  int GetIds(int n, int* out) const;
  int GetPositions(int n, int* out) const;
  // The next set position (face and edge lists: the next element position
  // with a face or edge), or -1; NextId gives its id.
  virtual int NextPosition(FEMEntityListIter* iter) const = 0;
  int NextId(FEMEntityListIter* iter) const;
  // This list's entities ORed into a list of the target's kind.
  void ToNodeList(FEMEntityList* target) const;
  void ToElemList(FEMEntityList* target) const;
  void ToFaceList(FEMEntityList* target) const;
  void ToEdgeList(FEMEntityList* target) const;
  // Text dump of the ids (or element id and local number pairs).
  virtual void Dump(std::FILE* out) const = 0;

  // Set bits over the whole storage (faces and edges count pairs).
  int Count() const;
  // Operation 0 AND, 1 OR, 2 AND NOT, 3 XOR with the other list (made of
  // this kind from the other, or of every entity when there is none);
  // 15300009 for another operation, 15300001 when no working list is made.
  int Combine(int operation, const FEMEntityList* other);
  int IsEqual(const FEMEntityList* other) const;
  int Contains(const FEMEntityList* other) const;
  // Empties the list and drops its position map.
  void Clear();
  // CopyFrom the other list, or SetAll without one; 0.
  int CopyOrFill(const FEMEntityList* other);
  void BeginIteration(FEMEntityListIter* iter) const;
  // The per-group step of AddGroups on a node or element list; 0.
  int AddGroupMembers(int groupId, int mode);
  // All storage bytes into a list of the same size.
  void CopyBitsTo(FEMEntityList* other) const;
  // Edge lists: the next non-zero edge word from the iterator and its element
  // position in *position; -1 at the end.
  int NextEdgeWord(FEMEntityListIter* iter, int* position) const;
  int IsSet(int position) const { return (bits[position >> 3] >> (position & 7)) & 1; }
  void SetBit(int position) { bits[position >> 3] |= static_cast<uint8_t>(1u << (position & 7)); }
  void ClearBit(int position) { bits[position >> 3] &= static_cast<uint8_t>(~(1u << (position & 7))); }
  // Builds the position map; 0, or 15300004 when a table cannot be made.
  int BuildPositionMap();
  // The rank of a set position among the set positions; -1 when not set.
  int MapPosition(int position) const;
  // This element list becomes the elements all of whose nodes (corner nodes
  // when cornersOnly) lie in the node list.
  void Fill(const FEMEntityList* nodes, int cornersOnly);
  // Decodes a pick-list text with label lookups (through the list
  // processor's service, results/util/respicklist.h), adds its items as
  // AddPickList does, then intersects with the restrict list. The decoder's
  // status when it fails (nothing is added), else the intersection's.
  int AddPickListString(const char* text, const FEMEntityList* restrict);
  // Elements whose property region qualifies: selector 0 by its material, 1
  // by the element type of its definition, 2 by the region id.
  int AddByProperty(int selector, int count, const int* values, const FEMEntityList* restrict);
  // Elements whose topology code is one of the codes.
  int AddByTopology(int count, const int* codes, const FEMEntityList* restrict);
  // Elements of the given element list whose shape is the given shape code
  // (for bars, connectors in their multi-node view as well); the number set.
  int AddByShape(int shape, const FEMEntityList* elems);
  // Free (distinct) faces of the elements of the list (all elements without
  // one).
  int AddFreeFaces(const FEMEntityList* list);
  int AddDistinctFaces(const FEMEntityList* list);
  // Free (all distinct) edges of the free (distinct) faces of the list, or of
  // the list itself when it is a face list.
  int AddFreeFaceEdges(const FEMEntityList* list);
  int AddFaceEdges(const FEMEntityList* list);
  // Corner nodes used by exactly one element of the list.
  int AddUnsharedCornerNodes(const FEMEntityList* list);
  // Keeps the entities whose result values pass the filter ("Maximum": above
  // a, "Minimum": below b, "Range": strictly between a and b, "Exclude":
  // below a or above b): a node by its value, an element only when every
  // value of the element passes. Entities without values are dropped. The
  // number kept; 0 and the list unchanged for another filter name.
  int FilterByValue(const FEMValueFilter& filter, DrDataObject* object);
  void DumpToStdout() const;
  // Dump into the report output of the mode and file name; its status.
  int DumpToOutput(const char* fileName, const char* mode) const;

  int kind = 0;
  int count = 0;
  int storageBytes = 0;
  std::vector<uint8_t> bits;
  int generation = 0;
  std::vector<uint8_t> rankBytes;
  std::vector<int> rankBlocks;
  const int* ids = nullptr;
  bool identityMap = false;

  uint16_t EdgeWord(int position) const {
    return static_cast<uint16_t>(bits[2 * static_cast<size_t>(position)] |
                                 (bits[2 * static_cast<size_t>(position) + 1] << 8));
  }
  void SetEdgeWord(int position, uint16_t word) {
    bits[2 * static_cast<size_t>(position)] = static_cast<uint8_t>(word & 0xFF);
    bits[2 * static_cast<size_t>(position) + 1] = static_cast<uint8_t>(word >> 8);
  }

 protected:
  // Validates the index and sizes the storage; the status.
  int construct(int kind, bool nodesOnly);
  int restrictTo(const FEMEntityList* restrict);
};

class NodeEntityList : public FEMEntityList {
 public:
  // *status: 0, or the status of the index (no elements is accepted), or
  // 15300004 when the storage cannot be made.
  explicit NodeEntityList(int* status);
  int AddPickList(const FEMPickItem* chain) override;
  void SetAll() override;
  FEMEntityList* NewEmpty() const override;
  int NextPosition(FEMEntityListIter* iter) const override;
  void Dump(std::FILE* out) const override;
};

class ElemEntityList : public FEMEntityList {
 public:
  explicit ElemEntityList(int* status);
  int AddPickList(const FEMPickItem* chain) override;
  void SetAll() override;
  FEMEntityList* NewEmpty() const override;
  int NextPosition(FEMEntityListIter* iter) const override;
  void Dump(std::FILE* out) const override;
};

class FaceEntityList : public FEMEntityList {
 public:
  explicit FaceEntityList(int* status);
  int AddPickList(const FEMPickItem* chain) override;
  void SetAll() override;
  FEMEntityList* NewEmpty() const override;
  int AddIds(int count, const int* ids, const FEMEntityList* restrict) override;
  int AddPositions(int count, const int* positions, const FEMEntityList* restrict) override;
  int NextPosition(FEMEntityListIter* iter) const override;
  void Dump(std::FILE* out) const override;
};

class EdgeEntityList : public FEMEntityList {
 public:
  explicit EdgeEntityList(int* status);
  int AddPickList(const FEMPickItem* chain) override;
  void SetAll() override;
  FEMEntityList* NewEmpty() const override;
  int AddIds(int count, const int* ids, const FEMEntityList* restrict) override;
  int AddPositions(int count, const int* positions, const FEMEntityList* restrict) override;
  int NextPosition(FEMEntityListIter* iter) const override;
  void Dump(std::FILE* out) const override;
};

// Factories: a new list, or null when its construction reports any status.
NodeEntityList* NodeEntityListNew();
ElemEntityList* ElemEntityListNew();
FaceEntityList* FaceEntityListNew();
EdgeEntityList* EdgeEntityListNew();
// A new list of the same kind and entities; null for null or on failure.
FEMEntityList* FEMEntityListDuplicate(const FEMEntityList* list);
// A new empty list of the kind; null on failure.
FEMEntityList* FEMEntityListNewOfKind(int kind);
