// Registered results files listed and found by name.
#include "results/DirectAccess/draextfiles.h"

#include <cstring>

#include "db/results/resload/dbextfile.h"

namespace {

// Room for a registered file's name (a path of up to 4096 characters).
constexpr int kDraExtNameRoom = 4097;

}  // namespace

// All or nothing: with room for 4 ids and 5 registered, the result is -1, the count stays 0 and no
// id is copied. No registered files is a success with count 0.
int DraGetExtResFileIds(int capacity, int* count, int* ids) {
  *count = 0;
  if (ids && capacity > 0) ids[0] = 0;
  DbExtFileIds list{0, nullptr};
  int found = 0;
  const int status = DbGetExtResultsFileIds(&found, &list);
  int result = status;
  if (status == 0 && found > 0) {
    if (found > capacity || !ids) {
      result = -1;
    } else {
      std::memcpy(ids, list.ids, sizeof(int) * static_cast<std::size_t>(found));
      *count = found;
    }
  }
  (void)DbFreeExtResultsFileIds(&list);
  return result;
}

// The outputs are written only when a name matches, so callers must set them beforehand if they
// read them after a failure.
int DraGetResFileByName(const char* fileName, int* fileId, int* analysisCode, int* paramSetId) {
  if (!fileName || !*fileName) return DB_STS_RESULTS_FILE_MISSING;
  DbExtFileIds list{0, nullptr};
  int found = 0;
  int status = DbGetExtResultsFileIds(&found, &list);
  if (status != 0) {
    (void)DbFreeExtResultsFileIds(&list);
    return status;
  }
  status = DB_STS_RESULTS_FILE_UNKNOWN;
  // Newest registration first: rows are listed in the order they were made.
  for (int k = found - 1; k >= 0; --k) {
    char name[kDraExtNameRoom] = {};
    int code = 0, set = 0;
    const int st = DbGetExternalResultsFileById(list.ids[k], 0, &code, &set, name, kDraExtNameRoom, nullptr, 0, nullptr,
                                                0, nullptr, 0);
    // These statuses are taken as still delivering the name, so such a file can match; with any
    // other status the entry is passed over.
    const bool written = st == 0 || st == DB_STS_RESULTS_FILE_CHANGED || st == DB_STS_RESULTS_FILE_MISSING ||
                         st == DB_STS_RESULTS_FILE_REREGISTER;
    if (!written || std::strcmp(name, fileName) != 0) continue;
    *fileId = list.ids[k];
    *analysisCode = code;
    *paramSetId = set;
    // The match's own status is returned, so a nonzero result can come with all three outputs set.
    status = st;
    break;
  }
  (void)DbFreeExtResultsFileIds(&list);
  return status;
}
