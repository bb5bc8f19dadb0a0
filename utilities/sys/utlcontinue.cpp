#include "utilities/sys/utlcontinue.h"

int UtlContinueCheck() { return 1; }

int UTL_CONTINUE_CHECK() { return UtlContinueCheck(); }
