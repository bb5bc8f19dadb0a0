// Element face connectivity of the model entity index.
#include "results/util/femconnect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "db/fem/elem/elemtopcache.h"
#include "results/util/femindex.h"

namespace {

// Shape codes index all tables below: 0 and 1 are shells with three and four corners, 2 a
// four-corner solid, 4 a six-corner and 5 an eight-corner solid. Code 3 has empty rows and is
// rejected by validShape.
constexpr int kShapes = 6;
constexpr int kCorners[kShapes] = {3, 4, 4, 0, 6, 8};
constexpr int kFaces[kShapes] = {1, 1, 4, 0, 5, 6};
constexpr int kEdges[kShapes] = {3, 4, 6, 0, 9, 12};

// Corner indices of each face; -1 ends a three-corner face.
constexpr int kFaceCorners[kShapes][6][4] = {
    {{0, 1, 2, -1}},
    {{0, 1, 2, 3}},
    {{0, 1, 2, -1}, {0, 1, 3, -1}, {1, 2, 3, -1}, {2, 0, 3, -1}},
    {},
    {{1, 0, 2, -1}, {4, 3, 5, -1}, {1, 0, 3, 4}, {0, 2, 5, 3}, {2, 1, 4, 5}},
    {{0, 1, 5, 4}, {3, 2, 6, 7}, {0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}},
};
// The order of the two corners is the direction in which FEMConnectEdgeNodes and
// FEMConnectEdgeNodeList report an edge.
constexpr int kEdgeCorners[kShapes][12][2] = {
    {{0, 1}, {1, 2}, {2, 0}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
    {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}},
    {},
    {{1, 0}, {0, 2}, {2, 1}, {4, 3}, {3, 5}, {5, 4}, {1, 4}, {0, 3}, {2, 5}},
    {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {3, 2}, {2, 6}, {6, 7}, {7, 3}, {0, 3}, {1, 2}, {5, 6}, {4, 7}},
};
// Entry i is the edge between corners i and i + 1 of the same face in kFaceCorners, wrapping at
// the end. Face 1 of shape 2 has corners 0, 1, 3 and so edges 0 (0-1), 4 (1-3) and 3 (3-0). The
// two tables must change together.
constexpr int kFaceEdges[kShapes][6][4] = {
    {{0, 1, 2, -1}},
    {{0, 1, 2, 3}},
    {{0, 1, 2, -1}, {0, 4, 3, -1}, {1, 5, 4, -1}, {2, 3, 5, -1}},
    {},
    {{0, 1, 2, -1}, {3, 4, 5, -1}, {0, 7, 3, 6}, {1, 8, 4, 7}, {2, 6, 5, 8}},
    {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 9, 4, 8}, {1, 10, 5, 9}, {2, 11, 6, 10}, {3, 8, 7, 11}},
};

// The face must be below kFaces: the unused rows are filled with zeros, which would read as four
// corners.
int faceCornerCount(int shape, int face) { return kFaceCorners[shape][face][3] < 0 ? 3 : 4; }

bool validShape(int shape) { return shape >= 0 && shape < kShapes && shape != 3; }

// Per element topology: the topology face and edge behind each local face and
// edge, with the node slots beyond the corners.
struct TopoTables {
  bool known = false;
  int topoFace[6] = {-1, -1, -1, -1, -1, -1};
  std::vector<int> faceMidSlots[6];                                      // non-corner node slots of each local face
  std::vector<int> edgeSlots[12];                                        // node slots of each local edge, end to end
  int localEdge[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // by topology edge
};

struct ConnectState {
  // Six words per element, one per local face. A word packs element position << 4, face << 1 and a
  // low bit that says whether it names a neighbour: element 2, face 3 gives 32 + 6 + 1 = 39.
  std::vector<uint32_t> faceWords;
  int cachedCount = 0;
  // Index generation the words were built for; 0 means that they are not current.
  int cachedGeneration = 0;
  std::unordered_map<int, TopoTables> topologies;
};

ConnectState& state() {
  static ConnectState s;
  return s;
}

// Translates a topology record into the local face and edge numbering and caches the result by
// topology alone, so a topology must go with one shape. A record that cannot be loaded leaves an
// entry with empty tables, which is not tried again until the cache is cleared. The returned
// reference survives later insertions, as unordered_map does not move its elements, but not a
// clear.
const TopoTables& topoTables(int topology, int shape) {
  auto [it, inserted] = state().topologies.try_emplace(topology);
  TopoTables& t = it->second;
  if (!inserted || !validShape(shape)) return t;
  const int corners = kCorners[shape];
  // Reduces a node list to the set of corners in it, ignoring midside slots, so that edges and
  // faces compare without regard to order or direction.
  auto cornerMask = [corners](const int* slots, int n) {
    unsigned mask = 0;
    for (int i = 0; i < n; ++i)
      if (slots[i] >= 0 && slots[i] < corners) mask |= 1u << slots[i];
    return mask;
  };
  const DbElemTopRecord* r = DbElemTopCacheLoad(topology, nullptr);
  if (!r) return t;
  const int perEdge = std::max(r->nodesPerEdge, 2);
  // Bounded by the values present as well as by the edge count, so a short record is not read past
  // its end.
  const int edgeRows = std::min(r->edgeCount, r->edgeValues / perEdge);
  auto edgeRow = [&](int e) { return r->edges + static_cast<size_t>(e) * perEdge; };
  for (int e = 0; e < edgeRows && e < 12; ++e) {
    int slots[DB_ETOP_MAX_EDGE_VALUES];
    // Record numbers start at 1, slots at 0. For shape 2, a row 1, 5, 2 becomes slots 0, 4, 1;
    // slot 4 is no corner, so the mask is 3 and the row matches local edge 0.
    for (int i = 0; i < perEdge; ++i) slots[i] = edgeRow(e)[i] - 1;
    const unsigned mask = cornerMask(slots, perEdge);
    for (int k = 0; k < kEdges[shape]; ++k) {
      const unsigned want = (1u << kEdgeCorners[shape][k][0]) | (1u << kEdgeCorners[shape][k][1]);
      // The first topology edge with these two corners wins; a repeated one keeps localEdge -1.
      // The slots stay in the record's direction, which may run against kEdgeCorners.
      if (want == mask && t.edgeSlots[k].empty()) {
        t.edgeSlots[k].assign(slots, slots + perEdge);
        t.localEdge[e] = k;
      }
    }
  }
  const int width = r->edgesPerFace + r->nodesPerFace;
  // The face values: one leading value per face, then a row per face.
  const int faces = shape >= 2 && width > 0 ? std::min(r->faceCount, (r->faceValues - r->faceCount) / width) : 0;
  for (int f = 0; f < faces && f < 6; ++f) {
    const int* row = r->faces + r->faceCount + static_cast<size_t>(f) * width;
    unsigned mask = 0;
    std::vector<int> mid;
    for (int i = 0; i < r->edgesPerFace; ++i) {
      // Edge references in a face row are signed and start at 1. The sign is dropped because the
      // corner mask does not depend on direction, and a 0 entry turns into -1 and is skipped.
      const int e = std::abs(row[i]) - 1;
      if (e < 0 || e >= edgeRows) continue;
      int ends[2] = {edgeRow(e)[0] - 1, edgeRow(e)[perEdge - 1] - 1};
      mask |= cornerMask(ends, 2);
      for (int m = 1; m + 1 < perEdge; ++m) mid.push_back(edgeRow(e)[m] - 1);
    }
    // The rest of the row lists nodes of the face itself, with values of 0 or less as empty
    // places. They join the midside nodes because both must agree when higher-order faces are
    // compared.
    for (int i = r->edgesPerFace; i < width; ++i)
      if (row[i] > 0) mid.push_back(row[i] - 1);
    for (int k = 0; k < kFaces[shape]; ++k) {
      unsigned want = 0;
      for (int c = 0; c < faceCornerCount(shape, k); ++c) want |= 1u << kFaceCorners[shape][k][c];
      // A face is recognised by its corner set alone; once a local face has its topology face,
      // later candidates are passed over.
      if (want != mask || t.topoFace[k] >= 0) continue;
      t.topoFace[k] = f;
      t.faceMidSlots[k] = mid;
    }
  }
  t.known = true;
  return t;
}

int nodeAt(const FEMIndex& x, int e, int slot) {
  // The nodes of element e lie between two consecutive start offsets, so elemNodeStart needs an
  // entry after the last element.
  const int first = x.elemNodeStart[e], n = x.elemNodeStart[e + 1] - first;
  return slot >= 0 && slot < n ? x.elemNodes[static_cast<size_t>(first) + slot] : -1;
}

bool higherOrder(const FEMIndex& x, int e) {
  // A count other than the corner count marks the element as higher-order, so an element with too
  // few nodes counts as such too.
  return x.elemNodeStart[e + 1] - x.elemNodeStart[e] != kCorners[x.elemShapes[e]];
}

// The face's corner node positions in descending order; false when a corner
// node is missing.
bool sortedFaceCorners(const FEMIndex& x, int e, int face, int out[4]) {
  const int shape = x.elemShapes[e];
  const int n = faceCornerCount(shape, face);
  for (int c = 0; c < n; ++c) {
    out[c] = nodeAt(x, e, kFaceCorners[shape][face][c]);
    if (out[c] < 0) return false;
  }
  // Exchanges put the larger position first; the fixed sequences below sort three or four values
  // without a loop. Corners 5, 9, 7 become 7, 9, 5, then 9, 7, 5.
  auto cx = [out](int a, int b) {
    if (out[a] < out[b]) std::swap(out[a], out[b]);
  };
  if (n == 4) {
    cx(0, 1), cx(2, 3), cx(0, 2), cx(1, 3), cx(1, 2);
  } else {
    cx(0, 2), cx(0, 1), cx(1, 2);
    // Fills the unused place so that facesMatch can compare four entries for triangles as well.
    out[3] = -1;
  }
  return true;
}

std::vector<int> sortedMidNodes(const FEMIndex& x, int e, int face) {
  std::vector<int> nodes;
  for (int slot : topoTables(x.elemTopologies[e], x.elemShapes[e]).faceMidSlots[face]) {
    const int p = nodeAt(x, e, slot);
    if (p >= 0) nodes.push_back(p);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

// Decides whether two faces are the same: equal corner count, equal sorted corners and equal
// order. Higher-order faces must also have a known topology face on both sides and the same
// remaining nodes, so a linear face never pairs with a quadratic one on the same corners.
bool facesMatch(const FEMIndex& x, int e, int face, const int corners[4], int other, int otherFace) {
  if (faceCornerCount(x.elemShapes[e], face) != faceCornerCount(x.elemShapes[other], otherFace)) return false;
  int theirs[4];
  if (!sortedFaceCorners(x, other, otherFace, theirs) || !std::equal(corners, corners + 4, theirs)) return false;
  const bool mine = higherOrder(x, e), their = higherOrder(x, other);
  if (mine != their) return false;
  if (!mine) return true;
  const TopoTables& a = topoTables(x.elemTopologies[e], x.elemShapes[e]);
  const TopoTables& b = topoTables(x.elemTopologies[other], x.elemShapes[other]);
  if (a.topoFace[face] < 0 || b.topoFace[otherFace] < 0) return false;
  return sortedMidNodes(x, e, face) == sortedMidNodes(x, other, otherFace);
}

// Pairs the faces of solids in one pass. Faces still without a partner hang in a chain headed at
// their largest corner node, and the chain runs through their own face words, so no extra link
// storage is needed. The words must enter as 0 and heads must have one entry of 0 per node.
void buildFaces(const FEMIndex& x, std::vector<uint32_t>& words, std::vector<uint32_t>& heads) {
  for (int e = 0; e < x.elemCount; ++e) {
    const int shape = x.elemShapes[e];
    if (!validShape(shape)) continue;
    for (int k = 0; k < kFaces[shape]; ++k) {
      // The low bit keeps the code non-zero even for element 0, face 0, so 0 can end a chain.
      const uint32_t code = (static_cast<uint32_t>(e) << 4) | (static_cast<uint32_t>(k) << 1) | 1u;
      uint32_t& word = words[6 * static_cast<size_t>(e) + k];
      if (shape < 2) {
        // A shell does not take part in pairing; its word names the element itself, and
        // FEMConnectBuild clears the low bit afterwards.
        word = code;
        continue;
      }
      int corners[4];
      if (!sortedFaceCorners(x, e, k, corners)) {
        word = 0;
        continue;
      }
      uint32_t& head = heads[static_cast<size_t>(corners[0])];
      // Points at the word that leads to the current candidate, so that a match can be taken out
      // of the middle of the chain.
      uint32_t* link = &head;
      bool matched = false;
      for (uint32_t other = head; other != 0;) {
        const int oe = static_cast<int>(other >> 4), of = static_cast<int>((other >> 1) & 7u);
        uint32_t& otherWord = words[6 * static_cast<size_t>(oe) + of];
        if (facesMatch(x, e, k, corners, oe, of)) {
          *link = otherWord;
          // The candidate's link was saved into the chain just before, so its word is free to name
          // this face while this face names the candidate. Both have left the chain: of three
          // identical faces the first two pair and the third stays without a neighbour.
          otherWord = code;
          word = other;
          matched = true;
          break;
        }
        link = &otherWord;
        other = otherWord;
      }
      if (!matched) {
        word = head;
        head = code;
      }
    }
  }
  for (uint32_t head : heads)
    for (uint32_t at = head; at != 0;) {
      // What remains in a chain is unpaired, but its words still hold links with the low bit set.
      // The next link is read before the bit is cleared, since clearing turns the word into one
      // that names no neighbour.
      uint32_t& w = words[6 * static_cast<size_t>(at >> 4) + ((at >> 1) & 7u)];
      at = w;
      w &= ~1u;
    }
}

// Whether the face word names a neighbour, and its position.
bool neighbourOf(uint32_t word, int* position) {
  *position = static_cast<int>(word >> 4);
  // The position is filled in either case and means a neighbour only when the result is true.
  return (word & 1u) != 0;
}

// Sets bit k for each local face k of a flagged element that is to be shown. If solids at
// positions 3 and 7 share a face and both are flagged, the free set leaves it out of both, while
// the distinct set gives it to 3, the lower position. flags and faceBytes are indexed by element
// position.
int faceSets(const uint8_t* flags, uint8_t* faceBytes, bool distinct) {
  if (const int st = FEMConnectBuild()) return st;
  const FEMIndex& x = *FEMIndexGet();
  const ConnectState& s = state();
  std::memset(faceBytes, 0, static_cast<size_t>(x.elemCount));
  for (int p = 0; p < x.elemCount; ++p) {
    const int shape = x.elemShapes[p];
    if (!flags[p] || !validShape(shape)) continue;
    if (shape < 2) {
      faceBytes[p] = 1;
      continue;
    }
    uint8_t byte = 0;
    for (int k = 0; k < kFaces[shape]; ++k) {
      int other = 0;
      const bool has = neighbourOf(s.faceWords[6 * static_cast<size_t>(p) + k], &other);
      if (!has || !flags[other] || (distinct && other > p)) byte |= static_cast<uint8_t>(1u << k);
    }
    faceBytes[p] = byte;
  }
  return 0;
}

// Interior node positions of a local edge, end to end from its first slot.
void edgeInterior(const FEMIndex& x, int e, int edge, int* firstNode, std::vector<int>& interior) {
  interior.clear();
  // Interior nodes come in the record's direction; the first node is handed out so that a caller
  // can tell whether two lists run opposite ways.
  const std::vector<int>& slots = topoTables(x.elemTopologies[e], x.elemShapes[e]).edgeSlots[edge];
  *firstNode = slots.empty() ? -1 : nodeAt(x, e, slots.front());
  for (size_t i = 1; i + 1 < slots.size(); ++i) {
    const int p = nodeAt(x, e, slots[i]);
    if (p >= 0) interior.push_back(p);
  }
}

// Entry of a chain headed at an edge's smaller node. Position 2, edge 11, higher-order packs to 64
// + 22 + 1 = 87; the edge needs four bits because it reaches 11.
struct EdgeEntry {
  int larger;
  uint32_t code;  // position << 5 | edge << 1 | higher-order
  int next;
};

}  // namespace

// Brings the face words up to the index's generation and returns at once when they already match.
// A non-zero result is either the index's own status or FEM_CONNECT_NO_MEMORY.
int FEMConnectBuild() {
  if (const int st = FEMIndexValidate()) return st;
  const FEMIndex& x = *FEMIndexGet();
  ConnectState& s = state();
  if (s.cachedGeneration != 0 && s.cachedGeneration == x.generation) return 0;
  // Reset before work starts, so a build that fails part way is not taken for a current one.
  s.cachedGeneration = 0;
  s.topologies.clear();
  try {
    std::vector<uint32_t> heads(static_cast<size_t>(x.nodeCount), 0u);
    if (x.elemCount != s.cachedCount || s.faceWords.size() != 6 * static_cast<size_t>(x.elemCount)) {
      // The old storage is released before the new is allocated, so both are not held at once. The
      // count is 0 meanwhile, which keeps FEMConnectGetFaceNeighbor from reading the table if the
      // allocation throws.
      std::vector<uint32_t>().swap(s.faceWords);
      s.cachedCount = 0;
      s.faceWords.resize(6 * static_cast<size_t>(x.elemCount));
      s.cachedCount = x.elemCount;
    }
    std::fill(s.faceWords.begin(), s.faceWords.end(), 0u);
    if (FEMIndexHasSolids()) buildFaces(x, s.faceWords, heads);
    if (FEMIndexHasShells())
      for (int e = 0; e < x.elemCount; ++e)
        if (static_cast<uint8_t>(x.elemShapes[e]) < 2) s.faceWords[6 * static_cast<size_t>(e)] &= ~1u;
  } catch (const std::bad_alloc&) {
    std::vector<uint32_t>().swap(s.faceWords);
    s.cachedCount = 0;
    return FEM_CONNECT_NO_MEMORY;
  }
  s.cachedGeneration = x.generation;
  return 0;
}

// Reads the words as they stand, without building them; FEMConnectIsStale tells whether they are
// current. The position is checked against both the cached and the present count because the two
// can differ after a model change.
int FEMConnectGetFaceNeighbor(int elemPosition, int face, int* id) {
  *id = -1;
  const FEMIndex* x = FEMIndexGet();
  const ConnectState& s = state();
  if (!x || elemPosition < 0 || elemPosition >= s.cachedCount || elemPosition >= x->elemCount || face < 0 || face > 5)
    return -1;
  int other = 0;
  if (!neighbourOf(s.faceWords[6 * static_cast<size_t>(elemPosition) + face], &other) || other >= x->elemCount)
    return -1;
  *id = x->elemIds[other];
  return *id;
}

int FEMConnectIsStale(int generation) {
  const FEMIndex* x = FEMIndexGet();
  const int cached = state().cachedGeneration;
  const bool current = x && !x->modified && cached != 0 && cached == x->generation;
  return current && cached == generation ? 0 : 1;
}

int FEMConnectGetGeneration() { return state().cachedGeneration; }

// Adopts the index's generation without recomputing, so the next build returns early. It suits
// only a change that left element positions, count and faces as they were, since the words are
// then used for the new generation.
void FEMConnectMarkCurrent() {
  const FEMIndex* x = FEMIndexGet();
  state().cachedGeneration = x ? x->generation : 0;
}

// Forces the next build to recompute but keeps the storage, which is reused when the element count
// is unchanged.
void FEMConnectInvalidate() { state().cachedGeneration = 0; }

void FEMConnectFree() {
  ConnectState& s = state();
  std::vector<uint32_t>().swap(s.faceWords);
  s.cachedCount = 0;
  s.cachedGeneration = 0;
  s.topologies.clear();
}

int FEMConnectFreeFaces(const uint8_t* flags, uint8_t* faceBytes) { return faceSets(flags, faceBytes, false); }

int FEMConnectDistinctFaces(const uint8_t* flags, uint8_t* faceBytes) { return faceSets(flags, faceBytes, true); }

// Merges the ids with the index's element ids, so both must ascend. The output is packed: one byte
// per element found, in index order. For ids 4, 9, 12 and elements 4, 5, 12 it writes two bytes,
// for 4 and 12; an unknown or repeated id adds none.
int FEMConnectFreeFacesOfIds(int n, const int* ids, uint8_t* faceBytes) {
  if (const int st = FEMConnectBuild()) return st;
  const FEMIndex& x = *FEMIndexGet();
  const ConnectState& s = state();
  std::vector<uint8_t> flags;
  try {
    flags.assign(static_cast<size_t>(x.elemCount), 0);
  } catch (const std::bad_alloc&) {
    return FEM_CONNECT_NO_FLAGS;
  }
  for (int i = 0, p = 0; i < n && p < x.elemCount;) {
    if (ids[i] < x.elemIds[p]) {
      ++i;
    } else if (ids[i] > x.elemIds[p]) {
      ++p;
    } else {
      flags[p] = 1;
      ++i, ++p;
    }
  }
  int out = 0;
  for (int p = 0; p < x.elemCount; ++p) {
    if (!flags[p]) continue;
    const int shape = x.elemShapes[p];
    uint8_t byte = 0;
    for (int k = 0; validShape(shape) && k < kFaces[shape]; ++k) {
      int other = 0;
      if (!neighbourOf(s.faceWords[6 * static_cast<size_t>(p) + k], &other) || !flags[other])
        byte |= static_cast<uint8_t>(1u << k);
    }
    faceBytes[out++] = byte;
  }
  return 0;
}

// Collects edges of the faces selected in faceBytes. A distinct edge goes to the first element
// that shows its corner pair; a free edge is one that no other element matches. Either array may
// be null. The words are only updated, so the caller clears them first, and after a memory failure
// they may be partly filled.
int FEMConnectEdges(int first, int last, const uint8_t* faceBytes, uint16_t* distinctWords, uint16_t* freeWords) {
  if (const int st = FEMIndexValidate()) return st;
  const FEMIndex& x = *FEMIndexGet();
  first = std::max(first, 0);
  last = std::min(last, x.elemCount - 1);
  try {
    std::vector<int> heads(static_cast<size_t>(x.nodeCount), -1);
    std::vector<EdgeEntry> pool;
    std::vector<int> mine, theirs;
    for (int p = first; p <= last; ++p) {
      const int shape = x.elemShapes[p];
      if (faceBytes[p] == 0 || !validShape(shape)) continue;
      const bool higher = higherOrder(x, p);
      // An edge belongs to two faces of a solid; this mask stops an element from meeting its own
      // edge as if it were a neighbour's.
      unsigned seen = 0;
      for (int k = 0; k < kFaces[shape]; ++k) {
        if (!(faceBytes[p] & (1u << k))) continue;
        for (int i = 0; i < faceCornerCount(shape, k); ++i) {
          const int edge = kFaceEdges[shape][k][i];
          if (seen & (1u << edge)) continue;
          seen |= 1u << edge;
          const int a = nodeAt(x, p, kEdgeCorners[shape][edge][0]), b = nodeAt(x, p, kEdgeCorners[shape][edge][1]);
          if (a < 0 || b < 0) continue;
          const int lo = std::min(a, b), hi = std::max(a, b);
          const uint16_t bit = static_cast<uint16_t>(1u << edge);
          bool present = false, matched = false;
          for (int at = heads[lo]; at >= 0 && !matched; at = pool[at].next) {
            if (pool[at].larger != hi) continue;
            present = true;
            // Distinct edges need to know only that the corner pair has occurred; the comparison
            // of order and interior nodes serves the free set.
            if (!freeWords) break;
            const uint32_t code = pool[at].code;
            const int oe = static_cast<int>(code >> 5), oedge = static_cast<int>((code >> 1) & 15u);
            if (((code & 1u) != 0) != higher) continue;
            if (higher) {
              int myFirst = 0, theirFirst = 0;
              edgeInterior(x, p, edge, &myFirst, mine);
              edgeInterior(x, oe, oedge, &theirFirst, theirs);
              // Neighbours may store a shared edge in opposite directions, so their interior nodes
              // are reversed before comparing when the first nodes differ.
              if (myFirst != theirFirst) std::reverse(theirs.begin(), theirs.end());
              if (mine != theirs) continue;
            }
            matched = true;
            // The earlier element loses its free bit and this one gets none. The entry stays in
            // the pool, so a third element on the edge matches it too.
            freeWords[oe] &= static_cast<uint16_t>(~(1u << oedge));
          }
          if (!present) {
            const uint32_t code =
                (static_cast<uint32_t>(p) << 5) | (static_cast<uint32_t>(edge) << 1) | (higher ? 1u : 0u);
            // The entry takes the old head as its link before the head moves to it. Links are pool
            // indices because push_back may relocate the entries.
            pool.push_back({hi, code, heads[lo]});
            heads[lo] = static_cast<int>(pool.size()) - 1;
            if (distinctWords) distinctWords[p] |= bit;
          }
          if (freeWords && !matched) freeWords[p] |= bit;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return FEM_CONNECT_NO_MEMORY;
  }
  return 0;
}

namespace {

int edgeSets(const uint8_t* faceBytes, int faceCount, uint16_t* edgeWords, bool distinct) {
  if (const int st = FEMIndexValidate()) return st;
  const FEMIndex& x = *FEMIndexGet();
  std::fill(edgeWords, edgeWords + x.elemCount, uint16_t{0});
  // The face count is used only for this early exit; the words are already cleared by then.
  if (faceCount == 0) return 0;
  return distinct ? FEMConnectEdges(0, x.elemCount - 1, faceBytes, edgeWords, nullptr)
                  : FEMConnectEdges(0, x.elemCount - 1, faceBytes, nullptr, edgeWords);
}

}  // namespace

int FEMConnectFreeEdges(const uint8_t* faceBytes, int faceCount, uint16_t* edgeWords) {
  return edgeSets(faceBytes, faceCount, edgeWords, false);
}

int FEMConnectDistinctEdges(const uint8_t* faceBytes, int faceCount, uint16_t* edgeWords) {
  return edgeSets(faceBytes, faceCount, edgeWords, true);
}

void FEMConnectEdgeNodes(int elemPosition, int edge, int* first, int* second) {
  *first = *second = -1;
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount) return;
  const int shape = x->elemShapes[elemPosition];
  if (!validShape(shape) || edge < 0 || edge >= kEdges[shape]) return;
  *first = nodeAt(*x, elemPosition, kEdgeCorners[shape][edge][0]);
  *second = nodeAt(*x, elemPosition, kEdgeCorners[shape][edge][1]);
}

int FEMConnectShapeCorners(int shapeEntry) {
  return shapeEntry >= 0 && shapeEntry < kShapes ? kCorners[shapeEntry] : 0;
}
int FEMConnectShapeFaces(int shapeEntry) { return shapeEntry >= 0 && shapeEntry < kShapes ? kFaces[shapeEntry] : 0; }
int FEMConnectShapeEdges(int shapeEntry) { return shapeEntry >= 0 && shapeEntry < kShapes ? kEdges[shapeEntry] : 0; }

int FEMConnectFaceCorners(int shapeEntry, int face, int corners[4]) {
  if (!validShape(shapeEntry) || face < 0 || face >= kFaces[shapeEntry]) return 0;
  const int n = faceCornerCount(shapeEntry, face);
  // Only n entries are written, so corners[3] keeps its old content for a triangular face.
  std::copy(kFaceCorners[shapeEntry][face], kFaceCorners[shapeEntry][face] + n, corners);
  return n;
}

int FEMConnectFaceEdges(int shapeEntry, int face, int edges[4]) {
  if (!validShape(shapeEntry) || face < 0 || face >= kFaces[shapeEntry]) return 0;
  // A face has as many edges as corners, so the corner count serves here too.
  const int n = faceCornerCount(shapeEntry, face);
  std::copy(kFaceEdges[shapeEntry][face], kFaceEdges[shapeEntry][face] + n, edges);
  return n;
}

// Lists node positions with the corners first, then the midside and face nodes, up to 16. Missing
// nodes are skipped, so the place in the list does not identify a slot.
int FEMConnectFaceNodes(int elemPosition, int face, int nodes[16]) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount) return 0;
  const int shape = x->elemShapes[elemPosition];
  if (!validShape(shape) || face < 0 || face >= kFaces[shape]) return 0;
  int n = 0;
  for (int c = 0; c < faceCornerCount(shape, face); ++c) {
    const int p = nodeAt(*x, elemPosition, kFaceCorners[shape][face][c]);
    if (p >= 0) nodes[n++] = p;
  }
  const TopoTables& t = topoTables(x->elemTopologies[elemPosition], shape);
  // The conditional yields a temporary vector, a copy in the solid case, which lives as long as
  // the reference bound to it.
  const std::vector<int>& mid = shape < 2 ? std::vector<int>{} : t.faceMidSlots[face];
  for (int slot : mid) {
    const int p = nodeAt(*x, elemPosition, slot);
    if (p >= 0 && n < 16) nodes[n++] = p;
  }
  if (shape < 2) {
    // A shell's single face holds every node of the element.
    const int all = x->elemNodeStart[elemPosition + 1] - x->elemNodeStart[elemPosition];
    for (int slot = kCorners[shape]; slot < all && n < 16; ++slot) {
      const int p = nodeAt(*x, elemPosition, slot);
      if (p >= 0) nodes[n++] = p;
    }
  }
  return n;
}

int FEMConnectEdgeNodeList(int elemPosition, int edge, int nodes[16]) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount) return 0;
  const int shape = x->elemShapes[elemPosition];
  if (!validShape(shape) || edge < 0 || edge >= kEdges[shape]) return 0;
  const int a = kEdgeCorners[shape][edge][0], b = kEdgeCorners[shape][edge][1];
  const std::vector<int>& slots = topoTables(x->elemTopologies[elemPosition], shape).edgeSlots[edge];
  int n = 0;
  auto add = [&](int slot) {
    const int p = nodeAt(*x, elemPosition, slot);
    if (p >= 0 && n < 16) nodes[n++] = p;
  };
  add(a);
  if (slots.size() > 2) {
    // The stored slots may run from b to a. With a = 0, b = 1 and slots 1, 5, 4, 0 the interior is
    // read backwards, giving 0, 4, 5, 1.
    const bool forward = slots.front() == a;
    for (size_t i = 1; i + 1 < slots.size(); ++i) add(slots[forward ? i : slots.size() - 1 - i]);
  }
  add(b);
  return n;
}

// Maps a face number and a place in that face's row, both counted from 1, to a local edge, or -1
// when there is none.
int FEMConnectPickEdge(int elemPosition, int faceNumber, int position) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount || faceNumber < 1 || position < 1) return -1;
  const int shape = x->elemShapes[elemPosition];
  if (!validShape(shape)) return -1;
  const int topology = x->elemTopologies[elemPosition];
  const TopoTables& t = topoTables(topology, shape);
  const DbElemTopRecord* r = DbElemTopCacheLoad(topology, nullptr);
  const int width = r ? r->edgesPerFace + r->nodesPerFace : 0;
  if (!r || faceNumber > r->faceCount || position > width) return -1;
  // Skips the one leading value per face, then whole rows: with 4 faces and a width of 3, face 2
  // at position 3 is value 4 + 3 + 2 = 9.
  const size_t at = static_cast<size_t>(r->faceCount) + static_cast<size_t>(faceNumber - 1) * width + (position - 1);
  if (at >= static_cast<size_t>(r->faceValues)) return -1;
  const int edge = std::abs(r->faces[at]) - 1;
  return edge >= 0 && edge < 12 ? t.localEdge[edge] : -1;
}

// Takes the topology face counted from 0, unlike FEMConnectPickEdge. Negative input is refused
// because -1 marks an unmapped face and would match it. Shells answer -1, as their face is not
// mapped.
int FEMConnectLocalFace(int elemPosition, int topologyFace) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || elemPosition < 0 || elemPosition >= x->elemCount || topologyFace < 0) return -1;
  const int shape = x->elemShapes[elemPosition];
  if (!validShape(shape)) return -1;
  const TopoTables& t = topoTables(x->elemTopologies[elemPosition], shape);
  for (int k = 0; k < kFaces[shape]; ++k)
    if (t.topoFace[k] == topologyFace) return k;
  return -1;
}

int FEMConnectGetElemIndex(int elemId) { return FEMIndexElemPosition(elemId); }

int FEMConnectElemCount() {
  const FEMIndex* x = FEMIndexGet();
  return x ? x->elemCount : 0;
}
