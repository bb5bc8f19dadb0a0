/*
 * Answers questions about the loops and edges of faces in two ways. The edge counts and the
 * highest loop number come from a database lookup of the face's edge uses, which both queries
 * share. The edge offsets come from walking the loop table inside a blob, with positions checked
 * against the blob's length before they are read.
 */
#include "sgm/toolkit/sgmfacetopo.h"

#include <algorithm>
#include <vector>

#include "sgm/sgmblob.h"
#include "sgm/sgmface.h"

namespace {

// The loop numbers of the face's edge uses; the lookup's status.
int ftLoopNumbers(int faceId, std::vector<int>* loops) {
  int n = 0;
  if (int st = SgmDbGetNumEdgesFace(faceId, &n)) return st;
  loops->assign(static_cast<size_t>(std::max(n, 0)), 0);
  if (n <= 0) return 0;
  std::vector<int> edges(static_cast<size_t>(n)), senses(static_cast<size_t>(n));
  SgmFaceEdgeUses query{faceId, n, edges.data(), loops->data(), senses.data()};
  return SgmDbGetFaceEdgeUses(&query);
}

}  // namespace

int SgmDbSurfaceEdgesPerLoop(int faceId, int m, int* counts) {
  for (int l = 0; l < m; ++l) counts[l] = 0;
  std::vector<int> loops;
  if (int st = ftLoopNumbers(faceId, &loops)) return st;
  for (int l : loops)
    if (l >= 1 && l <= m) ++counts[l - 1];
  return 0;
}

int SgmDbSurfaceNumLoops(int faceId, int* loops) {
  std::vector<int> numbers;
  if (int st = ftLoopNumbers(faceId, &numbers)) return st;
  *loops = numbers.empty() ? 0 : std::max(0, *std::max_element(numbers.begin(), numbers.end()));
  return 0;
}

int TRIM_LOOP_EDGE_OFFSET(const int32_t* blob, const int* k, const int* j, int* first, int* last) {
  if (blob[0] == 1010) {
    *first = *last = *j;
    return 0;
  }
  int offset = 0;
  const int32_t* origin = nullptr;
  if (SgmBlobGetParentOffset(blob, &offset, &origin) != 0 || origin == nullptr || offset < 1) return 1;
  const long long words = origin[1];
  const long long at0 = offset - 1;  // the loop count, 0-based
  if (at0 + 2 > words) return 1;
  const int loops = origin[at0];
  if (loops < *k) return 1;
  if (*k < 1) return 0;
  // The word after the loop count holds a 1-based offset, counted from the count word itself, to
  // an embedded blob; the loop table follows that blob, whose length is its word 1.
  const long long parent = at0 + origin[at0 + 1] - 1;
  if (parent <= at0 + 1 || parent + 2 > words) return 1;
  long long at = parent + origin[parent + 1];
  // A loop takes one word for its edge count and one per edge, so a loop of 3 edges is stepped
  // over by 4 words.
  for (int loop = 1; loop < *k; ++loop) {
    if (at >= words || origin[at] < 0) return 1;
    at += 1 + origin[at];
  }
  if (at >= words) return 1;
  const int c = origin[at];
  if (c < *j || *j < 1 || at + c >= words) return 1;
  // The entries are data words per edge: with 4, 6 and 5, edge 3 gets first = 1 + 4 + 6 = 11 and
  // last = 15.
  int start = 1;
  for (int e = 1; e < *j; ++e) start += origin[at + e];
  *first = start;
  *last = start + origin[at + *j] - 1;
  return 0;
}
