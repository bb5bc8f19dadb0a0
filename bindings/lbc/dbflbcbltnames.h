// Load/BC name, count, analysis-code and marker-creation built-ins of the
// load/BC binding file: the type-restricted walk, names and ids, counts,
// type links to analysis codes, the synchronisation flag, marker tables and
// the application-region couple flags.
#pragma once

// Registers the 20 built-ins by script name, in table order.
void DbFlbcBltRegisterNames();
