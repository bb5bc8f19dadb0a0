/*
 * Builds the list of global variables of one result case, such as the frequency and damping of a
 * complex mode, in parallel arrays of names, ids, values and forms. The kind of the load case
 * behind the result case decides which variables there are. The caller sets resultCaseId
 * beforehand, calls DraStvGetGlobalVars and releases the arrays with DraStvFreeGlobalVarsData.
 * DraStvDumpGlobalVarsData prints a filled block.
 */
#include "results/DirectAccess/stvglobalvars.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/memory/mem.h"

namespace {

// Names are blank-padded to this width and carry no terminator.
constexpr int stvGvName = 80;
constexpr int stvGvValues = 6;
constexpr float stvGvTwoPi = 6.28318f;
constexpr float stvGvSmall = 0.001f;

template <class T>
T* stvGvAlloc(int count) {
  return static_cast<T*>(MEM_ALLOC(MEM_APPL_RES, static_cast<unsigned>(static_cast<size_t>(count) * sizeof(T))));
}

// Variable counts by analysis kind 1 to 7.
int stvGvCount(int kind) {
  // Each count must equal the number of fill calls for that kind in DraStvGetGlobalVars, since it
  // sizes the arrays.
  static const int counts[] = {0, 0, 1, 1, 3, 1, 2, 5};
  return kind >= 1 && kind <= 7 ? counts[kind] : 0;
}

// base + row in 32-bit two's-complement arithmetic.
int stvGvId(int base, int row) {
  // Signed overflow is undefined in C++, so the sum is formed unsigned and wraps.
  return static_cast<int>(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(row));
}

int stvGvTimes(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)); }

// Keeps the dump file between calls, so it is requested again only while it is still null.
FILE*& stvGvDump() {
  static FILE* dump = nullptr;
  return dump;
}

}  // namespace

// The damping is |re| divided by the magnitude of the pair, so the sign of re is lost. Example: re
// = -3, im = 4 give a frequency of 4 / 6.28318 = 0.637, s = 25, q = 1 - 16/25 = 0.36 and a damping
// of 0.6.
void DraStvComplexModeValues(float re, float im, float* frequency, float* damping) {
  *frequency = std::fabs(im) / stvGvTwoPi;
  const float s = re * re + im * im;
  // Close to zero the quotient below would be meaningless or a division by zero, so damping is set
  // to 1.
  if (s < stvGvSmall) {
    *damping = 1.0f;
    return;
  }
  // Rounding can push q slightly below zero, hence the test before the root.
  const float q = 1.0f - im * im / s;
  *damping = q > 0.0f ? std::sqrt(q) : 0.0f;
}

int DraStvGetGlobalVars(int database, DraGlobalVarsData* block, int* status) {
  *status = 0;
  // Old pointers are overwritten, not freed, so a block that was filled before must be released
  // first.
  block->count = 0;
  block->ids = block->frames = block->systemTypes = block->numericForms = block->associatedIds = nullptr;
  block->names = nullptr;
  block->values = nullptr;
  // The given database stays current after the call.
  DraStvSetCurrentDatabase(database);
  const int r = block->resultCaseId;
  int loadCaseId = 0, section = 0;
  DraListNode* vars = nullptr;
  if (!DraStvCurrentDatabase() || DraStvGetResultCase(r, &loadCaseId, &section, &vars) != 0) return *status = 1;
  int kind = 0;
  if (!DraStvFindLoadCase(loadCaseId, &kind)) return *status = 1;
  const int m = DraStvCountResultCases(loadCaseId);
  const int n = stvGvCount(kind);
  // A kind without variables is a success with count 0 and null arrays.
  if (n == 0) return 0;

  // Each allocation runs only if the one before succeeded, so testing the last pointer covers all
  // seven. The block receives the pointers before that test so that the free routine can release a
  // partial set.
  char* names = stvGvAlloc<char>(n * stvGvName);
  int* frames = names ? stvGvAlloc<int>(n) : nullptr;
  int* systemTypes = frames ? stvGvAlloc<int>(n) : nullptr;
  float* values = systemTypes ? stvGvAlloc<float>(n * stvGvValues) : nullptr;
  int* forms = values ? stvGvAlloc<int>(n) : nullptr;
  int* ids = forms ? stvGvAlloc<int>(n) : nullptr;
  int* associated = ids ? stvGvAlloc<int>(n) : nullptr;
  block->count = n;
  block->names = names;
  block->frames = frames;
  block->systemTypes = systemTypes;
  block->values = values;
  block->numericForms = forms;
  block->ids = ids;
  block->associatedIds = associated;
  if (!associated) {
    DraStvFreeGlobalVarsData(block);
    return *status = DRA_STV_NO_MEMORY;
  }
  // fill writes only the first of the six values per variable; the rest keep this zero.
  for (int k = 0; k < n * stvGvValues; ++k) values[k] = 0.0f;

  auto value = [&](int row) {
    int own = 0;
    return QryUtlsGetGlobalVarValue(vars, row, &own);
  };
  // Slot s takes the name and form of standard row `nameRow`, the id base +
  // idRow and a value; its partner, when its row has one, is base + that row.
  auto fill = [&](int s, int nameRow, int base, int idRow, float v, bool partner) {
    std::memset(names + s * stvGvName, ' ', stvGvName);
    const char* name = QryUtlsGlobalVarName(nameRow);
    std::memcpy(names + s * stvGvName, name, std::strlen(name));
    int form = 1, pair = 0;
    QryUtlsGlobalVarForm(nameRow, &form, &pair);
    forms[s] = form;
    ids[s] = stvGvId(base, idRow);
    associated[s] = partner && pair != 0 ? stvGvId(base, pair) : 0;
    values[s * stvGvValues] = v;
    frames[s] = 0;
    systemTypes[s] = 0;
  };
  // Two id schemes: with r = 3 and m = 4, row 4 gets 3 * 4 + 4 = 16 for kinds 2, 3, 5 and 6, while
  // row 5 gets 3 * 1000 + 5 = 3005 for kinds 4 and 7.
  const int perLoadCase = stvGvTimes(r, m);
  const int perMode = stvGvTimes(r, 1000);
  switch (kind) {
    case 2:
      fill(0, 4, perLoadCase, 4, value(4), true);
      break;
    case 3:
      fill(0, 5, perLoadCase, 5, value(5), true);
      break;
    case 5:
      fill(0, 6, perLoadCase, 6, value(6), true);
      break;
    case 6:
      fill(0, 3, perLoadCase, 3, value(3), true);
      // Name, form and partner come from row 10, but id and value from row 8.
      fill(1, 10, perLoadCase, 8, value(8), true);
      break;
    case 4:
      fill(0, 3, perMode, 3, value(3), true);
      fill(1, 5, perMode, 5, value(5), true);
      // Without a partner the associated id is 0.
      fill(2, 8, perMode, 8, value(8), false);
      break;
    case 7: {
      float frequency = 0.0f, damping = 0.0f;
      // Rows 8 and 9 hold the real and imaginary parts; frequency and damping are computed from
      // them instead of being looked up.
      DraStvComplexModeValues(value(8), value(9), &frequency, &damping);
      fill(0, 5, perMode, 5, frequency, true);
      fill(1, 7, perMode, 7, damping, true);
      fill(2, 3, perMode, 3, value(3), true);
      fill(3, 8, perMode, 8, value(8), true);
      fill(4, 9, perMode, 9, value(9), true);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Works on partly filled blocks and may be called twice, as the pointers are null afterwards.
void DraStvFreeGlobalVarsData(DraGlobalVarsData* block) {
  if (block->ids) MEM_FREE(MEM_APPL_RES, block->ids);
  if (block->frames) MEM_FREE(MEM_APPL_RES, block->frames);
  if (block->systemTypes) MEM_FREE(MEM_APPL_RES, block->systemTypes);
  if (block->names) MEM_FREE(MEM_APPL_RES, block->names);
  if (block->values) MEM_FREE(MEM_APPL_RES, block->values);
  if (block->numericForms) MEM_FREE(MEM_APPL_RES, block->numericForms);
  if (block->associatedIds) MEM_FREE(MEM_APPL_RES, block->associatedIds);
  block->count = 0;
  block->ids = block->frames = block->systemTypes = block->numericForms = block->associatedIds = nullptr;
  block->names = nullptr;
  block->values = nullptr;
}

void DraStvDumpGlobalVarsData(const DraGlobalVarsData* block) {
  FILE*& dump = stvGvDump();
  if (!dump) dump = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!dump) return;
  char label[stvGvName + 1];
  // Blanks and a terminator make the label printable even if the lookup writes nothing.
  std::memset(label, ' ', stvGvName);
  label[stvGvName] = '\0';
  DraStvGetResultCaseLabel(block->resultCaseId, label);
  std::fprintf(dump, " Result Case Id      : %d\n", block->resultCaseId);
  std::fprintf(dump, " Result Case Label   : %.32s\n", label);
  std::fprintf(dump, " num of variables    : %d\n", block->count);
  std::fprintf(dump, "\n");
  for (int k = 0; k < block->count; ++k) {
    std::fprintf(dump, " variable id         : %d\n", block->ids[k]);
    // The precision stops the print at the slot's end, where no terminator exists.
    std::fprintf(dump, " variable name       : %.80s\n", block->names + k * stvGvName);
    std::fprintf(dump, " value               : %f\n", block->values[k * stvGvValues]);
    std::fprintf(dump, " numeric form        : %d\n", block->numericForms[k]);
    std::fprintf(dump, " associated id       : %d\n", block->associatedIds[k]);
    std::fprintf(dump, "\n");
  }
  std::fflush(nullptr);
}
