// Collections of named regions.
#include "regions/eval/RegnEvalCollection.h"

#include <cstring>

#include "regions/eval/RegnAppRegion.h"
#include "regions/eval/RegnElemEvaluator.h"
#include "regions/eval/RegnFemEvaluator.h"
#include "regions/eval/RegnNodeEvaluator.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnUtilities.h"
#include "utilities/memory/mem.h"

namespace {

// Target types that a collection can gather. The wrapper classes in the header pass the same
// numbers as literals, so both places must agree.
constexpr int kCollectionNodes = 123;
constexpr int kCollectionElements = 124;

}  // namespace

RegnEvalCollection::RegnEvalCollection() = default;

RegnEvalCollection::RegnEvalCollection(int nameCount, const char* const* names, int targetType, int elementNodes)
    : targetType_(targetType), elementNodes_(elementNodes) {
  try {
    // The target type and flag are already stored, but no table is allocated and evaluate() is not
    // run, so the result stays empty.
    if ((targetType != kCollectionNodes && targetType != kCollectionElements) || nameCount <= 0) return;
    size_t longest = 0;
    for (int i = 0; i < nameCount; ++i)
      if (names[i] && std::strlen(names[i]) > longest) longest = std::strlen(names[i]);
    if (longest == 0) return;
    // One row per given name, each wide enough for the longest plus its terminator. For "A", null
    // and "LONG1" that is 3 rows of 6 characters, of which 2 are filled.
    names_ = RegnAllocStringTable(nameCount, static_cast<int>(longest) + 1);
    // nameCount_ advances only for names that are kept, so the filled rows are contiguous and
    // evaluate() can walk them without checking for gaps.
    for (int i = 0; i < nameCount; ++i)
      if (names[i] && names[i][0] != '\0') std::strcpy(names_[nameCount_++], names[i]);
    evaluate();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the reference is
    // dropped here.
    removeRef();
    throw;
  }
}

RegnEvalCollection::RegnEvalCollection(const RegnEvalCollection& other)
    : RegnRefCount(other),
      result_(other.result_),
      nameCount_(other.nameCount_),
      names_(other.names_),
      targetType_(other.targetType_) {}

RegnEvalCollection& RegnEvalCollection::operator=(const RegnEvalCollection& other) {
  if (this == &other) return *this;
  // The base changes counters while result_ and names_ still hold this object's old pointers; they
  // are overwritten only afterwards.
  RegnRefCount::operator=(other);
  result_ = other.result_;
  nameCount_ = other.nameCount_;
  names_ = other.names_;
  targetType_ = other.targetType_;
  return *this;
}

RegnEvalCollection::~RegnEvalCollection() { removeRef(); }

void RegnEvalCollection::release() {
  MemFree(MEM_APPL_DB, result_.items, __FILE__, __LINE__);
  result_.items = nullptr;
  RegnFreeStringTable(&names_);
}

void RegnEvalCollection::evaluate() {
  RegnIntList ids;
  for (int i = 0; i < nameCount_; ++i) {
    const RegnAppRegion region(names_[i]);
    const int target = region.getTargetType();
    const bool geometric = region.getGeoType() != 0;
    // Geometric regions and regions of FEM items need different evaluators, but both append to the
    // same list. A node region in an element collection matches no branch and adds nothing, as
    // does an element region in a node collection without the flag.
    if (target == kCollectionNodes && targetType_ == kCollectionNodes) {
      if (geometric)
        RegnNodeEvaluator(region).appendNodes(ids);
      else
        RegnFemEvaluator(region).appendNodeIds(ids);
    } else if (target == kCollectionElements) {
      if (targetType_ == kCollectionElements) {
        if (geometric)
          RegnElemEvaluator(region).appendElements(ids);
        else
          RegnFemEvaluator(region).appendElementIds(ids);
      } else if (elementNodes_) {
        if (geometric)
          RegnElemEvaluator(region).appendElementNodes(ids);
        else
          RegnFemEvaluator(region).appendElementNodes(ids);
      }
    }
  }
  // Regions may overlap, so duplicates are removed once all names are done, before the list is
  // handed to result_.
  ids.unique();
  ids.detach(&result_);
}
