/*
 * Checks the expansion of format strings whose %...% items take their values from separate
 * integer, real and string lists. The tables go through Format into a plain buffer; other tests
 * cover the endings of the A, B and C writers, the delivery of lines to a callback, and writing to
 * a text unit that is then read back. Collect gathers delivered lines in the shared list lines,
 * which must be cleared before each use.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/utilities/isolate.h"
#include "utilities/io/format.h"
#include "utilities/io/textunit.h"

namespace format_test {

// Built from its bits so that the exact pattern reaches the formatter, which prints it as "NaN"; a
// quiet NaN is printed as "nan" by %F.0% instead.
float NullReal() {
  const uint32_t bits = 0xC4653601u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

struct Case {
  const char* format;
  std::vector<int> ints;
  std::vector<float> reals;
  std::vector<const char*> strings;
  const char* expected;
};

// The buffer is one byte longer than the size passed on. Reading the result as a C string relies
// on the A writer ending it with a null inside that size.
std::string Format(const Case& c, int size = 200) {
  std::vector<char> buffer(size + 1, '#');
  const int status =
      IoFormatWriteA(c.format, c.ints.data(), c.reals.data(), c.strings.data(), 0, size, buffer.data(), nullptr);
  EXPECT_EQ(status, 0) << c.format;
  return buffer.data();
}

TEST(IoFormatWrite, ItemsAgainstExpectedText) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"plain %% text", {}, {}, {}, "plain % text"},
      {"%3I%", {1, 2, 3}, {}, {}, "1 2 3"},
      {"%3I2%", {1, 2, 3}, {}, {}, " 1 2 3"},
      {"%2(%I%,)%", {4, 5}, {}, {}, "4,5,"},
      {"%*I%", {2, 8, 9}, {}, {}, "8 9"},
      {"%2(%2(%I%)%;)%", {1, 2, 3, 4}, {}, {}, "12;34;"},
      {"%F%", {}, {2.5f}, {}, "2.5"},
      {"%F.0%", {}, {3.25f}, {}, "3."},
      {"%F.2%", {}, {2.5f}, {}, "2.50"},
      {"%F%", {}, {-0.0f}, {}, "-0."},
      {"%F4.3%", {}, {123.456f}, {}, "123."},   // too narrow: cut at the width
      {"%F2.1%", {}, {123.456f}, {}, "123.5"},  // the point lies beyond the width: kept whole
      {"%E%", {}, {150000.0f}, {}, "1.5E+5"},
      {"%EC%", {}, {150000.0f}, {}, "1.5+5"},
      {"%E.0%", {}, {2.0f}, {}, "2.E+0"},
      {"%E.3%", {}, {3.4e38f}, {}, "3.400E+38"},
      {"%E%", {}, {1.17549435e-38f}, {}, "1.175494E-38"},  // smallest normal
      {"%E%", {}, {-0.0f}, {}, "-0.E+0"},
      {"Mode %I% : Freq. = %G.5.1%", {3}, {12.5f}, {}, "Mode 3 : Freq. = 12.5"},
      {"%G%", {}, {100000.0f}, {}, "100000."},
      {"%G%", {}, {1.0e6f}, {}, "1.E+6"},
      {"%GC%", {}, {2.5e-7f}, {}, "2.5-7"},
      {"%G%", {}, {NullReal()}, {}, "NaN"},
      {"%E%|%F%", {}, {NullReal(), 1.5f}, {}, "NaN|1.5"},  // the null real is consumed
      {"%E%", {}, {inf}, {}, "INF"},
      {"%F%", {}, {-inf}, {}, "-inf"},
      {"%G8%", {}, {inf}, {}, "     INF"},
      {"%F.0%", {}, {nan}, {}, "nan"},
      {"%I.4%", {7}, {}, {}, "0007"},
      {"%I.4%", {-7}, {}, {}, "-007"},
      {"%X%", {255}, {}, {}, "FF"},
      {"%X%", {-1}, {}, {}, "FFFFFFFF"},
      {"%I%", {-2147483647 - 1}, {}, {}, "-2147483648"},
      {"%I3%", {123456}, {}, {}, "123456"},  // too narrow: kept whole
      {"[%A6L%][%A6%]", {}, {}, {"ab", "cd"}, "[ab    ][    cd]"},
      {"%2A%", {}, {}, {"x", "y"}, "x y"},
      {"a%W%b%N%c", {}, {}, {}, "a b\nc"},
      {"%Q%", {}, {}, {}, "???"},
      {"%I*%", {5, 42}, {}, {}, "   42"},
      {"x)%I%", {9}, {}, {}, "x)9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c), c.expected) << c.format;
}

TEST(IoFormatWrite, PackedStrings) {
  // A length of 4 instead of 0 means one block of fixed fields, not an array of pointers. Trailing
  // blanks are dropped, a null ends a field early and leading blanks stay, so the second field
  // gives " de".
  const char packed[] = "abc  de\0fgh ";  // three strings of 4 characters
  std::vector<char> buffer(64);
  EXPECT_EQ(IoFormatWriteA("%A%|%A%|%A%", nullptr, nullptr, packed, 4, 64, buffer.data(), nullptr), 0);
  EXPECT_STREQ(buffer.data(), "abc| de|fgh");
}

TEST(IoFormatWrite, EndingsAndBufferFullWithoutSink) {
  // Two bytes more than the size of 6 passed below, so that a write past the end would destroy a
  // '#'.
  char b[8];
  std::memset(b, '#', sizeof b);
  EXPECT_EQ(IoFormatWriteC("ab%I%", std::vector<int>{7}.data(), nullptr, nullptr, 0, 6, b, nullptr), 0);
  EXPECT_EQ(std::string(b, 8), "ab7   ##");  // blank-filled, no terminator
  std::memset(b, '#', sizeof b);
  EXPECT_EQ(IoFormatWriteA("abcdef", nullptr, nullptr, nullptr, 0, 6, b, nullptr), 0);
  EXPECT_EQ(std::string(b, 8), std::string("abcde\0##", 8));  // the last character gives way
  std::memset(b, '#', sizeof b);
  EXPECT_EQ(IoFormatWriteB("abcdef", nullptr, nullptr, nullptr, 0, 6, b, nullptr), 0);
  EXPECT_EQ(b[6], '#') << "terminator written past the buffer";
  // The text would be 3 + 4 = 7 characters, more than the buffer itself holds, and there is no
  // callback to take the overflow. The six characters above lost only their last one to the
  // terminator and still succeeded.
  EXPECT_EQ(IoFormatWriteA("abc%A%", nullptr, nullptr, std::vector<const char*>{"long"}.data(), 0, 6, b, nullptr),
            IO_FORMAT_NO_ROOM);
  // An item width from the values cannot run away with memory.
  std::vector<char> big(1100);
  EXPECT_EQ(
      IoFormatWriteA("%I*%", std::vector<int>{2000000000, 1}.data(), nullptr, nullptr, 0, 1100, big.data(), nullptr),
      0);
  // The width of 2000000000 is held to 1000, which fits the buffer of 1100 with its terminator.
  EXPECT_EQ(std::strlen(big.data()), 1000u);
}

// A global list, because the callback is a plain function and has nowhere else to put what it
// receives.
std::vector<std::string> lines;
int Collect(int length, const char* text) {
  lines.emplace_back(text, length);
  return 0;
}

TEST(IoFormatWrite, LineSinkTakesFullBuffersAndLines) {
  lines.clear();
  char b[8];
  const std::vector<const char*> s = {"0123456789ABCDEFGHIJ"};
  // The 20-character string would not fit even an empty buffer, so it is split: "cdefg" is topped
  // up with "012", then full lines of 8 follow. The remainder "J" is joined by "xy" and delivered
  // at the end.
  EXPECT_EQ(IoFormatWriteA("ab%N%cdefg%A%xy", nullptr, nullptr, s.data(), 0, 8, b, Collect), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cdefg012", "3456789A", "BCDEFGHI", "Jxy"}));
  lines.clear();
  // A piece that fits an empty buffer moves to a fresh line whole.
  EXPECT_EQ(IoFormatWriteA("abcde%A%", nullptr, nullptr, std::vector<const char*>{"1234"}.data(), 0, 8, b, Collect), 0);
  // Here 5 + 4 = 9 characters exceed 8, but "1234" fits a buffer of its own, so "abcde" goes out
  // short and the string is not split.
  EXPECT_EQ(lines, (std::vector<std::string>{"abcde", "1234"}));
}

TEST(TextWriteFormatted, LinesOnAUnitAndReadBack) {
  std::string dir = IsolateTmpDir() + "/fmt_" + std::to_string(getpid());
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string path = dir + "/out.txt";
  int unit = 0;
  ASSERT_EQ(TextOpen(path.c_str(), "WN", nullptr, nullptr, &unit), 0);
  const int ints[] = {1, 2};
  const float reals[] = {0.5f};
  const char* strings[] = {"Load", "Case"};
  EXPECT_EQ(TextWriteFormatted(unit, "%A% %A% %I%%N%%I% %F%", ints, reals, strings), 0);
  EXPECT_EQ(TextWriteFormattedN(unit, "[%A%]", 3, nullptr, nullptr, "ab "), 0);
  EXPECT_EQ(TextWriteFormattedN1(unit, "[%A%]", 3, nullptr, nullptr, "xyz\0"), 0);
  char name[8];
  int length = 0;
  // The name is cut to seven characters and a terminator, while length reports the full path, so a
  // caller can tell that it was cut.
  EXPECT_EQ(TextGetName(unit, sizeof name, name, &length), 0);
  EXPECT_EQ(length, static_cast<int>(path.size()));
  EXPECT_EQ(std::string(name), path.substr(0, 7));
  EXPECT_EQ(TextClose(unit, ""), 0);
  EXPECT_EQ(TextWriteFormatted(unit, "x", nullptr, nullptr, nullptr), TEXT_NOT_OPEN);
  // Read only after the close, when all output has reached the file. Each write call ends its line
  // by itself; the %N% adds the break inside the first.
  EXPECT_EQ(IsolateReadFile(path), "Load Case 1\n2 0.5\n[ab]\n[xyz]\n");

  {
    // Binary mode keeps the "\r\n" as written on any platform, so the read below shows that both
    // characters are removed.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("abc\r\nsecond line that is long\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(TextOpen(path.c_str(), "RO", nullptr, nullptr, &unit), 0);
  char line[8];
  EXPECT_EQ(TextReadLine(unit, sizeof line, line, &length), 0);
  EXPECT_STREQ(line, "abc");
  EXPECT_EQ(length, 3);
  EXPECT_EQ(TextReadLine(unit, sizeof line, line, &length), 0);
  EXPECT_STREQ(line, "second ");  // bounded by the caller's buffer
  EXPECT_EQ(length, 7);
  // The rest of the long line was discarded, not kept for the next call, so this read meets the
  // end of the file.
  EXPECT_EQ(TextReadLine(unit, sizeof line, line, &length), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(TextClose(unit, "D"), 0);
  EXPECT_EQ(TextReadLine(unit, sizeof line, line, &length), TEXT_NOT_OPEN);
  cmd = "rm -rf '" + dir + "'";
  (void)std::system(cmd.c_str());
}

}  // namespace format_test
