/*
 * Carries by-address calls to the C++ routines for field texts, shape functions, element
 * topologies, beam-region sections and parameters. Scalars are dereferenced on the way in, and
 * strings pass through RefText temporaries that exist only for the call. Shape functions take two
 * steps: a table is obtained for an element name, then the evaluation entries use that table and
 * its count at a point. The evaluation routines' entries return a constant 0, so trouble with an
 * element name has to be noticed at the table step.
 */
#include "bindings/ep/epsupportblt.h"

#include <algorithm>
#include <cstring>

#include "db/fa/ep/etypecache.h"
#include "db/fa/field/dbfield.h"
#include "elementprops/beams/BLSectLib.h"
#include "elementprops/results/EpGetElemProps.h"
#include "param/eval/paramexpand.h"
#include "param/util/paramrefs.h"
#include "utilities/blt/reftext.h"

int DB_F_GET_FIELD_FUNCTION(const int* fieldId, const int*, const int*, const int*, char* fn1, int fn1Len, char* fn2,
                            int fn2Len, char* fn3, int fn3Len) {
  // Each text has its own temporary, sized from its own output string, so a short first string
  // does not shorten the other two.
  const RefText t1(fn1Len, __FILE__, __LINE__), t2(fn2Len, __FILE__, __LINE__), t3(fn3Len, __FILE__, __LINE__);
  if (!t1.text() || !t2.text() || !t3.text()) return EP_STS_NO_MEMORY;
  // A negative length is passed as 0: lengths 80, -1 and 16 reach the routine as 80, 0 and 16.
  const int st = DbFGetFieldFunction(*fieldId, std::max(fn1Len, 0), std::max(fn2Len, 0), std::max(fn3Len, 0), t1.text(),
                                     t2.text(), t3.text());
  // All three strings are written back whatever st is, so their contents mean something only after
  // the status has been checked.
  t1.toField(fn1, fn1Len);
  t2.toField(fn2, fn2Len);
  t3.toField(fn3, fn3Len);
  return st;
}

// Fills the count and the table that the evaluation entries below take as inputs; the status must
// be tested before they are used.
int SHAPE_FN_TABLE_FOR_ELEMENT(const char* name, int nameLen, int* count, ShapeFn* table) {
  const RefText element = REF_TEXT_IN(name, nameLen);
  if (!element.text()) return EP_STS_NO_MEMORY;
  return ShapeFnTableForElement(element.text(), count, table);
}

// The values array needs room for *count results, one for each function in the table.
int SHAPE_FN_EVAL_ALL(const int* count, const ShapeFn* table, const float* xi, float* values) {
  ShapeFnEvalAll1D(*count, table, *xi, values);
  return 0;
}

int SHAPE_FN_EVAL_ALL_2D(const int* count, const ShapeFn* table, const float* xi, const float* eta, float* values) {
  ShapeFnEvalAll2D(*count, table, *xi, *eta, values);
  return 0;
}

int SHAPE_FN_EVAL_ALL_3D(const int* count, const ShapeFn* table, const float* xi, const float* eta, const float* zeta,
                         float* values) {
  ShapeFnEvalAll3D(*count, table, *xi, *eta, *zeta, values);
  return 0;
}

int DB_BULK_GET_POSSIBLE_ETOPS(const int* e, const int* t, const int* c, int* count, int* list) {
  return DbBulkGetPossibleEtops(*e, *t, *c, count, list);
}

int DB_BULK_GET_SELECTED_ETOPS(const int* e, const int* t, const int* c, const int* geometric, const int* formulation,
                               const int* laminate, const int* dofSet, const int* linearity, const int* directionality,
                               const int* condense, int* count, int* list) {
  return DbBulkGetSelectedEtops(*e, *t, *c, *geometric, *formulation, *laminate, *dofSet, *linearity, *directionality,
                                *condense, count, list);
}

// Takes the same selection as the entry above but without linearity and directionality, so
// condense follows dofSet directly; a caller moving between the two must drop both arguments.
int DB_BULK_GET_SELECTED_ETOPS_MAT(const int* e, const int* t, const int* c, const int* geometric,
                                   const int* formulation, const int* laminate, const int* dofSet, const int* condense,
                                   int* count, int* list) {
  return DbBulkGetSelectedEtopsMat(*e, *t, *c, *geometric, *formulation, *laminate, *dofSet, *condense, count, list);
}

int BL_READ_STD_BEAM_SECTIONS(const int* kind, const int* regionId, const int* count, const int* words, int* found,
                              int* dataTypes, float* values, int* fieldIds) {
  return BLReadStdBeamSections(*kind, *regionId, *count, words, found, dataTypes, values, fieldIds);
}

int BL_GENERAL_SECTION_PROPS(const int* kind, const float* values, float* props, int* count) {
  return BLGeneralSectionProps(*kind, values, props, count);
}

int PARAM_CHECK_REFS(const int* fieldId, const int* mode, int* result) {
  return ParamCheckRefs(*fieldId, *mode, result);
}

int GET_FIRST_FIELD_PARAM(const int* fieldId, char* text, int textLen) {
  // The routine writes a whole name: the copy holds one whatever the
  // string's length.
  const int room = std::max(textLen, PARAM_NAME_MAX + 1);
  const RefText in = REF_TEXT_IN(text, textLen);
  const RefText copy(room, __FILE__, __LINE__);
  // Here the failure code is -1 and not the EP_STS_NO_MEMORY of the other string entries; the
  // caller's text is left as it was.
  if (!in.text() || !copy.text()) return -1;
  // The caller's text is loaded first so that it survives when the routine writes no name: toField
  // then puts the same text back. The copy fits because room is never below textLen.
  std::strcpy(copy.text(), in.text());
  const int st = GetFirstFieldParam(*fieldId, copy.text());
  copy.toField(text, textLen);
  return st;
}
