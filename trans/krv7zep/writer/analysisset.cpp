#include "trans/krv7zep/writer/analysisset.h"

#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/main/zepstream.h"

std::string writerAnalysisSetName()
{
    char value[256] = {};
    GTraC::ParamSet* params = paramSetStore().current();
    if (!params || !params->getString("ANALYSIS_SET", value)) {
        errorStream << "Could not find specification of ANALYSIS_SET" << std::endl;
        errorStream << " - using whole model" << std::endl;
        return "Analyse Whole Model";
    }
    return value;
}

bool writerIsWholeModel(const std::string& name) { return name.empty() || name == "Analyse Whole Model"; }

std::string writerField(float value) { return zepstream::formatReal(static_cast<double>(value)); }
