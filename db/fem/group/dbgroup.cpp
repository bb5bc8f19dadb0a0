// The group table: creation, reading with the one-record cache, update,
// counting and walks.
#include "db/fem/group/dbgroup.h"

#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// The record cache; it serves reads only while `grpCacheValid` is set.
DbGroupRecord grpCache{};
// Set after a complete successful read in DbGetGroup and cleared by DbGetGroup with a null record.
// Code that changes a group row must clear it, or later reads return the old settings.
bool grpCacheValid = false;
// Holds the last status passed to DbGroupSetStatus. In this module creation by name reports
// through it, while the other operations leave it alone.
int grpStatusRegister = 0;

// The one id walk shared by all callers: DbGetAllGroups starts it and DbGetNextGroupId advances
// it, so a new start replaces a walk in progress. The iterator is allocated once and not destroyed
// at exit.
BaseIter& grpIdWalk() {
  static BaseIter& it = *new BaseIter;
  return it;
}

// Kept apart from the id walk so that a caller can step through names and ids at the same time.
BaseIter& grpNameWalk() {
  static BaseIter& it = *new BaseIter;
  return it;
}

// Copies at most 31 characters and then the terminator, so the output needs 32 bytes. A null input
// gives an empty name, and the two buffers may overlap.
void grpCopyName(char* out, const char* in) {
  const std::size_t n = in ? strnlen(in, 31) : 0;
  if (n) std::memmove(out, in, n);
  out[n] = '\0';
}

// Writes every setting of the record into the group. 0 with *result the
// first failing engine result (success when none); 13000253 for a missing
// marker, or the value of another failing marker lookup.
int grpWriteSettings(KdbRef<Group>& group, const DbGroupRecord& rec, bool create, KdbResult& result) {
  // Remembers only the first failure. The later setters still run, but their results cannot
  // replace it.
  auto keep = [&result](const KdbResult& r) {
    if (result.isOk() && !r.isOk()) result = r;
  };
  // A display property that is not given or cannot be looked up is stored as none and does not
  // count as a failure.
  KdbRef<DisplayProperty> dp;
  if (rec.displayPropertyId > 0 && DisplayProperty::lookup(dp, rec.displayPropertyId).isOk())
    keep(group->set_displayProperty(dp));
  else
    keep(group->set_displayProperty_null());
  // The matrix is written after the group's own columns: taking it writes the group's row, which
  // the columns set before then join rather than follow as a second write.
  auto writeMatrix = [&group, &rec, &keep]() {
    KdbFixedArray<float> matrix = group->matrix();
    for (int i = 0; i < 16; ++i) keep(matrix.set(i, rec.matrix[i]));
  };
  // The record carries this setting in 32 bits but the column takes 16, so the value must fit 16
  // bits to be read back unchanged.
  keep(group->set_visibility(static_cast<int16_t>(rec.visibility)));
  keep(group->set_iconicRepresentation(rec.iconicRepresentation));
  keep(group->set_crntScalar(rec.crntScalar));
  keep(group->set_crntNodeDeform(rec.crntNodeDeform));
  keep(group->set_crntResultVector(rec.crntResultVector));
  if (rec.crntMarkerId <= 0) {
    keep(group->set_crntMarker_null());
  } else {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, rec.crntMarkerId);
    // With a missing marker the columns set so far and the matrix are still written. Colour,
    // style, precision and the flags below are not reached and keep what the row had.
    if (r == KdbResult(kdbNotFound)) {
      writeMatrix();
      keep(group.update());
      return DB_GRP_STS_MARKER_NOT_FOUND;
    }
    // Any other lookup failure leaves at once, before the matrix and the final update.
    if (!r.isOk()) return r.value();
    keep(group->set_crntMarker(marker));
  }
  keep(group->set_color(rec.color));
  keep(group->set_style(rec.style));
  keep(group->set_precision(rec.precision));
  keep(group->set_vectorResultFlag(static_cast<int16_t>(rec.vectorResultFlag)));
  keep(group->set_vectorLoadFlag(static_cast<int16_t>(rec.vectorLoadFlag)));
  keep(group->set_deformFlag(static_cast<int16_t>(rec.deformFlag)));
  keep(group->set_groupLabelFlag(static_cast<int16_t>(rec.groupLabelFlag)));
  // Only a new row gets the zero length. An update must not touch it, since the record has no
  // field to carry the existing value.
  if (create) keep(group->set_userDataLen(0));
  writeMatrix();
  keep(group.update());
  return 0;
}

// In an n by n matrix stored row by row the diagonal elements are n + 1 apart. For n = 4 the ones
// fall at indexes 0, 5, 10 and 15.
void grpIdentity(float* m, int n) {
  for (int i = 0; i < n * n; ++i) m[i] = (i % (n + 1) == 0) ? 1.0f : 0.0f;
}

}  // namespace

// Does nothing when either dimension is zero or negative. Source and destination may overlap.
void MathMatCopy(const float* source, float* destination, int n, int m) {
  if (n > 0 && m > 0) std::memmove(destination, source, sizeof(float) * static_cast<std::size_t>(n * m));
}

// Hands the status back so that a caller can record and return it in one statement.
int DbGroupSetStatus(int status) {
  grpStatusRegister = status;
  return status;
}

int DbGroupStatusFailed() { return grpStatusRegister != 0 ? 1 : 0; }

// ---- creation -----------------------------------------------------------------------------

int DbCreateGroup(const DbGroupRecord* record) {
  if (!record) return DB_STS_DUPLICATE;
  int id = record->id;
  // A record without an id gets the next free one: with 41 as the largest id the new group becomes
  // 42. When the lookup of the largest id gives no row, numbering starts at 1.
  if (id <= 0) {
    Groupid key;
    KdbRef<Group> last;
    KdbResult r = Group::lookupMax(key, 0, last);
    id = r.isOk() ? last->id() + 1 : 1;
  }
  KdbRef<Group> group;
  KdbResult r = Group::insert(group, id);
  if (r == KdbResult(kdbDuplicate)) return DB_STS_DUPLICATE;
  if (r.isOk()) {
    char name[32];
    grpCopyName(name, record->name);
    // The name can only be set once the row exists, so a name clash shows up after the insert and
    // the new row has to be removed again.
    r = group->set_name(name);
    if (r == KdbResult(kdbDuplicate)) {
      // The name belongs to another group: create nothing.
      (void)group.remove();
      return DB_STS_DUPLICATE;
    }
  }
  if (r.isOk()) {
    // Two kinds of failure come back: a marker status is returned directly, while an engine
    // failure lands in r and is reported by the status call below.
    if (int st = grpWriteSettings(group, *record, true, r)) return st;
  }
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - group", "DbAlert during insert - group",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbCreateNewGroup(DbGroupRecord* record) {
  if (!record) return DB_STS_DUPLICATE;
  // Forces a fresh id and changes the caller's record. The id that is chosen is not written back,
  // so the record still holds 0 afterwards.
  record->id = 0;
  return DbCreateGroup(record);
}

int DbCreateGroupByName(const char* name) {
  if (!name || !*name) return DbGroupSetStatus(DB_GRP_STS_NO_NAME);
  DbGroupRecord rec{};
  int currentId = 0;
  // Any failure to get the current group selects the defaults. Once an id is known, a failure to
  // read its record stops the creation instead.
  if (DbGetCurrentGroupId(&currentId) == 0) {
    rec.id = currentId;
    if (DbGetGroup(&rec) != 0) return DbGroupSetStatus(DB_GRP_STS_CURRENT_UNREADABLE);
  } else {
    rec.displayPropertyId = 1;
    rec.iconicRepresentation = 0;
    rec.color = 6;
    rec.style = 1;
    rec.precision = 0;
    rec.groupLabelFlag = 0;
  }
  grpCopyName(rec.name, name);
  // Visibility, results, marker, flags and matrix are not inherited from the current group. The
  // vector load flag is the one of these flags that starts at 1.
  rec.visibility = 0;
  rec.spare2 = 0;
  rec.crntScalar = rec.crntResultVector = rec.crntMarkerId = rec.crntNodeDeform = 0;
  rec.vectorResultFlag = 0;
  rec.vectorLoadFlag = 1;
  rec.deformFlag = 0;
  float identity[16];
  grpIdentity(identity, 4);
  MathMatCopy(identity, rec.matrix, 4, 4);
  int st = DbCreateNewGroup(&rec);
  // The id was newly chosen, so a duplicate is reported as a clash of names.
  if (st == DB_STS_DUPLICATE) st = DB_GRP_STS_NAME_EXISTS;
  return DbGroupSetStatus(st);
}

// ---- reading and update ----------------------------------------------------------------------

int DbGetGroup(DbGroupRecord* record) {
  // A null record is the request to empty both group caches. The not-found status is the normal
  // return of that request.
  if (!record) {
    grpCache.id = -1;
    grpCacheValid = false;
    dbGroupForgetCurrent();
    return DB_GRP_STS_NOT_FOUND;
  }
  // The flag is tested as well as the id, so an emptied cache cannot match whatever id the caller
  // asks for.
  if (grpCacheValid && record->id == grpCache.id) {
    *record = grpCache;
    return 0;
  }
  KdbRef<Group> group;
  KdbResult r = Group::lookup(group, record->id);
  if (r.isOk()) {
    grpCopyName(record->name, group->name().c_str());
    KdbFixedArray<float> matrix = group->matrix();
    for (int i = 0; i < 16; ++i) record->matrix[i] = matrix.get(i);
    KdbRef<DisplayProperty> dp = group->displayProperty();
    // A null reference is read as id 0, which grpWriteSettings turns back into null, so a record
    // can be read and written again without change.
    record->displayPropertyId = dp.isNull() ? 0 : dp->id();
    record->visibility = group->visibility();
    record->iconicRepresentation = group->iconicRepresentation();
    record->crntScalar = group->crntScalar();
    record->crntNodeDeform = group->crntNodeDeform();
    record->crntResultVector = group->crntResultVector();
    KdbRef<Marker> marker = group->crntMarker();
    record->crntMarkerId = marker.isNull() ? 0 : marker->id();
    record->color = group->color();
    record->style = group->style();
    record->precision = group->precision();
    record->vectorResultFlag = group->vectorResultFlag();
    record->vectorLoadFlag = group->vectorLoadFlag();
    record->deformFlag = group->deformFlag();
    record->groupLabelFlag = group->groupLabelFlag();
  }
  record->spare2 = 0;
  if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - groups table", "DbAlert during get - groups table",
                                DB_GRP_STS_NOT_FOUND))
    return st;
  // Reached only after a successful read, so a failed lookup leaves the earlier cached record in
  // place.
  grpCache = *record;
  grpCacheValid = true;
  return 0;
}

// Empties the caches before anything else, so the next read goes to the row whether or not this
// update succeeds.
int DbUpdateGroup(const DbGroupRecord* record) {
  (void)DbGetGroup(nullptr);
  if (!record) return DB_GRP_STS_NOT_FOUND;
  char name[32];
  grpCopyName(name, record->name);
  KdbRef<Group> group;
  // The name is looked up first to find a clash. If group 7 owns it, updating group 5 stops here
  // with nothing written; if group 5 owns it, the row is already at hand; if nobody does, the row
  // is fetched by id and renamed.
  KdbResult r = kdbLookupKey(group, Groupname(name), Db::m_current);
  if (r.isOk() && group->id() != record->id) return DB_STS_DUPLICATE;
  if (!r.isOk()) r = Group::lookup(group, record->id);
  if (r.isOk()) {
    // Listeners are told before the first column changes, while the row still has its old values.
    // The second event is sent only when the settings were written without a failure status.
    int pre[3] = {DB_GRP_EVENT_CLASS, DB_GRP_EVENT_PRE_UPDATE, record->id};
    DbEventNotify(pre);
    r = group->set_name(name);
    if (r.isOk()) {
      if (int st = grpWriteSettings(group, *record, false, r)) return st;
    }
  }
  if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - group table",
                                "DbAlert during update - group table", DB_GRP_STS_NOT_FOUND))
    return st;
  int post[3] = {DB_GRP_EVENT_CLASS, DB_GRP_EVENT_UPDATED, record->id};
  DbEventNotify(post);
  return 0;
}

// ---- counting and walks -------------------------------------------------------------------------

int DbCountGroupIds(int* count) {
  if (!count) return 0;
  *count = 0;
  try {
    if (Db::m_current) *count = Db::m_current->getCount(Group::entity);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllGroups() {
  try {
    // The return value is 0 even when the walk cannot start, so the outcome is visible only in the
    // last SQL code.
    KdbResult r = Db::m_current ? Db::m_current->getAll(grpIdWalk(), Group::entity) : KdbResult(kdbNoDatabase, -1);
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbInitGroupWalk() { return DbGetAllGroups(); }

int DbGetNextGroupId(int* id) {
  try {
    BaseIter& it = grpIdWalk();
    // An empty iterator means that no walk was started or that the table had no groups. The end of
    // a running walk has a different status.
    if (it.getCount() == 0) return DB_GRP_STS_NO_WALK;
    KdbRef<Group> group;
    KdbResult r = it.next(group);
    // With a null id the walk still moves on by one group.
    if (r.isOk() && id) *id = group->id();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - group table", "DbAlert during select - group table",
                            DB_GRP_STS_END_OF_WALK);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountGroupNames() {
  try {
    // An empty key with 0 fields to compare selects every group through the name key.
    KdbResult r =
        Db::m_current ? Db::m_current->partialLookup(grpNameWalk(), Groupname(), 0) : KdbResult(kdbNoDatabase, -1);
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetNextGroupName(char* name) {
  try {
    BaseIter& it = grpNameWalk();
    if (it.getCount() == 0) return DB_GRP_STS_NO_WALK;
    KdbRef<Group> group;
    KdbResult r = it.next(group);
    if (r.isOk() && name) grpCopyName(name, group->name().c_str());
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - group table", "DbAlert during select - group table",
                            DB_GRP_STS_END_OF_WALK);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Uses an iterator of its own, so a walk running through DbGetNextGroupId is not disturbed.
int DbGetAllGroupIds(int count, int* ids) {
  BaseIter it;
  try {
    if (Db::m_current) (void)Db::m_current->getAll(it, Group::entity);
  }
  DB_CATCH_RETURN_ZERO
  int code = 0;
  try {
    int i = 0;
    // Takes exactly count steps even past the end. With 3 groups and a count of 5, three ids are
    // stored and the last two steps only leave the not-found code.
    for (int n = 0; n < count; ++n) {
      KdbRef<Group> group;
      KdbResult r = it.next(group);
      code = r.SQLCode();
      if (r.isOk() && ids) ids[i++] = group->id();
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  // Fewer groups than asked for is not an error: the result is 0 and the last SQL code tells the
  // caller that the table ran out.
  if (code == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = code;
    return 0;
  }
  return DB_ACCESS_STATUS(code, "DbAbort during fetch - group table", "DbAlert during fetch - group table", 0);
}

// ---- by name ---------------------------------------------------------------------------------------

int DbGetGroupByName(const char* name, DbGroupRecord* record) {
  // Resolves the name to an id and then reads through DbGetGroup, so the record cache serves this
  // path too.
  int id = 0;
  if (int st = DbFGetGroupIdByName(name, &id)) return st;
  if (!record) return DB_GRP_STS_NOT_FOUND;
  record->id = id;
  return DbGetGroup(record);
}
