#include "trans/krv7zep/writer/analysisset.h"

#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/stream/zepstream.h"

void writerMissingParameter(const std::string& name) {
  errorStream << "Could not find specification of " << name << std::endl;
}

std::string writerAnalysisSetName() {
  char value[256] = {};
  GTraC::ParamSet* params = paramSetStore().current();
  if (!params || !params->getString("ANALYSIS_SET", value)) {
    writerMissingParameter("ANALYSIS_SET");
    errorStream << " - using whole model" << std::endl;
    return "Analyse Whole Model";
  }
  return value;
}

bool writerIsWholeModel(const std::string& name) { return name.empty() || name == "Analyse Whole Model"; }

std::string writerField(float value) { return zepstream::formatReal(static_cast<double>(value)); }
