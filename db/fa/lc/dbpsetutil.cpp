// Shared steps of the parameter-set access functions.
#include "db/fa/lc/dbpsetutil.h"

#include "platform/kdb/kdb.h"

// Turns a ParamSet row into plain values by its value type, and starts the by-set walk that
// supplies such rows.
void dbPsetRead(const InstanceHandle& row, DbPsetValues& v) {
  KdbRef<ParamSet> ps(row);
  v.name = ps->name().str();
  v.type = ps->valType();
  // Every field is reset first, so a struct reused for several rows keeps nothing from the row
  // before.
  v.integer = -1;
  v.real = 0.0f;
  v.hasText = false;
  v.text.clear();
  switch (v.type) {
    case 1:
      v.integer = ps->intVal();
      return;
    case 3:
      v.real = static_cast<float>(ps->realVal());
      return;
    case 6:
      v.real = static_cast<float>(ps->realVal());
      v.integer = ps->intVal();
      break;
    default:
      break;
  }
  v.text = ps->charVal().str();
  v.hasText = true;
}

KdbResult dbPsetWalk(BaseIter& it, int setId) {
  Db* db = Db::m_current;
  if (!db) return KdbResult(kdbNoDatabase);
  ParamSetid_name key;
  key.setField(0, setId);
  // Only the set id is filled in, and the 1 limits the match to that leading key field.
  return db->partialLookup(it, key, 1);
}
