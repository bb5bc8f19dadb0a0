/*
 * Passes the registration on to the summary of result information.
 */
#include "db/results/dbresultshooks.h"

#include "db/results/resaccess/sumresinfo.h"

void DbRegisterResultsHooks() { SumResInfoRegisterSessionListeners(); }
