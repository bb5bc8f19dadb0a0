// Table and function data of fields: whole tables, step ranges, dynamic
// values and function texts.
#include <cstring>

#include "db/fa/field/dbfield.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Looks the field and its table row up; false (code kept as the last SQL
// code) when either is missing.
bool fldTableLookup(int id, KdbRef<Field>& field, KdbRef<FieldTable>& table) {
  // The callers return 0 when this gives false, so a missing field or table shows only in
  // DbLastSqlCode and in outputs that were not written.
  KdbResult r = Field::lookup(field, id);
  if (r.isOk()) r = FieldTable::lookup(table, field);
  DbLastSqlCode = r.SQLCode();
  return r.isOk();
}

// n must not exceed the stored count, which the callers ensure by passing the smaller of the two.
// A null buffer is skipped.
void fldCopyArray(const KdbVarArray<float>& array, int n, float* out) {
  if (!out) return;
  for (int i = 0; i < n; ++i) DbValue(array, i).get(out[i]);
}

}  // namespace

int DbFGetFieldTableRange(int id, int s0, int s1, int nx, int ny, int nz, float* dynvals, float* xvals, float* yvals,
                          float* zvals, float* vals) {
  try {
    KdbRef<Field> field;
    KdbRef<FieldTable> table;
    if (!fldTableLookup(id, field, table)) return 0;
    const int c = DbFieldTableComponents(field->fieldType());
    const KdbVarArray<float> dyn = table->dynvals();
    const KdbVarArray<float> data = table->vals();
    const int ndyn = dyn.getCount();
    const int total = data.getCount();
    // A table without steps is read as one step numbered 0, so both limits must be 0. With steps
    // both limits are inclusive: 3 steps allow 0 to 2.
    if (ndyn == 0) {
      if (s0 != 0) return DB_STS_FIELD_FIRST_STEP;
      if (s1 != 0) return DB_STS_FIELD_LAST_STEP;
    } else {
      if (s0 < 0 || s0 > ndyn - 1) return DB_STS_FIELD_FIRST_STEP;
      if (s1 < 0 || s1 > ndyn - 1 || s1 < s0) return DB_STS_FIELD_LAST_STEP;
    }
    // Values are stored step after step, so 24 values in 3 steps give a stride of 8 and step 2
    // starts at index 16.
    const int stride = ndyn > 0 ? total / ndyn : total;
    // The product is formed in long long because 2000 x 2000 x 1000 no longer fits a 32-bit int;
    // the cap at the stride brings it back into range. A size below 1 counts as 0 and copies no
    // values.
    long long perStep = 1LL * (nx > 0 ? nx : 0) * (ny > 0 ? ny : 0) * (nz > 0 ? nz : 0) * c;
    if (stride < perStep) perStep = stride;
    const int L = static_cast<int>(perStep);
    if (vals) {
      // The output is packed by L, not by the stride. With s0 = 1, L = 4 and a stride of 8, value
      // 1 of step 2 is read from index 17 and written to index 5.
      for (int s = s0; s <= s1; ++s)
        for (int j = 0; j < L; ++j) DbValue(data, s * stride + j).get(vals[(s - s0) * L + j]);
    }
    if (dynvals && ndyn > 0)
      for (int s = s0; s <= s1; ++s) DbValue(dyn, s).get(dynvals[s - s0]);
    const KdbVarArray<float> x = table->xvals();
    const KdbVarArray<float> y = table->yvals();
    const KdbVarArray<float> z = table->zvals();
    fldCopyArray(x, nx < x.getCount() ? nx : x.getCount(), xvals);
    fldCopyArray(y, ny < y.getCount() ? ny : y.getCount(), yvals);
    fldCopyArray(z, nz < z.getCount() ? nz : z.getCount(), zvals);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetFieldTable(int id, int /*nvar*/, int nx, int ny, int nz, float* xvals, float* yvals, float* zvals,
                     float* vals) {
  // Reads step 0 only: the whole table when it has no steps, otherwise its first step.
  return DbFGetFieldTableRange(id, 0, 0, nx, ny, nz, nullptr, xvals, yvals, zvals, vals);
}

int DbFGetFieldDynVals(int id, int n, float* dynvals) {
  try {
    KdbRef<Field> field;
    KdbRef<FieldTable> table;
    if (!fldTableLookup(id, field, table)) return 0;
    const KdbVarArray<float> dyn = table->dynvals();
    fldCopyArray(dyn, n < dyn.getCount() ? n : dyn.getCount(), dynvals);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The count is left as it was when the field or its table is missing, so the caller should set it
// beforehand.
int DbFGetFieldDynValsCount(int id, int* count) {
  try {
    KdbRef<Field> field;
    KdbRef<FieldTable> table;
    if (fldTableLookup(id, field, table) && count) *count = table->dynvals().getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetFieldFunction(int id, int size1, int size2, int size3, char* fn1, char* fn2, char* fn3) {
  try {
    KdbRef<Field> field;
    KdbRef<FieldFunction> fn;
    KdbResult r = Field::lookup(field, id);
    if (r.isOk()) r = FieldFunction::lookup(fn, field);
    DbLastSqlCode = r.SQLCode();
    if (!r.isOk()) return 0;
    const KdbString texts[3] = {fn->fn1(), fn->fn2(), fn->fn3()};
    char* const out[3] = {fn1, fn2, fn3};
    const int sizes[3] = {size1, size2, size3};
    // The buffers hold size + 1 bytes: longer texts are cut.
    for (int i = 0; i < 3; ++i) {
      // A size of 0 is still served and gives an empty text; only a null buffer or a negative size
      // is skipped.
      if (!out[i] || sizes[i] < 0) continue;
      std::size_t n = texts[i].length();
      // With size 4 a text of 7 characters is cut to 4, and the NUL goes to index 4.
      if (n > static_cast<std::size_t>(sizes[i])) n = static_cast<std::size_t>(sizes[i]);
      std::memcpy(out[i], texts[i].c_str(), n);
      out[i][n] = '\0';
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
