/*
 * Holds one byte per element position and turns flagged elements into face bits, and face bits
 * into edge words, by passing the bytes to the face connectivity. Init comes first, because it
 * builds the index and sizes the bytes; the conversions refuse a set whose size differs from the
 * index's element count. FreeFacesInto writes the layout the edge methods read, so the two steps
 * chain through a second set.
 */
#include "results/util/femelemset.h"

#include <algorithm>
#include <new>

#include "db/fem/elem/dbelem.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"

int FEMConnectElemSet::Init() {
  Release();
  if (const int st = FEMConnectBuild()) return st;
  const int count = FEMIndexGet()->elemCount;
  try {
    bytes.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return FEM_LIST_NO_MEMORY;
  }
  // Inverted bounds let min and max take the first position without a special case: with 10
  // elements, 10 and -1 become 4 and 4 once position 4 is flagged.
  lowest = count;
  highest = -1;
  return 0;
}

int FEMConnectElemSet::AddGroupElements(int groupId) {
  const FEMIndex* x = FEMIndexGet();
  if (!x) return 0;
  // The index may have been rebuilt with another count since Init, so positions are held to the
  // smaller of both sizes.
  const int count = static_cast<int>(std::min<size_t>(bytes.size(), static_cast<size_t>(x->elemCount)));
  for (int id : DbGroupElemIds(groupId)) {
    const int p = FEMIndexElemPosition(id);
    if (p < 0 || p >= count || x->elemShapes[static_cast<size_t>(p)] < 0) continue;
    bytes[static_cast<size_t>(p)] = 255;
    lowest = std::min(lowest, p);
    highest = std::max(highest, p);
  }
  return 0;
}

void FEMConnectElemSet::ClearRange() {
  // Relies on the range covering every nonzero byte; bytes written directly outside it survive
  // here and need ClearAll.
  for (int p = std::max(lowest, 0); p <= highest && p < static_cast<int>(bytes.size()); ++p)
    bytes[static_cast<size_t>(p)] = 0;
  lowest = static_cast<int>(bytes.size());
  highest = -1;
}

void FEMConnectElemSet::ClearAll() {
  std::fill(bytes.begin(), bytes.end(), 0);
  lowest = static_cast<int>(bytes.size());
  highest = -1;
}

int FEMConnectElemSet::FreeFacesInto(FEMConnectElemSet* other) const {
  const FEMIndex* x = FEMIndexGet();
  if (!x || bytes.size() != static_cast<size_t>(x->elemCount)) return FEM_LIST_NO_WORK_LIST;
  try {
    // The other set must not be this one: assign would zero the flags before they are read.
    other->bytes.assign(bytes.size(), 0);
  } catch (const std::bad_alloc&) {
    return FEM_LIST_NO_MEMORY;
  }
  if (const int st = FEMConnectFreeFaces(bytes.data(), other->bytes.data())) return st;
  other->lowest = lowest;
  other->highest = highest;
  return 0;
}

int FEMConnectElemSet::FreeFacesIntoList(FEMEntityList* faces) const {
  if (!faces || faces->kind != FEM_LIST_FACE) return FEM_LIST_NO_WORK_LIST;
  FEMConnectElemSet free;
  if (const int st = FreeFacesInto(&free)) return st;
  const size_t n = std::min(free.bytes.size(), faces->bits.size());
  for (size_t p = 0; p < n; ++p) faces->bits[p] |= free.bytes[p];
  return 0;
}

int FEMConnectElemSet::edgesIntoList(FEMEntityList* edges, bool distinct) const {
  if (!edges || edges->kind != FEM_LIST_EDGE) return FEM_LIST_NO_WORK_LIST;
  const FEMIndex* x = FEMIndexGet();
  if (!x || bytes.size() != static_cast<size_t>(x->elemCount)) return FEM_LIST_NO_WORK_LIST;
  if (highest < lowest) return 0;
  std::vector<uint16_t> words;
  try {
    // Edges are gathered in a zeroed buffer and merged at the end, so a failure leaves the
    // caller's list unchanged.
    words.assign(bytes.size(), 0);
  } catch (const std::bad_alloc&) {
    return FEM_LIST_NO_MEMORY;
  }
  if (const int st = FEMConnectEdges(lowest, highest, bytes.data(), distinct ? words.data() : nullptr,
                                     distinct ? nullptr : words.data()))
    return st;
  const int n = std::min(static_cast<int>(words.size()), edges->count);
  for (int p = 0; p < n; ++p)
    edges->SetEdgeWord(p, static_cast<uint16_t>(edges->EdgeWord(p) | words[static_cast<size_t>(p)]));
  return 0;
}

int FEMConnectElemSet::FreeEdgesIntoList(FEMEntityList* edges) const { return edgesIntoList(edges, false); }
int FEMConnectElemSet::DistinctEdgesIntoList(FEMEntityList* edges) const { return edgesIntoList(edges, true); }

void FEMConnectElemSet::Release() {
  std::vector<uint8_t>().swap(bytes);
  lowest = 0;
  highest = -1;
}
