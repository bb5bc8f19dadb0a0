/*
 * Builds the fixed-width titles and names of load cases, result cases and result types, and
 * manages the list of global variables that goes into a result-case title. The list holds at most
 * one entry per id when it is built through the add function, and its items are allocated here and
 * released together with it. Text passes through blank-padded fields, and only the result-type
 * names get a terminator.
 */
#include "results/DirectAccess/qryutls.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "results/DirectAccess/drastore.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int qryNoVariable = 10002;

// Cuts text longer than the field and writes no terminator: "Load Case 7" in a field of 80 gives
// 11 characters and 69 blanks.
void qryField(char* field, int width, const std::string& text) {
  const size_t n = text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', static_cast<size_t>(width) - n);
}

// Drops trailing blanks only; a null or all-blank text becomes empty, which lets the title builder
// test for a missing title.
std::string qryTrim(const char* text) {
  std::string s = text ? text : "";
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A negative difference puts a before b, giving ascending ids; ids must be small enough for the
// subtraction not to overflow.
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

// Rows 8 and 9 are the two parts of one eigenvalue and point at each other: row 8 gives form 1 and
// associated row 9, row 9 gives form 2 and row 8.
void QryUtlsGlobalVarForm(int row, int* form, int* associated) {
  *form = row == 9 ? 2 : 1;
  *associated = row == 8 ? 9 : row == 9 ? 8 : 0;
}

DraListNode* QryUtlsAddGlobalVar(DraListNode* list, int id, float value, const char* name, int* status) {
  *status = 0;
  for (DraListNode* n = list; n; n = n->next) {
    auto* v = static_cast<QryGlobalVar*>(n->item);
    if (v->id == id) {
      // Only the value is replaced; the name stored at the first insertion stays, and the name
      // passed now is ignored.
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
  // After a failed insertion the list does not own the new variable, so it is released here.
  if (*status != 0) MEM_FREE(MEM_APPL_RES, v);
  return head;
}

// A stored value may itself be 0, so only the status tells a found variable from an absent one.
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
  // The items go first, because they are reached through the nodes that the next call frees.
  for (DraListNode* n = list; n; n = n->next) MEM_FREE(MEM_APPL_RES, n->item);
  DraListFree(list);
}

void QryUtlsBuildLoadCaseTitle(int, int, int, int analysisCode, int loadCaseId, const char* title, const char* subtitle,
                               const char* label, const char*, float, int, int shortName, char* name, char* description,
                               int* sequence, int* type) {
  const std::string t = qryTrim(title);
  qryField(name, 80, (shortName || t.empty()) ? "Load Case " + std::to_string(loadCaseId) : t);
  // Blank parts keep their line breaks, so the subtitle stays on the second line even without a
  // title. Text beyond 256 characters is cut, the label being lost first.
  qryField(description, 256, t + "\n" + qryTrim(subtitle) + "\n" + qryTrim(label));
  *sequence = 0;
  *type = analysisCode == 2 || analysisCode == 3 ? 2 : 1;
}

// Code 1, design cycle 2 and an unnamed variable 4 of value 0.5 give "Static, Design Cycle 2, Time
// = 0.5", padded to 80 characters.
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
    // The format keeps six significant digits, so 1234567 appears as 1.23457e+06.
    std::snprintf(value, sizeof value, "%g", static_cast<double>(v->value));
    // The variable's own name wins, then the standard name of its row; an id outside 1 to 10
    // without a name appears as "Variable".
    text += ", " + std::string(v->name[0] ? v->name : (standard ? standard : "Variable")) + " = " + value;
  }
  qryField(title, 80, text);
  *status = 0;
}

namespace {

struct QryResultName {
  int id;
  const char* name;
};

// Names of the result quantities the structural-solver client reads.
constexpr QryResultName kPrimaryNames[] = {
    {2, "Shear Panel Forces"},
    {4, "Bar Forces"},
    {6, "Stress Tensor"},
    {8, "Principal Stress Direction"},
    {9, "Principal Strain Direction"},
    {12, "Stress Invariants"},
    {13, "Strain Invariants"},
    {19, "Curvature Invariants"},
    {20, "Principal Curv. Direction"},
    {24, "Applied Loads"},
    {30, "Grid Point Forces"},
    {31, "Grid Point Moments"},
    {62, "Beam Forces"},
    {63, "Beam Stresses"},
    {87, "Displacements"},
    {88, "Constraint Forces"},
    {89, "Eigenvectors"},
    {90, "Velocities"},
    {91, "Accelerations"},
    {92, "Nonlinear Applied Loads"},
    {93, "MPC Constraint Forces"},
    {97, "User Constraint Forces"},
    {98, "Auto Constraint Forces"},
    {114, "Total Heat Transfer"},
    {115, "Touched Body"},
    {116, "Contact Status"},
    {117, "Normal contact force"},
    {118, "Friction contact force"},
    {119, "contact stress"},
    {120, "contact force"},
    {121, "VCCT Crack Growth Release Rate"},
    {122, "VCCT Estimated Crack Growth Direction"},
    {123, "VCCT Crack Tip Local Coordinate System"},
    {124, "Composite Stress"},
};

// These ids are numbered apart from the primary ones: 92 is "Combined" here but "Nonlinear Applied
// Loads" there.
constexpr QryResultName kSecondaryNames[] = {
    {5, "Translational"},
    {6, "Rotational"},
    {7, "Warping Torque"},
    {16, "Force41"},
    {55, "Applied Loads"},
    {78, "Internal Forces"},
    {80, "Constraint Forces"},
    {81, "MPC Forces"},
    {82, "Summation of Forces"},
    {92, "Combined"},
    {150, "Failure Mode for Failure Theory 1"},
    {164, "NonLinear Output"},
};

// The buffer needs 81 bytes. It is blanked and terminated first, and the name is copied without
// its own terminator, so the padding behind it survives; an unknown id leaves 80 blanks.
void qryPadName(const QryResultName* table, std::size_t n, int id, char* name) {
  std::memset(name, ' ', 80);
  name[80] = '\0';
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].id == id) {
      std::memcpy(name, table[i].name, std::strlen(table[i].name));
      return;
    }
}

}  // namespace

void QryGetPrimaryResultName(int id, char* name) { qryPadName(kPrimaryNames, std::size(kPrimaryNames), id, name); }

void QryGetSecondaryResultName(int id, char* name) {
  qryPadName(kSecondaryNames, std::size(kSecondaryNames), id, name);
}
