// Field bindings: script wrappers, their registration table and the
// by-reference entries.
#include "bindings/db/dbfldblt.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "bindings/common/dbblt.h"
#include "db/fa/field/dbfield.h"
#include "db/util/dbfieldval.h"

namespace {

// Room that the getters of a discrete field may fill: its rows (of one
// entity when entityId > 0) and the values of all its steps.
struct DbFldBltRoom {
  // Both counts start at zero, so a lookup that writes nothing leaves no room instead of a random
  // length.
  long rows = 0;
  long values = 0;
};
// Measures the stored field instead of relying on the count a script supplies. Components and
// steps are raised to at least 1, so a field without steps still gets one value block per row. For
// example, 10 rows of 3 components over 4 steps give 10 x 3 x 4 = 120 values, while 10 rows of 1
// component without steps give 10.
DbFldBltRoom dbFldBltDFemRoom(int id, int entityId) {
  DbFldBltRoom room;
  int rows = 0, fieldType = 0, object = 0, steps = 0;
  if (entityId > 0)
    DbCountFieldDFemByEnt(id, entityId, &rows);
  else
    DbCountFieldValueRows(id, &rows);
  // The statuses of these lookups are not examined: the zeros set above stand in for whatever a
  // lookup does not fill, and the clamps below turn them into usable factors.
  DbFGetFieldLbcType(id, &fieldType, &object);
  DbFGetFieldDynValsCount(id, &steps);
  room.rows = std::max(rows, 0);
  room.values = room.rows * std::max(DbFieldDFemComponents(fieldType), 1) * std::max(steps, 1);
  return room;
}

// Stored lengths of a table: variable values, dynamic values and the values
// of one step.
struct DbFldBltTable {
  // stride is the number of floats in one step, counting the components of each table point; x, y
  // and z are the lengths of the variable value arrays.
  long x = 0, y = 0, z = 0, steps = 0, stride = 0;
};
// Reads the whole definition just to learn the table's lengths; the name is discarded. If the read
// fails, the lengths stay 0, stride included, so the callers ask for no table values for a single
// step.
DbFldBltTable dbFldBltTableRoom(int id) {
  char name[1024] = "";
  int v[22] = {};
  DbFldBltTable t;
  // The 21 outputs follow the order of DB_GET_FIELD_V2: v[1] is the field type, v[17] the number
  // of steps and v[18] to v[20] the three variable lengths. Adding or moving an output shifts
  // these indexes.
  if (dbGetField(id, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                 &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[20]) != 0)
    return t;
  t.steps = std::max(v[17], 0);
  t.x = std::max(v[18], 0);
  t.y = std::max(v[19], 0);
  t.z = std::max(v[20], 0);
  // An unused variable has length 0 and must count as 1, or the product would vanish. With x = 5,
  // y = 4, z = 0 and one component the stride is 5 x 4 x 1 x 1 = 20. The x, y and z lengths
  // themselves stay unclamped, because their arrays really are empty.
  t.stride = std::max(t.x, 1L) * std::max(t.y, 1L) * std::max(t.z, 1L) * DbFieldTableComponents(v[1]);
  return t;
}

// Input arrays of a discrete field given by the script: rows each, and
// rows x components x steps values.
long dbFldBltValues(int fieldType, int rows, int steps) {
  // The cast comes before the first multiplication, so the whole product is computed as long.
  // Negative rows give 0, while components and steps count as at least 1: 8 rows of 6 components
  // over 2 steps give 96 values.
  return static_cast<long>(std::max(rows, 0)) * std::max(DbFieldDFemComponents(fieldType), 1) * std::max(steps, 1);
}
// Leaves the rules for combining the lengths to the database function and turns a negative result
// into 0, so it can serve as an array length.
long dbFldBltTableValues(int fieldType, int nvar, int dynVariable, int ndyn, int nx, int ny, int nz) {
  return std::max(DbFieldTableValueCount(fieldType, nvar, dynVariable, ndyn, nx, ny, nz), 0);
}

// Names of a general-field catalogue: written 32 characters apart by the
// database function, then copied into the script's string elements.
using DbFldBltNames = int (*)(DbBltArgs& a, int* count, char (*names)[32]);
// Shared by the two catalogue getters. The caller supplies the number of available items, found
// with the same keys that its query uses, because the block is sized before the query runs. The
// status of the query is returned even though the copying takes place regardless.
int dbFldBltNameList(DbBltArgs& a, int countArg, int namesArg, int available, DbFldBltNames query) {
  // The database function stops at the last item, so room for the items
  // that exist bounds what it writes whatever the count asks for.
  int* count = a.I(countArg);
  // Taken before the query, since count is also handed to it and may change there. A count of 50
  // with 12 items available gives 12 cells, or 384 characters; a negative count gives 0.
  const int wanted = std::min(std::max(*count, 0), std::max(available, 0));
  // At least one cell is allocated, so the query gets a real buffer even when nothing is wanted.
  // Zero filling makes a cell that the query leaves untouched read as an empty name.
  std::vector<char> block(static_cast<size_t>(std::max(wanted, 1)) * 32, '\0');
  const int status = query(a, count, reinterpret_cast<char(*)[32]>(block.data()));
  char** names = a.sa(namesArg);
  // The script's array may be shorter than the list; the surplus names are then dropped. In a
  // longer array, the elements past wanted keep their old contents.
  const int elements = std::min(wanted, a.n(namesArg));
  for (int k = 0; names && k < elements; ++k) {
    const char* name = block.data() + static_cast<size_t>(k) * 32;
    // A name that fills its 32 characters has no terminator, so the search for the end stops at
    // the cell boundary instead of running into the next name. The second limit cuts the name to
    // what the script's element can hold.
    const size_t length = std::min(strnlen(name, 32), static_cast<size_t>(a.maxLen(namesArg)));
    std::memcpy(names[k], name, length);
    // For a name cut to maxLen the terminator lands at index maxLen, so an element needs one
    // character beyond that length.
    names[k][length] = '\0';
  }
  return status;
}
// The lambda captures nothing, which lets it convert to the plain function pointer DbFldBltNames;
// that is why the arguments reach it as a parameter. Arguments 0 to 2 are the keys, 3 the count
// and 4 the names.
int dbFldBltGenFuncs(DbBltArgs& a) {
  int available = 0;
  DbCountGenFldFunc(a.i(0), a.i(1), a.s(2), &available);
  return dbFldBltNameList(a, 3, 4, available, [](DbBltArgs& b, int* count, char(*names)[32]) {
    return DbGetGenFldFunc(b.i(0), b.i(1), b.s(2), count, names);
  });
}
// Same scheme as dbFldBltGenFuncs with one key fewer, so the count and the names sit at arguments
// 2 and 3.
int dbFldBltSubtypes(DbBltArgs& a) {
  int available = 0;
  DbCountSubtypesGivenAcid(a.i(0), a.i(1), &available);
  return dbFldBltNameList(a, 2, 3, available, [](DbBltArgs& b, int* count, char(*names)[32]) {
    return DbGetSubTypesGivenAcid(b.i(0), b.i(1), count, names);
  });
}

// The three texts of a function field, each in room of its stored size.
int dbFldBltFunction(DbBltArgs& a) {
  char name[1024] = "";
  int v[21] = {};
  DbFGetField(a.i(0), name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
              &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18]);
  // These indexes belong to DbFGetField, which returns no step variable: k1 to k3 are v[12] to
  // v[14] here but would be v[13] to v[15] with dbGetField. The lengths read from the field are
  // used for both the call and the room, so the script's own arguments 1 to 3 are not consulted.
  const int k1 = std::max(v[12], 0), k2 = std::max(v[13], 0), k3 = std::max(v[14], 0);
  return DbFGetFieldFunction(a.i(0), k1, k2, k3, a.S(4, k1), a.S(5, k2), a.S(6, k3));
}

// The script states its lengths in arguments 2 to 4, but the room asked for follows the stored
// table, so a wrong length in the script does not shrink it. The values need one stride, as a
// single step is returned.
int dbFldBltTable(DbBltArgs& a) {
  const DbFldBltTable t = dbFldBltTableRoom(a.i(0));
  return DbFGetFieldTable(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.ra(5, t.x), a.ra(6, t.y), a.ra(7, t.z),
                          a.ra(8, t.stride));
}
// Room is asked for every stored step, even when arguments 1 and 2 select fewer. With 3 steps and
// a stride of 20, the values need 60 floats. A table without steps counts as one step, so its
// values still get a full stride.
int dbFldBltTableRange(DbBltArgs& a) {
  const DbFldBltTable t = dbFldBltTableRoom(a.i(0));
  const long steps = std::max(t.steps, 1L);
  return DbFGetFieldTableRange(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.ra(6, steps), a.ra(7, t.x),
                               a.ra(8, t.y), a.ra(9, t.z), a.ra(10, steps * t.stride));
}

// Arguments 0..16 of the definition built-ins are shared by create and
// modify; `at` is where the texts begin.
int dbFldBltCreate(DbBltArgs& a, bool modify) {
  const int type = a.i(3), nvar = a.i(10), nx = a.i(21), ny = a.i(22), nz = a.i(23);
  // This form has no steps, so the step variable and the step count are passed as 0.
  const long values = dbFldBltTableValues(type, nvar, 0, 0, nx, ny, nz);
  if (modify)
    return DbFModifyField(a.i(0), a.s(1), a.i(2), type, a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), nvar, a.i(11),
                          a.i(12), a.i(13), a.i(14), a.i(15), a.i(16), a.s(17), a.s(18), a.s(19), a.i(20), nx, ny, nz,
                          a.ra(24, nx), a.ra(25, ny), a.ra(26, nz), a.ra(27, values));
  return DbFCreateField(a.I(0), a.s(1), a.i(2), type, a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), nvar, a.i(11),
                        a.i(12), a.i(13), a.i(14), a.i(15), a.i(16), a.s(17), a.s(18), a.s(19), a.i(20), nx, ny, nz,
                        a.ra(24, nx), a.ra(25, ny), a.ra(26, nz), a.ra(27, values));
}
// As dbFldBltCreate, with the step variable and step count inserted at 21 and 22. This moves nx,
// ny and nz to 23 to 25, and the arrays start at 26 with the step values. The matching getter
// orders things differently: it returns the step variable ahead of nvar, so its outputs cannot be
// passed back position by position.
int dbFldBltCreateV2(DbBltArgs& a, bool modify) {
  const int type = a.i(3), nvar = a.i(10), dyn = a.i(21), ndyn = a.i(22), nx = a.i(23), ny = a.i(24), nz = a.i(25);
  const long values = dbFldBltTableValues(type, nvar, dyn, ndyn, nx, ny, nz);
  if (modify)
    return dbModifyField(a.i(0), a.s(1), a.i(2), type, a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), nvar, a.i(11),
                         a.i(12), a.i(13), a.i(14), a.i(15), a.i(16), a.s(17), a.s(18), a.s(19), a.i(20), dyn, ndyn, nx,
                         ny, nz, a.ra(26, ndyn), a.ra(27, nx), a.ra(28, ny), a.ra(29, nz), a.ra(30, values));
  return dbCreateField(a.I(0), a.s(1), a.i(2), type, a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), nvar, a.i(11),
                       a.i(12), a.i(13), a.i(14), a.i(15), a.i(16), a.s(17), a.s(18), a.s(19), a.i(20), dyn, ndyn, nx,
                       ny, nz, a.ra(26, ndyn), a.ra(27, nx), a.ra(28, ny), a.ra(29, nz), a.ra(30, values));
}

// Discrete fields of one step given by entity ids and three description
// arrays (the LBC form).
int dbFldBltLbc(DbBltArgs& a, bool modify) {
  // rows is the length of the four id arrays and, times the components, of the values: 4 rows of a
  // 3-component type need 12 floats. The type must therefore describe the values given now, not
  // those stored before a modify.
  const int type = a.i(3), rows = a.i(5);
  const long values = dbFldBltValues(type, rows, 1);
  if (modify)
    return DbFModifyFieldDFemElem(a.i(0), a.s(1), a.i(2), type, a.i(4), rows, a.ia(6, rows), a.ia(7, rows),
                                  a.ia(8, rows), a.ia(9, rows), a.ra(10, values));
  return DbFCreateFieldDFemElem(a.I(0), a.s(1), a.i(2), type, a.i(4), rows, a.ia(6, rows), a.ia(7, rows), a.ia(8, rows),
                                a.ia(9, rows), a.ra(10, values));
}
// Discrete fields with the six description arrays: one step (v1), or with
// steps (v2: step variable, extrapolation, step count, step values).
int dbFldBltDFem(DbBltArgs& a, bool modify, bool steps) {
  const int type = a.i(3), rows = a.i(5);
  // Argument 14 exists only in the form with steps; the other form ends at argument 12, so it must
  // not be read there.
  const int count = steps ? a.i(14) : 1;
  const long values = dbFldBltValues(type, rows, count);
  // Arguments 6 to 11 have the same positions in both forms, so they are fetched once; the forms
  // part ways from argument 12 on.
  int* arrays[6];
  for (int k = 0; k < 6; ++k) arrays[k] = a.ia(6 + k, rows);
  if (steps) {
    // A negative count is clamped here because it is used directly as an array length.
    // dbFldBltValues does its own clamping and treats a count of 0 as one step.
    float* stepValues = a.ra(15, std::max(count, 0));
    float* data = a.ra(16, values);
    if (modify)
      return DbFModifyFieldDFemV2(a.i(0), a.s(1), a.i(2), type, a.i(4), rows, arrays[0], arrays[1], arrays[2],
                                  arrays[3], arrays[4], arrays[5], a.i(12), a.i(13), count, stepValues, data);
    return DbFCreateFieldDFemV2(a.I(0), a.s(1), a.i(2), type, a.i(4), rows, arrays[0], arrays[1], arrays[2], arrays[3],
                                arrays[4], arrays[5], a.i(12), a.i(13), count, stepValues, data);
  }
  // Without steps the values directly follow the six arrays, at 12 instead of 16.
  float* data = a.ra(12, values);
  if (modify)
    return DbFModifyFieldDFemStatic(a.i(0), a.s(1), a.i(2), type, a.i(4), rows, arrays[0], arrays[1], arrays[2],
                                    arrays[3], arrays[4], arrays[5], data);
  return DbFCreateFieldDFemStatic(a.I(0), a.s(1), a.i(2), type, a.i(4), rows, arrays[0], arrays[1], arrays[2],
                                  arrays[3], arrays[4], arrays[5], data);
}

// Passing entity 0 selects the rows of the whole field. The room for values covers every step,
// which is at least what this getter needs.
int dbFldBltGetLbc(DbBltArgs& a) {
  const DbFldBltRoom r = dbFldBltDFemRoom(a.i(0), 0);
  return DbFGetFieldLbc(a.i(0), a.I(1), a.ia(2, r.rows), a.ia(3, r.rows), a.ia(4, r.rows), a.ia(5, r.rows),
                        a.ra(6, r.values));
}
// The getters of discrete fields: all rows (first step, or steps
// first..last), step-major or row-major.
enum DbFldBltDFemForm { kDbFldBltFirstStep, kDbFldBltSteps, kDbFldBltByTime };
// The form decides both where the arrays begin and which database function fills them. The six
// arrays are, in order, methods, entity ids, faces, edges, node positions and node ids, as in
// DB_GET_FIELD_DFEM.
int dbFldBltGetDFem(DbBltArgs& a, DbFldBltDFemForm form) {
  const DbFldBltRoom r = dbFldBltDFemRoom(a.i(0), 0);
  // The forms with steps carry the first and last step at 2 and 3, which pushes the arrays from 2
  // to 4 and the values from 8 to 10. The signatures of the three wrappers must keep this layout.
  const int at = form == kDbFldBltFirstStep ? 2 : 4;
  int* arrays[6];
  for (int k = 0; k < 6; ++k) arrays[k] = a.ia(at + k, r.rows);
  // Sized for the whole field whatever the form, so a script that asks for one step out of 4 must
  // still supply an array for 4.
  float* values = a.ra(at + 6, r.values);
  switch (form) {
    case kDbFldBltFirstStep:
      return DbFGetFieldDFem(a.i(0), a.I(1), arrays[0], arrays[1], arrays[2], arrays[3], arrays[4], arrays[5], values);
    case kDbFldBltSteps:
      return DbFGetFieldDFemV2(a.i(0), a.I(1), a.i(2), a.i(3), arrays[0], arrays[1], arrays[2], arrays[3], arrays[4],
                               arrays[5], values);
    // Handles kDbFldBltByTime; being the default, it also gives the function a return on every
    // path. A new form needs its own case, or it would end up here.
    default:
      return DbFGetFieldDFemByTime(a.i(0), a.I(1), a.i(2), a.i(3), arrays[0], arrays[1], arrays[2], arrays[3],
                                   arrays[4], arrays[5], values);
  }
}
// The entity in argument 2 narrows the row count, so the arrays need only that entity's rows. An
// entity of 0 or less makes the count fall back to the whole field.
int dbFldBltByEntity(DbBltArgs& a) {
  const DbFldBltRoom r = dbFldBltDFemRoom(a.i(0), a.i(2));
  return DbGetFieldDFemByEnt(a.i(0), a.I(1), a.i(2), a.ia(3, r.rows), a.ia(4, r.rows), a.ia(5, r.rows), a.ia(6, r.rows),
                             a.ia(7, r.rows), a.ra(8, r.values));
}
// The script gives neither type nor step count, so both are looked up in the stored field before
// the values can be measured. Replacing 5 rows of a field with 3 components and 2 steps takes 5 x
// 3 x 2 = 30 floats.
int dbFldBltModifyByEntity(DbBltArgs& a) {
  const int rows = a.i(1);
  int fieldType = 0, object = 0, steps = 0;
  DbFGetFieldLbcType(a.i(0), &fieldType, &object);
  DbFGetFieldDynValsCount(a.i(0), &steps);
  return DbModifyFieldDFemByEnt(a.i(0), rows, a.i(2), a.ia(3, rows), a.ia(4, rows), a.ia(5, rows), a.ia(6, rows),
                                a.ia(7, rows), a.ia(8, rows), a.ra(9, dbFldBltValues(fieldType, rows, steps)));
}
int dbFldBltGeneralLengths(DbBltArgs& a) {
  int available = 0;
  DbCountGeneralFieldFuncs(a.i(0), &available);
  // The count is an input here and is also handed to the getter, so the room is worked out before
  // that call. A count of 10 on a field with 3 terms gives room for 3; a negative count gives 0.
  const long room = std::max(std::min(*a.I(1), available), 0);
  return DbGetGeneralFieldLength(a.i(0), a.I(1), a.ia(2, room), a.ia(3, room));
}
// The room follows the stored number of steps, not the number the script passes in argument 1.
int dbFldBltDynVals(DbBltArgs& a) {
  const DbFldBltTable t = dbFldBltTableRoom(a.i(0));
  return DbFGetFieldDynVals(a.i(0), a.i(1), a.ra(2, std::max(t.steps, 0L)));
}
int dbFldBltNodeTypeExists(DbBltArgs& a) { return DbFieldDFemNodeTypeExists(a.i(0), a.I(1)); }

// Signatures list one code per argument, counted from 0, and must agree with the indexes used in
// the helpers. Lower case codes are inputs and upper case ones outputs; brackets mark arrays. Here
// the l at position 20 is read with a.i, and the arrays begin at 24.
const char* const kDbFldBltDefn = "I s i i i i i i i i i i i i i i i s s s l i i i r[] r[] r[] r[]";
// Two more integers and one more array than the first form, matching the indexes 21 to 30 of
// dbFldBltCreateV2.
const char* const kDbFldBltDefnV2 = "I s i i i i i i i i i i i i i i i s s s l i i i i i r[] r[] r[] r[] r[]";
// Differs from the create signature just in its first code: the id is an input rather than an
// output.
const char* const kDbFldBltModify = "i s i i i i i i i i i i i i i i i s s s l i i i r[] r[] r[] r[]";
const char* const kDbFldBltModifyV2 = "i s i i i i i i i i i i i i i i i s s s l i i i i i r[] r[] r[] r[] r[]";

// Each line names a wrapper, its signature and the expression to evaluate, in which a holds the
// arguments. Plain calls are written in place; getters and setters with arrays go through a helper
// above that works out their lengths. To add a built-in, write such a line and a row in the table
// below that ties it to its script name.
DB_BLT_STATUS(dbFldBltMax, "I", DbGetMaxField(a.I(0)))
DB_BLT_STATUS(dbFldBltMin, "I", DbGetMinField(a.I(0)))
DB_BLT_STATUS(dbFldBltAllNames, "i", DbFGetAllFieldNames(a.i(0)))
DB_BLT_STATUS(dbFldBltNextName, "I S", DbFGetNextFieldName(a.I(0), a.S(1)))
DB_BLT_STATUS(dbFldBltCreateLbc, "I s i i i i i[] i[] i[] i[] r[]", dbFldBltLbc(a, false))
DB_BLT_STATUS(dbFldBltCreateField, kDbFldBltDefn, dbFldBltCreate(a, false))
DB_BLT_STATUS(dbFldBltCreateFieldV2, kDbFldBltDefnV2, dbFldBltCreateV2(a, false))
DB_BLT_STATUS(dbFldBltGetLbcW, "i I I[] I[] I[] I[] R[]", dbFldBltGetLbc(a))
DB_BLT_STATUS(dbFldBltLbcType, "i I I", DbFGetFieldLbcType(a.i(0), a.I(1), a.I(2)))
DB_BLT_STATUS(dbFldBltObjMth, "i I I", DbFGetFieldObjMth(a.i(0), a.I(1), a.I(2)))
DB_BLT_STATUS(dbFldBltGetField, "i S I I I I I I I I I I I I I I I L I I I",
              DbFGetField(a.i(0), a.S(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9), a.I(10),
                          a.I(11), a.I(12), a.I(13), a.I(14), a.I(15), a.I(16), a.I(17), a.I(18), a.I(19), a.I(20)))
DB_BLT_STATUS(dbFldBltGetFieldV2, "i S I I I I I I I I I I I I I I I I L I I I I",
              dbGetField(a.i(0), a.S(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9), a.I(10),
                         a.I(11), a.I(12), a.I(13), a.I(14), a.I(15), a.I(16), a.I(17), a.I(18), a.I(19), a.I(20),
                         a.I(21), a.I(22)))
DB_BLT_STATUS(dbFldBltAttrs, "i S I I I I I",
              DbFGetFieldAttributes(a.i(0), a.S(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6)))
DB_BLT_STATUS(dbFldBltFunctionW, "i i i i S S S", dbFldBltFunction(a))
DB_BLT_STATUS(dbFldBltTableW, "i i i i i R[] R[] R[] R[]", dbFldBltTable(a))
DB_BLT_STATUS(dbFldBltTableV2W, "i i i i i i R[] R[] R[] R[] R[]", dbFldBltTableRange(a))
DB_BLT_STATUS(dbFldBltDynData, "i i R[]", dbFldBltDynVals(a))
DB_BLT_STATUS(dbFldBltDelete, "i", DbFDeleteField(a.i(0)))
DB_BLT_STATUS(dbFldBltName, "i S I", DbFGetFieldName(a.i(0), a.S(1), a.I(2)))
DB_BLT_STATUS(dbFldBltId, "s I", DbFGetFieldId(a.s(0), a.I(1)))
DB_BLT_STATUS(dbFldBltRename, "s s", DbModifyFieldName(a.s(0), a.s(1)))
DB_BLT_STATUS(dbFldBltModifyField, kDbFldBltModify, dbFldBltCreate(a, true))
DB_BLT_STATUS(dbFldBltModifyFieldV2, kDbFldBltModifyV2, dbFldBltCreateV2(a, true))
DB_BLT_STATUS(dbFldBltModifyLbc, "i s i i i i i[] i[] i[] i[] r[]", dbFldBltLbc(a, true))
DB_BLT_STATUS(dbFldBltDeleteRes, "i", DbFDeleteFieldF(a.i(0)))
DB_BLT_STATUS(dbFldBltAddGenFunc, "i i s s", DbAddGeneralFieldFunc(a.i(0), a.i(1), a.s(2), a.s(3)))
DB_BLT_STATUS(dbFldBltCountGenFunc, "i i s I", DbCountGenFldFunc(a.i(0), a.i(1), a.s(2), a.I(3)))
DB_BLT_STATUS(dbFldBltGetGenFunc, "i i s I S[](32)", dbFldBltGenFuncs(a))
DB_BLT_STATUS(dbFldBltCountSubtypes, "i i I", DbCountSubtypesGivenAcid(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(dbFldBltGetSubtypes, "i i I S[](32)", dbFldBltSubtypes(a))
DB_BLT_STATUS(dbFldBltCreateGeneral, "i i i i i s",
              DbCreateGeneralField(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.s(5)))
DB_BLT_STATUS(dbFldBltCountGeneral, "i I", DbCountGeneralFieldFuncs(a.i(0), a.I(1)))
DB_BLT_STATUS(dbFldBltGeneralLength, "i I I[] I[]", dbFldBltGeneralLengths(a))
DB_BLT_STATUS(dbFldBltGeneral, "i i i I I S",
              DbGetGeneralField(a.i(0), a.i(1), a.i(2), a.I(3), a.I(4), a.S(5, std::max(a.i(2), 0))))
DB_BLT_STATUS(dbFldBltCreateDFem, "I s i i i i i[] i[] i[] i[] i[] i[] r[]", dbFldBltDFem(a, false, false))
DB_BLT_NONE(dbFldBltDumpElem, "i", mDbDumpResults(a.i(0)))
DB_BLT_NONE(dbFldBltDumpNode, "i", mDbDumpElemNodeResults(a.i(0)))
DB_BLT_STATUS(dbFldBltCreateDFemV2, "I s i i i i i[] i[] i[] i[] i[] i[] i i i r[] r[]", dbFldBltDFem(a, false, true))
DB_BLT_STATUS(dbFldBltGetDFemW, "i I I[] I[] I[] I[] I[] I[] R[]", dbFldBltGetDFem(a, kDbFldBltFirstStep))
DB_BLT_STATUS(dbFldBltGetDFemV2W, "i I i i I[] I[] I[] I[] I[] I[] R[]", dbFldBltGetDFem(a, kDbFldBltSteps))
DB_BLT_STATUS(dbFldBltGetDFemByTime, "i I i i I[] I[] I[] I[] I[] I[] R[]", dbFldBltGetDFem(a, kDbFldBltByTime))
DB_BLT_STATUS(dbFldBltModifyDFem, "i s i i i i i[] i[] i[] i[] i[] i[] r[]", dbFldBltDFem(a, true, false))
DB_BLT_STATUS(dbFldBltModifyDFemV2, "i s i i i i i[] i[] i[] i[] i[] i[] i i i r[] r[]", dbFldBltDFem(a, true, true))
DB_BLT_STATUS(dbFldBltNodeType, "i I", dbFldBltNodeTypeExists(a))
DB_BLT_STATUS(dbFldBltCountByObject, "i I", DbCountFieldsByObject(a.i(0), a.I(1)))
DB_BLT_STATUS(dbFldBltCountRes, "i I", DbCountFieldValueRows(a.i(0), a.I(1)))
DB_BLT_STATUS(dbFldBltModifyByEnt, "i i l i[] i[] i[] i[] i[] i[] r[]", dbFldBltModifyByEntity(a))
DB_BLT_STATUS(dbFldBltGetByEnt, "i I i I[] I[] I[] I[] I[] R[]", dbFldBltByEntity(a))
DB_BLT_STATUS(dbFldBltCountByEnt, "i i I", DbCountFieldDFemByEnt(a.i(0), a.i(1), a.I(2)))

const DbBltRow kDbFldBltRows[] = {
    {"db_get_max_field", dbFldBltMax},
    {"db_get_min_field", dbFldBltMin},
    {"db_get_all_field_names", dbFldBltAllNames},
    {"db_get_next_field_name", dbFldBltNextName},
    {"db_create_field_lbc", dbFldBltCreateLbc},
    {"db_create_field", dbFldBltCreateField},
    {"db_create_field_v2", dbFldBltCreateFieldV2},
    {"db_get_field_lbc", dbFldBltGetLbcW},
    {"db_get_field_lbc_type", dbFldBltLbcType},
    {"db_get_field_objmth", dbFldBltObjMth},
    {"db_get_field", dbFldBltGetField},
    {"db_get_field_v2", dbFldBltGetFieldV2},
    {"db_get_field_attrs", dbFldBltAttrs},
    {"db_get_field_function", dbFldBltFunctionW},
    {"db_get_field_table", dbFldBltTableW},
    {"db_get_field_table_v2", dbFldBltTableV2W},
    {"db_get_field_table_dyn_data", dbFldBltDynData},
    {"db_delete_field", dbFldBltDelete},
    {"db_get_field_name", dbFldBltName},
    {"db_get_field_id", dbFldBltId},
    {"db_modify_field_name", dbFldBltRename},
    {"db_modify_field", dbFldBltModifyField},
    {"db_modify_field_v2", dbFldBltModifyFieldV2},
    {"db_modify_field_lbc", dbFldBltModifyLbc},
    {"db_delete_field_res", dbFldBltDeleteRes},
    {"db_add_general_field_func", dbFldBltAddGenFunc},
    {"db_count_general_field_func", dbFldBltCountGenFunc},
    {"db_get_general_field_func", dbFldBltGetGenFunc},
    {"db_count_subtypes_given_acid", dbFldBltCountSubtypes},
    {"db_get_subtypes_given_acid", dbFldBltGetSubtypes},
    {"db_create_general_field", dbFldBltCreateGeneral},
    {"db_count_general_field", dbFldBltCountGeneral},
    {"db_get_general_field_length", dbFldBltGeneralLength},
    {"db_get_general_field", dbFldBltGeneral},
    {"db_create_field_dfem", dbFldBltCreateDFem},
    {"Dump_Field_Res_Elem", dbFldBltDumpElem},
    {"Dump_Field_Res_Node", dbFldBltDumpNode},
    {"db_create_field_dfem_v2", dbFldBltCreateDFemV2},
    {"db_get_field_dfem", dbFldBltGetDFemW},
    {"db_get_field_dfem_v2", dbFldBltGetDFemV2W},
    {"db_get_field_dfem_by_time", dbFldBltGetDFemByTime},
    {"db_modify_field_dfem", dbFldBltModifyDFem},
    {"db_modify_field_dfem_v2", dbFldBltModifyDFemV2},
    {"db_dfem_nodetype_exists", dbFldBltNodeType},
    {"db_count_fields_by_object", dbFldBltCountByObject},
    {"db_count_field_res", dbFldBltCountRes},
    {"db_modify_field_dfem_by_entity", dbFldBltModifyByEnt},
    {"db_get_field_dfem_by_entity", dbFldBltGetByEnt},
    {"db_count_field_dfem_by_entity", dbFldBltCountByEnt},
};

}  // namespace

// The row count is taken from the array itself, so a new row is registered without changing a
// number. The wrappers have internal linkage, which makes this call the way scripts get to reach
// them.
void DbFldBltRegister() { DbBltRegisterRows(kDbFldBltRows, static_cast<int>(std::size(kDbFldBltRows))); }

// From here on the entries dereference their scalar inputs without a null test, so each of those
// pointers must be valid. Unlike the script wrappers, they measure nothing: the caller has to
// supply arrays that are long enough.
int DB_COUNT_GENERAL_FIELD(const int* fieldId, int* count) { return DbCountGeneralFieldFuncs(*fieldId, count); }
int DB_GET_GENERAL_FIELD_LENGTH(const int* fieldId, int* count, int* termIds, int* lengths) {
  return DbGetGeneralFieldLength(*fieldId, count, termIds, lengths);
}
// The database call is told *length and not textLen, so the caller must keep the two in agreement.
// The length of a term comes from DB_GET_GENERAL_FIELD_LENGTH.
int DB_GET_GENERAL_FIELD(const int* fieldId, const int* termId, const int* length, int* termFieldId,
                         int* termFunctionType, char* text, int textLen) {
  DbRefTextOut t(text, textLen, false);
  return DbGetGeneralField(*fieldId, *termId, *length, termFieldId, termFunctionType, t.c_str());
}
// Uses the same database function as the script's db_create_field_lbc, so the values are again
// rows times components for a single step. The name arrives with a length, and DbRefText provides
// the C string made from it; n must stay alive until the call returns.
int DB_CREATE_FIELD_LBC(int* id, const char* name, int nameLen, const int* fieldObject, const int* fieldType,
                        const int* entityType, const int* rows, const int* entityIds, const int* faces,
                        const int* edges, const int* nodePositions, const float* values) {
  DbRefText n(name, nameLen);
  return DbFCreateFieldDFemElem(id, n.c_str(), *fieldObject, *fieldType, *entityType, *rows, entityIds, faces, edges,
                                nodePositions, values);
}
int DB_DELETE_FIELD_RES(const int* id) { return DbFDeleteFieldF(*id); }
int DB_COUNT_FIELD_RES(const int* id, int* count) { return DbCountFieldValueRows(*id, count); }
// Works on a field that already has an id, so neither a name nor an object is passed; the type and
// entity type are given again to describe the rows.
int DB_PUT_FIELD_RES(const int* id, const int* fieldType, const int* entityType, const int* rows, const int* entityIds,
                     const int* faces, const int* edges, const int* nodePositions, const float* values) {
  return DbFPutFieldDFemRows(*id, *fieldType, *entityType, *rows, entityIds, faces, edges, nodePositions, values);
}
// Get the row count from DB_COUNT_FIELD_RES first: the six integer arrays need that many cells,
// and values that many times the components of the type. For 10 rows of 3 components this is 30
// floats.
int DB_GET_FIELD_DFEM(const int* id, int* count, int* methods, int* entityIds, int* faces, int* edges,
                      int* nodePositions, int* nodeIds, float* values) {
  return DbFGetFieldDFem(*id, count, methods, entityIds, faces, edges, nodePositions, nodeIds, values);
}
int DB_GET_FIELD_LBC(const int* id, int* count, int* entityIds, int* faces, int* edges, int* nodePositions,
                     float* values) {
  return DbFGetFieldLbc(*id, count, entityIds, faces, edges, nodePositions, values);
}
int DB_GET_FIELD_LBC_TYPE(const int* id, int* fieldType, int* fieldObject) {
  return DbFGetFieldLbcType(*id, fieldType, fieldObject);
}
int DB_GET_FIELD_NAME(const int* id, char* name, int nameLen, int* fieldObject) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetFieldName(*id, n.c_str(), fieldObject);
}
// Both names need their own converted copy, alive at the same time, since one call takes the two
// strings together.
int DB_MODIFY_FIELD_NAME(const char* oldName, int oldLen, const char* newName, int newLen) {
  DbRefText o(oldName, oldLen), n(newName, newLen);
  return DbModifyFieldName(o.c_str(), n.c_str());
}
int DB_GET_FIELD_ID(const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbFGetFieldId(n.c_str(), id);
}
// The lengths are those returned by DB_GET_FIELD as nx, ny and nz; they tell the database call
// about the caller's arrays, which are passed on as they are.
int DB_GET_FIELD_TABLE(const int* id, const int* nvar, const int* nx, const int* ny, const int* nz, float* xvals,
                       float* yvals, float* zvals, float* vals) {
  return DbFGetFieldTable(*id, *nvar, *nx, *ny, *nz, xvals, yvals, zvals, vals);
}
// dynvals and vals grow with the range of steps requested, so their room depends on *first and
// *last as well as on the table's lengths.
int DB_GET_FIELD_TABLE_V2(const int* id, const int* first, const int* last, const int* nx, const int* ny, const int* nz,
                          float* dynvals, float* xvals, float* yvals, float* zvals, float* vals) {
  return DbFGetFieldTableRange(*id, *first, *last, *nx, *ny, *nz, dynvals, xvals, yvals, zvals, vals);
}
int DB_GET_FIELD_TABLE_DYN_DATA(const int* id, const int* n, float* dynvals) {
  return DbFGetFieldDynVals(*id, *n, dynvals);
}
int DB_GET_FIELD_OBJMTH(const int* id, int* fieldObject, int* fieldDefnType) {
  return DbFGetFieldObjMth(*id, fieldObject, fieldDefnType);
}
// Besides describing the field, this supplies the lengths for later calls: nx, ny and nz for
// DB_GET_FIELD_TABLE. The many integer outputs share one type, so a swapped pair would compile
// without complaint.
int DB_GET_FIELD(const int* id, char* name, int nameLen, int* fieldObject, int* fieldType, int* entityType,
                 int* entityId, int* extrapolation, int* cidType, int* cid, int* fieldDefnType, int* nvar, int* ivar1,
                 int* ivar2, int* ivar3, int* k1, int* k2, int* k3, int* linearDefn, int* nx, int* ny, int* nz) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetField(*id, n.c_str(), fieldObject, fieldType, entityType, entityId, extrapolation, cidType, cid,
                     fieldDefnType, nvar, ivar1, ivar2, ivar3, k1, k2, k3, linearDefn, nx, ny, nz);
}
// Not simply the older list with additions at the end: dynVariable comes before nvar and ndyn
// before nx, so outputs after fieldDefnType sit one place later, and those from nx on two places
// later, than in DB_GET_FIELD.
int DB_GET_FIELD_V2(const int* id, char* name, int nameLen, int* fieldObject, int* fieldType, int* entityType,
                    int* entityId, int* extrapolation, int* cidType, int* cid, int* fieldDefnType, int* dynVariable,
                    int* nvar, int* ivar1, int* ivar2, int* ivar3, int* k1, int* k2, int* k3, int* linearDefn,
                    int* ndyn, int* nx, int* ny, int* nz) {
  DbRefTextOut n(name, nameLen, false);
  return dbGetField(*id, n.c_str(), fieldObject, fieldType, entityType, entityId, extrapolation, cidType, cid,
                    fieldDefnType, dynVariable, nvar, ivar1, ivar2, ivar3, k1, k2, k3, linearDefn, ndyn, nx, ny, nz);
}
int DB_GET_FIELD_ATTRS(const int* id, char* name, int nameLen, int* fieldObject, int* nvar, int* ivar1, int* ivar2,
                       int* ivar3) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetFieldAttributes(*id, n.c_str(), fieldObject, nvar, ivar1, ivar2, ivar3);
}
// The step range stands between count and the arrays, as in the script form. values must hold rows
// times components for each step requested, whereas the integer arrays describe rows and do not
// grow with the steps.
int DB_GET_FIELD_DFEM_BY_TIME(const int* id, int* count, const int* first, const int* last, int* methods,
                              int* entityIds, int* faces, int* edges, int* nodePositions, int* nodeIds, float* values) {
  return DbFGetFieldDFemByTime(*id, count, *first, *last, methods, entityIds, faces, edges, nodePositions, nodeIds,
                               values);
}
