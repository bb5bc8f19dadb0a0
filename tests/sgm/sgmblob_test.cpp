// The blob header, the sub-blob walk and the parent offset, against layouts
// built word by word.
#include "sgm/sgmblob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

float real(const int32_t* blob, int w) {
  float f;
  std::memcpy(&f, blob + w, 4);
  return f;
}

// A blob of the form with a header of h words (word 5 = h) and `data` as its
// data part.
std::vector<int32_t> blobOf(int32_t form, int h, std::vector<int32_t> data) {
  std::vector<int32_t> b(static_cast<size_t>(h - 1), 0);
  b[0] = form;
  b[5] = h;
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}
std::vector<int32_t> curve(int32_t tag) { return blobOf(106, 22, {tag, 0, 0}); }
std::vector<int32_t> surface(int32_t tag) { return blobOf(1001, 28, {tag, 0}); }
void append(std::vector<int32_t>& to, const std::vector<int32_t>& b) { to.insert(to.end(), b.begin(), b.end()); }

struct Visit {
  std::vector<int32_t> forms;
  std::vector<int32_t> tags;  // first data word of each visited blob
  std::vector<int> depths;
  std::vector<int> walkDepths;
  int stopAt = -1;  // 1-based visit that returns 7
};
int record(int32_t* blob, int32_t words, int depth, void* context) {
  auto* v = static_cast<Visit*>(context);
  v->forms.push_back(blob[0]);
  // A blob whose data start lies outside it has no tag.
  const int32_t start = words > 5 ? blob[5] : 0;
  v->tags.push_back(start >= 1 && start <= words ? blob[start - 1] : 0);
  v->depths.push_back(depth);
  v->walkDepths.push_back(SgmDbWalkDepth());
  return static_cast<int>(v->forms.size()) == v->stopAt ? 7 : 0;
}

int walk(std::vector<int32_t>& b, Visit& v) {
  b[1] = static_cast<int32_t>(b.size());
  return SgmDbWalkGeometry(b.data(), static_cast<int32_t>(b.size()), record, &v);
}

TEST(SgmBlobHeader, SurfaceInitialiserFillsHeaderWords) {
  std::vector<int32_t> b(40, 99);
  const int form = 1001, company = 52054, none = 0;
  int h = 0;
  SGM_BLOB_HEADER_INIT(&form, &company, &none, nullptr, &h, b.data());
  EXPECT_EQ(h, 28);
  EXPECT_EQ(b[0], 1001);
  EXPECT_EQ(b[2], 52054);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[5], 28);
  EXPECT_EQ(real(b.data(), 19), 1.0f);
  EXPECT_EQ(real(b.data(), 21), 1.0f);
  EXPECT_EQ(real(b.data(), 26), -1.0f);
  for (int w : {6, 11, 16}) EXPECT_EQ(real(b.data(), w), 1.0f) << w;
  for (int w : {7, 8, 9, 10, 12, 18, 20, 22, 23, 24, 25}) EXPECT_EQ(b[static_cast<size_t>(w)], 0) << w;
  EXPECT_EQ(b[27], 99);  // the first data word is the caller's

  const float mirror[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5};
  const int given = 1;
  SGM_BLOB_HEADER_INIT(&form, &company, &given, mirror, &h, b.data());
  EXPECT_EQ(b[3], -1);
  EXPECT_EQ(real(b.data(), 6), -1.0f);
  EXPECT_EQ(real(b.data(), 17), 5.0f);
}

TEST(SgmBlobHeader, CurveAndSolidInitialisers) {
  std::vector<int32_t> c(30, 7), s(30, 7);
  const int cf = 106, sf = 2003, company = 101867, given = 1;
  const float mirror[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  int h = 0;
  SGM_BLOB_HEADER_INIT_22(&cf, &company, &given, mirror, &h, c.data());
  EXPECT_EQ(h, 22);
  EXPECT_EQ(c[3], 1);  // only surfaces carry the mirror sign
  EXPECT_EQ(real(c.data(), 19), 1.0f);
  EXPECT_EQ(real(c.data(), 20), -1.0f);
  EXPECT_EQ(c[21], 7);
  SGM_BLOB_HEADER_INIT_29(&sf, &company, nullptr, nullptr, &h, s.data());
  EXPECT_EQ(h, 29);
  for (int w : {19, 21, 23}) EXPECT_EQ(real(s.data(), w), 1.0f) << w;
  EXPECT_EQ(real(s.data(), 27), -1.0f);
  EXPECT_EQ(s[26], 0);
  EXPECT_EQ(s[28], 7);
}

TEST(SgmBlobHeader, FormsDataAndReference) {
  const struct {
    int32_t form;
    int expected;
  } cases[] = {{100, -1},  {101, 101},   {121, 121},   {122, -1},  {1000, -1}, {1001, 1001}, {1050, 1050},
               {1051, -1}, {2001, 2001}, {2020, 2020}, {2021, -1}, {10, -1},   {20, -1},     {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(SgmValidGeometryForm(&c.form), c.expected) << c.form;
  EXPECT_EQ(SgmValidGeometryForm(nullptr), -1);

  std::vector<int32_t> b = blobOf(1010, 31, {42, 7, 8});
  EXPECT_EQ(SgmDbGetBlobGeometryPtr(b.data()), 31);
  EXPECT_EQ(SgmBlobExtraHeaderWords(b.data()), 3);
  EXPECT_EQ(SgmBlobGeomData(b.data()), b.data() + 30);
  EXPECT_EQ(SgmBlobGeomData2(b.data())[0], 42);
  EXPECT_EQ(SgmDbGetBlobGeometryPtr(nullptr), 38000003);

  std::vector<int32_t> ref(SGM_SURFACE_REFERENCE_WORDS, -5);
  EXPECT_EQ(SgmBlobMakeReference(0, ref.data()), 38000003);
  EXPECT_EQ(SgmBlobMakeReference(3, nullptr), 38000003);
}

TEST(SgmBlobWalk, CompositeCurveVisitsSegmentsInPositionOrder) {
  // D: n = 3, two words, the three 1-based positions (segment 2 stored first).
  const int n = 3, table = n + 2 + n;
  std::vector<int32_t> d(static_cast<size_t>(table), 0);
  d[0] = n;
  std::vector<int32_t> segs[3] = {curve(11), curve(12), curve(13)};
  const int32_t len = static_cast<int32_t>(segs[0].size());
  d[static_cast<size_t>(n + 2)] = table + 1 + len;      // segment 0 second
  d[static_cast<size_t>(n + 3)] = table + 1;            // segment 1 first
  d[static_cast<size_t>(n + 4)] = table + 1 + 2 * len;  // segment 2 third
  append(d, segs[1]);
  append(d, segs[0]);
  append(d, segs[2]);
  std::vector<int32_t> b = blobOf(105, 22, d);
  Visit v;
  EXPECT_EQ(walk(b, v), 0);
  EXPECT_EQ(v.forms, (std::vector<int32_t>{105, 106, 106, 106}));
  EXPECT_EQ(v.tags, (std::vector<int32_t>{3, 11, 12, 13}));
  EXPECT_EQ(v.depths, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(v.walkDepths, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(SgmDbWalkDepth(), 0);
}

TEST(SgmBlobWalk, CompositeTrimSurfaceVisitsEmbeddedMembersBeyondTheFirst) {
  // Members 0 (embedded parent), 1 and 2 (embedded), 3 (database surface 55).
  const int m = 4, tableAt = 6;
  std::vector<int32_t> d(static_cast<size_t>(tableAt + 12 + 10 * m), 0);
  d[4] = m;
  d[5] = tableAt;
  std::vector<int32_t> members[3] = {surface(20), surface(21), surface(22)};
  for (int k = 0; k < 3; ++k) {
    const size_t e = static_cast<size_t>(tableAt + 12 + 10 * k);
    d[e] = 1;
    d[e + 3] = static_cast<int32_t>(d.size());
    append(d, members[k]);
  }
  const size_t e3 = static_cast<size_t>(tableAt + 12 + 30);
  d[e3] = 0;
  d[e3 + 2] = 55;
  std::vector<int32_t> b = blobOf(1030, 28, d);
  Visit v;
  EXPECT_EQ(walk(b, v), 0);
  EXPECT_EQ(v.forms, (std::vector<int32_t>{1030, 1001, 1001}));
  EXPECT_EQ(v.tags, (std::vector<int32_t>{0, 21, 22}));

  // Member 0's data part, counted from the composite: h + t - 1 + D[t + 5].
  int offset = -1;
  const int32_t* origin = nullptr;
  ASSERT_EQ(SgmBlobGetParentOffset(b.data(), &offset, &origin), 0);
  const int t = d[static_cast<size_t>(tableAt + 15)];
  EXPECT_EQ(offset, 28 + t - 1 + 28);
  EXPECT_EQ(origin, b.data());
  EXPECT_EQ(b[static_cast<size_t>(offset - 1)], 20);  // member 0's first data word
}

TEST(SgmBlobWalk, SubBlobTablesOfTheOtherComposites) {
  struct Case {
    const char* name;
    std::vector<int32_t> blob;
    std::vector<int32_t> tags;
  };
  auto pad = [](std::vector<int32_t> d, size_t to) {
    d.resize(to, 0);
    return d;
  };
  std::vector<Case> cases;
  {  // offset curve with a second sub-blob (D[1] = 3, positions D[0] and D[7])
    std::vector<int32_t> d = pad({9, 3}, 8);
    d[0] = 9;
    append(d, curve(1));
    d[7] = static_cast<int32_t>(d.size()) + 1;
    append(d, curve(2));
    cases.push_back({"113", blobOf(113, 22, d), {9, 1, 2}});
  }
  {  // surface of revolution at D + 8
    std::vector<int32_t> d = pad({}, 8);
    append(d, curve(4));
    cases.push_back({"1004", blobOf(1004, 28, d), {0, 4}});
  }
  {  // ruled surface, D[0] != 0: two, from D + 1
    std::vector<int32_t> d = {1};
    append(d, curve(5));
    append(d, curve(6));
    cases.push_back({"1005", blobOf(1005, 28, d), {1, 5, 6}});
  }
  {  // ruled surface, D[0] = 0: first at D + 5 (D[1] + D[5 D[1] - 2] - 1) = D + 5 (1 + 1 - 1)
    std::vector<int32_t> d = pad({0, 1, 0, 1}, 5);
    append(d, curve(7));
    append(d, curve(8));
    cases.push_back({"1005 counted", blobOf(1005, 28, d), {0, 7, 8}});
  }
  {  // fillet: three from D
    std::vector<int32_t> d;
    for (int i = 0; i < 3; ++i) append(d, surface(30 + i));
    cases.push_back({"1017", blobOf(1017, 28, d), {1001, 30, 31, 32}});
  }
  {  // generalized Coons: four from D + 96
    std::vector<int32_t> d = pad({}, 96);
    for (int i = 0; i < 4; ++i) append(d, curve(40 + i));
    cases.push_back({"1018", blobOf(1018, 28, d), {0, 40, 41, 42, 43}});
  }
  {  // curve interpolating: n = 2 from D + n + 3, two words apart
    std::vector<int32_t> d = pad({2}, 5);
    append(d, curve(50));
    d.push_back(0), d.push_back(0);
    append(d, curve(51));
    cases.push_back({"1025", blobOf(1025, 28, d), {2, 50, 51}});
  }
  {  // glide, D[0] = 2: three at D + 16, D + 16 + D[1], D + 16 + D[2]
    std::vector<int32_t> c = curve(60);
    const int32_t len = static_cast<int32_t>(c.size());
    std::vector<int32_t> d = pad({2, len + 3, 2 * len + 3}, 16);
    append(d, curve(60));
    d.insert(d.end(), 3, 0);
    append(d, curve(61));
    append(d, curve(62));
    cases.push_back({"1027", blobOf(1027, 28, d), {2, 60, 61, 62}});
  }
  {  // surface interpolating solid: n = 2 from D + n + 1, following
    std::vector<int32_t> d = pad({2}, 3);
    append(d, surface(70));
    append(d, surface(71));
    cases.push_back({"2004", blobOf(2004, 29, d), {2, 70, 71}});
  }
  {  // sweep normal solid at D + 4
    std::vector<int32_t> d = pad({}, 4);
    append(d, surface(80));
    cases.push_back({"2009", blobOf(2009, 29, d), {0, 80}});
  }
  {  // no sub-blobs: NURBS surface and the first solid forms
    cases.push_back({"1001", blobOf(1001, 28, {1, 2, 3}), {1}});
    cases.push_back({"2001", blobOf(2001, 29, {4, 5}), {4}});
  }
  for (Case& c : cases) {
    Visit v;
    EXPECT_EQ(walk(c.blob, v), 0) << c.name;
    EXPECT_EQ(v.tags, c.tags) << c.name;
    EXPECT_EQ(SgmDbWalkDepth(), 0) << c.name;
  }
}

TEST(SgmBlobWalk, VisitorResultEndsTheWalk) {
  std::vector<int32_t> d;
  for (int i = 0; i < 6; ++i) append(d, surface(90 + i));
  std::vector<int32_t> b = blobOf(2006, 29, d);
  Visit v;
  v.stopAt = 3;  // the second sub-blob
  EXPECT_EQ(walk(b, v), 7);
  EXPECT_EQ(v.forms.size(), 3u);
  EXPECT_EQ(SgmDbWalkDepth(), 0);
}

TEST(SgmBlobWalk, FormOutsideTheRangesPrintsAndGivesZero) {
  std::vector<int32_t> plane = {20, 9, 52054, 0, 0, 0, 0, 0, 0};
  Visit v;
  testing::internal::CaptureStdout();
  const int st = SgmDbWalkGeometry(plane.data(), 9, record, &v);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out, " SgmDbWalkGeometry - Unknown Geometry Type 20\n");
  EXPECT_EQ(v.forms.size(), 1u);
}

TEST(SgmBlobWalk, WhatLiesOutsideABlobIsNotVisited) {
  struct Case {
    const char* name;
    std::vector<int32_t> blob;
  };
  std::vector<int32_t> segment = curve(1);
  std::vector<int32_t> longSub = segment;
  longSub[1] = 500;  // a sub-blob that says it runs past its parent
  std::vector<int32_t> withLong = {1, 0, 0, 5};
  append(withLong, longSub);
  std::vector<Case> cases = {
      {"composite count past its end", blobOf(105, 22, {50, 0})},
      {"segment position past the end", blobOf(105, 22, {1, 0, 0, 400})},
      {"sub-blob longer than its parent", blobOf(105, 22, withLong)},
      {"trimmed parent position negative", blobOf(1002, 28, {1, -30})},
      {"solid6face short", blobOf(2006, 29, {0, 0, 0})},
      {"composite trim table past the end", blobOf(1030, 28, {0, 0, 0, 0, 3, 900})},
      {"header length past the end", blobOf(1002, 28, {1, 1})},
  };
  cases.back().blob[5] = 400;
  for (Case& c : cases) {
    Visit v;
    EXPECT_EQ(walk(c.blob, v), 0) << c.name;
    EXPECT_EQ(v.forms.size(), 1u) << c.name;
    EXPECT_EQ(SgmDbWalkDepth(), 0) << c.name;
  }
  // A good second segment after a bad first one of a fillet: the first
  // malformed sub-blob ends that blob's walk, the parent's walk goes on.
  std::vector<int32_t> bad = surface(5);
  bad[1] = 3;
  std::vector<int32_t> d = bad;
  append(d, surface(6));
  std::vector<int32_t> inner = blobOf(1017, 28, d);
  std::vector<int32_t> outer = {9};
  append(outer, inner);
  append(outer, surface(7));
  std::vector<int32_t> b = blobOf(1005, 28, outer);
  Visit v;
  EXPECT_EQ(walk(b, v), 0);
  EXPECT_EQ(v.forms, (std::vector<int32_t>{1005, 1017, 1001}));
  EXPECT_EQ(v.tags.back(), 7);
  EXPECT_EQ(SgmDbWalkGeometry(nullptr, 0, record, &v), 38000003);
}

TEST(SgmBlobParent, TrimmedSurfaceAndOtherForms) {
  std::vector<int32_t> d = {1, 7, 0, 0, 0, 0};
  append(d, surface(3));
  std::vector<int32_t> trimmed = blobOf(1002, 28, d);
  int offset = -1;
  EXPECT_EQ(SgmBlobGetParentOffset(trimmed.data(), &offset), 0);
  EXPECT_EQ(offset, 28);
  std::vector<int32_t> nurbs = surface(1);
  EXPECT_EQ(SgmBlobGetParentOffset(nurbs.data(), &offset), 38000402);
  EXPECT_EQ(offset, 0);
  std::vector<int32_t> badTable = blobOf(1030, 28, {0, 0, 0, 0, 1, 70});
  EXPECT_EQ(SgmBlobGetParentOffset(badTable.data(), &offset), 38000003);
  EXPECT_EQ(offset, 0);
}

}  // namespace
