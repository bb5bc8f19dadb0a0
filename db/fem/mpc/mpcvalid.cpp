// Validation of a stored MPC against the valid MPC types of the default
// analysis code and type.
#include <vector>

#include "db/fem/mpc/mpcint.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

int DbValidateMpc(int mpcId, int* valid) {
  *valid = 0;
  RecordKey key;
  // An unknown MPC is reported as not valid, not as an error. The same holds for a missing current
  // database and for failed lookups below.
  if (mDbFindMpc(mpcId, &key)) return 0;
  const DbMpcRecord* record = nullptr;
  if (int st = dbAddressForRead(key, &record)) return st;
  const int32_t typeId = record->type;
  if (!Db::m_current) return 0;

  KdbRef<ControlInfo> info;
  KdbResult r = Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity);
  DbLastSqlCode = r.SQLCode();
  if (!r.isOk()) return 0;
  KdbRef<AnalysisCode> code = info->defaultAnalCode();
  if (code.isNull()) return DB_STS_MPC_NO_DEFAULT_ANALYSIS;
  KdbRef<AnalysisType> analysisType = code->defaultAnalType();
  if (analysisType.isNull()) return DB_STS_MPC_NO_DEFAULT_ANALYSIS;

  KdbRef<MpcType> type;
  r = MpcType::lookup(type, typeId);
  DbLastSqlCode = r.SQLCode();
  if (!r.isOk()) return 0;
  // A type with neither flag set needs no entry in the valid types, so the MPC passes without its
  // dofs being looked at.
  if (type->depDofFlag() == 0 && type->indepDofFlag() == 0) {
    *valid = 1;
    return 0;
  }
  KdbRef<ValidMpcType> entry;
  r = ValidMpcType::lookup(entry, code, analysisType, type);
  DbLastSqlCode = r.SQLCode();
  if (!r.isOk()) return 0;
  std::vector<int> allowed;
  KdbVarArray<int16_t> ids = entry->degreeOfFreedomIds();
  for (int i = 0; i < ids.getCount(); ++i) allowed.push_back(ids.get(i));

  std::vector<int> codes;
  // One dof shared by any term and the allowed list is enough. With allowed ids 2 and 3, a term
  // with codes 1 and 2 passes at 2. An MPC without dofs stays not valid.
  for (const DbMpcTermRecord* term : dbMpcTerms(mpcId, 0)) {
    if (int st = dbMpcTermDofs(term, &codes)) return st;
    for (int c : codes)
      for (int a : allowed)
        if (c == a) {
          *valid = 1;
          return 0;
        }
  }
  return 0;
}
