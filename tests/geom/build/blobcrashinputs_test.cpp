// Blobs that once crashed the geometry code, as the geometry-blob fuzz target found them: the
// evaluators, the span sampler and the break lists answer their bad-data results and read
// nothing outside the blob, whose array holds exactly its stated length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geom/build/curvebreaks.h"
#include "geom/build/knotbreaks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"

namespace {

struct CrashInput {
  const char* name;
  std::vector<int32_t> words;
  bool fits;  // whether the blob's counts lie inside it
};

const CrashInput kInputs[] = {
    // A composite whose second member states a length of 191 words in a blob of 65: its break
    // points were sampled past the blob.
    {"composite member past the blob",
     {105,         81,         52054,    0,          0,          22,  1065353216, 0,           0,          0,
      0,           1065353216, 0,        0,          0,          0,   1065353216, 0,           0,          1065353216,
      -1082130432, 2,          0,        1056964608, 1065353216, 7,   34,         106,         27,         52054,
      0,           0,          22,       1065353216, 0,          0,   2046820352, 0,           1065353216, 0,
      0,           0,          0,        1065353216, 0,          0,   1065353216, -1082130432, 1769996288, 1358954496,
      1442840576,  738197707,  0,        369098752,  0,          191, 0,          -2147483648, 63,         64,
      26624,       6912,       13325824, 16256,      0},
     false},
    // A B-spline of 4 control points whose order word asks for a knot list of about a billion
    // values: the break list allocated 4 GB before reading.
    {"B-spline order of a billion",
     {102,         45,          52054,       0,          0,       22,       0,           0,          1065353216,
      -1082130432, 4,           4,           3,          0,       0,        -2144993280, -134283264, 0,
      1065353216,  -2143354880, -2147467520, 1065353216, 0,       0,        251,         1065353216, 1073741824,
      0,           1073741824,  -1082130432, 0,          4194304, 12550144, 1065353216},
     false},
    // A curve reference (form 119) whose data start lies millions of words past the blob: its id
    // word was read there before the reference was followed.
    {"curve reference data start past the blob",
     {119, 23, 0, 0, 0, 7237376, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5},
     false},
    // A surface reference (form 1031) whose id word lies past the blob.
    {"surface reference data start past the blob",
     {1031, 28, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
     false},
    // A bundle (form 117) whose segment count asks for 12000 words in a blob of 24.
    {"bundle segment count", {117, 24, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 1, 0}, false},
    // A projected curve (form 120) whose embedded curve lies past the blob.
    {"projected curve's embedded curve",
     {120, 28, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 102, 500},
     false},
    // Hermite data (form 101) whose blob ends before its parameter range: the break list mapped
    // its stored breakpoints onto range words past the blob.
    {"Hermite blob shorter than its header", {101, 10, 0, 0, 0, 7, 2, 0, 1056964608, 1065353216}, false},
    // A surface of too few words for its header.
    {"cylinder of five words", {1014, 5, 0, 0, 0}, false},
    // A double-precision polynomial curve (form 114) whose segment count asks for thousands of
    // evenly spread breaks in a blob of 46 words: the break list was written past its end.
    {"double polynomial segment count",
     {114, 27, 52054,      -256,      255,        22,         1937401344, -2147473036, 0,        0,         0,  0,
      0,   0,  16777216,   983040,    0,          0,          0,          0,           16449280, 5963776,   0,  0,
      152, 0,  1073741824, 788529152, 1929396224, 1931439463, -139,       -1,          -1,       -1,        -1, -1,
      -1,  -1, -1,         -1,        -1,         -1,         -1,         -1,          -1,       1929379839},
     false},
    // A composite whose one member, a double-precision polynomial curve (form 114) of 26 words,
    // states 1000 segments: the composite's break list took its 1001 evenly spread breaks.
    {"composite member's segment count",
     {105, 51, 0, 0, 0,  22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          1065353216, 0,    1, 0, 1065353216, 5, 114,
      26,  0,  0, 0, 22, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1065353216, 0,          1000, 0, 0, 0,          0},
     true},
    // A composite trim surface (form 1030) whose cache lies a million words past the blob: its
    // evaluation read the records there and wrote its cache and work area.
    {"composite trim cache past the blob",
     {1030, 60, 0,       0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8,
      8,    1,  1000000, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     false},
};

TEST(BlobCrashInputs, GiveTheirBadDataResults) {
  for (const CrashInput& in : kInputs) {
    SCOPED_TRACE(in.name);
    // As the callers guarantee: the length word is the number of words the array holds.
    std::vector<int32_t> blob = in.words;
    blob[1] = static_cast<int32_t>(blob.size());
    const bool curve = blob[0] >= SGM_CURVE_FORM_FIRST && blob[0] <= SGM_CURVE_FORM_LAST;
    if (curve) {
      EXPECT_EQ(SgmCurveFormDataFits(blob.data()), in.fits);
    } else {
      EXPECT_EQ(SgmSurfaceFormDataFits(blob.data()), in.fits);
    }
    for (double t : {0.0, 0.37, 1.0}) {
      double r[36] = {};
      int status = 0;
      if (curve) {
        CrvevlDbl(blob.data(), t, 2, r, &status);
      } else {
        SrfevlDbl(blob.data(), t, 1.0 - t, 1, r, &status);
      }
      EXPECT_EQ(status, 1);
    }
    // Room for two breaks a word, then a guard that no break may reach.
    const int room = static_cast<int>(2 * blob.size() + 8);
    std::vector<float> list(static_cast<std::size_t>(room) + 4096, -7.0f);
    int count = -1;
    const float tol = 0.01f;
    CURVE_BREAK_POINTS(blob.data(), &tol, &room, &count, list.data());
    EXPECT_GE(count, 0);
    EXPECT_LE(count, room);
    EXPECT_EQ(std::count(list.begin() + room, list.end(), -7.0f), 4096);
    std::vector<float> knots(static_cast<std::size_t>(CURVE_KNOT_BREAKPOINTS_ROOM(blob.data())));
    CURVE_KNOT_BREAKPOINTS(blob.data(), &count, knots.data());
    EXPECT_LE(count, static_cast<int>(knots.size()));
    EXPECT_GE(count, 0);
  }
}

}  // namespace
