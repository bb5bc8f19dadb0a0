// Fields and the database.
#include "trans/gtrac/model/field.h"

#include "db/fa/field/dbfield.h"
#include "db/util/dbfieldval.h"
#include "db/util/dbstatus.h"
#include "trans/gtrac/model/model_util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Tries of new names for a discrete field whose name is taken.
constexpr int fieldDbMaxRenames = 10000;

// Either status makes dbPut() try another name; any other nonzero status ends the retries and
// raises an error.
bool fieldDbIsDuplicate(int status) { return status == DB_STS_DUPLICATE || status == DB_STS_FIELD_NAME_IN_USE; }

// True when the database holds a field of this id.
bool fieldDbIdTaken(int id) {
  // Ids of 0 or below never count as taken, so fieldDbWantedId() hands them on unchanged and 0
  // keeps its meaning of the next free id.
  if (id <= 0) return false;
  char name[64] = "";
  int object = 0;
  // Only a zero status counts as taken; the name and object read here are dropped.
  return DbFGetFieldName(id, name, &object) == 0;
}

// The id to ask for: the field's own unless the database uses it already
// (then 0, the next free one).
int fieldDbWantedId(int id) { return fieldDbIdTaken(id) ? 0 : id; }

int fieldDbCreateDiscrete(int* newId, const char* name, int dataDimension, int entityType, int count,
                          const int* entityIds, const int* subIds1, const int* subIds2, const int* subIds3,
                          const float* values) {
  return DbFCreateFieldDFemElem(newId, name, 0, dataDimension, entityType, count, entityIds, subIds1, subIds2, subIds3,
                                values);
}

}  // namespace

namespace GTraC {

// Reads the header record first, then branches on its kind: 1 fills the table lists directly, 5
// fills the function texts, 3 adds one point per row. The points reach the value lists only
// through pointsToArrays() at the end.
void Field::dbGet() {
  if (!incomplete()) return;

  char name[64] = "";
  int object = 0, type = 0, entityType = 0, entityId = 0, extrapolation = 0, cidType = 0, cid = 0;
  int kind = 0, nvar = 0, variable1 = 0, variable2 = 0, variable3 = 0, size1 = 0, size2 = 0, size3 = 0;
  int linear = 0, nx = 0, ny = 0, nz = 0;
  const int st = DbFGetField(id(), name, &object, &type, &entityType, &entityId, &extrapolation, &cidType, &cid, &kind,
                             &nvar, &variable1, &variable2, &variable3, &size1, &size2, &size3, &linear, &nx, &ny, &nz);
  // A missing id is reported but not fatal. The field is still marked complete at the end, so a
  // later dbGet() does not look for it again.
  if (st == DB_STS_FIELD_NOT_FOUND) {
    std::printf("Tried to read field id[%d], but could not find it. Continuing.\n", id());
  } else if (st != 0) {
    raiseError("Bad status return from DbFGetField( %d,...) : %d", id(), st);
  }

  entityType_ = entityType == 123 || entityType == 124 ? entityType : 0;
  kind_ = kind;
  extrapolation_ = extrapolation;
  name_ = name;
  components_ = type == 1 ? 3 : type == 2 || type == 3 ? 6 : 1;

  // Axis counts below 1 are read as 1, so an unused axis still has one point and no buffer is
  // empty. With nx = 5 and ny = nz = 0 the table has 5 x 1 x 1 = 5 values.
  if (kind == 1) {
    const int cx = nx > 0 ? nx : 1, cy = ny > 0 ? ny : 1, cz = nz > 0 ? nz : 1;
    xValues_.assign(static_cast<size_t>(cx), 0.0f);
    yValues_.assign(static_cast<size_t>(cy), 0.0f);
    zValues_.assign(static_cast<size_t>(cz), 0.0f);
    values_.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy) * static_cast<size_t>(cz), 0.0f);
    if (DbFGetFieldTable(id(), nvar, cx, cy, cz, xValues_.data(), yValues_.data(), zValues_.data(), values_.data()) !=
        0)
      raiseError("Bad status return from DbFGetFieldTable");
    // For object 3 the keys serve as the values too, the same layout that setTableList()
    // describes.
    if (object == 3 && nx > 0) values_ = xValues_;
    tableDim_ = nvar;
    evalVars_ = nvar;
    variables_[0] = variable1;
    variables_[1] = variable2;
    variables_[2] = variable3;
    // The object code is worked out again from the three variables; the one read from the database
    // is not kept.
    object_ = GetDependCode(variable1, variable2, variable3);
  } else if (kind == 5) {
    int count = 0;
    (void)DbCountGeneralFieldFuncs(id(), &count);
    setGeneral(count);
    if (count > 0) {
      std::vector<int> termIds(static_cast<size_t>(count), 0), lengths(static_cast<size_t>(count), 0);
      int wanted = count;
      (void)DbGetGeneralFieldLength(id(), &wanted, termIds.data(), lengths.data());
      // Bounded by both counts, since the length call gets wanted by address and may change it,
      // while the vectors hold only count entries.
      for (int i = 0; i < count && i < wanted; ++i) {
        const int length = lengths[static_cast<size_t>(i)] > 0 ? lengths[static_cast<size_t>(i)] : 0;
        // One character more than the length, all zero, so the text stays terminated even when the
        // read fills every character. A negative length was already turned into 0.
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        int termField = 0, termType = 0;
        // A function whose read fails keeps the empty text that setGeneral() gave it.
        if (DbGetGeneralField(id(), termIds[static_cast<size_t>(i)], length, &termField, &termType, text.data()) == 0)
          setFunctionText(i, text.data());
      }
    }
  } else if (kind == 3) {
    setDimensions(entityType, components_);
    // The rows are read into room for the field's row count, bounded by the
    // rows the database holds for it: a damaged count asks for no more.
    int stored = 0;
    if (DbCountFieldValueRows(id(), &stored) != 0 || stored < 0) stored = 0;
    // With nvar = 500 but 120 rows stored, n is 120; a negative nvar gives 0 and the read is
    // skipped.
    const size_t n = static_cast<size_t>(std::min(nvar > 0 ? nvar : 0, stored));
    const size_t comps = static_cast<size_t>(components_);
    std::vector<int> methods(n, 0), ids(n, 0), sub1(n, 0), sub2(n, 0), sub3(n, 0), nodeIds(n, 0);
    std::vector<float> values(n * comps, 0.0f);
    int count = static_cast<int>(n);
    if (count > 0) {
      const int rs = DbFGetFieldDFem(id(), &count, methods.data(), ids.data(), sub1.data(), sub2.data(), sub3.data(),
                                     nodeIds.data(), values.data());
      if (rs != 0) raiseError("Bad status return from DbFGetFieldDFem( %d,...) : %d", id(), rs);
    }
    // The read gets count by address, so it is clamped again to the n rows the buffers can hold.
    const size_t rows = std::min(n, static_cast<size_t>(count > 0 ? count : 0));
    std::vector<size_t> order(rows);
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts row numbers rather than the parallel arrays, so ids, sub-ids and values stay matched.
    // Ids 7, 3, 7 give the order 1, 0, 2: rows of equal id keep their database order.
    std::stable_sort(order.begin(), order.end(), [&ids](size_t a, size_t b) { return ids[a] < ids[b]; });
    for (size_t i : order) {
      // Values lie row after row, so with 6 components row 2 starts at index 12.
      const float* v = &values[i * comps];
      // Only element entries carry sub-ids; entries of other types are added with all three set to
      // 0.
      if (entityType == 124) {
        if (comps == 1)
          addValue(ids[i], sub1[i], sub2[i], sub3[i], v[0]);
        else
          addFieldPoint(ids[i], sub1[i], sub2[i], sub3[i], v);
      } else {
        if (comps == 1)
          addValue(ids[i], v[0]);
        else
          addFieldPoint(ids[i], v);
      }
    }
    // Lets the lookups in nodeMean() and evaluateAtEntity() use a binary search on entityIds_,
    // which therefore has to stay in ascending order.
    sorted_ = 1;
  }

  // Has to follow the branches above, because the table branch sets evalVars_ to nvar and this
  // value must win. Three matches the x, y, z triples the evaluation methods pass.
  if (object == 0) evalVars_ = 3;
  setIncomplete(false);
  pointsToArrays();
}

// Each kind has its own branch: one-dimensional tables, larger tables, discrete fields, general
// fields. All of them try to create the field, retry under a new name while the status reports a
// duplicate, and then take over the id the database returned.
bool Field::dbPut() {
  // Only code 0 holds the field back; the initial -1 does not.
  if (constancy_ == 0) {
    std::cout << " Field [" << name_.data() << "](" << id() << ") not Stored in Db as it is constant." << std::endl;
    return false;
  }
  if (incomplete()) {
    std::cout << "Incomplete Field [" << name_.data() << "](" << id() << ") not Stored in Db" << std::endl;
    return false;
  }

  if (kind_ == 1 && tableDim_ < 2) {
    if (evalVars_ != 1 && components_ == 1) raiseError("Attempt to put unsupported tabular field");
    // Entries added but not yet moved are still points, so they are moved before the table is
    // judged empty.
    if (values_.empty()) pointsToArrays();
    if (values_.empty()) raiseError("Attempt to insert empty tabular field was aborted.");
    const int nx = static_cast<int>(xValues_.size());
    if (values_.size() < xValues_.size())
      raiseError("Tabular Field [%s] holds %d values for %d points", name_.data(), static_cast<int>(values_.size()),
                 nx);
    // The y and z axes are passed with a count of 1, so each needs one readable value.
    const float zero = 0.0f;
    int newId = id();
    auto create = [&](const char* name) {
      return DbFCreateField(&newId, name, object_, 0, 0, 0, extrapolation_, 0, -1, 1, evalVars_, variables_[0], 0, 0, 0,
                            0, 0, nullptr, nullptr, nullptr, 0, nx, 1, 1, xValues_.data(), &zero, &zero,
                            values_.data());
    };
    // A taken id is treated as a duplicate without calling create, which leads straight into the
    // renaming loop.
    int st = fieldDbIdTaken(newId) ? DB_STS_DUPLICATE : create(name_.data());
    // A field whose id or name is taken (a deck read again into one database) becomes the first
    // free "Replacement_<n>" from the model's largest field id on.
    for (int attempt = 0; fieldDbIsDuplicate(st) && attempt < fieldDbMaxRenames; ++attempt) {
      // Name and id start from the same number: with a largest model id of 120 the first try is
      // "Replacement_0121" with id 121, or with id 0 when the database already uses 121.
      const int next = fieldStore().maxId() + 1 + attempt;
      char replacement[32];
      std::snprintf(replacement, sizeof replacement, "Replacement_%04d", next);
      newId = fieldDbWantedId(next);
      st = create(replacement);
      if (st == 0) name_ = replacement;
    }
    if (st != 0) raiseError("DbFCreateField failed with code %d", st);
    if (newId != id()) setId(newId);
    return true;
  }

  if (kind_ == 1) {
    // An absent y or z axis is padded with one zero for the call and emptied again below. A table
    // of 4 x and 3 y values thus goes out as 4 x 3 x 1 and needs 12 values.
    const bool padY = yValues_.empty(), padZ = zValues_.empty();
    if (padY) yValues_.push_back(0.0f);
    if (padZ) zValues_.push_back(0.0f);
    const int nx = static_cast<int>(xValues_.size()), ny = static_cast<int>(yValues_.size()),
              nz = static_cast<int>(zValues_.size());
    int st = 0;
    if (values_.size() < xValues_.size() * yValues_.size() * zValues_.size()) {
      // Marks the shortage instead of raising the error here, so that the padding is removed
      // first.
      st = -1;
    } else {
      int newId = fieldDbWantedId(id());
      auto create = [&](const char* name) {
        return DbFCreateField(&newId, name, object_, 0, 0, 0, extrapolation_, 0, -1, 1, tableDim_, variables_[0],
                              variables_[1], variables_[2], 0, 0, 0, nullptr, nullptr, nullptr, 0, nx, ny, nz,
                              xValues_.data(), yValues_.data(), zValues_.data(), values_.data());
      };
      st = create(name_.data());
      const std::string base = name_.data();
      for (int attempt = 1; fieldDbIsDuplicate(st) && attempt <= fieldDbMaxRenames; ++attempt) {
        // 48 characters of the old name, an underscore and at most five digits make 54, which fits
        // the 64-character name buffers used for reading.
        const std::string renamed = base.substr(0, 48) + "_" + std::to_string(attempt);
        // Checked again on each try, since create gets newId by address; a 0 stays 0.
        newId = fieldDbWantedId(newId);
        st = create(renamed.c_str());
        if (st == 0) name_ = renamed.c_str();
      }
      if (st == 0 && newId != id()) setId(newId);
    }
    if (padY) yValues_.clear();
    if (padZ) zValues_.clear();
    if (st == -1)
      raiseError("Tabular Field [%s] holds %d values for a %d x %d x %d table", name_.data(),
                 static_cast<int>(values_.size()), nx, ny, nz);
    if (st != 0) raiseError("DbFCreateField failed with code %d", st);
    return true;
  }

  if (kind_ == 3) {
    int code = 0;
    if (components_ == 1)
      code = 0;
    else if (components_ == 3)
      code = 1;
    else if (components_ == 6)
      code = 2;
    else
      raiseError("Field has disallowed number of data dimensions");
    // The checks and the call below read the value lists, so points still held have to be moved
    // first.
    pointsToArrays();
    const int n = static_cast<int>(entityIds_.size());
    // The create call gets bare pointers and the entry count n, so every list must be long enough:
    // 10 entries of 3 components need 30 values.
    if (values_.size() < entityIds_.size() * static_cast<size_t>(components_))
      raiseError("Field [%s] holds %d values for %d entries of %d components", name_.data(),
                 static_cast<int>(values_.size()), n, components_);
    if (subIds1_.size() < entityIds_.size() || subIds2_.size() < entityIds_.size() ||
        subIds3_.size() < entityIds_.size())
      raiseError("Field [%s] lacks sub-ids of its entries", name_.data());
    const std::string base = name_.data();
    int newId = fieldDbWantedId(id());
    int st = fieldDbCreateDiscrete(&newId, name_.data(), code, entityType_, n, entityIds_.data(), subIds1_.data(),
                                   subIds2_.data(), subIds3_.data(), values_.data());
    for (int attempt = 1; fieldDbIsDuplicate(st); ++attempt) {
      if (attempt > fieldDbMaxRenames) break;
      char renamed[64];
      // Built from base, not from name_, so suffixes do not pile up: "load_1" is followed by
      // "load_2".
      std::snprintf(renamed, sizeof renamed, "%s_%d", base.substr(0, 48).c_str(), attempt);
      name_ = renamed;
      newId = fieldDbWantedId(newId);
      st = fieldDbCreateDiscrete(&newId, name_.data(), code, entityType_, n, entityIds_.data(), subIds1_.data(),
                                 subIds2_.data(), subIds3_.data(), values_.data());
    }
    if (st != 0) raiseError("DbFCreateFieldLbc failed with code %d", st);
    if (newId != id()) setId(newId);
    return true;
  }

  if (kind_ == 5) {
    int newId = fieldDbWantedId(id());
    auto create = [&](const char* name) {
      return DbFCreateField(&newId, name, 2, 0, 0, 0, extrapolation_, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    };
    int st = create(name_.data());
    const std::string base = name_.data();
    for (int attempt = 1; fieldDbIsDuplicate(st) && attempt <= fieldDbMaxRenames; ++attempt) {
      const std::string renamed = base.substr(0, 48) + "_" + std::to_string(attempt);
      newId = fieldDbWantedId(newId);
      st = create(renamed.c_str());
      if (st == 0) name_ = renamed.c_str();
    }
    if (st != 0) raiseError("DbFCreateField failed with code %d", st);
    // Must come before the loop below, which stores the functions under id().
    if (newId != id()) setId(newId);
    for (int i = 0; i < functionCount(); ++i) {
      const RWCString& text = functions_[static_cast<size_t>(i)];
      const int length = static_cast<int>(std::strlen(text.data()));
      // An empty text is skipped, but the others keep their own number: with the second of three
      // empty, 1 and 3 are stored.
      if (length == 0) continue;
      const int gs = DbCreateGeneralField(id(), 0, 0, i + 1, length, text.data());
      if (gs != 0) raiseError("DbCreateGeneralField failed with code %d", gs);
    }
    return true;
  }

  // Reached by a field whose kind was never set, as kind_ starts at 0.
  raiseError("Attempt to dbPut wrong kind of Field");
}

}  // namespace GTraC

int FieldStore::dbGetIncomplete() {
  int read = 0;
  DbObjectStoreIterator<GTraC::Field> it(*this);
  while (GTraC::Field* f = it()) {
    // dbGet() would return at once for a complete field; the test here keeps such fields out of
    // the count.
    if (!f->incomplete()) continue;
    f->dbGet();
    ++read;
  }
  return read;
}

// Fields that dbPut() leaves out as constant or incomplete are not counted.
int FieldStore::dbPutAll() {
  int stored = 0;
  DbObjectStoreIterator<GTraC::Field> it(*this);
  while (GTraC::Field* f = it())
    if (f->dbPut()) ++stored;
  return stored;
}
