// Queries of the solid modeller's kernel that the utilities answer. The
// kernel is reached through a table of its enquiry routines, which the
// modeller's session registers; without one, no entity can be asked about.
#pragma once

// Kernel entity class of an edge and body type whose attributes are read.
constexpr int UTL_PS_CLASS_EDGE = 5002;
constexpr int UTL_PS_BODY_TYPE_ATTRIBUTED = 5604;

struct UtlPsKernelQueries {
  // Older interface entity enquiry: up to `room` items into items[],
  // their number into *nItems, a failure code into *ifail (0 on success).
  void (*enquireEntity)(int entity, int room, int* items, int* nItems, int* ifail);
  // The body of an edge; 0 or a kernel error.
  int (*edgeAskBody)(int edge, int* body);
  // The type of a body; 0 or a kernel error.
  int (*bodyAskType)(int body, int* type);
  // The entity's first attribute of the definition (0 when none); 0 or a
  // kernel error.
  int (*entityAskFirstAttrib)(int entity, int attribDef, int* attrib);
};

// Registers the kernel's enquiry routines (null removes them). The table is
// copied.
void UtlPsSetKernelQueries(const UtlPsKernelQueries* queries);

// For an edge, the first attribute of the definition on its body when that
// body is of type 5604, else 0, into *attrib. Returns 0 or the kernel error
// of the body or type enquiry or of the attribute query; an entity that is not
// an edge, or that the kernel cannot describe, gives 0 and attribute 0.
int PsEdgeBodyFirstAttrib(int entity, int attribDef, int* attrib);
