// Base of the region evaluators.
#include "regions/eval/RegnEntityEvaluator.h"

RegnEntityEvaluator::RegnEntityEvaluator() = default;

RegnEntityEvaluator::RegnEntityEvaluator(int keep) : keep_(keep) {}

RegnEntityEvaluator::RegnEntityEvaluator(const RegnAppRegion& region) : region_(region) {}

// keep_ is deliberately left at 0: a copy of a cached evaluator must give up its own reference
// when destroyed.
RegnEntityEvaluator::RegnEntityEvaluator(const RegnEntityEvaluator& other)
    : RegnRefCount(other), region_(other.region_) {}

RegnEntityEvaluator& RegnEntityEvaluator::operator=(const RegnEntityEvaluator& other) {
  if (this == &other) return *this;
  RegnRefCount::operator=(other);
  // keep_ stays as it was in the target.
  region_ = other.region_;
  return *this;
}
