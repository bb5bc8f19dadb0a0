// Material records: creation, readers, the material walk and counts.
#include "db/fa/mp/dbmaterial.h"

#include <cstring>

#include "db/util/dbhandle.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// DbMaterialNameWalk answers with this when a next step is asked for and no walk is open.
constexpr int matStsNoWalk = 13000085;
// Reaching the end also closes the walk, so one more next step after this status gives
// matStsNoWalk.
constexpr int matStsEndOfWalk = 13000117;

// A material without a linearity row reads as 0 instead of failing, so callers cannot tell it from
// a row whose code is 0.
int matLinearityCode(const KdbRef<Material>& m) {
  KdbRef<MaterialLinearity> l = m->materialLinearity();
  return l.isNull() ? 0 : l->code();
}

int matDirectionalityCode(const KdbRef<Material>& m) {
  KdbRef<MaterialDirectionality> d = m->materialDirectionality();
  return d.isNull() ? 0 : d->code();
}

// Copies at most length - 1 characters and terminates.
void matCopyText(char* out, int length, const KdbString& text) {
  // The length test comes first because length - 1 is cast to an unsigned type below; a length of
  // 0 would turn into a huge limit.
  if (!out || length < 1) return;
  std::size_t n = text.length();
  // With length 32 and a 40-character name, n becomes 31 and the terminator lands in out[31].
  if (n > static_cast<std::size_t>(length - 1)) n = static_cast<std::size_t>(length - 1);
  std::memcpy(out, text.c_str(), n);
  out[n] = '\0';
  // Clears the last byte for short texts too: "STEEL" with length 32 sets out[5] and out[31] to
  // zero and leaves the bytes between them as they were.
  out[length - 1] = '\0';
}

// There is no length limit here: the caller's buffer must hold the whole text plus its terminator.
// A null buffer is skipped.
void matCopyWhole(char* out, const KdbString& text) {
  if (out) std::memcpy(out, text.c_str(), text.length() + 1);
}

// Category and type are read straight from the row, while linearity and directionality go through
// their related rows and give 0 when the relation is empty.
int matSelected(const KdbRef<Material>& m, int selector) {
  switch (selector) {
    case DB_MATERIAL_CATEGORY:
      return m->materialCategoryId();
    case DB_MATERIAL_LINEARITY:
      return matLinearityCode(m);
    case DB_MATERIAL_DIRECTIONALITY:
      return matDirectionalityCode(m);
    case DB_MATERIAL_TYPE:
      return m->materialType();
    default:
      return DB_MATERIAL_NO_VALUE;
  }
}

// Start of the walk over the property values that use a field: the field
// handle stays null for field id 0 when no such field exists.
KdbResult matStartFieldWalk(int fieldId, KdbRef<Field>& field, KdbIter<MaterialPropValue>& it) {
  // For field id 0 any lookup failure is dropped and the handle is nulled; matNextFieldMatch then
  // compares each row's field with that null handle. Any other id returns its failure here, before
  // the iterator is opened.
  KdbResult r = Field::lookup(field, fieldId);
  if (!r.isOk()) {
    if (fieldId != 0) return r;
    field.setNull();
  }
  return MaterialPropValue::getAll(it);
}

// Next row of the walk whose field matches and whose material differs from the
// previous match; SQL code 100 at the end.
KdbResult matNextFieldMatch(KdbIter<MaterialPropValue>& it, const KdbRef<Field>& field, bool& first,
                            KdbRef<Material>& last) {
  KdbRef<MaterialPropValue> row;
  for (;;) {
    KdbResult r = it.next(row);
    if (!r.isOk()) return r;
    KdbRef<Field> f = row->field();
    // Rows with another field are skipped before the material test and leave last alone. Three
    // rows of one material where only the first and third use the field therefore give that
    // material once.
    if (!DbHandleSameInstance(f, field)) continue;
    KdbRef<Material> m = row->material();
    // first guards the comparison because last may still hold a material from an earlier call:
    // DbGetMaterialByFieldId keeps it in a static. Without the flag, a new walk starting with that
    // same material would skip it.
    if (!first && DbHandleSameInstance(m, last)) continue;
    first = false;
    last = m;
    return r;
  }
}

}  // namespace

int DbFCreateMaterial(const char* name, const char* description, int categoryId, int linearityCode,
                      int directionalityCode, int materialType, int* id) {
  Materialid maxKey;
  KdbRef<Material> last;
  KdbResult r = Material::lookupMax(maxKey, 0, last);
  int newId;
  // The next id follows the largest stored one: a largest id of 41 gives 42, and an empty table
  // gives 1. Other failures go back as the raw engine value, with *id not written.
  if (r.isOk())
    newId = last->id() + 1;
  else if (r == KdbResult(kdbNotFound))
    newId = 1;
  else
    return r.value();
  *id = newId;

  KdbRef<MaterialLinearity> linearity;
  KdbRef<MaterialDirectionality> directionality;
  KdbRef<Material> material;
  // Both code rows are fetched before the insert, so a missing code stops the work while no
  // material row exists yet. The codes are narrowed to 16 bits for the lookup.
  r = MaterialLinearity::lookup(linearity, static_cast<std::int16_t>(linearityCode));
  if (r.isOk()) r = MaterialDirectionality::lookup(directionality, static_cast<std::int16_t>(directionalityCode));
  if (r.isOk()) {
    // An existing name adds no row.
    KdbRef<Material> same;
    // Only a successful lookup counts as an existing name; any other result goes on to the insert.
    // A null name is treated as the empty string, here and when it is stored.
    if (kdbLookupKey(same, Materialname(name ? name : ""), Db::m_current).isOk()) {
      DbLastSqlCode = DB_SQL_DUPLICATE;
      return DB_STS_DUPLICATE;
    }
    r = Material::insert(material, newId);
    if (r.isOk()) {
      // The name is set after the row exists, so a rejected name must take the new row away again.
      // The result of remove is dropped to keep the reason for the rejection in r.
      r = material->set_name(name ? name : "");
      if (!r.isOk()) (void)material.remove();
    }
  }
  // Covers a duplicate from the insert as well as one from set_name, so both end in the same
  // status.
  if (r == KdbResult(kdbDuplicate)) {
    DbLastSqlCode = DB_SQL_DUPLICATE;
    return DB_STS_DUPLICATE;
  }
  if (r.isOk()) {
    // The remaining attributes form a chain that stops at the first failure; update runs only when
    // each setter succeeded.
    r = material->set_materialCategoryId(categoryId);
    if (r.isOk()) r = material->set_materialLinearity(linearity);
    if (r.isOk()) r = material->set_materialDirectionality(directionality);
    if (r.isOk()) r = material->set_description(description ? description : "");
    if (r.isOk()) r = material->set_materialType(materialType);
    if (r.isOk()) r = material.update();
  }
  // Remembered separately because DB_ACCESS_STATUS still has to run for its report, while its
  // answer is replaced by DB_STS_NOT_FOUND when a code was missing.
  const bool codeMissing = r.SQLCode() == DB_SQL_NOT_FOUND;
  const int status =
      DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - material table (DbFCreateMaterial)",
                       "DbAlert during insert - material table (DbFCreateMaterial)", DB_ACCESS_NOT_FOUND_ALERTS);
  // No row was added: the caller must not take the id for a material.
  return codeMissing ? DB_STS_NOT_FOUND : status;
}

int DbFGetMaterialFull(int id, int nameLength, char* name, int* categoryId, int* linearityCode, int* directionalityCode,
                       int descriptionLength, char* description, int* materialType, int* hasValues) {
  KdbRef<Material> m;
  // Any lookup failure is answered as a missing material, and DbLastSqlCode keeps its old value on
  // this path.
  if (!Material::lookup(m, id).isOk()) return DB_STS_MATERIAL_NOT_FOUND;
  matCopyText(name, nameLength, m->name());
  if (categoryId) *categoryId = m->materialCategoryId();
  if (linearityCode) *linearityCode = matLinearityCode(m);
  if (directionalityCode) *directionalityCode = matDirectionalityCode(m);
  matCopyText(description, descriptionLength, m->description());
  if (materialType) *materialType = m->materialType();
  KdbIter<MaterialPropValue> it;
  // One fetch is enough, since the flag only tells whether a first property value exists, not how
  // many there are.
  KdbResult r = MaterialPropValue::initIterator(it, MaterialPropValuem_mp(m, 0), 1);
  KdbRef<MaterialPropValue> row;
  if (r.isOk()) r = it.next(row);
  it.empty();
  // Finding no row is a normal answer here: the flag becomes 0 and the status stays 0.
  if (r.isOk() || r.SQLCode() == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = r.SQLCode();
    if (hasValues) *hasValues = r.isOk() ? 1 : 0;
    return 0;
  }
  // Any other code, warnings included, fails the read.
  DbLastSqlCode = r.SQLCode();
  if (r.SQLCode() == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  DbReportSqlError(__FILE__, __LINE__, "DbAbort during fetch - matl_prop_value", r.SQLCode());
  DbSetAbortPending();
  return DB_STS_ABORT;
}

int DbFGetMaterialPropValues(int id, char* name, int* categoryId, int* linearityCode, int* directionalityCode,
                             char* description, int* materialType, int* hasValues) {
  // Starts as false so that an exception before the assignment below also ends in
  // DB_STS_MATERIAL_NOT_FOUND.
  bool found = false;
  try {
    KdbRef<Material> m;
    KdbResult r = Material::lookup(m, id);
    if (r.isOk()) {
      // The texts are copied unbounded, so these buffers need room for the full stored text;
      // DbFGetMaterialFull is the variant that takes lengths.
      matCopyWhole(name, m->name());
      matCopyWhole(description, m->description());
      if (categoryId) *categoryId = m->materialCategoryId();
      if (linearityCode) *linearityCode = matLinearityCode(m);
      if (directionalityCode) *directionalityCode = matDirectionalityCode(m);
      if (materialType) *materialType = m->materialType();
    }
    DbLastSqlCode = r.SQLCode();
    found = r.isOk();
  }
  DB_CATCH_RETURN_ZERO
  if (!found) return DB_STS_MATERIAL_NOT_FOUND;

  // Cursor kept from one use to the next.
  static KdbRef<MaterialPropValue> row;
  // The iterator and both handles are shared by successive calls, so calls to this function must
  // not overlap.
  static KdbIter<MaterialPropValue> it;
  static KdbRef<Material> material;
  int status = 0;
  try {
    // The material is looked up again into the static handle because the first handle ended with
    // its block.
    KdbResult r = Material::lookup(material, id);
    if (r.isOk()) r = MaterialPropValue::initIterator(it, MaterialPropValuem_mp(material, 0), 1);
    if (r.isOk()) r = it.next(row);
    if (r.isOk() || r.SQLCode() == DB_SQL_NOT_FOUND) {
      DbLastSqlCode = r.SQLCode();
      if (hasValues) *hasValues = r.isOk() ? 1 : 0;
    } else {
      status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - matl_prop_value",
                                "DbAlert during select - matl_prop_value", 0);
    }
  }
  DB_CATCH_RETURN_ZERO
  try {
    // The iterator is released in a block of its own, so an exception here is handled apart and
    // the status found above stays in its variable.
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbFGetMaterial(int id, int selector, int* value) {
  try {
    // A selector outside 0 to 3 is answered with DB_MATERIAL_NO_VALUE before the database is
    // touched, so DbLastSqlCode does not change.
    if (selector < DB_MATERIAL_CATEGORY || selector > DB_MATERIAL_TYPE) {
      *value = DB_MATERIAL_NO_VALUE;
      return 0;
    }
    KdbRef<Material> m;
    KdbResult r = Material::lookup(m, id);
    // Written only on success; a failure other than not found leaves the caller's value as it was.
    if (r.isOk()) *value = matSelected(m, selector);
    if (r.SQLCode() == DB_SQL_NOT_FOUND) {
      DbLastSqlCode = r.SQLCode();
      *value = DB_MATERIAL_NO_VALUE;
      return 0;
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - material", "DbAlert during get - material", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetMaterialNameById(int id, char* name) {
  char work[32] = "";
  try {
    KdbRef<Material> m;
    KdbResult r = Material::lookup(m, id);
    // The name is built in a local buffer first, so the caller's buffer stays unchanged when the
    // lookup fails with an SQL code.
    if (r.isOk()) matCopyText(work, sizeof work, m->name());
    const int sql = r.SQLCode();
    if (sql < 0) {
      return DB_ACCESS_STATUS(sql, "DbAbort during select - material", "DbAbort during select - material", 0);
    }
    DbLastSqlCode = sql;
    if (sql == DB_SQL_NOT_FOUND) return DB_STS_MATERIAL_NOT_FOUND;
    if (sql == 0) std::memcpy(name, work, sizeof work);
    return 0;
  }
  // Each path inside the try returns, so the copy below is reached only after an exception. It
  // hands over whatever work holds, which is empty text if the name had not been copied yet.
  DB_CATCH_RETURN_ZERO
  std::memcpy(name, work, sizeof work);
  return 0;
}

// One static walk serves all callers: a nonzero start opens it and ignores the outputs, and zero
// fetches the next row. Two users who interleave their calls advance the same position, and a new
// start drops the other's walk.
int DbMaterialNameWalk(int start, char* name, int* id, int* categoryId, int* linearityCode, int* directionalityCode,
                       int* materialType) {
  static KdbIter<Material> it;
  static bool open = false;
  static KdbRef<Material> m;
  if (start) {
    try {
      // Releases a walk that was left before its end, so that getAll starts on an emptied
      // iterator.
      if (open) it.empty();
      KdbResult r = Material::getAll(it);
      // The start returns 0 whatever getAll gave, so a failed start shows only in DbLastSqlCode.
      DbLastSqlCode = r.SQLCode();
    }
    DB_CATCH_RETURN_ZERO
    open = true;
    return 0;
  }
  if (!open) return matStsNoWalk;
  try {
    char work[32] = "";
    KdbResult r = it.next(m);
    if (r.isOk()) {
      matCopyText(work, sizeof work, m->name());
      if (id) *id = m->id();
      if (categoryId) *categoryId = m->materialCategoryId();
      if (linearityCode) *linearityCode = matLinearityCode(m);
      if (directionalityCode) *directionalityCode = matDirectionalityCode(m);
      if (materialType) *materialType = m->materialType();
    }
    const int sql = r.SQLCode();
    if (sql == 0) {
      DbLastSqlCode = 0;
      // Copies the full 32 bytes even for a short name, so a smaller buffer would be overrun.
      if (name) std::memcpy(name, work, sizeof work);
      return 0;
    }
    if (sql == DB_SQL_NOT_FOUND) {
      DbLastSqlCode = sql;
      // Cleared before the iterator is emptied: if empty throws, the return after the handler
      // still sees a closed walk and reports its end.
      open = false;
      it.empty();
      return matStsEndOfWalk;
    }
    // Other codes leave the walk open, so the caller may ask for the next row again or start anew.
    return DB_ACCESS_STATUS(sql, "DbAbort during fetch - material", "DbAlert during select - material", 0);
  }
  DB_CATCH_RETURN_ZERO
  return open ? 0 : matStsEndOfWalk;
}

int DbFGetAllMaterialNames() { return DbMaterialNameWalk(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }

int DbFGetNextMaterialName(char* name, int* id, int* categoryId, int* linearityCode, int* directionalityCode,
                           int* materialType) {
  return DbMaterialNameWalk(0, name, id, categoryId, linearityCode, directionalityCode, materialType);
}

int DbFCountMaterials(int* count) {
  *count = Material::getCount();
  DbLastSqlCode = 0;
  return 0;
}

int DbFCountMaterialsByCodes(int selector, int value, int* count) {
  *count = 0;
  // A default result counts as success, which lets category and type go straight to the scan; they
  // are plain numbers on the material and need no row lookup.
  KdbResult r;
  KdbRef<MaterialLinearity> linearity;
  KdbRef<MaterialDirectionality> directionality;
  switch (selector) {
    case DB_MATERIAL_CATEGORY:
    case DB_MATERIAL_TYPE:
      break;
    case DB_MATERIAL_LINEARITY:
      r = MaterialLinearity::lookup(linearity, static_cast<std::int16_t>(value));
      break;
    case DB_MATERIAL_DIRECTIONALITY:
      r = MaterialDirectionality::lookup(directionality, static_cast<std::int16_t>(value));
      break;
    // An unknown selector gives count 0 and status 0 without a scan.
    default:
      return 0;
  }
  int n = 0;
  if (r.isOk()) {
    KdbIter<Material> it;
    KdbRef<Material> m;
    r = Material::getAll(it);
    while (r.isOk()) {
      r = it.next(m);
      if (!r.isOk()) break;
      switch (selector) {
        case DB_MATERIAL_CATEGORY:
          // The comparison adds 1 for a match and 0 otherwise.
          n += m->materialCategoryId() == value;
          break;
        case DB_MATERIAL_TYPE:
          n += m->materialType() == value;
          break;
        case DB_MATERIAL_LINEARITY:
          // Compares row identity with the row fetched once above, so the code need not be read
          // through the relation for each material.
          n += DbHandleSameInstance(m->materialLinearity(), linearity);
          break;
        // Reached only for directionality, because the first switch has already returned for
        // unknown selectors.
        default:
          n += DbHandleSameInstance(m->materialDirectionality(), directionality);
          break;
      }
    }
    // The end of the cursor is the normal way out. Left as it is, its not-found SQL code would
    // take the branch below and the count would stay 0.
    if (r == KdbResult(kdbEndOfCursor)) r = KdbResult();
  }
  // Here a code row was missing, so no material can refer to it: count 0 with status 0.
  if (r.SQLCode() == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = r.SQLCode();
    return 0;
  }
  *count = n;
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - material", "DbAlert during count - material", 0);
}

int DbFCountMaterialsUsingField(int fieldId, int* count) {
  *count = 0;
  KdbRef<Field> field;
  KdbIter<MaterialPropValue> it;
  // A field id other than 0 that does not exist fails here and ends as count 0 with status 0.
  KdbResult r = matStartFieldWalk(fieldId, field, it);
  int n = 0;
  if (r.isOk()) {
    bool first = true;
    KdbRef<Material> last;
    while ((r = matNextFieldMatch(it, field, first, last)).isOk()) ++n;
    // Turned into success for the same reason as in DbFCountMaterialsByCodes, so that the counted
    // value is delivered.
    if (r == KdbResult(kdbEndOfCursor)) r = KdbResult();
  }
  if (r.SQLCode() == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = r.SQLCode();
    return 0;
  }
  *count = n;
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - matl_prop_value",
                          "DbAlert during count - matl_prop_value", 0);
}

int DbGetMaterialByFieldId(int fieldId, int n, int* ids) {
  static KdbIter<MaterialPropValue> it;
  static KdbRef<Field> field;
  static KdbRef<Material> last;
  // Returns before the shared statics are touched, so ids may be null when n is 0.
  if (n <= 0) return 0;
  bool walking = false;
  try {
    // Drops what an earlier call may have left in the static iterator.
    it.empty();
    KdbResult r = matStartFieldWalk(fieldId, field, it);
    DbLastSqlCode = r.SQLCode();
    walking = r.isOk();
  }
  DB_CATCH_RETURN_ZERO
  for (int i = 0; i < n; ++i) ids[i] = 0;
  bool first = true;
  // i moves on only when a slot is filled, and the slots were zeroed before. With n = 5 and three
  // matches, the result is three ids followed by 0, 0; the caller finds the end by the first 0, as
  // no count is returned.
  for (int i = 0; walking && i < n;) {
    try {
      KdbResult r = matNextFieldMatch(it, field, first, last);
      const int sql = r.SQLCode();
      DbLastSqlCode = sql;
      if (sql == 0) {
        ids[i++] = last->id();
      } else if (sql == DB_SQL_NOT_FOUND) {
        break;
      } else if (sql > 0) {
        // A positive code is reported and ends the loop, but the ids gathered so far are kept and
        // the status is 0.
        DbReportSqlError(__FILE__, __LINE__, "DbAlert in DbGetMaterialByFieldId during fetch", sql);
        break;
      } else {
        it.empty();
        return DB_ACCESS_STATUS(sql, "DbAbort in DbGetMaterialByFieldId during fetch",
                                "DbAlert in DbGetMaterialByFieldId during fetch", 0);
      }
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
      // An exception fills a slot with the id of the last match, or 0 without one. Because i still
      // advances, the loop ends after at most n exceptions.
      int held = 0;
      try {
        held = last.isNull() ? 0 : last->id();
      }
      DB_CATCH_RETURN_ZERO
      ids[i++] = held;
    }
  }
  try {
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Takes a generic handle and looks it up in the current database by key. DbLastSqlCode is not set
// here, so callers must use the returned status.
int DbMaterialLookupById(InstanceHandle& material, int id) {
  KdbResult r = kdbLookupKey(material, Materialid(id), Db::m_current);
  if (r.isOk()) return 0;
  return r == KdbResult(kdbNotFound) ? DB_STS_MATERIAL_NOT_FOUND : r.value();
}

int DbMaterialLookupByName(InstanceHandle& material, const char* name) {
  KdbResult r = kdbLookupKey(material, Materialname(name ? name : ""), Db::m_current);
  if (r.isOk()) return 0;
  return r == KdbResult(kdbNotFound) ? DB_STS_MATERIAL_NOT_FOUND : r.value();
}
