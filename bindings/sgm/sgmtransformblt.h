// Built-ins of the geometry transforms for the command language: translate,
// rotate, scale, mirror, re-frame, pivot, position and non-uniform scale of
// geometry named by pick lists, and the non-uniform scaling matrix. Each
// checks its arguments, calls one transform service and stores the
// service's integer result.
#pragma once

struct SmValue;

// The transform services the wrappers call, with the values in the order
// the built-ins take them (flags as 1 or 0, the last argument the resolved
// variable cell). Without an installed table each entry is the program's
// unavailable-service stub.
struct SgmTransformServices {
  int (*translate)(const char* a, const char* b, const char* c, const char* d, int n, int flag, const char* e,
                   SmValue* out);
  int (*translateV1)(const char* a, const char* b, const char* c, float r, int flag1, const char* d, int n, int flag2,
                     const char* e, SmValue* out);
  int (*rotate)(const char* a, const char* b, const char* c, float r1, float r2, const char* d, int n, int flag,
                const char* e, SmValue* out);
  int (*scale)(const char* a, const char* b, const float* factors, const char* c, const char* d, int n, int flag,
               const char* e, SmValue* out);
  int (*mirror)(const char* a, const char* b, const char* c, float r, int flag1, int flag2, const char* d,
                SmValue* out);
  int (*mcord)(const char* a, const char* b, const char* c, const char* d, int flag, const char* e, SmValue* out);
  int (*pivot)(const char* a, const char* b, const char* c, const char* d, const char* e, int flag, const char* f,
               SmValue* out);
  int (*position)(const char* const texts[8], int flag, const char* last, SmValue* out);
  int (*mscale)(const char* const texts[5], const float* matrix, int flag, const char* last, SmValue* out);
  int (*calcMscaleMatrix)(const float* origin, const float* matrix, const float* a, const float* b, const float* c,
                          const float* d, float factor, float* result);
  int (*surfaceReorient)(void* first, int a, int b, int c, void* last);
  int (*getIds)(const char* text, void* value, int n, void* last);
};

// Installs the services (null restores the stubs); the table must outlive
// its use.
void SgmBltTransformSetServices(const SgmTransformServices* services);

void SmBltSgmTransformTranslate(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformTranslateV1(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformRotate(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformScale(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformMirror(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformMcord(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformPivot(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformPosition(int argc, SmValue* argv, SmValue* result);
void SmBltSgmTransformMscale(int argc, SmValue* argv, SmValue* result);
void SmBltSgmUCalcMscaleMat(int argc, SmValue* argv, SmValue* result);

// Registers the ten transform built-ins in their table's order.
void SgmBltTransformRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltTransformRegister();

// By-reference entries: the integers by address, the text followed by its
// length.
int SGM_U_SURFACE_REORIENT(void* first, const int* a, const int* b, const int* c, void* last);
int SGM_TRANSFORM_GET_IDS(const char* text, int textLength, void* value, const int* n, void* last);
