/*
 * Fills an EpPickListService with this library's evaluation, cleanup, attribute reads and
 * substring count, then hands it to EpSetPickListService so the pick-list code reaches them
 * through function pointers.
 */
#include "lp/eval/lpepservice.h"

#include "elementprops/create/EpPickListService.h"
#include "lp/eval/lphandle.h"
#include "lp/util/lptextutil.h"

void LpRegisterElementPropsService() {
  EpPickListService service{};
  service.evalToHandle = LpEvalToHandle;
  service.cleanup = LpHandleCleanup;
  service.sublistType = LpHandleSublistType;
  service.attributeGet = LpHandleSublistAttributeGet;
  service.attributeGetInt = LpHandleSublistAttributeGetInt;
  service.substringPosition = LpCountSubstring;
  EpSetPickListService(service);
}
