// Reading and appending the loop tables of trimmed surfaces.
#include "geom/eval/numerics/trimloops.h"

#include <cstring>

#include "utilities/memory/mempool.h"

namespace {

constexpr int32_t kTsFormTrimmed = 1002;

// The word's bits are taken as a float through memcpy, since the blob is typed as int32_t and a
// pointer cast would break the aliasing rules. w counts from 0.
float tsReal(const int32_t* blob, long w) {
  float f;
  std::memcpy(&f, blob + w, 4);
  return f;
}

// Moves the first counts(i) entries of each of `rows` rows from a matrix of
// leading dimension `from` into one of leading dimension `to`.
void tsCopyRows(const int* src, int from, int* dst, int to, int rows, const int* counts) {
  // src and dst must not overlap, because the two strides differ. With from = 2 and to = 3, entry
  // (1, 1) goes from index 3 to index 4.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < counts[i]; ++j) dst[i + to * j] = src[i + from * j];
}

}  // namespace

void TS_BASE_SURFACE_INDEX(const int32_t* blob, int* index) {
  if (blob[0] != kTsFormTrimmed) {
    *index = 1;
    return;
  }
  // h is the 1-based index of the trim header, and the word after the header's first gives the
  // base surface's position counted from h. With h = 20 and blob[20] = 31 the result is 50.
  const int h = blob[5];
  *index = h + blob[h] - 1;
}

void TS_LOOP_TABLES_READ(const int32_t* blob, int* nloops, int* loopSegCounts, int* loopMemberCounts,
                         int* memberSegCounts, float* segments, const int* memberCap, float* umin, float* umax,
                         float* vmin, float* vmax, int* word2, int* hasTransform, float* matrix, int* baseIndex) {
  // K is taken before *nloops is overwritten with the loop count. It stays the leading dimension
  // of memberSegCounts, so it must be at least the blob's loop count.
  const int K = *nloops, C = *memberCap;
  const long length = blob[1];
  for (long k = 0; k < static_cast<long>(K) * C; ++k) memberSegCounts[k] = 0;
  *word2 = blob[2];
  *hasTransform = blob[3] != 0 ? 1 : 0;
  for (int k = 0; k < 12; ++k) matrix[k] = tsReal(blob, 6 + k);
  const int h = blob[5];
  const int L = blob[h - 1];
  *nloops = L;
  *baseIndex = h + blob[h] - 1;
  *umin = tsReal(blob, h + 1), *umax = tsReal(blob, h + 2);
  *vmin = tsReal(blob, h + 3), *vmax = tsReal(blob, h + 4);
  // w walks the blob while out counts records over all loops, so segments ends up packed with no
  // gap between loops.
  long w = h + 5, out = 0;
  for (int i = 0; i < L && w < length; ++i) {
    const int n = blob[w++];
    loopSegCounts[i] = n;
    for (int s = 0; s < n && w + 12 <= length; ++s, w += 12, ++out)
      std::memcpy(segments + 12 * out, blob + w, 12 * sizeof(float));
  }
  // b is the base surface's first word counted from 0. Its second word gives the distance from b
  // to the member counts. If that word lies outside the blob, loopMemberCounts is left unwritten.
  const long b = *baseIndex - 1;
  if (b < 0 || b + 1 >= length) return;
  w = b + blob[b + 1];
  for (int i = 0; i < L && w < length; ++i) {
    const int c = blob[w++];
    loopMemberCounts[i] = c;
    for (int j = 0; j < c && j < C && w < length; ++j) memberSegCounts[i + K * j] = blob[w++];
  }
}

void TS_LOOP_TABLES_READ_200(const int32_t* blob, int* nloops, int* loopSegCounts, int* loopMemberCounts,
                             int* memberSegCounts, float* segments, float* umin, float* umax, float* vmin, float* vmax,
                             int* word2, int* hasTransform, float* matrix, int* baseIndex) {
  const int cap = 200;
  TS_LOOP_TABLES_READ(blob, nloops, loopSegCounts, loopMemberCounts, memberSegCounts, segments, &cap, umin, umax, vmin,
                      vmax, word2, hasTransform, matrix, baseIndex);
}

int TS_LOOP_APPEND(int* nloops, int* loopSegCounts, int* loopMemberCounts, const int* memberCap, int* memberSegCounts,
                   const int* nmembers, const int* newCounts) {
  // memberSegCounts comes in with leading dimension L and leaves with L + 1, so the caller's array
  // must hold (L + 1) * C counts.
  const int L = *nloops, C = *memberCap;
  int words = (L + 1) * C;
  const int zero = 1;
  MemWordIndex index = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &index) != 0) return 1;
  int* scratch = MemElementAddress(index);
  *nloops = L + 1;
  int sum = 0;
  for (int j = 0; j < *nmembers; ++j) sum += newCounts[j];
  // With newCounts {3, 2} the new loop gets 5 segments and 2 members.
  loopSegCounts[L] = *nmembers > 0 ? sum : 0;
  loopMemberCounts[L] = *nmembers;
  // The wider matrix is built aside, because respacing the columns in place would overwrite counts
  // not yet moved.
  tsCopyRows(memberSegCounts, L, scratch, L + 1, L, loopMemberCounts);
  for (int j = 0; j < *nmembers; ++j) scratch[L + (L + 1) * j] = newCounts[j];
  std::memcpy(memberSegCounts, scratch, static_cast<size_t>(words) * sizeof(int));
  MEM_FREE_REAL(&index);
  return 0;
}

int TS_MEMBER_COUNTS_APPEND_N(int* nloops, const int* memberCap, int* memberSegCounts, const int* nmembers,
                              const int* newCounts, const int* loopMemberCounts, int* scratch, const int* mode) {
  if (*mode != 1 && *mode != -1) return 1;
  const int L = *nloops, C = *memberCap;
  // scratch belongs to the caller and must hold C * L counts. loopMemberCounts is only read here,
  // so the new loop's own entry is left to the caller.
  std::memcpy(scratch, memberSegCounts, static_cast<size_t>(C) * L * sizeof(int));
  std::memset(memberSegCounts, 0, static_cast<size_t>(C) * (L + 1) * sizeof(int));
  tsCopyRows(scratch, L, memberSegCounts, L + 1, L, loopMemberCounts);
  *nloops = L + 1;
  for (int j = 0; j < *nmembers; ++j) memberSegCounts[L + (L + 1) * j] = newCounts[j];
  return 0;
}

int TS_MEMBER_COUNTS_APPEND(int* nloops, int* memberSegCounts, const int* nmembers, const int* newCounts,
                            const int* loopMemberCounts, int* scratch, const int* mode) {
  const int cap = 200;
  return TS_MEMBER_COUNTS_APPEND_N(nloops, &cap, memberSegCounts, nmembers, newCounts, loopMemberCounts, scratch, mode);
}
