// A cutting curve that leaves the surface and comes back would cut it more
// than once: the split refuses it with a status of its own and a message
// naming the piece, whether one piece of a composite curve runs out past a
// side and back, the curve leaves in one piece and comes back in a later
// one, or a single curve does. The same curves kept inside the square split
// it into pieces of the areas worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/sgmsurface.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "utilities/message/message.h"

namespace splitreenter_test {
namespace {

std::vector<std::string>& messages() {
  static std::vector<std::string> list;
  return list;
}

// Collects the messages about the cutting curve written while a test runs
// (other services may write their own on the same channel).
class SplitReentry : public ixtest::NearestHookTest {
 protected:
  void SetUp() override {
    NearestHookTest::SetUp();
    messages().clear();
    saved_ = UiSetMessageHook([](const char* text) {
      if (std::string(text).find("cutting curve") != std::string::npos) messages().push_back(text);
    });
  }
  void TearDown() override {
    UiSetMessageHook(saved_);
    messages().clear();
    NearestHookTest::TearDown();
  }
  UiTextHook saved_ = nullptr;
};

struct Split {
  int status = -1;
  double areas[2] = {0, 0};
};

// The plane square [0, 4] x [0, 4] split by the curve.
Split split(const std::vector<int32_t>& curve) {
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  std::vector<int32_t> out(static_cast<size_t>(SplitSurfaceOutWords(plane.data())), 0);
  const float tol = 1e-5f;
  Split s;
  SPLIT_SURFACE_BY_CURVE(plane.data(), curve.data(), &tol, out.data(), &s.status);
  if (s.status != 0) return s;
  const int32_t* pieces[2] = {out.data(), out.data() + out[1]};
  for (int k = 0; k < 2; ++k) s.areas[k] = ixtest::ownArea(pieces[k]);
  return s;
}

using tktest::arc;
using tktest::composite;
using tktest::kPi;
using tktest::line;

TEST_F(SplitReentry, RefusedWithItsOwnStatusAndMessage) {
  const struct {
    const char* what;
    std::vector<int32_t> curve;
    const char* message;
  } cases[] = {
      {"a piece that runs out past the bottom and back",
       composite({line(-0.5, 0.5, 0, 1, 0.5, 0), arc(1.0, kPi, 2 * kPi, 2, 0.5), line(3, 0.5, 0, 4.5, 0.5, 0)}),
       "Piece 2 of the cutting curve leaves the surface and comes back: the surface is not split."},
      {"out in one piece, along outside in the next, back in the one after",
       composite({line(-0.5, 2, 0, 1.5, 2, 0), line(1.5, 2, 0, 1.5, -0.5, 0), line(1.5, -0.5, 0, 2.5, -0.5, 0),
                  line(2.5, -0.5, 0, 2.5, 2, 0), line(2.5, 2, 0, 4.5, 2, 0)}),
       "Piece 4 of the cutting curve leaves the surface and comes back: the surface is not split."},
      {"out at the end of one piece, back at the start of the next",
       composite({line(-0.5, 2, 0, 2, -0.5, 0), line(2, -0.5, 0, 4.5, 2, 0)}),
       "Piece 2 of the cutting curve leaves the surface and comes back: the surface is not split."},
      {"a single arc out past the bottom and back", arc(1.2, 0.8 * kPi, 2.2 * kPi, 2, 0.3),
       "The cutting curve leaves the surface and comes back: the surface is not split."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages().clear();
    EXPECT_EQ(split(c.curve).status, SPLIT_CURVE_REENTERS);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], c.message);
  }
}

// The same shapes kept inside the square: the lower piece is the strip
// under the line less the half disc (or the notch) the cut takes out.
TEST_F(SplitReentry, TheSameCutsInsideSplit) {
  const struct {
    const char* what;
    std::vector<int32_t> curve;
    double lower;
  } cases[] = {
      {"a half circle dipping to 0.5",
       composite({line(-0.5, 1.5, 0, 1, 1.5, 0), arc(1.0, kPi, 2 * kPi, 2, 1.5), line(3, 1.5, 0, 4.5, 1.5, 0)}),
       4 * 1.5 - kPi / 2},
      {"a notch down to 0.5",
       composite({line(-0.5, 2, 0, 1.5, 2, 0), line(1.5, 2, 0, 1.5, 0.5, 0), line(1.5, 0.5, 0, 2.5, 0.5, 0),
                  line(2.5, 0.5, 0, 2.5, 2, 0), line(2.5, 2, 0, 4.5, 2, 0)}),
       4 * 2 - 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Split s = split(c.curve);
    ASSERT_EQ(s.status, 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_NEAR(std::fabs(s.areas[0]) + std::fabs(s.areas[1]), 16.0, 1e-4);
    EXPECT_NEAR(std::min(std::fabs(s.areas[0]), std::fabs(s.areas[1])), c.lower, 1e-3);
  }
}

}  // namespace
}  // namespace splitreenter_test
