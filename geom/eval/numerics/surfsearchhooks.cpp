/*
 * Keeps one process-wide hook table, whose entries are null until a table is installed.
 */
#include "geom/eval/numerics/surfsearchhooks.h"

namespace {

SurfSearchHooks& table() {
  static SurfSearchHooks h;
  return h;
}

}  // namespace

void SurfSearchSetHooks(const SurfSearchHooks& hooks) { table() = hooks; }
const SurfSearchHooks& SurfSearchGetHooks() { return table(); }
