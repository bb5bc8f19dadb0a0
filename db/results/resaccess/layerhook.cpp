/*
 * Holds one callback; installing another replaces it.
 */
#include "db/results/resaccess/layerhook.h"

namespace {

void (*layerHook)() = nullptr;

}  // namespace

void DbSetLayerPositionsCreatedHook(void (*hook)()) { layerHook = hook; }

void DbLayerPositionsCreated() {
  if (layerHook) layerHook();
}
