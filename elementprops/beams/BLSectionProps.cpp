/*
 * Computes the property record of a beam region's section and serves single words out of it. A
 * word is first turned into a record position by the table of its kind; an unknown word stops
 * there, otherwise the section id, type and dimensions are read and the record is filled. There is
 * one record for the whole program, overwritten by each computation, so a reuse read must directly
 * follow a computing call for the same region and kind, and calls must not overlap. Counting and
 * expanding word lists use the same tables, which keeps the announced count and the written words
 * in step.
 */
#include "elementprops/beams/BLSectionProps.h"

#include <cstring>
#include <iterator>

#include "db/fa/pp/propvalue.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLGetProp.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kMemApp = 28;

// position indexes sectionStore from 0 and must stay below BL_PROPS_TAPERED; the highest used
// below is 29.
struct WordPosition {
  int word;
  int position;
};

// Derived words in the order of BLExpandPropWordList, with their record
// positions.
constexpr WordPosition kUniformWords[] = {{1, 0},     {10, 1},    {11, 2},    {4026, 16}, {1026, 3},
                                          {4044, 14}, {4045, 15}, {4047, 6},  {4048, 7},  {4050, 8},
                                          {4051, 9},  {4053, 10}, {4054, 11}, {4056, 12}, {4057, 13}};
// Positions 5, 16 to 19 and 22 to 25 have no word here, so their record entries can be read just
// through BLSectionPropStore.
constexpr WordPosition kTaperedWords[] = {{4070, 0},  {4078, 1},  {4080, 2},  {4079, 3},  {4081, 4},  {4059, 6},
                                          {4060, 7},  {4062, 8},  {4063, 9},  {4065, 10}, {4066, 11}, {4068, 12},
                                          {4069, 13}, {4044, 14}, {4045, 15}, {4087, 20}, {4088, 21}, {4095, 26},
                                          {4096, 27}, {4097, 28}, {4098, 29}};
// Order of BLGetSectionPropWordMap (record order).
constexpr int kUniformMapOrder[] = {1, 10, 11, 1026, 4047, 4048, 4050, 4051, 4053, 4054, 4056, 4057, 4044, 4045, 4026};
// Must hold the same words as the table above, in equal number: BLGetSectionPropWordMap runs over
// the table's count while reading from this list.
constexpr int kTaperedMapOrder[] = {4070, 4078, 4080, 4079, 4081, 4059, 4060, 4062, 4063, 4065, 4066,
                                    4068, 4069, 4044, 4045, 4087, 4088, 4095, 4096, 4097, 4098};

float sectionStore[BL_PROPS_TAPERED];

// A count of 0 marks a kind without derived words; the loops over it then do nothing.
struct KindTable {
  const WordPosition* words = nullptr;
  int count = 0;
};

KindTable tableOf(int kind) {
  if (kind == BL_KIND_UNIFORM_BEAM) return {kUniformWords, static_cast<int>(std::size(kUniformWords))};
  if (kind == BL_KIND_TAPERED_BEAM || kind == BL_KIND_TAPERED_BEAM2)
    return {kTaperedWords, static_cast<int>(std::size(kTaperedWords))};
  return {};
}

int positionOf(const KindTable& t, int word) {
  for (int i = 0; i < t.count; ++i)
    if (t.words[i].word == word) return t.words[i].position;
  return -1;
}

// Blocks of the dimension read, released on every path.
struct DimArrays {
  int* kinds = nullptr;
  float* reals = nullptr;
  int* fields = nullptr;
  ~DimArrays() {
    if (kinds) MEM_FREE(kMemApp, kinds);
    if (reals) MEM_FREE(kMemApp, reals);
    if (fields) MEM_FREE(kMemApp, fields);
  }
};

// The section record of the region's section into the store; sectionId < 0
// when the region has none.
int computeSection(int computeKind, int regionId, int* sectionId) {
  // Cleared first, so a region without a section leaves zeros instead of the previous region's
  // record.
  std::memset(sectionStore, 0, sizeof sectionStore);
  int material = 0, type = 0, intValue = 0, cid = 0, node = 0, field = 0;
  float reals[3];
  char text[32];
  if (int st = DbGetPropValue(regionId, BL_SECTION_WORD, &material, &type, &intValue, reals, text, &cid, &node, &field))
    return st;
  *sectionId = intValue;
  // The caller tells this case from a computed record by the negative id, since both return 0.
  if (intValue < 0) return 0;
  char typeName[BL_SECT_NAME_BYTES] = {}, name[BL_SECT_NAME_BYTES] = {};
  int count = 0, size = 0;
  if (int st = DbGetBeamSection(intValue, typeName, name, &count, &size)) return st;
  int nprops = 0;
  // Arbitrary sections are computed straight from the id and need no dimension list. The
  // comparison covers the first nine letters, so a longer name with this start matches too.
  if (std::strncmp(typeName, "ARBITRARY", 9) == 0)
    return BLGetPropArbyByIdCheck(intValue, computeKind, sectionStore, &nprops);
  DimArrays dims;
  // At least one element, so a section without dimensions does not request zero bytes and risk a
  // null that would read as no memory.
  const unsigned n = static_cast<unsigned>(count > 0 ? count : 1);
  dims.kinds = static_cast<int*>(MEM_ALLOC(kMemApp, n * sizeof(int)));
  dims.reals = static_cast<float*>(MEM_ALLOC(kMemApp, n * sizeof(float)));
  dims.fields = static_cast<int*>(MEM_ALLOC(kMemApp, n * sizeof(int)));
  if (!dims.kinds || !dims.reals || !dims.fields) return BL_STS_NO_MEMORY;
  for (int i = 0; i < count; ++i) {
    dims.reals[i] = 0.0f;
    dims.fields[i] = 0;
  }
  if (int st = BLGetStdBeamSectionDims(intValue, count, dims.kinds, dims.reals, dims.fields)) return st;
  // A field has no single number to put in the record, so one such dimension ends the call.
  for (int i = 0; i < count; ++i)
    if (dims.kinds[i] == BL_DIM_KIND_FIELD) return BL_STS_FIELD_DIMENSION;
  if (std::strncmp(typeName, "GENERAL", 7) == 0) {
    BLGetGenProps(computeKind, dims.reals, count, sectionStore, &nprops);
    return 0;
  }
  return BLGetProp(computeKind, typeName, dims.reals, count, sectionStore, &nprops);
}

// Passes through the entry with reuse 0, so a derived word asked for this way computes the section
// anew.
int hookValue(int kind, int regionId, int propId, int* derived, float* value, int* dataType, int* fieldId) {
  return BLGetSectionPropValue(kind, regionId, propId, derived, value, dataType, fieldId);
}
int hookAdjust(int kind, int propId, int* count) { return BLAdjustPropCount(kind, propId, count); }
int hookExpand(int kind, int count, int* propIds) { return BLExpandPropWordList(kind, count, propIds); }

}  // namespace

const float* BLSectionPropStore() { return sectionStore; }

int BLSectionPropValue(int reuse, int kind, int regionId, int wordId, int* derived, float* value, int* dataType,
                       int* fieldId) {
  const int computeKind = kind == BL_KIND_UNIFORM_BEAM ? 1 : 2;
  *derived = 1;
  *fieldId = 0;
  *dataType = 0;
  // The lookup precedes the database work, so a word that is not derived costs no read and leaves
  // the record alone.
  const int position = positionOf(tableOf(kind), wordId);
  if (position < 0) {
    *derived = 0;
    return 0;
  }
  *dataType = 1;
  // With reuse set, the region is not looked at and derived stays 1, whatever regionId says.
  if (!reuse) {
    int sectionId = 0;
    if (int st = computeSection(computeKind, regionId, &sectionId)) return st;
    // dataType is already 1 here, so callers have to test derived first.
    if (sectionId < 0) {
      *derived = 0;
      return 0;
    }
  }
  *value = sectionStore[position];
  return 0;
}

int BLGetSectionPropValue(int kind, int regionId, int wordId, int* derived, float* value, int* dataType, int* fieldId) {
  return BLSectionPropValue(0, kind, regionId, wordId, derived, value, dataType, fieldId);
}

// reuse turns on after the first derived word. For words 39, 1, 10 of a uniform beam, 39 is
// skipped, 1 computes the section and 10 is read from position 1. Without a section reuse stays 0
// and the id is read again for the next derived word. values is left untouched for words that are
// not derived.
int BLGetSectionPropValues(int kind, int regionId, int count, const int* words, int* derived, int* dataTypes,
                           float* values, int* fieldIds) {
  int reuse = 0;
  for (int i = 0; i < count; ++i) {
    derived[i] = 0;
    float value = 0.0f;
    if (int st = BLSectionPropValue(reuse, kind, regionId, words[i], &derived[i], &value, &dataTypes[i], &fieldIds[i]))
      return st;
    if (!derived[i]) continue;
    reuse = 1;
    if (dataTypes[i] == 1) {
      values[3 * i] = value;
      values[3 * i + 1] = 0.0f;
      values[3 * i + 2] = 0.0f;
    }
  }
  return 0;
}

int BLAdjustPropCount(int kind, int wordId, int* count) {
  if (wordId != BL_SECTION_WORD) return 0;
  // The derived words take the place of word 39.
  const KindTable t = tableOf(kind);
  // Word 39 was already counted once: 3 words including one 39 become 2 + 15 = 17, which is 3 +
  // 14.
  if (t.count > 0) *count += t.count - 1;
  return 1;
}

// Compacts in place; kept cannot pass i, so no unread word is overwritten. A uniform list 39, 7,
// 39, 8 becomes 7, 8 and then the 15 derived words once.
int BLExpandPropWordList(int kind, int count, int* words) {
  int kept = 0;
  bool had = false;
  for (int i = 0; i < count; ++i) {
    if (words[i] == BL_SECTION_WORD)
      had = true;
    else
      words[kept++] = words[i];
  }
  if (!had) return 0;
  const KindTable t = tableOf(kind);
  for (int i = 0; i < t.count; ++i) words[kept++] = t.words[i].word;
  return 0;
}

// Both arrays need room for 15 pairs, or 21 for the tapered kinds. For other kinds the chosen
// order does not matter, as the count is 0.
int BLGetSectionPropWordMap(int kind, int* words, int* positions) {
  const KindTable t = tableOf(kind);
  const int* order = kind == BL_KIND_UNIFORM_BEAM ? kUniformMapOrder : kTaperedMapOrder;
  for (int i = 0; i < t.count; ++i) {
    words[i] = order[i];
    positions[i] = positionOf(t, order[i]);
  }
  return t.count;
}

void BLRegisterSectionPropHooks() { DbSetBeamSectionPropHooks({hookValue, hookAdjust, hookExpand}); }
