#include "results/DataRegister/drsourcelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drop.h"
#include "results/util/femlist.h"
#include "utilities/strings/utltime.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Nodal (or centroidal) values held per node position, with an optional
// global variable.
class HeldSource : public DrDataSource {
 public:
  HeldSource(int type, int location, std::map<int, std::vector<float>> v, const char* title = "Case")
      : DrDataSource(0, 412), values(std::move(v)) {
    dataType = type;
    dataLocation = location;
    std::memcpy(block.data() + 81, title, std::strlen(title));
  }
  int GetData(const FEMEntityList* request, DrSourceData* out) override {
    *out = DrSourceData();
    out->dataType = dataType;
    out->location = dataLocation;
    out->entities.reset(request->NewEmpty());
    for (auto& [position, v] : values) {
      if (!request->IsSet(position)) continue;
      out->entities->SetBit(position);
      out->offsets.push_back(static_cast<int>(out->values.size()));
      out->values.insert(out->values.end(), v.begin(), v.end());
      out->systems.push_back(nullptr);
      ++out->count;
    }
    out->valueCount = static_cast<int>(out->values.size());
    (void)out->entities->BuildPositionMap();
    return 0;
  }
  int GetNodalData(int, float*) override { return 0; }
  int GetNodalConjData(int, float*) override { return 0; }
  int GetNodalCid(int, DrCoordSystem**) override { return 0; }
  int GetElementData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementConjData(int, const DrDataPattern*, float*) override { return 0; }
  int GetElementCid(int, const DrDataPattern*, DrCoordSystem**) override { return 0; }
  std::string GetKindName() const override { return "Held"; }
  int GetGlobalVariable(const char* name, float* value) override {
    if (hasTime && std::strcmp(name, "TIME") == 0) {
      *value = time;
      return 0;
    }
    return DrDataSource::GetGlobalVariable(name, value);
  }
  void Dump(std::FILE*) override {}
  std::map<int, std::vector<float>> values;
  bool hasTime = false;
  float time = 0.0f;
};

class DrSourceListTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    request_.reset(NodeEntityListNew());
    request_->SetAll();
  }
  void TearDown() override {
    request_.reset();
    FemSession::TearDown();
  }
  // Values of the entity at a node position.
  static std::vector<float> at(const DrSourceData& d, int position) {
    FEMEntityListIter it;
    d.entities->BeginIteration(&it);
    for (int i = 0; i < d.count; ++i)
      if (d.entities->NextPosition(&it) == position) {
        const int end = i + 1 < d.count ? d.offsets[i + 1] : d.valueCount;
        return std::vector<float>(d.values.begin() + d.offsets[i], d.values.begin() + end);
      }
    return {};
  }
  static DrDataSourceList* scalars(std::vector<std::map<int, std::vector<float>>> cases) {
    auto* l = new DrDataSourceList(static_cast<int>(cases.size()));
    for (size_t k = 0; k < cases.size(); ++k) l->sources[k] = new HeldSource(0, 0, cases[k]);
    return l;
  }
  std::unique_ptr<FEMEntityList> request_;
};

using V = std::vector<float>;

TEST_F(DrSourceListTest, SumAverageAndMergeOverEqualAndDifferentLists) {
  // Equal lists: 2*a - b and the plain average.
  std::unique_ptr<DrDataSourceList> eq(scalars({{{0, {1}}, {1, {4}}}, {{0, {3}}, {1, {-2}}}}));
  DrSourceData d;
  const float w[2] = {2.0f, -1.0f};
  ASSERT_EQ(eq->GetWeightedSum(request_.get(), w, &d), 0);
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(at(d, 0), V{-1});
  EXPECT_EQ(at(d, 1), V{10});
  ASSERT_EQ(eq->GetAverage(request_.get(), &d), 0);
  EXPECT_EQ(at(d, 0), V{2});
  EXPECT_EQ(at(d, 1), V{1});
  ASSERT_EQ(eq->GetMerged(request_.get(), &d), 0);
  EXPECT_EQ(at(d, 1), V{4});

  // Different lists over three cases: node 0 in all, node 2 in the second
  // only, node 3 in the first and third.
  std::unique_ptr<DrDataSourceList> diff(scalars({{{0, {1}}, {3, {10}}}, {{0, {2}}, {2, {7}}}, {{0, {6}}, {3, {20}}}}));
  const float w3[3] = {1.0f, 10.0f, 100.0f};
  ASSERT_EQ(diff->GetWeightedSum(request_.get(), w3, &d), 0);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(at(d, 0), V{621});
  EXPECT_EQ(at(d, 2), V{70});
  EXPECT_EQ(at(d, 3), V{2010});
  ASSERT_EQ(diff->GetAverage(request_.get(), &d), 0);
  EXPECT_EQ(at(d, 0), V{3});
  EXPECT_EQ(at(d, 2), V{7});  // one contributor: unchanged
  EXPECT_EQ(at(d, 3), V{15});
  ASSERT_EQ(diff->GetMerged(request_.get(), &d), 0);
  EXPECT_EQ(at(d, 0), V{1});  // the first source having it
  EXPECT_EQ(at(d, 2), V{7});
  EXPECT_EQ(at(d, 3), V{10});
}

// Averaging over the result cases skips missing contributions: node 0 has
// 10, a missing value and 30 (mean 20); node 1 has a missing value and 4
// (4, not (marker + 4) / 2); node 2 is missing in both sources that have it
// and stays missing. For vectors a value group with one missing component
// takes no part: node 0 averages (1, 2, 3) and (3, 4, 5) only.
TEST_F(DrSourceListTest, AverageSkipsMissingContributions) {
  float missing = 0.0f;
  UtlSetNullReal(&missing);
  std::unique_ptr<DrDataSourceList> l(
      scalars({{{0, {10}}, {1, {missing}}, {2, {missing}}}, {{0, {missing}}, {1, {4}}}, {{0, {30}}, {2, {missing}}}}));
  DrSourceData d;
  ASSERT_EQ(l->GetAverage(request_.get(), &d), 0);
  ASSERT_EQ(d.count, 3);
  EXPECT_EQ(at(d, 0), V{20});
  EXPECT_EQ(at(d, 1), V{4});
  ASSERT_EQ(at(d, 2).size(), 1u);
  EXPECT_TRUE(UtlIsNullReal(at(d, 2)[0]));

  auto* vectors = new DrDataSourceList(3);
  vectors->sources[0] = new HeldSource(1, 0, {{0, {1, 2, 3}}});
  vectors->sources[1] = new HeldSource(1, 0, {{0, {100, missing, 100}}});
  vectors->sources[2] = new HeldSource(1, 0, {{0, {3, 4, 5}}});
  std::unique_ptr<DrDataSourceList> owner(vectors);
  ASSERT_EQ(vectors->GetAverage(request_.get(), &d), 0);
  EXPECT_EQ(at(d, 0), (V{2, 3, 4}));
}

// Sums, envelopes and interpolation over result cases skip missing
// contributions. Node 0: 1, missing, 6; node 1: missing in all three.
// Weights 1, 10, 100: node 0 sums to 601, node 1 stays missing. The
// maximum of node 0 is 6 and the minimum 1; with the marker in the first
// source (node 2: missing, 5, 3) the maximum is 5 and the minimum 3.
// Interpolating halfway between two cases of which one misses a value
// leaves that value missing.
TEST_F(DrSourceListTest, SumsEnvelopesAndInterpolationSkipMissingValues) {
  float m = 0.0f;
  UtlSetNullReal(&m);
  for (const bool equalLists : {true, false}) {
    SCOPED_TRACE(equalLists);
    std::vector<std::map<int, std::vector<float>>> cases = {
        {{0, {1}}, {1, {m}}, {2, {m}}}, {{0, {m}}, {1, {m}}, {2, {5}}}, {{0, {6}}, {1, {m}}, {2, {3}}}};
    if (!equalLists) cases[1][4] = {7};
    std::unique_ptr<DrDataSourceList> l(scalars(cases));
    DrSourceData d;
    const float w[3] = {1.0f, 10.0f, 100.0f};
    ASSERT_EQ(l->GetWeightedSum(request_.get(), w, &d), 0);
    EXPECT_EQ(at(d, 0), V{601});
    EXPECT_TRUE(UtlIsNullReal(at(d, 1)[0]));
    EXPECT_EQ(at(d, 2), V{350});
    for (const auto& [method, node0, node2] : {std::tuple<int, float, float>{2, 6, 5}, {0, 1, 3}}) {
      DrOpListMinMax record{};
      record.minMaxMethod = method;
      record.deriveType = 54;
      ASSERT_EQ(l->GetMinMax(request_.get(), record, &d), 0);
      EXPECT_EQ(at(d, 0), V{node0}) << method;
      EXPECT_EQ(at(d, 2), V{node2}) << method;
      EXPECT_TRUE(UtlIsNullReal(at(d, 1)[0])) << method;
    }
  }
  std::unique_ptr<DrDataSourceList> pair(scalars({{{0, {10}}, {1, {m}}}, {{0, {20}}, {1, {4}}}}));
  ASSERT_EQ(pair->OrderByGlobalVariable("LOAD_CASE_INDEX", 1), 0);
  DrSourceData d;
  ASSERT_EQ(pair->GetInterpolated(request_.get(), 1.5f, 0, &d), 0);
  EXPECT_EQ(at(d, 0), V{15});
  EXPECT_TRUE(UtlIsNullReal(at(d, 1)[0]));
}

TEST_F(DrSourceListTest, HistoryKeepsEverySourceApart) {
  // Vectors; node 0 in both cases, node 2 in the second only, node 3 in
  // the first only.
  auto* l = new DrDataSourceList(2);
  l->sources[0] = new HeldSource(1, 0, {{0, {1, 2, 3}}, {3, {4, 5, 6}}});
  l->sources[1] = new HeldSource(1, 0, {{0, {7, 8, 9}}, {2, {10, 11, 12}}});
  std::unique_ptr<DrDataSourceList> diff(l);
  std::vector<DrSourceData> blocks;
  ASSERT_EQ(diff->GetHistory(request_.get(), &blocks), 0);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].count, 3);  // the union 0, 2, 3
  EXPECT_EQ(blocks[0].dataType, 1);
  // Union ranks 0, 1, 2 are nodes 0, 2, 3.
  EXPECT_EQ(blocks[0].offsets, (std::vector<int>{0, -1, 3}));
  EXPECT_EQ(blocks[0].values, (V{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(blocks[0].valueCount, 6);
  EXPECT_EQ(blocks[1].offsets, (std::vector<int>{0, 3, -1}));
  EXPECT_EQ(blocks[1].values, (V{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(blocks[1].valueCount, 6);

  // Equal lists: each source's own arrays.
  std::unique_ptr<DrDataSourceList> eq(scalars({{{0, {1}}, {1, {4}}}, {{0, {3}}, {1, {-2}}}, {}}));
  ASSERT_EQ(eq->GetHistory(request_.get(), &blocks), 0);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].count, 2);
  EXPECT_EQ(at(blocks[0], 1), V{4});
  EXPECT_EQ(blocks[1].values, (V{3, -2}));
  EXPECT_EQ(blocks[2].offsets, (std::vector<int>{-1, -1}));  // a case without values
  EXPECT_EQ(blocks[2].valueCount, 0);

  std::unique_ptr<FEMEntityList> none(NodeEntityListNew());
  EXPECT_EQ(eq->GetHistory(none.get(), &blocks), DR_STS_NO_DATA);
}

TEST_F(DrSourceListTest, EnvelopesOfVectorsByComponentAndMagnitude) {
  auto* l = new DrDataSourceList(3);
  l->sources[0] = new HeldSource(1, 0, {{0, {3, 4, 0}}, {1, {1, 0, 0}}});
  l->sources[1] = new HeldSource(1, 0, {{0, {0, 0, -6}}, {1, {0, 2, 0}}});
  l->sources[2] = new HeldSource(1, 0, {{0, {1, 1, 1}}, {1, {0, 0, 1}}});
  std::unique_ptr<DrDataSourceList> list(l);
  DrSourceData d;
  // MAG (28): largest magnitudes 6 and 2, smallest sqrt(3) and 1 (ties go
  // to the earlier source for minima).
  ASSERT_EQ(list->GetMinMax(request_.get(), DrOpListMinMax{2, 28}, &d), 0);
  EXPECT_EQ(at(d, 0), (V{0, 0, -6}));
  EXPECT_EQ(at(d, 1), (V{0, 2, 0}));
  ASSERT_EQ(list->GetMinMax(request_.get(), DrOpListMinMax{0, 28}, &d), 0);
  EXPECT_EQ(at(d, 0), (V{1, 1, 1}));
  EXPECT_EQ(at(d, 1), (V{1, 0, 0}));
  // A vector-valued derivation ("ASIS") falls back to MAG.
  ASSERT_EQ(list->GetMinMax(request_.get(), DrOpListMinMax{2, 54}, &d), 0);
  EXPECT_EQ(at(d, 0), (V{0, 0, -6}));
}

TEST_F(DrSourceListTest, EnvelopeTiesAndDifferentLists) {
  // Method 2 with equal scores keeps the later source; an entity only in a
  // later source is taken from it.
  std::unique_ptr<DrDataSourceList> l(scalars({{{0, {5}}, {1, {-9}}}, {{0, {5.0f}}, {2, {1}}}}));
  static_cast<HeldSource*>(l->sources[1])->values[0] = {5.0f};
  DrSourceData d;
  ASSERT_EQ(l->GetMinMax(request_.get(), DrOpListMinMax{3, 54}, &d), 0);
  EXPECT_EQ(at(d, 0), V{5});
  EXPECT_EQ(at(d, 1), V{-9});
  EXPECT_EQ(at(d, 2), V{1});
  ASSERT_EQ(l->GetMinMax(request_.get(), DrOpListMinMax{0, 54}, &d), 0);
  EXPECT_EQ(at(d, 1), V{-9});
  ASSERT_EQ(l->GetMinMax(request_.get(), DrOpListMinMax{1, 54}, &d), 0);
  EXPECT_EQ(at(d, 1), V{-9});
}

TEST_F(DrSourceListTest, MixedLocationsAndEmptyRequest) {
  auto* l = new DrDataSourceList(2);
  l->sources[0] = new HeldSource(0, 0, {{0, {1}}});
  l->sources[1] = new HeldSource(0, 3, {{0, {2}}});
  std::unique_ptr<DrDataSourceList> mixed(l);
  DrSourceData d;
  EXPECT_EQ(mixed->GetAverage(request_.get(), &d), DR_STS_MIXED_LOCATIONS);
  auto* e = new DrDataSourceList(2);
  e->sources[0] = new HeldSource(0, 2, {{0, {1}}});
  e->sources[1] = new HeldSource(0, 3, {{0, {3}}});
  std::unique_ptr<DrDataSourceList> element(e);
  ASSERT_EQ(element->GetAverage(request_.get(), &d), 0);
  EXPECT_EQ(d.location, 1);
  EXPECT_EQ(at(d, 0), V{2});
  std::unique_ptr<FEMEntityList> none(NodeEntityListNew());
  EXPECT_EQ(element->GetMerged(none.get(), &d), DR_STS_NO_DATA);
}

TEST_F(DrSourceListTest, OrderingByGlobalVariable) {
  std::unique_ptr<DrDataSourceList> l(scalars({{{0, {1}}}, {{0, {2}}}, {{0, {3}}}}));
  ASSERT_EQ(l->OrderByGlobalVariable("LOAD_CASE_INDEX", 1), 0);
  float k[4] = {};
  int n = 0;
  ASSERT_EQ(l->CopyKeys(4, k, &n), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(k[0], 1.0f);
  EXPECT_EQ(k[2], 3.0f);

  // Times 20, (none), 10: the middle source is dropped, the others sorted.
  std::unique_ptr<DrDataSourceList> t(scalars({{{0, {20}}}, {{0, {0}}}, {{0, {10}}}}));
  auto* s0 = static_cast<HeldSource*>(t->sources[0]);
  auto* s2 = static_cast<HeldSource*>(t->sources[2]);
  s0->hasTime = s2->hasTime = true;
  s0->time = 20.0f;
  s2->time = 10.0f;
  ASSERT_EQ(t->OrderByGlobalVariable("TIME", 1), 0);
  EXPECT_EQ(t->count, 2);
  EXPECT_EQ(t->active, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(t->sources[0], s2);
  EXPECT_EQ(t->sources[1], s0);
  EXPECT_EQ(t->keys, (std::vector<float>{10.0f, 20.0f}));
  EXPECT_FLOAT_EQ(t->ValueAtFraction(0.25f, 0.0f, 100.0f), 12.5f);
  EXPECT_EQ(t->ValueAtFraction(0.5f, 15.0f, 15.0f), 15.0f);

  std::unique_ptr<DrDataSourceList> none(scalars({{{0, {1}}}}));
  EXPECT_EQ(none->OrderByGlobalVariable("TIME", 1), DR_STS_NO_GLOBAL_VARIABLE);
  EXPECT_EQ(none->count, 0);
}

TEST_F(DrSourceListTest, BracketsAndInterpolation) {
  const float keys[3] = {10.0f, 20.0f, 40.0f};
  struct Case {
    float value;
    int method;
    int n;
    int low;
  } cases[] = {{5.0f, 0, 1, 0},  {10.0f, 0, 1, 0}, {15.0f, 0, 2, 0}, {20.0f, 0, 1, 1},
               {45.0f, 0, 1, 2}, {40.0f, 1, 1, 2}, {15.0f, 3, 1, 0}, {15.0f, 2, 1, 0}};
  for (const Case& c : cases) {
    int idx[2] = {-1, -1}, n = 0;
    DrFindBracketSources(c.value, c.method, 3, keys, idx, &n);
    EXPECT_EQ(n, c.n) << c.value << " " << c.method;
    EXPECT_EQ(idx[0], c.low) << c.value;
    if (n == 2) {
      EXPECT_EQ(idx[1], c.low + 1);
    }
  }

  std::unique_ptr<DrDataSourceList> l(scalars({{{0, {100}}, {1, {0}}}, {{0, {200}}, {1, {10}}}}));
  l->keys = {10.0f, 20.0f};
  DrSourceData d;
  ASSERT_EQ(l->GetInterpolated(request_.get(), 12.5f, 0, &d), 0);
  EXPECT_FLOAT_EQ(at(d, 0)[0], 125.0f);
  EXPECT_FLOAT_EQ(at(d, 1)[0], 2.5f);
  // 19.995: weights 0.0005 and 0.9995, the upper source alone.
  ASSERT_EQ(l->GetInterpolated(request_.get(), 19.995f, 0, &d), 0);
  EXPECT_EQ(at(d, 0), V{200});
  // Ceiling between two keys takes the lower source; below every key the first.
  ASSERT_EQ(l->GetInterpolated(request_.get(), 15.0f, 3, &d), 0);
  EXPECT_EQ(at(d, 0), V{100});
  ASSERT_EQ(l->GetInterpolated(request_.get(), 1.0f, 0, &d), 0);
  EXPECT_EQ(at(d, 0), V{100});
  // The sources stay with the list.
  EXPECT_NE(l->sources[0], nullptr);
  EXPECT_NE(l->sources[1], nullptr);
}

}  // namespace
