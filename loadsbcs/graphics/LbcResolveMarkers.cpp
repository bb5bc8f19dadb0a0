// Merge, verdicts and store of the markers of a group of loads/BCs.
#include "loadsbcs/graphics/LbcResolveMarkers.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_map>

#include "db/fa/lbc/lbcdata.h"
#include "db/fem/coord/dbframevec.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/hash/hash.h"
#include "utilities/strings/utltime.h"

namespace {

// Merge-hash entry: the 8 key words, the first slot and the slot count.
constexpr int kLbcResolveKeyWords = 8;
constexpr int kLbcResolveTupleWords = kLbcMergeTupleWords;
// Initial bucket count; LbcGrowMergeHash raises it once more than 10000 entries are expected.
constexpr int kLbcResolveHashSize = 5000;
constexpr int kLbcResolveStep = 5000;
constexpr int kLbcResolveStoreChunk = 2048;

// Coordinates are compared exactly, without a tolerance. The callers compare a marker only with
// its direct predecessor in the sorted group, so equal spots that are not neighbours stay apart.
bool lbcResolveSameSpot(const MarkerRecord& a, const MarkerRecord& b) {
  return a.position == b.position && a.location[0] == b.location[0] && a.location[1] == b.location[1] &&
         a.location[2] == b.location[2];
}

// The load/BC id is left out of the key on purpose: markers of different loads/BCs can only meet
// in one entry because nothing in the key tells them apart. The group size is part of it, so a
// group of 3 markers never meets a group of 4 on the same entity. Word 7 starts at 0 and is raised
// only for groups that need an entry of their own.
void lbcResolveKey(const MarkerRecord& first, int size, int* key) {
  key[0] = first.entityType;
  key[1] = first.entityId;
  key[2] = first.entitySubId;
  key[3] = static_cast<std::uint16_t>(first.position);
  key[4] = size;
  key[5] = static_cast<unsigned char>(first.vectorType);
  key[6] = first.variableId;
  key[7] = 0;
}

// The marker's vector times scale and, for load-case type 2, its factors.
void lbcResolveScaled(const MarkerRecord& m, const LbcMergeInput& in, float out[3], int* fieldId) {
  float factors[3] = {1.0f, 1.0f, 1.0f};
  *fieldId = 0;
  if (in.loadCaseType == 2) LbcLoadCaseFactors(in.loadCaseFactors, m.lbcId, m.variableId, factors, fieldId);
  for (int k = 0; k < 3; ++k) out[k] = in.scale * m.vector[k] * factors[k];
}

// Rotates vec in place. Frame 0 or below means the vector is already global, so it is left alone
// and counts as success; false means the frame could not be applied.
bool lbcResolveToGlobal(int frame, const float location[3], float vec[3]) {
  if (frame <= 0) return true;
  const int one = 1;
  return LBC_VEC_LOCAL_TO_GLOBAL(&frame, &one, location, vec) == 0;
}

// Keeps the slot's field while the same field keeps arriving and turns it negative when another
// one joins. With 7 stored, a further 7 leaves 7, a 9 gives -9, and another 9 leaves -9. Without
// load-case type 2 the array is empty and nothing is done.
void lbcResolveFactorSign(LbcResolvedSet& set, int slot, int fieldId) {
  if (set.factorFields.empty()) return;
  int& f = set.factorFields[static_cast<std::size_t>(slot)];
  f = (f == fieldId || f == -fieldId) ? f : -fieldId;
}

}  // namespace

const LbcVarAttr* LbcFindVarAttr(const LbcVarAttr* table, int length, int lbcId, int variableId) {
  if (!table || length <= 0) return nullptr;
  const LbcVarAttr* end = table + length;
  const LbcVarAttr* it = std::lower_bound(table, end, std::make_pair(lbcId, variableId),
                                          [](const LbcVarAttr& a, const std::pair<int, int>& k) {
                                            return a.lbcId != k.first ? a.lbcId < k.first : a.variableId < k.second;
                                          });
  // lower_bound returns the first record not below the key, which may belong to another pair or be
  // the end, so the match must be checked.
  return (it != end && it->lbcId == lbcId && it->variableId == variableId) ? it : nullptr;
}

bool LbcMergeAllowed(const LbcVarAttr* table, int length, int lbcId, int variableId, char vectorType) {
  if (vectorType == 't') return false;
  const LbcVarAttr* attr = LbcFindVarAttr(table, length, lbcId, variableId);
  return attr ? attr->resolveConflict != 0 : true;
}

// The defaults are written first, so every early return leaves factors that change nothing when
// multiplied.
void LbcLoadCaseFactors(HashUnique* table, int lbcId, int variableId, float factors[3], int* fieldId) {
  factors[0] = factors[1] = factors[2] = 1.0f;
  *fieldId = 0;
  if (!table) return;
  // Only the first two words are the key; a successful find fills in the remaining four.
  int tuple[6] = {lbcId, variableId, 0, 0, 0, 0};
  if (HashUniqueFind(table, tuple) != 0) return;
  *fieldId = tuple[2];
  // The table stores the bit patterns of the reals in integer words, so they are reinterpreted,
  // not converted: the word 0x3F800000 gives 1.0.
  for (int k = 0; k < 3; ++k) factors[k] = std::bit_cast<float>(tuple[3 + k]);
}

// The own scale factor is only tested for 0 and never multiplied in: 2, 3 and 0.5 give 6, while 2,
// 3 and 0 give 1.
float LbcMergeScale(float globalScale, float scaleFactor, float ownScaleFactor) {
  if (globalScale == 0.0f || scaleFactor == 0.0f || ownScaleFactor == 0.0f) return 1.0f;
  return globalScale * scaleFactor;
}

// Only grows. The resizes keep existing slots and fill just the new ones, and capacity is raised
// last, so after a failed allocation it still states a size that every array has.
bool LbcResolvedSet::reserve(int newCapacity) {
  if (newCapacity <= capacity) return true;
  const std::size_t n = static_cast<std::size_t>(newCapacity) + 1;
  try {
    float nullValue = 0.0f;
    if (nullVectors) UtlSetNullReal(&nullValue);
    records.resize(n);
    vectors.resize(3 * n, nullValue);
    contributions.resize(n, 0);
    frames.resize(n, 0);
    precedences.resize(n, 0);
    dataRows.resize(n, 0);
    if (withFactorFields) factorFields.resize(n, 0);
    if (withLabels) labels.resize(33 * n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  capacity = newCapacity;
  return true;
}

// slotCount must be current here, which is why the merge updates it after each new group. With
// capacity 5000, 4900 slots and 100 incoming, the sum is not below 5000, so the capacity becomes
// 10000.
bool LbcResolvedSet::makeRoom(int incoming, int step) {
  if (slotCount + incoming < capacity) return true;
  return reserve(slotCount + incoming + step);
}

void LbcSortMarkerGroups(MarkerRecord* markers, int count, int* groupCount, int* groupSizes) {
  *groupCount = 0;
  if (count <= 0) return;
  // The order makes groups contiguous and puts markers of equal position next to each other, which
  // the same-spot test of the merge relies on. markerIndex as the last criterion keeps the order
  // of markers within a position reproducible.
  std::sort(markers, markers + count, [](const MarkerRecord& a, const MarkerRecord& b) {
    if (a.entityType != b.entityType) return a.entityType < b.entityType;
    if (a.entityId != b.entityId) return a.entityId < b.entityId;
    if (a.entitySubId != b.entitySubId) return a.entitySubId < b.entitySubId;
    if (a.variableId != b.variableId) return a.variableId < b.variableId;
    // Positions are compared as unsigned 16-bit values, as in the merge key, so -1 sorts as 65535,
    // after all non-negative ones.
    const auto pa = static_cast<std::uint16_t>(a.position);
    const auto pb = static_cast<std::uint16_t>(b.position);
    if (pa != pb) return pa < pb;
    return a.markerIndex < b.markerIndex;
  });
  int groups = 0;
  groupSizes[0] = 1;
  for (int i = 1; i < count; ++i) {
    const MarkerRecord& p = markers[i - 1];
    const MarkerRecord& m = markers[i];
    // Position is not compared, so one group can span several positions of an entity. vectorType
    // is compared but is not a sort criterion, so a change of type between neighbours starts a new
    // group even when the other fields agree.
    const bool sameGroup = m.entityType == p.entityType && m.entityId == p.entityId && m.vectorType == p.vectorType &&
                           m.entitySubId == p.entitySubId && m.variableId == p.variableId;
    if (sameGroup) {
      ++groupSizes[groups];
    } else {
      groupSizes[++groups] = 1;
    }
  }
  *groupCount = groups + 1;
}

// Each group is looked up by its key. A new key appends slots after *lastSlot; a known key leads
// back to the slots an earlier group took, which are then added to or overwritten. The set must
// already have room for markerCount more slots, since nothing is grown here.
int LbcMergeMarkerGroups(HashUnique* mergeHash, const LbcMergeInput& in, int markerCount, int groupCount,
                         const int* groupSizes, const MarkerRecord* markers, int* lastSlot, LbcResolvedSet& set) {
  int at = 0;
  for (int g = 0; g < groupCount && at < markerCount; ++g) {
    const int s = std::min(groupSizes[g], markerCount - at);
    const MarkerRecord* group = markers + at;
    at += s;
    const MarkerRecord& first = group[0];
    const bool allowed = LbcMergeAllowed(in.varAttrs, in.varAttrCount, first.lbcId, first.variableId, first.vectorType);
    // Slots the group takes: markers at the spot of their predecessor share one.
    int slotsNeeded = 1;
    for (int j = 1; j < s; ++j)
      if (!lbcResolveSameSpot(group[j], group[j - 1])) ++slotsNeeded;

    int tuple[kLbcResolveTupleWords];
    lbcResolveKey(first, s, tuple);
    // An adding group that may not merge gets a fresh duplicate counter, so the add below finds no
    // entry and the group takes slots of its own.
    if (in.precedence == 0 && !allowed) LbcMergeFreeKey(mergeHash, tuple, 7);
    // These two words matter only if the key is new; for a known key the add replaces them with
    // the stored first slot and slot count.
    tuple[8] = *lastSlot + 1;
    tuple[9] = slotsNeeded;
    const int added = HashUniqueAdd(mergeHash, tuple);
    if (added < 0) {
      LbcShowMessage(LBC_MSG_MERGE_HASH, 0);
      return -1;
    }
    if (added == 0) {
      int slot = *lastSlot;
      for (int j = 0; j < s; ++j) {
        const MarkerRecord& m = group[j];
        float v[3];
        int fieldId = 0;
        lbcResolveScaled(m, in, v, &fieldId);
        // Markers on one spot within a group are summed into one slot and count as a single
        // contribution. This must match the count in slotsNeeded, or the entry would describe the
        // wrong slots.
        if (j > 0 && lbcResolveSameSpot(m, group[j - 1])) {
          float* sv = set.vector(slot);
          for (int k = 0; k < 3; ++k) sv[k] += v[k];
          continue;
        }
        ++slot;
        set.records[static_cast<std::size_t>(slot)] = m;
        std::memcpy(set.vector(slot), v, sizeof v);
        set.frames[static_cast<std::size_t>(slot)] = m.cFrame;
        set.contributions[static_cast<std::size_t>(slot)] = 1;
        set.precedences[static_cast<std::size_t>(slot)] = in.precedence;
        set.dataRows[static_cast<std::size_t>(slot)] = in.dataRows;
        if (!set.factorFields.empty()) set.factorFields[static_cast<std::size_t>(slot)] = fieldId;
      }
      *lastSlot = slot;
      set.slotCount = slot + 1;
      continue;
    }

    // The key was present: tuple now holds the stored entry.
    const int f = tuple[8];
    const int taken = std::max(1, tuple[9]);
    // A replacing group that may not merge must displace every earlier group of the same key,
    // including those kept apart by the duplicate counter. Counters are handed out without gaps,
    // so the walk from 0 can end at the first one not found. The counts of all these slots drop to
    // 0, and the loop below raises again those it rewrites.
    if (in.precedence != 0 && !allowed) {
      int probe[kLbcResolveTupleWords];
      lbcResolveKey(first, s, probe);
      for (int d = 0;; ++d) {
        probe[7] = d;
        // The find writes the stored entry into its argument, so it gets a copy and the probe key
        // stays intact.
        int found[kLbcResolveTupleWords];
        std::memcpy(found, probe, sizeof found);
        if (HashUniqueFind(mergeHash, found) != 0) break;
        for (int k = 0; k < std::max(1, found[9]); ++k) set.contributions[static_cast<std::size_t>(found[8] + k)] = 0;
      }
    }
    // Starts one before the first stored slot because the first marker advances it.
    int slot = f - 1;
    for (int j = 0; j < s; ++j) {
      const MarkerRecord& m = group[j];
      float v[3];
      int fieldId = 0;
      lbcResolveScaled(m, in, v, &fieldId);
      const bool collapse = j > 0 && lbcResolveSameSpot(m, group[j - 1]);
      // The stored group may have fewer distinct spots than this one, so markers beyond its last
      // slot stay on that slot. With f = 10 and 2 slots taken, three separate markers go to slots
      // 10, 11 and 11; without the bound they would run into the next group's slots.
      if (!collapse && slot < f + taken - 1) ++slot;
      if (slot < f) slot = f;
      const std::size_t si = static_cast<std::size_t>(slot);
      float* sv = set.vector(slot);
      if (collapse) {
        for (int k = 0; k < 3; ++k) sv[k] += v[k];
        continue;
      }
      if (in.precedence == 0) {
        // Components in different frames cannot be summed directly, so both vectors are first
        // turned to global, each at its own marker's location. The slot then carries frame 0, and
        // for a later marker of another frame only that marker's vector is still converted.
        if (m.cFrame != set.frames[si]) {
          if (!lbcResolveToGlobal(set.frames[si], set.records[si].location, sv) ||
              !lbcResolveToGlobal(m.cFrame, m.location, v)) {
            LbcShowMessage(LBC_MSG_FRAME_READ, m.cFrame > 0 ? m.cFrame : set.frames[si]);
            return -1;
          }
          set.frames[si] = 0;
        }
        for (int k = 0; k < 3; ++k) sv[k] += v[k];
      } else {
        // A replacing load/BC takes over the slot completely, including the record, so that
        // entity, location and load/BC id belong to the vector now stored.
        set.records[si] = m;
        set.frames[si] = m.cFrame;
        set.precedences[si] = in.precedence;
        set.dataRows[si] = in.dataRows;
        std::memcpy(sv, v, sizeof v);
      }
      ++set.contributions[si];
      set.dataRows[si] = std::max(set.dataRows[si], in.dataRows);
      lbcResolveFactorSign(set, slot, fieldId);
    }
  }
  return 0;
}

// Slots are sorted by spot through an index list, because the slot order itself must stay as it is
// for the parallel arrays. Each run of slots on one spot is then judged as a whole.
int LbcResolveVarId(int slotCount, const MarkerRecord* records, int* contributions, const int* precedences,
                    const int* dataRows) {
  if (slotCount <= 0) return 0;
  struct Entry {
    int type, id, sub, pos, slot;
  };
  std::vector<Entry> entries;
  std::vector<int> verdicts;
  try {
    entries.resize(static_cast<std::size_t>(slotCount));
    // Starting from the counts means that a slot alone on its spot keeps its contribution count as
    // verdict.
    verdicts.assign(contributions, contributions + slotCount);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  for (int i = 0; i < slotCount; ++i) {
    const MarkerRecord& r = records[i];
    entries[static_cast<std::size_t>(i)] = {r.entityType, r.entityId, r.entitySubId,
                                            static_cast<std::uint16_t>(r.position), i};
  }
  const auto key = [](const Entry& e) { return std::make_tuple(e.type, e.id, e.sub, e.pos); };
  std::sort(entries.begin(), entries.end(),
            [&](const Entry& a, const Entry& b) { return key(a) != key(b) ? key(a) < key(b) : a.slot < b.slot; });
  std::vector<int> lbcs;
  std::vector<int> vars;
  for (std::size_t a = 0; a < entries.size();) {
    std::size_t b = a + 1;
    while (b < entries.size() && key(entries[b]) == key(entries[a])) ++b;
    if (b - a > 1) {
      lbcs.clear();
      vars.clear();
      bool precDiffer = false;
      const int firstPrec = precedences[entries[a].slot];
      for (std::size_t i = a; i < b; ++i) {
        const int s = entries[i].slot;
        lbcs.push_back(records[s].lbcId);
        vars.push_back(records[s].variableId);
        if (precedences[s] != firstPrec) precDiffer = true;
      }
      std::sort(lbcs.begin(), lbcs.end());
      std::sort(vars.begin(), vars.end());
      // Distinct ids are counted on the sorted lists, since unique removes only adjacent
      // duplicates.
      const int nLbcs = static_cast<int>(std::unique(lbcs.begin(), lbcs.end()) - lbcs.begin());
      const int nVars = static_cast<int>(std::unique(vars.begin(), vars.end()) - vars.begin());
      // With mixed precedences only the slots of the smallest positive one survive; precedence 0
      // loses against any positive one. For precedences 3, 1, 2 with counts 1, 4, 9 the minimum
      // moves from 3 to 1 and best from 1 to 4; the 9 is never looked at. The slot with precedence
      // 1 gets 4, or the number of distinct loads/BCs if that is larger, and the others get 0.
      if (precDiffer) {
        int p = 0;
        int runMin = INT_MAX;
        int best = 0;
        for (std::size_t i = a; i < b; ++i) {
          const int s = entries[i].slot;
          const int prec = precedences[s];
          if (prec > 0 && prec < runMin) {
            runMin = prec;
            best = std::max(best, contributions[s]);
          }
        }
        if (runMin != INT_MAX) p = runMin;
        best = std::max(best, nLbcs);
        for (std::size_t i = a; i < b; ++i) {
          const int s = entries[i].slot;
          verdicts[static_cast<std::size_t>(s)] = precedences[s] == p ? best : 0;
        }
      } else {
        // With equal precedence nothing is dropped for precedence; the whole run shares one
        // verdict. Three variables against at most 1 data row give -2 for every slot, while two
        // variables against 2 rows give the largest contribution count.
        int r = 0;
        int c = 0;
        for (std::size_t i = a; i < b; ++i) {
          r = std::max(r, dataRows[entries[i].slot]);
          c = std::max(c, contributions[entries[i].slot]);
        }
        const int v = r < nVars ? -2 : c;
        for (std::size_t i = a; i < b; ++i) verdicts[static_cast<std::size_t>(entries[i].slot)] = v;
      }
    }
    a = b;
  }
  std::copy(verdicts.begin(), verdicts.end(), contributions);
  return 0;
}

namespace {

MarkerEntityRecord lbcResolveEntity(const LbcResolvedSet& set, int slot) {
  const std::size_t si = static_cast<std::size_t>(slot);
  MarkerEntityRecord r = LbcMarkerEntityFromRecord(set.records[si]);
  // The normal comes from the slot's vector, not from the record, since the record holds one
  // marker's unscaled vector while the slot holds the scaled sum.
  for (int k = 0; k < 3; ++k) r.normal[k] = set.vectors[3 * si + static_cast<std::size_t>(k)];
  r.cFrame = set.frames[si];
  r.conflictResolution[4] = set.contributions[si];
  return r;
}

}  // namespace

int LbcStoreResolvedSlots(const LbcResolvedSet& set, int* stored, MarkerPagedArray& array, int start,
                          std::vector<int>* factorFields, const std::function<MarkerEntityRecord(int slot)>& record) {
  *stored = 0;
  std::vector<MarkerEntityRecord> chunk;
  chunk.reserve(kLbcResolveStoreChunk);
  int written = 0;
  // Writes the collected records behind those already written and advances written only on
  // success. An empty chunk counts as success, so the final flush needs no test of its own.
  const auto flushChunk = [&]() {
    if (chunk.empty()) return true;
    if (!array.writeBlock(chunk.data(), static_cast<int>(chunk.size()), start + written)) return false;
    written += static_cast<int>(chunk.size());
    chunk.clear();
    return true;
  };
  for (int s = 0; s < set.slotCount; ++s) {
    // Skipped slots leave no gap, so survivors are stored consecutively. A verdict of -2 is not 0
    // and is stored with its flag.
    if (set.contributions[static_cast<std::size_t>(s)] == 0) continue;
    if (factorFields && !set.factorFields.empty()) {
      // The index this record will get once its chunk is flushed, taken before the record is
      // pushed. With start 100, 2048 written and 5 waiting, it is 2153.
      const std::size_t at = static_cast<std::size_t>(start + written) + chunk.size();
      if (factorFields->size() <= at) factorFields->resize(at + 1, 0);
      (*factorFields)[at] = set.factorFields[static_cast<std::size_t>(s)];
    }
    chunk.push_back(record(s));
    if (static_cast<int>(chunk.size()) == kLbcResolveStoreChunk && !flushChunk()) return -1;
  }
  if (!flushChunk()) return -1;
  *stored = written;
  return 0;
}

int LbcStoreResolvedMarkers(const LbcResolvedSet& set, int* stored, MarkerPagedArray& array, int start,
                            std::vector<int>* factorFields) {
  return LbcStoreResolvedSlots(set, stored, array, start, factorFields,
                               [&set](int s) { return lbcResolveEntity(set, s); });
}

void LbcCopyResolvedMarkers(const LbcResolvedSet& set, std::vector<MarkerEntityRecord>& out,
                            std::vector<int>* factorFields) {
  out.clear();
  if (factorFields) factorFields->clear();
  for (int s = 0; s < set.slotCount; ++s) {
    if (set.contributions[static_cast<std::size_t>(s)] == 0) continue;
    out.push_back(lbcResolveEntity(set, s));
    // A 0 is pushed when the set keeps no factor fields, so that both arrays stay the same length.
    if (factorFields)
      factorFields->push_back(set.factorFields.empty() ? 0 : set.factorFields[static_cast<std::size_t>(s)]);
  }
}

void LbcPairTieMarkersRows(int rows, int countA, int countB, MarkerRecord* markersA, MarkerRecord* markersB) {
  if (rows < 1 || (countA <= 0 && countB <= 0)) return;
  std::vector<int> tiesA;
  std::vector<int> tiesB;
  for (int i = 0; i < countA; ++i)
    if (markersA[i].vectorType == 't') tiesA.push_back(i);
  for (int i = 0; i < countB; ++i)
    if (markersB[i].vectorType == 't') tiesB.push_back(i);
  // Checked before anything is changed, so both sets are left untouched when the message is given.
  if (static_cast<int>(tiesA.size()) > rows || static_cast<int>(tiesB.size()) > rows) {
    LbcShowMessage(LBC_MSG_TIE_COUNT, rows);
    return;
  }
  // Unpaired tie markers of B by variable, in order.
  std::unordered_map<int, std::vector<int>> freeB;
  // Filled from the back so that the last element is the lowest index and can be popped cheaply:
  // ties 2, 5 and 9 of one variable are held as 9, 5, 2 and handed out as 2, 5, 9.
  for (auto it = tiesB.rbegin(); it != tiesB.rend(); ++it) freeB[markersB[*it].variableId].push_back(*it);
  std::vector<char> pairedA(static_cast<std::size_t>(std::max(countA, 0)), 0);
  std::vector<char> pairedB(static_cast<std::size_t>(std::max(countB, 0)), 0);
  for (int ia : tiesA) {
    auto found = freeB.find(markersA[ia].variableId);
    if (found == freeB.end() || found->second.empty()) continue;
    const int ib = found->second.back();
    found->second.pop_back();
    MarkerRecord& a = markersA[ia];
    MarkerRecord& b = markersB[ib];
    for (int k = 0; k < 3; ++k) {
      a.vector[k] = b.location[k];
      b.vector[k] = a.location[k];
    }
    pairedA[static_cast<std::size_t>(ia)] = 1;
    pairedB[static_cast<std::size_t>(ib)] = 1;
  }
  // When one set has no tie markers at all, every tie marker of the other ends up here with
  // load/BC id 0.
  for (int ia : tiesA)
    if (!pairedA[static_cast<std::size_t>(ia)]) markersA[ia].lbcId = 0;
  for (int ib : tiesB)
    if (!pairedB[static_cast<std::size_t>(ib)]) markersB[ib].lbcId = 0;
}

int LbcPairTieMarkers(int lbcId, int countA, int countB, MarkerRecord* markersA, MarkerRecord* markersB) {
  int rows = 0;
  const int st = DbCountLbcData(lbcId, &rows);
  if (st != 0) {
    LbcReportCallStatus("DbCountLbcData", "LbcCreateGeoMTable", st, 0);
    return -1;
  }
  LbcPairTieMarkersRows(rows, countA, countB, markersA, markersB);
  return 0;
}

// Only finds the free key; the caller has to add the tuple before the next search, or the same
// counter is given out again. With counters 0 and 1 present, the tuple leaves with 2.
void LbcMergeFreeKey(HashUnique* hash, int tuple[kLbcMergeTupleWords], int counterWord) {
  int probe[kLbcMergeTupleWords];
  for (;;) {
    // Searching with a copy keeps the caller's other words from being overwritten by a stored
    // entry.
    std::memcpy(probe, tuple, sizeof probe);
    if (HashUniqueFind(hash, probe) != 0) return;
    ++tuple[counterWord];
  }
}

bool LbcGrowMergeHash(HashUnique** hash, int tupleWords, int keyWords, int* buckets, long long expected) {
  // With 5000 buckets up to 10000 entries are accepted; 10001 leads to a table of 40004 buckets,
  // which leaves room for many more loads/BCs before the next rebuild.
  if (expected <= 2LL * *buckets) return true;
  const long long wanted = std::min<long long>(4 * expected, INT_MAX / 2);
  HashUnique* grown = nullptr;
  if (HashUniqueCreate(tupleWords, keyWords, static_cast<int>(wanted), &grown) != 0) return false;
  HashUniqueCursor cursor;
  std::memset(&cursor, 0, sizeof cursor);
  std::vector<int> tuple(static_cast<std::size_t>(tupleWords));
  // Entries are copied whole, so their slot numbers remain valid. The old table is destroyed only
  // after the last copy, which lets a failure on the way leave *hash usable.
  while (HashUniqueNext(*hash, &cursor, tuple.data()) == 0) {
    if (HashUniqueAdd(grown, tuple.data()) < 0) {
      HashUniqueDestroy(grown);
      return false;
    }
  }
  HashUniqueDestroy(*hash);
  *hash = grown;
  *buckets = static_cast<int>(wanted);
  return true;
}

bool LbcSizePagedArray(MarkerPagedArray& array, int n) {
  if (n <= 0) return true;
  if (array.count() <= 0) return array.allocate(n);
  return array.grow(n);
}

LbcMarkerResolver::LbcMarkerResolver(int loadCaseType) {
  // Must be set before reserve, which sizes the factor fields only when this flag is on; the merge
  // takes an empty array to mean that no fields are kept.
  set_.withFactorFields = loadCaseType == 2;
  ok_ = set_.reserve(kLbcResolveStep);
  buckets_ = kLbcResolveHashSize;
  if (ok_ && HashUniqueCreate(kLbcResolveTupleWords, kLbcResolveKeyWords, kLbcResolveHashSize, &hash_) != 0) {
    hash_ = nullptr;
    ok_ = false;
  }
  if (!ok_) LbcShowMessage(LBC_STS_NO_MEMORY, 0);
}

LbcMarkerResolver::~LbcMarkerResolver() {
  if (hash_) HashUniqueDestroy(hash_);
}

// Call once per load/BC, before finish. Order matters: a replacing load/BC overwrites what earlier
// ones left in the slots, and an adding one sums onto it.
int LbcMarkerResolver::add(const LbcMergeInput& input, MarkerRecord* markers, int count) {
  if (!ok_) return -1;
  if (count <= 0) return 0;
  try {
    if (static_cast<int>(groupSizes_.size()) < count) groupSizes_.assign(static_cast<std::size_t>(count) + 5000, 0);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  std::fill(groupSizes_.begin(), groupSizes_.begin() + count, 0);
  int groups = 0;
  LbcSortMarkerGroups(markers, count, &groups, groupSizes_.data());
  // Both sizes are upper bounds: each marker takes at most one new slot, and each group adds at
  // most one entry. Existing entries cannot outnumber the slots in use, because every entry took
  // at least one. Growing must come before the merge, which writes without checking capacity.
  if (!set_.makeRoom(count, kLbcResolveStep) ||
      !LbcGrowMergeHash(&hash_, kLbcResolveTupleWords, kLbcResolveKeyWords, &buckets_,
                        static_cast<long long>(lastSlot_) + 1 + groups)) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  return LbcMergeMarkerGroups(hash_, input, count, groups, groupSizes_.data(), markers, &lastSlot_, set_);
}

// Ends the resolution: the merge hash is given up here and the contribution counts are turned into
// verdicts, so no further add may follow.
int LbcMarkerResolver::finish(MarkerPagedArray& array, int start, std::vector<int>* factorFields, int* stored) {
  *stored = 0;
  if (!ok_) return -1;
  set_.slotCount = lastSlot_ + 1;
  HashUnique* hash = hash_;
  // Cleared before the destroy call, so the destructor does not destroy the table a second time,
  // whatever the call returns.
  hash_ = nullptr;
  if (HashUniqueDestroy(hash) != 0) {
    LbcShowMessage(LBC_MSG_MERGE_HASH, 0);
    return -1;
  }
  if (set_.slotCount <= 0) return 0;
  if (LbcResolveVarId(set_.slotCount, set_.records.data(), set_.contributions.data(), set_.precedences.data(),
                      set_.dataRows.data()) != 0)
    return -1;
  // Sized for all slots, although those with verdict 0 are not stored, because the number of
  // survivors is known only after storing.
  if (!LbcSizePagedArray(array, start + set_.slotCount)) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  return LbcStoreResolvedMarkers(set_, stored, array, start, factorFields);
}
