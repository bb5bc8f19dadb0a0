// Database ids as widget values.
#include "db/fa/lc/widlsttype.h"

#include <cstring>

#include "db/fa/lc/dblcutil.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Wraps database ids in heap records that pass as widget values, where the first int of a record
// tells its kind. That int is tested before a record is cast, freed or changed, so widgets of
// other kinds stay intact. DbwCreateId makes or replaces a record, DbwFreeWid releases it, and
// DbwGetMaxParamSetId builds on DbwCreateId and then marks the result anew. Records are allocated
// and freed under MEM_APPL_UIMS. The table below is indexed by kind.
const char* const kWidClassNames[36] = {
    "Form",         "Button",      "Toggle",         "Menubar",      "Menubar_item",   "Menu",
    "Menu_item",    "Switch",      "Switch_item",    "Slidebar",     "Databox",        "Listbox",
    "Listbox_item", "Label",       "File_selection", "Seperator",    "Graph",          "Text",
    "Option_menu",  "Option_item", "Frame",          "Select_frame", "Select_databox", "Scroll_frame",
    "Cascade_item", "Color_menu",  "Colorbar",       "Spreadsheet",  "Abort",          "Xm_form",
    "Table",        "Popup_menu",  "Unknown",        "Pane",         "HTML_browser",   "Tree"};

int widKind(const void* record) {
  int kind = 0;
  // Copies the leading int instead of casting, because the record's type is not known yet.
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

bool widIsId(const void* record) {
  const int kind = widKind(record);
  return kind >= DBW_KIND_ID && kind <= DBW_KIND_LAST_ID;
}

}  // namespace

int DbwCreateId(int id, void** record) {
  if (!record) return 1;
  // *record is read on entry, so it must be null or point to a valid record, not be left
  // uninitialised.
  if (*record) {
    if (!widIsId(*record)) return 2;
    MEM_FREE(MEM_APPL_UIMS, *record);
    *record = nullptr;
  }
  auto* r = static_cast<DbwIdRecord*>(MEM_ALLOC(MEM_APPL_UIMS, sizeof(DbwIdRecord)));
  *record = r;
  // A failed allocation leaves *record null while the result is still 0, so the pointer itself
  // tells whether a record exists.
  if (r) {
    r->kind = DBW_KIND_ID;
    r->subtype = DBW_SUBTYPE_ID;
    // Points to a literal, so freeing the record needs no separate release of the name.
    r->listType = "WorksWithAnything";
    r->value = id;
  }
  return 0;
}

int DbwFreeWid(void** record) {
  if (!record) return 0;
  if (!*record) return 1;
  // A widget of another kind is left alone, pointer included, and the result is still 0.
  if (widIsId(*record)) {
    MEM_FREE(MEM_APPL_UIMS, *record);
    *record = nullptr;
  }
  return 0;
}

int DbwWidToId(int* id, const void* record) {
  if (!id) return 1;
  *id = 0;
  if (!record || !widIsId(record)) return DBW_STS_NOT_AN_ID;
  *id = static_cast<const DbwIdRecord*>(record)->value;
  return 0;
}

int DbwWidListType(int* kind, int* subtype, char* name, const void* record) {
  if (name) name[0] = '\0';
  if (kind) *kind = 0;
  if (!record) return DBW_STS_NOT_AN_ID;
  if (!kind) return 2;
  if (!name) return 1;
  *kind = widKind(record);
  if (subtype) *subtype = 0;
  const char* text = "Unknown";
  // Kind 0 gives "Form" from the table, 136 takes the record's own list type, and 50 stays
  // "Unknown" with subtype 0.
  if (*kind >= 0 && *kind <= 35) {
    text = kWidClassNames[*kind];
  } else if (widIsId(record)) {
    const auto* r = static_cast<const DbwIdRecord*>(record);
    if (subtype) *subtype = r->subtype;
    text = r->listType ? r->listType : "";
  }
  std::strncpy(name, text, 31);
  name[31] = '\0';
  return 0;
}

int DbwGetMaxParamSetId(void** record) {
  int status = 0;
  int maxId = 0;
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    if (r.isOk() && !control.isNull())
      maxId = control->maxParamSetId();
    else
      status = r.isOk() ? DB_SQL_NOT_FOUND : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  DbwCreateId(maxId, record);
  // A widget of another kind stays as it was.
  if (record && *record && widIsId(*record)) {
    auto* r = static_cast<DbwIdRecord*>(*record);
    r->subtype = DBW_SUBTYPE_PARAM_SET;
    r->listType = "ParamSet";
  }
  return status;
}
