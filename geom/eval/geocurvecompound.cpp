// Curve forms built from other geometry: composite, curve on a surface,
// offset and projected curves; the involute of a circle.
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/evrec/evrecordeval.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"

namespace {

// Blob words are 32-bit integers whose bits may hold a float, so a real is read by copying the
// bits rather than converting the integer's value, then widened to double. The index counts from
// 0, as in the blob, and is not checked here, so callers pass data whose size has been tested.
double compoundReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// The units digit of an order is the derivative count, while order / 10 asks a bundle for further
// member curves. The result is clamped to 0..3: order 12 gives 2, order 7 gives 3 and a negative
// order gives 0.
int compoundDerivatives(int order) {
  const int m = order % 10;
  return m < 0 ? 0 : (m > 3 ? 3 : m);
}

// The two carrier forms hold another surface inside their own data, which SgmBlobResolveBaseF
// steps down to. The two point-only forms are asked for points alone by CrvevlDblForm110, which
// then builds derivatives from differences.
constexpr int32_t kCompoundSurfaceFormCarrier1008 = 1008;
constexpr int32_t kCompoundSurfaceFormCarrier1037 = 1037;
constexpr int32_t kCompoundSurfaceFormPointOnly1036 = 1036;
constexpr int32_t kCompoundSurfaceFormPointOnly1042 = 1042;

}  // namespace

// Picks the first member whose end breakpoint is at least t, so a shared breakpoint belongs to the
// earlier member. With two members and breakpoints 0, 1, 3, t = 1 gives member 1 and t = 1.5 gives
// member 2. A t before the range gives member 1 and one past it the last member. The count must be
// at least 1, which SgmCompositeDataFits establishes.
int CrvevlDblForm105Member(const int32_t* data, double t, const int32_t** member) {
  const int n = data[0];
  int i = n;
  for (int k = 1; k <= n; ++k)
    if (t <= compoundReal(data, k + 1)) {
      i = k;
      break;
    }
  *member = data + data[n + 1 + i] - 1;
  // The index counts from 1, so it is also the data word of the member's start breakpoint, with
  // its end in the word after; CrvevlDblForm105 relies on this.
  return i;
}

namespace {
// The kind word is included in the count, and kinds other than 2 and 3 take the ellipse's size.
// The fit test and the finiteness test both use this, so they agree on where a conic ends.
long long conicDataWords(int32_t kind) { return kind == 3 ? 12 : kind == 2 ? 11 : 10; }
}  // namespace

// Zero means there is no usable form data, either because it would begin inside the header or
// because it would begin past the blob's end. A blob of 28 words with 22 in word 5 starts its data
// at index 21 and has 7 words. The subtraction is done in 64 bits so that an extreme word 5 cannot
// overflow.
long long SgmCurveDataWords(const int32_t* blob) {
  const long long length = blob[1], start = static_cast<long long>(blob[5]) - 1;
  if (start < SGM_CURVE_HEADER_LENGTH - 1 || start >= length) return 0;
  return length - start;
}

// Bounds are measured against the blob's own length in word 1, so the caller must guarantee that
// this many words can be read. Within a case, the words holding counts or positions are tested
// before they are read, and only then are sizes computed from them. A true result means the reads
// stay inside, not that the evaluation will succeed.
bool SgmCurveFormDataFits(const int32_t* blob) {
  // The header's words up to the range and the cached length are read by every evaluation.
  if (blob[1] < SGM_CURVE_HEADER_LENGTH) return false;
  const long long words = SgmCurveDataWords(blob);
  if (words < 1) return false;
  const int32_t* d = blob + blob[5] - 1;
  // True when the first `n` words of the form data lie inside the blob; counts beyond the
  // blob's words never fit (and keep the products below from overflowing).
  const auto has = [words](long long n) { return n >= 0 && n <= words; };
  // Negative counts pass this upper bound, so every case that uses it also needs its own lower
  // bound before a count enters a size.
  const auto count = [words](long long c) { return c <= words; };
  switch (blob[0]) {
    case SGM_CURVE_FORM_HERMITE:
    case SGM_CURVE_FORM_POWER: {
      // Segment count m, m + 1 breakpoints, 12 words a segment.
      const long long m = d[0];
      return m >= 1 && count(m) && has(1 + (m + 1) + 12 * m);
    }
    case SGM_CURVE_FORM_NURBS: {
      if (!has(4)) return false;
      const long long nc = d[0], k = d[1], dims = d[2], w = d[3] == 1 ? 1 : 0;
      if (!count(nc) || !count(k) || !count(dims)) return false;
      // Counts the evaluator refuses itself.
      if (k < 1 || nc < k || dims < 1) return true;
      // Four leading words, nc + k reals, nc more when word 3 is 1, then nc points of dims values.
      // With nc = 4, k = 4, dims = 3 and no flag that makes 4 + 8 + 12 = 24 words.
      return has(4 + nc + k + w * nc + nc * dims);
    }
    case SGM_CURVE_FORM_ARC:
    case SGM_CURVE_FORM_LINE:
      return has(6);
    case SGM_CURVE_FORM_COMPOSITE:
      return SgmCompositeDataFits(d, words);
    case SGM_CURVE_FORM_CONIC:
      // Kind, then an ellipse's 9 reals, a hyperbola's 10 (its branch word) or a parabola's 11.
      return has(1) && has(conicDataWords(d[0]));
    case SGM_CURVE_FORM_POLYLINE: {
      if (!has(2)) return false;
      const long long stride = d[0], n = d[1];
      if (!count(stride) || !count(n)) return false;
      if (n < 2 || stride < 3) return true;
      // Breakpoints from word 2, then n vertices of `stride` words (three coordinates read).
      return has(n + 2 + stride * (n - 1) + 3);
    }
    case SGM_CURVE_FORM_RATIONAL_BEZIER: {
      if (!has(3)) return false;
      const long long k = d[0], m = d[1], stride = 3 + (d[2] == 1 ? 1 : 0);
      if (!count(k) || !count(m)) return false;
      if (k < 1 || m < 1) return true;
      // Neighbouring segments share their joining point, so m segments of k points take (k - 1) *
      // m + 1 points: two segments with k = 4 hold 7, not 8.
      return has(m + k + 4 + stride * ((k - 1) * m + 1));
    }
    case SGM_CURVE_FORM_BEZIER:
      return has(12);
    case SGM_CURVE_FORM_INVOLUTE:
      return has(3);
    case SGM_CURVE_FORM_OFFSET: {
      // The base curve at data word data[0] (from 1), whole inside the blob after the offset's
      // own first word.
      if (!has(1)) return false;
      const long long at = static_cast<long long>(d[0]) - 1;
      if (at < 1 || !has(at + SGM_CURVE_HEADER_LENGTH)) return false;
      const long long baseLength = d[at + 1];
      return baseLength >= SGM_CURVE_HEADER_LENGTH && has(at + baseLength);
    }
    case SGM_CURVE_FORM_RECORD:
      // The evaluator record's handle and its two arguments.
      return has(5);
    case SGM_CURVE_FORM_BUNDLE: {
      // Segment and member counts, m + 1 breakpoints, twelve words a member and segment.
      if (!has(2)) return false;
      const long long m = d[0], members = d[1];
      if (!count(m) || !count(members)) return false;
      if (m < 1 || members < 1) return true;
      return has(m + 3 + 12 * members * m);
    }
    case SGM_CURVE_FORM_PROJECTED: {
      // The plane (and the direction), then the embedded curve whole inside the blob.
      const long long at = d[0] == 1 ? 5 : 8;
      if (!has(at + SGM_CURVE_HEADER_LENGTH)) return false;
      const long long length = d[at + 1];
      // The embedded blob must lie inside this one's data, so each recursion works on a strictly
      // shorter blob and must end.
      return length >= SGM_CURVE_HEADER_LENGTH && has(at + length) && SgmCurveFormDataFits(d + at);
    }
    case SGM_CURVE_FORM_REFERENCE:
      // The referenced curve's id, the second data word.
      return has(2);
    case SGM_CURVE_FORM_ON_SURFACE: {
      // Kind and the surface's position (from 1), then the iso-line's direction and value or the
      // parameter-plane segments; a carried surface whole inside the blob, else its id there.
      if (!has(4)) return false;
      const long long kind = d[0], at = static_cast<long long>(d[1]) - 1;
      if (kind != 1 && kind != 2 && kind != 11 && kind != 12) return true;
      // The units digit of the kind tells an iso-line (1) from a curve given in the parameter
      // plane (2); the tens digit tells a surface named by id from one carried in the data.
      if (kind % 10 == 2) {
        const long long m = d[2];
        if (!count(m)) return false;
        // Three leading words, m + 1 breakpoints and eight words a segment: two segments need 22
        // words.
        if (m >= 1 && !has(m + 4 + 8 * m)) return false;
      }
      if (at < 4 || !has(at + 1)) return false;
      if (kind > 10) return true;
      // A surface's header takes 27 words (a plane has no data beyond it).
      if (!has(at + SGM_SURFACE_HEADER_LENGTH - 1)) return false;
      const long long surfaceLength = d[at + 1];
      return surfaceLength >= SGM_SURFACE_HEADER_LENGTH - 1 && has(at + surfaceLength) &&
             SgmSurfaceFormDataFits(d + at);
    }
    case SGM_CURVE_FORM_DOUBLE_POLY: {
      const long long m = d[0];
      if (!count(m)) return false;
      if (m < 1) return true;
      if (!has(2 * m + 2)) return false;
      // Each segment's doubles: three coordinates of k coefficients from its 1-based position.
      for (long long j = 1; j <= m; ++j) {
        const long long pos = d[2 * j], k = d[2 * j + 1];
        if (pos < 1 || k < 1) continue;
        // Positions count doubles from 1 while sizes count words, hence the factor 2. Position 4
        // with k = 4 skips 6 words and takes 3 * 4 * 2 = 24, so 30 words must be present.
        if (!count(pos) || !count(k) || !has(2 * (pos - 1) + 6 * k)) return false;
      }
      return true;
    }
    case SGM_CURVE_FORM_POLY: {
      if (!has(3)) return false;
      const long long k = d[0], nb = d[1], stride = 3 + (d[2] == 1 ? 1 : 0);
      if (!count(k) || !count(nb)) return false;
      if (k < 1 || nb < 2) return true;
      return has(nb + 3 + stride * k * (nb - 1));
    }
    default:
      return true;
  }
}

// The fit test comes first because the ranges below are built from counts in the data. Integer
// words such as counts and kinds are left out, since their bits are not reals. For a form not
// listed, only the placement and the range are examined.
bool SgmCurveRealsFinite(const int32_t* blob) {
  if (!SgmCurveFormDataFits(blob)) return false;
  const auto finite = [](const int32_t* w, long long from, long long to) {
    for (long long i = from; i < to; ++i) {
      float f;
      std::memcpy(&f, w + i, sizeof f);
      if (!std::isfinite(f)) return false;
    }
    return true;
  };
  // The placement and the parameter range.
  if (!finite(blob, 6, 20)) return false;
  const int32_t* d = blob + blob[5] - 1;
  switch (blob[0]) {
    case SGM_CURVE_FORM_HERMITE:
    case SGM_CURVE_FORM_POWER:
      return finite(d, 1, 1 + (d[0] + 1LL) + 12LL * d[0]);
    case SGM_CURVE_FORM_NURBS: {
      const long long nc = d[0], k = d[1], dims = d[2], w = d[3] == 1 ? 1 : 0;
      if (k < 1 || nc < k || dims < 1) return true;
      return finite(d, 4, 4 + nc + k + w * nc + nc * dims);
    }
    case SGM_CURVE_FORM_ARC:
    case SGM_CURVE_FORM_LINE:
      return finite(d, 0, 6);
    case SGM_CURVE_FORM_BEZIER:
      return finite(d, 0, 12);
    case SGM_CURVE_FORM_CONIC:
      return finite(d, 1, conicDataWords(d[0]));
    case SGM_CURVE_FORM_POLYLINE: {
      const long long stride = d[0], n = d[1];
      if (n < 2 || stride < 3) return true;
      if (!finite(d, 2, 2 + n)) return false;
      // Only the three coordinates of a vertex are tested; further words of a longer stride are
      // not read as reals here.
      for (long long i = 0; i < n; ++i)
        if (!finite(d, n + 2 + stride * i, n + 2 + stride * i + 3)) return false;
      return true;
    }
    case SGM_CURVE_FORM_RATIONAL_BEZIER: {
      const long long k = d[0], m = d[1], stride = 3 + (d[2] == 1 ? 1 : 0);
      if (k < 1 || m < 1) return true;
      return finite(d, 3, m + k + 4 + stride * ((k - 1) * m + 1));
    }
    case SGM_CURVE_FORM_POLY: {
      const long long k = d[0], nb = d[1], stride = 3 + (d[2] == 1 ? 1 : 0);
      if (k < 1 || nb < 2) return true;
      return finite(d, 3, nb + 3 + stride * k * (nb - 1));
    }
    case SGM_CURVE_FORM_COMPOSITE: {
      const long long n = d[0];
      if (!finite(d, 1, n + 2)) return false;
      // The recursion applies the full fit test to each member, which the composite's own fit test
      // does not do, so a member with form data too short for its form also gives false.
      for (long long i = 1; i <= n; ++i)
        if (!SgmCurveRealsFinite(d + d[n + 1 + i] - 1)) return false;
      return true;
    }
    default:
      return true;
  }
}

// Checks the table and the extent of each member, not the contents of a member's form. The table
// takes 2n + 2 words: two members need 6. Member positions count from 1 at the composite's first
// data word and are not required to be ordered or distinct.
bool SgmCompositeDataFits(const int32_t* data, long long words) {
  if (words < 1) return false;
  const long long n = data[0];
  // The count, n + 1 breakpoints and n member positions.
  if (n < 1 || 2 * n + 2 > words) return false;
  for (long long i = 1; i <= n; ++i) {
    const long long at = static_cast<long long>(data[n + 1 + i]) - 1;
    if (at < 0 || at + SGM_CURVE_HEADER_LENGTH > words) return false;
    const int32_t* member = data + at;
    if (member[1] < SGM_CURVE_HEADER_LENGTH || at + member[1] > words) return false;
    // The member's own data: at least its first two words.
    if (SgmCurveDataWords(member) < 2) return false;
  }
  return true;
}

// The return value says whether the blob is a composite, not whether its members could be read: 1
// with an empty list marks a composite whose data do not fit. The pointers lead into the blob and
// last only as long as it does. The list is cleared in every case.
int SgmCurveCompositeMembers(const int32_t* blob, std::vector<const int32_t*>* members) {
  members->clear();
  if (!blob || blob[0] != SGM_CURVE_FORM_COMPOSITE) return 0;
  const long long words = SgmCurveDataWords(blob);
  if (words == 0) return 1;
  const int32_t* data = blob + blob[5] - 1;
  if (!SgmCompositeDataFits(data, words)) return 1;
  const int n = data[0];
  members->reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) members->push_back(data + data[n + 1 + i] - 1);
  return 1;
}

void CrvevlDblForm105(const int32_t* data, long long words, double t, int order, double* result, int* status) {
  *status = 0;
  if (!SgmCompositeDataFits(data, words)) {
    *status = 1;
    return;
  }
  const int32_t* member = nullptr;
  const int i = CrvevlDblForm105Member(data, t, &member);
  const double b = compoundReal(data, i), h = compoundReal(data, i + 1) - b;
  // A member spanning no parameter range has no local parameter, and h divides both the parameter
  // and the derivatives below.
  if (h == 0.0) {
    *status = 1;
    return;
  }
  // A bundle must hold every member curve the order asks for: order 21 wants 3 blocks, so a bundle
  // of 2 gives status 1 instead of a partly filled result.
  if (member[0] == SGM_CURVE_FORM_BUNDLE && (member + member[5] - 1)[1] < order / 10 + 1) {
    *status = 1;
    return;
  }
  // The member is evaluated over its own normalised parameter. For breakpoints 2 and 4, t = 3
  // becomes 0.5; a t outside the composite's range extends the first or last member.
  CrvevlDbl(member, (t - b) / h, order, result, status);
  if (*status != 0) return;
  const int m = compoundDerivatives(order);
  const int blocks = CrvevlDblBlocks(member, order);
  // By the chain rule the k-th derivative with respect to t is the member's divided by h to the
  // power k; with h = 2 the second derivative is divided by 4. Every block a bundle wrote is
  // scaled, so result must have room for 12 doubles a block.
  for (int blk = 0; blk < blocks; ++blk) {
    double f = 1.0;
    for (int k = 1; k <= m; ++k) {
      f *= h;
      for (int c = 0; c < 3; ++c) result[12 * blk + 3 * k + c] /= f;
    }
  }
}

// References are followed first, then at most one trimmed or carrier layer is taken off. A trimmed
// surface gives its base's position counted from 1 in data word 1, a carrier gives an offset
// counted from 0 in word 0. The base is written only on success and points into existing storage,
// not a copy.
int SgmBlobResolveBaseF(const int32_t* blob, const int32_t** base) {
  if (blob == nullptr || base == nullptr) return 1;
  const int32_t* s = blob;
  if (const int st = GeomEvalBaseSurface(blob, &s)) return st;
  if (s == nullptr) return 1;
  const int32_t* data = s + s[5] - 1;
  if (s[0] == SGM_SURFACE_FORM_TRIMMED)
    s = data + data[1] - 1;
  else if (s[0] == kCompoundSurfaceFormCarrier1008 || s[0] == kCompoundSurfaceFormCarrier1037)
    s = data + data[0];
  *base = s;
  return 0;
}

int SgmBlobResolveBaseShim(const int32_t* blob, MemWordIndex* index) {
  const int32_t* base = nullptr;
  const int st = SgmBlobResolveBaseF(blob, &base);
  // The pointer becomes a word index relative to the memory base. A null index asks for the status
  // alone, and on failure the index keeps its old value.
  if (st == 0 && index != nullptr) *index = MemWordIndexOf(base, MemBaseAddress());
  return st;
}

// An iso-line takes its derivatives straight from the surface's partials. The other kinds evaluate
// a curve in (u, v), evaluate the surface there and combine both by the chain rule, or difference
// nearby points for the point-only surface forms.
void CrvevlDblForm110(int32_t* data, double t, int order, double* result, int* status) {
  const int kind = data[0], j = data[1];
  const bool carried = kind == 1 || kind == 2;
  if (kind != 1 && kind != 2 && kind != 11 && kind != 12) {
    *status = 1;
    return;
  }
  *status = 0;
  const int m = compoundDerivatives(order);
  // The carried surface starts at data + j - 1, so this is word 24 of its header. The write is why
  // data is not const, and it is not undone here.
  if (carried && (t < 0.0 || t > 1.0)) data[j + 23] = 1;
  const int32_t* surface = data + j - 1;
  if (!carried) {
    if (const int st = GeomEvalSurfaceById(data[j - 1], &surface)) {
      *status = st;
      return;
    }
  }
  double s[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  if (kind % 10 == 1) {
    const double c = compoundReal(data, 3);
    // With word 2 equal to 1, u is held at c and t runs along v; otherwise v is held and t runs
    // along u.
    const bool alongV = data[2] == 1;
    if (alongV)
      SrfevlDbl(surface, c, t, m, s, &st);
    else
      SrfevlDbl(surface, t, c, m, s, &st);
    if (st == 1) {
      *status = 1;
      return;
    }
    // In the surface result the partials start at 6 for u, 9 for v, 12 for uu and 15 for vv; the
    // pair along the running parameter is taken.
    const int d1 = alongV ? 9 : 6, d2 = alongV ? 15 : 12;
    for (int c3 = 0; c3 < 3; ++c3) {
      result[c3] = s[c3];
      if (m >= 1) result[3 + c3] = s[d1 + c3];
      if (m >= 2) result[6 + c3] = s[d2 + c3];
      if (m >= 3) result[9 + c3] = 0.0;
    }
    return;
  }
  double uv[8] = {};
  UV_HERMITE_CURVE_EVAL_DBL(data, &t, &m, uv, &st);
  if (st != 0) {
    *status = st;
    return;
  }
  // On a closed direction the parameter has period 1, so 1.25 becomes 0.25. The 0.0001 margin
  // keeps values lying on the seam up to rounding from jumping to the other side. At most one
  // period is added or removed.
  const int closedU = surface[22], closedV = surface[23];
  for (int c = 0; c < 2; ++c) {
    const int closed = c == 0 ? closedU : closedV;
    if (closed == 1 && uv[c] > 1.0001)
      uv[c] -= 1.0;
    else if (closed == 1 && uv[c] < -0.0001)
      uv[c] += 1.0;
  }
  int surfaceOrder = m >= 2 ? 3 : m;
  const int32_t* resolved = nullptr;
  if (const int rs = SgmBlobResolveBaseF(surface, &resolved)) {
    // A carried reference that cannot be followed is a plain failure.
    *status = carried && surface[0] == SGM_SURFACE_FORM_REFERENCE ? 1 : rs;
    return;
  }
  const bool byDifferences =
      resolved[0] == kCompoundSurfaceFormPointOnly1036 || resolved[0] == kCompoundSurfaceFormPointOnly1042;
  if (byDifferences) surfaceOrder = 0;
  SrfevlDbl(resolved, uv[0], uv[1], surfaceOrder, s, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  for (int c = 0; c < 3; ++c) result[c] = s[c];
  if (m == 0) return;
  if (byDifferences) {
    // Samples lie on both sides of t, except near an end, where both steps point inwards so that
    // neither sample leaves the range 0 to 1.
    double h1 = -0.001, h2 = 0.001;
    if (t <= 0.001)
      h1 = 0.001, h2 = 0.002;
    else if (t >= 0.999)
      h1 = -0.001, h2 = -0.002;
    double p1[12] = {}, p2[12] = {};
    // The nested calls ask for order 0, which returns before this block, so the recursion is one
    // level deep. They write to their own buffers because result still holds the point at t.
    CrvevlDblForm110(data, t + h1, 0, p1, status);
    if (*status == 1) return;
    CrvevlDblForm110(data, t + h2, 0, p2, status);
    if (*status == 1) return;
    for (int c = 0; c < 3; ++c) {
      // Each slope is about f' + h * f'' / 2, so the mean gives the first derivative and the
      // scaled difference the second. For f = t * t at 0.5 the slopes are 0.999 and 1.001, giving
      // 1 and 2.
      const double d1 = (p1[c] - result[c]) / h1, d2 = (p2[c] - result[c]) / h2;
      result[3 + c] = (d1 + d2) / 2.0;
      if (m >= 2) result[6 + c] = 2.0 * (d1 - d2) / (h1 - h2);
      if (m >= 3) result[9 + c] = 0.0;
    }
    return;
  }
  const double u1 = uv[2], v1 = uv[3], u2 = uv[4], v2 = uv[5], u3 = uv[6], v3 = uv[7];
  const double *su = s + 6, *sv = s + 9, *suu = s + 12, *svv = s + 15, *suv = s + 18;
  for (int c = 0; c < 3; ++c) {
    result[3 + c] = su[c] * u1 + sv[c] * v1;
    if (m >= 2) result[6 + c] = suu[c] * u1 * u1 + 2.0 * suv[c] * u1 * v1 + svv[c] * v1 * v1 + su[c] * u2 + sv[c] * v2;
    if (m >= 3)
      result[9 + c] = su[c] * u3 + sv[c] * v3 + 3.0 * suu[c] * u1 * u2 + 3.0 * suv[c] * (u2 * v1 + u1 * v2) +
                      3.0 * svv[c] * v1 * v2;
  }
}

// Moves the base point by a distance d along the unit vector of axis x tangent. The base must
// already hold one derivative more than asked for, up to the third, because the normal itself
// depends on the tangent.
void OFFSET_CURVE_EVAL_DBL(const int32_t* data, const double* t, const double* base, const int* n, double* out,
                           int* status) {
  const double* c1 = base + 3;
  const double* c2 = base + 6;
  const double* c3 = base + 9;
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double axis[3] = {compoundReal(data, 3), compoundReal(data, 4), compoundReal(data, 5)};
  auto cross = [&axis](const double* b, double* r) {
    r[0] = axis[1] * b[2] - axis[2] * b[1];
    r[1] = axis[2] * b[0] - axis[0] * b[2];
    r[2] = axis[0] * b[1] - axis[1] * b[0];
  };
  const double e = std::sqrt(dot(c1, c1));
  // A vanishing first derivative leaves no tangent, and a tangent parallel to the axis, tested
  // below, leaves no offset direction; both give status 1 before any division.
  if (e <= 1e-36) {
    *status = 1;
    return;
  }
  const double tan[3] = {c1[0] / e, c1[1] / e, c1[2] / e};
  double dir[3];
  cross(tan, dir);
  const double dl = std::sqrt(dot(dir, dir));
  if (dl <= 1e-36) {
    *status = 1;
    return;
  }
  const double nrm[3] = {dir[0] / dl, dir[1] / dl, dir[2] / dl};
  double t1[3] = {}, t2[3] = {}, n1[3] = {}, n2[3] = {};
  if (*n >= 1) {
    // Differentiating tangent * e = c1 gives these formulas: tc2 is the rate of change of the
    // speed e, and t1c2 + tc3 below is its second derivative.
    const double tc2 = dot(tan, c2);
    for (int c = 0; c < 3; ++c) t1[c] = (c2[c] - tan[c] * tc2) / e;
    cross(t1, n1);
    if (*n >= 2) {
      const double t1c2 = dot(t1, c2), tc3 = dot(tan, c3);
      for (int c = 0; c < 3; ++c) t2[c] = (c3[c] - 2.0 * t1[c] * tc2 - tan[c] * (t1c2 + tc3)) / e;
      cross(t2, n2);
    }
  }
  const int law = data[1], reparam = data[2];
  const double x = *t;
  double d = 0.0, dd = 0.0, ddd = 0.0;
  if (law == 1) {
    d = compoundReal(data, 6);
  } else if (law == 2) {
    double sp = 1.0, s = x;
    if (reparam == 1) {
      const double a3 = compoundReal(data, 10), a2 = compoundReal(data, 11), a1 = compoundReal(data, 12),
                   a0 = compoundReal(data, 13);
      s = ((a3 * x + a2) * x + a1) * x + a0;
      sp = 3.0 * a3 * x * x + 2.0 * a2 * x + a1;
    }
    const double d0 = compoundReal(data, 6), s0 = compoundReal(data, 7), d1 = compoundReal(data, 8),
                 s1 = compoundReal(data, 9);
    // Linear between d0 at s0 and d1 at s1: distances 1 and 3 over 0 to 1 give 1.5 at s = 0.25,
    // with slope 2.
    d = d0 + (d1 - d0) * (s - s0) / (s1 - s0);
    dd = sp * (d1 - d0) / (s1 - s0);
  } else {
    double s = x;
    if (reparam != 2) {
      const double a3 = compoundReal(data, 8), a2 = compoundReal(data, 9), a1 = compoundReal(data, 10),
                   a0 = compoundReal(data, 11);
      s = ((a3 * x + a2) * x + a1) * x + a0;
    }
    const int p = data[6];
    if (p < 1 || p > 3) {
      *status = 1;
      return;
    }
    double lawValues[12] = {};
    int st = 0;
    // The distance is coordinate p of another curve, whose position counts from 1 at the offset's
    // data. Order 2 is needed because the second derivative of the result uses that of the
    // distance. With p = 2 the values are items 1, 4 and 7.
    CrvevlDbl(data + data[7] - 1, s, 2, lawValues, &st);
    if (st != 0) {
      *status = st;
      return;
    }
    d = lawValues[p - 1], dd = lawValues[3 + p - 1], ddd = lawValues[6 + p - 1];
  }
  *status = 0;
  // Product rule on d * nrm, with dd and ddd the derivatives of the distance and n1 and n2 those
  // of the normal.
  for (int c = 0; c < 3; ++c) {
    out[c] = base[c] + d * nrm[c];
    if (*n >= 1) out[3 + c] = c1[c] + dd * nrm[c] + d * n1[c];
    if (*n >= 2) out[6 + c] = c2[c] + ddd * nrm[c] + 2.0 * dd * n1[c] + d * n2[c];
    if (*n >= 3) out[9 + c] = 0.0;
  }
}

void CrvevlDblForm113(const int32_t* data, double t, int order, double* result, int* status) {
  const int m = compoundDerivatives(order);
  double base[12] = {};
  // One derivative more than asked for is needed, so even a plain point takes the base's tangent.
  // The evaluators supply at most three, hence the cap. The order stays below 10, so 12 doubles
  // are enough even for a bundle.
  CrvevlDbl(data + data[0] - 1, t, m + 1 < 3 ? m + 1 : 3, base, status);
  if (*status > 0) return;
  OFFSET_CURVE_EVAL_DBL(data, &t, base, &m, result, status);
}

void CrvevlDblForm120(const int32_t* data, double t, int order, double* result, int* status) {
  const int m = compoundDerivatives(order);
  const bool alongNormal = data[0] == 1;
  const int nAt = alongNormal ? 1 : 4;
  const double nv[3] = {compoundReal(data, nAt), compoundReal(data, nAt + 1), compoundReal(data, nAt + 2)};
  const double dist = compoundReal(data, nAt + 3);
  double a[3] = {nv[0], nv[1], nv[2]};
  // Along the normal the divisor stays 1, which takes the stored normal to be of unit length.
  double s = 1.0;
  if (!alongNormal) {
    a[0] = compoundReal(data, 1), a[1] = compoundReal(data, 2), a[2] = compoundReal(data, 3);
    s = nv[0] * a[0] + nv[1] * a[1] + nv[2] * a[2];
    // A direction parallel to the plane never meets it, so there is no projection.
    if (s == 0.0) {
      *status = 1;
      return;
    }
  }
  double c[12] = {};
  CrvevlDbl(data + (alongNormal ? 5 : 8), t, m, c, status);
  if (*status != 0) return;
  for (int k = 0; k <= m; ++k) {
    const double* ck = c + 3 * k;
    double f = nv[0] * ck[0] + nv[1] * ck[1] + nv[2] * ck[2];
    // The plane's distance is constant and so enters the point only, not the derivatives. For
    // normal and direction (0, 0, 1) and distance 2, the point (1, 1, 5) has f = 3 and lands on
    // (1, 1, 2).
    if (k == 0) f -= dist;
    for (int q = 0; q < 3; ++q) result[3 * k + q] = ck[q] - (f / s) * a[q];
  }
  *status = 0;
}

// Closed-form involute in the plane z = 0, with A the circle's radius and the angle th linear in
// t, so each derivative brings another factor B. At th = 0 the curve starts on the circle at (A,
// 0, 0) and its first derivative vanishes, so callers cannot take a tangent from it there.
void CrvevlDblForm121(const int32_t* data, double t, int order, double* result, int* status) {
  const int m = compoundDerivatives(order);
  const double A = compoundReal(data, 0), th0 = compoundReal(data, 1), B = compoundReal(data, 2);
  const double th = th0 + B * t, c = std::cos(th), s = std::sin(th);
  result[0] = A * (c + th * s), result[1] = A * (s - th * c), result[2] = 0.0;
  if (m >= 1) result[3] = A * B * th * c, result[4] = A * B * th * s, result[5] = 0.0;
  if (m >= 2) result[6] = A * B * B * (c - th * s), result[7] = A * B * B * (s + th * c), result[8] = 0.0;
  if (m >= 3) {
    const double b3 = A * B * B * B;
    result[9] = b3 * (-2.0 * s - th * c), result[10] = b3 * (2.0 * c - th * s), result[11] = 0.0;
  }
  *status = 0;
}
