// Entity lists over the model entity index.
#include "results/util/femlist.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "results/DataRegister/drobject.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "results/util/gmresutil.h"
#include "results/util/rdmutil.h"
#include "results/util/respicklist.h"

namespace {

// By shape code 0 (connector in its multi-node view) to 8.
constexpr int kCornerNodes[9] = {0, 1, 2, 3, 4, 4, 0, 6, 8};
// Local faces by shape code: a shell (3, 4) has one face, a tetrahedron four, a wedge five and a
// hexahedron six. Six is the largest entry, so a face set fits the one byte a face list keeps per
// element.
constexpr int kElemFaces[9] = {0, 0, 0, 1, 1, 4, 0, 5, 6};
// Local edges by shape code. The largest entry is 12, so an edge set fits a 16-bit word with one
// bit per local edge.
constexpr int kElemEdges[9] = {0, 0, 1, 3, 4, 6, 0, 9, 12};

// The index stores the shape code minus 3, so the sum gives a subscript for the tables above: a
// stored -3 becomes 0 and a stored 5 becomes 8.
int shapeCode(const FEMIndex& x, int e) { return x.elemShapes[e] + 3; }

// Node positions of the element's current view.
int viewNodes(const FEMIndex& x, int e, const int** nodes) {
  *nodes = x.elemNodes.data() + x.elemNodeStart[e] + x.elemViewFirst[e];
  // The count includes missing nodes, which stand as -1 in the view, so callers must test each
  // entry before using it as a position.
  return x.elemViewCount[e];
}

int popcount8(unsigned byte) { return __builtin_popcount(byte & 0xFFu); }

// Nodes of local edge `edge` of the element: a bar's only edge holds all its
// nodes.
int edgeNodes(const FEMIndex& x, int e, int edge, int nodes[16]) {
  // Bars are answered from their view, and other shapes go to the connectivity module. Local edge
  // 0 is the only one a bar has, so any other edge number gives no nodes.
  if (shapeCode(x, e) == 2) {
    if (edge != 0) return 0;
    const int* view = nullptr;
    // Capped at 16 because that is the size of the caller's buffer.
    const int n = std::min(viewNodes(x, e, &view), 16);
    int m = 0;
    // Missing nodes are dropped here, so the result can be shorter than the view.
    for (int k = 0; k < n; ++k)
      if (view[k] >= 0) nodes[m++] = view[k];
    return m;
  }
  return FEMConnectEdgeNodeList(e, edge, nodes);
}

// True as soon as one node is selected. Entries of -1 and positions beyond the list are passed
// over, so raw views can be handed in.
bool anyIn(const FEMEntityList& list, const int* nodes, int n) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] >= 0 && nodes[i] < list.count && list.IsSet(nodes[i])) return true;
  return false;
}

bool elemTouches(const FEMIndex& x, const FEMEntityList& nodes, int e) {
  const int* view = nullptr;
  const int n = viewNodes(x, e, &view);
  return anyIn(nodes, view, n);
}

// Same filter as anyIn: missing nodes and positions outside the target are skipped.
void setNodes(FEMEntityList& target, const int* nodes, int n) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] >= 0 && nodes[i] < target.count) target.SetBit(nodes[i]);
}

uint8_t faceByte(const FEMEntityList& l, int e) { return l.bits[static_cast<size_t>(e)]; }

// ORs `from` into `to` (same kind: copies the storage).
void convert(const FEMEntityList& from, FEMEntityList& to) {
  // Between lists of one kind the copy overwrites the target bytes, so earlier selections there
  // are lost, unlike the conversions below, which add to what is set.
  if (from.kind == to.kind) {
    std::memcpy(to.bits.data(), from.bits.data(), std::min(from.bits.size(), to.bits.size()));
    return;
  }
  const FEMIndex* xp = FEMIndexGet();
  if (!xp) return;
  const FEMIndex& x = *xp;
  // The bound must come from a list that counts elements. A node list counts nodes, so for a node
  // source the target supplies the count, and for the other sources the source does.
  const int elems = std::min(x.elemCount, from.kind == FEM_LIST_NODE ? to.count : from.count);
  int nodes[16];
  switch (from.kind) {
    // From nodes the rule is touching, not containing: one selected node is enough to select an
    // element, a face or an edge. Fill is the strict counterpart that asks for all nodes.
    case FEM_LIST_NODE:
      for (int e = 0; e < elems; ++e) {
        // An element without a selected node cannot have a touched face or edge, so this test
        // spares the connectivity calls.
        if (!elemTouches(x, from, e)) continue;
        const int shape = shapeCode(x, e);
        if (to.kind == FEM_LIST_ELEM) {
          to.SetBit(e);
        } else if (to.kind == FEM_LIST_FACE && shape >= 3) {
          for (int k = 0; k < kElemFaces[shape]; ++k)
            if (anyIn(from, nodes, FEMConnectFaceNodes(e, k, nodes))) to.bits[e] |= static_cast<uint8_t>(1u << k);
        } else if (to.kind == FEM_LIST_EDGE && shape >= 2) {
          // The word is read first and written back once, so edges already selected in the target
          // stay selected.
          uint16_t word = to.EdgeWord(e);
          for (int k = 0; k < kElemEdges[shape]; ++k)
            if (anyIn(from, nodes, edgeNodes(x, e, k, nodes))) word |= static_cast<uint16_t>(1u << k);
          to.SetEdgeWord(e, word);
        }
      }
      break;
    case FEM_LIST_ELEM:
      for (int e = 0; e < elems; ++e) {
        if (!from.IsSet(e)) continue;
        const int shape = shapeCode(x, e);
        if (to.kind == FEM_LIST_NODE) {
          // The view is read once viewNodes has set it (argument order is unspecified).
          const int* view = nullptr;
          // The call gets its own statement because it sets view, which is passed by value to
          // setNodes. The nodes array used elsewhere may be filled within the argument list, since
          // its address does not change.
          const int n = viewNodes(x, e, &view);
          setNodes(to, view, n);
        } else if (to.kind == FEM_LIST_FACE) {
          // The mask has one bit per face: a hexahedron gives (1 << 6) - 1 = 0x3F, a triangle
          // gives 1. Bars and connectors have no faces and are left out.
          if (shape >= 3) to.bits[e] |= static_cast<uint8_t>((1u << kElemFaces[shape]) - 1);
        } else if (to.kind == FEM_LIST_EDGE) {
          // A hexahedron gives (1 << 12) - 1 = 0x0FFF. For a connector in its multi-node view the
          // edge count is 0, so the mask is 0 and nothing is added.
          if (shape >= 0) to.SetEdgeWord(e, static_cast<uint16_t>(to.EdgeWord(e) | ((1u << kElemEdges[shape]) - 1)));
        }
      }
      break;
    case FEM_LIST_FACE:
      for (int e = 0; e < elems; ++e) {
        const uint8_t byte = faceByte(from, e);
        if (byte == 0) continue;
        // One selected face is enough to select the element, so the single bits need no look.
        if (to.kind == FEM_LIST_ELEM) {
          to.SetBit(e);
          continue;
        }
        // Edges are gathered over all selected faces before the write; an edge shared by two of
        // them is simply set twice.
        uint16_t word = to.kind == FEM_LIST_EDGE ? to.EdgeWord(e) : 0;
        for (int k = 0; k < 8; ++k) {
          if (!(byte & (1u << k))) continue;
          if (to.kind == FEM_LIST_NODE) {
            setNodes(to, nodes, FEMConnectFaceNodes(e, k, nodes));
          } else {
            int edges[4];
            // This call takes the stored shape entry (code minus 3), not the code that shapeCode
            // returns. The buffer allows for up to four edges, as on a quadrilateral face.
            const int n = FEMConnectFaceEdges(x.elemShapes[e], k, edges);
            for (int i = 0; i < n; ++i) word |= static_cast<uint16_t>(1u << edges[i]);
          }
        }
        if (to.kind == FEM_LIST_EDGE) to.SetEdgeWord(e, word);
      }
      break;
    case FEM_LIST_EDGE:
      for (int e = 0; e < elems; ++e) {
        const uint16_t word = from.EdgeWord(e);
        if (word == 0) continue;
        if (to.kind == FEM_LIST_ELEM) {
          to.SetBit(e);
        } else if (to.kind == FEM_LIST_NODE) {
          for (int k = 0; k < 16; ++k)
            if (word & (1u << k)) setNodes(to, nodes, edgeNodes(x, e, k, nodes));
        } else if (shapeCode(x, e) >= 3) {
          // A face is selected when at least one of its edges is, so one selected edge of a solid
          // can bring in each face of that element that borders it.
          for (int f = 0; f < kElemFaces[shapeCode(x, e)]; ++f) {
            int edges[4];
            const int n = FEMConnectFaceEdges(x.elemShapes[e], f, edges);
            for (int i = 0; i < n; ++i)
              if (word & (1u << edges[i])) to.bits[e] |= static_cast<uint8_t>(1u << f);
          }
        }
      }
      break;
    default:
      break;
  }
}

template <class List>
List* makeList() {
  // A constructor cannot return a code, so it reports through status. A list that failed to set up
  // is deleted here, and callers of the factories need to test for null only.
  int status = 0;
  List* list = new (std::nothrow) List(&status);
  if (list && status != 0) {
    delete list;
    list = nullptr;
  }
  return list;
}

// Walks the ids of a pick-list item's range; false stops the walk.
template <class F>
void walkRange(const FEMPickItem& item, F&& visit) {
  long step = item.step;
  // A step of 0 means one by one in the direction of the range. With a given step the sign
  // decides: 10 to 4 by -3 visits 10, 7, 4, while 4 to 10 by -3 visits nothing.
  if (step == 0) step = item.first <= item.last ? 1 : -1;
  if (step > 0) {
    for (long id = item.first; id <= item.last; id += step) visit(static_cast<int>(id));
  } else {
    for (long id = item.first; id >= item.last; id += step) visit(static_cast<int>(id));
  }
}

// The FEM items of a pick chain whose entity type the list takes.
enum PickTypes { kPickNodes = 1 << 1, kPickElements = 1 << 2, kPickConnectors = 1 << 4 };

// The one walk of every list kind's AddPickList: for each id of the chain's
// FEM items of the wanted types (a bit per entity type) that the index holds
// at a position below count, visit(item, position). Node items are looked up
// among the nodes, the others among the elements.
template <class Visit>
void walkPickChain(const FEMPickItem* chain, unsigned types, int count, Visit&& visit) {
  for (const FEMPickItem* item = chain; item; item = item->next) {
    // The range test on entityType must come before the shift, which is undefined for negative or
    // too large counts.
    if (item->classCode != 4 || item->entityType < 0 || item->entityType > 30 || !(types & (1u << item->entityType)))
      continue;
    // Type 1 is the node bit in PickTypes. Elements and connectors share one id lookup because the
    // index holds connectors as elements.
    const bool nodes = item->entityType == 1;
    walkRange(*item, [&](int id) {
      const int p = nodes ? FEMIndexNodePosition(id) : FEMIndexElemPosition(id);
      // Ids the model does not have give -1 and are dropped silently, so a pick range may span
      // gaps in the numbering.
      if (p >= 0 && p < count) visit(*item, p);
    });
  }
}

void dumpIds(const FEMEntityList& list, const char* title, std::FILE* out) {
  std::fputs(title, out);
  FEMEntityListIter it;
  list.BeginIteration(&it);
  int n = 0;
  for (int id = list.NextId(&it); id != -1; id = list.NextId(&it), ++n) {
    // The break goes before the item with n = 14, 29 and so on, so the first row holds 14 ids and
    // later full rows 15.
    if (n % 15 == 14) std::fputs("\n", out);
    std::fprintf(out, "  %d", id);
  }
  std::fprintf(out, "Count = %d\n", n);
}

void dumpPairs(const FEMEntityList& list, const char* title, std::FILE* out) {
  std::fputs(title, out);
  int n = 0;
  for (int e = 0; e < list.count; ++e) {
    // A face byte fills only the low 8 bits of the word, so the loop over 16 bits serves both
    // kinds.
    const unsigned word = list.kind == FEM_LIST_FACE ? faceByte(list, e) : list.EdgeWord(e);
    for (int k = 0; k < 16; ++k) {
      if (!(word & (1u << k))) continue;
      if (n % 8 == 7) std::fputs("\n", out);
      // The local number k is printed 0-based, while the face number in a pick item starts at 1.
      std::fprintf(out, "  %d, %d ", list.ids[e], k);
      ++n;
    }
  }
  std::fprintf(out, "Count = %d\n", n);
}

// An element list of the given list's elements (or of all elements).
std::unique_ptr<FEMEntityList> elementsOf(const FEMEntityList* list) {
  // The new list belongs to the caller and is null when it could not be made. A null argument
  // selects all elements, by way of CopyOrFill.
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  if (elems) elems->CopyOrFill(list);
  return elems;
}

}  // namespace

// ---- base ------------------------------------------------------------------------------------------

int FEMEntityList::construct(int listKind, bool nodesOnly) {
  kind = listKind;
  int st = FEMIndexValidate();
  // A model with nodes but no elements is enough for a node list, because validation has built the
  // node half of the index by the time it returns this code.
  if (nodesOnly && st == FEM_INDEX_NO_ELEMS) st = 0;
  if (st != 0) return st;
  const FEMIndex& x = *FEMIndexGet();
  // Remembers which build of the index the positions refer to. After a rebuild the same position
  // may stand for another entity.
  generation = x.generation;
  if (nodesOnly) {
    count = x.nodeCount;
    if (count <= 0) return FEM_INDEX_NO_NODES;
    // The pointer is borrowed from the index, not owned, so ids must not be read once the index
    // has been rebuilt or freed.
    ids = x.nodeIds.data();
  } else {
    count = x.elemCount;
    if (count <= 0) return FEM_INDEX_NO_ELEMS;
    ids = x.elemIds.data();
  }
  // Node and element lists use one bit per position plus at least one spare bit, so the last byte
  // exists to be trimmed by SetAll. For a count of 10 that is 2 bytes, for 16 it is 3. Face lists
  // take one byte per element and edge lists two, so 10 elements need 10 or 20 bytes.
  storageBytes = listKind <= FEM_LIST_ELEM ? count / 8 + 1 : listKind == FEM_LIST_FACE ? count : 2 * count;
  try {
    bits.assign(static_cast<size_t>(storageBytes), 0);
  } catch (const std::bad_alloc&) {
    return FEM_LIST_NO_MEMORY;
  }
  return 0;
}

// Operation 0 is the intersection. It runs over the whole list, so entities selected before the
// current Add call are cut down too. Null must be caught here, since Combine reads a null list as
// all entities.
int FEMEntityList::restrictTo(const FEMEntityList* restrict) { return restrict ? Combine(0, restrict) : 0; }

int FEMEntityList::AddPickListString(const char* text, const FEMEntityList* restrict) {
  std::vector<FEMPickItem> items;
  // A decoding error returns before the list is touched, and the restriction is not applied
  // either.
  if (const int st = ResPickList().decodeWithLookup(text ? text : "", &items)) return st;
  // The items are linked only after decoding has finished, since a growing vector moves its items
  // and would leave earlier next pointers dangling.
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
  if (!items.empty()) {
    items.back().next = nullptr;
    AddPickList(items.data());
  }
  // Runs for an empty pick text as well, so the call then still narrows the existing selection.
  return restrictTo(restrict);
}

// Picks the conversion by the kind of this list, and the source then does the work. A source of
// another kind adds to the selection, one of the same kind replaces it, and null changes nothing.
void FEMEntityList::CopyFrom(const FEMEntityList* other) {
  if (!other) return;
  switch (kind) {
    case FEM_LIST_NODE:
      other->ToNodeList(this);
      break;
    case FEM_LIST_ELEM:
      other->ToElemList(this);
      break;
    case FEM_LIST_FACE:
      other->ToFaceList(this);
      break;
    case FEM_LIST_EDGE:
      other->ToEdgeList(this);
      break;
    default:
      break;
  }
}

// A target of the wrong kind is ignored without a report, as in the three conversions that follow.
// Callers that do not know the target's kind can use CopyFrom.
void FEMEntityList::ToNodeList(FEMEntityList* target) const {
  if (target && target->kind == FEM_LIST_NODE) convert(*this, *target);
}
void FEMEntityList::ToElemList(FEMEntityList* target) const {
  if (target && target->kind == FEM_LIST_ELEM) convert(*this, *target);
}
void FEMEntityList::ToFaceList(FEMEntityList* target) const {
  if (target && target->kind == FEM_LIST_FACE) convert(*this, *target);
}
void FEMEntityList::ToEdgeList(FEMEntityList* target) const {
  if (target && target->kind == FEM_LIST_EDGE) convert(*this, *target);
}

int FEMEntityList::AddGroups(int n, const int* groupIds, const FEMEntityList* restrict, int mode) {
  // With other modes no group is read, yet the restriction below still applies.
  if (mode == 0 || mode == 1) {
    if (kind <= FEM_LIST_ELEM) {
      for (int g = 0; g < n; ++g) AddGroupMembers(groupIds[g], mode);
    } else {
      // Groups hold nodes and elements, not faces or edges. For those kinds the members are
      // collected as elements first, and the conversion then selects all faces or edges of each
      // one.
      std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
      if (elems) {
        for (int g = 0; g < n; ++g) elems->AddGroupMembers(groupIds[g], mode);
        CopyFrom(elems.get());
      }
    }
  }
  return restrictTo(restrict);
}

int FEMEntityList::AddGroupMembers(int groupId, int mode) {
  if (kind == FEM_LIST_NODE) {
    for (int id : DbGroupNodeIds(groupId)) {
      // A group may name ids that the index lacks; they are skipped.
      const int p = FEMIndexNodePosition(id);
      if (p >= 0 && p < count) SetBit(p);
    }
  } else if (kind == FEM_LIST_ELEM) {
    for (int id : DbGroupElemIds(groupId)) {
      const int p = FEMIndexElemPosition(id);
      if (p >= 0 && p < count) SetBit(p);
    }
    int connectors = 0;
    // Mode 0 takes in the group's connectors, mode 1 leaves them out. The count must be read first
    // because it sizes the buffer for the ids.
    if (mode == 0 && DbCountConnectorsInGroup(groupId, &connectors) == 0 && connectors > 0) {
      std::vector<int> list(static_cast<size_t>(connectors));
      if (DbGetConnectorIdsInGroup(connectors, groupId, list.data()) == 0)
        for (int id : list) {
          // Connectors sit among the elements in the index, so the element lookup finds them.
          const int p = FEMIndexElemPosition(id);
          if (p >= 0 && p < count) SetBit(p);
        }
    }
  }
  return 0;
}

int FEMEntityList::AddIds(int n, const int* entityIds, const FEMEntityList* restrict) {
  for (int i = 0; i < n; ++i) {
    // For a list that is not a node list the ids are element ids. Unknown ids give -1 and are
    // skipped without an error.
    const int p = kind == FEM_LIST_NODE ? FEMIndexNodePosition(entityIds[i]) : FEMIndexElemPosition(entityIds[i]);
    if (p >= 0 && p < count) SetBit(p);
  }
  return restrictTo(restrict);
}

int FEMEntityList::AddPositions(int n, const int* positions, const FEMEntityList* restrict) {
  // Unlike AddIds, this loop filters nothing, so the caller must pass positions from 0 to count -
  // 1.
  for (int i = 0; i < n; ++i) SetBit(positions[i]);
  return restrictTo(restrict);
}

int FEMEntityList::GetIds(int n, int* out) const {
  FEMEntityListIter it;
  // Asking for more ids than are selected gives -1 as the result and in the first unused slot; the
  // slots after it keep their old contents. Ids come in list order, which is ascending.
  BeginIteration(&it);
  for (int i = 0; i < n; ++i)
    if ((out[i] = NextId(&it)) == -1) return -1;
  return n;
}

int FEMEntityList::GetPositions(int n, int* out) const {
  // Ends like GetIds, with -1 in the first slot that has no entity.
  FEMEntityListIter it;
  BeginIteration(&it);
  for (int i = 0; i < n; ++i)
    if ((out[i] = NextPosition(&it)) == -1) return -1;
  return n;
}

int FEMEntityList::NextId(FEMEntityListIter* iter) const {
  const int p = NextPosition(iter);
  return p < 0 ? -1 : ids[p];
}

int FEMEntityList::Count() const {
  int n = 0;
  // Counts set bits, so a face list gives its number of faces and an edge list its number of
  // edges, not elements. Whole bytes are read, so padding bits past the last entity must be 0.
  for (uint8_t b : bits) n += popcount8(b);
  return n;
}

int FEMEntityList::Combine(int operation, const FEMEntityList* other) {
  if (operation < 0 || operation > 3) return FEM_LIST_BAD_COMBINE;
  std::unique_ptr<FEMEntityList> working;
  // A list of another kind is converted to this kind first. Null stands for all entities, so
  // operation 2 with null empties the list and operation 3 with null inverts it.
  if (!other || other->kind != kind) {
    working.reset(NewEmpty());
    if (!working) return FEM_LIST_NO_WORK_LIST;
    working->CopyOrFill(other);
    other = working.get();
  }
  const size_t n = std::min(bits.size(), other->bits.size());
  // Operation 0 intersects, 1 unites, 2 subtracts and 3 keeps what is in exactly one list. With
  // bytes 0x06 and 0x03 the results are 0x02, 0x07, 0x04 and 0x05.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = other->bits[i];
    switch (operation) {
      case 0:
        bits[i] &= b;
        break;
      case 1:
        bits[i] |= b;
        break;
      case 2:
        bits[i] &= static_cast<uint8_t>(~b);
        break;
      default:
        bits[i] ^= b;
        break;
    }
  }
  // Bytes past the end of the other list count as unselected there: an intersection clears them, a
  // subtraction keeps them.
  if (operation == 0 || operation == 2)
    for (size_t i = n; i < bits.size(); ++i) bits[i] = operation == 0 ? 0 : bits[i];
  return 0;
}

int FEMEntityList::IsEqual(const FEMEntityList* other) const {
  // Compares kind and stored bytes only; the generation is not looked at, and a null list is never
  // equal.
  return other && other->kind == kind && other->bits == bits ? 1 : 0;
}

int FEMEntityList::Contains(const FEMEntityList* other) const {
  if (!other || other->kind != kind || other->bits.size() != bits.size()) return 0;
  // A bit set in the other list but not here ends the test: 0x06 against an own byte of 0x02
  // leaves 0x04, so the result is 0. An empty list of the same kind and size is contained.
  for (size_t i = 0; i < bits.size(); ++i)
    if ((other->bits[i] & ~bits[i]) != 0) return 0;
  return 1;
}

void FEMEntityList::Clear() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. The bits keep
  // their size because positions index them directly.
  std::vector<uint8_t>().swap(rankBytes);
  std::vector<int>().swap(rankBlocks);
  identityMap = false;
  std::fill(bits.begin(), bits.end(), uint8_t{0});
}

int FEMEntityList::CopyOrFill(const FEMEntityList* other) {
  // Here null means everything, whereas CopyFrom does nothing for null. The working lists rely on
  // this to treat a null argument as the whole model.
  if (other)
    CopyFrom(other);
  else
    SetAll();
  return 0;
}

// The state of a walk lives in the caller's iterator, so several walks can run over one const list
// at the same time.
void FEMEntityList::BeginIteration(FEMEntityListIter* iter) const { *iter = FEMEntityListIter{}; }

void FEMEntityList::CopyBitsTo(FEMEntityList* other) const {
  // Copies raw bytes with no conversion and no check of the kind, so it has meaning only between
  // lists of the same kind.
  if (other) std::memcpy(other->bits.data(), bits.data(), std::min(bits.size(), other->bits.size()));
}

// Steps over elements without selected edges and returns the next edge word with its element
// position. A word lies between 1 and 65535, so -1 can mark the end.
int FEMEntityList::NextEdgeWord(FEMEntityListIter* iter, int* position) const {
  if (kind != FEM_LIST_EDGE) return -1;
  for (int p = iter->position; p < count; ++p) {
    const uint16_t word = EdgeWord(p);
    if (word != 0) {
      iter->position = p + 1;
      *position = p;
      return word;
    }
  }
  iter->position = count;
  *position = -1;
  return -1;
}

// Prepares MapPosition, which turns a position into its 0-based rank among the selected ones. The
// tables describe the bits as they are now, so build them after the last change to the selection.
int FEMEntityList::BuildPositionMap() {
  std::vector<uint8_t>().swap(rankBytes);
  std::vector<int>().swap(rankBlocks);
  // When the whole list is selected, rank and position agree and no tables are needed.
  identityMap = Count() == count;
  if (identityMap) return 0;
  try {
    // One block total covers 256 positions, that is 32 bytes of bits. A count of 1000 gives 5
    // entries.
    rankBlocks.assign(static_cast<size_t>(count / 256 + 2), 0);
    rankBytes.assign(bits.size(), 0);
  } catch (const std::bad_alloc&) {
    std::vector<uint8_t>().swap(rankBytes);
    std::vector<int>().swap(rankBlocks);
    return FEM_LIST_NO_MEMORY;
  }
  int total = 0, inBlock = 0;
  for (size_t i = 0; i < bits.size(); ++i) {
    // Restarting at each block keeps the running count small: at most 31 earlier bytes of 8 bits
    // make 248, which fits a uint8_t.
    if (i % 32 == 0) inBlock = 0;
    // Stored before this byte is counted, so the entry holds the selected bits ahead of the byte
    // within its block.
    rankBytes[i] = static_cast<uint8_t>(inBlock);
    const int c = popcount8(bits[i]);
    inBlock += c, total += c;
    // After the last byte of a block the total so far becomes the start value of the next one.
    if (i % 32 == 31 && i / 32 + 1 < rankBlocks.size()) rankBlocks[i / 32 + 1] = total;
  }
  return 0;
}

int FEMEntityList::MapPosition(int position) const {
  if (identityMap) return position;
  // An empty table means the map was not built, and the answer is -1, the same as for an
  // unselected position.
  if (position < 0 || position >= count || !IsSet(position) || rankBytes.empty()) return -1;
  // Block total, plus the count ahead of the byte, plus the bits below the position in its own
  // byte. With 1, 9 and 12 selected, position 12 gives 0 + 1 + popcount(0x12 & 0x0F) = 2, its
  // 0-based rank.
  return rankBlocks[static_cast<size_t>(position) / 256] + rankBytes[static_cast<size_t>(position) / 8] +
         popcount8(bits[static_cast<size_t>(position) / 8] & ((1u << (position % 8)) - 1));
}

void FEMEntityList::Fill(const FEMEntityList* nodes, int cornersOnly) {
  const FEMIndex* xp = FEMIndexGet();
  if (kind != FEM_LIST_ELEM || !nodes || nodes->kind != FEM_LIST_NODE || !xp) return;
  // Starts from all elements and removes those with an unselected node, so the earlier selection
  // of this list is discarded.
  SetAll();
  const FEMIndex& x = *xp;
  for (int e = 0; e < std::min(count, x.elemCount); ++e) {
    const int* view = nullptr;
    int n = viewNodes(x, e, &view);
    const int shape = shapeCode(x, e);
    // Limits the test to the leading corner nodes, the first 8 of a hexahedron for example. A
    // connector in its multi-node view has a corner count of 0 in the table, so it is excluded
    // here and tested on all its nodes.
    if (cornersOnly && shape >= 1) n = std::min(n, kCornerNodes[shape]);
    for (int k = 0; k < n; ++k) {
      // A missing node does not count against the element, so one with no present nodes at all
      // stays selected.
      if (view[k] < 0) continue;
      if (view[k] >= nodes->count || !nodes->IsSet(view[k])) {
        ClearBit(e);
        break;
      }
    }
  }
}

int FEMEntityList::AddByProperty(int selector, int n, const int* values, const FEMEntityList* restrict) {
  std::unique_ptr<FEMEntityList> working;
  FEMEntityList* target = this;
  // Properties belong to elements, so lists of other kinds collect into a working element list and
  // convert at the end.
  if (kind != FEM_LIST_ELEM) {
    working.reset(ElemEntityListNew());
    if (!working) return FEM_LIST_NO_WORK_LIST;
    target = working.get();
  }
  GmResIdList regions;
  if (const int st = GmResGetPropRegionIds(&regions)) return st;
  // Takes over the id array at once, so each return below frees it through GmResFreeIds.
  std::unique_ptr<int[], void (*)(int*)> regionIds(regions.ids, GmResFreeIds);
  if (regions.count <= 0) return FEM_LIST_NO_REGIONS;
  if (selector == 0) {
    int materials = 0;
    if (DbFCountMaterials(&materials) != 0 || materials <= 0) return FEM_LIST_NO_MATERIALS;
  }
  // A sorted copy, so the caller's values may come in any order for the binary search. A negative
  // n is taken as no values.
  std::vector<int> wanted(values, values + std::max(n, 0));
  std::sort(wanted.begin(), wanted.end());
  auto isWanted = [&wanted](int v) { return std::binary_search(wanted.begin(), wanted.end(), v); };
  std::vector<int> kept;
  for (int r = 0; r < regions.count; ++r) {
    const int id = regions.ids[r];
    bool keep = false;
    // Selector 2 matches the region id itself, 0 the region's material and 1 its element type.
    // Other selectors keep no region, which leaves only the restriction to act.
    if (selector == 2) {
      keep = isWanted(id);
    } else if (selector == 0 || selector == 1) {
      char name[32];
      int elementType = 0, dofSet = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0, reserved = 0;
      int material = 0, linearity = 0, directionality = 0;
      // A failed read ends the call before any bit is set, so the list is as it was.
      if (const int st = DbFGetRegionDefinition(id, name, &elementType, &dofSet, &condense, &geometric, &formulation,
                                                &laminate, &reserved, &material, &linearity, &directionality))
        return st;
      keep = isWanted(selector == 0 ? material : elementType);
    }
    // Keeps the order of the region ids. The binary search over kept further down needs that order
    // to be ascending.
    if (keep) kept.push_back(id);
  }
  const FEMIndex& x = *FEMIndexGet();
  if (!kept.empty()) {
    std::vector<int> elemIds, positions, elemRegions;
    // Connectors are left out of the property query. Ids and positions grow side by side, so entry
    // i of both describes the same element.
    for (int e = 0; e < x.elemCount; ++e)
      if (!x.elemIsConnector[e]) elemIds.push_back(x.elemIds[e]), positions.push_back(e);
    // Preset to 0, and only region numbers above 0 count below, so an entry that the query leaves
    // alone selects nothing.
    elemRegions.assign(elemIds.size(), 0);
    if (!elemIds.empty()) DbFGetElemPropRegions(static_cast<int>(elemIds.size()), elemIds.data(), elemRegions.data());
    for (size_t i = 0; i < elemIds.size(); ++i)
      if (elemRegions[i] > 0 && std::binary_search(kept.begin(), kept.end(), elemRegions[i]) &&
          positions[i] < target->count)
        target->SetBit(positions[i]);
  }
  if (working) CopyFrom(working.get());
  return restrictTo(restrict);
}

int FEMEntityList::AddByTopology(int n, const int* codes, const FEMEntityList* restrict) {
  std::unique_ptr<FEMEntityList> working;
  FEMEntityList* target = this;
  // Topology is kept per element, so other kinds go through a working element list here too.
  if (kind != FEM_LIST_ELEM) {
    working.reset(ElemEntityListNew());
    if (!working) return FEM_LIST_NO_WORK_LIST;
    target = working.get();
  }
  // With no codes there is no lookup table and nothing is added, but the restriction at the end
  // still runs.
  GmResIdIndex* index = n > 0 ? GmResIdIndexNew(n, codes) : nullptr;
  const FEMIndex& x = *FEMIndexGet();
  // Connectors carry topology code 2 in the index, so asking for code 2 selects them as well.
  if (index)
    for (int e = 0; e < std::min(x.elemCount, target->count); ++e)
      if (GmResIdIndexFind(index, x.elemTopologies[e]) >= 0) target->SetBit(e);
  GmResIdIndexDelete(index);
  if (working) CopyFrom(working.get());
  return restrictTo(restrict);
}

int FEMEntityList::AddByShape(int shape, const FEMEntityList* elems) {
  const FEMIndex* x = FEMIndexGet();
  // The presence flags give a quick way out: a shape the model does not contain returns 0 without
  // a walk. Both lists must be element lists.
  if (!x || kind != FEM_LIST_ELEM || !elems || elems->kind != FEM_LIST_ELEM || shape < 0 || shape > 8 ||
      !x->shapePresent[shape])
    return 0;
  int added = 0;
  FEMEntityListIter it;
  elems->BeginIteration(&it);
  for (int e = elems->NextPosition(&it); e >= 0; e = elems->NextPosition(&it)) {
    const int entry = x->elemShapes[e];
    // Compares against the stored entry, which is the shape minus 3. Shape 2 also accepts -3, so a
    // request for bars finds connectors in either view.
    if ((entry == shape - 3 || (shape == 2 && entry == -3)) && e < count) {
      SetBit(e);
      // Counts the matches in the given list, including elements that were already selected here.
      ++added;
    }
  }
  return added;
}

namespace {

// Works between a face target and an element source. A target of another kind is replaced by a
// working face list and converted back at the end; a source that is not an element list, or is
// null, is turned into elements first.
int faceSet(FEMEntityList& self, const FEMEntityList* list, bool distinct) {
  std::unique_ptr<FEMEntityList> workingTarget;
  FEMEntityList* target = &self;
  if (self.kind != FEM_LIST_FACE) {
    workingTarget.reset(FaceEntityListNew());
    if (!workingTarget) return FEM_LIST_NO_WORK_LIST;
    target = workingTarget.get();
  }
  std::unique_ptr<FEMEntityList> workingSource;
  const FEMEntityList* source = list;
  if (!list || list->kind != FEM_LIST_ELEM) {
    workingSource = elementsOf(list);
    if (!workingSource) return FEM_LIST_NO_WORK_LIST;
    source = workingSource.get();
  }
  // Without solids each selected shell simply contributes its single face, so the connectivity
  // call is skipped and free and distinct give the same result.
  if (FEMIndexHasSolids()) {
    const FEMIndex& x = *FEMIndexGet();
    std::vector<uint8_t> flags;
    try {
      flags.assign(static_cast<size_t>(x.elemCount), 0);
    } catch (const std::bad_alloc&) {
      return FEM_LIST_NO_MEMORY;
    }
    // Stored entries from 0 up are shells and solids, which leaves out bars and connectors. The
    // value 255 offers all faces of the element to the connectivity call.
    for (int e = 0; e < std::min(x.elemCount, source->count); ++e)
      if (x.elemShapes[e] >= 0 && source->IsSet(e)) flags[e] = 255;
    std::vector<uint8_t> bytes(static_cast<size_t>(x.elemCount));
    const int st = distinct ? FEMConnectDistinctFaces(flags.data(), bytes.data())
                            : FEMConnectFreeFaces(flags.data(), bytes.data());
    if (st != 0) return st;
    // The result is merged with OR, so faces selected before the call stay selected.
    for (int e = 0; e < std::min(x.elemCount, target->count); ++e) target->bits[e] |= bytes[e];
  } else {
    source->ToFaceList(target);
  }
  if (workingTarget) self.CopyFrom(workingTarget.get());
  return 0;
}

// The counterpart of faceSet one level down: edges are derived from faces, so the source must be a
// face list or is first made into one.
int edgeSet(FEMEntityList& self, const FEMEntityList* list, bool distinct) {
  std::unique_ptr<FEMEntityList> workingTarget;
  FEMEntityList* target = &self;
  if (self.kind != FEM_LIST_EDGE) {
    workingTarget.reset(EdgeEntityListNew());
    if (!workingTarget) return FEM_LIST_NO_WORK_LIST;
    target = workingTarget.get();
  }
  std::unique_ptr<FEMEntityList> workingFaces;
  const FEMEntityList* faces = list;
  if (!list || list->kind != FEM_LIST_FACE) {
    workingFaces.reset(FaceEntityListNew());
    if (!workingFaces) return FEM_LIST_NO_WORK_LIST;
    // The faces are chosen by the same rule, free or distinct, as the edges will be. A null list
    // runs through to faceSet, where it means all elements.
    const int st = distinct ? workingFaces->AddDistinctFaces(list) : workingFaces->AddFreeFaces(list);
    if (st != 0) return st;
    faces = workingFaces.get();
  }
  const int faceCount = faces->Count();
  // Without faces, as in a model of bars only, there are no edges to find, and the call succeeds
  // with nothing added.
  if (faceCount != 0) {
    const FEMIndex& x = *FEMIndexGet();
    std::vector<uint16_t> words(static_cast<size_t>(x.elemCount));
    // The connectivity calls work on one byte per element of the index, so the copy is brought to
    // exactly that length, with 0 for any elements added.
    std::vector<uint8_t> bytes(faces->bits.begin(), faces->bits.end());
    bytes.resize(static_cast<size_t>(x.elemCount), 0);
    const int st = distinct ? FEMConnectDistinctEdges(bytes.data(), faceCount, words.data())
                            : FEMConnectFreeEdges(bytes.data(), faceCount, words.data());
    if (st != 0) return st;
    for (int e = 0; e < std::min(x.elemCount, target->count); ++e)
      target->SetEdgeWord(e, static_cast<uint16_t>(target->EdgeWord(e) | words[e]));
  }
  if (workingTarget) self.CopyFrom(workingTarget.get());
  return 0;
}

}  // namespace

// The flag passed by these four wrappers picks the connectivity routine: false the free one, true
// the distinct one. The names differ for edges: AddFaceEdges is the distinct variant.
int FEMEntityList::AddFreeFaces(const FEMEntityList* list) { return faceSet(*this, list, false); }
int FEMEntityList::AddDistinctFaces(const FEMEntityList* list) { return faceSet(*this, list, true); }
int FEMEntityList::AddFreeFaceEdges(const FEMEntityList* list) { return edgeSet(*this, list, false); }
int FEMEntityList::AddFaceEdges(const FEMEntityList* list) { return edgeSet(*this, list, true); }

// Counts how many selected elements use each node as a corner and selects those used exactly once.
// Two quadrilaterals with a common edge give their four outer corners, and the two shared nodes
// have a count of 2. In a chain of bars only the two ends remain.
int FEMEntityList::AddUnsharedCornerNodes(const FEMEntityList* list) {
  std::unique_ptr<FEMEntityList> workingTarget;
  FEMEntityList* target = this;
  if (kind != FEM_LIST_NODE) {
    workingTarget.reset(NodeEntityListNew());
    if (!workingTarget) return FEM_LIST_NO_WORK_LIST;
    target = workingTarget.get();
  }
  std::unique_ptr<FEMEntityList> workingSource;
  const FEMEntityList* source = list;
  if (!list || list->kind != FEM_LIST_ELEM) {
    workingSource = elementsOf(list);
    if (!workingSource) return FEM_LIST_NO_WORK_LIST;
    source = workingSource.get();
  }
  const FEMIndex& x = *FEMIndexGet();
  std::vector<int> uses;
  try {
    uses.assign(static_cast<size_t>(x.nodeCount), 0);
  } catch (const std::bad_alloc&) {
    return FEM_LIST_NO_MEMORY;
  }
  for (int e = 0; e < std::min(x.elemCount, source->count); ++e) {
    if (!source->IsSet(e)) continue;
    const int* view = nullptr;
    const int shape = shapeCode(x, e);
    // Nodes after the corners are not counted, so a mid-side node is never selected. A connector
    // in its multi-node view has no corners and adds nothing.
    const int n = std::min(viewNodes(x, e, &view), shape >= 1 ? kCornerNodes[shape] : 0);
    for (int k = 0; k < n; ++k)
      if (view[k] >= 0) ++uses[view[k]];
  }
  for (int p = 0; p < std::min(x.nodeCount, target->count); ++p)
    if (uses[p] == 1) target->SetBit(p);
  // For other kinds the nodes go through the usual conversion, so a target element list receives
  // the elements that touch one of them.
  if (workingTarget) CopyFrom(workingTarget.get());
  return 0;
}

void FEMEntityList::DumpToStdout() const {
  std::FILE* out = nullptr;
  RDMUtlOpenOutput("STDOUT", nullptr, &out);
  Dump(out);
}

int FEMEntityList::DumpToOutput(const char* fileName, const char* mode) const {
  std::FILE* out = nullptr;
  // When the output cannot be opened its status is returned and nothing is dumped.
  if (const int st = RDMUtlOpenOutput(mode, fileName, &out)) return st;
  Dump(out);
  RDMUtlCloseOutput(out);
  return 0;
}

// ---- node lists ------------------------------------------------------------------------------------

NodeEntityList::NodeEntityList(int* status) { *status = construct(FEM_LIST_NODE, true); }

int NodeEntityList::AddPickList(const FEMPickItem* chain) {
  // Only node items of the chain are taken; element and connector items are skipped without an
  // error.
  walkPickChain(chain, kPickNodes, count, [this](const FEMPickItem&, int p) { SetBit(p); });
  return 0;
}

void NodeEntityList::SetAll() {
  std::fill(bits.begin(), bits.end(), uint8_t{0xFF});
  // Clears the padding bits that the fill has set. A count of 10 leaves 0x03 in the last byte, a
  // count of 16 leaves 0 in the spare third byte. Count, Combine and IsEqual read whole bytes and
  // rely on this.
  bits.back() = static_cast<uint8_t>((1u << (count % 8)) - 1);
}

FEMEntityList* NodeEntityList::NewEmpty() const { return NodeEntityListNew(); }

int NodeEntityList::NextPosition(FEMEntityListIter* iter) const {
  int p = iter->position;
  while (p < count) {
    const uint8_t byte = bits[static_cast<size_t>(p) >> 3];
    // An empty byte can be skipped as a whole only from its first bit. From the middle of a byte
    // the walk goes on bit by bit to the next boundary.
    if (byte == 0 && (p & 7) == 0) {
      p += 8;
      continue;
    }
    if (byte & (1u << (p & 7))) {
      iter->position = p + 1;
      return p;
    }
    ++p;
  }
  iter->position = count;
  return -1;
}

void NodeEntityList::Dump(std::FILE* out) const { dumpIds(*this, "NodeEntityList Dump:\n", out); }

// ---- element lists ---------------------------------------------------------------------------------

ElemEntityList::ElemEntityList(int* status) { *status = construct(FEM_LIST_ELEM, false); }

int ElemEntityList::AddPickList(const FEMPickItem* chain) {
  // Connectors are accepted beside elements, since both are positions in the same index.
  walkPickChain(chain, kPickElements | kPickConnectors, count, [this](const FEMPickItem&, int p) { SetBit(p); });
  return 0;
}

void ElemEntityList::SetAll() {
  std::fill(bits.begin(), bits.end(), uint8_t{0xFF});
  // The padding bits are cleared as in the node list, because the byte-wise counts and comparisons
  // would include them.
  bits.back() = static_cast<uint8_t>((1u << (count % 8)) - 1);
}

FEMEntityList* ElemEntityList::NewEmpty() const { return ElemEntityListNew(); }

int ElemEntityList::NextPosition(FEMEntityListIter* iter) const {
  int p = iter->position;
  while (p < count) {
    const size_t at = static_cast<size_t>(p) >> 3;
    // Skips 32 positions at once when four bytes are empty. The size test keeps the read inside
    // the storage near the end of the list.
    if ((p & 31) == 0 && at + 4 <= bits.size() && (bits[at] | bits[at + 1] | bits[at + 2] | bits[at + 3]) == 0) {
      p += 32;
      continue;
    }
    // Drops the bits below p. With p = 5 and a byte of 0x50 the rest is 2, whose lowest set bit is
    // 1, so the walk lands on position 6.
    const unsigned rest = bits[at] >> (p & 7);
    if (rest == 0) {
      // Moves to the first bit of the next byte: p = 5 gives (5 | 7) + 1 = 8.
      p = (p | 7) + 1;
      continue;
    }
    p += __builtin_ctz(rest);
    // Keeps a bit found in the padding from being reported as an entity.
    if (p >= count) break;
    iter->position = p + 1;
    return p;
  }
  iter->position = count;
  return -1;
}

void ElemEntityList::Dump(std::FILE* out) const { dumpIds(*this, "ElemEntityList Dump:\n", out); }

// ---- face lists ------------------------------------------------------------------------------------

FaceEntityList::FaceEntityList(int* status) { *status = construct(FEM_LIST_FACE, false); }

int FaceEntityList::AddPickList(const FEMPickItem* chain) {
  const FEMIndex* x = FEMIndexGet();
  // Without an index no id can be resolved, so the chain is ignored and the call still returns 0.
  if (!x) return 0;
  walkPickChain(chain, kPickElements, count, [&](const FEMPickItem& item, int p) {
    const int shape = shapeCode(*x, p);
    // A shell has just one face, so the face number of the pick is not consulted. For solids the
    // number counts from 1: face 3 sets bit 2, and a number outside the element's faces is
    // ignored.
    if (shape == 3 || shape == 4)
      bits[p] |= 1u;
    else if (shape > 4 && item.sub1 >= 1 && item.sub1 <= kElemFaces[shape])
      bits[p] |= static_cast<uint8_t>(1u << (item.sub1 - 1));
  });
  return 0;
}

void FaceEntityList::SetAll() {
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  if (!elems) return;
  // Goes through an element list because the valid bits differ by shape. Filling the bytes with
  // 0xFF would select faces that do not exist and spoil Count.
  elems->SetAll();
  elems->ToFaceList(this);
}

FEMEntityList* FaceEntityList::NewEmpty() const { return FaceEntityListNew(); }

// An id or position names an element but not which of its faces, so this kind refuses both calls.
// The list stays as it was and the restriction is not applied.
int FaceEntityList::AddIds(int, const int*, const FEMEntityList*) { return FEM_LIST_NO_OPERATION; }
int FaceEntityList::AddPositions(int, const int*, const FEMEntityList*) { return FEM_LIST_NO_OPERATION; }

// Yields each element with at least one selected face once, however many are set, so GetIds on a
// face list gives element ids.
int FaceEntityList::NextPosition(FEMEntityListIter* iter) const {
  for (int p = iter->position; p < count; ++p)
    if (bits[p] != 0) {
      iter->position = p + 1;
      return p;
    }
  iter->position = count;
  return -1;
}

void FaceEntityList::Dump(std::FILE* out) const { dumpPairs(*this, "FaceEntityList Dump:\n", out); }

// ---- edge lists ------------------------------------------------------------------------------------

EdgeEntityList::EdgeEntityList(int* status) { *status = construct(FEM_LIST_EDGE, false); }

int EdgeEntityList::AddPickList(const FEMPickItem* chain) {
  const FEMIndex* x = FEMIndexGet();
  if (!x) return 0;
  walkPickChain(chain, kPickElements, count, [&](const FEMPickItem& item, int p) {
    int edge = -1;
    // A bar is its own single edge, so the pick needs no sub-numbers. Other shapes need both, and
    // the connectivity module turns them into a local edge.
    if (shapeCode(*x, p) == 2)
      edge = 0;
    else if (item.sub1 != 0 && item.sub2 != 0)
      edge = FEMConnectPickEdge(p, item.sub1, item.sub2);
    // The range test protects the shift and drops picks for which no edge was found.
    if (edge >= 0 && edge < 16) SetEdgeWord(p, static_cast<uint16_t>(EdgeWord(p) | (1u << edge)));
  });
  return 0;
}

void EdgeEntityList::SetAll() {
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  if (!elems) return;
  // Lets the conversion set only the edges each shape has, for the same reason as in the face
  // list.
  elems->SetAll();
  elems->ToEdgeList(this);
}

FEMEntityList* EdgeEntityList::NewEmpty() const { return EdgeEntityListNew(); }

// Refused as for face lists: an element id alone does not tell which edge is meant.
int EdgeEntityList::AddIds(int, const int*, const FEMEntityList*) { return FEM_LIST_NO_OPERATION; }
int EdgeEntityList::AddPositions(int, const int*, const FEMEntityList*) { return FEM_LIST_NO_OPERATION; }

// Like the face list walk, this reports an element once; NextEdgeWord also hands out the edges.
int EdgeEntityList::NextPosition(FEMEntityListIter* iter) const {
  for (int p = iter->position; p < count; ++p)
    if (EdgeWord(p) != 0) {
      iter->position = p + 1;
      return p;
    }
  iter->position = count;
  return -1;
}

void EdgeEntityList::Dump(std::FILE* out) const { dumpPairs(*this, "EdgeEntityList Dump:\n", out); }

// ---- factories -------------------------------------------------------------------------------------

NodeEntityList* NodeEntityListNew() { return makeList<NodeEntityList>(); }
ElemEntityList* ElemEntityListNew() { return makeList<ElemEntityList>(); }
FaceEntityList* FaceEntityListNew() { return makeList<FaceEntityList>(); }
EdgeEntityList* EdgeEntityListNew() { return makeList<EdgeEntityList>(); }

// The caller owns the list. Null means either an unknown kind or a list that could not be set up.
FEMEntityList* FEMEntityListNewOfKind(int kind) {
  switch (kind) {
    case FEM_LIST_NODE:
      return NodeEntityListNew();
    case FEM_LIST_ELEM:
      return ElemEntityListNew();
    case FEM_LIST_FACE:
      return FaceEntityListNew();
    case FEM_LIST_EDGE:
      return EdgeEntityListNew();
    default:
      return nullptr;
  }
}

FEMEntityList* FEMEntityListDuplicate(const FEMEntityList* list) {
  if (!list) return nullptr;
  FEMEntityList* copy = list->NewEmpty();
  // The new list has the same kind, so this is a plain byte copy. The position map is not carried
  // over; the copy must build its own.
  if (copy) copy->CopyFrom(list);
  return copy;
}

int FEMEntityList::FilterByValue(const FEMValueFilter& filter, DrDataObject* object) {
  enum { kMaximum, kMinimum, kRange, kExclude, kNone } mode = kNone;
  const char* const names[4] = {"Maximum", "Minimum", "Range", "Exclude"};
  // Comparing 8 characters includes the terminating zero of the seven-letter names, so the match
  // is exact and a longer name such as Maximums is not accepted.
  for (int k = 0; k < 4 && mode == kNone; ++k)
    if (std::strncmp(filter.name, names[k], 8) == 0) mode = static_cast<decltype(mode)>(k);
  // An unknown filter name or a null object returns 0 and leaves the selection untouched, so 0
  // does not have to mean an empty list.
  if (mode == kNone || !object) return 0;
  const float a = filter.a, b = filter.b;
  // The tests are strict, and Maximum keeps values above a while Minimum keeps values below b.
  // With a = 1 and b = 5 a value of 5 fails both Range and Exclude.
  auto passes = [&](float v) {
    switch (mode) {
      case kMaximum:
        return v > a;
      case kMinimum:
        return v < b;
      case kRange:
        return v > a && v < b;
      default:
        return v < a || v > b;
    }
  };
  // A node is judged by its first value alone. For the other kinds each value of the element must
  // pass, so a single one outside the limits drops it.
  const bool perElement = kind != FEM_LIST_NODE;
  std::vector<int> dropped;
  int kept = 0;
  FEMEntityListIter it;
  BeginIteration(&it);
  for (int p = NextPosition(&it); p >= 0; p = NextPosition(&it)) {
    // A negative rank means the object has no data for the position, and the entity is dropped.
    // The data is fetched by position, the value count by rank.
    const int rank = object->Rank(p);
    const float* v = rank >= 0 ? object->GetEntityData(p) : nullptr;
    bool keep = v != nullptr;
    if (keep && perElement) {
      const int n = object->GetEntityValueCount(rank);
      for (int i = 0; i < n && keep; ++i) keep = passes(v[i]);
    } else if (keep) {
      keep = passes(v[0]);
    }
    if (keep)
      ++kept;
    else
      dropped.push_back(p);
  }
  // Bits are cleared only after the walk has ended, and the position map goes with them, because
  // its ranks counted the dropped entities. MapPosition needs a new BuildPositionMap after this.
  if (!dropped.empty()) {
    for (int p : dropped) ClearBit(p);
    std::vector<uint8_t>().swap(rankBytes);
    std::vector<int>().swap(rankBlocks);
    identityMap = false;
  }
  return kept;
}
