// Tables of the higher layers' work, with the absent-layer answers.
#include "db/util/dbhooks.h"

#include <cmath>

#include "db/util/dbstatus.h"

namespace {

// Keeps the tables of function pointers through which database code calls work done by higher
// layers. Each table starts as a copy of a constant default table whose functions do nothing or
// give a neutral answer or an error status. The DbSet functions overwrite single slots, the
// accessors at the end expose the live tables, and DbResetLayerHooks restores the defaults. Slots
// therefore stay callable whether or not a layer has installed anything.
constexpr int kNoRegion = 13000119;

// Success without work, so a deletion or list edit in the caller carries on when no layer takes
// part.
int noGeomEntity(int, int32_t) { return 0; }
int noCadModel(int32_t) { return 0; }
int noListEdit(int32_t, int32_t) { return 0; }

int noEntityTags(int, int32_t) { return 0; }
int notHardGeometry(int, int32_t, int* flag) {
  if (flag) *flag = 0;
  return 0;
}
// Makes one visitor call for the blob as a whole, without descending into it, and hands back the
// visitor's result. A blob no longer than its header has no content and counts as success without
// a visit.
int walkTopBlob(int32_t* blob, int32_t words, DbBlobVisitor visitor, void* context) {
  if (!blob || !visitor || words <= DB_BLOB_HEADER_LENGTH) return 0;
  return visitor(blob, words, 0, context);
}
int noFaceProblem(int32_t, int, int) { return 0; }
// Succeeds with an infinite distance, so a caller looking for the smallest finite distance never
// picks this answer.
int noNearestPoint(const int32_t*, float, float, const float*, double* distance) {
  if (distance) *distance = HUGE_VAL;
  return 0;
}

// Leaves the output unwritten, here and in noRegionOfElement; the status must be tested before the
// region is read.
int noRegionOfEntity(int, int, int, int*) { return kNoRegion; }
int noRegionOfElement(int, int*) { return kNoRegion; }
// Unlike the region lookups, this is a success with an empty list; the array stays untouched.
int noTopologies(int, int* count, int*) {
  if (count) *count = 0;
  return 0;
}
// The outputs are cleared as well as the status set, so a caller that prints them regardless shows
// zeros.
int noFragmentation(float* ratio, long long* amount) {
  if (ratio) *ratio = 0.0f;
  if (amount) *amount = 0;
  return DB_STS_ABORT;
}
// Identity mapping: face 3, edge 1, node position 2 come back as 3, 1, 2. Each output may be null.
int samePositions(int32_t, const int32_t*, const int32_t*, int face, int edge, int nodePosition, int* faceOut,
                  int* edgeOut, int* nodePositionOut) {
  if (faceOut) *faceOut = face;
  if (edgeOut) *edgeOut = edge;
  if (nodePositionOut) *nodePositionOut = nodePosition;
  return 0;
}

// The abort status tells this zero apart from a real count of zero.
int noModellerFace(int32_t, int* count) {
  if (count) *count = 0;
  return DB_STS_ABORT;
}

void noLbcEntityChange(int, int) {}
int noEquivNodeLoads(int, const int*, const int*) { return 0; }
int noFieldNodeRows() { return 0; }
void noElemPropCache() {}
int noGroupMarkers() { return 0; }
int storedLbcFemData(int) { return 0; }

// The initialisers are positional and must follow the field order of the struct. Many slots share
// a signature, so the compiler would not notice two of them swapped.
constexpr DbGeomRecordHooks kAbsentGeomRecords{noGeomEntity, noGeomEntity, noGeomEntity, noGeomEntity, noCadModel,
                                               noListEdit,   noListEdit,   noListEdit,   noListEdit};
constexpr DbGeomServiceHooks kAbsentGeomServices{noEntityTags, notHardGeometry, walkTopBlob,    noListEdit,
                                                 noListEdit,   noFaceProblem,   noModellerFace, noNearestPoint};
constexpr DbAttrHooks kAbsentAttr{noRegionOfEntity, noRegionOfElement, noTopologies,     noFragmentation,
                                  samePositions,    noLbcEntityChange, noEquivNodeLoads, noFieldNodeRows};

// Copied from constants, so the tables are filled before dynamic initialisers run, and a layer may
// install its hooks from one.
DbGeomRecordHooks geomRecordHooks = kAbsentGeomRecords;
DbGeomServiceHooks geomServiceHooks = kAbsentGeomServices;
DbAttrHooks attrHooks = kAbsentAttr;
constexpr DbElemPropHooks kAbsentElemProps{noElemPropCache};
DbElemPropHooks elemPropHooks = kAbsentElemProps;
constexpr DbLbcEvalHooks kAbsentLbcEval{noGroupMarkers, storedLbcFemData};
DbLbcEvalHooks lbcEvalHooks = kAbsentLbcEval;

// Serves two slots of the region table, the first and the third, which share this signature.
int noRegionCount(int, int, int* count) {
  if (count) *count = 0;
  return DB_STS_ABORT;
}
int noRegionNodes(int, int, int, int*, float*) { return DB_STS_ABORT; }
int noCachedRegionNodes(int* count, int*) {
  if (count) *count = 0;
  return DB_STS_ABORT;
}
constexpr DbRegionEvalHooks kAbsentRegionEval{noRegionCount, noRegionNodes, noRegionCount, noCachedRegionNodes};
DbRegionEvalHooks regionEvalHooks = kAbsentRegionEval;

// The same number as DB_STS_HEAP_NO_MEMORY in dbheap.h, so the status alone does not tell the two
// cases apart.
constexpr int kNoScriptArray = 13000211;
int noStringArray(void*, int, const char* const*, int) { return kNoScriptArray; }
int noIntArray(void*, int, const int*) { return kNoScriptArray; }
constexpr DbScriptArrayHooks kAbsentScriptArrays{noStringArray, noIntArray};
DbScriptArrayHooks scriptArrayHooks = kAbsentScriptArrays;

// A null value keeps what the slot holds. This is what keeps slots from ever becoming null, and it
// also means that passing null cannot uninstall a hook.
template <typename T>
void setIf(T& slot, T value) {
  if (value) slot = value;
}

}  // namespace

// Layers may install their parts in separate calls: a struct with only deleteCadModel set changes
// that slot and leaves the other eight. For one slot the last non-null value wins. The other
// setters work the same way.
void DbSetGeomRecordHooks(const DbGeomRecordHooks& h) {
  DbGeomRecordHooks& t = geomRecordHooks;
  setIf(t.deleteEntity, h.deleteEntity);
  setIf(t.deleteCascade, h.deleteCascade);
  setIf(t.deleteAndAssoc, h.deleteAndAssoc);
  setIf(t.fieldsEntityDeleted, h.fieldsEntityDeleted);
  setIf(t.deleteCadModel, h.deleteCadModel);
  setIf(t.removeMissingCurveFaces, h.removeMissingCurveFaces);
  setIf(t.removeMissingSurfaceBodies, h.removeMissingSurfaceBodies);
  setIf(t.addPointToLabelIndex, h.addPointToLabelIndex);
  setIf(t.addSurfaceToLabelIndex, h.addSurfaceToLabelIndex);
}

void DbSetGeomServiceHooks(const DbGeomServiceHooks& h) {
  DbGeomServiceHooks& t = geomServiceHooks;
  setIf(t.removeEntityTags, h.removeEntityTags);
  setIf(t.isHardGeometry, h.isHardGeometry);
  setIf(t.walkGeometry, h.walkGeometry);
  setIf(t.addCurveTopoRef, h.addCurveTopoRef);
  setIf(t.addSurfaceTopoRef, h.addSurfaceTopoRef);
  setIf(t.checkSolidFaceOrientation, h.checkSolidFaceOrientation);
  setIf(t.numEdgesFace, h.numEdgesFace);
  setIf(t.nearestPointDistance, h.nearestPointDistance);
}

void DbSetAttrHooks(const DbAttrHooks& h) {
  DbAttrHooks& t = attrHooks;
  setIf(t.regionOfEntity, h.regionOfEntity);
  setIf(t.regionOfElement, h.regionOfElement);
  setIf(t.topologiesOfRegion, h.topologiesOfRegion);
  setIf(t.fileFragmentation, h.fileFragmentation);
  setIf(t.equivMapElemPositions, h.equivMapElemPositions);
  setIf(t.lbcEntityChanged, h.lbcEntityChanged);
  setIf(t.equivNodeLoads, h.equivNodeLoads);
  setIf(t.fieldNodeRowsChanged, h.fieldNodeRowsChanged);
}

void DbSetElemPropHooks(const DbElemPropHooks& h) { setIf(elemPropHooks.cacheInvalidate, h.cacheInvalidate); }

void DbSetLbcEvalHooks(const DbLbcEvalHooks& h) {
  setIf(lbcEvalHooks.rebuildGroupMarkers, h.rebuildGroupMarkers);
  setIf(lbcEvalHooks.evaluateForGraphics, h.evaluateForGraphics);
}

void DbSetRegionEvalHooks(const DbRegionEvalHooks& h) {
  DbRegionEvalHooks& t = regionEvalHooks;
  setIf(t.countNodes, h.countNodes);
  setIf(t.getNodes, h.getNodes);
  setIf(t.countNodesIfNodal, h.countNodesIfNodal);
  setIf(t.getCachedRegionNodes, h.getCachedRegionNodes);
}

void DbSetScriptArrayHooks(const DbScriptArrayHooks& h) {
  setIf(scriptArrayHooks.setStringArray, h.setStringArray);
  setIf(scriptArrayHooks.setIntArray, h.setIntArray);
}

// Assigns in place, so references obtained earlier from the accessors stay valid and show the
// defaults. It drops the hooks of all layers at once; there is no reset for a single one.
void DbResetLayerHooks() {
  geomRecordHooks = kAbsentGeomRecords;
  geomServiceHooks = kAbsentGeomServices;
  attrHooks = kAbsentAttr;
  elemPropHooks = kAbsentElemProps;
  lbcEvalHooks = kAbsentLbcEval;
  regionEvalHooks = kAbsentRegionEval;
  scriptArrayHooks = kAbsentScriptArrays;
}

// Returns the live table, not a copy: a held reference sees later installs, while a function
// pointer copied out of it does not.
const DbGeomRecordHooks& dbGeomRecordHooks() { return geomRecordHooks; }
const DbGeomServiceHooks& dbGeomServiceHooks() { return geomServiceHooks; }
const DbAttrHooks& dbAttrHooks() { return attrHooks; }
const DbElemPropHooks& dbElemPropHooks() { return elemPropHooks; }
const DbLbcEvalHooks& dbLbcEvalHooks() { return lbcEvalHooks; }
const DbRegionEvalHooks& dbRegionEvalHooks() { return regionEvalHooks; }
const DbScriptArrayHooks& dbScriptArrayHooks() { return scriptArrayHooks; }
