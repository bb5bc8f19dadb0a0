// FEM output stream: real and integer columns, manipulators, echo.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "trans/krv7zep/stream/zepstream.h"

namespace {

std::string zsPath(const std::string& name) {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  mkdir(dir.c_str(), 0755);
  return dir + "/zepstream_" + name;
}

std::string zsRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
                    RealCase{static_cast<double>(std::numeric_limits<float>::quiet_NaN()), " 0.00000000e+000"}));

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
