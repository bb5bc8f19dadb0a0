// The transform built-ins: argument checks by the wrapper letters, the
// service call and its status.
#include "bindings/sgm/sgmtransformblt.h"

#include "bindings/common/dbblt.h"
#include "sgm/sgmexport.h"
#include "sgm/sgmtransform.h"
#include "utilities/sys/stubs.h"

namespace {

// Connects the script's transform commands to a replaceable table of service functions. A built-in
// fetches its arguments by a letter string, calls one entry of the current table through svc() and
// stores the integer that comes back as its result. Until another table is installed, the entries
// are stubs that ignore their arguments and return what the matching service routine reports. Two
// by-reference entries at the end use the same table without any script arguments.
int stubTranslate(const char*, const char*, const char*, const char*, int, int, const char*, SmValue*) {
  return SgmTransformTranslate();
}
int stubTranslateV1(const char*, const char*, const char*, float, int, const char*, int, int, const char*, SmValue*) {
  return SgmTransformTranslate_v1();
}
int stubRotate(const char*, const char*, const char*, float, float, const char*, int, int, const char*, SmValue*) {
  return SgmTransformRotate();
}
int stubScale(const char*, const char*, const float*, const char*, const char*, int, int, const char*, SmValue*) {
  return SgmTransformScale();
}
int stubMirror(const char*, const char*, const char*, float, int, int, const char*, SmValue*) {
  return SgmTransformMirror();
}
int stubMcord(const char*, const char*, const char*, const char*, int, const char*, SmValue*) {
  return SgmTransformMcord();
}
int stubPivot(const char*, const char*, const char*, const char*, const char*, int, const char*, SmValue*) {
  return SgmTransformPivot();
}
int stubPosition(const char* const*, int, const char*, SmValue*) { return SgmTransformPosition(); }
int stubMscale(const char* const*, const float*, int, const char*, SmValue*) { return SgmTransformMscale(); }
int stubCalcMscale(const float*, const float*, const float*, const float*, const float*, const float*, float, float*) {
  return SgmUCalcMscaleMatrix();
}
int stubReorient(void*, int, int, int, void*) { return SgmUSurfaceReorient(); }
int stubGetIds(const char*, void*, int, void*) { return SgmTransformGetIdsF(); }

// Filled by position, so the order must follow the members of SgmTransformServices. No two members
// share a signature, so a swapped pair fails to compile.
const SgmTransformServices kSgmTransformStubs = {stubTranslate, stubTranslateV1, stubRotate,   stubScale,
                                                 stubMirror,    stubMcord,       stubPivot,    stubPosition,
                                                 stubMscale,    stubCalcMscale,  stubReorient, stubGetIds};

// Never null: it starts at the stubs, and the setter turns null back into them. That is why svc()
// dereferences it without a test.
const SgmTransformServices* sgmTransformServices = &kSgmTransformStubs;

// The pointer is read afresh on every call, so a newly installed table takes effect with the next
// built-in. Single entries are not tested, so an installed table must fill all twelve.
const SgmTransformServices& svc() { return *sgmTransformServices; }

}  // namespace

// Keeps the pointer and does not copy the table.
void SgmBltTransformSetServices(const SgmTransformServices* services) {
  sgmTransformServices = services ? services : &kSgmTransformStubs;
}

// Accessor numbers are zero-based positions in the letter string: here a.s(3) is the fourth s,
// a.i(4) the i and a.i(5) the l. Inserting a letter means renumbering every accessor after it. In
// the scale built-in, argument 2 has no fixed length, so its count is tested and an empty array
// reaches the service as a null pointer.
DB_BLT_STATUS(SmBltSgmTransformTranslate, "s s s s i l s v",
              svc().translate(a.s(0), a.s(1), a.s(2), a.s(3), a.i(4), a.i(5), a.s(6), a.v(7)))
DB_BLT_STATUS(SmBltSgmTransformTranslateV1, "s s s r l s i l s v",
              svc().translateV1(a.s(0), a.s(1), a.s(2), a.r(3), a.i(4), a.s(5), a.i(6), a.i(7), a.s(8), a.v(9)))
DB_BLT_STATUS(SmBltSgmTransformRotate, "s s s r r s i l s v",
              svc().rotate(a.s(0), a.s(1), a.s(2), a.r(3), a.r(4), a.s(5), a.i(6), a.i(7), a.s(8), a.v(9)))
DB_BLT_STATUS(SmBltSgmTransformScale, "s s r[] s s i l s v",
              svc().scale(a.s(0), a.s(1), a.n(2) > 0 ? a.ra(2) : nullptr, a.s(3), a.s(4), a.i(5), a.i(6), a.s(7),
                          a.v(8)))
DB_BLT_STATUS(SmBltSgmTransformMirror, "s s s r l l s v",
              svc().mirror(a.s(0), a.s(1), a.s(2), a.r(3), a.i(4), a.i(5), a.s(6), a.v(7)))
DB_BLT_STATUS(SmBltSgmTransformMcord, "s s s s l s v",
              svc().mcord(a.s(0), a.s(1), a.s(2), a.s(3), a.i(4), a.s(5), a.v(6)))
DB_BLT_STATUS(SmBltSgmTransformPivot, "s s s s s l s v",
              svc().pivot(a.s(0), a.s(1), a.s(2), a.s(3), a.s(4), a.i(5), a.s(6), a.v(7)))

void SmBltSgmTransformPosition(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  // When the fetch fails, the built-in leaves without calling the service or storing a status.
  if (!a.fetch("s s s s s s s s l s v", argc, argv)) return;
  // The service takes the eight texts as one array, so the next accessor is 8. The array lives on
  // this stack frame, so a service must not keep its address.
  const char* const texts[8] = {a.s(0), a.s(1), a.s(2), a.s(3), a.s(4), a.s(5), a.s(6), a.s(7)};
  const int status = svc().position(texts, a.i(8), a.s(9), a.v(10));
  a.finish();
  DbBltStoreStatus(result, status);
}

void SmBltSgmTransformMscale(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  // The matrix is declared with a fixed nine elements, so it is passed on without the empty-array
  // test that scale needs.
  if (!a.fetch("s s s s s r[9] l s v", argc, argv)) return;
  const char* const texts[5] = {a.s(0), a.s(1), a.s(2), a.s(3), a.s(4)};
  const int status = svc().mscale(texts, a.ra(5), a.i(6), a.s(7), a.v(8));
  a.finish();
  DbBltStoreStatus(result, status);
}

// Seven inputs take positions 0 to 6, which puts the result matrix at 7. The 16 appears both in
// the letters and in the accessor, and the two must stay equal.
DB_BLT_STATUS(SmBltSgmUCalcMscaleMat, "r[3] r[9] r[3] r[3] r[3] r[3] r R[16]",
              svc().calcMscaleMatrix(a.ra(0), a.ra(1), a.ra(2), a.ra(3), a.ra(4), a.ra(5), a.r(6), a.ra(7, 16)))

void SgmBltTransformRegisterRows() {
  // The row count is computed from the array, so a new built-in needs only its row here.
  static const DbBltRow rows[] = {
      {"sgm_transform_translate", SmBltSgmTransformTranslate},
      {"sgm_transform_translate_v1", SmBltSgmTransformTranslateV1},
      {"sgm_transform_rotate", SmBltSgmTransformRotate},
      {"sgm_transform_scale", SmBltSgmTransformScale},
      {"sgm_transform_mirror", SmBltSgmTransformMirror},
      {"sgm_transform_mcord", SmBltSgmTransformMcord},
      {"sgm_transform_pivot", SmBltSgmTransformPivot},
      {"sgm_transform_position", SmBltSgmTransformPosition},
      {"sgm_transform_mscale", SmBltSgmTransformMscale},
      {"sgm_u_calc_mscale_mat", SmBltSgmUCalcMscaleMat},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// Registers no rows itself; it only hands over the function that does.
void SgmBltTransformRegister() { SmBltAddRegistrar(SgmBltTransformRegisterRows); }

int SGM_U_SURFACE_REORIENT(void* first, const int* a, const int* b, const int* c, void* last) {
  return svc().surfaceReorient(first, *a, *b, *c, last);
}

// The text arrives as pointer and length, and the local copy supplies the C string the service
// takes. That copy ends with this call, so the service must not hold on to the pointer.
int SGM_TRANSFORM_GET_IDS(const char* text, int textLength, void* value, const int* n, void* last) {
  DbRefText copy(text, textLength);
  return svc().getIds(copy.c_str(), value, *n, last);
}
