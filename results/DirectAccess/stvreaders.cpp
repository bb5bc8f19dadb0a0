/*
 * Fetches relations, keys, ident texts and records of output datablocks from a solver server, and
 * works out how a record's words are to be read. A reader checks that the datablock is indexed,
 * locates it if its handle is 0, finds the server and makes the StvApi call. It then turns the end
 * flag into a status: 1 means nothing there, 2 means more than the buffer took. Failures of these
 * calls go through stvRdrFail, after which the record must not be touched again. The subcase
 * functions search the ident list already held by the record, and the record-info functions map
 * header codes through lookup tables; the element one keeps a memo between calls.
 */
#include "results/DirectAccess/stvreaders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "results/DirectAccess/draerror.h"
#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvelemresmap.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"

namespace {

// Equals the number of columns in the subindex selection and the words in one DraStvKeyRow; the
// three must change together.
constexpr int stvRdrKeyWords = 16;
// Matches the six columns of the grid-point-force selection.
constexpr int stvRdrGpfWords = 6;
constexpr int stvRdrEleindexWords = 16;
// Columns of the element-index selection (ekey, flag, pos1, pos2).
constexpr std::size_t stvRdrEleindexColumns = 4;
// First buffer size of the IFP key reader, in words; each retry multiplies it by the growth factor
// below.
constexpr int stvRdrIfpStartWords = 2000;
constexpr int stvRdrIfpGrowth = 10;
// 32 words are 128 characters with four-byte ints, so a caller's text buffer needs 129 bytes with
// the terminator.
constexpr int stvRdrTextWords = 32;
// Words kept free at the end of a sort 1 read; see the second read in DraStvUtilsReadOFPRecords.
constexpr int stvRdrReadReserve = 500;

// The failure path after a request: the server's messages under the
// reader's name; a server that has gone is removed and every database
// released (the record may go with them); else the reader's own code, or
// the server's status when the reader has none.
void stvRdrFail(const DraStvDatablock* record, int* status, const char* routine, int code) {
  // Copied first because releasing the databases may destroy the record; nothing below reads the
  // record again.
  const int serverId = record->serverId;
  DraStvShowMessages(routine);
  if (*status == DRA_STV_SERVER_STATUS_GONE) {
    // The server's own "gone" status is translated to the reader code DRA_STV_SERVER_GONE, which
    // wins over the code passed in, so callers can tell a lost server from a failed read.
    DraStvRemoveServer(serverId);
    *status = DRA_STV_SERVER_GONE;
    DraStvReleaseAllDatabases();
  } else if (code != 0) {
    *status = code;
  }
}

// A read that delivered nothing because its first record does not fit the
// buffer: an error, not the end of the data.
int stvRdrTooLong(const char* routine) {
  // Reporting this as more data would make a caller repeat the same read without ever moving
  // forward.
  DraReportError(routine, 4);
  return DRA_STV_RECORD_TOO_LONG;
}

// Types and locates a record whose handle is still 0.
int stvRdrLocate(DraStvDatablock* record, int* status) {
  // Returns 0 without touching *status, so callers clear it beforehand. The type is stored before
  // allocation, and only when it was found without error.
  if (record->handle != 0) return 0;
  const int type = DraStvUtilsDblkGetType(status, record);
  if (*status != 0) return *status;
  record->type = type;
  return UtlsAllocateOFPDatablock(record, status);
}

// Turns a failed allocation into false so that the readers can report it as a status. The vector
// keeps its former contents in that case.
template <class T>
bool stvRdrResize(std::vector<T>* v, size_t n) {
  try {
    v->resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Selects the query, the row width and the name used in messages for stvRdrReadRelation.
enum class StvRelation { Subindex, Eleindex, Gpf };

const char* stvRdrRoutine(StvRelation kind) {
  switch (kind) {
    case StvRelation::Subindex:
      return "DraStvUtilsReadOFPSubindex";
    case StvRelation::Eleindex:
      return "DraStvUtilsReadOFPOCompIdent";
    case StvRelation::Gpf:
      return "DraStvUtilsReadOFPGpfIdent";
  }
  return "";
}

// Reads the words of one relation of the record. A status of 4 for an
// unindexed datablock or an empty relation is kept by the subindex reader
// and taken through the failure path by the other two.
int stvRdrReadRelation(DraStvDatablock* record, StvRelation kind, std::vector<int>* words, int* count, int* status) {
  const char* routine = stvRdrRoutine(kind);
  const bool keepNoData = kind == StvRelation::Subindex;
  *status = 0;
  *count = 0;
  words->clear();
  if (stvRdrLocate(record, status) != 0) return *status;
  // The code passed in seldom reaches the caller: the failure path replaces it with
  // DRA_STV_RELATION_FAILED, unless the server is gone. No data in the subindex relation returns
  // before that, which leaves the record usable.
  auto fail = [&](int code) {
    *status = code;
    if (code == DRA_STV_NO_DATA && keepNoData) return *status;
    stvRdrFail(record, status, routine, DRA_STV_RELATION_FAILED);
    return *status;
  };
  if (record->indexed == 0) {
    std::printf("\n***** Warning: datablock %s is not indexed!\n", record->name);
    return fail(DRA_STV_NO_DATA);
  }
  DraStvServerRecord* server = DraStvFindServer(record->serverId);
  // An unknown server is not turned into an error here: the status is still 0 and the caller gets
  // zero rows.
  if (!server) return *status;
  // The grid-point-force rows are counted in six words: their own columns.
  const char* select = kind == StvRelation::Eleindex ? "select(ekey,flag,pos1,pos2),relation(keyname=eleindex)"
                       : kind == StvRelation::Gpf ? "select(subi,eentry,spc,mpc,load,total),relation(keyname=subindex)"
                                                  : "select(SPOS1,SPOS2,ID3,ID4,ID5,ID6,ID7,ID10,ID1,ID23,ID2,ID11,"
                                                    "ID13,EENTRY,EPOS1,ID9),relation(keyname=subindex)";
  if (kind == StvRelation::Eleindex) std::printf("***** after checking indexed db->fist: %d\n", record->handle);
  if (DraStvInstallSelect(server, select) != 0) return fail(1);
  // The first read offers room for a single word, to learn the size. End flag 1 means the relation
  // is empty; 2 means it did not fit, and the count then gives the capacity for the second read.
  // Otherwise the answer is already complete in the probe.
  std::vector<int> probe(stvRdrKeyWords);
  int counted = 0, endFlag = 0;
  StvApiReadRelation(server->group, record->handle, probe.data(), 1, &counted, &endFlag, status);
  if (*status != 0) return fail(*status);
  if (endFlag == 1) return fail(DRA_STV_NO_DATA);
  if (endFlag == 2) {
    const size_t room = static_cast<size_t>(std::max(counted, 0)) * (kind == StvRelation::Eleindex ? 16u : 1u);
    if (!stvRdrResize(words, room)) return fail(DRA_STV_ALLOC_FAILED);
    int read = 0;
    StvApiReadRelation(server->group, record->handle, words->data(), counted, &read, &endFlag, status);
    if (*status != 0) {
      words->clear();
      return fail(*status);
    }
    // The vector is cut to the words really delivered, since the row count below is taken from its
    // size.
    words->resize(static_cast<size_t>(std::clamp(read, 0, static_cast<int>(room))));
  } else {
    words->assign(probe.begin(), probe.begin() + std::clamp(counted, 0, stvRdrKeyWords));
  }
  const int width = kind == StvRelation::Gpf        ? stvRdrGpfWords
                    : kind == StvRelation::Eleindex ? stvRdrEleindexWords
                                                    : stvRdrKeyWords;
  // The server answers whole rows of the selection's columns: words that end inside a row are a
  // relation cut short, whose last row would otherwise be lost without a word.
  const std::size_t columns = kind == StvRelation::Eleindex ? stvRdrEleindexColumns : static_cast<std::size_t>(width);
  // For the subindex relation 48 words pass as three rows of 16, while 40 words fail because the
  // third row would hold only eight.
  if (words->size() % columns != 0) {
    words->clear();
    return fail(DRA_STV_RELATION_FAILED);
  }
  *count = static_cast<int>(words->size()) / width;
  return 0;
}

// Gives the value form that goes into the subcase search key, chosen by approach code. Approaches
// not listed give form 0.
int stvRdrValueForm(int approach) {
  switch (approach) {
    case 1:
    case 2:
    case 8:
    case 9:
      return 1;
    case 5:
    case 6:
    case 10:
    case 11:
      return 2;
    default:
      return 0;
  }
}

// The element-type entry word `word` of ident `ident`, 0 outside the table.
int stvRdrIdentWord(const DraStvDatablock* record, int ident, int word) {
  // Idents count from 1, the table from 0: ident 3 is read from entry 2. The word index is not
  // checked, so callers must pass a valid one.
  if (ident < 1 || ident > static_cast<int>(record->identTable.size())) return 0;
  return record->identTable[static_cast<size_t>(ident - 1)].words[word];
}

// Position in an ident's row of the entry count, which sizes the key buffer in
// DraStvUtilsReadOFPKeys.
constexpr int stvRdrEentryWord = 13;

// In this combination one ident covers a list of case keys that must be read from the server;
// otherwise the case functions take one key per ident from the record's own list.
bool stvRdrSort2Statics(const DraStvDatablock* record) { return record->sort == 2 && record->approach == 1; }

}  // namespace

int DraStvUtilsReadOFPSubindex(DraStvDatablock* record, std::vector<DraStvKeyRow>* rows, int* count, int* status) {
  rows->clear();
  std::vector<int> words;
  stvRdrReadRelation(record, StvRelation::Subindex, &words, count, status);
  if (*status != 0) return *status;
  // The relation reader has already refused partial rows, so *count rows of 16 words are exactly
  // what the copy below may read.
  if (!stvRdrResize(rows, static_cast<size_t>(*count))) {
    *count = 0;
    *status = DRA_STV_ALLOC_FAILED;
    stvRdrFail(record, status, "DraStvUtilsReadOFPSubindex", DRA_STV_RELATION_FAILED);
    return *status;
  }
  for (int k = 0; k < *count; ++k)
    std::copy_n(words.begin() + k * stvRdrKeyWords, stvRdrKeyWords, (*rows)[static_cast<size_t>(k)].words);
  return 0;
}

int DraStvUtilsReadOFPOCompIdent(DraStvDatablock* record, std::vector<int>* words, int* count, int* status) {
  return stvRdrReadRelation(record, StvRelation::Eleindex, words, count, status);
}

int DraStvUtilsReadOFPGpfIdent(DraStvDatablock* record, std::vector<int>* words, int* count, int* status) {
  return stvRdrReadRelation(record, StvRelation::Gpf, words, count, status);
}

// Reads the keys stored under one ident, sized by that ident's entry count. A null keyName is
// passed on as an empty string. An ident outside the table gives a capacity of 0 and so no keys.
int DraStvUtilsReadOFPKeys(DraStvDatablock* record, int ident, const char* keyName, std::vector<int>* values,
                           int* count, int* status) {
  *status = 0;
  *count = 0;
  values->clear();
  if (record->indexed == 0) {
    *status = DRA_STV_NO_DATA;
    stvRdrFail(record, status, "DraStvUtilsReadOFPKeys", DRA_STV_KEYS_FAILED);
    return *status;
  }
  // Checked before locating, so a record whose server is unknown ends with status 0 and no values.
  if (!DraStvFindServer(record->serverId)) return 0;
  if (stvRdrLocate(record, status) != 0) return *status;
  DraStvServerRecord* server = DraStvFindServer(record->serverId);
  // Only datablocks of type DRA_STV_OFP are asked for these keys; another type returns an empty
  // list, not an error.
  if (!server || record->type != DRA_STV_OFP) return *status;
  const int entries = stvRdrIdentWord(record, ident, stvRdrEentryWord);
  if (entries >= 1 && !stvRdrResize(values, static_cast<size_t>(entries))) {
    *status = DRA_STV_ALLOC_FAILED;
    stvRdrFail(record, status, "DraStvUtilsReadOFPKeys", DRA_STV_KEYS_FAILED);
    return *status;
  }
  int number = 0, words = 0, endFlag = 0;
  // The count delivered is clamped to the room offered, so *count and the vector's size agree
  // whatever the server reports.
  StvApiReadOfpKeys(server->group, record->handle, ident, keyName ? keyName : "", &number, values->data(),
                    std::max(entries, 0), &words, &endFlag, status);
  if (*status != 0) {
    values->clear();
    stvRdrFail(record, status, "DraStvUtilsReadOFPKeys", DRA_STV_KEYS_FAILED);
    return *status;
  }
  *count = std::clamp(words, 0, std::max(entries, 0));
  values->resize(static_cast<size_t>(*count));
  return 0;
}

// Reads the IFP keys without knowing their number beforehand, enlarging the buffer until the
// server no longer answers with end flag 2. On failure both buffer and count are emptied.
int DraStvUtilsReadIFPKeys(DraStvDatablock* record, int* count, std::vector<int>* buffer, int* status) {
  *status = 0;
  *count = 0;
  buffer->clear();
  auto fail = [&](int code) {
    *status = code;
    buffer->clear();
    *count = 0;
    stvRdrFail(record, status, "DraStvUtilsReadIFPKeys", DRA_STV_IFP_KEYS_FAILED);
    return *status;
  };
  int own = 0;
  if (!DraStvIsDbIndexed(&own, record)) {
    // A server found gone during the index check is returned directly, without the failure path.
    if (own == DRA_STV_SERVER_GONE) return *status = own;
    return fail(DRA_STV_NOT_INDEXED);
  }
  // Only an unlocated record is searched for; *status is still 0 otherwise, so the check below
  // passes.
  if (record->handle == 0) UtlsFindQualDatablock(record, status, "WILDCARD=TRUE");
  if (*status != 0) return fail(*status);
  DraStvServerRecord* server = DraStvFindServer(record->serverId);
  if (!server) return *status;
  int capacity = stvRdrIfpStartWords;
  if (!stvRdrResize(buffer, static_cast<size_t>(capacity))) return fail(DRA_STV_ALLOC_FAILED);
  int number = 0, words = 0, endFlag = 0;
  StvApiReadIfpKeys(server->group, record->handle, &number, buffer->data(), capacity, &words, &endFlag, status);
  while (*status == 0 && endFlag == 2) {
    words = 0;
    // Tested before multiplying, as the product would overflow an int. From 2000 the capacity can
    // grow to 2,000,000,000; the next step is refused as an allocation failure.
    if (capacity > INT_MAX / stvRdrIfpGrowth) return fail(DRA_STV_ALLOC_FAILED);
    capacity *= stvRdrIfpGrowth;
    if (!stvRdrResize(buffer, static_cast<size_t>(capacity))) return fail(DRA_STV_ALLOC_FAILED);
    // Reads into the start of the buffer again, so the words of the shorter attempt are
    // overwritten, not appended to.
    StvApiReadIfpKeys(server->group, record->handle, &number, buffer->data(), capacity, &words, &endFlag, status);
  }
  if (*status != 0) return fail(*status);
  *count = std::clamp(words, 0, capacity);
  buffer->resize(static_cast<size_t>(*count));
  return 0;
}

// Copies the title, subtitle or label of an ident as raw characters. The text is terminated at
// once, so it is an empty string on every early return.
int DraStvUtilsReadIdentText(DraStvDatablock* record, int kind, int ident, char* text, int* status) {
  static const char* const columns[] = {"TITLE", "SUBTITLE", "LABEL"};
  text[0] = '\0';
  *status = 0;
  if (record->indexed == 0 || kind < DRA_STV_TEXT_TITLE || kind > DRA_STV_TEXT_LABEL) return *status = DRA_STV_NO_DATA;
  if (DraStvUtilsOpenRDatablock(record, status) != 0) return *status;
  DraStvServerRecord* server = DraStvFindServer(record->serverId);
  if (!server) return *status;
  int words[stvRdrTextWords] = {};
  int count = 0, endFlag = 0;
  StvApiReadColumnValues(server->group, record->handle, columns[kind - 1], ident, words, stvRdrTextWords, &count,
                         &endFlag, status);
  if (*status != 0) {
    // Code 0 keeps the server's own status, unless the server has gone.
    stvRdrFail(record, status, "DraStvUtilsReadIdentText", 0);
    return *status;
  }
  const size_t n = static_cast<size_t>(std::clamp(count, 0, stvRdrTextWords)) * sizeof(int);
  std::memcpy(text, words, n);
  text[n] = '\0';
  return 0;
}

// Reads records by ident into the caller's buffer. Sort 1 finds one ident and passes the whole id
// list to it; sort 2 looks up one ident per element and appends the answers. DRA_STV_MORE_DATA
// means the buffer holds usable words and resumeKey says where reading stopped.
int DraStvUtilsReadOFPRecords(DraStvOfpReadArgs* a) {
  bool stamp = true;
  // A negative count asks for records without the stamp: -5 means five ids, unstamped. The
  // argument itself is made positive, so a caller repeating the call with the same struct must set
  // the sign again.
  if (a->idCount < 0) {
    a->idCount = -a->idCount;
    stamp = false;
  }
  a->status = 0;
  a->wordsRead = 0;
  DraStvDatablock* record = a->record;
  // An id list may be null only when its count is 0. Bad arguments give DRA_STV_NO_DATA and never
  // reach the server.
  if (!record || !a->buffer || a->capacity <= 0 || (a->idCount > 0 && !a->ids)) return a->status = DRA_STV_NO_DATA;
  if (record->indexed == 0) return a->status = DRA_STV_NO_DATA;
  if (DraStvUtilsOpenRDatablock(record, &a->status) != 0) return a->status;
  DraStvServerRecord* server = DraStvFindServer(record->serverId);
  if (!server) return a->status;
  a->valueForm = stvRdrValueForm(record->approach);
  int endFlag = 0;
  if (record->sort == 1) {
    DraStvSubcaseRecord key;
    key.valueForm = a->valueForm;
    key.subcaseId = a->subcaseId;
    key.value.i = a->value;
    key.tcode = a->tcode;
    key.id3 = a->elementType;
    key.elementId = 0;
    int ident = -1;
    DraStvFindSubcaseIdent(key, record, &ident);
    // No matching ident gives -1, and no record is requested.
    if (ident < 0) return a->status = -1;
    const int start = a->resumeKey;
    StvApiReadOfpRecord(server->group, record->handle, a->buffer, a->capacity, ident, a->ids, a->idCount, &a->wordsRead,
                        &a->resumeKey, &endFlag, stamp ? 1 : 0, &a->status);
    // When less than the reserve is left free, the read is repeated with 500 words less. With a
    // capacity of 10000, 9600 words exceed 9500, so the second read is limited to 9500. Buffers of
    // 500 words or fewer are left as read.
    if (a->status == 0 && a->wordsRead > a->capacity - stvRdrReadReserve && a->capacity > stvRdrReadReserve) {
      // The first read may have moved the resume key; without restoring it the repeat would skip
      // records.
      a->resumeKey = start;
      StvApiReadOfpRecord(server->group, record->handle, a->buffer, a->capacity - stvRdrReadReserve, ident, a->ids,
                          a->idCount, &a->wordsRead, &a->resumeKey, &endFlag, stamp ? 1 : 0, &a->status);
    }
    // A resume key is kept only while data remains, so the next request starts from the beginning.
    if (endFlag != 2) a->resumeKey = 0;
  } else if (record->sort == 2) {
    // Elements without an ident are passed over, so the buffer may hold fewer elements than were
    // asked for.
    for (int k = 0; k < a->idCount && a->status == 0; ++k) {
      const int elementId = a->ids[k];
      DraStvSubcaseRecord key;
      key.valueForm = a->valueForm;
      key.subcaseId = a->subcaseId;
      key.value.i = 0;
      key.tcode = a->tcode;
      key.id3 = a->elementType;
      key.elementId = elementId;
      int ident = -1;
      DraStvFindSubcaseIdent(key, record, &ident);
      if (ident < 0) continue;
      // The element is already fixed by the ident, so the single id sent selects within it: the
      // subcase for approach 1, the value for the others.
      const int one = record->approach == 1 ? a->subcaseId : a->value;
      int words = 0;
      StvApiReadOfpRecord(server->group, record->handle, a->buffer + a->wordsRead, a->capacity - a->wordsRead, ident,
                          &one, 1, &words, &a->resumeKey, &endFlag, stamp ? 1 : 0, &a->status);
      if (a->status != 0) break;
      if (endFlag != 2) a->resumeKey = 0;
      // Keeps wordsRead within the capacity, so the room computed for the next element cannot
      // become negative.
      words = std::clamp(words, 0, a->capacity - a->wordsRead);
      // Overwrites the second word with ten times the element id, so element 17 is stored as 170.
      // It needs at least two words to have arrived.
      if (stamp && words >= 2) a->buffer[a->wordsRead + 1] = elementId * 10;
      a->wordsRead += words;
      if (endFlag == 2 || a->wordsRead >= a->capacity) {
        a->status = DRA_STV_MORE_DATA;
        // Here resumeKey names the element at which the buffer filled, replacing the value the
        // server returned.
        a->resumeKey = elementId;
        return a->status;
      }
    }
  } else {
    return a->status = DRA_STV_NO_DATA;
  }
  if (a->status != 0) {
    stvRdrFail(record, &a->status, "DraStvUtilsReadOFPRecords", 0);
    return a->status;
  }
  if (endFlag == 1) return a->status = DRA_STV_NO_DATA;
  // Without any words delivered, the first record is larger than the buffer, and only a larger
  // buffer helps.
  if (endFlag == 2) a->status = a->wordsRead != 0 ? DRA_STV_MORE_DATA : stvRdrTooLong("DraStvUtilsReadOFPRecords");
  return a->status;
}

// Reads records selected by key pairs. The caller hands *progress back unchanged to continue after
// DRA_STV_MORE_DATA; in other outcomes of the read it is reset to 0. An end without data is
// reported as DRA_STV_NOT_INDEXED, unlike the ident reader above.
int DraStvUtilsReadKeyedRecords(DraStvDatablock* record, int* buffer, int capacity, const int* pairs, int pairCount,
                                int* wordCount, int* progress, int* status) {
  *status = 0;
  *wordCount = 0;
  int own = 0;
  if (!DraStvIsDbIndexed(&own, record)) return *status = own == DRA_STV_SERVER_GONE ? own : DRA_STV_NOT_INDEXED;
  if (DraStvUtilsOpenRDatablock(record, status) != 0) return *status;
  DraStvServerRecord* server = DraStvFindServer(record->serverId);
  if (!server) return *status;
  int endFlag = 0;
  StvApiReadKeyedRecord(server->group, record->handle, buffer, capacity, pairs, pairCount, wordCount, progress,
                        &endFlag, status);
  if (endFlag != 2) *progress = 0;
  if (*status != 0) {
    stvRdrFail(record, status, "DraStvUtilsReadKeyedRecords", 0);
    return *status;
  }
  if (endFlag == 1) return *status = DRA_STV_NOT_INDEXED;
  if (endFlag == 2) *status = *wordCount != 0 ? DRA_STV_MORE_DATA : stvRdrTooLong("DraStvUtilsReadKeyedRecords");
  return *status;
}

// One key is assumed for every ident except in sort 2 statics, where the keys are read just to
// count them.
int DraStvUtilsCountCaseKeys(DraStvDatablock* record, int ident, int* count) {
  *count = 1;
  if (!stvRdrSort2Statics(record)) return 0;
  std::vector<int> values;
  int status = 0;
  DraStvUtilsReadOFPKeys(record, ident, "", &values, count, &status);
  return status;
}

int DraStvUtilsGetCaseKeys(DraStvDatablock* record, int ident, std::vector<int>* keys) {
  int count = 0;
  const int status = DraStvUtilsCountCaseKeys(record, ident, &count);
  // The zero fill is also the answer when no ident matches below.
  keys->assign(static_cast<size_t>(std::max(count, 0)), 0);
  if (status != 0 || keys->empty()) return status;
  if (stvRdrSort2Statics(record)) {
    int read = 0, own = 0;
    DraStvUtilsReadOFPKeys(record, ident, "", keys, &read, &own);
    return own;
  }
  if (record->sort == 1) {
    const DraStvSubcaseRecord* before = nullptr;
    // Relies on the list being in ascending ident order. With idents 3, 7 and 12, asking for 9
    // stops at 12 and returns the subcase of 7; asking for 2 returns 0.
    for (const DraStvSubcaseRecord& s : record->idents) {
      if (s.ident == ident) {
        (*keys)[0] = s.subcaseId;
        return 0;
      }
      if (s.ident > ident) break;
      before = &s;
    }
    (*keys)[0] = before ? before->subcaseId : 0;
    return 0;
  }
  for (const DraStvSubcaseRecord& s : record->idents)
    if (s.ident == ident) {
      (*keys)[0] = s.subcaseId;
      break;
    }
  return 0;
}

// Finds the subcase record of an ident. Sort 1 falls back to the nearest lower ident, as
// DraStvUtilsGetCaseKeys does, while sort 2 needs an exact match. Without one the result stays
// default-initialized and 0 is still returned, so callers must examine the record itself.
int DraStvUtilsFindSubcaseRecord(DraStvDatablock* record, int ident, DraStvSubcaseRecord* subcase) {
  *subcase = DraStvSubcaseRecord{};
  if (record->sort == 1) {
    const DraStvSubcaseRecord* found = nullptr;
    for (const DraStvSubcaseRecord& s : record->idents) {
      if (s.ident > ident) break;
      found = &s;
      if (s.ident == ident) break;
    }
    if (found) *subcase = *found;
    return 0;
  }
  if (record->sort != 2) return 0;
  for (const DraStvSubcaseRecord& s : record->idents) {
    if (s.ident != ident) continue;
    *subcase = s;
    // For these forms the value is taken from the first key stored under the ident, replacing the
    // one in the list. An empty key list leaves the list's value in place.
    if (s.valueForm == 1 || s.valueForm == 2) {
      std::vector<int> values;
      int count = 0, status = 0;
      DraStvUtilsReadOFPKeys(record, ident, "", &values, &count, &status);
      if (status != 0) return status;
      if (count > 0) subcase->value.i = values[0];
    }
    return 0;
  }
  return 0;
}

// Number of components per data type; 0 marks an unknown type, so callers must test it before
// dividing by it.
int DraStvComponentCount(int dataType) {
  switch (dataType) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
    case 4:
    case 5:
      return 6;
    default:
      return 0;
  }
}

// Goes from the header codes to a collector, from there to a result definition row, and from the
// row to the data type. A failed lookup returns 1 with *flag at 0 and *dataType unchanged.
int DraStvNodalRecordInfo(int* dataType, int numericForm, int tableCode, int stressStrain, int resultTypeId,
                          int layerId, int* flag) {
  *flag = 0;
  int collector = 0, kind = 0;
  if (DraStvLookupMasterMap(tableCode, 0, numericForm, 0, stressStrain, 0, &collector, &kind) != 0) return 1;
  int row = 0;
  if (DraStvFindResultDef(resultTypeId, layerId, collector, &row) != 0) return 1;
  int primary = 0, secondary = 0, type = 0, form = 0;
  if (DraStvGetNodalResDef(row, &primary, &secondary, &type, &form) != 0) return 1;
  *dataType = type;
  *flag = form == 5 && numericForm == 1 ? 1 : 0;
  return 0;
}

// The return value is 0 in all cases; the outcome is in *code and *frame.
int DraStvGridFrameInfo(int* code, int* frame, int gridId) {
  *code = 0;
  *frame = 0;
  DraStvGridAnalysisFrame(gridId, frame, code);
  return 0;
}

namespace {

// The previous call of the element record decoder.
struct StvRdrElementMemo {
  bool valid = false;
  int collector = 0;
  std::uint8_t mid = 0, location = 0, beam = 0;
  int resultTypeId = 0, layerId = 0;
  int coordType = 0, dataType = 0, numericalForm = 0;
};

StvRdrElementMemo& stvRdrMemo() {
  // A function-local static: one memo serves the whole process and lives on between calls.
  static StvRdrElementMemo memo;
  return memo;
}

}  // namespace

// Works out the positions, data type and coordinate type of one element record. It may change the
// record, so the words passed must be writable.
int DraStvElementRecordInfo(const DraStvRecordHeader& header, int resultTypeId, int layerId, int* record,
                            int* positionCount, int* positionIds, int* dataType, int* coordType, int* midFlag,
                            int* flag) {
  int collector = 0, kind = 0;
  if (DraStvLookupMasterMap(header.tableCode, header.elementType, header.numericForm, header.vonOct,
                            header.stressStrain, header.analysis, &collector, &kind) != 0)
    return 1;
  StvRdrElementMemo& memo = stvRdrMemo();
  std::uint8_t mid = 0, location = 0, beam = 0;
  if (memo.valid && memo.collector == collector) {
    mid = memo.mid;
    location = memo.location;
    beam = memo.beam;
  } else {
    std::uint8_t layered = 0;
    DraStvGetElemEntryFlags(collector, &location, &mid, &layered, &beam);
  }
  *midFlag = mid;
  // With this flag the record itself tells where its values lie: first word "GRID" gives location
  // 1, "GAUS" gives 2, anything else 0. It is decided afresh for each record, so a location kept
  // in the memo is replaced here.
  if (mid) {
    char word[4];
    std::memcpy(word, record, sizeof word);
    location = std::memcmp(word, "GRID", 4) == 0 ? 1 : std::memcmp(word, "GAUS", 4) == 0 ? 2 : 0;
  }
  int row = 0;
  DraStvFindResultDef(resultTypeId, layerId, collector, &row);
  int count = DraStvGetElemPositionCount(collector);
  int status = 0;
  // Beam entries get no positions from this function, and positionIds is left untouched.
  if (beam)
    count = 0;
  else
    status = DraStvAddElementPositionsForRow(header.elementType, location, 0.0f, &count, row, positionIds);
  *positionCount = count;
  int coord = 0, type = 0, form = 0;
  if (memo.valid && memo.resultTypeId == resultTypeId && memo.layerId == layerId) {
    coord = memo.coordType;
    type = memo.dataType;
    form = memo.numericalForm;
  } else {
    int key = 0, layerKey = 0, primary = 0, secondary = 0;
    DraStvGetElemResDefKeys(row, &coord, &key, &layerKey);
    DraStvGetElemResultType(resultTypeId, &primary, &secondary, &type, &form);
  }
  // For these two rows the first word is copied over the fourth, so the record must have at least
  // four words.
  if (row == 114 || row == 117) record[3] = record[0];
  *coordType = coord;
  *dataType = type;
  *flag = header.numericForm == 1 && form == 5 ? 1 : 0;
  // Stored after each successful collector lookup, including values just taken from the memo, so
  // it describes the latest record.
  memo = {true, collector, mid, location, beam, resultTypeId, layerId, coord, type, form};
  return status;
}

// Layered counterpart of DraStvElementRecordInfo: it looks up the collector with analysis 0, takes
// the location from the entry flags alone, and lets the station routine derive positions from the
// record's values. It neither reads nor updates the memo.
int DraStvLayeredRecordInfo(int elementType, const float* values, const DraStvRecordHeader& header, int resultTypeId,
                            int layerId, int valueCount, int* count, int* positionIds) {
  int collector = 0, kind = 0;
  if (DraStvLookupMasterMap(header.tableCode, header.elementType, header.numericForm, header.vonOct,
                            header.stressStrain, 0, &collector, &kind) != 0)
    return 1;
  std::uint8_t gridGauss = 0, mid = 0, layered = 0, beam = 0;
  DraStvGetElemEntryFlags(collector, &gridGauss, &mid, &layered, &beam);
  int row = 0;
  DraStvFindResultDef(resultTypeId, layerId, collector, &row);
  return DraStvAddStationElementPositions(elementType, gridGauss, valueCount, values, 1, &row, count, positionIds);
}
