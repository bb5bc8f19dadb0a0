// Section-derived property words of beam regions. A beam region stores its
// section id in property word 39; for the beam property kinds 4013 (uniform,
// computation kind 1) and 4014 and 4072 (tapered layout, computation kind 2)
// that word stands for the section's area, inertias and other properties,
// computed on demand from the section's dimensions.
#pragma once

enum {
  BL_KIND_UNIFORM_BEAM = 4013,
  BL_KIND_TAPERED_BEAM = 4014,
  BL_KIND_TAPERED_BEAM2 = 4072,
  BL_SECTION_WORD = 39,
  BL_STS_NO_MEMORY = 29001001,
  BL_STS_FIELD_DIMENSION = 29002052
};

// The last section property record computed here (30 words).
const float* BLSectionPropStore();

// derived 1 when wordId is a derived word of the kind and the region has a
// section: value then holds the word's value and dataType 1. With reuse set
// the value comes from the record of the previous computing call. fieldId is
// always 0. Statuses of the database reads and of BLGETPROP pass back.
int BLSectionPropValue(int reuse, int kind, int regionId, int wordId, int* derived, float* value, int* dataType,
                       int* fieldId);
int BLGetSectionPropValue(int kind, int regionId, int wordId, int* derived, float* value, int* dataType, int* fieldId);
// For each word: derived[i], dataTypes[i], values[3i..3i+2] (value, 0, 0) and
// fieldIds[i]; the section is computed at most once per call.
int BLGetSectionPropValues(int kind, int regionId, int count, const int* words, int* derived, int* dataTypes,
                           float* values, int* fieldIds);
// Word 39: adds 14 (4013) or 20 (4014, 4072) to count and answers 1 (other
// kinds answer 1 and leave the count); any other word answers 0.
int BLAdjustPropCount(int kind, int wordId, int* count);
// Removes every 39 from words[0..count-1] and, when one was present, appends
// the kind's derived words. words must hold the count BLAdjustPropCount gives.
int BLExpandPropWordList(int kind, int count, int* words);
// The kind's derived words and their record positions (from 0); other kinds
// write nothing. Answers the number of pairs written.
int BLGetSectionPropWordMap(int kind, int* words, int* positions);

// Installs the three entries above behind the database layer's beam-section
// forms (DbBsCountProps, DbBsGetPropsByRegion, DbBsGetPropValue).
void BLRegisterSectionPropHooks();
