/*
 * Keeps two running maxima per model in one static map keyed by the model's address. The raise
 * calls make an entry on first use, starting at 0, so a negative number never lowers the answer;
 * the getters only look up and add no entry.
 */
#include "trans/krv7zep/cards/cardmodel.h"

#include <map>

namespace {

struct CardModelValues {
  int maxGeono = 0;
  int maxMaterialId = 0;
};

std::map<const CZepFEM*, CardModelValues>& cardModelValues() {
  static std::map<const CZepFEM*, CardModelValues> values;
  return values;
}

}  // namespace

int zepMaxGeono(const CZepFEM& model) {
  auto it = cardModelValues().find(&model);
  return it == cardModelValues().end() ? 0 : it->second.maxGeono;
}

void zepRaiseMaxGeono(const CZepFEM& model, int n) {
  CardModelValues& v = cardModelValues()[&model];
  if (n > v.maxGeono) v.maxGeono = n;
}

int zepMaxMaterialId(const CZepFEM& model) {
  auto it = cardModelValues().find(&model);
  return it == cardModelValues().end() ? 0 : it->second.maxMaterialId;
}

void zepRaiseMaxMaterialId(const CZepFEM& model, int n) {
  CardModelValues& v = cardModelValues()[&model];
  if (n > v.maxMaterialId) v.maxMaterialId = n;
}

// Needed before the model's address can be reused, or a new model there would inherit the old
// maxima. Forgetting an unknown model does nothing.
void zepForgetModel(const CZepFEM& model) { cardModelValues().erase(&model); }
