// The list processor's built-ins (argument checks by wrapper letters, the
// routine's status as result) and its by-reference entries.
#include "bindings/lp/lpblt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bindings/common/dbblt.h"
#include "lp/decoder/lpdeclookup.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lphandle.h"
#include "lp/main/lppick.h"
#include "lp/main/lpscreenpick.h"
#include "lp/util/lpstrcreate.h"
#include "lp/util/lptextutil.h"
#include "sgm/sgmdbread.h"

// The casts from integer arrays to LpPickRecord below rely on this size; a new member in the
// record would shift every entity after the first.
static_assert(sizeof(LpPickRecord) == 6 * sizeof(int), "an entity record is six integers");

namespace {

// Elements of `bytes` bytes in 4-byte words, none for a negative size.
long lpBltWords(int bytes) { return bytes > 0 ? (static_cast<long>(bytes) + 3) / 4 : 0; }

// A negative count from the script becomes a request for no elements instead of a negative size.
long lpBltCount(int n) { return n > 0 ? n : 0; }

// The first n ids of the script array as a copy of their own, for routines
// that sort or compress their ids in place: the script's array keeps its
// order.
std::vector<int> lpBltIdsCopy(DbBltArgs& a, int k, int n) {
  // When ia gives null, a single 0 stands in, so data() still points at an element. The vector
  // must outlive the use of that pointer; as a temporary in an argument list it lasts until the
  // full call expression ends.
  const int* ids = a.ia(k, lpBltCount(n));
  return ids ? std::vector<int>(ids, ids + lpBltCount(n)) : std::vector<int>(1, 0);
}

// The count is in entities and the script array in integers: 4 entities request 24 elements. The
// records are viewed in place, not copied.
const LpPickRecord* lpBltRecords(DbBltArgs& a, int k, int count) {
  return reinterpret_cast<const LpPickRecord*>(a.ia(k, 6 * lpBltCount(count)));
}

}  // namespace

// Evaluated lists.
DB_BLT_STATUS(SmBltLpEval, "s i I", LpEvalToHandleKVS(a.s(0), a.i(1), a.I(2)))
DB_BLT_STATUS(SmBltLpEvalCleanup, "i", LpHandleCleanup(a.i(0)))
DB_BLT_STATUS(SmBltLpPrintList, "i", LpHandlePrintList(a.i(0)))
DB_BLT_STATUS(SmBltLpSublistNext, "i", LpHandleSublistNext(a.i(0)))
DB_BLT_STATUS(SmBltLpSublistAttributeGetInt, "i i I[]", LpHandleSublistAttributeGetInt(a.i(0), a.i(1), a.ia(2, 1)))
DB_BLT_STATUS(SmBltLpSublistAttributeGetFloat, "i i R", LpHandleSublistAttributeGetFloat(a.i(0), a.i(1), a.R(2)))
DB_BLT_STATUS(SmBltLpSublistAttributeGetString, "i i i S I",
              LpHandleSublistAttributeGetString(a.i(0), a.i(1), a.i(2), a.S(3, std::max(a.i(2), 0)), a.I(4)))
DB_BLT_STATUS(SmBltLpSublistAttributeGetIntA, "i i i I[] I",
              LpHandleSublistAttributeGetIntArray(a.i(0), a.i(1), a.i(2), a.ia(3, lpBltWords(a.i(2))), a.I(4)))
DB_BLT_STATUS(SmBltLpSublistAttributeGetFloatA, "i i i R[] I",
              LpHandleSublistAttributeGetFloatArray(a.i(0), a.i(1), a.i(2), a.ra(3, lpBltWords(a.i(2))), a.I(4)))
DB_BLT_STATUS(SmBltLpSublistType, "i i I", LpHandleSublistType(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(SmBltLpPrintSublist, "i", LpHandlePrintSublist(a.i(0)))
DB_BLT_STATUS(SmBltLpSublistReset, "i", LpHandleSublistReset(a.i(0)))
DB_BLT_STATUS(SmBltLpSublistFetch, "i i S I", LpHandleSublistFetch(a.i(0), a.i(1), a.S(2, std::max(a.i(1), 0)), a.I(3)))
DB_BLT_STATUS(SmBltLpSublistCount, "i i I", LpHandleSublistCount(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(SmBltLpKeyword, "s i", LpKeywordCode(a.s(0), a.i(1)))
DB_BLT_STATUS(SmBltLpKeywordText, "i i S", SgmGetTableRowText(a.i(0), a.i(1), a.maxLen(2) + 1, a.S(2)))
DB_BLT_STATUS(SmBltLpGeometryText, "i i i[] i S",
              LpGeometryText(a.i(0), a.i(1), a.ia(2, lpBltCount(a.i(1))), a.i(3), a.S(4, std::max(a.i(3), 0))))
DB_BLT_STATUS(SmBltLpPicklistStringCreator, "i[] i i i S I",
              LpPicklistStringCreator(lpBltRecords(a, 0, a.i(1)), a.i(1), a.i(2), a.i(3), a.S(4, std::max(a.i(3), 0)),
                                      a.I(5)))
DB_BLT_STATUS(SmBltLpPicklistStringCreatorV, "i[] i i v",
              LpPicklistStringCreatorV(lpBltRecords(a, 0, a.i(1)), a.i(1), a.i(2), a.v(3)))
DB_BLT_STATUS(SmBltLpSublistAttributeGet, "i i i i I[] I",
              LpHandleSublistAttributeGet(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4, lpBltWords(a.i(3))), a.I(5)))

// Screen picks: the count arrays start at zero.
void SmBltScreenPickedEntitiesCount(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  // The position of a letter group in the format is the index used by the accessors: the geometry
  // classes are argument 2, the two count arrays 6 and 7. When the fetch fails, no status is
  // stored here.
  if (!a.fetch("s i i[] i i i[] I[] I[]", argc, argv)) return;
  int status = 0;
  try {
    // n sizes both geometry arrays and m both FE arrays, so each class has exactly one count slot.
    const long n = lpBltCount(a.i(1)), m = lpBltCount(a.i(4));
    int* geometryCounts = a.ia(6, n);
    int* femCounts = a.ia(7, m);
    // Clears whatever the script's arrays held before, so that a class the routine does not touch
    // reads as 0. The pointers are tested because the fill writes through them directly.
    if (geometryCounts) std::fill_n(geometryCounts, n, 0);
    if (femCounts) std::fill_n(femCounts, m, 0);
    status =
        screenPickedEntitiesCount(a.s(0), a.i(1), a.ia(2, n), a.i(3), a.i(4), a.ia(5, m), geometryCounts, femCounts);
  } catch (const std::bad_alloc&) {
    // This path leaves before finish and before a status is stored.
    DbBltNoRoom();
    return;
  }
  // The arguments are finished only after the routine has written its results, and the status is
  // stored last.
  a.finish();
  DbBltStoreStatus(result, status);
}

// The entity lists are sized by a count of the same pick first, so that
// the routine never writes past the script's arrays.
void SmBltScreenPickedEntitiesGet(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  // Thirteen arguments, indices 0 to 12: the classes are at 2 and 5, the piece count at 7 and the
  // five result arrays at 8 to 12.
  if (!a.fetch("s i i[] i i i[] i I I[] I[] I[] I[] I[]", argc, argv)) return;
  int status = 0;
  try {
    const long n = lpBltCount(a.i(1)), m = lpBltCount(a.i(4));
    const int* geometryClasses = a.ia(2, n);
    const int* femClasses = a.ia(5, m);
    // The extra element keeps data() pointing at real storage when a class list is empty. These
    // counts are private to this function; the script's own count arrays are arguments 9 and 10.
    std::vector<int> geometryCounts(static_cast<std::size_t>(n) + 1, 0), femCounts(static_cast<std::size_t>(m) + 1, 0);
    // Stays 0 when the counting call fails. The fetch below is still made, with the entity arrays
    // requested at size 0, and its status is the one the script sees.
    long total = 0;
    if (screenPickedEntitiesCount(a.s(0), a.i(1), geometryClasses, a.i(3), a.i(4), femClasses, geometryCounts.data(),
                                  femCounts.data()) == 0) {
      // Geometry counts 2 and 1 with an FE count of 3 give a total of 6. Argument 8 is then
      // requested with 24 integers, four per entity, and arguments 11 and 12 with 6 each.
      for (long k = 0; k < n; ++k) total += geometryCounts[static_cast<std::size_t>(k)];
      for (long k = 0; k < m; ++k) total += femCounts[static_cast<std::size_t>(k)];
    }
    // Set before the call, so the script variable has a defined value even if the routine returns
    // early.
    int* pieceCount = a.I(7);
    *pieceCount = 0;
    // Both calls must get the same pick name, classes and options, since the sizes requested here
    // hold only for the selection that was counted.
    status = screenPickedEntitiesGet(a.s(0), a.i(1), geometryClasses, a.i(3), a.i(4), femClasses, a.i(6), pieceCount,
                                     a.ia(8, 4 * total), a.ia(9, n), a.ia(10, m), a.ia(11, total), a.ia(12, total));
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  a.finish();
  DbBltStoreStatus(result, status);
}

// Pick-list utilities: the resulting text goes into the last variable.
DB_BLT_STATUS(SmBltLpSubStrByKeyword, "s s i v", LpSubStrByKeywordKVS(a.s(0), a.s(1), a.i(2), a.v(3)))
DB_BLT_STATUS(SmBltListRemDuplicate, "s v", LpStrRemDuplKVS(a.s(0), a.v(1)))
DB_BLT_STATUS(SmBltListIntersect, "s s v", LpStrIntersectKVS(a.s(0), a.s(1), a.v(2)))
DB_BLT_STATUS(SmBltListFilterByEntShape, "s i i i i i i i i i i i i i i v",
              LpSubStrByEntShapeKVS(a.s(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9),
                                    a.i(10), a.i(11), a.i(12), a.i(13), a.i(14), a.v(15)))
DB_BLT_STATUS(SmBltListFilterByPresence, "s s s v", LpStrSelIfExistKVS(a.s(0), a.s(1), a.s(2), a.v(3)))
DB_BLT_STATUS(SmBltArrInt1dToLpStrAsIs, "i i i i[] v",
              ArrInt1dToLpStr_AsIsKVS(a.i(0), a.i(1), a.i(2), a.ia(3, lpBltCount(a.i(2))), a.v(4)))
DB_BLT_STATUS(SmBltArrInt1dToLpStr, "i i i i[] v",
              ArrInt1dToLpStrKVS(a.i(0), a.i(1), a.i(2), lpBltIdsCopy(a, 3, a.i(2)).data(), a.v(4)))

void LpBltEvalListRegister() {
  // Each row ties a script name to its wrapper; a wrapper without a row is not registered by this
  // function. The table is static and so stays valid after the function returns.
  static const DbBltRow rows[] = {
      {"lp_eval", SmBltLpEval},
      {"lp_eval_cleanup", SmBltLpEvalCleanup},
      {"lp_print_list", SmBltLpPrintList},
      {"lp_sublist_next", SmBltLpSublistNext},
      {"lp_sublist_attribute_get_int", SmBltLpSublistAttributeGetInt},
      {"lp_sublist_attribute_get_float", SmBltLpSublistAttributeGetFloat},
      {"lp_sublist_attribute_get_string", SmBltLpSublistAttributeGetString},
      {"lp_sublist_attribute_get_inta", SmBltLpSublistAttributeGetIntA},
      {"lp_sublist_attribute_get_floata", SmBltLpSublistAttributeGetFloatA},
      {"lp_sublist_type", SmBltLpSublistType},
      {"lp_print_sublist", SmBltLpPrintSublist},
      {"lp_sublist_reset", SmBltLpSublistReset},
      {"lp_sublist_fetch", SmBltLpSublistFetch},
      {"lp_sublist_count", SmBltLpSublistCount},
      {"lp_keyword", SmBltLpKeyword},
      {"lp_keyword_text", SmBltLpKeywordText},
      {"lp_geometry_text", SmBltLpGeometryText},
      {"lp_picklist_string_creator", SmBltLpPicklistStringCreator},
      {"lp_picklist_string_creator_v", SmBltLpPicklistStringCreatorV},
      {"lp_sublist_attribute_get", SmBltLpSublistAttributeGet},
  };
  // The number of rows is taken from the array itself, so a row can be added or removed without
  // another edit.
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// Kept as a group of its own, so the screen picks can be registered apart from the evaluated
// lists.
void LpBltScreenPickRegister() {
  static const DbBltRow rows[] = {
      {"screen_picked_entities_count", SmBltScreenPickedEntitiesCount},
      {"screen_picked_entities_get", SmBltScreenPickedEntitiesGet},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void LpBltPicklistUtilRegister() {
  // The names here are what scripts call; renaming one breaks those scripts even though the C++
  // code still builds.
  static const DbBltRow rows[] = {
      {"lp_sub_str_by_keyword", SmBltLpSubStrByKeyword},
      {"list_rem_duplicate", SmBltListRemDuplicate},
      {"list_intersect", SmBltListIntersect},
      {"list_filter_by_ent_shape", SmBltListFilterByEntShape},
      {"list_filter_by_presence", SmBltListFilterByPresence},
      {"arr_int_1d_to_lp_str_as_is", SmBltArrInt1dToLpStrAsIs},
      {"arr_int_1d_to_lp_str", SmBltArrInt1dToLpStr},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// A new group of built-ins has to be called here as well to be registered along with the others.
void LpBltRegisterAll() {
  LpBltEvalListRegister();
  LpBltScreenPickRegister();
  LpBltPicklistUtilRegister();
}

// Passes the function on without calling it; the rows are added when the registrar is run.
void LpBltRegister() { SmBltAddRegistrar(LpBltRegisterAll); }

// By-reference entries.
int LP_PRINT_LIST(const int* handle) { return LpHandlePrintList(*handle); }
// Like the other by-reference entries, this one reads its scalar arguments through their addresses
// without a test, so each must point at a valid integer.
int LP_PRINT_SUBLIST(const int* handle) { return LpHandlePrintSublist(*handle); }
int LP_SUBLIST_RESET(const int* handle) { return LpHandleSublistReset(*handle); }

// The handle and code are read here, while the address of the result goes straight to the routine,
// which writes the caller's variable.
int LP_SUBLIST_ATTRIBUTE_GET_INT(const int* handle, const int* code, int* value) {
  return LpHandleSublistAttributeGetInt(*handle, *code, value);
}

int LP_SUBLIST_ATTRIBUTE_GET_FLOAT(const int* handle, const int* code, float* value) {
  return LpHandleSublistAttributeGetFloat(*handle, *code, value);
}

// A text argument arrives as an address followed by its length by value. The length describes the
// caller's variable, whereas size is what the caller asks for.
int LP_SUBLIST_ATTRIBUTE_GET_STRING(const int* handle, const int* code, const int* size, char* text, int textLength,
                                    int* length) {
  DbRefTextOut out(text, textLength, false);
  // The smaller of the two limits is passed: a size of 200 with a 72-character variable gives 72,
  // so the routine is not told of more room than the variable has.
  return LpHandleSublistAttributeGetString(*handle, *code, std::min(*size, textLength), out.c_str(), length);
}

int LP_SUBLIST_FETCH(const int* handle, const int* size, char* text, int textLength, int* length) {
  DbRefTextOut out(text, textLength, false);
  // Same limit as for the string attribute: a size of 40 with a 72-character variable stays 40.
  return LpHandleSublistFetch(*handle, std::min(*size, textLength), out.c_str(), length);
}

int LP_KEYWORD(const char* text, int textLength, const int* row) {
  // The routine expects a C string, while the caller supplies characters and a length. The
  // converted text must stay alive until the routine returns, hence the named local.
  DbRefText in(text, textLength);
  return LpKeywordCode(in.c_str(), *row);
}

int SGM_GET_TABLE_ROW_TEXT(const int* code, const int* row, char* text, int textLength) {
  DbRefTextOut out(text, textLength, false);
  // There is no size argument here, and the routine is told one more than the text length, 41 for
  // a 40-character variable. The built-in lp_keyword_text passes its size in the same way, unlike
  // the entries that take a size.
  return SgmGetTableRowText(*code, *row, textLength + 1, out.c_str());
}

int LP_GEOMETRY_TEXT(const int* classCode, const int* count, const int* ids, const int* size, char* text,
                     int textLength) {
  DbRefTextOut out(text, textLength, false);
  // The ids go to the routine as the caller's own array, so it must hold at least count elements.
  return LpGeometryText(*classCode, *count, ids, std::min(*size, textLength), out.c_str());
}

// The script variable is reached through a second pointer, and the text goes into it, so neither a
// size nor a text length is needed.
int LP_GEOMETRY_TEXT_V(const int* classCode, const int* count, const int* ids, SmValue* const* value) {
  return LpGeometryTextV(*classCode, *count, ids, *value);
}

int LP_PICKLIST_STRING_CREATOR(const int* records, const int* count, const int* sort, const int* size, char* text,
                               int textLength, int* length) {
  DbRefTextOut out(text, textLength, false);
  // The count is in entities: with 2, the routine is given 12 integers, in the member order of
  // LpPickRecord. The size assertion at the top covers this cast too.
  return LpPicklistStringCreator(reinterpret_cast<const LpPickRecord*>(records), *count, *sort,
                                 std::min(*size, textLength), out.c_str(), length);
}

int LP_PICKLIST_STRING_CREATOR_V(const int* records, const int* count, const int* sort, SmValue* const* value) {
  // This entry uses LpPicklistStringCreatorV2, while the built-in lp_picklist_string_creator_v
  // uses LpPicklistStringCreatorV; look at both when changing how the text is built.
  return LpPicklistStringCreatorV2(reinterpret_cast<const LpPickRecord*>(records), *count, *sort, *value);
}

int LP_PICKLIST_DECODER_WO_LKUP(const char* text, int textLength, const void* base, int* count, MemWordIndex* index) {
  *count = 0;
  *index = 0;
  // Both outputs were zeroed first, so they read as an empty result if the decoder fails before
  // setting them.
  DbRefText in(text, textLength);
  return LpPicklistDecoderWoLkup(in.c_str(), base, count, index);
}

int LP_PICKLIST_DECODER_WO_LKUP_PREFIXED(const char* keyword, int keywordLength, const char* text, int textLength,
                                         const void* base, int* count, MemWordIndex* index) {
  *count = 0;
  *index = 0;
  // Keyword and text have separate lengths and need separate conversions; both locals live until
  // the decoder returns.
  DbRefText inKeyword(keyword, keywordLength);
  DbRefText inText(text, textLength);
  return LpPicklistDecoderWoLkupPrefixed(inKeyword.c_str(), inText.c_str(), base, count, index);
}

int LP_PICKLIST_DECODER_W_LKUP(const char* text, int textLength, const void* base, int* count, MemWordIndex* index) {
  *count = 0;
  *index = 0;
  // Takes the same arguments and zeroes the same outputs as the entry without lookup; only the
  // decoder called differs.
  DbRefText in(text, textLength);
  return LpPicklistDecoderWLkup(in.c_str(), base, count, index);
}
