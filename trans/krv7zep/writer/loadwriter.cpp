#include "trans/krv7zep/writer/loadwriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/accelerationwriter.h"
#include "trans/krv7zep/writer/analysisset.h"
#include "trans/krv7zep/writer/beamloadwriter.h"
#include "trans/krv7zep/writer/inertiawriter.h"
#include "trans/krv7zep/writer/nodalloadwriter.h"
#include "trans/krv7zep/writer/pressurewriter.h"
#include "trans/krv7zep/writer/temperaturewriter.h"

namespace {

// The writer of the LBC's type; types without a writer here are passed over. Answers 1 when
// the LBC is left out of the file (named in the error file), else 0.
int loadDispatchType(zepstream& fem, GTraC::LoadCase& lc, GTraC::Lbc& lbc, int llc, NodeTable& nodes,
                     ElementTable& elements, float scale) {
  switch (lbc.type()) {
    case 6:
      writeDisplacements(fem, lbc, lc, llc, nodes, elements, scale);
      break;
    case 7:
      writeNodalForces(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1036:
      writeSurfaceTractions(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1037:
      writeGravity(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1038:
      writeFixityCodes(fem, lbc, llc, nodes, elements, scale);
      break;
    case 8:
      writeSurfacePressureLoads(fem, lbc, llc, nodes, elements, scale);
      break;
    case 9:
      writeElementTemperatureLoads(fem, lc, lbc, llc, nodes, elements, scale);
      break;
    case 10:
      writeInertialLoads(fem, lbc, llc, scale, &lc);
      break;
    case 1039:
      writeHydrostaticPressures(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1041:
      writeConcentratedBeamLoads(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1042:
      writeDistributedBeamLoads(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1045:
      writeBeamPinFlags(fem, lbc, llc, nodes, elements, scale);
      break;
    case 1046:
      writeLineLoads(fem, lbc, llc, nodes, elements, scale);
      break;
    case 10001:
      writeNodalAccelerations(fem, lbc, llc, nodes, scale);
      break;
    default:
      break;
  }
  return 0;
}

// Writes the LBC through the writer of its type. An LBC with FE entities in the file that gives
// neither a card nor a value of the collected cards (its values all unset) is left out: the
// error file names it and the answer is 1. Supports whose codes are all free have nothing to
// write.
int loadDispatch(zepstream& fem, GTraC::LoadCase& lc, GTraC::Lbc& lbc, int llc, NodeTable& nodes,
                 ElementTable& elements, float scale) {
  const std::uint64_t outputs = fem.outputs();
  const long long adds = loadCollectionAdds();
  if (loadDispatchType(fem, lc, lbc, llc, nodes, elements, scale) != 0) return 1;
  const int type = lbc.type();
  const bool cardsOfEntities = type == 6 || type == 7 || type == 8 || type == 9 || type == 1036 || type == 1039 ||
                               type == 1041 || type == 1042 || type == 1045 || type == 1046 || type == 10001;
  if (!cardsOfEntities || fem.outputs() != outputs || loadCollectionAdds() != adds) return 0;
  // Entities outside the group being written have no card in this file.
  bool inFile = false;
  for (int k = 0; k < lbc.numEntities(0) && !inFile; ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    const GTraC::Node* node = entity ? entity->node() : nullptr;
    const GTraC::Element* element = entity ? entity->element() : nullptr;
    inFile = (node && !node->incomplete() && node->altID() > 0) ||
             (element && !element->incomplete() && element->altID() > 0);
  }
  if (!inFile) return 0;
  const RWCString lbcName = lbc.name();
  errorStream << "ERROR - LBC " << lbcName.data() << " of load case " << lc.name().data()
              << " has no values on its FE entities; it is not written" << std::endl;
  return 1;
}

std::string loadParamName(const char* prefix, int i, int j) {
  char name[64];
  if (j > 0)
    std::snprintf(name, sizeof name, "%s%d_%d", prefix, i, j);
  else
    std::snprintf(name, sizeof name, "%s%d", prefix, i);
  return name;
}

}  // namespace

int writeLoads(zepstream& fem, NodeTable& nodes, ElementTable& elements, int) {
  int leftOut = 0;
  GTraC::ParamSet* params = paramSetStore().current();
  int combinations = 0;
  const bool haveCombinations = params && params->getInteger("NUM_LOAD_COMBINATIONS", combinations);
  if (haveCombinations && combinations != 0) {
    infoStream << " ... found " << combinations << " load combinations..." << std::endl;
    // Kept from one factor to the next, as the parameter read leaves it
    // unchanged for an absent entry.
    char value[256] = "";
    combinations = WriterParameterCounts(params).take("NUM_LOAD_COMBINATIONS", combinations);
    WriterParameterCounts factorCounts(params);
    for (int i = 1; i <= combinations; ++i) {
      int factors = 0;
      const std::string factorsName = loadParamName("NUM_LOAD_FACTORS_", i, 0);
      params->getInteger(factorsName.c_str(), factors);
      factors = factorCounts.take(factorsName, factors);
      for (int j = 1; j <= factors; ++j) {
        params->getString(loadParamName("LOAD_FACTOR_", i, j).c_str(), value);
        char tokens[256];
        std::snprintf(tokens, sizeof tokens, "%s", value);
        const char* first = std::strtok(tokens, " \t");
        const char* second = first ? std::strtok(nullptr, " \t") : nullptr;
        const float factor = first ? static_cast<float>(std::atof(first)) : 0.0f;
        char name[32] = "";
        if (second) std::snprintf(name, sizeof name, "%s", second);
        GTraC::LoadCase* lc = loadCaseByName(loadCaseStore(), name);
        // A factor without a load case is passed over; the loads already collected are written.
        if (!lc) {
          errorStream << "Failed to find " << name << std::endl;
          continue;
        }
        for (int k = 0; k < lc->numLbcs(); ++k) {
          GTraC::Lbc* lbc = lc->lbcAt(k);
          float scale = factor * lc->scale() * lc->lbcScale(lbc->id());
          fem.setIntWidth(8);
          leftOut += loadDispatch(fem, *lc, *lbc, i, nodes, elements, scale);
        }
      }
    }
  } else {
    infoStream << " ... found no load combinations - using default loadcase only." << std::endl;
    DbObjectStoreIterator<GTraC::LoadCase> it(loadCaseStore());
    GTraC::LoadCase* first = it();
    char name[32] = "";
    if (first) std::snprintf(name, sizeof name, "%s", first->name().data());
    // Without a load case there is nothing to write but the collections.
    GTraC::LoadCase* lc = first ? loadCaseByName(loadCaseStore(), name) : nullptr;
    if (lc) {
      infoStream << " ... default loadcase contains " << lc->numLbcs() << " LBCs." << std::endl;
      fem.setIntWidth(8);
      for (int k = 0; k < lc->numLbcs(); ++k) {
        GTraC::Lbc* lbc = lc->lbcAt(k);
        float scale = lc->scale() * lc->lbcScale(lbc->id());
        fem.setIntWidth(8);
        const RWCString lbcName = lbc->name();
        infoStream << " ... lbc " << lbcName.data() << " is type " << lbc->type() << std::endl;
        leftOut += loadDispatch(fem, *lc, *lbc, 1, nodes, elements, scale);
      }
    }
  }
  writeAllBEISTE(fem);
  writeAllBNBCD(fem);
  writeAllBNDISPL(fem);
  writeAllBNACCLO(fem);
  clearBEISTE();
  clearBNBCD();
  clearBNDISPL();
  clearBNACCLO();
  return leftOut;
}
