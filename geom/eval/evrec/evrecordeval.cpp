// Record evaluation entries, the record-carrying curve and surface forms,
// and the table of records named by blob words.
#include "geom/eval/evrec/evrecordeval.h"

#include <vector>

namespace {

// Keeps tables of curve and surface records under integer handles and evaluates a record into
// plain point, normal and derivative arrays. A record is entered to get a handle, the slot
// functions turn the handle into a pointer to the table entry, and the evaluation entries read the
// record through that pointer. The two form functions at the end join these steps for callers that
// hold only a word array. The tables do not own the records, so withdrawing one does not free it.
std::vector<EvCurveRecord*>& evrCurves() {
  static std::vector<EvCurveRecord*> table;
  return table;
}

std::vector<EvSurfaceRecord*>& evrSurfaces() {
  static std::vector<EvSurfaceRecord*> table;
  return table;
}

// Handles are 1-based: the first record gets 1. Entering the same record twice gives two
// independent handles.
template <class T>
int32_t evrEnter(std::vector<T*>& table, T* record) {
  table.push_back(record);
  return static_cast<int32_t>(table.size());
}

// Returns the address of the entry inside the vector, or null for a handle outside 1 to size. A
// later enter may reallocate the vector, so the address must not be kept across one.
template <class T>
T* const* evrSlot(const std::vector<T*>& table, int32_t handle) {
  if (handle < 1 || static_cast<size_t>(handle) > table.size()) return nullptr;
  return &table[static_cast<size_t>(handle) - 1];
}

inline void evrCopy(double* d, const double* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }

}  // namespace

int32_t EvRecordEnterCurve(EvCurveRecord* record) { return evrEnter(evrCurves(), record); }
int32_t EvRecordEnterSurface(EvSurfaceRecord* record) { return evrEnter(evrSurfaces(), record); }

// Clears the entry but keeps its place, so other handles stay valid and this number is not given
// out again. Handles out of range are ignored.
void EvRecordWithdrawCurve(int32_t handle) {
  if (handle >= 1 && static_cast<size_t>(handle) <= evrCurves().size()) evrCurves()[handle - 1] = nullptr;
}

void EvRecordWithdrawSurface(int32_t handle) {
  if (handle >= 1 && static_cast<size_t>(handle) <= evrSurfaces().size()) evrSurfaces()[handle - 1] = nullptr;
}

EvCurveRecord* const* EvRecordCurveSlot(int32_t handle) { return evrSlot(evrCurves(), handle); }
EvSurfaceRecord* const* EvRecordSurfaceSlot(int32_t handle) { return evrSlot(evrSurfaces(), handle); }

void EvCurveOnSurfacePoint(const EvCurveRequest* q) { evcrve(q->record, q->order, q->t, q->result); }

// Checks the arguments in a fixed order, evaluates once and copies what the code asks for. The
// arguments second and third are only tested for null.
void EvalCurveRecord(EvCurveRecord* const* handle, const void* second, const void* third, const double* t,
                     const int* code, double* point, double* derivatives, int* status) {
  if (status == nullptr) return;
  if (handle == nullptr) {
    *status = EV_REC_NO_HANDLE;
    return;
  }
  if (second == nullptr) {
    *status = EV_REC_NO_SECOND;
    return;
  }
  if (third == nullptr) {
    *status = EV_REC_NO_THIRD;
    return;
  }
  if (point == nullptr) {
    *status = EV_REC_NO_POINT;
    return;
  }
  // A handle whose slot holds no record has nothing to evaluate.
  if (*handle == nullptr) {
    *status = EV_REC_NO_RECORD;
    return;
  }
  *status = EV_REC_OK;
  EvCurveResult r{};
  // The order is 3 whatever the code, so the code affects only the copying.
  const EvCurveRequest q{*handle, 3, *t, &r};
  EvCurveOnSurfacePoint(&q);
  const int c = *code;
  const bool derivs = c == EV_REC_CURVE_D1 || c == EV_REC_CURVE_D2 || c == EV_REC_CURVE_D3;
  // Tested before any copy, so this failure leaves point unwritten.
  if (derivs && derivatives == nullptr) {
    *status = EV_REC_NO_DERIVATIVES;
    return;
  }
  if (c == EV_REC_CURVE_D3) evrCopy(derivatives + 6, r.v[3]);
  if (c == EV_REC_CURVE_D3 || c == EV_REC_CURVE_D2) evrCopy(derivatives + 3, r.v[2]);
  if (derivs) evrCopy(derivatives, r.v[1]);
  evrCopy(point, r.v[0]);
}

void EvsrfByRefShim(EvSurfaceRecord* const* record, const EvSurfRequest* flags, const double uv[2],
                    EvSurfResult* result) {
  evsrf(*record, *flags, uv, result);
}

// Follows the curve entry, but the third argument is not looked at. A code outside the known range
// yields the point alone.
void SgmEvalSurfaceRecord(EvSurfaceRecord* const* handle, const void* second, const void*, const double uv[2],
                          const int* code, double* point, double* normal, double* derivatives, int* status) {
  if (status == nullptr) return;
  if (handle == nullptr) {
    *status = EV_REC_NO_HANDLE;
    return;
  }
  if (second == nullptr) {
    *status = EV_REC_NO_SECOND;
    return;
  }
  if (point == nullptr) {
    *status = EV_REC_NO_POINT;
    return;
  }
  *status = EV_REC_OK;
  if (*handle == nullptr) {
    *status = EV_REC_NO_RECORD;
    return;
  }
  const double at[2] = {uv[0], uv[1]};
  const EvSurfRequest flags = 63;
  EvSurfResult r{};
  EvsrfByRefShim(handle, &flags, at, &r);
  const int c = *code;
  // The range tests depend on the numeric order of the codes, from EV_REC_NORMAL up to
  // EV_REC_MIXED.
  const bool known = c >= EV_REC_NORMAL && c <= EV_REC_MIXED;
  const bool derivs = known && c >= EV_REC_FIRST;
  if (derivs && derivatives == nullptr) {
    *status = EV_REC_NO_DERIVATIVES;
    return;
  }
  // Derivative layout in doubles: u at 0, v at 3, uu at 6, vv at 9, uv at 12, so this code needs
  // room for 15.
  if (c == EV_REC_MIXED) evrCopy(derivatives + 12, r.v[kEvUV]);
  if (derivs && c >= EV_REC_SECOND) {
    evrCopy(derivatives + 6, r.v[kEvUU]);
    evrCopy(derivatives + 9, r.v[kEvVV]);
  }
  if (derivs) {
    evrCopy(derivatives, r.v[kEvU]);
    evrCopy(derivatives + 3, r.v[kEvV]);
  }
  if (known) {
    // Derivatives may already have been written when this fails; the point has not.
    if (normal == nullptr) {
      *status = EV_REC_NO_NORMAL;
      return;
    }
    evrCopy(normal, r.v[kEvN1]);
  }
  evrCopy(point, r.v[kEvP]);
}

// Word 3 is the handle. All derivatives go to local arrays first, so result needs only 3 (order +
// 1) doubles.
void CrvevlDblForm118(const int32_t* data, double t, int order, double* result, int* status) {
  EvCurveRecord* const* handle = EvRecordCurveSlot(data[3]);
  double point[3] = {}, derivs[9] = {};
  const int code = EV_REC_CURVE_D3;
  int st = 0;
  EvalCurveRecord(handle, &data[2], &data[4], &t, &code, point, derivs, &st);
  if (st != EV_REC_OK) {
    *status = st;
    return;
  }
  *status = 0;
  // An order outside 0 to 3 reports success and leaves result untouched.
  if (order < 0 || order > 3) return;
  evrCopy(result, point);
  for (int k = 1; k <= order; ++k) evrCopy(result + 3 * k, derivs + 3 * (k - 1));
}

// Fills one array: point at 0, normal at 3, derivatives from 6. Order 1 writes 12 doubles, order 2
// writes 18, and order 3 or more writes 21. Every failure becomes status 1.
void SrfevlDblForm1029(const int32_t* data, double u, double v, int order, double* record, int* status) {
  EvSurfaceRecord* const* handle = EvRecordSurfaceSlot(data[3]);
  const int code =
      order <= 0 ? EV_REC_POINT : (order == 1 ? EV_REC_FIRST : (order == 2 ? EV_REC_SECOND : EV_REC_MIXED));
  const double uv[2] = {u, v};
  int st = 0;
  SgmEvalSurfaceRecord(handle, &data[2], &data[4], uv, &code, record, record + 3, record + 6, &st);
  *status = st == EV_REC_OK ? 0 : 1;
}
