// The union and difference of two evaluated pick lists of n node ids each
// (odd ids and multiples of three, one sublist per id) at n = 500,000 and
// 1,000,000, beside std::set_union / std::set_difference of the same ids as
// sorted integer vectors. The merge reads every sublist's key, streams the
// runs and writes the compressed tokens; its time per id should stay flat
// between the two sizes as the reference's does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "lp/eval/lpevalmerge.h"
#include "lp/eval/lpstore.h"

namespace {

std::vector<int> benchIds(int n, int first, int step) {
  std::vector<int> ids(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = first + k * step;
  return ids;
}

// ((Node (Id a)) ...) for each id vector, inside one outer list.
LpNode* benchLists(LpEvalStore* store, const std::vector<std::vector<int>>& lists) {
  std::string text = "(";
  for (const std::vector<int>& ids : lists) {
    text += "(";
    for (int id : ids) text += "(Node (Id " + std::to_string(id) + "))";
    text += ")";
  }
  text += ")";
  LpNode* node = nullptr;
  if (LpEvalParseText(store, text.c_str(), &node) != 0) return nullptr;
  return node;
}

void benchMerge(benchmark::State& state, LpMergeOperation op) {
  const int n = static_cast<int>(state.range(0));
  LpEvalStore* input = LpEvalStoreCreate(1 << 24);
  LpSetCurrentStore(input);
  LpNode* lists = benchLists(input, {benchIds(n, 1, 2), benchIds(n, 3, 3)});
  if (!lists) {
    state.SkipWithError("the pick lists could not be read");
    LpEvalCleanup(input);
    return;
  }
  for (auto _ : state) {
    LpEvalStore* out = LpEvalStoreCreate(1 << 22);
    LpNode* tokens = nullptr;
    const int st = LpaEvalMerge(out, lists, &tokens, op);
    benchmark::DoNotOptimize(tokens);
    state.PauseTiming();
    if (st != 0) state.SkipWithError("merge failed");
    LpEvalCleanup(out);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n);
  LpEvalCleanup(input);
}

void BM_LpMergeUnion(benchmark::State& state) { benchMerge(state, LP_MERGE_UNION); }
void BM_LpMergeDifference(benchmark::State& state) { benchMerge(state, LP_MERGE_DIFFERENCE); }

void BM_ReferenceSetUnion(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> a = benchIds(n, 1, 2), b = benchIds(n, 3, 3);
  for (auto _ : state) {
    std::vector<int> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n);
}

// The ids of every sublist of a pick list read from the same structures
// (the first value of the first attribute), sorted, then std::set_union:
// the plain way, reading the same memory as the merge.
std::vector<int> benchReadIds(const LpNode* pickList) {
  std::vector<int> ids;
  for (const LpNode* l = pickList; l && l->kind == LP_NODE_PAIR; l = l->next) {
    const auto* sub = static_cast<const LpNode*>(l->value);
    const auto* attr = static_cast<const LpNode*>(sub->next->value);
    const auto* value = static_cast<const LpNode*>(attr->next->value);
    ids.push_back(std::atoi(static_cast<const char*>(value->value)));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void BM_ReferenceReadSortUnion(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LpEvalStore* input = LpEvalStoreCreate(1 << 24);
  LpSetCurrentStore(input);
  LpNode* lists = benchLists(input, {benchIds(n, 1, 2), benchIds(n, 3, 3)});
  if (!lists) {
    state.SkipWithError("the pick lists could not be read");
    LpEvalCleanup(input);
    return;
  }
  for (auto _ : state) {
    const std::vector<int> a = benchReadIds(static_cast<const LpNode*>(lists->value));
    const std::vector<int> b = benchReadIds(static_cast<const LpNode*>(lists->next->value));
    std::vector<int> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n);
  LpEvalCleanup(input);
}

void BM_ReferenceSetDifference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> a = benchIds(n, 1, 2), b = benchIds(n, 3, 3);
  for (auto _ : state) {
    std::vector<int> out;
    out.reserve(a.size());
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n);
}

BENCHMARK(BM_LpMergeUnion)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSetUnion)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceReadSortUnion)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LpMergeDifference)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSetDifference)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
