// Script calls in the interpreter: the arithmetic loop of bench_sm at a
// size that an instruction counter runs in seconds, a loop that calls a
// script function, and recursion.
#include <benchmark/benchmark.h>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

namespace {

// Times script calls by handing their text to the interpreter. The functions are defined once per
// process, then each benchmark gives the shared runner a call and its known result, and the runner
// stops at the first wrong answer.
const char* const kKvs2CallsScript =
    "FUNCTION kvs2_arith(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL s = 0.0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + mod(i, 7) * 3 - 1\n"
    "  s = s + 0.5 * i - k / 4.0\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION kvs2_twice(x)\n"
    "INTEGER x\n"
    "RETURN x * 2\n"
    "END FUNCTION\n"
    "FUNCTION kvs2_calls(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + kvs2_twice(i) - 2 * i + 1\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION kvs2_fib(n)\n"
    "INTEGER n\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "RETURN kvs2_fib(n - 1) + kvs2_fib(n - 2)\n"
    "END FUNCTION\n";

bool kvs2CallsDefine() {
  // The benchmark library may enter a benchmark function several times while it settles the
  // iteration count, so the definition is kept. After a failure the flag stays false and the next
  // call tries again.
  static bool defined = false;
  if (!defined) {
    SmInit();
    SmExecString(kKvs2CallsScript, nullptr);
    defined = SmGetErrCounts(0) == 0;
  }
  return defined;
}

void kvs2CallsRun(benchmark::State& state, const char* call, int expected) {
  if (!kvs2CallsDefine()) {
    state.SkipWithError("the benchmark script did not compile");
    return;
  }
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    SmExecString(call, &result);
    // The integer is copied out before the value is freed.
    const int answer = result.value.i;
    SmSymbFree(&result);
    if (answer != expected) {
      state.SkipWithError("wrong result");
      break;
    }
  }
}

// Residues modulo 7 over 1 to 100000 sum to 14285 * 21 + 15 = 300000; times 3, less 100000, gives
// 800000.
void BM_Kvs2ArithmeticLoop(benchmark::State& state) { kvs2CallsRun(state, "kvs2_arith(100000)", 800000); }
// Each pass adds 2i - 2i + 1 = 1, so the result equals the loop count.
void BM_Kvs2ScriptCalls(benchmark::State& state) { kvs2CallsRun(state, "kvs2_calls(100000)", 100000); }
// Computing the 20th Fibonacci number this way takes 21891 calls of the function.
void BM_Kvs2Recursion(benchmark::State& state) { kvs2CallsRun(state, "kvs2_fib(20)", 6765); }

}  // namespace

BENCHMARK(BM_Kvs2ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kvs2ScriptCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kvs2Recursion)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
