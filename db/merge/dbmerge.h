// Second database for merging: opened read-only beside the session's
// database (which stays current), checked for platform and schema, its
// persistent in-memory data rolled in; and the application-region helpers
// of the merge.
#pragma once

#include <cstdint>

#include "db/util/dbrel.h"

class Db;

constexpr int DB_STS_MERGE_SCHEMA = 13100011;

// 0 or 13000001, 13000221, 13000223, 13000232, 13000233, 13000234, 13100011,
// or the roll-in's failure. A database of another version (13100011) stays
// open and not rolled in until DbCloseDatabaseMerge; every other failure
// leaves nothing open.
int DbOpenDatabaseMerge(const char* path);
// Releases the rolled-in data, closes the merge database; returns the close's
// SQL code.
int DbCloseDatabaseMerge();
// databaseVersion of the merge database ("UNKNOWN" when none is open), at
// most len characters; returns 0.
int DbGetMergeDbVersion(char* buffer, int len);
// 1 while a merge database is open and rolled in.
int DbMergeIsOpen();
// Real preferences of the open merge database (rolled in or not): 303, the
// global geometry tolerance (0.0 when it cannot be read), and 307, the
// geometry conversion factor (1.0 when it cannot be read).
double pdmMergeGetTolerance();
double pdmMergeGetConvFactor();

// Rolled-in persistent in-memory data of the merge database, in blocks of
// the tracked allocator (application 7): the root record as stored, the page
// table (a page is mapped from the merge database's page cache on first use;
// stored flag 1 for a page with saved content), the two heap descriptors as
// stored and the 43 relation descriptors with their compare functions bound
// and their stored cursors cleared. Without saved in-memory data the page
// count is 0 and the pointers are null.
struct PdmMergeData {
  char* root;
  int32_t rootBytes;
  int32_t pageCount;
  PageTableEntry* pages;
  char* heaps;
  Relation* relations;
};
int pdmMergeRollIn();
int pdmMergeRelease();
PdmMergeData& pdmMergeData();
// The merge database object, null while none is open.
Db* pdmMergeDb();
