// Geometry blobs from outside: each input is a blob's words, handed to the toolkit's script
// built-ins in a script real array of exactly its size (the blob's length word as the input has
// it), and to the evaluators and break-point routines directly (the length word set to the
// input's word count, as the callers inside the program guarantee).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "bindings/sgm/sgmtoolkitblt.h"
#include "geom/build/knotbreaks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfbreaks.h"
#include "sgm/toolkit/sgmbreakpoints.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/message/message.h"

namespace {

// Most words of a blob taken from one input.
constexpr std::size_t kFuzzBlobMostWords = 4096;

void fuzzBlobQuiet(const char*) {}

// The built-ins that take a curve or surface blob, on the global array fzb.
const char kFuzzBlobCalls[] =
    "sgm_curve_evaluate(fzb, 0.37, 1, fzr, fzst)\n"
    "sgm_curve_evaluate(fzb, 1.0, 3, fzr, fzst)\n"
    "sgm_curve_convert_u_to_s(fzb, 3, [0.0, 0.5, 1.0], fzs, fzst)\n"
    "sgm_curve_convert_s_to_u(fzb, 3, [0.0, 0.25, 1.0], fzs, fzst)\n"
    "sgm_boxcrv2(fzb, fzbx)\n"
    "sgm_boxsrf(fzb, fzbx)\n"
    "sgm_surface_evaluate(fzb, 0.3, 0.6, 1, fzr, fzst)\n"
    "sgm_surface_evaluate(fzb, 0.0, 1.0, 2, fzr, fzst)\n"
    "sgm_nearest_point_on_curve([1.0, 2.0, 0.5], fzb, fzd, fzp)\n"
    "sgm_nearest_point_on_surface([1.0, 2.0, 0.5], fzb, fzd, fzd2, fzr)\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  SmInit();
  // The toolkit's built-ins that the calls below use.
  SgmBltToolkitRegister();
  UiSetMessageHook(fuzzBlobQuiet);
  UiSetInfoHook(fuzzBlobQuiet);
  SmExecString("REAL fzr(36), fzs(3), fzbx(6), fzp(3), fzd, fzd2\nINTEGER fzst\n", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t words = std::min(size / 4, kFuzzBlobMostWords);
  if (words < 2) return 0;
  // Through the built-ins: the array holds the input's words and no more.
  SmSymbDeleteGlobal("fzb");
  SmExecString(("REAL fzb(" + std::to_string(words) + ")\n").c_str(), nullptr);
  if (SmValue* cell = SmSymbFindGlobal("fzb")) {
    std::memcpy(SmSymbDataPtr(cell), data, words * 4);
    SmExecString(kFuzzBlobCalls, nullptr);
  }
  // Directly: the blob's length word is its word count.
  std::vector<std::int32_t> blob(words);
  std::memcpy(blob.data(), data, words * 4);
  blob[1] = static_cast<std::int32_t>(words);
  const float params[] = {0.0f, 0.37f, 1.0f};
  for (float t : params) {
    float result[36] = {};
    double dresult[36] = {};
    int status = 0;
    const int order = 1;
    SGM_CURVE_EVALUATE(blob.data(), &t, &order, result, &status);
    CrvevlDbl(blob.data(), t, 2, dresult, &status);
    SgmSurfaceEvaluate(blob.data(), t, 1.0f - t, 1, result, &status);
  }
  {
    std::vector<float> list(static_cast<size_t>(CURVE_KNOT_BREAKPOINTS_ROOM(blob.data())));
    int count = 0;
    CURVE_KNOT_BREAKPOINTS(blob.data(), &count, list.data());
  }
  {
    // Room for a break at every word of the blob.
    std::vector<float> list(2 * kFuzzBlobMostWords + 8);
    const float tol = 0.01f;
    const int room = static_cast<int>(list.size());
    int count = 0;
    CURVE_BREAK_POINTS(blob.data(), &tol, &room, &count, list.data());
    CURVE_BREAK_POINTS_E1(blob.data(), &tol, &room, &count, list.data());
  }
  {
    // At most 200 break values a direction.
    const int most = 200;
    std::vector<float> work(2 * most);
    const float tol = 0.01f;
    int nu = 0, nv = 0, failed = 0;
    SURFACE_BREAK_POINTS(blob.data(), &tol, &most, &nu, &nv, work.data(), &failed);
  }
  return 0;
}
