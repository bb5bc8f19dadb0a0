/*
 * Reads a shell thickness for a geometry number and turns it into either a new shell property set
 * or an update of a thickness record. The store step goes from geometry number to material and
 * element, then from element to element type, and that type or the model's marked geometry numbers
 * decide the outcome. The card's values stay floats as read and go through zepInt where a whole
 * number is needed.
 */
#include "trans/krv7zep/cards/gelthcard.h"

#include <cstdio>

#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGELTHCard::kKeyword = "GELTH   ";

int zepMaterialForGeono(CMatGeonoStore& store, int geometryNumber) { return store.materialForGeono(geometryNumber); }

int zepElementForGeono(CMatGeonoStore& store, int geometryNumber) { return store.elementForGeono(geometryNumber); }

int zepElementType(CElemMatStore& store, int elementNumber) { return store.elementType(elementNumber); }

int CZepGELTHCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  geono_ = check.modelId("GEONO", zepReadReal(cursor));
  thickness_ = zepReadReal(cursor);
  integrationPoints_ = check("integration points", zepReadReal(cursor));
  cursor.setWidth(8);
  return check.status();
}

int CZepGELTHCard::preProcess(CZepFEM& model) {
  model.addGSLThick(id(), thickness_);
  return 0;
}

int CZepGELTHCard::store(CZepFEM& model) {
  const int geono = id();
  const int material = zepMaterialForGeono(model.matGeonoStore(), geono);
  const int element = zepElementForGeono(model.matGeonoStore(), geono);
  const int type = zepElementType(model.elemMatStore(), element);
  const int points = zepInt(integrationPoints_);

  CZepPropSet* set = nullptr;
  // The two sets differ only in the seventh argument, 3 or 1. The element type is tested first, so
  // a marked number whose element is of type 27 still gets 3.
  if (type == 27 || type == 29)
    set = new CZepPropSet(geono, 2, 51, 25, 35, 1, 3, 20);
  else if (model.geometryNumbers().contains(geono))
    set = new CZepPropSet(geono, 2, 51, 25, 35, 1, 1, 20);

  // Without a set the values go to an existing thickness record; if there is none, nothing is
  // stored and the result is still 0.
  if (!set) {
    if (CThickGeono* t = model.thickGeonoStore().find(geono)) {
      t->setThickness(thickness_);
      t->setIntegrationPoints(points);
    }
    return 0;
  }

  char name[32];
  // Thickness 0.012 with geometry number 5 gives "GELTH0.012000.5"; snprintf cuts longer names at
  // 31 characters.
  std::snprintf(name, sizeof name, "GELTH%08f.%d", static_cast<double>(thickness_), geono);
  set->setName(name);
  model.propertySets().insert(set);
  set->setRealWord(1080, 1, thickness_);
  if (integrationPoints_ > 0.0f) set->setIntegerWord(1071, 1, points);
  // Material 0 means no association, so the set is left without a material here.
  if (material != 0)
    if (GTraC::Material* m = model.materials().findOrCreate(material)) set->setMaterial(m);
  return 0;
}

RWCString CZepGELTHCard::keyword() const { return kKeyword; }

int CZepGELTHCard::id() const { return zepInt(geono_); }
