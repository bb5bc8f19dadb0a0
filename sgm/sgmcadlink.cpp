/*
 * Holds two session-wide objects, the CAD link caches and the model-tag table, each a
 * function-local static built on first use and handed out by reference. The reset functions
 * overwrite one cache at a time with a default-built value. Both lookups find the part's row first
 * and then binary-search its entries, so the row must already be in the order that lookup needs:
 * neither one reads the sort flag.
 */
#include "sgm/sgmcadlink.h"

#include <algorithm>

SgmCadLinkCaches& sgmCadLinkCaches() {
  static SgmCadLinkCaches c;
  return c;
}

void SgmPsClearNameTable() { sgmCadLinkCaches().xmtName = SgmPartNameCache{}; }
void SgmPsResetTable512() { sgmCadLinkCaches().partName = SgmPartNameCache{}; }
void SgmPsResetTable256() { sgmCadLinkCaches().handle = SgmHandleSearch{}; }
void SgmPsResetFlags() { sgmCadLinkCaches().invalid = SgmFaceGroupState{}; }
void SgmPsResetPairCache2() { sgmCadLinkCaches().suspect = SgmFaceGroupState{}; }
void SgmPsResetPairCache() { sgmCadLinkCaches().conv = SgmConvFactorCache{}; }

std::vector<SgmCadTagTableRow>& sgmCadTagTable() {
  static std::vector<SgmCadTagTableRow> t;
  return t;
}

// Swapping with an empty temporary gives the rows' storage back, which clear() does not promise.
void SgmCadTagTableFree() { std::vector<SgmCadTagTableRow>().swap(sgmCadTagTable()); }

namespace {

const SgmCadTagTableRow* tagTableRow(int32_t part) {
  for (const SgmCadTagTableRow& r : sgmCadTagTable())
    if (r.part == part) return &r;
  return nullptr;
}

}  // namespace

int SgmCadTagTableLookup(int32_t part, const char*, int32_t tagValue, int32_t* kernelTag) {
  const SgmCadTagTableRow* row = tagTableRow(part);
  if (!row) return -1;
  *kernelTag = -1;
  // With entries (5, 40) and (9, 12), value 7 stops at 9, fails the equality test and leaves -1.
  auto at = std::lower_bound(row->entries.begin(), row->entries.end(), tagValue,
                             [](const std::pair<int32_t, int32_t>& e, int32_t v) { return e.first < v; });
  if (at != row->entries.end() && at->first == tagValue) *kernelTag = at->second;
  return 0;
}

int SgmCadTagTableLookupByTag(int32_t part, int32_t kernelTag, int32_t* tagValue) {
  if (sgmCadTagTable().empty()) return -1;
  const SgmCadTagTableRow* row = tagTableRow(part);
  if (!row) return -1;
  *tagValue = -1;
  auto at = std::lower_bound(row->entries.begin(), row->entries.end(), kernelTag,
                             [](const std::pair<int32_t, int32_t>& e, int32_t v) { return e.second < v; });
  if (at != row->entries.end() && at->second == kernelTag) *tagValue = at->first;
  return 0;
}
