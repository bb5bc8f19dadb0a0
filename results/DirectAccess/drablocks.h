// Blocks the results transport asks a results reader to fill: load cases
// and result cases of an attached results database.
#pragma once

struct DraLoadCaseData {
  int count = 0;
  int* ids = nullptr;
  char* names = nullptr;             // count x 80 characters
  char* descriptions = nullptr;      // count x 256 characters
  char* analysisCodeName = nullptr;  // one text of 80 characters
  int* sequence = nullptr;           // 1-based place of each load case
  int* types = nullptr;              // 1 or 2
};

struct DraResultCaseData {
  int loadCaseId = 0;  // set by the caller
  int count = 0;
  int* ids = nullptr;
  char* names = nullptr;  // count x 80 characters
};

struct DraResultTypeData {
  int resultCaseId = 0;  // set by the caller
  int count = 0;
  int* ids = nullptr;
  char* primaryNames = nullptr;    // count x 80 characters
  char* secondaryNames = nullptr;  // count x 80 characters
  int* dataTypes = nullptr;
  int* numericForms = nullptr;
  int* entityTypes = nullptr;
  int* cidTypeFlags = nullptr;
  int* associatedTypes = nullptr;
};

struct DraLayerPositionsData {
  int resultCaseId = 0;  // set by the caller
  int resultTypeId = 0;  // set by the caller
  int count = 0;
  int* ids = nullptr;
  int* layerIds = nullptr;
  char* names = nullptr;  // count x 80 characters
};

struct DraElementPositionsData {
  int resultCaseId = 0;  // set by the caller
  int resultTypeId = 0;  // set by the caller
  int count = 0;
  int* ids = nullptr;
  int* coordTypes = nullptr;
  float* coordinates = nullptr;  // count x 4
};

struct DraGlobalVarsData {
  int resultCaseId = 0;  // set by the caller
  int count = 0;
  int* ids = nullptr;
  int* frames = nullptr;       // coordinate frame of each variable
  int* systemTypes = nullptr;  // coordinate system type of each variable
  char* names = nullptr;       // count x 80 characters
  float* values = nullptr;     // count x 6
  int* numericForms = nullptr;
  int* associatedIds = nullptr;
};

// Values of one result case, result type and layer at a list of grids or
// elements. The caller allocates every array and gives the room of the
// position arrays (position ids, orientation codes, coordinate ids) and of
// the values; the reader never writes past them.
struct DraListResultsData {
  int resultCaseId = 0;
  int resultTypeId = 0;
  int layerPositionId = 0;  // 0 for none
  int idCount = 0;          // in: entries of ids; out: entities stored
  int positionCount = 0;    // out: positions stored (element readers)
  int* ids = nullptr;       // in: requested ids; out: the ids with data
  int* positionsPerId = nullptr;
  int* positionIds = nullptr;
  int* orientations = nullptr;
  int* coordIds = nullptr;
  float* values = nullptr;  // position after position, component after component
  int positionRoom = 0;
  int valueRoom = 0;
};
