// In-memory geometry records as the list processor reads them: the record
// is copied over the caller's words, whose first word names the entity.
// Word 1 is the label, -1 for an unlabelled topological entity.
#pragma once

constexpr int LP_POINT_RECORD_WORDS = 10;
constexpr int LP_CURVE_RECORD_WORDS = 17;
constexpr int LP_SURFACE_RECORD_WORDS = 17;
constexpr int LP_SOLID_RECORD_WORDS = 14;
constexpr int LP_VECTOR_RECORD_WORDS = 7;
constexpr int LP_PLANE_RECORD_WORDS = 7;

// By the id in word 0. Each returns the status of the lookup; the record is
// unchanged on failure.
int LpGetPointRecord(int* record);
int LpGetCurveRecord(int* record);
int LpGetSurfaceRecord(int* record);
int LpGetSolidRecord(int* record);
int LpGetVectorRecord(int* record);
int LpGetPlaneRecord(int* record);
// By the label in word 1.
int LpGetCurveRecordByLabel(int* record);
int LpGetSurfaceRecordByLabel(int* record);
int LpGetSolidRecordByLabel(int* record);
int LpGetVectorRecordByLabel(int* record);
int LpGetPlaneRecordByLabel(int* record);
// words[0] the curve id in; words[1] and words[2] its start and end vertex
// point ids (0 when the curve has none).
int LpGetCurveVertexIds(int* words);
