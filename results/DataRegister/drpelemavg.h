// Value groups of p-element results: every grid point of a list of elements
// with its model location; grid points of different elements at one place
// (within the coincidence tolerance in x, y and z, chained from point to
// point) form a group whose members all receive the group's mean, sum or
// spread (largest minus smallest).
#pragma once

#include <cstdint>
#include <vector>

class DrCoordSystem;
class DrElDataObject;
class FEMEntityList;

// One grid point: its element's index position, its running number in
// collection order, its values and its model location.
struct DrPElemVGAvgAvging {
  int32_t m_elemId = 0;
  int32_t m_VGId = 0;
  float* m_VGData = nullptr;
  const float* m_VGLoc = nullptr;
  void DumpVGInfo(int ncomp) const;
};

struct DrPElemVGAvgContainer {
  int m_nVG = 0;
  int m_dataNcomp = 0;
  std::vector<DrPElemVGAvgAvging> records;
  void DumpVGInfo(int ncomp) const;
};

// The coincidence tolerance: 0.005 at start; each average or sum run sets it
// to the geometry tolerance (preference 303) / 9.
float DrPElemVGTolerance();

// The values of the object's elements that are in `elements` (src laid out
// by the object's offsets) combined over coincident grid points into dst (the
// same layout); other rows of dst are left. Elements whose system differs
// from targetSystem (when given) are combined in targetSystem; systemsOut
// (when given, one entry per data entity) receives the system of each
// element's result. Method 2 ("Sum") sums, any other averages. 0, or 4600101
// when memory fails.
int DrPElemVGAverage(const FEMEntityList* elements, DrElDataObject* object, DrCoordSystem* targetSystem, int nComp,
                     const float* src, float* dst, DrCoordSystem** systemsOut, int avgMethod);
// The same with the spread of each group; a point outside any group gets 0.
int DrPElemVGDifference(const FEMEntityList* elements, DrElDataObject* object, DrCoordSystem* targetSystem, int nComp,
                        const float* src, float* dst, DrCoordSystem** systemsOut);
