// Part names back from the names of saved part files.
#include "solidtools/pstools/psfilename.h"

#include <gtest/gtest.h>

#include <string>

namespace psfilename_test {
namespace {

// Each name goes through both strippers on its own copy, because they edit the buffer in place.
TEST(PsFileName, SavedFileNamesGiveTheirPartNames) {
  struct Case {
    const char* in;
    // The directory goes too, but a plain extension stays: "/tmp/part.x_t" gives "part.x_t", and
    // "a-psb-ps0001" loses only "-ps0001".
    const char* suffixStripped;
    const char* extensionStripped;
  } cases[] = {
      {"/work/models/wing_new__TKV_P_version_xmt__xmt2.xmt_txt", "wing", "wing_new__TKV_P_version_xmt__xmt2"},
      {".\\wing-ps0007.xmt_txt", "wing", "wing-ps0007"},
      {"/tmp/part.x_t", "part.x_t", "part"},
      {"plain", "plain", "plain"},
      {"a-psb-ps0001", "a-psb", "a-psb-ps0001"},
      {"disk:[dir]name.x", "name.x", "name"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string a = c.in, b = c.in;
    // Makes the terminator one of the string's own characters, so even the empty name has a
    // writable byte.
    a.push_back('\0'), b.push_back('\0');
    PsStripTransmitSuffix(a.data());
    PsStripExtensionAndDirectory(b.data());
    // Compared as C strings, since an in-place cut leaves the std::string's size unchanged.
    EXPECT_STREQ(a.c_str(), c.suffixStripped) << c.in;
    EXPECT_STREQ(b.c_str(), c.extensionStripped) << c.in;
  }
}

}  // namespace
}  // namespace psfilename_test
