// Nodes on surfaces.
#include "regions/eval/RegnNodeOnGeom.h"
#include "utilities/message/message.h"

int RegnNodeOnSurface(float tolerance, int surfaceCount, const int* /*surfaceIds*/, int nodeCount,
                      const int* /*nodeIds*/, int* acceptedCount, int* /*acceptedIds*/, float /*searchDistance*/,
                      int* searchCount, float* maxDeviation) {
  *acceptedCount = 0;
  *searchCount = 0;
  *maxDeviation = 0.0f;
  if (surfaceCount <= 0) return 1111;
  if (nodeCount <= 0) return 3333;
  if (tolerance <= 0.0f) return 4444;
  const char* invalid = "invalid";
  MsgToFormC(1000707, 2, 67000000, nullptr, nullptr, 1, &invalid);
  return 1000707;
}
