// The text of a vector value of a load/BC.
#include "loadsbcs/util/LbcVectorText.h"

#include <cstring>

#include "db/fa/field/dbfield.h"
#include "loadsbcs/graphics/LbcNoRegionDisplay.h"
#include "lp/decoder/lpkeywords.h"
#include "utilities/sys/applist.h"

namespace {

// Turns the text of a load/BC vector value into three field ids, three null flags and three reals,
// with the list processor doing the reading. LbcParseVectorText first stores the all-null result,
// trims the text into a buffer and evaluates it as tokens. A single field value ends there if the
// field passes the vector test. A text refused as tokens is tried as geometry, whose displacement
// fills all three reals. What is left goes to vecTextComponents, one component per value sublist.
// Outputs are written as parsing goes, so they count only with status 0.
constexpr int kVecTextSize = 256;
constexpr int kVecTextKeywordRow = 5;
constexpr int kVecTextOpenCode = 7;
constexpr int kVecTextCloseCode = 8;
constexpr int kVecTextNullCode = 11;
constexpr int kVecTextTokenMode = 3;
constexpr int kVecTextGeometryMode = 6;
// Value-type classes Null, Integer, Float, String, Field and Material.
constexpr int kVecTextValueTypes = 4096 | 8192 | 16384 | 32768 | 65536 | 131072;
constexpr int kVecTextFieldType = 65536;
constexpr int kVecTextAttrDisplacement = 11;
constexpr int kVecTextAttrValue = 29;
constexpr int kVecTextTypeReal = 2;
constexpr int kVecTextTypeString = 3;
constexpr int kVecTextTypeRealArray = 5;
constexpr int kVecTextFieldNameSize = 33;
constexpr int kVecTextNone = 14000004;
constexpr int kVecTextNoCurrent = 14000011;

// Evaluated lists, cleaned up on every way out.
struct VecTextLists {
  int handles[2] = {0, 0};
  int count = 0;
  ~VecTextLists() {
    for (int i = 0; i < count; ++i)
      if (handles[i] != 0) LP_EVAL_CLEANUP(&handles[i]);
  }
  int eval(const char* text, int mode, int* handle) {
    const int st = LP_EVAL(text, static_cast<int>(std::strlen(text)), &mode, handle);
    if (count < 2) handles[count++] = *handle;
    return st;
  }
};

// Step 5: one component per value sublist.
int vecTextComponents(VecTextLists& lists, const char* text, const char* nullText, int flags[3], float reals[3]) {
  int handle = 0;
  if (lists.eval(text, kVecTextTokenMode, &handle) != 0) return LBC_STS_NOT_A_VECTOR;
  int count = 0;
  const int st = LP_SUBLIST_COUNT(&handle, &kVecTextValueTypes, &count);
  // An empty list is a valid vector with nothing given: the flags keep the -1 stored by
  // LbcParseVectorText.
  if (st == kVecTextNone || (st == 0 && count == 0)) return 0;
  if (st != 0 || count > 3) return LBC_STS_NOT_A_VECTOR;
  for (int i = 0; i < count; ++i) {
    char value[kVecTextSize + 1] = {};
    int length = 0;
    const int size = kVecTextSize;
    const int got = LP_SUBLIST_ATTRIBUTE_GET(&handle, &kVecTextAttrValue, &kVecTextTypeString, &size, value, &length);
    // Running out of sublists early is not an error; this component and those after it are null.
    if (got == kVecTextNoCurrent) {
      for (int k = i; k < 3; ++k) flags[k] = -1;
      return 0;
    }
    if (got != 0) return LBC_STS_NOT_A_VECTOR;
    // The component is read as text first, to compare it with the null text. A match leaves flag
    // -1 and real 0, so three components with a null second one end with flags 0, -1, 0.
    if (std::strcmp(value, nullText) != 0) {
      flags[i] = 0;
      const int four = 4;
      if (LP_SUBLIST_ATTRIBUTE_GET(&handle, &kVecTextAttrValue, &kVecTextTypeReal, &four, &reals[i], &length) != 0)
        return LBC_STS_NOT_A_VECTOR;
    }
    LP_SUBLIST_NEXT(&handle);
  }
  return 0;
}

}  // namespace

int LbcParseVectorText(const char* text, int length, int fieldIds[3], int flags[3], float reals[3]) {
  // The early returns with status 0 rely on these defaults.
  for (int k = 0; k < 3; ++k) {
    reals[k] = 0.0f;
    fieldIds[k] = 0;
    flags[k] = -1;
  }
  const char* open = LpKeywordText(kVecTextOpenCode, kVecTextKeywordRow);
  const char* close = LpKeywordText(kVecTextCloseCode, kVecTextKeywordRow);
  const char* nullText = LpKeywordText(kVecTextNullCode, kVecTextKeywordRow);
  if (!open || !close || !nullText) return LBC_STS_NOT_A_VECTOR;
  // The text, left-justified, without its trailing blanks.
  char buffer[kVecTextSize + 1] = {};
  int n = 0;
  bool started = false;
  // Skipped leading blanks still count towards the 256 characters read, so n stays at or below 256
  // and the terminator fits.
  for (int i = 0; i < length && i < kVecTextSize && text && text[i] != '\0'; ++i) {
    if (!started && text[i] == ' ') continue;
    started = true;
    buffer[n++] = text[i];
  }
  while (n > 0 && buffer[n - 1] == ' ') --n;
  buffer[n] = '\0';
  char* lt = std::strstr(buffer, open);
  char* gt = std::strstr(buffer, close);
  // An opening mark must come first and the closing mark last: "<1, 2, 3>" has n = 9 and its
  // closing mark at index 8.
  if (lt && (lt != buffer || !gt || gt != buffer + n - 1)) return LBC_STS_NOT_A_VECTOR;

  VecTextLists lists;
  int handle = 0;
  if (lists.eval(buffer, kVecTextTokenMode, &handle) == 0) {
    int count = 0;
    const int st = LP_SUBLIST_COUNT(&handle, &kVecTextValueTypes, &count);
    if (st == kVecTextNone || (st == 0 && count == 0)) return 0;
    if (st != 0) return LBC_STS_NOT_A_VECTOR;
    int type = 0;
    // A lone field value stands for the whole vector; other lists, a lone number included, go on
    // to the component reader.
    if (count == 1 && LP_SUBLIST_TYPE(&handle, &kVecTextValueTypes, &type) == 0 && type == kVecTextFieldType) {
      char name[kVecTextFieldNameSize] = {};
      int got = 0;
      const int size = kVecTextFieldNameSize;
      if (LP_SUBLIST_ATTRIBUTE_GET(&handle, &kVecTextAttrValue, &kVecTextTypeString, &size, name, &got) != 0)
        return LBC_STS_NOT_A_VECTOR;
      int id = 0;
      if (int s = DbFGetFieldId(name, &id)) return s;
      int object = -1, valueType = -1;
      if (LbcFieldObjectType(id, &object, &valueType) != 0 || object != 0 || valueType != 1)
        return LBC_STS_FIELD_NOT_VECTOR;
      for (int k = 0; k < 3; ++k) {
        fieldIds[k] = id;
        flags[k] = 0;
      }
      return 0;
    }
  } else {
    int geometry = 0;
    const int st = lists.eval(buffer, kVecTextGeometryMode, &geometry);
    if (st == 0) {
      int got = 0;
      // Bytes for three reals of four bytes, the size of the caller's array.
      const int size = 12;
      if (LP_SUBLIST_ATTRIBUTE_GET(&geometry, &kVecTextAttrDisplacement, &kVecTextTypeRealArray, &size, reals, &got) !=
          0)
        return LBC_STS_NOT_A_VECTOR;
      flags[0] = flags[1] = flags[2] = 0;
      return 0;
    }
    // Without both marks the geometry status is the answer. With them, the marks are blanked and
    // "<1, 2, 3>" goes on as " 1, 2, 3 ".
    if (!lt || !gt) return st;
    *lt = ' ';
    *gt = ' ';
  }
  return vecTextComponents(lists, buffer, nullText, flags, reals);
}
