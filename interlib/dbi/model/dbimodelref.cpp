/*
 * Adapts the model interface to two calling conventions without doing work of its own. The
 * upper-case entries receive scalars by address, dereference them and call the by-value routines,
 * so those pointers must not be null. The lower-case shims go the other way and pass the addresses
 * of their own parameters, or length-counted copies of strings. Apart from failed string copies,
 * the results come straight from the called routines, and the only state involved is the node list
 * kept between the two group-node calls.
 */
#include "interlib/dbi/model/dbimodelref.h"

#include "bindings/kernel/fortcopy.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "fields/femeval/fldgroupelems.h"
#include "interlib/dbi/model/dbielemorient.h"
#include "interlib/dbi/model/dbiframevec.h"
#include "interlib/dbi/model/dbigetresolvedlbcstable.h"
#include "interlib/dbi/model/dbimodelutil.h"
#include "utilities/blt/reftext.h"

int DBI_GET_NODES_IN_GROUP(const int* groupId, int* count) { return DbiGetNodesInGroup(*groupId, count); }

// The group id is not used for the copy: the ids come from the latest DBI_GET_NODES_IN_GROUP call,
// which must therefore come first.
int DBI_GET_NODES_IN_GROUP_COPY(const int* groupId, const int* count, int* ids) {
  return DbiGetNodesInGroupCopy(*groupId, *count, ids);
}

int DBI_GET_BEAM_SECTION(const int* propertyId, int* count) { return DbiGetBeamSection(*propertyId, count); }

int DBI_GET_BEAM_SECTION_NAME(const int* propertyId, char* name, int nameLen) {
  // The routine writes the whole name field.
  const RefText out(nameLen > BL_SECT_NAME_BYTES ? nameLen : BL_SECT_NAME_BYTES, __FILE__, __LINE__);
  // Without a buffer the section is not read and the caller's name field is left as it was.
  if (!out.text()) return BL_STS_BAD_RECORD;
  const int st = DbiGetBeamSectionName(*propertyId, out.text());
  // The field is filled before the status is returned, also after a failed read, so the status
  // decides whether the name means anything.
  out.toField(name, nameLen);
  return st;
}

int DBI_GET_BEAM_SECTION_RECORD(const int* propertyId, const int* capacity, float* values3, float* valuesOther) {
  return DbiGetBeamSectionValues(*propertyId, *capacity, values3, valuesOther);
}

int DBI_CHECK_ARBITRARY_SECTION(const int* propertyId, const int* argument) {
  return DbiCheckArbitraryBeam(*propertyId, *argument);
}

// The address d is dereferenced here, so it has to be valid like those of the other scalars.
int DBI_GET_RESOLVED_LBCS_TABLE(const int* tableMode, const float* scale, const int* n, const int* lbcIds, const int* a,
                                const int* b, const float* c, const char* names, const int* d, int* count,
                                DbiResolvedLbc** table) {
  return DbiGetResolvedLbcsTable(*tableMode, *scale, *n, lbcIds, a, b, c, names, *d, count, table);
}

int dbi_report_call_status(int flag, const char* called, const char* caller, const int* status, const int* ints) {
  const kernelref::FortCopy calledCopy = KERNELREF_FORT_COPY(called);
  const kernelref::FortCopy callerCopy = KERNELREF_FORT_COPY(caller);
  // If either copy failed, nothing is reported and the result is -1. Otherwise the result is 0
  // even when the report decides to post no message.
  if (!calledCopy.text() || !callerCopy.text()) return -1;
  DbiReportCallStatus(&flag, calledCopy.text(), callerCopy.text(), status, ints, calledCopy.length(),
                      callerCopy.length());
  return 0;
}

int DbiReportCallStatusC(int flag, const char* called, const char* caller, const int* status, const int* ints) {
  return dbi_report_call_status(flag, called, caller, status, ints);
}

// The direction is from the frame to global components, whatever the name suggests.
int dbi_vectors_to_frame(int frameType, const float* origin, const float* rotation, const float* point, float* vector) {
  return LBC_VEC_FRAME_TO_GLOBAL(&frameType, origin, rotation, point, vector);
}

// Converts between any two frames, not just to global; the target id comes before the source id.
int dbi_vec_local_to_global(int targetId, int sourceId, float* vector, const float* point, int* clean) {
  return LBC_VEC_FRAME_TO_FRAME(&targetId, &sourceId, vector, point, clean);
}

int dbi_elem_query(int elementId, const float* point, float* vector) {
  return DbiGetElemOrientationVector(elementId, point, vector);
}

int dbi_elem_query_full(int elementId, const float* point, int* word, int* kind, float* vector, int* nodeId) {
  return DbiGetElemOrientation(elementId, point, word, kind, vector, nodeId);
}

// Only the group, field, point count and kind are passed by value; dimension, option, frame and
// nvar are already addresses and go on unchanged.
int dbi_eval_field_on_group(int groupId, int fieldId, int points, const int* dimension, int kind, const float* xyz,
                            const int* option, const int* frame, const int* nvar, float* results) {
  return FLD_EVAL_GROUP_ELEMS(&groupId, &fieldId, &points, dimension, &kind, xyz, option, frame, nvar, results);
}
