// Materials and the database.
#include "trans/gtrac/model/material.h"

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/model_util.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Moves materials between the in-memory store and the database, in both directions. Reading first
// walks the database's material names to fill the store with ids, then loads the contents of the
// entries still marked incomplete, in two passes because a laminate can bring in further materials
// for its plies. Writing creates the database record, takes over the id the database assigns, and
// then stores plies, property words and constitutive models under that id. Plain materials must
// therefore be written before the laminates that refer to them by id.
constexpr int matDbDuplicate = 13000004;
constexpr int matDbEndOfWalk = 13000117;
// Property words 40 and 41 carry a laminate's ply count and offset: dbPut adds them when absent,
// and dbGet needs word 40 to size its ply arrays.
constexpr int matPlyCountWord = 40;
constexpr int matOffsetWord = 41;

}  // namespace

void MaterialWord::dbPut(int materialId) const {
  const int propId = id();
  // A word without a field is stored with field id 0.
  const int fieldId = field_ ? field_->id() : 0;
  const float value = value_;
  const int st = DbCreateMaterialPropValue(materialId, &propId, &fieldId, &value, 1);
  if (st) raiseError("DbCreateMaterialPropValue returned %d", st);
}

namespace GTraC {

// Writes two records, the model's definition on the material and then its values; dbGet reads them
// back in the same order.
void MatlConstModel::dbPut(int materialId) const {
  const int modelId = id();
  int st = DbCreateMatlConstModelDefn(materialId, &modelId, 1);
  if (st) raiseError("DbCreateMatlConstModelDefn returned %d", st);
  st = DbCreateConstitutiveModelsSpecified(materialId, modelId, magic_, 1);
  if (st) raiseError("DbCreateConstitutiveModelsSpecified returned %d", st);
}

void Material::dbGet() {
  char name[256] = "No name.";
  char description[256] = "No description.";
  // The locals start from the current members, so a value the call leaves untouched is written
  // back unchanged.
  int category = category_, linearity = linearity_, directionality = directionality_;
  int type = materialType_, hasValues = 0;
  (void)DbFGetMaterialPropValues(id(), name, &category, &linearity, &directionality, description, &type, &hasValues);
  name_ = name;
  description_ = description;
  category_ = category;
  linearity_ = linearity;
  directionality_ = directionality;
  materialType_ = type;

  if (hasValues) {
    int n = 0;
    int st = DbGetMaterialPropValueCount(id(), &n);
    if (st) raiseError("DbFGetMaterialPropValueCount returned %d", st);
    std::vector<int> propIds(static_cast<size_t>(n)), fieldIds(static_cast<size_t>(n));
    std::vector<float> values(static_cast<size_t>(n));
    if (n > 0) {
      st = DbGetMaterialPropValue(id(), propIds.data(), fieldIds.data(), values.data());
      if (st) raiseError("DbGetMaterialPropValue returned %d", st);
    }
    for (size_t i = 0; i < propIds.size(); ++i) addWord(MaterialWord(propIds[i], fieldIds[i], values[i]));
  }

  int k = 0;
  int st = DbGetMatlConstModelDefnCount(id(), &k);
  if (st) raiseError("DbGetMatlConstModelDefnCount returned %d", st);
  std::vector<int> modelIds(static_cast<size_t>(k));
  if (k > 0) {
    st = DbGetMatlConstModelDefn(id(), modelIds.data());
    if (st) raiseError("DbGetMatlConstModelDefn returned %d", st);
  }
  for (int modelId : modelIds) {
    int v[5] = {0, 0, 0, 0, 0};
    int active = 0;
    st = DbGetActiveFlag(id(), modelId, v, &active);
    if (st) raiseError("DbGetActiveFlag returned %d", st);
    // A model defined on the material but flagged inactive is left out, so the list in memory can
    // be shorter than the count read above.
    if (active) addConstModel(MatlConstModel(modelId, v[0], v[1], v[2], v[3], v[4]));
  }

  if (materialType_ == 1) {
    MaterialWord count;
    if (!getWord(matPlyCountWord, count)) raiseError("Standard Laminate material has no ply count");
    const int p = static_cast<int>(count.value());
    // A count word of 3.0 gives three slots in each array; zero or a negative count gives empty
    // arrays, and the ply loop below then adds nothing.
    const size_t room = static_cast<size_t>(p > 0 ? p : 0);
    std::vector<int> ids(room);
    std::vector<float> thicknesses(room), angles(room);
    char lamName[32];
    int layers = 0, convention = laminateConvention_, offsetFlag = laminateOffsetFlag_;
    float offset = laminateOffset_;
    st = DbGetCompLamIdsById(id(), p, lamName, &layers, ids.data(), thicknesses.data(), angles.data(), &convention,
                             &offset, &offsetFlag);
    if (st) raiseError("DbGetCompLamIdsById returned %d", st);
    // The arrays were sized from the count word, so the layer count of the composite record has to
    // agree with it before the plies are used.
    if (layers != p) raiseError("Whoaa... violated assumption in composite material");
    laminateConvention_ = convention;
    laminateOffset_ = offset;
    laminateOffsetFlag_ = offsetFlag;
    MaterialWord offsetWord;
    // An offset stored as a word takes precedence over the one in the composite record.
    if (getWord(matOffsetWord, offsetWord)) laminateOffset_ = offsetWord.value();
    // Looking up a ply's material may add a new entry to the store, which is why dbGetReferenced
    // makes a second pass.
    for (size_t i = 0; i < room; ++i) addPly(Ply(materialStore().findOrCreate(ids[i]), thicknesses[i], angles[i]));
  }
  // Clearing the mark keeps the next pass from reading this material again and adding its words
  // twice.
  setIncomplete(false);
}

int Material::dbPut() {
  // A material whose four codes are all 0 is not written: it keeps its id and adds nothing to the
  // caller's count.
  if (category_ == 0 && materialType_ == 0 && linearity_ == 0 && directionality_ == 0) return 0;
  int newId = 0;
  int st = DbFCreateMaterial(name_.data(), description_.data(), category_, linearity_, directionality_, materialType_,
                             &newId);
  // A taken name (a deck read again into one database, or one material number on several cards)
  // takes the first free "<name>.<id>" form.
  std::string renamed;
  // Only the duplicate status leads to another try; success or any other error ends the loop, and
  // the last status is checked below.
  for (int attempt = 0; st == matDbDuplicate && attempt < kRenameAttempts; ++attempt) {
    renamed = renamedForDuplicate(name_.data(), id(), attempt, "Mat_");
    st = DbFCreateMaterial(renamed.c_str(), description_.data(), category_, linearity_, directionality_, materialType_,
                           &newId);
  }
  if (!renamed.empty() && st == 0)
    std::cout << "WARNING: renaming Material [" << name_.data() << "] to [" << renamed
              << "] due to duplicate in database." << std::endl;
  if (st) raiseError("DbFCreateMaterial returned %d", st);
  // From here on id() is the database's number, which laminates written later pick up through
  // their plies.
  setId(newId);

  if (materialType_ == 1) {
    const size_t n = plies_.entries();
    std::vector<int> ids(n);
    std::vector<float> thicknesses(n), angles(n);
    for (size_t i = 0; i < n; ++i) {
      // A ply without a material is written with id 0.
      ids[i] = plies_[i].material() ? plies_[i].material()->id() : 0;
      thicknesses[i] = plies_[i].thickness();
      angles[i] = plies_[i].angle();
    }
    st = DbSetCompLamById(newId, static_cast<int>(n), ids.data(), thicknesses.data(), angles.data(),
                          laminateConvention_, laminateOffset_, laminateOffsetFlag_);
    if (st) raiseError("DbSetCompLamById returned %d", st);
    MaterialWord w;
    // These words must be in the list before the loop below writes it; a word already present
    // keeps its value.
    if (!getWord(matPlyCountWord, w)) addWord(MaterialWord(matPlyCountWord, 0, static_cast<float>(n)));
    if (!getWord(matOffsetWord, w)) addWord(MaterialWord(matOffsetWord, 0, laminateOffset_));
  }
  for (size_t i = 0; i < words_.entries(); ++i) words_[i].dbPut(newId);
  for (size_t i = 0; i < constModels_.entries(); ++i) constModels_[i].dbPut(newId);
  return 1;
}

// A newId of 0 asks for the next free number, handed back through the reference: with a highest id
// of 57 the copy gets 58. Any other value is used as given.
Material* Material::copyForOverwrite(int& newId) const {
  if (newId == 0) {
    // Adding 1 to INT_MAX would overflow a signed int, so this is checked first.
    if (materialStore().maxId() == INT_MAX) raiseError("No material id is left above %d", INT_MAX);
    newId = materialStore().maxId() + 1;
  }
  const std::string name = std::string(name_.data()) + ".copy";
  const std::string description = std::string(description_.data()) +
                                  "This material was copied to prevent overwriting of material or property words";
  auto* copy =
      new Material(newId, category_, linearity_, directionality_, materialType_, name.c_str(), description.c_str());
  for (size_t i = 0; i < words_.entries(); ++i) copy->words_.append(words_[i]);
  for (size_t i = 0; i < constModels_.entries(); ++i) copy->constModels_.append(constModels_[i]);
  for (size_t i = 0; i < plies_.entries(); ++i) copy->plies_.append(plies_[i]);
  copy->laminateConvention_ = laminateConvention_;
  copy->laminateOffsetFlag_ = laminateOffsetFlag_;
  copy->laminateOffset_ = laminateOffset_;
  return copy;
}

void Material::setIdFromName() {
  const std::string text = nameNumberText(name_.data());
  // A name that yields no number text leaves the id as it was.
  if (!text.empty()) setId(std::atoi(text.c_str()));
}

int Material::dbGetReferenced(MaterialStore& store) {
  // Two passes: the second reads the ply materials of the laminates.
  int read = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // The materials to read are collected before any is loaded, because dbGet can add to the store
    // while the iterator would still be walking it. Entries with id 0 are passed over.
    std::vector<Material*> pending;
    DbObjectStoreIterator<Material> it(store);
    while (Material* m = it())
      if (m->incomplete() && m->id() != 0) pending.push_back(m);
    for (Material* m : pending) {
      m->dbGet();
      ++read;
    }
  }
  return read;
}

}  // namespace GTraC

int MaterialStore::dbGetAll() {
  int st = DbFGetAllMaterialNames();
  if (st) raiseError("DbFGetAllMaterialNames unexexpectedly returned %d", st);
  for (;;) {
    char name[256];
    int id = 0, category = 0, linearity = 0, directionality = 0, type = 0;
    st = DbFGetNextMaterialName(name, &id, &category, &linearity, &directionality, &type);
    // The end of the walk is reported as a nonzero status, so it has to be tested before the
    // general error check.
    if (st == matDbEndOfWalk) break;
    if (st) raiseError("DbFGetNextMaterialName unexpectedly returned %d", st);
    // Only the id is kept from the walk; dbGet fetches the name and codes again with the rest of
    // the contents.
    findOrCreate(id);
  }
  return GTraC::Material::dbGetReferenced(*this);
}

int MaterialStore::dbPutAll() {
  if (entries() == 0) return 0;
  std::vector<GTraC::Material*> all;
  DbObjectStoreIterator<GTraC::Material> it(*this);
  while (GTraC::Material* m = it()) all.push_back(m);
  int written = 0;
  // Type 0 goes first so that plies refer to database ids: if material 5 is stored as 112, a
  // laminate written afterwards records 112 for that ply.
  for (GTraC::Material* m : all)
    if (m->materialType() == 0) written += m->dbPut();
  for (GTraC::Material* m : all)
    if (m->materialType() != 0) written += m->dbPut();
  return written;
}

// Works all or nothing: names numbered 3, 7 and 3 return false with no id changed, as does a name
// whose number is 0 or an empty store.
bool MaterialStore::idsFromNames() {
  if (entries() == 0) return false;
  std::vector<GTraC::Material*> all;
  std::set<long> seen;
  DbObjectStoreIterator<GTraC::Material> it(*this);
  while (GTraC::Material* m = it()) {
    const long number = nameNumber(m->name().data());
    if (number == 0 || !seen.insert(number).second) return false;
    all.push_back(m);
  }
  // Ids change only after every name has passed and the iteration is over.
  for (GTraC::Material* m : all) m->setIdFromName();
  return true;
}
