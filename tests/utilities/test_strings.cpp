/*
 * Pins down the text, fixed-width field, time and list helpers by their return codes, by the bytes
 * they write and by the bytes they must leave alone. Many buffers are filled with '#' first, so
 * that a terminator or a blank too many shows up as a changed byte. Cases that print warnings run
 * inside RunIsolated and compare the captured output. Strings that a helper allocates are handed
 * back through MemFree with MEM_APPL_APP. Clock results can't be fixed in advance, so they are
 * checked for length, separators and range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "isolate.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"
#include "utilities/strings/strutil.h"
#include "utilities/strings/utltime.h"

TEST(Str, CompareWithoutCase) {
  EXPECT_EQ(StrCmpNoCase("Hello", "hELLO"), 0);
  EXPECT_LT(StrCmpNoCase("apple", "Banana"), 0);
  EXPECT_GT(StrCmpNoCase("b", "A"), 0);
  EXPECT_LT(StrCmpNoCase("ab", "abc"), 0);
  EXPECT_EQ(StrNCmpNoCase("ABCx", "abcY", 3), 0);
  EXPECT_NE(StrNCmpNoCase("ABCx", "abcY", 4), 0);
  EXPECT_EQ(StrCmpNoCase2("Q", "q"), 0);
  EXPECT_EQ(StrNCmpNoCase2("QA", "qb", 1), 0);
}

TEST(Str, CaseCopies) {
  char out[16];
  StrCopyLower(out, "MiXeD 1");
  EXPECT_STREQ(out, "mixed 1");
  StrCopyUpper(out, "MiXeD 1");
  EXPECT_STREQ(out, "MIXED 1");
  std::memset(out, '#', sizeof out);
  char* end = StrNCopyUpper(out, "abcdef", 3);
  EXPECT_EQ(end, out + 3);
  EXPECT_EQ(std::string(out, 4), "ABC#");  // no terminator added
  // The limit of 10 is larger than the source, so copying stops after 'a', 'b' and the terminator,
  // three bytes in all.
  end = StrNCopyLower(out, "AB", 10);
  EXPECT_EQ(end, out + 3);  // the terminator counts
  EXPECT_STREQ(out, "ab");
}

TEST(Str, SmallTextRoutines) {
  EXPECT_EQ(StrLength(nullptr), 0);
  EXPECT_EQ(StrLength("abc"), 3);
  // Positions count from 1, which leaves 0 free to mean "not found": the first 'c' sits at index 2
  // and is reported as 3.
  EXPECT_EQ(StrCharPos("c", "abcabc"), 3);
  EXPECT_EQ(StrCharPos("z", "abc"), 0);
  char t[32] = "   lead";
  EXPECT_EQ(StrRemLeadChar(t, ' '), 0);
  EXPECT_STREQ(t, "lead");
  std::strcpy(t, "trail...");
  StrRemTrailChar(t, '.');
  EXPECT_STREQ(t, "trail");
  std::strcpy(t, "xxxx");
  StrRemLeadChar(t, 'x');
  EXPECT_STREQ(t, "");
  EXPECT_EQ(StrRemLeadChar(nullptr, ' '), 0);
  // The source comes first and overlaps the destination: "cdef" moves down two places within the
  // same buffer.
  std::strcpy(t, "abcdef");
  StrCopyOver(t + 2, t);
  EXPECT_STREQ(t, "cdef");
  // The buffer still holds "cdef", so the result is "abc" only if a terminator is written over the
  // 'f'.
  StrCopyN(t, "abcdef", 3);
  EXPECT_STREQ(t, "abc");
  StrCopyN(t, "abcdef", 0);
  EXPECT_STREQ(t, "");
}

TEST(Str, FixedWidthFields) {
  char f[9];
  // The field is 8 wide and the buffer 9, so the last '#' reveals any write past the field. The
  // blanks fill the width and no terminator follows.
  std::memset(f, '#', sizeof f);
  StrCToFort(8, "ABCD", f);
  EXPECT_EQ(std::string(f, 9), "ABCD    #");
  char c[16];
  StrFortToC(8, 8, f, c);
  EXPECT_STREQ(c, "ABCD");
  // The second width limits the text taken: 2 keeps "AB" although the field holds four letters.
  StrFortToC(8, 2, f, c);
  EXPECT_STREQ(c, "AB");
  std::memset(f, '#', sizeof f);
  StrCToFort(3, "ABCDEF", f);
  EXPECT_EQ(std::string(f, 4), "ABC#");
  const char blanks[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  StrFortToC(6, 6, blanks, c);
  EXPECT_STREQ(c, "");
  // Width 0 means "no field width": the whole string is copied with its terminator.
  StrCToFort(0, "whole", c);
  EXPECT_STREQ(c, "whole");

  // Padding starts at the first terminator and overwrites the old 'x' bytes up to the given width.
  char g[8] = {'a', 'b', '\0', 'x', 'x', 'x', 'x', 'x'};
  StrPadBlanks(g, 8);
  EXPECT_EQ(std::string(g, 8), "ab      ");
  EXPECT_EQ(StrPaddedLength(8, g), 2);
  // For the same bytes this returns 1, the index of the last character kept, where StrPaddedLength
  // returned the count 2. The two results are not interchangeable.
  EXPECT_EQ(StrStripTrailBlanks(g, 8), 1);
  EXPECT_EQ(std::string(g, 3), std::string("ab\0", 3));
  char h[6] = {'x', 'y', ' ', ' ', ' ', ' '};
  StrTermPadded(6, h);
  EXPECT_STREQ(h, "xy");
  char full[3] = {'a', 'b', 'c'};
  StrTermPadded(3, full);  // terminator after the first width - 1 characters
  EXPECT_EQ(std::string(full, 3), std::string("ab\0", 3));
  // With width 0 there is no room even for a terminator, so the buffer must stay as it was.
  char none[2] = {' ', 'q'};
  StrTermPadded(0, none);
  EXPECT_EQ(none[0], ' ');
}

TEST(UtlTime, DateTextOfDigits) {
  // The text has 9 date characters, a blank and 8 time characters, 18 in all, plus the terminator.
  char out[19];
  UtlDateFormat("20100708074043", out);
  EXPECT_STREQ(out, "08-Jul-10 07:40:43");
  UtlDateFormat("19991231235959", out);
  EXPECT_STREQ(out, "31-Dec-99 23:59:59");
  // Exactly 14 digits and no room for a terminator, so the text is read below with an explicit
  // length.
  char digits[14];
  UtlDateDigits(digits);
  int y, m, d;
  UtlDate(&y, &m, &d);
  EXPECT_EQ(std::stoi(std::string(digits, 4)), y);
  UtlDateText(out);
  EXPECT_EQ(std::strlen(out), 18u);
  EXPECT_EQ(out[2], '-');
  int ms = UtlTimeOfDayMs();
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 86400000);
  // The value is in milliseconds but moves in whole seconds.
  EXPECT_EQ(ms % 1000, 0);
}

TEST(UtlTime, NullRealAndHost) {
  float v = 0.0f;
  EXPECT_EQ(UtlIsNullReal(v), 0);
  UtlSetNullReal(&v);
  EXPECT_EQ(UtlIsNullReal(v), 1);
  // The null pattern is a NaN, which compares unequal even to itself, so the bits are compared
  // instead of the float.
  unsigned bits;
  std::memcpy(&bits, &v, 4);
  EXPECT_EQ(bits, 0x7FFFFFFFu);
  char host[400];
  UtlHostInfo(host, sizeof host);
  EXPECT_GT(std::strlen(host), 0u);
  char small[5];
  UtlHostInfo(small, sizeof small);
  EXPECT_LE(std::strlen(small), 4u);
  EXPECT_GE(UtlProcessCpuMs(), 0);
  EXPECT_EQ(UtlNoOpZero(), 0);
  EXPECT_EQ(UtlNoOpZero2(nullptr, nullptr), 0);
}

TEST(StrUtil, SubStrIndex) {
  // The start value 7 is never a right answer, so a result that was not written would show. The
  // third argument selects exact case when 1 and ignores case when 0; a miss gives status 0 with
  // index -1.
  int idx = 7;
  EXPECT_EQ(StrSubStrIndex("Hello", "LL", 0, &idx), 0);
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(StrSubStrIndex("Hello", "LL", 1, &idx), 0);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(StrSubStrIndex("Hello", "ll", 1, &idx), 0);
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(StrSubStrIndex(nullptr, "ll", 1, &idx), 0);
  EXPECT_EQ(idx, -1);
}

TEST(StrUtil, Extract) {
  // The pointer must be null or an earlier result before each call, because the call may release
  // what it points to.
  char* r = nullptr;
  EXPECT_EQ(StrExtract("abcdef", 4, 10, &r), 0);
  EXPECT_STREQ(r, "ef");
  EXPECT_EQ(StrExtract("abcdef", 6, 2, &r), 0);  // the previous result is released
  EXPECT_STREQ(r, "");
  EXPECT_EQ(StrExtract("abcdef", 1, 0, &r), 0);
  EXPECT_STREQ(r, "");
  EXPECT_EQ(StrExtract("abcdef", 0, 3, &r), 0);
  EXPECT_STREQ(r, "abc");
  EXPECT_EQ(StrExtract("", 0, 3, &r), 0);  // empty string keeps the result
  EXPECT_STREQ(r, "abc");
  MemFree(MEM_APPL_APP, r, __FILE__, __LINE__);
  r = nullptr;
  // A null source differs from an empty one: it yields a newly allocated empty string, which the
  // caller must free.
  EXPECT_EQ(StrExtract(nullptr, 0, 3, &r), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "");
  MemFree(MEM_APPL_APP, r, __FILE__, __LINE__);
}

TEST(StrUtil, ExtractRejectsNegativeArguments) {
  auto run = RunIsolated({}, [] {
    char* r = nullptr;
    std::printf("st=%d\n", StrExtract("abc", -1, 2, &r));
    std::printf("null=%d\n", r == nullptr);
    std::printf("st=%d\n", StrExtract("abc", 0, -2, &r));
  });
  EXPECT_EQ(run.out,
            "Warning :\nStatus = -1.  ( start_index < 0 ).  Occured in StrExtract.\nst=-1\nnull=1\n"
            "Warning :\nStatus = -1.  ( sub_str_len < 0 ).  Occured in StrExtract.\nst=-1\n");
}

TEST(StrUtil, BlankAndCharRuns) {
  // Blanks vanish at both ends and inner runs shrink to one, whereas StrRemDoubleChar below keeps
  // one character of a run at the end too.
  char t[32] = "  a   b ";
  EXPECT_EQ(StrRemExtraBlank(t), 0);
  EXPECT_STREQ(t, "a b");
  std::strcpy(t, "a,,,b,c,,");
  EXPECT_EQ(StrRemDoubleChar(t, ','), 0);
  EXPECT_STREQ(t, "a,b,c,");
  EXPECT_EQ(StrRemExtraBlank(nullptr), 0);
}

TEST(StrUtil, CatWithRealloc) {
  char* s = nullptr;
  int max = 0;
  EXPECT_EQ(StrCatWithMemReAlloc(&s, "x", &max, 100), 0);
  EXPECT_EQ(max, 100);
  EXPECT_STREQ(s, "x");
  char* before = s;
  EXPECT_EQ(StrCatWithMemReAlloc(&s, "yz", &max, 100), 0);  // fits in place
  EXPECT_EQ(s, before);
  EXPECT_STREQ(s, "xyz");
  // The text needs 3 + 150 = 153 characters, more than the current 100, so the buffer must grow;
  // max becomes 153, not 200.
  std::string big(150, 'q');
  EXPECT_EQ(StrCatWithMemReAlloc(&s, big.c_str(), &max, 100), 0);
  EXPECT_EQ(max, 153);
  EXPECT_EQ(std::string(s), "xyz" + big);
  EXPECT_EQ(StrCatWithMemReAlloc(&s, "", &max, 0), 0);
  EXPECT_EQ(std::strlen(s), 153u);
  MemFree(MEM_APPL_APP, s, __FILE__, __LINE__);

  char* e = nullptr;
  int m2 = 10;  // a null string never takes the in-place path
  EXPECT_EQ(StrCatWithMemReAlloc(&e, "ab", &m2, 0), 0);
  EXPECT_STREQ(e, "ab");
  MemFree(MEM_APPL_APP, e, __FILE__, __LINE__);
  e = nullptr;
  EXPECT_EQ(StrCatWithMemReAlloc(&e, nullptr, &m2, 0), 0);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e, "");
  MemFree(MEM_APPL_APP, e, __FILE__, __LINE__);

  // The order in which the two printf arguments are evaluated is unspecified, so each message is
  // searched for on its own.
  auto run = RunIsolated({}, [] {
    char* p = nullptr;
    int neg = -1, ok = 0;
    std::printf("%d %d\n", StrCatWithMemReAlloc(&p, "a", &neg, 0), StrCatWithMemReAlloc(&p, "a", &ok, -5));
  });
  EXPECT_NE(run.out.find("str_receive_max_length is negative.  Occured in StrCatWithMemReAlloc."), std::string::npos);
  EXPECT_NE(run.out.find("min_str_length_incr is negative."), std::string::npos);
  EXPECT_NE(run.out.find("-1 -1\n"), std::string::npos);
}

TEST(StrUtil, PathDirPart) {
  // A '/', '\\' or ':' before the file name is dropped, but a closing ']' belongs to the directory
  // and stays.
  struct {
    const char* path;
    const char* dir;
  } cases[] = {{"dir/sub/file.txt", "dir/sub"},   {"file.txt", ""}, {"/file", ""}, {"c:\\a\\b.txt", "c:\\a"},
               {"disk:[a.b]f.dat", "disk:[a.b]"}, {"c:file", "c"}};
  for (auto& c : cases) {
    char buf[64];
    StrPathDirPart(c.path, sizeof buf, buf);
    EXPECT_STREQ(buf, c.dir) << c.path;
  }
  char small[4];
  StrPathDirPart("abcdef/x", sizeof small, small);
  EXPECT_STREQ(small, "abc");
}

TEST(StrUtil, ListItem) {
  // Items count from 1. Empty, blank and out-of-range items all give status -1 and length 0, and
  // blanks around an item are trimmed.
  struct {
    const char* list;
    int item;
    int status;
    const char* value;
  } cases[] = {{"A,B,,C", 3, -1, ""},         {"A,B,,C", 4, 0, "C"}, {"A,B,,C", 1, 0, "A"}, {"A,B,,C", 5, -1, ""},
               {" x , yy ,z   ", 2, 0, "yy"}, {"A, ,C", 2, -1, ""},  {"A,B", 0, -1, ""},    {"A,B,", 3, -1, ""}};
  for (auto& c : cases) {
    char result[80];
    int len = static_cast<int>(std::strlen(c.list)), n = c.item, rlen = -5, st = 9;
    StrListItemF(result, c.list, &len, ",", &n, &rlen, &st);
    EXPECT_EQ(st, c.status) << c.list << " " << c.item;
    EXPECT_EQ(rlen, static_cast<int>(std::strlen(c.value))) << c.list << " " << c.item;
    // All 80 bytes are compared, since the result is blank-padded to the full width and has no
    // terminator.
    EXPECT_EQ(std::string(result, 80), std::string(c.value) + std::string(80 - std::strlen(c.value), ' '));
  }
}

TEST(StrUtil, StringToInt) {
  // Status 1 marks skipped foreign characters ("12a3" still gives 123) and status 2 an overflow
  // with value 0. Blanks are ignored even between digits.
  struct {
    const char* s;
    int value;
    int status;
  } cases[] = {{"  -42  ", -42, 0},  {"12a3", 123, 1}, {"2147483647", 2147483647, 0},
               {"2147483648", 0, 2}, {"4 2", 42, 0},   {"", 0, 0}};
  for (auto& c : cases) {
    int len = static_cast<int>(std::strlen(c.s)), st = -9;
    EXPECT_EQ(STRING_TO_INT(c.s, &len, &st), c.value) << c.s;
    EXPECT_EQ(st, c.status) << c.s;
  }
}

TEST(StrUtil, DateStrings) {
  char date[19], time[9];
  int st = 5;
  UtlDateStringF(date, time, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::strlen(date), 18u);
  EXPECT_EQ(date[9], ' ');
  EXPECT_EQ(date[12], ',');
  EXPECT_EQ(std::strlen(time), 8u);
  EXPECT_EQ(time[2], ':');
  char fd[20], ft[10];
  // These variants write exactly 18 and 8 characters, so the '#' after each must survive.
  std::memset(fd, '#', sizeof fd);
  std::memset(ft, '#', sizeof ft);
  UTL_DATE_STRING(fd, ft, &st);
  EXPECT_EQ(fd[18], '#');
  EXPECT_EQ(ft[8], '#');
  char dig[20];
  // Two more than the 14 digits, to show that the remainder is filled with blanks.
  int len = 16;
  UTL_DATE_DIGITS(dig, &len);
  EXPECT_EQ(std::string(dig + 14, 2), "  ");
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(dig[i] >= '0' && dig[i] <= '9');
  char txt[20];
  len = 20;
  UTL_DATE_TEXT(txt, &len);
  EXPECT_EQ(txt[2], '-');
  EXPECT_EQ(std::string(txt + 18, 2), "  ");
  float secs = -1;
  UTL_SECONDS_OF_DAY(&secs);
  EXPECT_GE(secs, 0.0f);
  EXPECT_LT(secs, 86400.0f);
  EXPECT_GE(UTL_CPU_MS(), 0);
  int64_t now = 0;
  EXPECT_EQ(UtlTime64(&now), now);
  EXPECT_NE(UtlLocalTime64(&now), nullptr);
}
