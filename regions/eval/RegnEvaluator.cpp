// The region evaluator of any kind.
#include "regions/eval/RegnEvaluator.h"

#include <climits>
#include <exception>

#include "regions/eval/RegnEdgeEvaluator.h"
#include "regions/eval/RegnElemEvaluator.h"
#include "regions/eval/RegnFaceEvaluator.h"
#include "regions/eval/RegnFemEvaluator.h"
#include "regions/eval/RegnNodeEvaluator.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"

namespace {

// These select the class that evaluate() builds and guard the node and element getters, whose
// casts depend on the same numbers.
constexpr int kRegnEvalNodes = 123;
constexpr int kRegnEvalElements = 124;
constexpr int kRegnEvalFaces = 153;
constexpr int kRegnEvalEdges = 154;

// Scratch arrays of RegnEvaluator::getEntities, freed on every path.
struct RegnEvalScratch {
  // Arrays that are not needed stay null and are passed on as null. The destructor also frees the
  // earlier arrays when a later allocation throws.
  int* topologies = nullptr;
  int* nodeCounts = nullptr;
  int* nodeIds = nullptr;
  int* nodePositions = nullptr;
  int* geometryIds = nullptr;
  int* extraData = nullptr;
  ~RegnEvalScratch() {
    for (int** array : {&topologies, &nodeCounts, &nodeIds, &nodePositions, &geometryIds, &extraData})
      RegnFreeArray(array);
  }
};

}  // namespace

RegnEvaluator::RegnEvaluator() = default;

// A non-zero keep makes the destructor leave the reference in place, so the evaluator is not
// released with the object.
RegnEvaluator::RegnEvaluator(int keep) : keep_(keep) {}

RegnEvaluator::RegnEvaluator(const RegnAppRegion& region) : region_(region) {
  // A region with count 0 gets no evaluator. The null evaluator_ is a valid state: the counts are
  // 0 and the id getters return null.
  if (region_.getCount() == 0) return;
  try {
    evaluate();
  } catch (...) {
    // The destructor does not run after a throwing constructor, so the reference is given up here.
    removeRef();
    throw;
  }
}

RegnEvaluator::RegnEvaluator(const RegnEvaluator& other)
    : RegnRefCount(other),
      region_(other.region_),
      evaluator_(other.evaluator_),
      femEntities_(other.femEntities_),
      keep_(other.keep_) {}

RegnEvaluator& RegnEvaluator::operator=(const RegnEvaluator& other) {
  if (this == &other) return *this;
  // With a shared counter both objects already use the same evaluator, so only region and list are
  // copied. Otherwise the base changes counters while evaluator_ still holds the old pointer.
  // keep_ is left alone, being a property of the target object.
  if (!sharesCounterWith(other)) {
    RegnRefCount::operator=(other);
    evaluator_ = other.evaluator_;
  }
  region_ = other.region_;
  femEntities_ = other.femEntities_;
  return *this;
}

RegnEvaluator::~RegnEvaluator() {
  if (!keep_) removeRef();
}

void RegnEvaluator::release() {
  delete evaluator_;
  evaluator_ = nullptr;
  femEntities_ = RegnEntityList();
}

int RegnEvaluator::hasSubIds() const { return evaluator_ ? evaluator_->hasSubIds() : 0; }

void RegnEvaluator::evaluate() {
  // release() deletes the evaluator without asking the counter. That is allowed because only the
  // constructor calls evaluate(), before any copy can exist.
  release();
  try {
    if (region_.getGeoType() != 0) {
      switch (region_.getTargetType()) {
        case kRegnEvalNodes:
          evaluator_ = new RegnNodeEvaluator(region_);
          break;
        case kRegnEvalElements:
          evaluator_ = new RegnElemEvaluator(region_);
          break;
        case kRegnEvalFaces:
          evaluator_ = new RegnFaceEvaluator(region_);
          break;
        case kRegnEvalEdges:
          evaluator_ = new RegnEdgeEvaluator(region_);
          break;
        default:
          throw RegnInvalidFemTypeExcept(region_, 67001012);
      }
    } else {
      evaluator_ = new RegnFemEvaluator(region_);
      // The FEM evaluator covers the region's items, while this list holds those of the target
      // type; the node and element getters read the list.
      femEntities_ = RegnEntityList(RegnPairedEntityList(region_, region_.getTargetType()), 0);
    }
  } catch (const std::bad_alloc&) {
    // An allocation failure is reported below as the missing evaluator.
  }
  // release() set the pointer to null, and a failed new leaves it so, which is how a failed
  // evaluator allocation is recognised here.
  if (!evaluator_) throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
}

int RegnEvaluator::getCount() const { return evaluator_ ? evaluator_->getCount() : 0; }

const int* RegnEvaluator::getNodeIds() const {
  if (!evaluator_ || getTargetType() != kRegnEvalNodes) return nullptr;
  // The cast is valid because evaluate() builds a RegnNodeEvaluator for exactly this combination
  // of non-zero geometry type and target type 123.
  if (region_.getGeoType() != 0) return static_cast<const RegnNodeEvaluator*>(evaluator_)->getNodeIds();
  return femEntities_.getIds();
}

int RegnEvaluator::getNodeCount() const {
  if (!evaluator_ || getTargetType() != kRegnEvalNodes) return 0;
  // For FEM items this count belongs to the list returned by getNodeIds(), and need not equal
  // getCount(), which asks the evaluator.
  return region_.getGeoType() != 0 ? evaluator_->getCount() : femEntities_.getCount();
}

const int* RegnEvaluator::getElementIds() const {
  if (!evaluator_ || getTargetType() != kRegnEvalElements) return nullptr;
  if (region_.getGeoType() != 0) return static_cast<const RegnElemEvaluator*>(evaluator_)->getElementIds();
  return femEntities_.getIds();
}

int RegnEvaluator::getElementCount() const {
  if (!evaluator_ || getTargetType() != kRegnEvalElements) return 0;
  return region_.getGeoType() != 0 ? evaluator_->getCount() : femEntities_.getCount();
}

void RegnEvaluator::getEntities(int* count, int* ids, int* subIds, int option) const {
  // A capacity of 0 is answered with 0 entities, without allocating anything.
  if (!evaluator_ || *count == 0) {
    *count = 0;
    return;
  }
  const int capacity = *count;
  const int perEntity = evaluator_->getMaxNodesPerEntity();
  // The product is formed in 64 bits because it could overflow an int. A capacity of 300,000,000
  // with 8 nodes each gives 2,400,000,000, above INT_MAX (2,147,483,647), and throws before
  // anything is allocated.
  if (static_cast<long long>(capacity) * perEntity > INT_MAX) throw RegnMemAllocExcept(4, 67001003);
  RegnEvalScratch s;
  // The evaluator fills parallel arrays, but callers here want only ids and sub-ids. The others
  // are allocated as scratch, and only where the evaluator says it has such data.
  if (evaluator_->hasTopologies()) s.topologies = RegnAllocIntArray(capacity, 1);
  if (perEntity != 0) {
    s.nodeCounts = RegnAllocIntArray(capacity, 1);
    s.nodeIds = RegnAllocIntArray(capacity * perEntity, 1);
    s.nodePositions = RegnAllocIntArray(capacity * perEntity, 1);
  }
  if (evaluator_->hasGeometryIds()) {
    s.geometryIds = RegnAllocIntArray(capacity, 1);
    // Extra data is asked about only for evaluators that have geometry ids; for the rest the
    // pointer stays null.
    if (evaluator_->hasExtraData()) s.extraData = RegnAllocIntArray(capacity, 1);
  }
  evaluator_->getEntities(0, count, s.topologies, ids, subIds, s.nodeCounts, s.nodeIds, s.nodePositions, s.geometryIds,
                          s.extraData, option);
}
