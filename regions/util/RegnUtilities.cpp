// Region utilities.
#include "regions/util/RegnUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/pref/dbpref.h"
#include "regions/util/RegnException.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kRegnDbFailure = 67001029;
constexpr int kRegnNoRecord = 13000213;
constexpr int kRegnEndOfWalk = 13000117;
constexpr int kRegnElementMissing = 13000021;
// Size of the stack array that collects the topologies; the collecting loop stops at it, so the
// array cannot overflow.
constexpr int kRegnDistinctTopologies = 40;

struct RegnTargetName {
  int code;
  const char* name;
};
constexpr RegnTargetName kRegnTargetNames[] = {
    {REGN_DB_TARGET_ELEMENT, "Element"},
    {REGN_DB_TARGET_NODE, "Node"},
    {REGN_DB_TARGET_EDGE, "Edge"},
    {REGN_DB_TARGET_FACE, "Face"},
};

// Null for an unknown code: RegnTargetCodeName tests for that, and RegnCheckTargetDim asks only
// for codes its switch has accepted.
const char* regnTargetName(int code) {
  for (const RegnTargetName& t : kRegnTargetNames)
    if (t.code == code) return t.name;
  return nullptr;
}

// Accepts a null address as well as a null array, and clears the caller's pointer so that a second
// call finds nothing to free.
template <class T>
void regnFreeBlock(T** array) {
  if (array && *array) {
    MemFree(REGN_MEM_APPL, *array, __FILE__, __LINE__);
    *array = nullptr;
  }
}

// Takes an unsigned char because isalnum is undefined for the negative values a plain char can
// hold.
bool regnAllowedNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; }

// Frees the integer arrays of RegnCheckElementTopologies on every way out.
struct RegnIntArrays {
  int* ids = nullptr;
  int* codes = nullptr;
  // Also runs while an exception unwinds; RegnFreeArray passes over an array that was not
  // allocated yet.
  ~RegnIntArrays() {
    RegnFreeArray(&ids);
    RegnFreeArray(&codes);
  }
};

}  // namespace

void RegnCheckDbStatus(int status, const char* function, const char* file, int line) {
  if (status != 0) throw RegnDbException(status, file, line, function, kRegnDbFailure);
}

void RegnCheckDbStatusNoRecord(int status, const char* function, const char* file, int line) {
  if (status != kRegnNoRecord) RegnCheckDbStatus(status, function, file, line);
}

void RegnCheckDbStatusEndOfWalk(int status, const char* function, const char* file, int line) {
  if (status != kRegnEndOfWalk) RegnCheckDbStatus(status, function, file, line);
}

float RegnGetModelTolerance() {
  float tolerance = 0.0f;
  // The default is assigned after the call, so it also replaces anything a failed read left in
  // tolerance.
  if (DbFGetPref(303, DB_PREF_REAL, nullptr, nullptr, &tolerance, nullptr) != 0) tolerance = 0.005f;
  return tolerance;
}

// The length counts the terminator: a length of 1 holds only the empty string.
char* RegnAllocString(int length) {
  if (length <= 0) return nullptr;
  char* text = static_cast<char*>(MemAlloc(REGN_MEM_APPL, static_cast<unsigned>(length), __FILE__, __LINE__));
  if (!text) throw RegnMemAllocExcept(length, 67001003);
  text[0] = '\0';
  return text;
}

int* RegnAllocIntArray(int count, int zero) {
  if (count <= 0) return nullptr;
  // Four bytes per integer, so 10 integers take 40; the exception below reports these bytes, not
  // the count.
  const unsigned bytes = static_cast<unsigned>(count) * 4u;
  int* array = static_cast<int*>(MemAlloc(REGN_MEM_APPL, bytes, __FILE__, __LINE__));
  if (!array) throw RegnMemAllocExcept(static_cast<int>(bytes), 67001003);
  if (zero) std::memset(array, 0, bytes);
  return array;
}

void RegnFreeArray(char** array) { regnFreeBlock(array); }
void RegnFreeArray(float** array) { regnFreeBlock(array); }
void RegnFreeArray(int** array) { regnFreeBlock(array); }

// Makes two blocks: the row pointers, and one character block cut into rows. With 3 names of width
// 33 the block has 99 characters and the rows start at 0, 33 and 66.
char** RegnAllocStringTable(int count, int width) {
  if (count <= 0 || width <= 0) return nullptr;
  char** table =
      static_cast<char**>(MemAlloc(REGN_MEM_APPL, static_cast<unsigned>(count) * sizeof(char*), __FILE__, __LINE__));
  if (!table) throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
  const unsigned bytes = static_cast<unsigned>(count) * static_cast<unsigned>(width);
  char* block = static_cast<char*>(MemAlloc(REGN_MEM_APPL, bytes, __FILE__, __LINE__));
  if (!block) {
    // Nothing else owns the pointer array yet, so it is given back before the throw.
    MemFree(REGN_MEM_APPL, table, __FILE__, __LINE__);
    throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
  }
  for (int i = 0; i < count; ++i) {
    table[i] = block + static_cast<size_t>(i) * static_cast<size_t>(width);
    table[i][0] = '\0';
  }
  return table;
}

// Entry 0 doubles as the address of the character block, so callers must not move it, and the
// block has to be freed before the pointer array it is read from.
void RegnFreeStringTable(char*** table) {
  if (!table || !*table) return;
  MemFree(REGN_MEM_APPL, (*table)[0], __FILE__, __LINE__);
  MemFree(REGN_MEM_APPL, *table, __FILE__, __LINE__);
  *table = nullptr;
}

int RegnTargetCodeFromName(const char* name) {
  for (const RegnTargetName& t : kRegnTargetNames)
    if (name && std::strcmp(name, t.name) == 0) return t.code;
  // A null name skips the comparisons and ends here too, reported as an empty name.
  throw RegnInvalidTargTypeExcept(name ? name : "", 67001030);
}

char* RegnTargetCodeName(int code, char* buffer) {
  const char* name = regnTargetName(code);
  if (!name) throw RegnInvalidDbTypeExcept(code, 67001041);
  std::strcpy(buffer, name);
  return buffer;
}

// An unknown code throws inside the switch; a known code with a wrong dimension, such as an edge
// with 3, throws at the end.
void RegnCheckTargetDim(int code, int dimension) {
  bool ok;
  switch (code) {
    case REGN_DB_TARGET_NODE:
      ok = dimension == 0;
      break;
    case REGN_DB_TARGET_ELEMENT:
      ok = dimension >= 0 && dimension <= 3;
      break;
    case REGN_DB_TARGET_EDGE:
      ok = dimension == 2;
      break;
    case REGN_DB_TARGET_FACE:
      ok = dimension == 3;
      break;
    default:
      throw RegnInvalidDbTypeExcept(code, 67001041);
  }
  if (!ok) throw RegnInvalidTargDimExcept(regnTargetName(code), dimension, 67001031);
}

int RegnElemDimFromGeoType(int entityId, int itemType) {
  switch (itemType) {
    case 1:
    case 148:
    case 150:
    case 151:
    case 155:
    case 156:
    case 157:
      return 0;
    case 2:
    case 149:
    case 154:
      return 1;
    case 3:
    case 146:
    case 153:
      return 2;
    case 4:
      return 3;
    // Only this type needs the database, since its dimension depends on the topology of the
    // element entityId.
    case 124: {
      int topology = 0;
      RegnCheckDbStatus(DbFGetElemEtop(1, &entityId, &topology), "DbFGetElemEtop", __FILE__, __LINE__);
      int dimension = 0;
      RegnCheckDbStatus(DbFGetElemDimens(topology, &dimension), "DbFGetElemDimens", __FILE__, __LINE__);
      return dimension;
    }
    default:
      return -1;
  }
}

// Uses the same test as RegnGetElementIds, so the result is the right capacity for the array which
// that function fills.
int RegnCountElementItems(int itemCount, const int* itemTypes) {
  int n = 0;
  for (int i = 0; i < itemCount; ++i)
    if (itemTypes[i] == 124) ++n;
  return n;
}

void RegnGetElementIds(int itemCount, const int* itemTypes, const int* itemIds, int capacity, int* ids) {
  int n = 0;
  for (int i = 0; i < itemCount && n < capacity; ++i)
    if (itemTypes[i] == 124) ids[n++] = itemIds[i];
}

// Reads the topologies of the element items in one call and reduces them to distinct codes, so
// that a dimension is looked up once per topology and not once per element.
void RegnCheckElementTopologies(const char* targetName, int expectedDimension, int itemCount, const int* itemTypes,
                                const int* itemIds) {
  if (itemCount == 0 || !targetName || std::strcmp(targetName, "Element") != 0) return;
  const int n = RegnCountElementItems(itemCount, itemTypes);
  if (n == 0) return;
  RegnIntArrays work;
  work.ids = RegnAllocIntArray(n, 0);
  // Zeroed, so an element whose code the call leaves unset shows as 0 and is passed over below.
  work.codes = RegnAllocIntArray(n, 1);
  RegnGetElementIds(itemCount, itemTypes, itemIds, n, work.ids);
  const int st = DbFGetElemEtop(n, work.ids, work.codes);
  // Tested before the general check, which would turn this status into a plain RegnDbException.
  if (st == kRegnElementMissing) throw RegnNonExistentElementExcept(67001048);
  RegnCheckDbStatus(st, "RegnCheckElementTopologies", __FILE__, __LINE__);
  // Sorting makes equal codes neighbours, so comparing with the last one kept is enough: 0, 5, 5,
  // 7 leaves 5 and 7.
  std::sort(work.codes, work.codes + n);
  int distinct[kRegnDistinctTopologies];
  int count = 0;
  for (int i = 0; i < n && count < kRegnDistinctTopologies; ++i)
    if (work.codes[i] != 0 && (count == 0 || distinct[count - 1] != work.codes[i])) distinct[count++] = work.codes[i];
  for (int i = 0; i < count; ++i) {
    int dimension = 0;
    RegnCheckDbStatus(DbFGetElemDimens(distinct[i], &dimension), "RegnCheckElementTopologies", __FILE__, __LINE__);
    if (dimension != expectedDimension) throw RegnInvalidElementDimExcept(dimension, 67001049);
  }
}

// Cuts the tail first, then shifts the rest: "  ab " is cut to length 4, start becomes 2, and 3
// characters move, terminator included. A text of blanks only ends up empty.
void RegnTrimBlanks(char* text) {
  if (!text) return;
  size_t len = std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') --len;
  text[len] = '\0';
  size_t start = 0;
  while (text[start] == ' ') ++start;
  // The two ranges overlap, which memmove allows and memcpy does not.
  if (start > 0) std::memmove(text, text + start, len - start + 1);
}

// The first offending character decides: "a b%" gives 2 and "a%b c" gives 3. The text must not be
// null.
int RegnCheckNameChars(const char* text) {
  const size_t len = std::strlen(text);
  if (len >= REGN_NAME_MAX + 1) return 1;
  if (len == 0) return 4;
  for (size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) return 2;
    if (!regnAllowedNameChar(c)) return 3;
  }
  return 0;
}

// The length is judged after trimming, so outer blanks do not count: "  my part " gives "my_part".
std::string RegnVerifyName(const char* name) {
  if (!name || !*name) throw RegnMissingNameExcept(67001021);
  std::string text(name);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) throw RegnMissingNameExcept(67001021);
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() >= REGN_NAME_MAX + 1) throw RegnNameTooLongExcept(text, 67001042);
  // Blanks are replaced before the character check, so its result 2 can only come from other white
  // space such as a tab.
  std::replace(text.begin(), text.end(), ' ', '_');
  switch (RegnCheckNameChars(text.c_str())) {
    case 1:
      throw RegnNameTooLongExcept(text, 67001042);
    case 4:
      throw RegnMissingNameExcept(67001021);
    case 2:
    case 3:
      throw RegnInvalidCharExcept(text, 67001045);
    default:
      return text;
  }
}

char** RegnSplitNameList(const char* text, int* count) {
  *count = 0;
  if (!text) return nullptr;
  std::string whole(text);
  const size_t first = whole.find_first_not_of(' ');
  if (first == std::string::npos) return nullptr;
  whole = whole.substr(first, whole.find_last_not_of(' ') - first + 1);
  // One more than the commas: "a,b" gives 2, a text without a comma gives 1.
  const int names = static_cast<int>(std::count(whole.begin(), whole.end(), ',')) + 1;
  char** table = RegnAllocStringTable(names, REGN_NAME_BUFFER);
  try {
    size_t start = 0;
    for (int i = 0; i < names; ++i) {
      size_t end = whole.find(',', start);
      if (end == std::string::npos) end = whole.size();
      const std::string field = whole.substr(start, end - start);
      // A trailing comma ends here as well: for "a," the second start equals the length 2, where
      // substr still gives an empty field.
      if (field.empty()) throw RegnBlankEntryInListExcept(whole, 67001052);
      if (field.size() > REGN_NAME_MAX) throw RegnNameTooLongExcept(field, 67001042);
      const size_t f = field.find_first_not_of(' ');
      if (f == std::string::npos) throw RegnBlankEntryInListExcept(whole, 67001052);
      const std::string trimmed = field.substr(f, field.find_last_not_of(' ') - f + 1);
      // The field has at most 31 characters here, so the text and its terminator fit the row of
      // 33.
      std::memcpy(table[i], trimmed.c_str(), trimmed.size() + 1);
      ++*count;
      start = end + 1;
    }
  } catch (...) {
    // The caller gets only the exception, so the table must be freed before it is passed on.
    RegnFreeStringTable(&table);
    *count = 0;
    throw;
  }
  return table;
}
