// Element verification thresholds: one limit per analysis code (by name)
// and element test.
#pragma once

constexpr int DB_STS_ELEM_VERIFY_NO_THRESHOLD = 13000086;

// Sets the threshold of every row of (code, test), or inserts one. 13000090
// for an unknown analysis code name.
int DbSetElemVerificationParm(const char* analysisCodeName, int testId, float threshold);
// The first row's threshold; 13000086 (output unchanged) when none is stored.
int DbGetElemVerificationParm(const char* analysisCodeName, int testId, float* threshold);
