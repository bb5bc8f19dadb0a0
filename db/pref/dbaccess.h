// Status mapping of the access functions whose abort and alert reports are
// worded separately (full texts, "DbAbort during ..." / "DbAlert during ...").
#pragma once

// notFound values besides a status: SQL code 100 is handled as an abort
// (reported with the abort text, abort pending, 13000007), or as an alert
// (reported with the alert text, 0).
constexpr int DB_ACCESS_NOT_FOUND_ABORTS = -1;
constexpr int DB_ACCESS_NOT_FOUND_ALERTS = -2;

// Stores sqlCode as the last SQL code, then: 0 -> 0; -803 -> 13000004;
// other negatives -> abortText reported, abort pending, 13000007; 100 ->
// notFound; other positives -> alertText reported, 0.
int DbAccessStatus(int sqlCode, const char* sourceFile, int line, const char* abortText, const char* alertText,
                   int notFound);

#define DB_ACCESS_STATUS(sqlCode, abortText, alertText, notFound) \
  DbAccessStatus((sqlCode), __FILE__, __LINE__, (abortText), (alertText), (notFound))
