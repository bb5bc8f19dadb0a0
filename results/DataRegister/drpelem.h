// P-element results: the visualisation grid laid over an element's
// parametric space (a lattice of 2 to 10 points per direction), a set of
// grids of all shapes at one resolution, and the data patterns of values
// delivered on such a grid.
//
// Lattice point (i, j, k) lies along the directions r, s and t. Grid numbers
// count the points inside the shape with t outermost, then s, then r. The
// parametric coordinates of a point follow the element library: (r, s, t, 0)
// for bars, quadrilaterals and hexahedra; area coordinates (1 - r - s, r, s)
// for triangles, with t as the fourth for wedges; volume coordinates
// (1 - r - s - t, r, s, t) for tetrahedra.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "results/DataRegister/drpattern.h"

constexpr int DR_MSG_PELEM_RESOLUTION = 4700147;
constexpr int DR_PELEM_KIND = 9;

struct DrPElemVGPattern {
  int shape = 0;
  int resolution[3] = {};
  int maxResolution = 0;
  int dimension = 0;
  int faceCount = 0, edgeCount = 0, vertexCount = 0;
  int gridCount = 0;
  int faceGridCounts[6] = {};
  int edgeGridCounts[12] = {};
  int latticeIds[10][10][10] = {};  // [i][j][k]; -1 outside the shape
  int faceGridIds[6][100] = {};
  int edgeGridIds[12][10] = {};
  int vertexIds[8] = {};
  float latticeCoords[10][10][10][4] = {};
  float faceGridCoords[6][100][4] = {};
  float edgeGridCoords[12][10][4] = {};
  float vertexCoords[8][4] = {};
  // All grids in grid-number order (empty when not built).
  std::vector<int> gridIds;
  std::vector<float> gridCoords;

  // The lattice of a shape (2 bar, 3 triangle, 4 quadrilateral, 5
  // tetrahedron, 7 wedge, 8 hexahedron) at resolutions of 2 to 10; any other
  // shape or resolution leaves the grid empty.
  void Build(int shape, const int resolutions[3]);
  void Release();
  void GetGrids(int* count, const int** ids, const float** coords) const;
  // 0-based face (edge); outside the range 0 and nulls.
  void GetFaceGrids(int face, int* count, const int** ids, const float** coords) const;
  void GetEdgeGrids(int edge, int* count, const int** ids, const float** coords) const;
  void GetVertexGrids(int* count, const int** ids, const float** coords) const;
  // Grid values (nComp per grid, grid-number order) at count parametric
  // points (4 floats each) into out (count x nComp): multilinear in the
  // lattice cell of each point; a cell corner outside the shape takes the
  // value of the linear field through the cell's inside corners, so fields
  // linear in the parametric coordinates are reproduced exactly.
  void Interpolate(int nComp, const float* gridValues, int count, const float* points, float* out) const;

  // Text dumps to standard output.
  void DumpSummary() const;
  void DumpLattice() const;
  void DumpFaces() const;
  void DumpEdges() const;
  void DumpVertices() const;
};

// Grids of all shapes at one resolution, built on first request.
class DrPElemVGPatternSet {
 public:
  // A resolution outside 2 to 10 becomes 3 (message 4700147 for each).
  DrPElemVGPatternSet(int r, int s, int t);
  // With buildAll 1 every grid is built at once.
  DrPElemVGPatternSet(int r, int s, int t, int buildAll);
  ~DrPElemVGPatternSet();
  DrPElemVGPatternSet(const DrPElemVGPatternSet&) = delete;
  DrPElemVGPatternSet& operator=(const DrPElemVGPatternSet&) = delete;

  // Position of the shape in the order 8, 7, 5, 4, 3, 2 (its grid built);
  // -1 for any other shape.
  int GridIndexFor(int shape);
  int GridCount(int shape);
  int FaceGridCount(int shape, int face);
  int EdgeGridCount(int shape, int edge);
  int VertexCount(int shape);
  void Grids(int shape, int* count, const int** ids, const float** coords);
  void FaceGrids(int shape, int face, int* count, const int** ids, const float** coords);
  void EdgeGrids(int shape, int edge, int* count, const int** ids, const float** coords);
  void VertexGrids(int shape, int* count, const int** ids, const float** coords);
  const int* Resolutions() const { return resolutions_; }

 private:
  const DrPElemVGPattern* grid(int shape);
  std::unique_ptr<DrPElemVGPattern> grids_[6];
  int resolutions_[3] = {3, 3, 3};
};

// A data pattern whose points are the grids of a visualisation grid: key
// (shape, node count, 3, the three resolutions); nComp values per grid in
// grid-number order.
class DrPElemPattern : public DrDataPattern {
 public:
  DrPElemPattern(const int resolutions[3], int kind, const DrPtnKey& key);
  ~DrPElemPattern() override;
  void GetGrids(int* count, const int** ids, const float** coords) override;
  void GetFaceGrids(int face, int* count, const int** ids, const float** coords) override;
  void GetEdgeGrids(int edge, int* count, const int** ids, const float** coords) override;
  void GetVertexGrids(int* count, const int** ids, const float** coords) override;
  int GetGridCount() override;
  int GetFaceGridCount(int face) override;
  int GetEdgeGridCount(int edge) override;
  int GetVertexCount() override;
  void Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
            const DrCoordSysKey* system = nullptr) override;

  DrPElemVGPattern grid;
  int elemShape = 0;
  int nodeCount = 0;
  int resolution[3] = {};

 protected:
  void dumpHead(std::FILE* out, int elemPosition, const DrCoordSysKey* system) const;
  void dumpValues(std::FILE* out, int nComp, const float* values) const;

 private:
  std::vector<int32_t> gridPointIds;
};

// The p-element pattern of the structural solver's grid results: values
// mapped to the nodes, faces, edges and centroid by interpolating in the
// lattice; grid rows gathered per face, edge and vertex.
class DrStvPElemPattern : public DrPElemPattern {
 public:
  DrStvPElemPattern(const int resolutions[3], const DrPtnKey& key);
  // "ShapeFunc" and "Centroid": the grid values interpolated at the nodes
  // ("Centroid" then gives every node their centroid value); other methods
  // the reduced value at every node.
  void MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  void GetGridLocation(int elemPosition, int grid, float point[3]) override;
  void GetPointLocations(int count, int elemPosition, const float* coords, float* points) override;
  const float* GetGridValue(int grid, int nComp, int* count, const float* src) override;
  const float* GetGridValues(int nComp, int* count, const float* src) override;
  const float* GetFaceGridValues(int face, int nComp, int* count, const float* src) override;
  const float* GetEdgeGridValues(int edge, int nComp, int* count, const float* src) override;
  const float* GetVertexValues(int nComp, int* count, const float* src) override;
  const float* GetFaceGridAverage(int face, int nComp, const float* src) override;
  const float* GetElementNodeValues(const float* src, int elemPosition, int nComp) override;
  // The element is the one of the pattern's last element call
  // (GetElementNodeValues, GetGridLocation, GetPointLocations): the node's
  // slot among that element's nodes picks its row of the grid values
  // interpolated at the nodes. Null when the node is not one of that
  // element's, when no element was named, or for a missing grid value.
  const float* GetNodeValue(int nodePosition, int nComp, const float* src) override;
  const float* GetCentroidValue(int nComp, const float* src) override;
  void Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
            const DrCoordSysKey* system = nullptr) override;

 private:
  const float* gatherGrids(const int* ids, int n, int nComp, const float* src);
  int lastElement_ = -1;
};

// The registered p-element pattern of (shape, node count, resolutions),
// made on first request.
DrDataPattern* DrStvPElemPatternGet(int shape, int nodeCount, int spare1, int spare2, const int resolutions[3]);

// Grid points of elements (ids) at three resolutions (outside 2 to 10: 3):
// the element count times the largest grid count of their shapes, and the
// sum of their grid counts. 0 for no elements or when a shape cannot be read.
int DrPElemGridCapacity(int elementCount, const int resolutions[3], const int* elementIds);
int DrPElemGridSum(int elementCount, const int resolutions[3], const int* elementIds);
