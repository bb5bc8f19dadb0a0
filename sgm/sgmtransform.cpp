/*
 * Answers the transformation calls by reporting the called name as an unavailable stub; no
 * geometry is touched, and the ten entries share one reporter whose result they return.
 */
#include "sgm/sgmtransform.h"

#include "utilities/sys/stubs.h"

int SgmTransformStubReport(const char* name) { return UtlStubInvalidCall(name); }

// The trailing space belongs to the name passed on, so it shows in the message before the
// exclamation mark.
int SgmTransformGetIdsF() { return SgmTransformStubReport("SgmTransformGetIdsF "); }
int SgmTransformTranslate() { return SgmTransformStubReport("SgmTransformTranslate "); }
int SgmTransformRotate() { return SgmTransformStubReport("SgmTransformRotate "); }
int SgmTransformScale() { return SgmTransformStubReport("SgmTransformScale "); }
int SgmTransformMirror() { return SgmTransformStubReport("SgmTransformMirror "); }
int SgmTransformMcord() { return SgmTransformStubReport("SgmTransformMcord "); }
int SgmTransformPivot() { return SgmTransformStubReport("SgmTransformPivot "); }
int SgmTransformPosition() { return SgmTransformStubReport("SgmTransformPosition "); }
int SgmTransformMscale() { return SgmTransformStubReport("SgmTransformMscale "); }
int SgmTransformMatrix() { return SgmTransformStubReport("SgmTransformMatrix "); }
