// The state of a database's transaction.
#pragma once

#include "platform/kdb/kdb_types.h"

class Database;

// The failure (full disk, I/O error) that cost the transaction of `db`, ok while it holds or when
// `db` is not open. Once lost, every write and commit() are refused with this result until the
// database is closed: the file keeps its last commit.
KdbResult kdbLostTransaction(const Database* db);
