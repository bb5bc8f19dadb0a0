// Valid MPC types per analysis code and type: creation, the walks over the
// types and degrees of freedom of the default analysis code and type, and
// the dump of the table.
#include <cstdio>
#include <cstring>

#include "db/dbinit/dbanalysis.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr const char* vmSelectAbort = "DbAbort during select - ValidMpcType";
constexpr const char* vmSelectAlert = "DbAlert during select - ValidMpcType";

// Default analysis code and type of the control information. 0 when both
// are there; 13000089 when one is null; otherwise the failed lookup's
// result in *failed (status 0).
int vmDefaults(KdbRef<AnalysisCode>& code, KdbRef<AnalysisType>& type, KdbResult* failed) {
  *failed = KdbResult();
  KdbRef<ControlInfo> info;
  // Without a current database a not-found result with code -1 is made up, so callers handle this
  // case like a failed lookup.
  const KdbResult r =
      Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNotFound, -1);
  if (!r.isOk()) {
    *failed = r;
    return 0;
  }
  code = info->defaultAnalCode();
  if (code.isNull()) return DB_STS_MPC_NO_DEFAULT_ANALYSIS;
  type = code->defaultAnalType();
  if (type.isNull()) return DB_STS_MPC_NO_DEFAULT_ANALYSIS;
  return 0;
}

// Walk of the entries of (default code, default type): an iterator.
KdbIter<ValidMpcType> vmTypeWalk;

// Walk of the dofs of one entry: its handle and a cursor, -1 when closed.
KdbRef<ValidMpcType> vmDofEntry;
int vmDofCursor = -1;

KdbResult vmOpenEntries(KdbIter<ValidMpcType>& it, const KdbRef<AnalysisCode>& code, const KdbRef<AnalysisType>& type) {
  // Only the first two key fields are set and 2 is passed as their number, so the iterator covers
  // the entries of all MPC types under this code and type.
  ValidMpcTypeac_at_mt key;
  KdbResult r = key.setFieldRef(0, code);
  if (r.isOk()) r = key.setFieldRef(1, type);
  if (r.isOk()) r = ValidMpcType::initIterator(it, key, 2);
  return r;
}

// The entry of (default code, default type, MPC type id): 0 with the entry,
// 13000151 for a missing MPC type, 13000089, or the failed result in *r.
int vmEntry(int mpcTypeId, KdbRef<ValidMpcType>& entry, KdbResult* r) {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  // Status 0 alone is not success: the result in *r has to be tested as well, here and in the
  // callers of this function.
  if (const int st = vmDefaults(code, type, r)) return st;
  if (!r->isOk()) return 0;
  KdbRef<MpcType> mpcType;
  *r = MpcType::lookup(mpcType, mpcTypeId);
  if (*r == KdbResult(kdbNotFound)) return DB_STS_MPC_TYPE_NOT_FOUND;
  if (r->isOk()) *r = ValidMpcType::lookup(entry, code, type, mpcType);
  return 0;
}

}  // namespace

int DbFGetDofs(int dofId, char* name) {
  char work[32] = "";
  const int st = DbFGetDofName(dofId, work);
  // Copies all 32 bytes, so name needs room for 32. A null name turns the call into a mere check
  // that the dof id is known.
  if (st == 0 && name) std::memcpy(name, work, sizeof work);
  return st;
}

int DbCreateValidMpcType(int mpcTypeId, int analysisCodeId, int analysisTypeId, int n, const int* dofIds) {
  // All dof ids are checked before anything is looked up or inserted, so an unknown one leaves the
  // table unchanged. Only the low 16 bits count: 65538 (0x10002) is treated as 2.
  for (int i = 0; i < n; ++i)
    if (const int st = DbFGetDofs(dofIds[i] & 0xFFFF, nullptr)) return st;
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<MpcType> mpcType;
  // A missing row gives its own status; a failing lookup is reported as one.
  KdbResult r = AnalysisCode::lookup(code, analysisCodeId);
  if (r.SQLCode() == DB_SQL_NOT_FOUND) return DB_STS_MPC_CODE_NOT_FOUND;
  if (r.isOk()) {
    r = AnalysisType::lookup(type, analysisTypeId);
    if (r.SQLCode() == DB_SQL_NOT_FOUND) return DB_STS_MPC_ANALYSIS_TYPE_NOT_FOUND;
  }
  if (r.isOk()) {
    r = MpcType::lookup(mpcType, mpcTypeId);
    if (r.SQLCode() == DB_SQL_NOT_FOUND) return DB_STS_MPC_TYPE_NOT_FOUND;
  }
  if (!r.isOk())
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - ValidMpcType", "DbAlert during insert - ValidMpcType",
                            DB_ACCESS_NOT_FOUND_ALERTS);
  KdbRef<ValidMpcType> entry;
  r = ValidMpcType::lookup(entry, code, type, mpcType);
  // An existing entry is reused, so a second call for the same combination extends its dof list
  // instead of replacing it.
  if (r == KdbResult(kdbNotFound)) r = ValidMpcType::insert(entry, code, type, mpcType);
  if (r.isOk() && n > 0) {
    KdbVarArray<int16_t> ids = entry->degreeOfFreedomIds();
    const int size = ids.getCount();
    // Grows the list and fills the new tail. With 3 ids stored and n of 2, the size becomes 5 and
    // positions 3 and 4 are written. Ids already in the list are not filtered out.
    r = ids.setSize(size + n);
    for (int i = 0; r.isOk() && i < n; ++i) r = ids.set(size + i, static_cast<int16_t>(dofIds[i] & 0xFFFF));
  }
  if (r.isOk()) r = entry.update();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - ValidMpcType", "DbAlert during insert - ValidMpcType",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbCountValidMpcTypes(int* count) {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbResult r;
  if (const int st = vmDefaults(code, type, &r)) return st;
  if (r.isOk()) {
    KdbIter<ValidMpcType> it;
    r = vmOpenEntries(it, code, type);
    // The count is written only on success; otherwise the caller's variable keeps its value.
    if (r.isOk()) *count = it.getCount();
    it.empty();
  }
  return DB_ACCESS_STATUS(r.SQLCode(), vmSelectAbort, vmSelectAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbGetAllValidMpcTypes() {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbResult r;
  if (const int st = vmDefaults(code, type, &r)) return st;
  // The type walk is shared by the whole process, so a walk still open is dropped before the new
  // one starts.
  vmTypeWalk.empty();
  if (r.isOk()) r = vmOpenEntries(vmTypeWalk, code, type);
  // Having no entries for the defaults is not an error when the walk is opened.
  if (r == KdbResult(kdbNotFound)) return 0;
  return DB_ACCESS_STATUS(r.SQLCode(), vmSelectAbort, vmSelectAlert, 0);
}

int DbGetNextValidMpcType(int* mpcTypeId, char* name) {
  KdbRef<ValidMpcType> entry;
  const KdbResult r = vmTypeWalk.next(entry);
  if (!r.isOk()) {
    vmTypeWalk.empty();
    // A negative SQL code is a real failure and is reported as such; any other unsuccessful step
    // is the end of the walk. The iterator is emptied in both cases.
    if (r.SQLCode() < 0) return DB_ACCESS_STATUS(r.SQLCode(), vmSelectAbort, vmSelectAlert, 0);
    return DB_STS_MPC_END_OF_WALK;
  }
  const KdbRef<MpcType> type = entry->mpcType();
  if (mpcTypeId) *mpcTypeId = type.isNull() ? 0 : type->id();
  if (name) {
    const KdbString text = type.isNull() ? KdbString() : type->name();
    // At most 31 characters and a terminator are written, so name needs 32 bytes. A 40-character
    // name is cut after its 31st character, and a null type gives an empty name.
    const std::size_t n = text.length() < 31 ? text.length() : 31;
    std::memcpy(name, text.c_str(), n);
    name[n] = '\0';
  }
  return 0;
}

int DbCountValidMpcDofs(int mpcTypeId, int* count) {
  KdbRef<ValidMpcType> entry;
  KdbResult r;
  if (const int st = vmEntry(mpcTypeId, entry, &r)) return st;
  if (r.isOk()) {
    const int size = entry->degreeOfFreedomIds().getCount();
    // An entry with an empty dof list is answered like a missing entry, so a successful count is
    // at least 1.
    if (size == 0) return DB_STS_MPC_NO_VALID_DOFS;
    *count = size;
    DbLastSqlCode = 0;
    return 0;
  }
  if (r == KdbResult(kdbNotFound)) return DB_STS_MPC_NO_VALID_DOFS;
  return DB_ACCESS_STATUS(r.SQLCode(), vmSelectAbort, vmSelectAlert, 0);
}

int DbGetAllValidMpcDofs(int mpcTypeId) {
  // Closed first, so that any return before the entry is found leaves no earlier walk open.
  vmDofCursor = -1;
  KdbResult r;
  if (const int st = vmEntry(mpcTypeId, vmDofEntry, &r)) return st;
  if (r.isOk()) {
    vmDofCursor = 0;
    DbLastSqlCode = 0;
    return 0;
  }
  // A missing entry returns 0 but leaves the cursor at -1. The next DbGetNextValidMpcDof then
  // answers that the walk is not open, not that it has ended.
  if (r.SQLCode() == DB_SQL_NOT_FOUND || r == KdbResult(kdbNotFound)) return 0;
  return DB_ACCESS_STATUS(r.SQLCode(), vmSelectAbort, vmSelectAlert, 0);
}

int DbGetNextValidMpcDof(int* dofId, char* name) {
  if (vmDofCursor < 0) return DB_STS_MPC_WALK_NOT_OPEN;
  const KdbVarArray<int16_t> ids = vmDofEntry->degreeOfFreedomIds();
  if (vmDofCursor >= ids.getCount()) {
    // The end closes the walk, so it is reported once, and a further call gets
    // DB_STS_MPC_WALK_NOT_OPEN.
    vmDofCursor = -1;
    return DB_STS_MPC_END_OF_WALK;
  }
  // The cursor moves on before the name is looked up, so a failing name does not hold the walk at
  // this dof. *dofId is set by then.
  const int id = ids.get(vmDofCursor++);
  if (dofId) *dofId = id;
  return DbFGetDofs(id, name);
}

void DbDumpValidMpcTypes() {
  KdbIter<ValidMpcType> it;
  KdbResult r = ValidMpcType::getAll(it);
  // The total counts entries, while the loop below prints one line per dof. Two entries with 3 and
  // 0 dofs give a heading of 2 and three lines.
  const int total = r.isOk() ? it.getCount() : 0;
  if (total == 0) {
    it.empty();
    std::printf("The VALID_MPC_TYPE table is empty\n");
    return;
  }
  std::printf(
      "\n==================== ValidMpcType Table (%d) ====================\n\n Analysis   Analysis     MPC        "
      "DOF\n "
      "Type Id     Code Id   Type Id    Id Code\n---------- ---------- ---------- ----------\n",
      total);
  KdbRef<ValidMpcType> entry;
  while (it.next(entry).isOk()) {
    const KdbRef<AnalysisType> type = entry->analysisType();
    const KdbRef<AnalysisCode> code = entry->analysisCode();
    const KdbRef<MpcType> mpcType = entry->mpcType();
    const KdbVarArray<int16_t> ids = entry->degreeOfFreedomIds();
    for (int i = 0; i < ids.getCount(); ++i)
      std::printf("%10d %10d %10d %10d\n", type.isNull() ? 0 : type->id(), code.isNull() ? 0 : code->id(),
                  mpcType.isNull() ? 0 : mpcType->id(), static_cast<int>(ids.get(i)));
  }
  it.empty();
  std::fflush(stdout);
}
