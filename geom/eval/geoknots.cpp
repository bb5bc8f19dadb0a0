#include "geom/eval/geoknots.h"

#include <cmath>
#include <initializer_list>

#include "geom/math/chordparams.h"

namespace {

void knPadBody(int* n, int k, float* points, int* tags, float* params, int flag, int method) {
  const int count = *n;
  int before, after;
  if (flag == 0) {
    const int h = (k - 2) / 2;
    before = (k - 2) % 2 == 0 ? h : h + 1;
    after = h;
  } else {
    before = after = k - 1;
  }
  if (count < 1 || before < 0 || after < 0) return;
  // 0-based point moves: up by `before`, then the ends filled cyclically.
  auto move = [&](int to, int from) {
    for (int c = 0; c < 3; ++c) points[3 * to + c] = points[3 * from + c];
    if (tags) tags[to] = tags[from];
  };
  for (int i = count - 1; i >= 0; --i) move(i + before, i);
  for (int j = 1; j <= before; ++j) move(before - j, count + before - j - 1);
  for (int j = 1; j <= after; ++j) move(before + count + j - 1, before + j);
  const int total = count + before + after;
  *n = total;
  // The fitted run: m points from 1-based point `after` (the first point
  // when nothing is added after the row).
  const int m = total - k + 2;
  const int start = after > 0 ? after - 1 : 0;
  if (m < 2 || start + m > total) return;
  // Unit end directions of the fitted run (1-based points after+1 ..).
  const float* p = points;
  float d0[3], d1[3];
  for (int c = 0; c < 3; ++c) {
    d0[c] = p[3 * (after + 1) + c] - p[3 * after + c];
    d1[c] = p[3 * (total - k) + c] - p[3 * (total - k - 1) + c];
  }
  for (float* d : {d0, d1}) {
    const double len = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                                 static_cast<double>(d[2]) * d[2]);
    if (len > 0.0)
      for (int c = 0; c < 3; ++c) d[c] = static_cast<float>(d[c] / len);
  }
  const int stride = 3, dims = 3;
  float ends[2];
  float* t = params - 1;  // 1-based
  CHORD_LENGTH_PARAMS(&m, &stride, &dims, points + 3 * start, d0, d1, &method, t + k, ends);
  for (int j = 1; j <= k - 1; ++j) {
    if (flag == 0) {
      t[k - j] = t[k + m - 1 - j] - 1.0f;
      t[k + m - 1 + j] = t[k + j] + 1.0f;
    } else {
      t[k - j] = -t[k + j];
      t[k + m - 1 + j] = 1.0f + t[k + j];
    }
  }
}

}  // namespace

void PAD_POINTS_AND_PARAMS(int* n, const int* k, float* points, float* params, const int* flag, const int* method) {
  knPadBody(n, *k, points, nullptr, params, *flag, *method);
}

void PAD_POINTS_AND_PARAMS_TAGGED(int* n, const int* k, float* points, int* tags, float* params, const int* flag,
                                  const int* method) {
  knPadBody(n, *k, points, tags, params, *flag, *method);
}

void UNIFORM_KNOTS(const int* m, const int* k, float* knots, int* status) {
  const int order = *k, count = *m;
  // The interior breakpoints of multiplicity k - 1 must fill the m - k
  // interior knots exactly: a remainder would leave a knot unwritten.
  if (order < 2 || count < order || (count - order) / (order - 1) < 1 || (count - order) % (order - 1) != 0) {
    *status = 1;
    return;
  }
  *status = 0;
  const int s = (count - order) / (order - 1);
  float* t = knots - 1;  // 1-based
  for (int i = 1; i <= order; ++i) t[i] = 0.0f, t[count + i] = 1.0f;
  const float x = 1.0f / static_cast<float>(s + 1);
  int at = order + 1;
  for (int i = 1; i <= s; ++i)
    for (int r = 0; r < order - 1; ++r) t[at++] = static_cast<float>(i) * x;
  t[1] = -x;
  t[count + order] = 1.0f + x;
}
