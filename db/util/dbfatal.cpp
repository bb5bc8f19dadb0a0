#include "db/util/dbfatal.h"

#include <string>

#include "platform/kdb/kdb.h"

void dbFatal(const char* what, int exitStatus) { throw DbFatalError(what, exitStatus); }

void dbDamaged(const char* what) {
  Db* db = Db::getCurrent();
  const std::string text = std::string("The database ") + (db ? db->getPath() : "") + " is damaged: " + what + ".";
  KdbSession::message(text.c_str(), kdbMsgError);
  dbFatal("damaged database page", 1);
}

namespace {
// A stored value the schema cannot hold, found by the engine, ends the run as damage does.
const bool g_dbDamageHandler = (kdbSetDamageHandler(&dbDamaged), true);
}  // namespace
