/*
 * Keeps one trace state for the whole program, built on first call, and frees its two property
 * records.
 */
#include "sgm/intersect/tracestate.h"

#include "geom/build/surfclosure.h"
#include "utilities/memory/mempool.h"

TraceState& SgmTraceState() {
  static TraceState state;
  return state;
}

// Outside form 1008 only a flag word of exactly 1 counts as closed; other nonzero values give 0.
void SgmTraceSurfaceClosure(const int32_t* surface, int* closedU, int* closedV) {
  if (surface[0] == 1008) {
    SGM_SURFACE_IS_CLOSED_UV(surface, closedU, closedV);
    return;
  }
  *closedU = surface[22] == 1 ? 1 : 0;
  *closedV = surface[23] == 1 ? 1 : 0;
}

void SgmTraceReleaseGeneralData() {
  TraceState& st = SgmTraceState();
  // Index 0 means no record, so a repeated release frees nothing.
  if (st.general1 != 0) MEM_FREE_REAL(&st.general1);
  if (st.general2 != 0) MEM_FREE_REAL(&st.general2);
  st.general1 = st.general2 = 0;
}
