// Date and time texts, process CPU time, host description and the
// no-value marker of single-precision reals.
#pragma once

#include <ctime>

int UtlTimeOfDayMs();           // (h*3600 + m*60 + s) * 1000, local time
void UtlDateDigits(char* out);  // 14 digits YYYYMMDDhhmmss, unterminated
void UtlDate(int* year, int* month, int* day);
void UtlTime(int* hour, int* minute, int* second);
void UtlDateFormat(const char* digits, char* out);  // "DD-Mon-YY hh:mm:ss"
void UtlDateText(char* out);                        // out holds 19 bytes
int UtlProcessCpuMs();
void UtlHostInfo(char* out, int size);

time_t UtlTimeNow(time_t* t);
struct tm* UtlLocalTime(const time_t* t);

void UtlSetNullReal(float* value);
int UtlIsNullReal(float value);

// Entries that do nothing.
int UtlNoOpZero();
int UtlNoOpZero2(void* a, void* b);
void UtlNoOp();
void UtlNoOp2();
