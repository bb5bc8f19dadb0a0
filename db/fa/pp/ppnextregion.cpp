// The next free property region id.
#include "db/fa/pp/physpropregion.h"

int DbGetNextRegionId(int* id) {
  int max = 0;
  const int status = DbFGetMaxPhysicalProperty(&max);
  *id = max + 1;
  return status;
}
