// Plain functions over the data register: a register is named by its id,
// location name and data-type name, and each function applies one request or
// register operation with names and arrays instead of objects. Find-style
// functions need the register to exist (4600401 otherwise); make-style
// functions reuse or make it, prepare it for the change and remove it when
// the change fails. Texts are NUL-terminated; arrays of texts are arrays of
// pointers. Each returns 0 or the status of the failing step.
#pragma once

// ---- results import and stores --------------------------------------------------------------

// One stored result registered under the key, as SetFromDatabase names it.
// Under the default analysis code "TKV.Vosk" the load case name and result
// case title must be the nonlinear solver's result labels
// (DraParseResultLabel; 4012004 and no new register otherwise). Under
// "TKV.Stavrik" a result named by its result case and primary label first
// shows its adapted mesh (DraStvPutAdaptedMesh), whose failure is returned.
int DrDataRegisterSaveResult(int unused, int id, const char* location, const char* type, const char* loadCase,
                             const char* resultCase, const char* primary, const char* secondary, const char* layer,
                             const char* derivation, const char* coordText, const char* avgMethod,
                             const char* avgDomain, const char* extrapolation, const char* complexForm,
                             float complexAngle);
// The location that p-element direct-results sources take (13 until set).
void DrDataRegisterSetPElementLocation(int location);
int DrDataRegisterGetPElementLocation();
// Register makers whose values are stored elsewhere: the register is made and
// prepared. The quality quantity must be known (4600304); codes 28 to 30 make
// a Vector register, the others a Scalar one. The load or boundary condition
// gives the data type (its status otherwise).
int DrDataRegisterSaveQuality(int id, const char* location, const char* quantity, const void* further);
int DrDataRegisterSaveLbc(int id, const char* location, const char* lbcName, int variableId, const void* further);
int DrDataRegisterSaveGeneric(int id, const char* location, const void* a, const void* b, const void* c);
int DrDataRegisterSaveNodalValues(int id, const char* type, const void* further, int count, const int* nodeIds,
                                  const void* a, const void* b);
int DrDataRegisterSaveElementValues(int id, const char* type, const void* further, int count, const int* elementIds,
                                    const void* a, const void* b);
int DrDataRegisterSaveENodalValues(int id, const char* type, const void* further, int count, const int* elementIds,
                                   const void* a, const void* b);
int DrDataRegisterSaveByNames(int id, const char* location, const char* type, const void* further);
int DrDataRegisterPrepare(int id, const char* location);
int DrDataRegisterSetElemScalar(int id, int tableId);
// The register's values saved as a new result type (find-style).
int DrDataRegisterStore(int id, const char* location, const char* type, const char* loadCase, const char* resultCase,
                        const char* layer, const char* primary, const char* secondary, int targetCount,
                        const char* const* targetNames);
int DrDataRegisterDumpResult(int id, const char* location, const char* type, const char* fileName, const char* mode);

// ---- labels and queries (find-style) ------------------------------------------------------------

int DrDataRegisterSetLabels(int id, const char* location, const char* type, int count, const char* const* texts);
int DrDataRegisterGetLabelCount(int id, const char* location, const char* type, int* count);
int DrDataRegisterGetLabels(int id, const char* location, const char* type, int length, int* count, char** buffers);
int DrDataRegisterGetAllLabels(int id, const char* location, const char* type, int* count, char** buffers);
// Output buffers of 81 characters; with a null complexForm neither the form
// nor the angle is returned.
int DrDataRegisterGetAttributes(int id, const char* location, const char* type, char* loadCase, char* resultCase,
                                char* primary, char* secondary, char* layer, char* derivation, char* coordText,
                                char* avgMethod, char* avgDomain, char* extrapolation, int* listFlag,
                                int* extraLayerFlag, char* complexForm, float* complexAngle);
// -1 and the status when the register's record cannot be read.
int DrDataRegisterGetListCount(int id, const char* location, const char* type, int* count);
int DrDataRegisterGetListDescriptions(int id, const char* location, const char* type, int unused, char (*loadCases)[81],
                                      char (*resultCases)[81], char (*primaries)[81], char (*secondaries)[81],
                                      char (*layers)[81]);
int DrDataRegisterGetLayerCount(int id, const char* location, const char* type, int* count);
int DrDataRegisterGetLayerNames(int id, const char* location, const char* type, int unused, char (*names)[81]);
int DrDataRegisterGetSourceKind(int id, const char* location, const char* type, char* buffer);
// 1 when the register can be found (in memory or in the database), else 0.
int DrDataRegisterExists(int id, const char* location, const char* type);
int DrDataRegisterDelete(int id, const char* location, const char* type);
int DrDataRegisterNextId(const char* location, const char* type);
// Sets the int to 0 and the real to 100.0.
int DrDataRegisterGetFixedPair(const void* a, const void* b, const void* c, const void* d, int* intOut, float* realOut);

// ---- request building -------------------------------------------------------------------------

int DrDataRegisterAddMathOp(int id, const char* location, const char* type, int firstRegister, const char* operation,
                            int secondRegister);
int DrDataRegisterAddDot(int id, const char* location, int firstRegister, int secondRegister);
int DrDataRegisterAddCross(int id, const char* location, int firstRegister, int secondRegister);
int DrDataRegisterAddExpression(int id, const char* location, const char* type, const char* expression);
int DrDataRegisterAddTransform(int id, const char* location, const char* type, const char* coordText, int registerId);
int DrDataRegisterAddCoerce(int id, const char* location, const char* type, const char* coordText,
                            const char* avgMethod, const char* avgDomain, const char* extrapolation, int operandId,
                            const char* operandLocation);
int DrDataRegisterAddScalarFromTensor(int id, const char* location, const char* coordText, const char* derivation,
                                      int operandId);
int DrDataRegisterAddVectorFromTensor(int id, const char* location, const char* coordText, const char* derivation,
                                      int operandId);
int DrDataRegisterAddScalarFromVector(int id, const char* location, const char* coordText, const char* derivation,
                                      int operandId);
int DrDataRegisterCombineVector(int id, const char* location, const void* a, const void* b);
int DrDataRegisterCombineTensor(int id, const char* location, const void* a, const void* b);
int DrDataRegisterAddTensorType(int id, const char* location, const char* tensorType);
int DrDataRegisterSetComplexForm(int id, const char* location, const char* type, const char* form, float angle);
int DrDataRegisterSetListSources(int id, const char* location, const char* type, int count,
                                 const char* const* loadCases, const char* const* resultCases,
                                 const char* const* primaries, const char* const* secondaries,
                                 const char* const* layers);
int DrDataRegisterSetListRegisters(int id, const char* location, const char* type, int count, const int* registerIds);
int DrDataRegisterAddListSum(int id, const char* location, const char* type, int weightCount, const float* weights);
int DrDataRegisterAddListMerge(int id, const char* location, const char* type);
int DrDataRegisterAddListAverage(int id, const char* location, const char* type);
int DrDataRegisterAddListMax(int id, const char* location, const char* type, const char* method,
                             const char* derivation);
int DrDataRegisterAddListMin(int id, const char* location, const char* type, const char* method,
                             const char* derivation);
int DrDataRegisterAddListInterp(int id, const char* location, const char* type, const char* globalVariable, float value,
                                const char* interpMethod, const char* extrapMethod);
int DrDataRegisterAddListInterpValue(int id, const char* location, const char* type, float value,
                                     const char* interpMethod, const char* extrapMethod);
int DrDataRegisterEmptyOp2(int id, const char* location, const char* type, const void* a, const void* b);
int DrDataRegisterEmptyOp3(int id, const char* location, const char* type, const void* a, const void* b, const void* c);
