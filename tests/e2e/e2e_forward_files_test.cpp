// The forward translation of each sample deck, read into a new database: the FEM file is the
// expected one byte for byte, apart from the DATE card (date, host and user) and the beam section
// values of GBEAMG cards, which are computed in single precision and may differ in the last digit
// between optimisation levels.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Every line the same, but for GBEAMG lines whose numbers agree to single precision.
void fwdFilesExpectSame(const std::string& written, const std::string& expected) {
  const std::vector<std::string> a = e2eLinesWithoutDate(written), b = e2eLinesWithoutDate(expected);
  ASSERT_EQ(a.size(), b.size());
  std::string keyword;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!b[i].empty() && b[i][0] != ' ') keyword = b[i].substr(0, 8);
    if (a[i] == b[i]) continue;
    ASSERT_EQ(keyword, "GBEAMG  ") << "line " << i << ":\n" << a[i] << b[i];
    const std::vector<double> x = e2eNumbers(a[i]), y = e2eNumbers(b[i]);
    ASSERT_EQ(x.size(), y.size()) << a[i] << b[i];
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], y[k], 1e-6 * std::fabs(y[k])) << a[i] << b[i];
  }
}

class E2EForwardFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(E2EForwardFiles, FemFileIsTheExpectedOne) {
  const std::string deck = GetParam();
  const std::string dir = e2eTmp() + "/e2e_fwdfiles_" + deck;
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  const std::string data = std::string(KRV_TEST_DATA_DIR) + "/krv7zep/";
  std::filesystem::copy_file(data + deck + ".fem", dir + "/" + deck + ".fem");
  const std::string db = e2eNewDatabase("e2e_fwdfiles_" + deck + "/" + deck + ".db");
  ASSERT_FALSE(db.empty());
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck + ".fem"}, {}, dir);
  ASSERT_EQ(rev.status, 0) << rev.out;
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", deck + "_" + deck},
                               {"ACCOUNT=golden", "COMPUTER=host", "INSTALLATION=site", "USER=tester"}, dir);
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  std::string written;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".FEM") written = entry.path().string();
  ASSERT_FALSE(written.empty()) << fwd.out;
  const std::string expected = e2eSlurp(data + "expected/forward/" + deck + ".FEM");
  ASSERT_FALSE(expected.empty());
  fwdFilesExpectSame(e2eSlurp(written), expected);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EForwardFiles,
                         ::testing::Values("anisotropic", "beamframe", "element_loads", "groups", "laminate",
                                           "loads_model", "materials_loads", "mpc", "readerror", "roundtrip", "small"));

}  // namespace
#endif
