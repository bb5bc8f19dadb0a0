// Loads and load cases of the neutral model with the database.
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/model_util.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/util/dbsession.h"
#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/node.h"

namespace {

// Status of DbGetLbc that Lbc::dbGet reports on standard output instead of raising.
constexpr int kLoadDbLbcMissing = 13000213;
// Sizes the per-entity arrays in Lbc::dbGet, which rejects a larger row count before it indexes
// them.
constexpr int kLoadDbMaxVariables = 20;

// "Error code <status><closing>" raised as a message.
[[noreturn]] void loadDbRaiseStatus(int status, const char* closing) {
  char text[80];
  std::snprintf(text, sizeof text, "Error code %d%s", status, closing);
  throw RWxmsg(text);
}

// Copies at most size - 1 characters and a terminator.
void loadDbCopy(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

}  // namespace

namespace GTraC {

// ---- Lbc ----

void Lbc::dbGet() {
  // Reads in four steps: the LBC record, the entities of the application regions with their data
  // rows, the variables, and finally the value of each variable on each entity. The object is
  // marked complete at the very end, so an error raised on the way leaves a placeholder incomplete
  // even though some members are already filled.
  const int lbcId = id();
  DbLbcRecord* rec = nullptr;
  int st = DbGetLbc(lbcId, &rec);
  // The object keeps its incomplete state here, so dbGetReferenced does not count it as read.
  if (st == kLoadDbLbcMissing) {
    std::printf("LBC [%d] referenced by LoadCase but not in Database\n", lbcId);
    return;
  }
  if (st != 0 || !rec) loadDbRaiseStatus(st, " returned from DbGetLbc_New");

  // Checked before the first member is assigned, so a record with a bad category changes nothing
  // in the object.
  if (rec->category < 1 || rec->category > 3) raiseError("Unrecognised LBC category");
  name_ = rec->name;
  applicType_ = rec->category;
  type_ = rec->lbcTypeId;
  scaleFactor_ = rec->scaleFactor;
  elementDim_[0] = rec->targetElemDim[0];
  elementDim_[1] = rec->targetElemDim[1];
  elementDim_[2] = 0;
  frame_ = nullptr;
  // A negative id leaves the LBC without a frame, 0 looks up frame 0 in the store, and a positive
  // id may create the frame there.
  if (rec->cFrameId >= 0)
    frame_ = rec->cFrameId == 0 ? coordFrameStore().frame(0) : coordFrameStore().frameOrCreate(rec->cFrameId);
  appRegionCouple_ = rec->appRegionCouple;
  appRegionOrder_ = rec->appRegionOrder;

  int nFem = 0;
  int nRows = 0;
  st = DbCountLbcFemData(lbcId, &nFem, &nRows);
  if (st != 0) loadDbRaiseStatus(st, " returned from DbCountLbcFemData");
  if (nFem < 1)
    printWarning("Lbc %s has an empty application region \n[note this can be ignored for Gravity LBCs.]", name_.data());
  if (nRows > kLoadDbMaxVariables) raiseError("Lbc %d has more than 20 input variables", lbcId);

  // Each buffer gets at least one slot so that data() points to real storage even for an empty
  // region. With 4 entities and 3 variables there are 12 item slots and 36 reals, three for each
  // item; without variables there is one item slot for each entity.
  const size_t regionsRoom = static_cast<size_t>(std::max(nFem, 1));
  const size_t itemsRoom = static_cast<size_t>(std::max(nRows > 0 ? nFem * nRows : nFem, 1));
  std::vector<int> entityTypes(regionsRoom), entityIds(regionsRoom), entitySubIds(regionsRoom);
  std::vector<int> nodePositions(regionsRoom), appRegionIds(regionsRoom), dataCounts(regionsRoom);
  std::vector<int> variableIds(itemsRoom), dataTypes(itemsRoom), scalarOrVectors(itemsRoom);
  std::vector<int> dynamicFlags(itemsRoom), integerValues(itemsRoom), nodeIds(itemsRoom);
  std::vector<float> reals(itemsRoom * 3);
  std::vector<int> fieldIds(itemsRoom * 3), dynFieldIds(itemsRoom * 3);
  int nRead = 0;
  st = DbGetLbcFemData(lbcId, &nRead, entityTypes.data(), entityIds.data(), entitySubIds.data(), nodePositions.data(),
                       appRegionIds.data(), dataCounts.data(), variableIds.data(), dataTypes.data(),
                       scalarOrVectors.data(), dynamicFlags.data(), integerValues.data(),
                       reinterpret_cast<float(*)[3]>(reals.data()), reinterpret_cast<int(*)[3]>(fieldIds.data()),
                       nodeIds.data(), reinterpret_cast<int(*)[3]>(dynFieldIds.data()));
  if (st != 0) loadDbRaiseStatus(st, " returned from DbGetLbcFemData");
  // The buffers were sized from nFem, so a larger count reported by the read must not drive the
  // loops below.
  nRead = std::min(nRead, nFem);

  // Regions and value lists are emptied first, so that reading an LBC again replaces its contents
  // instead of adding to them.
  clearRegion(0);
  clearRegion(1);
  for (auto& perVariable : values_)
    for (auto& perRegion : perVariable)
      for (std::vector<float>& list : perRegion) list.clear();
  nVar_ = nRows;

  // This pass checks the region ids of all entities before the first LoadEntity is created, and
  // counts the entities of each region for the choice and the reservations below.
  int inRegion[2] = {0, 0};
  for (int i = 0; i < nRead; ++i) {
    const int r = appRegionIds[static_cast<size_t>(i)];
    if (r < 1 || r > 2) raiseError("application region id out of range : %d", r - 1);
    ++inRegion[r - 1];
  }
  // When all entities lie in region 1 they go in through addEntity; as soon as region 2 has one,
  // both regions are filled by appending in the order read.
  const bool ordered = inRegion[0] > 0 && inRegion[1] == 0;
  // Keeps the entities in the order read, whatever order the regions hold them in, because the
  // data rows further down are matched to entities by that order.
  std::vector<LoadEntity*> entities(static_cast<size_t>(std::max(nRead, 0)), nullptr);
  for (int i = 0; i < nRead; ++i) {
    const size_t fi = static_cast<size_t>(i);
    auto entity = std::make_unique<LoadEntity>(entityTypes[fi], entityIds[fi], entitySubIds[fi], nodePositions[fi]);
    entities[fi] = entity.get();
    const int r = appRegionIds[fi];
    if (ordered) {
      addEntity(r, entity.get());
    } else {
      regions_[r - 1].push_back(entity.get());
    }
    // The pointer is given up after the region has taken it, so an append that throws still frees
    // the entity.
    entity.release();
  }
  // Counts the regions that hold something: 5 and 0 entities give 1, 5 and 2 give 2.
  numRegions_ = (inRegion[0] > 0 ? 1 : 0) + (inRegion[1] > 0 ? 1 : 0);

  st = DbGetAllLbcInputData(lbcId);
  if (st != 0) loadDbRaiseStatus(st, " returned from DbGetAllLbcInputData");
  // nVar_ restarts at 0 while the variables are set, and the number it reaches has to equal the
  // row count found earlier. As any nonzero status ends the loop below, this comparison is what
  // reveals a read that stopped early.
  const int expected = nVar_;
  nVar_ = 0;
  for (;;) {
    int varId = 0, dataType = 0, sv = 0, dynFlag = 0, evalFlag = 0, integer = 0, nodeId = 0;
    char charValue[DB_LBC_CHAR_VALUE_BYTES] = {0};
    float rowReals[3] = {0.0f, 0.0f, 0.0f};
    int rowFields[3] = {0, 0, 0}, rowDynFields[3] = {0, 0, 0}, rowRegions[3] = {0, 0, 0};
    if (DbGetNextLbcInputData(&varId, &dataType, &sv, &dynFlag, &evalFlag, &integer, charValue, rowReals, rowFields,
                              rowDynFields, rowRegions, &nodeId) != 0)
      break;
    switch (dataType) {
      case LoadVariable::REAL_FIELD:
      case LoadVariable::REAL_VAL:
        // A REAL_FIELD row without a field id falls back to its three real values, the same as a
        // REAL_VAL row.
        if (dataType == LoadVariable::REAL_FIELD && rowFields[0] != 0)
          setVariable(LoadVariable(varId, dataType, rowFields[0], sv, rowDynFields[0]));
        else
          setVariable(LoadVariable(varId, dataType, rowReals, sv, rowDynFields[0]));
        break;
      case LoadVariable::INT_VAL:
        setVariable(LoadVariable(varId, dataType, integer, 0, 0));
        break;
      case LoadVariable::NODE_VAL:
        setVariable(LoadVariable(varId, dataType, nodeId, 0, 0));
        break;
      case LoadVariable::FIELD_VAL:
        setVariable(LoadVariable(varId, dataType, rowFields[0], sv, rowDynFields[0]));
        break;
      default:
        raiseError("Lbc %d: unsupported variable data type %d", lbcId, dataType);
    }
  }
  if (nVar_ != expected) raiseError("Lbc %d: %d input variables read, %d expected", lbcId, nVar_, expected);

  // The lists are indexed by variable, region and component. Room is reserved for the entities of
  // the region plus ten more.
  values_.assign(static_cast<size_t>(nVar_), {});
  for (int r = 0; r < 2; ++r)
    for (int j = 0; j < nVar_; ++j)
      for (int l = 0; l < 3; ++l) values_[j][r][l].reserve(static_cast<size_t>(inRegion[r] + 10));
  // The data rows of the regions follow one another without gaps; a region
  // holds a row for each variable that has a value on its entity, and a
  // variable without a row there keeps the unset value.
  float unset = 0.0f;
  {
    // As an IEEE float this bit pattern is a NaN, which compares unequal even to itself, so test
    // for it by its bits or with isnan. The memcpy sets the bits exactly, without a numeric
    // conversion.
    const std::uint32_t bits = 0x7FFFFFFFu;
    std::memcpy(&unset, &bits, sizeof unset);
  }
  // Runs on across the entities and is not reset for each one: with data counts 2, 1 and 3 the
  // entities take rows 0 to 1, row 2 and rows 3 to 5. Skipping a row would shift the values of all
  // entities after it.
  size_t row = 0;
  for (int i = 0; i < nRead; ++i) {
    const size_t fi = static_cast<size_t>(i);
    const int r = appRegionIds[fi] - 1;
    Vector valueOf[kLoadDbMaxVariables];
    bool held[kLoadDbMaxVariables] = {};
    const int rows = std::max(dataCounts[fi], 0);
    for (int k = 0; k < rows && row < variableIds.size(); ++k, ++row) {
      // Rows name their variable by id, so their order within an entity need not follow
      // variables_. A row whose id matches no variable is passed over but still consumed.
      for (int j = 0; j < nVar_; ++j) {
        if (variables_[j].id() != variableIds[row]) continue;
        held[j] = true;
        valueOf[j] = Vector(&reals[3 * row]);
        // A scalar row uses its first real and gets zeros for the other two components.
        if (scalarOrVectors[row] == 0) valueOf[j] = Vector(reals[3 * row], 0.0f, 0.0f);
        break;
      }
    }
    // Each entity adds one value for each variable, held or unset, so that all lists of a region
    // keep the same length.
    for (int j = 0; j < nVar_; ++j) {
      if (!held[j]) valueOf[j] = Vector(unset, unset, unset);
      entities[fi]->setVector(j, valueOf[j]);
      for (int l = 0; l < 3; ++l) values_[j][r][l].push_back(valueOf[j][l]);
    }
  }
  setIncomplete(false);
}

void Lbc::dbPut() {
  // Writes in the order the database ids require: the LBC itself, whose new id the later calls
  // need, then its variables, then the entities of its regions, and last its link to the active
  // load case. Any failing call raises at once.
  if (incomplete()) raiseError("Attempt to put incomplete Lbc");
  int cidFlag = 0, acidMod = 0, equivFlag = 0;
  int st = DbGetLbcDefn(type_, nullptr, nullptr, nullptr, nullptr, nullptr, &cidFlag, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &acidMod, &equivFlag);
  if (st != 0) raiseError("DbGetLbcDefn returned %d", st);
  // A positive flag asks for the frame's id, or 0 when the LBC has no frame. Otherwise the flag
  // itself is passed on, so a flag of -1 gives -1 whatever frame is set.
  const int frameArg = cidFlag > 0 ? (frame_ ? frame_->id() : 0) : cidFlag;
  const int regionFlags[3] = {numRegions_ > 0 ? 1 : 0, numRegions_ > 1 ? 1 : 0, 0};
  int newId = 0;
  st = DbCreateLbcNew(name_.data(), applicType_, type_, elementDim_, dynamic() ? 1 : 0, frameArg, scaleFactor_,
                      regionFlags, appRegionCouple_, appRegionOrder_, equivFlag, acidMod, &newId);
  if (st != 0) raiseError("DbCreateLbcNew returned %d", st);
  // From here on the object has its database id, which can put it out of order in the store and in
  // load case lists; the callers sort after writing.
  setId(newId);

  // Holds the region numbers themselves, with 0 for unused slots: one region gives 1, 0, 0 and two
  // give 1, 2, 0.
  const int regionNumbers[3] = {numRegions_ >= 1 ? 1 : 0, numRegions_ >= 2 ? 2 : 0, 0};
  for (int i = 0; i < nVar_; ++i) {
    const LoadVariable& v = variables_[i];
    if (v.incomplete()) raiseError("Attempt to put incomplete LbcVariable");
    const float rowReals[3] = {v.vector(0), v.vector(1), v.vector(2)};
    // A field id of 0 stands for no field; the second and third slots stay 0.
    const int rowFields[3] = {v.field() ? v.field()->id() : 0, 0, 0};
    const int rowDynFields[3] = {v.dynField() ? v.dynField()->id() : 0, 0, 0};
    st = DbCreateLbcInputData(newId, v.id(), v.type(), v.vector() ? 1 : 0, v.dynField() ? 1 : 0, v.field() ? 1 : 0,
                              v.integer(), "", rowReals, rowFields, rowDynFields, regionNumbers,
                              v.node() ? v.node()->id() : 0);
    if (st != 0) raiseError("DbCreateLbcInputData returned %d", st);
  }

  for (int r = 1; r <= numRegions_ && r <= 2; ++r) {
    settle(r - 1);
    const std::vector<LoadEntity*>& reg = regions_[r - 1];
    if (reg.empty()) continue;
    std::vector<int> types, ids, subIds;
    for (const LoadEntity* e : reg) {
      // An entity of kind 123 with a node is written by its node id, any other by its element id.
      // One with neither raises before the region is sent, since the three arrays must stay
      // parallel.
      int entityId = 0;
      if (e->kind() == 123 && e->node())
        entityId = e->node()->id();
      else if (e->element())
        entityId = e->element()->id();
      else
        raiseError("Attempt to stuff duff LoadEntity");
      types.push_back(e->kind());
      ids.push_back(entityId);
      subIds.push_back(e->subId());
    }
    st = DbCreateBulkLbcAppRegion_new(newId, r, static_cast<int>(reg.size()), types.data(), ids.data(), subIds.data());
    if (st != 0) raiseError("DbCreateBulkLbcAppRegion_new returned %d", st);
  }

  // The new LBC joins whichever load case is active in the database, with priority 0. This also
  // happens when LoadCase::dbPut writes the LBC on its way to creating another load case.
  char activeName[256] = {0};
  st = DbFGetActiveLoadCase(activeName);
  if (st != 0) raiseError("DbFGetActiveLoadCase returned %d", st);
  int caseId = 0;
  st = DbGetLoadCaseId(activeName, &caseId);
  if (st != 0) raiseError("DbGetLoadCaseId returned %d", st);
  st = DbAddLbcToLoadCase(caseId, newId, 0);
  if (st != 0) raiseError("DbAddLbcToLoadCase returned %d", st);
}

int Lbc::dbGetReferenced(LbcStore& store) {
  // Visits incomplete LBCs, typically the placeholders made by LoadCase::dbGet, so it has to run
  // after the load cases are read. An LBC the database lacks stays incomplete and is not counted.
  int read = 0;
  DbObjectStoreIterator<Lbc> it(store);
  while (Lbc* lbc = it()) {
    if (!lbc->incomplete()) continue;
    lbc->dbGet();
    if (!lbc->incomplete()) ++read;
  }
  return read;
}

int Lbc::dbPutAll(LbcStore& store) {
  // The pointers are collected first because dbPut changes ids, and the store is ordered by id.
  // Sorting once after the last write restores that order.
  std::vector<Lbc*> all;
  DbObjectStoreIterator<Lbc> it(store);
  while (Lbc* lbc = it()) all.push_back(lbc);
  int written = 0;
  for (Lbc* lbc : all) {
    lbc->dbPut();
    ++written;
  }
  store.sort();
  return written;
}

// ---- LoadCase ----

void LoadCase::dbGet(const char* name) {
  // The LBC count is asked for first because the arrays for the actual read must be allocated by
  // the caller.
  int n = 0;
  int st = DbFCountLBCByLoadCase(name, &n);
  if (st != 0) loadDbRaiseStatus(st, " returned from DbFCountLBCByLoadCase.");
  const size_t room = static_cast<size_t>(std::max(n, 1));
  std::vector<int> lbcIds(room), priorities(room);
  std::vector<float> scales(room);
  int caseId = 0, caseType = 0, count = 0;
  float caseScale = 0.0f, mapVariable = 0.0f;
  char description[256] = {0};
  char dynamicName[32] = {0};
  st = DbGetLoadCase2(name, &caseId, &caseScale, &caseType, description, &count, lbcIds.data(), scales.data(),
                      priorities.data(), dynamicName, &mapVariable);
  if (st != 0) loadDbRaiseStatus(st, "");
  count = std::min(count, n);
  // A stored scale of 0 is taken as 1.0, the value a new load case starts with.
  scale_ = caseScale == 0.0f ? 1.0f : caseScale;
  type_ = caseType;
  evaluationPoint_ = mapVariable;
  name_ = name;
  setId(caseId);
  description_ = description;
  dynamicCaseName_ = dynamicName;
  for (int i = 0; i < count; ++i) {
    const size_t k = static_cast<size_t>(i);
    // This links LBCs by id and does not read them; Lbc::dbGetReferenced fills the placeholders
    // later.
    addLbc(lbcStore().findOrCreate(lbcIds[k]), priorities[k], scales[k]);
  }
  setIncomplete(false);
}

int LoadCase::dbGetActive(LoadCaseStore& store) {
  char name[256] = {0};
  const int st = DbFGetActiveLoadCase(name);
  if (st != 0) loadDbRaiseStatus(st, " returned from DbFGetActiveLoadCase.");
  // The id 1 is provisional: dbGet replaces it with the database id. The insert comes afterwards
  // so that the store receives the final id, and the unique_ptr frees the object if the read
  // raises.
  auto lc = std::make_unique<LoadCase>(1);
  lc->dbGet(name);
  store.insert(lc.release());
  return 1;
}

bool LoadCase::dbGetNamed(LoadCaseStore& store, const char* name) {
  int caseId = 0;
  // Any nonzero status of the lookup counts as not found, whereas errors in the read that follows
  // are raised.
  if (DbGetLoadCaseId(name, &caseId) != 0) return false;
  auto lc = std::make_unique<LoadCase>(caseId);
  lc->dbGet(name);
  store.insert(lc.release());
  return true;
}

void LoadCase::dbPut() {
  // Without a database the facade reports that nothing can be written.
  if (!DbIsOpen()) {
    gtracDbPutLoadCase(*this);
    return;
  }
  bool written = false;
  // Whether an LBC needs writing is decided by its name: one whose name the database knows is left
  // alone, and the others are written before the load case, because creating it takes their ids.
  for (const LbcEntry& e : lbcs_) {
    int known = 0;
    if (DbFGetLbcId(e.lbc->name().data(), &known) != 0) {
      e.lbc->dbPut();
      written = true;
    }
  }
  // Written LBCs carry their database ids now; the store's order changes only when one was written.
  std::stable_sort(lbcs_.begin(), lbcs_.end(),
                   [](const LbcEntry& a, const LbcEntry& b) { return a.lbc->id() < b.lbc->id(); });
  if (written) lbcStore().sort();

  // Collected after the sort, so both arrays run in ascending LBC id and entry i of one belongs to
  // entry i of the other.
  const int n = static_cast<int>(lbcs_.size());
  std::vector<int> lbcIds, priorities;
  for (const LbcEntry& e : lbcs_) {
    lbcIds.push_back(e.lbc->id());
    priorities.push_back(e.priority);
  }
  // Longer texts are cut to fit: a name of 40 characters is written as its first 31.
  char caseName[32], description[256], dynamicName[32];
  loadDbCopy(caseName, sizeof caseName, name_.data());
  loadDbCopy(description, sizeof description, description_.data());
  loadDbCopy(dynamicName, sizeof dynamicName, dynamicCaseName_.data());

  int newId = 0;
  int st = DbFCreateLoadCase(caseName, type_, description, n, lbcIds.data(), dynamicName, evaluationPoint_,
                             priorities.data(), &newId);
  if (st == DB_STS_LOAD_CASE_NAME_IN_USE) {
    if (std::strcmp(caseName, "Default") != 0) {
      // The first free of "<name>.<id>", "<name>.<id>_1", ...
      const std::string base = caseName;
      // Ends at the first status other than a name in use, so a different error is not retried and
      // reaches the check below. The id in the new name is the one held before writing, and name_
      // itself keeps its text.
      for (int attempt = 0; st == DB_STS_LOAD_CASE_NAME_IN_USE && attempt < kRenameAttempts; ++attempt) {
        loadDbCopy(caseName, sizeof caseName, renamedForDuplicate(base, id(), attempt).c_str());
        st = DbFCreateLoadCase(caseName, type_, description, n, lbcIds.data(), dynamicName, evaluationPoint_,
                               priorities.data(), &newId);
      }
    } else {
      // A load case called Default is not renamed: the existing one is looked up and rewritten in
      // place, and this object takes its id.
      const int lst = DbGetLoadCaseId(caseName, &newId);
      if (lst != 0) loadDbRaiseStatus(lst, "");
      st = dbUpdate(newId, caseName, type_, description, n, lbcIds.data(), priorities.data());
      if (st != 0) std::printf("dbUpdate failed on %s\n", caseName);
    }
  }
  // Reached by all paths: a failed creation, renames that ran out of attempts, and a failed update
  // of Default.
  if (st != 0) {
    std::printf("LoadCase Name Failed [%s]\n", caseName);
    raiseError("DbFCreateLoadCase returned %d", st);
  }
  setId(newId);
}

int LoadCase::dbUpdate(int id, const char* name, int type, const char* description, int count, const int* lbcIds,
                       const int* priorities) {
  // The update writes scale 1.0 for the load case and each LBC, an empty dynamic case name and
  // evaluation point 0, whatever a LoadCase in memory holds. One slot is kept even for a count of
  // 0.
  const std::vector<float> scales(static_cast<size_t>(std::max(count, 1)), 1.0f);
  return DbModifyLoadCase2(id, name, 1.0f, type, description, count, lbcIds, scales.data(), priorities, "", 0.0f);
}

}  // namespace GTraC
