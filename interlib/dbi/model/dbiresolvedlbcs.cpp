// Resolved LBC table: condenses the marker records of a group's loads and
// boundary conditions into the entries an analysis interface writes.
#include "interlib/dbi/model/dbiresolvedlbcs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fem/util/lbcrecarray.h"
#include "utilities/memory/mem.h"

namespace {

// Turns the 108-byte marker records of an LbcRecordArray into 84-byte table entries and counts,
// for each entry, the distinct variables among the records with the same six key words. The table
// function counts eligible records, allocates and calls the fill. The fill writes entries in
// record order, then sorts and numbers the records in place, then walks records and entries
// together in key order. The walk works only because the record and entry comparisons use the same
// keys in the same order.
constexpr int dbiNoMemory = 13000210;

// Copying the four bytes avoids alignment and aliasing trouble when a word is read from a raw byte
// record; word n starts at byte 4n.
int dbiWord(const void* record, int word) {
  int v;
  std::memcpy(&v, static_cast<const char*>(record) + 4 * word, sizeof v);
  return v;
}

float dbiReal(const void* record, int word) {
  float v;
  std::memcpy(&v, static_cast<const char*>(record) + 4 * word, sizeof v);
  return v;
}

void dbiSetWord(void* record, int word, int v) { std::memcpy(static_cast<char*>(record) + 4 * word, &v, sizeof v); }

// The words of comparison A, in order.
constexpr int dbiKeyWords[6] = {22, 24, 25, 2, 1, 3};

// Compares rather than subtracts, because a difference of two large ints could overflow and give
// the wrong sign.
int dbiCompareWords(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

void dbiWriteEntry(const char* r, DbiResolvedLbc& e) {
  std::memset(&e, 0, sizeof e);
  e.markerType = dbiWord(r, 22);
  e.key24 = dbiWord(r, 24);
  e.key25 = dbiWord(r, 25);
  e.key2 = dbiWord(r, 2);
  e.key1 = dbiWord(r, 1);
  e.key3 = dbiWord(r, 3);
  e.word12 = dbiWord(r, 12);
  e.variableId = dbiWord(r, 23);
  for (int i = 0; i < 3; ++i) e.value[i] = dbiReal(r, 7 + i);
  e.flag44 = static_cast<unsigned char>(r[44]);
  e.word10 = dbiWord(r, 10);
  e.word21 = dbiWord(r, 21);
  e.count = dbiWord(r, 26);
  // Here the three values collapse to one signed length, whose sign comes from the dot product
  // with words 4-6. Values (0, 0, -5) against (0, 0, 1) give -5 for variable 2, but +5 for
  // variables 1 and 3, where the sign is reversed. A zero dot product leaves the length positive.
  if (e.markerType != 34 && e.word21 == -1 && r[44] == 1) {
    double dot = 0.0, length = 0.0;
    for (int i = 0; i < 3; ++i) {
      dot += static_cast<double>(e.value[i]) * dbiReal(r, 4 + i);
      length += static_cast<double>(e.value[i]) * e.value[i];
    }
    float magnitude = static_cast<float>(std::sqrt(length));
    const bool alongIsNegative = e.variableId == 1 || e.variableId == 3;
    if (alongIsNegative ? dot > 0.0 : dot < 0.0) magnitude = -magnitude;
    e.value[0] = magnitude;
    e.value[1] = 0.0f;
    e.value[2] = 0.0f;
  }
}

// Comparison A on entries (their key words).
int dbiCompareEntries(const DbiResolvedLbc& a, const DbiResolvedLbc& b) {
  const int ka[6] = {a.markerType, a.key24, a.key25, a.key2, a.key1, a.key3};
  const int kb[6] = {b.markerType, b.key24, b.key25, b.key2, b.key1, b.key3};
  for (int i = 0; i < 6; ++i)
    if (ka[i] != kb[i]) return dbiCompareWords(ka[i], kb[i]);
  return 0;
}

// The key order here must match dbiKeyWords, or the walk in pass 2 would step past runs.
int dbiCompareEntryRecord(const DbiResolvedLbc& e, const char* r) {
  const int ke[6] = {e.markerType, e.key24, e.key25, e.key2, e.key1, e.key3};
  for (int i = 0; i < 6; ++i) {
    const int w = dbiWord(r, dbiKeyWords[i]);
    if (ke[i] != w) return dbiCompareWords(ke[i], w);
  }
  return 0;
}

// The variable list of one entry: its own id, then each id of the run not
// yet listed, up to the limit. Ids past the limit are counted as overflows.
int dbiRunVariables(int own, const std::vector<int>& runIds, int* overflows) {
  // The own id goes in first, so a full list cannot push it out. Own id 4 with run ids 4, 7, 0, 7
  // lists 4, 7, 0 and returns 2: a zero takes a slot but is not counted.
  int list[DBI_MAX_RUN_VARIABLES] = {own};
  int listed = 1;
  *overflows = 0;
  for (int id : runIds) {
    if (std::find(list, list + listed, id) != list + listed) continue;
    if (listed < DBI_MAX_RUN_VARIABLES)
      list[listed++] = id;
    else
      ++*overflows;
  }
  return static_cast<int>(std::count_if(list, list + listed, [](int v) { return v != 0; }));
}

}  // namespace

int DbiResolvedLbcEligible(const void* record) {
  const int type = dbiWord(record, 22);
  // This test comes first, so a word 26 above 1 cannot make these types eligible.
  if (type >= 181 && type <= 186) return 0;
  return dbiWord(record, 26) > 1 || type == 6 || type == 11 || type == 281 ? 1 : 0;
}

int DbiCompareLbcRecordA(const void* a, const void* b) {
  for (int w : dbiKeyWords) {
    const int c = dbiCompareWords(dbiWord(a, w), dbiWord(b, w));
    if (c != 0) return c;
  }
  return 0;
}

// Word 0 holds the run number after a fill, so this order also fixes the sequence within a run.
int DbiCompareLbcRecordB(const void* a, const void* b) {
  const int c = DbiCompareLbcRecordA(a, b);
  return c != 0 ? c : dbiCompareWords(dbiWord(a, 0), dbiWord(b, 0));
}

int DbiFillResolvedLbcs(int nRecords, LbcRecordArray& array, int /*d*/, int* nEntries, DbiResolvedLbc* entries) {
  nRecords = std::min(nRecords, array.capacity());
  int written = 0;
  // Pass 1: one entry per eligible record, in record order.
  for (int i = 0; i < nRecords; ++i) {
    const char* r = array.at(i);
    if (r && DbiResolvedLbcEligible(r)) dbiWriteEntry(r, entries[written++]);
  }
  *nEntries = written;
  // Leaving here keeps the records in their order and their word 0 unchanged.
  if (written == 0) return 0;

  // Sort by comparison A and number the records of each run from 0.
  array.rewind(false);
  (void)array.sort(nRecords, &DbiCompareLbcRecordA, true);
  array.rewind(false);
  // Holds the preceding record for the key comparison. Word 0 is already renumbered in the copy,
  // which does no harm because comparison A does not read it. Keys K, K, L are numbered 0, 1, 0.
  char previous[LBC_RECORD_BYTES];
  int run = 0;
  for (int i = 0; i < nRecords; ++i) {
    char* r = array.at(i);
    run = i > 0 && DbiCompareLbcRecordA(previous, r) == 0 ? run + 1 : 0;
    dbiSetWord(r, 0, run);
    std::memcpy(previous, r, LBC_RECORD_BYTES);
  }
  array.rewind(true);

  // Pass 2: the entries in key order meet the sorted records in one walk;
  // each entry lists the variables of its run.
  std::vector<int> order(static_cast<std::size_t>(written));
  // Sorting indexes instead of entries keeps the caller's table in the record order of pass 1.
  for (int i = 0; i < written; ++i) order[static_cast<std::size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return dbiCompareEntries(entries[a], entries[b]) < 0; });
  std::vector<int> overflows(static_cast<std::size_t>(written), 0);
  std::vector<int> runIds;
  int next = 0;
  for (std::size_t k = 0; k < order.size();) {
    const DbiResolvedLbc& key = entries[order[k]];
    // Skip to the first record of the entry's run.
    while (next < nRecords && dbiCompareEntryRecord(key, array.at(next)) > 0) ++next;
    runIds.clear();
    while (next < nRecords) {
      const char* r = array.at(next);
      if (dbiCompareEntryRecord(key, r) != 0) break;
      // Records that made no entry of their own still add their variable id when they share the
      // key.
      runIds.push_back(dbiWord(r, 23));
      ++next;
    }
    // Every entry of the same key shares the run.
    std::size_t end = k;
    while (end < order.size() && dbiCompareEntries(entries[order[end]], key) == 0) ++end;
    for (; k < end; ++k) {
      DbiResolvedLbc& e = entries[order[k]];
      e.variables = dbiRunVariables(e.variableId, runIds, &overflows[static_cast<std::size_t>(order[k])]);
    }
  }
  for (int i = 0; i < written; ++i)
    for (int m = 0; m < overflows[static_cast<std::size_t>(i)]; ++m)
      std::printf("lbcgetresolvedlbcs: variable_ids dimension %d exceeded %d.\n", DBI_MAX_RUN_VARIABLES,
                  DBI_MAX_RUN_VARIABLES + m);
  array.rewind(false);
  return 0;
}

int DbiResolvedLbcsTableFromRecords(int nRecords, LbcRecordArray& array, int d, int* count, DbiResolvedLbc** table) {
  nRecords = std::min(nRecords, array.capacity());
  int eligible = 0;
  for (int i = 0; i < nRecords; ++i) {
    const char* r = array.at(i);
    if (r && DbiResolvedLbcEligible(r)) ++eligible;
  }
  if (eligible == 0) return 0;
  // The allocation size is passed as an unsigned int, so a larger product would wrap and give too
  // small a block. With 84-byte entries the limit is 51130563.
  if (static_cast<unsigned long long>(eligible) * sizeof(DbiResolvedLbc) > 0xFFFFFFFFull) return dbiNoMemory;
  auto* entries = static_cast<DbiResolvedLbc*>(
      MEM_ALLOC(MEM_APPL_TRANS, static_cast<unsigned>(eligible) * static_cast<unsigned>(sizeof(DbiResolvedLbc))));
  if (!entries) return dbiNoMemory;
  int written = 0;
  const int status = DbiFillResolvedLbcs(nRecords, array, d, &written, entries);
  *count = written;
  *table = entries;
  return status;
}
