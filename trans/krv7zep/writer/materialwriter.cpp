#include "trans/krv7zep/writer/materialwriter.h"

int writeMaterials(zepstream&, PropertySet*) { return 0; }
