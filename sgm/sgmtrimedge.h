// Trimmed-surface structure and edge extraction: the loops and edges of a
// trimmed surface blob (1002, or 1030 through its member 0) as linked
// records, the loop and edge queries, and the edges extracted as
// curve-on-surface blobs (form 110) carrying the parent surface.
//
// The trim data (D the blob's data part): D[0] the loop count, D[1] the
// 1-based position in D of the parent sub-blob, D[2..5] the trim box, from
// D[6] per loop its trim-point count n and n records of 12 words (a Hermite
// segment in u and v, then its box); after the parent sub-blob per loop its
// edge count e and e trim-point counts, the edges taking the loop's points
// in order.
#pragma once

#include <cstdint>

struct SgmTrimLoop;
struct SgmTrimEdge;

struct SgmTrimSurf {
  int32_t unused1[3];
  int32_t nloops;
  int32_t nedges;
  int32_t unused6;
  int32_t state;
  const int32_t* blob;  // borrowed
  int32_t unused9;
  SgmTrimLoop* firstLoop;
};

struct SgmTrimLoop {
  int32_t value;
  SgmTrimSurf* surf;
  int32_t unused3;
  SgmTrimLoop* next;
  SgmTrimLoop* parent;
  SgmTrimLoop* child;
  int32_t nedges;
  int32_t kind;  // SGM_TRIM_LOOP_OUTER or SGM_TRIM_LOOP_INNER
  SgmTrimEdge* firstEdge;
};

struct SgmTrimEdge {
  int32_t value;
  SgmTrimLoop* loop;
  SgmTrimEdge* next;
  SgmTrimEdge* prev;
  int32_t unused5;
  float unused6[4];
  void* extra;     // owned
  int32_t* curve;  // owned form-110 blob
};

constexpr int SGM_TRIM_LOOP_OUTER = 102;
constexpr int SGM_TRIM_LOOP_INNER = 101;
constexpr int SGM_TRIM_LINK_LEVEL = 1;
constexpr int SGM_TRIM_LINK_SIBLING = 2;
constexpr int SGM_TRIM_APP = 7;
constexpr int SGM_STS_TRIM_NO_LOOPS = 38000464;
constexpr int SGM_STS_TRIM_NO_MEMORY = 1000025;

// Zeroed records (application id 7); null and status 1000025 when memory
// fails, else status 0.
SgmTrimSurf* SgmAllocTrimSurf(int* status);
SgmTrimLoop* SgmAllocTrimLoop(int* status);
SgmTrimEdge* SgmAllocTrimEdge(int* status);

// A new loop linked after `previous` (link kind 1: as its child, with
// `parent` set and the previous loop's `next` cleared; 2: as its next, the
// previous loop's `child` cleared), with edges 1..edgeCount established in
// order. A bad link kind gives status -1; a failed edge frees the loop with
// its edges and passes the edge's status. Null on failure.
SgmTrimLoop* SgmEstablishLoop(SgmTrimSurf* surf, SgmTrimLoop* previous, int linkKind, int edgeCount, int value,
                              int loopKind, int loopNumber, int* status);
// A new edge after `previous` holding the curve of edge `edgeNumber` of loop
// `loopNumber` of the loop's structure's blob; null with the extraction
// status when that fails.
SgmTrimEdge* SgmEstablishEdge(SgmTrimLoop* loop, SgmTrimEdge* previous, int loopNumber, int edgeNumber, int* status);
// The whole structure of a trimmed blob in *surf (null on failure, nothing
// left allocated): 38000003 for a null blob, 38000464 for a blob without
// loops or with a loop without edges, else an allocation or extraction
// status.
void SgmTrimSurfFromBlob(const int32_t* blob, int unused, SgmTrimSurf** surf, int* status);
// Frees a structure with its loops, edges and their curves; null accepted.
void SgmFreeTrimmedSurface(SgmTrimSurf* surf);

// Loop count of a trimmed blob (1002, 1030) or of a CAD face's database
// face (1010); 0 for another form or a failed lookup.
int sgmdbqtsnlps(const int32_t* blob);
// Edge count of loop `loop` (1-based); 0 when the loop does not exist.
int sgmdbqedlp(const int32_t* blob, int loop);
// The trim points of one edge: its point count and the 1-based word index
// of its first trim-point record in the blob that holds the trim data;
// failed 1 (count and position 0) when the loop or edge is out of range.
void sgmdbqedlp2(const int32_t* blob, const int* loop, const int* edge, int* count, int* position, int* failed);

// Words of the curve of an edge of `points` trim points on a parent of
// `parentWords` words.
long long SgmTrimEdgeCurveWords(int parentWords, int points);
// The curve of edge `edge` of loop `loop` of a trimmed blob written into
// `curve` (room for `capacity` words): 0, or 1 when the loop or edge does
// not exist, the data do not fit the blob or the curve does not fit the
// buffer. A set orientation word takes the edges of a loop in reverse order
// and marks the curve reversed (word 4 = 1); a transformation (word 3) is
// copied into the curve. A composite trimmed blob (1030) is carried whole
// as the curve's surface, without transformation. For a CAD face (1010) the
// curve is the stored edge curve of the face's topology (its index-th edge
// entry), its word 4 the sense of the face's first use of that curve.
int sgmdbextedgts(const int32_t* blob, int loop, int edge, int32_t* curve, long long capacity);
// The same into a new curve (application id 7, freed with MEM_FREE); 0, or
// 1 (nothing allocated) when the edge does not exist or memory fails.
int SgmTrimEdgeCurve(const int32_t* blob, int loop, int edge, int32_t** curve);

// A curve on a surface (form 110) through `count` trim-point records of 12
// words (the first 8 a Hermite segment: u start, end, start and end
// tangents, then v), one segment each on equal parameter spans of 0..1,
// carrying a copy of `parent`. With transformFlag set the 12 matrix words
// go to words 6-17 and word 3 is 1. `out` needs SgmTrimEdgeCurveWords
// words. Returns 0, or 1 for a count below 1, a coordinate count other
// than 3 or a parent shorter than a surface header.
int CurveFitSegmentsA(int count, int coordinates, const int32_t* points, const int32_t* parent, int company,
                      int transformFlag, const int32_t* matrix, int32_t* out);

// Writes the parent surface and every edge curve of a trimmed blob as new
// entities (label 0: the next free label), passing the four answer flags
// of the curve and surface writers. A part that cannot be extracted or
// written is reported and skipped; an edge curve longer than the
// 64000-word work buffer is reported and not written. 0, or 38000003 for a
// null blob.
int SgmUWriteTrimSurfParts(const int32_t* blob, float tolerance, int* curveFlag1, int* curveFlag2, int* curveFlag3,
                           int* curveFlag4, int* surfaceFlag1, int* surfaceFlag2, int* surfaceFlag3, int* surfaceFlag4);

// 1 when the stored surface is a tessellated surface of form 1042 or a
// trimmed surface on one; 0 for an id below 1 or a failed read (reported).
int SgmDbIsSurfaceForm1042Based(int surfaceId);
// The form-1042 record of a stored surface (itself, or the parent of a
// trimmed one): form and base form, the count of record word 6, the 8-byte
// value of words 8-9, the counts of words 0 and 1 and the arrays at the
// byte offsets of words 2 and 3 from the record's start. The arrays point
// into the blob read, valid until the next surface read. 0; -1 for an id
// below 1 or a base of another form (reported); else the read's status.
// Every output is zeroed first.
int SgmDbGetTesSurfaceV2Data(int surfaceId, int* form, int* baseForm, int* count, double* value, int* firstCount,
                             const void** firstArray, int* secondCount, const void** secondArray);
