// Beam sections of the neutral model: an entry of the beam section library
// with its type, its dimensions (constants or fields) and the section
// properties that the library computes from them.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"

class BeamStore;

namespace GTraC {
class Field;
}

class Beam : public DbObject {
 public:
  static constexpr int kMaxDims = 6;
  static constexpr int kMaxProps = 30;
  static constexpr int kDimConstant = 3;
  static constexpr int kDimField = 7;

  // Empty names, kind code 2, no dimensions, library id 0.
  explicit Beam(int id);
  // A section with the first `count` of `dims` (at most six); the remaining
  // dimension slots are 0.
  Beam(int id, const char* typeName, const char* name, int count, const float* dims);
  Beam(const Beam&) = default;
  Beam& operator=(const Beam&) = default;
  virtual ~Beam();

  // Reads the section from the library, with its computed properties.
  virtual void dbGet();
  // Writes the beam to the library as a standard section; a name in use is
  // replaced once by the type name, "_GEONO_" and the id.
  void createStdSection();
  // Debug listing to standard output.
  void dump() const;

  // Kind code and the property (word) id of each property slot.
  void setPropertyIds(int kindCode);
  bool hasFieldDimensions() const { return fieldDimCount_ != 0; }

  const RWCString& name() const { return name_; }
  void setName(const char* name) { name_ = name; }
  const RWCString& typeName() const { return typeName_; }
  int kindCode() const { return kindCode_; }
  int dimensionCount() const { return dimCount_; }
  // Dimension i (from 0); 0 outside the slots.
  float dimension(int i) const { return validDim(i) ? dimValues_[i] : 0.0f; }
  int dimensionKind(int i) const { return validDim(i) ? dimKinds_[i] : 0; }
  GTraC::Field* dimensionField(int i) const { return validDim(i) ? dimFields_[i] : nullptr; }
  void setDimensionField(int i, GTraC::Field* field) {
    if (validDim(i)) dimFields_[i] = field;
  }
  int propertyCount() const { return propCount_; }
  // Computed property i (from 0) and its word id; 0 outside the slots.
  float property(int i) const { return validProp(i) ? propValues_[i] : 0.0f; }
  int propertyId(int i) const { return validProp(i) ? propIds_[i] : 0; }
  int libraryId() const { return libraryId_; }

  // Reads every incomplete section of the store whose id is not 0; the
  // number read.
  static int dbGetReferenced(BeamStore& store);

 private:
  static bool validDim(int i) { return i >= 0 && i < kMaxDims; }
  static bool validProp(int i) { return i >= 0 && i < kMaxProps; }

  RWCString name_;
  int kindCode_ = 2;
  RWCString typeName_;
  int dimCount_ = 0;
  int dimKinds_[kMaxDims] = {};
  float dimValues_[kMaxDims] = {};
  GTraC::Field* dimFields_[kMaxDims] = {};
  int propCount_ = 0;
  int propIds_[kMaxProps] = {};
  float propValues_[kMaxProps] = {};
  int libraryId_ = 0;
  int fieldDimCount_ = 0;
};

class BeamStore : public DbObjectStore<Beam> {
 public:
  BeamStore() : DbObjectStore<Beam>(64) {}

  // Creates every beam in the library; the number of beams.
  int dbPutAll();
  void dumpAll();
};

BeamStore& beamStore();
