// Preference and analysis-code bindings: script wrappers, their registration
// table and the by-reference entries.
#include "bindings/db/dbprfblt.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "bindings/common/dbblt.h"
#include "bindings/common/dbreffixed.h"
#include "db/dbinit/dbanalysis.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/pref/dbpref.h"

namespace {

// Width of the name buffers, used both for script text outputs and for the fixed text wrappers of
// the DB_ entries. The signature strings repeat it as a literal (32), so a new width has to be
// entered there too.
constexpr int kPrfName = 32;
// Width of the file suffix buffers; script and by-reference routes share it, so both accept
// suffixes of the same size.
constexpr int kPrfSuffix = 6;
using PrfName = DbRefFixedText<kPrfName>;
using PrfNameOut = DbRefFixedOut<kPrfName>;
using PrfSuffix = DbRefFixedText<kPrfSuffix>;
using PrfSuffixOut = DbRefFixedOut<kPrfSuffix>;

// DbFSetAnalysisCode normalises its name in place: it gets a copy with room
// for the longest normalised name.
int prfSetCode(const char* name) {
  // A null name becomes an empty string, since constructing std::string from a null pointer is
  // undefined.
  std::string copy(name ? name : "");
  // The buffer never shrinks below 33 characters: a 3-character name gives max(3, 32) + 1 = 33, a
  // 40-character one gives 41. The added tail is all NUL, so the text still ends where it did. The
  // explicit size_t is needed because size() and kPrfName differ in type and std::max could not
  // deduce one.
  copy.resize(std::max<std::size_t>(copy.size(), kPrfName) + 1, '\0');
  // data() gives writable storage in a non-const string. The normalised text is dropped with the
  // copy on return, so a script sees only the status.
  return DbFSetAnalysisCode(copy.data());
}

// Logicals (l and L) go through the integer accessors a.i and a.I, so they travel as ints. Each
// text output is given its capacity, kPrfName or kPrfSuffix, and that must agree with what the
// called function may write. Listing types, codes or degrees of freedom takes a Start call
// followed by repeated Next calls. The Next wrappers for types and codes have no input to say
// where they are, so the position is kept below this layer and the Start call has to come first.
DB_BLT_STATUS(prfBltAdd, "i i i l r s", DbFAddPref(a.i(0), a.i(1), a.i(2), a.i(3), a.r(4), a.s(5)))
DB_BLT_STATUS(prfBltSet, "i i i l r s", DbFSetPref(a.i(0), a.i(1), a.i(2), a.i(3), a.r(4), a.s(5)))
DB_BLT_STATUS(prfBltGet, "i i I L R S", DbFGetPref(a.i(0), a.i(1), a.I(2), a.I(3), a.R(4), a.S(5, kPrfName)))
DB_BLT_STATUS(prfBltDefaultCode, "S", DbFGetDefaultAnalysisCode(a.S(0, kPrfName)))
DB_BLT_STATUS(prfBltDefaultCodeId, "I", DbFGetDefaultAnalysisCodeId(a.I(0)))
DB_BLT_STATUS(prfBltSetCode, "s", prfSetCode(a.s(0)))
DB_BLT_STATUS(prfBltDefaultType, "S", DbFGetDefaultAnalysisType(a.S(0, kPrfName)))
DB_BLT_STATUS(prfBltDefaultTypeId, "i I", DbFGetDefaultAnalysisTypeId(a.i(0), a.I(1)))
DB_BLT_STATUS(prfBltSetType, "s", DbFSetAnalysisType(a.s(0)))
DB_BLT_STATUS(prfBltModelSuffix, "s S", DbFGetModelFileSuffix(a.s(0), a.S(1, kPrfSuffix)))
DB_BLT_STATUS(prfBltSetModelSuffix, "s s", DbFSetModelFileSuffix(a.s(0), a.s(1)))
DB_BLT_STATUS(prfBltResultsSuffix, "s S", DbFGetResultsFileSuffix(a.s(0), a.S(1, kPrfSuffix)))
DB_BLT_STATUS(prfBltSetResultsSuffix, "s s", DbFSetResultsFileSuffix(a.s(0), a.s(1)))
DB_BLT_STATUS(prfBltTypeName, "i S(32)", DbFGetAnalysisTypeName(a.i(0), a.S(1, kPrfName)))
DB_BLT_STATUS(prfBltTypeId, "s I", DbFGetAnalysisTypeId(a.s(0), a.I(1)))
DB_BLT_STATUS(prfBltCodeName, "i S(32)", DbFGetAnalysisCodeName(a.i(0), a.S(1, kPrfName)))
DB_BLT_STATUS(prfBltCodeId, "s I", DbFGetAnalysisCodeId(a.s(0), a.I(1)))
DB_BLT_STATUS(prfBltAllTypes, "s(32)", DbFGetAnalysisTypesStart(a.s(0)))
DB_BLT_STATUS(prfBltNextType, "S(32)", DbFGetAnalysisTypesNext(a.S(0, kPrfName)))
DB_BLT_STATUS(prfBltAllCodes, "", DbFGetAnalysisCodesStart())
DB_BLT_STATUS(prfBltNextCode, "S(32)", DbFGetAnalysisCodesNext(a.S(0, kPrfName)))
DB_BLT_STATUS(prfBltCountCodes, "I", DbFCountAnalysisCodes(a.I(0)))
DB_BLT_STATUS(prfBltCountTypes, "s I", DbFCountAnalysisTypes(a.s(0), a.I(1)))
DB_BLT_STATUS(prfBltSetAtForAc, "s(32) s(32)", DbFSetAnalysisTypeForCode(a.s(0), a.s(1)))
DB_BLT_STATUS(prfBltGetAtForAc, "s(32) S(32)", DbFGetAnalysisTypeForCode(a.s(0), a.S(1, kPrfName)))
DB_BLT_STATUS(prfBltAllDofs, "", DbFGetAllDofsStart())
DB_BLT_STATUS(prfBltNextDof, "I S(32)", DbFGetAllDofsNext(a.I(0), a.S(1, kPrfName)))
DB_BLT_STATUS(prfBltDofName, "i S", DbFGetDofs(a.i(0), a.S(1, kPrfName)))
DB_BLT_STATUS(prfBltDofId, "s I", DbFGetDofId(a.s(0), a.I(1)))
DB_BLT_STATUS(prfBltSetInt, "i i", DbFSetIntPref(a.i(0), a.i(1)))
DB_BLT_STATUS(prfBltSetLogical, "i l", DbFSetLogicalPref(a.i(0), a.i(1)))
DB_BLT_STATUS(prfBltSetReal, "i r", DbFSetRealPref(a.i(0), a.r(1)))
DB_BLT_STATUS(prfBltSetString, "i s", DbFSetCharPref(a.i(0), a.s(1)))
DB_BLT_STATUS(prfBltRenderStyle, "i s i i", DbFSetStringAndIntPref(a.i(0), a.s(1), a.i(2), a.i(3)))
DB_BLT_STATUS(prfBltGetInt, "i I", DbFGetIntPref(a.i(0), a.I(1)))
DB_BLT_STATUS(prfBltGetLogical, "i L", DbFGetLogicalPref(a.i(0), a.I(1)))
DB_BLT_STATUS(prfBltGetReal, "i R", DbFGetRealPref(a.i(0), a.R(1)))
DB_BLT_STATUS(prfBltGetString, "i S", DbFGetCharPref(a.i(0), a.S(1, kPrfName)))

const DbBltRow kDbPrfBltRows[] = {
    {"db_add_pref", prfBltAdd},
    {"db_set_pref", prfBltSet},
    {"db_get_pref", prfBltGet},
    {"db_get_default_anal_code", prfBltDefaultCode},
    {"db_get_default_anal_code_id", prfBltDefaultCodeId},
    {"db_set_default_anal_code", prfBltSetCode},
    {"db_get_default_anal_type", prfBltDefaultType},
    {"db_get_default_anal_type_id", prfBltDefaultTypeId},
    {"db_set_default_anal_type", prfBltSetType},
    {"db_get_model_file_suffix", prfBltModelSuffix},
    {"db_set_model_file_suffix", prfBltSetModelSuffix},
    {"db_get_results_file_suffix", prfBltResultsSuffix},
    {"db_set_results_file_suffix", prfBltSetResultsSuffix},
    {"db_get_anal_type_name", prfBltTypeName},
    {"db_get_anal_type_id", prfBltTypeId},
    {"db_get_anal_code_name", prfBltCodeName},
    {"db_get_anal_code_id", prfBltCodeId},
    {"db_get_all_anal_types", prfBltAllTypes},
    {"db_get_next_anal_type", prfBltNextType},
    {"db_get_all_anal_codes", prfBltAllCodes},
    {"db_get_next_anal_code", prfBltNextCode},
    {"db_count_anal_codes", prfBltCountCodes},
    {"db_count_anal_types", prfBltCountTypes},
    {"db_set_at_for_ac", prfBltSetAtForAc},
    {"db_get_at_for_ac", prfBltGetAtForAc},
    {"db_get_all_degrees_of_freedom", prfBltAllDofs},
    {"db_get_next_degrees_of_freedom", prfBltNextDof},
    {"db_get_dof_name", prfBltDofName},
    {"db_get_dof_id", prfBltDofId},
    {"db_set_pref_int", prfBltSetInt},
    {"db_set_pref_logical", prfBltSetLogical},
    {"db_set_pref_real", prfBltSetReal},
    {"db_set_pref_string", prfBltSetString},
    {"db_set_renderstyle", prfBltRenderStyle},
    {"db_get_pref_int", prfBltGetInt},
    {"db_get_pref_logical", prfBltGetLogical},
    {"db_get_pref_real", prfBltGetReal},
    {"db_get_pref_string", prfBltGetString},
};

}  // namespace

// The count is taken from the table at compile time, so adding or removing a row needs no other
// edit here.
void DbPrfBltRegister() { DbBltRegisterRows(kDbPrfBltRows, static_cast<int>(std::size(kDbPrfBltRows))); }

// All the scalar values are dereferenced whatever dataType says, so a caller setting, say, only an
// integer must still pass valid pointers for the logical and the real.
int DB_ADD_PREF(const int* id, const int* dataType, const int* intValue, const int* logicalValue,
                const float* realValue, const char* stringValue, int stringLen) {
  // Turns the caller's pointer and length into the C string that the preference layer takes; the
  // local lives until the call has returned.
  PrfName s(stringValue, stringLen);
  return DbFAddPref(*id, *dataType, *intValue, *logicalValue, *realValue, s.c_str());
}
int DB_SET_PREF(const int* id, const int* dataType, const int* intValue, const int* logicalValue,
                const float* realValue, const char* stringValue, int stringLen) {
  PrfName s(stringValue, stringLen);
  return DbFSetPref(*id, *dataType, *intValue, *logicalValue, *realValue, s.c_str());
}
// The mirror of DB_SET_PREF: id and dataType are read here, and the value pointers go on for the
// preference layer to fill.
int DB_GET_PREF(const int* id, const int* dataType, int* intValue, int* logicalValue, float* realValue,
                char* stringValue, int stringLen) {
  // The text is written through this wrapper and not straight to stringValue. No statement after
  // the call copies it back, so delivery to the caller rests on PrfNameOut, which must be a named
  // local that outlives the call. The other text results below work the same way.
  PrfNameOut s(stringValue, stringLen);
  return DbFGetPref(*id, *dataType, intValue, logicalValue, realValue, s.c_str());
}
int DB_GET_ANAL_TYPE_NAME(const int* id, char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetAnalysisTypeName(*id, n.c_str());
}
// The inverse lookup of DB_GET_ANAL_TYPE_NAME: text goes in through PrfName and the id comes out
// through the caller's pointer.
int DB_GET_ANAL_TYPE_ID(const char* name, int nameLen, int* id) {
  PrfName n(name, nameLen);
  return DbFGetAnalysisTypeId(n.c_str(), id);
}
int DB_GET_ANAL_CODE_NAME(const int* id, char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetAnalysisCodeName(*id, n.c_str());
}
int DB_GET_ANAL_CODE_ID(const char* name, int nameLen, int* id) {
  PrfName n(name, nameLen);
  return DbFGetAnalysisCodeId(n.c_str(), id);
}
int DB_GET_DEFAULT_ANAL_CODE(char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetDefaultAnalysisCode(n.c_str());
}
int DB_GET_DEFAULT_ANAL_CODE_ID(int* id) { return DbFGetDefaultAnalysisCodeId(id); }
// DbFSetAnalysisCode rewrites its argument in place, so it is given the text held by the local
// PrfName and not the caller's const pointer. The script route reaches the same function through
// prfSetCode, which makes its own padded copy.
int DB_SET_DEFAULT_ANAL_CODE(const char* name, int nameLen) {
  PrfName n(name, nameLen);
  return DbFSetAnalysisCode(n.c_str());
}
int DB_GET_DEFAULT_ANAL_TYPE(char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetDefaultAnalysisType(n.c_str());
}
// The default type is looked up for a given code, so unlike DB_GET_DEFAULT_ANAL_CODE_ID this needs
// an id as input.
int DB_GET_DEFAULT_ANAL_TYPE_ID(const int* codeId, int* id) { return DbFGetDefaultAnalysisTypeId(*codeId, id); }
int DB_SET_DEFAULT_ANAL_TYPE(const char* name, int nameLen) {
  PrfName n(name, nameLen);
  return DbFSetAnalysisType(n.c_str());
}
// Two widths meet here: the code name is read through the 32-character wrapper and the suffix
// written through the 6-character one. Exchanging the wrapper types would give the suffix call the
// wrong buffer size.
int DB_GET_MODEL_FILE_SUFFIX(const char* codeName, int codeNameLen, char* suffix, int suffixLen) {
  PrfName c(codeName, codeNameLen);
  PrfSuffixOut s(suffix, suffixLen);
  return DbFGetModelFileSuffix(c.c_str(), s.c_str());
}
int DB_SET_MODEL_FILE_SUFFIX(const char* codeName, int codeNameLen, const char* suffix, int suffixLen) {
  PrfName c(codeName, codeNameLen);
  // An input this time, hence PrfSuffix and not PrfSuffixOut as in the getter.
  PrfSuffix s(suffix, suffixLen);
  return DbFSetModelFileSuffix(c.c_str(), s.c_str());
}
int DB_GET_RESULTS_FILE_SUFFIX(const char* codeName, int codeNameLen, char* suffix, int suffixLen) {
  PrfName c(codeName, codeNameLen);
  PrfSuffixOut s(suffix, suffixLen);
  return DbFGetResultsFileSuffix(c.c_str(), s.c_str());
}
int DB_SET_RESULTS_FILE_SUFFIX(const char* codeName, int codeNameLen, const char* suffix, int suffixLen) {
  PrfName c(codeName, codeNameLen);
  PrfSuffix s(suffix, suffixLen);
  return DbFSetResultsFileSuffix(c.c_str(), s.c_str());
}
// Starts the listing of analysis types for one code; DB_GET_NEXT_ANAL_TYPE then takes no code
// name, so the choice made here governs the calls that follow.
int DB_GET_ALL_ANAL_TYPES(const char* codeName, int codeNameLen) {
  PrfName c(codeName, codeNameLen);
  return DbFGetAnalysisTypesStart(c.c_str());
}
// Yields one name per call, and the returned status is the only other thing the caller gets, so a
// loop has to end on it.
int DB_GET_NEXT_ANAL_TYPE(char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetAnalysisTypesNext(n.c_str());
}
// Starts the listing of codes read by DB_GET_NEXT_ANAL_CODE; no filter applies, in contrast to the
// types.
int DB_GET_ALL_ANAL_CODES() { return DbFGetAnalysisCodesStart(); }
int DB_GET_NEXT_ANAL_CODE(char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetAnalysisCodesNext(n.c_str());
}
int DB_COUNT_ANAL_CODES(int* count) { return DbFCountAnalysisCodes(count); }
int DB_COUNT_ANAL_TYPES(const char* codeName, int codeNameLen, int* count) {
  PrfName c(codeName, codeNameLen);
  return DbFCountAnalysisTypes(c.c_str(), count);
}
int DB_GET_DOF_NAME(const int* code, char* name, int nameLen) {
  // Uses DbRefTextOut where the neighbouring entries use PrfNameOut, so kPrfName plays no part in
  // this call. The script form db_get_dof_name does pass kPrfName as its capacity.
  DbRefTextOut n(name, nameLen, false);
  return DbFGetDofs(*code, n.c_str());
}
int DB_GET_DOF_ID(const char* name, int nameLen, int* code) {
  // The general DbRefText again replaces the 32-character PrfName, matching DB_GET_DOF_NAME.
  DbRefText n(name, nameLen);
  return DbFGetDofId(n.c_str(), code);
}
int DB_GET_ALL_DEGREES_OF_FREEDOM() { return DbFGetAllDofsStart(); }
// Each step gives a code and a name together, after DB_GET_ALL_DEGREES_OF_FREEDOM has started the
// listing. code goes straight to the caller's variable while the name passes through the wrapper.
int DB_GET_NEXT_DEGREES_OF_FREEDOM(int* code, char* name, int nameLen) {
  PrfNameOut n(name, nameLen);
  return DbFGetAllDofsNext(code, n.c_str());
}
// Code name first, type name second. Both are plain text of the same width, so nothing in the
// types reveals a swapped pair.
int DB_SET_AT_FOR_AC(const char* codeName, int codeNameLen, const char* typeName, int typeNameLen) {
  PrfName c(codeName, codeNameLen), t(typeName, typeNameLen);
  return DbFSetAnalysisTypeForCode(c.c_str(), t.c_str());
}
int DB_GET_AT_FOR_AC(const char* codeName, int codeNameLen, char* typeName, int typeNameLen) {
  PrfName c(codeName, codeNameLen);
  // Declared apart from the code name because the type is a result here and needs the output
  // wrapper.
  PrfNameOut t(typeName, typeNameLen);
  return DbFGetAnalysisTypeForCode(c.c_str(), t.c_str());
}
