// Unassociated nodes that lie on a curve or surface.
#include "regions/eval/RegnCloseNodes.h"

#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"

namespace {

constexpr int kCloseNodesCurve = 2;
constexpr int kCloseNodesSurface = 3;
constexpr int kCloseNodesBadGeometry = 67001009;

}  // namespace

RegnCloseNodes::RegnCloseNodes(const RegnUnassocNodes& candidates, int geometryType, int geometryId, float tolerance,
                               float searchDistance)
    : geometryType_(geometryType), geometryId_(geometryId), tolerance_(tolerance), searchDistance_(searchDistance) {
  // A throwing constructor never reaches the destructor, so the reference is dropped here before
  // the exception goes on.
  try {
    evaluate(candidates);
  } catch (...) {
    removeRef();
    throw;
  }
}

// Copies the ids_ pointer, not the ids, so both objects use one array; the copied base and
// removeRef in the destructor manage that sharing.
RegnCloseNodes::RegnCloseNodes(const RegnCloseNodes& other)
    : RegnRefCount(other),
      count_(other.count_),
      ids_(other.ids_),
      geometryType_(other.geometryType_),
      geometryId_(other.geometryId_),
      tolerance_(other.tolerance_),
      searchDistance_(other.searchDistance_),
      searchCount_(other.searchCount_),
      maxDeviation_(other.maxDeviation_) {}

RegnCloseNodes& RegnCloseNodes::operator=(const RegnCloseNodes& other) {
  if (this == &other) return *this;
  // Runs while count_ and ids_ still describe the old list.
  RegnRefCount::operator=(other);
  count_ = other.count_;
  ids_ = other.ids_;
  geometryType_ = other.geometryType_;
  geometryId_ = other.geometryId_;
  tolerance_ = other.tolerance_;
  searchDistance_ = other.searchDistance_;
  searchCount_ = other.searchCount_;
  maxDeviation_ = other.maxDeviation_;
  return *this;
}

RegnCloseNodes::~RegnCloseNodes() { removeRef(); }

void RegnCloseNodes::release() {
  RegnFreeArray(&ids_);
  count_ = 0;
}

void RegnCloseNodes::evaluate(const RegnUnassocNodes& candidates) {
  // The type is checked first, so a wrong one throws even when there are no candidates.
  if (geometryType_ != kCloseNodesSurface && geometryType_ != kCloseNodesCurve)
    throw RegnUnassocNodesGeoExcept(geometryType_, kCloseNodesBadGeometry);
  const int n = candidates.RegnListCount();
  if (n <= 0) return;
  release();
  // Allocates room for all candidates, since each of them might be accepted.
  ids_ = RegnAllocIntArray(n, 1);
  int accepted = 0;
  if (geometryType_ == kCloseNodesSurface) {
    // The test takes an array of geometries; this passes one id as an array of length 1.
    const int st = RegnNodeOnSurface(tolerance_, 1, &geometryId_, n, candidates.getIds(), &accepted, ids_,
                                     searchDistance_, &searchCount_, &maxDeviation_);
    if (st != 0) throw RegnNodeOnSurfExcept(st);
  } else {
    const int st = RegnNodeOnCurve(tolerance_, 1, &geometryId_, n, candidates.getIds(), &accepted, ids_,
                                   searchDistance_, &searchCount_, &maxDeviation_);
    if (st != 0) throw RegnNodeOnCurveExcept(st);
  }
  // If no node was accepted, the array is dropped so that a count of 0 goes with an empty list.
  // Otherwise it keeps its full size: 3 accepted of 10 leaves 10 slots and a count of 3.
  if (accepted > 0)
    count_ = accepted;
  else
    release();
}
