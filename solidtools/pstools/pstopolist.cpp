/*
 * Writes points to the database, reusing one that already stands at the same place, and walks pick
 * lists sublist by sublist. AsmDbWriteGrid prepares a complete new record first, then settles a
 * clash of ids, searches for a close point, and either inserts the record or releases it in favour
 * of the point found. The list readers share the handle and the done flag, which the caller keeps
 * between calls. ASM_U_LP_GET_POINTS leaves the list on the point it read, and
 * ASM_U_LP_END_GEOMETRY_CREATION moves it on once the caller has created its entity.
 */
#include "solidtools/pstools/pstopolist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "sgm/sgmlabelpolicy.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmwrite.h"
#include "utilities/blt/refstring.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/appbyref.h"
#include "utilities/sys/applist.h"

namespace {

constexpr int kBlockApp = 7;
constexpr int kNoMemory = 1000025;
constexpr int kIdentical = 1000040;
constexpr int kReplaceable = 1000035;
constexpr int kKept = 1000064;
constexpr int kDuplicateSignWord = 52054;
constexpr int kPointForm = 10;
constexpr int kPointWords = 6;
constexpr int kReplaceByte = 8;
constexpr int kNoActiveGroup = 13000008, kNoViewport = 13000014;

// The list processor's statuses, attribute codes and value types.
constexpr int kListExhausted = 14000015;
constexpr int kNotOfClass = 14000010;
constexpr int kNoAttribute = 14000013;
constexpr int kPointClass = 516;
constexpr int kAttrId = 1, kAttrLabel = 2, kAttrGeometry = 3, kAttrValue = 29;
constexpr int kTypeInt = 1, kTypeReal = 5;

void* zeroBlock(int bytes, int* status) {
  *status = 0;
  void* block = MEM_ALLOC(kBlockApp, static_cast<unsigned>(bytes));
  if (!block) {
    *status = kNoMemory;
    return nullptr;
  }
  std::memset(block, 0, static_cast<std::size_t>(bytes));
  return block;
}

int report(int line, int status) {
  return SgmReportStatus("solidtools/pstools/pstopolist.cpp", line, "*status", status);
}

// Words of a point record read or written here: its id, label, replace mark and geometry key.
constexpr int kRecordWords = (DB_POINT_GEOM_KEY + static_cast<int>(sizeof(RecordKey)) + 3) / 4;
// Records are checked for kRecordWords words before they are touched, so the replace mark has to
// lie inside that length.
static_assert(kReplaceByte < kRecordWords * 4);

// The first `need` words of the entity-heap block at `key`, checked against its block and page; null
// (with the status, when asked for) when the block is not there or holds fewer words.
int32_t* words(RecordKey key, int need, int* status = nullptr) {
  int32_t* a = nullptr;
  const int st = dbBlockWords(key, need, 1, &a);
  if (status) *status = st;
  return st == 0 ? a : nullptr;
}

RecordKey keyAt(const int32_t* record, int byteOffset) {
  RecordKey k{0, 0};
  // Copied bytewise, because the key's offset in the record need not suit the alignment of
  // RecordKey.
  std::memcpy(&k, reinterpret_cast<const char*>(record) + byteOffset, sizeof k);
  return k;
}

// Without a current viewport or group nothing is joined.
void joinCurrentGroup(int pointId) {
  int group = 0;
  if (int st = DbGetCurrentGroupId(&group)) {
    if (st != kNoActiveGroup && st != kNoViewport) (void)report(__LINE__, st);
    return;
  }
  if (group <= 0) return;
  const DbGroupEntity member{1, pointId, 0};
  // A failure here is reported but not passed on: the point is already stored and the caller's
  // status stays as it was.
  if (int st = DbAddEntityToGroup(&member, group)) (void)report(__LINE__, st);
}

// Fills a field of exactly 24 characters with blanks behind the name and no terminating zero.
// LP_SUBLIST_ATTRIBUTE_GET takes up all 24, so the result must be passed with its length.
void pad(const char* name, char out[24]) {
  std::memset(out, ' ', 24);
  std::memcpy(out, name, std::min<std::size_t>(std::strlen(name), 24));
}

void reportList(const int* show, const char* caller, int callerLength, const char* callee, int status) {
  char padded[24];
  pad(callee, padded);
  AppReportError(show, caller, callerLength, padded, 24, caller, callerLength, &status);
}

void message(int code, int type, const int* ints, const char* text, int width) {
  const int appl = 1000000;
  (void)MSG_TO_FORM(&code, &type, &appl, ints, nullptr, text, width);
}

// Three reals of an attribute of the current sublist; a value of fewer
// reals counts as missing.
int asmLpPointAttribute(const int* handle, int code, float point[3]) {
  const int real = kTypeReal, bytes = 3 * static_cast<int>(sizeof(float));
  float xyz[3] = {0, 0, 0};
  int length = 0;
  if (int st = LP_SUBLIST_ATTRIBUTE_GET(handle, &code, &real, &bytes, xyz, &length)) return st;
  if (length != bytes) return kNoAttribute;
  // The caller's point is written only after a complete read; a failed one leaves it untouched.
  std::copy(xyz, xyz + 3, point);
  return 0;
}

// The number that names the current sublist's entity: its Id, else its
// Label. 0 when it has neither.
int asmLpSublistNumber(const int* handle, int* number) {
  const int integer = kTypeInt, bytes = static_cast<int>(sizeof(int));
  for (const int code : {kAttrId, kAttrLabel}) {
    int length = 0;
    if (LP_SUBLIST_ATTRIBUTE_GET(handle, &code, &integer, &bytes, number, &length) == 0 && length == bytes) return 1;
  }
  return 0;
}

}  // namespace

void* AsmDbAllocBlock40(int* status) { return zeroBlock(40, status); }
void* AsmDbAllocBlock68(int* status) { return zeroBlock(68, status); }
void* AsmDbAllocBlock68B(int* status) { return zeroBlock(68, status); }
void* AsmDbAllocBlock56(int* status) { return zeroBlock(56, status); }

void AsmDbWriteGrid(const float xyz[3], float tolerance, int replace, int* id, int* acceptAll, int* refuseAll,
                    int* duplicateAll, int* refuseDuplicateAll, int word2, int* kind, RecordKey* key, int* status) {
  *status = 0;
  *kind = 0;
  const int sign = word2 == kDuplicateSignWord ? -1 : 1;
  // The two special ids have to be noted before id is cleared, since from here on 0 means that no
  // id was asked for.
  const bool reportReuse = *id == ASM_GRID_ID_REPORT_REUSE, noHidden = *id == ASM_GRID_ID_NO_HIDDEN;
  if (reportReuse || noHidden) *id = 0;
  // A copy, because the transformation works in place and xyz belongs to the caller. In replace
  // mode the coordinates are taken as already placed.
  float p[3] = {xyz[0], xyz[1], xyz[2]};
  if (!replace) (void)SgmDbApplyGlobalTransform(1, p);

  // The new record, not yet inserted.
  const RelationMethods* m = dbRelMethods(DB_REL_POINT);
  RecordKey fresh{0, 0};
  if (int st = m->allocate(0, &fresh)) {
    *status = report(__LINE__, st);
    return;
  }
  // Until the record is inserted this function owns it, so each path that leaves without using it
  // has to release it here.
  const auto drop = [&] { (void)m->release(&fresh); };
  int32_t* rec = words(fresh, kRecordWords);
  if (!rec) {
    *status = report(__LINE__, kNoMemory);
    return drop();
  }
  rec[1] = *id;
  reinterpret_cast<unsigned char*>(rec)[kReplaceByte] = 0;
  // The first call made the record itself; this one adds room for the geometry, whose key is then
  // read from the record. The record's address is fetched again afterwards instead of trusting the
  // one from before the allocation.
  if (int st = m->allocate(kPointWords, &fresh)) {
    *status = report(__LINE__, st);
    return drop();
  }
  rec = words(fresh, kRecordWords);
  int32_t* blob = rec ? words(keyAt(rec, DB_POINT_GEOM_KEY), kPointWords) : nullptr;
  if (!blob) {
    *status = report(__LINE__, kNoMemory);
    return drop();
  }
  blob[0] = kPointForm;
  blob[1] = kPointWords;
  blob[2] = word2;
  // The three coordinates follow the three header words, which makes up the 6 words of
  // kPointWords.
  std::memcpy(blob + 3, p, sizeof p);

  // This comes before the search for close points; otherwise the point about to be replaced could
  // be found as a neighbour of its own successor. A refusal (1000064) is handed back without a
  // report.
  if (*id > 0 && !replace) {
    const int st = SgmDbEntityExistsOk(1, *id, acceptAll, refuseAll);
    if (st == kReplaceable) {
      if (int del = DbDeletePointByLabel(*id)) {
        *status = report(__LINE__, del);
        return drop();
      }
    } else if (st == kKept) {
      *status = st;
      return drop();
    } else if (st != 0) {
      *status = report(__LINE__, st);
      return drop();
    }
  }

  int count = 0;
  // The first call, without arrays, only gives the count by which the arrays of the second are
  // sized.
  if (int st = SgmUGetClosePoints(p, tolerance, 1, 0, 0, &count, nullptr, nullptr)) {
    *status = report(__LINE__, st);
    return drop();
  }
  int found = 0;
  if (count > 0) {
    std::vector<int> ids(static_cast<std::size_t>(count));
    std::vector<float> d(static_cast<std::size_t>(count));
    if (int st = SgmUGetClosePoints(p, tolerance, 0, 0, 1, &count, ids.data(), d.data())) {
      *status = report(__LINE__, st);
      return drop();
    }
    // Only the first id returned is considered; found stays 0 when no point is near.
    found = ids[0];
  }

  int pointId = 0;
  // Inserts the prepared record and reads back the id and label it was given. A failure up to the
  // insertion releases the record; after it the record belongs to the database and is left there.
  const auto insertFresh = [&]() -> bool {
    int32_t* made = words(fresh, kRecordWords);
    if (!made) {
      *status = report(__LINE__, kNoMemory);
      drop();
      return false;
    }
    // Remembers that the point was written in replace mode; the branch for hidden points reads
    // this mark to choose how a point is modified.
    reinterpret_cast<unsigned char*>(made)[kReplaceByte] = static_cast<unsigned char>(replace ? 1 : 0);
    if (int st = m->insert(&fresh)) {
      *status = report(__LINE__, st);
      drop();
      return false;
    }
    const int32_t* inserted = words(fresh, kRecordWords);
    if (!inserted) {
      *status = report(__LINE__, kNoMemory);
      return false;
    }
    int label = 0;
    if (int st = DbGetPointLabelFromId(inserted[0], &label)) {
      *status = report(__LINE__, st);
      return false;
    }
    pointId = inserted[0];
    *id = label;
    *key = fresh;
    return true;
  };

  // Three outcomes follow: no point near, so the record is inserted; a stored point near, which is
  // reused or duplicated; or a hidden one, which is given a label.
  if (found == 0) {
    if (!insertFresh()) return;
  } else {
    *kind = ASM_GRID_KIND_COINCIDENT;
    int label = 0;
    RecordKey existing{0, 0};
    // A hidden point reads with a negative label.
    if (int st = DbGetPointLabelFromId(found, &label); st != 0 && st != DB_STS_GEOM_NO_LABEL) {
      *status = report(__LINE__, st);
      return drop();
    }
    if (int st = mDbFindPoint(found, &existing)) {
      *status = report(__LINE__, st);
      return drop();
    }
    if (label >= 0) {
      // Replace mode reuses the stored point without asking about duplicates, and reports 1000040
      // only if the caller passed -53 as the id.
      if (replace) {
        drop();
        *id = label;
        *key = existing;
        *status = reportReuse ? kIdentical : 0;
        pointId = found;
      } else if (SgmDbDuplicateGeometry(sign, label, duplicateAll, refuseDuplicateAll) != 0) {
        if (!insertFresh()) return;
      } else {
        drop();
        *id = label;
        *key = existing;
        *status = kIdentical;
        pointId = found;
      }
    } else {
      *key = existing;
      // The caller does not want hidden points: the new record is released and the function leaves
      // before the current group is joined.
      if (noHidden) {
        drop();
        *id = -1;
        *status = kIdentical;
        return;
      }
      if (*id == 0) {
        if (int st = DbQueryNextPointLabel(id)) {
          *status = report(__LINE__, st);
          return drop();
        }
      }
      int recordSt = 0;
      const int32_t* old = words(existing, kRecordWords, &recordSt);
      if (!old) {
        *status = report(__LINE__, recordSt);
        return drop();
      }
      const bool marked = reinterpret_cast<const unsigned char*>(old)[kReplaceByte] != 0;
      const int mode = !replace && marked ? 3 : 1;
      // The hidden point keeps its record and gets the label in id. If point 812 is found, id is 0
      // and the next label is 41, then 812 is modified to carry 41, id returns 41 and 812 joins
      // the group.
      if (int st = SgmDbModifyPoint(mode, found, *id, 0, 0, 0, nullptr)) {
        *status = report(__LINE__, st);
        return drop();
      }
      drop();
      pointId = found;
    }
  }
  // The group takes the internal id, not the label, which is why pointId is carried separately
  // from id.
  joinCurrentGroup(pointId);
}

void ASM_U_LP_GET_ENTITY_LABEL(const int* handle, const char* caller, int callerLength, int* done, const int* show,
                               int* label, int* status) {
  *status = 0;
  if (*done) {
    *label = 0;
    return;
  }
  const int code = kAttrValue, type = kTypeInt, size = 4;
  int length = 0;
  // A failed read does not end the call: the list still moves on, so the next call meets the next
  // sublist.
  if (int st = LP_SUBLIST_ATTRIBUTE_GET(handle, &code, &type, &size, label, &length)) {
    reportList(show, caller, callerLength, "LP_SUBLIST_ATTRIBUTE_GET", st);
    *status = st;
  }
  if (*label < 0) {
    message(1000232, 2, label, nullptr, 0);
    *label = 0;
  }
  // Reaching the end sets done for the next call, while the label just read is still valid. A
  // caller has to use the label before it tests done.
  const int st = LP_SUBLIST_NEXT(handle);
  if (st == kListExhausted) {
    *done = 1;
  } else if (st != 0) {
    reportList(show, caller, callerLength, "LP_SUBLIST_NEXT", st);
    *status = st;
  }
}

void ASM_U_LP_GET_POINTS(const char* caller, int callerLength, const char* pick, int pickLength, int* first,
                         const int* show, int* done, int* handle, float point[3], int* status) {
  *status = 0;
  // The pick string is evaluated once. The flag is cleared only after success, so a failed
  // evaluation is tried again on the next call.
  if (*first) {
    const int option = 6;
    if (int st = APP_GET_HANDLE(pick, pickLength, &option, show, handle)) {
      *status = st;
      return;
    }
    *first = 0;
  }
  for (;;) {
    const int mask = kPointClass;
    int type = 0;
    const int st = LP_SUBLIST_TYPE(handle, &mask, &type);
    if (st == 0) {
      const int got = asmLpPointAttribute(handle, kAttrGeometry, point);
      // Returns without moving the list. Calling again before ASM_U_LP_END_GEOMETRY_CREATION would
      // read the same point a second time.
      if (got == 0) return;
      int number = 0;
      // Missing coordinates get the message with a number only if the sublist has an Id or Label
      // to name it; otherwise the failure is reported like the others below.
      if (got == kNoAttribute && asmLpSublistNumber(handle, &number)) {
        message(1000001, 4, &number, nullptr, 0);
        *status = -1;
        return;
      }
      reportList(show, caller, callerLength, "LP_SUBLIST_ATTRIBUTE_GET", got);
      *status = got;
      return;
    }
    // Only a sublist of another class is passed over; other failures of the type query end the
    // call with their status and no report.
    if (st != kNotOfClass) {
      *status = st;
      return;
    }
    message(1000054, 2, nullptr, "Point", 5);
    const int next = LP_SUBLIST_NEXT(handle);
    if (next == kListExhausted) {
      *done = 1;
      return;
    }
    if (next != 0) {
      reportList(show, caller, callerLength, "LP_SUBLIST_NEXT", next);
      *status = next;
      return;
    }
  }
}

void ASM_U_LP_END_GEOMETRY_CREATION(int* status, const int* handle, const char* caller, int callerLength,
                                    const int* show, int* done) {
  // With the list already at its end there is nothing to move, and an earlier status is cleared as
  // well.
  if (*done) {
    *status = 0;
    return;
  }
  // A reused point (1000040) counts as created, so the list goes on and the status becomes 0 if
  // the move succeeds.
  if (*status != 0 && *status != kIdentical) {
    *done = 1;
    return;
  }
  const int st = LP_SUBLIST_NEXT(handle);
  if (st == 0) {
    *status = 0;
  } else if (st == kListExhausted) {
    *done = 1;
    *status = 0;
  } else {
    *done = 1;
    *status = st;
    reportList(show, caller, callerLength, "LP_SUBLIST_NEXT", st);
  }
}
