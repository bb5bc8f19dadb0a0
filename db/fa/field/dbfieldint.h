// Helpers shared by the field access functions (not for other callers).
#pragma once

#include <cstdint>

#include "platform/kdb/kdb.h"

// Attributes of a Field row as the creation and modification entries take them.
struct DbFieldAttrs {
  int fieldObject;
  int fieldType;
  int entityType;
  int entityId;
  int extrapolationOption;
  int cidType;
  int nvar;
  int ivar1, ivar2, ivar3;
  int fieldDefnType;
  int spatialDynVar;
};

// Table data of a table field (or the step table of a discrete field).
struct DbFieldTableData {
  int linearDefn;
  int fieldType;
  int nvar;
  int spatialDynVar;
  int ndyn, nx, ny, nz;
  const float* dynvals;
  const float* xvals;
  const float* yvals;
  const float* zvals;
  const float* vals;
  int valueCount;  // length of vals
};

// Copies a stored name into a 32-byte buffer (31 characters and a NUL).
void dbFieldCopyName(char* out, const KdbString& name);
// Failure of a step that must succeed: -803 gives 13000004; any other code
// is reported with text, sets the abort flag and gives 13000007.
int dbFieldFail(const char* sourceFile, int line, const char* text, int sqlCode);
#define DB_FIELD_FAIL(text, code) dbFieldFail(__FILE__, __LINE__, (text), (code))

// Sets the attributes (and, when frame is given, the frame) of a field row
// and writes them; stops at the first failure.
KdbResult dbFieldSetAttrs(KdbRef<Field>& field, const DbFieldAttrs& a, const KdbRef<CoordinateFrame>* frame);
// Sets the sizes and texts of a function row, or the group and value-row
// ids of a FEM row, and writes them; stop at the first failure.
KdbResult dbFieldSetFunction(KdbRef<FieldFunction>& fn, int k1, int k2, int k3, const char* fn1, const char* fn2,
                             const char* fn3);
KdbResult dbFieldSetFem(KdbRef<FieldFem>& fem, const KdbRef<Group>& group, int elemId, int nodeId);
// Inserts the table row of a field with all its arrays.
KdbResult dbFieldInsertTable(const KdbRef<Field>& field, const DbFieldTableData& t);
// Removes the field's row of a companion table when there is one.
KdbResult dbFieldRemoveFunction(const KdbRef<Field>& field);
KdbResult dbFieldRemoveTable(const KdbRef<Field>& field);
KdbResult dbFieldRemoveFem(const KdbRef<Field>& field);
// Removes every general term of the field.
KdbResult dbFieldRemoveGeneralTerms(const KdbRef<Field>& field);
// Not-found results (value 1 or 2) count as success.
bool dbFieldMissing(const KdbResult& r);
// Checks the dynamic variable of a field: only spatial table fields take
// one (time or frequency, with at least one step); 0 when acceptable.
int dbFieldCheckDyn(int fieldObject, int fieldDefnType, int spatialDynVar, int ndyn);
// 0 when no field has the id; 13000004 when one has (or the lookup threw);
// a failed lookup is reported and gives its status.
int dbFieldCheckIdFree(int id);
