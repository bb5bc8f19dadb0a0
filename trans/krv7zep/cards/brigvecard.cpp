/*
 * Adds an angular velocity to the inertia LBC of its load case, with reading and LBC handling
 * taken from the base class it shares with BRIGAC. Either card may come first and create the LBC.
 */
#include "trans/krv7zep/cards/brigvecard.h"

#include <string>

#include "trans/gtrac/model/lbc_model.h"

const char* const CZepBRIGVECard::kKeyword = "BRIGVE  ";

CZepCard* CZepBRIGVECard::clone() const { return new CZepBRIGVECard(*this); }

RWCString CZepBRIGVECard::keyword() const { return kKeyword; }

void CZepBRIGVECard::modifyLbc(GTraC::Lbc& lbc) const {
  if (!sameOrigin(lbc, "BRIGAC")) return;
  const float* w = values_ + 3;
  if (w[0] != 0.0f && w[1] != 0.0f && w[2] != 0.0f) appendVariable(lbc, 2, w);
  warnPartial("angular velocity", w);
}

int CZepBRIGVECard::store(CZepFEM& model) {
  if (!complete_) return -1;
  std::string name;
  GTraC::Lbc* lbc = nullptr;
  if (findLbc(model, name, lbc)) {
    modifyLbc(*lbc);
    return 0;
  }
  // The LBC is created before the velocity is tested: (0, 0, 5) leaves an LBC without variables
  // and a warning.
  lbc = newLbc(model, name);
  const float* w = values_ + 3;
  if (w[0] != 0.0f && w[1] != 0.0f && w[2] != 0.0f)
    appendVariable(*lbc, 2, w);
  else if (w[0] != 0.0f || w[1] != 0.0f || w[2] != 0.0f)
    warnLost("(load case " + std::to_string(loadCase()) + ") holds an angular velocity " + vectorText(w) +
             " with a component of 0: it is not stored.");
  return 0;
}
