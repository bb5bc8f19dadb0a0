// Marker tables of groups of loads/BCs: each group resolved on its own into
// the marker paged array, then written into the database's "LBC Vectors"
// table (modes 1 and 2) or kept for the caller (modes 3 and 4).
#pragma once

#include <unordered_map>
#include <vector>

#include "loadsbcs/graphics/LbcResolveMarkers.h"

class MarkerPagedArray;

// Name of the marker table of loads/BCs.
constexpr const char* LBC_VECTORS_TABLE = "LBC Vectors";
// Database preference whose logical value forces markers from FEM evaluation.
constexpr int LBC_PREF_FORCE_FEM = 999;
// Table modes.
constexpr int LBC_GRP_NEW_TABLE = 1;
constexpr int LBC_GRP_ADD_TABLE = 2;
constexpr int LBC_GRP_RECORDS = 3;
constexpr int LBC_GRP_RECORDS_FLAGS = 4;

// The environment preference "LbcUseLbcByEntity", read once per run: 1 when
// it cannot be read or is set, else 0.
int LbcUseLbcByEntityPref();

// The entity type under which the evaluation locations of a kept marker
// record are computed: 1154 for an element edge (154) of a load/BC that has
// a variable with normalDirFlag 3 or 4, else the record's own type. The
// check is made once per load/BC and kept for the later records of one pass;
// a load/BC that cannot be read counts as having no such variable.
class LbcLocationTypes {
 public:
  int typeOf(int lbcId, int entityType);

 private:
  std::unordered_map<int, int> normalDir_;
};
// Whether the group in the display cache goes entity by entity through its
// stored FEM data: every cached load/BC has input data, no time-dependent
// field, entities in one region only, that region a FEM region (unless FEM
// is forced), and no row shown through a time-dependent field, a general
// field symbol (201, 202) or a data type 5 value.
bool LbcGroupUsesFemEntities(int forceFem);

// The variable-attribute table of the loads/BCs: one record per input-data
// row (resolveConflict and normalDirFlag of its variable), sorted. 0 or -1
// (reported).
int LbcBuildVarAttrTable(int n, const int* lbcIds, std::vector<LbcVarAttr>& table);

// Builds the marker tables of groupCount groups of loads/BCs (groupSizes
// consecutive entries each of the per-load/BC arrays of n entries). Modes 1
// and 2 write each group's markers into the table *tableId (created as
// "LBC Vectors" when 0; mode 1 starts from 0); modes 3 and 4 keep every
// group's records in the paged array one after the other (*total of them),
// with the evaluation location id at record offset 48 and, in mode 4, the
// variable's normalDirFlag at offset 52. markerCounts (out, may be null)
// receive the markers each load/BC made. 0 or -1; on failure the paged
// array is cleared.
int LbcCreateGrpMTable(int mode, float scale, int n, int groupCount, const int* groupSizes, const int* lbcIds,
                       const int* precedences, const int* displacementAttributes, const float* scaleFactors,
                       int* markerCounts, int* tableId, int useLoadCase, float* evaluationArgument, int* total,
                       MarkerPagedArray& array);
// The same without the active load case's factors.
int LbcCreateGrpMTableC(int mode, float scale, int n, int groupCount, const int* groupSizes, const int* lbcIds,
                        const int* precedences, const int* displacementAttributes, const float* scaleFactors,
                        int* markerCounts, int* tableId, float* evaluationArgument, int* total,
                        MarkerPagedArray& array);
