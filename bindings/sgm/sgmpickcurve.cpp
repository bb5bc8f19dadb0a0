/*
 * Builds a B-spline curve from the points of a pick list, stores it in the database and hands back
 * its label, as a plain number or in a pick-list variable. The C entries make blank-padded copies
 * of their texts and call the by-reference entries, which share one worker. The worker reads
 * tolerance, label and points, has the blob built and writes it, in that order. Points, scratch
 * and blob share one memory block, whose size limits what can be built. Once the worker holds
 * resources, its exits go through one cleanup step.
 */
#include "bindings/sgm/sgmpickcurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bindings/db/dbutilblt.h"
#include "bindings/kernel/kernelref.h"
#include "bindings/sgm/sgmdbref.h"
#include "geom/build/bsplinecurve.h"
#include "geom/build/bsplineinterp.h"
#include "geom/build/buildhooks.h"
#include "geom/build/closedpoints.h"
#include "geom/build/picklistpoints.h"
#include "geom/eval/geotol.h"
#include "sgm/sgmstatus.h"
#include "solidtools/pstools/pstopolist.h"
#include "utilities/blt/refstring.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/mempool.h"
#include "utilities/strings/str.h"
#include "utilities/sys/appbyref.h"
#include "utilities/sys/applist.h"

namespace {

constexpr int kPickCurveOrigin = 52054;
// Number of the preference whose flag is read in pcBuild and handed to the form 102 builder.
constexpr int kPickCurvePref = 305;

// Posts a message with filler values: one integer 0, one real 1.0 and a blank text. The result is
// dropped, so a message that cannot be shown does not change the caller's path.
void pcPost(int code) {
  const int type = 4, application = 38000000, ints[1] = {0};
  const float reals[1] = {1.0f};
  (void)MSG_TO_FORM(&code, &type, &application, ints, reals, " ", 1);
}

// Blank, "#" or "0", blank-padded.
bool pcNoLabel(const char* text, int length) {
  int first = 0, last = length;
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  // Nothing is left after trimming, which also covers a length of 0. Below, " # " counts as no
  // label, while "10" or "00" has two characters and is taken as a label list.
  if (first == last) return true;
  return last - first == 1 && (text[first] == '#' || text[first] == '0');
}

// The curve of n points into blob (room words); scratch holds scratchWords.
// 0, or a non-zero status when it cannot be built or does not fit.
int pcBuild(int n, int k, int q, int r, int closed, float tolerance, float* points, float* scratch, int scratchWords,
            int32_t* blob, int room) {
  int status = 0;
  const int zero = 0, three = 3, one = 1;
  const int pref = SGM_GET_PREF_FLAG(&kPickCurvePref);
  float start = 0.0f, end = 1.0f;
  // Open curve: the n + k knots must fit the scratch and the blob its room, both checked before a
  // builder writes.
  if (!closed) {
    if (n + k > scratchWords || GeomBsplineCurveBlobWords(n, k, 3, 0) > room) return 1;
    // With q at 0 the points go straight to the form 102 builder; otherwise a curve is
    // interpolated through them.
    if (q == 0) {
      SGM_BUILD_FORM102_FROM_POINTS(&n, &k, &zero, &r, &zero, &three, points, scratch, scratch, &zero, nullptr, &start,
                                    &end, &kPickCurveOrigin, &pref, blob, &status);
    } else {
      // The work block holds no knots: they are always computed.
      SGM_BSPLINE_CURVE_THROUGH_POINTS(&n, &k, &one, points, &r, scratch, blob, &status);
    }
    return status;
  }
  const float* first = points;
  const float* last = points + 3 * (n - 1);
  const double gap =
      std::sqrt((last[0] - first[0]) * (last[0] - first[0]) + (last[1] - first[1]) * (last[1] - first[1]) +
                (last[2] - first[2]) * (last[2] - first[2]));
  // A closed list must end where it starts. Four corners of a unit square have a gap of 1, so the
  // first is appended and n becomes 5; a list that already repeats its first point stays as it is.
  // The copy lands just past the last point, so points needs room for n + 1.
  if (gap > tolerance) {
    for (int d = 0; d < 3; ++d) points[3 * n + d] = points[d];
    ++n;
  }
  // Checked with the count less the closing point, before the call below fills the scratch.
  if (GeomClosedListWords(n - 1, k) > scratchWords) return 1;
  int count = n;
  // Count goes in as the number of points and comes back as the number now in scratch, or 0 on
  // failure. Everything after this must use count, not n.
  POINT_LIST_CHORD_PARAMS_B(&count, &k, points, scratch, &q, &r);
  if (count == 0) return 1;
  // The knots follow the points, so their place depends on the new count: with 8 points they start
  // at float 24.
  float* knots = scratch + 3 * count;
  // Interpolation works on the points in scratch, which the builder below then takes.
  if (q != 0) {
    SGM_BSPLINE_INTERPOLATE_CLOSED(&count, &k, scratch, knots, &status);
    if (status != 0) return status;
  }
  // The room is checked this late because the blob's size depends on the count that came back.
  if (GeomBsplineCurveBlobWords(count, k, 3, 0) > room) return 1;
  // 8 points with k = 4 make 12 knots.
  const int two = 2, knotCount = count + k;
  SGM_BUILD_FORM102_FROM_POINTS(&count, &k, &zero, &two, &knotCount, &three, scratch, nullptr, knots, &zero, nullptr,
                                &start, &end, &kPickCurveOrigin, &pref, blob, &status);
  return status;
}

int pickStringToGeometry(bool entryA, const char* labelList, int labelLength, const char* pointsList, int pointsLength,
                         int k, int q, int r, int s, intptr_t* word) {
  const int report = 1;
  float tolerance = 0.0f;
  // Falls back to 0.005 when the geometry tolerance cannot be read, so the closing test and the
  // write still have a value.
  if (APP_DB_GET_GEO_TOL(&report, &tolerance) != 0) tolerance = 0.005f;

  int handle = 0;
  MemWordIndex block = 0;
  // Shared exit: cleans up the list handle if one was obtained, frees the block and deletes
  // unassociated geometry, on success as well as on failure. A new return after this point must go
  // through it.
  const auto finish = [&](int value) {
    if (handle != 0) (void)LP_EVAL_CLEANUP(&handle);
    MEM_FREE_REAL(&block);
    (void)DB_DELETE_UNASSOCIATED_GEOMETRY();
    return value;
  };
  // Posts the message first, then cleans up and gives -1.
  const auto fail = [&](int code) {
    pcPost(code);
    return finish(-1);
  };

  // Stays 0 when no label is given. The database writer gets its address, and the value found
  // there afterwards is the one reported and returned.
  int label = 0;
  if (!pcNoLabel(labelList, labelLength)) {
    const int option = 3, show = 1;
    if (APP_GET_HANDLE(labelList, labelLength, &option, &show, &handle) != 0) return fail(SGM_MSG_PICK_CURVE_FAILED);
    int done = 0, status = 0;
    ASM_U_LP_GET_ENTITY_LABEL(&handle, labelList, labelLength, &done, &show, &label, &status);
    if (status != 0) return fail(SGM_MSG_PICK_CURVE_FAILED);
  }

  const int kind = 1, pointClass = 5;
  int c = 0;
  // A list that fails this check ends with 0 and no message posted here, and *word is left
  // unchanged.
  if (LIST_COUNT_CHECKED(&kind, &pointClass, pointsList, pointsLength, "Point", 5, &c) != 0) return finish(0);
  // At least k points are needed, and k must be 2 or more: 3 points with k = 4 are refused.
  if (c < k || k < 2) return fail(SGM_MSG_PICK_CURVE_FAILED);
  if (c > SGM_PICK_CURVE_MAX_POINTS) return fail(SGM_MSG_PICK_CURVE_TOO_MANY);

  const int words = SgmPickCurveWorkWords(c), noClear = 0;
  if (MEM_ALLOC_REAL(&words, &noClear, &block) != 0) return fail(SGM_MSG_PICK_CURVE_FAILED);
  // The points (room for one more), the builder's scratch, the curve.
  float* points = reinterpret_cast<float*>(MemElementAddress(block));
  // Splits the block in three. For 50 points it has 10000 words: 153 for the points with one
  // spare, 4923 for scratch and the remaining 4924 for the curve.
  const int pointWords = 3 * (c + 1), rest = words - pointWords, scratchWords = rest / 2;
  float* scratch = points + pointWords;
  int32_t* blob = MemElementAddress(block + pointWords + scratchWords);

  int capacity = c, n = 0, status = 0;
  PICK_LIST_GET_POINTS(pointsList, pointsLength, &capacity, points, &n, &status);
  if (status != 0) return fail(SGM_MSG_PICK_CURVE_FAILED);

  if (pcBuild(n, k, q, r, s, tolerance, points, scratch, scratchWords, blob, rest - scratchWords) != 0)
    return fail(SGM_MSG_PICK_CURVE_FAILED);

  // The four answers start at 0, so no overwrite or duplicate answer is carried over from an
  // earlier call.
  int overwrite = 0, refuseOverwrite = 0, duplicate = 0, refuseDuplicate = 0;
  SGM_DB_WRITE_CURVE(blob, &tolerance, &label, &overwrite, &refuseOverwrite, &duplicate, &refuseDuplicate, &status);
  if (status != 0) return fail(SGM_MSG_PICK_CURVE_FAILED);

  const int curveType = 2, none = 0, one = 1, operation = 1, quiet = 0;
  int unused = 0;
  // The curve is already stored here, so the status of the report is not tested.
  SGM_U_TOTAL_REPORT(&curveType, &none, &unused, &one, &label, &operation, &quiet, &status);

  // For entry A, *word must hold the address of a variable. Entry B reads it first: non-zero is
  // such an address, 0 asks for the label itself, so its caller must set *word before the call.
  if (entryA || *word != 0) {
    auto* cell = reinterpret_cast<SmValue*>(*word);
    (void)APP_IDS_TO_PICKLIST_VAR("CURVE", 5, &one, &label, cell);
  } else {
    *word = label;
  }
  return finish(0);
}

}  // namespace

// Total words for points, scratch and curve together, in steps: 99 points get 10000, 100 get
// 30000, 300 get 60000 and 500 get 100000. pcBuild still checks its shares, since the need also
// depends on k.
int SgmPickCurveWorkWords(int c) {
  if (c < 100) return 10000;
  if (c < 300) return 30000;
  if (c < 500) return 60000;
  return 100000;
}

int PICK_STRING_TO_GEOMETRY_A(const char* labelList, int labelLength, const char* pointsList, int pointsLength,
                              const int* k, const int* q, const int* r, const int* s, intptr_t* word) {
  return pickStringToGeometry(true, labelList, labelLength, pointsList, pointsLength, *k, *q, *r, *s, word);
}

int PICK_STRING_TO_GEOMETRY_B(const char* labelList, int labelLength, const char* pointsList, int pointsLength,
                              const int* k, const int* q, const int* r, const int* s, intptr_t* word) {
  return pickStringToGeometry(false, labelList, labelLength, pointsList, pointsLength, *k, *q, *r, *s, word);
}

namespace {

using PickCurveEntry = int (*)(const char*, int, const char*, int, const int*, const int*, const int*, const int*,
                               intptr_t*);

// A blank-padded copy of a terminated text, of the text's length (at least
// 1) plus one byte, freed with the object.
class PickCurveFortText {
 public:
  explicit PickCurveFortText(const char* text) {
    // A null text counts as empty, and an empty one becomes a single blank, which pcNoLabel reads
    // as no label.
    const char* t = text ? text : "";
    length_ = std::max(static_cast<int>(std::strlen(t)), 1);
    buffer_ = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(length_) + 1, __FILE__, __LINE__));
    if (buffer_) {
      StrCToFort(length_, t, buffer_);
      // The terminator lies beyond length(), so the by-reference entries do not count it as text.
      buffer_[length_] = '\0';
    }
  }
  // Copying is ruled out because two objects would free the same buffer.
  PickCurveFortText(const PickCurveFortText&) = delete;
  PickCurveFortText& operator=(const PickCurveFortText&) = delete;
  ~PickCurveFortText() {
    if (buffer_) MemFree(MEM_APPL_BLT, buffer_, __FILE__, __LINE__);
  }
  // Null when the allocation failed; pickCurveShim tests this before it uses the text.
  const char* data() const { return buffer_; }
  int length() const { return length_; }

 private:
  int length_ = 1;
  char* buffer_ = nullptr;
};

int pickCurveShim(PickCurveEntry entry, const char* labelList, const char* pointsList, int k, int q, int r, int s,
                  intptr_t* word) {
  // Both copies live until the entry returns. If either has no buffer, the result is -1 with no
  // message and *word unchanged.
  const PickCurveFortText label(labelList), points(pointsList);
  if (!label.data() || !points.data()) return -1;
  return entry(label.data(), label.length(), points.data(), points.length(), &k, &q, &r, &s, word);
}

}  // namespace

int PickStringToGeometryA(const char* labelList, const char* pointsList, int k, int q, int r, int s, intptr_t* word) {
  return pickCurveShim(PICK_STRING_TO_GEOMETRY_A, labelList, pointsList, k, q, r, s, word);
}

// As in the by-reference B entry, *word is input too: set it to 0 to receive the label as a
// number.
int PickStringToGeometryB(const char* labelList, const char* pointsList, int k, int q, int r, int s, intptr_t* word) {
  return pickCurveShim(PICK_STRING_TO_GEOMETRY_B, labelList, pointsList, k, q, r, s, word);
}
