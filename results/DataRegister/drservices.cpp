#include "results/DataRegister/drservices.h"

#include <algorithm>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drtoken.h"
#include "sm/interface/smarg.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smsymbextent.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smutil.h"
#include "utilities/sys/dynlib.h"
#include "utilities/sys/utlcontinue.h"

namespace {

template <class F>
void drService(int type, int position, F* routine) {
  (void)UtlDynLibSetService(type, position, reinterpret_cast<UtlServiceEntry>(routine));
}

void drServiceNothing() {}

// Flags of ids, polling the interrupt check every 100 ids: 1 where the id
// has a curve in the in-memory curve records, else 0.
int drServiceCurveFlags(int n, const int* ids, int* flags) {
  for (int i = 0; i < n; ++i) {
    if (i % 100 == 99) (void)UtlContinueCheck();
    RecordKey key;
    flags[i] = mDbFindCurve(ids[i], &key) == 0 ? 1 : 0;
  }
  return 0;
}

// The same over the property regions: 1 where a region has the id.
int drServiceRegionFlags(int n, const int* ids, int* flags) {
  int count = 0;
  if (DbFCountRegionIds(&count) != 0) count = 0;
  std::vector<int> regions(static_cast<size_t>(std::max(count, 0)));
  if (count > 0)
    if (int st = DbFGetAllRegionIds(count, regions.data())) return st;
  std::sort(regions.begin(), regions.end());
  for (int i = 0; i < n; ++i) {
    if (i % 100 == 99) (void)UtlContinueCheck();
    flags[i] = std::binary_search(regions.begin(), regions.end(), ids[i]) ? 1 : 0;
  }
  return 0;
}

// The number of general-field functions of the field, or -1 when it cannot
// be counted.
int drServiceGeneralFieldFuncCount(int fieldId) {
  int count = 0;
  return DbCountGeneralFieldFuncs(fieldId, &count) == 0 ? count : -1;
}

// The data object of a request for the entities (and the elements averaged
// over), from the register's cache; null and the status on failure. The
// caller gives it back with DrReleaseDataObject.
DrDataObject* drServiceGetDataObject(const FEMEntityList* entities, const FEMEntityList* average,
                                     const DrDataDescriptor* request, int* status) {
  if (!request || !status) {
    if (status) *status = DR_STS_NO_OBJECT;
    return nullptr;
  }
  return DrGetDataObject(entities, average, *request, status);
}

}  // namespace

void DrRegisterServiceTables() {
  drService(2, 0, DbFGetPhysPropRegion);

  drService(3, 0, DbFCountElems);
  drService(3, 1, DbFGetElemIds);
  drService(3, 2, DbFGetElemEtop);
  drService(3, 3, DbFGetElemTopCodeFromName);
  drService(3, 4, DbFGetNodesForElems);
  drService(3, 5, DbFGetNodes);
  drService(3, 6, drServiceNothing);
  drService(3, 7, drServiceCurveFlags);
  drService(3, 8, drServiceRegionFlags);
  drService(3, 9, DbGetMaxElemIdFromTree);
  drService(3, 10, DB_GET_MAX_ENTITY_ID);

  drService(4, 0, GetFieldValues25);
  drService(4, 1, DbCountGeneralFieldFuncs);
  drService(4, 2, drServiceGeneralFieldFuncCount);
  drService(4, 3, DbCountGenFldFunc);
  drService(4, 4, DbGetGeneralField);
  drService(4, 5, DbGetGeneralFieldLength);

  drService(11, 6, SmSymbGetInfo);
  drService(11, 7, SmSymbGetStrPtr);
  drService(11, 8, SmSymbResolve);
  drService(11, 9, SmVirtStrAllocate);
  drService(11, 10, SmBltRegister);
  drService(11, 11, SmMsgCodeInt);
  drService(11, 12, SmMsgCodeInts);
  drService(11, 13, SmBltArrayCount);
  drService(11, 14, SmSymbGetBounds);
  drService(11, 15, SmArgGetPtr);
  drService(11, 16, SmSymbDataPtr);
  drService(11, 17, SmArgGetIntArrayOut);
  drService(11, 18, SmArgGetIntArray);
  drService(11, 19, SmArgGetIntOut);
  drService(11, 20, SmArgGetInt);
  drService(11, 21, SmArgGetRealOut);
  drService(11, 22, SmArgGetReal);
  drService(11, 23, SmSymbGetMaxLen);
  drService(11, 24, SmArgGetStringOut);
  drService(11, 25, SmArgGetString);
  drService(11, 26, SmArgGetWidgetOut);
  drService(11, 27, SmArgGetWidget);
  drService(11, 39, DrGetNthToken);
  drService(11, 36, SmTempFileName);
  drService(11, 41, SmVirtualArrayReallocate);
  drService(11, 42, drServiceGetDataObject);
  drService(11, 46, SmTempFileNameTmp);
  drService(11, 54, SmSymbStorageSize);

  drService(13, 2, SmResolveFunctionName);
}
