#include "interlib/dbi/model/dbimodelref.h"

#include "elementprops/beams/BLDbBeamSect.h"
#include "interlib/dbi/model/dbimodelutil.h"
#include "utilities/blt/reftext.h"

int DBI_GET_NODES_IN_GROUP(const int* groupId, int* count) { return DbiGetNodesInGroup(*groupId, count); }

int DBI_GET_NODES_IN_GROUP_COPY(const int* groupId, const int* count, int* ids) {
  return DbiGetNodesInGroupCopy(*groupId, *count, ids);
}

int DBI_GET_BEAM_SECTION(const int* propertyId, int* count) { return DbiGetBeamSection(*propertyId, count); }

int DBI_GET_BEAM_SECTION_NAME(const int* propertyId, char* name, int nameLen) {
  // The routine writes the whole name field.
  const RefText out(nameLen > BL_SECT_NAME_BYTES ? nameLen : BL_SECT_NAME_BYTES, __FILE__, __LINE__);
  if (!out.text()) return BL_STS_BAD_RECORD;
  const int st = DbiGetBeamSectionName(*propertyId, out.text());
  out.toField(name, nameLen);
  return st;
}
