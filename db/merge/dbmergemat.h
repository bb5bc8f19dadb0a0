// Materials of the merge database read into self-contained records: identity
// and classification, constitutive models with their specification numbers,
// property values with their fields, and the composite definition (laminate,
// mixture, Halpin-Tsai or short fibre) chosen by the material type. Ids are
// those of the merge database. Records come from the tracked allocator
// (application 7) and belong to the caller, who releases them with
// pdmMergeFreeMaterial.
#pragma once

#include <cstdint>

constexpr int PDM_MERGE_STS_NO_MATERIAL = 13000120;

struct pdmMergeLaminateRecord {
  int32_t convention;
  float offset;
  int32_t offsetFlag;
  int32_t layerCount;
  int32_t* componentIds;  // ascending layer id; null without layers
  float* thicknesses;
  float* orientations;
  int32_t* layerIds;
};

struct pdmMergeMixtureRecord {
  int32_t componentCount;
  int32_t* componentIds;  // ascending sequence number; null without components
  float* volFractions;
  float* orientations;  // three per component
  int32_t* sequences;
};

struct pdmMergeHalpinTsaiRecord {
  int32_t option;
  int32_t fiberId;
  int32_t matrixId;
  float fiberVolFraction;
  float matrixVolFraction;
  int32_t theory;
  int32_t override;
  float aspectRatio1;
  float aspectRatio2;
  float empiricalFactors[9];
};

struct pdmMergeShortFiberRecord {
  int32_t componentId;
  int32_t numberDimensions;
  int32_t numberIterations;
  float thetaAverage;
  float thetaSigma;
  float phiAverage;
  float phiSigma;
  float rho;
};

struct pdmMergeMaterialRecord {
  int32_t id;
  char name[32];
  char description[2500];
  int32_t category;
  int16_t linearity;
  int16_t directionality;
  int32_t materialType;  // 1 laminate, 2 mixture, 3 Halpin-Tsai, 4 short fibre
  int32_t modelCount;
  int32_t* modelIds;  // null when modelCount is 0
  int32_t (*modelSpecs)[5];
  int32_t* activeFlags;
  int32_t propValueCount;
  int32_t* propIds;  // ascending; null when propValueCount is 0
  int32_t* fieldIds;
  float* values;
  void* composite;  // the record of the material type, or null
};

// ---- composite definitions (the slot receives a record or null) ---------------------------
int pdmMergeGetLaminate(int materialId, void** slot);
int pdmMergeCountLaminateLayers(int materialId);
int pdmMergeGetLaminateLayers(int materialId, pdmMergeLaminateRecord* laminate);
int pdmMergeGetMixture(int materialId, void** slot);
int pdmMergeCountMixComponents(int materialId);
int pdmMergeGetMixComponents(int materialId, pdmMergeMixtureRecord* mixture);
int pdmMergeGetHalpinTsai(int materialId, void** slot);
int pdmMergeGetShortFiber(int materialId, void** slot);

// ---- materials -------------------------------------------------------------------------------
int pdmMergeCountMaterials();
int pdmMergeMinMaterialId();
int pdmMergeMaxMaterialId();
// Starts the walk in id order; the SQL code of the start.
int pdmMergeFirstMaterial();
// The next material read whole, or null at the end or on a failure.
pdmMergeMaterialRecord* pdmMergeNextMaterial();
// The next material's name (at most 31 characters, terminated); 0, or 1 at the end.
int pdmMergeNextMaterialName(char* name);
// 0; 13000120 when absent; 13000210 when memory runs out; 13000213 for an
// engine failure; a composite reader's status with the record handed out.
int pdmMergeGetMaterial(int id, pdmMergeMaterialRecord** record);
int pdmMergeGetMaterialByName(const char* name, pdmMergeMaterialRecord** record);
void pdmMergeFreeMaterial(pdmMergeMaterialRecord* record);

int pdmMergeCountMatlConstModels(int materialId);
int pdmMergeCountMaterialPropValues(int materialId);
int pdmMergeGetMatlConstModels(int materialId, pdmMergeMaterialRecord* record);
// Specification numbers and active flag of a model of a material; 0, or 1
// when no row has the model id.
int pdmMergeGetConstModelSpec(int modelId, int32_t spec[5], int32_t* activeFlag, int materialId);
int pdmMergeGetMaterialPropValues(int materialId, pdmMergeMaterialRecord* record);
