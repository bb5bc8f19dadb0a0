// Built-ins of the geometry utilities for the command language.
#pragma once

struct SmValue;

// sgm_u_surface_planar(surface blob, tolerance, OUT flag): flag 1 when the
// surface is planar within the tolerance, else 0; the result is 0, or
// 38000451 when a point of the surface cannot be computed. A blob shorter
// than its own length word is reported (7000005) and not read.
void SmBltSgmUSurfacePlanar(int argc, SmValue* argv, SmValue* result);

// sgm_get_close_points(point, tolerance, count-only flag, unused, sort,
// OUT count, OUT ids, OUT squared distances): the stored points within the
// tolerance; the id and distance lists get room for every point found.
void SmBltSgmGetClosePoints(int argc, SmValue* argv, SmValue* result);
// sgm_get_UG_data_tag(OUT count, variable, [verbosity]): the pick-list
// names and permanent tag texts of the CAD models' entities.
void SmBltSgmGetUGDataTag(int argc, SmValue* argv, SmValue* result);
// update_all_curve_lengths(): measures every stored curve again.
void SmBltUpdateAllCurveLengths(int argc, SmValue* argv, SmValue* result);
// sgm_db_ext_edg_ts(trimmed-surface blob, loop, edge, OUT curve blob): the
// edge as a curve within the room of the script array (1 when it does not
// fit); sgm_dbq_edlp(blob, loop): the loop's edge count; sgm_dbq_ts_nlps
// (blob): the number of loops.
void SmBltSgmDbExtEdgTs(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbqEdlp(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbqTsNlps(int argc, SmValue* argv, SmValue* result);

// Registers the geometry utility built-ins whose routines are present.
void SgmBltUtilRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltUtilRegister();
