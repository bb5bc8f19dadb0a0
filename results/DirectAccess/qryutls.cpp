#include "results/DirectAccess/qryutls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "results/DirectAccess/drastore.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int qryNoVariable = 10002;

void qryField(char* field, int width, const std::string& text) {
  const size_t n = text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', static_cast<size_t>(width) - n);
}

std::string qryTrim(const char* text) {
  std::string s = text ? text : "";
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

int qryCompareVars(const void* a, const void* b) {
  return static_cast<const QryGlobalVar*>(a)->id - static_cast<const QryGlobalVar*>(b)->id;
}

}  // namespace

const char* QryUtlsGlobalVarName(int row) {
  static const char* const names[] = {"Design Cycle", "Adaptive Cycle",      "Mode number",   "Time",
                                      "Frequency",    "Percent of Load",     "Damping Ratio", "Eigenvalue",
                                      "Eigenvalue",   "Critical load factor"};
  return row >= 1 && row <= 10 ? names[row - 1] : nullptr;
}

DraListNode* QryUtlsAddGlobalVar(DraListNode* list, int id, float value, const char* name, int* status) {
  *status = 0;
  for (DraListNode* n = list; n; n = n->next) {
    auto* v = static_cast<QryGlobalVar*>(n->item);
    if (v->id == id) {
      v->value = value;
      return list;
    }
  }
  auto* v = static_cast<QryGlobalVar*>(MEM_ALLOC(MEM_APPL_RES, sizeof(QryGlobalVar)));
  if (!v) {
    *status = 1;
    return list;
  }
  v->id = id;
  v->value = value;
  std::snprintf(v->name, sizeof v->name, "%s", name ? name : "");
  DraListNode* head = DraListInsert(list, v, qryCompareVars, status);
  if (*status != 0) MEM_FREE(MEM_APPL_RES, v);
  return head;
}

float QryUtlsGetGlobalVarValue(const DraListNode* list, int id, int* status) {
  for (const DraListNode* n = list; n; n = n->next) {
    const auto* v = static_cast<const QryGlobalVar*>(n->item);
    if (v->id == id) {
      *status = 0;
      return v->value;
    }
  }
  *status = qryNoVariable;
  return 0.0f;
}

void QryUtlsFreeGlobalVars(DraListNode* list) {
  for (DraListNode* n = list; n; n = n->next) MEM_FREE(MEM_APPL_RES, n->item);
  DraListFree(list);
}

void QryUtlsBuildLoadCaseTitle(int, int, int, int analysisCode, int loadCaseId, const char* title, const char* subtitle,
                               const char* label, const char*, float, int, int shortName, char* name, char* description,
                               int* sequence, int* type) {
  const std::string t = qryTrim(title);
  qryField(name, 80, (shortName || t.empty()) ? "Load Case " + std::to_string(loadCaseId) : t);
  qryField(description, 256, t + "\n" + qryTrim(subtitle) + "\n" + qryTrim(label));
  *sequence = 0;
  *type = analysisCode == 2 || analysisCode == 3 ? 2 : 1;
}

void QryUtlsBuildResultCaseTitle(const DraListNode* globalVars, int analysisCode, int designCycle, int, char* title,
                                 int* status) {
  static const char* const kinds[] = {"Static",    "Transient", "Frequency Response", "Normal Modes",
                                      "Nonlinear", "Buckling",  "Complex Modes"};
  std::string text = analysisCode >= 1 && analysisCode <= 7 ? kinds[analysisCode - 1] : "Result";
  if (designCycle > 0) text += ", Design Cycle " + std::to_string(designCycle);
  for (const DraListNode* n = globalVars; n; n = n->next) {
    const auto* v = static_cast<const QryGlobalVar*>(n->item);
    const char* standard = QryUtlsGlobalVarName(v->id);
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(v->value));
    text += ", " + std::string(v->name[0] ? v->name : (standard ? standard : "Variable")) + " = " + value;
  }
  qryField(title, 80, text);
  *status = 0;
}
