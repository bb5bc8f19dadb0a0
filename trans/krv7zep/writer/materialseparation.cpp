/*
 * Gives property sets with differing orientations separate copies of a material they share.
 * separateSharedMaterials compares each set with the later ones and, where the directions are not
 * parallel, points a set at the copy from cloneMaterial. A register maps each source id to its
 * copy, so repeated requests for one material share a single copy until clearMaterialCloneRegister
 * resets it.
 */
#include "trans/krv7zep/writer/materialseparation.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

constexpr int kMaterialOrientationWord = 20;
constexpr int kPlyCountWord = 40;
constexpr int kCompositeCategory = 6;
constexpr int kShareableCategory = 1;

struct MaterialCloneRegister {
  // sources[i] and copies[i] belong together, so both lists must grow in step.
  std::vector<int> sources;
  std::vector<int> copies;
  // 0 means that the highest id has not yet been taken from the store.
  int lastId = 0;
};

MaterialCloneRegister& cloneRegister() {
  static MaterialCloneRegister reg;
  return reg;
}

// Word 20 as a direction: a frame-given vector (type 9) is the frame's first axis.
bool separationOrientation(const PropertySet& set, Vector& out) {
  PropertyWord word;
  if (!set.getWord(kMaterialOrientationWord, word)) return false;
  out = word.vectorValue();
  if (word.rawDataType() == 9) {
    if (const GTraC::CoordFrame* frame = word.coordFrameRef())
      out = Vector(frame->axis(0, 0), frame->axis(0, 1), frame->axis(0, 2));
  }
  return true;
}

}  // namespace

bool orientationsParallel(const Vector& a, const Vector& b) {
  const float la = std::sqrt(a.x() * a.x() + a.y() * a.y() + a.z() * a.z());
  const float lb = std::sqrt(b.x() * b.x() + b.y() * b.y() + b.z() * b.z());
  const float ax = a.x() / la, ay = a.y() / la, az = a.z() / la;
  const float bx = b.x() / lb, by = b.y() / lb, bz = b.z() / lb;
  const float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
  // A zero vector makes the length NaN, for which the negated comparison is true, hence parallel.
  // Otherwise (1, 0, 0) and (1, 0.02, 0) give about 0.02 and pass as parallel, while perpendicular
  // vectors give 1.
  return !(length > 0.03f);
}

GTraC::Material* cloneMaterial(int materialId) {
  MaterialCloneRegister& reg = cloneRegister();
  for (size_t i = 0; i < reg.sources.size(); ++i)
    if (reg.sources[i] == materialId) return materialStore().find(reg.copies[i]);
  GTraC::Material* source = materialStore().find(materialId);
  if (!source) return nullptr;
  if (reg.lastId == 0) reg.lastId = materialStore().maxId();
  // Tested before the increment below, which would overflow an int at this value.
  if (reg.lastId == INT_MAX) raiseError("No material id is left above %d", INT_MAX);
  int newId = ++reg.lastId;
  GTraC::Material* copy = source->copyForOverwrite(newId);
  copy->setAltID(source->altID());
  copy->setIncomplete(source->incomplete());
  copy->setDescription(source->description().data());
  copy->setName((std::string(source->name().data()) + "_" + std::to_string(newId)).c_str());
  reg.sources.push_back(materialId);
  reg.copies.push_back(newId);
  materialStore().insert(copy);
  return copy;
}

bool separateSharedMaterials() {
  std::vector<PropertySet*> sets;
  DbObjectStoreIterator<PropertySet> it(propertySetStore());
  while (PropertySet* s = it()) sets.push_back(s);
  for (size_t p = 0; p < sets.size(); ++p) {
    Vector a;
    if (!separationOrientation(*sets[p], a)) continue;
    for (size_t q = p + 1; q < sets.size(); ++q) {
      Vector b;
      // A set without word 20 never causes a separation, whichever side of the pair it is on.
      if (!separationOrientation(*sets[q], b) || orientationsParallel(a, b)) continue;
      GTraC::Material* mP = sets[p]->material();
      GTraC::Material* mQ = sets[q]->material();
      if (!mP || !mQ) continue;
      if (mP->category() == kCompositeCategory) {
        MaterialWord plies;
        if (!mP->getWord(kPlyCountWord, plies)) {
          errorStream << "Error; composites should have word 40" << std::endl;
          continue;
        }
        // Two composites: which plies to separate is not settled; left alone.
        if (mQ->category() == kCompositeCategory) continue;
        // Word 40 may disagree with the plies actually held, so the loop is bounded by both
        // counts.
        const int k = zepInt(plies.value());
        // When the plain set's material is also a ply of the composite, the plain set moves to the
        // copy and the composite keeps its ply.
        for (int i = 0; i < k && i < mP->numPlies(); ++i)
          if (mP->ply(i).material() == mQ)
            if (GTraC::Material* copy = cloneMaterial(mQ->id())) sets[q]->replaceMaterial(mQ, copy);
      } else if (mQ->category() == kCompositeCategory) {
        // A plain material against a composite: left alone for the same reason.
        continue;
      } else if (mP == mQ && mP->category() != kShareableCategory) {
        // The later set moves, and a copy can itself be copied. If three mutually non-parallel
        // sets share material 5, the highest id, the first pass moves sets 2 and 3 to copy 6, then
        // comparing those two moves set 3 to copy 7.
        if (GTraC::Material* copy = cloneMaterial(mQ->id())) sets[q]->replaceMaterial(mQ, copy);
      }
    }
  }
  return true;
}

void duplicateMaterialsForOrientation() { (void)separateSharedMaterials(); }

// Also sets lastId back to 0, so the next copy takes the highest id from the store afresh.
void clearMaterialCloneRegister() { cloneRegister() = MaterialCloneRegister(); }
