// Deleting LBCs with everything that hangs on them, and LBC types with their
// LBCs and definition rows.
#pragma once

// Marker links, bundles, load-case assignments (the other assignments keep
// their order), input data, FE regions and the LBC row. 0 also for a missing
// LBC.
int DbDeleteLbc(int lbcId);
// -1 when LBCs of the type were deleted, 0 when none; 13000174 for a missing
// type.
int DbDeleteLbcDefn(int lbcTypeId);
