// BEUSLO: element surface load.
#pragma once

#include <string>

#include "trans/krv7zep/cards/lbccardbase.h"

// Line 1: load case, load type (1 pressure, 2 load by components, 3
// hydrostatic pressure); line 2: the element, the value count, a field not
// used and the side (shells 1, 2, 3; solids a side code 1, 10, ... 100000);
// the values from line 3.
class CZepBEUSLOCard : public CZepElmLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // By load type; another type stores nothing. A card on an element that
  // is neither a shell nor a solid, on a side that names no face, or on an
  // element that no card defined is reported and stores nothing (-1).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  // The mean of the values, negated on shell sides 2 and 3, at the element
  // (face) in Pressure_lc<load case>_2d (shells: variable 1 for sides 2 and
  // 3, 2 for side 1) or Pressure_lc<load case>_3df; values add up.
  int storePressure(CZepFEM& model, int dimension);
  // The mean triple in Component_lc<load case>_<d>d[f] (type 1036).
  int storeComponent(CZepFEM& model, int dimension);
  // Hydrostatic pressure (type 1039): the side's factor in a new LBC; a
  // further card only adds its element.
  int storeHydro(CZepFEM& model, int dimension);

  // The LBC name and field name of the prefix for the card's side; the LBC
  // of that name, null when none.
  GTraC::Lbc* findLbc(CZepFEM& model, const char* prefix, int dimension, std::string& name,
                      std::string& fieldName) const;
  // Adds the value (one real or a triple) to the element's point of the
  // variable that the side selects, making its field on first use.
  void addElementValue(GTraC::Lbc& lbc, const std::string& fieldName, const float values[], int components,
                       int dimension) const;
  void addElementToRegion(GTraC::Lbc& lbc, int dimension) const;

  int side() const;
};
