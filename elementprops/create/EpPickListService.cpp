/*
 * Holds one process-wide copy of the list processor's function table and hands it out once all six
 * functions are set, so callers need not test the pointers one by one.
 */
#include "elementprops/create/EpPickListService.h"

namespace {

EpPickListService& epPickListServiceSlot() {
  static EpPickListService service{};
  return service;
}

}  // namespace

void EpSetPickListService(const EpPickListService& service) { epPickListServiceSlot() = service; }

const EpPickListService* EpGetPickListService() {
  const EpPickListService& s = epPickListServiceSlot();
  if (!s.evalToHandle || !s.cleanup || !s.sublistType || !s.attributeGet || !s.attributeGetInt || !s.substringPosition)
    return nullptr;
  return &s;
}
