// The two roads by which the database access functions are reached from
// outside C: script built-in wrappers (argument checks and fetches, the
// status result, registration tables) and by-reference entries (blank-padded
// texts with their lengths turned into terminated strings and back).
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "sm/interface/smblt.h"

struct SmValue;

// Largest scratch room one argument may take, in bytes.
constexpr long long DB_BLT_ROOM_LIMIT = 1LL << 31;

// Messages of the wrapper checks (severity 103; 7000008 is the warning 101).
enum : int {
  DB_BLT_MSG_EMPTY_ARRAY = 7000008,
  DB_BLT_MSG_TOO_FEW = 7000005,
  DB_BLT_MSG_COUNT = 7000018,
  DB_BLT_MSG_KIND = 7000019,
  DB_BLT_MSG_NOT_ARRAY = 7000075,
  DB_BLT_MSG_SHORT_STRING = 7000116
};

// The arguments of one wrapper call, checked and fetched against the
// built-in's letters ("i R[3] S(32) i[] S[](32) v", one word per argument).
// Output strings and arrays are handed to the database function through
// storage of at least the size it may write, and copied back into the script
// variable within its declared size by finish().
class DbBltArgs {
 public:
  DbBltArgs() = default;
  DbBltArgs(const DbBltArgs&) = delete;
  DbBltArgs& operator=(const DbBltArgs&) = delete;
  ~DbBltArgs();

  // Checks the count and every argument in order; false after the first
  // report (nothing is then called and the result keeps no value).
  bool fetch(const char* letters, int argc, SmValue* argv);

  // Scalars by argument index from 0: i, r, l (1 or 0), s, w and h (a
  // 32-bit handle cell of data type 7) values.
  int i(int k) const { return args_[k].i; }
  float r(int k) const { return args_[k].r; }
  const char* s(int k) const { return static_cast<const char*>(args_[k].p); }
  // I L W H, R and S outputs: the variable's storage (S through a buffer of
  // at least `room` characters plus a terminator, cut back to the declared
  // length).
  int* I(int k) { return static_cast<int*>(args_[k].p); }
  float* R(int k) { return static_cast<float*>(args_[k].p); }
  char* S(int k, int room = 0);
  // Arrays: the element count of the script array (0 when empty).
  int n(int k) const { return args_[k].count; }
  // Integer and real arrays, input or output, with room for at least `need`
  // elements: the script array itself when it is long enough, else a zeroed
  // scratch copy whose first elements go back to the script array. Room
  // beyond DB_BLT_ROOM_LIMIT bytes throws std::bad_alloc (the wrapper then
  // reports and calls nothing).
  int* ia(int k, long need = 0) { return static_cast<int*>(array(k, need, sizeof(int))); }
  float* ra(int k, long need = 0) { return static_cast<float*>(array(k, need, sizeof(float))); }
  // String arrays: the pointer array of element addresses (null for none);
  // with `need` above the element count, further addresses of scratch
  // elements of the same length follow the script's own.
  char** sa(int k, long need = 0);
  // Declared maximum length of a string argument.
  int maxLen(int k) const { return args_[k].maxLen; }
  // v: the resolved cell.
  SmValue* v(int k) { return static_cast<SmValue*>(args_[k].p); }

  // Copies the output buffers back; call after the database function.
  void finish();

 private:
  struct Arg {
    int i = 0;
    float r = 0.0f;
    void* p = nullptr;
    int count = 0;
    int maxLen = 0;
    bool output = false;
  };
  struct CopyBack {
    void* to;
    const char* from;
    std::size_t bytes;
    int textLen;  // >= 0: a text cut to this length and terminated
  };
  void* array(int k, long need, std::size_t size);
  char* scratch(std::size_t bytes);

  std::vector<Arg> args_;
  std::vector<void*> pointerArrays_;
  std::vector<std::vector<char>> scratch_;
  std::vector<CopyBack> copyBack_;
};

// Result cells: an integer status, or a logical holding the value unchanged;
// both temporaries (storage class 10).
void DbBltStoreStatus(SmValue* result, int status);
void DbBltStoreLogical(SmValue* result, int value);

// One row of a registration table.
struct DbBltRow {
  const char* name;
  SmBltFunction function;
};
// Registers the rows in order through SmBltRegister.
void DbBltRegisterRows(const DbBltRow* rows, int count);

// Reports a wrapper whose argument room could not be had (severity 103,
// 7000065); the database function was not entered.
void DbBltNoRoom();

// A wrapper: fetches its arguments by letters, then runs `call` with the
// fetched arguments named `a` and stores its int result as the status.
#define DB_BLT_STATUS(fn, letters, call)              \
  void fn(int argc, SmValue* argv, SmValue* result) { \
    DbBltArgs a;                                      \
    if (!a.fetch(letters, argc, argv)) return;        \
    int dbBltStatus = 0;                              \
    try {                                             \
      dbBltStatus = (call);                           \
    } catch (const std::bad_alloc&) {                 \
      DbBltNoRoom();                                  \
      return;                                         \
    }                                                 \
    a.finish();                                       \
    DbBltStoreStatus(result, dbBltStatus);            \
  }
// A wrapper whose result is none.
#define DB_BLT_NONE(fn, letters, call)                    \
  void fn(int argc, SmValue* argv, SmValue* /*result*/) { \
    DbBltArgs a;                                          \
    if (!a.fetch(letters, argc, argv)) return;            \
    try {                                                 \
      (void)(call);                                       \
    } catch (const std::bad_alloc&) {                     \
      DbBltNoRoom();                                      \
      return;                                             \
    }                                                     \
    a.finish();                                           \
  }

// By-reference texts. An input text of `length` characters (trailing blanks
// dropped) as a terminated string.
class DbRefText {
 public:
  DbRefText(const char* text, int length);
  DbRefText(const DbRefText&) = delete;
  DbRefText& operator=(const DbRefText&) = delete;
  ~DbRefText();
  char* c_str() { return buffer_; }

 private:
  char* buffer_;
};

// An output (or input and output) text: a temporary of at least `length`
// characters, room for names longer than the caller's text, copied back
// blank-padded (cut to `length`) when the entry ends.
class DbRefTextOut {
 public:
  // fill: the temporary starts as the caller's text (s/S), else empty (S).
  DbRefTextOut(char* text, int length, bool fill);
  DbRefTextOut(const DbRefTextOut&) = delete;
  DbRefTextOut& operator=(const DbRefTextOut&) = delete;
  ~DbRefTextOut();
  char* c_str() { return buffer_; }

 private:
  char* text_;
  int length_;
  char* buffer_;
};

// StrCToFort for widths of 1 or more; nothing is written below 1.
void DbRefTextToFort(int length, const char* source, char* text);
