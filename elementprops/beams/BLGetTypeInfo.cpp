/*
 * Answers lookups on the fixed table of standard section types and converts codes and character
 * cells for by-reference callers. Name lookups go through BLGetSectionTypeIndex, and both list
 * functions share one copy loop that differs only in how many rows it takes.
 */
#include "elementprops/beams/BLGetTypeInfo.h"

#include <cstring>

#include "utilities/message/message.h"

namespace {

struct BlTypeRow {
  const char* name;
  int dims;
};

// Table order is the type index used by every per-type switch.
const BlTypeRow kBlTypeRows[BL_NUM_STD_TYPES] = {
    {"ROD", 1}, {"TUBE", 2}, {"L", 4},     {"I", 6},     {"CHAN", 4},  {"T", 4},    {"BOX", 4},
    {"BAR", 2}, {"H", 4},    {"Z", 4},     {"BOX1", 6},  {"CROSS", 4}, {"HEXA", 3}, {"HAT", 4},
    {"T1", 4},  {"I1", 4},   {"CHAN1", 4}, {"CHAN2", 4}, {"T2", 4},
};

// The kind is only checked; the rows copied are the same for 1 and 2. The short list is simply the
// first ten rows, so a row inserted before "Z" would change it as well as the type indices.
int blTypeListCopy(int kind, int count, char* const* names, int* dimCounts, int* flags) {
  if (kind != 1 && kind != 2) return 1;
  for (int i = 0; i < count; ++i) {
    std::strcpy(names[i], kBlTypeRows[i].name);
    dimCounts[i] = kBlTypeRows[i].dims;
    flags[i] = 0;
  }
  return 0;
}

}  // namespace

int BLGetSectionTypeIndex(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < BL_NUM_STD_TYPES; ++i)
    if (std::strcmp(name, kBlTypeRows[i].name) == 0) return i;
  return -1;
}

int BLGetSectionNumDims(const char* name) {
  // The index is tested before use because an unknown or null name gives -1.
  int i = BLGetSectionTypeIndex(name);
  return i < 0 ? -1 : kBlTypeRows[i].dims;
}

const char* BLGetSectionTypeName(int index) {
  if (index < 0 || index >= BL_NUM_STD_TYPES) return nullptr;
  return kBlTypeRows[index].name;
}

int BLGetMaxStdSectionCounts(int* typeCount, int* maxDims) {
  *typeCount = BL_NUM_STD_TYPES;
  *maxDims = BL_MAX_STD_DIMS;
  return 0;
}

int BLGetMaxStdSectionCounts2(int* typeCount, int* maxDims) {
  *typeCount = BL_NUM_STD_TYPES_SHORT;
  *maxDims = BL_MAX_STD_DIMS;
  return 0;
}

int BLGetStdSectionList(int kind, char* const* names, int* dimCounts, int* flags) {
  return blTypeListCopy(kind, BL_NUM_STD_TYPES, names, dimCounts, flags);
}

int BLGetStdSectionList2(int kind, char* const* names, int* dimCounts, int* flags) {
  return blTypeListCopy(kind, BL_NUM_STD_TYPES_SHORT, names, dimCounts, flags);
}

int BLGetSectionFamily(int code) {
  if (code >= 1 && code <= 3) return code;
  // The nine converted codes collapse to their first, so 1004 gives 1001.
  if (code >= 1001 && code <= 1009) return 1001;
  return -1;
}

int BLSectionKindFlag(int report, int kind, int* cls) {
  switch (kind) {
    case 1:
    case 9:
      *cls = 1;
      return 0;
    case 3:
      *cls = 2;
      return 0;
    case 5:
      *cls = 3;
      return 0;
    case 7:
      *cls = 4;
      return 0;
    case 11:
      *cls = 135;
      return 0;
    default:
      break;
  }
  // The report flag affects only the message; the class and the status are set either way.
  if (report) MsgToFormC(BL_KIND_FLAG_BAD, 4, 16000000, &kind, nullptr, 0, nullptr);
  *cls = -1;
  return BL_KIND_FLAG_BAD;
}

void BLIntToLogical(const int* count, const int* integers, int* logicals) {
  for (int i = 0; i < *count; ++i) logicals[i] = integers[i] != 0 ? 1 : 0;
}

void BLCharsToCells(const int* count, const char* chars, int* cells) {
  for (int i = 0; i < *count; ++i) {
    unsigned u = static_cast<unsigned>(cells[i]);
    // The cast to unsigned char stops a character above 127 from being sign-extended into the
    // upper three bytes. A cell of 0x20202020 given 'A' becomes 0x20202041.
    u = (u & ~0xFFu) | static_cast<unsigned char>(chars[i]);
    cells[i] = static_cast<int>(u);
  }
}

void BLCellsToChars(const int* size, const int* cells, const int* cellCount, char* out) {
  int n = *size < *cellCount ? *size : *cellCount;
  // A negative size or cell count would otherwise survive the minimum; with 0 the loop is skipped
  // and only the terminator is written.
  if (n < 0) n = 0;
  int end = 0;
  for (int i = 0; i < n; ++i) {
    char c = static_cast<char>(static_cast<unsigned>(cells[i]) & 0xFFu);
    out[i] = c;
    // Tracks the end of the last kept character, so blanks and brackets inside the text survive:
    // "AB C] " gives "AB C". Since end never exceeds n, the terminator needs at most one byte
    // beyond the copied cells.
    if (c != ' ' && c != ']') end = i + 1;
  }
  out[end] = '\0';
}
