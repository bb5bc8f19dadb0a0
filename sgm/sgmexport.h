// Geometry utilities, the remaining B-rep export entries and the geometry kernel's by-reference
// routines (each link name of its own), absent from this program. Each entry writes "invalid call to stub <name>!" to
// standard error and returns the number of characters written; callers take
// their path for an unavailable service.
#pragma once

// The reporter of this family, for a name given by the caller.
int SgmStubReport(const char* name);

int SgmUEntityDeleteOriginal();
int SgmUDeleteEntitySummary();
int SgmUPointGetInfo();
int SgmUSurfaceCheckTrim();
int SgmUSurface4Corner();
int AsmDbCreateLineBezier();
int SgmDbWriteBRepBody();
int SgmDbWriteBRepBodyCheckDegenFace();
int SgmDbWriteBRepBodyUpdatePcntComplete();
int SgmDbWriteSolid();
int SgmULpGetEntityName();
int FemDbAssocSurfNodesGeometryId();
int SgmUSurfaceReorient();
int SgmUCalcMscaleMatrix();
int asm_point_intersect();
int asm_point_intersect_();
int asm_point_intersect__();
int ASM_POINT_INTERSECT();
int sgm_u_surface_reorient();
int sgm_u_surface_reorient_();
int sgm_u_surface_reorient__();
int sgm_pdes_db_get_edge_use();
int sgm_pdes_db_get_edge_use_();
int sgm_pdes_db_get_edge_use__();
int srftes2();
int srftes2_();
int srftes2__();
int SRFTES2();
