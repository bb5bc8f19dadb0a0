// Discrete FEM fields: values per node or per element location, kept in the
// in-memory value tables under the field id, with optional time or
// frequency steps.
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldint.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfieldval.h"
#include "db/util/dbstatus.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// Serves both as the warning code and as the return value of DbFCreateFieldDFemNode when its float
// buffer cannot be allocated.
constexpr int dfemNoMemoryValues = 2001082;

// Reads the element row sequence counter of the control record.
int dfemReadSequence(int32_t* seq, bool notFoundAborts) {
  // Both callers start *seq at 0 and pass notFoundAborts as true. *seq is written only when the
  // lookup succeeds, so a failed read leaves the caller's value alone and is reported through the
  // returned status.
  try {
    KdbRef<ControlInfo> info;
    // With no current database the lookup is replaced by a kdbNoDatabase result, so that case runs
    // through the same status mapping as a failed lookup instead of dereferencing a null pointer.
    KdbResult r =
        Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNoDatabase, -1);
    if (r.isOk()) *seq = info->maxFieldResElemSeqNum();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select control_info", "DbAlert during select control_info",
                            notFoundAborts ? DB_ACCESS_NOT_FOUND_ABORTS : DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Stores the counter that dfemReadSequence hands out. Callers run it after the element rows have
// been written, so a failed row write leaves the stored counter as it was.
int dfemWriteSequence(int32_t seq) {
  try {
    KdbRef<ControlInfo> info;
    KdbResult r =
        Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNoDatabase, -1);
    // Each step runs only if the one before succeeded, so r still holds the first failure when it
    // is turned into a status. The setter alone is not enough; info.update() follows it to write
    // the record.
    if (r.isOk()) r = info->set_maxFieldResElemSeqNum(seq);
    if (r.isOk()) r = info.update();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update control_info", "DbAlert during update control_info",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Writes the value rows of a field (node or element field; other entity
// types have none).
int dfemWriteRows(int id, int fieldType, int entityType, int rows, int perRow, const int* methods, const int* entityIds,
                  const int* faces, const int* edges, const int* nodePositions, const int* nodeIds, int steps,
                  const float* values) {
  // Node rows need only the node ids and the values. The methods, faces, edges, node positions and
  // nodeIds arguments are ignored on this path, and the element sequence counter is not touched.
  if (entityType == DB_FIELD_ENTITY_NODE) return mDbPutNodeResults(id, fieldType, rows, steps, entityIds, values);
  if (entityType != DB_FIELD_ENTITY_ELEMENT) return 0;
  // Element rows draw on the shared counter in the control record: read it, let mDbPutElemResults
  // work on seq through the pointer, then write it back. An error at any step returns at once, so
  // the counter is stored only after the rows went in.
  int32_t seq = 0;
  if (int st = dfemReadSequence(&seq, true)) return st;
  const int32_t method0 = 0;
  // A null methods array is replaced by a single 0 and perRow is forced to 0. That also makes the
  // call below pass a null nodeIds, whatever the caller supplied.
  if (!methods) {
    methods = &method0;
    perRow = 0;
  }
  if (int st = mDbPutElemResults(id, fieldType, rows, steps, perRow, methods, &seq, entityIds, faces, edges,
                                 nodePositions, perRow ? nodeIds : nullptr, values))
    return st;
  return dfemWriteSequence(seq);
}

// Step table of a field with steps: the step values in xvals.
int dfemCreateStepTable(const KdbRef<Field>& field, int steps, const float* stepValues) {
  try {
    // One zero per step, so 3 steps give {0, 0, 0}. A negative step count is taken as 0, because
    // casting it to size_t would ask for a huge vector.
    const std::vector<float> zeros(steps > 0 ? static_cast<size_t>(steps) : 0, 0.0f);
    const float zero = 0.0f;
    // The table data only points at the zeros, at the local zero and at the caller's stepValues,
    // so it must not be used after this function returns. The initialiser is positional and must
    // follow the member order of DbFieldTableData.
    DbFieldTableData t{0, 0, 1, 0, 0, steps, 1, 1, nullptr, stepValues, &zero, &zero, zeros.data(), steps};
    KdbResult r = dbFieldInsertTable(field, t);
    const int sql = r.SQLCode();
    // DbLastSqlCode is set on success as well, so it then reads 0 and not the code of an earlier
    // call.
    DbLastSqlCode = sql;
    if (sql != 0) return DB_FIELD_FAIL("DbAbort during insert - create field table", sql);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Keys of the value rows in the field's Field25Lbc row.
KdbResult dfemSetKeys(KdbRef<Field25Lbc>& keys, int id, int entityType) {
  // At most one of the two keys holds the field id and the other is set to 0. Element field 7 gets
  // node key 0 and element key 7; any other entity type gets 0 in both. Writing both keys each
  // time is what clears the old one when a modification changes the entity type.
  KdbResult r = keys->set_fieldResNodeId(entityType == DB_FIELD_ENTITY_NODE ? id : 0);
  if (r.isOk()) r = keys->set_fieldResElemId(entityType == DB_FIELD_ENTITY_ELEMENT ? id : 0);
  if (r.isOk()) r = keys.update();
  return r;
}

// Builds the attribute set shared by creation and modification, with the definition fixed to
// DB_FIELD_DEFN_DISCRETE. The upkeep functions at the end select fields by that value. The
// initialiser is positional, so the order here must match DbFieldAttrs.
DbFieldAttrs dfemAttrs(int fieldObject, int fieldType, int entityType, int rows, int stepVariable,
                       int extrapolationOption) {
  return DbFieldAttrs{fieldObject, fieldType,    entityType, 0, extrapolationOption,    0,
                      rows,        stepVariable, 0,          0, DB_FIELD_DEFN_DISCRETE, 0};
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------------

int DbFCreateFieldDFem(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows, int perRow,
                       const int* methods, const int* entityIds, const int* faces, const int* edges,
                       const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                       int steps, const float* stepValues, const float* values) {
  // id is both input and output: a value of 0 or less asks for a new id, which is written back
  // through the pointer.
  if (!id) return DB_STS_FIELD_NOT_FOUND;
  // Refused before anything is written: the value tables take types 0 to 2 only.
  if (DbFieldDFemComponents(fieldType) == 0) return DB_STS_FV_BAD_TYPE;
  const char* fieldName = name ? name : "";
  int maxId = 0;
  if (int st = DbGetMaxField(&maxId)) return st;
  // With a highest id of 12, a request of 0 becomes 13, a request of 5 must first pass
  // dbFieldCheckIdFree, and a request of 20 is used as it stands because it lies above every
  // existing id.
  if (*id <= 0) {
    *id = maxId + 1;
  } else if (*id < maxId) {
    if (int st = dbFieldCheckIdFree(*id)) return st;
  }

  KdbRef<Field> field;
  try {
    // The attributes set further down refer to coordinate frame 0, so it is looked up before the
    // field is inserted; if it is missing, no field record has been created yet.
    KdbRef<CoordinateFrame> frame;
    KdbResult r = CoordinateFrame::lookup(frame, 0);
    if (!r.isOk()) {
      // Negative codes go through the general access status. Any other failure is stored in
      // DbLastSqlCode and returned as a missing frame.
      if (r.SQLCode() < 0)
        return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - field", "DbAlert during insert - field", 0);
      DbLastSqlCode = r.SQLCode();
      return DB_STS_FIELD_FRAME_NOT_FOUND;
    }
    KdbRef<Field> same;
    // Looking the name up before the insert means that a name already taken is refused without
    // creating a record.
    if (kdbLookupKey(same, Fieldname(fieldName), Db::m_current).isOk()) return DB_STS_FIELD_NAME_IN_USE;
    r = Field::insert(field, *id);
    if (r.value() == kdbDuplicate) return DB_STS_FIELD_NAME_IN_USE;
    if (r.isOk()) {
      // The record is inserted by id first and named second. If naming fails it is removed again,
      // so no unnamed field stays behind. The result of remove is dropped on purpose: r must keep
      // the naming error for the checks below.
      r = field->set_name(fieldName);
      if (!r.isOk()) (void)field.remove();
      if (r.value() == kdbDuplicate) return DB_STS_FIELD_NAME_IN_USE;
    }
    if (r.isOk()) {
      r = dbFieldSetAttrs(field, dfemAttrs(fieldObject, fieldType, entityType, rows, stepVariable, extrapolationOption),
                          &frame);
    }
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - field", "DbAlert during insert - field",
                                  DB_ACCESS_NOT_FOUND_ALERTS))
      return st;

    // The Field25Lbc row belongs to the field and holds the keys under which its value rows are
    // found, so it can only be inserted once the field exists.
    KdbRef<Field25Lbc> keys;
    r = Field25Lbc::insert(keys, field);
    if (r.isOk()) r = dfemSetKeys(keys, *id, entityType);
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - field_25_lbc",
                                  "DbAlert during insert - field_25_lbc", DB_ACCESS_NOT_FOUND_ALERTS))
      return st;
  }
  DB_CATCH_RETURN_ZERO

  try {
    // The value rows come after the field record and its keys. The step table is written last, and
    // only when stepVariable is not 0.
    if (int st = dfemWriteRows(*id, fieldType, entityType, rows, perRow, methods, entityIds, faces, edges,
                               nodePositions, nodeIds, steps, values))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  if (stepVariable != 0 && !field.isNull()) return dfemCreateStepTable(field, steps, stepValues);
  return 0;
}

// Fixes perRow at 1. If methods is null, dfemWriteRows still lowers it to 0 for element fields.
int DbFCreateFieldDFemV2(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                         const int* methods, const int* entityIds, const int* faces, const int* edges,
                         const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                         int steps, const float* stepValues, const float* values) {
  return DbFCreateFieldDFem(id, name, fieldObject, fieldType, entityType, rows, 1, methods, entityIds, faces, edges,
                            nodePositions, nodeIds, stepVariable, extrapolationOption, steps, stepValues, values);
}

int DbFCreateFieldDFemStatic(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                             const int* methods, const int* entityIds, const int* faces, const int* edges,
                             const int* nodePositions, const int* nodeIds, const float* values) {
  // stepVariable is 0, so no step table is created and this step value is never read; only the
  // step count of 1 matters for the rows.
  const float step = 0.0f;
  return DbFCreateFieldDFem(id, name, fieldObject, fieldType, entityType, rows, 1, methods, entityIds, faces, edges,
                            nodePositions, nodeIds, 0, 0, 1, &step, values);
}

int DbFCreateFieldDFemElem(int* id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                           const int* entityIds, const int* faces, const int* edges, const int* nodePositions,
                           const float* values) {
  // One method value of 1 is passed with perRow 0, and there are no node ids.
  const int method = 1;
  const float step = 0.0f;
  return DbFCreateFieldDFem(id, name, fieldObject, fieldType, entityType, rows, 0, &method, entityIds, faces, edges,
                            nodePositions, nullptr, 0, 0, 1, &step, values);
}

// Creates a single-step nodal field, or replaces an existing field of the same name under its old
// id. Values arrive as double and are stored as float, so precision beyond float is lost. Apart
// from the existing-field notice, problems are reported with WarnUser and also returned.
int DbFCreateFieldDFemNode(const char* name, int rows, const int* nodeIds, const double* values) {
  static const char* const origin = "DbFCreateFieldDFemNode";
  if (!name || !*name) {
    WarnUser(0, "Null length for c_Field_Name.", origin);
    return -1;
  }
  if (std::strchr(name, ' ')) {
    WarnUser(0, "There is space character in c_Field_Name.", origin);
    return -1;
  }
  int id = 0;
  // Any nonzero status from the name lookup is taken to mean that the name is unused, and the next
  // id after the highest is chosen.
  if (DbFGetFieldId(name, &id) != 0) {
    int maxId = 0;
    if (int st = DbGetMaxField(&maxId)) {
      WarnUser(st, "status!=0 for DbGetMaxField", origin);
      return st;
    }
    id = maxId + 1;
  } else {
    // The old field must be gone before the create call, which refuses a name in use. id keeps its
    // value, so references by id reach the new field.
    if (int st = DbFDeleteField(id)) {
      WarnUser(st, "status!=0 for DbFDeleteField", origin);
      return st;
    }
    // snprintf cuts the message to 127 characters plus the terminator, so a long name shortens the
    // notice but cannot overrun line.
    char line[128];
    std::snprintf(line, sizeof line, "Field '%s' already existed, was deleted and re-used", name);
    WriteInfoLine(line);
  }
  // A negative row count is treated as 0 so that the size calculation and the copy loop stay in
  // range.
  const int n = rows > 0 ? rows : 0;
  float* buffer = static_cast<float*>(MEM_ALLOC(MEM_APPL_APP, static_cast<unsigned>(n * sizeof(float))));
  if (!buffer) {
    WarnUser(dfemNoMemoryValues, "Unable to allocate memory for a_Node_Value_flt", origin);
    return dfemNoMemoryValues;
  }
  // A null values array gives a field of zeros.
  for (int i = 0; i < n; ++i) buffer[i] = static_cast<float>(values ? values[i] : 0.0);
  const float step = 0.0f;
  // The status is kept rather than returned here, so that the buffer is released on success and on
  // failure alike.
  const int st = DbFCreateFieldDFem(&id, name, DB_FIELD_SPATIAL, 0, DB_FIELD_ENTITY_NODE, rows, 1, nullptr, nodeIds,
                                    nullptr, nullptr, nullptr, nullptr, 0, 0, 1, &step, buffer);
  if (st != 0) WarnUser(st, "0!=status for DbFCreateFieldDFem()", origin);
  MEM_FREE(MEM_APPL_APP, buffer);
  return st;
}

// Writes single-step value rows for a field id without touching the field record. Its stored row
// count does not follow; DbFieldDFemUpdateCount recomputes it from the rows.
int DbFPutFieldDFemRows(int id, int fieldType, int entityType, int rows, const int* entityIds, const int* faces,
                        const int* edges, const int* nodePositions, const float* values) {
  try {
    const int method = 0;
    return dfemWriteRows(id, fieldType, entityType, rows, 0, &method, entityIds, faces, edges, nodePositions, nullptr,
                         1, values);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- modification ----------------------------------------------------------------------------------

int dbModifyFieldDFem(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows, int perRow,
                      const int* methods, const int* entityIds, const int* faces, const int* edges,
                      const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                      int steps, const float* stepValues, const float* values) {
  // The value type of a field cannot change. This is tested before anything is written, so a
  // refused call leaves the field as it was.
  int storedType = 0;
  int storedObject = 0;
  if (int st = DbFGetFieldLbcType(id, &storedType, &storedObject)) return st;
  if (storedType != fieldType) return DB_STS_FIELD_TYPE_CHANGE;

  KdbRef<Field> field;
  int previousEntity = 0;
  int previousDefn = 0;
  try {
    KdbRef<CoordinateFrame> frame;
    KdbResult r = CoordinateFrame::lookup(frame, 0);
    if (r.isOk()) r = Field::lookup(field, id);
    if (r.isOk()) {
      // The old entity type and definition must be read before dbFieldSetAttrs overwrites them;
      // they decide below whether old value rows have to be deleted.
      previousEntity = field->entityType();
      previousDefn = field->fieldDefnType();
      // A null name keeps the current one, and an equal name skips the key update.
      if (name && field->name() != name) r = field.update(FieldAllKey(id, name));
    }
    if (r.isOk()) {
      r = dbFieldSetAttrs(field, dfemAttrs(fieldObject, fieldType, entityType, rows, stepVariable, extrapolationOption),
                          &frame);
    }
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - field", "DbAlert during insert - field",
                                  DB_STS_FIELD_NOT_FOUND))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  if (field.isNull()) return 0;

  try {
    KdbRef<Field25Lbc> keys;
    KdbResult r = Field25Lbc::lookup(keys, field);
    // Only a field that was already discrete, had an entity type and has a keys row goes through
    // the delete path. Other fields go to the else branch, where a missing keys row is inserted
    // and an existing one is reused.
    if (previousDefn == DB_FIELD_DEFN_DISCRETE && previousEntity != 0 && r.isOk()) {
      // Old rows go whatever the entity type was; the keys follow the new type.
      if (int st = mDbDeleteFieldNodeRows(id)) return st;
      if (int st = mDbDeleteFieldElemRows(id)) return st;
      r = dfemSetKeys(keys, id, entityType);
      if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field_25_lbc",
                                    "DbAlert during select - field_25_lbc", DB_ACCESS_NOT_FOUND_ALERTS))
        return st;
    } else {
      if (!r.isOk()) r = Field25Lbc::insert(keys, field);
      if (r.isOk()) r = dfemSetKeys(keys, id, entityType);
      if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - field_25_lbc",
                                    "DbAlert during insert - field_25_lbc", DB_ACCESS_NOT_FOUND_ALERTS))
        return st;
    }
  }
  DB_CATCH_RETURN_ZERO

  try {
    // The new rows must be written after the deletion above, otherwise old and new rows would be
    // mixed under the same field id.
    if (int st = dfemWriteRows(id, fieldType, entityType, rows, perRow, methods, entityIds, faces, edges, nodePositions,
                               nodeIds, steps, values))
      return st;
  }
  DB_CATCH_RETURN_ZERO

  try {
    // The old step table is removed in every case, so a field changed from stepped to static keeps
    // none. The outcome goes only to DbLastSqlCode and does not stop the call.
    KdbResult r = dbFieldRemoveTable(field);
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  if (stepVariable != 0) {
    if (int st = dfemCreateStepTable(field, steps, stepValues)) return st;
  }
  // Comes last so that DbLbcFieldChanged runs when the attributes, rows and step table are already
  // new. Its status is the result of the whole modification.
  return DbLbcFieldChanged(id);
}

// Modifies with perRow fixed at 1, the counterpart of DbFCreateFieldDFemV2.
int DbFModifyFieldDFemV2(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                         const int* methods, const int* entityIds, const int* faces, const int* edges,
                         const int* nodePositions, const int* nodeIds, int stepVariable, int extrapolationOption,
                         int steps, const float* stepValues, const float* values) {
  return dbModifyFieldDFem(id, name, fieldObject, fieldType, entityType, rows, 1, methods, entityIds, faces, edges,
                           nodePositions, nodeIds, stepVariable, extrapolationOption, steps, stepValues, values);
}

int DbFModifyFieldDFemStatic(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                             const int* methods, const int* entityIds, const int* faces, const int* edges,
                             const int* nodePositions, const int* nodeIds, const float* values) {
  // As in the static create, stepVariable 0 means this value is never read. A step table the field
  // had before is removed.
  const float step = 0.0f;
  return dbModifyFieldDFem(id, name, fieldObject, fieldType, entityType, rows, 1, methods, entityIds, faces, edges,
                           nodePositions, nodeIds, 0, 0, 1, &step, values);
}

int DbFModifyFieldDFemStatic2(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                              const int* methods, const int* entityIds, const int* faces, const int* edges,
                              const int* nodePositions, const int* nodeIds, const float* values) {
  return DbFModifyFieldDFemStatic(id, name, fieldObject, fieldType, entityType, rows, methods, entityIds, faces, edges,
                                  nodePositions, nodeIds, values);
}

int DbFModifyFieldDFemElem(int id, const char* name, int fieldObject, int fieldType, int entityType, int rows,
                           const int* entityIds, const int* faces, const int* edges, const int* nodePositions,
                           const float* values) {
  // Uses the same fixed method 1, perRow 0 and null node ids as DbFCreateFieldDFemElem, so created
  // and modified fields get the same kind of rows.
  const int method = 1;
  const float step = 0.0f;
  return dbModifyFieldDFem(id, name, fieldObject, fieldType, entityType, rows, 0, &method, entityIds, faces, edges,
                           nodePositions, nullptr, 0, 0, 1, &step, values);
}

// Changes value rows of selected entities and leaves the rest of the field alone. The value type
// and entity type come from the stored record, not from the caller, and the record is written
// again only if the number of rows changed.
int DbModifyFieldDFemByEnt(int id, int count, int keep, const int* entityIds, const int* faces, const int* edges,
                           const int* nodePositions, const int* methods, const int* nodeIds, const float* values) {
  KdbRef<Field> field;
  int fieldType = 0, entityType = 0, rows = 0;
  try {
    KdbResult r = Field::lookup(field, id);
    if (r.isOk()) {
      fieldType = field->fieldType();
      entityType = field->entityType();
      rows = field->nvar();
    }
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field", "DbAlert during select - field",
                                  DB_STS_FIELD_NOT_FOUND))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  int added = 0;
  try {
    if (entityType == DB_FIELD_ENTITY_NODE) {
      if (int st = mDbUpdateNodeResults(id, fieldType, count, keep, entityIds, values, &added)) return st;
    } else if (entityType == DB_FIELD_ENTITY_ELEMENT) {
      int32_t seq = 0;
      if (int st = dfemReadSequence(&seq, true)) return st;
      // The control record is written only if the replacement moved the counter, which saves an
      // update when no new sequence numbers were used.
      const int32_t before = seq;
      if (int st = mDbReplaceElemResults(id, fieldType, count, keep, methods, &seq, entityIds, faces, edges,
                                         nodePositions, nodeIds, values, &added))
        return st;
      if (seq != before)
        if (int st = dfemWriteSequence(seq)) return st;
    } else {
      return 0;
    }
  }
  DB_CATCH_RETURN_ZERO
  if (added != 0 && !field.isNull()) {
    try {
      // Keeps the stored row count in step with the table: a field with 10 rows and added equal to
      // 3 is saved with 13.
      KdbResult r = field->set_nvar(rows + added);
      if (r.isOk()) r = field.update();
      return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update field", "DbAlert during update field",
                              DB_ACCESS_NOT_FOUND_ALERTS);
    }
    DB_CATCH_RETURN_ZERO
  }
  return 0;
}

// ---- reading --------------------------------------------------------------------------------------

namespace {

// Common reader behind the DbFGetField functions below. The stored entity type picks the table.
// For node fields only count, entityIds and values are passed on, so the method, face, edge,
// position and node id arrays stay as the caller left them.
int dfemRead(int id, int* count, int first, int last, bool withMethods, int* methods, int* entityIds, int* faces,
             int* edges, int* nodePositions, int* nodeIds, float* values) {
  int fieldType = 0, entityType = 0;
  if (int st = DbFGetField(id, nullptr, nullptr, &fieldType, &entityType, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr))
    return st;
  if (entityType == DB_FIELD_ENTITY_NODE)
    return mDbGetResultsByKey(id, fieldType, count, first, last, entityIds, values);
  if (entityType == DB_FIELD_ENTITY_ELEMENT) {
    return mDbGetResults(id, fieldType, count, first, last, withMethods ? 1 : 0, methods, entityIds, faces, edges,
                         nodePositions, nodeIds, values);
  }
  // Fields on other entity types have no value rows, so the count is set to 0 and the call
  // succeeds.
  if (count) *count = 0;
  return 0;
}

}  // namespace

int DbFGetFieldDFemV2(int id, int* count, int first, int last, int* methods, int* entityIds, int* faces, int* edges,
                      int* nodePositions, int* nodeIds, float* values) {
  return dfemRead(id, count, first, last, true, methods, entityIds, faces, edges, nodePositions, nodeIds, values);
}

// Passes 0 for both first and last instead of a step range.
int DbFGetFieldDFem(int id, int* count, int* methods, int* entityIds, int* faces, int* edges, int* nodePositions,
                    int* nodeIds, float* values) {
  return dfemRead(id, count, 0, 0, true, methods, entityIds, faces, edges, nodePositions, nodeIds, values);
}

// Reads without methods and node ids; both arrays are passed as null and the flag tells
// mDbGetResults to leave the methods out.
int DbFGetFieldLbc(int id, int* count, int* entityIds, int* faces, int* edges, int* nodePositions, float* values) {
  return dfemRead(id, count, 0, 0, false, nullptr, entityIds, faces, edges, nodePositions, nullptr, values);
}

// Returns the values grouped by step instead of by row. The other output arrays keep the order in
// which dfemRead filled them. Count must be given for the regrouping to happen, since the number
// of rows is taken from it.
int DbFGetFieldDFemByTime(int id, int* count, int first, int last, int* methods, int* entityIds, int* faces, int* edges,
                          int* nodePositions, int* nodeIds, float* values) {
  if (int st = dfemRead(id, count, first, last, true, methods, entityIds, faces, edges, nodePositions, nodeIds, values))
    return st;
  const int rows = count ? *count : 0;
  // Both ends are included: first 2 and last 4 are 3 steps.
  const int steps = last - first + 1;
  // With one row or one step the two layouts are identical, so nothing needs moving.
  if (rows <= 1 || steps <= 1 || !values) return 0;
  int fieldType = 0, object = 0;
  (void)DbFGetFieldLbcType(id, &fieldType, &object);
  // A cell is the c values of one row at one step, and cells are moved whole. 2 rows, 3 steps and
  // c = 1 give a total of 6 floats; the cell for row 1, step 0 moves from index 1*3+0 = 3 to 0*2+1
  // = 1.
  const int c = DbFieldDFemComponents(fieldType);
  const size_t total = static_cast<size_t>(rows) * steps * c;
  float* copy = static_cast<float*>(MEM_ALLOC(MEM_APPL_DB, static_cast<unsigned>(total * sizeof(float))));
  // At this point values is already filled, still in row order.
  if (!copy) return DB_STS_FIELD_NO_MEMORY;
  // The regrouping writes back into values, so it has to read from a copy; otherwise cells would
  // be overwritten before they were moved.
  std::memcpy(copy, values, total * sizeof(float));
  // Rows x steps cells of c values become steps x rows cells.
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s < steps; ++s)
      std::memcpy(values + (static_cast<size_t>(s) * rows + r) * c, copy + (static_cast<size_t>(r) * steps + s) * c,
                  c * sizeof(float));
  MEM_FREE(MEM_APPL_DB, copy);
  return 0;
}

// Reads the rows of one entity. For node fields only count and values are passed on; faces, edges,
// nodePositions, methods and nodeIds are used for element fields alone.
int DbGetFieldDFemByEnt(int id, int* count, int entityId, int* faces, int* edges, int* nodePositions, int* methods,
                        int* nodeIds, float* values) {
  try {
    KdbRef<Field> field;
    KdbResult r = Field::lookup(field, id);
    int fieldType = 0, entityType = 0;
    if (r.isOk()) {
      fieldType = field->fieldType();
      entityType = field->entityType();
    }
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field", "DbAlert during select - field",
                                  DB_STS_FIELD_NOT_FOUND))
      return st;
    if (entityType == DB_FIELD_ENTITY_NODE) return mDbGetResultsByKeys(id, entityId, fieldType, count, values);
    if (entityType == DB_FIELD_ENTITY_ELEMENT)
      return mDbGetElemResults(id, fieldType, count, entityId, methods, faces, edges, nodePositions, nodeIds, values);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountFieldDFemByEnt(int id, int entityId, int* count) {
  // Cleared first, so a failed lookup or a field on another entity type leaves a count of 0.
  if (count) *count = 0;
  try {
    KdbRef<Field> field;
    KdbResult r = Field::lookup(field, id);
    int entityType = 0;
    if (r.isOk()) entityType = field->entityType();
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field", "DbAlert during select - field",
                                  DB_STS_FIELD_NOT_FOUND))
      return st;
    if (entityType == DB_FIELD_ENTITY_NODE) return mDbCountFieldNodeRowsOfNode(id, entityId, count);
    if (entityType == DB_FIELD_ENTITY_ELEMENT) return mDbCountFieldElemRowsOfElem(id, entityId, count);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Delivers the number of result rows under the id, not a yes or no. The return value is 0 in every
// case, so callers have to look at count.
int DbFieldDFemNodeTypeExists(int id, int* count) {
  int n = 0;
  (void)mDbCountResultRows(id, &n);
  if (count) *count = n;
  return 0;
}

// ---- upkeep ------------------------------------------------------------------------------------------

int DbFieldDFemUpdateCount(int id) {
  int rows = 0;
  if (int st = DbCountFieldValueRows(id, &rows)) return st;
  try {
    KdbRef<Field> field;
    KdbResult r = Field::lookup(field, id);
    if (r.isOk()) r = field->set_nvar(rows);
    if (r.isOk()) r = field.update();
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFieldDFemCheckCount(int id) {
  // defn starts at -1 and the recount needs a successful read that reports a discrete field.
  // Anything else, a failed read included, returns 0 without a change.
  int object = 0, defn = -1;
  if (DbFGetFieldObjMth(id, &object, &defn) == 0 && defn == DB_FIELD_DEFN_DISCRETE) return DbFieldDFemUpdateCount(id);
  return 0;
}

// Recounts the rows of the discrete fields in the database. The only buffer it allocates is a
// temporary id list, which is released before returning.
int DbFieldDFemAllocBuffers() {
  int total = 0;
  (void)DbCountFields(&total);
  if (total <= 0) return 0;
  int* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, static_cast<unsigned>(total * sizeof(int))));
  if (!ids) return DB_STS_FIELD_NO_MEMORY;
  const int code = 1;
  const int value = DB_FIELD_DEFN_DISCRETE;
  // Starts at the length of ids and afterwards limits the loop to the fields that match the
  // attribute.
  int found = total;
  const int st = DbFieldIdsByAttr(1, &code, &value, ids, &found);
  // Nothing is recounted if the id query failed. A failed recount of one field is ignored so that
  // the remaining fields are still handled.
  for (int i = 0; st == 0 && i < found; ++i) (void)DbFieldDFemUpdateCount(ids[i]);
  MEM_FREE(MEM_APPL_DB, ids);
  return st;
}

// ---- transposes --------------------------------------------------------------------------------------

namespace {

// Here r and k are the rows and columns of the target; the source has k rows of r, both stored row
// by row. With r = 2 and k = 3, source {1,2,3,4,5,6} gives target {1,3,5,2,4,6}. The arrays must
// not overlap, because the source is still being read while the target is written.
template <class T>
void dfemTranspose(const T* source, T* target, int r, int k) {
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < k; ++j) target[i * k + j] = source[j * r + i];
}

// Works in place on a square matrix. Only pairs above the diagonal are visited, since visiting
// both halves would swap each pair back. For n = 3 the swapped indices are 1 and 3, 2 and 6, 5 and
// 7.
template <class T>
void dfemTransposeSq(T* m, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const T t = m[i * n + j];
      m[i * n + j] = m[j * n + i];
      m[j * n + i] = t;
    }
}

}  // namespace

void MathMatTranspose(const float* source, float* target, int r, int k) { dfemTranspose(source, target, r, k); }
void MathMatTransposeSq(float* m, int n) { dfemTransposeSq(m, n); }
void MathMatTransposeDbl(const double* source, double* target, int r, int k) { dfemTranspose(source, target, r, k); }
void MathMatTransposeSqDbl(double* m, int n) { dfemTransposeSq(m, n); }
