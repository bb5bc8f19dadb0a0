// Whether the counts and positions of a surface blob's form data lie inside
// its stated length.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/eval/evrec/evrecordeval.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/eval/geosurfmore.h"
#include "geom/eval/geotessurf.h"

namespace {

// Words of a surface header: the form data start at the next word (a plane has none).
constexpr long long kSrfHeaderWords = SGM_SURFACE_HEADER_LENGTH - 1;

// The form data check; without gridCells a power grid's cell entries are left to the evaluation
// that reads them, in nested surfaces too.
bool srfFormDataFits(const int32_t* blob, bool gridCells);

// The form data of one blob: its words from the data start to the stated length.
class SrfFits {
 public:
  SrfFits(const int32_t* d, long long words, bool gridCells) : d_(d), words_(words), gridCells_(gridCells) {}

  // The first n words lie inside the data.
  bool has(long long n) const { return n >= 0 && n <= words_; }
  // A count or position that cannot exceed the data's words (and keeps products from overflowing).
  bool count(long long c) const { return c <= words_; }
  long long at(long long i) const { return d_[i]; }

  // A nested curve blob at data word `at` (from 0): its header inside, its stated length at least
  // a header's and inside, and its own form data fitting it.
  bool curveAt(long long at) const {
    if (at < 0 || !has(at + SGM_CURVE_HEADER_LENGTH)) return false;
    const long long length = d_[at + 1];
    return length >= SGM_CURVE_HEADER_LENGTH && has(at + length) && SgmCurveFormDataFits(d_ + at);
  }
  // A nested surface blob at data word `at`, likewise.
  bool surfaceAt(long long at) const {
    if (at < 0 || !has(at + kSrfHeaderWords)) return false;
    const long long length = d_[at + 1];
    return length >= kSrfHeaderWords && has(at + length) && srfFormDataFits(d_ + at, gridCells_);
  }
  // A Hermite parameter map at word `at`: b breakpoints, then four values a segment.
  bool hermiteMapAt(long long at) const {
    if (!has(at + 1)) return false;
    const long long b = d_[at];
    return b >= 2 && count(b) && has(at + 1 + b + 4 * (b - 1));
  }
  // A form-1003 grid (kinds 1 to 4; kind 5 reads the whole blob).
  bool gridFits() const {
    if (!has(3)) return false;
    const long long kind = d_[0];
    if (kind == 4) {
      const long long nu = d_[1], nv = d_[2];
      if (!count(nu) || !count(nv)) return false;
      return nu < 2 || nv < 2 || has(3 + nu + nv + 12 * nu * nv);
    }
    if (kind < 1 || kind > 3) return true;
    const long long nu = d_[1], nv = d_[2];
    if (!count(nu) || !count(nv)) return false;
    return nu < 2 || nv < 2 || has(3 + nu + nv + 48 * (nu - 1) * (nv - 1));
  }
  // A composite trim surface (forms 1030 and 1034), whose evaluation writes its cache and work
  // area: the projection record (12 words), the work area (16 words) and the cache with its n
  // records inside the data; the base (record 0, always read in place) and every member held in
  // place a surface blob inside the data that is no composite trim itself.
  bool compositeTrimFits() const {
    if (!has(8)) return false;
    const long long proj = d_[2], work = d_[3], n = d_[4], c = d_[5];
    if (proj < 0 || !has(proj + 12) || work < 0 || !has(work + 16)) return false;
    if (n < 1 || !count(n) || c < 0 || !has(c + 12 + 10 * n)) return false;
    const auto inPlace = [this](long long at) {
      if (at < 0 || !has(at + kSrfHeaderWords)) return false;
      const long long length = d_[at + 1], form = d_[at];
      return length >= kSrfHeaderWords && has(at + length) && form != SGM_SURFACE_FORM_COMPOSITE_TRIM &&
             form != SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM;
    };
    for (long long j = 0; j < n; ++j) {
      const int32_t* rec = d_ + c + 12 + 10 * j;
      if ((j == 0 || rec[0] != 0) && !inPlace(rec[3])) return false;
    }
    // The cached member, when it is one held in place.
    return d_[c + 4] == 0 || d_[c + 6] == 0 || inPlace(d_[c + 5]);
  }

 private:
  const int32_t* d_;
  long long words_;
  bool gridCells_;
};

// Kind 5 of form 1003 (the Hermite grid read by whole-blob positions): the grid points' doubles
// and the three coordinate blocks of segment values inside the blob's length.
bool srfLdpGridFits(const int32_t* blob, long long length) {
  const long long hl = blob[5];
  if (hl + 2 > length) return false;
  const long long A = blob[hl], B = blob[hl + 1];
  if (A > length || B > length) return false;
  if (A < 2 || B < 2) return true;
  const long long d0 = (A + B + hl + 103) / 2;
  const long long e1 = 2 * (d0 + 3 * A * B);
  const long long S = 2 * (A - 1) * B + 2 * A * (B - 1) + 4 * (A - 1) * (B - 1);
  // Grid points: doubles at words 2 (d0 - 3) onward, three a point.
  return d0 >= 3 && 2 * (d0 - 3 + 3 * A * B) <= length && e1 + 3 * S <= length;
}

// A tessellation: the triangle table and every vertex a triangle names inside the record.
bool srfTessellationFits(const int32_t* d, long long words, int vertexBytes) {
  if (words < 5) return false;
  const long long n = d[1], vOffset = d[2], tOffset = d[3], bytes = 4 * words;
  // Records the evaluator refuses itself.
  if (n <= 0 || vOffset < 0 || tOffset < 0) return true;
  if (tOffset % 4 != 0 || tOffset > bytes || n > (bytes - tOffset) / 56) return false;
  if (vOffset > bytes) return false;
  const long long vertices = (bytes - vOffset) / vertexBytes;
  const auto* table = reinterpret_cast<const unsigned char*>(d) + tOffset;
  for (long long t = 0; t < n; ++t)
    for (int e = 0; e < 3; ++e) {
      int32_t v;
      std::memcpy(&v, table + 56 * t + 4 * (7 + e), sizeof v);
      if (v < 0 || v >= vertices) return false;
    }
  return true;
}

bool srfFormDataFits(const int32_t* blob, bool gridCells) {
  // The header's words are read by every evaluation, and the form data start within the length.
  const long long length = blob[1];
  if (length < kSrfHeaderWords) return false;
  const long long start = static_cast<long long>(blob[5]) - 1;
  if (start < kSrfHeaderWords || start > length) return false;
  const long long words = length - start;
  const int32_t* d = blob + start;
  const SrfFits f(d, words, gridCells);
  switch (blob[0]) {
    case SGM_SURFACE_FORM_BSPLINE: {
      if (!f.has(5)) return false;
      const long long a = d[0], b = d[1], k = d[2], c = d[3], e = d[4] == 1 ? 1 : 0;
      if (!f.count(a) || !f.count(b) || !f.count(k) || !f.count(c)) return false;
      if (k < 1 || c < 1 || a < k || b < c) return true;
      return f.has(5 + a + k + b + c + e * a * b + 3 * a * b);
    }
    case SGM_SURFACE_FORM_TRIMMED: {
      // Loop count, the parent's position (from 1) and the trimming box, then the parent.
      if (!f.has(6)) return false;
      const long long at = static_cast<long long>(d[1]) - 1, loops = d[0];
      if (at < 6 || !f.surfaceAt(at)) return false;
      // The loops' trim points (a count and twelve words a point) lie before the parent.
      if (!f.count(loops)) return false;
      long long p = 6;
      for (long long k = 0; k < loops; ++k) {
        if (p >= at) return false;
        const long long n = d[p];
        if (!f.count(n)) return false;
        p += 1 + 12 * std::max(n, 0LL);
      }
      return p <= at;
    }
    case SGM_SURFACE_FORM_PATCH_NETWORK:
    case SGM_SURFACE_FORM_CYLINDRICAL:
      if (f.has(1) && d[0] == 5) return blob[0] == SGM_SURFACE_FORM_CYLINDRICAL || srfLdpGridFits(blob, length);
      return f.gridFits();
    case SGM_SURFACE_FORM_REVOLUTION:
      // Axis point and direction, the angle range, then the generatrix.
      return f.curveAt(8);
    case SGM_SURFACE_FORM_RULED: {
      if (!f.has(1)) return false;
      long long pos1 = 2;
      if (d[0] == 0) {
        if (!f.hermiteMapAt(1)) return false;
        const long long b = d[1], second = 5 * b - 2;
        if (!f.hermiteMapAt(second)) return false;
        pos1 = 5 * b + 5 * static_cast<long long>(d[second]) - 4;
      }
      if (!f.curveAt(pos1 - 1)) return false;
      return f.curveAt(pos1 - 1 + d[pos1]);
    }
    case SGM_SURFACE_FORM_TABULATED:
      return f.curveAt(3);
    case SGM_SURFACE_FORM_BEZIER_NET: {
      if (!f.has(5)) return false;
      const long long fu = d[0], h = d[1], g = d[2], l = d[3], stride = d[4] == 1 ? 4 : 3;
      if (!f.count(fu) || !f.count(h) || !f.count(g) || !f.count(l)) return false;
      if (fu < 1 || h < 1 || g < 1 || l < 1) return true;
      return f.has(5 + (g + 1) + (l + 1) + fu + h + stride * (g * (fu - 1) + 1) * (l * (h - 1) + 1));
    }
    case SGM_SURFACE_FORM_MAPPED:
    case SGM_SURFACE_FORM_OVER_PARAMETRISED: {
      // The parameter map's four sides and corners, then the base surface at word d[0].
      if (!f.has(1)) return false;
      long long p = 1;
      for (int side = 0; side < 4; ++side) {
        if (!f.has(p + 1)) return false;
        const long long m = d[p];
        if (!f.count(m)) return false;
        p += m < 1 ? 2 : 1 + (m + 1) + 8 * m;
      }
      if (!f.has(p + 8)) return false;
      return d[0] >= p + 8 && f.surfaceAt(d[0]);
    }
    case SGM_SURFACE_FORM_BEZIER_PATCH:
      return f.has(48);
    case SGM_SURFACE_FORM_COONS: {
      // Positions (from 1) of the four boundary curves and of the twelve corner reals.
      if (!f.has(5)) return false;
      for (int k = 0; k < 4; ++k)
        if (!f.curveAt(static_cast<long long>(d[k]) - 1)) return false;
      const long long corners = static_cast<long long>(d[4]) - 1;
      return corners >= 5 && f.has(corners + 12);
    }
    case SGM_SURFACE_FORM_OFFSET:
      if (!f.has(3)) return false;
      return d[0] != 1 || (d[1] > 3 && f.surfaceAt(static_cast<long long>(d[1]) - 1));
    case SGM_SURFACE_FORM_CYLINDER:
    case SGM_SURFACE_FORM_CONE:
    case SGM_SURFACE_FORM_SPHERE:
      return f.has(1);
    case SGM_SURFACE_FORM_TORUS:
      return f.has(6);
    case SGM_SURFACE_FORM_ELLIPSOID:
      return f.has(3);
    case SGM_SURFACE_FORM_FRAME_CONE:
    case SGM_SURFACE_FORM_FRAME_TORUS:
      return f.has(14);
    case SGM_SURFACE_FORM_FRAME_SPHERE:
      return f.has(13);
    case SGM_SURFACE_FORM_POWER_GRID: {
      // Cell counts, then a directory entry of four words a cell: the coefficients' position in
      // doubles (from 1) and the two orders, 3 p q doubles.
      if (!f.has(2)) return false;
      const long long a = d[0], b = d[1];
      if (!f.count(a) || !f.count(b)) return false;
      if (a < 1 || b < 1) return true;
      if (!f.has(4 * a * b + 2)) return false;
      if (!gridCells) return true;
      for (long long k = 1; k <= a * b; ++k) {
        const int32_t* entry = d + 4 * k - 2;
        const long long offset = entry[0], p = entry[2], q = entry[3];
        if (offset < 1 || !f.count(offset) || !f.count(p) || !f.count(q)) return false;
        if (p >= 1 && q >= 1 && !f.has(2 * (offset - 1) + 6 * p * q)) return false;
      }
      return true;
    }
    case SGM_SURFACE_FORM_POWER_SPLINE: {
      if (!f.has(5)) return false;
      const long long ku = d[0], kv = d[1], mu = d[2], mv = d[3], stride = d[4] == 1 ? 4 : 3;
      if (!f.count(ku) || !f.count(kv) || !f.count(mu) || !f.count(mv)) return false;
      if (ku < 1 || kv < 1 || mu < 2 || mv < 2) return true;
      return f.has(5 + mu + mv + stride * ku * kv * (mu - 1) * (mv - 1));
    }
    case SGM_SURFACE_FORM_TWO_RAIL_SWEEP:
      // Kind, the second rail's and the profile's positions from word 16, the frame, the rails.
      if (!f.has(1)) return false;
      if (d[0] == 0 || d[0] == 1) {
        // Kinds 0 and 1: the profile at word 14 (or 5) and the path right after it.
        const long long at = d[0] == 0 ? 14 : 5;
        return f.curveAt(at) && f.curveAt(at + static_cast<long long>(d[at + 1]));
      }
      if (!f.has(16)) return false;
      if (d[0] < 2) return true;
      return f.curveAt(16) && d[1] > 0 && f.curveAt(16 + static_cast<long long>(d[1])) && d[2] > 0 &&
             f.curveAt(16 + static_cast<long long>(d[2]));
    case SGM_SURFACE_FORM_RECORD:
      return f.has(5);
    case SGM_SURFACE_FORM_REFERENCE:
      // The referenced surface's id, the second data word.
      return f.has(2);
    case SGM_SURFACE_FORM_TESSELLATED:
      return srfTessellationFits(d, words, 40);
    case SGM_SURFACE_FORM_TESSELLATED_V2:
      return srfTessellationFits(d, words, 48);
    case SGM_SURFACE_FORM_FILLET: {
      // Three curves one after the other.
      long long at = 0;
      for (int k = 0; k < 3; ++k) {
        if (!f.curveAt(at)) return false;
        at += d[at + 1];
      }
      return true;
    }
    case SGM_SURFACE_FORM_FENCE: {
      if (!f.has(5)) return false;
      if (d[0] < 1 || d[0] > 5) return true;
      if (d[0] != 5) return f.surfaceAt(3);
      const long long m = d[4];
      if (!f.count(m)) return false;
      if (m < 1) return true;
      return f.has(5 + (m + 1) + 12 * m) && d[3] > 5 + (m + 1) + 12 * m &&
             f.surfaceAt(static_cast<long long>(d[3]) - 1);
    }
    case SGM_SURFACE_FORM_ON_SOLID: {
      // A solid inline at word d[2] (from 1), or its id there.
      if (!f.has(3)) return false;
      const long long r = d[0], p = d[2];
      if (p < 1 || !f.has(p)) return false;
      if (r >= 10) return true;
      // The solid whole inside, its length word covering at least its words up to the data start.
      if (p < 4 || !f.has(p - 1 + 6)) return false;
      const long long solidLength = d[p];
      return solidLength >= 6 && f.has(p - 1 + solidLength);
    }
    case SGM_SURFACE_FORM_EXTRUDED:
      return f.curveAt(8);
    case SGM_SURFACE_FORM_GENERALIZED_COONS: {
      // Four boundary records, the correction patch, then four curves.
      long long at = 96;
      for (int k = 0; k < 4; ++k) {
        if (!f.curveAt(at)) return false;
        at += d[at + 1];
      }
      return true;
    }
    case SGM_SURFACE_FORM_CURVE_INTERPOLATING: {
      if (!f.has(1)) return false;
      const long long n = d[0];
      if (n < 2 || n > SGM_SURFACE_MAX_SECTIONS) return true;
      // The section parameters, then per section two slopes and its curve.
      long long at = 1 + n;
      for (long long k = 0; k < n; ++k) {
        if (!f.curveAt(at + 2)) return false;
        at += 2 + d[at + 3];
      }
      return true;
    }
    case SGM_SURFACE_FORM_SWEEP_NORMAL:
      return f.curveAt(2);
    case SGM_SURFACE_FORM_COMPOSITE_TRIM:
    case SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM:
      return f.compositeTrimFits();
    default:
      return true;
  }
}

bool srfFinite(const int32_t* w, long long from, long long to) {
  for (long long i = from; i < to; ++i) {
    float x;
    std::memcpy(&x, w + i, sizeof x);
    if (!std::isfinite(x)) return false;
  }
  return true;
}

}  // namespace

bool SgmSurfaceFormDataFits(const int32_t* blob) { return srfFormDataFits(blob, true); }

bool SgmSurfaceFormDataFitsForEvaluation(const int32_t* blob) { return srfFormDataFits(blob, false); }

bool SgmSurfaceRealsFinite(const int32_t* blob) {
  if (!SgmSurfaceFormDataFits(blob)) return false;
  // The placement and the parameter ranges.
  if (!srfFinite(blob, 6, 22)) return false;
  const int32_t* d = blob + blob[5] - 1;
  switch (blob[0]) {
    case SGM_SURFACE_FORM_BSPLINE: {
      const long long a = d[0], b = d[1], k = d[2], c = d[3], e = d[4] == 1 ? 1 : 0;
      if (k < 1 || c < 1 || a < k || b < c) return true;
      return srfFinite(d, 5, 5 + a + k + b + c + e * a * b + 3 * a * b);
    }
    case SGM_SURFACE_FORM_TRIMMED:
      return srfFinite(d, 2, 6) && SgmSurfaceRealsFinite(d + d[1] - 1);
    case SGM_SURFACE_FORM_PATCH_NETWORK: {
      const long long kind = d[0], nu = d[1], nv = d[2];
      if (kind == 4 && nu >= 2 && nv >= 2) return srfFinite(d, 3, 3 + nu + nv + 12 * nu * nv);
      if (kind >= 1 && kind <= 3 && nu >= 2 && nv >= 2) return srfFinite(d, 3, 3 + nu + nv + 48 * (nu - 1) * (nv - 1));
      return true;
    }
    case SGM_SURFACE_FORM_REVOLUTION:
    case SGM_SURFACE_FORM_EXTRUDED:
      return srfFinite(d, 0, 8) && SgmCurveRealsFinite(d + 8);
    case SGM_SURFACE_FORM_TABULATED:
      return srfFinite(d, 0, 3) && SgmCurveRealsFinite(d + 3);
    case SGM_SURFACE_FORM_BEZIER_NET: {
      const long long fu = d[0], h = d[1], g = d[2], l = d[3], stride = d[4] == 1 ? 4 : 3;
      if (fu < 1 || h < 1 || g < 1 || l < 1) return true;
      return srfFinite(d, 5, 5 + (g + 1) + (l + 1) + fu + h + stride * (g * (fu - 1) + 1) * (l * (h - 1) + 1));
    }
    case SGM_SURFACE_FORM_BEZIER_PATCH:
      return srfFinite(d, 0, 48);
    case SGM_SURFACE_FORM_OFFSET:
      return d[0] != 1 || (srfFinite(d, 2, 3) && SgmSurfaceRealsFinite(d + d[1] - 1));
    case SGM_SURFACE_FORM_CYLINDER:
    case SGM_SURFACE_FORM_CONE:
    case SGM_SURFACE_FORM_SPHERE:
      return srfFinite(d, 0, 1);
    case SGM_SURFACE_FORM_TORUS:
      return srfFinite(d, 0, 6);
    case SGM_SURFACE_FORM_ELLIPSOID:
      return srfFinite(d, 0, 3);
    case SGM_SURFACE_FORM_FRAME_CONE:
    case SGM_SURFACE_FORM_FRAME_TORUS:
      return srfFinite(d, 0, 14);
    case SGM_SURFACE_FORM_FRAME_SPHERE:
      return srfFinite(d, 0, 13);
    case SGM_SURFACE_FORM_POWER_SPLINE: {
      const long long ku = d[0], kv = d[1], mu = d[2], mv = d[3], stride = d[4] == 1 ? 4 : 3;
      if (ku < 1 || kv < 1 || mu < 2 || mv < 2) return true;
      return srfFinite(d, 5, 5 + mu + mv + stride * ku * kv * (mu - 1) * (mv - 1));
    }
    default:
      return true;
  }
}
