// Analysis codes, analysis types and degrees of freedom.
#include "db/dbinit/dbanalysis.h"

#include <cstdint>
#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/message/message.h"

namespace {

// The spelling table and the last test of AnalysisCodeNameNormalise share this text and must
// agree: a legacy advanced name is refused because it has first been replaced by exactly these
// characters.
constexpr const char* kAnalAdvancedFea = "TKV.Korvin Advanced FEA";

// Copies length + 1 bytes, terminator included, and is given no buffer size, so the caller's
// buffer must hold the whole text. A null buffer skips the copy, which lets a caller ask for the
// status alone.
void dbAnalCopy(char* out, const KdbString& text) {
  if (out) std::memcpy(out, text.c_str(), text.length() + 1);
}

// A null name becomes an empty one, so keys and setters are built from a real string and a null
// name is simply looked up as "".
const char* dbAnalText(const char* s) { return s ? s : ""; }

// Uses the database that is current at the time of the call. Without one the result is
// kdbNoDatabase, which the callers map to a status just like the code of a lookup that ran.
KdbResult dbAnalLookup(InstanceHandle& h, const KeyStructure& key) {
  Db* db = Db::m_current;
  if (!db) return KdbResult(kdbNoDatabase);
  return db->lookup(h, key);
}

// The defaults sit in one control row, fetched by the fixed auto id 1. A caller that changes it
// has to follow with control.update(), as DbFSetAnalysisCode and DbFSetAnalysisType do.
KdbResult dbAnalControl(KdbRef<ControlInfo>& control) {
  Db* db = Db::m_current;
  if (!db) return KdbResult(kdbNoDatabase);
  return db->lookupByAutoId(control, 1, &ControlInfo::entity);
}

// Information message of a changed default or suffix.
void dbAnalQueueInfo(int code, int entityType, int id) { (void)MsgQueueInfo(code, entityType, id, 0, 0); }

// Process-wide walks; kept for the whole run.
KdbIter<AnalysisType>& dbAnalTypeWalk() {
  // Allocated once and never deleted, so its destructor does not run even at exit. The position
  // lives here between a Start and its Next calls; two loops over the same kind of row would move
  // one shared position.
  static auto* it = new KdbIter<AnalysisType>;
  return *it;
}
KdbIter<AnalysisCode>& dbAnalCodeWalk() {
  static auto* it = new KdbIter<AnalysisCode>;
  return *it;
}
KdbIter<DegreesOfFreedom>& dbAnalDofWalk() {
  static auto* it = new KdbIter<DegreesOfFreedom>;
  return *it;
}

// False for an iterator that was not started, that was emptied at its end, or whose Start found
// nothing. A walk over zero rows therefore answers 13000085 at the first Next, not 13000117.
bool dbAnalWalkHoldsRows(BaseIter& it) { return it.isActive() && it.getCount() > 0; }

// Status of one Next step; the walk is emptied at its end.
int dbAnalWalkStatus(BaseIter& it, const KdbResult& r, const char* file, int line, const char* abortText,
                     const char* alertText) {
  // The file and line are those of the calling Next function, so the position handed on belongs to
  // the walk concerned and not to this shared helper.
  int status = DbAccessStatus(r.SQLCode(), file, line, abortText, alertText, DB_STS_END_OF_WALK);
  // Emptying makes the end come up once: a walk over three rows gives 0, 0, 0, then 13000117, and
  // after that 13000085 until the next Start.
  if (r.SQLCode() == DB_SQL_NOT_FOUND) it.empty();
  return status;
}

// Serves both suffix getters; `model` picks which of the code record's two suffixes is read. The
// caller's buffer is written only after a lookup that succeeded and otherwise keeps its content.
int dbAnalGetSuffix(const char* codeName, char* suffix, bool model) {
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = dbAnalLookup(code, AnalysisCodename(dbAnalText(codeName)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - analysis code",
                                  "DbAlert during select - analysis code", DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0) return status;
    // Status and result are separate tests: the handle is followed only if the lookup itself
    // succeeded, whatever status its code was mapped to.
    if (r.isOk()) dbAnalCopy(suffix, model ? code->modelFileSuffix() : code->resultsFileSuffix());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Serves both suffix setters: finds the code, changes one suffix on its record, writes the record
// back and then queues a message. An unknown code returns 13000090 before anything is changed.
int dbAnalSetSuffix(const char* codeName, const char* suffix, bool model) {
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = dbAnalLookup(code, AnalysisCodename(dbAnalText(codeName)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - analysis code",
                                  "DbAlert during select - analysis code", DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    // A null suffix is stored as an empty string.
    r = model ? code->set_modelFileSuffix(dbAnalText(suffix)) : code->set_resultsFileSuffix(dbAnalText(suffix));
    // The update runs only if the setter succeeded, so r holds the first failure and the one
    // status check below covers both steps.
    if (r.isOk()) r = code.update();
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - analysis code",
                              "DbAlert during select - analysis code", 0);
    if (status != 0) return status;
    // Reached only with status 0, so a change reported as failed queues no message. Here and in
    // DbFSetAnalysisCode 137 goes with the id of an analysis code; DbFSetAnalysisType passes 138
    // with the id of a type.
    dbAnalQueueInfo(2, 137, code->id());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

}  // namespace

// ---- lookups by name and id ---------------------------------------------------

int DbFGetAnalysisTypeId(const char* name, int* id) {
  try {
    KdbRef<AnalysisType> type;
    KdbResult r = dbAnalLookup(type, AnalysisTypename(dbAnalText(name)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on name - analysis type table",
                                  "DbAlert during select on name - analysis type table", DB_STS_ANAL_TYPE_NOT_FOUND);
    if (status != 0) return status;
    // An unknown name has already returned 13000091 and left *id as it was. With a null id the
    // call is a plain test whether the name exists.
    if (r.isOk() && id) *id = type->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Ids are resolved by the entity class's own lookup; the helpers that test Db::m_current serve the
// lookups by name and the control record.
int DbFGetAnalysisTypeName(int id, char* name) {
  try {
    KdbRef<AnalysisType> type;
    KdbResult r = AnalysisType::lookup(type, id);
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on id - analysis type table",
                                  "DbAlert during select on id - analysis type table", DB_STS_ANAL_TYPE_NOT_FOUND);
    if (status != 0) return status;
    if (r.isOk()) dbAnalCopy(name, type->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAnalysisCodeId(const char* name, int* id) {
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = dbAnalLookup(code, AnalysisCodename(dbAnalText(name)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on name - analysis code table",
                                  "DbAlert during select on name - analysis code table", DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0) return status;
    if (r.isOk() && id) *id = code->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAnalysisCodeName(int id, char* name) {
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = AnalysisCode::lookup(code, id);
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on id - analysis code table",
                                  "DbAlert during select on id - analysis code table", DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0) return status;
    if (r.isOk()) dbAnalCopy(name, code->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- defaults -------------------------------------------------------------------

int DbFGetDefaultAnalysisType(char* name) {
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbAnalControl(control);
    // A missing control record is not treated like a mistyped name: DB_ACCESS_NOT_FOUND_ABORTS
    // stands where the lookups by name pass a not-found status of their own.
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - control_info table",
                                  "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<AnalysisType> type = control->defaultAnalType();
    // The record exists but names no default type: the answer is 13000089 and the buffer is left
    // alone.
    if (type.isNull()) return DB_STS_NO_DEFAULT;
    dbAnalCopy(name, type->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Either branch fills both r and type, so one status check serves the two sources. The type stays
// null when the lookup failed or when the record has no default, and the order of the tests below
// tells these cases apart.
int DbFGetDefaultAnalysisTypeId(int codeId, int* id) {
  try {
    KdbRef<AnalysisType> type;
    KdbResult r;
    if (codeId != 0) {
      KdbRef<AnalysisCode> code;
      r = AnalysisCode::lookup(code, codeId);
      if (r.isOk()) type = code->defaultAnalType();
    } else {
      KdbRef<ControlInfo> control;
      r = dbAnalControl(control);
      if (r.isOk()) type = control->defaultAnalType();
    }
    // Not-found is passed as DB_ACCESS_NOT_FOUND_ALERTS here, for the control record too, whereas
    // the other three getters of the control defaults pass DB_ACCESS_NOT_FOUND_ABORTS.
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - analysis_type",
                                  "DbAlert during select - analysis_type", DB_ACCESS_NOT_FOUND_ALERTS);
    if (status != 0 || !r.isOk()) return status;
    if (type.isNull()) return DB_STS_NO_DEFAULT;
    if (id) *id = type->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetDefaultAnalysisCode(char* name) {
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbAnalControl(control);
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - control_info table",
                                  "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<AnalysisCode> code = control->defaultAnalCode();
    // The null test has to come before the name is read through the handle; a control record
    // without a default code gives 13000089.
    if (code.isNull()) return DB_STS_NO_DEFAULT;
    dbAnalCopy(name, code->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetDefaultAnalysisCodeId(int* id) {
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbAnalControl(control);
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - control_info table",
                                  "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<AnalysisCode> code = control->defaultAnalCode();
    if (code.isNull()) return DB_STS_NO_DEFAULT;
    if (id) *id = code->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Rewrites the name first because the lookup needs the canonical form: "KV8/THERMAL" is searched
// as "TKV.Korvin Thermal". A null name, one over 32 characters and the advanced code give 13000090
// before the database is touched. The caller's buffer keeps the new spelling even when a later
// step fails.
int DbFSetAnalysisCode(char* name) {
  if (AnalysisCodeNameNormalise(name) != 0) return DB_STS_ANAL_CODE_NOT_FOUND;
  static const char* const abortText = "DbAbort during select - analysis code";
  static const char* const alertText = "DbAlert during select - analysis code";
  try {
    KdbRef<AnalysisCode> code;
    // No dbAnalText is needed, since the normalisation above has already refused a null name.
    KdbResult r = dbAnalLookup(code, AnalysisCodename(name));
    int status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    // The control record is read only once the code is known to exist, so an unknown name cannot
    // disturb the present default.
    KdbRef<ControlInfo> control;
    r = dbAnalControl(control);
    status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_ACCESS_NOT_FOUND_ABORTS);
    if (status != 0 || !r.isOk()) return status;
    r = control->set_defaultAnalCode(code);
    if (r.isOk()) r = control.update();
    status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, 0);
    if (status != 0) return status;
    dbAnalQueueInfo(6, 137, code->id());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Takes the same steps as DbFSetAnalysisCode but without respelling the name, and a null name is
// looked up as an empty one. The type is not compared with those the default code supports.
int DbFSetAnalysisType(const char* name) {
  static const char* const abortText = "DbAbort during select - analysis type";
  static const char* const alertText = "DbAlert during select - analysis type";
  try {
    KdbRef<AnalysisType> type;
    KdbResult r = dbAnalLookup(type, AnalysisTypename(dbAnalText(name)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_STS_ANAL_TYPE_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<ControlInfo> control;
    r = dbAnalControl(control);
    status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_ACCESS_NOT_FOUND_ABORTS);
    if (status != 0 || !r.isOk()) return status;
    r = control->set_defaultAnalType(type);
    if (r.isOk()) r = control.update();
    status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, 0);
    if (status != 0) return status;
    dbAnalQueueInfo(6, 138, type->id());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- file suffixes and the default type of a code --------------------------------

int DbFGetModelFileSuffix(const char* codeName, char* suffix) { return dbAnalGetSuffix(codeName, suffix, true); }

int DbFGetResultsFileSuffix(const char* codeName, char* suffix) { return dbAnalGetSuffix(codeName, suffix, false); }

int DbFSetModelFileSuffix(const char* codeName, const char* suffix) { return dbAnalSetSuffix(codeName, suffix, true); }

int DbFSetResultsFileSuffix(const char* codeName, const char* suffix) {
  return dbAnalSetSuffix(codeName, suffix, false);
}

// The code is looked up before the type, so with both names unknown the answer is 13000090, not
// 13000091. Unlike the other setters here, this one queues no information message.
int DbFSetAnalysisTypeForCode(const char* codeName, const char* typeName) {
  static const char* const abortText = "DbAbort during select - analysis type";
  static const char* const alertText = "DbAlert during select - analysis type";
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = dbAnalLookup(code, AnalysisCodename(dbAnalText(codeName)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<AnalysisType> type;
    r = dbAnalLookup(type, AnalysisTypename(dbAnalText(typeName)));
    status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_STS_ANAL_TYPE_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    r = code->set_defaultAnalType(type);
    if (r.isOk()) r = code.update();
    status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAnalysisTypeForCode(const char* codeName, char* typeName) {
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = dbAnalLookup(code, AnalysisCodename(dbAnalText(codeName)));
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - analysis code table",
                                  "DbAlert during select - analysis code table", DB_STS_ANAL_CODE_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<AnalysisType> type = code->defaultAnalType();
    // A code without a default type answers 13000091, the status of an unknown type;
    // DbFGetDefaultAnalysisTypeId reports the same state as 13000089.
    if (type.isNull()) return DB_STS_ANAL_TYPE_NOT_FOUND;
    dbAnalCopy(typeName, type->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- walks and counts ----------------------------------------------------------

int DbFGetAnalysisTypesStart(const char* codeName) {
  static const char* const abortText = "DbAbort during fetch - analysis type table";
  static const char* const alertText = "DbAlert during select - analysis type table";
  // This is the iterator that DbFGetAnalysisTypesNext reads, so a new Start takes over from a walk
  // still under way.
  KdbIter<AnalysisType>& walk = dbAnalTypeWalk();
  try {
    KdbResult r;
    if (!codeName || !*codeName) {
      r = AnalysisType::getAll(walk);
    } else {
      KdbRef<AnalysisCode> code;
      r = dbAnalLookup(code, AnalysisCodename(codeName));
      int status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, DB_ACCESS_NOT_FOUND_ALERTS);
      // Leaves before the iterator is touched, so an earlier walk would go on from where it stood.
      // Call Next only after a Start that returned 0.
      if (status != 0 || !r.isOk()) return status;
      // Loads the same iterator as the branch for all types, which is why Next need not know which
      // set was chosen.
      r = code->supportedAnalTypes().initIterator(walk);
    }
    int status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAnalysisTypesNext(char* name) {
  KdbIter<AnalysisType>& walk = dbAnalTypeWalk();
  try {
    // Tested before the step, so an iterator without rows is not advanced.
    if (!dbAnalWalkHoldsRows(walk)) return DB_STS_WALK_NOT_STARTED;
    KdbRef<AnalysisType> type;
    KdbResult r = walk.next(type);
    int status = dbAnalWalkStatus(walk, r, __FILE__, __LINE__, "DbAbort during fetch - analysis type table",
                                  "DbAlert during select - analysis type table");
    // The end of the walk is a non-zero status as well; the buffer then still holds the last name
    // copied.
    if (status != 0) return status;
    if (r.isOk()) dbAnalCopy(name, type->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAnalysisCodesStart() {
  KdbIter<AnalysisCode>& walk = dbAnalCodeWalk();
  try {
    // The key decides the sequence of the rows: codes come by AnalysisCodeorder and degrees of
    // freedom by DegreesOfFreedomcode, while the walk over types passes no key.
    KdbResult r = AnalysisCode::initIterator(walk, AnalysisCodeorder(), 0);
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during open - analysis code table",
                                  "DbAlert during open - analysis code table", 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAnalysisCodesNext(char* name) {
  KdbIter<AnalysisCode>& walk = dbAnalCodeWalk();
  try {
    if (!dbAnalWalkHoldsRows(walk)) return DB_STS_WALK_NOT_STARTED;
    KdbRef<AnalysisCode> code;
    KdbResult r = walk.next(code);
    int status = dbAnalWalkStatus(walk, r, __FILE__, __LINE__, "DbAbort during fetch - analysis code table",
                                  "DbAlert during fetch - analysis code table");
    if (status != 0) return status;
    if (r.isOk()) dbAnalCopy(name, code->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAllDofsStart() {
  KdbIter<DegreesOfFreedom>& walk = dbAnalDofWalk();
  try {
    KdbResult r = DegreesOfFreedom::initIterator(walk, DegreesOfFreedomcode(), 0);
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during open - degree of freedom table",
                                  "DbAlert during open - degree of freedom table", 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAllDofsNext(int* code, char* name) {
  KdbIter<DegreesOfFreedom>& walk = dbAnalDofWalk();
  try {
    if (!dbAnalWalkHoldsRows(walk)) return DB_STS_WALK_NOT_STARTED;
    KdbRef<DegreesOfFreedom> dof;
    KdbResult r = walk.next(dof);
    int status = dbAnalWalkStatus(walk, r, __FILE__, __LINE__, "DbAbort during fetch - degree of freedom table",
                                  "DbAlert during fetch - degree of freedom table");
    if (status != 0) return status;
    // Either out pointer may be null on its own; the walk moves on by one row all the same.
    if (r.isOk()) {
      if (code) *code = dof->code();
      dbAnalCopy(name, dof->name());
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFCountAnalysisCodes(int* count) {
  int n = 0;
  try {
    // getCount gives a plain number and no KdbResult, so there is no SQL code to map to a status.
    n = AnalysisCode::getCount();
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}

int DbFCountAnalysisTypes(const char* codeName, int* count) {
  // Cleared before the lookup, so after an unknown code the caller reads 0 and not an old number.
  if (count) *count = 0;
  try {
    int n = 0;
    if (!codeName || !*codeName) {
      n = AnalysisType::getCount();
    } else {
      KdbRef<AnalysisCode> code;
      KdbResult r = dbAnalLookup(code, AnalysisCodename(codeName));
      int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - analysis type",
                                    "DbAlert during count - analysis type", DB_ACCESS_NOT_FOUND_ALERTS);
      if (status != 0 || !r.isOk()) return status;
      // Counts the types linked to this code, the same set that DbFGetAnalysisTypesStart walks for
      // its name.
      n = code->supportedAnalTypes().getCount();
    }
    if (count) *count = n;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- degrees of freedom ----------------------------------------------------------

int DbFGetDofId(const char* name, int* code) {
  try {
    KdbRef<DegreesOfFreedom> dof;
    KdbResult r = dbAnalLookup(dof, DegreesOfFreedomname(dbAnalText(name)));
    // The status tells what could not be delivered: 13000141, no id, for an unknown name here, and
    // 13000140, no name, for an unknown code in DbFGetDofName.
    int status =
        DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbAbort during select from degrees_of_freedom",
                         "DbAlert during DbAbort during select from degrees_of_freedom", DB_STS_DOF_ID_NOT_FOUND);
    if (status != 0) return status;
    if (r.isOk() && code) *code = dof->code();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetDofName(int code, char* name) {
  try {
    KdbRef<DegreesOfFreedom> dof;
    // The key has 16 bits, as in DbFCreateDof, so only the low 16 bits of the code count: 65537 is
    // looked up as 1.
    KdbResult r = DegreesOfFreedom::lookup(dof, static_cast<std::int16_t>(code));
    int status =
        DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbAbort during select from degrees_of_freedom",
                         "DbAlert during DbAbort during select from degrees_of_freedom", DB_STS_DOF_NAME_NOT_FOUND);
    if (status != 0) return status;
    if (r.isOk()) dbAnalCopy(name, dof->name());
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- legacy code names -------------------------------------------------------------

int AnalysisCodeNameNormalise(char* name) {
  // 32 characters pass and 33 are refused. The buffer size is a separate matter: the longest
  // canonical name has 23 characters and a terminator, hence the 24 the caller must provide even
  // for a short name.
  if (!name || std::strlen(name) > 32) return -1;
  struct Spelling {
    const char* legacy;
    const char* canonical;
  };
  // Matches are exact and case-sensitive, so only the spellings listed are replaced: "Kv8/Fea"
  // stays as it is and the function returns 0, leaving it to the lookup to reject it.
  static const Spelling spellings[] = {
      {"KV8/FEA", "TKV.Korvin FEA"},
      {"TKV/KORVIN_FEA", "TKV.Korvin FEA"},
      {"kv8/fea", "TKV.Korvin FEA"},
      {"tkv/korvin_fea", "TKV.Korvin FEA"},
      {"KV8/ADVANCEDFEA", kAnalAdvancedFea},
      {"TKV/ADVANCED_FEA", kAnalAdvancedFea},
      {"kv8/advancedfea", kAnalAdvancedFea},
      {"tkv/advanced_fea", kAnalAdvancedFea},
      {"KV8/THERMAL", "TKV.Korvin Thermal"},
      {"TKV/THERMAL", "TKV.Korvin Thermal"},
      {"kv8/thermal", "TKV.Korvin Thermal"},
      {"tkv/thermal", "TKV.Korvin Thermal"},
      {"TKV/STAVRIK", "TKV.Stavrik"},
      {"tkv/stavrik", "TKV.Stavrik"},
      {"VOSK K6", "TKV.Vosk"},
  };
  for (const Spelling& s : spellings) {
    if (std::strcmp(name, s.legacy) == 0) {
      // The text can grow in place: "KV8/FEA" has 7 characters and its replacement 14. No
      // canonical name appears among the legacy ones, so one replacement is enough.
      std::strcpy(name, s.canonical);
      break;
    }
  }
  // Testing the result catches the advanced code both by its full name and by its four legacy
  // spellings. For the latter the buffer has already been rewritten when -1 is returned.
  return std::strcmp(name, kAnalAdvancedFea) == 0 ? -1 : 0;
}
