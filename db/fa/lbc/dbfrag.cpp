#include "db/fa/lbc/dbfrag.h"

#include <cstdint>
#include <cstdio>

#include "db/util/dbstatus.h"
#include "platform/kdb/kdb_engine.h"

int DbGetFrag(float* ratio, long long* amount) {
  if (ratio) *ratio = 0.0f;
  if (amount) *amount = 0;
  Database* db = Db::getCurrent();
  if (!db) return DB_STS_ABORT;
  double r = 0.0;
  std::int64_t a = 0;
  KdbResult res = db->getFrag(r, a);
  if (!res.isOk()) {
    std::printf("%s\n", res.whatIsError());
    std::fflush(stdout);
    return DB_STS_ABORT;
  }
  if (ratio) *ratio = static_cast<float>(r);
  if (amount) *amount = a;
  return 0;
}
