// Results-access data store entries that the database session calls.
#pragma once

// Frees the data store's source-file table.
void DraSourceFilesFree();
// Releases every kind's records and arrays, then resets the store.
int DraDataStoreFreeAll();
// Empties the array references, slot counts and used lengths.
int DraDataStoreReset();

// Registers with the database session: the store reset at the first open,
// the source-file table freed at commit, everything freed at close.
void DraRegisterDbSessionHooks();
