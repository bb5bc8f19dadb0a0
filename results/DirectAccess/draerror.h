// The results-access error report: a failing routine named in message
// 4012030.
#pragma once

constexpr int DRA_MSG_ROUTINE_FAILED = 4012030;

// Raises 4012030 (class 4000000) with the routine's name; severity 1, 2 or
// 4, any other value taken as 1.
void DraReportError(const char* routine, int severity);
