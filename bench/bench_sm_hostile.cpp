// Script input that made the interpreter's work grow faster than the input:
// a wildcard pattern of many stars against a text it almost matches, a
// script of many global declarations, and one of many distinct functions,
// far more than the function table holds. Each runs at two sizes beside a
// plain reference of the same work: the pattern against a table of pattern
// states by text position filled in full (text length x pattern length
// steps), the declarations and the functions against entering the same
// names into a hash table. The goal: all grow linearly with the input (the
// pattern with text length x pattern length at most), milliseconds for
// patterns of 60 to 1,000 bytes, seconds for 100,000 declarations or
// functions.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smutil.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/message/message.h"

namespace {

// "*aa..a*aa..a ... *b": 19 stars, the most a pattern may hold before its
// last character, with runs of a's between them up to about `bytes` bytes,
// and a text of a's it does not match, twice as long.
struct SmHostilePattern {
  std::string pattern, text;
  explicit SmHostilePattern(int bytes) {
    const int run = bytes > 40 ? (bytes - 2) / 18 - 1 : 1;
    for (int k = 0; k < 18; ++k) pattern += "*" + std::string(static_cast<size_t>(run), 'a');
    pattern += "*b";
    text.assign(static_cast<size_t>(bytes) * 2, 'a');
  }
};

// The plain reference: which pattern positions match each text prefix, the
// whole table filled (a star takes any run, the pattern as the benchmark's
// holds no other wildcard).
bool smHostileReference(const std::string& text, const std::string& pattern) {
  const size_t m = pattern.size();
  std::vector<char> row(m + 1, 0), next(m + 1, 0);
  row[0] = 1;
  for (size_t j = 0; j < m && pattern[j] == '*'; ++j) row[j + 1] = 1;
  for (char c : text) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t j = 0; j < m; ++j) {
      if (!row[j]) continue;
      if (pattern[j] == '*') next[j] = 1;
      if (pattern[j] == c) next[j + 1] = 1;
    }
    for (size_t j = 0; j < m; ++j)
      if (next[j] && pattern[j] == '*') next[j + 1] = 1;
    row.swap(next);
  }
  return row[m] != 0;
}

void BM_StrPatternManyStars(benchmark::State& state) {
  const SmHostilePattern p(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SmStrPatternMatch(p.text.c_str(), p.pattern.c_str(), 1));
  state.counters["pattern_bytes"] = static_cast<double>(p.pattern.size());
}
BENCHMARK(BM_StrPatternManyStars)->Arg(60)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_StrPatternReference(benchmark::State& state) {
  const SmHostilePattern p(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(smHostileReference(p.text, p.pattern));
  state.counters["pattern_bytes"] = static_cast<double>(p.pattern.size());
}
BENCHMARK(BM_StrPatternReference)->Arg(60)->Arg(1000)->Unit(benchmark::kMillisecond);

void smHostileQuiet(const char*) {}
void smHostileQuietTitled(const char*, const char*) {}

// `count` lines "INTEGER vN" run as one script; the globals are deleted
// again outside the timing.
void BM_GlobalDeclarations(benchmark::State& state) {
  SmInit();
  const int count = static_cast<int>(state.range(0));
  std::string script;
  for (int i = 0; i < count; ++i) script += "INTEGER hostile_v" + std::to_string(i) + "\n";
  UiTextHook oldMessage = UiSetMessageHook(smHostileQuiet);
  UiTextHook oldInfo = UiSetInfoHook(smHostileQuiet);
  UiSetErrorHooks(smHostileQuietTitled, smHostileQuietTitled, nullptr);
  for (auto _ : state) {
    SmExecString(script.c_str(), nullptr);
    state.PauseTiming();
    for (int i = count - 1; i >= 0; --i) SmSymbDeleteGlobal(("hostile_v" + std::to_string(i)).c_str());
    state.ResumeTiming();
  }
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  UiSetInfoHook(oldInfo);
  UiSetMessageHook(oldMessage);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GlobalDeclarations)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same names entered into a hash table by their lower-case form.
void BM_GlobalDeclarationsReference(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("INTEGER hostile_v" + std::to_string(i));
  for (auto _ : state) {
    std::unordered_map<std::string, int> table;
    for (const std::string& line : names) {
      std::string key = line.substr(8);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      table.emplace(std::move(key), static_cast<int>(table.size()));
    }
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GlobalDeclarationsReference)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `count` distinct one-line functions compiled as one script, then each
// called once in the order of definition: all but the last hundred leave the
// function table for the library of evicted functions as they are compiled,
// and come back from it when called. Every call adds 1 to a global when its
// function returns its own number. The functions are cleared again outside
// the timing.
void BM_DistinctFunctions(benchmark::State& state) {
  SmInit();
  const int count = static_cast<int>(state.range(0));
  // Names of their own at each size: none is found in the library from an
  // earlier run.
  const std::string prefix = "hostile_" + std::to_string(count) + "_";
  std::string script;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    script += "FUNCTION " + prefix + n + "() ; RETURN " + n + " ; END FUNCTION\n";
  }
  script += "INTEGER hostile_sum\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    script += "hostile_sum = hostile_sum + " + prefix + n + "() - " + n + " + 1\n";
  }
  UiTextHook oldMessage = UiSetMessageHook(smHostileQuiet);
  UiTextHook oldInfo = UiSetInfoHook(smHostileQuiet);
  UiSetErrorHooks(smHostileQuietTitled, smHostileQuietTitled, nullptr);
  for (auto _ : state) {
    SmExecString(script.c_str(), nullptr);
    state.PauseTiming();
    const SmValue* sum = SmSymbFindGlobal("hostile_sum");
    const bool ran = sum && sum->value.i == count;
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("hostile_sum");
    state.ResumeTiming();
    if (!ran) {
      state.SkipWithError("the functions did not all run");
      break;
    }
  }
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  UiSetInfoHook(oldInfo);
  UiSetMessageHook(oldMessage);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DistinctFunctions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same functions' names and numbers entered into a hash table from the
// source lines, then each found again by name.
void BM_DistinctFunctionsReference(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("FUNCTION hostile_f" + n + "() ; RETURN " + n + " ; END FUNCTION");
  }
  for (auto _ : state) {
    std::unordered_map<std::string, long> table;
    for (const std::string& line : lines) {
      const size_t open = line.find('(');
      std::string key = line.substr(9, open - 9);
      table.emplace(std::move(key), std::stol(line.substr(line.find("RETURN") + 7)));
    }
    long sum = 0;
    for (int i = 0; i < count; ++i) sum += table["hostile_f" + std::to_string(i)] - i + 1;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DistinctFunctionsReference)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
