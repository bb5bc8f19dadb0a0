// Geometry transformations, absent from this program. Each entry writes "invalid call to stub <name>!" to
// standard error and returns the number of characters written; callers take
// their path for an unavailable service.
#pragma once

// The reporter of this family, for a name given by the caller.
int SgmTransformStubReport(const char* name);

int SgmTransformGetIdsF();
int SgmTransformTranslate();
int SgmTransformRotate();
int SgmTransformScale();
int SgmTransformMirror();
int SgmTransformMcord();
int SgmTransformPivot();
int SgmTransformPosition();
int SgmTransformMscale();
int SgmTransformMatrix();
