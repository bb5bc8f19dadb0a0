/*
 * Reads beam sections from the database and writes them to the beam library. dbGetReferenced calls
 * dbGet for the beams still marked incomplete, which fills the names, dimensions and property
 * values; dbPutAll calls createStdSection for each beam in the store. A dimension is either a
 * constant or a reference to a field, and the pointer in dimFields_ decides which one is written.
 * Fields are looked up in fieldStore(), so they have to be there before the beams are read.
 */
#include "trans/gtrac/model/beam.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLGetProp.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/model_util.h"

namespace {

// slot is an index into propIds_; kind1 is stored for kind code 1 and kind2 for kind code 2. The
// row {4, 0, 4081} sets slot 4 to 4081 for kind 2 and does nothing for kind 1.
struct BeamPropSlot {
  int slot;
  int kind1;
  int kind2;
};

// Property ids by kind code; 0 leaves the slot for that kind alone.
const BeamPropSlot kBeamPropSlots[] = {
    {0, 1, 4070},     {1, 10, 4078},    {2, 11, 4080},    {3, 1026, 4079},  {4, 0, 4081},     {6, 4047, 4059},
    {7, 4048, 4060},  {8, 4050, 4062},  {9, 4051, 4063},  {10, 4053, 4065}, {11, 4054, 4066}, {12, 4056, 4068},
    {13, 4057, 4069}, {14, 4044, 4044}, {15, 4045, 4045}, {16, 4026, 0},    {20, 0, 4087},    {21, 0, 4088},
    {26, 0, 4095},    {27, 0, 4096},    {28, 0, 4097},    {29, 0, 4098},
};

// The one status of BLCreateStdBeamSection that makes createStdSection try other names.
constexpr int kBeamNameInUse = 13000025;

}  // namespace

Beam::Beam(int id) : DbObject(id) {}

Beam::Beam(int id, const char* typeName, const char* name, int count, const float* dims)
    : DbObject(id), name_(name ? name : ""), typeName_(typeName ? typeName : "") {
  // A negative count becomes 0 and dimensions past kMaxDims are dropped, which keeps the loop
  // inside dimValues_. Null dims gives zeros.
  dimCount_ = count < 0 ? 0 : (count > kMaxDims ? kMaxDims : count);
  for (int i = 0; i < dimCount_; ++i) dimValues_[i] = dims ? dims[i] : 0.0f;
}

Beam::~Beam() = default;

// Slots are not cleared first, so a row with 0 keeps what an earlier call stored: after kind 1 and
// then kind 2, slot 16 still holds 4026.
void Beam::setPropertyIds(int kindCode) {
  kindCode_ = kindCode;
  for (const BeamPropSlot& s : kBeamPropSlots) {
    if (kindCode == 1 && s.kind1 != 0)
      propIds_[s.slot] = s.kind1;
    else if (kindCode == 2 && s.kind2 != 0)
      propIds_[s.slot] = s.kind2;
    else if (kindCode != 1 && kindCode != 2 && (s.slot == 14 || s.slot == 15))
      propIds_[s.slot] = s.kind1;
  }
}

void Beam::dbGet() {
  char type[33] = {};
  char name[33] = {};
  int valueSize = 0;
  int count = 0;
  const int st = DbGetBeamSection(id(), type, name, &count, &valueSize);
  typeName_ = type;
  name_ = name;
  // Also sets kindCode_, which the property calls below pass on, so it has to come before them.
  setPropertyIds(2);
  if (st != 0) raiseError("Error code %d Bad status return from DbGetBeamSection", st);
  // More dimensions than the slots hold (a general section's property
  // values) cannot be kept.
  if (count > kMaxDims || count < 0) raiseError("MAX_BEAM_PROPS too small");
  dimCount_ = count;

  // Compares nine characters, so a type that merely begins with ARBITRARY takes this branch too.
  if (std::strncmp(type, "ARBITRARY", 9) == 0) {
    if (int ast = BLGetPropArbyByIdCheck(id(), kindCode_, dimValues_, &dimCount_))
      raiseError("Error code %d Bad status return from BLGetPropArbyByIdCheck", ast);
    // The call receives dimCount_ by address and can change it, so the range is checked a second
    // time.
    if (dimCount_ > kMaxDims || dimCount_ < 0) raiseError("MAX_BEAM_PROPS too small");
  } else {
    int fieldIds[kMaxDims] = {};
    BLGetStdBeamSectionDims(id(), dimCount_, dimKinds_, dimValues_, fieldIds);
    fieldDimCount_ = 0;
    // A field dimension counts as one only if its id is in the store; otherwise it becomes a
    // constant with the value in dimValues_. With kinds constant, field (found) and field (not
    // found), fieldDimCount_ ends at 1 and the third dimension is a constant.
    for (int i = 0; i < dimCount_; ++i) {
      dimFields_[i] = nullptr;
      if (dimKinds_[i] == kDimField) {
        if (GTraC::Field* f = fieldStore().find(fieldIds[i])) {
          dimFields_[i] = f;
          ++fieldDimCount_;
          continue;
        }
      }
      dimKinds_[i] = kDimConstant;
    }
  }
  // The ARBITRARY branch does not set the count, so one left from an earlier read is reset here.
  if (std::strncmp(type, "ARBITRARY", 9) == 0) fieldDimCount_ = 0;

  char text[80] = {};
  std::snprintf(text, sizeof text, "%s", typeName_.data());
  if (BLGetProp(kindCode_, text, dimValues_, dimCount_, propValues_, &propCount_) != 0)
    std::cout << "BLGetProp failed to get props " << std::endl;
  // Reached even when BLGetProp fails, so dbGetReferenced will not read this beam again.
  setIncomplete(false);
}

void Beam::createStdSection() {
  int fieldIds[kMaxDims] = {};
  for (int i = 0; i < dimCount_; ++i) {
    // The kind is derived anew from the pointer, whatever dimKinds_ held. The 0 for a field
    // dimension replaces the beam's own value; the field id carries the reference.
    if (dimFields_[i]) {
      dimKinds_[i] = kDimField;
      dimValues_[i] = 0.0f;
      fieldIds[i] = dimFields_[i]->id();
    } else {
      dimKinds_[i] = kDimConstant;
      fieldIds[i] = 0;
    }
  }
  int st =
      BLCreateStdBeamSection(typeName_.data(), name_.data(), dimCount_, dimKinds_, dimValues_, fieldIds, &libraryId_);
  if (st == kBeamNameInUse) {
    std::cout << "BLCreateStdBeamSection error: name already in use." << std::endl;
    // The first free of "<type>_GEONO_<id>", "<type>_GEONO_<id>_1", ...: a deck read again
    // into one database finds the earlier reads' names taken.
    const std::string base = std::string(typeName_.data()) + "_GEONO_" + std::to_string(id());
    std::string renamed = base;
    // Goes on only while the name is taken: success or another error ends it. For type ROD and id
    // 7 the names are ROD_GEONO_7, ROD_GEONO_7_1, ROD_GEONO_7_2. If all are taken, the status
    // stays nonzero and is reported below.
    for (int attempt = 0; st == kBeamNameInUse && attempt < kRenameAttempts; ++attempt) {
      renamed = attempt == 0 ? base : base + "_" + std::to_string(attempt);
      st = BLCreateStdBeamSection(typeName_.data(), renamed.c_str(), dimCount_, dimKinds_, dimValues_, fieldIds,
                                  &libraryId_);
    }
    std::cout << " Renaming [" << name_.data() << "] to [" << renamed << "]" << std::endl;
    // The beam takes the new name, so later output and a second write use it.
    name_ = renamed.c_str();
  }
  // A failure is printed and not raised, so dbPutAll goes on to the next beam.
  if (st != 0) {
    std::cout << "BLCreateStdBeamSection error: " << st << std::endl;
    std::cout << " attempting to create: " << name_.data() << " GEONO[" << id() << "]" << std::endl;
  }
  std::cout << " GEONO[" << id() << "] written to beam library entry: " << libraryId_ << std::endl;
}

void Beam::dump() const {
  const std::string equals(50, '='), dashes(50, '-');
  std::cout << equals << std::endl;
  std::cout << "Beam data for [" << typeName_.data() << "]" << std::endl;
  std::cout << dashes << std::endl;
  std::cout << "Id = " << id() << "    Type = " << typeName_.data() << std::endl;
  std::cout << "Dimensions:[" << dimCount_ << "]" << std::endl;
  for (int i = 0; i < dimCount_ && i < kMaxDims; ++i) {
    if (dimKinds_[i] == kDimField && dimFields_[i])
      std::cout << "[" << i << "] = Field " << dimFields_[i]->id() << std::endl;
    else
      std::cout << "[" << i << "] = " << dimValues_[i] << std::endl;
  }
  std::cout << "Properties:[" << kMaxProps << "]" << std::endl;
  // Value i is labelled with the id in slot i, so the slots of kBeamPropSlots must follow the
  // order in which BLGetProp fills propValues_.
  for (int i = 0; i < propCount_ && i < kMaxProps; ++i)
    std::cout << "[" << propIds_[i] << "] = " << propValues_[i] << std::endl;
  std::cout << equals << std::endl;
}

int Beam::dbGetReferenced(BeamStore& store) {
  int n = 0;
  DbObjectStoreIterator<Beam> it(store);
  while (Beam* b = it()) {
    // Beams already read and the beam with id 0 are skipped, so a repeated call reads just those
    // still incomplete. The result counts the beams read by this call.
    if (!b->incomplete() || b->id() == 0) continue;
    b->dbGet();
    ++n;
  }
  return n;
}

// The result counts the beams handed to createStdSection, including those the library refused.
int BeamStore::dbPutAll() {
  int n = 0;
  DbObjectStoreIterator<Beam> it(*this);
  while (Beam* b = it()) {
    b->createStdSection();
    ++n;
  }
  return n;
}

void BeamStore::dumpAll() {
  DbObjectStoreIterator<Beam> it(*this);
  while (Beam* b = it()) b->dump();
}

BeamStore& beamStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static BeamStore& store = *new BeamStore;
  return store;
}
