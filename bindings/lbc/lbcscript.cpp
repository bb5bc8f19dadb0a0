// Script-facing LBC queries.
#include "bindings/lbc/lbcscript.h"

#include <string>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcidsbytype.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/util/dbhooks.h"
#include "fields/eval/fldtable.h"
#include "utilities/array/arr.h"
#include "bindings/kvs/arrsymb.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/strutil.h"

namespace {

// Application number passed with each allocation and release in these helpers; a block must be
// given back under the number it was taken with.
constexpr int kLsApp = 25;
constexpr int kLsNoMemory = 2001082;
// Name under which lsFail reports: the failures arise in the helper lsValues, but the warnings
// carry the name of the public function the script author knows.
constexpr const char* kLsValueOrigin = "GetLbcVarValue";

// The argument must be the address of a pointer that is null or holds a block of application 25.
// The pointer is nulled afterwards, so a second release of the same variable does nothing.
template <class T>
void lsFree(T** block) {
  if (*block) MemFree(kLsApp, *block, __FILE__, __LINE__);
  *block = nullptr;
}

// At least one element is requested, so a null result can be read as lack of memory even when n is
// 0. For int, n = 5 requests five elements and n = 0 requests one. The contents are not set here.
template <class T>
T* lsAlloc(int n) {
  return static_cast<T*>(MemAlloc(kLsApp, static_cast<unsigned>(n > 0 ? n : 1) * sizeof(T), __FILE__, __LINE__));
}

// The five result arrays of GetLbcVarValue.
struct LsArrays {
  // Each member is the address of the caller's pointer, not the array itself, so allocating,
  // resizing and releasing act directly on the caller's variables.
  int** types;
  int** ids;
  int** subs;
  int** positions;
  double** values;
  void release() {
    lsFree(types);
    lsFree(ids);
    lsFree(subs);
    lsFree(positions);
    lsFree(values);
  }
};

// The four value walks, by dynamic flag and vector form.
enum LsKind { kLsSS, kLsSV, kLsDS, kLsDV };
// Indexed by LsKind, as is kLsOverflowText below: a change in the order of the enumerators must be
// made in both tables too.
const char* const kLsStartText[] = {"status!=0 for DbFGetAllFemSSbyId()", "status!=0 for DbFGetAllFemSVbyId()",
                                    "status!=0 for DbFGetAllFemDSbyId()", "status!=0 for DbFGetAllFemDVbyId()"};
const char* const kLsOverflowText[] = {
    "( lbc_fem_qtt < *p_fe_ent_qtt+1 ) for Static-Scalar", "( lbc_fem_qtt < *p_fe_ent_qtt+1 ) for Static-Vector",
    "( lbc_fem_qtt < *p_fe_ent_qtt+1 ) for Dynamic-Scalar", "( lbc_fem_qtt < *p_fe_ent_qtt+1 ) for Dynamic-Vector"};

// Begins the walk that lsNext advances. The next routines receive no LBC id and so depend on this
// start; both steps must be given the same kind.
int lsStart(LsKind kind, int lbcId) {
  switch (kind) {
    case kLsSS:
      return DbFGetAllFemSSbyId(lbcId);
    case kLsSV:
      return DbFGetAllFemSVbyId(lbcId);
    case kLsDS:
      return DbFGetAllFemDSbyId(lbcId);
    default:
      return DbFGetAllFemDVbyId(lbcId);
  }
}

// One value of the walk: the chosen component and its field (0 static).
struct LsValue {
  int variableId = 0, type = 0, id = 0, sub = 0, position = 0, region = 0, field = 0;
  float value = 0.0f, scale = 1.0f;
  bool present = true;
};

// Reads the next entry into v and reduces a vector to one component; false when the library
// returns a nonzero status. For the vector kinds component must be 1 to 3, as it indexes the local
// arrays; scalar kinds ignore it.
bool lsNext(LsKind kind, int component, int nullVectorFlag, LsValue& v) {
  float values[3] = {0, 0, 0};
  int fields[3] = {0, 0, 0}, nulls[3] = {0, 0, 0};
  int st = 0;
  switch (kind) {
    case kLsSS:
      st = DbFGetNextFemSSbyId(&v.variableId, &v.type, &v.id, &v.sub, &values[0], &v.scale, &v.position, &v.region);
      break;
    case kLsSV:
      st = DbFGetNextFemSVbyId(&v.variableId, &v.type, &v.id, &v.sub, values, nulls, &v.scale, &v.position, &v.region);
      break;
    case kLsDS:
      st = DbFGetNextFemDSbyId(&v.variableId, &v.type, &v.id, &v.sub, &values[0], &fields[0], &v.scale, &v.position,
                               &v.region);
      break;
    default:
      st = DbFGetNextFemDVbyId(&v.variableId, &v.type, &v.id, &v.sub, values, fields, nulls, &v.scale, &v.position,
                               &v.region);
      break;
  }
  if (st != 0) return false;
  const bool vector = kind == kLsSV || kind == kLsDV;
  // Component 2 of a vector reads index 1. A scalar walk fills only index 0, so that index is used
  // whatever component was asked for.
  const int c = vector ? component - 1 : 0;
  v.value = values[c];
  v.field = fields[c];
  // A scalar is present in every case. A vector component with null mark 0 is present; with mark
  // -1 it is present only when nullVectorFlag is 0; any other mark makes the caller skip the
  // entry.
  v.present = !vector || nulls[c] == 0 || (nulls[c] == -1 && nullVectorFlag == 0);
  return true;
}

int lsFail(int status, const std::string& text) {
  WarnUser(status, text.c_str(), kLsValueOrigin);
  return status;
}

// GetLbcVarValue after the arrays were cleared; fills them with n entries.
int lsValues(const char* lbcName, const char* varLabel, int component, const double* indep1, const double* indep2,
             const char* regionFilter, int* count, LsArrays& out, int** fieldIds) {
  // These early returns of 0 are a valid empty result: the caller has already nulled the arrays
  // and set the count to 0.
  if (!lbcName || !*lbcName || !varLabel || !*varLabel) return 0;
  // The range check protects the component index in lsNext. It also applies to scalar variables,
  // and it comes before the filter test, so a component of 4 is reported even with an empty
  // filter.
  if (component < 1) return lsFail(-1, "lbc_var_component=" + std::to_string(component) + " is <1");
  if (component > 3) return lsFail(-1, "lbc_var_component=" + std::to_string(component) + " is >3");
  if (!regionFilter || !*regionFilter) return 0;

  int lbcId = 0;
  if (int st = DbFGetLbcId(lbcName, &lbcId))
    return lsFail(st, std::string("L/BC name '") + lbcName + "' does not exist.  status!=0 for DbFGetLbcId()");
  char name[DB_LBC_NAME_MAX + 1] = "";
  int typeId = 0, category = 0, dim = 0, frame = 0, dynamic = 0;
  if (int st = DbFGetLbc(lbcId, name, &typeId, &category, &dim, &frame, &dynamic))
    return lsFail(st, "status!=0 for DbGetLbc_New()");
  int variableId = 0;
  int st = DbFGetLbcVarDefn(typeId, category, dim, varLabel, &variableId);
  // A label that this kind of LBC does not define is no error: nothing is warned and the result
  // stays empty.
  if (st == LBC_STS_NOT_FOUND) return 0;
  if (st) return lsFail(st, "status!=0 for DbFGetLbcVarDefn()");
  char label[32] = "";
  int order = 0, databoxType = 0, scalarOrVector = 0, nullVectorFlag = 0;
  if ((st = DbGetLbcDataFormDefn(typeId, category, dim, variableId, label, &order, &databoxType, &scalarOrVector,
                                 &nullVectorFlag)))
    return lsFail(st, "status!=0 for DbGetLbcDataFormDefn()");
  // The evaluation comes before the count and the walk, so that both see the FE entities it
  // produces. The count n then sizes all the arrays.
  if ((st = dbLbcEvalHooks().evaluateForGraphics(lbcId))) return lsFail(st, "status!=0 for LbcEvalFemLbc()");
  int n = 0;
  if ((st = DbGetLbcFemCount(lbcId, &n))) return lsFail(st, "status!=0 for DbFGetLbcFemCount()");

  // A failure from here on may leave some arrays allocated. Nothing is freed in this function;
  // GetLbcVarValue releases the field ids and, on a nonzero status, the five result arrays.
  if (!(*fieldIds = lsAlloc<int>(n))) return lsFail(kLsNoMemory, "Unable to allocate memory for a_fe_ent_field_id");
  if (!(*out.types = lsAlloc<int>(n))) return lsFail(kLsNoMemory, "Unable to allocate memory for *pa_fe_ent_type");
  if (!(*out.ids = lsAlloc<int>(n))) return lsFail(kLsNoMemory, "Unable to allocate memory for *pa_fe_ent_id");
  if (!(*out.subs = lsAlloc<int>(n)))
    return lsFail(kLsNoMemory, "Unable to allocate memory for *pa_fe_ent_face_or_edge_id");
  if (!(*out.positions = lsAlloc<int>(n)))
    return lsFail(kLsNoMemory, "Unable to allocate memory for *pa_fe_ent_node_pos");
  if (!(*out.values = lsAlloc<double>(n))) return lsFail(kLsNoMemory, "Unable to allocate memory for *pa_fe_ent_val");

  // Region d is selected when its digit occurs in the filter.
  bool selected[10] = {};
  // The filter is searched for single digits and not read as a number: "103" selects regions 0, 1
  // and 3, and the order or repetition of digits makes no difference.
  for (int d = 0; d < 10; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), '\0'};
    int index = -1;
    if ((st = StrSubStrIndex(regionFilter, digit, 1, &index))) return lsFail(st, "status!=0 for StrSubStrIndex()");
    selected[d] = index >= 0;
  }

  const bool vector = scalarOrVector == 1;
  // A nonzero dynamic flag with scalarOrVector 1 gives kLsDV; the flag 0 with any other form gives
  // kLsSS.
  const LsKind kind = dynamic ? (vector ? kLsDV : kLsDS) : (vector ? kLsSV : kLsSS);
  if ((st = lsStart(kind, lbcId))) return lsFail(st, kLsStartText[kind]);
  LsValue v;
  while (lsNext(kind, component, nullVectorFlag, v)) {
    // The walk covers the whole LBC, so entries of other variables are dropped here. The region
    // range is tested before selected is indexed, and that order must stay.
    if (v.variableId != variableId || v.region < 0 || v.region > 9 || !selected[v.region] || !v.present) continue;
    // Tested before the write, so at most n entries are stored even if the walk yields more
    // matches than the count promised.
    if (*count >= n) return lsFail(-1, kLsOverflowText[kind]);
    // One index serves all six arrays, which keeps them parallel.
    const int i = (*count)++;
    (*out.types)[i] = v.type;
    (*out.ids)[i] = v.id;
    (*out.subs)[i] = v.sub;
    (*out.positions)[i] = v.position;
    (*out.values)[i] = static_cast<double>(v.value) * static_cast<double>(v.scale);
    (*fieldIds)[i] = v.field;
  }

  // One dynamic field, evaluated once, scales every entry that uses it.
  int evaluatedField = 0;
  // Field ids of 0 or less mark static entries and leave the value alone. With fields 0, 7, 7 the
  // field 7 is evaluated once and multiplies the last two values; with 7, 9 the second id ends the
  // call with -1, because only one factor is kept.
  double factor = 1.0;
  for (int i = 0; i < *count; ++i) {
    const int field = (*fieldIds)[i];
    if (field <= 0) continue;
    if (evaluatedField == 0) {
      if ((st = GetFldValDynamic(field, indep1, indep2, &factor)))
        return lsFail(st, "status!=0 for GetFldValDynamic()");
      evaluatedField = field;
    } else if (field != evaluatedField) {
      return lsFail(-1, "More than 1 field evaluation needed");
    }
    (*out.values)[i] *= factor;
  }

  // The arrays were sized for every entity of the LBC and are now cut to the matches: with n = 100
  // and 12 matches, each goes from 100 to 12 entries. The field ids are scratch and are not
  // resized.
  if ((st = ArrInt1dResize(out.types, n, *count, 0))) return lsFail(st, "status!=0 for ArrInt1dResize(pa_fe_ent_type)");
  if ((st = ArrInt1dResize(out.ids, n, *count, 0))) return lsFail(st, "status!=0 for ArrInt1dResize(pa_fe_ent_id)");
  if ((st = ArrInt1dResize(out.subs, n, *count, 0)))
    return lsFail(st, "status!=0 for ArrInt1dResize(pa_fe_ent_face_or_edge_id)");
  if ((st = ArrInt1dResize(out.positions, n, *count, 0)))
    return lsFail(st, "status!=0 for ArrInt1dResize(pa_fe_ent_node_pos)");
  if ((st = ArrDbl1dResize(out.values, n, *count, 0.0))) return lsFail(st, "status!=0 for ArrDbl1dResize()");
  return 0;
}

}  // namespace

int GetLbcIdForTypeKVS(int nameCount, const char* const* names, int* idCount, SmValue* ids) {
  constexpr const char* origin = "GetLbcIdForTypeKVS";
  int* block = nullptr;
  int st = GetLbcIdForType(nameCount, names, idCount, &block);
  // The conversion runs only after a successful query, and its own status then becomes the result.
  if (st != 0) {
    WarnUser(st, "status!=0 for GetLbcIdForType()", origin);
  } else if ((st = ArrInt1dToSymb(*idCount, block, 1, ids)) != 0) {
    WarnUser(st, "status!=0 for ArrInt1dToSymb()", origin);
  }
  // Reached on success and failure alike; the script array is filled from the block, which is not
  // handed out.
  lsFree(&block);
  return st;
}

int GetLbcVarValue(const void* reserved, const char* lbcName, const char* varLabel, int component, const double* indep1,
                   const double* indep2, const char* regionFilter, int* count, int** entityTypes, int** entityIds,
                   int** faceOrEdgeIds, int** nodePositions, double** values) {
  (void)reserved;
  LsArrays out{entityTypes, entityIds, faceOrEdgeIds, nodePositions, values};
  // Runs before any check, so the caller's five pointers must be null or hold earlier results; an
  // uninitialised pointer would be released as if it were a block.
  out.release();
  *count = 0;
  int* fieldIds = nullptr;
  const int st = lsValues(lbcName, varLabel, component, indep1, indep2, regionFilter, count, out, &fieldIds);
  lsFree(&fieldIds);
  // On failure the partly filled arrays are dropped, so the caller gets either a complete result
  // or nulls with count 0. An empty success is released as well, since lsAlloc reserves an element
  // even for none.
  if (st != 0) {
    out.release();
    *count = 0;
  } else if (*count == 0) {
    out.release();
  }
  return st;
}

int GetLbcVarValueC(const char* lbcName, const char* varLabel, int component, const float* indep1, const float* indep2,
                    const char* regionFilter, int* count, SmValue* typeSymbol, SmValue* idSymbol,
                    SmValue* faceOrEdgeSymbol, SmValue* nodePositionSymbol, SmValue* valueSymbol) {
  constexpr const char* origin = "GetLbcVarValueC";
  // A missing independent variable counts as 0.0, so GetLbcVarValue gets two usable addresses in
  // every case.
  const double first = indep1 ? *indep1 : 0.0, second = indep2 ? *indep2 : 0.0;
  int *types = nullptr, *ids = nullptr, *subs = nullptr, *positions = nullptr;
  double* values = nullptr;
  int st = GetLbcVarValue(nullptr, lbcName, varLabel, component, &first, &second, regionFilter, count, &types, &ids,
                          &subs, &positions, &values);
  // The chain stops at the first failure, and that status is returned. Script arrays stored before
  // it are not undone here.
  if (st != 0) {
    WarnUser(st, "status!=0 for GetLbcVarValue()", origin);
  } else if ((st = ArrInt1dToSymb(*count, types, 1, typeSymbol))) {
    WarnUser(st, "status!=0 for ArrInt1dToSymb(pa_sym_fe_ent_type)", origin);
  } else if ((st = ArrInt1dToSymb(*count, ids, 1, idSymbol))) {
    WarnUser(st, "status!=0 for ArrInt1dToSymb(pa_sym_fe_ent_id)", origin);
  } else if ((st = ArrInt1dToSymb(*count, subs, 1, faceOrEdgeSymbol))) {
    WarnUser(st, "status!=0 for ArrInt1dToSymb(pa_sym_fe_ent_face_or_edge_id)", origin);
  } else if ((st = ArrInt1dToSymb(*count, positions, 1, nodePositionSymbol))) {
    WarnUser(st, "status!=0 for ArrInt1dToSymb(pa_sym_fe_ent_node_pos)", origin);
  } else if ((st = ArrDbl1dToSymb(*count, values, 1, valueSymbol))) {
    WarnUser(st, "status!=0 for ArrInt1dToSymb(pa_sym_fe_ent_val)", origin);
  }
  // The C arrays are only intermediate. After a failed query the pointers are already null and
  // these calls do nothing.
  lsFree(&types);
  lsFree(&ids);
  lsFree(&subs);
  lsFree(&positions);
  lsFree(&values);
  return st;
}

int GetLbcVarValueKVS(const char* lbcName, const char* varLabel, int component, float indep1, float indep2,
                      const char* regionFilter, int* count, SmValue* typeSymbol, SmValue* idSymbol,
                      SmValue* faceOrEdgeSymbol, SmValue* nodePositionSymbol, SmValue* valueSymbol) {
  // The by-value arguments live until the call returns, so their addresses can be passed on. A
  // failure is warned about once at each level, which leaves a trace of the call path.
  const int st = GetLbcVarValueC(lbcName, varLabel, component, &indep1, &indep2, regionFilter, count, typeSymbol,
                                 idSymbol, faceOrEdgeSymbol, nodePositionSymbol, valueSymbol);
  if (st != 0) WarnUser(st, "status!=0 for GetLbcVarValueC()", "GetLbcVarValueKVS");
  return st;
}
