// Free-format deck cursor: file naming, line reading, blank lines, tokens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <cerrno>
#include <string>
#include <vector>

#include "trans/gtrac/deck/deckcursor.h"

namespace {

std::string cursorTmpDir() {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  mkdir(dir.c_str(), 0755);
  dir += "/deckcursor";
  mkdir(dir.c_str(), 0755);
  return dir;
}

// "%16.8e" with the exponent widened to three digits, as the FEM stream writes a field.
int threeDigitExponent(char* out, std::size_t size, double v) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.8e", v);
  std::string t(text, static_cast<std::size_t>(n));
  const std::size_t e = t.find('e');
  if (e != std::string::npos && t.size() - (e + 2) < 3) t.insert(e + 2, 3 - (t.size() - (e + 2)), '0');
  return std::snprintf(out, size, "%16s", t.c_str());
}

std::string cursorWrite(const std::string& name, const std::string& text) {
  std::string path = cursorTmpDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(DeckCursor, NameWithoutDotIsOpenedWithDatAppended) {
  std::string path = cursorWrite("model.dat", "A 1\n");
  CDeckCursorR plain(path.substr(0, path.size() - 4).c_str());
  EXPECT_TRUE(plain.good());
  EXPECT_EQ(plain.fileName(), "model.dat");
  EXPECT_EQ(plain.directory(), cursorTmpDir() + "/");
  CDeckCursorR blank((path.substr(0, path.size() - 4) + "  ").c_str());
  EXPECT_TRUE(blank.good());
  EXPECT_EQ(blank.fileName(), "model.dat");
}

TEST(DeckCursor, MissingFileIsReportedAndNotGood) {
  testing::internal::CaptureStderr();
  CDeckCursorR c((cursorTmpDir() + "/absent.fem").c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(c.good());
  EXPECT_EQ(c.openError(), ENOENT);
  EXPECT_EQ(err, "Error opening " + cursorTmpDir() + "/absent.fem: No such file or directory\n");
  c.nextCard();
  EXPECT_FALSE(c.good());
}

TEST(DeckCursor, BlankLinesAreSkippedButCountedEmptyLineIsACard) {
  std::string path = cursorWrite("blank.fem", "first 1\n   \n----\n\t!/\nsecond 2\n\nthird\n");
  CDeckCursorR c(path.c_str());
  EXPECT_EQ(c.lineNumber(), 0);
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "first 1");
  EXPECT_EQ(c.lineNumber(), 1);
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "second 2");
  EXPECT_EQ(c.lineNumber(), 5);
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "");
  EXPECT_EQ(c.keyword(), "");
  EXPECT_EQ(c.lineNumber(), 6);
  c.nextCard();
  EXPECT_EQ(c.keyword(), "third");
  EXPECT_TRUE(c.good());  // a last line without a line end is a card
  c.nextCard();
  EXPECT_FALSE(c.good());
}

TEST(DeckCursor, TokensConvertAndPushBackRepeatsFirstToken) {
  std::string path = cursorWrite("tokens.fem", "CARD 12 2.5e1 x GSSL_STR\nNEXT 7\n");
  CDeckCursorR c(path.c_str());
  c.nextCard();
  RWCString s;
  int i = -1;
  float r = -1;
  c.readString(s);
  EXPECT_EQ(s, "CARD");
  c.readInt(i);
  EXPECT_EQ(i, 12);
  c.readReal(r);
  EXPECT_FLOAT_EQ(r, 25.0f);
  c.readInt(i);  // "x" is no number: the target keeps its value
  EXPECT_EQ(i, 12);
  c.readString(s);
  EXPECT_EQ(s, "0");  // GSSL_STR
  c.pushBack();
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "CARD 12 2.5e1 x GSSL_STR");
  c.readString(s);
  EXPECT_EQ(s, "CARD");
  c.readString(s);
  EXPECT_EQ(s, "");  // the tokenizer goes on where it stood
  c.nextCard();
  c.readString(s);
  EXPECT_EQ(s, "NEXT");
  double d = 0;
  c.readDouble(d);
  EXPECT_DOUBLE_EQ(d, 7.0);
}

// Skipping a token leaves the cursor as reading it does: the token count, the first token that a
// push-back repeats (kept from an earlier line when the line starts with GSSL_STR) and the
// tokens after it.
TEST(DeckCursor, SkippedTokensLeaveTheCursorAsReadTokensDo) {
  std::string path = cursorWrite("skips.fem", "CARD 12 x\nGSSL_STR 5 6\nNEXT 7\n\n  A  B\nLAST GSSL_STR\n");
  // Each line: its first token read or skipped, then the line pushed back and read again.
  auto run = [&path](bool skip) {
    std::vector<std::string> seen;
    CDeckCursorR c(path.c_str());
    RWCString s;
    for (c.nextCard(); c.good(); c.nextCard()) {
      if (skip)
        c.skipString();
      else
        c.readString(s);
      c.readString(s);
      seen.push_back(s.std());
      c.pushBack();
      c.nextCard();
      for (int i = 0; i < 3; ++i) {
        c.readString(s);
        seen.push_back(s.std());
      }
      // Twice skipped after the push-back: the first token again, then the tokenizer's next.
      c.pushBack();
      c.nextCard();
      if (skip)
        c.skipString().skipString();
      else
        c.readString(s).readString(s);
      c.readString(s);
      seen.push_back(s.std());
    }
    return seen;
  };
  const std::vector<std::string> read = run(false);
  EXPECT_EQ(run(true), read);
  EXPECT_EQ(read,
            (std::vector<std::string>{"12", "CARD", "x", "", "", "5", "CARD", "6", "", "", "7", "NEXT", "", "", "",
                                      "",   "",     "",  "", "", "B", "A",    "",  "", "", "0", "LAST", "", "", ""}));
}

TEST(DeckCursor, GsslStrReadsAsZeroEverywhere) {
  std::string path = cursorWrite("gssl.fem", "GSSL_STR GSSL_STR GSSL_STR GSSL_STR\n");
  CDeckCursorR c(path.c_str());
  c.nextCard();
  RWCString s;
  int i = 5;
  float r = 5;
  double d = 5;
  c.readString(s).readInt(i).readReal(r).readDouble(d);
  EXPECT_EQ(s, "0");
  EXPECT_EQ(i, 0);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(d, 0.0);
}

TEST(DeckCursor, PositionNamesLineAndDeck) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "L" + std::to_string(i) + "\n";
  std::string path = cursorWrite("a.dat", text);
  CDeckCursorR c(path.c_str());
  for (int i = 0; i < 12; ++i) c.nextCard();
  EXPECT_EQ(c.position(), "line 12 of deck a.dat");
}

TEST(DeckCursor, OverlongLineEndsReading) {
  std::string path = cursorWrite("long.fem", "A\n" + std::string(300, 'x') + "\nB\n");
  CDeckCursorR c(path.c_str());
  c.nextCard();
  EXPECT_FALSE(c.lineTooLong());
  c.nextCard();
  EXPECT_FALSE(c.good());
  EXPECT_TRUE(c.lineTooLong());
  EXPECT_EQ(c.lineNumber(), 2);
  EXPECT_EQ(c.currentLine(), std::string(254, 'x'));
}

TEST(DeckCursor, LineOf254CharactersIsACard) {
  std::string path = cursorWrite("l254.fem", std::string(254, 'y') + "\nB\n");
  CDeckCursorR c(path.c_str());
  c.nextCard();
  EXPECT_TRUE(c.good());
  EXPECT_EQ(c.currentLine().length(), 254u);
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "B");
}

TEST(DeckCursor, CarriageReturnBeforeLineEndIsDropped) {
  std::string path = cursorWrite("crlf.fem", "IEND 1\r\n");
  CDeckCursorR c(path.c_str());
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "IEND 1");
}

// The cards a cursor gives for a deck's text: each as "<line number>:<text>", then "end" or
// "too long" with the line number where reading ended.
std::string cursorCards(const std::string& name, const std::string& text) {
  CDeckCursorR c(cursorWrite(name, text).c_str());
  std::string out;
  for (c.nextCard(); c.good(); c.nextCard()) out += std::to_string(c.lineNumber()) + ":" + c.currentLine().std() + "|";
  out += c.lineTooLong() ? "too long " : "end ";
  out += std::to_string(c.lineNumber());
  return out;
}

TEST(DeckCursor, LineShapesGiveTheirCards) {
  const std::string nul("A\0B\n", 4);
  const struct {
    std::string text;
    std::string cards;
  } cases[] = {
      {"", "end 1"},
      {"\n", "1:|end 2"},
      {"A", "1:A|end 2"},
      {"A\nB", "1:A|2:B|end 3"},
      {"A\nB\n", "1:A|2:B|end 3"},
      {"A\r\nB\r\n", "1:A|2:B|end 3"},
      {"A\r\nB\r", "1:A|2:B|end 3"},
      {"A\r\r\n", "1:A\r|end 2"},
      {"A\rB\n", "1:A\rB|end 2"},
      {"\r\n\r\nC", "1:|2:|3:C|end 4"},
      {"  \n\t\n!--/\nX 1\n", "4:X 1|end 5"},
      {"\tA\tB\t\n", "1:\tA\tB\t|end 2"},
      {"GNODE   \n        1\n", "1:GNODE   |2:        1|end 3"},
      {"IEND", "1:IEND|end 2"},
      {nul, "1:" + nul.substr(0, 3) + "|end 2"},
      {std::string(254, 'a') + "\r\nB", "1:" + std::string(254, 'a') + "|2:B|end 3"},
      {std::string(255, 'a') + "\r\nB", "too long 1"},
      {"A\n" + std::string(255, 'a'), "1:A|too long 2"},
  };
  int k = 0;
  for (const auto& c : cases) {
    std::string got = cursorCards("shape" + std::to_string(k++) + ".fem", c.text);
    EXPECT_EQ(got, c.cards) << k;
  }
}

// Lines read as std::getline reads them, the cursor's rules applied after.
std::string cursorReferenceCards(const std::string& path) {
  std::ifstream in(path);
  std::string out;
  std::string line;
  int number = 0;
  for (;;) {
    ++number;
    if (!std::getline(in, line)) return out + "end " + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 254) return out + "too long " + std::to_string(number);
    bool card = line.empty();
    for (unsigned char ch : line) card = card || ch == 0 || ch >= '0';
    if (card) out += std::to_string(number) + ":" + line + "|";
  }
}

// Decks of several read blocks, lines across every block boundary: the cards are the lines
// that getline reads.
TEST(DeckCursor, LargeDecksReadAsGetlineReadsThem) {
  std::mt19937 random(5);
  for (int deck = 0; deck < 4; ++deck) {
    std::string text;
    while (text.size() < 700000) {
      const int shape = static_cast<int>(random() % 10);
      const std::size_t length = random() % (shape == 0 ? 255 : 90);
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += "GCOR 0123456789.E+-\t!/"[random() % 23];
      if (shape == 1) line.clear();
      if (shape == 2) line = "   ";
      text += line;
      text += shape == 3 ? "\r\n" : "\n";
    }
    if (deck == 1) text += "LAST";  // no final line end
    if (deck == 2) text += std::string(300, 'z') + "\nAFTER\n";
    const std::string path = cursorWrite("large" + std::to_string(deck) + ".fem", text);
    CDeckCursorR c(path.c_str());
    std::string out;
    for (c.nextCard(); c.good(); c.nextCard())
      out += std::to_string(c.lineNumber()) + ":" + c.currentLine().std() + "|";
    out += (c.lineTooLong() ? "too long " : "end ") + std::to_string(c.lineNumber());
    EXPECT_EQ(out, cursorReferenceCards(path)) << deck;
    std::remove(path.c_str());
  }
}

// A line longer than a read block ends the reading with its first 254 characters.
TEST(DeckCursor, LineLongerThanTheReadBlockIsTooLong) {
  const std::string path = cursorWrite("huge.fem", "A\n" + std::string(600000, 'h') + "\nB\n");
  CDeckCursorR c(path.c_str());
  c.nextCard();
  EXPECT_EQ(c.currentLine(), "A");
  c.nextCard();
  EXPECT_FALSE(c.good());
  EXPECT_TRUE(c.lineTooLong());
  EXPECT_EQ(c.lineNumber(), 2);
  EXPECT_EQ(c.currentLine(), std::string(254, 'h'));
  std::remove(path.c_str());
}

// Field texts convert exactly as atof followed by rounding to single precision: blank and
// short fields, signs, exponents, rounding at the float boundaries, out-of-range values,
// hexadecimal, infinities and NaN, Fortran exponents, embedded blanks and NULs.
TEST(DeckCursor, FieldTextsConvertAsAtofRoundedToFloat) {
  const std::vector<std::string> texts = {
      "",
      "                ",
      " 1.00000000E+00 ",
      "  2.10000000E+11",
      " -1.20000000E-05",
      "1",
      "  7",
      "-0",
      "+.5",
      "5.",
      ".",
      "+",
      "-",
      "+-1",
      "-+1",
      "--1",
      "e5",
      "1e",
      "1.5E+",
      "1.0D+00",
      "3 4",
      "\t\v\f\r 42",
      "0.1",
      "16777217",
      "0.100000001490116119384765625",
      "3.40282356e38",
      "3.4028236e38",
      "-1e39",
      "1e-46",
      "7e-46",
      "1e400",
      "-1e-400",
      "0x1p3",
      "-0X1A",
      "0x",
      "inf",
      "-Infinity",
      "nan",
      "NAN(123)",
      "12345678901234567890",
      "1.23456789012345678901234567890e-10",
      std::string("12\0"
                  "34",
                  5),
      "GSSL_STR",
      "1.00000000E+00  1.00000000E+00",
      "9007199254740992",
      "9007199254740993",
      "18014398509481985e-1",
      "1e22",
      "1e-22",
      "1e+022",
      "9007199254740992e22",
      "9007199254740992e-22",
      "9007199254740993e-1",
      "1234567890123456789e-22",
      "1234567890123456789e-23",
      "0.0000000000000000000001",
      "1.0000000000000000000",
      "1.00000000000000000000",
      "  1.23456000E+05",
      "-0.00000000E+00",
      "\t-3.5e-3",
      "1.5e9999",
      "0.e5",
      "1.5.5",
      "1.234567\xff"
      "9",
      "12345678\xfa",
      "1234567\xfa"
      "8",
      "1.2345678/9",
      "1.2345678:9",
      "999999999999999999",
      "9999999999999999999",
      "99999999999999999999",
      "0.00000000000000000000000000000000012345678",
      "1234567890123456.7e-3",
      "1e23",
      "1.5e-22",
      "1.5e-23",
      "1234567890123456789",
      "12345678901234567890e-5",
      "0.000000000000000000000000001",
      "00000000001.5",
      "2.5E+1x",
      " 6.10351562E-05",
      "6.103515625e-05",
      "1.E2",
      ".5E-1",
      "1e0000000000000000000000000001",
      "1e-99999999999999999999",
      "0e999",
      // Fields of a digit, a point, eight digits and a two-digit exponent, and their near misses.
      "1.00000000E+00",
      "  1.23456000E+05",
      "  1.23456789E+08",
      "  1.67772170E+07",
      "  1.67772190e+07",
      " -6.10351562E-05",
      "+9.87654321e-01",
      "-0.00000000E+00",
      "  0.00000000E-99",
      "  9.99999999E+30",
      "  1.00000000E+31",
      "  1.00000000E-14",
      "  1.00000000E-15",
      "  3.40282347E+38",
      "  3.40282357E+38",
      "  1.40129846E-45",
      "  7.00000000E-46",
      // The same with three-digit exponents, as the FEM stream writes them.
      "  1.00000000e+000",
      "  1.23456000e+005",
      "  1.67772170e+007",
      " -6.10351562e-005",
      "+9.87654321E-001",
      "-0.00000000e+000",
      "  0.00000000e-999",
      "  9.99999999e+030",
      "  1.00000000e+031",
      "  1.00000000e-014",
      "  1.00000000e-015",
      "  3.40282347e+038",
      "  3.40282357e+038",
      "  1.40129846e-045",
      "  7.00000000e-046",
      "  1.00000000e+308",
      "  1.00000000e+309",
      "  1.00000000e-999",
      "  1.00000000e+999",
      "  1.00000000e+0001",
      "  1.00000000e+000x",
      "  1.00000000e+000.5",
      "  1.00000000e+00 1",
      "  1.00000000E+005",
      "1.00000000E+0012",
      "  1.00000000E+00x",
      "  1.00000000E+00.5",
      "  1.00000000E+0",
      "  1.00000000E00",
      "  1.00000000E 00",
      "  1.00000000D+00",
      "  1.0000000xE+00",
      "  1.000000000E+00",
      "  1.0000000E+00",
      " 12.00000000E+00",
      "  1,00000000E+00",
      "  1.00000000E+0a",
      "  1.00000000E++0",
      "--1.00000000E+00",
      "  .100000000E+01",
      "  1.2345678901234567",
      "  1234567890123456",
  };
  for (const std::string& t : texts) {
    const float expected = static_cast<float>(std::atof(t.c_str()));
    const float got = deckFieldReal(t.data(), t.size());
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got)) << '"' << t << '"';
      EXPECT_EQ(std::signbit(got), std::signbit(expected)) << '"' << t << '"';
    } else {
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << '"' << t << "\" " << got << " " << expected;
    }
  }
  // The fields that a deck writer makes of floats, and of doubles with more digits than a float.
  std::mt19937 bits(11);
  int wrong = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t high = bits();
    const std::uint64_t u = (high << 32) | bits();
    double d;
    std::memcpy(&d, &u, sizeof d);
    if (!std::isfinite(d)) continue;
    float f;
    const std::uint32_t low = static_cast<std::uint32_t>(u);
    std::memcpy(&f, &low, sizeof f);
    char text[64];
    int n = 0;
    if (i % 3 == 0 && i % 2 == 0)
      n = std::snprintf(text, sizeof text, "%16.8E", static_cast<double>(f));
    else if (i % 3 == 0)
      n = threeDigitExponent(text, sizeof text, static_cast<double>(f));
    else if (i % 3 == 1)
      n = std::snprintf(text, sizeof text, "%.17g", d);
    else
      n = std::snprintf(text, sizeof text, "%.12g", static_cast<double>(low % 2000001) * 1e-3 - 1000.0);
    const float expected = static_cast<float>(std::atof(text));
    const float got = deckFieldReal(text, static_cast<std::size_t>(n));
    if (std::memcmp(&got, &expected, sizeof got) != 0 && ++wrong <= 5) ADD_FAILURE() << '"' << text << '"';
  }
  EXPECT_EQ(wrong, 0);
  // Decimal texts of up to 21 digits with the point anywhere and exponents around the range of
  // exact powers of ten, in the shapes of 16-column fields.
  for (int i = 0; i < 300000; ++i) {
    std::string t;
    const int lead = static_cast<int>(bits() % 3);
    t.append(static_cast<std::size_t>(lead), ' ');
    if (bits() % 3 == 0) t += bits() % 2 ? '-' : '+';
    const int digits = 1 + static_cast<int>(bits() % 21);
    const int point = static_cast<int>(bits() % static_cast<unsigned>(digits + 2)) - 1;
    for (int k = 0; k < digits; ++k) {
      if (k == point) t += '.';
      t += static_cast<char>('0' + (k < 3 && bits() % 4 == 0 ? 0 : bits() % 10));
    }
    if (point == digits) t += '.';
    if (bits() % 4 != 0) {
      t += bits() % 2 ? 'E' : 'e';
      const int sign = static_cast<int>(bits() % 3);
      if (sign != 0) t += sign == 1 ? '+' : '-';
      const int exponent = static_cast<int>(bits() % 40);
      if (bits() % 2) t += '0';
      t += std::to_string(exponent);
    }
    const float expected = static_cast<float>(std::atof(t.c_str()));
    const float got = deckFieldReal(t.data(), t.size());
    if (std::memcmp(&got, &expected, sizeof got) != 0 && ++wrong <= 10) ADD_FAILURE() << '"' << t << '"';
  }
  EXPECT_EQ(wrong, 0);
  // A field cut from a longer line stops at its length.
  EXPECT_EQ(deckFieldReal("1234", 2), 12.0f);
  EXPECT_EQ(deckFieldReal(" 2.5E+01", 6), 2.5f);
}

// The number forms that deck writers use, each against strtod of the same text with its exponent
// letter made 'E': any number of decimals, no point, a point with nothing after it, a leading
// point, 'E', 'e', 'D' and 'd' exponents with and without signs and with one to three digits,
// signs, leading blanks, 16-column fields filled to the last column, whole numbers near 2^24 and
// a carriage return or a sequence number after the field.
TEST(DeckCursor, EveryNumberFormReadsAsStrtodWithTheExponentLetterE) {
  const auto reference = [](std::string t) {
    for (std::size_t k = 0; k < t.size(); ++k)
      if ((t[k] == 'D' || t[k] == 'd') && k > 0 &&
          (std::isdigit(static_cast<unsigned char>(t[k - 1])) || t[k - 1] == '.'))
        t[k] = 'E';
    return static_cast<float>(std::strtod(t.c_str(), nullptr));
  };
  const std::vector<std::string> table = {
      "1.234567890E+001",
      "1.234567890e+001",
      "1.234567890D+001",
      "1.234567890d+001",
      "-1.23456789012E-05",
      "1.2345678E+01",
      "1.23E1",
      "1.5D2",
      "1.5d-2",
      "-2.5D+00",
      "+7.0e+0",
      "12345",
      "-42",
      "16777215",
      "16777216",
      "16777217",
      "  16777213.000000",
      "1.6777215E+07",
      "1.",
      "-1.",
      ".5",
      "-.25D+1",
      "0.",
      "0",
      "-0.0",
      "0.000000000E+000",
      "1.0E-300",
      "9.999999999E+37",
      "1.0D+39",
      "1.0E+400",
      "3.4028235E+38",
      "1.17549435E-38",
      "1.401298464D-45",
      "123456789012345678901234567890",
      "0.000000000000000000000000012345",
      "1.5E",
      "1.5E+",
      "1.5D-",
      "1.234567890123456789E+02",
      "1.2345678901234567890123D+02",
      "1234567.8901234567D-3",
      "                -1.234567890E+001",
      " 1.234567890E+01\r",
      "1.2345678E+0100000012",
      "2.5E+01        X",
      "0x10",
      "1e5",
      "1d5",
      "1E-22",
      "1E+22",
      "1E-23",
      "1E+23",
      "9007199254740993",
      "9007199254740993E-10",
  };
  for (const std::string& t : table) {
    const float expected = reference(t);
    const float got = deckFieldReal(t.data(), t.size());
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << '"' << t << "\" " << got << " " << expected;
  }
  // Generated forms: 1 to 20 digits with the point anywhere or absent, each exponent letter.
  std::mt19937 bits(23);
  int wrong = 0;
  const char letters[] = {'E', 'e', 'D', 'd'};
  for (int i = 0; i < 200000; ++i) {
    std::string t;
    if (bits() % 2) t += bits() % 2 ? '-' : '+';
    const int digits = 1 + static_cast<int>(bits() % 20);
    const int point = static_cast<int>(bits() % static_cast<unsigned>(digits + 2)) - 1;
    for (int k = 0; k < digits; ++k) {
      if (k == point) t += '.';
      t += static_cast<char>('0' + bits() % 10);
    }
    if (point == digits) t += '.';
    if (bits() % 5 != 0) {
      t += letters[bits() % 4];
      if (bits() % 3 != 0) t += bits() % 2 ? '+' : '-';
      const int width = 1 + static_cast<int>(bits() % 3);
      const int exponent = static_cast<int>(bits() % 45);
      std::string e = std::to_string(exponent);
      if (static_cast<int>(e.size()) < width) e.insert(0, static_cast<std::size_t>(width) - e.size(), '0');
      t += e;
    }
    if (t.size() < 16) t.insert(0, 16 - t.size(), ' ');
    const float expected = reference(t);
    const float got = deckFieldReal(t.data(), t.size());
    if (std::memcmp(&got, &expected, sizeof got) != 0 && ++wrong <= 10) ADD_FAILURE() << '"' << t << '"';
  }
  EXPECT_EQ(wrong, 0);
}

// Fields in the FEM stream's form (a digit, a point, eight decimals, an exponent of three digits)
// read as strtod reads them: every exponent from -999 to 999, zero mantissas, both signs and
// letters, and near misses of the form (a blank, a letter or a ninth decimal in its place).
TEST(DeckCursor, StreamFormFieldsReadAsStrtod) {
  std::mt19937 bits(31);
  int wrong = 0;
  for (int i = 0; i < 300000; ++i) {
    char text[40];
    const unsigned lead = bits() % 10;
    const unsigned decimals = bits() % 8 == 0 ? bits() % 100 : bits() % 100000000u;
    const int exponent = bits() % 4 == 0 ? static_cast<int>(bits() % 1999) - 999 : static_cast<int>(bits() % 61) - 30;
    const char* sign = bits() % 2 ? "-" : bits() % 2 ? "+" : " ";
    int n = std::snprintf(text, sizeof text, "%s%u.%08u%c%c%03d", sign, lead, decimals, bits() % 2 ? 'e' : 'E',
                          exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    if (bits() % 8 == 0) {
      // One character of the form changed.
      const char swaps[] = {' ', 'x', '5', '.', '-', '0'};
      text[1 + bits() % static_cast<unsigned>(n - 1)] = swaps[bits() % sizeof swaps];
    }
    const float expected = static_cast<float>(std::strtod(text, nullptr));
    const float got = deckFieldReal(text, static_cast<std::size_t>(n));
    if (std::memcmp(&got, &expected, sizeof got) != 0 && !(std::isnan(got) && std::isnan(expected)) && ++wrong <= 10)
      ADD_FAILURE() << '"' << text << "\" " << got << " " << expected;
  }
  EXPECT_EQ(wrong, 0);
}

// A cursor started at a card line's offset, with the lines before it counted, reads on as the
// cursor that read every line before it: the same lines with the same numbers; lineOffset is where
// each line starts in the file (blank lines skipped, CR LF line ends, blocks crossed).
TEST(DeckCursor, StartedAtALineReadsOnAsACursorThatReadEveryLineBeforeIt) {
  std::mt19937 random(11);
  std::string text;
  while (text.size() < 600000) {
    const int shape = static_cast<int>(random() % 8);
    std::string line = "GNODE   " + std::to_string(random() % 100000);
    if (shape == 1) line = "        " + std::to_string(random());
    if (shape == 2) line = "  ";
    if (shape == 3) line.clear();
    text += line + (shape == 4 ? "\r\n" : "\n");
  }
  text += "IEND";
  // Where each line starts, counted apart from the cursor.
  std::vector<std::uint64_t> starts{0};
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  const std::string path = cursorWrite("startat.fem", text);
  struct Card {
    int number;
    std::uint64_t offset;
    std::string line;
    bool operator==(const Card&) const = default;
  };
  auto cards = [](CDeckCursorR& c) {
    std::vector<Card> out;
    for (c.nextCard(); c.good(); c.nextCard()) out.push_back({c.lineNumber(), c.lineOffset(), c.currentLine().std()});
    return out;
  };
  CDeckCursorR whole(path.c_str());
  const std::vector<Card> all = cards(whole);
  ASSERT_GT(all.size(), 10000u);
  for (const Card& card : all) ASSERT_EQ(card.offset, starts.at(static_cast<std::size_t>(card.number - 1)));
  EXPECT_EQ(whole.lineOffset(), text.size());
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, all.size() / 3, all.size() - 1}) {
    CDeckCursorR part(path.c_str());
    ASSERT_TRUE(part.startAt(all[k].offset, all[k].number - 1));
    const std::vector<Card> rest = cards(part);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + static_cast<std::ptrdiff_t>(k), all.end())) << k;
    EXPECT_EQ(rest.size(), all.size() - k);
    EXPECT_EQ(part.lineNumber(), whole.lineNumber());
  }
  // Past the file's end nothing is read.
  CDeckCursorR past(path.c_str());
  past.startAt(text.size() + 10, 5);
  past.nextCard();
  EXPECT_FALSE(past.good());
  std::remove(path.c_str());
}

}  // namespace
