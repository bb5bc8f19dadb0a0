/*
 * Releases one cell in a fixed order. SmUnevalDrop runs first, then the cell leaves its table
 * while its name is still there to look up, then its data block and bounds go, and last its name
 * and the cell itself. A cell that no table holds is reset instead, and its memory stays with the
 * caller.
 */
#include "sm/symfunc/smsymb.h"

#include "sm/interface/smvalue.h"
#include "sm/misc/smuneval.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"

namespace {

// Classes whose cells own data held by pointer.
bool smSymbOwnsData(const SmValue* cell) {
  switch (cell->storageClass) {
    case SM_CLASS_CONSTANT:
    case SM_CLASS_STATIC_REF:
    case SM_CLASS_TEMPORARY:
    case SM_CLASS_STATIC_CELL:
    case SM_CLASS_CLASS_CELL:
    case SM_CLASS_GLOBAL:
      return true;
    default:
      return false;
  }
}

bool smSymbHeldByPointer(const SmValue* cell) {
  return cell->storageClass == SM_CLASS_ELEMENT || cell->bounds != nullptr ||
         (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
}

}  // namespace

void SmSymbFree(SmValue* cell) {
  if (!cell) return;
  SmUnevalDrop(cell);
  const bool temporary = (cell->flags & SM_FLAG_TEMP_COPY) != 0;
  // A symbol's bounds record belongs to the symbol, whatever its class.
  const bool linked = SmSymbUnlink(cell) != 0;
  if (!temporary && smSymbOwnsData(cell) && smSymbHeldByPointer(cell) && cell->value.p &&
      !(cell->dataType & SM_TYPE_UNEVALUATED)) {
    char* block = static_cast<char*>(cell->value.p);
    // The allocation begins SM_GUARD_BYTES before the address the cell holds, and MEM_FREE needs
    // that beginning.
    if (cell->flags & SM_FLAG_GUARDED) block -= SM_GUARD_BYTES;
    MEM_FREE(MEM_APPL_SM, block);
  }
  if (!temporary && (linked || smSymbOwnsData(cell)) && cell->bounds) MEM_FREE(MEM_APPL_SM, cell->bounds);
  cell->value.p = nullptr;
  cell->bounds = nullptr;
  if (linked) {
    if (cell->name) MEM_FREE(MEM_APPL_SM, cell->name);
    MEM_FREE(MEM_APPL_SM, cell);
    return;
  }
  const short index = cell->index;
  SmSymbInit(cell);
  cell->index = index;
}
