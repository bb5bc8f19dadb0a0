// Modeller session state of the geometry layer: the roll-back mark of the
// solid-modelling kernel, the cached curve interval, the thin wrappers of
// kernel calls and the kernel's start and stop at database open and close.
#include "sgm/sgmps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "geom/math/blobheader.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmfacets.h"
#include "sgm/sgmparttag.h"

namespace {

// One partition delta: its mark, state flags and its bytes in 1024-byte
// chunks.
struct DeltaChunk {
  // Bytes filled so far; the writer appends at this offset.
  int used = 0;
  char data[1024] = {};
};
// A record is filled during the open that creates it, closed, and from then on can only be
// reopened for reading or deleted. The open flag guards each of these transitions.
struct DeltaRecord {
  int mark = 0;
  int open = 0;
  int reading = 0;
  std::vector<std::unique_ptr<DeltaChunk>> chunks;
  std::size_t current = 0;  // current chunk (index; chunks.size() when none)
  int readPos = 0;
};

constexpr int kDeltaBadKey = 565;
constexpr int kDeltaNoMemory = 901;
constexpr int kDeltaReadPastEnd = 1082;

// State shared by the functions below through one static instance. Zero in rollbackMark means no
// mark, and zero in intervalCurve means an empty interval cache.
struct SgmPsSession {
  int rollbackMark = 0;
  bool deltaTable = false;
  std::vector<std::unique_ptr<DeltaRecord>> deltas;  // slot i holds key i + 1
  int intervalCurve = 0;
  double interval[2] = {0.0, 0.0};
};
SgmPsSession& sgmPsSession() {
  static SgmPsSession s;
  return s;
}

// The record of a key, or null when the key names no record.
DeltaRecord* deltaRecord(int key) {
  auto& d = sgmPsSession().deltas;
  if (key <= 0 || key > static_cast<int>(d.size())) return nullptr;
  return d[static_cast<std::size_t>(key - 1)].get();
}

}  // namespace

// Takes the first free slot, so keys of deleted records are used again. With all ten initial slots
// taken, the table doubles to 20 and the new key is 11.
int SgmPsDeltaOpenForWrite(int mark, int* key) {
  if (!key) return kDeltaBadKey;
  *key = 0;
  SgmPsSession& s = sgmPsSession();
  if (!s.deltaTable) return kDeltaBadKey;
  auto slot = std::find(s.deltas.begin(), s.deltas.end(), nullptr);
  // The position is kept as an index because the resize below invalidates the iterator.
  std::size_t index = static_cast<std::size_t>(slot - s.deltas.begin());
  try {
    // Doubling relies on the table never being empty, which SgmPsDeltaTable ensures by starting
    // with ten slots.
    if (slot == s.deltas.end()) s.deltas.resize(s.deltas.size() * 2);
    auto rec = std::make_unique<DeltaRecord>();
    rec->mark = mark;
    rec->open = 1;
    s.deltas[index] = std::move(rec);
  } catch (const std::bad_alloc&) {
    return kDeltaNoMemory;
  }
  *key = static_cast<int>(index) + 1;
  return 0;
}

// Rewinds to the first byte, so a closed record can be read any number of times.
int SgmPsDeltaOpenForRead(int key) {
  DeltaRecord* r = deltaRecord(key);
  if (!r || r->open) return kDeltaBadKey;
  r->open = 1;
  r->reading = 1;
  r->current = 0;
  r->readPos = 0;
  return 0;
}

int SgmPsDeltaClose(int key) {
  DeltaRecord* r = deltaRecord(key);
  if (!r || !r->open) return kDeltaBadKey;
  r->open = 0;
  return 0;
}

// Splits the bytes over the chunks: 1500 bytes written to an empty record fill the first chunk
// with 1024 and put 476 in the second. When memory runs out, the bytes already copied stay in the
// record.
int SgmPsDeltaWrite(int key, int nBytes, const char* bytes) {
  DeltaRecord* r = deltaRecord(key);
  if (!r || !r->open || r->reading || nBytes < 0 || (nBytes > 0 && !bytes)) return kDeltaBadKey;
  try {
    if (r->chunks.empty()) {
      r->chunks.push_back(std::make_unique<DeltaChunk>());
      r->current = 0;
    }
    while (nBytes > 0) {
      DeltaChunk& c = *r->chunks[r->current];
      const int n = std::min(nBytes, 1024 - c.used);
      std::memcpy(c.data + c.used, bytes, static_cast<std::size_t>(n));
      c.used += n;
      bytes += n;
      nBytes -= n;
      // The next chunk is added as soon as one fills, so writing exactly 1024 bytes leaves a
      // second, empty chunk behind.
      if (c.used == 1024) {
        r->chunks.push_back(std::make_unique<DeltaChunk>());
        r->current = r->chunks.size() - 1;
      }
    }
  } catch (const std::bad_alloc&) {
    return kDeltaNoMemory;
  }
  return 0;
}

// Continues from where the previous read stopped. A null buffer skips the bytes: the position
// advances and nothing is copied.
int SgmPsDeltaRead(int key, int nBytes, char* buffer) {
  DeltaRecord* r = deltaRecord(key);
  if (!r || !r->open || !r->reading || nBytes < 0) return kDeltaBadKey;
  while (nBytes > 0) {
    // The move to the next chunk waits until more bytes are wanted, so a read ending exactly on a
    // chunk boundary succeeds.
    if (r->readPos == 1024) {
      ++r->current;
      r->readPos = 0;
    }
    if (r->current >= r->chunks.size()) return kDeltaReadPastEnd;
    const int n = std::min(nBytes, 1024 - r->readPos);
    if (buffer) {
      std::memcpy(buffer, r->chunks[r->current]->data + r->readPos, static_cast<std::size_t>(n));
      buffer += n;
    }
    r->readPos += n;
    nBytes -= n;
  }
  return 0;
}

// An open record is refused. Resetting the slot frees the chunks and makes the key available to
// the next open for writing.
int SgmPsDeltaDelete(int key) {
  DeltaRecord* r = deltaRecord(key);
  if (!r || r->open) return kDeltaBadKey;
  sgmPsSession().deltas[static_cast<std::size_t>(key - 1)].reset();
  return 0;
}

// Also creates the table, without which SgmPsDeltaOpenForWrite refuses all requests. Returns 1
// when the table was newly made and 0 when it already existed or could not be allocated.
int SgmPsRegisterDeltaCallbacks() {
  SkDeltaCallbacks cb;
  cb.openForWrite = SgmPsDeltaOpenForWrite;
  cb.openForRead = SgmPsDeltaOpenForRead;
  cb.close = SgmPsDeltaClose;
  cb.write = SgmPsDeltaWrite;
  cb.read = SgmPsDeltaRead;
  cb.remove = SgmPsDeltaDelete;
  (void)PK_DELTA_register_callbacks(&cb);
  return SgmPsDeltaTable(1);
}

void SgmPsRegisterFrustrum() {
  // The kernel keeps its files and memory itself; slots 6 to 8 hold the
  // facet collection's segment output, open and close.
  SkFrustrum frustrum;
  frustrum.slots[5] = reinterpret_cast<SkFrustrumFn>(SgmPsFacetSegmentOutput);
  frustrum.slots[6] = reinterpret_cast<SkFrustrumFn>(SgmPsFacetOpenSegment);
  frustrum.slots[7] = reinterpret_cast<SkFrustrumFn>(SgmPsFacetCloseSegment);
  (void)PK_SESSION_register_frustrum(&frustrum);
}

void SgmPsClearIntervalCache() { sgmPsSession().intervalCurve = 0; }

// Mode 1 creates the table and mode 2 drops it with all its records. The result is 1 only when the
// state really changed, so repeated calls are harmless and give 0.
int SgmPsDeltaTable(int mode) {
  SgmPsSession& s = sgmPsSession();
  if (mode == 1) {
    if (s.deltaTable) return 0;
    try {
      s.deltas.clear();
      s.deltas.resize(10);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    s.deltaTable = true;
    return 1;
  }
  if (mode == 2) {
    if (!s.deltaTable) return 0;
    s.deltas.clear();
    s.deltas.shrink_to_fit();
    s.deltaTable = false;
    // Only the number is dropped here; no kernel call deletes the mark.
    s.rollbackMark = 0;
    return 1;
  }
  return 0;
}

// Keeps at most one mark. The old one goes first, and a failure to delete it is ignored; if
// creating the new one then fails, the session has no mark at all.
int SgmPsSetRollbackMark() {
  SgmPsSession& s = sgmPsSession();
  if (s.rollbackMark) {
    if (int rc = PK_MARK_delete(s.rollbackMark)) (void)SgmPsClearLastError(rc);
    s.rollbackMark = 0;
  }
  int mark = 0;
  if (int rc = PK_MARK_create(&mark)) return SgmPsClearLastError(rc);
  s.rollbackMark = mark;
  (void)EdsPsPartTagCommit();
  return 0;
}

int SgmPsHasRollbackMark() { return sgmPsSession().rollbackMark > 0 ? 1 : 0; }

// For a mark that is not to be deleted in the kernel; SgmPsRollbackToMark then does nothing until
// a new one is set.
void SgmPsForgetRollbackMark() { sgmPsSession().rollbackMark = 0; }

// Having no mark counts as success. If the kernel cannot go back, the mark is kept; once it has
// gone back, the mark is used up even if deleting it fails.
int SgmPsRollbackToMark() {
  SgmPsSession& s = sgmPsSession();
  if (!s.rollbackMark) return 0;
  if (int rc = PK_MARK_goto(s.rollbackMark)) return SgmPsClearLastError(rc);
  const int rc = PK_MARK_delete(s.rollbackMark);
  s.rollbackMark = 0;
  EdsPsPartTagForgetLoaded();
  return rc ? SgmPsClearLastError(rc) : 0;
}

int SgmPsErrorPassThrough(int code) { return code; }

int SgmPsFailCodePassThrough(int code) { return code; }

// Returns its argument, not the error it asks for, so callers can handle the kernel's error and
// return their own code in one expression.
int SgmPsClearLastError(int value) {
  int last = 0;
  (void)PK_ERROR_ask_last(&last);
  return value;
}

// Delivers the ends in ascending order whatever order the kernel gives: 5 and 2 come out as 2 and
// 5. On failure the caller's interval is untouched.
int SgmPsCurveInterval(int curve, double interval[2]) {
  int geom = 0, sense = 0, ifail = 0;
  double iv[2] = {0.0, 0.0};
  char closed = 0;
  const int option = 1;
  OUGEEF(&curve, &option, &geom, iv, &sense, &closed, &ifail);
  if (ifail) return SgmPsErrorPassThrough(ifail);
  // One end beyond a million is enough to discard both and ask the underlying curve for its
  // interval.
  if (iv[0] < -1000000.0 || iv[0] > 1000000.0 || iv[1] < -1000000.0 || iv[1] > 1000000.0) {
    if (int rc = PK_CURVE_ask_interval(geom, iv)) return SgmPsClearLastError(rc);
  }
  interval[0] = iv[0] < iv[1] ? iv[0] : iv[1];
  interval[1] = iv[0] < iv[1] ? iv[1] : iv[0];
  return ifail;
}

// This is the function that fills the interval cache read by SgmPsCachedCurveInterval. The flag
// becomes 1 when the parameter is raised to the lower end and -1 when it is lowered to the upper;
// inside the interval it is not written, so the caller must set it beforehand.
int SgmPsClampToCurveInterval(int curve, double* param, int* flag) {
  double iv[2];
  if (int rc = SgmPsCurveInterval(curve, iv)) return rc;
  SgmPsSession& s = sgmPsSession();
  s.intervalCurve = curve;
  s.interval[0] = iv[0];
  s.interval[1] = iv[1];
  if (iv[0] > *param) {
    *param = iv[0];
    *flag = 1;
  } else if (iv[1] < *param) {
    *param = iv[1];
    *flag = -1;
  }
  return 0;
}

int SgmPsCachedCurveInterval(int curve, double interval[2]) {
  const SgmPsSession& s = sgmPsSession();
  // Curve 0 must never hit, because a stored 0 marks the cache as empty.
  if (!curve || s.intervalCurve != curve) return 0;
  interval[0] = s.interval[0];
  interval[1] = s.interval[1];
  return 1;
}

// A curve without a fin is reported as -1, just like a kernel error.
int SgmPsCurveFin(int curve, int* fin) {
  int rc = PK_CURVE_ask_fin(curve, fin);
  if (rc) (void)SgmPsClearLastError(rc);
  if (rc || !*fin) {
    *fin = 0;
    return -1;
  }
  return 0;
}

int SgmPsCurveEdges(int curve, int* n, int** edges) {
  int rc = PK_CURVE_ask_edges(curve, n, edges);
  if (rc) (void)SgmPsClearLastError(rc);
  if (rc || *n == 0) {
    // An empty answer is freed here and reported as -1, so the caller owns an array only when 0 is
    // returned.
    if (!rc) PK_MEMORY_free(*edges);
    *n = 0;
    *edges = nullptr;
    return -1;
  }
  return 0;
}

// Unlike SgmPsCurveEdges, an empty list is not a failure here.
int SgmPsEdgeFaces(int edge, int* n, int** faces) {
  const int rc = PK_EDGE_ask_faces(edge, n, faces);
  return rc ? SgmPsClearLastError(rc) : 0;
}

int SgmPsEdgeFins(int edge, int* n, int** fins) {
  const int rc = PK_EDGE_ask_fins(edge, n, fins);
  return rc ? SgmPsClearLastError(rc) : 0;
}

int SgmPsEdgeVertices(int edge, int* n, int vertices[2]) {
  int found = 0, v[2] = {0, 0};
  if (int rc = PK_EDGE_ask_vertices(edge, &found, v)) return SgmPsClearLastError(rc);
  *n = 0;
  // Closes up the gaps: an answer of 0 and 17 gives a count of 1 with 17 in the first place.
  for (int i = 0; i < found; ++i)
    if (v[i]) vertices[(*n)++] = v[i];
  return 0;
}

int SgmPsEdgeCurve(int edge, int* curve) {
  int sense = 0, ifail = 0;
  double iv[2];
  const int option = 0;
  OUGEEF(&edge, &option, curve, iv, &sense, nullptr, &ifail);
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsEntityGeomFlag(int entity, char* flag) {
  int curve = 0, sense = 0, ifail = 0;
  double iv[2];
  const int option = 1;
  OUGEEF(&entity, &option, &curve, iv, &sense, flag, &ifail);
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsEntityLength(int entity, double* length) {
  int ifail = 0;
  OUTLEN(&entity, length, &ifail);
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsMassProperty(int entity, double* mass) {
  int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
  const int one = 1;
  const double accuracy = 0.0;
  MASSPR(&one, &entity, &accuracy, lists, &ifail);
  if (!ifail) {
    // Reads one real, the first, from the second of the returned lists.
    GTRLLI(&lists[1], &one, &one, mass, &ifail);
    for (int& list : lists) {
      int ignored = 0;
      // The lists are deleted even when the read failed. Their status goes to a separate variable
      // so that it cannot hide the read's own.
      DELIST(&list, &ignored);
    }
  }
  return ifail ? SgmPsErrorPassThrough(ifail) : 0;
}

int SgmPsKernelStarted() { return SkSessionStarted(); }

int SgmPsStartModeller() {
  SgmPsClearIntervalCache();
  // The frustrum and the delta callbacks are registered before the kernel starts, because it may
  // call on them from then on.
  SgmPsRegisterFrustrum();
  (void)SgmPsRegisterDeltaCallbacks();
  // The length must match the text passed to STAMOD, which is six characters.
  const int journal = 0, appTextLen = 6;
  int ifail = 0;
  STAMOD(&journal, "KORVIN", &appTextLen, &ifail);
  const int param2 = 2, value2 = 0, param6 = 6, value6 = 2;
  const double zero = 0.0;
  SEINTP(&param2, &value2, &zero, &ifail);
  SEINTP(&param6, &value6, &zero, &ifail);
  return 0;
}

int SgmPsStopModeller() {
  int ifail = 0;
  STOMOD(&ifail);
  (void)SgmPsDeltaTable(2);
  return ifail;
}

namespace {
int sgmProcessingMode = 0;
// Entering and leaving mode 2; nothing of the session changes with it here.
void processingModeEntry() {}
void processingModeExit() {}
}  // namespace

// Returns the mode that was in force, so a caller can restore it later; -1 only asks.
int SgmSetProcessingMode(int mode) {
  const int before = sgmProcessingMode;
  if (mode == -1 || mode == before) return before;
  sgmProcessingMode = mode;
  if (mode == 2) processingModeEntry();
  if (before == 2) processingModeExit();
  return before;
}

// The code stays 1 when the classification fails or yields an unlisted token; otherwise it is 0
// inside, -10 on the boundary and -20 outside.
int SgmPsFaceClassifyPoint(const int32_t* blob, double u, double v, int* code) {
  *code = 1;
  if (!blob || (blob[0] != 1010 && blob[0] != 1035)) return 38000003;
  // Word 5 holds a length whose last word is the kernel's face: with 40 there, the face is in word
  // 39.
  const int face = blob[blob[5] - 1];
  double a = u, b = v;
  if (blob[4] != 0) std::swap(a, b);
  // Inside the square the blob's own ranges (words 18 to 21) map the pair;
  // at its sides, or for a blob without ranges, the face's parameter box.
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  bool haveBox = false;
  // With a range of 2 to 6, x = 0.25 becomes 3. The sides x = 0 and x = 1 take the exact ends of
  // the face's box instead.
  const auto param = [&](double x, int word, int lo, int hi, double* out) -> int {
    const double s = GeomBlobReal(blob, word), e = GeomBlobReal(blob, word + 1);
    const bool inner = x >= 1e-10 && x <= 0.9999999999;
    if (inner && s != e) {
      *out = s + x * (e - s);
      return 0;
    }
    // The box is asked for at most once and shared by both parameters.
    if (!haveBox) {
      if (int rc = PK_FACE_find_uvbox(face, box)) return SgmPsClearLastError(rc);
      haveBox = true;
    }
    *out = inner ? box[lo] + x * (box[hi] - box[lo]) : x < 0.5 ? box[lo] : box[hi];
    return 0;
  };
  double uv[2];
  // The box holds both low ends first and then both high ends, hence the index pairs 0, 2 and 1,
  // 3.
  if (int rc = param(a, 18, 0, 2, &uv[0])) return rc;
  if (int rc = param(b, 20, 1, 3, &uv[1])) return rc;
  const int one = 1;
  int token = 0, ifail = 0;
  ENPIFA(&face, &one, uv, &token, &ifail);
  if (ifail) return SgmPsErrorPassThrough(ifail);
  if (token == SK_PIF_INSIDE) *code = 0;
  if (token == SK_PIF_OUTSIDE) *code = -20;
  if (token == SK_PIF_ON_BOUNDARY) *code = -10;
  return 0;
}

int SgmPsFaceClassifyPointF(const int32_t* blob, const double* u, const double* v, int* code) {
  return SgmPsFaceClassifyPoint(blob, *u, *v, code);
}
