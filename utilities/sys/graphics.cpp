// Graphics services of the model display.
#include "utilities/sys/graphics.h"

namespace {

// Reports success with handle 0, so callers can run their open, draw and close sequence without
// testing for a display.
int utlGraphicsOpenNone(int* segment) {
  if (segment) *segment = 0;
  return 0;
}
int utlGraphicsSegmentNone(int) { return 0; }
int utlGraphicsVectorNone(const float*, const float*, int) { return 0; }
int utlGraphicsTextNone(const float*, const char*, float, int, int) { return 0; }

constexpr UtlGraphicsServices kUtlGraphicsNone = {utlGraphicsOpenNone, utlGraphicsSegmentNone, utlGraphicsSegmentNone,
                                                  utlGraphicsVectorNone, utlGraphicsTextNone};

// Built on the first call, so it is ready even for static initialisers elsewhere.
UtlGraphicsServices& utlGraphicsTable() {
  static UtlGraphicsServices table = kUtlGraphicsNone;
  return table;
}

}  // namespace

const UtlGraphicsServices& UtlGraphics() { return utlGraphicsTable(); }

// Overwrites the one table in place, so references from UtlGraphics see the change.
void UtlSetGraphicsServices(const UtlGraphicsServices* services) {
  utlGraphicsTable() = services ? *services : kUtlGraphicsNone;
}
