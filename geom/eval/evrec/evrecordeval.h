// Evaluation entries of evaluator records: the curve record entry with its
// status protocol, the surface record entry of the foreign-definition
// surface form, the curve form that carries a record, and the table that
// names records by a 32-bit word of a geometry blob.
#pragma once

#include <cstdint>

#include "geom/eval/evrec/evcurve.h"
#include "geom/eval/evrec/evrecord.h"
#include "geom/eval/evrec/evsurf.h"

// Status and request codes of the record entries.
constexpr int EV_REC_OK = 10001;
constexpr int EV_REC_NO_HANDLE = 1;
constexpr int EV_REC_NO_SECOND = 2;
constexpr int EV_REC_NO_THIRD = 3;
constexpr int EV_REC_NO_POINT = 6;
constexpr int EV_REC_NO_NORMAL = 7;
constexpr int EV_REC_NO_DERIVATIVES = 8;
constexpr int EV_REC_NO_RECORD = 9;
constexpr int EV_REC_POINT = 30001;
constexpr int EV_REC_NORMAL = 30002;
constexpr int EV_REC_FIRST = 30003;
constexpr int EV_REC_SECOND = 30004;
constexpr int EV_REC_MIXED = 30005;
constexpr int EV_REC_CURVE_D1 = 30007;
constexpr int EV_REC_CURVE_D2 = 30008;
constexpr int EV_REC_CURVE_D3 = 30009;

constexpr int32_t SGM_CURVE_FORM_RECORD = 118;
constexpr int32_t SGM_SURFACE_FORM_RECORD = 1029;

// Records named by a word of a blob (form 118 and form 1029 data word 3): a
// handle above 0 for a record entered, whose slot holds the record until it
// is withdrawn (the slot then holds null). Withdrawing does not free the
// record.
int32_t EvRecordEnterCurve(EvCurveRecord* record);
int32_t EvRecordEnterSurface(EvSurfaceRecord* record);
void EvRecordWithdrawCurve(int32_t handle);
void EvRecordWithdrawSurface(int32_t handle);
// The slot of a handle; null for a handle never given.
EvCurveRecord* const* EvRecordCurveSlot(int32_t handle);
EvSurfaceRecord* const* EvRecordSurfaceSlot(int32_t handle);

// A curve record request: the record, the derivative order, the parameter
// and the result block.
struct EvCurveRequest {
  EvCurveRecord* record;
  int order;
  double t;
  EvCurveResult* result;
};
// Forwards the request to evcrve.
void EvCurveOnSurfacePoint(const EvCurveRequest* request);

// The point (3) and, by the code (30007 first, 30008 also second, 30009
// also third), the derivatives (3 each) of the record behind *handle at
// *t. Status 10001, or 1, 2, 3, 6 for a missing handle, second, third
// argument or point output, 9 for a handle whose slot holds no record, 8
// for derivatives asked without a block. A null status pointer does
// nothing.
void EvalCurveRecord(EvCurveRecord* const* handle, const void* second, const void* third, const double* t,
                     const int* code, double* point, double* derivatives, int* status);
// evsrf with the record and the flags read through addresses.
void EvsrfByRefShim(EvSurfaceRecord* const* record, const EvSurfRequest* flags, const double uv[2],
                    EvSurfResult* result);
// The point, and by the code (30002 the unit normal, 30003 also Su and Sv,
// 30004 also Suu and Svv, 30005 also Suv) the normal and the derivative
// block (Su, Sv, Suu, Svv, Suv) of the record behind *handle at uv. Status
// 10001, or 1, 2, 6 for a missing handle, second argument or point output,
// 8 for a missing derivative block (nothing written), 7 for a missing
// normal (derivatives written), 9 for a handle that names no record.
void SgmEvalSurfaceRecord(EvSurfaceRecord* const* handle, const void* second, const void* third, const double uv[2],
                          const int* code, double* point, double* normal, double* derivatives, int* status);

// Curve form 118: the record named by data word 3 at T; point and up to
// three derivatives by the order. Status 0, or the record entry's status.
void CrvevlDblForm118(const int32_t* data, double t, int order, double* result, int* status);
// Surface form 1029: the record named by data word 3 at (u, v) into the
// surface evaluation record (point, normal, Su, Sv, Suu, Svv, Suv) to the
// order. Status 0, or 1 when the record entry fails.
void SrfevlDblForm1029(const int32_t* data, double u, double v, int order, double* record, int* status);
