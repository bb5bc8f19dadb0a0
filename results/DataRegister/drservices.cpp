#include "results/DataRegister/drservices.h"

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "results/DataRegister/drtoken.h"
#include "sm/interface/smarg.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/dynlib.h"

namespace {

template <class F>
void drService(int type, int position, F* routine) {
  (void)UtlDynLibSetService(type, position, reinterpret_cast<UtlServiceEntry>(routine));
}

void drServiceNothing() {}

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
  drService(3, 10, DB_GET_MAX_ENTITY_ID);

  drService(4, 0, GetFieldValues25);
  drService(4, 1, DbCountGeneralFieldFuncs);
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
  drService(11, 15, SmArgGetPtr);
  drService(11, 16, SmSymbDataPtr);
  drService(11, 17, SmArgGetIntArrayOut);
  drService(11, 18, SmArgGetIntArray);
  drService(11, 19, SmArgGetIntOut);
  drService(11, 20, SmArgGetInt);
  drService(11, 21, SmArgGetRealOut);
  drService(11, 22, SmArgGetReal);
  drService(11, 24, SmArgGetStringOut);
  drService(11, 25, SmArgGetString);
  drService(11, 26, SmArgGetWidgetOut);
  drService(11, 27, SmArgGetWidget);
  drService(11, 39, DrGetNthToken);
  drService(11, 41, SmVirtualArrayReallocate);
}
