// Data sources: deliver the raw values of one result for a set of model
// entities, with the point layout of each element's values and the
// coordinate system of each entity's vectors and tensors. A source is known
// by its kind and description block, which descriptors store and from which
// the same source is made again.
//
// Kinds: 0 stored results of the model database, 7 zero values on the
// requested entities (the frame of a derivation).
#pragma once

struct SmValue;

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "results/util/femlist.h"

class DrCoordSystem;
class DrDataPattern;
class DrDataDescriptor;
class DrDataObject;

constexpr int DR_STS_NO_ROWS = 4600102;
constexpr int DR_STS_NO_ELEM_POSITIONS = 4600105;
constexpr int DR_STS_NO_RESULT_TYPE = 4600106;
constexpr int DR_STS_LAYER_NOT_OF_RESULT = 4600107;
constexpr int DR_STS_NO_LOAD_CASE = 4600110;
constexpr int DR_STS_NO_GLOBAL_VARIABLE = 4600112;
constexpr int DR_DB_SOURCE_BLOCK_BYTES = 412;

// What GetData hands over: the entities that received values (position map
// built; entity i of the arrays is the i-th of the list), their type and
// location, the values entity after entity (and the second members of
// complex pairs), per entity its offset, coordinate system (none for
// scalars) and, for element values, pattern.
struct DrSourceData {
  int count = 0;
  std::unique_ptr<FEMEntityList> entities;
  int dataType = 0;
  int location = 0;
  std::vector<float> values;
  std::vector<float> conjValues;
  int valueCount = 0;
  std::vector<DrCoordSystem*> systems;
  std::vector<int> offsets;
  std::vector<DrDataPattern*> patterns;
};

class DrDataSource {
 public:
  DrDataSource(int kind, int blockSize);
  virtual ~DrDataSource() = default;
  DrDataSource(const DrDataSource&) = delete;
  DrDataSource& operator=(const DrDataSource&) = delete;

  // The values for the requested entities; on a status other than 0 out is
  // left empty.
  virtual int GetData(const FEMEntityList* request, DrSourceData* out) = 0;
  // One entity (index position) into a caller buffer.
  virtual int GetNodalData(int position, float* values) = 0;
  virtual int GetNodalConjData(int position, float* values) = 0;
  virtual int GetNodalCid(int position, DrCoordSystem** system) = 0;
  virtual int GetElementData(int position, const DrDataPattern* pattern, float* values) = 0;
  virtual int GetElementConjData(int position, const DrDataPattern* pattern, float* values) = 0;
  virtual int GetElementCid(int position, const DrDataPattern* pattern, DrCoordSystem** system) = 0;
  virtual std::string GetKindName() const = 0;
  virtual int GetLoadCaseId() const { return 0; }
  virtual int GetSubCaseId() const { return 0; }
  virtual int GetResultCaseId() const { return 0; }
  virtual int GetPrimaryResultId() const { return 0; }
  virtual int GetSecondaryResultId() const { return 0; }
  virtual int GetLayerId() const { return 0; }
  // A named global variable of the source's result case; 4600112 (value 0)
  // for sources without them.
  virtual int GetGlobalVariable(const char* name, float* value);
  virtual void Dump(std::FILE* out) = 0;

  int kind;
  int dataType = 0;
  int dataLocation = 0;
  int complexForm = 0;
  std::vector<uint8_t> block;
};

// Zero values on the requested entities, nodal or centroidal.
class DrDeriveDataSource : public DrDataSource {
 public:
  DrDeriveDataSource(const char* name, int dataType, int elementFlag);
  int GetData(const FEMEntityList* request, DrSourceData* out) override;
  int GetNodalData(int, float*) override { return 0; }
  int GetNodalConjData(int, float*) override { return 0; }
  int GetNodalCid(int, DrCoordSystem**) override { return 0; }
  int GetElementData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementConjData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementCid(int, const DrDataPattern*, DrCoordSystem**) override { return 0; }
  std::string GetKindName() const override { return "DeriveData"; }
  void Dump(std::FILE* out) override;
};

// An element scalar table of the database (kind 5): per element a list of
// values, one per element node, delivered at the element nodes.
class DrElemScalarDataSource : public DrDataSource {
 public:
  // The table's lookup status when it does not exist.
  DrElemScalarDataSource(int tableId, int* status);
  // 4600102 for an empty table, 4600103 when no entry lies in the request.
  int GetData(const FEMEntityList* request, DrSourceData* out) override;
  int GetNodalData(int, float*) override { return 0; }
  int GetNodalConjData(int, float*) override { return 0; }
  int GetNodalCid(int, DrCoordSystem**) override { return 0; }
  int GetElementData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementConjData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementCid(int, const DrDataPattern*, DrCoordSystem**) override { return 0; }
  std::string GetKindName() const override { return "ElemScalar"; }
  void Dump(std::FILE* out) override;

  int tableId = 0;
  char title[256] = {};
};

// An id array of the tracked allocator (application 13), the form in which
// a transport's element read takes ids and replaces them. It keeps its room
// when it shrinks.
class DrTrackedIds {
 public:
  DrTrackedIds() = default;
  ~DrTrackedIds() { Release(); }
  DrTrackedIds(const DrTrackedIds&) = delete;
  DrTrackedIds& operator=(const DrTrackedIds&) = delete;
  // n entries (those beyond the old size unset); false, the array as it
  // was, when the allocator refuses the room.
  bool Resize(size_t n);
  // After a transport took the array: q (which it made, or the array
  // itself) with n entries; the array it replaced it has freed.
  void Adopt(int* q, size_t n);
  void Release();
  int* data() const { return p_; }
  size_t size() const { return size_; }
  int* begin() const { return p_; }
  int* end() const { return p_ + size_; }
  int& operator[](size_t i) const { return p_[i]; }

 private:
  int* p_ = nullptr;
  size_t size_ = 0, room_ = 0;
};

// The arrays of one bulk read (AllocNodalReadBuffers, AllocElemReadBuffers
// and the row reads of stored results): per value set an entity id, a row
// of componentCount floats (rowBytes bytes), for element reads an element
// position id, for vectors and tensors a frame id and type, and the second
// member's row of a complex pair. Buffers kept between reads keep their
// room; rowsPerEntity is the number of rows per requested entity that the
// last read found.
struct DrReadBuffers {
  int componentCount = 0;
  int rowBytes = 0;
  size_t rows = 0;
  DrTrackedIds ids;
  std::vector<int> positions, cids, cidTypes;
  std::vector<float> values, second;
  double rowsPerEntity = 0.0;
  // Everything given back.
  void Release();
};
// Room for `rows` value sets of c components and idRoom ids: positions
// (element reads), frame ids and types (frames), second values (second);
// everything but the ids zeroed. 4600101, the buffers released, when an
// array would not fit the allocator or the transport's counts, or the
// allocation fails.
int DrSizeReadBuffers(DrReadBuffers* b, size_t rows, size_t idRoom, int c, bool element, bool frames, bool second);
// Frees the row arrays kept between reads.
void DrReleaseRowBuffers();

// Stored results of the model database: load case, result case title,
// primary and secondary result labels and layer position name, and further
// layer positions whose values serve entities the first layer lacks.
class DrDbDataSource : public DrDataSource {
 public:
  DrDbDataSource(const char* loadCase, const char* resultCase, const char* primary, const char* secondary,
                 const char* layer, int* status);
  // From a stored block: 412 bytes and 81 per extra layer name.
  DrDbDataSource(const uint8_t* block, int blockSize, int* status);
  int GetData(const FEMEntityList* request, DrSourceData* out) override;
  int GetNodalData(int position, float* values) override;
  int GetNodalConjData(int position, float* values) override;
  int GetNodalCid(int position, DrCoordSystem** system) override;
  int GetElementData(int position, const DrDataPattern* pattern, float* values) override;
  int GetElementConjData(int position, const DrDataPattern* pattern, float* values) override;
  int GetElementCid(int position, const DrDataPattern* pattern, DrCoordSystem** system) override;
  std::string GetKindName() const override { return "Db"; }
  int GetLoadCaseId() const override { return loadCaseId; }
  int GetSubCaseId() const override { return subCaseId; }
  int GetResultCaseId() const override { return resultCaseId; }
  int GetPrimaryResultId() const override { return primaryResultId; }
  int GetSecondaryResultId() const override { return secondaryResultId; }
  int GetLayerId() const override { return layerId; }
  int GetGlobalVariable(const char* name, float* value) override;
  void Dump(std::FILE* out) override;
  virtual int BulkGetNodalData(const FEMEntityList* request, DrSourceData* out);
  virtual int BulkGetElemData(const FEMEntityList* request, DrSourceData* out);
  // Nodal rows (ids ascending) into the outputs: the first row of each
  // requested node, its second values taken from the row of the same id in
  // secondIds (when second is given) and, for vectors and tensors, the
  // system of its frame (type 1: the node's analysis frame). 4600103 when
  // no requested node has a row.
  int CompactNodalRows(const FEMEntityList* request, std::span<const int> rowIds, const std::vector<int>& cids,
                       const std::vector<int>& cidTypes, std::vector<float>& values, std::span<const int> secondIds,
                       std::vector<float>* second, DrSourceData* out);
  // Element rows (position id, frame and values per row; second values row
  // by row when given) laid out by each element's pattern into the
  // outputs; the rows are first grouped by element in ascending id order.
  // The outputs may take over the storage of values and second.
  // 4600103 when no requested element has a row.
  int LayoutElementRows(const FEMEntityList* request, std::span<int> rowIds, std::vector<int>& positions,
                        std::vector<int>& cids, std::vector<int>& cidTypes, std::vector<float>& values,
                        std::vector<float>* second, DrSourceData* out);
  // The buffers of a nodal read of n nodes: n ids, n rows of the data
  // type's components, frame ids and types for vectors and tensors, second
  // values when the result has a second member. 4600103 for n below 1,
  // 4600101 when an allocation fails.
  int AllocNodalReadBuffers(int n, DrReadBuffers* buffers) const;
  // The buffers of an element read of elementCount elements: with p the
  // database's element positions, room for p x elementCount value sets (ids
  // with one spare entry, element position ids, rows, frames, second
  // values). 4600105 when the database has no element position, 4600103
  // for elementCount below 1, 4600101 when an allocation fails.
  int AllocElemReadBuffers(int elementCount, DrReadBuffers* buffers) const;
  // Magnitude and phase pairs into real and imaginary parts.
  int ConvertComplexForm(float* values, float* conjValues, int valueCount);
  // Further layer positions (each name at most 80 characters); on a name
  // that is no layer position the source is unchanged and the status is
  // returned. n = 0 changes nothing.
  int SetExtraLayers(int n, const char* const* names);
  // The extra layer names into buffers of 81 bytes; 4600103 without any.
  int GetExtraLayers(char (*names)[81]) const;
  // The five names of the block.
  void GetDescription(char loadCase[81], char resultCase[81], char primary[81], char secondary[81],
                      char layer[81]) const;

  int loadCaseId = 0;
  int subCaseId = 0;
  int primaryResultId = 0;
  int secondaryResultId = 0;
  int layerId = 0;
  int resultCaseId = 0;
  int resultTypeId = 0;
  int secondResultTypeId = 0;
  int extraLayerCount = 0;
  std::vector<int> extraLayerIds;

 private:
  int init();
  // The values of every layer merged, the first layer having an entity
  // giving its values.
  int getLayeredData(const FEMEntityList* request, DrSourceData* out);
  int resolveResultTypes();
  // Rows of one result type for ascending ids (every row without ids),
  // wanted entities having been requested, grouped by id into rows.
  int readRows(int typeId, int resultClass, const std::vector<int>& ids, size_t wanted, DrReadBuffers* rows,
               std::vector<float>* target);
  // Every read buffer grown to room rows for a read into *target, the other
  // values array keeping what it holds.
  int growRows(DrReadBuffers* rows, size_t room, int c, std::vector<float>* target) const;
};

// The values of a request built from a copy of its descriptor (kind 6).
class DrObjectDataSource : public DrDataSource {
 public:
  explicit DrObjectDataSource(const DrDataDescriptor& descriptor);
  ~DrObjectDataSource() override;
  int GetData(const FEMEntityList* request, DrSourceData* out) override;
  int GetNodalData(int, float*) override { return 0; }
  int GetNodalConjData(int, float*) override { return 0; }
  int GetNodalCid(int, DrCoordSystem**) override { return 0; }
  int GetElementData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementConjData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementCid(int, const DrDataPattern*, DrCoordSystem**) override { return 0; }
  std::string GetKindName() const override { return "DrObjectDataSource"; }
  void Dump(std::FILE* out) override;

 private:
  DrDataDescriptor* descriptor_;
};

// The source of a stored result named by its five names; null with the
// status when the names do not resolve.
DrDbDataSource* DrCreateDbDataSource(const char* loadCase, const char* resultCase, const char* primary,
                                     const char* secondary, const char* layer, int* status);

// A source from its stored kind and block; null on failure.
DrDataSource* CreateDrDataSource(int kind, int blockSize, const uint8_t* block);

// A data object of the source's values for the average list, or the entity
// list without one: null and the source's status, or 4600103 when no entity
// has values.
DrDataObject* DrLoadDataObject(const FEMEntityList* entityList, const FEMEntityList* averageList, DrDataSource* source,
                               int* status);

// Result names and ids.
int DrGetResultCaseId(const char* loadCase, const char* resultCase, int* id);
int DrGetResultIds(const char* primary, const char* secondary, int* primaryId, int* secondaryId);
int DrGetResultLabels(int primaryId, int secondaryId, char primary[81], char secondary[81]);
int DrGetSubcaseTitle(int loadCaseId, int resultCaseId, char title[81]);
int DrCountElemPositions();
// The primary and secondary result ids of a result type; both 0 and the
// status when it cannot be read.
int DrGetResultTypeIds(int resultTypeId, int* primaryId, int* secondaryId);
// 0 when the result case holds the result type at the layer position, else
// 4600107; when the positions cannot be read, 0 for layer 1 and the
// failure otherwise.
int DrCheckLayerId(int resultCaseId, int resultTypeId, int layerId);
// Every result case of every load case with the text "<load case>, <result
// case title>", the pairs the database accepts; 4600110 without load cases.
struct DrResultCaseEntry {
  int loadCaseId;
  int resultCaseId;
  int checkedId;
  std::string text;
};
int DrListResultCases(std::vector<DrResultCaseEntry>* cases);
// The titles of n result cases of a load case, leading and trailing blanks
// removed, into the elements of a script string array (each cut to the
// array's length; no more than the array holds). 0, 4600103 for an array
// that is not a string array, or the first title lookup's status (the
// elements before it filled).
int DrFillSubcaseTitles(int loadCaseId, const int* resultCaseIds, int n, SmValue* array);
