// Load/BC utilities and target types.
#include "loadsbcs/util/LbcUtilities.h"

#include <cstring>
#include <string>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/util/LbcReport.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/util/LbcException.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kLbcUtilMaxEntityTypes = 16;
constexpr int kLbcUtilSelectName = 256;
constexpr int kLbcUtilMaxVariables = 40;

// Frees the item arrays of LbcGetOrigGeoFemTypes on every way out.
struct LbcUtilItemArrays {
  int* block = nullptr;
  // Runs on each return after the allocation, so the function using it needs no release of its
  // own.
  ~LbcUtilItemArrays() { MemFree(MEM_APPL_LBC, block, __FILE__, __LINE__); }
};

}  // namespace

int LbcTargetEntityTypes(const char* name, int* count, int* entityTypes) {
  *count = 0;
  int targets = 0, kinds[4], subCounts[4], subCodes[16], dimension = 0, fem = 0;
  const int length = name ? static_cast<int>(std::strlen(name)) : 0;
  // A null name is looked up as an empty one of length 0. On failure the count stays 0 and no
  // types are written.
  const int st = lbc_target_type_code(name ? name : "", length, &targets, kinds, subCounts, subCodes, &dimension, &fem);
  if (st != 0) return st;
  // The local arrays hold four targets of four sub-codes each, so both loops stop at 4. At most 16
  // types result, and the caller's array must have room for them.
  for (int j = 0; j < targets && j < 4; ++j) {
    // A target without sub-codes still yields one type, asked for with sub-code 0.
    if (subCounts[j] == 0) {
      lbc_elem_dim_for_target(kinds[j], 0, &entityTypes[(*count)++]);
      continue;
    }
    for (int k = 0; k < subCounts[j] && k < 4; ++k)
      lbc_elem_dim_for_target(kinds[j], subCodes[4 * j + k], &entityTypes[(*count)++]);
  }
  return 0;
}

// Writes only the slots for which a rule exists and leaves the others as they were, so the caller
// must initialise femTypes. An unknown selection name changes nothing and still returns 0.
int LbcGeoToFemTypes(const char* geoSelectName, int count, const int* geoTypes, int* femTypes) {
  const std::string name = geoSelectName ? geoSelectName : "";
  if (name == "GEO_NODAL") {
    for (int i = 0; i < count; ++i) femTypes[i] = 123;
  } else if (name == "GEO_BEAM" || name == "GEO_SHELL" || name == "GEO_SOLID") {
    // Only the first geometric type gets a FEM type for these selections.
    if (count > 0) femTypes[0] = 124;
  } else if (name == "GEO_SHELL_BNDRY") {
    for (int i = 0; i < count; ++i) {
      if (geoTypes[i] == 3) femTypes[i] = 124;
      if (geoTypes[i] == 149) femTypes[i] = 154;
    }
  } else if (name == "GEO_SOLID_BNDRY") {
    if (count > 0) femTypes[0] = 153;
  }
  return 0;
}

int LbcValidAppRegDbTypes(int, int lbcTypeId, int category, int elemDimension, int appRegionId, int* pairCount,
                          int* geoTypes, int* femTypes) {
  *pairCount = 0;
  char geoName[kLbcUtilSelectName], femName[kLbcUtilSelectName];
  std::memset(geoName, 0, sizeof geoName);
  std::memset(femName, 0, sizeof femName);
  if (int st = DbGetLbcSelectDatatype(lbcTypeId, category, elemDimension, appRegionId, geoName, femName)) return st;
  std::string geo = geoName, fem = femName;
  // The side-boundary and edge names are folded into the shell boundary names before the lookup.
  // The folded name also matters later, since LbcGeoToFemTypes compares it literally.
  if (geo == "GEO_SHELL_SIDE_BNDRY" || geo == "SURFACE_EDGE") geo = "GEO_SHELL_BNDRY";
  if (fem == "FEM_SHELL_SIDE_BNDRY" || fem == "ELEM_EDGE_2D") fem = "FEM_SHELL_BNDRY";
  int geoList[kLbcUtilMaxEntityTypes], femList[kLbcUtilMaxEntityTypes];
  int geoCount = 0, femCount = 0;
  if (int st = LbcTargetEntityTypes(geo.c_str(), &geoCount, geoList)) return st;
  if (int st = LbcTargetEntityTypes(fem.c_str(), &femCount, femList)) return st;
  int pairs[2 * kLbcUtilMaxEntityTypes];
  // Geometric types come first and FEM types follow. With 2 geometric and 1 FEM type, slots 0 and
  // 1 are geometric and slot 2 holds the FEM type.
  std::memcpy(pairs, geoList, static_cast<size_t>(geoCount) * sizeof(int));
  std::memcpy(pairs + geoCount, femList, static_cast<size_t>(femCount) * sizeof(int));
  // Zeroed because LbcGeoToFemTypes skips geometric types it has no rule for; those pairs keep FEM
  // type 0.
  int fems[2 * kLbcUtilMaxEntityTypes] = {};
  LbcGeoToFemTypes(geo.c_str(), geoCount, pairs, fems);
  // A FEM type is paired with itself, so the same lookup works for regions made of FEM entities.
  for (int i = 0; i < femCount; ++i) fems[geoCount + i] = femList[i];
  const int total = geoCount + femCount;
  *pairCount = total < LBC_MAX_TYPE_PAIRS ? total : LBC_MAX_TYPE_PAIRS;
  // If the total exceeds the limit, pairs are cut from the end, where the FEM entries lie.
  for (int i = 0; i < *pairCount; ++i) {
    geoTypes[i] = pairs[i];
    femTypes[i] = fems[i];
  }
  return 0;
}

int LbcGetOrigGeoFemTypes(int lbcId, int appRegionId, int pairCount, const int* geoTypes, const int* femTypes,
                          int* femType, int* geoType) {
  *femType = 0;
  *geoType = 0;
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  // The counts of both region slots are read at once; only slots carrying the requested id add to
  // the total.
  if (int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts)) return st;
  int count = 0;
  for (int r = 0; r < 2; ++r)
    if (regionIds[r] == appRegionId) count += counts[r];
  // An empty region is no error: both types stay 0 and nothing is allocated.
  if (count == 0) return 0;
  LbcUtilItemArrays arrays;
  // One block holds five arrays of count integers, one after the other. For 10 items it takes 200
  // bytes, and the arrays start at elements 0, 10, 20, 30 and 40.
  arrays.block = static_cast<int*>(MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(5 * count) * 4u, __FILE__, __LINE__));
  if (!arrays.block) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
  int* types = arrays.block;
  int n = count;
  const int st = DbGetBulkLbcAppRegion(lbcId, appRegionId, &n, types, types + count, types + 2 * count,
                                       types + 3 * count, types + 4 * count);
  if (st == 0 && n > 0) {
    // The first item alone stands for the whole region; the types of later items are not examined.
    const int first = types[0];
    // These are the FEM types that LbcGeoToFemTypes hands out. Such an item has no geometric type,
    // so geoType stays 0.
    if (first == 123 || first == 124 || first == 153 || first == 154) {
      *femType = first;
    } else {
      *geoType = first;
      // The first matching pair wins. Without a match geoType is still set, but femType stays 0.
      for (int i = 0; i < pairCount; ++i)
        if (geoTypes[i] == first) {
          *femType = femTypes[i];
          break;
        }
    }
  }
  return st;
}

void LbcCheckDbStatus(int status, const char* routine, const char* file, int line) {
  if (status != 0) throw LbcDbException(status, file, line, routine);
}

void LbcCheckDbWalkStatus(int status, const char* routine, const char* file, int line) {
  // Status 13000117 returns normally, like 0, so a caller that must tell the two apart has to test
  // the status itself.
  if (status != 13000117) LbcCheckDbStatus(status, routine, file, line);
}

void LbcCheckDbNoRecordStatus(int status, const char* routine, const char* file, int line) {
  // Lets 13000213 through in the same way; other nonzero statuses throw.
  if (status != 13000213) LbcCheckDbStatus(status, routine, file, line);
}

void LbcCheckDbLookupStatus(int status, int id, const char* routine, const char* file, int line) {
  // Must come before the general check, which would throw an LbcDbException without the id.
  if (status == 13000103) throw LbcIdNotFoundExcept(id, 26006021);
  LbcCheckDbStatus(status, routine, file, line);
}

// Returns null for a count of 0 or less, without throwing, so callers must expect null for an
// empty list. The array is cleared only on request and is released with LbcFreeInts.
int* LbcNewInts(int count, int zero) {
  if (count <= 0) return nullptr;
  const unsigned bytes = static_cast<unsigned>(count) * 4u;
  int* array = static_cast<int*>(MemAlloc(MEM_APPL_LBC, bytes, __FILE__, __LINE__));
  if (!array) throw LbcMemAllocExcept(__FILE__, __LINE__, LBC_STS_NO_MEMORY);
  if (zero) std::memset(array, 0, bytes);
  return array;
}

// Makes two allocations: the row pointers and one block for all characters. Three rows of 33
// columns share 99 bytes, with row 2 starting at byte 66. LbcFree2DChars finds the block through
// row 0, so that pointer must not be changed or swapped.
char** LbcNew2DChars(int rows, int columns) {
  if (rows <= 0 || columns <= 0) return nullptr;
  char** table = static_cast<char**>(
      MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(rows) * static_cast<unsigned>(sizeof(char*)), __FILE__, __LINE__));
  if (!table) throw LbcMemAllocExcept(__FILE__, __LINE__, LBC_STS_NO_MEMORY);
  char* block = static_cast<char*>(
      MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(rows) * static_cast<unsigned>(columns), __FILE__, __LINE__));
  if (!block) {
    // Nothing else holds the pointer table yet, so it has to be released before the throw.
    MemFree(MEM_APPL_LBC, table, __FILE__, __LINE__);
    throw LbcMemAllocExcept(__FILE__, __LINE__, LBC_STS_NO_MEMORY);
  }
  for (int r = 0; r < rows; ++r) {
    table[r] = block + static_cast<size_t>(r) * static_cast<size_t>(columns);
    // Makes each row an empty string; the rest of the row is not cleared.
    table[r][0] = '\0';
  }
  return table;
}

// Takes the address of the caller's pointer so that it can be nulled, which makes a second call do
// nothing.
void LbcFreeInts(int** array) {
  if (!array || !*array) return;
  MemFree(MEM_APPL_LBC, *array, __FILE__, __LINE__);
  *array = nullptr;
}

void LbcFree2DChars(char*** rows) {
  if (!rows || !*rows) return;
  // The character block goes first, because its address is read from the table freed next.
  MemFree(MEM_APPL_LBC, (*rows)[0], __FILE__, __LINE__);
  MemFree(MEM_APPL_LBC, *rows, __FILE__, __LINE__);
  *rows = nullptr;
}

int LbcSetScriptString(const char* text, SmValue* value) {
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  // One more than the length, for the terminator that the copy below includes. A null text is
  // treated as empty.
  if (SmVirtStrAllocate(value, length + 1) != 0) throw LbcMemAllocExcept(__FILE__, __LINE__, LBC_STS_NO_MEMORY);
  if (length > 0) {
    int maxLength = 0, count = 0;
    char* storage = nullptr;
    SmSymbGetStrPtr(value, 0, &maxLength, &count, &storage);
    if (storage) std::memcpy(storage, text, static_cast<size_t>(length) + 1);
  }
  return 0;
}

int lbcDisplTypeCheck(int lbcTypeId, int category, int elemDimension, int* result) {
  *result = 0;
  // For these type ids the answer is 1 without reading the database.
  switch (lbcTypeId) {
    case 6:
    case 71:
    case 72:
    case 73:
    case 79:
      *result = 1;
      return 0;
    default:
      break;
  }
  // The count goes in as the capacity of 40 and comes back as the number of variables to check.
  int count = kLbcUtilMaxVariables, variables[kLbcUtilMaxVariables];
  if (int st = DbFGetValidLbcVarIds(lbcTypeId, category, elemDimension, &count, variables)) {
    // Failures are reported here and returned as -1 rather than as the database status; the result
    // is then still 0.
    LbcReportCallStatus("DbFGetValidLbcVarIds", "lbcDisplTypeCheck", st, 0);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    int databox = 0, scalarOrVector = 0, nullVector = 0, normalDir = 0, symbols[3], labels[4], anchors[3], resolve = 0,
        displays[3], evalFlag = 0;
    if (int st =
            DbGetLbcVarDisplayDefn(lbcTypeId, category, elemDimension, variables[i], &databox, &scalarOrVector,
                                   &nullVector, &normalDir, symbols, labels, anchors, &resolve, displays, &evalFlag)) {
      LbcReportCallStatus("DbGetLbcVarDisplayDefn", "lbcDisplTypeCheck", st, 0);
      return -1;
    }
    // One variable meeting both conditions settles the answer, so the remaining definitions are
    // not read.
    if (scalarOrVector == 1 && nullVector == 1) {
      *result = 1;
      break;
    }
  }
  return 0;
}

int LbcResetRegionEvaluation() {
  // Resets the iteration over application regions as well as the evaluators; the returned status
  // is that of the evaluators alone.
  mDbResetLbcAppRegionIter();
  return RegnResetAllEvaluators();
}
