// Coordinate frames as a whole: walks in id order and over posted frames,
// the current frame, results coordinate systems and printed dumps.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/node/dbnode.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr int cwStsNoWalk = 13000085;
constexpr int cwStsEndOfWalk = 13000117;

// Walk in id order: a sorted snapshot of (id) values and a position.
struct CwIdWalk {
  // The ids are copied out when the walk starts, so frames created or deleted afterwards do not
  // change it, and an id handed out later may belong to a frame that is gone by then.
  std::vector<int> ids;
  // Index of the id to hand out next; equal to ids.size() once every id has been given.
  std::size_t position = 0;
  // Tells a walk over no frames (open, ends at once) from no walk at all (13000085).
  bool open = false;
} cwIdWalk;

// Walk over posted frames.
struct CwPostedWalk {
  // Unlike the id walk, this one keeps a live iterator between calls, so it must be emptied both
  // at the end and before a restart.
  KdbIter<CoordinateFrame> it;
  bool open = false;
} cwPostedWalk;

// Status of a failed fetch in the posted walk, which passes negative codes only; the end of the
// walk is handled by the caller.
int cwFetchStatus(int sqlCode) {
  return DB_ACCESS_STATUS(sqlCode, "DbAbort during fetch - coordinate_frame table",
                          "DbAlert during select - coordinate_frame table", 0);
}

// Fetches the control information stored under auto id 1. Without a current database the result is
// kdbNotFound, so callers handle it through their usual status check.
KdbResult cwControlInfo(KdbRef<ControlInfo>& info) {
  if (!Db::m_current) return KdbResult(kdbNotFound, -1);
  return Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity);
}

// Prints one frame as the dumps show it.
void cwPrintFrame(const KdbRef<CoordinateFrame>& frame) {
  const KdbRef<Transform> t = frame->transform();
  // A frame without a transform prints nothing, not even its id and label.
  if (t.isNull()) return;
  const KdbFixedArray<double> matrix = t->matrix();
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = DbDoubleToFloat(matrix.get(i));
  std::printf("Coord ID              : %d\n", frame->id());
  std::printf("Coord Label           : %d\n", frame->label());
  std::printf("Type                  : %d\n", frame->cfType());
  // The 4 x 4 matrix is stored row by row: the axes are the first three values of rows 0 to 2
  // (from 0, 4 and 8) and the origin is in row 3 (12 to 14). The fourth column is not printed.
  std::printf("Origin Coordinates    : %f %f %f\n", m[12], m[13], m[14]);
  std::printf("Rotation Matrix       : %f %f %f\n", m[0], m[1], m[2]);
  std::printf("                        %f %f %f\n", m[4], m[5], m[6]);
  std::printf("                        %f %f %f\n", m[8], m[9], m[10]);
  std::printf("Working Plane         : %d\n", frame->workingPlane());
  std::printf("Posted                : %d\n", frame->posted());
  std::printf("\n");
}

}  // namespace

// Starting again discards a walk in progress, since there is one shared snapshot. The return is 0
// even when the read fails; the outcome is in DbLastSqlCode, and the walk then covers only the ids
// collected so far.
int DbGetAllCoordFrameIds() {
  cwIdWalk.ids.clear();
  cwIdWalk.position = 0;
  KdbIter<CoordinateFrame> it;
  KdbResult r = CoordinateFrame::getAll(it);
  if (r.isOk()) {
    cwIdWalk.ids.reserve(static_cast<std::size_t>(it.getCount()));
    KdbRef<CoordinateFrame> frame;
    while ((r = it.next(frame)).isOk()) cwIdWalk.ids.push_back(frame->id());
    // Running off the end is how a complete read finishes, so it is turned into success before the
    // code is recorded.
    if (r == KdbResult(kdbEndOfCursor)) r = KdbResult();
    // Ascending order comes from this sort; the order in which getAll delivers frames does not
    // matter.
    std::sort(cwIdWalk.ids.begin(), cwIdWalk.ids.end());
  }
  it.empty();
  DbLastSqlCode = r.SQLCode();
  cwIdWalk.open = true;
  return 0;
}

int DbGetNextCoordFrameId(int* id) {
  if (!cwIdWalk.open) return cwStsNoWalk;
  // The end closes the walk: this call returns 13000117 and the next one 13000085, until
  // DbGetAllCoordFrameIds is called again. *id is left as it was.
  if (cwIdWalk.position >= cwIdWalk.ids.size()) {
    cwIdWalk.ids.clear();
    cwIdWalk.position = 0;
    cwIdWalk.open = false;
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return cwStsEndOfWalk;
  }
  *id = cwIdWalk.ids[cwIdWalk.position++];
  DbLastSqlCode = 0;
  return 0;
}

int DbGetAllLpCoordFrames() {
  try {
    // An unfinished walk still holds its iterator, which is emptied before being set up again.
    if (cwPostedWalk.open) cwPostedWalk.it.empty();
    CoordinateFramep_i key;
    // Only field 0 of the key is filled, with 1, the flag value of posted frames.
    KdbResult r = key.setField(0, 1);
    if (r.isOk()) r = CoordinateFrame::initIterator(cwPostedWalk.it, key, 1);
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  cwPostedWalk.open = true;
  return 0;
}

int DbGetNextLpCoordFrame(int* id) {
  if (!cwPostedWalk.open) return cwStsNoWalk;
  try {
    KdbRef<CoordinateFrame> frame;
    const KdbResult r = cwPostedWalk.it.next(frame);
    if (r.isOk()) {
      *id = frame->id();
      DbLastSqlCode = 0;
      return 0;
    }
    // A negative code is a database error and leaves the walk open; any other failure counts as
    // the end and closes it.
    if (r.SQLCode() < 0) return cwFetchStatus(r.SQLCode());
    cwPostedWalk.open = false;
    cwPostedWalk.it.empty();
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return cwStsEndOfWalk;
  }
  DB_CATCH_RETURN_ZERO
  return cwPostedWalk.open ? 0 : cwStsEndOfWalk;
}

int DbGetCurrentCoordFrame(int* label) {
  *label = 0;
  // Declared outside the first try block because the second one uses it to look the frame up.
  KdbRef<CoordinateFrame> current;
  try {
    KdbRef<ControlInfo> info;
    const KdbResult r = cwControlInfo(info);
    if (r.isOk()) current = info->currentCoordinateFrame();
    const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - control_info table",
                                    "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
    if (st) return st;
  }
  DB_CATCH_RETURN_ZERO
  try {
    KdbRef<CoordinateFrame> frame;
    // An unset reference is turned into not found, so it gives 13000056 just as a reference to a
    // vanished frame does, with *label still 0.
    const KdbResult r = current.isNull() ? KdbResult(kdbNotFound) : CoordinateFrame::lookup(frame, current->id());
    if (r.isOk()) *label = frame->label();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - coord frame table",
                            "DbAlert during select - coord frame table", DB_STS_COORD_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbSetCurrentCoordFrame(int label) {
  KdbRef<CoordinateFrame> frame;
  try {
    // The label is resolved before the control information is touched, so an unknown label returns
    // with the current frame unchanged.
    const KdbResult r = kdbLookupKey(frame, CoordinateFramelabel(label), Db::m_current);
    const int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select coord frame table",
                                    "DbAlert during select coord frame table", DB_STS_COORD_NOT_FOUND);
    if (st) return st;
  }
  DB_CATCH_RETURN_ZERO
  try {
    KdbRef<ControlInfo> info;
    KdbResult r = cwControlInfo(info);
    int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - control_info table",
                              "DbAlert during update - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
    if (st) return st;
    if (!r.isOk()) return 0;
    r = info->set_currentCoordinateFrame(frame);
    // The record is written only if the setter succeeded; the status below reports whichever step
    // ran last.
    if (r.isOk()) r = info.update();
    st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - control_info table",
                          "DbAlert during update - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
    if (st) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Reads the existing systems one by one and returns the first match, so repeated requests share
// one record. Only when the scan finds none is a new one inserted.
int DbCreateResCoordFrame(DbResCoordFrameRecord* record) {
  try {
    KdbIter<ResultsCoordSys> it;
    KdbResult r = ResultsCoordSys::getAll(it);
    KdbRef<ResultsCoordSys> row;
    while (r.isOk() && (r = it.next(row)).isOk()) {
      // Equality without a tolerance: 30.0 and 30.5 differ, while 0.0 and -0.0 match.
      const auto same = [](float a, float b) { return !(a < b) && !(a > b); };
      if (row->projCid() == record->projCid && row->projAxis() == record->projAxis &&
          row->flipNormal() == record->flipNormal && same(row->cidAngle1(), record->angle1) &&
          same(row->cidAngle2(), record->angle2) && same(row->cidAngle3(), record->angle3)) {
        record->id = row->id();
        it.empty();
        return 0;
      }
    }
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  int newId = 1;
  try {
    ResultsCoordSysid key;
    KdbRef<ResultsCoordSys> last;
    // One above the largest id in use: with ids 3 and 7 the new one is 8, and gaps are not
    // refilled. With no record it stays 1.
    if (ResultsCoordSys::lookupMax(key, 0, last).isOk()) newId = last->id() + 1;
    KdbRef<ResultsCoordSys> row;
    KdbResult r = ResultsCoordSys::insert(row, newId);
    if (r.isOk()) {
      (void)row->set_projCid(record->projCid);
      (void)row->set_projAxis(static_cast<int16_t>(record->projAxis));
      (void)row->set_flipNormal(static_cast<int16_t>(record->flipNormal));
      (void)row->set_cidAngle1(record->angle1);
      (void)row->set_cidAngle2(record->angle2);
      (void)row->set_cidAngle3(record->angle3);
      r = row.update();
    }
    const int st = DB_ACCESS_STATUS(
        r.SQLCode(), "DbAbort in DbCreateResCoordFrame during insert - coordinate_frame table",
        "DbAlert in DbCreateResCoordFrame during insert - coordinate_frame table", DB_ACCESS_NOT_FOUND_ALERTS);
    // A failure returns here, before record->id is set, so the caller's id changes only on
    // success.
    if (st) return st;
  }
  DB_CATCH_RETURN_ZERO
  record->id = newId;
  return 0;
}

int DbCreateResCoordFrameF(int* id, int projCid, int projAxis, int flipNormal, const float angles[3]) {
  DbResCoordFrameRecord record{0, projCid, projAxis, flipNormal, angles[0], angles[1], angles[2]};
  const int st = DbCreateResCoordFrame(&record);
  // *id is written only on success.
  if (st == 0) *id = record.id;
  return st;
}

int DbGetResCoordFrame(DbResCoordFrameRecord* record) {
  try {
    KdbRef<ResultsCoordSys> row;
    const KdbResult r = ResultsCoordSys::lookup(row, record->id);
    // When the id is unknown, the other fields of the record keep their values.
    if (r.isOk()) {
      record->projCid = row->projCid();
      record->projAxis = row->projAxis();
      record->flipNormal = row->flipNormal();
      record->angle1 = row->cidAngle1();
      record->angle2 = row->cidAngle2();
      record->angle3 = row->cidAngle3();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError in DbGetResCoordFrame during get - results_coord_sys table",
                            "DbAlert in DbGetResCoordFrame during get - results_coord_sys table", DB_STS_MEM_NO_RECORD);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbDumpCoord(int label) {
  std::printf("\n ------ dumpCoord( %d ) ------\n", label);
  int id = 0;
  // An unknown label leaves just the heading in the output, and the return is still 0.
  if (DbGetCoordFrameIdByLabel(label, &id) == 0 && id != 0) {
    KdbRef<CoordinateFrame> frame;
    const KdbResult r = CoordinateFrame::lookup(frame, id);
    DbLastSqlCode = r.SQLCode();
    if (r.isOk()) cwPrintFrame(frame);
  }
  std::fflush(stdout);
  return 0;
}

int DbDumpCoordById(int id) {
  std::printf("\n ------ dumpCoordById( %d ) ------\n", id);
  // A negative id matches neither branch and prints only the heading.
  if (id > 0) {
    KdbRef<CoordinateFrame> frame;
    const KdbResult r = CoordinateFrame::lookup(frame, id);
    DbLastSqlCode = r.SQLCode();
    if (r.isOk()) cwPrintFrame(frame);
  } else if (id == 0) {
    KdbIter<CoordinateFrame> it;
    KdbResult r = CoordinateFrame::getAll(it);
    KdbRef<CoordinateFrame> frame;
    while (r.isOk() && (r = it.next(frame)).isOk()) cwPrintFrame(frame);
    it.empty();
    // Holds the code of the result that stopped the loop, which after a full pass is the end of
    // the cursor rather than a success.
    DbLastSqlCode = r.SQLCode();
  }
  std::fflush(stdout);
  return 0;
}

int DbDumpAllCoords() {
  std::printf("\n ------ dumpAllCoords() ------\n");
  KdbIter<CoordinateFrame> it;
  KdbResult r = CoordinateFrame::getAll(it);
  DbLastSqlCode = r.SQLCode();
  if (r.isOk()) {
    std::printf("Coords (id,label)   : ");
    KdbRef<CoordinateFrame> frame;
    int printed = 0;
    while ((r = it.next(frame)).isOk()) {
      // Five pairs to a line: the break comes before the 6th, 11th and so on, never before the
      // first.
      if (printed > 0 && printed % 5 == 0) std::printf("\n                      ");
      std::printf("( %d, %d ), ", frame->id(), frame->label());
      ++printed;
    }
    std::printf("\n");
  }
  it.empty();
  std::fflush(stdout);
  return 0;
}
