// kdb: the model database engine and schema layer (over SQLite).
//
// One model database is one SQLite file. Entities are declared once in platform/kdb/schema/*.def;
// schema.h holds the generated classes. Typical use:
//
//   Db* db = new Db;
//   KdbResult r = db->open(path, kdbModeReadWrite);     // 2 read-only, 3 read/write; makes it current
//   if (!r.isOk()) { ... r.value(): kdbOpenFailed 40, kdbNotKdbFile 42, kdbNotModelDb 46,
//                         kdbSchemaMismatch 52, kdbForeignPlatform 54 ... }
//   KdbRef<AnalysisCode> ac;
//   r = AnalysisCode::insert(ac, 7);                    // SQLCode -803 when id 7 exists
//   ac->set_name("TKV.Stavrik");
//   r = AnalysisCode::lookup(ac, 7);                    // SQLCode 100 / value 1 when missing
//   AnalysisCodename k("TKV.Stavrik");
//   r = Db::m_current->lookup(ac, k);                   // any key, via KeyStructure
//   KdbIter<AnalysisCode> it;
//   AnalysisCode::initIterator(it, AnalysisCodeid(), 0); // all, ascending id
//   while (it.next(ac).isOk()) { ... ac->id() ... }     // end: SQLCode 100 / value 2
//   Db::m_current->commit();                            // or rollback(): back to the last commit
//   db->close(); delete db;
//
// Every change happens inside the current transaction; commit makes it durable, rollback (or a
// crash) restores the last committed state, including the write file's page cache
// (db->getWriteFile()->allocPage(...)) and every cached value in handles.
#pragma once

#include "platform/kdb/kdb_types.h"
#include "platform/kdb/kdb_engine.h"
#include "platform/kdb/schema.h"
