#include "db/util/dbfatal.h"

void dbFatal(const char* what, int exitStatus) { throw DbFatalError(what, exitStatus); }
