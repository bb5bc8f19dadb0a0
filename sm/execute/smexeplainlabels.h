// The handlers of the plain loop's decoded entries, by number: the
// decoder (smExePlainDecode) names a handler by its number, the loop
// (smExePlainRun) holds the address of each in a table of this order.
#pragma once

// Gives the handlers of the decoded entries one shared order by passing each name in turn to the
// macro given as X, so that a name's position becomes its number. The enum below expands the list
// into constants counted from 0: appendTextAssign is 0, appendTextCompare 1, assign 2. A table
// that expands the same list with another X has each handler at the index of its constant. A name
// put in the middle therefore moves the number of each later one, and code that uses the constants
// has to be compiled again with it. Nothing separates the names, so X must supply its own comma.
#define SM_PLAIN_HANDLERS(X)                                                                                                                 \
  X(appendTextAssign)                                                                                                                        \
  X(appendTextCompare) X(assign) X(assignText) X(branchFalse) X(caseEnd) X(caseTest) X(caseValue) X(compare) X(                              \
      compareBranch) X(compareText) X(compound) X(divide) X(divideConstant) X(divideVariable) X(element) X(endFor)                           \
      X(equal) X(forEqual) X(forInit) X(forLimit) X(forTest) X(funcCall) X(join) X(joinAssign) X(jump) X(leave) X(                           \
          logicalAndOr) X(logicalNot) X(loopJump) X(minus) X(minusConstant) X(minusVariable) X(nothing) X(numCall)                           \
          X(numCheckElement) X(numChecked) X(numConvert) X(numDivideConst) X(numDivideConstVar) X(numDivideReg) X(                           \
              numDivideVar) X(numDivideVarConst) X(numEnd) X(numGuardArray) X(numGuardBound) X(numGuardFunctions)                            \
              X(numGuardRef) X(numGuardState) X(numGuardTable) X(numGuardText) X(numGuardType) X(numGuardVar) X(                             \
                  numIndexFirst) X(numIndexNext) X(numKeepElement) X(numLoadConst) X(numLoadElement)                                         \
                  X(numLoadFlat) X(numLoadRef) X(numLoadVar) X(numMark) X(numMinusConst) X(numMinusConstVar) X(                              \
                      numMinusReg) X(numMinusVar) X(numMinusVarConst) X(numModConst) X(numModMagic) X(numModMagicVar)                        \
                      X(numMove) X(numPlusConst) X(numPlusConstVar) X(numPlusReg) X(numPlusVar) X(numPlusVarConst) X(                        \
                          numReturn) X(numScript) X(numStmt) X(numStoreBoundEnd) X(numStoreElement) X(numStoreFlat) X(numStoreKeepEnd)       \
                          X(numStoreSameEnd) X(numStoreVarEnd) X(numTimesConst) X(numTimesConstVar) X(numTimesReg) X(                        \
                              numTimesVar) X(numTimesVarConst) X(plus) X(plusConstant) X(plusVariable) X(power)                              \
                              X(pushAndOr) X(pushBranch) X(pushCompare) X(pushCompareBranch) X(pushId) X(                                    \
                                  pushIdByte) X(pushInt) X(pushIntByte) X(pushLogical)                                                       \
                                  X(pushNot) X(pushReal) X(pushText) X(returnValue) X(stmt) X(switchEnd) X(switchValue) X(                   \
                                      times) X(timesConstant) X(timesVariable) X(unary)                                                      \
                                      X(until) X(numTPlusIIReg) X(numTPlusIIConst) X(numTPlusIIVar) X(numTPlusIIVarConst) X(                 \
                                          numTPlusIIConstVar) X(numTPlusIRReg) X(numTPlusIRConst) X(numTPlusIRVar) X(numTPlusIRVarConst)     \
                                          X(numTPlusIRConstVar) X(numTPlusRIReg) X(numTPlusRIConst) X(                                       \
                                              numTPlusRIVar) X(numTPlusRIVarConst) X(numTPlusRIConstVar) X(numTPlusRRReg) X(numTPlusRRConst) \
                                              X(numTPlusRRVar) X(numTPlusRRVarConst) X(numTPlusRRConstVar) X(                                \
                                                  numTMinusIIReg) X(numTMinusIIConst) X(numTMinusIIVar) X(numTMinusIIVarConst)               \
                                                  X(numTMinusIIConstVar) X(numTMinusIRReg) X(numTMinusIRConst) X(numTMinusIRVar) X(          \
                                                      numTMinusIRVarConst) X(numTMinusIRConstVar) X(numTMinusRIReg) X(numTMinusRIConst)      \
                                                      X(numTMinusRIVar) X(numTMinusRIVarConst) X(                                            \
                                                          numTMinusRIConstVar) X(numTMinusRRReg) X(numTMinusRRConst) X(numTMinusRRVar)       \
                                                          X(numTMinusRRVarConst) X(numTMinusRRConstVar) X(                                   \
                                                              numTTimesIIReg) X(numTTimesIIConst) X(numTTimesIIVar)                          \
                                                              X(numTTimesIIVarConst) X(numTTimesIIConstVar) X(                               \
                                                                  numTTimesIRReg) X(numTTimesIRConst) X(numTTimesIRVar)                      \
                                                                  X(numTTimesIRVarConst) X(numTTimesIRConstVar) X(                           \
                                                                      numTTimesRIReg) X(numTTimesRIConst) X(numTTimesRIVar)                  \
                                                                      X(numTTimesRIVarConst) X(numTTimesRIConstVar) X(                       \
                                                                          numTTimesRRReg) X(numTTimesRRConst) X(numTTimesRRVar)              \
                                                                          X(numTTimesRRVarConst) X(numTTimesRRConstVar) X(                   \
                                                                              numTDivideIIReg) X(numTDivideIIConst)                          \
                                                                              X(numTDivideIIVar) X(numTDivideIIVarConst) X(                  \
                                                                                  numTDivideIIConstVar) X(numTDivideIRReg)                   \
                                                                                  X(numTDivideIRConst) X(                                    \
                                                                                      numTDivideIRVar) X(numTDivideIRVarConst)               \
                                                                                      X(numTDivideIRConstVar)                                \
                                                                                          X(numTDivideRIReg) X(                              \
                                                                                              numTDivideRIConst)                             \
                                                                                              X(numTDivideRIVar) X(                          \
                                                                                                  numTDivideRIVarConst)                      \
                                                                                                  X(numTDivideRIConstVar)                    \
                                                                                                      X(numTDivideRRReg) X(                  \
                                                                                                          numTDivideRRConst)                 \
                                                                                                          X(numTDivideRRVar)                 \
                                                                                                              X(numTDivideRRVarConst)        \
                                                                                                                  X(numTDivideRRConstVar)

// The numbers must stay dense, from 0 without gaps, to serve as indexes of a table built from the
// list, so no name is given a value of its own. The names from numTPlusIIReg to the end form a
// regular grid: Plus, Minus, Times and Divide, each with II, IR, RI and RR, each of those with
// Reg, Const, Var, VarConst and ConstVar. One operation thus takes 20 numbers and one pair of
// letters 5: numTMinusIRVar lies 20 + 5 + 2 = 27 after numTPlusIIReg. A name added inside the grid
// breaks this spacing.
enum SmPlainHandler : int {
#define SM_PLAIN_HANDLER_NUMBER(name) SM_PLAIN_H_##name,
  // Each name becomes a constant with the prefix SM_PLAIN_H_ and a comma of its own, so
  // SM_PLAIN_HANDLER_COUNT can follow the last one directly. It must stay last: one past the
  // highest number, it equals the count of names, and the check below rests on it. A count of 256
  // still passes because the highest number is then 255. The list already holds more than 128
  // names, so a byte that keeps a number has to be read as unsigned; as a signed one, 130 would
  // come back as -126 and index before the table.
  SM_PLAIN_HANDLERS(SM_PLAIN_HANDLER_NUMBER)
#undef SM_PLAIN_HANDLER_NUMBER
      SM_PLAIN_HANDLER_COUNT
};

// Every handler number fits the byte of the decoder's tables.
static_assert(SM_PLAIN_HANDLER_COUNT <= 256);
