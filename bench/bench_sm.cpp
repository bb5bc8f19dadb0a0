// The script interpreter against Lua 5.4 and Python 3 on the same two
// programs: a loop of 10,000,000 arithmetic iterations and a loop that
// builds a string. The goal is within 2x of Lua. The other interpreters run
// as child processes (their start-up is included, a few milliseconds); a
// missing interpreter skips its benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

namespace {

constexpr int kSmBenchArithIterations = 10000000;
constexpr int kSmBenchStringIterations = 20000;

const char* const kSmBenchScript =
    "FUNCTION bench_arith(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL s = 0.0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + mod(i, 7) * 3 - 1\n"
    "  s = s + 0.5 * i - k / 4.0\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_string(n)\n"
    "INTEGER n, i\n"
    "STRING s[VIRTUAL]\n"
    "s = \"\"\n"
    "FOR (i = 1 TO n)\n"
    "  s = s // \"ab\"\n"
    "END FOR\n"
    "RETURN str_length(s)\n"
    "END FUNCTION\n";

bool smBenchDefine() {
  static bool defined = false;
  if (!defined) {
    SmInit();
    SmExecString(kSmBenchScript, nullptr);
    defined = SmGetErrCounts(0) == 0;
  }
  return defined;
}

void smBenchScript(benchmark::State& state, const char* call) {
  if (!smBenchDefine()) {
    state.SkipWithError("the benchmark script did not compile");
    return;
  }
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    SmExecString(call, &result);
    benchmark::DoNotOptimize(result.value.i);
    SmSymbFree(&result);
  }
}

void BM_SmArithmeticLoop(benchmark::State& state) { smBenchScript(state, "bench_arith(10000000)"); }
void BM_SmStringLoop(benchmark::State& state) { smBenchScript(state, "bench_string(20000)"); }

// Runs a fixed command of another interpreter and times it by hand.
void smBenchProcess(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
      state.SkipWithError("the interpreter is not available");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

const std::string kSmBenchLuaArith = "lua5.4 -e 'local k, s = 0, 0.0 for i = 1, " +
                                     std::to_string(kSmBenchArithIterations) +
                                     " do k = k + i % 7 * 3 - 1; s = s + 0.5 * i - k / 4.0 end' > /dev/null 2>&1";
const std::string kSmBenchLuaString = "lua5.4 -e 'local s = \"\" for i = 1, " +
                                      std::to_string(kSmBenchStringIterations) +
                                      " do s = s .. \"ab\" end' > /dev/null 2>&1";
const std::string kSmBenchPyArith = "python3 -c 'k = 0\ns = 0.0\nfor i in range(1, " +
                                    std::to_string(kSmBenchArithIterations + 1) +
                                    "):\n  k = k + i % 7 * 3 - 1\n  s = s + 0.5 * i - k / 4.0' > /dev/null 2>&1";
const std::string kSmBenchPyString = "python3 -c 's = \"\"\nfor i in range(" +
                                     std::to_string(kSmBenchStringIterations) +
                                     "):\n  s = s + \"ab\"' > /dev/null 2>&1";

void BM_LuaArithmeticLoop(benchmark::State& state) { smBenchProcess(state, kSmBenchLuaArith); }
void BM_LuaStringLoop(benchmark::State& state) { smBenchProcess(state, kSmBenchLuaString); }
void BM_PythonArithmeticLoop(benchmark::State& state) { smBenchProcess(state, kSmBenchPyArith); }
void BM_PythonStringLoop(benchmark::State& state) { smBenchProcess(state, kSmBenchPyString); }

}  // namespace

BENCHMARK(BM_SmArithmeticLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LuaArithmeticLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PythonArithmeticLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SmStringLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LuaStringLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PythonStringLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
