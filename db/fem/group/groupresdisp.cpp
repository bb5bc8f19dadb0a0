// Result display settings and markers of groups.
#include "db/fem/group/groupresdisp.h"

#include <cstring>

#include "db/fem/group/dbgroup.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/message/message.h"

namespace {

// Sets the display settings and current marker of Group records. The single-group functions and
// the bulk posts pass -1 for each setting they leave alone and end in DbUpdateGroupsResultDisplay,
// which looks up each id and hands the group to grpResDispApply. The Clear functions pass 0
// through the same path, and the setters for node deformation, scalar and result vector also queue
// an information message on success. DbGroupResetCurrentMarker and DbInsertLbcMarkerInMarker stand
// apart: one walks all groups of the current database, the other adds link rows to one marker.
constexpr int kGrpResDispInfoCode = 4;

// Applies the settings to one group; 0, or the status that ends the list.
int grpResDispApply(KdbRef<Group>& group, int nodeDeform, int scalar, int markerId, int resultVector) {
  if (nodeDeform >= 0) (void)group->set_crntNodeDeform(nodeDeform);
  if (scalar >= 0) (void)group->set_crntScalar(scalar);
  // Three cases: above 0 looks up a marker and sets it, 0 sets null, and below 0 skips both
  // branches.
  if (markerId > 0) {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    // Each failing marker step still calls update(), so the node deformation and scalar set above
    // are kept, while the result vector is not reached. With nodeDeform 3, scalar 5, resultVector
    // 2 and a missing marker, the group is updated with 3 and 5 but not 2.
    if (r == KdbResult(kdbNotFound)) {
      (void)group.update();
      return DB_GRP_STS_MARKER_NOT_FOUND;
    }
    if (r.isOk()) r = group->set_crntMarker(marker);
    if (!r.isOk()) {
      (void)group.update();
      return r.value();
    }
  } else if (markerId == 0) {
    KdbResult r = group->set_crntMarker_null();
    if (!r.isOk()) {
      (void)group.update();
      return r.value();
    }
  }
  if (resultVector >= 0) (void)group->set_crntResultVector(resultVector);
  KdbResult r = group.update();
  return r.isOk() ? 0 : r.value();
}

int grpResDispOne(int groupId, int nodeDeform, int scalar, int markerId, int resultVector) {
  return DbUpdateGroupsResultDisplay(&groupId, 1, nodeDeform, scalar, markerId, resultVector);
}

int grpResDispInform(int status, int groupId, int attribute, int value) {
  // Sent only after a successful update, and the status passes through unchanged, so a failure to
  // queue the message does not reach the caller.
  if (status == 0) (void)MsgQueueInfo(kGrpResDispInfoCode, DB_GRP_EVENT_CLASS, groupId, attribute, value);
  return status;
}

}  // namespace

int DbUpdateGroupsResultDisplay(const int* groupIds, int count, int nodeDeform, int scalar, int markerId,
                                int resultVector) {
  (void)DbGetGroup(nullptr);
  int status = 0;
  try {
    for (int i = 0; i < count; ++i) {
      KdbRef<Group> group;
      KdbResult r = Group::lookup(group, groupIds[i]);
      if (r.isOk()) {
        // A non-zero status here ends the list at once and replaces a not-found status remembered
        // from an earlier id.
        if (int st = grpResDispApply(group, nodeDeform, scalar, markerId, resultVector)) return st;
        continue;
      }
      const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - group table",
                                      "DbAlert during update - group table", DB_GRP_STS_NOT_FOUND);
      // A missing group is remembered and the loop goes on. Later successes do not reset it: for
      // ids 1, 99, 3 with 99 absent, groups 1 and 3 are updated and the call returns
      // DB_GRP_STS_NOT_FOUND.
      if (st == DB_GRP_STS_NOT_FOUND)
        status = st;
      else if (st != 0)
        return st;
    }
  } catch (const KdbException& e) {
    return DB_ACCESS_STATUS(e.result().SQLCode(), "DbAbort during update - group table",
                            "DbAlert during update - group table", DB_GRP_STS_NOT_FOUND);
  }
  return status;
}

int DbSetGroupNodeDeform(int groupId, int value) {
  return grpResDispInform(grpResDispOne(groupId, value, -1, -1, -1), groupId, DB_GRP_ATTR_NODE_DEFORM, value);
}
int DbClearGroupNodeDeform(int groupId) { return grpResDispOne(groupId, 0, -1, -1, -1); }

int DbSetGroupScalar(int groupId, int value) {
  return grpResDispInform(grpResDispOne(groupId, -1, value, -1, -1), groupId, DB_GRP_ATTR_SCALAR, value);
}
int DbClearGroupScalar(int groupId) { return grpResDispOne(groupId, -1, 0, -1, -1); }

int DbSetGroupResultVector(int groupId, int value) {
  return grpResDispInform(grpResDispOne(groupId, -1, -1, -1, value), groupId, DB_GRP_ATTR_RESULT_VECTOR, value);
}
int DbClearGroupResultVector(int groupId) { return grpResDispOne(groupId, -1, -1, -1, 0); }

int DbSetGroupMarker(int groupId, int markerId) { return grpResDispOne(groupId, -1, -1, markerId, -1); }
int DbClearGroupMarker(int groupId) { return grpResDispOne(groupId, -1, -1, 0, -1); }

int DbBulkPostLoadVector(int count, const int* groupIds, int markerId) {
  return DbUpdateGroupsResultDisplay(groupIds, count, -1, -1, markerId, -1);
}

int DbBulkPostLbcMarker(int count, const int* groupIds, int markerId) {
  return DbUpdateGroupsResultDisplay(groupIds, count, -1, -1, markerId, -1);
}

int DbBulkPostMarkerExceptNamed(int count, const int* groupIds, int markerId, const char* markerName) {
  (void)DbGetGroup(nullptr);
  int status = 0;
  for (int i = 0; i < count; ++i) {
    DbGroupRecord record{};
    record.id = groupIds[i];
    status = DbGetGroup(&record);
    // Every early exit from an iteration leaves its status to be overwritten by the next group, so
    // only the last group decides the result.
    if (status != 0) continue;
    try {
      KdbRef<Marker> current;
      KdbResult r = Marker::lookup(current, record.crntMarkerId);
      // A group whose current marker cannot be looked up is skipped, not posted.
      if (!r.isOk()) {
        status = r.value();
        continue;
      }
      // The comparison is exact and case-sensitive. A null markerName excludes no group.
      if (markerName && std::strcmp(current->name().c_str(), markerName) == 0) continue;
    } catch (const KdbException& e) {
      status = e.result().value();
      continue;
    }
    status = DbUpdateGroupsResultDisplay(&groupIds[i], 1, -1, -1, markerId, -1);
  }
  return status;
}

int DbGroupResetCurrentMarker(int markerId) {
  if (!Db::m_current) return kdbNoDatabase;
  // The cached group record may show the marker.
  (void)DbGetGroup(nullptr);
  try {
    KdbIter<Group> groups;
    KdbResult r = Db::m_current->getAll(groups, Group::entity);
    // The assignment in the condition keeps the result that ended the walk, so the code after the
    // loop can tell the normal end from a failure.
    for (KdbRef<Group> group; r.isOk() && (r = groups.next(group)).isOk();) {
      KdbRef<Marker> shown = group->crntMarker();
      if (shown.isNull() || shown->id() != markerId) continue;
      KdbResult cleared = group->set_crntMarker_null();
      if (cleared.isOk()) cleared = group.update();
      // Stops at the first group that cannot be cleared; the groups handled before it have already
      // been updated.
      if (!cleared.isOk()) return cleared.value();
    }
    // Running off the cursor is the normal end, and finding no group at all also counts as
    // success.
    if (r == KdbResult(kdbEndOfCursor) || r == KdbResult(kdbNotFound)) return 0;
    return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

int DbInsertLbcMarkerInMarker(int markerId, int count, const int* lbcIds) {
  try {
    KdbRef<Marker> marker;
    // Any failed lookup, not just a missing marker, gives this status.
    if (!Marker::lookup(marker, markerId).isOk()) return DB_STS_MEM_NO_RECORD;
    KdbResult r;
    for (int i = 0; r.isOk() && i < count; ++i) {
      KdbRef<LbcMarkerInMarker> link;
      // Indexes from the back: with count 3 and ids 10, 20, 30 the rows go in as 30, 20, 10. The
      // first failing insert ends the loop through r.isOk().
      r = LbcMarkerInMarker::insert(link, marker, static_cast<std::int32_t>(lbcIds[count - 1 - i]));
    }
    if (r == KdbResult(kdbDuplicate)) return DB_STS_DUPLICATE;
    return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}
