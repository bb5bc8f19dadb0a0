// Writing curves and surfaces as database entities: vertex points at the
// ends and corners, edge curves, the length or area and the degenerate
// test, reuse of an equal entity by the duplicate policy, the label check
// and the current group; and the global transformation composed into every
// blob written while it is on.
#pragma once

#include <cstdint>

constexpr int SGM_STS_CURVE_EVAL = 38000450;
constexpr int SGM_STS_SURFACE_EVAL = 38000451;
constexpr int SGM_MSG_DEGENERATE_CURVE = 38000460;
constexpr int SGM_MSG_DEGENERATE_SURFACE = 38000461;
constexpr int SGM_MSG_DEGENERATE_LINE = 1000037;
constexpr int SGM_MSG_DEGENERATE_PATCH = 1000038;

// Global transformation: the flag (1 on) and a 3 x 4 matrix in rows of four,
// the layout of blob words 6-17.
struct SgmGlobalTransform {
  int on;
  float matrix[12];
};
// Copies the matrix and switches the transformation on; 0.
int SgmDbInitGlobalTransform(const float matrix[12]);
// Switches it off, keeping the matrix; 0.
int SgmDbExitGlobalTransform();
SgmGlobalTransform* SgmDbGlobalTransformState();
// While on: kind 1 places a point (three reals); kinds 2, 3 and 4 compose
// the matrix into the blob's placement (words 3 and 6-17). Other kinds and
// the off state change nothing. 0.
int SgmDbApplyGlobalTransform(int kind, void* object);

// Measures a curve (kind 2: length into measure and, unless degenerate by
// its length alone, blob word 20) or an untrimmed surface (kind 3: area, by
// the rules on its edge ids and lengths; word 26 = measure), and sets
// degenerate. A trimmed surface is measured with its parent. ends (six
// reals) and ids (count ids) may be null; lengths (four reals) for
// surfaces. 0, or 38000450 when a curve end or its length cannot be
// evaluated (blob untouched).
int SgmDbCheckDegenerate(int kind, float tolerance, int32_t* blob, const float* ends, int count, const int* ids,
                         const float* lengths, float* measure, int* degenerate);
// The same with the tolerance by reference.
int SgmDbCheckDegenerateF(int kind, const float* tolerance, int32_t* blob, const float* ends, int count, const int* ids,
                          const float* lengths, float* measure, int* degenerate);
// The smaller over the two pairings of the ends of the larger end-to-end
// distance; 0 when both pairs hold the same point ids. 0 or the read status.
int SgmDbVertexPairDistance(const int a[2], const int b[2], float* distance);
// An existing curve between the same two vertices equal to the blob within
// max(tolerance, 0.0005 x its length): found 1 with its id and the sense
// (1 running the other way). 0 or a lookup status.
int SgmDbFindDuplicateCurve(const int pair[2], double tolerance, int degenerate, const int32_t* blob, int* foundId,
                            int* found, int* orientation);
// Compares curve b with curve a by sampling a: deviation the largest
// distance of a sample of a from b, sense 1 when b runs the other way. 0,
// or 38000450 when a curve cannot be evaluated.
int SgmCvcomp1(const int32_t* a, const int32_t* b, float tolerance, float tolerance2, float* deviation, int* sense);
// The same comparison with one tolerance: deviation of b from a, flip 1
// when b runs the other way.
int SgmCvcomp(const int32_t* a, const int32_t* b, float tolerance, float* deviation, int* flip);
// Writes a vertex point (mode 1) or takes an existing point within the
// tolerance (reused 2, else 0); id out. The status argument receives 0 or
// the failing status.
void SgmDbWriteAsmGeometry(const float point[3], float tolerance, int mode, int* label, int* overwriteAll,
                           int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int company,
                           int* reused, int* id, int* status);
// Message 38000460/1000037 (curves, kind 2/-2) or 38000461/1000038
// (surfaces, 3/-3) naming the degenerate entity; 0.
int SgmDbReportDegenerateEntity(int kind, int count, int label);

// Writes a hidden edge curve between the two vertices, or takes an equal
// existing one (reused 1, sense its orientation); existing is how many of
// the vertices were there before. curveId, degenerate and length out.
void SgmDbCreateSurfaceCurveEx(int32_t* curve, float tolerance, int alwaysCreate, const int pair[2], int existing,
                               int* degenerate, int* curveId, int* sense, int* reused, float* length, int* status);
void SgmDbCreateSurfaceCurve(int32_t* curve, float tolerance, const int pair[2], int existing, int* degenerate,
                             int* curveId, int* sense, int* reused, float* length, int* status);

// Writes the curve (surface) blob as a new entity, or keeps an equal one
// (status 1000040, label of the kept entity). Label in: > 0 wanted, 0 the
// next free one, < 0 hidden; out: the label of the entity written or kept.
// 1000064 when the label check refuses. The four flags remember the
// answers of a batch.
void SgmDbWriteCurve(int32_t* blob, float tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                     int* duplicateAll, int* refuseDuplicateAll, int* status);
void SgmDbWriteSurface(int32_t* blob, float tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                       int* duplicateAll, int* refuseDuplicateAll, int* status);

// Area of a trimmed or composite surface with its parent's: 0 and 0 when
// degenerate; planarity from the parent (the whole blob for composites and
// CAD faces). 0 or 38000451.
int SgmDbSurfaceAreaAndPlanarity(int32_t* blob, float tolerance, int degenerate, float* area, float* parentArea,
                                 int* planar);
// 1 for a tessellated surface of form 1042 or a trimmed surface on one.
int SgmBlobIsForm1042Based(const int32_t* blob);
// 1 when the stored surface is trimmed; 0 when not or unreadable.
int SgmTrmSfTrueById(int surfaceId);

// ---- trimmed surfaces ----------------------------------------------------------------
struct SgmTrimSurf;
struct SgmTrimLoop;

// The highest surface id; 0 or the lookup's status.
int SgmDbGetMaxSurfaceId(int* id);
// spans 1 for a trimmed blob (1002) whose parent is closed in u (v) and
// whose trim box spans more than 0.999995 of u (v); else 0. 0.
int SgmTrimSurfSpansPeriod(const int32_t* blob, int* spans);
// seam 1 when the edge curve (form 110) lies on the closing parameter line
// (0 or 1) of the trimmed blob's closed parent: an iso-parametric curve of
// the closed parameter at exactly 0 or 1, or segments that all stay within
// 0.000005 of such a line. 0.
int SgmTrimEdgeOnSeam(const int32_t* blob, const int32_t* curve, int* seam);
// A face whose edge curves all exist is degenerate when none of them is
// longer than the tolerance (their cached lengths). 0 or a lookup status.
int SgmDbFaceEdgesDegenerate(int count, const int* curveIds, float tolerance, int* degenerate);
// The vertices and edge curves of one loop of a trimmed surface: the entries
// from *entry on (curve id, loop number, sense) and their reused flags are
// filled, and *entry, the reused and the degenerate counts advance. With
// form1042 set an edge never shares the curve of an earlier edge of the face.
void SgmDbCreateLoopCurves(int32_t* storedBlob, int form1042, SgmTrimLoop* loop, int loopNumber, float tolerance,
                           int* entries, int* reusedFlags, int* entry, int* reusedCount, int* degenerateCount,
                           int* status);
void SgmDbCreateLoopCurvesStd(int32_t* storedBlob, SgmTrimLoop* loop, int loopNumber, float tolerance, int* entries,
                              int* reusedFlags, int* entry, int* reusedCount, int* degenerateCount, int* status);
// Writes the surface record of a trimmed-surface structure with a vertex at
// each edge end, a hidden curve per edge (reused when an equal one joins the
// same vertices) and the edge list; or keeps an equal existing surface
// (found 1; status 1000040 when the duplicate policy keeps it, with its
// label) or makes an equal hidden surface visible. label: > 0 wanted, 0 the
// next free one, < 0 hidden; out the label written or kept. reusedFlags
// (nedges, zeroed) mark the edges that took existing curves.
void SgmDbWriteTSStruct(SgmTrimSurf* surf, float tolerance, int* label, int* id, int* overwriteAll,
                        int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* reusedFlags,
                        int* found, int* status);
// Writes a trimmed surface (1002, 1030) as one surface entity with its
// topology; a negative label is taken as 0. A CAD face (1010) is written as
// its trimmed-surface image (sgmgensurf.h); status 1 when the image cannot
// be made. Statuses as SgmDbWriteTSStruct, 38000464 for a blob without
// loops.
// The trimmed-surface write of SgmDbWriteTrimmedSurface and the face
// writer of B-rep bodies: the blob prepared (a CAD face (1010) as its
// general-surface image, any other blob through SgmRefitCadFaceSurface),
// its structure built and written by SgmDbWriteTSStruct with the label, id
// and found flag of that writer. Failures before the write are reported;
// the write's own status is left to the caller to report.
void SgmDbWriteTrimmedBlob(int32_t* blob, float tolerance, int* label, int* id, int* overwriteAll,
                           int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* found,
                           int* status);
void SgmDbWriteTrimmedSurface(int32_t* blob, float tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                              int* duplicateAll, int* refuseDuplicateAll, int* status);
