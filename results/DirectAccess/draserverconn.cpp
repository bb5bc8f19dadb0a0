/*
 * Hands out one connection record, created on the first call.
 */
#include "results/DirectAccess/draserverconn.h"

DraServerConnectionWords& DraServerConnectionRecord() {
  static DraServerConnectionWords record;
  return record;
}
