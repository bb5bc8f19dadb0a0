// Merge, verdicts and store of displacement markers.
#include "loadsbcs/graphics/LbcResolveDisp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/graphics/lbcSetDisplay.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/hash/hash.h"
#include "utilities/strings/utltime.h"

namespace {

// Reduces the displacement markers of several loads/BCs to one slot per merge key and writes the
// surviving slots as display records. For each load/BC, add sorts the markers into groups and
// merges them through a hash whose entries carry the slot number; the slot arrays hold the running
// vectors, labels, contribution counts and precedences. After the last add, finish releases the
// hash, turns the counts into verdicts and stores the result. Verdicts overwrite the counts in the
// same array, so they can be set only once merging is over.
constexpr int kDispKeyWords = 9;
constexpr int kDispTupleWords = kLbcMergeTupleWords;
constexpr int kDispHashSize = 5000;
constexpr int kDispStep = 5000;

bool dispIsD(const MarkerRecord& m) { return m.vectorType == LBC_DISP_MARKER; }

// Component and variable are zeroed for 'd' markers, so the components of a displacement at one
// position land in the same slot, while other markers keep a slot per component and variable. Word
// 8 starts at 0 and tells apart slots that may not be combined.
void dispKey(const MarkerRecord& first, int attribute, int* key) {
  const bool d = dispIsD(first);
  key[0] = first.entityType;
  key[1] = first.entityId;
  key[2] = first.entitySubId;
  key[3] = static_cast<std::uint16_t>(first.position);
  key[4] = static_cast<unsigned char>(first.vectorType);
  key[5] = d ? 0 : first.component;
  key[6] = d ? 0 : first.variableId;
  key[7] = attribute;
  key[8] = 0;
}

bool dispLess(const MarkerRecord& a, const MarkerRecord& b) {
  const bool da = dispIsD(a);
  const bool db = dispIsD(b);
  if (da != db) return da;
  if (a.vectorType != b.vectorType)
    return static_cast<unsigned char>(a.vectorType) > static_cast<unsigned char>(b.vectorType);
  if (a.entityType != b.entityType) return a.entityType < b.entityType;
  if (a.entityId != b.entityId) return a.entityId < b.entityId;
  if (a.entitySubId != b.entitySubId) return a.entitySubId < b.entitySubId;
  if (a.variableId != b.variableId) return a.variableId < b.variableId;
  if (static_cast<std::uint16_t>(a.position) != static_cast<std::uint16_t>(b.position))
    return static_cast<std::uint16_t>(a.position) < static_cast<std::uint16_t>(b.position);
  if (a.component != b.component) return a.component < b.component;
  // The marker index settles ties, since std::sort does not keep the order of equal elements.
  return a.markerIndex < b.markerIndex;
}

bool dispLessSingle(const MarkerRecord& a, const MarkerRecord& b) {
  if (a.entityType != b.entityType) return a.entityType < b.entityType;
  if (a.entityId != b.entityId) return a.entityId < b.entityId;
  if (a.entitySubId != b.entitySubId) return a.entitySubId < b.entitySubId;
  if (a.vectorType != b.vectorType) return a.vectorType < b.vectorType;
  if (static_cast<std::uint16_t>(a.position) != static_cast<std::uint16_t>(b.position))
    return static_cast<std::uint16_t>(a.position) < static_cast<std::uint16_t>(b.position);
  if (a.component != b.component) return a.component < b.component;
  if (a.variableId != b.variableId) return a.variableId < b.variableId;
  return a.markerIndex < b.markerIndex;
}

}  // namespace

// groupSizes needs room for count entries, as each marker may form its own group. Three 'd'
// markers of one position and two component markers give the sizes 3, 1, 1.
void LbcSortDispMarkerGroups(MarkerRecord* markers, int count, int* groupCount, int* groupSizes) {
  *groupCount = 0;
  if (count <= 0) return;
  std::sort(markers, markers + count, dispLess);
  int nd = 0;
  while (nd < count && dispIsD(markers[nd])) ++nd;
  int groups = 0;
  for (int i = 0; i < nd; ++i) {
    const bool same =
        i > 0 && markers[i].entityType == markers[i - 1].entityType && markers[i].entityId == markers[i - 1].entityId &&
        markers[i].entitySubId == markers[i - 1].entitySubId && markers[i].position == markers[i - 1].position;
    if (same) {
      ++groupSizes[groups - 1];
    } else {
      groupSizes[groups++] = 1;
    }
  }
  std::sort(markers + nd, markers + count, dispLessSingle);
  for (int i = nd; i < count; ++i) groupSizes[groups++] = 1;
  *groupCount = groups;
}

// The key of a group either opens a slot or finds an existing one. With precedence 0 the group
// adds to what the slot holds; with any other precedence it takes the slot over.
int LbcMergeDispMarkerGroups(HashUnique* mergeHash, const LbcMergeInput& in, int attribute, int markerCount,
                             int groupCount, const int* groupSizes, const MarkerRecord* markers, int* lastSlot,
                             LbcResolvedSet& set) {
  int at = 0;
  for (int g = 0; g < groupCount && at < markerCount; ++g) {
    const int s = std::min(groupSizes[g], markerCount - at);
    const MarkerRecord* group = markers + at;
    at += s;
    const MarkerRecord& first = group[0];
    const bool allowed = LbcMergeAllowed(in.varAttrs, in.varAttrCount, first.lbcId, first.variableId, first.vectorType);
    const bool overlay = dispIsD(first) || first.component == 0;
    int tuple[kDispTupleWords];
    dispKey(first, attribute, tuple);
    // A group that may not be combined gets a key of its own through the duplicate counter in word
    // 8, so it does not add to an earlier slot.
    if (in.precedence == 0 && !allowed) LbcMergeFreeKey(mergeHash, tuple, 8);
    // The proposed slot counts only for a new key. For a known key the add hands back the slot
    // already assigned, which is why tuple[9] is read again below.
    tuple[9] = *lastSlot + 1;
    const int added = HashUniqueAdd(mergeHash, tuple);
    if (added < 0) {
      LbcShowMessage(LBC_MSG_MERGE_HASH, 0);
      return -1;
    }
    int slot = tuple[9];
    const std::size_t si = static_cast<std::size_t>(slot);
    if (added == 0) {
      *lastSlot = slot;
      set.slotCount = slot + 1;
      set.records[si] = first;
      char* label = set.label(slot);
      std::memcpy(label, first.label, 32);
      label[32] = '\0';
    } else if (in.precedence != 0 && !allowed) {
      int probe[kDispTupleWords];
      dispKey(first, attribute, probe);
      // Clears the earlier slots of this key, with counter 0, 1, 2 and on until the first miss.
      // The group's own slot can be among them and gets its count of 1 back further down, so this
      // must come first.
      for (int d = 0;; ++d) {
        probe[8] = d;
        int found[kDispTupleWords];
        std::memcpy(found, probe, sizeof found);
        if (HashUniqueFind(mergeHash, found) != 0) break;
        set.contributions[static_cast<std::size_t>(found[9])] = 0;
      }
    }
    const bool fresh = added == 0;
    const bool replace = fresh || in.precedence != 0;
    int fieldId = 0;
    for (int j = 0; j < s; ++j) {
      const MarkerRecord& m = group[j];
      if (overlay) LbcOverlayDispLabel(set.label(slot), &m, !fresh && in.precedence != 0 ? 1 : 0);
      // The last three entries take the load case factors and stay 1 unless the load case type is
      // 2.
      float factorRecord[6] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
      if (in.loadCaseType == 2)
        LbcLoadCaseFactors(in.loadCaseFactors, m.lbcId, m.variableId, factorRecord + 3, &fieldId);
      LbcApplyDispComponents(&m, replace ? 1 : 0, in.scale, factorRecord, set.vector(slot));
    }
    if (fresh || in.precedence != 0) {
      set.records[si] = first;
      set.frames[si] = first.cFrame;
      set.contributions[si] = 1;
      set.precedences[si] = in.precedence;
      set.dataRows[si] = in.dataRows;
      if (!set.factorFields.empty()) set.factorFields[si] = fieldId;
    } else {
      ++set.contributions[si];
      set.precedences[si] = 0;
      set.dataRows[si] = std::max(set.dataRows[si], in.dataRows);
      if (!set.factorFields.empty()) {
        int& f = set.factorFields[si];
        // A negative field id marks a slot fed by different fields: 5 followed by 7 gives -7, and
        // another 7 leaves it at -7.
        f = (f == fieldId || f == -fieldId) ? f : -fieldId;
      }
    }
  }
  return 0;
}

// Sorting brings the slots of one entity position together. A run of a single slot keeps its
// contribution count as the verdict.
int LbcResolveDispDof(int slotCount, const MarkerRecord* records, int* contributions, const int* precedences,
                      const int* dataRows) {
  if (slotCount <= 0) return 0;
  struct Entry {
    int type, id, sub, pos, slot;
  };
  std::vector<Entry> entries(static_cast<std::size_t>(slotCount));
  for (int i = 0; i < slotCount; ++i) {
    const MarkerRecord& r = records[i];
    entries[static_cast<std::size_t>(i)] = {r.entityType, r.entityId, r.entitySubId,
                                            static_cast<std::uint16_t>(r.position), i};
  }
  const auto key = [](const Entry& e) { return std::make_tuple(e.type, e.id, e.sub, e.pos); };
  std::sort(entries.begin(), entries.end(),
            [&](const Entry& a, const Entry& b) { return key(a) != key(b) ? key(a) < key(b) : a.slot < b.slot; });
  std::vector<int> vars;
  for (std::size_t a = 0; a < entries.size();) {
    std::size_t b = a + 1;
    while (b < entries.size() && key(entries[b]) == key(entries[a])) ++b;
    if (b - a > 1) {
      const int s0 = entries[a].slot;
      bool framesDiffer = false;
      bool precDiffer = false;
      vars.clear();
      int rows = 0;
      for (std::size_t i = a; i < b; ++i) {
        const int s = entries[i].slot;
        framesDiffer = framesDiffer || records[s].cFrame != records[s0].cFrame;
        precDiffer = precDiffer || precedences[s] != precedences[s0];
        vars.push_back(records[s].variableId);
        rows = std::max(rows, dataRows[s]);
      }
      if (framesDiffer || precDiffer) {
        if (precDiffer) {
          // The smallest positive precedence wins. With precedences 2, 1, 1 and frames 5, 5, 6, p
          // is 1 and c is 5: the first slot drops to 0, and the third differs in frame, so both
          // winners become -1.
          int p = INT_MAX;
          int c = 0;
          for (std::size_t i = a; i < b; ++i) {
            const int s = entries[i].slot;
            if (precedences[s] > 0 && precedences[s] < p) {
              p = precedences[s];
              c = records[s].cFrame;
            }
          }
          // Frames are judged afresh among the winners, since a losing slot is not stored and
          // cannot conflict.
          framesDiffer = false;
          for (std::size_t i = a; i < b; ++i) {
            const int s = entries[i].slot;
            if (precedences[s] != p) {
              contributions[s] = 0;
            } else if (records[s].cFrame != c) {
              framesDiffer = true;
            }
          }
        }
        if (framesDiffer)
          for (std::size_t i = a; i < b; ++i)
            if (contributions[entries[i].slot] != 0) contributions[entries[i].slot] = -1;
      } else {
        std::sort(vars.begin(), vars.end());
        const int nVars = static_cast<int>(std::unique(vars.begin(), vars.end()) - vars.begin());
        // Variables 11, 12, 12 count as two, so a largest dataRows of 1 gives the slots of the run
        // -2.
        if (rows < nVars)
          for (std::size_t i = a; i < b; ++i) contributions[entries[i].slot] = -2;
      }
    }
    a = b;
  }
  return 0;
}

int LbcStoreDispMarkers(int mode, const LbcResolvedSet& set, int* stored, MarkerPagedArray& array, int start,
                        std::vector<int>* factorFields) {
  return LbcStoreResolvedSlots(set, stored, array, start, factorFields, [&set, mode](int s) {
    const std::size_t si = static_cast<std::size_t>(s);
    const int verdict = set.contributions[si];
    const MarkerRecord& rec = set.records[si];
    MarkerEntityRecord r = LbcMarkerEntityFromRecord(rec);
    for (int k = 0; k < 3; ++k) r.normal[k] = set.vectors[3 * si + static_cast<std::size_t>(k)];
    r.cFrame = rec.cFrame;
    const double length =
        std::sqrt(static_cast<double>(r.normal[0]) * r.normal[0] + static_cast<double>(r.normal[1]) * r.normal[1] +
                  static_cast<double>(r.normal[2]) * r.normal[2]);
    const bool unitSymbol = rec.vectorType == 7 || rec.vectorType == 8 || rec.vectorType == 9;
    // Contributions that cancel out leave no direction to draw, so the symbol codes 7, 8, 9 become
    // 4, 5, 6 and a unit value marks the component: component 5 sets normal[1].
    if (verdict >= 2 && unitSymbol && length < 1e-20) {
      r.vectorType = static_cast<char>(rec.vectorType - 3);
      if (rec.component >= 1 && rec.component <= 6) r.normal[(rec.component - 1) % 3] = 1.0f;
    } else if (rec.vectorType == LBC_DISP_MARKER) {
      const char* slotLabel = set.labels.data() + 33 * si;
      std::memset(r.label, 0, sizeof r.label);
      r.label[0] = ' ';
      int n = 1;
      // A slot label of "1 3" becomes " 13"; at most 31 characters follow the blank.
      for (int i = 0; i < 33 && slotLabel[i] != '\0' && n < 32; ++i)
        if (slotLabel[i] != ' ') r.label[n++] = slotLabel[i];
    }
    if (mode == 4 && rec.component >= 1 && rec.component <= 6) {
      // Components 1 to 3 and 4 to 6 map to the same three places, so 6 keeps normal[2]. A unit
      // value set above sits in the kept place and survives.
      const int keep = (rec.component - 1) % 3;
      for (int k = 0; k < 3; ++k)
        if (k != keep) UtlSetNullReal(&r.normal[k]);
    }
    // The verdict travels with the record, so a reader can still tell -1 and -2 from a plain
    // count.
    r.conflictResolution[4] = verdict;
    return r;
  });
}

// A failure is reported once here and remembered in ok_, after which add and finish return -1
// without a further message.
LbcDispMarkerResolver::LbcDispMarkerResolver(int loadCaseType) {
  set_.withFactorFields = loadCaseType == 2;
  set_.withLabels = true;
  set_.nullVectors = true;
  ok_ = set_.reserve(kDispStep);
  buckets_ = kDispHashSize;
  if (ok_ && HashUniqueCreate(kDispTupleWords, kDispKeyWords, kDispHashSize, &hash_) != 0) {
    hash_ = nullptr;
    ok_ = false;
  }
  if (!ok_) LbcShowMessage(LBC_STS_NO_MEMORY, 0);
}

LbcDispMarkerResolver::~LbcDispMarkerResolver() {
  if (hash_) HashUniqueDestroy(hash_);
}

int LbcDispMarkerResolver::add(const LbcMergeInput& input, int attribute, MarkerRecord* markers, int count) {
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
  LbcSortDispMarkerGroups(markers, count, &groups, groupSizes_.data());
  // Room is made for the worst case, in which each group opens a slot, because the merge writes to
  // the slot arrays without checking their size.
  if (!set_.makeRoom(count, kDispStep) || !LbcGrowMergeHash(&hash_, kDispTupleWords, kDispKeyWords, &buckets_,
                                                            static_cast<long long>(lastSlot_) + 1 + groups)) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  return LbcMergeDispMarkerGroups(hash_, input, attribute, count, groups, groupSizes_.data(), markers, &lastSlot_,
                                  set_);
}

int LbcDispMarkerResolver::finish(int mode, MarkerPagedArray& array, int start, std::vector<int>* factorFields,
                                  int* stored) {
  *stored = 0;
  if (!ok_) return -1;
  set_.slotCount = lastSlot_ + 1;
  HashUnique* hash = hash_;
  // The member is cleared first so that the destructor does not destroy the same hash again, even
  // when the call below fails.
  hash_ = nullptr;
  if (HashUniqueDestroy(hash) != 0) {
    LbcShowMessage(LBC_MSG_MERGE_HASH, 0);
    return -1;
  }
  if (set_.slotCount <= 0) return 0;
  LbcResolveDispDof(set_.slotCount, set_.records.data(), set_.contributions.data(), set_.precedences.data(),
                    set_.dataRows.data());
  // This size is an upper bound, since slots with verdict 0 are not stored.
  if (!LbcSizePagedArray(array, start + set_.slotCount)) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  return LbcStoreDispMarkers(mode, set_, stored, array, start, factorFields);
}
