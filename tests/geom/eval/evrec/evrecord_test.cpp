// Evaluator records built from packed arrays: the fields of every curve and
// surface type against the arrays they come from, the length checks, the
// failures that release what was built, and release by type.
#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/evrec/evrecord.h"

namespace {

// A packed curve array: type, start, scale, integer, type data; position 2
// holds the length unless given.
std::vector<double> erCurve(int type, const std::vector<double>& data, double length = -1) {
  std::vector<double> p = {0, static_cast<double>(type), 0, 0.25, 2.0, 7};
  p.insert(p.end(), data.begin(), data.end());
  p[2] = length >= 0 ? length : static_cast<double>(p.size());
  return p;
}

// A packed surface array of a version around type data.
std::vector<double> erSurface(int version, int type, const std::vector<double>& data, double parametric = 0,
                              double reversed = 1) {
  std::vector<double> p = {static_cast<double>(version), static_cast<double>(type), 0, -1, 1, -2, 2, 3, 4, 0.5, 1.5};
  if (version >= 2) p.push_back(parametric), p.push_back(reversed);
  p.insert(p.end(), data.begin(), data.end());
  p[2] = static_cast<double>(p.size());
  return p;
}

std::vector<double> erJoin(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<double> kLine = erCurve(3, {1, 2, 3, 0, 0, 1});

TEST(GeomEvalRecords, CurveTypesAndLengths) {
  EvCurveRecord* c = nullptr;
  int st = -1;
  // Type 2: length 9 builds, 9.5 does not.
  c_crv_make(erCurve(2, {4, 5, 6}).data(), &st, &c);
  ASSERT_EQ(st, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, 2);
  EXPECT_EQ(c->start, 0.25);
  EXPECT_EQ(c->scale, 2.0);
  EXPECT_EQ(c->carried, 7);
  EXPECT_EQ(static_cast<double*>(c->data)[2], 6.0);
  evcrvf(c);
  EvCurveRecord* keep = reinterpret_cast<EvCurveRecord*>(0x10);
  c_crv_make(erCurve(2, {4, 5, 6}, 9.5).data(), &st, &keep);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(keep, reinterpret_cast<EvCurveRecord*>(0x10));
  c_crv_make(erCurve(7, {4, 5, 6}).data(), &st, &keep);
  EXPECT_EQ(st, 1);
  c_crv_make(erCurve(3, {1, 2, 3}, 12).data(), &st, &keep);
  EXPECT_EQ(st, 0) << "type 3 checks only the length word";
  evcrvf(keep);
  // Arc: array 6..17 stored as block 0, 1, 5 / 2..4 / 6..11.
  c_crv_make(erCurve(5, {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}).data(), &st, &c);
  ASSERT_EQ(st, 0);
  const double wantArc[12] = {10, 11, 20, 21, 22, 12, 30, 31, 32, 40, 41, 42};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<double*>(c->data)[i], wantArc[i]) << i;
  evcrvf(c);
  // Conic: the kind as an integer after four reals.
  c_crv_make(erCurve(6, {1, 2, 3, 4, 3.0, 5, 6, 7, 8, 9, 10, 11, 12, 13}).data(), &st, &c);
  ASSERT_EQ(st, 0);
  const auto* conic = static_cast<EvConicBlock*>(c->data);
  EXPECT_EQ(conic->kind, 3);
  EXPECT_EQ(conic->reals[3], 4.0);
  EXPECT_EQ(conic->rest[0], 5.0);
  EXPECT_EQ(conic->rest[8], 13.0);
  evcrvf(c);
}

TEST(GeomEvalRecords, PolynomialAndSplineCurveObjects) {
  EvCurveRecord* c = nullptr;
  int st = -1;
  // Type 8: two segment records starting at 0.5 and 2; length 7 n + 8.
  std::vector<double> seg = {2, 9, 0.5, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
  c_crv_make(erCurve(8, seg).data(), &st, &c);
  ASSERT_EQ(st, 0);
  const auto* poly = static_cast<EvPolyCurve*>(c->data);
  EXPECT_EQ(poly->count, 2);
  EXPECT_EQ(poly->flag, 9);
  EXPECT_EQ(poly->span, 1.5);
  EXPECT_EQ(poly->records[7], 2.0);
  EXPECT_EQ(poly->marks[0], 0);
  evcrvf(c);
  c_crv_make(erCurve(8, seg, 23).data(), &st, &c);
  EXPECT_EQ(st, 1);
  // Type 9: n = 4, k = 4 needs 33 positions and has 10 work rows; k = 1
  // has 4.
  struct {
    int n, k, rows;
    double weight;
  } cases[] = {{4, 4, 10, 1.0}, {4, 1, 4, 0.5}, {3, 2, 5, 1.0}, {3, 3, 7, 1.0}, {6, 5, 14, 2.0}};
  for (const auto& cs : cases) {
    std::vector<double> d = {static_cast<double>(cs.n), static_cast<double>(cs.k), 3};
    for (int i = 0; i < cs.n + cs.k; ++i) d.push_back(i);
    for (int i = 0; i < cs.n; ++i) d.insert(d.end(), {1.0 * i, 2.0, 3.0, i == 1 ? cs.weight : 1.0});
    const std::vector<double> p = erCurve(9, d);
    ASSERT_EQ(p[2], cs.k + 5.0 * cs.n + 9);
    c_crv_make(p.data(), &st, &c);
    ASSERT_EQ(st, 0) << cs.n << " " << cs.k;
    const auto* b = static_cast<EvBsplineCurveBlock*>(c->data);
    EXPECT_EQ(b->rows, cs.rows);
    EXPECT_EQ(b->curve->degree, cs.k - 1);
    EXPECT_EQ(b->curve->carried, 3);
    EXPECT_EQ(b->curve->polynomial, cs.weight == 1.0 ? 1 : 0);
    EXPECT_EQ(b->curve->knots[cs.n + cs.k - 1], cs.n + cs.k - 1.0);
    EXPECT_EQ(b->curve->points[4 * (cs.n - 1)], cs.n - 1.0);
    evcrvf(c);
  }
}

TEST(GeomEvalRecords, SurfaceHeadersAndPlanes) {
  EvSurfaceRecord* s = nullptr;
  int st = -1;
  const std::vector<double> plane = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int version : {0, 1, 2}) {
    const std::vector<double> p = erSurface(version, 22, plane, 0, 1);
    ASSERT_EQ(p[2], version < 2 ? 24 : 26);
    s = nullptr;
    SgmBuildEvaluatorRecord(p.data(), &st, &s);
    ASSERT_EQ(st, 0);
    ASSERT_NE(s, nullptr) << version;
    EXPECT_EQ(s->uRange[0], -1);
    EXPECT_EQ(s->vRange[1], 2);
    EXPECT_EQ(s->ints[1], 4);
    EXPECT_EQ(s->reals[0], 0.5);
    EXPECT_EQ(s->parametric, version < 2 ? 1 : 0);
    EXPECT_EQ(s->reversed, version < 2 ? 0 : 1);
    EXPECT_EQ(static_cast<EvPlaneBlock*>(s->data)->reals[0], 2.0);
    evsrff(s);
  }
  // A plane of the wrong length and an unknown type: status 0, no record.
  std::vector<double> longer = erSurface(1, 22, plane);
  longer.push_back(0), longer[2] = 25;
  for (const auto& p : {longer, erSurface(1, 25, plane)}) {
    s = nullptr;
    st = -1;
    SgmBuildEvaluatorRecord(p.data(), &st, &s);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s, nullptr);
  }
}

TEST(GeomEvalRecords, NestedCurvesByVersion) {
  EvSurfaceRecord* s = nullptr;
  int st = -1;
  // Type 19, version 0: the curve at S + 6, zero reals, option 1.
  SgmBuildEvaluatorRecord(erSurface(0, 19, erJoin({{0, 0, 0, 0, 0, 1}, kLine})).data(), &st, &s);
  ASSERT_EQ(st, 0);
  auto* b = static_cast<EvRevolvedCurveBlock*>(s->data);
  EXPECT_EQ(b->option, 1);
  EXPECT_EQ(b->reals[1], 0.0);
  EXPECT_EQ(b->axisDirection[2], 1.0);
  EXPECT_EQ(b->curve->type, 3);
  evsrff(s);
  // Version 2: reals at S + 6, S + 7, the option at S + 8, the curve at S + 9.
  SgmBuildEvaluatorRecord(erSurface(2, 19, erJoin({{0, 0, 0, 0, 0, 1, 0.5, 0.75, 3}, kLine})).data(), &st, &s);
  ASSERT_EQ(st, 0);
  b = static_cast<EvRevolvedCurveBlock*>(s->data);
  EXPECT_EQ(b->option, 3);
  EXPECT_EQ(b->reals[1], 0.75);
  EXPECT_EQ(static_cast<double*>(b->curve->data)[0], 1.0);
  evsrff(s);
  // Type 20, version 1: the curve after the vector and two reals.
  SgmBuildEvaluatorRecord(erSurface(1, 20, erJoin({{0, 0, 5, 1, 2}, kLine})).data(), &st, &s);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(static_cast<EvExtrudedBlock*>(s->data)->vector[2], 5.0);
  EXPECT_EQ(static_cast<EvExtrudedBlock*>(s->data)->curve->type, 3);
  evsrff(s);
  // Types 21 and 23: curves one after the other, found by their lengths.
  const std::vector<double> arc = erCurve(5, {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0});
  SgmBuildEvaluatorRecord(erSurface(1, 23, erJoin({kLine, arc, kLine})).data(), &st, &s);
  ASSERT_EQ(st, 0);
  const auto* three = static_cast<EvCurvesBlock*>(s->data);
  EXPECT_EQ(three->curves[0]->type, 3);
  EXPECT_EQ(three->curves[1]->type, 5);
  EXPECT_EQ(three->curves[2]->type, 3);
  evsrff(s);
  // Type 18: the arc reals stored as for curve type 5.
  SgmBuildEvaluatorRecord(
      erSurface(1, 18, {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 0, 0, 0, 0, 0, 1, 7, 8}).data(), &st, &s);
  ASSERT_EQ(st, 0);
  const auto* rev = static_cast<EvRevolvedBlock*>(s->data);
  EXPECT_EQ(rev->profile[2], 20.0);
  EXPECT_EQ(rev->profile[5], 12.0);
  EXPECT_EQ(rev->reals[1], 8.0);
  evsrff(s);
}

TEST(GeomEvalRecords, FailuresReleaseWhatWasBuilt) {
  EvSurfaceRecord* keep = reinterpret_cast<EvSurfaceRecord*>(0x20);
  int st = -1;
  // Type 16 whose second curve fails after the first was built.
  const std::vector<double> bad = erCurve(2, {1, 2, 3}, 9.5);
  SgmBuildEvaluatorRecord(erSurface(1, 16, erJoin({{1, 2, 3, 4, 5, 6, 7}, kLine, bad})).data(), &st, &keep);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(keep, reinterpret_cast<EvSurfaceRecord*>(0x20));
  // The same with two good curves builds.
  EvSurfaceRecord* s = nullptr;
  SgmBuildEvaluatorRecord(erSurface(1, 16, erJoin({{1, 2, 3, 4, 5, 6, 7}, kLine, kLine})).data(), &st, &s);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(static_cast<EvRuledBlock*>(s->data)->reals[6], 7.0);
  EXPECT_EQ(static_cast<EvRuledBlock*>(s->data)->curves[1]->type, 3);
  evsrff(s);
  // An offset whose base has a failing curve keeps the base's status; one
  // whose base yields no record builds nothing.
  SgmBuildEvaluatorRecord(erSurface(1, 65, erJoin({{0.5}, erSurface(1, 21, erJoin({kLine, bad}))})).data(), &st, &keep);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(keep, reinterpret_cast<EvSurfaceRecord*>(0x20));
  SgmBuildEvaluatorRecord(erSurface(1, 65, erJoin({{0.5}, erSurface(1, 25, {})})).data(), &st, &keep);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(keep, reinterpret_cast<EvSurfaceRecord*>(0x20));
}

TEST(GeomEvalRecords, OffsetNetworkSplineAndExternalSurfaces) {
  EvSurfaceRecord* s = nullptr;
  int st = -1;
  // An offset of an offset of a plane; released through both levels.
  const std::vector<double> plane = erSurface(2, 22, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  const std::vector<double> inner = erSurface(1, 65, erJoin({{0.25}, plane}));
  SgmBuildEvaluatorRecord(erSurface(1, 65, erJoin({{0.5}, inner})).data(), &st, &s);
  ASSERT_EQ(st, 0);
  const auto* outer = static_cast<EvOffsetBlock*>(s->data);
  EXPECT_EQ(outer->distance, 0.5);
  EXPECT_EQ(outer->base->type, 65);
  EXPECT_EQ(static_cast<EvOffsetBlock*>(outer->base->data)->distance, 0.25);
  EXPECT_EQ(static_cast<EvOffsetBlock*>(outer->base->data)->base->type, 22);
  evsrff(s);
  // Curve network of 2 x 3 curves.
  {
    std::vector<double> d = {2, 3};
    for (int i = 0; i < 5; ++i) d.insert(d.end(), kLine.begin(), kLine.end());
    for (double x : {1, 2, 3}) d.push_back(x);  // n reals
    for (double x : {4, 5}) d.push_back(x);     // m reals
    for (int i = 0; i < 6 * 7; ++i) d.push_back(100 + i);
    for (int i = 0; i < 6 * 3; ++i) d.push_back(200 + i);
    SgmBuildEvaluatorRecord(erSurface(1, 24, d).data(), &st, &s);
    ASSERT_EQ(st, 0);
    const auto* net = static_cast<EvNetworkSurface*>(s->data);
    EXPECT_EQ(net->m, 2);
    EXPECT_EQ(net->n, 3);
    EXPECT_EQ(net->curvesN[2]->type, 3);
    EXPECT_EQ(net->realsN[2], 3.0);
    EXPECT_EQ(net->realsM[1], 5.0);
    EXPECT_EQ(net->records[2][0], 100 + 2 * 14.0);
    EXPECT_EQ(net->points[1][5], 200 + 11.0);
    EXPECT_EQ(net->patchMarks[1][0], 0);
    evsrff(s);
  }
  // B-spline surface: counts checked, rows and four empty cache slots.
  {
    std::vector<double> d = {3, 2, 2, 2, 0, 0, 5, 4, 0, 0, 1, 2, 2, 0, 0, 1, 1};
    for (int i = 0; i < 6; ++i) d.insert(d.end(), {1.0 * i, 0, 0, 1});
    SgmBuildEvaluatorRecord(erSurface(1, 43, d).data(), &st, &s);
    ASSERT_EQ(st, 0);
    ASSERT_NE(s, nullptr);
    const auto* sp = static_cast<EvSplineSurface*>(s->data);
    EXPECT_EQ(sp->rows[1][0], 3.0);
    EXPECT_EQ(sp->vKnots[3], 1.0);
    EXPECT_EQ(sp->slotCount, 4);
    EXPECT_EQ(sp->slots[3].span[0], -1);
    evsrff(s);
    d[6] = 6;  // nku != nu + ku
    s = nullptr;
    SgmBuildEvaluatorRecord(erSurface(1, 43, d).data(), &st, &s);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s, nullptr);
  }
  // Externally evaluated surface, version 1: the first integer block
  // starts inside the twelve reals.
  {
    std::vector<double> d(3 + 141, 0.0);
    for (int i = 0; i < 141; ++i) d[3 + i] = i;
    SgmBuildEvaluatorRecord(erSurface(1, 66, d).data(), &st, &s);
    ASSERT_EQ(st, 0);
    const auto* ext = static_cast<EvExternalBlock*>(s->data);
    EXPECT_EQ(ext->reals[0], 0.0);
    EXPECT_EQ(ext->reals[11], 11.0);
    EXPECT_EQ(ext->first[0], 4);
    EXPECT_EQ(ext->second[66], 137);
    EXPECT_EQ(ext->ints[1], 13);
    evsrff(s);
  }
}

}  // namespace
