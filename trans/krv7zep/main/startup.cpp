/*
 * Connects subsystems that do not call each other directly by installing function pointers and
 * small adapters in the hook tables through which they reach one another. The one public function
 * runs a fixed sequence: process-wide set-up first, then the registrations, then the solver
 * choice. Three local helpers serve it where a hook set has to be filled in member by member or a
 * group of built-ins registered together. Nothing is returned or kept here, so the effect lies
 * wholly in the state of the subsystems called.
 */
#include "trans/krv7zep/main/startup.h"

#include "db/pref/dbpref.h"
#include "db/util/dbembed.h"
#include "elementprops/beams/BLSectionProps.h"
#include "elementprops/results/EpGetElemProps.h"
#include "fem/connector/conndbhooks.h"
#include "fem/paramlayout.h"
#include "fields/eval/fldeval.h"
#include "fields/eval/fldlineinteg.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geosurfretry.h"
#include "interlib/dbi/model/dbigetlbcvarandappdata.h"
#include "loadsbcs/main/LbcDbHooks.h"
#include "loadsbcs/main/LbcEntity.h"
#include "lp/eval/lpepservice.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "lp/main/lpshape.h"
#include "materials/matfieldupdate.h"
#include "materials/util/comp/matcompupkeep.h"
#include "materials/util/comp/matservices.h"
#include "solidtools/pstools/edsps.h"
#include "solidtools/pstools/pstopolist.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drservices.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "sgm/sgmboxcrv.h"
#include "sgm/sgmtrimuvclass.h"
#include "sgm/sgmtrimvertices.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmrefithook.h"
#include "sgm/toolkit/sgmsixrefit.h"
#include "sgm/toolkit/sgmsmartrefit.h"
#include "sgm/toolkit/sgmsurfrefit.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmprepsurf.h"
#include "sgm/sgmservices.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmbreakpoints.h"
#include "sgm/toolkit/sgmcurveproject.h"
#include "sgm/toolkit/sgmisoline.h"
#include "sgm/toolkit/sgmlsqplane.h"
#include "sgm/toolkit/sgmmindist.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smdbhooks.h"
#include "sm/interface/sminit.h"
#include "bindings/dra/drablt.h"
#include "bindings/lp/lpblt.h"
#include "bindings/mat/smmatcalls.h"
#include "bindings/res/resutlblt.h"
#include "bindings/sgm/sgmblt.h"
#include "bindings/sgm/sgmdbblt.h"
#include "bindings/sgm/sgmintersectblt.h"
#include "bindings/sgm/sgmsrfprpblt.h"
#include "bindings/sgm/sgmtoolkitblt.h"
#include "bindings/sgm/sgmtransformblt.h"
#include "bindings/sgm/sgmutilblt.h"
#include "bindings/strings/bltstrings.h"
#include "trans/krv7zep/common/version.h"
#include "bindings/kvs/arrsymb.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace {

// The measure of the perturbed surface evaluation: the cached or computed
// area of a surface blob.
void registerSurfaceRetryHooks() {
  SrfevlRetryHooks hooks;
  // Turns an area returned as a value into a status with an output: 0 with *area written, or 1
  // with *area left untouched. The lambda captures nothing, so it stays usable after this function
  // returns.
  hooks.surfaceArea = [](const int32_t* blob, float* area) {
    const double a = SgmBlobSurfaceArea(blob);
    // The negated test also catches NaN, which a test for a < 0.0 would let through: NaN >= 0.0 is
    // false, so the hook returns 1. An area of exactly 0.0 passes, and -1.0 is refused.
    if (!(a >= 0.0)) return 1;
    *area = static_cast<float>(a);
    return 0;
  };
  SrfevlSetRetryHooks(hooks);
}

// The measures and the nearest-point search the blob builders take from the
// geometry services.
void registerGeomBuildHooks() {
  GeomBuildHooks hooks;
  // Installed as it is, without the status adapter of the retry hook: a negative result reaches
  // the builders unchanged.
  hooks.surfaceArea = SgmBlobSurfaceArea;
  hooks.curveLength = SgmBlobCurveLength;
  // Adapts a handle passed by value to a routine that takes its address. The address is that of
  // the lambda's own copy, so a change the routine makes to it does not reach the caller.
  hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
    SGM_MDPTSFX(p, b, &h, u, v, r);
  };
  hooks.curveNearestPoint = SGM_NEAREST_POINT_ON_CURVE;
  // The loop number, too, goes by the address of a local copy, here and in the next adapter.
  hooks.trimLoopEdgeCount = [](const int32_t* b, int loop) { return SGM_DBQ_EDLP(b, &loop); };
  hooks.trimLoopEdgeCurve = [](const int32_t* b, int loop, int member, int32_t* c) {
    return SGM_DB_EXT_EDG_TS(b, &loop, &member, c);
  };
  hooks.deleteUnassociatedGeometry = DbDeleteUnassociatedGeometry;
  hooks.logicalPreference = DbFGetLogicalPref;
  hooks.sixFaceSolidRefit = SgmSixFaceSolidRefitInto;
  hooks.surfaceRefitCopy = SgmRefitSurfaceBlobInto;
  hooks.classifyUvOnSurface = [](const int32_t* b, double u, double v) {
    // A classification that leaves the result unwritten is returned as -1.
    int result = -1;
    SgmClassifyUvOnSurface(b, u, v, &result);
    return result;
  };
  hooks.surfaceProperties = [](const int32_t* b, MemWordIndex* h) {
    // The routine reports through its last argument; starting from 0 means that a status it never
    // writes is returned as 0.
    int st = 0;
    SGM_GEN_SRF_PRP(b, h, &st);
    return st;
  };
  hooks.surfaceUvBoxScan = SURFACE_UV_BOX_SCAN;
  hooks.curveBox = SGM_BOXCRV;
  hooks.sampleTolerance = GEOM_SAMPLE_TOLERANCE;
  hooks.curveProjectOntoSurface = CURVE_PROJECT_ONTO_SURFACE;
  hooks.trimUvInOutOn = TrmSfuvioo;
  hooks.leastSquaresPlane = LEAST_SQUARES_PLANE;
  hooks.surfaceIsoLineBreaks = SURFACE_GRID_EVAL_E3;
  hooks.pickListNextPoint = ASM_U_LP_GET_POINTS;
  hooks.pickListEndCreation = ASM_U_LP_END_GEOMETRY_CREATION;
  hooks.surfaceJoints = SgmSurfaceKnotBreaks;
  GeomBuildSetHooks(hooks);
  // Read, change one member, write back: the other property hooks keep what they hold, where a
  // newly made set would replace them.
  SgmSurfacePropertyHooks properties = SgmGetSurfacePropertyHooks();
  properties.surfaceSplitUv = SURFACE_SPLIT_UV;
  SgmSetSurfacePropertyHooks(properties);
}

// Every built-in of the bindings' registration tables, kept in the
// interpreter's registry whenever its table is made again.
void registerBindingsBuiltIns() {
  SgmBltTransformRegister();
  SgmBltToolkitRegister();
  SgmBltUtilRegister();
  SgmDbBltRegister();
  SgmBltSrfPrpRegister();
  SgmBltIntersectRegister();
  LpBltRegister();
  // These two are handed over as functions instead of being called here, unlike the registrations
  // above.
  SmBltAddRegistrar(ResUtlBltRegister);
  SmBltAddRegistrar(DraBltRegister);
}

}  // namespace

void zepStartUp() {
  setApplicationIdentity();
  AppSetName("Korvin-Pre");
  // The allocator comes before the interpreter and all registrations, so whatever they take from
  // it finds it set up.
  MemInit();
  SmInit();
  SmRegisterDbHooks();
  ArrSymbRegisterDbHooks();
  EdsPsRegisterDbSessionHooks();
  SgmRegisterDbSessionHooks();
  DraRegisterDbSessionHooks();
  DraInstallStvPlugin();
  DraRegisterTransportSessionHooks();
  DrRegisterServiceTables();
  DrRegisterDbHooks();
  SgmRegisterServices();
  registerSurfaceRetryHooks();
  registerGeomBuildHooks();
  SgmSetSmartRefitHook(SgmDbSmartRefit);
  SgmRegisterSurfaceSearchHooks();
  CmRegisterServices();
  FldInstallEvaluator();
  FldInstallLineIntegHook();
  MatInstallFieldHooks();
  MatInstallCompositeHooks();
  SmRegisterMaterialCalls();
  SgmBltRegister();
  BltStringsRegister();
  // Adds the remaining binding tables after the two registered directly above.
  registerBindingsBuiltIns();
  BLRegisterSectionPropHooks();
  EpRegisterDbHooks();
  FemRegisterDbSessionHooks();
  FemRegisterConnectorHooks();
  LpRegisterHandleTable();
  LbcRegisterRegionSource();
  LbcRegisterDbHooks();
  DbiInstallLbcGenFieldVarReader();
  LpRegisterElementPropsService();
  LpRegisterAppListServices();
  LpRegisterResultsService();
  LpRegisterGeometryTextHooks();
  initSolverChoice();
}
