// Ident records of an output datablock as the structural-solver client turns
// them into result types: the processors of nodal, grid-point-force,
// element, ply and composite ident records, the selections they install on
// the server, and the readers of the ply, post-code, station and
// grid-point-force lists that give their layers and element positions.
#pragma once

#include <vector>

struct DraStvDatablock;

// ---- Processors ----
// `keys` are the result-case keys of the ident record (not owned).
int ProcessNodalIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int tableId, int ident);
int ProcessGPFIdentRecord(int keyCount, const int* keys, int designCycle, int collector, DraStvDatablock* record,
                          int ident);
int ProcessElemIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int elementType, int layered,
                           int beamStation, int gridGauss, DraStvDatablock* record, int ident);
int ProcessPlyElemIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int elementType,
                              int layered, int gridGauss, int ident, DraStvDatablock* record);
int ProcessOCompIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int elementType, int layered,
                            int gridGauss, DraStvDatablock* record, int ident);

// ---- Selections (the first non-zero status) ----
int DraStvSelectGpfRelation(DraStvDatablock* record);
int DraStvSelectEleindexRelation(DraStvDatablock* record);
int DraStvSelectPly(DraStvDatablock* record);
int DraStvSelectPlyId(DraStvDatablock* record);
int DraStvSelectPostId(DraStvDatablock* record);
int DraStvSelectStationDistance(DraStvDatablock* record, int elementType);
int DraStvCheckDatablockServer(DraStvDatablock* record);

// ---- Layer and position readers ----
int DraStvGetPlies(int ident, DraStvDatablock* record, std::vector<int>* plies);
int DraStvGetPlyIds(DraStvDatablock* record, int ident, std::vector<int>* plyIds);
int DraStvGetPostIds(DraStvDatablock* record, int ident, std::vector<int>* postIds);
int DraStvGetOCompPlies(int ident, DraStvDatablock* record, std::vector<int>* plies);
int DraStvGetBeamStations(DraStvDatablock* record, int ident, std::vector<float>* stations);
int DraStvReadOCompIdent(DraStvDatablock* record);
// Five flags per subcase row of a SORT1 datablock: applied loads, SPC, MPC,
// total, element forces.
int DraStvReadGpfFlags(std::vector<int>* flags, DraStvDatablock* record);
