/*
 * Makes client-data records in the database findable by type name and record name, through index
 * records that are client data themselves. An index holds entry names as strings and their values
 * as ints, its own name last. The main index leads to the labels of the named indexes; these lead
 * to records, except the type index, which gives the client type of each type name. dbPut()
 * follows this chain, replaces or creates the record and adds missing entries. While an IndexBatch
 * is open, index entries are read and changed in memory, and the outermost batch writes them back.
 */
#include "trans/krv7zep/deckmodel/cdata.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/results/userdata/dbclientdata.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Labels are kept once found; 0 means not known yet, so the next call searches the database again.
// They belong to one database: resetIndexCache() clears both.
int cdataMainIndexLabel = 0;
int cdataTypeIndexLabel = 0;

constexpr const char* kCdataMainName = "Index_of_indexes";
constexpr const char* kCdataTypeIndexName = "client_type_index";

// strncpy writes no terminator when the text fills the count, so the last byte is set by hand.
// Null gives an empty string and longer text is cut: with size 4, "abcde" becomes "abc". The size
// must be at least 1.
void cdataCopy(char* out, size_t size, const char* in) {
  std::strncpy(out, in ? in : "", size - 1);
  out[size - 1] = '\0';
}

// The arrays of one client-data record as read.
struct CdataRecord {
  int id = 0, type = 0, nBools = 0, nInts = 0, nFloats = 0, nStrings = 0, maxLen = 0;
  std::vector<int> bools, ints;
  std::vector<float> reals;
  std::vector<std::string> strings;
};

int cdataReadCounts(int label, CdataRecord& r) {
  return DbGetClientData(label, &r.id, &r.type, &r.nBools, &r.nInts, &r.nFloats, &r.nStrings, &r.maxLen);
}

// Needs the counts that cdataReadCounts put into r.
int cdataReadArrays(CdataRecord& r) {
  r.bools.assign(static_cast<size_t>(std::max(r.nBools, 1)), 0);
  r.ints.assign(static_cast<size_t>(std::max(r.nInts, 1)), 0);
  r.reals.assign(static_cast<size_t>(std::max(r.nFloats, 1)), 0.0f);
  // One byte more than the longest string, for the terminator: maxLen 320 gives buffers of 321.
  const size_t width = static_cast<size_t>(std::max(r.maxLen, 0)) + 1;
  std::vector<std::vector<char>> buffers(static_cast<size_t>(r.nStrings), std::vector<char>(width, '\0'));
  std::vector<char*> pointers;
  for (auto& b : buffers) pointers.push_back(b.data());
  // Zero counts would copy every stored value; empty arrays copy nothing.
  const int status =
      DbGetAllClientData(r.id, r.nBools, r.nInts, r.nFloats, r.nStrings, r.maxLen, r.nBools ? r.bools.data() : nullptr,
                         r.nInts ? r.ints.data() : nullptr, r.nFloats ? r.reals.data() : nullptr,
                         pointers.empty() ? nullptr : pointers.data());
  // Drops the placeholder element of an empty array, so that the sizes equal the stored counts
  // again.
  r.bools.resize(static_cast<size_t>(r.nBools));
  r.ints.resize(static_cast<size_t>(r.nInts));
  r.reals.resize(static_cast<size_t>(r.nFloats));
  r.strings.clear();
  for (auto& b : buffers) r.strings.emplace_back(b.data());
  return status;
}

// The label goes in as well as out: 0 asks for a new one, while a caller that replaces a record
// passes the old label.
int cdataCreate(int* label, int type, const std::vector<int>& bools, const std::vector<int>& ints,
                const std::vector<float>& reals, const std::vector<std::string>& strings, int maxLen) {
  std::vector<const char*> pointers;
  for (const auto& s : strings) pointers.push_back(s.c_str());
  int id = 0;
  return DbCreateClientData(&id, label, type, static_cast<int>(bools.size()), static_cast<int>(ints.size()),
                            static_cast<int>(reals.size()), static_cast<int>(strings.size()), maxLen, bools.data(),
                            ints.data(), reals.data(), pointers.data());
}

// A new index record of its own client type: 0 on failure, else its label.
int cdataCreateIndex(const char* indexName) {
  // An index needs a client type to itself, because cdataWriteIndex deletes every record of that
  // type before it writes the index again.
  const int type = CData::nextFreeClientType(0);
  int label = 0;
  // The string length is only a start: "client_type_index" has 17 characters and gives 37, and a
  // later entry of 40 characters raises it to 40.
  const int status =
      cdataCreate(&label, type, {0}, {5}, {0.0f}, {indexName}, static_cast<int>(std::strlen(indexName)) + 20);
  return status == 0 ? label : 0;
}

// An index record held in memory while a batch is open: its arrays, the value of each name (the
// last entry of a name wins, the index's own name last is never matched) and whether it changed.
struct CdataIndex {
  CdataRecord record;
  std::unordered_map<std::string, int> values;
  // Length to write the record with; it grows with the entries added, while record.maxLen stays as
  // read.
  int maxLen = 0;
  bool dirty = false;
};

// Open batches, nested ones included. Above 0, FindbyIndexId and AddIndexEntry work on
// cdataIndexes().
int cdataBatchDepth = 0;
std::map<int, CdataIndex>& cdataIndexes() {
  static std::map<int, CdataIndex> indexes;
  return indexes;
}

// Reads an index record; 0, or the status of the failing call after its error line (named
// after the caller, "FindbyIndexId()" or "AddIndexEntry()").
int cdataReadIndex(int indexLabel, const char* caller, CdataRecord& r) {
  int status = cdataReadCounts(indexLabel, r);
  if (status != 0) {
    errorStream << caller << ", DbGetClientData #1 " << status << std::endl;
    return status;
  }
  // A mismatch is only reported, so code that pairs names with values must check both sizes.
  if (r.nInts != r.nStrings) errorStream << "Consistency error in index client data " << std::endl;
  status = cdataReadArrays(r);
  if (status != 0) {
    errorStream << caller << ", DbGetAllClientData #1 " << status << std::endl;
    return status;
  }
  return 0;
}

// The index of a label as held by the open batch, read on first use; nullptr (status set) when
// it cannot be read.
CdataIndex* cdataBatchIndex(int indexLabel, const char* caller, int* status) {
  auto& indexes = cdataIndexes();
  // Elements of a std::map do not move on insertion, so a returned pointer stays good until the
  // map is cleared.
  if (auto it = indexes.find(indexLabel); it != indexes.end()) return &it->second;
  CdataIndex index;
  *status = cdataReadIndex(indexLabel, caller, index.record);
  // A failed read is not kept; the next use tries again.
  if (*status != 0) return nullptr;
  const CdataRecord& r = index.record;
  // Names {"a", "b", "a", "idx"} with values {7, 8, 9, 0} give a = 9 and b = 8; the loop stops
  // before "idx".
  for (size_t i = 0; i + 1 < r.strings.size() && i < r.ints.size(); ++i) index.values[r.strings[i]] = r.ints[i];
  index.maxLen = r.maxLen;
  return &indexes.emplace(indexLabel, std::move(index)).first->second;
}

// Replaces every record of the index's client type with one record under indexLabel holding r.
int cdataWriteIndex(int indexLabel, const CdataRecord& r, int maxLen) {
  int count = 0;
  DbCountClientLabelsByType(r.type, &count);
  std::vector<int> labels(static_cast<size_t>(count), 0);
  if (count > 0) DbGetClientLabelsByType(r.type, labels.data());
  for (int label : labels) {
    const int status = DbDeleteClientData(label);
    if (status != 0) {
      errorStream << "AddIndexEntry(), DbDeleteClientData #1 " << status << std::endl;
      return -1;
    }
  }
  // The old label is used again, so the main index entry and the cached labels still lead to the
  // rewritten index.
  int label = indexLabel;
  const int status = cdataCreate(&label, r.type, r.bools, r.ints, r.reals, r.strings, maxLen);
  if (status != 0) {
    errorStream << "AddIndexEntry(), DbCreateClientData #1 " << status << std::endl;
    return -1;
  }
  return 0;
}

// Adds (entry, value) just before the index's own name.
void cdataAppendEntry(CdataRecord& r, const std::string& entry, int value) {
  // Entry "a" with value 7 turns {"idx"} and {0} into {"a", "idx"} and {7, 0}. The bools and reals
  // get a filler each, to grow in step.
  r.strings.insert(r.strings.end() - (r.strings.empty() ? 0 : 1), entry);
  r.ints.insert(r.ints.end() - (r.ints.empty() ? 0 : 1), value);
  r.bools.push_back(0);
  r.reals.push_back(0.0f);
}

}  // namespace

CData::IndexBatch::IndexBatch() { ++cdataBatchDepth; }

CData::IndexBatch::~IndexBatch() { (void)finish(); }

// Gives -1 when an index could not be written. The destructor drops this status, so a caller that
// wants it must call finish() first.
int CData::IndexBatch::finish() {
  // The destructor comes here again after an explicit finish(); the depth must go down only once
  // per batch.
  if (finished_) return 0;
  finished_ = true;
  if (--cdataBatchDepth > 0) return 0;
  int status = 0;
  // One failed index does not keep the others from being written, and the memory copies go in
  // either case.
  for (auto& [label, index] : cdataIndexes())
    if (index.dirty && cdataWriteIndex(label, index.record, index.maxLen) != 0) status = -1;
  cdataIndexes().clear();
  return status;
}

CData::CData(int id) : DbObject(id) { typeName_[0] = name_[0] = data_[0] = '\0'; }

CData::CData(int id, const char* name, const char* data) : DbObject(id) {
  typeName_[0] = '\0';
  cdataCopy(name_, sizeof name_, name);
  cdataCopy(data_, sizeof data_, data);
}

CData::~CData() = default;

void CData::setTypeName(const char* typeName) { cdataCopy(typeName_, sizeof typeName_, typeName); }

// Changes of an open batch that are not yet written are dropped here. The batch itself stays open
// and reads its indexes anew.
void CData::resetIndexCache() {
  cdataMainIndexLabel = 0;
  cdataTypeIndexLabel = 0;
  cdataIndexes().clear();
}

namespace {

// The label of the main index the database holds, or 0 with *freeType the first type from
// CData::kMainIndexFirstType without records.
int cdataFindMainIndex(int* freeType) {
  // The scan ends at the first type without records. If the first two types have records and the
  // third has none, freeType is the third.
  for (int t = CData::kMainIndexFirstType;; ++t) {
    int count = 0;
    DbCountClientLabelsByType(t, &count);
    if (count == 0) {
      *freeType = t;
      return 0;
    }
    std::vector<int> labels(static_cast<size_t>(count), 0);
    DbGetClientLabelsByType(t, labels.data());
    for (int label : labels) {
      CdataRecord r;
      const int status = cdataReadCounts(label, r);
      if (status != 0) {
        errorStream << "Problem with DbGetClientData: " << status << std::endl;
        continue;
      }
      // Cheap test on the counts before the arrays are read: an index has one int per string, and
      // at least its own name.
      if (r.nInts == 0 || r.nInts != r.nStrings) continue;
      // The own name stays last whatever entries are added. The first record that passes the count
      // test decides for its type: if it is not the main index, the scan goes on with the next
      // type.
      if (cdataReadArrays(r) == 0 && !r.strings.empty() && r.strings.back() == kCdataMainName) return label;
      break;
    }
  }
}

}  // namespace

// Returns 0 when the index cannot be created; the cached label then stays 0 and the next call
// tries again.
int CData::initIndex() {
  if (cdataMainIndexLabel != 0) return cdataMainIndexLabel;
  infoStream << " Initialising client data indexing ... ";
  int freeType = 0;
  if (const int label = cdataFindMainIndex(&freeType)) {
    cdataMainIndexLabel = label;
    infoStream << " ... main index found. [" << label << "]" << std::endl;
    return cdataMainIndexLabel;
  }
  infoStream << " ... main index does not exist - creating it ..." << std::endl;
  int label = 0;
  if (cdataCreate(&label, freeType, {0}, {0}, {0.0f}, {kCdataMainName}, 64) != 0) {
    infoStream << std::endl;
    return 0;
  }
  cdataMainIndexLabel = label;
  infoStream << " [" << label << "]" << std::endl;
  return cdataMainIndexLabel;
}

// Unlike initIndex(), creates nothing: 0 when the database holds no main index.
int CData::existingIndex() {
  if (cdataMainIndexLabel != 0) return cdataMainIndexLabel;
  int freeType = 0;
  cdataMainIndexLabel = cdataFindMainIndex(&freeType);
  return cdataMainIndexLabel;
}

// May create the main index, but not the type index: the result is 0 until that one has been
// entered by clientTypeFor().
int CData::typeIndexLabel() {
  if (cdataTypeIndexLabel == 0) {
    int label = 0;
    if (FindbyIndexId(initIndex(), kCdataTypeIndexName, &label) == 0) cdataTypeIndexLabel = label;
  }
  return cdataTypeIndexLabel;
}

// Reserves nothing: a type counts as taken only once a record of it exists, so create the record
// before asking again. With records of types 1 and 2, start 0 gives 3. A failed count also ends
// the search.
int CData::nextFreeClientType(int start) {
  int count = 0;
  for (int t = start == 0 ? 1 : start;; ++t) {
    if (DbCountClientLabelsByType(t, &count) != 0 || count == 0) return t;
  }
}

// Returns 0 when found, 1 when the name is absent, else the status of the failed read; the value
// is 0 unless found.
int CData::FindbyIndexId(int indexLabel, const char* name, int* value) {
  *value = 0;
  const std::string key(name ? name : "");
  if (cdataBatchDepth > 0) {
    int status = 0;
    const CdataIndex* index = cdataBatchIndex(indexLabel, "FindbyIndexId()", &status);
    if (!index) return status;
    const auto it = index->values.find(key);
    if (it == index->values.end()) return 1;
    *value = it->second;
    return 0;
  }
  CdataRecord r;
  if (const int status = cdataReadIndex(indexLabel, "FindbyIndexId()", r); status != 0) return status;
  int found = -1;
  // Runs to the end so that the last entry of a name wins, as in a batch, and leaves out the
  // index's own name.
  for (size_t i = 0; i + 1 < r.strings.size(); ++i)
    if (r.strings[i] == key) found = static_cast<int>(i);
  if (found < 0 || found >= r.nInts) return 1;
  *value = r.ints[static_cast<size_t>(found)];
  return 0;
}

// Does not look for an older entry of the name: a new one is added behind it and wins in lookups.
// Outside a batch each call reads and rewrites the whole index.
int CData::AddIndexEntry(int indexLabel, const char* name, int value) {
  const std::string entry(name ? name : "");
  if (cdataBatchDepth > 0) {
    int status = 0;
    CdataIndex* index = cdataBatchIndex(indexLabel, "AddIndexEntry()", &status);
    if (!index) return -1;
    cdataAppendEntry(index->record, entry, value);
    // The record is what finish() writes, the map is what lookups see; both must change for the
    // entry to be found before the batch ends.
    index->values[entry] = value;
    index->maxLen = std::max(index->maxLen, static_cast<int>(entry.size()));
    index->dirty = true;
    return 0;
  }
  CdataRecord r;
  if (cdataReadIndex(indexLabel, "AddIndexEntry()", r) != 0) return -1;
  const int maxLen = std::max(r.maxLen, static_cast<int>(entry.size()));
  cdataAppendEntry(r, entry, value);
  return cdataWriteIndex(indexLabel, r, maxLen);
}

int CData::indexLabelFor(const char* indexName) {
  const int main = initIndex();
  int label = 0;
  if (FindbyIndexId(main, indexName, &label) == 0 && label != 0) return label;
  label = cdataCreateIndex(indexName);
  // A new index can be found again only through the main index, so a failed entry there counts as
  // no index.
  if (label != 0 && AddIndexEntry(main, indexName, label) != 0) return 0;
  return label;
}

void CData::addToIndex(const char* indexName, const char* entryName, int value) {
  const int label = indexLabelFor(indexName);
  infoStream << " [" << label << "]" << std::endl;
  if (label != 0) AddIndexEntry(label, entryName, value);
}

int CData::clientTypeFor(const char* typeName) {
  int type = 0;
  if (FindbyIndexId(typeIndexLabel(), typeName, &type) == 0) return type;
  // The type index takes its own client type before the new type name
  // takes one, so that the two never share a type.
  const int index = indexLabelFor(kCdataTypeIndexName);
  if (index != 0) cdataTypeIndexLabel = index;
  type = nextFreeClientType(0);
  if (index != 0) AddIndexEntry(index, typeName, type);
  return type;
}

int CData::dbPut() {
  mainIndexLabel_ = initIndex();
  if (mainIndexLabel_ == 0) return -1;

  int label = 0;
  int typeIndex = 0;
  // Two steps: the main index gives the index of the type name, and that one gives the label of
  // the record name.
  if (FindbyIndexId(mainIndexLabel_, typeName_, &typeIndex) == 0 && typeIndex != 0) {
    if (FindbyIndexId(typeIndex, name_, &label) != 0) label = 0;
  }
  const bool isNew = label == 0;
  // Settled before the old record is deleted, since a type left without records would count as
  // free.
  const int type = clientTypeFor(typeName_);
  // The label keeps its number and goes into cdataCreate again, so the existing index entry stays
  // right.
  if (!isNew) DbDeleteClientData(label);

  // At least 320: texts of 50 and 10 characters give 320, a text of 500 gives 500.
  const int maxLen = std::max({static_cast<int>(std::strlen(data_)), static_cast<int>(std::strlen(name_)), 320});
  const int status = cdataCreate(&label, type, {0}, {0, 0}, {0.0f}, {data_, name_}, maxLen);
  if (status != 0) {
    errorStream << "dbPut(), DbCreateClientData #1" << status << std::endl;
    return -1;
  }
  if (isNew) {
    infoStream << " ... adding new entry (" << name_ << " [" << label << "]) to index " << typeName_;
    addToIndex(typeName_, name_, label);
  }
  return 0;
}

void CDataStore::dbPutAll() {
  if (entries() == 0) return;
  // The indexes are read once and written once for the whole store.
  CData::IndexBatch batch;
  // The records themselves reach the database at once; only the index entries wait for finish(). A
  // record that fails does not stop the rest.
  for (int i = 0; i < entries(); ++i)
    if (CData* d = at(i)) d->dbPut();
  (void)batch.finish();
}

CDataStore& cdataStore() {
  // Never destroyed: the records it holds stay reachable to the end.
  static CDataStore& store = *new CDataStore;
  return store;
}
