// Interrupt poll of long loops.
#pragma once

constexpr int UTL_STS_INTERRUPTED = 8107002;

// 1: go on; 0 asks the caller to stop. Nothing here raises an interrupt.
int UtlContinueCheck();
int UTL_CONTINUE_CHECK();
