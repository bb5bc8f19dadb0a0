// GELTH: shell thickness by geometry number.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CMatGeonoStore;
class CElemMatStore;

class CZepGELTHCard final : public TArenaCard<CZepGELTHCard, CZepCard> {
 public:
  static const char* const kKeyword;

  int read(CZepCursor& cursor) override;
  // Leaves the thickness record of the stiffened-plate cards.
  int preProcess(CZepFEM& model) override;
  // A shell set of the geometry number (elements of type 27 or 29, or a
  // marked number), else the thickness record that GELREF1 reads.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float geometryNumber() const { return geono_; }
  float thickness() const { return thickness_; }
  float integrationPoints() const { return integrationPoints_; }

 private:
  float geono_ = 0.0f;
  float thickness_ = 0.0f;
  float integrationPoints_ = 0.0f;
};

// The material number of the first association (ascending material number)
// with the geometry number, 0 when none.
int zepMaterialForGeono(CMatGeonoStore& store, int geometryNumber);
// The element number of that association, 0 when none.
int zepElementForGeono(CMatGeonoStore& store, int geometryNumber);
// The element type recorded for the element, 0 when unknown.
int zepElementType(CElemMatStore& store, int elementNumber);
