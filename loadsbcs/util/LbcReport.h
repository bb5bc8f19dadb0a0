// Reports of the by-reference load routines: failed calls of other routines
// and messages of the load/BC application.
#pragma once

// Application code of the load/BC messages.
constexpr int LBC_APPL_CODE = 26000000;
// Out of memory in a load routine.
constexpr int LBC_STS_NO_MEMORY = 26006004;

// A failed call: the status's message text, when it has one (and the status
// is not 13000095, an interrupted operation), is shown as message 16000201
// with the integer argument. The routine names are accepted, not shown.
void LbcReportCallStatus(const char* callee, const char* caller, int status, int intArg);
// Shows a message of the load/BC application (type 4 unless given) with one
// integer argument and an optional text argument.
void LbcShowMessage(int code, int intArg, const char* text = nullptr, int type = 4);
