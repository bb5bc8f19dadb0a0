// General fields: their terms and the catalogue of general field functions.
#include <cstdint>
#include <cstring>
#include <string>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldint.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfatal.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"

namespace {

// Copies a catalogue text into a 32-byte slot.
void genCopySlot(char* out, const KdbString& text) { dbFieldCopyName(out, text); }

// Partial lookup of the catalogue rows of (analysis code, object[, sub-type]).
KdbResult genStartCatalogue(KdbIter<FieldGeneralFunctions>& it, int analysisCodeId, int object, const char* subType) {
  // Without a sub-type the key has two parts and matches the rows of every sub-type. With one,
  // even an empty text, it has three parts and matches that sub-type alone. On failure the
  // iterator may not have been started, so callers that keep a static one empty it themselves.
  KdbRef<AnalysisCode> code;
  KdbResult r = AnalysisCode::lookup(code, analysisCodeId);
  if (!r.isOk()) return r;
  FieldGeneralFunctionsac_o_st_fn key;
  r = key.setFieldRef(0, code);
  if (r.isOk()) r = key.setField(1, object);
  if (r.isOk() && subType) r = key.setFieldText(2, subType);
  if (r.isOk()) r = FieldGeneralFunctions::initIterator(it, key, subType ? 3 : 2);
  return r;
}

// The stored text length of a term, checked against the text the row holds: the writers give the
// text's own length, or twice it (the reader pads with blanks), so a length that is negative,
// shorter than the text or past twice it is damage, named by field and term (a damaged length of
// billions would otherwise size the callers' buffers).
int genTermLength(int fieldId, const KdbRef<FieldGeneral>& row) {
  const int length = row->fieldDataLength();
  // The wider type keeps 2 * held from overflowing. A text of 40 characters admits lengths 40 to
  // 80, and an empty text just 0.
  const std::int64_t held = static_cast<std::int64_t>(row->fieldData().length());
  if (length < held || length > 2 * held) {
    const std::string what = "the term " + std::to_string(row->termId()) + " of the general field " +
                             std::to_string(fieldId) + " gives its text the length " + std::to_string(length) +
                             ", outside the " + std::to_string(held) + " to " + std::to_string(2 * held) + " its " +
                             std::to_string(held) + " stored characters admit";
    dbDamaged(what.c_str());
  }
  return length;
}

// The end of a cursor is a database result of its own, so it is mapped to the not-found code that
// genFetchEnd tests for.
int genSql(const KdbResult& r) { return r.value() == kdbEndOfCursor ? DB_SQL_NOT_FOUND : r.SQLCode(); }

// Non-zero SQL code of fetch i of a row walk: end of rows at the first fetch
// (count 0) and fetch errors end the walk and give the status; other codes
// give 0 and the walk goes on.
template <class T>
int genFetchEnd(KdbIter<T>& it, int sql, int i, int* count, const char* abortText, const char* alertText) {
  if (sql == DB_SQL_NOT_FOUND) {
    // Once a row has been delivered, running out is no error: the walk goes on and *count keeps
    // the number asked for.
    if (i != 0) return 0;
    if (count) *count = 0;
    // The iterators passed in are static in their callers, so they are emptied before an early
    // return rather than holding their rows until the next call.
    it.empty();
    return DB_STS_FIELD_NO_ROWS;
  }
  if (sql < 0) {
    it.empty();
    return DB_ACCESS_STATUS(sql, abortText, alertText, 0);
  }
  (void)DB_ACCESS_STATUS(sql, abortText, alertText, 0);
  return 0;
}

}  // namespace

// Each step runs only if the ones before it succeeded, so r ends up holding the first failure and
// the status reports that. The length is stored as given, but genTermLength later accepts only
// values from the text's own length to twice it: for 10 characters, 10 to 20.
int DbCreateGeneralField(int fieldId, int termFieldId, int termFunctionType, int termId, int length, const char* text) {
  (void)DbTransactionBegin();
  try {
    KdbRef<Field> field;
    KdbRef<Field> termField;
    KdbRef<FieldGeneral> term;
    KdbResult r = Field::lookup(field, fieldId);
    // A term field id of 0 or less means that the term refers to no field, and the reference is
    // then left unset.
    if (r.isOk() && termFieldId > 0) r = Field::lookup(termField, termFieldId);
    if (r.isOk()) r = FieldGeneral::insert(term, field, termId);
    if (r.isOk() && termFieldId > 0) r = term->set_termField(termField);
    if (r.isOk()) r = term->set_termFunctionType(termFunctionType);
    if (r.isOk()) r = term->set_fieldDataLength(length);
    if (r.isOk()) r = term->set_fieldData(text ? text : "");
    // The setters work on the inserted row, and this update comes after them so that it covers all
    // their values.
    if (r.isOk()) r = term.update();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort  - insert into field_general", "DbAlert - insert into field_general",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The key is filled with the field alone, so it matches all terms of that field whatever their
// ids. *count is zeroed first and stays 0 if the lookup fails.
int DbCountGeneralFieldFuncs(int fieldId, int* count) {
  if (count) *count = 0;
  try {
    KdbRef<Field> field;
    KdbIter<FieldGeneral> it;
    KdbResult r = Field::lookup(field, fieldId);
    FieldGeneralf_ti key;
    if (r.isOk()) r = key.setFieldRef(0, field);
    if (r.isOk()) r = FieldGeneral::initIterator(it, key, 1);
    if (r.isOk() && count) *count = it.getCount();
    it.empty();
    return DB_ACCESS_STATUS(genSql(r), "DbAbort during count - field_general_functions",
                            "DbAlert during count - field_general_functions", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// On entry *count is the number of slots in termIds and lengths; DbCountGeneralFieldFuncs gives a
// matching number. Either array may be null. The lengths returned are the ones DbGetGeneralField
// expects for the same terms.
int DbGetGeneralFieldLength(int fieldId, int* count, int* termIds, int* lengths) {
  static KdbIter<FieldGeneral> it;
  static KdbRef<FieldGeneral> row;
  const int wanted = count ? *count : 0;
  try {
    KdbRef<Field> field;
    KdbResult r = Field::lookup(field, fieldId);
    FieldGeneralf_ti key;
    if (r.isOk()) r = key.setFieldRef(0, field);
    // If the field is not found, the static iterator is emptied so that the loop below cannot walk
    // rows left from an earlier call.
    if (r.isOk())
      r = FieldGeneral::initIterator(it, key, 1);
    else
      it.empty();
  }
  DB_CATCH_RETURN_ZERO
  for (int i = 0; i < wanted; ++i) {
    try {
      KdbResult r = it.next(row);
      const int sql = genSql(r);
      // Set on every fetch, so after an early return the global holds the code of the fetch that
      // ended the walk.
      DbLastSqlCode = sql;
      if (sql == 0) {
        if (termIds) termIds[i] = row->termId();
        if (lengths) lengths[i] = genTermLength(fieldId, row);
      } else if (int st = genFetchEnd(it, sql, i, count, "DbError during fetch - field_general",
                                      "DbAlert during fetch - field_general")) {
        return st;
      }
    }
    DB_CATCH_RETURN_ZERO
  }
  it.empty();
  return 0;
}

// The caller passes the length it got from DbGetGeneralFieldLength, and a term whose stored length
// differs is treated as not found. For a positive length the text gets no terminating zero, so the
// buffer needs exactly that many characters.
int DbGetGeneralField(int fieldId, int termId, int length, int* termFieldId, int* termFunctionType, char* text) {
  // A zero length copies nothing below, so the empty string is set here, even if the term turns
  // out not to exist.
  if (length == 0 && text) text[0] = '\0';
  try {
    KdbRef<Field> field;
    KdbRef<FieldGeneral> term;
    KdbResult r = Field::lookup(field, fieldId);
    if (r.isOk()) r = FieldGeneral::lookup(term, field, termId);
    if (r.isOk() && genTermLength(fieldId, term) != length) r = KdbResult(kdbNotFound);
    if (r.isOk()) {
      KdbRef<Field> tf = term->termField();
      // A term without a field reference gives 0, matching the way DbCreateGeneralField takes 0
      // for none.
      if (termFieldId) *termFieldId = tf.isNull() ? 0 : tf->id();
      if (termFunctionType) *termFunctionType = term->termFunctionType();
      if (length > 0 && text) {
        // Exactly `length` characters: the text, then blanks up to the length.
        const KdbString data = term->fieldData();
        const std::size_t n = static_cast<std::size_t>(length);
        // A stored text of 10 characters with length 16 gives 10 copied characters and 6 blanks.
        // The minimum keeps the copy inside the caller's buffer.
        const std::size_t copied = data.length() < n ? data.length() : n;
        std::memcpy(text, data.c_str(), copied);
        std::memset(text + copied, ' ', n - copied);
      }
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort  - select field_general", "DbAlert - select field_general",
                            DB_STS_FIELD_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// A null sub-type or function name is stored as an empty text. DbCountGenFldFunc and
// DbGetGenFldFunc turn a null sub-type into the same empty text, so such a row is found again with
// null.
int DbAddGeneralFieldFunc(int analysisCodeId, int object, const char* subType, const char* functionName) {
  (void)DbTransactionBegin();
  try {
    KdbRef<AnalysisCode> code;
    KdbRef<FieldGeneralFunctions> row;
    KdbResult r = AnalysisCode::lookup(code, analysisCodeId);
    if (r.isOk())
      r = FieldGeneralFunctions::insert(row, code, object, subType ? subType : "", functionName ? functionName : "");
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during insert - field_general_functions",
                            "DbAlert during insert - field_general_functions", DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// A null sub-type here selects the rows whose sub-type is empty, not the rows of every sub-type.
int DbCountGenFldFunc(int analysisCodeId, int object, const char* subType, int* count) {
  if (count) *count = 0;
  try {
    KdbIter<FieldGeneralFunctions> it;
    KdbResult r = genStartCatalogue(it, analysisCodeId, object, subType ? subType : "");
    if (r.isOk() && count) *count = it.getCount();
    it.empty();
    return DB_ACCESS_STATUS(genSql(r), "DbAbort during count - field_general_functions",
                            "DbAlert during count - field_general_functions", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// *count gives the number of 32-byte slots in names. The key covers the sub-type too, so all rows
// walked belong to one sub-type and each fills one slot.
int DbGetGenFldFunc(int analysisCodeId, int object, const char* subType, int* count, char (*names)[32]) {
  static KdbIter<FieldGeneralFunctions> it;
  static KdbRef<FieldGeneralFunctions> row;
  const int wanted = count ? *count : 0;
  try {
    KdbResult r = genStartCatalogue(it, analysisCodeId, object, subType ? subType : "");
    // A failed start must not leave rows of an earlier call in the static iterator.
    if (!r.isOk()) it.empty();
  }
  DB_CATCH_RETURN_ZERO
  for (int i = 0; i < wanted; ++i) {
    try {
      KdbResult r = it.next(row);
      const int sql = genSql(r);
      DbLastSqlCode = sql;
      if (sql == 0) {
        if (names) genCopySlot(names[i], row->functionName());
      } else if (int st = genFetchEnd(it, sql, i, count, "DbError during fetch - field_general_functions",
                                      "DbAlert during fetch - field_general_functions")) {
        return st;
      }
    }
    DB_CATCH_RETURN_ZERO
  }
  it.empty();
  return 0;
}

// Counts distinct sub-types by comparing each row with the one before it, which relies on the
// iterator delivering equal sub-types next to each other. Sub-types A, A, B give 2.
int DbCountSubtypesGivenAcid(int analysisCodeId, int object, int* count) {
  if (count) *count = 0;
  try {
    KdbIter<FieldGeneralFunctions> it;
    KdbRef<FieldGeneralFunctions> row;
    KdbResult r = genStartCatalogue(it, analysisCodeId, object, nullptr);
    int n = 0;
    std::string last;
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk()) break;
      const std::string sub = row->funcSubType().str();
      // The test for n == 0 makes the first row count even when its sub-type is empty and so
      // equals the initial last.
      if (n == 0 || sub != last) ++n;
      last = sub;
    }
    it.empty();
    if (count) *count = n;
    // The loop normally stops at the end of the cursor, which is success here, so only other
    // failures reach the status.
    const int sql = r.value() == kdbEndOfCursor ? 0 : r.SQLCode();
    return DB_ACCESS_STATUS(sql, "DbAbort during count - field_general_functions",
                            "DbAlert during count - field_general_functions", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Returns one text per run of equal sub-types, using the same neighbour comparison as
// DbCountSubtypesGivenAcid, so that function's count fits the number of slots needed.
int DbGetSubTypesGivenAcid(int analysisCodeId, int object, int* count, char (*subTypes)[32]) {
  static KdbIter<FieldGeneralFunctions> it;
  static KdbRef<FieldGeneralFunctions> row;
  const int wanted = count ? *count : 0;
  try {
    KdbResult r = genStartCatalogue(it, analysisCodeId, object, nullptr);
    if (!r.isOk()) it.empty();
  }
  DB_CATCH_RETURN_ZERO
  std::string last;
  // Tells the first row apart from an empty last, so that an empty sub-type in first place is
  // still reported.
  bool any = false;
  for (int i = 0; i < wanted; ++i) {
    try {
      KdbResult r;
      // Skips rows until the sub-type changes or the fetch fails. With A, A, B, slot 0 takes the
      // first A; slot 1 passes over the second A and takes B.
      for (;;) {
        r = it.next(row);
        if (!r.isOk()) break;
        const std::string sub = row->funcSubType().str();
        if (!any || sub != last) {
          any = true;
          last = sub;
          break;
        }
      }
      const int sql = genSql(r);
      DbLastSqlCode = sql;
      if (sql == 0) {
        if (subTypes) genCopySlot(subTypes[i], row->funcSubType());
      } else if (int st = genFetchEnd(it, sql, i, count, "DbError during fetch - field_general_functions",
                                      "DbAlert during fetch - field_general_functions")) {
        // Finding no rows at all is still returned as a status, but the global SQL code is
        // cleared, as it is at the normal end. Fetch errors keep their code.
        if (sql == DB_SQL_NOT_FOUND) DbLastSqlCode = 0;
        return st;
      }
    }
    DB_CATCH_RETURN_ZERO
  }
  it.empty();
  // The last fetch may have met the end of the rows, and that code is not left behind for the
  // caller.
  DbLastSqlCode = 0;
  return 0;
}
