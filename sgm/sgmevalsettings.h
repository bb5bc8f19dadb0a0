// The settings of geometry evaluations, every argument by reference: the
// logical database preference 301, the message warning level (environment
// preference "message_warning", 1 to 3, anything else 1) and the geometry
// tolerance (database preference 303). Returns 0, or 1 after a preference
// read failed, whose status is then posted as a message (a failure of the
// first read skips the others).
#pragma once

constexpr int SGM_EVAL_PREF_FLAG = 301;

int SGM_GET_EVAL_SETTINGS(int* flag, int* warningLevel, float* tolerance);
