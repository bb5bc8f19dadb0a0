// A job's parameter set in the neutral model: the typed entries of the
// job's parameter set, read once from the database and queried by name.
#pragma once

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwordvec.h"
#include "trans/gtrac/model/db_object.h"

#include <cstddef>

namespace GTraC {

// One entry: name and text trimmed of trailing padding; value types 1
// INTEGER, 2 LOGICAL, 3 REAL, 4 STRING, others as read.
class ParamSetEntry {
 public:
  static constexpr int kNameSize = 80;
  static constexpr int kTextSize = 256;

  ParamSetEntry();
  // Search key: type 0, real 0.0, empty text, integer 0.
  explicit ParamSetEntry(const char* name);
  ParamSetEntry(const char* name, int type, float real, const char* text, int integer);

  const RWCString& name() const { return name_; }
  int type() const { return type_; }
  float realValue() const { return real_; }
  int intValue() const { return integer_; }
  const char* text() const { return text_; }

  // By name (character codes).
  bool operator==(const ParamSetEntry& o) const;
  bool operator<(const ParamSetEntry& o) const;

 private:
  RWCString name_;
  int type_ = 0;
  float real_ = 0.0f;
  char text_[kTextSize] = {};
  int integer_ = 0;
};

class ParamSet : public DbObject {
 public:
  // The set of the named job (found under the database's default analysis
  // code); no entries yet.
  explicit ParamSet(const char* jobName);
  // An empty set with the given id.
  explicit ParamSet(int id);
  virtual ~ParamSet();

  // Reads the job under the analysis code and every entry of its parameter
  // set. A job that cannot be read ends the run: CRunEnd with status -1
  // and "Can't find job [<name>] in database." or "No param. set for job
  // [<name>].".
  void readJob(int analysisCode);

  // Typed queries: true when an entry of that name exists (outputs are
  // untouched otherwise). getString copies into a buffer of 256 characters.
  bool getInteger(RWCString name, int& value);
  bool getReal(RWCString name, float& value);
  bool getString(RWCString name, char* text);
  // True when the integer value is not 0.
  bool getLogical(RWCString name, bool& value);
  bool getEntry(RWCString name, int& type, float& real, int& integer, char* text, bool& logical);
  // The first entry of that name, copied.
  bool findEntry(RWCString name, ParamSetEntry& entry);

  const char* jobName() const { return jobName_; }
  const RWCString& description() const { return description_; }
  void setDescription(const char* text) { description_ = text; }
  size_t entries() const { return entries_.entries(); }
  // Bounds-checked (RWBoundsErr).
  const ParamSetEntry& entryAt(size_t i) const { return entries_[i]; }
  void addEntry(const ParamSetEntry& e) { entries_.append(e); }

  // Writes the set to standard output.
  void print() const;

 private:
  void setJobName(const char* name);

  char jobName_[ParamSetEntry::kNameSize] = {};
  RWCString description_;
  RWTValOrderedVector<ParamSetEntry> entries_;
};

}  // namespace GTraC

class ParamSetStore : public DbObjectStore<GTraC::ParamSet> {
 public:
  ParamSetStore() : DbObjectStore<GTraC::ParamSet>(64) {}
  GTraC::ParamSet* newObject(int id) override;

  void add(GTraC::ParamSet* set) { insert(set); }
  void setCurrent(GTraC::ParamSet* set) { currentId_ = set ? set->id() : 0; }
  // The set with the current id, null when there is none.
  GTraC::ParamSet* current() const { return find(currentId_); }
  // The first set in id order with that job name, null when none.
  GTraC::ParamSet* findByJobName(const char* jobName);

 private:
  int currentId_ = 0;
};

ParamSetStore& paramSetStore();
