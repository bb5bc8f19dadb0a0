/*
 * Gives a set of geometry entry points a body that does nothing but report the call. Each function
 * hands a fixed name to SgmStubReport, which forwards it to the stub reporter in the system
 * utilities and returns that result unchanged. The functions take no arguments, keep no state and
 * can be called in any order.
 */
#include "sgm/sgmexport.h"

#include "utilities/sys/stubs.h"

// Single point where this family meets the utility, so a change in how such calls are reported is
// made here only.
int SgmStubReport(const char* name) { return UtlStubInvalidCall(name); }

int SgmUEntityDeleteOriginal() { return SgmStubReport("SgmUEntityDeleteOriginal"); }
int SgmUDeleteEntitySummary() { return SgmStubReport("SgmUDeleteEntitySummary"); }
int SgmUPointGetInfo() { return SgmStubReport("SgmUPointGetInfo"); }
int SgmUSurfaceCheckTrim() { return SgmStubReport("SgmUSurfaceCheckTrim"); }
int SgmUSurface4Corner() { return SgmStubReport("SgmUSurface4Corner"); }
int AsmDbCreateLineBezier() { return SgmStubReport("AsmDbCreateLineBezier"); }
int SgmDbWriteBRepBody() { return SgmStubReport("SgmDbWriteBRepBody"); }
int SgmDbWriteBRepBodyCheckDegenFace() { return SgmStubReport("SgmDbWriteBRepBodyCheckDegenFace"); }
int SgmDbWriteBRepBodyUpdatePcntComplete() { return SgmStubReport("SgmDbWriteBRepBodyUpdatePcntComplete"); }
int SgmDbWriteSolid() { return SgmStubReport("SgmDbWriteSolid"); }
int SgmULpGetEntityName() { return SgmStubReport("SgmULpGetEntityName"); }
int FemDbAssocSurfNodesGeometryId() { return SgmStubReport("FemDbAssocSurfNodesGeometryId"); }
// The trailing blank belongs to the reported name and so shows in the text; several names below
// have it too.
int SgmUSurfaceReorient() { return SgmStubReport("SgmUSurfaceReorient "); }
int SgmUCalcMscaleMatrix() { return SgmStubReport("SgmUCalcMscaleMatrix "); }
int asm_point_intersect() { return SgmStubReport("asm_point_intersect "); }
// Spellings with one or two underscores, or in capitals, match the usual Fortran symbol
// conventions. Each reports its own spelling, which tells which one was linked.
int asm_point_intersect_() { return SgmStubReport("asm_point_intersect_"); }
int asm_point_intersect__() { return SgmStubReport("asm_point_intersect__"); }
int ASM_POINT_INTERSECT() { return SgmStubReport("ASM_POINT_INTERSECT"); }
int sgm_u_surface_reorient() { return SgmStubReport("sgm_u_surface_reorient "); }
int sgm_u_surface_reorient_() { return SgmStubReport("sgm_u_surface_reorient_"); }
int sgm_u_surface_reorient__() { return SgmStubReport("sgm_u_surface_reorient__"); }
int sgm_pdes_db_get_edge_use() { return SgmStubReport("sgm_pdes_db_get_edge_use "); }
int sgm_pdes_db_get_edge_use_() { return SgmStubReport("sgm_pdes_db_get_edge_use_"); }
int sgm_pdes_db_get_edge_use__() { return SgmStubReport("sgm_pdes_db_get_edge_use__"); }
int srftes2() { return SgmStubReport("srftes2 "); }
int srftes2_() { return SgmStubReport("srftes2_"); }
int srftes2__() { return SgmStubReport("srftes2__"); }
int SRFTES2() { return SgmStubReport("SRFTES2"); }
