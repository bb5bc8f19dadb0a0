// Checks of stored pages: a page whose checksum or compact form is wrong is refused with
// kdfDamaged (the engine names the file and the page in an error message), and the capacity of a
// page's buffer, against which its users check what they read.
#pragma once

#include "platform/kdb/kdb_types.h"

class Database;

// The stored page is damaged: its checksum or its compact form is wrong.
constexpr KdfResult kdfDamaged = 6;

// Bytes of the buffer of page `cachePage` of `db` (read from the file when not held); kdfNotOpen,
// kdfNoSuchPage, kdfDamaged or kdfIoError when it cannot be had.
KdfResult kdbPageCapacity(Database* db, int cachePage, int* bytes);
