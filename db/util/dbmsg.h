// Coded messages and questions of the database session.
#pragma once

// Reports message `code` of `type` with `count` text arguments through the
// message facility; returns the form's answer (2 declines a question).
int dbMsgReport(int code, int type, int count, const char* const* strings);

// Reports message `code` with `count` real arguments (application code
// `appCode`); returns the form's answer.
int dbMsgReportReals(int code, int type, int appCode, int count, const float* reals);
// Formats message `code` with real arguments into `text` (size bytes, terminated).
void dbMsgFormatReals(int code, int count, const float* reals, int size, char* text);
