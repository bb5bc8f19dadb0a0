// Load-case and job bindings: script wrappers and their registration table.
#include "bindings/db/dbflcblt.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "bindings/common/dbblt.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lc/dbastep.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblccombine.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/results/resload/dblcdelete.h"
#include "db/fa/lc/widlsttype.h"
#include "sm/interface/smvalue.h"

namespace {

// Room of an output list: the capacity the script asked for, bounded by the
// number of items the database holds (none when the count fails).
long flcRoom(int capacity, int counted, int n) {
  // Zero or negative values on either side give no room, so the result is never negative. With
  // counted 0, capacity 10 and n 4 the room is 4; with capacity 3 and n 4 it is 3; with counted
  // nonzero it is 0 whatever n holds.
  if (counted != 0 || n <= 0 || capacity <= 0) return 0;
  return std::min(capacity, n);
}
// Room of a list read whole: as many items as the count function reports.
long flcAll(int counted, int n) { return counted == 0 && n > 0 ? n : 0; }
// A capacity read through an output integer before the call.
int flcCapacity(DbBltArgs& a, int k) {
  // A missing integer counts as capacity 0, for which flcRoom gives no room. The value has to be
  // taken early because the callers pass the same integer on to the database function as its count
  // output.
  const int* p = a.I(k);
  return p ? *p : 0;
}

// Load cases.
int flcLoadCasesWithLbc(DbBltArgs& a, bool scales) {
  // Serves two built-ins. Without scales the lists are integers at 2 and 3; with scales two real
  // lists are inserted at 3 and 4, which moves the last integer list to 5. The flag must match the
  // signature in the wrapper, or a list would be fetched with the wrong type.
  int n = 0;
  const long room = flcRoom(flcCapacity(a, 1), DbCountLoadCasesWithLbc(a.i(0), &n), n);
  if (!scales) return DbFGetLoadCasesWithLbc(a.i(0), a.I(1), a.ia(2, room), a.ia(3, room));
  return DbGetLoadCasesWithLbc2(a.i(0), a.I(1), a.ia(2, room), a.ra(3, room), a.ra(4, room), a.ia(5, room));
}
// Shared by the three load-case readers that take a name. Each of them uses the one result for all
// its LBC lists, since those lists run in parallel and need equal room.
long flcLbcsOf(const char* name) {
  int n = 0;
  return flcAll(DbFCountLBCByLoadCase(name, &n), n);
}
// The script arguments stand in the order of the DbFGetLoadCase parameters. The description gets
// 256 characters and the second name 80, the same widths as the by-reference entry
// DB_GET_LOAD_CASE uses.
int flcGetLoadCase(DbBltArgs& a) {
  const long room = flcLbcsOf(a.s(0));
  return DbFGetLoadCase(a.s(0), a.I(1), a.I(2), a.S(3, 256), a.I(4), a.ia(5, room), a.S(6, 80), a.R(7), a.ia(8, room));
}
// Differs from flcGetLoadCase by a real output at 2 and a real list at 7, parallel to the integer
// lists at 6 and 8. The 80-character name and the last real come after the lists here, not between
// them.
int flcGetLoadCase2(DbBltArgs& a) {
  const long room = flcLbcsOf(a.s(0));
  return DbGetLoadCase2(a.s(0), a.I(1), a.R(2), a.I(3), a.S(4, 256), a.I(5), a.ia(6, room), a.ra(7, room),
                        a.ia(8, room), a.S(9, 80), a.R(10));
}
// Takes one more input integer at 1, so every output sits one index higher than in
// flcGetLoadCase2: the description moves from 4 to 5 and the last real from 10 to 11.
int flcGetLoadCase3(DbBltArgs& a) {
  const long room = flcLbcsOf(a.s(0));
  return DbGetLoadCase(a.s(0), a.i(1), a.I(2), a.R(3), a.I(4), a.S(5, 256), a.I(6), a.ia(7, room), a.ra(8, room),
                       a.ia(9, room), a.S(10, 80), a.R(11));
}
// A load case holds each LBC once: the LBC count bounds the next one's list.
int flcNextLoadCase(DbBltArgs& a) {
  // The load-case name is an output of this call, so flcLbcsOf, which needs the name beforehand,
  // cannot be used.
  int n = 0;
  const long room = flcAll(DbFCountLbc(&n), n);
  return DbGetNextLoadCase(a.S(0, 80), a.I(1), a.I(2), a.S(3, 256), a.I(4), a.ia(5, room), a.S(6, 80), a.R(7),
                           a.ia(8, room));
}
// The integer list at 4 and the real list at 5 run in parallel, one pair for each member of the
// combination, and so share one room.
int flcGetCombine(DbBltArgs& a) {
  int n = 0;
  const long room = flcAll(DbCountLoadCaseCombineLcs(a.s(0), &n), n);
  return DbGetLoadCaseCombine(a.s(0), a.I(1), a.S(2, 256), a.I(3), a.ia(4, room), a.ra(5, room));
}

// Jobs and analysis steps.
int flcAllJobIds(DbBltArgs& a) {
  int n = 0;
  // The capacity is a plain input here, separate from the count output at 1, so it is read with
  // a.i(0) and not through flcCapacity.
  const long room = flcRoom(a.i(0), DbCountAllJobNameIds(&n), n);
  return DbGetAllJobNameIds(a.i(0), a.I(1), a.ia(2, room));
}
int flcJobListEntries(DbBltArgs& a) {
  int n = 0;
  const long room = flcRoom(flcCapacity(a, 1), DbCountJobNameListEntry(a.i(0), &n), n);
  return DbFGetJobnameListEntries(a.i(0), a.I(1), a.ia(2, room), a.ia(3, room));
}
// Only the room is passed for the text lists; the width of their elements stands in the signature,
// 80 characters for the list at 2 and 256 for the one at 4. A width changed there changes the
// layout that DbFGetAnalysisSteps writes into.
int flcAnalysisSteps(DbBltArgs& a) {
  int n = 0;
  const long room = flcRoom(flcCapacity(a, 1), DbCountAnalysisSteps(a.i(0), &n), n);
  return DbFGetAnalysisSteps(a.i(0), a.I(1), a.sa(2, room), a.ia(3, room), a.sa(4, room), a.ia(5, room));
}
// The short form of flcAnalysisSteps: it uses the same count function but fetches the two integer
// lists without the texts.
int flcAnalysisStepList(DbBltArgs& a) {
  int n = 0;
  const long room = flcRoom(flcCapacity(a, 1), DbCountAnalysisSteps(a.i(0), &n), n);
  return DbFGetAnalysisStepList(a.i(0), a.I(1), a.ia(2, room), a.ia(3, room));
}
// Job steps are written at the index of their job-list position.
int flcJobSteps(DbBltArgs& a) {
  // The job is a.i(1) and the capacity the plain input a.i(2). Because of the indexing by
  // position, the count asked for is that of the job-list entries, not that of the steps which
  // DbCountStepsForAJob reports.
  int n = 0;
  const long room = flcRoom(a.i(2), DbCountJobNameListEntry(a.i(1), &n), n);
  return DbFGetJobSteps(a.i(0), a.i(1), a.i(2), a.ia(3, room), a.ia(4, room));
}
// Fetches names and descriptions along with the integers of flcJobSteps, and takes its count from
// the job list in the same way.
int flcStepsForAJob(DbBltArgs& a) {
  int n = 0;
  const long room = flcRoom(a.i(2), DbCountJobNameListEntry(a.i(1), &n), n);
  return DbGetStepsForAJob(a.i(0), a.i(1), a.i(2), a.sa(3, room), a.ia(4, room), a.sa(5, room), a.ia(6, room));
}
// Jobs without a code are counted among all jobs.
int flcJobsForACode(DbBltArgs& a) {
  int n = 0;
  const long room = flcRoom(flcCapacity(a, 1), DbCountAllJobNameIds(&n), n);
  return DbFGetJobnamesForACode(a.i(0), a.I(1), a.sa(2, room), a.ia(3, room), a.sa(4, room), a.ia(5, room),
                                a.ia(6, room));
}

// Parameter sets.
int flcParamSetEntries(DbBltArgs& a) {
  // All five lists describe the same entries, element k of each belonging to entry k, so they
  // share one room. Two script names lead to this function through flcBltParamEntries.
  int n = 0;
  const long room = flcRoom(flcCapacity(a, 1), DbCountParamSetEntries(a.i(0), &n), n);
  return DbGetParamSetEntriesKvs(a.i(0), a.I(1), a.sa(2, room), a.ia(3, room), a.ra(4, room), a.sa(5, room),
                                 a.ia(6, room));
}
// Turns matrix dimensions into a number of values, with 0 for a dimension that is zero or
// negative.
long flcMatrixValues(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return 0;
  // The product is formed in long long because two ints can overflow: 70000 by 70000 is
  // 4900000000, beyond a 32-bit int. The limit is applied before the cast, since long may have
  // only 32 bits. A 3 by 4 matrix gives 12.
  return static_cast<long>(std::min<long long>(static_cast<long long>(rows) * cols, DB_BLT_ROOM_LIMIT));
}
// The length of the input array is derived from the two dimensions passed with it, so a 3 by 4
// matrix asks for 12 values in argument 4.
int flcCreateMatrix(DbBltArgs& a) {
  return DbFCreatePsetMatrixEntry(a.i(0), a.s(1), a.i(2), a.i(3), a.ra(4, flcMatrixValues(a.i(2), a.i(3))));
}
// The values array is an input array that receives the matrix: values
// beyond its elements go to scratch room and are dropped.
int flcGetMatrix(DbBltArgs& a) {
  int rows = 0, cols = 0;
  // A failed size query counts as a need of 0. The script array is then used directly, and the
  // status the script sees is the one from DbFGetPsetMatrixEntry.
  const long need = DbFGetPsetMatrixSize(a.i(0), a.s(1), &rows, &cols) == 0 ? flcMatrixValues(rows, cols) : 0;
  float* own = a.ra(2);
  const long have = a.n(2);
  // The common case needs no copy: the matrix fits and is written straight into the script's
  // array.
  if (need <= have) return DbFGetPsetMatrixEntry(a.i(0), a.s(1), own);
  // A need that flcMatrixValues has cut to DB_BLT_ROOM_LIMIT passes the limit once multiplied by
  // sizeof(float). A matrix that large therefore stops here and is not read into a vector shorter
  // than itself.
  if (static_cast<long long>(need) * static_cast<long long>(sizeof(float)) > DB_BLT_ROOM_LIMIT) throw std::bad_alloc();
  std::vector<float> all(static_cast<std::size_t>(need));
  // The script's values go in first so that elements the read leaves unwritten, for instance when
  // it fails, come back unchanged. With have 4 and need 6, four floats are copied in, up to six
  // are written and the first four are copied back. In this branch have is below need, so the copy
  // fits the vector.
  if (have > 0) std::memcpy(all.data(), own, static_cast<std::size_t>(have) * sizeof(float));
  const int status = DbFGetPsetMatrixEntry(a.i(0), a.s(1), all.data());
  if (have > 0) std::memcpy(own, all.data(), static_cast<std::size_t>(have) * sizeof(float));
  return status;
}

// Identifier objects travel in widget values as handles: 0 is the null
// widget, handle k the k-th slot of this table. A value that names no slot
// refers to an object of another kind, which the identifier built-ins leave
// alone.
std::vector<void*>& flcWidSlots() {
  // Built on the first call and shared by the identifier built-ins below. The table never shrinks:
  // a freed record leaves a null entry, so the handles of the other records keep their meaning.
  static std::vector<void*> slots;
  return slots;
}
// Used as a threshold: the test "slot < kFlcWidForeign" is true for the -2 of a foreign value but
// not for the -1 of the null widget.
constexpr int kFlcWidForeign = -1;
// The slot index of a handle, -1 for the null widget, kFlcWidForeign - 1
// for a value that names no live slot.
int flcWidSlot(int handle) {
  // The null widget is sorted out first because handle - 1 below would otherwise be no valid
  // index.
  if (handle == 0) return -1;
  const std::vector<void*>& slots = flcWidSlots();
  // The range tests come before the lookup and guard it. With three slots, handle 3 reads index 2,
  // while handle 4, a negative handle and the handle of an emptied slot all give -2.
  if (handle < 0 || static_cast<std::size_t>(handle) > slots.size() || !slots[static_cast<std::size_t>(handle) - 1])
    return kFlcWidForeign - 1;
  return handle - 1;
}
// Gives null both for the null widget and for a foreign value. A caller that must tell the two
// apart has to ask flcWidSlot first, as flcCreateId and flcMaxParamSetId do.
void* flcWidRecord(int handle) {
  const int slot = flcWidSlot(handle);
  return slot >= 0 ? flcWidSlots()[static_cast<std::size_t>(slot)] : nullptr;
}
// Puts the record into the widget's slot, or into a free or new one.
void flcWidKeep(int* widget, void* record) {
  // Expects a non-null record, as a null entry would count as free. It would also overwrite a
  // foreign value with a new handle, so callers turn those away beforehand.
  std::vector<void*>& slots = flcWidSlots();
  int slot = flcWidSlot(*widget);
  if (slot < 0) {
    // Takes the first free slot before growing the table. With slots A, null, C the record lands
    // at index 1 and the widget becomes 2; with A, B the search ends at index 2, a slot is added
    // and the widget becomes 3. The index is computed before push_back, which invalidates the
    // iterator.
    const auto freeSlot = std::find(slots.begin(), slots.end(), nullptr);
    slot = static_cast<int>(freeSlot - slots.begin());
    if (freeSlot == slots.end()) slots.push_back(nullptr);
  }
  slots[static_cast<std::size_t>(slot)] = record;
  *widget = slot + 1;
}
// Status of flcCreateId for a widget that holds another kind of object. DbwCreateId is not called
// then and the widget keeps its value.
constexpr int kFlcWidOtherKind = 2;
int flcCreateId(DbBltArgs& a) {
  int* widget = a.I(1);
  if (flcWidSlot(*widget) < kFlcWidForeign) return kFlcWidOtherKind;
  // The record the widget already holds, or null, goes in by address, so DbwCreateId can work on
  // it or put another in its place.
  void* record = flcWidRecord(*widget);
  const int status = DbwCreateId(a.i(0), &record);
  // Only a non-null record is kept; otherwise the widget's integer is left as it was.
  if (record) flcWidKeep(widget, record);
  return status;
}
int flcMaxParamSetId(DbBltArgs& a) {
  int* widget = a.I(0);
  // For a foreign value the query still runs, so the script gets its status, but into a local
  // record. No slot owns that record, so it is freed here, and the status returned is that of the
  // query, not of the free. The widget is not touched.
  if (flcWidSlot(*widget) < kFlcWidForeign) {
    void* other = nullptr;
    const int status = DbwGetMaxParamSetId(&other);
    DbwFreeWid(&other);
    return status;
  }
  void* record = flcWidRecord(*widget);
  const int status = DbwGetMaxParamSetId(&record);
  if (record) flcWidKeep(widget, record);
  return status;
}
// The three kinds of value end differently: the null widget returns 1, a foreign value returns 0
// and is left alone, and a live handle is freed with the status of DbwFreeWid.
int flcFreeWid(DbBltArgs& a) {
  int* widget = a.I(0);
  const int slot = flcWidSlot(*widget);
  if (slot == -1) return 1;
  if (slot < kFlcWidForeign) return 0;
  void* record = flcWidSlots()[static_cast<std::size_t>(slot)];
  const int status = DbwFreeWid(&record);
  // Whatever pointer DbwFreeWid leaves is written back. If it is null, the slot becomes free for
  // flcWidKeep and the widget turns into the null widget; if not, the handle goes on naming the
  // record.
  flcWidSlots()[static_cast<std::size_t>(slot)] = record;
  if (!record) *widget = 0;
  return status;
}
// Both the null widget and a foreign value reach DbwWidToId as a null record.
int flcWidToId(DbBltArgs& a) { return DbwWidToId(a.I(0), flcWidRecord(a.i(1))); }

// Interpreter codes of a name variable that cannot take the kind's name.
constexpr int kFlcNotString = 7000009;
// Given to a plain string whose maxLen is below kFlcWidName: 31 is refused, 32 is accepted.
constexpr int kFlcTooShort = 7000014;
// Covers constants, temporaries, read-only arguments and cells flagged read-only, and also a cell
// that yields no data pointer.
constexpr int kFlcNotVariable = 7000047;
constexpr int kFlcArray = 7000048;
// Used twice: as the length a virtual string is allocated with and as the least maxLen a plain
// string must have.
constexpr int kFlcWidName = 32;
// DbwWidListType receives a bare character pointer without a length, so every property of the
// target variable is checked here before the call.
int flcWidListType(DbBltArgs& a) {
  SmValue* cell = a.v(2);
  if (!cell || (cell->dataType & SM_TYPE_MASK) != SM_TYPE_STRING) return kFlcNotString;
  if (cell->bounds) return kFlcArray;
  // Has to precede the virtual-string branch, which allocates storage and so would change a cell
  // that may not be written.
  if (cell->storageClass == SM_CLASS_CONSTANT || cell->storageClass == SM_CLASS_TEMPORARY ||
      cell->storageClass == SM_CLASS_READONLY_ARG || (cell->flags & SM_FLAG_READONLY))
    return kFlcNotVariable;
  if (cell->flags & SM_FLAG_VIRTUAL_STRING) {
    // A nonzero status from the allocation goes back to the script as it is, and the kind is not
    // queried.
    if (const int st = SmVirtStrAllocate(cell, kFlcWidName)) return st;
  } else if (cell->maxLen < kFlcWidName) {
    return kFlcTooShort;
  }
  // Fetched after the allocation above, since a virtual string may have no storage, or other
  // storage, before it.
  char* name = static_cast<char*>(SmSymbDataPtr(cell));
  if (!name) return kFlcNotVariable;
  return DbwWidListType(a.I(0), a.I(1), name, flcWidRecord(a.i(3)));
}

// In the signatures, lower-case i, r and s go with the value readers a.i, a.r and a.s, upper-case
// I, R and S with the output accessors, and [] with the array accessors. Widgets are plain
// integers, so W is read with a.I and w with a.i. The length of an input list comes from its count
// argument: in flcBltCreateJobList a count of 5 makes a.ia(2, a.i(1)) ask for five integers. A
// changed signature needs its indexes changed too.
DB_BLT_STATUS(flcBltCountLoadCases, "I", DbCountLoadCases(a.I(0)))
DB_BLT_STATUS(flcBltCountLoadCasesWithLbc, "i I", DbCountLoadCasesWithLbc(a.i(0), a.I(1)))
DB_BLT_STATUS(flcBltAllJobNames, "", DbGetAllJobNames())
DB_BLT_STATUS(flcBltNextJobName, "S", DbGetNextJobName(a.S(0, 80)))
DB_BLT_STATUS(flcBltJobNameOfId, "i S", DbGetJobNameGivenId(a.i(0), a.S(1, 80)))
DB_BLT_STATUS(flcBltCountJobIds, "I", DbCountAllJobNameIds(a.I(0)))
DB_BLT_STATUS(flcBltAllJobIds, "i I I[]", flcAllJobIds(a))
DB_BLT_STATUS(flcBltLoadCaseId, "s I", DbGetIdGivenLoadCaseName(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltLoadCaseName, "i S", DbGetNameGivenLoadCaseId(a.i(0), a.S(1, 80)))
DB_BLT_STATUS(flcBltStepId, "i s I", DbFGetIdGivenStepName(a.i(0), a.s(1), a.I(2)))
DB_BLT_STATUS(flcBltJobId, "s I", DbGetIdGivenJobName(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltCreateJob, "s I", DbCreateJobName(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltCreateJobList, "i i i[]", DbCreateJobNameList(a.i(0), a.i(1), a.ia(2, a.i(1))))
DB_BLT_STATUS(flcBltAddLbc, "i i i", DbAddLbcToLoadCase(a.i(0), a.i(1), a.i(2)))
DB_BLT_STATUS(flcBltAddLbc2, "i i r i", DbAddLbcToLoadCase2(a.i(0), a.i(1), a.r(2), a.i(3)))
DB_BLT_STATUS(flcBltLoadCasesWithLbc, "i I I[] I[]", flcLoadCasesWithLbc(a, false))
DB_BLT_STATUS(flcBltLoadCasesWithLbc2, "i I I[] R[] R[] I[]", flcLoadCasesWithLbc(a, true))
DB_BLT_STATUS(flcBltCreateJobForACode, "i s s i I I",
              DbCreateJobNameForACode(a.i(0), a.s(1), a.s(2), a.i(3), a.I(4), a.I(5)))
DB_BLT_STATUS(flcBltCreateJobListEntry, "i i i", DbFCreateJobNameListEntry(a.i(0), a.i(1), a.i(2)))
DB_BLT_STATUS(flcBltCreateStep, "s s i I I", DbFCreateAnalysisStep(a.s(0), a.s(1), a.i(2), a.I(3), a.I(4)))
DB_BLT_STATUS(flcBltAssignLastJob, "s", DbFAssignLastJobname(a.s(0)))
DB_BLT_STATUS(flcBltUpdateStep, "i i s s I", DbFUpdateAnalysisStep(a.i(0), a.i(1), a.s(2), a.s(3), a.I(4)))
DB_BLT_STATUS(flcBltJobListEntries, "i I I[] I[]", flcJobListEntries(a))
DB_BLT_STATUS(flcBltAnalysisSteps, "i I S[](80) I[] S[](256) I[]", flcAnalysisSteps(a))
DB_BLT_STATUS(flcBltAnalysisStepList, "i I I[] I[]", flcAnalysisStepList(a))
DB_BLT_STATUS(flcBltJobSteps, "i i i I[] I[]", flcJobSteps(a))
DB_BLT_STATUS(flcBltJobInfo, "i i S S I I", DbGetJobInfo(a.i(0), a.i(1), a.S(2, 80), a.S(3, 256), a.I(4), a.I(5)))
DB_BLT_STATUS(flcBltStepInfo, "i i S S I", DbFGetStepInfo(a.i(0), a.i(1), a.S(2, 80), a.S(3, 256), a.I(4)))
DB_BLT_STATUS(flcBltLastJob, "S", DbFGetLastJobname(a.S(0, 80)))
DB_BLT_STATUS(flcBltStepsForAJob, "i i i S[](80) I[] S[](256) I[]", flcStepsForAJob(a))
DB_BLT_STATUS(flcBltJobsForACode, "i I S[](80) I[] S[](256) I[] I[]", flcJobsForACode(a))
DB_BLT_STATUS(flcBltUpdateJob, "i s s i i I", DbFUpdateJobnameForACode(a.i(0), a.s(1), a.s(2), a.i(3), a.i(4), a.I(5)))
DB_BLT_STATUS(flcBltParamEntry, "i s I R S I", DbFGetParamSetEntry(a.i(0), a.s(1), a.I(2), a.R(3), a.S(4, 256), a.I(5)))
DB_BLT_STATUS(flcBltParamEntryVstring, "i s I R v I",
              DbGetParamSetEntryVstring(a.i(0), a.s(1), a.I(2), a.R(3), a.v(4), a.I(5)))
DB_BLT_STATUS(flcBltParamEntries, "i I S[](80) I[] R[] S[](256) I[]", flcParamSetEntries(a))
DB_BLT_STATUS(flcBltCreateParamEntry, "i s i r s i",
              DbFCreateParamSetEntry(a.i(0), a.s(1), a.i(2), a.r(3), a.s(4), a.i(5)))
DB_BLT_STATUS(flcBltCreateMatrix, "i s i i r[]", flcCreateMatrix(a))
DB_BLT_STATUS(flcBltMatrixSize, "i s I I", DbFGetPsetMatrixSize(a.i(0), a.s(1), a.I(2), a.I(3)))
DB_BLT_STATUS(flcBltMatrix, "i s r[]", flcGetMatrix(a))
DB_BLT_STATUS(flcBltCountJobsForACode, "i I", DbCountJobNamesForACode(a.i(0), a.I(1)))
DB_BLT_STATUS(flcBltCountJobList, "i I", DbCountJobNameListEntry(a.i(0), a.I(1)))
DB_BLT_STATUS(flcBltCountParamEntries, "i I", DbCountParamSetEntries(a.i(0), a.I(1)))
DB_BLT_STATUS(flcBltCountJobSteps, "i i I", DbCountStepsForAJob(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(flcBltCountSteps, "i I", DbCountAnalysisSteps(a.i(0), a.I(1)))
DB_BLT_STATUS(flcBltDeleteJobList, "i", DbFDeleteJobNameList(a.i(0)))
DB_BLT_STATUS(flcBltDeleteStep, "i i", DbFDeleteAnalysisStepId(a.i(0), a.i(1)))
DB_BLT_STATUS(flcBltDeleteParamEntry, "i s", DbFDeleteParamSetEntry(a.i(0), a.s(1)))
DB_BLT_STATUS(flcBltDeleteParamEntries, "i", DbFDeleteParamSetEntries(a.i(0)))
DB_BLT_STATUS(flcBltCreateLoadCase, "s i s i i[] s r i[] I",
              DbCreateLoadCase(a.s(0), a.i(1), a.s(2), a.i(3), a.ia(4, a.i(3)), a.s(5), a.r(6), a.ia(7, a.i(3)),
                               a.I(8)))
DB_BLT_STATUS(flcBltCreateLoadCase2, "s r i s i i[] r[] i[] s r I",
              DbCreateLoadCase2(a.s(0), a.r(1), a.i(2), a.s(3), a.i(4), a.ia(5, a.i(4)), a.ra(6, a.i(4)),
                                a.ia(7, a.i(4)), a.s(8), a.r(9), a.I(10)))
DB_BLT_STATUS(flcBltModifyLoadCase, "i s i s i i[] s r i[]",
              DbFModifyLoadCase(a.i(0), a.s(1), a.i(2), a.s(3), a.i(4), a.ia(5, a.i(4)), a.s(6), a.r(7),
                                a.ia(8, a.i(4))))
DB_BLT_STATUS(flcBltModifyLoadCase2, "i s r i s i i[] r[] i[] s r",
              DbModifyLoadCase2(a.i(0), a.s(1), a.r(2), a.i(3), a.s(4), a.i(5), a.ia(6, a.i(5)), a.ra(7, a.i(5)),
                                a.ia(8, a.i(5)), a.s(9), a.r(10)))
DB_BLT_STATUS(flcBltActiveLoadCase, "S", DbFGetActiveLoadCase(a.S(0, 80)))
DB_BLT_STATUS(flcBltDeleteLoadCase, "s", DbFDeleteLoadCase(a.s(0)))
DB_BLT_STATUS(flcBltCountLbcs, "s I", DbFCountLBCByLoadCase(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltCountLbcs2, "s I", DbCountLbcByLoadCase2(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltLoadCase, "s I I S I I[] S R I[]", flcGetLoadCase(a))
DB_BLT_STATUS(flcBltLoadCase2, "s I R I S I I[] R[] I[] S R", flcGetLoadCase2(a))
DB_BLT_STATUS(flcBltLoadCase3, "s l I R I S I I[] R[] I[] S R", flcGetLoadCase3(a))
DB_BLT_STATUS(flcBltLoadCaseType, "s I", DbFGetLoadCaseType(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltAllLoadCaseNames, "", DbGetAllLoadCaseNames())
DB_BLT_STATUS(flcBltNextLoadCaseName, "S", DbGetNextLoadCaseName(a.S(0, 80)))
DB_BLT_STATUS(flcBltActivate, "s", DbFActivateLoadCase(a.s(0)))
DB_BLT_STATUS(flcBltAllLoadCases, "", DbGetAllLoadCases())
DB_BLT_STATUS(flcBltNextLoadCase, "S I I S I I[] S R I[]", flcNextLoadCase(a))
DB_BLT_STATUS(flcBltJobIdOfCode, "i s I", DbGetIdGivenJobNameCode(a.i(0), a.s(1), a.I(2)))
DB_BLT_STATUS(flcBltDeleteJob, "i", DbDeleteJobName(a.i(0)))
DB_BLT_STATUS(flcBltLcOfJobSeq, "i s i I", DbFGetLcIdGivenJobSeq(a.i(0), a.s(1), a.i(2), a.I(3)))
DB_BLT_STATUS(flcBltMaxParamSetId, "W", flcMaxParamSetId(a))
DB_BLT_STATUS(flcBltWidToId, "I w", flcWidToId(a))
DB_BLT_STATUS(flcBltWidListType, "I I v w", flcWidListType(a))
DB_BLT_STATUS(flcBltCreateId, "i W", flcCreateId(a))
DB_BLT_STATUS(flcBltFreeWid, "W", flcFreeWid(a))
DB_BLT_STATUS(flcBltCreateCombine, "s s i i[] r[] I",
              DbCreateLoadCaseCombine(a.s(0), a.s(1), a.i(2), a.ia(3, a.i(2)), a.ra(4, a.i(2)), a.I(5)))
DB_BLT_STATUS(flcBltModifyCombine, "i s s i i[] r[]",
              DbModifyLoadCaseCombine(a.i(0), a.s(1), a.s(2), a.i(3), a.ia(4, a.i(3)), a.ra(5, a.i(3))))
DB_BLT_STATUS(flcBltCombine, "s I S I I[] R[]", flcGetCombine(a))
DB_BLT_STATUS(flcBltCountCombine, "s I", DbCountLoadCaseCombineLcs(a.s(0), a.I(1)))
DB_BLT_STATUS(flcBltIsCombine, "i", DbIsLoadCaseCombine(a.i(0)))
DB_BLT_STATUS(flcBltInitCombineByLc, "i", DbInitLoadCaseCombineByLc(a.i(0)))
DB_BLT_STATUS(flcBltNextCombineByLc, "", DbNextLoadCaseCombineByLc())
DB_BLT_NONE(flcBltDoneCombineByLc, "", (DbDoneLoadCaseCombineByLc(), 0))

const DbBltRow kDbFlcBltRows[] = {
    {"db_count_load_cases", flcBltCountLoadCases},
    {"db_count_load_cases_with_lbc", flcBltCountLoadCasesWithLbc},
    {"db_get_all_job_names", flcBltAllJobNames},
    {"db_get_next_job_name", flcBltNextJobName},
    {"db_get_job_name_given_id", flcBltJobNameOfId},
    {"db_count_all_job_name_ids", flcBltCountJobIds},
    {"db_get_all_job_name_ids", flcBltAllJobIds},
    {"db_get_id_given_load_case_name", flcBltLoadCaseId},
    {"db_get_name_given_load_case_id", flcBltLoadCaseName},
    {"db_get_id_given_step_name", flcBltStepId},
    {"db_get_id_given_job_name", flcBltJobId},
    {"db_create_job_name", flcBltCreateJob},
    {"db_create_job_name_list", flcBltCreateJobList},
    {"db_add_lbc_to_load_case", flcBltAddLbc},
    {"db_add_lbc_to_load_case2", flcBltAddLbc2},
    {"db_get_load_cases_with_lbc", flcBltLoadCasesWithLbc},
    {"db_get_load_cases_with_lbc2", flcBltLoadCasesWithLbc2},
    {"db_create_job_name_for_a_code", flcBltCreateJobForACode},
    {"db_create_job_name_list_entry", flcBltCreateJobListEntry},
    {"db_create_analysis_step", flcBltCreateStep},
    {"db_assign_last_jobname", flcBltAssignLastJob},
    {"db_update_analysis_step", flcBltUpdateStep},
    {"db_get_jobname_list_entries", flcBltJobListEntries},
    {"db_get_analysis_steps", flcBltAnalysisSteps},
    {"db_get_analysis_step_list", flcBltAnalysisStepList},
    {"db_get_job_steps", flcBltJobSteps},
    {"db_get_job_info", flcBltJobInfo},
    {"db_get_step_info", flcBltStepInfo},
    {"db_get_last_jobname", flcBltLastJob},
    {"db_get_steps_for_a_job", flcBltStepsForAJob},
    {"db_get_jobnames_for_a_code", flcBltJobsForACode},
    {"db_update_jobname_for_a_code", flcBltUpdateJob},
    {"db_get_param_set_entry", flcBltParamEntry},
    {"db_get_param_set_entry_vstring", flcBltParamEntryVstring},
    {"db_get_param_set_ent_kvs", flcBltParamEntries},
    {"db_get_param_set_entries", flcBltParamEntries},
    {"db_create_param_set_entry", flcBltCreateParamEntry},
    {"db_create_pset_matrix_entry", flcBltCreateMatrix},
    {"db_get_pset_matrix_size", flcBltMatrixSize},
    {"db_get_pset_matrix_entry", flcBltMatrix},
    {"db_count_job_names_for_a_code", flcBltCountJobsForACode},
    {"db_count_job_name_list_entry", flcBltCountJobList},
    {"db_count_param_set_entries", flcBltCountParamEntries},
    {"db_count_steps_for_a_job", flcBltCountJobSteps},
    {"db_count_analysis_steps", flcBltCountSteps},
    {"db_delete_job_name_list", flcBltDeleteJobList},
    {"db_delete_analysis_step_id", flcBltDeleteStep},
    {"db_delete_param_set_entry", flcBltDeleteParamEntry},
    {"db_delete_param_set_entries", flcBltDeleteParamEntries},
    {"db_create_load_case", flcBltCreateLoadCase},
    {"db_create_load_case2", flcBltCreateLoadCase2},
    {"db_modify_load_case", flcBltModifyLoadCase},
    {"db_modify_load_case2", flcBltModifyLoadCase2},
    {"db_get_active_load_case", flcBltActiveLoadCase},
    {"db_delete_load_case", flcBltDeleteLoadCase},
    {"db_count_lbc_by_load_case", flcBltCountLbcs},
    {"db_count_lbc_by_load_case2", flcBltCountLbcs2},
    {"db_get_load_case", flcBltLoadCase},
    {"db_get_load_case2", flcBltLoadCase2},
    {"db_get_load_case3", flcBltLoadCase3},
    {"db_get_load_case_type", flcBltLoadCaseType},
    {"db_get_all_load_case_names", flcBltAllLoadCaseNames},
    {"db_get_next_load_case_name", flcBltNextLoadCaseName},
    {"db_activate_load_case", flcBltActivate},
    {"db_get_all_load_cases", flcBltAllLoadCases},
    {"db_get_next_load_case", flcBltNextLoadCase},
    {"db_get_id_given_job_name_code", flcBltJobIdOfCode},
    {"db_delete_job_name", flcBltDeleteJob},
    {"db_get_lc_id_given_job_seq", flcBltLcOfJobSeq},
    {"dbw_get_max_param_set_id", flcBltMaxParamSetId},
    {"dbw_wid_to_id", flcBltWidToId},
    {"dbw_wid_list_type", flcBltWidListType},
    {"dbw_create_id", flcBltCreateId},
    {"dbw_free_wid", flcBltFreeWid},
    {"db_create_load_case_combine", flcBltCreateCombine},
    {"db_modify_load_case_combine", flcBltModifyCombine},
    {"db_get_load_case_combine", flcBltCombine},
    {"db_count_load_case_combine_lcs", flcBltCountCombine},
    {"db_is_load_case_combine", flcBltIsCombine},
    {"db_init_load_case_combine_by_lc", flcBltInitCombineByLc},
    {"db_next_load_case_combine_by_lc", flcBltNextCombineByLc},
    {"db_done_load_case_combine_by_lc", flcBltDoneCombineByLc},
};

}  // namespace

// The row count follows the table through std::size. The names db_get_param_set_ent_kvs and
// db_get_param_set_entries share one wrapper, so a change to flcBltParamEntries affects both.
void DbFlcBltRegister() { DbBltRegisterRows(kDbFlcBltRows, static_cast<int>(std::size(kDbFlcBltRows))); }
