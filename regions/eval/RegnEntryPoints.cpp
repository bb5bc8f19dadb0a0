// Cached region evaluators, their plain-function entry points and the
// evaluator factory.
#include "regions/eval/RegnEntryPoints.h"

#include <new>

#include "regions/util/AppException.h"
#include "regions/util/LbcException.h"
#include "regions/util/RegnException.h"

namespace {

// Target types of geometric regions, used to choose the matching evaluator and its cache. They are
// compared only after getGeoType() has been found non-zero; a region of geometry type 0 goes to
// the FEM evaluator whatever its target type.
constexpr int kRegnEntryNodes = 123;
constexpr int kRegnEntryElements = 124;
constexpr int kRegnEntryFaces = 153;
constexpr int kRegnEntryEdges = 154;

// The process-wide caches, kept (their results are not released at exit).
RegnNodeEvaluator& regnNodeCache() {
  // A function-local static is built on the first call, so the cache exists whenever it is asked
  // for, independent of the initialisation order of other files.
  static RegnNodeEvaluator cache(1);
  return cache;
}
RegnElemEvaluator& regnElemCache() {
  static RegnElemEvaluator cache(1);
  return cache;
}
RegnFaceEvaluator& regnFaceCache() {
  static RegnFaceEvaluator cache(1);
  return cache;
}
RegnEdgeEvaluator& regnEdgeCache() {
  static RegnEdgeEvaluator cache(1);
  return cache;
}
RegnFemEvaluator& regnFemCache() {
  static RegnFemEvaluator cache(1);
  return cache;
}

// The cache for the ids, evaluated through the factory when they differ.
template <class Evaluator, class Make>
Evaluator& regnCached(Evaluator& cache, int lbcId, int regionId, Make make) {
  // Only the two ids are compared. With (5, 2) in the cache, a request for (5, 2) returns at once,
  // while (5, 3) builds a new evaluator. A region whose contents changed under the same ids is not
  // noticed, so a caller that needs fresh results must reset the cache first, as regnCount does.
  if (cache.getLbcId() == lbcId && cache.getRegionId() == regionId) return cache;
  const RegnEvaluatorFactory& factory = RegnEvaluatorFactoryInstance();
  // Region and evaluator are built in aligned stack buffers because the factory only does
  // placement new. Nothing destroys them automatically, hence the explicit destructor calls below.
  alignas(RegnAppRegion) unsigned char regionStorage[sizeof(RegnAppRegion)];
  RegnAppRegion* region = factory.makeAppRegion(regionStorage, lbcId, regionId);
  try {
    alignas(Evaluator) unsigned char storage[sizeof(Evaluator)];
    // make is a pointer to one of the factory's make...Evaluator members, which lets this one
    // template serve all five kinds. An exception thrown here leaves the cache as it was, since
    // the assignment comes afterwards.
    Evaluator* evaluated = (factory.*make)(storage, *region);
    // The cache must take the results before the temporary evaluator is destroyed, and the
    // evaluator goes before the region it was built from.
    cache = *evaluated;
    evaluated->~Evaluator();
  } catch (...) {
    // The region lives in raw storage, so unwinding would not run its destructor; it is done by
    // hand before the exception goes on to the caller.
    region->~RegnAppRegion();
    throw;
  }
  region->~RegnAppRegion();
  return cache;
}

// A count: the cache emptied, evaluated afresh, counted; emptied again on
// failure.
template <class Get>
int regnCount(int lbcId, int regionId, int* count, int (*reset)(), Get get) {
  *count = 0;
  // The reset comes first so that get cannot find matching ids and count an old evaluation. On
  // success the cache stays filled, and the following get call with the same ids copies from it
  // without evaluating again.
  const int status = AppRunCatching([&] {
    // A failed reset returns a status rather than throwing. Throwing it here skips the evaluation
    // and lets AppRunCatching report it like any other failure.
    if (int st = reset()) throw AppException(st, 1);
    *count = get(lbcId, regionId).getCount();
  });
  if (status != 0) reset();
  return status;
}

// A get: the cache for the ids, the fetch, and the cache emptied afterwards.
template <class Body>
int regnGet(int (*reset)(), Body body) {
  // If a count for the same ids came before, the body finds the cache filled; otherwise it
  // evaluates first. The reset runs after success and failure alike, and the status returned is
  // that of the body.
  const int status = AppRunCatching(body);
  reset();
  return status;
}

// A region built for the ids and destroyed again around the body.
template <class Body>
int regnWithRegion(int lbcId, int regionId, Body body) {
  // The region is built inside the guarded lambda, so an exception from its constructor also
  // becomes a status. In that case body never runs, and variables it would have set keep their
  // initial values.
  return AppRunCatching([&] {
    const RegnAppRegion region(lbcId, regionId);
    body(region);
  });
}

}  // namespace

// ---- factory --------------------------------------------------------------------------------

RegnEvaluatorFactory& RegnEvaluatorFactoryInstance() {
  static RegnEvaluatorFactory factory;
  return factory;
}

// Like the other make functions, this is placement new: storage must be large enough and aligned
// for the type, and the caller ends the object's life with an explicit destructor call, not
// delete.
RegnAppRegion* RegnEvaluatorFactory::makeAppRegion(void* storage, int lbcId, int regionId) const {
  return new (storage) RegnAppRegion(lbcId, regionId);
}
RegnAppRegion* RegnEvaluatorFactory::makeNamedAppRegion(void* storage, const char* name) const {
  return new (storage) RegnAppRegion(name);
}
RegnNodeEvaluator* RegnEvaluatorFactory::makeNodeEvaluator(void* storage, const RegnAppRegion& region) const {
  return new (storage) RegnNodeEvaluator(region);
}
RegnElemEvaluator* RegnEvaluatorFactory::makeElemEvaluator(void* storage, const RegnAppRegion& region) const {
  return new (storage) RegnElemEvaluator(region);
}
RegnFaceEvaluator* RegnEvaluatorFactory::makeFaceEvaluator(void* storage, const RegnAppRegion& region) const {
  return new (storage) RegnFaceEvaluator(region);
}
RegnEdgeEvaluator* RegnEvaluatorFactory::makeEdgeEvaluator(void* storage, const RegnAppRegion& region) const {
  return new (storage) RegnEdgeEvaluator(region);
}
RegnFemEvaluator* RegnEvaluatorFactory::makeFemEvaluator(void* storage, const RegnAppRegion& region) const {
  return new (storage) RegnFemEvaluator(region);
}
// Each reset assigns a default-constructed evaluator. The object itself stays in place, so
// references to a cache remain valid, but they then refer to an empty evaluator.
void RegnEvaluatorFactory::resetNodeEvaluator(RegnNodeEvaluator& evaluator) const { evaluator = RegnNodeEvaluator(); }
void RegnEvaluatorFactory::resetElemEvaluator(RegnElemEvaluator& evaluator) const { evaluator = RegnElemEvaluator(); }
void RegnEvaluatorFactory::resetFaceEvaluator(RegnFaceEvaluator& evaluator) const { evaluator = RegnFaceEvaluator(); }
void RegnEvaluatorFactory::resetEdgeEvaluator(RegnEdgeEvaluator& evaluator) const { evaluator = RegnEdgeEvaluator(); }
void RegnEvaluatorFactory::resetFemEvaluator(RegnFemEvaluator& evaluator) const { evaluator = RegnFemEvaluator(); }

// The evaluator's own region decides the cast, so the object must really be of the class that its
// region's geometry and target types imply; the static_casts do not check this.
void RegnEvaluatorFactory::resetEvaluator(RegnEntityEvaluator& evaluator) const {
  const RegnAppRegion& region = evaluator.getAppRegion();
  if (region.getGeoType() != 0) {
    switch (region.getTargetType()) {
      case kRegnEntryNodes:
        resetNodeEvaluator(static_cast<RegnNodeEvaluator&>(evaluator));
        return;
      case kRegnEntryElements:
        resetElemEvaluator(static_cast<RegnElemEvaluator&>(evaluator));
        return;
      case kRegnEntryFaces:
        resetFaceEvaluator(static_cast<RegnFaceEvaluator&>(evaluator));
        return;
      case kRegnEntryEdges:
        resetEdgeEvaluator(static_cast<RegnEdgeEvaluator&>(evaluator));
        return;
      default:
        throw RegnInvalidFemTypeExcept(region, 67001012);
    }
  }
  // Geometry type 0 means an FEM evaluator. If the target type is 0 as well, nothing is reset.
  if (region.getTargetType() != 0) resetFemEvaluator(static_cast<RegnFemEvaluator&>(evaluator));
}

RegnEvaluator* RegnEvaluatorFactory::makeRegionEvaluator(void* storage, const char* name) const {
  // The local region is destroyed on return. That is fine because RegnEvaluator keeps its own
  // RegnAppRegion member, copied from the argument.
  const RegnAppRegion region(name);
  return new (storage) RegnEvaluator(region);
}
RegnEvaluator* RegnEvaluatorFactory::makeRegionEvaluatorFor(void* storage, const RegnAppRegion& region) const {
  return new (storage) RegnEvaluator(region);
}
// RegnEvaluator's assignment does not copy the keep flag, so an evaluator built with it still has
// it after the reset.
void RegnEvaluatorFactory::resetRegionEvaluator(RegnEvaluator& evaluator) const { evaluator = RegnEvaluator(); }
RegnNodeCollection* RegnEvaluatorFactory::makeNodeCollection(void* storage, int count, const char* const* names) const {
  // The final 1 is the element-node flag: named element regions add the nodes of their elements to
  // the collection.
  return new (storage) RegnNodeCollection(count, names, 1);
}
RegnElemCollection* RegnEvaluatorFactory::makeElemCollection(void* storage, int count, const char* const* names) const {
  return new (storage) RegnElemCollection(count, names);
}
void RegnEvaluatorFactory::resetNodeCollection(RegnNodeCollection& collection) const {
  // With a name count of 0 the collection constructor returns before it looks at the names, so the
  // null pointer is never read.
  collection = RegnNodeCollection(0, nullptr, 1);
}
void RegnEvaluatorFactory::resetElemCollection(RegnElemCollection& collection) const {
  collection = RegnElemCollection(0, nullptr);
}

RegnAppRegion* RegnMakeAppRegion(void* storage, int lbcId, int regionId) {
  return RegnEvaluatorFactoryInstance().makeAppRegion(storage, lbcId, regionId);
}

RegnUnassocNodes* RegnMakeUnassocNodes(void* storage, int kind, int geometryId) {
  return new (storage) RegnUnassocNodes(kind, geometryId);
}

// ---- caches ---------------------------------------------------------------------------------

RegnNodeEvaluator& RegnGetNodeEvaluator(int lbcId, int regionId) {
  // The reference is to the single node cache. A later call with other ids, or a reset, changes
  // what it refers to, so copy out what is needed before then. The same holds for the other four
  // kinds.
  return regnCached(regnNodeCache(), lbcId, regionId, &RegnEvaluatorFactory::makeNodeEvaluator);
}
RegnElemEvaluator& RegnGetElemEvaluator(int lbcId, int regionId) {
  return regnCached(regnElemCache(), lbcId, regionId, &RegnEvaluatorFactory::makeElemEvaluator);
}
RegnFaceEvaluator& RegnGetFaceEvaluator(int lbcId, int regionId) {
  return regnCached(regnFaceCache(), lbcId, regionId, &RegnEvaluatorFactory::makeFaceEvaluator);
}
RegnEdgeEvaluator& RegnGetEdgeEvaluator(int lbcId, int regionId) {
  return regnCached(regnEdgeCache(), lbcId, regionId, &RegnEvaluatorFactory::makeEdgeEvaluator);
}
RegnFemEvaluator& RegnGetFemEvaluator(int lbcId, int regionId) {
  return regnCached(regnFemCache(), lbcId, regionId, &RegnEvaluatorFactory::makeFemEvaluator);
}

RegnEntityEvaluator& RegnGetEvaluatorByType(int lbcId, int regionId) {
  // This region serves only to read the types. The function chosen below builds its own region
  // from the ids if its cache does not match.
  const RegnAppRegion region(lbcId, regionId);
  if (region.getGeoType() == 0) return RegnGetFemEvaluator(lbcId, regionId);
  switch (region.getTargetType()) {
    case kRegnEntryNodes:
      return RegnGetNodeEvaluator(lbcId, regionId);
    case kRegnEntryElements:
      return RegnGetElemEvaluator(lbcId, regionId);
    case kRegnEntryFaces:
      return RegnGetFaceEvaluator(lbcId, regionId);
    case kRegnEntryEdges:
      return RegnGetEdgeEvaluator(lbcId, regionId);
    default:
      // Thrown before any cache is touched, so an unsupported target type leaves all of them
      // unchanged.
      throw LbcInvalidFemTypeExcept(lbcId, region.getGeoType(), region.getTargetType(), 26006025);
  }
}

int RegnResetNodeEvaluator() {
  // The reset functions share the signature int(), so they can be passed as plain pointers to
  // regnCount and regnGet and listed in RegnResetAllEvaluators.
  return AppRunCatching([] { RegnEvaluatorFactoryInstance().resetNodeEvaluator(regnNodeCache()); });
}
int RegnResetElemEvaluator() {
  return AppRunCatching([] { RegnEvaluatorFactoryInstance().resetElemEvaluator(regnElemCache()); });
}
int RegnResetFaceEvaluator() {
  return AppRunCatching([] { RegnEvaluatorFactoryInstance().resetFaceEvaluator(regnFaceCache()); });
}
int RegnResetEdgeEvaluator() {
  return AppRunCatching([] { RegnEvaluatorFactoryInstance().resetEdgeEvaluator(regnEdgeCache()); });
}
int RegnResetFemEvaluator() {
  return AppRunCatching([] { RegnEvaluatorFactoryInstance().resetFemEvaluator(regnFemCache()); });
}

int RegnResetAllEvaluators() {
  int first = 0;
  // A failure does not stop the loop, so every cache gets its reset. If the five calls returned 0,
  // 5, 0, 7, 0, all would run and the result would be 5.
  for (int (*reset)() : {RegnResetFaceEvaluator, RegnResetEdgeEvaluator, RegnResetElemEvaluator, RegnResetNodeEvaluator,
                         RegnResetFemEvaluator}) {
    const int st = reset();
    if (first == 0) first = st;
  }
  return first;
}

// ---- counts and gets ------------------------------------------------------------------------

int RegnCountNodes(int lbcId, int regionId, int* count) {
  return regnCount(lbcId, regionId, count, RegnResetNodeEvaluator, RegnGetNodeEvaluator);
}
int RegnGetNodes(int lbcId, int regionId, int unevaluatedOnly, int* count, int* nodeIds) {
  // Call RegnCountNodes first to size nodeIds. The get empties the cache, so a second get for the
  // same region evaluates it again.
  return regnGet(RegnResetNodeEvaluator,
                 [&] { RegnGetNodeEvaluator(lbcId, regionId).getNodes(unevaluatedOnly, count, nodeIds); });
}

int RegnCountElements(int lbcId, int regionId, int* count) {
  return regnCount(lbcId, regionId, count, RegnResetElemEvaluator, RegnGetElemEvaluator);
}
int RegnGetElements(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                    int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds) {
  return regnGet(RegnResetElemEvaluator, [&] {
    RegnGetElemEvaluator(lbcId, regionId)
        .getElements(unevaluatedOnly, count, topologies, ids, nodeCounts, nodeIds, nodePositions, geometryIds);
  });
}

int RegnCountElementFaces(int lbcId, int regionId, int* count) {
  return regnCount(lbcId, regionId, count, RegnResetFaceEvaluator, RegnGetFaceEvaluator);
}
int RegnGetElementFaces(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                        int* subIds, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds,
                        int* extraData) {
  return regnGet(RegnResetFaceEvaluator, [&] {
    // The closing 0 is the option argument, which this entry point fixes and RegnGetEntitiesC lets
    // its caller choose. The edge version does the same.
    RegnGetFaceEvaluator(lbcId, regionId)
        .getEntities(unevaluatedOnly, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds,
                     extraData, 0);
  });
}

int RegnCountElementEdges(int lbcId, int regionId, int* count) {
  return regnCount(lbcId, regionId, count, RegnResetEdgeEvaluator, RegnGetEdgeEvaluator);
}
int RegnGetElementEdges(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                        int* subIds, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds,
                        int* extraData) {
  return regnGet(RegnResetEdgeEvaluator, [&] {
    RegnGetEdgeEvaluator(lbcId, regionId)
        .getEntities(unevaluatedOnly, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds,
                     extraData, 0);
  });
}

int RegnCountFemEntities(int lbcId, int regionId, int* count) {
  return regnCount(lbcId, regionId, count, RegnResetFemEvaluator, RegnGetFemEvaluator);
}
int RegnGetFemEntities(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                       int* subIds) {
  const int status = regnGet(RegnResetFemEvaluator, [&] {
    RegnGetFemEvaluator(lbcId, regionId).getFemEntities(unevaluatedOnly, count, topologies, ids, subIds);
  });
  // On failure the count is cleared, so the caller does not take a number left in it for the
  // number of entries written.
  if (status != 0) *count = 0;
  return status;
}

int RegnCountNodesIfNodal(int lbcId, int regionId, int* count) {
  *count = 0;
  RegnResetNodeEvaluator();
  bool nodal = false;
  // nodal stays false if the region cannot be built. A region that is not a geometric node region
  // gives count 0 with status 0, which is not an error.
  int status = regnWithRegion(lbcId, regionId, [&](const RegnAppRegion& region) {
    nodal = region.getGeoType() != 0 && region.getTargetType() == kRegnEntryNodes;
  });
  if (status == 0 && nodal) status = RegnCountNodes(lbcId, regionId, count);
  // Covers a failure to build the region as well as a failed count.
  if (status != 0) RegnResetNodeEvaluator();
  return status;
}

int RegnGetCachedRegionNodes(int* count, int* nodeIds) {
  // The ids are copied out because RegnGetNodes empties the cache they come from. A zero in either
  // one is taken as an empty cache and gives count 0 with status 0.
  const int lbcId = regnNodeCache().getLbcId(), regionId = regnNodeCache().getRegionId();
  if (lbcId == 0 || regionId == 0) {
    *count = 0;
    return 0;
  }
  bool nodal = false;
  const int status = regnWithRegion(lbcId, regionId, [&](const RegnAppRegion& region) {
    nodal = region.getGeoType() != 0 && region.getTargetType() == kRegnEntryNodes;
  });
  if (status != 0) {
    RegnResetNodeEvaluator();
    return status;
  }
  // A cached region that is not a geometric node region gives no nodes, and the cache is left
  // filled.
  if (!nodal) {
    *count = 0;
    return 0;
  }
  // The ids are those of the cache, so regnCached returns it without evaluating. The cache is
  // emptied afterwards, so the nodes can be fetched this way once per count.
  return RegnGetNodes(lbcId, regionId, 0, count, nodeIds);
}

int RegnCountEntitiesC(int lbcId, int regionId, int* count) {
  *count = 0;
  // The kind of the region is not known yet, so all five caches are emptied; whichever one is
  // chosen then evaluates afresh and stays filled for RegnGetEntitiesC.
  RegnResetAllEvaluators();
  return AppRunCatching([&] { *count = RegnGetEvaluatorByType(lbcId, regionId).getCount(); });
}

int RegnGetEntitiesC(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds,
                     int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) {
  const int status = AppRunCatching([&] {
    RegnGetEvaluatorByType(lbcId, regionId)
        .getEntities(unevaluatedOnly, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds,
                     extraData, option);
  });
  // Runs whether or not the fetch succeeded. The caller receives the status of the fetch.
  RegnResetAllEvaluators();
  return status;
}

int RegnAppRegionTargetTypeC(int lbcId, int regionId, int* value) {
  *value = 0;
  // The value is written only once the region has been built, so on a constructor failure the
  // caller sees 0 together with the non-zero status.
  return regnWithRegion(lbcId, regionId, [&](const RegnAppRegion& region) { *value = region.getTargetType(); });
}
int RegnAppRegionGeoTypeC(int lbcId, int regionId, int* value) {
  *value = 0;
  return regnWithRegion(lbcId, regionId, [&](const RegnAppRegion& region) { *value = region.getGeoType(); });
}
int RegnAppRegionCountC(int lbcId, int regionId, int* value) {
  *value = 0;
  return regnWithRegion(lbcId, regionId, [&](const RegnAppRegion& region) { *value = region.getCount(); });
}
