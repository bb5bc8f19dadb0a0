// Edge body attribute query through the registered kernel enquiries.
#include "utilities/geom/psedgeattrib.h"

namespace {
// The table starts with all pointers null, which PsEdgeBodyFirstAttrib reads as no kernel.
UtlPsKernelQueries& psEdgeAttribKernel() {
  static UtlPsKernelQueries queries{};
  return queries;
}
}  // namespace

void UtlPsSetKernelQueries(const UtlPsKernelQueries* queries) {
  psEdgeAttribKernel() = queries ? *queries : UtlPsKernelQueries{};
}

int PsEdgeBodyFirstAttrib(int entity, int attribDef, int* attrib) {
  *attrib = 0;
  const UtlPsKernelQueries& k = psEdgeAttribKernel();
  // A partly filled table counts as none, so no null routine is ever called.
  if (!k.enquireEntity || !k.edgeAskBody || !k.bodyAskType || !k.entityAskFirstAttrib) return 0;
  int items[5] = {};
  int nItems = 0, ifail = 0;
  k.enquireEntity(entity, 5, items, &nItems, &ifail);
  // The class is read from the second item, so at least two are needed. A failed enquiry gives 0
  // here, while errors from the later calls are returned.
  if (ifail != 0 || nItems < 2 || items[1] != UTL_PS_CLASS_EDGE) return 0;
  int body = 0;
  if (const int rc = k.edgeAskBody(entity, &body)) return rc;
  int type = 0;
  if (const int rc = k.bodyAskType(body, &type)) return rc;
  if (type != UTL_PS_BODY_TYPE_ATTRIBUTED) return 0;
  return k.entityAskFirstAttrib(body, attribDef, attrib);
}
