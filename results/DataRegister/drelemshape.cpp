/*
 * Turns an element position of the entity index into its shape code, stored there less 3.
 */
#include "results/DataRegister/drelemshape.h"

#include "results/util/femindex.h"

int DrElemShape(int e) {
  const FEMIndex* x = FEMIndexGet();
  return x && e >= 0 && e < x->elemCount ? x->elemShapes[static_cast<size_t>(e)] + 3 : 0;
}

DrPtnKey DrElemKey(int e) { return DrPtnKeyMake(DrElemShape(e), FEMIndexElemNodeCount(e), 0, nullptr); }
