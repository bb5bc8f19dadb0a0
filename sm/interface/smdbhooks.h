// The interpreter's part of the database session.
#pragma once

// Registers with the database session the reset of the interpreter's
// database state when the engine closes the file, and hands the parameter-set
// readers the script string values and the access functions the script
// string arrays (integer arrays come from ArrSymbRegisterDbHooks).
void SmRegisterDbHooks();
