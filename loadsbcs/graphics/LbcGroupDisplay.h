// Display of the loads/BCs of the active load case on groups: the groups
// and loads/BCs chosen, the group marker table built and posted to the
// groups with the loads/BCs it holds recorded, and group marker tables
// deleted. Loads/BCs of the types shown without application region are
// shown as labels.
#pragma once

// Display services of the group display: the update bracket and the
// current graphics group with its load-vector table. This program carries
// no display: the bracket does nothing and there is no current group
// (*groupId 0), so that a replacement falls back to a new table.
struct LbcGroupDisplayServices {
  int (*updateBegin)();
  int (*updateEnd)();
  // The current graphics group and the marker table of its load vectors (0
  // when none). 0 or a status.
  int (*currentGroupTable)(int* groupId, int* tableId);
};
const LbcGroupDisplayServices& LbcGroupDisplay();
// Installs a table (copied); null restores the built-in one.
void LbcSetGroupDisplayServices(const LbcGroupDisplayServices* services);

// Display types of lbcPlotMarkersOnGroups.
constexpr int LBC_PLOT_NEW = 1;      // build and post a new table
constexpr int LBC_PLOT_REPLACE = 2;  // replace the loads/BCs' markers of the current group's table
constexpr int LBC_PLOT_BUILD = 3;    // build only

// Every load/BC of the active load case on all groups. 0 or -1.
int LbcGm();
// Mode 1: the groups posted to the current viewport; else all groups. ids
// must hold every group. 0 or -1.
int LbcGetGroups(int mode, int* count, int* groupIds);
// The loads/BCs of the active load case with their scale factors (arrays
// of the database's load/BC count). 0 or -1.
int LbcGetLbcsToDisplay(int* count, int* lbcIds, float* scaleFactors);
// The same with the load case's scale and the priorities.
int LbcGetLbcsToDisplayFull(int* count, int* lbcIds, float* scaleFactors, float* loadCaseScale, int* priorities);
// lbcPlotMarkersOnGroups with the load-case-type flag set for an active
// load case of type 2.
int LbcGmPlot(int displayType, int n, const int* lbcIds, int groupCount, const int* groupIds);
// Builds the group marker table of the loads/BCs (grouped and ordered by
// their parameters, with the active load case's scale factors and
// priorities) and, for display types 1 and 2, posts it to the groups and
// records the loads/BCs it holds. Without loads/BCs the group marker
// tables are deleted. *tableId (may be null): the table built, 0 when none.
int lbcPlotMarkersOnGroups(int displayType, int n, const int* lbcIds, int groupCount, const int* groupIds,
                           int loadCaseTypeFlag, float* options, int* tableId = nullptr);
// Unposts the load vectors of the groups and deletes the load/BC marker
// tables ("LBC Vectors"). The arguments are not read. 0 or -1.
int lbcDeleteGroupMTable(int groupCount, const int* groupIds);
// *result 1 for a load/BC of type 10 or 1037 whose application regions
// hold no entity, else 0. 0 or a status.
int LbcNoAppRegDisplay(int lbcId, int* result);
// Releases the labels of an earlier display and shows those loads/BCs that
// LbcNoAppRegDisplay answers 1 for. 0 or a status.
int LbcMarkersNoAppRegion(int n, const int* lbcIds);
// Rows of the marker table (0 and the lookup status when it does not exist).
int DbCountMarkerEntities(int tableId, int* count);
