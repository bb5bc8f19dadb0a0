// FEM output stream: real and integer columns, manipulators, echo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/file_bytes.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

std::string zsPath(const std::string& name) {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  mkdir(dir.c_str(), 0755);
  return dir + "/zepstream_" + name;
}

std::string zsRead(const std::string& path) { return krvTestFileBytes(path); }

struct RealCase {
  double value;
  const char* text;
};

class ZepstreamReal : public testing::TestWithParam<RealCase> {};

TEST_P(ZepstreamReal, SixteenColumnsEightDigitsThreeDigitExponent) {
  EXPECT_EQ(zepstream::formatReal(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZepstreamReal,
    testing::Values(RealCase{1.5, " 1.50000000e+000"}, RealCase{-1.5, "-1.50000000e+000"},
                    RealCase{0.0, " 0.00000000e+000"}, RealCase{123456.0, " 1.23456000e+005"},
                    RealCase{-2.5e-7, "-2.50000000e-007"}, RealCase{1.0e28, " 1.00000000e+028"},
                    RealCase{1.0e-300, " 1.00000000e-300"}, RealCase{0.123456789, " 1.23456789e-001"},
                    RealCase{std::nan(""), " 0.00000000e+000"},
                    RealCase{static_cast<double>(std::numeric_limits<float>::quiet_NaN()), " 0.00000000e+000"},
                    RealCase{std::ldexp(1.0, -14), " 6.10351562e-005"}, RealCase{1.0e-5, " 1.00000000e-005"},
                    RealCase{std::numeric_limits<double>::max(), " 1.79769313e+308"},
                    RealCase{-std::numeric_limits<double>::denorm_min(), "-4.94065646e-324"},
                    RealCase{std::numeric_limits<double>::infinity(), "             inf"},
                    RealCase{-std::numeric_limits<double>::infinity(), "            -inf"},
                    // Single-precision values, as the cards hold them.
                    RealCase{static_cast<double>(0.1f), " 1.00000001e-001"},
                    RealCase{static_cast<double>(-0.3f), "-3.00000012e-001"},
                    RealCase{static_cast<double>(0.099999994f), " 9.99999940e-002"},
                    RealCase{static_cast<double>(12345.678f), " 1.23456777e+004"},
                    RealCase{static_cast<double>(1e9f + 64.0f), " 1.00000006e+009"},
                    RealCase{static_cast<double>(1e10f), " 1.00000000e+010"},
                    RealCase{static_cast<double>(1e-20f), " 9.99999968e-021"},
                    RealCase{static_cast<double>(std::numeric_limits<float>::max()), " 3.40282347e+038"},
                    RealCase{static_cast<double>(std::numeric_limits<float>::denorm_min()), " 1.40129846e-045"},
                    RealCase{-static_cast<double>(std::numeric_limits<float>::denorm_min()), "-1.40129846e-045"}));

// Every float the writer may meet gives the text of "%.8e" with a three-digit exponent, right
// aligned in 16 columns: exact ties (powers of two), integers, tenths and random bit patterns.
TEST(Zepstream, RealTextIsTheCLibraryTextWithAThreeDigitExponent) {
  auto libraryText = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8e", v);
    char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    std::snprintf(e, sizeof buf - static_cast<std::size_t>(e - buf), "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    std::string out(buf);
    if (out.size() < 16) out.insert(0, 16 - out.size(), ' ');
    return out;
  };
  std::vector<double> values;
  for (int e = -149; e < 128; e += 3)
    for (int m = 1; m < 64; ++m) values.push_back(std::ldexp(static_cast<double>(m), e));
  for (double v = 1; v < 1e10; v = v * 7 + 3) {
    values.push_back(v);
    values.push_back(-v);
    values.push_back(v * 10);
  }
  values.push_back(-0.0);
  values.push_back(999999999.0);
  values.push_back(-999999999.0);
  values.push_back(1e9);
  for (int i = -5000; i <= 5000; ++i) {
    values.push_back(static_cast<float>(i));
    values.push_back(static_cast<float>(i * 0.1));
    values.push_back(static_cast<float>(i * 0.001));
    values.push_back(static_cast<float>(i) * 1.0e6f);
  }
  // Every mantissa of a few bits at every float exponent: exact ties among them.
  for (int e = -149; e < 105; ++e)
    for (int m = 1; m < 256; m += 2) values.push_back(std::ldexp(static_cast<double>(m), e));
  std::mt19937 bits(7);
  while (values.size() < 200000) {
    const std::uint32_t u = bits();
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  int wrong = 0;
  for (double v : values) {
    char out[zepstream::kRealTextMax];
    const std::string text(out, zepstream::formatReal(v, out));
    if (text != libraryText(v) && ++wrong <= 5) ADD_FAILURE() << v << ": " << text << " / " << libraryText(v);
  }
  EXPECT_EQ(wrong, 0);
}

// Doubles that no float holds give the same text as the C library: random bit patterns of every
// exponent, subnormals, negative zero, far exponents, and decimal ties at the ninth digit.
TEST(Zepstream, DoubleTextIsTheCLibraryTextWithAThreeDigitExponent) {
  auto libraryText = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8e", v);
    char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    std::snprintf(e, sizeof buf - static_cast<std::size_t>(e - buf), "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    std::string out(buf);
    if (out.size() < 16) out.insert(0, 16 - out.size(), ' ');
    return out;
  };
  std::vector<double> values = {-0.0,   1e100,  -1e100, 1e-100, -1e-100, 1e300, 1e-300,
                                1e-310, 1e-320, 5e-324, 1e308,  0.1,     -0.7,  1.0 / 3.0};
  for (int e = -323; e <= 308; ++e) values.push_back(std::pow(10.0, e));
  // Ten-digit integers ending in 5: exact ties at the ninth digit, rounded half to even.
  for (std::int64_t n = 1000000005; n < 1000000500; n += 10) {
    values.push_back(static_cast<double>(n));
    values.push_back(-static_cast<double>(n));
    values.push_back(static_cast<double>(n) * 1024.0);
    values.push_back(static_cast<double>(n) / 1024.0);
  }
  // Halves and quarters of nine-digit integers: ties once scaled.
  for (std::int64_t n = 123456780; n < 123456800; ++n) {
    values.push_back(static_cast<double>(n) + 0.5);
    values.push_back(static_cast<double>(n) * 10.0 + 5.0);
    values.push_back((static_cast<double>(n) + 0.25) / 1e8);
  }
  std::mt19937_64 bits(11);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t u = bits();
    // Every fourth a subnormal: exponent bits cleared.
    if (i % 4 == 0) u &= ~(std::uint64_t{0x7ff} << 52);
    double d;
    std::memcpy(&d, &u, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
  }
  int wrong = 0;
  for (double v : values) {
    char out[zepstream::kRealTextMax];
    const std::string text(out, zepstream::formatReal(v, out));
    if (text != libraryText(v) && ++wrong <= 5) ADD_FAILURE() << v << ": " << text << " / " << libraryText(v);
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Zepstream, IntegerWidthsStayPendingUntilARealOrManipulator) {
  const std::string path = zsPath("ints.txt");
  zepstream s;
  ASSERT_EQ(s.open(path.c_str(), std::ios::out, 436), 0);
  s.setIntWidth(8);
  s << 1 << zepstream::wide << 2 << 3 << 1.5 << 4 << '\n';
  s << zepstream::blanks << "|" << zepstream::wide << zepstream::blanks << "|" << zepstream::width4 << 5
    << zepstream::width72 << zepstream::blanks << "|" << std::endl;
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(zsRead(path),
            "       1               2               3 1.50000000e+000       4\n"
            "        |                |   5" +
                std::string(72, ' ') + "|\n");
}

TEST(Zepstream, DefaultWidthZeroWritesUnpaddedTextUnchanged) {
  const std::string path = zsPath("plain.txt");
  zepstream s;
  ASSERT_EQ(s.open(path.c_str()), 0);
  s << "n=" << 42 << ' ' << std::string("GNODE   ") << -7 << std::endl;
  s.close();
  EXPECT_EQ(zsRead(path), "n=42 GNODE   -7\n");
}

TEST(Zepstream, EchoRightAlignsIntegersInEightColumns) {
  const std::string path = zsPath("echo.txt");
  zepstream s;
  ASSERT_EQ(s.open(path.c_str()), 0);
  s.setEcho(1);
  testing::internal::CaptureStdout();
  s << "x" << 3 << 2.0 << std::endl;
  std::string out = testing::internal::GetCapturedStdout();
  s.close();
  EXPECT_EQ(zsRead(path), "x3 2.00000000e+000\n");
  EXPECT_EQ(out, "x       3 2.00000000e+000\n");
}

TEST(Zepstream, WithoutFileOnlyEchoIsWritten) {
  zepstream s;
  EXPECT_NE(s.open((zsPath("nodir") + "/sub/x.txt").c_str()), 0);
  s.setEcho(1);
  testing::internal::CaptureStdout();
  s << "only echo" << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "only echo\n");
  // A later open starts clean.
  const std::string path = zsPath("reopen.txt");
  ASSERT_EQ(s.open(path.c_str()), 0);
  s.setEcho(0);
  s << "ok" << std::endl;
  s.close();
  EXPECT_EQ(zsRead(path), "ok\n");
}

}  // namespace

namespace {

// Files beside a replaced file: those its name's part files left by runs that ended while writing
// go, one that a run still writes (locked) stays, and files of other names stay.
TEST(Zepstream, ReplacingRemovesThePartFilesOfEndedRunsOnly) {
  const std::string dir = zsPath("stale_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  const std::string target = dir + "/Job.FEM";
  struct Case {
    const char* name;
    bool locked;
    bool stays;
  };
  const Case cases[] = {
      {"Job.FEM.part-a1B2c3", false, false},                                        // left by a killed run
      {"Job.FEM.part-zzzzzz", false, false},  {"Job.FEM.part-Q9q9Q9", true, true},  // another run writes it
      {"Job.FEM.part-short", false, true},                                          // not a part file's name
      {"Job.FEM.backup", false, true},                                              // a file of the user's
      {"Other.FEM.part-a1B2c3", false, true},                                       // another job's
      {"Job.FEM.err", false, true},
  };
  std::vector<int> held;
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    std::ofstream(path) << "partial contents\n";
    if (c.locked) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      held.push_back(fd);
    }
  }
  zepstream out;
  ASSERT_EQ(out.openReplacing(target.c_str()), 0);
  EXPECT_EQ(out.writingName().rfind(target + ".part-", 0), 0u) << out.writingName();
  // The file being written is locked: a second stream's clean-up leaves it.
  {
    zepstream other;
    ASSERT_EQ(other.openReplacing((dir + "/Job.FEM").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(out.writingName()));
  }
  out << "IEND" << std::endl;
  EXPECT_EQ(out.commit(), 0);
  EXPECT_EQ(zsRead(target), "IEND\n");
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir + "/" + c.name), c.stays) << c.name;
  for (int fd : held) ::close(fd);
  // Nothing but the listed files and the committed one is left.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 6u);
  std::filesystem::remove_all(dir);
}

// A file that is not finished goes under "<name>.incomplete", replacing one of an earlier run, and
// the named file keeps its bytes; a file that takes its name removes the incomplete one.
TEST(Zepstream, UnfinishedFileIsKeptUnderTheIncompleteName) {
  const std::string dir = zsPath("incomplete_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string target = dir + "/Job.FEM";
  std::ofstream(target) << "earlier run\n";
  std::ofstream(target + ".incomplete") << "older incomplete\n";
  {
    zepstream out;
    ASSERT_EQ(out.openReplacing(target.c_str()), 0);
    out << "GNODE" << std::endl;
    EXPECT_EQ(out.finish(), 0);
    std::string kept;
    EXPECT_EQ(out.keepIncomplete(kept), 0);
    EXPECT_EQ(kept, target + ".incomplete");
  }
  EXPECT_EQ(zsRead(target), "earlier run\n");
  EXPECT_EQ(zsRead(target + ".incomplete"), "GNODE\n");
  // Kept without finish: what was written so far goes out first.
  {
    zepstream out;
    ASSERT_EQ(out.openReplacing(target.c_str()), 0);
    out << "GCOORD" << std::endl;
    std::string kept;
    EXPECT_EQ(out.keepIncomplete(kept), 0);
  }
  EXPECT_EQ(zsRead(target + ".incomplete"), "GCOORD\n");
  // A stream written in place (nothing of its own to keep) says so.
  {
    zepstream out;
    ASSERT_EQ(out.open((dir + "/plain").c_str()), 0);
    std::string kept = "unchanged";
    EXPECT_EQ(out.keepIncomplete(kept), ENOENT);
    EXPECT_EQ(kept, "unchanged");
  }
  // A whole file takes the name and the incomplete one goes.
  {
    zepstream out;
    ASSERT_EQ(out.openReplacing(target.c_str()), 0);
    out << "IEND" << std::endl;
    EXPECT_EQ(out.finish(), 0);
    EXPECT_EQ(zsRead(target), "earlier run\n");
    EXPECT_EQ(out.commit(), 0);
  }
  EXPECT_EQ(zsRead(target), "IEND\n");
  EXPECT_FALSE(std::filesystem::exists(target + ".incomplete"));
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);  // Job.FEM and plain
  std::filesystem::remove_all(dir);
}

// A guarded stream (the FEM file) names each value that is not finite with the card it stands
// in: the card's keyword, its id (load cards: load case and node or element) and the line of its
// keyword, as an error of the run; a NaN (written as 0) is counted only. Values written to another
// stream are not counted.
TEST(Zepstream, AGuardedStreamNamesTheCardsOfValuesThatAreNotFinite) {
  const std::string dir = zsPath("guard_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  errorStream.open((dir + "/run.err").c_str());
  const int echo = errorStream.echo();
  errorStream.setEcho(0);
  zepstream message;
  {
    zepstream fem;
    ASSERT_EQ(fem.open((dir + "/job.FEM").c_str()), 0);
    fem.guardValues(true);
    // A value of another stream's message is not the FEM file's.
    message << nan << -inf;
    // Line 1: a card of finite values; lines 2-3: a node and its coordinate in one write.
    fem << "IDENT   " << 1.0 << 1.0 << 3.0 << 0.0 << '\n';
    std::string nodes = "GNODE   " + zepstream::formatReal(7.0) + zepstream::formatReal(7.0) + "\n";
    nodes += "GCOORD  " + zepstream::formatReal(7.0) + zepstream::formatReal(inf) + zepstream::formatReal(0.0) + "\n";
    fem.write(nodes.data(), nodes.size());
    // Lines 4-6: a material whose third line holds a NaN.
    fem << "MORSSOL " << 2.0 << 0.0 << 0.0 << 0.0 << std::endl;
    fem << "        " << 1.0 << 2.0 << 3.0 << 4.0 << std::endl;
    fem << "        " << nan << 6.0 << std::endl << std::flush;
    // Lines 7-8: a nodal load of load case 1 on node 5 with -infinity.
    fem << "BNLOAD  " << 1.0 << 0.0 << 0.0 << 0.0 << '\n';
    fem << "        " << 5.0 << 3.0 << -inf << 0.0 << '\n';
    fem << "IEND    " << 0.0 << '\n';
    EXPECT_EQ(fem.infiniteValues(), 2);
    EXPECT_EQ(fem.notANumberValues(), 1);
    fem.close();
    EXPECT_EQ(zsRead(dir + "/job.FEM").find("nan"), std::string::npos);
    // A guard set again starts from 0.
    fem.guardValues(true);
    EXPECT_EQ(fem.infiniteValues(), 0);
    EXPECT_EQ(fem.notANumberValues(), 0);
  }
  errorStream.close();
  errorStream.setEcho(echo);
  EXPECT_EQ(zsRead(dir + "/run.err"),
            "ERROR - The GCOORD card 7 at line 3 of the FEM file holds a value that is not finite (infinity): the FEM "
            "file cannot hold it.\n"
            "ERROR - The BNLOAD card of load case 1 on 5 at line 7 of the FEM file holds a value that is not finite "
            "(-infinity): the FEM file cannot hold it.\n");
  std::filesystem::remove_all(dir);
}

// Cards written whole are followed as cards written in pieces: their lines are counted and the
// card of a value that is not finite is named by its keyword, first field and line; text that is
// not a whole card from the start of a line is followed character by character.
TEST(Zepstream, CardsWrittenWholeAreNamedByTheirLines) {
  const std::string dir = zsPath("guard_card_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  errorStream.open((dir + "/run.err").c_str());
  const int echo = errorStream.echo();
  errorStream.setEcho(0);
  std::string expected;
  // Formatting counts a value that is not finite for the next guarded write: this text is made
  // before the guard is set, which starts the counts from 0.
  const std::string infText = zepstream::formatReal(inf);
  {
    zepstream fem;
    ASSERT_EQ(fem.open((dir + "/job.FEM").c_str()), 0);
    fem.guardValues(true);
    auto card = [&](const char* keyword, std::initializer_list<double> values, std::size_t* second) {
      std::string text = keyword;
      int i = 0;
      for (double v : values) {
        if (i > 0 && i % 4 == 0) {
          text += "\n";
          if (i == 4) *second = text.size();
          text += "        ";
        }
        text += zepstream::formatReal(v);
        ++i;
      }
      return text + "\n";
    };
    std::size_t second = 0;
    // Line 1: one line.
    std::string c = card("IDENT   ", {1.0, 1.0, 3.0, 0.0}, &second);
    fem.writeCard(c.data(), c.size(), 1, c.size());
    expected += c;
    // Lines 2-4: a card of three lines whose third holds infinity.
    c = card("GELREF1 ", {5.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, inf, 0.0, 0.0}, &second);
    fem.writeCard(c.data(), c.size(), 3, second);
    expected += c;
    // Line 5: a NaN, written as 0 and counted.
    c = card("GCOORD  ", {9.0, nan, 0.0, 0.0}, &second);
    fem.writeCard(c.data(), c.size(), 1, c.size());
    expected += c;
    // Lines 6-7: a load card of two lines; its second line is written whole but starts with blanks,
    // so it is followed as text.
    c = card("BNLOAD  ", {2.0, 0.0, 0.0, 0.0}, &second);
    fem.writeCard(c.data(), c.size(), 1, c.size());
    expected += c;
    c = "        " + zepstream::formatReal(8.0) + zepstream::formatReal(3.0) + zepstream::formatReal(-inf) + "\n";
    fem.writeCard(c.data(), c.size(), 1, c.size());
    expected += c;
    // Lines 8-9: a card in pieces after the whole ones.
    fem << "MORSSOL " << 4.0 << 0.0 << '\n';
    fem << "        " << inf << '\n';
    expected += "MORSSOL " + zepstream::formatReal(4.0) + zepstream::formatReal(0.0) + "\n        " + infText + "\n";
    EXPECT_EQ(fem.infiniteValues(), 3);
    EXPECT_EQ(fem.notANumberValues(), 1);
    fem.close();
  }
  errorStream.close();
  errorStream.setEcho(echo);
  EXPECT_EQ(zsRead(dir + "/job.FEM"), expected);
  EXPECT_EQ(zsRead(dir + "/run.err"),
            "ERROR - The GELREF1 card 5 at line 2 of the FEM file holds a value that is not finite (infinity): the "
            "FEM file cannot hold it.\n"
            "ERROR - The BNLOAD card of load case 2 on 8 at line 6 of the FEM file holds a value that is not finite "
            "(-infinity): the FEM file cannot hold it.\n"
            "ERROR - The MORSSOL card 4 at line 8 of the FEM file holds a value that is not finite (infinity): the "
            "FEM file cannot hold it.\n");
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Cards written in place in the stream's block of cards (cardRoom, putCard) keep their place among
// the stream's other writes, also across many blocks, and a value that is not finite in one of
// them is named by its card's keyword, first field and line as for cards written whole. Where
// cards take the ordinary way (no file, an echo) the stream gives no room.
TEST(Zepstream, CardsWrittenInPlaceKeepTheirPlaceAmongOtherWrites) {
  const std::string dir = zsPath("card_room_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const double inf = std::numeric_limits<double>::infinity();
  errorStream.open((dir + "/run.err").c_str());
  const int echo = errorStream.echo();
  errorStream.setEcho(0);
  std::string expected, errors;
  long lines = 0;
  // Formatting counts a value that is not finite for the next guarded write: this text is made
  // before the guard is set, which starts the counts from 0.
  const std::string infText = zepstream::formatReal(inf);
  {
    zepstream fem;
    EXPECT_EQ(fem.cardRoom(100), nullptr);
    ASSERT_EQ(fem.open((dir + "/job.FEM").c_str()), 0);
    fem.guardValues(true);
    fem.setEcho(1);
    EXPECT_EQ(fem.cardRoom(100), nullptr);
    fem.setEcho(0);
    EXPECT_EQ(fem.cardRoom(zepstream::kCardBlock + 1), nullptr);
    std::mt19937 random(20261219);
    int infinities = 0;
    // Enough cards for several blocks.
    for (int k = 1; k <= 48000; ++k) {
      const int kind = static_cast<int>(random() % 4);
      if (kind == 0) {
        // Text in pieces.
        const std::string text = "TEXT    line " + std::to_string(k) + "\n";
        fem << text.c_str();
        expected += text;
        ++lines;
        continue;
      }
      // A card of 1 to 12 values, the third of its second line infinite now and then.
      const int count = 1 + static_cast<int>(random() % 12);
      const bool infinite = count >= 7 && infinities < 10 && random() % 200 == 0;
      std::string text = "GELREF1 ";
      std::size_t second = 0;
      int cardLines = 1;
      for (int i = 0; i < count; ++i) {
        if (i > 0 && i % 4 == 0) {
          text += "\n";
          if (cardLines++ == 1) second = text.size();
          text += "        ";
        }
        const double v = i == 0 ? k : infinite && i == 6 ? inf : static_cast<double>(random() % 1000) / 8.0;
        text += zepstream::formatReal(v);
      }
      text += "\n";
      if (infinite) {
        ++infinities;
        errors += "ERROR - The GELREF1 card " + std::to_string(k) + " at line " + std::to_string(lines + 1) +
                  " of the FEM file holds a value that is not finite (infinity): the FEM file cannot hold it.\n";
      }
      if (kind == 1) {
        fem.writeCard(text.data(), text.size(), cardLines, cardLines > 1 ? second : text.size());
      } else {
        char* room = fem.cardRoom(text.size());
        ASSERT_NE(room, nullptr);
        // Its infinity was counted as it was formatted above, for the write that follows.
        std::memcpy(room, text.data(), text.size());
        fem.putCard(room + text.size(), cardLines, cardLines > 1 ? second : text.size());
      }
      expected += text;
      lines += cardLines;
      // Now and then a line of one card in place goes on as text: a value that is not finite there
      // is named by the card.
      if (kind >= 2 && cardLines == 1 && !infinite && infinities < 10 && random() % 300 == 0) {
        ++infinities;
        fem << "        " << inf << '\n';
        expected += "        " + infText + "\n";
        errors += "ERROR - The GELREF1 card " + std::to_string(k) + " at line " + std::to_string(lines) +
                  " of the FEM file holds a value that is not finite (infinity): the FEM file cannot hold it.\n";
        ++lines;
      }
    }
    fem << "IEND    " << 0.0 << '\n';
    expected += "IEND    " + zepstream::formatReal(0.0) + "\n";
    EXPECT_EQ(fem.infiniteValues(), infinities);
    EXPECT_GT(infinities, 0);
    EXPECT_EQ(fem.close(), 0);
    EXPECT_EQ(fem.cardRoom(100), nullptr);
  }
  errorStream.close();
  errorStream.setEcho(echo);
  EXPECT_GT(expected.size(), 3 * zepstream::kCardBlock);
  EXPECT_EQ(zsRead(dir + "/job.FEM"), expected);
  EXPECT_EQ(zsRead(dir + "/run.err"), errors);
  std::filesystem::remove_all(dir);
}

}  // namespace
