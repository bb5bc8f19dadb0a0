// An application region of a load/BC as text for a script value: pick-list
// text of its entities, the names of its named regions, or the name of its
// property region, with the kind name "FEM", "Geometry", "Region" or
// "Element Property".
#pragma once

struct SmValue;

// kindName: at least 32 characters. 0, or the status of the failure, which
// is shown (application 29000000).
int LbcGetAppRegionList(int lbcId, int appRegionId, char* kindName, SmValue* value);
