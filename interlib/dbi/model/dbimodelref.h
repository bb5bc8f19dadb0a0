// By-reference entries of the model interface: the nodes of a group, the
// beam-section records and the resolved load table, every argument by
// address, a string followed by its length passed by value; and its value
// shims, which take scalars by value and terminated strings and hand the
// routine addresses and blank-filled copies. Each returns its routine's
// result.
#pragma once

#include "interlib/dbi/model/dbiresolvedlbcs.h"

int DBI_GET_NODES_IN_GROUP(const int* groupId, int* count);
int DBI_GET_NODES_IN_GROUP_COPY(const int* groupId, const int* count, int* ids);
int DBI_GET_BEAM_SECTION(const int* propertyId, int* count);
// The section's name, blank-filled (cut) to the string's length.
int DBI_GET_BEAM_SECTION_NAME(const int* propertyId, char* name, int nameLen);
// Value i of the section (at most *capacity) into values3 or valuesOther by
// its type code.
int DBI_GET_BEAM_SECTION_RECORD(const int* propertyId, const int* capacity, float* values3, float* valuesOther);
int DBI_CHECK_ARBITRARY_SECTION(const int* propertyId, const int* argument);
// The scale factors c are one per load/BC and go on as the array; names is
// handed on as it comes.
int DBI_GET_RESOLVED_LBCS_TABLE(const int* tableMode, const float* scale, const int* n, const int* lbcIds, const int* a,
                                const int* b, const float* c, const char* names, const int* d, int* count,
                                DbiResolvedLbc** table);

// The report of a failed call: the flag by value, the two names as
// blank-filled copies with their lengths; 0. The two shims are one.
int dbi_report_call_status(int flag, const char* called, const char* caller, const int* status, const int* ints);
int DbiReportCallStatusC(int flag, const char* called, const char* caller, const int* status, const int* ints);
// The vector from the local basis of a frame of the given type at the point
// to global components.
int dbi_vectors_to_frame(int frameType, const float* origin, const float* rotation, const float* point, float* vector);
// The vector from frame sourceId to frame targetId, undefined components
// kept.
int dbi_vec_local_to_global(int targetId, int sourceId, float* vector, const float* point, int* clean);
// The orientation of an element: the short form gives the global vector (a
// node orientation gives 29002030), the full form every part of it.
int dbi_elem_query(int elementId, const float* point, float* vector);
int dbi_elem_query_full(int elementId, const float* point, int* word, int* kind, float* vector, int* nodeId);
// A field evaluated at `points` points (three coordinates each) over the
// elements of a group: kind 1 scalar or 3 vector values per point; the
// statuses of the group evaluation of the field library.
int dbi_eval_field_on_group(int groupId, int fieldId, int points, const int* dimension, int kind, const float* xyz,
                            const int* option, const int* frame, const int* nvar, float* results);
