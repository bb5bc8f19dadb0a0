/*
 * Loads the parameter set of a database job into a list of named, typed entries and answers
 * lookups by name. Constructing a set by job name only finds the job's id; readJob does the
 * loading, starting from the stored job name, so that name must be set first. The getters go
 * through findEntry, which matches on the name alone, and hand out copies of the entry's fields. A
 * missing job is only reported on the console by the constructor, while readJob ends the run by
 * throwing CRunEnd.
 */
#include "trans/gtrac/model/param_set.h"

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "trans/gtrac/deck/runend.h"
#include "utilities/memory/mem.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Application id of the model's parameter-set work areas.
constexpr int kParamSetMemApp = 17;

// Bounded copy: at most size - 1 characters and a terminator.
void paramSetCopy(char* out, const char* in, size_t size) {
  // A null input is copied as an empty string. The size must be at least 1, since size - 1 would
  // wrap round at 0.
  const char* from = in ? in : "";
  const size_t n = strnlen(from, size - 1);
  std::memcpy(out, from, n);
  out[n] = '\0';
}

// Ends the run with status -1 and the message.
[[noreturn]] void paramSetFail(const char* prefix, const char* jobName, const char* suffix) {
  throw CRunEnd(-1, std::string(prefix) + jobName + suffix);
}

}  // namespace

namespace GTraC {

// ---- ParamSetEntry ----

ParamSetEntry::ParamSetEntry() = default;

// Makes a search key: the name is neither cut nor trimmed here, so trailing blanks in a looked-up
// name keep it from matching a stored one.
ParamSetEntry::ParamSetEntry(const char* name) : name_(name) {}

ParamSetEntry::ParamSetEntry(const char* name, int type, float real, const char* text, int integer)
    : type_(type), real_(real), integer_(integer) {
  char buffer[kNameSize];
  // Cut first, then trimmed from the end up to the first printable non-blank character: "A B  "
  // becomes "A B", with the inner blank kept. A name of blanks alone ends up empty.
  paramSetCopy(buffer, name, sizeof buffer);
  // Trailing blanks, control characters and codes outside 33..126 go.
  for (int i = static_cast<int>(std::strlen(buffer)) - 1; i >= 0; --i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c >= 33 && c <= 126) break;
    buffer[i] = '\0';
  }
  name_ = buffer;

  paramSetCopy(text_, text, sizeof text_);
  // Only blanks are trimmed from the text, unlike the name, which also loses control characters.
  for (int i = static_cast<int>(std::strlen(text_)) - 1; i >= 0 && text_[i] == ' '; --i) text_[i] = '\0';
}

// Equality ignores type and values, which lets a key holding just a name find the full entry.
bool ParamSetEntry::operator==(const ParamSetEntry& o) const { return std::strcmp(name_.data(), o.name_.data()) == 0; }

bool ParamSetEntry::operator<(const ParamSetEntry& o) const { return std::strcmp(name_.data(), o.name_.data()) < 0; }

// ---- ParamSet ----

ParamSet::ParamSet(const char* jobName) : DbObject(0), entries_(64) {
  int id = 0;
  bool found = DbGetIdGivenJobName(jobName ? jobName : "", &id) == 0;
  if (!found) std::cout << "Can't find job [" << (jobName ? jobName : "") << "] in database." << std::endl;
  setJobName(jobName);
  // Only a job that was found gives the set its id and clears the incomplete mark; otherwise the
  // id stays 0, though the job name is kept.
  if (found && id >= 0) {
    setId(id);
    setIncomplete(false);
  }
}

ParamSet::ParamSet(int id) : DbObject(id), entries_(64) {}

ParamSet::~ParamSet() = default;

void ParamSet::setJobName(const char* name) {
  // Names of 80 characters or more are cut to the field.
  paramSetCopy(jobName_, name, sizeof jobName_);
}

void ParamSet::readJob(int analysisCode) {
  int id = 0;
  // Both failure exits throw before the work areas are allocated, so they leave nothing to free.
  if (DbGetIdGivenJobName(jobName_, &id) != 0) paramSetFail("Can't find job [", jobName_, "] in database.");

  // The job's name equals the one looked up; its description is not kept.
  char name[ParamSetEntry::kNameSize];
  paramSetCopy(name, jobName_, sizeof name);
  int paramSetId = 0;
  int status = 0;
  if (DbGetJobInfo(analysisCode, id, name, nullptr, &paramSetId, &status) != 0)
    paramSetFail("No param. set for job [", jobName_, "].");
  paramSetCopy(jobName_, name, sizeof jobName_);

  int n = 0;
  (void)DbCountParamSetEntries(paramSetId, &n);
  // A negative count must become 0 before the conversion to unsigned, which would turn it into a
  // huge allocation size.
  if (n < 0) n = 0;
  const unsigned count = static_cast<unsigned>(n);
  // Five parallel arrays: row p is element p of the numeric ones and starts at p times the cell
  // width in the two character ones.
  auto* integers = static_cast<int*>(MEM_ALLOC(kParamSetMemApp, count * sizeof(int)));
  auto* types = static_cast<int*>(MEM_ALLOC(kParamSetMemApp, count * sizeof(int)));
  auto* reals = static_cast<float*>(MEM_ALLOC(kParamSetMemApp, count * sizeof(float)));
  auto* names = static_cast<char*>(MEM_ALLOC(kParamSetMemApp, count * DB_PSET_NAME_CELL));
  auto* texts = static_cast<char*>(MEM_ALLOC(kParamSetMemApp, count * DB_PSET_TEXT_CELL));
  if (n > 0 && integers && types && reals && names && texts) {
    // Zeroed beforehand so that a row the database call leaves unfilled holds defined values when
    // the loop below copies it.
    std::memset(integers, 0, count * sizeof(int));
    std::memset(types, 0, count * sizeof(int));
    std::memset(reals, 0, count * sizeof(float));
    std::memset(names, 0, count * DB_PSET_NAME_CELL);
    std::memset(texts, 0, count * DB_PSET_TEXT_CELL);
    int read = n;
    (void)DbGetParamSetEntries(paramSetId, &read, names, types, reals, texts, integers);
    for (int p = 0; p < n; ++p) {
      char text[DB_PSET_TEXT_CELL];
      // The last byte of a text cell gives way to the terminator. The name buffer below is one
      // byte longer than its cell instead, so a name that fills the cell keeps its last character.
      std::memcpy(text, texts + static_cast<size_t>(p) * DB_PSET_TEXT_CELL, DB_PSET_TEXT_CELL - 1);
      text[DB_PSET_TEXT_CELL - 1] = '\0';
      char entryName[DB_PSET_NAME_CELL + 1];
      std::memcpy(entryName, names + static_cast<size_t>(p) * DB_PSET_NAME_CELL, DB_PSET_NAME_CELL);
      entryName[DB_PSET_NAME_CELL] = '\0';
      entries_.append(ParamSetEntry(entryName, types[p], reals[p], text, integers[p]));
    }
  }
  // The entries hold their own copies of names and texts, so the work areas can go.
  MEM_FREE(kParamSetMemApp, integers);
  MEM_FREE(kParamSetMemApp, types);
  MEM_FREE(kParamSetMemApp, reals);
  MEM_FREE(kParamSetMemApp, names);
  MEM_FREE(kParamSetMemApp, texts);
}

bool ParamSet::findEntry(RWCString name, ParamSetEntry& entry) {
  return entries_.find(ParamSetEntry(name.data()), entry);
}

// Returns false and leaves value untouched when the name is missing. The entry's type is not
// checked: a real entry yields its integer field, not its real value converted.
bool ParamSet::getInteger(RWCString name, int& value) {
  ParamSetEntry e;
  if (!findEntry(name, e)) return false;
  value = e.intValue();
  return true;
}

bool ParamSet::getReal(RWCString name, float& value) {
  ParamSetEntry e;
  if (!findEntry(name, e)) return false;
  value = e.realValue();
  return true;
}

// The caller's buffer must have room for kTextSize characters; a null buffer just asks whether the
// name exists.
bool ParamSet::getString(RWCString name, char* text) {
  ParamSetEntry e;
  if (!findEntry(name, e)) return false;
  if (text) paramSetCopy(text, e.text(), ParamSetEntry::kTextSize);
  return true;
}

bool ParamSet::getLogical(RWCString name, bool& value) {
  ParamSetEntry e;
  if (!findEntry(name, e)) return false;
  // Logicals share the integer field, with any nonzero value being true.
  value = e.intValue() != 0;
  return true;
}

// Fills every field whatever the type, so the caller must use type to pick the one that matters.
// No output is changed when the name is missing.
bool ParamSet::getEntry(RWCString name, int& type, float& real, int& integer, char* text, bool& logical) {
  ParamSetEntry e;
  if (!findEntry(name, e)) return false;
  type = e.type();
  real = e.realValue();
  integer = e.intValue();
  if (text) paramSetCopy(text, e.text(), ParamSetEntry::kTextSize);
  logical = e.intValue() != 0;
  return true;
}

void ParamSet::print() const {
  std::cout << "Jobname:     [" << jobName_ << "]" << std::endl;
  std::cout << "---------------------------------------------" << std::endl;
  std::cout << "Description: [" << description_.data() << "]" << std::endl;
  for (size_t i = 0; i < entries_.entries(); ++i) {
    const ParamSetEntry& e = entries_[i];
    std::cout << "[" << e.name().data() << "] : ";
    // The type decides which field carries the value: integer for 1 and 2, real for 3, text for 4.
    switch (e.type()) {
      case 1:
        std::cout << "INTEGER = " << e.intValue() << std::endl;
        break;
      case 2:
        std::cout << "LOGICAL = " << (e.intValue() != 0 ? "TRUE" : "FALSE") << std::endl;
        break;
      case 3:
        std::cout << "REAL    = " << e.realValue() << std::endl;
        break;
      case 4:
        std::cout << "STRING  = " << e.text() << std::endl;
        break;
      default:
        break;
    }
  }
  std::cout << "=============================================" << std::endl;
}

}  // namespace GTraC

// ---- ParamSetStore ----

GTraC::ParamSet* ParamSetStore::newObject(int id) { return new GTraC::ParamSet(id); }

// Walks the store set by set, since it is searched by name here and not by id. The match is exact,
// a null name is taken as empty, and null is returned when no set fits; none is created.
GTraC::ParamSet* ParamSetStore::findByJobName(const char* jobName) {
  DbObjectStoreIterator<GTraC::ParamSet> next(*this);
  while (GTraC::ParamSet* set = next()) {
    if (std::strcmp(set->jobName(), jobName ? jobName : "") == 0) return set;
  }
  return nullptr;
}

ParamSetStore& paramSetStore() {
  // Never destroyed: the sets it holds stay reachable to the end.
  static ParamSetStore& store = *new ParamSetStore;
  return store;
}
