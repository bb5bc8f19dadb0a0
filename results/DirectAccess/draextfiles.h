// The registered results files as scripts see them: all their ids, or the
// registration of one file found by its name.
#pragma once

// The ids of all registered results files, in table order, into ids (room
// for `capacity`). The count and the first id (when there is room for one)
// are zeroed first; -1 with the count 0 when there are more files than the
// capacity; the listing's status otherwise.
int DraGetExtResFileIds(int capacity, int* count, int* ids);

// The newest registration of the file named exactly `fileName`: its id,
// analysis code and parameter-set id. 4001049 for an empty name (nothing
// written), 4012004 when no registered file has the name (nothing
// written); when the file changed, vanished or lacks its time stamp since
// registration, the outputs are written and the lookup's status (4012001,
// 4001049, 4012007) is returned.
int DraGetResFileByName(const char* fileName, int* fileId, int* analysisCode, int* paramSetId);
