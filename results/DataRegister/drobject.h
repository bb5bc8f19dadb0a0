// Data objects: the values of one results request, one value set per entity
// of an entity list (per node for nodal data, per point of an element's
// pattern for element-based data), single precision, with an optional array
// of conjugate values, a coordinate system per entity and, for history
// requests, one block of arrays per data source. Every data object is also a
// data descriptor: how it was made travels with it.
//
// Entities are named by their positions in the model entity index; the
// offsets, coordinate systems and patterns are kept per data entity, in the
// order of the data list. A float whose bit pattern is 0x7FFFFFFF is a
// missing value.
#pragma once

#include <functional>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drop.h"
#include "results/util/femlist.h"

class DrCoordSystem;
class DrDataPattern;
class DrDataSource;
class DrDataSourceList;

constexpr int DR_STS_NO_MEMORY = 4600101;
constexpr int DR_STS_NO_DATA = 4600103;
constexpr int DR_STS_NO_OBJECT = 4600114;
constexpr int DR_STS_DERIVE_NOT_SCALAR = 4600608;
constexpr int DR_STS_NO_LOCATION_PAIR = 4600001;

// The extremes of a search.
struct DrMinMaxRecord {
  float minimum;
  float maximum;
  int32_t deriveType;
  int32_t coordKind;
  int32_t coordId;
  int32_t dataLocation;
  int32_t minEntity, minPoint;
  int32_t maxEntity, maxPoint;
  int32_t minBlock, maxBlock;
  uint8_t componentFlags[6];
};
// All zero, derivation 54 (ASIS), coordinate kind 12 (AsIs).
void DrInitMinMaxRecord(DrMinMaxRecord* record);

// Summary bits of the coordinate systems of an object.
enum {
  DR_COORD_ALL_GLOBAL = 1,
  DR_COORD_SOME_UNKNOWN = 2,
  DR_COORD_SOME_MATERIAL = 4,
  DR_COORD_ALL_SAME = 8,
  DR_COORD_SOME_LOCALDIR = 16
};

class DrDataObject : public DrDataDescriptor {
 public:
  // A memory descriptor copied from the given one (a fresh one of the type
  // and location without it), the three lists copied (a null data list stays
  // null) and the data list's position map built. Arrays are not allocated.
  DrDataObject(int dataType, int dataLocation, const DrDataDescriptor* descriptor, const FEMEntityList* entityList,
               const FEMEntityList* averageList, const FEMEntityList* dataList, int hasConj, int listDataCount);
  ~DrDataObject() override;

  virtual DrDataPattern** GetPatterns() { return nullptr; }
  // Re-expresses vectors and tensors in the system of the specification.
  virtual int Transform(const DrCoordSpec& spec) = 0;
  virtual DrDataObject* Clone(int copyData) = 0;
  virtual int FindExtremes(const FEMEntityList* list, DrMinMaxRecord* record) = 0;
  virtual void TakeArrays(DrDataObject* other);
  // Takes over arrays laid out for the data list (one block): values,
  // conjugate values (or none), offsets, coordinate systems (none for
  // scalars) and, for element-based objects, patterns.
  void AdoptArrays(int count, std::vector<float>&& vals, std::vector<float>&& conj, std::vector<int>&& offs,
                   std::vector<DrCoordSystem*>&& systems, std::vector<DrDataPattern*>&& patterns);
  virtual void BuildOffsets() = 0;
  virtual void AllocateArrays();
  virtual void FreeArrays();
  virtual void DumpValues(std::FILE* out) = 0;
  // Kind 1 nodal or 2 element, and the results-table position code.
  virtual void GetTableKind(int* kind, int* positionCode) = 0;

  // Values of an entity (index position) in the current block, or null.
  float* GetEntityData(int position);
  float* GetEntityConjData(int position);
  int GetEntityOffset(int position) const;
  float* GetEntityPointData(int position, int point);
  // Floats of the data entity at a data-list rank.
  int GetEntityValueCount(int rank) const;

  // History blocks.
  // The further blocks of a history object after the object's own arrays
  // (block 0): per block its values, second values, value count and offsets
  // over the data list. With fewer than two blocks in all nothing changes.
  void AttachHistory(int n, std::vector<int>&& valueCounts, std::vector<std::vector<int>>&& offsets,
                     std::vector<std::vector<float>>&& vals, std::vector<std::vector<float>>&& conj);
  // The members of list positions 1 and on of a source list (in its current
  // order) become this object's list: a register member (registerOf gives
  // its request) is embedded, any other is kept as its data source.
  int RecordHistorySources(const DrDataSourceList& list,
                           const std::vector<std::pair<const DrDataSource*, const DrDataDescriptor*>>& registerOf);
  void ResetBlocks() { currentBlock = -1; }
  int NextBlock();
  void SelectBlock(int block);
  float* GetBlockEntityData(int position, int point, int block);
  void GatherEntityBlocks(int position, int point, int capacity, float* out, int* count);

  void UpdateCoordFlags();
  void ComputePlanarFlags();
  // Whether values must be re-expressed for the specification: *noTransform
  // 1 when not; 4600203 for an Unknown target, or the status of the
  // material-angle set-up.
  int NeedsTransform(const DrCoordSpec& spec, int* noTransform);
  int NeedsTransform();

  // The entity list becomes the given one (taken over).
  void SetEntityList(FEMEntityList* list);
  // The data list refilled from the list; dataEntCount.
  virtual int ResizeForList(const FEMEntityList* list);
  void CopyDataTo(DrDataObject* target);
  // Covers the union of the entity list and the given one: the request is
  // built again for the union (this object's descriptor and average list)
  // and this object takes over its arrays and lists; the build's status.
  int ExtendToList(const FEMEntityList* list);
  // Applies one operation record: in place when allowed, else into a new
  // object; null (and the status) on failure, a new object then destroyed.
  DrDataObject* ApplyOperation(int kind, const void* record, int operandCount, DrDataObject** operands, int* status);
  void Dump(std::FILE* out);
  // The description of the values for the results script functions: up to
  // three labels of the descriptor (each at most titleLength characters,
  // into buffers of titleLength + 1 bytes; a null buffer is skipped), the
  // number of value sets, the type code (data type + 1), the table kind and
  // position code, whether some entity is in a system other than the global
  // one, and per component c (derivations XX to ZX) the entity index
  // position + 1 of its minimum (minimum[c]) and maximum (maximum[c]); for
  // element data also the point index + 1 (minimum[6 + c], maximum[6 + c]).
  // Both arrays hold 12 integers, zeroed first. 0, or the status of the
  // extremes search.
  int GetResultInfo(char* const titles[3], int titleLength, int* valueSets, int* typeCode, int* kind, int* positionCode,
                    int* localSystems, int minimum[12], int maximum[12]);
  // Writes the values as rows of a result type of the result case at the
  // layer position (the conjugate values under the second type when it is
  // above 0 and the object has them); element positions are made for the
  // layouts the database does not know. 4600103 without values, else the
  // first failing write's status.
  int SaveResults(int resultCaseId, int layerId, int resultTypeId, int conjResultTypeId);
  // Derives the operand's values into this object (derivation code and the
  // coordinate specification of dependent codes); 4600603 when the layouts
  // do not match, else the status of the operand's transformation.
  int ApplyDerive(int deriveType, const DrCoordSpec& spec, DrDataObject* operand);
  // A math operation of one or two operands, value group by value group
  // (element-wise codes on every component); 4600602 when the layouts do not
  // match.
  int ApplyMathOp(const DrOpMathOp& record, DrDataObject* first, DrDataObject* second);
  // One expression per component over the scalar operands of the "$" signs;
  // 4600601 when an operand is short, else the evaluation's status.
  int ApplyExpression(const DrOpCalcKVS& record, int count, DrDataObject** operands);
  // The real form of complex values; 4600605 without them.
  int ApplyComplex(const DrOpComplex& record, DrDataObject* operand);
  // Scalar operands as the components; 4600604 when the counts differ.
  int ApplyCombine(const DrOpCombine& record, int count, DrDataObject** operands);

  // The data entity rank of an index position, -1 when not in the data list.
  int Rank(int position) const { return dataList ? dataList->MapPosition(position) : -1; }
  // The index position of each data entity, in rank order.
  std::vector<int> DataPositions() const;
  DrCoordSystem* GetCoordSystem(int rank) const {
    return coordSystems.empty() ? nullptr : coordSystems[static_cast<size_t>(rank)];
  }
  int IsElementBased() const { return dataLocation != 0; }

  int refCount = 0;
  int offsetsBuilt = 0;
  FEMEntityList* entityList = nullptr;
  int entityCount = 0;
  FEMEntityList* dataList = nullptr;
  FEMEntityList* averageList = nullptr;
  int dataEntCount = 0;
  int dataNcomp = 0;
  int dataType = 0;
  int dataLocation = 0;
  std::vector<DrCoordSystem*> coordSystems;
  int coordFlags = 0;
  float* values = nullptr;
  float* conjValues = nullptr;
  int* offsets = nullptr;
  int hasConj = 0;
  int valueCount = 0;
  std::vector<uint8_t> planarFlags;
  int listDataCount = 1;
  int currentBlock = -1;
  // Block storage; block 0 holds the object's own arrays.
  std::vector<int> blockValueCounts;
  std::vector<std::vector<int>> blockOffsets;
  std::vector<std::vector<float>> blockValues;
  std::vector<std::vector<float>> blockConjValues;

 protected:
  void loadBlock(int block);
  // Copies this object's offsets into every further block.
  void spreadOffsets();
  friend DrDataObject* DrNewResultObject(DrDataObject* source, int kind, const void* record, int* status);
};

struct DrNodeOrigin {
  uint8_t point;
  int32_t elemPosition;
};

class DrNodalObject : public DrDataObject {
 public:
  DrNodalObject(int dataType, const DrDataDescriptor* descriptor, const FEMEntityList* entityList,
                const FEMEntityList* averageList, const FEMEntityList* dataList, int hasConj, int listDataCount);
  int Transform(const DrCoordSpec& spec) override;
  DrDataObject* Clone(int copyData) override;
  int FindExtremes(const FEMEntityList* list, DrMinMaxRecord* record) override;
  void TakeArrays(DrDataObject* other) override;
  void BuildOffsets() override;
  void FreeArrays() override;
  void DumpValues(std::FILE* out) override;
  void GetTableKind(int* kind, int* positionCode) override;

  const DrNodeOrigin* GetNodeOrigin(int position) const;
  // The matrix of the system the node's values are in, or null (global).
  const float* GetNodeMatrix(int nodePosition);
  float* GetElementNodeData(int elemPosition, int localNode);
  // The mean of the element's node values; null when fewer nodes than the
  // element's corners have values.
  const float* AverageOverElement(int elemPosition);
  // Node values of a face (edge) in the topology's node order, missing
  // mid-side values interpolated from the corners; null when a corner has
  // none.
  const float* GetFaceData(int elemPosition, int face, int* count = nullptr);
  const float* GetEdgeData(int elemPosition, int edge, int* count = nullptr);
  const float* GetFaceAverage(int elemPosition, int face);
  const float* GetEdgeAverage(int elemPosition, int edge);
  // Values (or one derived value) per data entity into out.
  int ExtractValues(float* out, int deriveType, const uint8_t* flags);

  std::vector<DrNodeOrigin> nodeOrigins;
  std::vector<float> scratch;

 private:
  const float* gatherNodes(int elemPosition, const int* localNodes, int n, int corners, int layout);
};

class DrElDataObject : public DrDataObject {
 public:
  using DrDataObject::DrDataObject;
  DrDataPattern** GetPatterns() override { return patterns.empty() ? nullptr : patterns.data(); }
  int Transform(const DrCoordSpec& spec) override;
  int FindExtremes(const FEMEntityList* list, DrMinMaxRecord* record) override;
  void TakeArrays(DrDataObject* other) override;
  void AllocateArrays() override;
  void FreeArrays() override;
  void DumpValues(std::FILE* out) override;
  void GetTableKind(int* kind, int* positionCode) override;

  // 0 for locations 0 to 3, 1 for p-element locations, 2 otherwise.
  int GetLocationClass() const;
  DrDataPattern* GetElementPattern(int position) const;
  // The matrix of the entity's system at a point of the element, or null.
  const float* GetPointMatrix(int elemPosition, int point);
  // Patterns and offsets of the source (offsets rescaled to this object's
  // component count).
  void CopyLayoutFrom(DrDataObject* source);

  std::vector<DrDataPattern*> patterns;

 protected:
  void clonePatternsInto(DrElDataObject* clone) const;
};

class DrENodalObject : public DrElDataObject {
 public:
  DrENodalObject(int dataType, const DrDataDescriptor* descriptor, const FEMEntityList* entityList,
                 const FEMEntityList* averageList, const FEMEntityList* dataList, int hasConj, int listDataCount);
  DrDataObject* Clone(int copyData) override;
  void BuildOffsets() override;
};

class DrCentroidObject : public DrElDataObject {
 public:
  DrCentroidObject(int dataType, const DrDataDescriptor* descriptor, const FEMEntityList* entityList,
                   const FEMEntityList* averageList, const FEMEntityList* dataList, int hasConj, int listDataCount);
  DrDataObject* Clone(int copyData) override;
  void BuildOffsets() override;
};

class DrElementObject : public DrElDataObject {
 public:
  DrElementObject(int dataType, const DrDataDescriptor* descriptor, const FEMEntityList* entityList,
                  const FEMEntityList* averageList, const FEMEntityList* dataList, int hasConj, int listDataCount,
                  int valueCount);
  DrDataObject* Clone(int copyData) override;
  void BuildOffsets() override;
};

// Values on the visualisation grids of p-elements (locations 4 to 12,
// PElement:1 to PElement:9): one value set per grid of each element's
// p-element pattern; the data source or CopyLayoutFrom gives offsets and
// patterns.
class DrPElementObject : public DrElDataObject {
 public:
  DrPElementObject(int dataType, int location, const DrDataDescriptor* descriptor, const FEMEntityList* entityList,
                   const FEMEntityList* averageList, const FEMEntityList* dataList, int hasConj, int listDataCount,
                   int valueCount);
  DrDataObject* Clone(int copyData) override;
  void BuildOffsets() override;
  // The data list refilled from the list; valueCount the grid points of its
  // elements (resolution: the location's p-element index + 1) x dataNcomp.
  int ResizeForList(const FEMEntityList* list) override;
  // The grid, face, edge and vertex gathers of the entity's pattern over
  // its values (null without values or pattern); *count their rows.
  const float* GetGridValue(int position, int grid, int* count);
  const float* GetGridValues(int position, int* count);
  const float* GetFaceGridValues(int position, int face, int* count);
  const float* GetEdgeGridValues(int position, int edge, int* count);
  const float* GetVertexValues(int position, int* count);
  const float* GetFaceGridAverage(int position, int face);
  // The same in a history block (block 0 is loaded again afterwards; the
  // rows stay in the pattern's work buffer).
  const float* GetBlockGridValue(int position, int grid, int block, int* count);
  const float* GetBlockGridValues(int position, int block, int* count);
  // GetGridValue of every block, block after block, while nComp more floats
  // fit capacity; *blocks the blocks copied.
  void GatherGridValueBlocks(int position, int grid, int capacity, float* out, int* blocks);

 private:
  DrDataPattern* patternOf(int position, const float** values);
};

// An object of the location's class over the given arrays (copied), with
// their coordinate systems and, for element-based locations, patterns: 0
// nodal, 1 element, 2 element-nodal, 3 centroidal, 4 to 12 p-element; null
// for any other.
DrDataObject* DrNewDataObject(int location, int dataType, int hasConj, const DrDataDescriptor* descriptor,
                              const FEMEntityList* entityList, const FEMEntityList* averageList,
                              const FEMEntityList* dataList, int valueCount, const float* values,
                              const float* conjValues, DrCoordSystem* const* coordSystems, const int* offsets,
                              DrDataPattern* const* patterns);
// A scalar nodal object holding coordinate `component` (0, 1 or 2) of every
// node of the list in the frame frameId (0 global): a node's coordinates are
// taken in its reference frame and expressed in the given one (origin and
// axes of both). 4600103 for an empty list, 4600114 for another component,
// else the status of the node or frame reads.
DrDataObject* DrNewCoordinateObject(const FEMEntityList* list, const DrDataDescriptor* descriptor, int frameId,
                                    int component, int* status);
// The object that receives the result of an operation on source.
DrDataObject* DrNewResultObject(DrDataObject* source, int kind, const void* record, int* status);

// The objects held by the register's address container: an object held
// there is never changed in place.
void DrMarkCachedDataObject(const DrDataObject* object, int cached);
int DrIsCachedDataObject(const DrDataObject* object);
// The layer id of the descriptor's first data source; 0 without one.
int DrFirstSourceLayerId(const DrDataDescriptor& descriptor);

// ---- conversion between locations ----------------------------------------------------------
// Averaging methods: 0 DeriveAverage, 1 AverageDerive, 2 Sum, 3 Difference,
// 4 none. Domains: 0 All, 1 Material, 2 Property, 3 Target, 4 EType, 5
// Element, 6 none. Extrapolation: 0 ShapeFunc, 1 Average, 2 Centroid, 3 Max,
// 4 Min, 5 AsIs.
constexpr int DR_STS_NOTHING_TO_AVERAGE = 4600609;

// Fills target (a new object of the record's location) from source.
int DrCoerce(DrDataObject* target, const DrOpCoerce& record, DrDataObject* source);
// Element-nodal values of the source averaged at the target's nodes.
int DrAverageAtNodes(DrNodalObject* target, int method, const DrCoordSpec& spec, DrDataObject* source,
                     const FEMEntityList* elements);
// Nodal values copied into the element rows of the target.
int DrGatherFromNodal(DrElDataObject* target, DrNodalObject* source, const FEMEntityList* elements);
// Element-nodal values averaged at the nodes within each group of elements.
// The target of an averaging made ready: its offsets built; the frame the
// averaged values are expressed in (null when they stay as they are) in
// *system. DR_STS_NOTHING_TO_AVERAGE for a target without entities, or the
// source's status when it cannot be transformed into that frame.
int DrAveragingTarget(DrDataObject* target, const DrCoordSpec& spec, DrDataObject* source, DrCoordSystem** system);
// Runs `run` over the element groups of the domain (1 material, 2 property,
// 4 element type) among `elements`, numbering the groups that have members
// from 0; once over all of them when the domain has no groups. The
// element-property data of the regions is loaded around the runs. The first
// failing status, or that of the group lookup.
int DrForEachDomainGroup(int domain, const FEMEntityList* elements,
                         const std::function<int(int group, const FEMEntityList* members)>& run);
int DrAverageInDomains(DrElDataObject* object, int method, int domain, const DrCoordSpec& spec);
// Element values mapped to the element nodes, transformed and derived.
int DrTransferToElemNodes(DrElDataObject* target, int method, const DrCoordSpec& spec, int deriveType,
                          DrDataObject* source);
// Element values reduced to the centroid, transformed and derived.
int DrReduceToCentroid(DrElDataObject* target, int method, const DrCoordSpec& spec, int deriveType,
                       DrDataObject* source);
// The row's corner values interpolated to all nodes of the element.
void DrFillFromCorners(int elemPosition, int nComp, float* row);

// ---- p-element grids --------------------------------------------------------------------------
// Element values reduced by the extrapolation method, transformed and
// derived, and given to every grid of the target's p-element patterns.
int DrTransferToPElement(DrPElementObject* target, int method, const DrCoordSpec& spec, int deriveType,
                         DrDataObject* source);
// The source's grid values of the listed elements combined over coincident
// grid points (averaging methods of the conversion record) into the target,
// laid out as the source.
int DrPElemAverageAtGrid(DrPElementObject* target, int method, const DrCoordSpec& spec, DrPElementObject* source,
                         const FEMEntityList* elements);
// Grid values combined within each group of elements of the domain (0 All,
// 1 Material, 2 Property, 4 EType); Element and none leave them.
int DrPElemAverageInDomains(DrPElementObject* object, int method, int domain, const DrCoordSpec& spec);
// The averaged grid rows of the listed elements copied into the object;
// missing-value markers where the averaged object has none.
int DrScatterToPElement(DrPElementObject* object, DrPElementObject* averaged, const FEMEntityList* elements);
