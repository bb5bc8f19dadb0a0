// By-reference entries of the element-property support: field function
// texts, shape functions, element topologies, section words of beam
// regions, general sections, parameter checks and the first parameter of a
// field. Each string is followed by its length passed by value.
#pragma once

#include "fem/shapefnname.h"

// The three integers are taken and not used: each text is bounded by its
// output string's length and comes back filled with blanks.
int DB_F_GET_FIELD_FUNCTION(const int* fieldId, const int* unused1, const int* unused2, const int* unused3, char* fn1,
                            int fn1Len, char* fn2, int fn2Len, char* fn3, int fn3Len);
int SHAPE_FN_TABLE_FOR_ELEMENT(const char* name, int nameLen, int* count, ShapeFn* table);
// Value i is function i at the point; 0.
int SHAPE_FN_EVAL_ALL(const int* count, const ShapeFn* table, const float* xi, float* values);
int SHAPE_FN_EVAL_ALL_2D(const int* count, const ShapeFn* table, const float* xi, const float* eta, float* values);
int SHAPE_FN_EVAL_ALL_3D(const int* count, const ShapeFn* table, const float* xi, const float* eta, const float* zeta,
                         float* values);
int DB_BULK_GET_POSSIBLE_ETOPS(const int* e, const int* t, const int* c, int* count, int* list);
int DB_BULK_GET_SELECTED_ETOPS(const int* e, const int* t, const int* c, const int* geometric, const int* formulation,
                               const int* laminate, const int* dofSet, const int* linearity, const int* directionality,
                               const int* condense, int* count, int* list);
int DB_BULK_GET_SELECTED_ETOPS_MAT(const int* e, const int* t, const int* c, const int* geometric,
                                   const int* formulation, const int* laminate, const int* dofSet, const int* condense,
                                   int* count, int* list);
// kind and region, the n words, found flags, data types, values (three
// words per word) and field ids.
int BL_READ_STD_BEAM_SECTIONS(const int* kind, const int* regionId, const int* count, const int* words, int* found,
                              int* dataTypes, float* values, int* fieldIds);
int BL_GENERAL_SECTION_PROPS(const int* kind, const float* values, float* props, int* count);
int PARAM_CHECK_REFS(const int* fieldId, const int* mode, int* result);
// The string in and out: the field's first parameter name replaces it when
// the field names one, blank-filled to the string's length.
int GET_FIRST_FIELD_PARAM(const int* fieldId, char* text, int textLen);
