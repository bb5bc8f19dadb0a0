// Shims, region forwarders, comparators and outside-service entry points of
// the group code.
#include "db/fem/group/groupshims.h"

#include <cstdint>
#include <cstring>

#include "db/util/dbhooks.h"
#include "utilities/array/sort.h"

// Adapts calls to the signatures other code expects: the sort shims pass the address of their
// by-value count, the region functions forward to the hooks from dbRegionEvalHooks(), and the
// comparators read 32-bit integers through untyped pointers. The stubs at the end do no work.
// Nothing here keeps state of its own.
void SortIntQuickByValue(int* keys, int* companion, int count) { SortIntQuick(keys, companion, &count); }
void SortIntQuickPairedByValue(int* keys, int* companion, int count) { SortIntQuickPaired(keys, companion, &count); }
void SortRealQuickByValue(float* keys, int* companion, int count) { SortRealQuick(keys, companion, &count); }

int DbGroupRegnCountNodes(int lbcId, int region, int* count) {
  return dbRegionEvalHooks().countNodes(lbcId, region, count);
}
// The unnamed argument is dropped. This function and the NoData variant differ only in the 1 or 0
// passed to the hook; both hand over the data pointer.
int DbGroupRegnGetNodes(int lbcId, int region, int, int* nodes, float* data) {
  return dbRegionEvalHooks().getNodes(lbcId, region, 1, nodes, data);
}
int DbGroupRegnGetNodesNoData(int lbcId, int region, int, int* nodes, float* data) {
  return dbRegionEvalHooks().getNodes(lbcId, region, 0, nodes, data);
}
int DbGroupCountRegionNodes(int lbcId, int region, int, int* count) {
  return dbRegionEvalHooks().countNodesIfNodal(lbcId, region, count);
}
int DbGroupGetRegionNodes(int* count, int* nodes) { return dbRegionEvalHooks().getCachedRegionNodes(count, nodes); }

namespace {
int32_t groupShimInt(const void* p) {
  // Copying the bytes lets p have any alignment and any underlying type, provided four bytes are
  // readable.
  int32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

// The difference wraps as the 32-bit subtraction does.
int DbCompareIntDiff(const void* a, const void* b) {
  // The sign follows the order only while the true difference fits in 32 bits: 5 and 3 give 2, but
  // 2147483647 and -1 give -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(groupShimInt(a)) - static_cast<uint32_t>(groupShimInt(b)));
}
int DbCompareIntDiff2(const void* a, const void* b) { return DbCompareIntDiff(a, b); }
int DbCompareIntOrder(const void* a, const void* b) {
  // Compares without subtracting, so the order holds over the whole int32 range.
  const int32_t x = groupShimInt(a), y = groupShimInt(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

void UtlArrayHookStub(void*, void*, void*, void*) {}
int LbcEquivNodeDataStub(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*) { return 0; }
// No count is written through the pointers, so the caller's variable keeps the value it had before
// the call.
int LbcEquivNodeCountStub(void*, void*, void*, void*, void*) { return 0; }
int LbcMarkerPrepStub(void*) { return 0; }
int LbcGeoMTableEvalStub(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*) {
  return 0;
}
int LbcGeoMTableIdsStub(void*, void*, void*, void*) { return 0; }
int LbcGeoMTableCountStub(void*, void*, void*, void*, void*) { return 0; }
int LbcGeoMTableSizeStub(void*, void*, void*) { return 0; }
int LbcDefnDeleteHookStub() { return 0; }
int LbcPlotMarkersStub(void*, void*, void*, void*, void*, void*, void*, void*) { return 0; }
int DbStubNoArgs() { return 0; }
