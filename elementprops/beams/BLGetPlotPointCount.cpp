// Outline point counts of a beam section by the family of its source code.
#include "elementprops/beams/BLGetTypeInfo.h"
#include "elementprops/beams/BLSectOutline.h"
#include "elementprops/beams/EpBeamAbaqus.h"

int BLGetPlotPointCount(int sourceCode, int sectionRef, float tolerance, int* count, int* loops) {
  switch (BLGetSectionFamily(sourceCode)) {
    case 1:
    case 2:
    case 3:
      return BLGetSectionOutlinePointCountById(sectionRef, tolerance, count, loops);
    case 1001:
      return EpBeamAbaqusPointCount(sourceCode, -sectionRef, tolerance, count, loops);
    default:
      return 1;
  }
}
