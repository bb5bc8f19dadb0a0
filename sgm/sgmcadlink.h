// Session-wide caches of the CAD link: the part names found for kernel
// entities, the model-handle search, the suspect- and invalid-face groups,
// the conversion factor and the model-tag lookup table of an update. The
// database open and undo clear them all (SgmPsResetCaches).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A part name found for an owner and the part entity it came from.
struct SgmPartNameCache {
  char name[512] = {};
  int32_t owner = 0;
  int32_t partEntity = 0;
};
// The handle text of the last entity search by handle and the pair it gave.
struct SgmHandleSearch {
  char key[256] = {};
  int32_t kind = 0;
  int32_t id = 0;
};
// A face group of the CAD link: whether it has been announced, whether an
// entity joined it, and its id.
struct SgmFaceGroupState {
  int announced = 0;
  int used = 0;
  int32_t group = 0;
};
// The conversion factor of an owner.
struct SgmConvFactorCache {
  double factor = 1.0;
  int32_t owner = 0;
  int32_t partEntity = 0;
};
struct SgmCadLinkCaches {
  SgmPartNameCache xmtName;   // SgmPsGetPartXmtName
  SgmPartNameCache partName;  // SgmPsGetPartName
  SgmHandleSearch handle;     // SgmDbFindEntityByHandle
  SgmFaceGroupState invalid;
  SgmFaceGroupState suspect;
  SgmConvFactorCache conv;  // SgmPsGetConvFactor
};
SgmCadLinkCaches& sgmCadLinkCaches();

void SgmPsClearNameTable();   // the transmit-name cache
void SgmPsResetTable512();    // the part-name cache
void SgmPsResetTable256();    // the handle search
void SgmPsResetFlags();       // the invalid-face group
void SgmPsResetPairCache2();  // the suspect-face group
void SgmPsResetPairCache();   // the conversion factor: 1, no owner

// ---- model-tag lookup table -------------------------------------------------------
// One row per part loaded by an update: (tag value, kernel tag) entries,
// sorted by tag value (sort flag 0) or by kernel tag (sort flag 1). Tag value
// 2147483647 marks an entity without one.
constexpr int32_t SGM_CAD_NO_TAG_VALUE = 2147483647;
struct SgmCadTagTableRow {
  int32_t part = 0;
  std::vector<std::pair<int32_t, int32_t>> entries;
  int sortFlag = 0;
};
std::vector<SgmCadTagTableRow>& sgmCadTagTable();
// Releases every row.
void SgmCadTagTableFree();
// The kernel tag of the part's entity that carries the tag value: 0 with the
// tag (-1 when none matches); -1 when no row has the part.
int SgmCadTagTableLookup(int32_t part, const char* ignored, int32_t tagValue, int32_t* kernelTag);
// The tag value of the kernel entity, in a row sorted by kernel tag: 0 with
// the value (-1 when none matches); -1 without a row or table.
int SgmCadTagTableLookupByTag(int32_t part, int32_t kernelTag, int32_t* tagValue);
