// The database layer's hook tables as a test found them, put back exactly when it ends: the
// absent-layer entries first, then every entry that was there.
#pragma once

#include "db/util/dbhooks.h"

namespace dbtest {

class SavedLayerHooks {
 public:
  void restore() const {
    DbResetLayerHooks();
    DbSetGeomRecordHooks(geomRecords_);
    DbSetGeomServiceHooks(geomServices_);
    DbSetAttrHooks(attr_);
    DbSetElemPropHooks(elemProps_);
    DbSetLbcEvalHooks(lbcEval_);
    DbSetRegionEvalHooks(regionEval_);
    DbSetScriptArrayHooks(scriptArrays_);
  }

 private:
  DbGeomRecordHooks geomRecords_ = dbGeomRecordHooks();
  DbGeomServiceHooks geomServices_ = dbGeomServiceHooks();
  DbAttrHooks attr_ = dbAttrHooks();
  DbElemPropHooks elemProps_ = dbElemPropHooks();
  DbLbcEvalHooks lbcEval_ = dbLbcEvalHooks();
  DbRegionEvalHooks regionEval_ = dbRegionEvalHooks();
  DbScriptArrayHooks scriptArrays_ = dbScriptArrayHooks();
};

}  // namespace dbtest
