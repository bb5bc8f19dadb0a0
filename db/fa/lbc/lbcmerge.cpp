// Loads and boundary conditions of the merge database.
#include "db/fa/lbc/lbcmerge.h"

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/util/dbmerge.h"

namespace {

Database* mergeDatabase() { return static_cast<Database*>(pdmMergeDb()); }
bool mergeOpen() {
  Db* db = pdmMergeDb();
  return db && db->isOpen();
}

KdbIter<LbcData>& lbcDataIter() {
  static KdbIter<LbcData> iter;
  return iter;
}
DbLbcDataRecord lbcDataRecord;

// The merge database current for the life of the scope.
class MergeCurrentScope {
 public:
  MergeCurrentScope() : saved_(Db::getCurrent()) { pdmMergeDb()->makeCurrent(); }
  ~MergeCurrentScope() { Db::m_current = saved_; }
  MergeCurrentScope(const MergeCurrentScope&) = delete;
  MergeCurrentScope& operator=(const MergeCurrentScope&) = delete;

 private:
  Db* saved_;
};

}  // namespace

int pdmMergeCountLbcs() { return mergeOpen() ? Lbc::getCount(mergeDatabase()) : 0; }

int pdmMergeLookupLbc(int id, KdbRef<Lbc>& lbc) {
  if (!mergeOpen()) return kdbNotFound;
  return Lbc::lookup(lbc, id, mergeDatabase()).value();
}

int pdmMergeGetLbc(int id, DbLbcRecord* record) {
  if (!mergeOpen()) return 13000213;
  MergeCurrentScope current;
  DbLbcRecord* found = nullptr;
  const int st = DbGetLbc(id, &found);
  if (st == 0 && found) *record = *found;
  return st;
}

int pdmMergeFirstLbcData(int id) {
  if (!mergeOpen()) return 0;
  KdbRef<Lbc> lbc;
  KdbResult r = Lbc::lookup(lbc, id, mergeDatabase());
  if (r.isOk()) r = LbcData::initIterator(lbcDataIter(), LbcDatalbcVariable(lbc, 0), 1, mergeDatabase());
  if (r == KdbResult(kdbNotFound)) return 0;
  return r.value();
}

DbLbcDataRecord* pdmMergeNextLbcData() {
  if (!mergeOpen()) return nullptr;
  KdbRef<LbcData> row;
  if (!lbcDataIter().next(row).isOk()) return nullptr;
  DbLbcDataFillRecord(row, &lbcDataRecord);
  return &lbcDataRecord;
}

int pdmMergeLbcAppRegionsUnmixed(int id, int* flag) {
  *flag = 1;
  if (!mergeOpen()) {
    *flag = 0;
    return kdbNotFound;
  }
  MergeCurrentScope current;
  int n = 2, ids[2] = {0, 0};
  if (DbGetLbcAppRegionIds(id, &n, ids) != 0) return 0;
  for (int i = 0; i < n && i < 2; ++i) {
    int allFem = 0;
    if (DbIsLbcNamedAppRegionAllFem(id, ids[i], &allFem) != 0) break;
    if (allFem) continue;
    int allGeo = 0;
    if (DbIsLbcAppRegionAllGeo(id, ids[i], &allGeo) != 0) break;
    if (!allGeo) {
      *flag = 0;
      break;
    }
  }
  return 0;
}

namespace {
DbLbcAppRegionIter& mergeRegionWalk() {
  static DbLbcAppRegionIter walk(false);
  return walk;
}
pdmMergeLbcAppRegionRecord regionRecord;
Db* walkSaved = nullptr;
bool walkActive = false;

void endWalk() {
  if (walkActive) Db::m_current = walkSaved;
  walkActive = false;
}
}  // namespace

int pdmMergeInitLbcAppRegionByLbc(int lbcId) {
  endWalk();
  if (!mergeOpen()) return 13000213;
  walkSaved = Db::getCurrent();
  pdmMergeDb()->makeCurrent();
  walkActive = true;
  (void)mergeRegionWalk().initByLbc(lbcId);
  return 0;
}

pdmMergeLbcAppRegionRecord* pdmMergeNextLbcAppRegionByLbc() {
  if (!walkActive) return nullptr;
  int lbc = 0, region = 0, type = 0, id = 0, sub = 0, set = 0, order = 0;
  if (mergeRegionWalk().next(&lbc, &region, &type, &id, &sub, &set, &order) != 0) {
    endWalk();
    return nullptr;
  }
  regionRecord = pdmMergeLbcAppRegionRecord{
      lbc, type, id, static_cast<int16_t>(sub), region, static_cast<int16_t>(set), static_cast<int16_t>(order)};
  return &regionRecord;
}

int pdmMergeCountLbcAppRegionEntities(int lbcId) {
  if (!mergeOpen()) return 0;
  MergeCurrentScope current;
  int n = 2, regions[2] = {0, 0};
  if (DbGetLbcAppRegionIds(lbcId, &n, regions) != 0) return 0;
  int total = 0;
  for (int i = 0; i < n && i < 2; ++i) {
    int count = 0;
    if (DbFCountLbcAppRegionEntities(lbcId, regions[i], &count) != 0) break;
    total += count;
  }
  return total;
}
