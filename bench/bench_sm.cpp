// The script interpreter against Lua 5.4 and Python 3 on the same three
// programs: a loop of 10,000,000 arithmetic iterations, a loop of array
// element reads and writes and script function calls, and a loop that
// builds a string by appending. The goals: the arithmetic and the array and
// call loops at most Lua's time; the string loop linear and at least as fast
// as Lua at both sizes. The call loop's function is one RETURN expression;
// the same loop calling a function of two statements and a loop calling a
// function of several statements with INTEGER and REAL locals are measured
// beside it (the interpreter runs all three inside the calling statement),
// and so is a recursive function (Fibonacci), which the interpreter calls
// through a call record and a frame of its own. The
// other interpreters run as child processes (their start-up is included, a
// few milliseconds); a missing interpreter skips its benchmark
// (`tools/deps.sh lua5.4 python3` installs both from Debian's packages).
// Python is the system's own (/usr/bin/python3), not whichever comes first on
// the search path.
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
constexpr int kSmBenchStringIterations = 80000;
constexpr int kSmBenchCallIterations = 1000000;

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
    "FUNCTION bench_add(x, y)\n"
    "INTEGER x, y\n"
    "RETURN x + y\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls(n)\n"
    "INTEGER n, i, j, k = 0, a(64)\n"
    "FOR (i = 1 TO n)\n"
    "  j = mod(i, 64) + 1\n"
    "  a(j) = mod(a(j) + bench_add(i, j), 1000)\n"
    "  k = k + a(j)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_add_twice(x, y)\n"
    "INTEGER x, y, z\n"
    "z = x + y\n"
    "RETURN z\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_framed(n)\n"
    "INTEGER n, i, j, k = 0, a(64)\n"
    "FOR (i = 1 TO n)\n"
    "  j = mod(i, 64) + 1\n"
    "  a(j) = mod(a(j) + bench_add_twice(i, j), 1000)\n"
    "  k = k + a(j)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_fib(n)\n"
    "INTEGER n\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "RETURN bench_fib(n - 1) + bench_fib(n - 2)\n"
    "END FUNCTION\n"
    "FUNCTION bench_mix(x, y)\n"
    "INTEGER x, y, s, t, u\n"
    "REAL w\n"
    "s = x + y\n"
    "t = s * 3 - x\n"
    "u = mod(t, 17) + s\n"
    "w = u * 0.5\n"
    "RETURN u + t - w\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_mixed(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_mix(i, k), 100000)\n"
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

// The script's call with the benchmark's count as its one argument.
std::string smBenchCall(const char* function, const benchmark::State& state) {
  return std::string(function) + "(" + std::to_string(state.range(0)) + ")";
}

void BM_SmArithmeticLoop(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_arith", state).c_str()); }
void BM_SmCallLoop(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_calls", state).c_str()); }
void BM_SmFramedCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_framed", state).c_str());
}
void BM_SmFibonacci(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_fib", state).c_str()); }
void BM_SmMixedCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_mixed", state).c_str());
}
void BM_SmStringLoop(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_string", state).c_str()); }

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

std::string smBenchLuaArith(long n) {
  return "lua5.4 -e 'local k, s = 0, 0.0 for i = 1, " + std::to_string(n) +
         " do k = k + i % 7 * 3 - 1; s = s + 0.5 * i - k / 4.0 end' > /dev/null 2>&1";
}
std::string smBenchLuaCalls(long n) {
  return "lua5.4 -e 'local function add(x, y) return x + y end local a = {} for j = 1, 64 do a[j] = 0 end "
         "local k = 0 for i = 1, " +
         std::to_string(n) +
         " do local j = i % 64 + 1; a[j] = (a[j] + add(i, j)) % 1000; k = k + a[j] end' > /dev/null 2>&1";
}
std::string smBenchLuaFramedCalls(long n) {
  return "lua5.4 -e 'local function add(x, y) local z = x + y return z end local a = {} for j = 1, 64 do a[j] = 0 end "
         "local k = 0 for i = 1, " +
         std::to_string(n) +
         " do local j = i % 64 + 1; a[j] = (a[j] + add(i, j)) % 1000; k = k + a[j] end' > /dev/null 2>&1";
}
std::string smBenchLuaFib(long n) {
  return "lua5.4 -e 'local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
         "fib(" +
         std::to_string(n) + ")' > /dev/null 2>&1";
}
// The script's INTEGER u + t - REAL w is a REAL, and so is the sum that is
// truncated when it is assigned to the INTEGER k.
std::string smBenchLuaMixedCalls(long n) {
  return "lua5.4 -e 'local function mix(x, y) local s = x + y local t = s * 3 - x local u = t % 17 + s "
         "local w = u * 0.5 return u + t - w end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = math.floor((k + mix(i, k)) % 100000) end' > /dev/null 2>&1";
}
std::string smBenchLuaString(long n) {
  return "lua5.4 -e 'local s = \"\" for i = 1, " + std::to_string(n) + " do s = s .. \"ab\" end' > /dev/null 2>&1";
}
std::string smBenchPyArith(long n) {
  return "/usr/bin/python3 -c 'k = 0\ns = 0.0\nfor i in range(1, " + std::to_string(n + 1) +
         "):\n  k = k + i % 7 * 3 - 1\n  s = s + 0.5 * i - k / 4.0' > /dev/null 2>&1";
}
std::string smBenchPyCalls(long n) {
  return "/usr/bin/python3 -c 'def add(x, y):\n  return x + y\na = [0] * 65\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) +
         "):\n  j = i % 64 + 1\n  a[j] = (a[j] + add(i, j)) % 1000\n  k = k + a[j]' > /dev/null 2>&1";
}
std::string smBenchPyString(long n) {
  return "/usr/bin/python3 -c 's = \"\"\nfor i in range(" + std::to_string(n) +
         "):\n  s = s + \"ab\"' > /dev/null 2>&1";
}

void BM_LuaArithmeticLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaArith(state.range(0))); }
void BM_LuaCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaCalls(state.range(0))); }
void BM_LuaFramedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaFramedCalls(state.range(0))); }
void BM_PythonCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyCalls(state.range(0))); }
void BM_LuaFibonacci(benchmark::State& state) { smBenchProcess(state, smBenchLuaFib(state.range(0))); }
void BM_LuaMixedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaMixedCalls(state.range(0))); }
void BM_LuaStringLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaString(state.range(0))); }
void BM_PythonArithmeticLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyArith(state.range(0))); }
void BM_PythonStringLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyString(state.range(0))); }

}  // namespace

// Both loops at two sizes (ten and four times apart): the cost per
// iteration stays the same.
BENCHMARK(BM_SmArithmeticLoop)
    ->Arg(kSmBenchArithIterations / 10)
    ->Arg(kSmBenchArithIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LuaArithmeticLoop)
    ->Arg(kSmBenchArithIterations / 10)
    ->Arg(kSmBenchArithIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_PythonArithmeticLoop)
    ->Arg(kSmBenchArithIterations / 10)
    ->Arg(kSmBenchArithIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_SmCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LuaCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_PythonCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_SmFramedCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LuaFramedCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
// A recursive function: fib(22) and fib(27) make 57,313 and 635,621 calls.
BENCHMARK(BM_SmFibonacci)->Arg(22)->Arg(27)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LuaFibonacci)->Arg(22)->Arg(27)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
// A function of several statements with INTEGER and REAL locals.
BENCHMARK(BM_SmMixedCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LuaMixedCallLoop)
    ->Arg(kSmBenchCallIterations / 10)
    ->Arg(kSmBenchCallIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_SmStringLoop)
    ->Arg(kSmBenchStringIterations / 4)
    ->Arg(kSmBenchStringIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LuaStringLoop)
    ->Arg(kSmBenchStringIterations / 4)
    ->Arg(kSmBenchStringIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_PythonStringLoop)
    ->Arg(kSmBenchStringIterations / 4)
    ->Arg(kSmBenchStringIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

BENCHMARK_MAIN();
