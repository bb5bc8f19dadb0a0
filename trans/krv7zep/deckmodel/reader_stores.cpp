/*
 * Creates and owns the records that the card classes add. Each add method allocates a record and
 * inserts its pointer into a member store, and the destructor deletes them through one shared
 * helper. Store copies handed out by the getters point at these same records, so they must not be
 * used once the model is gone.
 */
#include "trans/krv7zep/deckmodel/reader_stores.h"

#include <algorithm>
#include <vector>

CZepReaderStores::CZepReaderStores() = default;
namespace {

// Deletes every record of a store once.
template <class T>
void rdrDeleteRecords(DbObjectStore<T>& store) {
  // The pointers are gathered before the first delete, so the iterator never walks over freed
  // records.
  std::vector<T*> records;
  DbObjectStoreIterator<T> it(store);
  while (T* r = it()) records.push_back(r);
  // Sorting brings equal pointers together for unique: p, q, p becomes p, p, q and then p, q, so a
  // record inserted twice is freed once.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  for (T* r : records) delete r;
  // Drops the freed pointers, because after releaseCardRecords the destructor passes
  // thickGeonoStore_ through here again.
  store.resize(0);
}

}  // namespace

// The model's records end with it.
CZepReaderStores::~CZepReaderStores() {
  rdrDeleteRecords(matThickStore_);
  rdrDeleteRecords(thickGeonoStore_);
  rdrDeleteRecords(matGeonoStore_);
  rdrDeleteRecords(propAngleStore_);
  rdrDeleteRecords(matAngleStore_);
  rdrDeleteRecords(gslThickStore_);
  rdrDeleteRecords(gslPlateStore_);
  rdrDeleteRecords(gslSectStore_);
  rdrDeleteRecords(gslStiffStore_);
  // Each plate deletes its own composite and stiffener as well.
  rdrDeleteRecords(stiffenedPlateStore_);
  rdrDeleteRecords(gslSpacingStore_);
}

void CZepReaderStores::releaseCardRecords() {
  rdrDeleteRecords(thickGeonoStore_);
  elemMatStore_.clear();
}

void CZepReaderStores::addMatAngle(int materialNumber, const Vector& direction) {
  matAngleStore_.insert(new Mat_Angle(materialNumber, direction, 0));
}

void CZepReaderStores::addMatAngleFrame(int materialNumber, int frameId) {
  auto* angle = new Mat_Angle(materialNumber, Vector(), frameId);
  // The record is to carry the frame id without a direction, whereas addMatAngle stores a
  // direction with frame id 0.
  angle->clearDirection();
  matAngleStore_.insert(angle);
}

void CZepReaderStores::addPropAngle(int localAxesNumber, const Vector& direction) {
  propAngleStore_.insert(new Prop_Angle(localAxesNumber, direction));
}

void CZepReaderStores::addGSLThick(int id, float thickness) { gslThickStore_.insert(new GSL_Thick(id, thickness)); }

void CZepReaderStores::addGSLSect(int id, float value1, float value2) {
  gslSectStore_.insert(new GSL_Sect(id, value1, value2));
}

void CZepReaderStores::addGSLSpacing(int id, float spacing) { gslSpacingStore_.insert(new GSL_Spacing(id, spacing)); }

void CZepReaderStores::addGSLPlate(int id, int materialNumber, float offset, int thicknessId, float angle) {
  gslPlateStore_.insert(new GSL_Plate(id, materialNumber, offset, thicknessId, angle));
}

void CZepReaderStores::addGSLStiff(int id, int materialNumber, float value1, int sectionId, int spacingId,
                                   float value2) {
  gslStiffStore_.insert(new GSL_Stiff(id, materialNumber, value1, sectionId, spacingId, value2));
}

// The array must hold at least numLayers ids; the plate copies them, so the caller may reuse it
// afterwards.
void CZepReaderStores::addStiffenedPlate(int geometryNumber, int numLayers, const int layerIds[]) {
  stiffenedPlateStore_.insert(new StiffenedPlate(geometryNumber, numLayers, layerIds));
}
