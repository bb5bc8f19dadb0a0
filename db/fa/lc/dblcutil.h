// Shared steps of the load-case, job and parameter-set access functions.
#pragma once

class InstanceHandle;
class KeyStructure;
class KdbResult;
class KdbString;

// Lookup by any key on the current database (a negative result without one).
KdbResult dbLcLookup(InstanceHandle& h, const KeyStructure& key);
// The control record (auto id 1).
KdbResult dbLcControl(InstanceHandle& control);

// Copies the text with its terminator; null out is ignored.
void dbLcCopy(char* out, const KdbString& text);
// Widths of job and step names and of descriptions and parameter texts as
// they are handed out: out holds width characters and a terminator, and a
// longer stored text is cut.
constexpr int DB_LC_NAME_WIDTH = 80;
constexpr int DB_LC_TEXT_WIDTH = 256;
void dbLcCopyCut(char* out, const KdbString& text, int width);
// A null text reads as "".
inline const char* dbLcText(const char* s) { return s ? s : ""; }

// As DbAccessStatus, but a positive code other than notFound's 100 goes on
// without a report (status 0).
int dbLcQuietStatus(int sqlCode, const char* sourceFile, int line, const char* abortText, int notFound);
#define DB_LC_QUIET_STATUS(sqlCode, abortText, notFound) \
  dbLcQuietStatus((sqlCode), __FILE__, __LINE__, (abortText), (notFound))
