// Building data objects from a stored result named by its ids, or from a
// request descriptor whose records run as a stack machine; the cache of
// built objects by request; and the data register, which keeps derived
// results with the model under (register id, data type, data location).
#pragma once

#include <cstdio>

#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drobject.h"

class DrDataSource;

constexpr int DR_STS_NO_REGISTER = 4600401;
constexpr int DR_STS_WEIGHT_COUNT = 4600703;

// The stored result of (load case, result case, primary, secondary, layer
// position) for the list (all entities of the result's kind without one).
DrDataObject* DrBuildDataObject(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int layerId,
                                const FEMEntityList* entityList, const FEMEntityList* averageList, int* status);
// The request of a descriptor: its first data source loaded, then its
// records run in order.
DrDataObject* DrBuildFromDescriptor(const DrDataDescriptor& descriptor, const FEMEntityList* entityList,
                                    const FEMEntityList* averageList, int* status);
// A request over a list of result cases: the trailing list operation
// combines the members (each built with the whole request for sums,
// averages and envelopes), then the other records run on the combination.
DrDataObject* DrBuildFromList(const DrDataDescriptor& descriptor, const FEMEntityList* entityList,
                              const FEMEntityList* averageList, int* status);
// The records of the descriptor run on a stack, starting with first (when
// given): embedded descriptors push their objects, operations pop their
// operands and push their result. 4600001 when an operation lacks operands.
DrDataObject* DrApplyOperations(const DrDataDescriptor& descriptor, const FEMEntityList* entityList,
                                const FEMEntityList* averageList, DrDataObject* first, int* status);
// The n-th data source of a descriptor made again; null without one.
DrDataSource* DrDescCreateSource(const DrDataDescriptor& descriptor, int n);

// ---- the cache ----------------------------------------------------------------------------

void DrContainersCreate();
// Forgets every cached object (they are not destroyed).
void DrContainersReset();
// The object of the request: an equal cached one (extended to more
// entities when needed) or a new one, cached; one more holder on success.
DrDataObject* DrGetDataObject(const FEMEntityList* entityList, const FEMEntityList* averageList,
                              const DrDataDescriptor& descriptor, int* status);
// One holder less; the last one destroys a cached object.
void DrReleaseDataObject(DrDataObject* object);
// A cached object is released; another one loses a holder and is destroyed
// when none is left.
void DrDiscardDataObject(DrDataObject* object);
int DrCachedObjectCount();
// The descriptor dumps of the cached objects; 4500021 when the output cannot
// be opened.
int DrDumpDataObjects(const char* fileName, const char* mode);

// ---- the register -----------------------------------------------------------------------

struct DrDataRegKey {
  int registerId = 0;
  int dataType = 0;
  int dataLocation = 0;
};

class DrDataRegister : public DrDataDescriptor, public DrDataRegKey {
 public:
  // A new stored descriptor and its register row.
  DrDataRegister(int id, int dataType, int dataLocation);
  // The owner of a stored descriptor record.
  DrDataRegister(int id, int dataType, int dataLocation, RecordKey ref);
  DrDataRegKey GetKey() const { return *this; }
  // A record shared with other holders is replaced by a new empty one.
  int PrepareForUpdate();
  int SetRecord(RecordKey ref);
  // Saves the register's values as a new result type of a result case
  // (layer "(NON-LAYERED)" without a name): the entities of the target texts
  // (nodes for the nodal location, else elements), all entities of the
  // location without any; the target-type status for an unknown key.
  int StoreAsResult(const char* loadCase, const char* resultCase, const char* layer, const char* primary,
                    const char* secondary, int targetCount = 0, const char* const* targetNames = nullptr);
  // Writes the values; 4500021 when the output cannot be opened.
  int DumpResult(const char* fileName, const char* mode);
};

DrDataRegister* DrFindRegister(int id, int dataType, int dataLocation, int* status);
DrDataRegister* DrFindRegisterByNames(int id, const char* typeName, const char* locationName, int* status);
DrDataRegister* DrFindOrCreateRegister(int id, int dataType, int dataLocation, int* status);
DrDataRegister* DrFindOrCreateRegisterByNames(int id, const char* typeName, const char* locationName, int* status);
// The location (or the data type) given by its name; the type-name form
// answers null at once when *status is not 0 on entry.
DrDataRegister* DrFindRegisterByLocName(int id, int dataType, const char* locationName, int* status);
DrDataRegister* DrFindOrCreateRegisterByLocName(int id, int dataType, const char* locationName, int* status);
DrDataRegister* DrFindOrCreateRegisterByTypeName(int id, const char* typeName, int dataLocation, int* status);
void DrRemoveRegister(DrDataRegister* reg);
// 1 + the largest id of the loaded registers of that type and location; 0
// when there is none or a name does not parse.
int DrNextRegisterId(const char* typeName, const char* locationName);
// Empties the register index (the stored registers stay).
void DrRegistersReset();
int DrDumpRegisters(const char* fileName, const char* mode);
// Lets the database delete the descriptors that registers store.
void DrRegisterDbHooks();

// Writes the object's values as rows of a result type (and the conjugate
// values under a second type above 0): element positions are made for
// layouts the database does not know.
int DrSaveDataObject(DrDataObject* object, int resultCaseId, int layerId, int resultTypeId, int conjResultTypeId);
// The results-table code of a coordinate system kind, -1 for others.
int DrCoordKindToTableCode(int kind);
