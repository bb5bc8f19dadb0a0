/*
 * Turns point pick-list text into three coordinates through the registered list processor:
 * evaluate to a handle, check the sublist type, read the reals, release the handle.
 */
#include "elementprops/create/EpExtractPointXYZList.h"

#include <string>

#include "elementprops/create/EpPickListService.h"

namespace {

constexpr int kPointMode = 6;
constexpr int kPointClassMask = (1 << 21) - 1;
constexpr int kPointType = 4;
constexpr int kPointAttrGeometry = 3;
constexpr int kPointValueReals = 5;

}  // namespace

int EpExtractPointXYZList(const char* text, float coordinates[3]) {
  const EpPickListService* lp = EpGetPickListService();
  if (!lp) return EP_STS_NO_LIST_PROCESSOR;
  const std::string given = text ? text : "";
  int handle = 0;
  if (lp->evalToHandle(given.c_str(), kPointMode, &handle) != 0)
    if (int st = lp->evalToHandle(("[" + given + "]").c_str(), kPointMode, &handle)) return st;
  int type = 0;
  int st = lp->sublistType(handle, kPointClassMask, &type);
  // A sublist of another type becomes the status itself, so the read is skipped but the handle is
  // still released below.
  if (st == 0 && type != kPointType) st = type;
  if (st == 0) {
    int length = 0;
    st = lp->attributeGet(handle, kPointAttrGeometry, kPointValueReals, 12, coordinates, &length);
  }
  lp->cleanup(handle);
  return st;
}
