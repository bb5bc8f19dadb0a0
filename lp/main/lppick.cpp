// Pick records: text to record arrays through the decoder, duplicate
// removal, and record arrays back to compressed pick-list text.
#include "lp/main/lppick.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lp/decoder/lpdecoder.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "lp/util/lpstrcreate.h"
#include "results/util/ressort.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// Expands pick-list text into flat records, one per id, and turns records back into text or a
// parsed list. LpStringToPicklist walks the decoder's node chain and sizes each range with
// LpRangeCount. On the way back, LpPickRecordsToListText folds neighbours into ranges, so it
// depends on the order LpSortPickRecordIndex builds. Record arrays and plain text are allocated
// under MEM_APPL_LP, while the index and the list text come from the evaluation store's heap. The
// sort reaches its records through a file-level pointer, so two sorts must not overlap.
constexpr int lpPickRoomStep = 400;
constexpr int lpPickNoMemory = 2001082;
constexpr int lpPickTextBlock = 1024;

// Equality covers the class, subclass, id and all three context words, so the same id under
// another context is a different pick.
bool lpPickSame(const LpPickRecord& a, const LpPickRecord& b) {
  return a.parseClass == b.parseClass && a.parseSubclass == b.parseSubclass && a.parseSubclassId == b.parseSubclassId &&
         a.context[0] == b.context[0] && a.context[1] == b.context[1] && a.context[2] == b.context[2];
}

// Record array the ordering compares through.
const LpPickRecord* lpPickSortRecords = nullptr;

// Compares instead of subtracting, because a difference of two ints can overflow.
int lpPickCmp(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

int LpRangeCount(int first, int last, int step, int* count) {
  *count = 0;
  // Equal ends count as one id whatever the step is, so a step of 0 is accepted here and nowhere
  // else.
  if (first == last) {
    *count = 1;
    return 0;
  }
  // 64-bit arithmetic keeps the span and the absolute values from overflowing at the ends of the
  // int range.
  const long long span = static_cast<long long>(last) - first;
  // The step must point from first towards last: 1 to 10 with step -1 is refused.
  if (step == 0 || (span > 0) != (step > 0)) return LP_STS_NOT_A_PICKLIST;
  // Counts the ids reached without passing last: 10 to 1 by -4 gives 9 / 4 + 1 = 3, namely 10, 6
  // and 2.
  const long long n = std::llabs(span) / std::llabs(static_cast<long long>(step)) + 1;
  if (n > INT_MAX) return LP_STS_NOT_A_PICKLIST;
  *count = static_cast<int>(n);
  return 0;
}

// Works in place: the ids are sorted, then the count is replaced by what the duplicate pass
// returns.
void LpSortUniqueIds(int* count, int* ids) {
  ResSortInts(*count, ids);
  *count = ResSortUnique(*count, ids);
}

int LpStringToPicklist(const char* text, LpPickRecord** records, int* count) {
  *records = nullptr;
  *count = 0;
  LpDecoderNode* chain = nullptr;
  int nodes = 0;
  const int st = LpPicklistDecoder(text, &chain, &nodes);
  if (st != 0) {
    LpPicklistDecoderCleanUp(chain);
    return st;
  }
  // A first node lacking a class, subclass or starting id means nothing was picked: the result is
  // status 0 with null records and a count of 0.
  if (!chain || chain->classRow == 0 || chain->subclass == 0 || chain->from == 0) {
    LpPicklistDecoderCleanUp(chain);
    return 0;
  }
  // The ids of every node are counted first, so that the room grows at most
  // once: to the needed size plus 400 when 400 records do not suffice.
  int status = 0;
  long long total = 0;
  for (const LpDecoderNode* d = chain; d && status == 0; d = d->next) {
    int ids = 0;
    status = LpRangeCount(d->from, d->to, d->step, &ids);
    total += ids;
  }
  long long room = lpPickRoomStep, n = 0;
  // 400 records or fewer use the first room of 400; 401 records ask for 801.
  if (status == 0 && total > room) room = total + lpPickRoomStep;
  LpPickRecord* out = nullptr;
  if (status == 0) {
    // The allocator takes an unsigned byte count, so a larger request is not attempted and ends in
    // the no-memory status.
    if (room * static_cast<long long>(sizeof(LpPickRecord)) <= UINT_MAX)
      out = static_cast<LpPickRecord*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(room * sizeof(LpPickRecord))));
    if (!out) status = LP_STS_DECODER_NO_MEMORY;
  }
  for (const LpDecoderNode* d = chain; d && status == 0; d = d->next) {
    int ids = 0;
    // The status can be ignored because the first pass already accepted this same range.
    LpRangeCount(d->from, d->to, d->step, &ids);
    // Held in 64 bits because the step added after the last id may leave the int range.
    long long id = d->from;
    for (int k = 0; k < ids; ++k, id += d->step)
      out[n++] = {d->classRow, d->subclass, static_cast<int>(id), {d->topology[0], d->topology[1], d->topology[2]}};
  }
  LpPicklistDecoderCleanUp(chain);
  // Trims the array to the records written; if that fails, the status set here leads to the array
  // being freed below.
  if (status == 0 && room > n) {
    if (n == 0) {
      MEM_FREE(MEM_APPL_LP, out);
      out = nullptr;
    } else {
      void* shrunk = MEM_REALLOC(MEM_APPL_LP, out, static_cast<unsigned>(n * sizeof(LpPickRecord)));
      if (!shrunk)
        status = LP_STS_DECODER_NO_MEMORY;
      else
        out = static_cast<LpPickRecord*>(shrunk);
    }
  }
  if (status != 0) {
    MEM_FREE(MEM_APPL_LP, out);
    return status;
  }
  *records = out;
  *count = static_cast<int>(n);
  return 0;
}

// Reduces the records in place. Records of the eight typed classes with no first context word
// shrink to bare ids, sorted and made unique per class; the others are kept whole, in first-seen
// order, behind them. Points 7, 3, 7 and two equal whole records become points 3 and 7 plus one
// whole record, count 3.
int LpArrRemDupl(int* count, LpPickRecord* records) {
  const int n = *count;
  if (n < 1) return 0;
  // Typed classes, in their output order: (class, subclass).
  static const int typed[8][2] = {{3, 1}, {3, 3}, {3, 5}, {3, 7}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
  static const char* const names[8] = {"a_point", "a_curve",   "a_surface", "a_solid",
                                       "a_node",  "a_element", "a_mpc",     "a_conn"};
  int* ids[8] = {};
  int counts[8] = {};
  int status = 0;
  // Each list has room for n ids, since all the records may fall into one class.
  for (int k = 0; k < 8; ++k) {
    ids[k] = static_cast<int*>(MEM_ALLOC(MEM_APPL_APP, static_cast<unsigned>(n * sizeof(int))));
    if (!ids[k]) {
      const std::string text = std::string("Unable to allocate memory for ") + names[k];
      WarnUser(lpPickNoMemory, text.c_str(), "LpArrRemDupl");
      status = lpPickNoMemory;
      break;
    }
  }
  if (status == 0) {
    int whole = 0;
    for (int i = 0; i < n; ++i) {
      const LpPickRecord& r = records[i];
      int kind = -1;
      // Typed records are rebuilt later with a zero context, so one with its first context word
      // set has to stay whole.
      if (r.context[0] == 0)
        for (int k = 0; k < 8; ++k)
          if (r.parseClass == typed[k][0] && r.parseSubclass == typed[k][1]) kind = k;
      if (kind >= 0)
        ids[kind][counts[kind]++] = r.parseSubclassId;
      else
        records[whole++] = r;
    }
    // Drop whole records equal to an earlier kept one.
    int kept = 0;
    // Compaction within the array works because kept never passes i. Each record is compared with
    // those kept so far, so the time grows with the square of the whole records.
    for (int i = 0; i < whole; ++i) {
      bool dup = false;
      for (int j = 0; j < kept && !dup; ++j) dup = lpPickSame(records[i], records[j]);
      if (!dup) records[kept++] = records[i];
    }
    int typedTotal = 0;
    for (int k = 0; k < 8; ++k) {
      LpSortUniqueIds(&counts[k], ids[k]);
      typedTotal += counts[k];
    }
    // Move the whole records behind the typed ones, then write the typed ones.
    std::memmove(records + typedTotal, records, static_cast<size_t>(kept) * sizeof(LpPickRecord));
    int at = 0;
    for (int k = 0; k < 8; ++k)
      for (int i = 0; i < counts[k]; ++i) records[at++] = {typed[k][0], typed[k][1], ids[k][i], {0, 0, 0}};
    *count = typedTotal + kept;
  }
  for (int* a : ids) MEM_FREE(MEM_APPL_APP, a);
  return status;
}

// A qsort callback over positions, not records, so lpPickSortRecords must be set while it runs.
// Context ranks before id, which places ids of one context side by side for range folding. Equal
// records fall back to their position, making the order repeatable.
int LpComparePickRecords(const void* a, const void* b) {
  const int ia = *static_cast<const int*>(a), ib = *static_cast<const int*>(b);
  const LpPickRecord& x = lpPickSortRecords[ia];
  const LpPickRecord& y = lpPickSortRecords[ib];
  if (int c = lpPickCmp(x.parseClass, y.parseClass)) return c;
  if (int c = lpPickCmp(x.parseSubclass, y.parseSubclass)) return c;
  for (int k = 0; k < 3; ++k)
    if (int c = lpPickCmp(x.context[k], y.context[k])) return c;
  if (int c = lpPickCmp(x.parseSubclassId, y.parseSubclassId)) return c;
  return lpPickCmp(ia, ib);
}

int LpSortPickRecordIndex(LpEvalStore* store, const LpPickRecord* records, int count, int** order) {
  *order = nullptr;
  void* space = nullptr;
  // One entry more than count is taken; it lies outside the sort and keeps the value count.
  if (int st = LpGetHeapSpace(store, (count + 1) * static_cast<int>(sizeof(int)), &space)) return st;
  int* index = static_cast<int*>(space);
  for (int i = 0; i <= count; ++i) index[i] = i;
  lpPickSortRecords = records;
  std::qsort(index, static_cast<size_t>(count), sizeof(int), LpComparePickRecords);
  lpPickSortRecords = nullptr;
  *order = index;
  return 0;
}

// Does nothing: store space is given back when LpEvalCleanup frees the blocks, so outgrown text
// buffers stay until then.
int LpFreeHeapSpace(LpEvalStore* /*store*/, void* /*block*/) { return 0; }

// Writes the records as one parenthesised text and has LpEvalParseText build the list from it.
// Order must bring records of one class and context together with rising ids; otherwise fewer
// ranges form. Ids 1, 2, 3, 7 come out as "1:3 7 " after the keyword, and ids 2, 4, 6 as "2:6:2 ".
int LpPickRecordsToListText(LpEvalStore* store, const LpPickRecord* records, const int* order, int count,
                            LpNode** list) {
  *list = nullptr;
  int blockSize = lpPickTextBlock;
  void* space = nullptr;
  if (int st = LpGetHeapSpace(store, blockSize, &space)) return st;
  char* text = static_cast<char*>(space);
  std::strcpy(text, "((");
  int length = 2;
  int prevClass = -1, prevSub = -1;
  std::string item;
  char buf[64];
  for (int i = 0; i < count;) {
    const LpPickRecord& open = records[order[i]];
    int runEnd = i;  // position of the run's last record
    // The first two ids fix the step of the run. If the next record has another class or context,
    // the loop below stops before the step matters.
    const int step = i + 1 < count ? records[order[i + 1]].parseSubclassId - open.parseSubclassId : 0;
    while (runEnd + 1 < count) {
      const LpPickRecord& last = records[order[runEnd]];
      const LpPickRecord& r = records[order[runEnd + 1]];
      // A repeated id also ends the run, so duplicates are written out separately. The sum is
      // taken in 64 bits to avoid overflow.
      if (r.parseClass != last.parseClass || r.parseSubclass != last.parseSubclass || r.context[0] != last.context[0] ||
          r.context[1] != last.context[1] || r.context[2] != last.context[2] ||
          r.parseSubclassId == last.parseSubclassId ||
          static_cast<long long>(r.parseSubclassId) != static_cast<long long>(last.parseSubclassId) + step)
        break;
      ++runEnd;
    }
    item.clear();
    // The keyword is written when the class or subclass changes, so following items share it; the
    // starting values of -1 make the first item ask for one.
    if (open.parseClass != prevClass || open.parseSubclass != prevSub) {
      if (const char* kw = LpKeywordText(open.parseSubclass, open.parseClass)) item = std::string(kw) + " ";
    }
    const int runLength = runEnd - i + 1;
    int nextPos = runEnd + 1;
    if (runLength == 1) {
      // The branch for two records without context writes just the first and lets the second open
      // a new run. Ids 5, 9, 10, 11 thus give "5 9:11" rather than "5:9:4 10:11".
      std::snprintf(buf, sizeof buf, "%d", open.parseSubclassId);
    } else if (runLength == 2 && open.context[0] == 0) {
      std::snprintf(buf, sizeof buf, "%d", open.parseSubclassId);
      nextPos = i + 1;
    } else if (step == 1) {
      std::snprintf(buf, sizeof buf, "%d:%d", open.parseSubclassId, records[order[runEnd]].parseSubclassId);
    } else {
      std::snprintf(buf, sizeof buf, "%d:%d:%d", open.parseSubclassId, records[order[runEnd]].parseSubclassId, step);
    }
    item += buf;
    // Non-zero context words follow the id or range as dotted suffixes, and apply to the whole run
    // because its members share them.
    for (int k = 0; k < 3; ++k)
      if (open.context[k] != 0) std::snprintf(buf, sizeof buf, ".%d", open.context[k]), item += buf;
    item += " ";
    const int itemLength = static_cast<int>(item.size());
    // The 3 reserves the closing "))" and the terminator, so the final strcpy fits without another
    // check.
    while (length + itemLength + 3 >= blockSize) {
      // Doubling keeps the copies linear in the text's length.
      const int bigger = blockSize * 2;
      if (int st = LpGetHeapSpace(store, bigger, &space)) return st;
      std::memcpy(space, text, static_cast<size_t>(length) + 1);
      LpFreeHeapSpace(store, text);
      text = static_cast<char*>(space);
      blockSize = bigger;
    }
    std::memcpy(text + length, item.c_str(), static_cast<size_t>(itemLength) + 1);
    length += itemLength;
    prevClass = open.parseClass;
    prevSub = open.parseSubclass;
    i = nextPos;
  }
  std::strcpy(text + length, "))");
  const int st = LpEvalParseText(store, text, list);
  LpFreeHeapSpace(store, text);
  return st;
}

// Tries ever larger buffers until the text fits, then trims to the text and its terminator. On
// success the caller owns the buffer, allocated under MEM_APPL_LP; on failure the outputs stay
// null and 0.
int LpPicklistToString(const LpPickRecord* records, int count, int sort, char** text, int* length) {
  *text = nullptr;
  *length = 0;
  unsigned size = 1024;
  for (;;) {
    auto* buffer = static_cast<char*>(MEM_ALLOC(MEM_APPL_LP, size));
    if (!buffer) return LP_STS_NO_MEMORY;
    int n = 0;
    // The creator is told 32 bytes less than the buffer holds: 992 on the first try, 2016 on the
    // second.
    const int st = LpPicklistStringCreator(records, count, sort, static_cast<int>(size) - 32, buffer, &n);
    // Just the too-small status leads to a retry, and the size limit keeps the doubling from
    // wrapping round.
    if (st == LP_STS_FETCH_TOO_SMALL && size <= UINT_MAX / 2) {
      MEM_FREE(MEM_APPL_LP, buffer);
      size *= 2;
      continue;
    }
    if (st != 0) {
      MEM_FREE(MEM_APPL_LP, buffer);
      return st;
    }
    if (static_cast<unsigned>(n) + 1 != size) {
      void* shrunk = MEM_REALLOC(MEM_APPL_LP, buffer, static_cast<unsigned>(n) + 1);
      if (!shrunk) {
        MEM_FREE(MEM_APPL_LP, buffer);
        return LP_STS_NO_MEMORY;
      }
      buffer = static_cast<char*>(shrunk);
    }
    buffer[n] = '\0';
    *text = buffer;
    *length = n;
    return 0;
  }
}
