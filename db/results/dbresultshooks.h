// The session work of the results tables, registered before main by every
// program that links `db`.
#pragma once

void DbRegisterResultsHooks();
