// Element-property values of single elements for results and display: beam
// end offsets in global components, scalar offsets, value pairs,
// degree-of-freedom sets, a section reference and a kind code, served from a
// cache of region records and a cache of element/region pairs.
#pragma once

#include <cstdint>

struct EpRegionProps {
  std::int32_t regionId;
  float offsetA[3];
  float offsetB[3];
  float pair1[2];
  float pair2[2];
  float pair3[2];
  // 4095 (set 1, end A), 4097 (set 1, end B), 4096 (set 2, end A), 4098.
  float scalarOffsets[4];
  std::int32_t sectionRef;
  std::int32_t kind;
  std::int32_t offsetFrameA;
  std::int32_t offsetFrameB;
  std::int8_t offsetSystemA;  // 1 "Element", 2 otherwise
  std::int8_t offsetSystemB;
  // Bit 0 offset vector read; 1 summary of 2..13; 2..7 dof set 1 end A
  // (UX UY UZ RX RY RZ); 8..13 set 1 end B; 14 summary of 15..26; 15..20
  // set 2 end A; 21..26 set 2 end B.
  std::uint32_t flags;
  std::int32_t offsetFieldA;  // > 0 field, 0 none, -1 no end A offset
  std::int32_t offsetFieldB;
  std::int32_t pairField[3];
  std::int32_t scalarOffsetField[4];
};

enum { EP_STS_NO_MEMORY = 29001001, EP_STS_NO_ORIENTATION = 29002030 };

// The resolved record of the element's region, or null; the copy belongs to
// the module and is overwritten by the next lookup.
void EpGetElemProps(int elementId, const EpRegionProps** result);
// offsetA then offsetB; six times -99999.0 without a record.
void EpGetElemOffsets(int elementId, float offsets[6]);

// Marks the element/region pairs stale: element creation, renumbering,
// deletion and re-association call it.
void EpElemPropsCacheInvalidate();
// Lets the database layer mark the pairs stale when it creates elements or
// assigns them to regions.
void EpRegisterDbHooks();
int EpLoadAllRegionProps();
int EpLoadRegionProps(int regionId);
// 1 when a record was kept for the region.
int EpAddRegionProps(int regionId, int sort);
int EpRemoveRegionProps(int regionId);
int EpHasRegionProps(int regionId);
int EpLoadElemRegionPairs();
void EpFreeElemRegionPairs();
void EpElemPropsReset();
void EpElemPropsCleanup();

// Element-region operations over the pair cache.
int EpGetElemRegion(int elementId, int* regionId);
void EpElemRegionWalkStart();
int EpElemRegionWalkNext(int* elementId, int* regionId);
void EpSetElemPropsData();
void EpClearElemPropsData();

int EpGetElemRegionPairCount();
// Element ids, followed by their region ids.
const int* EpGetElemRegionPairs();

// Element list, filled and thinned region by region.
int EpElemListAddRegion(int regionId);
int EpElemListRemoveRegion(int regionId);
void EpElemListFree();
int EpRegionDeleted(int regionId);
int EpRegionCreated(int regionId);
int EpGetElemListCount();
const int* EpGetElemList();

// x = unit(b - a), z = unit(x × unit(orientation)), y = unit(z × x); 1 when
// a vector cannot be normalised.
int EpElemAxes(const float a[3], const float b[3], const float orientation[3], float axes[9]);
// The orientation vector of a bar element in global components, from the
// bar orientation of its property region: 0, 29002030 when it is not given
// as a vector, or the status of a failed read. firstNode is not used.
int DbiGetElemOrientVector(int elementId, const float firstNode[3], float vector[3]);
