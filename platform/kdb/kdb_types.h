// Basic value types of the kdb database layer: results, exceptions, strings, logicals.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

class DbFile;

// Result of a page-cache call: 0 success, otherwise one of the kdfXxx codes.
using KdfResult = int;
enum : int {
  kdfOk = 0,
  kdfNoSuchPage = 1,  // page number not allocated / deleted
  kdfBadSize = 2,     // size below 0 or above the page's capacity
  kdfIoError = 3,     // the page could not be read or written
  kdfNotOpen = 4,     // the file is not open
  kdfReadOnly = 5     // write access on a read-only file
};

// Result values (KdbResult::value()).
enum KdbResultValue : int {
  kdbOk = 0,
  kdbNotFound = 1,          // no such instance / no row / not a member
  kdbEndOfCursor = 2,       // iteration finished
  kdbDuplicate = 3,         // duplicate key on insert / already a member
  kdbAbsent = 7,            // absent aggregate or empty reference
  kdbIndexRange = 8,        // aggregate index out of range
  kdbNullHandle = 10,       // operation on a handle that designates nothing
  kdbTypeMismatch = 11,     // value of the wrong kind for the attribute or key field
  kdbReadOnlyDb = 12,       // write on a database opened read-only
  kdbNoDatabase = 13,       // no database open
  kdbBadArgument = 14,      // invalid argument (entity, key, field count ...)
  kdbPendingWork = 16,      // operation not valid with uncommitted changes
  kdbEngineError = 20,      // failure of the storage engine (see whatIsError)
  kdbBusy = 22,             // the database is locked by another connection
  kdbCacheFailure = 30,     // page-cache failure (KdbResult::cacheResult)
  kdbOpenFailed = 40,       // the file cannot be opened (missing, unreadable, locked)
  kdbNotKdbFile = 42,       // the file is not a database file at all
  kdbNotModelDb = 46,       // a database file, but not a model database
  kdbSchemaMismatch = 52,   // a model database of another schema generation
  kdbForeignPlatform = 54,  // written on a platform of another byte order / word size
  kdbNotSupported = 100     // operation not supported for this kind of handle
};

// Result of every engine operation.
//   SQLCode(): 0 success; 100 no row / end of cursor; -803 duplicate key;
//              other negative values errors; other positive values alerts.
//   value():   one of KdbResultValue.
class KdbResult {
 public:
  KdbResult() = default;
  // Result of the given value with its standard SQL code (for comparisons: r == KdbResult(kdbNotFound)).
  explicit KdbResult(int value);
  KdbResult(int value, int sqlCode, const char* text = nullptr) : m_value(value), m_sqlCode(sqlCode), m_text(text) {}

  int SQLCode() const { return m_sqlCode; }
  int value() const { return m_value; }
  bool isOk() const { return m_value == kdbOk; }
  bool isError() const { return m_sqlCode < 0; }
  bool isAlert() const { return m_sqlCode > 0 && m_sqlCode != 100; }
  // Static description of the failure ("" for success).
  const char* whatIsError() const;

  bool operator==(const KdbResult& o) const { return m_value == o.m_value; }
  bool operator!=(const KdbResult& o) const { return m_value != o.m_value; }

  // Turns a failed page-cache call on `file` into a result (value kdbCacheFailure + r, negative SQL code).
  static KdbResult cacheResult(DbFile* file, KdfResult r);

 private:
  int m_value = kdbOk;
  int m_sqlCode = 0;
  const char* m_text = nullptr;  // static text, or null for the value's standard text
};

// Thrown by operations that cannot return a KdbResult (getters on a null or removed instance,
// engine failures inside getters).
class KdbException : public std::exception {
 public:
  explicit KdbException(const KdbResult& r) : m_result(r) {}
  const KdbResult& result() const { return m_result; }
  const char* what() const noexcept override { return m_result.whatIsError(); }

 private:
  KdbResult m_result;
};

// String attribute value.
class KdbString {
 public:
  KdbString() = default;
  KdbString(const char* s) : m_s(s ? s : "") {}
  KdbString(std::string s) : m_s(std::move(s)) {}
  KdbString(std::string_view s) : m_s(s) {}

  operator const char*() const { return m_s.c_str(); }
  const char* c_str() const { return m_s.c_str(); }
  const char* data() const { return m_s.c_str(); }
  std::size_t length() const { return m_s.size(); }
  bool isEmpty() const { return m_s.empty(); }
  const std::string& str() const { return m_s; }
  int compare(const char* o) const { return m_s.compare(o ? o : ""); }

  KdbString& operator=(const char* s) {
    m_s = s ? s : "";
    return *this;
  }
  bool operator==(const char* o) const { return compare(o) == 0; }
  bool operator!=(const char* o) const { return compare(o) != 0; }
  bool operator==(const KdbString& o) const { return m_s == o.m_s; }
  bool operator!=(const KdbString& o) const { return m_s != o.m_s; }
  bool operator<(const KdbString& o) const { return m_s < o.m_s; }

 private:
  std::string m_s;
};

// Logical attribute value.
class KdbLogical {
 public:
  KdbLogical(bool v = false) : m_v(v) {}
  operator bool() const { return m_v; }
  bool value() const { return m_v; }

 private:
  bool m_v;
};

// Message types of the engine's message callback.
enum : int { kdbMsgInfo = 0, kdbMsgWarning = 1, kdbMsgError = 2 };
using KdbMessageCallback = void (*)(const char* text, int type);
