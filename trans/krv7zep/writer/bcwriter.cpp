#include "trans/krv7zep/writer/bcwriter.h"

int writeBoundaryConditions(zepstream&, NodeTable&, ElementTable&) { return 0; }
