/*
 * Creates, reads back and lists rows of the section, layer and element position tables through the
 * current database. The create functions take n entries, reuse a stored row that matches,
 * otherwise insert one under the next free id, and write the row id at the entry's index. Sections
 * have to exist before layers are created on them, because a layer row refers to its section.
 * Element positions are matched in memory with a tolerance, the other two by database key.
 * Functions that return a DbIdArray allocate its array and leave it to the caller to release.
 */
#include "db/results/resaccess/respos.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/layerhook.h"
#include "db/pref/dbaccess.h"
#include "db/results/resaccess/restype.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads exactly 80 characters, since the field need not be terminated, then cuts at the first NUL
// and drops trailing blanks. "TOP" followed by 77 blanks becomes "TOP", and an all-blank field
// becomes an empty string.
std::string rpLabel(const char* field) {
  std::string s(field, 80);
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  const size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// Relies on lookupMax to fill the key with the row of the highest id: 41 gives 42, and a lookup
// that is not ok gives 1. The create functions call it once before their loop and count on from
// there themselves.
template <class K>
int rpNextId(K& key) {
  KdbResult r = Db::m_current->lookupMax(key, 0);
  return r.isOk() ? static_cast<int>(key.getInt(0)) + 1 : 1;
}

// One element position as a search key. The id is carried along as the answer and takes no part in
// comparisons.
struct RpKey {
  int type;
  float c[4];
  int id;
};

// Equal within 0.00001 per coordinate, same type.
bool rpBefore(const RpKey& a, const RpKey& b) {
  if (a.type != b.type) return a.type < b.type;
  for (int i = 0; i < 4; ++i) {
    // The first coordinate that differs by more than the tolerance decides. 1.0 and 1.000005 count
    // as equal and the next coordinate is tried, while 1.0 and 1.00003 are ordered here.
    const float d = a.c[i] - b.c[i];
    if (d < -0.00001f) return true;
    if (d > 0.00001f) return false;
  }
  return false;
}

// Compares the bits of the four floats, so there is no tolerance, and 0.0 and -0.0 count as
// different.
bool rpExact(const RpKey& a, const RpKey& b) { return a.type == b.type && std::memcmp(a.c, b.c, sizeof a.c) == 0; }

// Sorted front and an unsorted tail of appended keys.
class RpKeyedArray {
 public:
  void reserve(size_t n) { keys_.reserve(n); }
  void append(const RpKey& k) { keys_.push_back(k); }
  void sort() {
    // The stable sort leaves keys that compare equal in the order they were appended.
    std::stable_sort(keys_.begin(), keys_.end(), rpBefore);
    sorted_ = keys_.size();
  }
  // Gives a pointer into keys_, valid only until the next append, sort or find, since these may
  // move the keys. Null means no match.
  const RpKey* find(const RpKey& k) {
    // Sorting the tail in once it reaches 32 keys keeps the linear scan below to at most 31,
    // without a sort after each append.
    if (keys_.size() - sorted_ >= 32) sort();
    const auto end = keys_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    const auto at = std::lower_bound(keys_.begin(), end, k, rpBefore);
    // lower_bound stops at the first key not before k, which may lie beyond k; the reverse
    // comparison rules that out.
    if (at != end && !rpBefore(k, *at)) return &*at;
    // Tail keys have to match bit for bit; the tolerance applies to the sorted front.
    for (size_t i = sorted_; i < keys_.size(); ++i)
      if (rpExact(keys_[i], k)) return &keys_[i];
    return nullptr;
  }

 private:
  std::vector<RpKey> keys_;
  // Number of keys in the sorted front. It is 0 until the first sort, so until then all keys
  // belong to the tail.
  size_t sorted_ = 0;
};

// Gathers the ids in a set, which removes duplicates and gives ascending order, then copies them
// out. Once allocated, the array stays in ids even if a later step returns an error, with count
// still 0.
int rpLayerIds(int resultCaseId, int resultTypeId, DbIdArray* ids) {
  ids->count = 0;
  ids->ids = nullptr;
  Db* db = Db::m_current;
  // The number of layer positions is the upper bound for distinct ids and so sizes the array.
  // Having no database is treated like an empty table.
  const int n = db ? db->getCount(LayerPosition::entity) : 0;
  if (n == 0) return DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND;
  ids->ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * n));
  if (!ids->ids) return DB_STS_RESULTS_NO_MEMORY;
  // A nonzero file id selects the ResultsInfo rows, which name one layer each; otherwise the
  // ResultsDataBulk rows are read, which each hold a list of layer ids.
  const bool external = DbResultsFileIdForResCase(resultCaseId) != 0;
  const char* abortText =
      external ? "DbAbort in GetLayerIds: RESULTS_INFO_CURSOR" : "DbAbort in GetLayerIds: RDBCursor";
  const char* alertText =
      external ? "DbAlert in GetLayerIds: RESULTS_INFO_CURSOR" : "DbAlert in GetLayerIds: RDBCursor";
  std::set<int> layers;
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    KdbRef<ResultType> type;
    KdbResult r = SubCase::lookup(sc, resultCaseId);
    if (r.isOk()) r = ResultType::lookup(type, resultTypeId);
    // Taken before the row loops, so the result that ends a loop is not reported as an error.
    sql = r.SQLCode();
    if (r.isOk()) {
      BaseIter it;
      if (external) {
        ResultsInforc_rt key(sc, type);
        r = db->partialLookup(it, key, 2);
        KdbRef<ResultsInfo> row;
        while (r.isOk() && it.next(row).isOk()) {
          KdbRef<LayerPosition> l = row->layerPosition();
          if (!l.isNull()) layers.insert(l->id());
        }
      } else {
        ResultsDataBulkrc_rt key(sc, type);
        r = db->partialLookup(it, key, 2);
        KdbRef<ResultsDataBulk> row;
        while (r.isOk() && it.next(row).isOk()) {
          KdbVarArray<std::int16_t> l = row->layerPositionIds();
          const int m = l.getSize();
          for (int i = 0; i < m; ++i) layers.insert(l.get(i));
        }
      }
      it.empty();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (int st = DB_ACCESS_STATUS(sql, abortText, alertText, DB_STS_RESULT_CASE_CHECK_FAILED)) return st;
  // The ids in bulk rows are plain numbers and could outnumber the layer rows. With room for 3 and
  // 4 distinct ids, this returns before the copy could run past the array.
  if (static_cast<int>(layers.size()) > n) return DB_STS_LAYERS_MORE_THAN_ROOM;
  for (int l : layers) ids->ids[ids->count++] = l;
  return 0;
}

}  // namespace

// Types without a case of their own count as 1. The result does not shorten the input of
// DbFCreateElemPositions, which reads four coordinates per entry whatever the type.
int DbElemPosCoordCount(int coordinateType) {
  if (coordinateType == 3 || coordinateType == 7) return 2;
  if (coordinateType == 5) return 3;
  return 1;
}

// Entry i has its label at byte 80 * i and its coordinates at 2 * i and 2 * i + 1, so entry 2
// reads from byte 160 and floats 4 and 5. The first nonzero code stops the loop and leaves the
// later ids unwritten.
int DbFCreateSectPos(int n, const char* labels, const int* coordinateTypes, const float* coordinates, int* ids) {
  int sql = 0;
  try {
    SectionPositionid maxKey;
    int next = rpNextId(maxKey);
    for (int i = 0; i < n && sql == 0; ++i) {
      const std::string label = rpLabel(labels + 80 * i);
      const float c1 = coordinates[2 * i], c2 = coordinates[2 * i + 1];
      KdbRef<SectionPosition> p;
      KdbResult r = Db::m_current->lookup(p, SectionPositionl_ct_c1_c2(label.c_str(), coordinateTypes[i], c1, c2));
      // The insert replaces the lookup's result in r, so a label that was not found does not end
      // up in sql.
      if (!r.isOk() || p.isNull()) {
        r = SectionPosition::insert(p, next);
        if (r.isOk()) r = p->set_label(label.c_str());
        if (r.isOk()) r = p->set_coordinateType(coordinateTypes[i]);
        if (r.isOk()) r = p->set_coordinate1(c1);
        if (r.isOk()) r = p->set_coordinate2(c2);
        if (r.isOk()) r = p.update();
        // The id counts as used only once the whole row has been written.
        if (r.isOk()) ++next;
      }
      sql = r.SQLCode();
      if (sql == 0) ids[i] = p->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during insert- section_position table",
                          "DbAlert during insert - section_position table", DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbFCreateLayers(int n, const int* sectionPositionIds, const int* layerIds, int* ids) {
  int sql = 0;
  try {
    LayerPositionid maxKey;
    int next = rpNextId(maxKey);
    int lastSection = 0, created = 0;
    KdbRef<SectionPosition> section;
    for (int i = 0; i < n; ++i) {
      // Neighbouring entries on one section share its lookup: sections 5, 5, 7 need two. The null
      // test forces a lookup for the first entry even if its section id is 0.
      if (sectionPositionIds[i] != lastSection || section.isNull()) {
        if (!SectionPosition::lookup(section, sectionPositionIds[i]).isOk() || section.isNull())
          return DB_STS_SECTION_POSITION_NOT_FOUND;
        lastSection = sectionPositionIds[i];
      }
      KdbRef<LayerPosition> existing;
      // The key is layer id plus section, so the same layer id can occur on several sections.
      KdbResult r = Db::m_current->lookup(existing, LayerPositionli_sp(layerIds[i], section));
      if (r.isOk() && !existing.isNull()) {
        ids[i] = existing->id();
        sql = 0;
        continue;
      }
      KdbRef<LayerPosition> layer;
      r = LayerPosition::insert(layer, next);
      if (r.isOk()) r = layer->set_layerId(layerIds[i]);
      if (r.isOk()) r = layer->set_sectionPosition(section);
      if (r.isOk()) r = layer.update();
      sql = r.SQLCode();
      if (r.isOk()) ids[i] = next++, ++created;
    }
    // Called once after the loop, and only if rows were added; a call that just reuses rows does
    // not trigger it.
    if (created > 0) DbLayerPositionsCreated();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during insert - layer_position table",
                          "DbAlert during insert - layer_position table", DB_ACCESS_NOT_FOUND_ALERTS);
}

// Loads the whole table into memory first, because the match within a tolerance is done by
// RpKeyedArray and not by a database key. All n entries share one coordinate type.
int DbFCreateElemPositions(int n, int coordinateType, const float* coordinates, int* ids) {
  RpKeyedArray known;
  int sql = 0;
  try {
    Db* db = Db::m_current;
    if (!db)
      return DB_ACCESS_STATUS(KdbResult(kdbNoDatabase).SQLCode(), "DbAbort during fetch - element_position",
                              "DbAlert during fetch - element_position", 0);
    ElementPositionid maxKey;
    int next = rpNextId(maxKey);
    known.reserve(static_cast<size_t>(n) + static_cast<size_t>(db->getCount(ElementPosition::entity)));
    BaseIter it;
    KdbResult r = db->getAll(it, ElementPosition::entity);
    KdbRef<ElementPosition> row;
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk() || row.isNull()) break;
      // Stored coordinates are narrowed to float so that they compare with the caller's floats on
      // equal terms.
      known.append({row->coordinateType(),
                    {static_cast<float>(row->coordinate1()), static_cast<float>(row->coordinate2()),
                     static_cast<float>(row->coordinate3()), static_cast<float>(row->coordinate4())},
                    row->id()});
    }
    it.empty();
    // Running out of rows is the normal end of the scan, so its code becomes 0.
    sql = r.SQLCode() == DB_SQL_NOT_FOUND ? 0 : r.SQLCode();
    if (sql < 0)
      return DB_ACCESS_STATUS(sql, "DbAbort during fetch - element_position", "DbAlert during fetch - element_position",
                              0);
    sql = 0;
    // From here the stored rows are found with the tolerance: an entry at 2.000004 takes the id of
    // a row at 2.0 if type and other coordinates match.
    known.sort();
    for (int i = 0; i < n && sql == 0; ++i) {
      const float* c = coordinates + 4 * i;
      const RpKey key{coordinateType, {c[0], c[1], c[2], c[3]}, 0};
      if (const RpKey* hit = known.find(key)) {
        ids[i] = hit->id;
        continue;
      }
      KdbRef<ElementPosition> p;
      KdbResult ins = ElementPosition::insert(p, next);
      if (ins.isOk()) {
        p->set_coordinateType(coordinateType);
        p->set_coordinate1(c[0]);
        p->set_coordinate2(c[1]);
        p->set_coordinate3(c[2]);
        p->set_coordinate4(c[3]);
        ins = p.update();
        // Makes the new row known to later entries, so the same coordinates repeated in the list
        // get this id again.
        if (ins.isOk()) known.append({coordinateType, {c[0], c[1], c[2], c[3]}, next});
      }
      sql = ins.SQLCode();
      ids[i] = next++;
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during insert - element_position table",
                          "DbAlert during insert - element_position table", DB_ACCESS_NOT_FOUND_ALERTS);
}

// The caller sets rec->id; the other fields are written only when the row is found and otherwise
// keep their contents.
int DbGetSectionPosAttrs(SectionPosRec* rec) {
  int sql = 0;
  try {
    KdbRef<SectionPosition> p;
    sql = SectionPosition::lookup(p, rec->id).SQLCode();
    if (sql == 0 && !p.isNull()) {
      std::strncpy(rec->label, p->label().c_str(), 79);
      rec->label[79] = '\0';
      rec->coordinateType = p->coordinateType();
      rec->coordinate1 = p->coordinate1();
      rec->coordinate2 = p->coordinate2();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during get - section position table",
                          "DbAlert during get - section position table", DB_STS_SECTION_POSITION_ATTRS_NOT_FOUND);
}

// Both fields are cleared first, so a failed lookup leaves zeros. A layer without a section also
// reports section 0.
int DbGetLayerPosAttrs(LayerPosRec* rec) {
  rec->sectionPositionId = 0;
  rec->layerId = 0;
  int sql = 0;
  try {
    KdbRef<LayerPosition> l;
    sql = LayerPosition::lookup(l, rec->id).SQLCode();
    if (sql == 0 && !l.isNull()) {
      KdbRef<SectionPosition> s = l->sectionPosition();
      rec->sectionPositionId = s.isNull() ? 0 : s->id();
      rec->layerId = l->layerId();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during select - layer_position", "DbAlert during select - layer_position",
                          DB_STS_LAYER_POSITION_NOT_FOUND);
}

// The label is only emptied, never filled from the row. All four coordinates are copied whatever
// the type; DbElemPosCoordCount tells how many of them count.
int DbGetElemPosition(ElemPosRec* rec) {
  rec->label[0] = '\0';
  int sql = 0;
  try {
    KdbRef<ElementPosition> p;
    sql = ElementPosition::lookup(p, rec->id).SQLCode();
    if (sql == 0 && !p.isNull()) {
      rec->coordinateType = p->coordinateType();
      rec->coordinates[0] = static_cast<float>(p->coordinate1());
      rec->coordinates[1] = static_cast<float>(p->coordinate2());
      rec->coordinates[2] = static_cast<float>(p->coordinate3());
      rec->coordinates[3] = static_cast<float>(p->coordinate4());
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during get - element position table",
                          "DbAlert during get - element position table", DB_STS_ELEMENT_POSITION_NOT_FOUND);
}

int DbCountElemPos(int* count) {
  *count = 0;
  try {
    // Without a database the count stays 0 and the status is still 0.
    if (Db::m_current) *count = Db::m_current->getCount(ElementPosition::entity);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Lists the ids in the order the iterator delivers them, unlike GetLayerIds, which sorts.
int DbBulkGetLayerPosIds(DbIdArray* ids) {
  ids->count = 0;
  ids->ids = nullptr;
  int sql = 0;
  try {
    Db* db = Db::m_current;
    const int n = db ? db->getCount(LayerPosition::entity) : 0;
    if (n == 0) return DB_STS_LOAD_CASE_NOT_FOUND;
    ids->ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * n));
    if (!ids->ids) return DB_STS_RESULTS_NO_MEMORY;
    BaseIter it;
    KdbResult r = db->getAll(it, LayerPosition::entity);
    KdbRef<LayerPosition> l;
    // The bound on count keeps the writes inside the n allocated elements even if the iterator has
    // more rows to give.
    while (r.isOk() && ids->count < n) {
      r = it.next(l);
      if (!r.isOk() || l.isNull()) break;
      ids->ids[ids->count++] = l->id();
    }
    it.empty();
    sql = r.SQLCode() == DB_SQL_NOT_FOUND ? 0 : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - layer_position table",
                          "DbAlert during fetch - layer_position table", DB_ACCESS_NOT_FOUND_ALERTS);
}

int GetLayerIds(int resultCaseId, int resultTypeId, DbIdArray* ids) {
  return rpLayerIds(resultCaseId, resultTypeId, ids);
}

// Shares rpLayerIds with GetLayerIds, so both give the same result.
int GetLayerIdsEntry(int resultCaseId, int resultTypeId, DbIdArray* ids) {
  return rpLayerIds(resultCaseId, resultTypeId, ids);
}

// Uses only the first result type of the pair; layers that hold results in another numerical form
// alone are not listed. The unnamed argument is ignored.
int DbBulkGetLayerIdsForPriSec(int resultCaseId, int primaryId, int secondaryId, int, DbIdArray* ids) {
  ids->count = 0;
  ids->ids = nullptr;
  int typeId = 0;
  if (!DbResultTypeOfPair(primaryId, secondaryId, &typeId)) return DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND;
  return GetLayerIds(resultCaseId, typeId, ids);
}
