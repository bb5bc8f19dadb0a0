// Verification of a B-rep body: every edge shared by exactly two faces whose
// boundaries coincide with the edge curve, faces oriented consistently (a
// face that disagrees with its neighbours is flipped in the database) and
// outward (a negative enclosed volume flips every face). Offending edges
// and their faces go to the incongruent-geometry lists.
#pragma once

#include <cstdint>

constexpr int SGM_STS_VERIFY_INCONGRUENT = 38000050;
constexpr int SGM_STS_VERIFY_UNORIENTED = 38000051;
constexpr int SGM_STS_VERIFY_NO_VOLUME = 38000052;
constexpr int SGM_MSG_VERIFY_EDGES = 38000055;
constexpr int SGM_MSG_VERIFY_FACES = 38000056;
constexpr int SGM_MSG_VERIFY_PASS = 38000053;
constexpr int SGM_MSG_VERIFY_UNORIENTED = 38000059;
constexpr int SGM_STS_VERIFY_INTERRUPTED = 8107002;

// Flag words of the verification input: which of the values are given.
enum SgmBRepInputFlag : int {
  SGM_BREP_GIVEN_COMPANY = 1,
  SGM_BREP_GIVEN_LABEL = 2,
  SGM_BREP_GIVEN_ID = 3,
  SGM_BREP_GIVEN_FACE_COUNT = 4,
  SGM_BREP_GIVEN_FACE_IDS = 5,
  SGM_BREP_GIVEN_EDGE_COUNT = 6,
  SGM_BREP_GIVEN_EDGE_IDS = 7,
  SGM_BREP_GIVEN_FACE_EDGES = 8,  // words 8-11 travel together
  SGM_BREP_GIVEN_BLOBS = 12,      // words 12 and 13 travel together
  SGM_BREP_PARAMETERIZE = 14,
};
struct SgmBRepBodyInput {
  int flags[15];
};

// The values of the body, each used as given when its flag says so and
// otherwise read from the database (scalars are handed back). Arrays given
// by the caller are the caller's: faceEdgeIds and faceEdgeSenses come back
// with the orientation check's order and senses.
struct SgmBRepBodyValues {
  int company = 0;
  int label = 0;
  int id = 0;
  int faceCount = 0;
  int* faceIds = nullptr;
  int edgeCount = 0;
  int* edgeIds = nullptr;
  int* faceEdgeOffsets = nullptr;  // faceCount + 1 prefix sums
  int* faceEdgeIds = nullptr;
  int* faceEdgeSenses = nullptr;
  int* faceEdgeLoops = nullptr;
  int* blobOffsets = nullptr;  // faceCount + 1 prefix sums of blob words
  int32_t* blobs = nullptr;
};

// checkGeometry 0 checks topology and lengths only. Returns 0; -1 when
// nothing identifies the body; 38000050 with the incongruent lists filled;
// 38000051 when the faces cannot be oriented consistently; 38000003 when
// the face blobs cannot be read; 1000025 without memory; database statuses
// as they come. The orientation check and the volume run for a body with a
// label above 0; volume (may be null) receives the enclosed volume. A body
// that fails with a label and id above 0 has its faces written out as
// surfaces of their own. form receives 2002 (an ordinary body), or, with
// the parameterisation requested, 2010 (an extruded body) when the faces
// are two caps (two trimmed faces with the same loops, or two faces with a
// collapsed edge among five untrimmed ones, or two of six untrimmed ones)
// and a ring of four-sided side faces; the face ids are then put in the
// order first cap, second cap, side faces round the first cap, and the
// collapsed edges' ids are negated in the face-edge ids.
int SgmVerifyBRepBody(int checkGeometry, int showProgress, const SgmBRepBodyInput* input, float tolerance,
                      SgmBRepBodyValues* values, int* form, float* volume);

// 0, or 38000050 when the curves' ends or their largest deviation differ
// by more than the tolerance; 38000450 when a curve cannot be evaluated.
int SgmVerifyEdgesCoincide(float tolerance, const int32_t* a, const int32_t* b);
// The flipped order of a four-sided face's edges: ids (e3, e2, e1, e0) and
// senses (s3 != 0, s2 != 0, !s1, !s0).
void SgmVerifyFlipQuadEdges(int ids[4], int senses[4]);
// Flips a face in the database: its orientation word and closed words, its
// edge uses, and the sense of its entry in every solid that uses it except
// skipSolid. 0 or the failing status.
int SgmVerifyFlipFace(int surfaceId, int skipSolid);
