// Command-language forms of the pick-list text utilities: the text is made,
// stored into the script string value and freed.
#include <string>

#include "lp/util/lptextutil.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/strutil.h"

namespace {

// Stores the made text (status st) into out and frees it.
int lpTextKvsStore(int st, char* text, SmValue* out, const char* callee, const char* origin) {
  // callee names the step that failed: the text utility when st arrives non-zero, StrToSymb when
  // only the storing fails. A failed text is not stored, so out keeps what it had. The text is
  // freed on both paths, and callers must not use it after this call.
  if (st == 0) {
    st = StrToSymb(text, out);
    if (st != 0) callee = "StrToSymb";
  }
  if (st != 0) {
    const std::string message = std::string("status!=0 for ") + callee + "()";
    WarnUserKVS(st, message.c_str(), origin);
  }
  MEM_FREE(MEM_APPL_APP, text);
  return st;
}

}  // namespace

int LpSubStrByKeywordKVS(const char* text, const char* keyword, int caseFlag, SmValue* out) {
  // made has to start as null, because the utility first frees whatever its output pointer holds.
  char* made = nullptr;
  const int st = LpSubStrByKeyword(text, keyword, caseFlag, &made);
  return lpTextKvsStore(st, made, out, "LpSubStrByKeyword", "LpSubStrByKeyword");
}

int LpStrRemDuplKVS(const char* text, SmValue* out) {
  char* made = nullptr;
  int room = 0;
  // LpStrRemDupl works on its argument in place and frees it, so the constant input is first
  // copied into a text of its own. A null input is treated as empty.
  int st = StrCatWithMemReAlloc(&made, text ? text : "", &room, 0);
  if (st != 0) return lpTextKvsStore(st, made, out, "StrCatWithMemReAlloc", "LpStrRemDupl");
  st = LpStrRemDupl(&made);
  return lpTextKvsStore(st, made, out, "LpStrRemDupl", "LpStrRemDupl");
}

int LpStrIntersectKVS(const char* a, const char* b, SmValue* out) {
  char* made = nullptr;
  const int st = LpStrIntersect(a, b, &made);
  return lpTextKvsStore(st, made, out, "LpStrIntersect", "LpStrIntersect");
}

int LpSubStrByEntShapeKVS(const char* text, int vertex, int edge, int face, int body, int shape1, int shape2,
                          int shape3, int shape4, int shape5, int shape7, int shape8, int node, int mpc, int other,
                          SmValue* out) {
  char* made = nullptr;
  // There is no argument for shape 6; when only some shapes are chosen, such elements follow the
  // other flag.
  const int st = LpSubStrByEntShape(text, vertex, edge, face, body, shape1, shape2, shape3, shape4, shape5, shape7,
                                    shape8, node, mpc, other, &made);
  return lpTextKvsStore(st, made, out, "LpSubStrByEntShape", "LpSubStrByEntShape");
}

int LpStrSelIfExistKVS(const char* a, const char* type, const char* b, SmValue* out) {
  char* made = nullptr;
  // An unknown type makes the utility warn and return -1 without a text, so a second message
  // follows from lpTextKvsStore.
  const int st = LpStrSelIfExist(a, type, b, &made);
  return lpTextKvsStore(st, made, out, "LpStrSelIfExist", "LpStrSelIfExist");
}

int ArrInt1dToLpStr_AsIsKVS(int entityClass, int subclass, int count, const int* ids, SmValue* out) {
  char* made = nullptr;
  const int st = ArrInt1dToLpStr_AsIs(entityClass, subclass, count, ids, &made);
  return lpTextKvsStore(st, made, out, "ArrInt1dToLpStr_AsIs", "ArrInt1dToLpStr_AsIs");
}

int ArrInt1dToLpStrKVS(int entityClass, int subclass, int count, int* ids, SmValue* out) {
  char* made = nullptr;
  // ids is reordered in place, and count is passed by value, so the caller does not learn how many
  // unique ids remain.
  const int st = ArrInt1dToLpStr(entityClass, subclass, count, ids, &made);
  return lpTextKvsStore(st, made, out, "ArrInt1dToLpStr", "ArrInt1dToLpStr");
}
