/*
 * Offers plain functions over result registers, each addressed by an id, a location and a type.
 * Calls that save or build a request mostly go through make, which finds or creates the register
 * and prepares it for a change, while queries and list operations go through findAnd and need a
 * register that already exists. A small function object then does the actual work on the register,
 * and its status is handed back, with 0 for success. A list request therefore takes two steps:
 * first a call that creates the register, then those that set its sources and add the list
 * operation. The p-element location is the one piece of state kept here between calls.
 */
#include "results/DataRegister/drplain.h"

#include <cstring>

#include "db/dbinit/dbanalysis.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drtypes.h"
#include "results/DirectAccess/draresultlabel.h"
#include "results/DirectAccess/stvadapt.h"

namespace {

// Shared by all registers: it is 13 until the setter is called, and DrDataRegisterSaveResult
// overwrites it with the location of the result being saved.
int pElementLocation = 13;

// A register that must exist.
DrDataRegister* find(int id, const char* location, const char* type, int* status) {
  *status = 0;
  // The look-up takes the type before the location, the reverse of the order used here. Both are
  // strings, so a swap would compile unnoticed.
  return DrFindRegisterByNames(id, type, location, status);
}

// A register made (or reused) by key and prepared for a change; *made tells
// whether this call made it.
DrDataRegister* make(int id, int dataType, int dataLocation, bool* made, int* status) {
  // The look-up has to come before the creation, or the register would always seem to have
  // existed. Its status goes to a local variable, because not finding a register is no failure
  // here.
  int st = 0;
  *made = DrFindRegister(id, dataType, dataLocation, &st) == nullptr;
  *status = 0;
  DrDataRegister* reg = DrFindOrCreateRegister(id, dataType, dataLocation, status);
  if (!reg) return nullptr;
  // If the preparation fails, only a register created by this call is removed; one that was there
  // before stays. The caller gets null and has nothing to clean up.
  if ((*status = reg->PrepareForUpdate()) != 0) {
    if (*made) DrRemoveRegister(reg);
    return nullptr;
  }
  return reg;
}

// Both names are turned into codes before a register is touched, so an unknown type or location
// creates nothing. The type is checked first, and its status is the one returned if both are
// wrong.
DrDataRegister* makeByNames(int id, const char* location, const char* type, bool* made, int* status) {
  const int dataType = DrGetDataType(type, status);
  if (*status) return nullptr;
  const int dataLocation = DrGetDataLocation(location, status);
  if (*status) return nullptr;
  return make(id, dataType, dataLocation, made, status);
}

// A failed change removes a register that the call made; one that existed
// before keeps its request (the operations add nothing when they fail).
int finish(DrDataRegister* reg, bool made, int status) {
  if (status != 0 && made) DrRemoveRegister(reg);
  return status;
}

// When make returns null it has already cleaned up, so finish is needed only after the change has
// run. The change receives a prepared register and must return 0 or an error status.
template <class Change>
int makeAndChange(int id, int dataType, int dataLocation, Change&& change) {
  bool made = false;
  int st = 0;
  DrDataRegister* reg = make(id, dataType, dataLocation, &made, &st);
  if (!reg) return st;
  return finish(reg, made, change(*reg));
}

// Differs from makeAndChange only in taking names, which makeByNames resolves.
template <class Change>
int makeByNamesAndChange(int id, const char* location, const char* type, Change&& change) {
  bool made = false;
  int st = 0;
  DrDataRegister* reg = makeByNames(id, location, type, &made, &st);
  if (!reg) return st;
  return finish(reg, made, change(*reg));
}

// Creates nothing and removes nothing: without a register the query is not run and the status of
// the look-up is returned. A query that fails leaves the register in place.
template <class Query>
int findAnd(int id, const char* location, const char* type, Query&& query) {
  int st = 0;
  DrDataRegister* reg = find(id, location, type, &st);
  if (!reg) return st;
  return query(*reg);
}

int locationOf(const char* location, int* status) {
  *status = 0;
  return DrGetDataLocation(location, status);
}

// The empty change means that the whole effect is that of make: the register exists afterwards and
// has been through PrepareForUpdate. An unknown location stops before that.
int makeWithLocation(int id, const char* location, int dataType) {
  int st = 0;
  const int dataLocation = locationOf(location, &st);
  if (st) return st;
  return makeAndChange(id, dataType, dataLocation, [](DrDataRegister&) { return 0; });
}

// The counterpart of makeWithLocation: here the type comes as a name and the location as a fixed
// code, which is 0, 1 or 2 for the three callers below.
int saveValues(int id, const char* type, int dataLocation) {
  int st = 0;
  const int dataType = DrGetDataType(type, &st);
  if (st) return st;
  return makeAndChange(id, dataType, dataLocation, [](DrDataRegister&) { return 0; });
}

}  // namespace

// ---- results import and stores --------------------------------------------------------------

void DrDataRegisterSetPElementLocation(int location) { pElementLocation = location; }
int DrDataRegisterGetPElementLocation() { return pElementLocation; }

// Finds or creates the register, runs the steps that depend on the default analysis code, then
// prepares the register and stores the request in it. After the register is obtained, each failing
// step leaves through finish, which removes the register only if this call created it.
int DrDataRegisterSaveResult(int, int id, const char* location, const char* type, const char* loadCase,
                             const char* resultCase, const char* primary, const char* secondary, const char* layer,
                             const char* derivation, const char* coordText, const char* avgMethod,
                             const char* avgDomain, const char* extrapolation, const char* complexForm,
                             float complexAngle) {
  int st = 0;
  // This must be known before the next line creates the register; finish relies on it to spare one
  // that was there earlier.
  const bool existed = DrFindRegisterByNames(id, type, location, &st) != nullptr;
  DrDataRegister* reg = DrFindOrCreateRegisterByNames(id, type, location, &st);
  if (!reg) return st;
  char code[64] = {};
  // Without a default analysis code the solver-specific steps are skipped and the request is
  // stored all the same.
  if (DbFGetDefaultAnalysisCode(code) == 0) {
    // Trailing blanks are cut one by one from the end, because strcmp needs an exact match: a code
    // padded with three blanks would otherwise equal neither name.
    for (size_t n = std::strlen(code); n > 0 && code[n - 1] == ' '; --n) code[n - 1] = '\0';
    // The nonlinear solver's result cases are read from their results file,
    // which the labels name.
    if (std::strcmp(code, "TKV.Vosk") == 0)
      if (const int labelStatus = DraParseResultLabel(loadCase, resultCase)) return finish(reg, !existed, labelStatus);
    // The structural solver: the adapted mesh of the result is shown first.
    if (std::strcmp(code, "TKV.Stavrik") == 0 && resultCase && *resultCase && primary && *primary)
      if (const int meshStatus = DraStvPutAdaptedMesh(resultCase, primary)) return finish(reg, !existed, meshStatus);
  }
  int locationStatus = 0;
  // Set before the request is stored, and not put back if a later step fails.
  DrDataRegisterSetPElementLocation(locationOf(location, &locationStatus));
  // The request is stored only after a successful preparation; otherwise the preparation's status
  // goes straight to finish.
  st = reg->PrepareForUpdate();
  if (st == 0)
    st = reg->SetFromDatabase(loadCase, resultCase, primary, secondary, layer, derivation, coordText, avgMethod,
                              avgDomain, extrapolation, complexForm, complexAngle);
  return finish(reg, !existed, st);
}

// Codes below 0 or from DR_QUALITY_UNKNOWN upwards are refused before a register is made. Of the
// valid ones, code 27 still gives data type 0 and code 28 is the first to give data type 1.
int DrDataRegisterSaveQuality(int id, const char* location, const char* quantity, const void*) {
  const int code = DrGetQualityMetric(quantity);
  if (code < 0 || code >= DR_QUALITY_UNKNOWN) return DR_STS_UNKNOWN_QUALITY;
  return makeWithLocation(id, location, code >= 28 ? 1 : 0);
}

// The data type follows from the name together with the variable id, so the same name may lead to
// registers of different types.
int DrDataRegisterSaveLbc(int id, const char* location, const char* lbcName, int variableId, const void*) {
  int st = 0;
  const int dataType = DrGetLbcDataType(lbcName, variableId, &st);
  if (st) return st;
  return makeWithLocation(id, location, dataType);
}

// The data type is fixed at 3; only the location varies.
int DrDataRegisterSaveGeneric(int id, const char* location, const void*, const void*, const void*) {
  return makeWithLocation(id, location, 3);
}

int DrDataRegisterSaveNodalValues(int id, const char* type, const void*, int, const int*, const void*, const void*) {
  return saveValues(id, type, 0);
}

int DrDataRegisterSaveElementValues(int id, const char* type, const void*, int, const int*, const void*, const void*) {
  return saveValues(id, type, 1);
}

int DrDataRegisterSaveENodalValues(int id, const char* type, const void*, int, const int*, const void*, const void*) {
  return saveValues(id, type, 2);
}

// Unlike the three functions above, this one accepts any location and type by name.
int DrDataRegisterSaveByNames(int id, const char* location, const char* type, const void*) {
  return makeByNamesAndChange(id, location, type, [](DrDataRegister&) { return 0; });
}

// Data type 0 is fixed here, so a register of another type has to be made through
// DrDataRegisterSaveByNames.
int DrDataRegisterPrepare(int id, const char* location) { return makeWithLocation(id, location, 0); }

// The key is fixed at data type 0 and location 2, so the id alone selects the register.
int DrDataRegisterSetElemScalar(int id, int tableId) {
  bool made = false;
  int st = 0;
  DrDataRegister* reg = make(id, 0, 2, &made, &st);
  if (!reg) return st;
  return reg->SetElemScalarSource(tableId);
}

// A null primary or secondary name is passed on as an empty string; the other texts go through as
// given.
int DrDataRegisterStore(int id, const char* location, const char* type, const char* loadCase, const char* resultCase,
                        const char* layer, const char* primary, const char* secondary, int targetCount,
                        const char* const* targetNames) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    return r.StoreAsResult(loadCase, resultCase, layer, primary ? primary : "", secondary ? secondary : "", targetCount,
                           targetNames);
  });
}

int DrDataRegisterDumpResult(int id, const char* location, const char* type, const char* fileName, const char* mode) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.DumpResult(fileName, mode); });
}

// ---- labels and queries -------------------------------------------------------------------------

int DrDataRegisterSetLabels(int id, const char* location, const char* type, int count, const char* const* texts) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.SetLabels(count, texts); });
}

int DrDataRegisterGetLabelCount(int id, const char* location, const char* type, int* count) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.GetLabelCount(count); });
}

// count is output only: it is overwritten with the register's own number before the labels are
// fetched, whatever the caller had put in it. Call DrDataRegisterGetLabelCount first to learn how
// many buffers to supply.
int DrDataRegisterGetLabels(int id, const char* location, const char* type, int length, int* count, char** buffers) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    if (int st = r.GetLabelCount(count)) return st;
    return r.GetLabels(*count, length, buffers);
  });
}

// The length is fixed at 1023, so every buffer must be large enough for that.
int DrDataRegisterGetAllLabels(int id, const char* location, const char* type, int* count, char** buffers) {
  return DrDataRegisterGetLabels(id, location, type, 1023, count, buffers);
}

// Each text output may be null and is then skipped. If the attributes cannot be read, the function
// returns before it writes to any output.
int DrDataRegisterGetAttributes(int id, const char* location, const char* type, char* loadCase, char* resultCase,
                                char* primary, char* secondary, char* layer, char* derivation, char* coordText,
                                char* avgMethod, char* avgDomain, char* extrapolation, int* listFlag,
                                int* extraLayerFlag, char* complexForm, float* complexAngle) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    DrRequestAttributes a{};
    if (int st = r.GetAttributes(&a)) return st;
    // Copies a fixed 81 bytes however short the text is, so each buffer passed in must have room
    // for 81 characters, even for a one-letter name.
    auto put = [](char* out, const char* text) {
      if (out) std::memcpy(out, text, 81);
    };
    put(loadCase, a.loadCase);
    put(resultCase, a.resultCase);
    put(primary, a.primary);
    put(secondary, a.secondary);
    put(layer, a.layer);
    put(derivation, a.derivation);
    put(coordText, a.coordinates);
    put(avgMethod, a.avgMethod);
    put(avgDomain, a.avgDomain);
    put(extrapolation, a.extrapolation);
    if (listFlag) *listFlag = a.listFlag;
    if (extraLayerFlag) *extraLayerFlag = a.extraLayerFlag;
    // The angle is delivered only together with the form: a caller that passes null for
    // complexForm gets no angle either.
    if (complexForm) {
      put(complexForm, a.complexForm);
      if (complexAngle) *complexAngle = a.complexAngle;
    }
    return 0;
  });
}

// A count of -1 reports a register whose record cannot be read. If the register itself is not
// found, count is left as it was, so check the status first.
int DrDataRegisterGetListCount(int id, const char* location, const char* type, int* count) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    int st = 0;
    const DrDbDescriptor* d = r.record(&st);
    // A missing record may come with status 0; it is then reported as DR_STS_NO_REGISTER so that
    // the caller does not take it for success.
    if (!d || st) {
      *count = -1;
      return st ? st : DR_STS_NO_REGISTER;
    }
    *count = d->listCount;
    return 0;
  });
}

// The unnamed count is not passed on: the register decides how many rows are filled. Each row
// holds 81 characters.
int DrDataRegisterGetListDescriptions(int id, const char* location, const char* type, int, char (*loadCases)[81],
                                      char (*resultCases)[81], char (*primaries)[81], char (*secondaries)[81],
                                      char (*layers)[81]) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    return r.GetListSourceDescriptions(loadCases, resultCases, primaries, secondaries, layers);
  });
}

int DrDataRegisterGetLayerCount(int id, const char* location, const char* type, int* count) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    *count = r.GetSourceLayerCount();
    return 0;
  });
}

int DrDataRegisterGetLayerNames(int id, const char* location, const char* type, int, char (*names)[81]) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.GetSourceLayerNames(names); });
}

int DrDataRegisterGetSourceKind(int id, const char* location, const char* type, char* buffer) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.GetSourceKindName(buffer); });
}

// Returns 1 or 0 rather than a status, so a look-up that fails for whatever reason reads as "does
// not exist".
int DrDataRegisterExists(int id, const char* location, const char* type) {
  int st = 0;
  return find(id, location, type, &st) != nullptr ? 1 : 0;
}

// Deleting a register that is not found returns the status of the look-up.
int DrDataRegisterDelete(int id, const char* location, const char* type) {
  int st = 0;
  DrDataRegister* reg = find(id, location, type, &st);
  if (!reg) return st;
  DrRemoveRegister(reg);
  return 0;
}

// The arguments change places here as well, because DrNextRegisterId takes the type first.
int DrDataRegisterNextId(const char* location, const char* type) { return DrNextRegisterId(type, location); }

// Ignores its inputs and delivers 0 and 100.0; either output may be null.
int DrDataRegisterGetFixedPair(const void*, const void*, const void*, const void*, int* intOut, float* realOut) {
  if (intOut) *intOut = 0;
  if (realOut) *realOut = 100.0f;
  return 0;
}

// ---- request building -------------------------------------------------------------------------

int DrDataRegisterAddMathOp(int id, const char* location, const char* type, int firstRegister, const char* operation,
                            int secondRegister) {
  // The result register is made before the operation is added. If AddMathOp fails, for example
  // with status 5, finish removes a new register and returns 5, while an existing one stays.
  return makeByNamesAndChange(id, location, type,
                              [&](DrDataRegister& r) { return r.AddMathOp(firstRegister, operation, secondRegister); });
}

// The result type is fixed as "Scalar", so no type is asked for; the cross product below fixes
// "Vector" in the same way.
int DrDataRegisterAddDot(int id, const char* location, int firstRegister, int secondRegister) {
  return makeByNamesAndChange(id, location, "Scalar",
                              [&](DrDataRegister& r) { return r.AddMathOp(firstRegister, "DOT", secondRegister); });
}

int DrDataRegisterAddCross(int id, const char* location, int firstRegister, int secondRegister) {
  return makeByNamesAndChange(id, location, "Vector",
                              [&](DrDataRegister& r) { return r.AddMathOp(firstRegister, "CROSS", secondRegister); });
}

int DrDataRegisterAddExpression(int id, const char* location, const char* type, const char* expression) {
  return makeByNamesAndChange(id, location, type, [&](DrDataRegister& r) { return r.AddExpression(expression); });
}

int DrDataRegisterAddTransform(int id, const char* location, const char* type, const char* coordText, int registerId) {
  return makeByNamesAndChange(id, location, type,
                              [&](DrDataRegister& r) { return r.AddTransform(coordText, registerId); });
}

// The location serves twice, as part of the register's key and as the place to convert to. The
// type also goes along with the operand, so a conversion changes the location and not the type.
int DrDataRegisterAddCoerce(int id, const char* location, const char* type, const char* coordText,
                            const char* avgMethod, const char* avgDomain, const char* extrapolation, int operandId,
                            const char* operandLocation) {
  return makeByNamesAndChange(id, location, type, [&](DrDataRegister& r) {
    return r.AddCoerce(location, nullptr, coordText, avgMethod, avgDomain, extrapolation, operandId, type,
                       operandLocation);
  });
}

// In the three derivations the first number goes with the result and the last with the operand: 0
// for scalar, 1 for vector, 2 for tensor. Scalar from tensor is therefore 0 and 2, vector from
// tensor 1 and 2, scalar from vector 0 and 1.
int DrDataRegisterAddScalarFromTensor(int id, const char* location, const char* coordText, const char* derivation,
                                      int operandId) {
  return makeByNamesAndChange(id, location, "Scalar",
                              [&](DrDataRegister& r) { return r.AddDerive(0, coordText, derivation, operandId, 2); });
}

int DrDataRegisterAddVectorFromTensor(int id, const char* location, const char* coordText, const char* derivation,
                                      int operandId) {
  return makeByNamesAndChange(id, location, "Vector",
                              [&](DrDataRegister& r) { return r.AddDerive(1, coordText, derivation, operandId, 2); });
}

int DrDataRegisterAddScalarFromVector(int id, const char* location, const char* coordText, const char* derivation,
                                      int operandId) {
  return makeByNamesAndChange(id, location, "Scalar",
                              [&](DrDataRegister& r) { return r.AddDerive(0, coordText, derivation, operandId, 1); });
}

int DrDataRegisterCombineVector(int id, const char* location, const void*, const void*) {
  return makeByNamesAndChange(id, location, "Vector", [](DrDataRegister&) { return 0; });
}

int DrDataRegisterCombineTensor(int id, const char* location, const void*, const void*) {
  return makeByNamesAndChange(id, location, "Tensor", [](DrDataRegister&) { return 0; });
}

// Only a register already stored under type "Tensor" is accepted; none is created here.
int DrDataRegisterAddTensorType(int id, const char* location, const char* tensorType) {
  return findAnd(id, location, "Tensor", [&](DrDataRegister& r) { return r.AddTensorType(tensorType); });
}

int DrDataRegisterSetComplexForm(int id, const char* location, const char* type, const char* form, float angle) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.SetComplexFormByName(form, angle); });
}

// The register must have been made by an earlier call. The five arrays run in parallel, with one
// count for all of them.
int DrDataRegisterSetListSources(int id, const char* location, const char* type, int count,
                                 const char* const* loadCases, const char* const* resultCases,
                                 const char* const* primaries, const char* const* secondaries,
                                 const char* const* layers) {
  return findAnd(id, location, type, [&](DrDataRegister& r) {
    return r.SetListSources(count, loadCases, resultCases, primaries, secondaries, layers);
  });
}

int DrDataRegisterSetListRegisters(int id, const char* location, const char* type, int count, const int* registerIds) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.SetListRegisters(count, registerIds); });
}

int DrDataRegisterAddListSum(int id, const char* location, const char* type, int weightCount, const float* weights) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.AddListSum(weightCount, weights); });
}

// A merge is a sum with no weights: count 0 and a null array are passed.
int DrDataRegisterAddListMerge(int id, const char* location, const char* type) {
  return DrDataRegisterAddListSum(id, location, type, 0, nullptr);
}

int DrDataRegisterAddListAverage(int id, const char* location, const char* type) {
  return findAnd(id, location, type, [](DrDataRegister& r) { return r.AddListAverage(); });
}

// The leading 0 selects the maximum; DrDataRegisterAddListMin passes 1 and is otherwise the same.
int DrDataRegisterAddListMax(int id, const char* location, const char* type, const char* method,
                             const char* derivation) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.AddListMinMax(0, method, derivation); });
}

int DrDataRegisterAddListMin(int id, const char* location, const char* type, const char* method,
                             const char* derivation) {
  return findAnd(id, location, type, [&](DrDataRegister& r) { return r.AddListMinMax(1, method, derivation); });
}

int DrDataRegisterAddListInterp(int id, const char* location, const char* type, const char* globalVariable, float value,
                                const char* interpMethod, const char* extrapMethod) {
  return findAnd(id, location, type,
                 [&](DrDataRegister& r) { return r.AddListInterp(globalVariable, value, interpMethod, extrapMethod); });
}

// Interpolates at a value without naming a global variable; an empty name is passed in its place.
int DrDataRegisterAddListInterpValue(int id, const char* location, const char* type, float value,
                                     const char* interpMethod, const char* extrapMethod) {
  return DrDataRegisterAddListInterp(id, location, type, "", value, interpMethod, extrapMethod);
}

// Adds nothing to the request; the status only tells whether the register was found. The next
// function does the same with one more argument.
int DrDataRegisterEmptyOp2(int id, const char* location, const char* type, const void*, const void*) {
  return findAnd(id, location, type, [](DrDataRegister&) { return 0; });
}

int DrDataRegisterEmptyOp3(int id, const char* location, const char* type, const void*, const void*, const void*) {
  return findAnd(id, location, type, [](DrDataRegister&) { return 0; });
}
