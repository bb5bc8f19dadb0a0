#include "trans/krv7zep/writer/groupwriter.h"

int writeGroups(zepstream&, NodeTable&, ElementTable&, int) { return 0; }
