// The record stores that the reverse-translation model keeps besides the
// neutral model's stores: filled by the card classes during the store pass,
// read by the property-set steps. The reverse model derives from this class,
// so its store getters are the model's own.
#pragma once

#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/deckmodel/assoc_records.h"
#include "trans/krv7zep/deckmodel/sorted_list.h"
#include "trans/krv7zep/deckmodel/stiffened_plate.h"

class CZepReaderStores {
 public:
  CZepReaderStores();
  CZepReaderStores(const CZepReaderStores&) = delete;
  CZepReaderStores& operator=(const CZepReaderStores&) = delete;
  virtual ~CZepReaderStores();

  // The member stores themselves.
  CMatGeonoStore& matGeonoStore() { return matGeonoStore_; }
  CElemMatStore& elemMatStore() { return elemMatStore_; }
  CThickGeonoStore& thickGeonoStore() { return thickGeonoStore_; }
  CMatThickStore& matThickStore() { return matThickStore_; }
  CSortedNumberList<int>& geometryNumbers() { return geometryNumbers_; }
  // Deletes the records kept per element for the card passes alone (element types, thickness
  // users): once the cards are gone nothing reads them.
  void releaseCardRecords();

  // Copies: new stores over the same records. Destroying a copy leaves the
  // member and its records alone.
  Mat_AngleStore matAngleStore() { return matAngleStore_; }
  Prop_AngleStore propAngleStore() { return propAngleStore_; }
  // The members themselves, for readers that look records up once per card.
  const Mat_AngleStore& matAngles() const { return matAngleStore_; }
  const Prop_AngleStore& propAngles() const { return propAngleStore_; }
  StiffenedPlateStore stiffenedPlateStore() { return stiffenedPlateStore_; }
  GSL_SpacingStore gslSpacingStore() { return gslSpacingStore_; }
  GSL_StiffStore gslStiffStore() { return gslStiffStore_; }
  GSL_SectStore gslSectStore() { return gslSectStore_; }
  GSL_PlateStore gslPlateStore() { return gslPlateStore_; }
  GSL_ThickStore gslThickStore() { return gslThickStore_; }

  // Record creation for the card classes: each inserts a new record.
  void addMatAngle(int materialNumber, const Vector& direction);
  void addMatAngleFrame(int materialNumber, int frameId);
  void addPropAngle(int localAxesNumber, const Vector& direction);
  void addGSLThick(int id, float thickness);
  void addGSLSect(int id, float value1, float value2);
  void addGSLSpacing(int id, float spacing);
  void addGSLPlate(int id, int materialNumber, float offset, int thicknessId, float angle);
  void addGSLStiff(int id, int materialNumber, float value1, int sectionId, int spacingId, float value2);
  void addStiffenedPlate(int geometryNumber, int numLayers, const int layerIds[]);

 private:
  GSL_SpacingStore gslSpacingStore_;
  StiffenedPlateStore stiffenedPlateStore_;
  GSL_StiffStore gslStiffStore_;
  GSL_SectStore gslSectStore_;
  GSL_PlateStore gslPlateStore_;
  GSL_ThickStore gslThickStore_;
  Mat_AngleStore matAngleStore_;
  Prop_AngleStore propAngleStore_;
  CMatGeonoStore matGeonoStore_;
  CElemMatStore elemMatStore_;
  CThickGeonoStore thickGeonoStore_;
  CMatThickStore matThickStore_;
  CSortedNumberList<int> geometryNumbers_;
};
