// Load cases of the neutral model.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"

#include <iosfwd>
#include <vector>

class LoadCaseStore;

namespace GTraC {
class Lbc;
}

namespace GTraC {

class LoadCase : public DbObject {
 public:
  // Empty texts, type 1, incomplete.
  explicit LoadCase(int id);
  LoadCase(const LoadCase&) = default;
  LoadCase& operator=(const LoadCase&) = default;
  virtual ~LoadCase();

  RWCString name() const { return name_; }
  void setName(const char* name) { name_ = name; }
  RWCString description() const { return description_; }
  void setDescription(const char* text) { description_ = text; }
  int type() const { return type_; }
  void setType(int type) { type_ = type; }
  RWCString dynamicCaseName() const { return dynamicCaseName_; }
  float evaluationPoint() const { return evaluationPoint_; }
  // The load case's own scale factor (1.0 until set).
  float scale() const { return scale_; }
  void setScale(float s) { scale_ = s; }

  // The LBCs of the load case in ascending id, each with its priority
  // (0: none) and its scale in the load case.
  int numLbcs() const { return static_cast<int>(lbcs_.size()); }
  Lbc* lbcAt(int i) const;
  // Adds the LBC, or replaces its priority and scale when it is there.
  void addLbc(Lbc* lbc, int priority, float scale);
  bool containsLbc(int lbcId) const;
  // 0 / 1.0 for an LBC that is not in the load case.
  int priority(int lbcId) const;
  float lbcScale(int lbcId) const;
  // Replaces the priority of an LBC of the load case; an LBC that is not in
  // it, or a negative priority, stops the program.
  void setPriority(int lbcId, int priority);

  // Reads the load case of that name with its LBC list; the LBCs are taken
  // from the global LBC store (placeholders for new ids).
  void dbGet(const char* name);
  // Creates the load case in the database.
  void dbPut();
  // Rewrites the existing load case `id`; the status of the database.
  static int dbUpdate(int id, const char* name, int type, const char* description, int count, const int* lbcIds,
                      const int* priorities);
  // Reads the load case of that name with its LBCs into the store; false
  // when the database has none of that name.
  static bool dbGetNamed(LoadCaseStore& store, const char* name);
  // Reads the active load case into the store; the number read.
  static int dbGetActive(LoadCaseStore& store);

 private:
  RWCString name_;
  RWCString description_;
  RWCString dynamicCaseName_;
  int type_ = 1;
  float evaluationPoint_ = 0.0f;
  float scale_ = 1.0f;
  struct LbcEntry {
    Lbc* lbc;
    int priority;
    float scale;
  };
  std::vector<LbcEntry> lbcs_;
};

}  // namespace GTraC

class LoadCaseStore : public DbObjectStore<GTraC::LoadCase> {
 public:
  LoadCaseStore() : DbObjectStore<GTraC::LoadCase>(64) {}
};

LoadCaseStore& loadCaseStore();

// Debug printer: the priorities of the LBCs in id order, then name, type,
// description, dynamic case name and evaluation point.
std::ostream& operator<<(std::ostream& os, const GTraC::LoadCase& lc);

// The first load case of the store, in id order, with exactly that name.
GTraC::LoadCase* loadCaseByName(LoadCaseStore& store, const char* name);
