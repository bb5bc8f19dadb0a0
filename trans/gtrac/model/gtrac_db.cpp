#include "trans/gtrac/model/gtrac_db.h"

#include <string>

#include "trans/gtrac/deck/messagelog.h"

namespace {

// Reports a missing database service once per kind and process.
int gtracDbUnavailable(const char* what, bool& reported)
{
    if (!reported) {
        reported = true;
        CMessageLog::instance().info(std::string(what) + " into the database not available");
    }
    return -1;
}

} // namespace

int gtracDbNextNodeId() { return -1; }

int gtracDbNextElementId() { return -1; }

int gtracDbNextCoordFrameLabel() { return -1; }

int gtracDbPutNodes(NodeStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of nodes", reported);
}

int gtracDbPutElements(ElementStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of elements", reported);
}

int gtracDbPutFrames(CoordFrameStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of coordinate frames", reported);
}

int gtracDbPutFields(FieldStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of fields", reported);
}

int gtracDbPutMaterials(MaterialStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of materials", reported);
}

int gtracDbPutBeams(BeamStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of beam sections", reported);
}

int gtracDbPutPropertySets(PropertySetStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of property sets", reported);
}

int gtracDbPutLbcs(LbcStore&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of loads and boundary conditions", reported);
}

int gtracDbPutGroup(GTraC::Group&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of groups", reported);
}

int gtracDbPutMpc(GTraC::Mpc&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of MPCs", reported);
}

int gtracDbPutLoadCase(GTraC::LoadCase&)
{
    static bool reported = false;
    return gtracDbUnavailable("Insertion of load cases", reported);
}
