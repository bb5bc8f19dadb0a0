// Loads and boundary conditions of the merge database.
#include "db/fa/lbc/lbcmerge.h"

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"

namespace {

// One iterator shared by pdmMergeFirstLbcData and pdmMergeNextLbcData, so only one data walk can
// run at a time.
KdbIter<LbcData>& mlbcLbcDataIter() {
  static KdbIter<LbcData> iter;
  return iter;
}
// Overwritten by each successful pdmMergeNextLbcData; a caller that needs a row for longer must
// copy it.
DbLbcDataRecord mlbcLbcDataRecord;

}  // namespace

int pdmMergeCountLbcs() { return DbMergeDbOpen() ? Lbc::getCount(DbMergeDatabase()) : 0; }

int pdmMergeLookupLbc(int id, KdbRef<Lbc>& lbc) {
  if (!DbMergeDbOpen()) return kdbNotFound;
  return Lbc::lookup(lbc, id, DbMergeDatabase()).value();
}

int pdmMergeGetLbc(int id, DbLbcRecord* record) {
  if (!DbMergeDbOpen()) return 13000213;
  DbMergeCurrentScope current;
  DbLbcRecord* found = nullptr;
  const int st = DbGetLbc(id, &found);
  if (st == 0 && found) *record = *found;
  return st;
}

int pdmMergeFirstLbcData(int id) {
  if (!DbMergeDbOpen()) return 0;
  KdbRef<Lbc> lbc;
  KdbResult r = Lbc::lookup(lbc, id, DbMergeDatabase());
  if (r.isOk()) r = LbcData::initIterator(mlbcLbcDataIter(), LbcDatalbcVariable(lbc, 0), 1, DbMergeDatabase());
  if (r == KdbResult(kdbNotFound)) return 0;
  return r.value();
}

DbLbcDataRecord* pdmMergeNextLbcData() {
  if (!DbMergeDbOpen()) return nullptr;
  KdbRef<LbcData> row;
  if (!mlbcLbcDataIter().next(row).isOk()) return nullptr;
  DbLbcDataFillRecord(row, &mlbcLbcDataRecord);
  return &mlbcLbcDataRecord;
}

// A region is mixed when it is neither all FE nor all geometry, and the first such region settles
// the answer. When a reader fails, the test stops with status 0 and flag keeps the 1 it started
// with.
int pdmMergeLbcAppRegionsUnmixed(int id, int* flag) {
  *flag = 1;
  if (!DbMergeDbOpen()) {
    *flag = 0;
    return kdbNotFound;
  }
  DbMergeCurrentScope current;
  // n goes in as the room in ids; the loops also stop at 2, so a larger n coming back cannot run
  // past the array.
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
// The single region walk behind the init and next functions; starting it for another LBC gives up
// the one in progress.
DbLbcAppRegionIter& mlbcMergeRegionWalk() {
  static DbLbcAppRegionIter walk(false);
  return walk;
}
pdmMergeLbcAppRegionRecord mlbcRegionRecord;
Db* mlbcWalkSaved = nullptr;
bool mlbcWalkActive = false;

// Restores the saved database only while a walk is active, so a second call cannot bring back an
// outdated pointer.
void mlbcEndWalk() {
  if (mlbcWalkActive) Db::m_current = mlbcWalkSaved;
  mlbcWalkActive = false;
}
}  // namespace

int pdmMergeInitLbcAppRegionByLbc(int lbcId) {
  // An unfinished walk must end before the current database is saved; otherwise the merge database
  // it left current would be saved as the one to return to.
  mlbcEndWalk();
  if (!DbMergeDbOpen()) return 13000213;
  mlbcWalkSaved = Db::getCurrent();
  pdmMergeDb()->makeCurrent();
  mlbcWalkActive = true;
  (void)mlbcMergeRegionWalk().initByLbc(lbcId);
  return 0;
}

pdmMergeLbcAppRegionRecord* pdmMergeNextLbcAppRegionByLbc() {
  if (!mlbcWalkActive) return nullptr;
  int lbc = 0, region = 0, type = 0, id = 0, sub = 0, set = 0, order = 0;
  // The end of the walk and a failure look the same to the caller: null, with the earlier database
  // current again.
  if (mlbcMergeRegionWalk().next(&lbc, &region, &type, &id, &sub, &set, &order) != 0) {
    mlbcEndWalk();
    return nullptr;
  }
  mlbcRegionRecord = pdmMergeLbcAppRegionRecord{
      lbc, type, id, static_cast<int16_t>(sub), region, static_cast<int16_t>(set), static_cast<int16_t>(order)};
  return &mlbcRegionRecord;
}

// Adds up the entities of at most two regions, so 3 and 5 give 8. If a count fails, the sum so far
// is returned.
int pdmMergeCountLbcAppRegionEntities(int lbcId) {
  if (!DbMergeDbOpen()) return 0;
  DbMergeCurrentScope current;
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
