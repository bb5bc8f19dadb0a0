// Support of the FEM evaluation of a load/BC: the per-entity arrays grown
// region by region in one block, row tables, the discard of a stale
// evaluation of a two-region load/BC, and what region evaluation says about
// one application region.
#pragma once

// Arrays of the per-entity block, each of the total length.
enum LbcFemEntityArray {
  LBC_FEM_ENT_IDS = 0,
  LBC_FEM_ENT_TYPES = 1,
  LBC_FEM_ENT_SUBIDS = 2,
  LBC_FEM_ENT_TOPOLOGIES = 3,
  LBC_FEM_ENT_LOCCOUNTS = 4,
  LBC_FEM_ENT_EXTRA1 = 5,
  LBC_FEM_ENT_EXTRA2 = 6,
  LBC_FEM_ENT_ARRAYS = 7
};

// Grows the per-entity arrays for region r: counts[r] entities after the
// counts[0..r-1] of the earlier regions. *total and *before receive the sum
// over regions 0..r and over regions 0..r-1. *block (null before region 0)
// is replaced by a block of seven arrays of *total entries (memory tag 27):
// the first *before entries of each keep their values, the new entries of
// the topology, location-count and two extra arrays are zeroed and those of
// the type array hold targetType. With withEight set and region r holding
// entities, *eight is replaced by a zeroed block of two arrays of eight
// values per entity of region r (the second at *eight + 8 counts[r]).
// 0, or 26006004 after its message when memory runs out (the old blocks
// are then left to the caller).
int LbcFemGrowEntityArrays(int r, int withEight, int targetType, int* counts, int* total, int* before, int** block,
                           int* arrays[LBC_FEM_ENT_ARRAYS], int** eight);
// Frees a block of LbcFemGrowEntityArrays (null is accepted) and clears it.
void LbcFemFreeBlock(int** block);

// rows pointers into one zeroed block of rows x length characters; 1 with
// *table null for rows or length of 0 or less or when memory runs out.
int LbcFemAlloc2D(int rows, int length, char*** table);
void LbcFemFree2D(char*** table);

// A load/BC with two application regions whose regions yield FEM entities
// that are not stored yet has its stored FEM regions deleted. 0 or the
// failing status (reported).
int LbcCheck2AppEval(int lbcId);

// Entity count, target type and geometric type of the application region
// (all 0 for an empty region); the count is the number of FEM entities the
// region's evaluator yields. 0 or the status of region evaluation.
int LbcAppRegionEvalInfo(int lbcId, int regionId, int* count, int* targetType, int* geoType);

// Every entity of the region through its cached evaluator (arrays as
// RegnGetEntitiesC; *count capacity in, number out); the caches are
// released afterwards. 0 or the status of region evaluation.
int LbcGetAppRegionFemEntities(int lbcId, int regionId, int* count, int* topologies, int* ids, int* subIds,
                               int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds, int* extraData);

// Frame of each of the two application regions: the load/BC's frame for
// categories other than 2 and 3; else -1 for a region on which a scalar
// variable acts along the normal (its display symbol for the region between
// 1 and 9), the load/BC's frame elsewhere, or when the load/BC has no frame
// (-1) -1 with a vector variable and 0 without. 0, or -1 after a reported
// failure.
int LbcLocalCidCheck(int lbcTypeId, int category, int elemDimension, int variableCount, const int* variableIds,
                     int regionCount, int lbcFrameId, int frames[2]);
// *flag 1 when a variable of the load/BC's input data acts along the
// normal (normal-direction flag 3 or 4), else 0. 0 or a status.
int LbcNormalDirFlagCheck(int lbcId, int* flag);

// What the evaluation reads first about a load/BC: its record, its
// input-data row count, the ids and entity counts of its first two
// application regions (ids from the type's region definitions) and the
// region count (the number of non-zero counts).
struct LbcEvalHeader {
  char name[33];
  int category, typeId, targetDims[3], dynamicFlag, frameId;
  float scale;
  int allFem[3], couple, order, equivFlag, modAcidFlag;
  int rowCount;
  int regionIds[2], regionCounts[2], regionCount;
};
// 0 or the first failing status, reported with caller as the caller.
int LbcEvalReadHeader(int lbcId, const char* caller, LbcEvalHeader* header);
// *hasVariables 1 with input data, or without when the load/BC type
// defines variables for the record's category and first target dimension;
// 0 when it defines none (status 0). A failure returns its status. Then the type's region
// definitions replace the region ids. Failures reported for caller.
int LbcEvalVariablesAndRegions(const char* caller, LbcEvalHeader* header, int* hasVariables);

// The vector values of one region, in place: values holds, per variable, a
// block of stride locations of three reals; the region's locationCount
// locations start at location offset of each block. The blocks of the
// variables whose flag is set are gathered, given to
// LBC_SCALE_UNEVAL_VECTORS2 with the per-variable local-frame flags and
// data kinds of those variables and the region's directions and frames,
// and put back. 0, or 26006004 after its message.
int LbcGeoElemTransOffSet(int variableCount, const int* localFrameFlags, const int* dataKinds, const int* flags,
                          int locationCount, int dataLocation, int targetType, const float* referenceDirections,
                          const float* frameData, const float* testDirections, const float* frameMatrices,
                          float* values, int offset, int stride);
