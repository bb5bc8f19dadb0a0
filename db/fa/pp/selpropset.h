// Selected property sets: the physical property set that one element
// configuration (analysis type and code, geometric, condense, formulation
// and laminate options, element topology, dof set) takes.
#pragma once

// propSetId is written only when the configuration has a row (widened from
// 16 bits with its sign); 13000128 when it has none or a value is unknown.
int DbFGetSelectedPropSet(int analysisTypeId, int analysisCodeId, int geometricCode, int condenseCode,
                          int formulationCode, int laminateCode, int topologyId, int dofSetId, int* propSetId);
// Opens a transaction level that the caller commits. Unknown values give
// the missing-row status of their table, an unknown property set 13000125,
// an existing configuration 13000004; nothing is stored then.
int DbFCreateSelectedPropSet(int analysisTypeId, int analysisCodeId, int geometricCode, int condenseCode,
                             int formulationCode, int laminateCode, int topologyId, int dofSetId, int propSetId);
