// Element result master map of the structural-solver client: which result
// collector an output datablock's (code, element type, form) combination
// delivers; the names of the codes it uses; and the element shape tables of
// the model import and the results reader.
#pragma once

#include <cstdint>

// Result kinds of a master-map row.
enum : int {
  DRA_STV_KIND_NODAL_VECTOR = 1,
  DRA_STV_KIND_ELEMENT = 2,
  DRA_STV_KIND_GRID_POINT_STRESS = 3,
  DRA_STV_KIND_GRID_POINT_FORCE = 4,
  DRA_STV_KIND_COMPOSITE = 5
};

struct DraStvMasterMapRow {
  std::int8_t ofpId;
  std::uint8_t kind;
  int elementType;
  std::uint8_t vonOct;
  std::uint8_t stressStrain;
  std::uint8_t form;
  int collector;
  std::uint8_t analysis;
};

// 0 with the collector and kind of the matching row; 1 with both outs 0 when
// no row matches.
int DraStvLookupMasterMap(int ofpId, int elementType, int form, int vonOct, int stressStrain, int analysis,
                          int* collector, int* kind);
// The row with the six key fields of `key`, or null.
const DraStvMasterMapRow* DraStvFindMasterMapRow(const DraStvMasterMapRow& key);
int DraStvMasterMapSize();
// Writes the rows of one output-datablock code (0: all) to the MAP dump.
void DraStvDumpMasterMap(int ofpId);

const char* DraStvOfpName(int ofpId);
const char* DraStvResultKindName(int kind);
// (Element type names: DraStvElementTypeName of the request layer.)
const char* DraStvAnalysisFlagName(int flag);
const char* DraStvComplexFormName(int form);
const char* DraStvVonOctName(int flag, int ofpId);
const char* DraStvStressStrainFormName(int form, int ofpId);

// Element shapes: 0 point, 1 bar, 2 triangle, 3 quadrilateral, 4
// tetrahedron, 5 wedge, 6 hexahedron.
int DraStvElementShape(int key);
// Node set n (1..15): corner count, node count and the 1-based word
// positions (at most 20) of the nodes in an element record; *status 0.
// Another set: nothing touched.
void DraStvNodeSet(int set, int* corners, int* nodes, int* positions, int* status);
// Shape and node set of an element kind of the model import (1..31), kept
// apart from the solver's element type codes that share those numbers: 0
// and nothing touched for a kind without a row.
int DraStvElementKindShape(int kind);
void DraStvElementNodeSet(int kind, int* corners, int* nodes, int* positions, int* status);
// Node count of the first row with that topology code, 0 when none.
void DraStvTopologyNodeCount(int topology, int* nodes);
// Topology of (shape, node count); a shape above 1000 is already a topology.
void DraStvShapeTopology(int shape, int nodes, int* topology);
