/*
 * Merges records of several output datablocks by key: one stream per datablock reads batches into
 * a buffer, and the streams whose current record carries the current key are combined by sum, mean
 * or first value. An open call copies the keys and fetches a first batch per stream; the next-key
 * call then picks the matching streams, and the size, ident and read calls work on these until it
 * is called again. One static state holds it all, so a second open discards the merge before it.
 */
#include "results/DirectAccess/stvmerge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvstatedata.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Words a batch should bring, a target for sizing requests and not a limit; the limit is the
// buffer's capacity.
constexpr int kMgBatchWords = 5000;
constexpr int kMgEntryWordsColumn = 7;

// Read cursor over one datablock. The buffer holds entries end to end, each a subindex row number
// followed by the entry's keys and values; requestSize, remaining and consumed count key words,
// not keys.
struct MgStream {
  DraStvDatablock* datablock = nullptr;
  std::vector<int> buffer;
  std::vector<DraStvKeyRow> rows;
  int inProgress = 0;
  int requestSize = 0;
  int remaining = 0;
  // Key words already asked of the reader; can run ahead of MgState::consumed, since one batch may
  // cover many keys.
  int consumed = 0;
  int words = 0;
  int readPosition = 0;
  // Step to the next entry, set by a read and applied by the next DraStvMergeNextKey; 0 keeps the
  // stream where it is.
  int advance = 0;
  int active = 0;
};

struct MgState {
  int mode = 0;
  int width = 1;
  int keyWords = 0;
  std::vector<int> keys;
  // Word offset in keys of the key being matched.
  int consumed = 0;
  int qualifiers[5] = {};
  std::vector<std::unique_ptr<MgStream>> streams;
  // Has to equal the number of streams with active set. mgFetch does not touch it, so its callers
  // adjust it.
  int activeStreams = 0;
  // Indexes into streams of those standing on the current key.
  std::vector<int> matched;
  std::vector<int> result;
  int browserScript = 1;
  // A record longer than a stream's buffer: its slice is passed over like
  // any failed read, and the key search ends with this status.
  int failure = 0;
};

MgState& mg() {
  static MgState state;
  return state;
}

const int* mgRecord(const MgStream& s) { return s.buffer.data() + s.readPosition; }

// Words per entry of the stream's current record (keys included), 0 when
// its row is unknown.
int mgEntryWords(const MgStream& s) {
  const int row = mgRecord(s)[0];
  if (row < 1 || row > static_cast<int>(s.rows.size())) return 0;
  return s.rows[static_cast<size_t>(row - 1)].words[kMgEntryWordsColumn];
}

// Replaces the stream's batch with the next one that holds data, going past slices of keys that
// deliver nothing. The stream turns inactive when the keys run out first.
void mgFetch(MgState& m, MgStream& s) {
  s.words = 0;
  while (s.remaining > 0) {
    DraStvOfpReadArgs a;
    a.record = s.datablock;
    a.buffer = s.buffer.data();
    a.capacity = DRA_STV_MERGE_BUFFER;
    a.subcaseId = m.qualifiers[1];
    a.value = m.qualifiers[2];
    a.tcode = m.qualifiers[3];
    a.elementType = m.qualifiers[4];
    a.ids = m.keys.data() + s.consumed;
    a.idCount = s.requestSize;
    const int rc = DraStvUtilsReadOFPRecords(&a);
    if (rc == DRA_STV_RECORD_TOO_LONG && m.failure == 0) m.failure = rc;
    s.words = rc == 0 || rc == DRA_STV_MORE_DATA ? std::clamp(a.wordsRead, 0, DRA_STV_MERGE_BUFFER) : 0;
    if (rc == DRA_STV_MORE_DATA) {
      // The keys before the one that did not fit were delivered.
      int delivered = 0;
      while (delivered < s.requestSize && m.keys[static_cast<size_t>(s.consumed + delivered)] != a.resumeKey)
        delivered += m.width;
      s.inProgress = delivered;
      // At least one key is passed over even when nothing was delivered, or the loop would ask for
      // the same key forever.
      s.requestSize = std::max(delivered, m.width);
    }
    s.consumed += s.requestSize;
    s.remaining -= s.requestSize;
    if (m.width * s.words > 0) {
      // Scales the next request by the words this one brought. With width 2, 200 key words (100
      // keys) that brought 10000 words give 200 * 5000 / (2 * 10000) = 50 keys, so 100 key words
      // are asked next.
      const long long keys = static_cast<long long>(s.requestSize) * kMgBatchWords / (m.width * s.words);
      s.requestSize = static_cast<int>(std::clamp<long long>(keys, 1, 1 << 24)) * m.width;
    }
    s.requestSize = std::min(s.remaining, s.requestSize);
    s.inProgress = 0;
    if (s.words > 0) break;
  }
  s.active = s.words > 0 ? 1 : 0;
  s.readPosition = 0;
  s.advance = 0;
}

// A current record whose subindex row is unknown, or that runs past the
// words delivered, leaves the rest of its batch without a known length: the
// stream goes on with its next batch, or ends.
void mgSkipUnreadable(MgState& m, MgStream& s) {
  while (s.active) {
    if (s.readPosition < s.words) {
      const int n = mgEntryWords(s);
      if (n >= m.width && s.readPosition + 1 + n <= s.words) return;
    }
    if (s.remaining > 0)
      mgFetch(m, s);
    else
      s.active = 0;
    if (!s.active) --m.activeStreams;
  }
}

// The record's first key word carries an extra last digit that the division drops: 1011 matches
// key 101. The second word is compared as it stands.
bool mgMatches(const MgState& m, const MgStream& s, const int* key) {
  if (!s.active || s.readPosition + 1 + m.width > s.words) return false;
  const int* r = mgRecord(s);
  if (r[1] / 10 != key[0]) return false;
  return m.width == 1 || r[2] == key[1];
}

void mgClear(int* errorA, int* errorB) {
  if (errorA) *errorA = 0;
  if (errorB) *errorB = 0;
}

}  // namespace

// DraStvMergeOpen uses only whether this is -99, which an unknown load case gives as well.
int DraStvQualifierForm(int loadCaseKey) {
  int kind = 0;
  if (!DraStvFindLoadCase(loadCaseKey, &kind)) return -99;
  switch (kind) {
    case 1:
    case 4:
    case 6:
    case 7:
      return 1;
    case 2:
    case 3:
    case 5:
      return 2;
    default:
      return -99;
  }
}

// Old streams are dropped before the arguments are checked, so a failed open leaves nothing to
// match. Returns 0 even when no stream has data; the first DraStvMergeNextKey then reports the
// end.
int DraStvMergeOpen(DraStvServerRecord* /*server*/, DraStvDatablock* const* records, int count, const int* keyInfo,
                    int infoWords, const int* keys, int keyCount, int keyWidth, int mode, int* flag,
                    const char* /*form*/, int /*one*/, int* errorA, int* errorB) {
  mgClear(errorA, errorB);
  MgState& m = mg();
  m.streams.clear();
  m.matched.clear();
  m.activeStreams = 0;
  m.failure = 0;
  if (DraStvQualifierForm(keyInfo[0]) == -99 || keyWidth < 1 || keyWidth > 2 || keyCount < 0) return 1;
  m.mode = mode;
  m.width = keyWidth;
  m.keyWords = keyCount * keyWidth;
  try {
    m.keys.assign(keys, keys + m.keyWords);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  m.consumed = 0;
  m.qualifiers[0] = 0;
  m.qualifiers[1] = DraStvSubcaseOfKey(keyInfo[0]);
  m.qualifiers[2] = keyInfo[1];
  // Only the six-word form carries a table code and element type; the shorter form passes 0 for
  // both.
  m.qualifiers[3] = infoWords == 6 ? keyInfo[4] : 0;
  m.qualifiers[4] = infoWords == 6 ? keyInfo[5] : 0;
  for (int d = 0; d < count; ++d) {
    auto s = std::make_unique<MgStream>();
    s->datablock = records[d];
    int rows = 0, status = 0;
    DraStvUtilsReadOFPSubindex(records[d], &s->rows, &rows, &status);
    if (status != 0) {
      m.streams.clear();
      return status;
    }
    s->buffer.assign(DRA_STV_MERGE_BUFFER, 0);
    s->requestSize = s->remaining = m.keyWords;
    s->active = 1;
    m.streams.push_back(std::move(s));
  }
  m.activeStreams = 0;
  // Fetching waits until keys and qualifiers are in place, because mgFetch reads both from the
  // state.
  for (auto& s : m.streams) {
    mgFetch(m, *s);
    m.activeStreams += s->active;
  }
  if (flag) *flag = 1;
  return 0;
}

// The open fetches the first batches with the second key words as passed. They are then zeroed in
// the state's copy only, so from here on a record matches when its own second word is 0.
int DraStvMergeOpenPairs(DraStvServerRecord* server, DraStvDatablock* const* records, int count, const int* keyInfo,
                         int infoWords, const int* keys, int keyCount, int keyWidth, int mode, int* flag,
                         const char* form, int one, int* errorA, int* errorB) {
  const int rc = DraStvMergeOpen(server, records, count, keyInfo, infoWords, keys, keyCount, keyWidth, mode, flag, form,
                                 one, errorA, errorB);
  MgState& m = mg();
  if (rc == 0 && m.width == 2)
    for (size_t k = 1; k < m.keys.size(); k += 2) m.keys[k] = 0;
  return rc;
}

// Moves on the streams that were read, then looks for the next key with a match. The key offset
// stays on a matched key, so further records of that key are returned by later calls before the
// search goes on. A record is compared only with keys from the current one onward, so keys must
// come in the order the datablocks deliver their records.
int DraStvMergeNextKey(int* errorA, int* errorB) {
  mgClear(errorA, errorB);
  MgState& m = mg();
  for (int p : m.matched) {
    MgStream& s = *m.streams[static_cast<size_t>(p)];
    // A matched record that was not read stays current and matches again.
    if (s.advance == 0) continue;
    s.readPosition += s.advance;
    s.advance = 0;
    if (s.readPosition < s.words) continue;
    if (s.remaining > 0)
      mgFetch(m, s);
    else
      s.active = 0;
    if (!s.active) --m.activeStreams;
  }
  m.matched.clear();
  for (auto& s : m.streams) mgSkipUnreadable(m, *s);
  while (m.activeStreams > 0 && m.consumed + m.width <= m.keyWords) {
    const int* key = m.keys.data() + m.consumed;
    for (size_t i = 0; i < m.streams.size() && m.matched.size() < DRA_STV_MERGE_ENTRY; ++i)
      if (mgMatches(m, *m.streams[i], key)) m.matched.push_back(static_cast<int>(i));
    if (!m.matched.empty()) return 0;
    m.consumed += m.width;
  }
  return m.failure != 0 ? m.failure : DRA_STV_NO_MORE_DATA;
}

// Size from the first matched stream, keys included but not the leading row number; 0 without a
// match.
int DraStvMergeRecordSize(int* words, int* errorA, int* errorB) {
  mgClear(errorA, errorB);
  const MgState& m = mg();
  *words = m.matched.empty() ? 0 : mgEntryWords(*m.streams[static_cast<size_t>(m.matched[0])]);
  return 0;
}

// Combines the matched records into one, keys first, and writes it to `record`, which needs room
// for the entry's words. Streams do not move here, so a repeated call gives the same record.
int DraStvMergeRead(int* record, int* errorA, int* errorB) {
  mgClear(errorA, errorB);
  MgState& m = mg();
  m.result.assign(DRA_STV_MERGE_ENTRY, 0);
  int count = 0;
  int last = 0;
  for (size_t k = 0; k < m.matched.size(); ++k) {
    MgStream& s = *m.streams[static_cast<size_t>(m.matched[k])];
    const int n = mgEntryWords(s);
    if (n > DRA_STV_MERGE_ENTRY) return 1;
    if (n < m.width || s.readPosition + 1 + n > s.words) continue;
    const int* r = mgRecord(s);
    // One more than the entry for the row number in front. Set in every mode, so streams that add
    // no value to a first-value merge still pass this record.
    s.advance = n + 1;
    std::copy(r + 1, r + 1 + m.width, m.result.begin());
    count = n;
    last = n;
    const int* values = r + 1 + m.width;
    for (int v = 0; v < n - m.width; ++v) {
      int& word = m.result[static_cast<size_t>(m.width + v)];
      // Value words are summed as floats, starting from the zeroed result; first-value mode copies
      // the bits untouched.
      if (m.mode == DRA_STV_MERGE_SUM || m.mode == DRA_STV_MERGE_MEAN) {
        float sum, add;
        std::memcpy(&sum, &word, sizeof sum);
        std::memcpy(&add, &values[v], sizeof add);
        sum += add;
        std::memcpy(&word, &sum, sizeof word);
      } else if (m.mode == DRA_STV_MERGE_FIRST && k == 0) {
        word = values[v];
      }
    }
  }
  if (m.mode == DRA_STV_MERGE_MEAN && !m.matched.empty())
    for (int v = m.width; v < last; ++v) {
      float value;
      std::memcpy(&value, &m.result[static_cast<size_t>(v)], sizeof value);
      // Two matched streams with 3.0 and 5.0 sum to 8.0 and give 4.0.
      value /= static_cast<float>(m.matched.size());
      std::memcpy(&m.result[static_cast<size_t>(v)], &value, sizeof value);
    }
  std::copy(m.result.begin(), m.result.begin() + count, record);
  return 0;
}

// Here *flag is 0 when a current record exists and 1 when not; without a match *handle is left
// alone.
int DraStvMergeCurrentHandle(int* handle, int* flag) {
  const MgState& m = mg();
  *flag = 1;
  if (m.matched.empty()) return 0;
  const MgStream& s = *m.streams[static_cast<size_t>(m.matched[0])];
  *handle = s.datablock->handle;
  *flag = s.active ? 0 : 1;
  return 0;
}

// The row stays available after a read, since the position moves only with the next key.
int DraStvMergeCurrentRow(int* row, int* flag) {
  const MgState& m = mg();
  *flag = 1;
  if (m.matched.empty()) return 0;
  const MgStream& s = *m.streams[static_cast<size_t>(m.matched[0])];
  *flag = s.active ? 0 : 1;
  if (s.active) *row = mgRecord(s)[0];
  return 0;
}

int DraStvMergeClose(int* errorA, int* errorB) {
  mgClear(errorA, errorB);
  MgState& m = mg();
  m.keyWords = m.consumed = m.activeStreams = m.failure = 0;
  m.qualifiers[1] = m.qualifiers[2] = 0;
  m.keys.clear();
  // clear alone would keep the key memory allocated.
  m.keys.shrink_to_fit();
  m.streams.clear();
  m.matched.clear();
  return 0;
}

// ---- Keyed reads ----

namespace {

// One error word set is enough to replace the result.
int mgErrors(int a, int b, int result) { return a != 0 || b != 0 ? DRA_STV_NO_SERVER_DATA : result; }

}  // namespace

// With no records or no server it returns 0 without opening anything. *flag becomes 1 only on a
// successful open, so a caller that presets it to 0 can tell the two apart.
int DraStvKeyedOpen(DraStvDatablock* const* records, int count, int loadCaseKey, int secondWord, int keyCount,
                    const int* keys, int keyWidth, int mode, int* flag) {
  if (count < 1) return 0;
  DraStvServerRecord* server = DraStvFindServer(records[0]->serverId);
  if (!server) return 0;
  const int info[4] = {loadCaseKey, secondWord, 0, 0};
  int a = 0, b = 0;
  const int rc =
      DraStvMergeOpen(server, records, count, info, 4, keys, keyCount, keyWidth, mode, flag, "sort1", 1, &a, &b);
  return mgErrors(a, b, rc);
}

// Table code and element type come from row `ident` of the first datablock and apply to all of
// them.
int DraStvKeyedOpenPairs(DraStvDatablock* const* records, int count, int loadCaseKey, int secondWord, int ident,
                         int keyCount, int* keys, int keyWidth, int mode, int* flag) {
  if (count < 1) return 0;
  DraStvServerRecord* server = DraStvFindServer(records[0]->serverId);
  if (!server) return 0;
  int acode = 0, tcode = 0, id11 = 0, stress = 0, vonOct = 0, elementType = 0, analysis = 0;
  DraStvIdentRawCodes(records[0], ident, &acode, &tcode, &id11);
  DraStvIdentElementInfo(records[0], ident, &stress, &vonOct, &elementType, &analysis);
  // Writes into the caller's own key array, not a copy.
  if (elementType == 184 && keyWidth == 2)
    for (int k = 0; k < keyCount; ++k) keys[2 * k + 1] = 1;
  const int info[6] = {loadCaseKey, secondWord, 0, 0, tcode, elementType};
  int a = 0, b = 0;
  const int rc =
      DraStvMergeOpenPairs(server, records, count, info, 6, keys, keyCount, keyWidth, mode, flag, "sort1", 1, &a, &b);
  return mgErrors(a, b, rc);
}

int DraStvKeyedNext() {
  int a = 0, b = 0;
  const int rc = DraStvMergeNextKey(&a, &b);
  if (a != 0 && b != 0) return 0;
  return mgErrors(a, b, rc);
}

int DraStvKeyedRecordSize() {
  int words = 0, a = 0, b = 0;
  DraStvMergeRecordSize(&words, &a, &b);
  return a != 0 && b != 0 ? 0 : words;
}

int DraStvKeyedRead(int* record) {
  int a = 0, b = 0;
  const int rc = DraStvMergeRead(record, &a, &b);
  return a != 0 && b != 0 ? 1 : rc;
}

int DraStvKeyedClose() {
  int a = 0, b = 0;
  return DraStvMergeClose(&a, &b);
}

// Describes the record that the first matched stream stands on. Returns 0 with the outputs
// untouched when there is none, so callers should preset them.
int DraStvCurrentMergeIdent(int* elementType, int* stressStrain, int* vonOct, int* tableCode, int* approach,
                            int* numericForm, int* analysisFlag, DraStvDatablock* record) {
  int handle = 0, row = 0, flag = 0;
  DraStvMergeCurrentHandle(&handle, &flag);
  if (flag) return 0;
  DraStvMergeCurrentRow(&row, &flag);
  if (flag) return 0;
  const DraStvDatablock* found = nullptr;
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->handle == handle) {
      found = r;
      break;
    }
  if (!found) return DRA_STV_NO_SERVER_DATA;
  *record = *found;
  int rc = DraStvIdentElementInfo(found, row, stressStrain, vonOct, elementType, analysisFlag);
  const int codes = DraStvIdentCodes(found, row, tableCode, approach, numericForm);
  // Both lookups run whatever the first returns, and the first failure is the one reported.
  if (rc == 0) rc = codes;
  static FILE* dump = nullptr;
  if (!dump) dump = DraStvDebugFile(DRA_STV_DEBUG_SELECT);
  MgState& m = mg();
  // Written at most once per process: closing or reopening a merge does not set the switch again.
  if (m.browserScript && dump) {
    m.browserScript = 0;
    std::fprintf(dump, "quit\n");
    std::fprintf(dump, "%s\n", found->name);
    std::fprintf(dump, "\n");
    std::fprintf(dump, "%d\n", row);
    std::fflush(nullptr);
  }
  return rc;
}
