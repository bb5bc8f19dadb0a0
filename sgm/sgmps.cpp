// Modeller session state of the geometry layer: the roll-back mark of the
// solid-modelling kernel, the cached curve interval, the thin wrappers of
// kernel calls and the kernel's start and stop at database open and close.
#include "sgm/sgmps.h"

#include "platform/solidkernel/solidkernel.h"

namespace {
struct SgmPsSession {
  int rollbackMark = 0;
  int deltaOpen = 0;
  int frustrumRegistered = 0;
  int intervalCurve = 0;
  double interval[2] = {0.0, 0.0};
};
SgmPsSession& sgmPsSession() {
  static SgmPsSession s;
  return s;
}
}  // namespace

void SgmIncongruentGeomCleanup() {}

void SgmPsRegisterDeltaCallbacks() { sgmPsSession().deltaOpen = 1; }

void SgmPsRegisterFrustrum() { sgmPsSession().frustrumRegistered = 1; }

void SgmPsClearIntervalCache() { sgmPsSession().intervalCurve = 0; }

int SgmPsDeltaTable(int mode) {
  if (mode == 2) {
    sgmPsSession().deltaOpen = 0;
    sgmPsSession().rollbackMark = 0;
  }
  return 0;
}

int SgmPsSetRollbackMark() {
  SgmPsSession& s = sgmPsSession();
  if (s.rollbackMark) {
    if (int rc = PK_MARK_delete(s.rollbackMark)) (void)SgmPsClearLastError(rc);
    s.rollbackMark = 0;
  }
  int mark = 0;
  if (int rc = PK_MARK_create(&mark)) return SgmPsClearLastError(rc);
  s.rollbackMark = mark;
  return 0;
}

int SgmPsHasRollbackMark() { return sgmPsSession().rollbackMark > 0 ? 1 : 0; }

void SgmPsForgetRollbackMark() { sgmPsSession().rollbackMark = 0; }

int SgmPsRollbackToMark() {
  SgmPsSession& s = sgmPsSession();
  if (!s.rollbackMark) return 0;
  if (int rc = PK_MARK_goto(s.rollbackMark)) return SgmPsClearLastError(rc);
  const int rc = PK_MARK_delete(s.rollbackMark);
  s.rollbackMark = 0;
  return rc ? SgmPsClearLastError(rc) : 0;
}

int SgmPsErrorPassThrough(int code) { return code; }

int SgmPsFailCodePassThrough(int code) { return code; }

int SgmPsClearLastError(int value) {
  int last = 0;
  (void)PK_ERROR_ask_last(&last);
  return value;
}

int SgmPsCurveInterval(int curve, double interval[2]) {
  int geom = 0, sense = 0, ifail = 0;
  double iv[2] = {0.0, 0.0};
  char closed = 0;
  const int option = 1;
  OUGEEF(&curve, &option, &geom, iv, &sense, &closed, &ifail);
  if (ifail) return SgmPsErrorPassThrough(ifail);
  if (iv[0] < -1000000.0 || iv[0] > 1000000.0 || iv[1] < -1000000.0 || iv[1] > 1000000.0) {
    if (int rc = PK_CURVE_ask_interval(geom, iv)) return SgmPsClearLastError(rc);
  }
  interval[0] = iv[0] < iv[1] ? iv[0] : iv[1];
  interval[1] = iv[0] < iv[1] ? iv[1] : iv[0];
  return ifail;
}

int SgmPsClampToCurveInterval(int curve, double* param, int* flag) {
  double iv[2];
  if (int rc = SgmPsCurveInterval(curve, iv)) return rc;
  SgmPsSession& s = sgmPsSession();
  s.intervalCurve = curve;
  s.interval[0] = iv[0];
  s.interval[1] = iv[1];
  if (iv[0] > *param) {
    *param = iv[0];
    *flag = 1;
  } else if (iv[1] < *param) {
    *param = iv[1];
    *flag = -1;
  }
  return 0;
}

int SgmPsCachedCurveInterval(int curve, double interval[2]) {
  const SgmPsSession& s = sgmPsSession();
  if (!curve || s.intervalCurve != curve) return 0;
  interval[0] = s.interval[0];
  interval[1] = s.interval[1];
  return 1;
}

int SgmPsCurveFin(int curve, int* fin) {
  int rc = PK_CURVE_ask_fin(curve, fin);
  if (rc) (void)SgmPsClearLastError(rc);
  if (rc || !*fin) {
    *fin = 0;
    return -1;
  }
  return 0;
}

int SgmPsCurveEdges(int curve, int* n, int** edges) {
  int rc = PK_CURVE_ask_edges(curve, n, edges);
  if (rc) (void)SgmPsClearLastError(rc);
  if (rc || *n == 0) {
    if (!rc) PK_MEMORY_free(*edges);
    *n = 0;
    *edges = nullptr;
    return -1;
  }
  return 0;
}

int SgmPsEdgeFaces(int edge, int* n, int** faces) {
  const int rc = PK_EDGE_ask_faces(edge, n, faces);
  return rc ? SgmPsClearLastError(rc) : 0;
}

int SgmPsEdgeFins(int edge, int* n, int** fins) {
  const int rc = PK_EDGE_ask_fins(edge, n, fins);
  return rc ? SgmPsClearLastError(rc) : 0;
}

int SgmPsEdgeVertices(int edge, int* n, int vertices[2]) {
  int found = 0, v[2] = {0, 0};
  if (int rc = PK_EDGE_ask_vertices(edge, &found, v)) return SgmPsClearLastError(rc);
  *n = 0;
  for (int i = 0; i < found; ++i)
    if (v[i]) vertices[(*n)++] = v[i];
  return 0;
}

int SgmPsEdgeCurve(int edge, int* curve) {
  int sense = 0, ifail = 0;
  double iv[2];
  const int option = 0;
  OUGEEF(&edge, &option, curve, iv, &sense, nullptr, &ifail);
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsEntityGeomFlag(int entity, char* flag) {
  int curve = 0, sense = 0, ifail = 0;
  double iv[2];
  const int option = 1;
  OUGEEF(&entity, &option, &curve, iv, &sense, flag, &ifail);
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsEntityLength(int entity, double* length) {
  int ifail = 0;
  OUTLEN(&entity, length, &ifail);
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsMassProperty(int entity, double* mass) {
  int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
  const int one = 1;
  const double accuracy = 0.0;
  MASSPR(&one, &entity, &accuracy, lists, &ifail);
  if (!ifail) {
    GTRLLI(&lists[1], &one, &one, mass, &ifail);
    for (int& list : lists) {
      int ignored = 0;
      DELIST(&list, &ignored);
    }
  }
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsKernelStarted() { return SkSessionStarted(); }

int SgmPsStartModeller() {
  SgmPsClearIntervalCache();
  SgmPsRegisterFrustrum();
  SgmPsRegisterDeltaCallbacks();
  const int journal = 0, appTextLen = 6;
  int ifail = 0;
  STAMOD(&journal, "KORVIN", &appTextLen, &ifail);
  const int param2 = 2, value2 = 0, param6 = 6, value6 = 2;
  const double zero = 0.0;
  SEINTP(&param2, &value2, &zero, &ifail);
  SEINTP(&param6, &value6, &zero, &ifail);
  return 0;
}

int SgmPsStopModeller() {
  int ifail = 0;
  STOMOD(&ifail);
  (void)SgmPsDeltaTable(2);
  return ifail;
}

namespace {
int sgmProcessingMode = 0;
}  // namespace

int SgmSetProcessingMode(int mode) {
  const int before = sgmProcessingMode;
  if (mode != -1) sgmProcessingMode = mode;
  return before;
}
