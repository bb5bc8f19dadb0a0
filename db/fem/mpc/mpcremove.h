// Removal of one MPC record from the in-memory MPC table: the counterpart
// of mDbCreateMpcRecord.
#pragma once

#include <cstdint>

// Takes the id out of the MPC id index, lowers the table's record count,
// releases the record and forgets the remembered highest id when it is
// this one. 0, or the status of the id look-up (nothing changed). The
// MPC's sub-MPCs, terms and group memberships are the caller's to remove.
int mDbDeleteMpcRecord(int32_t mpcId);
