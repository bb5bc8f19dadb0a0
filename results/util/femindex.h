// The model entity index: dense 0-based positions of the model's nodes
// (ascending id) and elements (elements and connectors, ascending id), id to
// position lookups, element shapes, the node positions of each element and
// the node coordinates. One process-wide index, rebuilt by validation only
// when it is marked modified; every rebuild adds 1 to its generation, which
// entity lists copy to know the positions they were made with.
//
// Connectors are indexed as elements. A connector of n node references (its
// two end nodes first) starts in the bar view: a two-node bar of its end
// nodes (shape 2). A connector with more than two nodes can be switched to
// the multi-node view: an element of shape 0 over its remaining n - 2 nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "results/util/gmresutil.h"

constexpr int FEM_INDEX_NO_NODES = 15200001;
constexpr int FEM_INDEX_NO_ELEMS = 15200002;
constexpr int FEM_INDEX_NO_MEMORY = 15200003;

struct FEMIndex {
  int generation = 0;
  int modified = 1;
  int nodeCount = 0;
  std::vector<int> nodeIds;     // nodeCount + 1, the last 2147483647
  std::vector<double> nodeXyz;  // 3 per node position
  int elemCount = 0;            // elements plus connectors
  int connectorCount = 0;
  std::vector<int> elemIds;         // elemCount + 1, the last 2147483647
  std::vector<int8_t> elemShapes;   // shape code - 3; -3 a connector in its multi-node view
  std::vector<int> elemTopologies;  // topology code; 2 for a connector
  // Node positions of element e: elemNodes[elemNodeStart[e] ..
  // elemNodeStart[e + 1]), -1 for a missing node; the current view is
  // elemViewFirst[e] and elemViewCount[e] entries from the start.
  std::vector<int> elemNodeStart;
  std::vector<int> elemNodes;
  std::vector<uint8_t> elemViewFirst;
  std::vector<uint8_t> elemViewCount;
  std::vector<uint8_t> elemIsConnector;
  GmResIdIndex nodeIndex;
  GmResIdIndex elemIndex;
  uint8_t shapePresent[9] = {};
};

// The index, null before the first validation and after FEMIndexFree.
const FEMIndex* FEMIndexGet();
// Builds the index on first use and rebuilds it when marked modified. 0;
// 15200001 without nodes, else 15200002 without elements or connectors (the
// node half is built), else 15200003 when memory ran out, else the status of
// a failing count or read (the index is then released and starts over next
// time).
int FEMIndexValidate();
// Kinds 0, 1, 3 and 4 mark the index for rebuild; kind 2 invalidates the
// face connectivity cache; other kinds, or no index, nothing.
void FEMIndexMarkModified(int kind);
void FEMIndexFree();
// Shape presence of the validated index: bars (2); triangles or
// quadrilaterals (3, 4); tetrahedra, wedges or hexahedra (5, 7, 8).
int FEMIndexHasBars();
int FEMIndexHasShells();
int FEMIndexHasSolids();
// Position of a node or element id; -1 when absent or without an index.
int FEMIndexNodePosition(int id);
int FEMIndexElemPosition(int id);
// Node count of the element's current view.
int FEMIndexElemNodeCount(int elemPosition);
// Node position of the k-th (0-based) node of the element's current view;
// -1 for a missing node or a k out of range.
int FEMIndexGetElemNodePosition(int elemPosition, int k);
// For a connector with more than two nodes: valueCount below 5 selects the bar
// view, 5 or more the multi-node view. Other elements are left alone.
void FEMIndexSetConnectorView(int elemPosition, int valueCount);
// Every connector back in the bar view.
void FEMIndexResetConnectorViews();
// Coordinates of the first min(count, node count) nodes of the element's
// current view, single precision (magnitudes below 1.1754944e-38 as 0,
// beyond 3.4028235e38 saturated) or double; the points of missing nodes of an
// element are completed by the element library from its other nodes. The
// number of points written.
int FEMIndexElemNodeCoords(int elemPosition, int count, float* points);
int FEMIndexElemNodeCoordsD(int elemPosition, int count, double* points);
