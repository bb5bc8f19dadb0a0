// Material separation by orientation: property sets whose material
// orientations (word 20) are not parallel get their own copies of a material
// they share, before any property card is written.
#pragma once

class Vector;

namespace GTraC {
class Material;
}

// True when the two directions are parallel or opposite (the cross product of
// the unit vectors is at most 0.03 long); also for a zero vector.
bool orientationsParallel(const Vector& a, const Vector& b);

// The copy of the material with that id, made on the first request under the
// next free id and named "<name>_<id>"; null when the material or its recorded
// copy is not in the material store.
GTraC::Material* cloneMaterial(int materialId);

// Compares every pair of property sets with word 20 and separates shared
// materials; true.
bool separateSharedMaterials();
void duplicateMaterialsForOrientation();

// Forgets the copies made so far (the register lives for one run).
void clearMaterialCloneRegister();
