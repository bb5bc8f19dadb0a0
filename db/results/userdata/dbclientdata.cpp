/*
 * Stores and reads client records, each made of one row with a type, a label and three number
 * arrays, plus one string row per text, keyed by the record's id and the text's position. Callers
 * know a record by its label, while the strings hang on the id, so reading takes two steps:
 * DbGetClientData turns the label into the id and the sizes, and DbGetAllClientData then fills
 * buffers of those sizes. The padded variants convert between fixed-width text blocks and separate
 * strings and leave the database work to the plain functions. Labels and ids are both numbered
 * from the largest one in use.
 */
#include "db/results/userdata/dbclientdata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr const char* kCdAbortInsert = "DbAbort during insert - xxx_client_data";
constexpr const char* kCdAlertInsert = "DbAlert during insert - xxx_client_data";
constexpr const char* kCdAbortGet = "DbAbort during get - xxx_client_entity";
constexpr const char* kCdAlertGet = "DbAlert during get - xxx_client_entity";
constexpr const char* kCdAbortGetData = "DbAbort during get - xxx_client_entity data";
constexpr const char* kCdAlertGetData = "DbAlert during get - xxx_client_entity data";
constexpr const char* kCdAbortDelete = "DbAbort during delete - xxx_client_entity";
constexpr const char* kCdAlertDelete = "DbAlert during delete - xxx_client_entity";

KdbResult clientdataLookupLabel(KdbRef<ClientEntity>& ce, int label) {
  // Without an open database the look-up gives an error result instead of using a null pointer, so
  // callers handle this case like any other failed look-up.
  if (!Db::m_current) return KdbResult(kdbNoDatabase);
  ClientEntitylabel key(label);
  return Db::m_current->lookup(ce, key);
}

// Fills a number array with n values.
template <class T>
void clientdataFillArray(KdbVarArray<T> array, int n, const T* values) {
  // With no values the array isn't touched. Otherwise it needs its size before the values can be
  // set, and a failed resize leaves them out.
  if (n <= 0 || !values) return;
  if (!array.setSize(n).isOk()) return;
  array.set(0, n, values);
}

// Copies n values (every stored value when n is 0).
template <class T>
void clientdataCopyArray(const KdbVarArray<T>& array, int n, T* out) {
  if (!out) return;
  const int stored = array.isNull() ? 0 : array.getSize();
  // Copying stops at the smaller of n and the stored size, so slots beyond the stored values keep
  // what the caller had in them. With n 0 the buffer must have room for everything stored; a null
  // pointer skips the array.
  const int count = n == 0 ? stored : n;
  for (int i = 0; i < count && i < stored; ++i) out[i] = array.get(i);
}

int clientdataMax(const char* errorText, const char* alertText, bool byLabel, int* value) {
  *value = 0;
  try {
    KdbResult r;
    if (byLabel) {
      ClientEntitylabel key;
      // The look-up writes the largest key into key itself, so the value is read from there and no
      // row is fetched. When it finds nothing, the value stays 0.
      r = ClientEntity::lookupMax(key, 0);
      if (r.isOk()) *value = static_cast<int>(key.getInt(0));
    } else {
      ClientEntityid key;
      r = ClientEntity::lookupMax(key, 0);
      if (r.isOk()) *value = static_cast<int>(key.getInt(0));
    }
    return DB_ACCESS_STATUS(r.SQLCode(), errorText, alertText, 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Removes the string rows of a record.
void clientdataRemoveStrings(int uniqueId) {
  ClientEntityStringep key(uniqueId, 0);
  KdbIter<ClientEntityString> it;
  // Only the first key field counts, so the 0 for the position is a filler and all positions of
  // the record are found. The current database is used without a test; callers get here only after
  // a successful access to the record.
  if (!Db::m_current->partialLookup(it, key, 1).isOk()) return;
  KdbRef<ClientEntityString> s;
  while (it.next(s).isOk()) s.remove();
}

}  // namespace

int DbGetMaxClientLabel(int* label) {
  return clientdataMax("DbError during max select client_label", "DbAlert during max select client_label", true, label);
}

int DbGetNextClientLabel(int* label) {
  const int status = DbGetMaxClientLabel(label);
  // Nothing is reserved: with a largest label of 12, two calls in a row both give 13 unless a
  // record is created in between.
  if (status == 0) ++*label;
  return status;
}

int DbGetMaxClientId(int* id) {
  return clientdataMax("DbError during max select client_id", "DbAlert during max select client_id", false, id);
}

int DbCreateClientData(int* uniqueId, int* label, int clientType, int numBools, int numInts, int numFloats,
                       int numStrings, int maxStrLen, const int* logicals, const int* integers, const float* reals,
                       const char* const* strings) {
  // The id is always assigned here, one above the largest in use, and the incoming value is
  // ignored. Label 0 asks for a new label in the same way. Both outputs are written before the
  // duplicate test, so they mean something only when the status is 0.
  int maxId = 0;
  (void)DbGetMaxClientId(&maxId);
  *uniqueId = maxId + 1;
  if (*label == 0) {
    int maxLabel = 0;
    (void)DbGetMaxClientLabel(&maxLabel);
    *label = maxLabel + 1;
  }
  try {
    KdbRef<ClientEntity> ce;
    // A label in use is a duplicate like an id in use.
    KdbResult r = clientdataLookupLabel(ce, *label);
    if (r.isOk()) return DB_STS_DUPLICATE;
    r = ClientEntity::insert(ce, *uniqueId);
    if (r.isOk()) r = ce->set_label(*label);
    if (r.isOk()) r = ce->set_clientType(clientType);
    const int status = DB_ACCESS_STATUS(r.SQLCode(), kCdAbortInsert, kCdAlertInsert, DB_ACCESS_NOT_FOUND_ALERTS);
    if (status != 0 || !r.isOk()) return status;
    // The row's own columns before its arrays: taking an array writes the row, with them.
    ce->set_maxStringLength(maxStrLen);
    clientdataFillArray<std::int32_t>(ce->logicals(), numBools, logicals);
    clientdataFillArray<std::int32_t>(ce->integers(), numInts, integers);
    clientdataFillArray<float>(ce->reals(), numFloats, reals);
    ce.update();
    // Ids are used again: when the record with the largest id is deleted, the next one created
    // gets the same number. Any string rows left under that id are removed first, as they would
    // clash with the new rows or appear as extra strings.
    clientdataRemoveStrings(*uniqueId);
    for (int i = 0; i < numStrings; ++i) {
      KdbRef<ClientEntityString> s;
      // A string that can't be inserted is skipped and the others keep their positions;
      // DbGetAllClientData then returns an empty text for the gap. The text is stored in full, and
      // maxStrLen cuts it only on reading.
      if (!ClientEntityString::insert(s, *uniqueId, i).isOk()) continue;
      s->set_text(strings && strings[i] ? strings[i] : "");
      s.update();
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetClientData(int label, int* uniqueId, int* clientType, int* numBools, int* numInts, int* numFloats,
                    int* numStrings, int* maxStrLen) {
  try {
    KdbRef<ClientEntity> ce;
    KdbResult r = clientdataLookupLabel(ce, label);
    const int status = DB_ACCESS_STATUS(r.SQLCode(), kCdAbortGet, kCdAlertGet, DB_STS_CLIENT_LABEL_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    *uniqueId = ce->id();
    *clientType = ce->clientType();
    *numBools = ce->logicals_is_null() ? 0 : ce->logicals().getSize();
    *numInts = ce->integers_is_null() ? 0 : ce->integers().getSize();
    *numFloats = ce->reals_is_null() ? 0 : ce->reals().getSize();
    *maxStrLen = ce->maxStringLength();
    // The strings are counted from their rows, because the record holds no count of its own. The
    // id must be set by now, since it is the key.
    ClientEntityStringep key(*uniqueId, 0);
    KdbIter<ClientEntityString> it;
    *numStrings = Db::m_current->partialLookup(it, key, 1).isOk() ? it.getCount() : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllClientData(int uniqueId, int numBools, int numInts, int numFloats, int numStrings, int maxStrLen,
                       int* logicals, int* integers, float* reals, char** strings) {
  try {
    KdbRef<ClientEntity> ce;
    KdbResult r = ClientEntity::lookup(ce, uniqueId);
    const int status = DB_ACCESS_STATUS(r.SQLCode(), kCdAbortGetData, kCdAlertGetData, DB_STS_CLIENT_LABEL_NOT_FOUND);
    if (status != 0 || !r.isOk()) return status;
    clientdataCopyArray<std::int32_t>(ce->logicals(), numBools, logicals);
    clientdataCopyArray<std::int32_t>(ce->integers(), numInts, integers);
    clientdataCopyArray<float>(ce->reals(), numFloats, reals);
    if (!strings) return 0;
    // Each strings[i] must have room for width + 1 bytes. With width 4, "ABCDEF" comes back as
    // "ABCD" and its terminator. A shorter text ends at its own terminator, and the bytes between
    // that and the last one aren't set.
    const size_t width = maxStrLen > 0 ? static_cast<size_t>(maxStrLen) : 0;
    for (int i = 0; i < numStrings; ++i) {
      KdbRef<ClientEntityString> s;
      std::string text;
      // Each position is looked up by itself, so a missing row gives an empty string and doesn't
      // shift the ones after it.
      if (ClientEntityString::lookup(s, uniqueId, i).isOk()) text = s->text().str();
      if (text.size() > width) text.resize(width);
      std::memcpy(strings[i], text.c_str(), text.size() + 1);
      strings[i][width] = '\0';
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCreateClientDataPadded(int* uniqueId, int* label, int clientType, int numBools, int numInts, int numFloats,
                             int numStrings, int maxStrLen, const int* logicals, const int* integers,
                             const float* reals, const char* padded) {
  const size_t count = numStrings > 0 ? static_cast<size_t>(numStrings) : 0;
  const size_t width = maxStrLen > 0 ? static_cast<size_t>(maxStrLen) : 0;
  // The pointers in strings refer to the characters held by fields. The vector has its full size
  // from the start and outlives the call below, which keeps those pointers valid.
  std::vector<std::string> fields(count);
  std::vector<const char*> strings(count);
  for (size_t i = 0; i < count; ++i) {
    if (padded) {
      std::string& f = fields[i];
      // The block holds count slots of width bytes with no separators, so slot i starts at i *
      // width. With width 4, "AB  CDEF" gives "AB" and "CDEF". A zero byte ends a slot early, and
      // trailing blanks are dropped.
      f.assign(padded + i * width, width);
      const size_t end = f.find('\0');
      if (end != std::string::npos) f.resize(end);
      while (!f.empty() && f.back() == ' ') f.pop_back();
    }
    strings[i] = fields[i].c_str();
  }
  return DbCreateClientData(uniqueId, label, clientType, numBools, numInts, numFloats, numStrings, maxStrLen, logicals,
                            integers, reals, strings.data());
}

int DbGetAllClientDataPadded(int uniqueId, int numBools, int numInts, int numFloats, int numStrings, int maxStrLen,
                             int* logicals, int* integers, float* reals, char* padded) {
  const size_t count = numStrings > 0 ? static_cast<size_t>(numStrings) : 0;
  const size_t width = maxStrLen > 0 ? static_cast<size_t>(maxStrLen) : 0;
  // Each field is created with width + 1 bytes because DbGetAllClientData writes a terminator at
  // index width. The vector isn't resized afterwards, so the pointers taken from it stay good.
  std::vector<std::string> fields(count, std::string(width + 1, '\0'));
  std::vector<char*> strings(count);
  for (size_t i = 0; i < count; ++i) strings[i] = fields[i].data();
  const int st = DbGetAllClientData(uniqueId, numBools, numInts, numFloats, numStrings, maxStrLen, logicals, integers,
                                    reals, padded ? strings.data() : nullptr);
  if (st != 0 || !padded) return st;
  // Fills each slot with its text and blanks up to width, with no terminator between slots. With
  // width 4, "AB" and "CDEF" become "AB  CDEF".
  for (size_t i = 0; i < count; ++i) {
    const size_t n = std::min(std::strlen(strings[i]), width);
    std::memcpy(padded + i * width, strings[i], n);
    std::memset(padded + i * width + n, ' ', width - n);
  }
  // One zero byte follows the last slot, so the caller's buffer must hold count * width + 1 bytes.
  padded[count * width] = '\0';
  return 0;
}

int DbCountClientLabelsByType(int clientType, int* count) {
  *count = 0;
  try {
    if (!Db::m_current) return DB_STS_CLIENT_TYPE_EMPTY;
    ClientEntityct_l key(clientType, 0);
    KdbIter<ClientEntity> it;
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    if (r.isOk()) *count = it.getCount();
    const int status = DB_ACCESS_STATUS(r.SQLCode(), kCdAbortGet, kCdAlertGet, 0);
    // Only an abort is handed back from here. After any other outcome the count decides, and 0 is
    // reported as an empty type.
    if (status == DB_STS_ABORT) return status;
  }
  DB_CATCH_RETURN_ZERO
  return *count == 0 ? DB_STS_CLIENT_TYPE_EMPTY : 0;
}

// The caller supplies the array, with room for as many labels as DbCountClientLabelsByType reports
// for the type; the loop has no limit of its own.
int DbGetClientLabelsByType(int clientType, int* labels) {
  try {
    if (!Db::m_current) return DB_STS_CLIENT_TYPE_EMPTY;
    ClientEntityct_l key(clientType, 0);
    KdbIter<ClientEntity> it;
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    // A look-up can succeed and still hold no rows. It is turned into "not found" so that an empty
    // type gives the same status either way.
    if (r.isOk() && it.getCount() == 0) r = KdbResult(kdbNotFound);
    const int status = DB_ACCESS_STATUS(r.SQLCode(), kCdAbortGet, kCdAlertGet, DB_STS_CLIENT_TYPE_EMPTY);
    if (status != 0 || !r.isOk()) return status;
    KdbRef<ClientEntity> ce;
    int n = 0;
    while (it.next(ce).isOk()) labels[n++] = ce->label();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbDeleteClientData(int label) {
  try {
    KdbRef<ClientEntity> ce;
    KdbResult r = clientdataLookupLabel(ce, label);
    if (r.isOk()) {
      // The id has to be read while the row still exists, since the strings are found through it.
      // They are removed only once the record is gone, so a failed removal leaves the record
      // complete.
      const int id = ce->id();
      r = ce.remove();
      if (r.isOk()) clientdataRemoveStrings(id);
    }
    return DB_ACCESS_STATUS(r.SQLCode(), kCdAbortDelete, kCdAlertDelete, DB_STS_CLIENT_LABEL_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
