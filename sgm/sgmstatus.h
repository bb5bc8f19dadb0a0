// Statuses of the geometry services, the one-line failure report, the
// geometry tracking log of CAD imports, the totals report and the blob chunk
// size.
#pragma once

#include <cstdint>

// 0 success; 38000000 + n the geometry services' own conditions; 1000000 + n
// general ones.
using SgmStatusCode = int32_t;
constexpr SgmStatusCode SGM_STS_NO_MEMORY = 1000025;
constexpr SgmStatusCode SGM_STS_LABEL_REPLACEABLE = 1000035;
constexpr SgmStatusCode SGM_STS_IDENTICAL = 1000040;
constexpr SgmStatusCode SGM_STS_NOT_ASM_ENTITY = 1000052;
constexpr SgmStatusCode SGM_STS_BAD_ENTITY_TYPE = 1000054;
constexpr SgmStatusCode SGM_STS_LABEL_KEPT = 1000064;
constexpr SgmStatusCode SGM_STS_BAD_FACE = 38000002;
constexpr SgmStatusCode SGM_STS_BAD_INPUT = 38000003;
constexpr SgmStatusCode SGM_STS_BAD_BODY = 38000005;
constexpr SgmStatusCode SGM_STS_TOO_MANY_OWNERS = 38002530;

// Prints "<file> <line>: <expression> = <status>\n" to standard output and
// hands the status to SgmDbTrackStatus, both only when AppIsOtherEdition()
// gives 0; returns status.
SgmStatusCode SgmReportStatus(const char* file, int line, const char* expression, SgmStatusCode status);
#define SGM_REPORT(expression, status) SgmReportStatus(__FILE__, __LINE__, (expression), (status))

// The process-wide tracking record. Lists: 0 degenerate curves, 1 gap
// surfaces, 2 degenerate gap surfaces, 3 "topological glue" surfaces, 4 B-rep
// face surfaces edited during import.
struct SgmTrackList {
  int count;
  int pending;    // first entry still without an entity id
  int capacity;   // entries the arrays hold
  float* points;  // three per entry
  int32_t* ids;   // one per entry
};
struct SgmGeometryTracking {
  int active;
  float shortestLength;
  SgmTrackList lists[5];
  int errorCount;
  int errorCapacity;
  char** errors;
  int unit;
};

// Writes "   Status code <status>   In file  <file>   On Line  <line>" to an
// open log; 0.
int SgmDbTrackStatus(SgmStatusCode status, const char* file, int line);
// Opens the log of an import from a CAD source and writes its header; 0, or
// the open status ("Unable to open geometry tracking file <name>" printed).
// Nothing when tracking is on.
int SgmDbInitGeometryTracking(int company, const char* description);
// The log's file name for a company-of-origin code.
const char* SgmTrackingLogName(int company);
// Records an entity of list kind (1-5) with its mid point; a curve (kind 1)
// only when its cached length is exactly 0. 0, 1000025 when a list cannot
// grow, -1 for another kind.
int SgmDbTrackGeometry(int kind, const int32_t* blob, const float mid[3]);
// Gives the id to the entries of list |kind| recorded since the previous
// assignment (kind 2 reaches lists 2-4, kind 3 lists 3-4); a negative kind
// gives id 0.
int SgmDbTrackGeometryId(int kind, int32_t id);
int SgmDbTrackCurveLength(float length);
// Keeps a copy of an external system's error text; 0 or 1000025.
int SgmDbTrackExternalError(const char* text);
// Writes the metrics report, closes the log and frees the lists.
int SgmDbExitGeometryTracking();
// Closes and deletes the log without a report, frees the lists.
int SgmDbAbortGeometryTracking();
int SgmDbFreeGeometryTracking();
SgmGeometryTracking* SgmDbGetTrackingState();

// The compressed pick-list text of ids after a class word (the list
// processor's builder): with room 0 and no buffer, the length needed.
using SgmPicklistTextFn = int (*)(const char* keyword, int count, const int* ids, int room, char* buffer);
void SgmSetPicklistTextBuilder(SgmPicklistTextFn builder);
SgmPicklistTextFn SgmGetPicklistTextBuilder();

// Issues the message of operation 1-8 for count1 entities of ids1 (words
// "Grid ", "Line ", ...) and count2 entities of ids2 ("Point ", "Curve ",
// ...) of entity type 1-4, 174 or 175; the nothing-reported message when both
// counts are 0 and quiet is 0. *status 0, 1000054 for another type, 1000025
// when memory fails.
void SgmUTotalReport(int type, int count1, const int* ids1, int count2, const int* ids2, int operation, int quiet,
                     int* status);
void SGM_U_TOTAL_REPORT(const int* type, const int* count1, const int* ids1, const int* count2, const int* ids2,
                        const int* operation, const int* quiet, int* status);

// "KV8_SGM_BLOB_CHUNK" as an integer; 4000 when unset or empty.
int SgmGetBlobChunkSize();
