/*
 * Evaluates kernel curves at a normalised parameter and measures their length, turning kernel
 * failures into returned codes. Evaluation resolves the tag to a curve, maps the parameter onto
 * the trimmed range, then calls the kernel in a loop that changes the parameter or the derivative
 * count after a refusal. The interval is looked up by the blob's own tag, while the evaluator
 * receives the resolved curve. The length is found separately, from an edge that lies on the
 * curve.
 */
#include "solidtools/pstools/psevalcurve.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmps.h"

namespace {

constexpr int kMaxAttempts = 15;

float blobFloat(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, sizeof f);
  return f;
}

int curveDbId(const int32_t* blob) {
  int id = -1;
  if (SgmBlobGetModelTagEntity(blob, &id) != 0) return -1;
  return id;
}

void printTail() {
  std::printf("Curve evaluator is failing on this curve and the return values are bad.\n");
  std::printf("This failure will likely be ignored and processing will continue.\n");
}

int invalidCurve(int tag, const int32_t* blob) {
  std::printf("Parasolid tag, %d, from Korvin curve id, %d, is not valid.\n", tag, curveDbId(blob));
  printTail();
  return 1;
}

// A trim word at an end of the interval (as single precision) stands for
// the exact end nearer to it, the high end on a tie.
double trimValue(float word, float other, double low, double high) {
  // The blob stores single precision, so the interval's ends are rounded before the comparison.
  // With low 0.1 the word reads about 0.1000000015; it equals lowF and gives back exactly 0.1. A
  // word inside the interval is returned as it is.
  const float lowF = static_cast<float>(low), highF = static_cast<float>(high);
  const bool atEnd = (word <= other && word == lowF) || (word >= other && word == highF);
  if (!atEnd) return word;
  const double w = word;
  return std::fabs(w - low) < std::fabs(w - high) ? low : high;
}

}  // namespace

int SgmPsEvalCadCurve(const int32_t* data, double u, const int32_t* blob, int order, double mapped, double* result) {
  const int tag = data[0];
  int isCurve = 0;
  if (int rc = PK_ENTITY_is_curve(tag, &isCurve)) {
    (void)SgmPsClearLastError(rc);
    return invalidCurve(tag, blob);
  }
  int curve = tag;
  if (!isCurve) {
    int sense = 0, ifail = 0;
    double iv[2];
    const int option = 0;
    OUGEEF(&tag, &option, &curve, iv, &sense, nullptr, &ifail);
    if (ifail) return invalidCurve(tag, blob);
  }

  double interval[2] = {0.0, 0.0};
  // The interval is looked up again below, after the clamp call, whose own outputs are dropped. If
  // that lookup fails too, t stays at the caller's mapped value.
  if (!SgmPsCachedCurveInterval(tag, interval)) {
    double unused = mapped;
    int mark = 0;
    (void)SgmPsClampToCurveInterval(tag, &unused, &mark);
  }
  double t = mapped, start = 0.0, end = 0.0;
  int mark = 0;
  if (SgmPsCachedCurveInterval(tag, interval)) {
    const double low = interval[0], high = interval[1];
    const float w18 = blobFloat(blob, 18), w19 = blobFloat(blob, 19);
    start = trimValue(w18, w19, low, high);
    end = trimValue(w19, w18, low, high);
    // A set word 4 runs the range backwards: for start 2, end 6 and u 0.25, t is 3 forwards and 5
    // reversed. mark then records the direction back into the interval, 1 from the low end and -1
    // from the high end.
    t = blob[4] == 0 ? start + u * (end - start) : end + u * (start - end);
    if (t < low)
      t = low, mark = 1;
    else if (t > high)
      t = high, mark = -1;
  }

  // Only the last decimal digit of order counts, limited to 0 to 3: 12 asks for two derivatives,
  // and a negative remainder asks for none.
  int nDerivs = order % 10 < 0 ? 0 : (order % 10 > 3 ? 3 : order % 10);
  int code = 0;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    int ifail = 0;
    ENPOPC(&curve, &t, &nDerivs, result, &ifail);
    if (ifail == 0) return 0;
    code = SgmPsErrorPassThrough(ifail);
    bool retry = false;
    switch (code) {
      case SK_ERR_BAD_PARAMETER:
        std::printf("Parasolid reports the curve parameters are bad.\n");
        // A parameter already put on an end is nudged inwards: with start 0, end 10 and t 10, mark
        // -1 gives 9.999999. Otherwise the interval is fetched afresh, and only a t outside it is
        // moved and tried again.
        if (mark != 0) {
          t += mark * 1e-7 * (end - start);
          retry = true;
        } else {
          double fresh[2];
          if (SgmPsCurveInterval(tag, fresh) != 0) break;
          if (t < fresh[0])
            t = fresh[0], mark = 1, retry = true;
          else if (t > fresh[1])
            t = fresh[1], mark = -1, retry = true;
        }
        break;
      case SK_ERR_EVAL_FAILED:
        std::printf("Parasolid reports a system error.\n");
        std::printf("Trying to change the parameter value by perturbation to overcome this error. \n\n");
        t += 0.001 * (end - start);
        retry = true;
        break;
      case SK_ERR_NO_GEOMETRY:
        std::printf("Parasolid reports its geometry is invalid.\n");
        break;
      case SK_ERR_DERIVATIVES:
        // The count drops one at a time and stops at 1, so a request for three derivatives can
        // fall back to two and then one. A success with fewer returns 0 like any other.
        if (nDerivs > 1) {
          --nDerivs;
          retry = true;
        }
        break;
      default:
        std::printf("Parasolid reports an unexpected error.\n");
    }
    if (!retry) break;
  }
  std::printf("An error has occured on Parasolid tag, %d, from Korvin curve id, %d.\n", tag, curveDbId(blob));
  printTail();
  return code;
}

int CrvevlDblForm112(const int32_t* data, double u, const int32_t* blob, int order, double mapped, double* result) {
  return SgmPsEvalCadCurve(data, u, blob, order, mapped, result);
}

int PsCurveLength(int curve, double* length) {
  int n = 0;
  int* edges = nullptr;
  if (int rc = PK_CURVE_ask_edges(curve, &n, &edges)) {
    (void)SgmPsClearLastError(rc);
    return -1;
  }
  if (n <= 0) {
    PK_MEMORY_free(edges);
    return -1;
  }
  // The list tags start at 0 so that the failure path can tell which lists exist and delete just
  // those.
  int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
  const int one = 1;
  const double accuracy = 0.0;
  MASSPR(&one, &edges[0], &accuracy, lists, &ifail);
  if (ifail) {
    const int code = SgmPsErrorPassThrough(ifail);
    for (int& list : lists) {
      int ignored = 0;
      if (list) DELIST(&list, &ignored);
    }
    PK_MEMORY_free(edges);
    return code;
  }
  // The length is the first value of the second list, so it must be read before the lists are
  // deleted.
  GTRLLI(&lists[1], &one, &one, length, &ifail);
  const int code = ifail ? SgmPsErrorPassThrough(ifail) : 0;
  for (int& list : lists) {
    int ignored = 0;
    DELIST(&list, &ignored);
  }
  PK_MEMORY_free(edges);
  return code;
}

int PsCurveLengthEntry(const int* curve, double* length) { return PsCurveLength(*curve, length); }
