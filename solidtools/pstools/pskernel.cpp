/*
 * Connects the geometry evaluators and the sgm layer to kernel-backed routines by storing function
 * pointers in their hook tables. One hooked routine, the parameter box of a face, is defined here;
 * the others come from elsewhere in the CAD link. Registration builds the derivative table from
 * scratch, but reads, amends and writes back the reference and surface-property tables.
 */
#include "solidtools/pstools/pskernel.h"

#include <algorithm>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geopsderiv.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmps.h"
#include "sgm/sgmpsfacearea.h"
#include "sgm/sgmrefentries.h"
#include "sgm/sgmrefithook.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmsurfrefit.h"
#include "solidtools/pstools/psbndparam.h"
#include "solidtools/pstools/psdisassemble.h"
#include "solidtools/pstools/psevalcurve.h"
#include "solidtools/pstools/psface.h"
#include "solidtools/pstools/psfacequery.h"
#include "solidtools/pstools/psmodutil.h"
#include "solidtools/pstools/psrefit.h"
#include "solidtools/pstools/pssampling.h"

int PsFaceGetUvBox(int face, double* uBox, double* vBox) {
  // The outputs hold the unit box before the first kernel call, so a caller that ignores the
  // return code, as llLoopLess does, still reads defined values.
  uBox[0] = 0.0, uBox[1] = 1.0, vBox[0] = 0.0, vBox[1] = 1.0;
  double box[4];
  int surf = 0, cls = 0;
  if (int rc = PK_FACE_ask_surf(face, &surf)) return SgmPsClearLastError(rc);
  if (int rc = PK_FACE_find_uvbox(face, box)) return SgmPsClearLastError(rc);
  // The kernel's order is u low, v low, u high, v high, hence the index pairs 0, 2 and 1, 3.
  uBox[0] = box[0], uBox[1] = box[2], vBox[0] = box[1], vBox[1] = box[3];
  if (int rc = PK_ENTITY_ask_class(surf, &cls)) return SgmPsClearLastError(rc);
  if (cls == SK_CLASS_SPHERE) {
    // This is pi/2: a v range of -1.6 to 1.6 becomes -1.5708 to 1.5708.
    const double half = 1.5707963267948966;
    vBox[0] = std::clamp(vBox[0], -half, half), vBox[1] = std::clamp(vBox[1], -half, half);
  }
  return 0;
}

void PsRegisterEvalHooks() {
  SgmPsDerivHooks hooks;
  hooks.faceUvBox = PsFaceGetUvBox;
  hooks.paramBreaksA = SURFACE_CHORD_PARAMS;
  hooks.paramBreaksB = SURFACE_CHORD_PARAMS_B;
  hooks.faceVertexCount = PsFaceAskVertices;
  hooks.surfaceVertices = PS_SRF_VERTEX_SHIM;
  hooks.projectToFace = SgmPsProjectToFaceF;
  hooks.closestBoundaryPoint = SgmPsClpttbF;
  SgmPsSetDerivHooks(hooks);
  // Starting from the current table keeps its other entries; a fresh one would reset them.
  GeomEvalRefHooks refs = GeomEvalGetRefHooks();
  refs.modellerCurve = CrvevlDblForm112;
  GeomEvalSetRefHooks(refs);
  SgmSetFaceAreaCachedHook(PsFaceAreaCached);
  SgmSetSolidMassPropsHook(PsSolidMassProps);
  SgmSetPsSurfaceBlobCopyHook(SgmDisassembleParasolidSurfCopy);
  SgmSetSurfaceRefitHook(SurfaceRefit);
  SgmSetCadParentRefitHook(PsSurfaceRefitCopy);
  SgmSurfacePropertyHooks properties = SgmGetSurfacePropertyHooks();
  properties.faceVertices = ExtSgmPsSrfVtx;
  SgmSetSurfacePropertyHooks(properties);
}
