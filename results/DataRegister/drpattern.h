// Data patterns: the point layout of one kind of element (shape, node count
// and the element-position ids of its points) and the moves of values between
// that layout and the centroid, the nodes, a face or an edge. One pattern per
// distinct key lives in the process-wide pattern register for the whole run.
//
// Element-position ids: 1 or more names an element-position row of the
// results tables; 0 or less names node -id (0-based); -999 the centroid.
// Values are single-precision floats, nComp (at most 6) per point.
//
// Kinds: 0 centroid pattern of one point, 1 corners pattern, 2 nodes
// pattern, 3 integration-point (Gauss) pattern, 4 centroid pattern over
// points that match no mapping, 5 corners pattern with further points, 6
// nodes pattern with further points, 7 dummy pattern, 9 p-element pattern
// on a visualisation grid (drpelem.h).
// Methods (extrapolation): 0 "ShapeFunc", 1 "Average", 2 "Centroid", 3
// "Max", 4 "Min", 5 "AsIs".
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "fem/shapefn.h"

struct DrCoordSysKey;

constexpr int DR_PTN_CENTROID_ID = -999;
constexpr int DR_STS_NO_MAPPING = 4600201;
constexpr int DR_STS_PATTERN_DUMP_OUTPUT = 4500021;

struct DrPtnKey {
  uint32_t packed = 0;  // shape bits 0-3, node count bits 4-10, point count bits 11-31
  const int32_t* elemPosIds = nullptr;
  int shape() const { return static_cast<int>(packed & 0xFu); }
  int nodeCount() const { return static_cast<int>((packed >> 4) & 0x7Fu); }
  int dataCount() const { return static_cast<int>(packed >> 11); }
};
DrPtnKey DrPtnKeyMake(int shape, int nodeCount, int dataCount, const int32_t* ids);
// Sign of the first difference: packed words, then the ids byte by byte.
int DrPtnKeyCompare(const DrPtnKey& a, const DrPtnKey& b);

class DrDataPattern {
 public:
  virtual ~DrDataPattern() = default;
  DrDataPattern(const DrDataPattern&) = delete;
  DrDataPattern& operator=(const DrDataPattern&) = delete;

  // One value set for the element; *result receives the centroid pattern
  // (or this one).
  virtual void MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result);
  // One value set per node; *result receives the nodes pattern.
  virtual void MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result);
  // The centroid value at every point of the target.
  void MapToPattern(int nComp, int method, const float* src, float* dst, DrDataPattern* target, DrDataPattern** result);
  // Values (ids) delivered in the key's point order into the pattern's order;
  // src and dst may be the same array.
  virtual void ArrangeValues(int nComp, const float* src, float* dst);
  virtual void ArrangeIds(const int* srcA, const int* srcB, int* dstA, int* dstB);
  // Whether ArrangeValues hands the first pointCount value sets over
  // unchanged.
  virtual bool ArrangesAsIs() const { return true; }
  // The centroid value (a work buffer or src).
  virtual const float* GetCentroidValue(int nComp, const float* src);
  // The values at the nodes of a face (edge) of the element topology, in the
  // topology's node order, and their count; null when they cannot be had.
  virtual const float* GetFaceNodeValues(int face, int nComp, const float* src, int* count);
  virtual const float* GetEdgeNodeValues(int edge, int nComp, const float* src, int* count);
  virtual const float* GetFaceAverage(int face, int nComp, const float* src);
  virtual const float* GetEdgeAverage(int edge, int nComp, const float* src);
  // Visualisation-grid queries of p-element patterns: counts, grid numbers
  // and parametric coordinates of all grids, of a face or edge (0-based) and
  // of the vertices. Other patterns have no grid: 0, outputs left as given.
  virtual void GetGrids(int* count, const int** ids, const float** coords);
  virtual void GetFaceGrids(int face, int* count, const int** ids, const float** coords);
  virtual void GetEdgeGrids(int edge, int* count, const int** ids, const float** coords);
  virtual void GetVertexGrids(int* count, const int** ids, const float** coords);
  virtual int GetGridCount();
  virtual int GetFaceGridCount(int face);
  virtual int GetEdgeGridCount(int edge);
  virtual int GetVertexCount();
  // The model position of a grid of the element at an index position.
  virtual void GetGridLocation(int elemPosition, int grid, float point[3]);
  // Model positions (3 floats each) of count parametric points (4 floats
  // each) of the element at an index position.
  virtual void GetPointLocations(int count, int elemPosition, const float* coords, float* points);
  // Rows of grid values (a work buffer), null without a grid or when a row
  // holds the missing value; *count the rows.
  virtual const float* GetGridValue(int grid, int nComp, int* count, const float* src);
  virtual const float* GetGridValues(int nComp, int* count, const float* src);
  virtual const float* GetFaceGridValues(int face, int nComp, int* count, const float* src);
  virtual const float* GetEdgeGridValues(int edge, int nComp, int* count, const float* src);
  virtual const float* GetVertexValues(int nComp, int* count, const float* src);
  virtual const float* GetFaceGridAverage(int face, int nComp, const float* src);
  // Two queries that no pattern answers: null.
  virtual const float* SpareQuery1(int, int) { return nullptr; }
  virtual const float* SpareQuery2(int, int, int) { return nullptr; }
  // The values at the element's nodes (a work buffer), null without a grid.
  virtual const float* GetElementNodeValues(const float* src, int elemPosition, int nComp);
  // The nComp values at a node (its position in the model entity index) of
  // the element whose values src holds (a work buffer); null here.
  virtual const float* GetNodeValue(int nodePosition, int nComp, const float* src);

  // Text dump of the values of the element at an index position, with the
  // key of the coordinate system the values are in (when given).
  virtual void Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
                    const DrCoordSysKey* system = nullptr);

  // The model position of point pointIndex of the element at an index
  // position (shape functions at the point times the node coordinates).
  void PointLocation(int elemPosition, int pointIndex, float point[3]) const;
  // Shape functions at coords times the nodal values, per component.
  void Interpolate(const float coords[4], int nComp, const float* nodalValues, float* out) const;

  DrPtnKey key;
  std::vector<int32_t> ownIds;
  int kind = 0;
  int pointCount = 0;
  int shapeFuncCount = 0;
  float centroidCoords[4] = {};
  int centroidIndex = -1;
  std::vector<float> pointCoords;  // 4 per point
  const int32_t* pointIds = nullptr;
  std::vector<float> workValues, workValues2;
  std::vector<int> workInts, workInts2;
  int topology = 0;
  const ElemShapeFn* shapeFuncs = nullptr;

 protected:
  DrDataPattern() = default;
  // Kind, key, shape functions, centroid, ids, coordinates (when given) and
  // work buffers for max(node count, point count, extraNodes) points.
  void construct(int kind, const DrPtnKey& key, const float* coords, int extraNodes = 0);
  // The base forms, for the classes that fall back to them.
  void baseMapToCentroid(int nComp, int method, const float* src, float* dst);
  void baseMapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result);
  const float* gatherRows(const int* nodes, int n, int nComp, const float* rows);
};

class DrCentroidPattern : public DrDataPattern {
 public:
  DrCentroidPattern(int kind, const DrPtnKey& key, const float* coords);
  void MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  void ArrangeValues(int nComp, const float* src, float* dst) override;
  bool ArrangesAsIs() const override { return kind == 4; }
  const float* GetCentroidValue(int nComp, const float* src) override;
  const float* GetFaceNodeValues(int face, int nComp, const float* src, int* count) override;
  const float* GetEdgeNodeValues(int edge, int nComp, const float* src, int* count) override;
  const float* GetFaceAverage(int face, int nComp, const float* src) override;
  const float* GetEdgeAverage(int edge, int nComp, const float* src) override;
  void Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
            const DrCoordSysKey* system = nullptr) override;
};

// Points kept at the positions of the nodes they sit on, the others after.
class DrPermutablePattern : public virtual DrDataPattern {
 public:
  void ArrangeValues(int nComp, const float* src, float* dst) override;
  void ArrangeIds(const int* srcA, const int* srcB, int* dstA, int* dstB) override;
  bool ArrangesAsIs() const override { return unpermuted; }
  std::vector<uint8_t> permutation;  // position j keeps incoming point permutation[j]

 protected:
  DrPermutablePattern();
  void permute(const std::vector<int>& match);
  std::vector<int32_t> permutedIds;
  bool unpermuted = false;  // permutation[j] == j for every point
};

class DrNodesPattern : public DrPermutablePattern {
 public:
  DrNodesPattern(int kind, const DrPtnKey& key, const float* coords, const std::vector<int>& match);
  void MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  void MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  const float* GetFaceNodeValues(int face, int nComp, const float* src, int* count) override;
  const float* GetEdgeNodeValues(int edge, int nComp, const float* src, int* count) override;
  void Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
            const DrCoordSysKey* system = nullptr) override;
};

// Values of source points extrapolated to every node through a matrix kept
// as its significant coefficients per row.
class DrMapMatrixPattern : public virtual DrDataPattern {
 public:
  void MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  void MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;

  int sourceCount = 0;
  std::vector<int> rowCounts;
  std::vector<std::vector<int>> rowColumns;
  std::vector<std::vector<float>> rowCoefs;
  std::vector<float> matrix;  // rows x sourceCount
  int mapShape = 0;
  int mapNodeCount = 0;
  const int* nodeMap = nullptr;

 protected:
  DrMapMatrixPattern();
  // 0 when the matrix is usable, else 4600201, 4600503 or 4600610.
  int buildMatrix(int s);

 private:
  int gridMethod(int s);
  int directMethod(int s);
  int directSteps(int s, int rows);
  void compress();
};

class DrGaussPattern : public DrMapMatrixPattern {
 public:
  DrGaussPattern(const DrPtnKey& key, const float* coords, int* status);
};

class DrCornersPattern : public DrPermutablePattern, public DrMapMatrixPattern {
 public:
  DrCornersPattern(const DrPtnKey& key, int corners, const std::vector<int>& match, const float* coords, int* status);
  void MapToCentroid(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  void MapToNodes(int nComp, int method, const float* src, float* dst, DrDataPattern** result) override;
  void ArrangeValues(int nComp, const float* src, float* dst) override;
  void ArrangeIds(const int* srcA, const int* srcB, int* dstA, int* dstB) override;
  void Dump(std::FILE* out, int elemPosition, int nComp, const float* values,
            const DrCoordSysKey* system = nullptr) override;
};

class DrDummyPattern : public DrDataPattern {
 public:
  DrDummyPattern(const DrPtnKey& key, const float* coords);
};

// The pattern register.
void DrPatternsCreate();
// Empties the register (and the dummy patterns) and deletes every pattern.
void DrPatternsClear();
DrDataPattern* DrPatternFind(int shape, int nodeCount, int dataCount, const int32_t* elemPosIds);
DrDataPattern* DrPatternForNodes(const DrPtnKey& key);
DrDataPattern* DrPatternForCorners(const DrPtnKey& key);
DrDataPattern* DrPatternForCentroid(const DrPtnKey& key);
DrDataPattern* DrPatternCreate(const DrPtnKey& key);
// The registered pattern of the key, or null.
DrDataPattern* DrPatternLookup(const DrPtnKey& key);
// Registers a new pattern (the register owns it from then on).
DrDataPattern* DrPatternRegister(DrDataPattern* pattern);
// The second register, of dummy patterns, one per (shape, node count): the
// registered one, or a new one for the key.
DrDataPattern* DrDummyPatternGet(const DrPtnKey& key);
int DrPatternsMaxDataCount();
int DrPatternsItemCount();
// Writes the register into the report output (destination "STDOUT",
// "NewFile", "Overwrite", ...); 4500021 when it cannot be opened.
int DrPatternsDump(const char* fileName, const char* destination);
