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
// other interpreters run as child processes, each timing its own work with
// its processor clock (Lua's os.clock, Python's time.process_time) around
// the program, so that neither start-up nor the parse of the program is
// counted; a missing interpreter skips its benchmark
// (`tools/deps.sh lua5.4 python3` installs both from Debian's packages).
// Python is the system's own (/usr/bin/python3), not whichever comes first on
// the search path.
//
// Loops of other shapes, each beside Lua and Python at two sizes, with the
// goal of at most Lua's time: calls of a function with a FOR loop and a
// STRING local; reads and writes of a 50 x 50 two-dimensional array; string
// concatenation and comparison; calls of a function with GLOBAL and STATIC
// variables, a local array and a line of output (which the benchmark
// discards, as the other interpreters write theirs to /dev/null); calls of
// a function that loops over an array argument, writes one of its elements
// and a line of output; calls of a function whose loop calls another
// function with a branch; calls of a function of six arguments of four
// types (INTEGER, REAL, STRING, an INTEGER array) and of one of none, inside
// an expression; a chain of five calls, each callee with a statement or a
// branch of its own; calls of a function that calls built-ins on a STRING
// argument and on numbers; and a recursive sum over an array argument.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/message/message.h"

namespace {

// Reached through SM_BENCH_SHAPE with divisor 10, so the loop runs 1,000,000 and 10,000,000 times.
// Seven iterations of bench_arith add 3 * 21 - 7 = 56 to k, so k ends near 80,000,000 at the
// larger size and still fits a signed 32-bit integer; a much larger count should be checked
// against that.
constexpr int kSmBenchArithIterations = 10000000;
// Appends of two characters each: the divisor of 4 gives 20,000 and 80,000 appends, and so final
// strings of 40,000 and 160,000 characters.
constexpr int kSmBenchStringIterations = 80000;
// The larger size of most shapes, and the base that others divide by 10, 100 or 1000. The script
// arrays a(1000000) in bench_sort, v(1000000) in bench_qs and f(1000000) in bench_sieve are
// declared for exactly this many elements, so raising the constant means enlarging those
// declarations too.
constexpr int kSmBenchCallIterations = 1000000;
// Sweeps over a 50 x 50 array. With the divisor of 4 the grid shape makes 100 and 400 sweeps, that
// is 250,000 and 1,000,000 element updates.
constexpr int kSmBenchGridSweeps = 400;

// Script arrays are indexed from 1, hence forms such as mod(i, 64) + 1, which maps i = 64 to
// element 1. Several functions read INTEGER elements before assigning them, such as a(j) in
// bench_calls and g(i, j) in bench_grid, where the Lua and Python programs write zeros first; the
// answers correspond only if script arrays start at zero. A change to a function here has to be
// repeated in its Lua and Python counterparts, or the times no longer compare the same work.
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
    "END FUNCTION\n"
    "FUNCTION bench_looped(x)\n"
    "INTEGER x, i, k = 0\n"
    "STRING t[8]\n"
    "t = \"ab\"\n"
    "FOR (i = 1 TO 4)\n"
    "  k = k + x * i\n"
    "END FOR\n"
    "RETURN k + str_length(t)\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_looped(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_looped(i), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_grid(n)\n"
    "INTEGER n, s, i, j, g(50, 50)\n"
    "FOR (s = 1 TO n)\n"
    "  FOR (i = 1 TO 50)\n"
    "    FOR (j = 1 TO 50)\n"
    "      g(i, j) = mod(g(i, j) + g(j, i) + s, 1000)\n"
    "    END FOR\n"
    "  END FOR\n"
    "END FOR\n"
    "RETURN g(7, 9)\n"
    "END FUNCTION\n"
    "FUNCTION bench_strings(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING a[16], b[16]\n"
    "b = \"abcd\"\n"
    "FOR (i = 1 TO n)\n"
    "  a = b // \"ef\"\n"
    "  IF (a == \"abcdef\") THEN\n"
    "    k = k + 1\n"
    "  END IF\n"
    "  IF (a // \"g\" == b) THEN\n"
    "    k = k - 1\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_counter(x)\n"
    "INTEGER x, a(4)\n"
    "GLOBAL INTEGER bench_total\n"
    "STATIC INTEGER calls\n"
    "calls = calls + 1\n"
    "a(mod(x, 4) + 1) = x\n"
    "bench_total = mod(bench_total + a(mod(x, 4) + 1), 100000)\n"
    "write_line(calls)\n"
    "RETURN mod(calls, 7)\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_general(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + bench_counter(i)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_scale(v, x)\n"
    "INTEGER v(8), x, i, s = 0\n"
    "FOR (i = 1 TO 8)\n"
    "  s = s + v(i) * x\n"
    "END FOR\n"
    "v(mod(x, 8) + 1) = mod(s, 1000)\n"
    "write_line(s)\n"
    "RETURN s\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_array(n)\n"
    "INTEGER n, i, k = 0, a(8)\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_scale(a, i), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_inner(x, y)\n"
    "INTEGER x, y\n"
    "IF (x < y) THEN\n"
    "  RETURN y - x\n"
    "END IF\n"
    "RETURN mod(x * 7 + y, 1009)\n"
    "END FUNCTION\n"
    "FUNCTION bench_outer(x)\n"
    "INTEGER x, j, s = 0\n"
    "FOR (j = 1 TO 3)\n"
    "  s = s + bench_inner(x, j)\n"
    "END FOR\n"
    "RETURN s\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_nested(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_outer(i), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_six(a, x, r, t, v, m)\n"
    "INTEGER a, x, v(8), m\n"
    "REAL r\n"
    "STRING t[16]\n"
    "RETURN a * 3 + x - m + v(mod(a, 8) + 1) + str_length(t) + r * 2.0\n"
    "END FUNCTION\n"
    "FUNCTION bench_zero()\n"
    "RETURN 3\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_args(n)\n"
    "INTEGER n, i, k = 0, v(8)\n"
    "REAL r = 0.25\n"
    "STRING t[16]\n"
    "t = \"abcdef\"\n"
    "FOR (i = 1 TO n)\n"
    "  v(mod(i, 8) + 1) = mod(i, 13)\n"
    "  k = mod(k + bench_six(i, mod(k, 50), r, t, v, bench_zero()) * 2 - bench_zero(), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_c5(x)\n"
    "INTEGER x\n"
    "IF (x > 3) THEN\n"
    "  RETURN x * 2\n"
    "END IF\n"
    "RETURN x\n"
    "END FUNCTION\n"
    "FUNCTION bench_c4(x)\n"
    "INTEGER x, y\n"
    "y = x + 1\n"
    "RETURN bench_c5(y) - 1\n"
    "END FUNCTION\n"
    "FUNCTION bench_c3(x)\n"
    "INTEGER x\n"
    "REAL h\n"
    "h = x * 0.5\n"
    "RETURN bench_c4(x + 1) + h - x * 0.5\n"
    "END FUNCTION\n"
    "FUNCTION bench_c2(x)\n"
    "INTEGER x, y\n"
    "y = mod(x, 1000)\n"
    "RETURN bench_c3(y) + 1\n"
    "END FUNCTION\n"
    "FUNCTION bench_c1(x)\n"
    "INTEGER x\n"
    "RETURN bench_c2(x + 1) - 1\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_chain(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_c1(i), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_text(x, t)\n"
    "INTEGER x, k\n"
    "STRING t[32]\n"
    "k = str_index(t, \"cd\") + str_length(t) + abs(x - 500) + mod(x, 9)\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_builtins(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING t[32]\n"
    "t = \"abcdefgh\"\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_text(mod(i, 1000), t), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_sum(v, lo, hi)\n"
    "INTEGER v(64), lo, hi, mid\n"
    "IF (lo == hi) THEN\n"
    "  RETURN v(lo)\n"
    "END IF\n"
    "mid = (lo + hi) / 2\n"
    "RETURN bench_sum(v, lo, mid) + bench_sum(v, mid + 1, hi)\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_sum(n)\n"
    "INTEGER n, i, k = 0, v(64)\n"
    "FOR (i = 1 TO 64)\n"
    "  v(i) = i\n"
    "END FOR\n"
    "FOR (i = 1 TO n)\n"
    "  v(mod(i, 64) + 1) = mod(i, 100)\n"
    "  k = mod(k + bench_sum(v, 1, 64), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n";

// Output lines of the script go nowhere.
void smBenchDiscard(const char*) {}

// Prepares the interpreter on first use and remembers success in a static flag, so the benchmarks
// share one set of definitions and later calls cost a single test. A failed attempt leaves the
// flag false, and the next benchmark goes through the whole sequence again before it is skipped.
bool smBenchDefine() {
  static bool defined = false;
  if (!defined) {
    // The interpreter is initialised before any script text is given to it, and the message hook
    // is in place before a function with write_line can run, so no output line of bench_counter or
    // bench_scale reaches the terminal during a timed loop.
    SmInit();
    UiSetMessageHook(smBenchDiscard);
    // The text only defines functions, so no result is asked for. Problems show up in the error
    // count read on the next line, not in a value returned here.
    SmExecString(kSmBenchScript, nullptr);
    defined = SmGetErrCounts(0) == 0;
  }
  return defined;
}

// Executes the call text once per iteration and publishes the returned number as the counter
// "answer". The library's own clock times the loop, so reading the short call text is part of the
// measurement, while defining the functions is not, because smBenchDefine has finished before the
// loop starts.
void smBenchScript(benchmark::State& state, const char* call) {
  if (!smBenchDefine()) {
    // The benchmark is marked as skipped and left before the loop, so a script that failed to load
    // gives an error line in the report and not a very short time.
    state.SkipWithError("the benchmark script did not compile");
    return;
  }
  for (auto _ : state) {
    // Each iteration has its own value, initialised before the call and released after it, so
    // nothing a result holds builds up over the iterations.
    SmValue result;
    SmSymbInit(&result);
    SmExecString(call, &result);
    // The integer member is read without looking at the value's type, so a function run through
    // here has to return an INTEGER. DoNotOptimize keeps the compiler from treating the result as
    // unused.
    benchmark::DoNotOptimize(result.value.i);
    // The counter is overwritten on every pass, so the report shows the answer of the last
    // iteration.
    state.counters["answer"] = result.value.i;
    SmSymbFree(&result);
  }
}

// The script's call with the benchmark's count as its one argument.
std::string smBenchCall(const char* function, const benchmark::State& state) {
  // For bench_arith at size 1000000 this gives the text bench_arith(1000000).
  return std::string(function) + "(" + std::to_string(state.range(0)) + ")";
}

// The names of these wrappers are part of the registration: SM_BENCH_SHAPE pastes a shape's name
// after BM_Sm, BM_Lua and BM_Python, so a renamed wrapper no longer matches its registration line.
// The temporary string behind c_str() lives until the full expression ends, which covers the whole
// benchmark run.
void BM_SmArithmeticLoop(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_arith", state).c_str()); }
void BM_SmCallLoop(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_calls", state).c_str()); }
void BM_SmFramedCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_framed", state).c_str());
}
// The argument here is n of fib(n) itself and not a number of iterations, so the work grows by
// about 1.6 times for each step of one.
void BM_SmFibonacci(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_fib", state).c_str()); }
void BM_SmMixedCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_mixed", state).c_str());
}
void BM_SmStringLoop(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_string", state).c_str()); }
void BM_SmLoopedCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_looped", state).c_str());
}
// The size counts whole sweeps of the 50 x 50 array, 2,500 updates each.
void BM_SmGridSweeps(benchmark::State& state) { smBenchScript(state, smBenchCall("bench_grid", state).c_str()); }
void BM_SmStringCompareLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_strings", state).c_str());
}
// bench_counter keeps its count in a STATIC and its total in a GLOBAL, and bench_calls_general
// resets neither. A second iteration at size 100,000 therefore goes on from 100,001, and the
// answer shown belongs to the last iteration, not to a fresh start as in the Lua and Python
// programs.
void BM_SmGeneralCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_general", state).c_str());
}
void BM_SmArrayCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_array", state).c_str());
}
void BM_SmNestedCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_nested", state).c_str());
}
void BM_SmArgumentsCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_args", state).c_str());
}
void BM_SmChainCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_chain", state).c_str());
}
void BM_SmBuiltinCallLoop(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_builtins", state).c_str());
}
void BM_SmRecursiveSums(benchmark::State& state) {
  smBenchScript(state, smBenchCall("bench_calls_sum", state).c_str());
}

// The file a child interpreter writes the time of its work to.
std::string smBenchTimeFile() {
  // The lambda runs once, so the writer of the command and the reader of the result agree on one
  // path for the life of the process. An unset or an empty TMPDIR gives /tmp, and the process id
  // keeps two benchmark programs running side by side from sharing a file.
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/bench_sm_time_" + std::to_string(getpid());
  }();
  return path;
}

// The command of another interpreter (`lua5.4 -e '...'` or
// `/usr/bin/python3 -c '...'`, with or without its output sent to
// /dev/null) made to time its program with its own processor clock and
// write the seconds to the time file.
std::string smBenchTimed(const std::string& command) {
  // A search from the end that may only match at position 0 is a test for a prefix. A command that
  // does not begin this way is given the Python wrapper, so a third interpreter would need a case
  // of its own.
  const bool lua = command.rfind("lua5.4 -e '", 0) == 0;
  // The program text lies between the first and the last single quote of the command. The programs
  // must therefore hold no single quote themselves, which would also end the shell's quoting;
  // their string constants use double quotes.
  const size_t open = command.find('\'');
  const size_t close = command.rfind('\'');
  // Without a pair of quotes there is no program to wrap and the command is returned as it is.
  // Nothing then writes the time file, so smBenchReadTime gives -1 and the benchmark is skipped.
  if (open == std::string::npos || close <= open) return command;
  const std::string body = command.substr(open + 1, close - open - 1);
  std::string rest = command.substr(close + 1);
  // The 4 is the length of 2>&1. The clock's result travels on standard error, which the last
  // redirection sends to the time file, while standard output stays where the command sent it:
  // /dev/null for the plain loops, the pipe of smShapeAnswer for the programs that print their
  // answer.
  const size_t quiet = rest.find("2>&1");
  if (quiet != std::string::npos) rest.erase(quiet, 4);
  // For Lua the command lua5.4 -e 'BODY' > /dev/null 2>&1 becomes lua5.4 -e 'local bench_t0 =
  // os.clock() do BODY end io.stderr:write(...)' > /dev/null 2> FILE. The do block keeps the
  // program's locals apart from the wrapper's, and Python's wrapper uses bench_ names for the same
  // end. The doubled backslash in the format passes a backslash and an n on to the interpreter,
  // while the single \n in the Python text are real line breaks, which its syntax needs.
  const std::string timed = lua ? "local bench_t0 = os.clock() do " + body +
                                      " end io.stderr:write(string.format(\"%.9f\\n\", os.clock() - bench_t0))"
                                : "import time as bench_time\nbench_t0 = bench_time.process_time()\n" + body +
                                      "\nimport sys as bench_sys\nbench_sys.stderr.write(\"%.9f\\n\" % "
                                      "(bench_time.process_time() - bench_t0))";
  return command.substr(0, open + 1) + timed + "'" + rest + " 2> " + smBenchTimeFile();
}

// The seconds the last timed command wrote, or -1.
double smBenchReadTime() {
  // Gives -1 when the file is absent or does not start with a number. When an interpreter is
  // missing, the shell's own message lands in this file, fails to parse as a number and so counts
  // as no time.
  FILE* in = std::fopen(smBenchTimeFile().c_str(), "r");
  if (!in) return -1.0;
  double seconds = -1.0;
  if (std::fscanf(in, "%lf", &seconds) != 1) seconds = -1.0;
  std::fclose(in);
  // Removing the file after each read keeps a later run that writes nothing from being credited
  // with the time of an earlier one.
  std::remove(smBenchTimeFile().c_str());
  return seconds;
}

// Runs a fixed command of another interpreter; the time is the one the
// interpreter measured around its program.
void smBenchProcess(benchmark::State& state, const std::string& command) {
  // The wrapped command is the same for every iteration, so it is built once before the loop.
  const std::string timed = smBenchTimed(command);
  for (auto _ : state) {
    // The call returns only after the shell and the interpreter have ended, so the time file is
    // complete when it is read. A status of 0 means the shell could run the command and the
    // program succeeded.
    const int status = std::system(timed.c_str());
    // The file is read before the status is looked at, so it is also removed after a failed run.
    const double seconds = smBenchReadTime();
    if (status != 0 || seconds < 0) {
      state.SkipWithError("the interpreter is not available");
      return;
    }
    // Only the interpreter's own measurement is reported, which takes effect because these
    // benchmarks are registered with UseManualTime. Process start and shell time stay out of the
    // result.
    state.SetIterationTime(seconds);
  }
}

// The for loop's bound is pasted into the program as a literal. In Lua % and * have equal
// precedence and group from the left, so i % 7 * 3 is (i % 7) * 3, as in the script. Nothing is
// printed, since this shape compares times only.
std::string smBenchLuaArith(long n) {
  return "lua5.4 -e 'local k, s = 0, 0.0 for i = 1, " + std::to_string(n) +
         " do k = k + i % 7 * 3 - 1; s = s + 0.5 * i - k / 4.0 end' > /dev/null 2>&1";
}
// The 64 elements are set to 0 first, because an unset Lua table element is nil and the addition
// in a[j] + add(i, j) would stop the program.
std::string smBenchLuaCalls(long n) {
  return "lua5.4 -e 'local function add(x, y) return x + y end local a = {} for j = 1, 64 do a[j] = 0 end "
         "local k = 0 for i = 1, " +
         std::to_string(n) +
         " do local j = i % 64 + 1; a[j] = (a[j] + add(i, j)) % 1000; k = k + a[j] end' > /dev/null 2>&1";
}
// Differs from smBenchLuaCalls only in the local z inside add, so the gap between the two times is
// the cost of that extra statement and local.
std::string smBenchLuaFramedCalls(long n) {
  return "lua5.4 -e 'local function add(x, y) local z = x + y return z end local a = {} for j = 1, 64 do a[j] = 0 end "
         "local k = 0 for i = 1, " +
         std::to_string(n) +
         " do local j = i % 64 + 1; a[j] = (a[j] + add(i, j)) % 1000; k = k + a[j] end' > /dev/null 2>&1";
}
// The program is one expression statement whose value is dropped. No loop surrounds it, as the
// recursion itself is the work.
std::string smBenchLuaFib(long n) {
  return "lua5.4 -e 'local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
         "fib(" +
         std::to_string(n) + ")' > /dev/null 2>&1";
}
// The script's INTEGER u + t - REAL w is a REAL, and so is the sum that is
// truncated when it is assigned to the INTEGER k.
std::string smBenchLuaMixedCalls(long n) {
  // Lua's % takes the sign of the divisor, so the remainder is never negative here and math.floor
  // gives the same as truncation. For i = 1 and k = 0: s = 1, t = 2, u = 3, w = 1.5, the function
  // returns 3.5 and k becomes 3. For i = 2: s = 5, t = 13, u = 18, w = 9, the function returns 22
  // and k becomes 25.
  return "lua5.4 -e 'local function mix(x, y) local s = x + y local t = s * 3 - x local u = t % 17 + s "
         "local w = u * 0.5 return u + t - w end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = math.floor((k + mix(i, k)) % 100000) end' > /dev/null 2>&1";
}
// Lua strings cannot be changed, so every append makes a new string and copies the old one.
// Appending two characters n times copies about n squared characters in all, some 400 million at
// 20,000 appends and 6.4 billion at 80,000, which is why four times the size costs Lua far more
// than four times the time.
std::string smBenchLuaString(long n) {
  return "lua5.4 -e 'local s = \"\" for i = 1, " + std::to_string(n) + " do s = s .. \"ab\" end' > /dev/null 2>&1";
}
// One call returns 10 * x + 2: the factors 1 to 4 add up to 10, and the text has two characters.
// For x = 1 that is 12.
std::string smBenchLuaLoopedCalls(long n) {
  return "lua5.4 -e 'local function looped(x) local t = \"ab\" local k = 0 for i = 1, 4 do k = k + x * i end "
         "return k + #t end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + looped(i)) % 100000 end' > /dev/null 2>&1";
}
// The grid is a table of 50 row tables, so each access is two lookups. The update reads the
// mirrored element g[j][i], which below the diagonal was already changed in the same sweep, so the
// order of the loops is part of the answer.
std::string smBenchLuaGrid(long n) {
  return "lua5.4 -e 'local g = {} for i = 1, 50 do g[i] = {} for j = 1, 50 do g[i][j] = 0 end end for s = 1, " +
         std::to_string(n) +
         " do for i = 1, 50 do for j = 1, 50 do g[i][j] = (g[i][j] + g[j][i] + s) % 1000 end end end' "
         "> /dev/null 2>&1";
}
// b never changes, so a is "abcdef" on every pass, the first comparison always holds and the
// second, "abcdefg" against "abcd", never does. The answer is therefore n; the shape times joins
// and comparisons, not branches that vary.
std::string smBenchLuaStrings(long n) {
  return "lua5.4 -e 'local b = \"abcd\" local k = 0 for i = 1, " + std::to_string(n) +
         " do local a = b .. \"ef\" if a == \"abcdef\" then k = k + 1 end if a .. \"g\" == b then k = k - 1 end end' "
         "> /dev/null 2>&1";
}
// total is a Lua global to stand beside the script's GLOBAL variable, and calls is a local
// captured by the function, as the counterpart of the STATIC. The four-element table is built anew
// in each call, like the script's local array.
std::string smBenchLuaGeneralCalls(long n) {
  return "lua5.4 -e 'total = 0 local calls = 0 local function counter(x) local a = {0, 0, 0, 0} calls = calls + 1 "
         "a[x % 4 + 1] = x total = (total + a[x % 4 + 1]) % 100000 io.write(calls, \"\\n\") return calls % 7 end "
         "local k = 0 for i = 1, " +
         std::to_string(n) + " do k = k + counter(i) end' > /dev/null 2>&1";
}
// The table is passed by reference, so what one call writes is there for the next. It starts as
// eight zeros, so each sum is 0, each write stores 0 again and the answer stays 0; the loop, the
// element write and the output line are carried out all the same.
std::string smBenchLuaArrayCalls(long n) {
  return "lua5.4 -e 'local function scale(v, x) local s = 0 for i = 1, 8 do s = s + v[i] * x end "
         "v[x % 8 + 1] = s % 1000 io.write(s, \"\\n\") return s end "
         "local a = {0, 0, 0, 0, 0, 0, 0, 0} local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + scale(a, i)) % 100000 end' > /dev/null 2>&1";
}
// For x = 1 the three inner calls give 8, 1 and 2, so outer returns 11. The branch x < y is taken
// only for x = 1 and x = 2, since y goes no higher than 3; from x = 3 on each inner call reaches
// its second return.
std::string smBenchLuaNestedCalls(long n) {
  return "lua5.4 -e 'local function inner(x, y) if x < y then return y - x end return (x * 7 + y) % 1009 end "
         "local function outer(x) local s = 0 for j = 1, 3 do s = s + inner(x, j) end return s end "
         "local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + outer(i)) % 100000 end' > /dev/null 2>&1";
}
// The script's REAL parts make the sum a REAL, truncated when it is
// assigned to the INTEGER k.
std::string smBenchLuaArgumentsCalls(long n) {
  // Worked for i = 1 and k = 0: v[2] becomes 1, six returns 3 + 0 - 3 + 1 + 6 + 0.5 = 7.5, and 7.5
  // * 2 - 3 gives k = 12. The element is written before the call that reads it, so swapping the
  // two statements would change the answer. math.floor also turns the float back into an integer
  // for the next k % 50.
  return "lua5.4 -e 'local function six(a, x, r, t, v, m) return a * 3 + x - m + v[a % 8 + 1] + #t + r * 2.0 end "
         "local function zero() return 3 end local v = {0, 0, 0, 0, 0, 0, 0, 0} local r = 0.25 local t = \"abcdef\" "
         "local k = 0 for i = 1, " +
         std::to_string(n) +
         " do v[i % 8 + 1] = i % 13 k = math.floor((k + six(i, k % 50, r, t, v, zero()) * 2 - zero()) % 100000) end' "
         "> /dev/null 2>&1";
}
// Python lists start at 0, so v[i % 8] is the script's v(mod(i, 8) + 1). A range leaves out its
// end, hence n + 1 for a loop from 1 to n. The remainder is never negative, so int() truncates
// just as the script's assignment to an INTEGER does.
std::string smBenchPyArgumentsCalls(long n) {
  return "/usr/bin/python3 -c 'def six(a, x, r, t, v, m):\n  return a * 3 + x - m + v[a % 8] + len(t) + r * 2.0\n"
         "def zero():\n  return 3\nv = [0] * 8\nr = 0.25\nt = \"abcdef\"\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) +
         "):\n  v[i % 8] = i % 13\n  k = int((k + six(i, k % 50, r, t, v, zero()) * 2 - zero()) % 100000)' "
         "> /dev/null 2>&1";
}
// In c3 the terms h and x * 0.5 cancel and only make the result a float, which is why the outer
// loop needs math.floor. For i = 1 the chain runs c2(2), c3(2), c4(3), c5(4) = 8, then back
// through 7, 7.0, 8.0 and 7.0, so k becomes 7. The reduction by 1000 in c2 brings c5 to its other
// return when x + 1 leaves a remainder of 0 or 1.
std::string smBenchLuaChainCalls(long n) {
  return "lua5.4 -e 'local function c5(x) if x > 3 then return x * 2 end return x end "
         "local function c4(x) local y = x + 1 return c5(y) - 1 end "
         "local function c3(x) local h = x * 0.5 return c4(x + 1) + h - x * 0.5 end "
         "local function c2(x) local y = x % 1000 return c3(y) + 1 end "
         "local function c1(x) return c2(x + 1) - 1 end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = math.floor((k + c1(i)) % 100000) end' > /dev/null 2>&1";
}
// The default of integer division does not come into play here: x * 0.5 is a float in Python as in
// Lua, so int() is needed to bring k back to an integer on each pass.
std::string smBenchPyChainCalls(long n) {
  return "/usr/bin/python3 -c 'def c5(x):\n  if x > 3:\n    return x * 2\n  return x\n"
         "def c4(x):\n  y = x + 1\n  return c5(y) - 1\ndef c3(x):\n  h = x * 0.5\n  return c4(x + 1) + h - x * 0.5\n"
         "def c2(x):\n  y = x % 1000\n  return c3(y) + 1\ndef c1(x):\n  return c2(x + 1) - 1\nk = 0\n"
         "for i in range(1, " +
         std::to_string(n + 1) + "):\n  k = int((k + c1(i)) % 100000)' > /dev/null 2>&1";
}
// The arguments 1, true ask string.find for a plain search from the first character, without
// patterns. It gives nil when nothing is found, which "or 0" turns into a number. For i = 1 the
// sum is 3 + 8 + 499 + 1 = 511.
std::string smBenchLuaBuiltinCalls(long n) {
  return "lua5.4 -e 'local function text(x, t) local k = (string.find(t, \"cd\", 1, true) or 0) + #t + "
         "math.abs(x - 500) + x % 9 return k end local t = \"abcdefgh\" local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + text(i % 1000, t)) % 100000 end' > /dev/null 2>&1";
}
// find counts from 0 and gives -1 for no match, so adding 1 yields the script's convention in both
// cases: position 2 becomes 3, and no match becomes 0.
std::string smBenchPyBuiltinCalls(long n) {
  return "/usr/bin/python3 -c 'def text(x, t):\n  k = t.find(\"cd\") + 1 + len(t) + abs(x - 500) + x % 9\n"
         "  return k\nt = \"abcdefgh\"\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + text(i % 1000, t)) % 100000' > /dev/null 2>&1";
}
// Each sum of the 64 elements makes 127 calls.
std::string smBenchLuaRecursiveSums(long n) {
  // The 127 calls are 64 that reach a single element and 63 that split a range. The operator //
  // keeps mid an integer; a plain / would give a float in Lua.
  return "lua5.4 -e 'local function sum(v, lo, hi) if lo == hi then return v[lo] end local mid = (lo + hi) // 2 "
         "return sum(v, lo, mid) + sum(v, mid + 1, hi) end local v = {} for i = 1, 64 do v[i] = i end "
         "local k = 0 for i = 1, " +
         std::to_string(n) + " do v[i % 64 + 1] = i % 100 k = (k + sum(v, 1, 64)) % 100000 end' > /dev/null 2>&1";
}
// The function is called sum_ so that it does not hide Python's built-in sum. list(range(65)) sets
// v[i] = i, with element 0 unused, so the indices 1 to 64 can stay as they are in the script.
std::string smBenchPyRecursiveSums(long n) {
  return "/usr/bin/python3 -c 'def sum_(v, lo, hi):\n  if lo == hi:\n    return v[lo]\n  mid = (lo + hi) // 2\n"
         "  return sum_(v, lo, mid) + sum_(v, mid + 1, hi)\nv = list(range(65))\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  v[i % 64 + 1] = i % 100\n  k = (k + sum_(v, 1, 64)) % 100000' > /dev/null 2>&1";
}
// Indices are shifted down by one against the script: v[x % 8] is its v(mod(x, 8) + 1). print
// writes one line per call, like the script's write_line.
std::string smBenchPyArrayCalls(long n) {
  return "/usr/bin/python3 -c 'def scale(v, x):\n  s = 0\n  for i in range(8):\n    s = s + v[i] * x\n"
         "  v[x % 8] = s % 1000\n  print(s)\n  return s\na = [0] * 8\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + scale(a, i)) % 100000' > /dev/null 2>&1";
}
std::string smBenchPyNestedCalls(long n) {
  return "/usr/bin/python3 -c 'def inner(x, y):\n  if x < y:\n    return y - x\n  return (x * 7 + y) % 1009\n"
         "def outer(x):\n  s = 0\n  for j in range(1, 4):\n    s = s + inner(x, j)\n  return s\nk = 0\n"
         "for i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + outer(i)) % 100000' > /dev/null 2>&1";
}
std::string smBenchPyLoopedCalls(long n) {
  return "/usr/bin/python3 -c 'def looped(x):\n  t = \"ab\"\n  k = 0\n  for i in range(1, 5):\n    k = k + x * i\n"
         "  return k + len(t)\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + looped(i)) % 100000' > /dev/null 2>&1";
}
// Rows and columns have 51 elements so that 1 to 50 can be used directly. The comprehension builds
// a separate list for each row; multiplying the outer list would repeat one row 51 times and
// change the result.
std::string smBenchPyGrid(long n) {
  return "/usr/bin/python3 -c 'g = [[0] * 51 for i in range(51)]\nfor s in range(1, " + std::to_string(n + 1) +
         "):\n  for i in range(1, 51):\n    for j in range(1, 51):\n"
         "      g[i][j] = (g[i][j] + g[j][i] + s) % 1000' > /dev/null 2>&1";
}
// The loop variable is not used in the body, so counting from 0 makes no difference to the answer.
std::string smBenchPyStrings(long n) {
  return "/usr/bin/python3 -c 'b = \"abcd\"\nk = 0\nfor i in range(" + std::to_string(n) +
         "):\n  a = b + \"ef\"\n  if a == \"abcdef\":\n    k = k + 1\n  if a + \"g\" == b:\n    k = k - 1' "
         "> /dev/null 2>&1";
}
// Without the global statement the assignments would make total and calls local to the function,
// and reading them first would raise an error.
std::string smBenchPyGeneralCalls(long n) {
  return "/usr/bin/python3 -c 'total = 0\ncalls = 0\ndef counter(x):\n  global total, calls\n  a = [0, 0, 0, 0]\n"
         "  calls = calls + 1\n  a[x % 4] = x\n  total = (total + a[x % 4]) % 100000\n  print(calls)\n"
         "  return calls % 7\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = k + counter(i)' > /dev/null 2>&1";
}
std::string smBenchPyArith(long n) {
  return "/usr/bin/python3 -c 'k = 0\ns = 0.0\nfor i in range(1, " + std::to_string(n + 1) +
         "):\n  k = k + i % 7 * 3 - 1\n  s = s + 0.5 * i - k / 4.0' > /dev/null 2>&1";
}
// Element 0 of the 65 is unused, so j runs from 1 to 64 as in the script.
std::string smBenchPyCalls(long n) {
  return "/usr/bin/python3 -c 'def add(x, y):\n  return x + y\na = [0] * 65\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) +
         "):\n  j = i % 64 + 1\n  a[j] = (a[j] + add(i, j)) % 1000\n  k = k + a[j]' > /dev/null 2>&1";
}
std::string smBenchPyString(long n) {
  return "/usr/bin/python3 -c 's = \"\"\nfor i in range(" + std::to_string(n) +
         "):\n  s = s + \"ab\"' > /dev/null 2>&1";
}

// These wrappers build the command from the benchmark's argument and leave the timing to
// smBenchProcess. Each has to be registered with UseManualTime, or the library would report its
// own clock and ignore the time the interpreter measured.
void BM_LuaArithmeticLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaArith(state.range(0))); }
void BM_LuaCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaCalls(state.range(0))); }
void BM_LuaFramedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaFramedCalls(state.range(0))); }
void BM_PythonCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyCalls(state.range(0))); }
void BM_LuaFibonacci(benchmark::State& state) { smBenchProcess(state, smBenchLuaFib(state.range(0))); }
void BM_LuaMixedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaMixedCalls(state.range(0))); }
void BM_LuaStringLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaString(state.range(0))); }
void BM_PythonArithmeticLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyArith(state.range(0))); }
void BM_PythonStringLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyString(state.range(0))); }
void BM_LuaLoopedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaLoopedCalls(state.range(0))); }
void BM_PythonLoopedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyLoopedCalls(state.range(0))); }
void BM_LuaGridSweeps(benchmark::State& state) { smBenchProcess(state, smBenchLuaGrid(state.range(0))); }
void BM_PythonGridSweeps(benchmark::State& state) { smBenchProcess(state, smBenchPyGrid(state.range(0))); }
void BM_LuaStringCompareLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaStrings(state.range(0))); }
void BM_PythonStringCompareLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyStrings(state.range(0))); }
void BM_LuaGeneralCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaGeneralCalls(state.range(0))); }
void BM_PythonGeneralCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyGeneralCalls(state.range(0))); }
void BM_LuaArrayCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaArrayCalls(state.range(0))); }
void BM_PythonArrayCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyArrayCalls(state.range(0))); }
void BM_LuaNestedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaNestedCalls(state.range(0))); }
void BM_PythonNestedCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyNestedCalls(state.range(0))); }
void BM_LuaArgumentsCallLoop(benchmark::State& state) {
  smBenchProcess(state, smBenchLuaArgumentsCalls(state.range(0)));
}
void BM_PythonArgumentsCallLoop(benchmark::State& state) {
  smBenchProcess(state, smBenchPyArgumentsCalls(state.range(0)));
}
void BM_LuaChainCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaChainCalls(state.range(0))); }
void BM_PythonChainCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyChainCalls(state.range(0))); }
void BM_LuaBuiltinCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchLuaBuiltinCalls(state.range(0))); }
void BM_PythonBuiltinCallLoop(benchmark::State& state) { smBenchProcess(state, smBenchPyBuiltinCalls(state.range(0))); }
void BM_LuaRecursiveSums(benchmark::State& state) { smBenchProcess(state, smBenchLuaRecursiveSums(state.range(0))); }
void BM_PythonRecursiveSums(benchmark::State& state) { smBenchProcess(state, smBenchPyRecursiveSums(state.range(0))); }

}  // namespace

// A benchmark at two sizes, timed three times.
#define SM_BENCH_SIZES(function, small, large) \
  BENCHMARK(function)->Arg(small)->Arg(large)->Unit(benchmark::kMillisecond)->Iterations(3)
// A shape's script and Lua's program (with Python's, SM_BENCH_SHAPE) at
// two sizes, the divisor apart.
#define SM_BENCH_SHAPE_LUA(name, size, divisor)          \
  SM_BENCH_SIZES(BM_Sm##name, (size) / (divisor), size); \
  SM_BENCH_SIZES(BM_Lua##name, (size) / (divisor), size)->UseManualTime()
// SM_BENCH_SHAPE(CallLoop, 1000000, 10) registers BM_SmCallLoop, BM_LuaCallLoop and
// BM_PythonCallLoop at 100,000 and at 1,000,000. The trailing ->UseManualTime() extends the call
// chain that SM_BENCH_SIZES leaves open, so it applies to that one registration; the script's
// benchmarks stay on the library's clock. The last line has no semicolon, so the place of use
// supplies it.
#define SM_BENCH_SHAPE(name, size, divisor) \
  SM_BENCH_SHAPE_LUA(name, size, divisor);  \
  SM_BENCH_SIZES(BM_Python##name, (size) / (divisor), size)->UseManualTime()

// Both loops at two sizes (ten and four times apart): the cost per
// iteration stays the same.
SM_BENCH_SHAPE(ArithmeticLoop, kSmBenchArithIterations, 10);
// The array has 64 elements at both sizes, so only the number of calls changes between the two
// runs.
SM_BENCH_SHAPE(CallLoop, kSmBenchCallIterations, 10);
// This shape has no Python program, so it uses the form that registers the script and Lua only;
// SM_BENCH_SHAPE would ask for a function that is not defined.
SM_BENCH_SHAPE_LUA(FramedCallLoop, kSmBenchCallIterations, 10);
// A recursive function: fib(22) and fib(27) make 57,313 and 635,621 calls.
SM_BENCH_SIZES(BM_SmFibonacci, 22, 27);
// The sizes are given directly because they are not a fixed factor apart: fib(22) = 17711 and
// fib(27) = 196418, and the calls grow by about eleven times.
SM_BENCH_SIZES(BM_LuaFibonacci, 22, 27)->UseManualTime();
// A function of several statements with INTEGER and REAL locals.
SM_BENCH_SHAPE_LUA(MixedCallLoop, kSmBenchCallIterations, 10);
// Runs 20,000 and 80,000 appends. A cost per append that stays level between the two is what shows
// the loop to be linear.
SM_BENCH_SHAPE(StringLoop, kSmBenchStringIterations, 4);

// The shapes below at two sizes, ten (four for the grid) times apart.
SM_BENCH_SHAPE(LoopedCallLoop, kSmBenchCallIterations, 10);
// Sizes 100 and 400 are sweeps, so the time per update is the reported time divided by 2,500 times
// the size.
SM_BENCH_SHAPE(GridSweeps, kSmBenchGridSweeps, 4);
SM_BENCH_SHAPE(StringCompareLoop, kSmBenchCallIterations, 10);
// Each call writes a line, so a run at the larger size sends 1,000,000 lines to the discarding
// hook, and as many to /dev/null in the other interpreters.
SM_BENCH_SHAPE(GeneralCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(ArrayCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(NestedCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(ArgumentsCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(ChainCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(BuiltinCallLoop, kSmBenchCallIterations, 10);
// 1,000 and 10,000 sums of 127 calls each.
SM_BENCH_SHAPE(RecursiveSums, kSmBenchCallIterations / 100, 10);

// Calls of functions that change things, beside Lua and Python at two
// sizes with the goal of at most Lua's time: a function filling its array
// argument in a loop; a function reading a 4 x 4 array argument whole and
// writing one element; a function counting in a GLOBAL and a STATIC; a
// recursive function marking the middle of each half of an array argument
// (129 calls a pass, 1,000 and 10,000 passes). The other interpreters
// print their answer, shown beside the script's.
namespace {

// These functions count on the caller's array being changed by the callee: bench_mark and
// bench_gridsum read in one call what an earlier one wrote. bench_calls_tally sets bench_hits to 0
// first, so repeated iterations give the same answer as a fresh Lua process; the STATIC calls goes
// on counting but does not enter the result.
const char* const kSmBenchEffectsScript =
    "FUNCTION bench_fill(v, x)\n"
    "INTEGER v(8), x, i\n"
    "FOR (i = 1 TO 8)\n"
    "  v(i) = mod(x * i, 997)\n"
    "END FOR\n"
    "RETURN v(mod(x, 8) + 1)\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_fill(n)\n"
    "INTEGER n, i, k = 0, a(8)\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_fill(a, i), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_gridsum(g, x)\n"
    "INTEGER g(4, 4), x, i, j, s = 0\n"
    "FOR (i = 1 TO 4)\n"
    "  FOR (j = 1 TO 4)\n"
    "    s = s + g(i, j)\n"
    "  END FOR\n"
    "END FOR\n"
    "g(mod(x, 4) + 1, mod(x / 4, 4) + 1) = mod(s + x, 1000)\n"
    "RETURN s\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_gridsum(n)\n"
    "INTEGER n, i, k = 0, g(4, 4)\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_gridsum(g, i), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_tally(x)\n"
    "INTEGER x\n"
    "GLOBAL INTEGER bench_hits\n"
    "STATIC INTEGER calls\n"
    "calls = calls + 1\n"
    "bench_hits = mod(bench_hits + x, 100000)\n"
    "RETURN mod(bench_hits, 7)\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_tally(n)\n"
    "INTEGER n, i, k = 0\n"
    "GLOBAL INTEGER bench_hits\n"
    "bench_hits = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + bench_tally(i)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_mark(v, lo, hi)\n"
    "INTEGER v(64), lo, hi, mid\n"
    "IF (lo > hi) THEN\n"
    "  RETURN 0\n"
    "END IF\n"
    "mid = (lo + hi) / 2\n"
    "v(mid) = v(mid) + 1\n"
    "RETURN bench_mark(v, lo, mid - 1) + bench_mark(v, mid + 1, hi) + 1\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_mark(n)\n"
    "INTEGER n, i, k = 0, v(64)\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_mark(v, 1, 64) + v(mod(i, 64) + 1), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n";

// Loads the second script on first use and then hands over to smBenchScript. The static flag is
// shared by the four benchmarks of this group and is set only after a load that added no error, so
// a failed load is tried again by the next of them.
void smBenchEffects(benchmark::State& state, const char* function) {
  static bool defined = false;
  // smBenchDefine comes first because it initialises the interpreter and sets the message hook. If
  // it fails, the second script is not given to the interpreter at all.
  if (!defined && smBenchDefine()) {
    const int errors = SmGetErrCounts(0);
    SmExecString(kSmBenchEffectsScript, nullptr);
    // The count is compared with its value just before the load, so only errors from this script
    // decide whether its functions can be used.
    defined = SmGetErrCounts(0) == errors;
  }
  if (!defined) {
    state.SkipWithError("the benchmark script did not compile");
    return;
  }
  // smBenchScript calls smBenchDefine again, which returns at once because its flag is already
  // set.
  smBenchScript(state, smBenchCall(function, state).c_str());
}

// The answer a program of another interpreter prints, or -1 when it does
// not run.
long smShapeAnswer(const std::string& command) {
  // A command from smBenchTimed already sends standard error to the time file and must keep doing
  // so. An untimed one, as smShapeScript passes it, has its error text thrown away, so a missing
  // interpreter leaves no message in the benchmark's output.
  const bool timed = command.find(" 2> ") != std::string::npos;
  FILE* pipe = popen((timed ? command : command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return -1;
  char line[64] = {};
  // Only the first line is read, which is enough for programs that print a single number at their
  // end.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  // The pipe is closed whether or not a line arrived: this waits for the child, yields its exit
  // status and makes its processor time count among the finished children. It also means the time
  // file is complete when this function returns.
  const int status = pclose(pipe);
  // Since -1 stands for failure, programs run through here have to print answers that are not
  // negative. Parsing stops at the first character that is not a digit, so the line break does no
  // harm.
  return read && status == 0 ? std::strtol(line, nullptr, 10) : -1;
}

// The processor time of the finished child processes, in milliseconds.
double smShapeChildMs() {
  // The figure is a running total over all children waited for so far, the shells included, so a
  // caller has to take the difference of two readings.
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  // Seconds are multiplied by 1000 and microseconds divided by 1000, so 2 s and 500,000 us make
  // 2500 ms. User and system time are added together.
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Another interpreter's program, timed by hand, with its answer and its
// processor time per run (child_cpu_ms).
void smShapeProcess(benchmark::State& state, const std::string& command) {
  long answer = -1;
  // Read before the first child starts, so that earlier benchmarks' children drop out of the
  // difference taken at the end.
  const double before = smShapeChildMs();
  const std::string timed = smBenchTimed(command);
  for (auto _ : state) {
    // The answer comes through the pipe and the time through the file. The order matters, as the
    // child has been waited for by the time this call returns and only then can the file be read.
    answer = smShapeAnswer(timed);
    const double seconds = smBenchReadTime();
    // Leaving here sets no counters, so a skipped benchmark does not show an answer of -1.
    if (answer < 0 || seconds < 0) {
      state.SkipWithError("the interpreter is not available");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["answer"] = static_cast<double>(answer);
  // Averaged over the iterations. Unlike the manual time, this figure includes the start of the
  // shell and of the interpreter and the parsing of the program, so it is the larger of the two
  // when the work is small.
  state.counters["child_cpu_ms"] = (smShapeChildMs() - before) / static_cast<double>(state.iterations());
}

// No redirection follows the closing quote, because print(k) has to reach the pipe read by
// smShapeAnswer. For i = 1 the table is filled with 1 to 8 and the call returns v[2] = 2.
std::string smBenchLuaFill(long n) {
  return "lua5.4 -e 'local function fill(v, x) for i = 1, 8 do v[i] = (x * i) % 997 end return v[x % 8 + 1] end "
         "local a = {0, 0, 0, 0, 0, 0, 0, 0} local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + fill(a, i)) % 100000 end print(k)'";
}
// Writing v[i - 1] and reading v[x % 8] are the script's v(i) and v(mod(x, 8) + 1) shifted by one,
// so both select the same value: for x = 8 it is the first element, 8.
std::string smBenchPyFill(long n) {
  return "/usr/bin/python3 -c 'def fill(v, x):\n  for i in range(1, 9):\n    v[i - 1] = (x * i) % 997\n"
         "  return v[x % 8]\na = [0] * 8\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + fill(a, i)) % 100000\nprint(k)'";
}
// The element written moves on with x and comes back after 16 calls: x = 5 gives row 5 % 4 + 1 = 2
// and column 5 // 4 % 4 + 1 = 2. The write follows the sum, so it is first seen by the next call.
// For x = 1 the sum is 0 and g[2][1] becomes 1, so the call for x = 2 returns 1.
std::string smBenchLuaGridSum(long n) {
  return "lua5.4 -e 'local function gridsum(g, x) local s = 0 for i = 1, 4 do local r = g[i] for j = 1, 4 do "
         "s = s + r[j] end end g[x % 4 + 1][(x // 4) % 4 + 1] = (s + x) % 1000 return s end "
         "local g = {} for i = 1, 4 do g[i] = {0, 0, 0, 0} end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + gridsum(g, i)) % 100000 end print(k)'";
}
// Rows are separate lists made by the comprehension, so writing one element leaves the other rows
// as they are. The row is fetched once per outer pass, as in the Lua program.
std::string smBenchPyGridSum(long n) {
  return "/usr/bin/python3 -c 'def gridsum(g, x):\n  s = 0\n  for i in range(4):\n    r = g[i]\n"
         "    for j in range(4):\n      s = s + r[j]\n  g[x % 4][(x // 4) % 4] = (s + x) % 1000\n  return s\n"
         "g = [[0] * 4 for i in range(4)]\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + gridsum(g, i)) % 100000\nprint(k)'";
}
// After four calls hits has been 1, 3, 6 and 10, the remainders by 7 are 1, 3, 6 and 3, and k is
// 13. The variable calls is only counted up, so the work matches the script's STATIC without
// touching the answer.
std::string smBenchLuaTally(long n) {
  return "lua5.4 -e 'hits = 0 local calls = 0 local function tally(x) calls = calls + 1 "
         "hits = (hits + x) % 100000 return hits % 7 end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = k + tally(i) end print(k)'";
}
std::string smBenchPyTally(long n) {
  return "/usr/bin/python3 -c 'hits = 0\ncalls = 0\ndef tally(x):\n  global hits, calls\n  calls = calls + 1\n"
         "  hits = (hits + x) % 100000\n  return hits % 7\nk = 0\nfor i in range(1, " +
         std::to_string(n + 1) + "):\n  k = k + tally(i)\nprint(k)'";
}
// The 129 calls of a pass are 64 that mark an element and 65 that find an empty range and return
// 0. Each element is marked once per pass, so pass i returns 64 and finds the value i in the
// element read afterwards: k is 65 after the first pass and 131 after the second. The element has
// to be read after the recursion, as Lua's left-to-right evaluation does here.
std::string smBenchLuaMark(long n) {
  return "lua5.4 -e 'local function mark(v, lo, hi) if lo > hi then return 0 end local mid = (lo + hi) // 2 "
         "v[mid] = v[mid] + 1 return mark(v, lo, mid - 1) + mark(v, mid + 1, hi) + 1 end "
         "local v = {} for i = 1, 64 do v[i] = 0 end local k = 0 for i = 1, " +
         std::to_string(n) + " do k = (k + mark(v, 1, 64) + v[i % 64 + 1]) % 100000 end print(k)'";
}
// mid stays between 1 and 64, so the list has 65 elements and element 0 is left unused.
std::string smBenchPyMark(long n) {
  return "/usr/bin/python3 -c 'def mark(v, lo, hi):\n  if lo > hi:\n    return 0\n  mid = (lo + hi) // 2\n"
         "  v[mid] = v[mid] + 1\n  return mark(v, lo, mid - 1) + mark(v, mid + 1, hi) + 1\nv = [0] * 65\nk = 0\n"
         "for i in range(1, " +
         std::to_string(n + 1) + "):\n  k = (k + mark(v, 1, 64) + v[i % 64 + 1]) % 100000\nprint(k)'";
}

// Only the function's name is passed on; smBenchEffects adds the argument once the script is
// loaded. The name has to match a function in kSmBenchEffectsScript that takes the count alone.
void BM_SmFillCallLoop(benchmark::State& state) { smBenchEffects(state, "bench_calls_fill"); }
void BM_LuaFillCallLoop(benchmark::State& state) { smShapeProcess(state, smBenchLuaFill(state.range(0))); }
void BM_PythonFillCallLoop(benchmark::State& state) { smShapeProcess(state, smBenchPyFill(state.range(0))); }
void BM_SmGridSumCallLoop(benchmark::State& state) { smBenchEffects(state, "bench_calls_gridsum"); }
void BM_LuaGridSumCallLoop(benchmark::State& state) { smShapeProcess(state, smBenchLuaGridSum(state.range(0))); }
void BM_PythonGridSumCallLoop(benchmark::State& state) { smShapeProcess(state, smBenchPyGridSum(state.range(0))); }
void BM_SmTallyCallLoop(benchmark::State& state) { smBenchEffects(state, "bench_calls_tally"); }
void BM_LuaTallyCallLoop(benchmark::State& state) { smShapeProcess(state, smBenchLuaTally(state.range(0))); }
void BM_PythonTallyCallLoop(benchmark::State& state) { smShapeProcess(state, smBenchPyTally(state.range(0))); }
void BM_SmMarkRecursion(benchmark::State& state) { smBenchEffects(state, "bench_calls_mark"); }
void BM_LuaMarkRecursion(benchmark::State& state) { smShapeProcess(state, smBenchLuaMark(state.range(0))); }
void BM_PythonMarkRecursion(benchmark::State& state) { smShapeProcess(state, smBenchPyMark(state.range(0))); }

}  // namespace

// The shapes of this group run 100,000 and 1,000,000 calls, and their Lua and Python runs also
// report answer and child_cpu_ms, so a difference in results shows up in the table.
SM_BENCH_SHAPE(FillCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(GridSumCallLoop, kSmBenchCallIterations, 10);
SM_BENCH_SHAPE(TallyCallLoop, kSmBenchCallIterations, 10);
// 1,000 and 10,000 passes of 129 calls each.
SM_BENCH_SHAPE(MarkRecursion, kSmBenchCallIterations / 100, 10);

// Loops of general shapes beside Lua and Python at two sizes, with the goal
// of at most Lua's time: LOGICAL variables with NOT, && and ||; SWITCH on
// numbers; nested REPEAT loops with BREAK and CONTINUE; INTEGER and REAL
// powers with signs; a string builder with comparisons; joins compared
// with joins and swapped texts; REAL elements of a 30 x 30 array compared
// across the diagonal; calls of a function with a FOR loop joining to a
// STRING local; a WHILE loop on a REAL and an INTEGER; and Collatz
// sequences (nested WHILE with IF and ELSE). Each reports its answer, which
// its script gives as Lua does (checked once before the timed runs).
namespace {

// Three limits are built into these functions. bench_sort and bench_sieve must not be called above
// 1,000,000, the size of their arrays; bench_scan_tally reduces its index to 1 to 100,000, the
// size of tally; and bench_sieve tests i <= n / i before it forms i * i, which for i near
// 1,000,000 would be about 10 to the 12th and too large for 32 bits.
const char* const kSmBenchShapesScript =
    "FUNCTION bench_logic(n)\n"
    "INTEGER n, i, k = 0\n"
    "LOGICAL a, b, c\n"
    "FOR (i = 1 TO n)\n"
    "  a = mod(i, 3) == 0\n"
    "  b = mod(i, 5) == 0\n"
    "  c = (a && !b) || (b && !a)\n"
    "  IF (c) THEN\n"
    "    k = k + 1\n"
    "  ELSE IF (a && b) THEN\n"
    "    k = k + 7\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_switch(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  SWITCH (mod(i, 8))\n"
    "    CASE (0)\n"
    "      k = k + 3\n"
    "    CASE (1, 2)\n"
    "      k = k + 5\n"
    "    CASE (3)\n"
    "      k = k + mod(i, 11)\n"
    "    CASE (5, 7)\n"
    "      k = k * 2\n"
    "    DEFAULT\n"
    "      k = k + 1\n"
    "  END SWITCH\n"
    "  IF (k > 1000000) THEN\n"
    "    k = k - 1000000\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_repeat(n)\n"
    "INTEGER n, i = 0, j, k = 0\n"
    "REPEAT\n"
    "  i = i + 1\n"
    "  j = 0\n"
    "  REPEAT\n"
    "    j = j + 1\n"
    "    IF (j > 6) THEN\n"
    "      BREAK\n"
    "    END IF\n"
    "    IF (mod(i + j, 4) == 0) THEN\n"
    "      CONTINUE\n"
    "    END IF\n"
    "    k = k + j\n"
    "  UNTIL (j >= 10)\n"
    "UNTIL (i >= n)\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_power(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL r\n"
    "FOR (i = 1 TO n)\n"
    "  r = mod(i, 16) * 0.25\n"
    "  k = mod(k + 16 + mod(i, 97) ** 2 + abs(mod(i, 13) - 6) ** 3 - (-mod(i, 5)) ** 2, 10007)\n"
    "  k = mod(k + r ** 2, 10007)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_build(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING s[40], t[4]\n"
    "t = \"ab\"\n"
    "s = \"\"\n"
    "FOR (i = 1 TO n)\n"
    "  s = s // t\n"
    "  IF (str_length(s) >= 36) THEN\n"
    "    IF (s > \"ababab\") THEN\n"
    "      k = k + 1\n"
    "    END IF\n"
    "    s = \"\"\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k * 1000 + str_length(s)\n"
    "END FUNCTION\n"
    "FUNCTION bench_words(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING a[8], b[8], c[16]\n"
    "a = \"abc\"\n"
    "b = \"abd\"\n"
    "FOR (i = 1 TO n)\n"
    "  c = a // b\n"
    "  IF (c < b // a) THEN\n"
    "    k = k + 1\n"
    "  END IF\n"
    "  IF (mod(i, 3) == 0) THEN\n"
    "    c = a\n"
    "    a = b\n"
    "    b = c\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_matrix(n)\n"
    "INTEGER n, s, i, j, k = 0\n"
    "REAL a(30, 30)\n"
    "FOR (s = 1 TO n)\n"
    "  FOR (i = 1 TO 30)\n"
    "    FOR (j = 1 TO 30)\n"
    "      a(i, j) = mod(i * j + s, 17) * 0.5\n"
    "      IF (a(i, j) > a(j, i)) THEN\n"
    "        k = k + 1\n"
    "      END IF\n"
    "    END FOR\n"
    "  END FOR\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_label(x)\n"
    "INTEGER x, i, k = 0\n"
    "STRING t[16]\n"
    "t = \"n\"\n"
    "FOR (i = 1 TO 3)\n"
    "  IF (mod(x + i, 2) == 0) THEN\n"
    "    t = t // \"e\"\n"
    "  ELSE\n"
    "    t = t // \"o\"\n"
    "  END IF\n"
    "END FOR\n"
    "IF (t == \"neoe\") THEN\n"
    "  k = 1\n"
    "END IF\n"
    "RETURN k + str_length(t)\n"
    "END FUNCTION\n"
    "FUNCTION bench_calls_label(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k + bench_label(i), 99991)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_while_mixed(n)\n"
    "INTEGER n, i = 0, k = 0\n"
    "REAL x = 0.0\n"
    "WHILE (i < n)\n"
    "  i = i + 1\n"
    "  x = x + 0.25\n"
    "  IF (x >= 8.0) THEN\n"
    "    x = x - 8.0\n"
    "    k = k + 1\n"
    "  END IF\n"
    "  IF (-x < -4.5) THEN\n"
    "    k = k + 2\n"
    "  END IF\n"
    "END WHILE\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_collatz(n)\n"
    "INTEGER n, i, v, steps, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  v = i\n"
    "  steps = 0\n"
    "  WHILE (v != 1)\n"
    "    IF (mod(v, 2) == 0) THEN\n"
    "      v = v / 2\n"
    "    ELSE\n"
    "      v = 3 * v + 1\n"
    "    END IF\n"
    "    steps = steps + 1\n"
    "  END WHILE\n"
    "  k = k + steps\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_scan(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING t[64], w[8]\n"
    "t = \"alpha,beta,gamma,delta,epsilon,zeta,eta,theta\"\n"
    "FOR (i = 1 TO n)\n"
    "  w = str_substr(t, mod(i, 40) + 1, 5)\n"
    "  k = mod(k + str_index(t, w) + str_index(w, \"a\") + str_length(w), 1000003)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_scan_tally(n)\n"
    "INTEGER n, i, p, x, k = 0, tally(100000)\n"
    "STRING t[64], w[8]\n"
    "t = \"alpha,beta,gamma,delta,epsilon,zeta,eta,theta\"\n"
    "FOR (i = 1 TO n)\n"
    "  w = str_substr(t, mod(i, 40) + 1, 5)\n"
    "  p = str_index(t, w) * 1000 + str_index(w, \"a\") * 10 + str_length(w)\n"
    "  x = mod(p + i, 100000) + 1\n"
    "  tally(x) = tally(x) + 1\n"
    "  k = mod(k + p, 1000003)\n"
    "END FOR\n"
    "RETURN k + tally(12346)\n"
    "END FUNCTION\n"
    "FUNCTION bench_qs(v, lo, hi)\n"
    "INTEGER v(1000000), lo, hi, i, j, p, t\n"
    "i = lo\n"
    "j = hi\n"
    "p = v((lo + hi) / 2)\n"
    "WHILE (i <= j)\n"
    "  WHILE (v(i) < p)\n"
    "    i = i + 1\n"
    "  END WHILE\n"
    "  WHILE (v(j) > p)\n"
    "    j = j - 1\n"
    "  END WHILE\n"
    "  IF (i <= j) THEN\n"
    "    t = v(i)\n"
    "    v(i) = v(j)\n"
    "    v(j) = t\n"
    "    i = i + 1\n"
    "    j = j - 1\n"
    "  END IF\n"
    "END WHILE\n"
    "IF (lo < j) THEN\n"
    "  bench_qs(v, lo, j)\n"
    "END IF\n"
    "IF (i < hi) THEN\n"
    "  bench_qs(v, i, hi)\n"
    "END IF\n"
    "RETURN 0\n"
    "END FUNCTION\n"
    "FUNCTION bench_sort(n)\n"
    "INTEGER n, i, x = 12345, k = 0, a(1000000)\n"
    "FOR (i = 1 TO n)\n"
    "  x = mod(x * 75 + 74, 65537)\n"
    "  a(i) = x\n"
    "END FOR\n"
    "bench_qs(a, 1, n)\n"
    "FOR (i = 1 TO n BY 97)\n"
    "  k = mod(k + a(i) * (mod(i, 7) + 1), 1000003)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_rmath(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL s = 0.0, x\n"
    "FOR (i = 1 TO n)\n"
    "  x = mod(i, 10000) * 0.001\n"
    "  s = s + sqrt(x) + sinr(x) * cosr(x) + exp(-x) + ln(1.0 + x)\n"
    "  IF (s >= 1000.0) THEN\n"
    "    s = s - 1000.0\n"
    "    k = k + 1\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k * 1000 + nint(s)\n"
    "END FUNCTION\n"
    "FUNCTION bench_gcd(n)\n"
    "INTEGER n, i, a, b, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  a = i * 7 + 3\n"
    "  b = mod(i * 13, 1009) + 1\n"
    "  WHILE (a != 0 && b != 0)\n"
    "    IF (a > b) THEN\n"
    "      a = mod(a, b)\n"
    "    ELSE\n"
    "      b = mod(b, a)\n"
    "    END IF\n"
    "  END WHILE\n"
    "  k = k + a + b\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_format(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING s[32]\n"
    "FOR (i = 1 TO n)\n"
    "  s = str_from_integer(i) // \"-\" // str_from_integer(mod(i, 97))\n"
    "  k = k + str_length(s) + str_index(s, \"-\")\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_sieve(n)\n"
    "INTEGER n, i, j, k = 0, f(1000000)\n"
    "FOR (i = 2 TO n)\n"
    "  IF (f(i) == 0) THEN\n"
    "    k = k + 1\n"
    "    IF (i <= n / i) THEN\n"
    "      FOR (j = i * i TO n BY i)\n"
    "        f(j) = 1\n"
    "      END FOR\n"
    "    END IF\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION bench_stencil(n)\n"
    "INTEGER n, s, i, j, g(50, 50)\n"
    "FOR (s = 1 TO n)\n"
    "  FOR (i = 2 TO 50)\n"
    "    FOR (j = 1 TO 50)\n"
    "      g(i, j) = mod(g(i - 1, j) + g(i, j) + s, 1000)\n"
    "    END FOR\n"
    "  END FOR\n"
    "END FOR\n"
    "RETURN g(50, 50) * 1000 + g(25, 7)\n"
    "END FUNCTION\n";

// The script's call, its answer checked once against Lua's program.
void smShapeScript(benchmark::State& state, const char* function, const std::string& lua, double tolerance = 0.0) {
  // Shared by all the shapes, so the third script is loaded by the first of them that runs.
  // Loading needs smBenchDefine to have succeeded, since that is where the interpreter is
  // initialised.
  static bool defined = false;
  if (!defined) {
    if (!smBenchDefine()) {
      state.SkipWithError("the benchmark script did not compile");
      return;
    }
    SmExecString(kSmBenchShapesScript, nullptr);
    // Here the count itself has to be zero, while smBenchEffects compares it with the count before
    // its load.
    defined = SmGetErrCounts(0) == 0;
  }
  if (!defined) {
    state.SkipWithError("the shapes script did not compile");
    return;
  }
  const std::string call = smBenchCall(function, state);
  SmValue result;
  SmSymbInit(&result);
  // This run lies before the timed loop, so its cost is not in the result. It does mean that each
  // size runs the script and Lua's program once more than the iteration count says.
  SmExecString(call.c_str(), &result);
  const long answer = result.value.i;
  SmSymbFree(&result);
  // Without Lua the answer is -1. The comparison below is then passed over and the script is still
  // timed, so the script's own figures do not depend on another interpreter being installed.
  const long expected = smShapeAnswer(lua);
  const double off = static_cast<double>(expected > answer ? expected - answer : answer - expected);
  // The allowed gap is a share of Lua's answer: a tolerance of 1e-3 lets an expected 2,000,000
  // differ by up to 2,000, and a tolerance of 0 asks for equality. On a larger gap the benchmark
  // is skipped, because a time for a wrong answer would mean nothing.
  if (expected >= 0 && off > tolerance * static_cast<double>(expected)) {
    state.SkipWithError("the script's answer differs from Lua's");
    return;
  }
  smBenchScript(state, call.c_str());
}

// A program of another interpreter with its size for every N.
std::string smShapeSized(const std::string& body, long n) {
  // Every capital N in the text is replaced, so a program must not use that letter in a name, a
  // keyword such as None or a string. After a replacement the search resumes at the inserted
  // digits, which hold no N, so the loop moves on and ends.
  std::string text = body;
  for (size_t at = text.find('N'); at != std::string::npos; at = text.find('N', at))
    text.replace(at, 1, std::to_string(n));
  return text;
}
// The program is placed between single quotes for the shell and so may not contain one. Standard
// output is left open, because the printed answer is what smShapeAnswer reads.
std::string smShapeLua(const std::string& body, long n) { return "lua5.4 -e '" + smShapeSized(body, n) + "'"; }
std::string smShapePython(const std::string& body, long n) {
  return "/usr/bin/python3 -c '" + smShapeSized(body, n) + "'";
}

// The programs of the other interpreters, N standing for the size.
const char* const kLuaLogic =
    "local k = 0 for i = 1, N do local a = i % 3 == 0 local b = i % 5 == 0 "
    "local c = (a and not b) or (b and not a) if c then k = k + 1 elseif a and b then k = k + 7 end end print(k)";
// Among 15 consecutive numbers six are divisible by just one of 3 and 5 and one by both, which
// adds 6 + 7 = 13. For 1,000,000 that is 66,666 * 13 for the full groups and 5 for the last ten
// numbers, 866,663 in all.
const char* const kPyLogic =
    "k = 0\nfor i in range(1, N + 1):\n  a = i % 3 == 0\n  b = i % 5 == 0\n  c = (a and not b) or (b and not a)\n"
    "  if c:\n    k = k + 1\n  elif a and b:\n    k = k + 7\nprint(k)";
// The doubling for remainders 5 and 7 would make k grow without bound, but the check at the end of
// each pass brings it back: k is at most 1,000,000 before a pass, at most 2,000,000 after a
// doubling and again at most 1,000,000 after the subtraction. Remainders 4 and 6 fall to the
// default branch.
const char* const kLuaSwitch =
    "local k = 0 for i = 1, N do local m = i % 8 if m == 0 then k = k + 3 elseif m == 1 or m == 2 then k = k + 5 "
    "elseif m == 3 then k = k + i % 11 elseif m == 5 or m == 7 then k = k * 2 else k = k + 1 end "
    "if k > 1000000 then k = k - 1000000 end end print(k)";
// The remainder is computed once and kept in m, as SWITCH evaluates its selector in one place in
// the script.
const char* const kPySwitch =
    "k = 0\nfor i in range(1, N + 1):\n  m = i % 8\n  if m == 0:\n    k = k + 3\n  elif m == 1 or m == 2:\n"
    "    k = k + 5\n  elif m == 3:\n    k = k + i % 11\n  elif m == 5 or m == 7:\n    k = k * 2\n  else:\n"
    "    k = k + 1\n  if k > 1000000:\n    k = k - 1000000\nprint(k)";
// Lua has no continue statement, so the script's CONTINUE becomes the opposite condition around
// the addition. The inner loop leaves through break at j = 7 and does not get as far as j >= 10.
// For i = 1 only j = 3 is left out, so k gains 21 - 3 = 18.
const char* const kLuaRepeat =
    "local i, j, k = 0, 0, 0 repeat i = i + 1 j = 0 repeat j = j + 1 if j > 6 then break end "
    "if (i + j) % 4 ~= 0 then k = k + j end until j >= 10 until i >= N print(k)";
// Python has no loop with its test at the end, so while True with a final break stands for UNTIL,
// which runs the body at least once.
const char* const kPyRepeat =
    "i = 0\nk = 0\nwhile True:\n  i = i + 1\n  j = 0\n  while True:\n    j = j + 1\n    if j > 6:\n      break\n"
    "    if (i + j) % 4 != 0:\n      k = k + j\n    if j >= 10:\n      break\n  if i >= N:\n    break\nprint(k)";
// The 16 added is the largest value of the square that is subtracted, so the sum does not fall
// below zero and the remainder does not depend on how a language treats negative numbers. Lua's ^
// gives a float and binds tighter than a minus sign, hence math.floor and the parentheses around
// the negated remainder. For i = 1: 16 + 1 + 125 - 1 = 141, and adding 0.0625 leaves k at 141.
const char* const kLuaPower =
    "local k = 0 for i = 1, N do local r = (i % 16) * 0.25 "
    "k = math.floor((k + 16 + (i % 97) ^ 2 + math.abs(i % 13 - 6) ^ 3 - (-(i % 5)) ^ 2) % 10007) "
    "k = math.floor((k + r ^ 2) % 10007) end print(k)";
// The first line of the sum stays in integers, because ** of two integers with a positive exponent
// is an integer in Python; only r ** 2 makes a float, so int() is needed once.
const char* const kPyPower =
    "k = 0\nfor i in range(1, N + 1):\n  r = (i % 16) * 0.25\n"
    "  k = (k + 16 + (i % 97) ** 2 + abs(i % 13 - 6) ** 3 - (-(i % 5)) ** 2) % 10007\n"
    "  k = int((k + r ** 2) % 10007)\nprint(k)";
// The text reaches 36 characters after 18 appends, is counted and starts again, which also keeps
// it within the script's STRING s[40]. A text that continues "ababab" compares greater than it, so
// each check counts. For 1,000,000 appends there are 55,555 full texts and ten appends left over,
// so the answer is 55,555,020.
const char* const kLuaBuild =
    "local s, t, k = \"\", \"ab\", 0 for i = 1, N do s = s .. t if #s >= 36 then "
    "if s > \"ababab\" then k = k + 1 end s = \"\" end end print(k * 1000 + #s)";
const char* const kPyBuild =
    "s = \"\"\nt = \"ab\"\nk = 0\nfor i in range(1, N + 1):\n  s = s + t\n  if len(s) >= 36:\n"
    "    if s > \"ababab\":\n      k = k + 1\n    s = \"\"\nprint(k * 1000 + len(s))";
// "abcabd" is less than "abdabc", so the comparison holds until a and b are swapped at i = 3,
// fails for the next three passes and holds again after the swap at i = 6. Three of each six
// passes count, which gives 500,001 for 1,000,000.
const char* const kLuaWords =
    "local a, b, k = \"abc\", \"abd\", 0 for i = 1, N do local c = a .. b if c < b .. a then k = k + 1 end "
    "if i % 3 == 0 then c = a a = b b = c end end print(k)";
const char* const kPyWords =
    "a = \"abc\"\nb = \"abd\"\nk = 0\nfor i in range(1, N + 1):\n  c = a + b\n  if c < b + a:\n    k = k + 1\n"
    "  if i % 3 == 0:\n    c = a\n    a = b\n    b = c\nprint(k)";
// The order of the sweep decides the answer. Below the diagonal the mirrored element was set to
// the same value earlier in the sweep, so only elements above it can count, where the mirror still
// holds the value of the sweep before. Multiples of 0.5 up to 8 are exact in single and in double
// precision, so the script and Lua can agree exactly.
const char* const kLuaMatrix =
    "local a = {} for i = 1, 30 do a[i] = {} for j = 1, 30 do a[i][j] = 0.0 end end local k = 0 "
    "for s = 1, N do for i = 1, 30 do for j = 1, 30 do a[i][j] = ((i * j + s) % 17) * 0.5 "
    "if a[i][j] > a[j][i] then k = k + 1 end end end end print(k)";
const char* const kPyMatrix =
    "a = [[0.0] * 31 for i in range(31)]\nk = 0\nfor s in range(1, N + 1):\n  for i in range(1, 31):\n"
    "    for j in range(1, 31):\n      a[i][j] = ((i * j + s) % 17) * 0.5\n      if a[i][j] > a[j][i]:\n"
    "        k = k + 1\nprint(k)";
// An odd x gives "neoe" and a result of 5, an even x gives "noeo" and a result of 4, so both
// outcomes of the comparison are exercised in turn.
const char* const kLuaLabel =
    "local function label(x) local t = \"n\" for i = 1, 3 do if (x + i) % 2 == 0 then t = t .. \"e\" "
    "else t = t .. \"o\" end end local k = 0 if t == \"neoe\" then k = 1 end return k + #t end "
    "local k = 0 for i = 1, N do k = (k + label(i)) % 99991 end print(k)";
const char* const kPyLabel =
    "def label(x):\n  t = \"n\"\n  for i in range(1, 4):\n    if (x + i) % 2 == 0:\n      t = t + \"e\"\n"
    "    else:\n      t = t + \"o\"\n  k = 0\n  if t == \"neoe\":\n    k = 1\n  return k + len(t)\nk = 0\n"
    "for i in range(1, N + 1):\n  k = (k + label(i)) % 99991\nprint(k)";
// A step of 0.25 is exact in binary, so x reaches 8.0 after 32 steps without rounding and single
// precision gives the same answer as double. Of those 32 values 13 lie above 4.5, so a cycle adds
// 13 * 2 + 1 = 27, and 1,000,000 steps give 843,750.
const char* const kLuaWhileMixed =
    "local i, k, x = 0, 0, 0.0 while i < N do i = i + 1 x = x + 0.25 if x >= 8.0 then x = x - 8.0 k = k + 1 end "
    "if -x < -4.5 then k = k + 2 end end print(k)";
const char* const kPyWhileMixed =
    "i = 0\nk = 0\nx = 0.0\nwhile i < N:\n  i = i + 1\n  x = x + 0.25\n  if x >= 8.0:\n    x = x - 8.0\n"
    "    k = k + 1\n  if -x < -4.5:\n    k = k + 2\nprint(k)";
// The size is held to 100,000 in the list of shapes. The highest value met from a start below that
// is 1,570,824,736, which fits a signed 32-bit integer, but the sequence from 113,383 climbs past
// 2,147,483,647, so a larger size needs that limit looked at.
const char* const kLuaCollatz =
    "local k = 0 for i = 1, N do local v, st = i, 0 while v ~= 1 do if v % 2 == 0 then v = v // 2 "
    "else v = 3 * v + 1 end st = st + 1 end k = k + st end print(k)";
const char* const kPyCollatz =
    "k = 0\nfor i in range(1, N + 1):\n  v = i\n  st = 0\n  while v != 1:\n    if v % 2 == 0:\n      v = v // 2\n"
    "    else:\n      v = 3 * v + 1\n    st = st + 1\n  k = k + st\nprint(k)";

// String scanning, a quicksort of an array argument, REAL maths built-ins,
// Euclid's algorithm in a WHILE of a compound condition, numbers made text
// and joined, a sieve and a 50 x 50 sweep reading the row above. The sort,
// the sieve and the sweep keep their arrays in local tables as Lua
// programs do, the sweep reading its rows once per row.
const char* const kLuaScan =
    "local t = \"alpha,beta,gamma,delta,epsilon,zeta,eta,theta\" local k = 0 for i = 1, N do local s = i % 40 + 1 "
    "local w = string.sub(t, s, s + 4) k = (k + (string.find(t, w, 1, true) or 0) + (string.find(w, \"a\", 1, true) "
    "or 0) + #w) % 1000003 end print(k)";
// The text has 44 characters and the start runs over 40 places, so a piece of five characters
// always fits. For i = 1 the piece is "lpha,", found at place 2 with its "a" at place 4, so the
// pass adds 2 + 4 + 5 = 11, counted from 1 as in the script.
const char* const kPyScan =
    "t = \"alpha,beta,gamma,delta,epsilon,zeta,eta,theta\"\nk = 0\nfor i in range(1, N + 1):\n  s = i % 40\n"
    "  w = t[s:s + 5]\n  k = (k + t.find(w) + 1 + w.find(\"a\") + 1 + len(w)) % 1000003\nprint(k)";
// For i = 1, p is 2 * 1000 + 4 * 10 + 5 = 2045 and x is 2047. The remainder plus 1 keeps x between
// 1 and 100,000, the part of the table set to 0 beforehand. One element is added to the answer so
// that the counts take part in the check against Lua.
const char* const kLuaScanTally =
    "local t = \"alpha,beta,gamma,delta,epsilon,zeta,eta,theta\" local tally = {} for j = 1, 100000 do tally[j] = 0 "
    "end local k = 0 for i = 1, N do local s = i % 40 + 1 local w = string.sub(t, s, s + 4) "
    "local p = (string.find(t, w, 1, true) or 0) * 1000 + (string.find(w, \"a\", 1, true) or 0) * 10 + #w "
    "local x = (p + i) % 100000 + 1 tally[x] = tally[x] + 1 k = (k + p) % 1000003 end print(k + tally[12346])";
// The list has one element more than the table in the script, with element 0 unused, so x can be
// the same number in all three programs.
const char* const kPyScanTally =
    "t = \"alpha,beta,gamma,delta,epsilon,zeta,eta,theta\"\ntally = [0] * 100001\nk = 0\nfor i in range(1, N + 1):\n"
    "  s = i % 40\n  w = t[s:s + 5]\n  p = (t.find(w) + 1) * 1000 + (w.find(\"a\") + 1) * 10 + len(w)\n"
    "  x = (p + i) % 100000 + 1\n  tally[x] += 1\n  k = (k + p) % 1000003\nprint(k + tally[12346])";
// The values come from a fixed recurrence, so every program sorts the same data: after 12345 the
// first is 8431. They stay below 65537, so a million of them contain many duplicates; the strict
// comparisons stop at equal elements, which keeps both scans inside the range. The weights i % 7 +
// 1 make the final sum depend on the order and not just on the values.
const char* const kLuaSort =
    "local function qs(v, lo, hi) local i, j = lo, hi local p = v[(lo + hi) // 2] while i <= j do "
    "while v[i] < p do i = i + 1 end while v[j] > p do j = j - 1 end if i <= j then v[i], v[j] = v[j], v[i] "
    "i = i + 1 j = j - 1 end end if lo < j then qs(v, lo, j) end if i < hi then qs(v, i, hi) end end "
    "local v = {} local x = 12345 for i = 1, N do x = (x * 75 + 74) % 65537 v[i] = x end qs(v, 1, N) "
    "local k = 0 for i = 1, N, 97 do k = (k + v[i] * (i % 7 + 1)) % 1000003 end print(k)";
// The recursion limit is raised because Python's usual limit is about a thousand nested calls, and
// the depth of a quicksort depends on its data. The list has N + 1 elements so that indices 1 to N
// can be used.
const char* const kPySort =
    "import sys\nsys.setrecursionlimit(10000)\ndef qs(v, lo, hi):\n  i, j = lo, hi\n  p = v[(lo + hi) // 2]\n"
    "  while i <= j:\n    while v[i] < p:\n      i += 1\n    while v[j] > p:\n      j -= 1\n    if i <= j:\n"
    "      v[i], v[j] = v[j], v[i]\n      i += 1\n      j -= 1\n  if lo < j:\n    qs(v, lo, j)\n  if i < hi:\n"
    "    qs(v, i, hi)\nv = [0] * (N + 1)\nx = 12345\nfor i in range(1, N + 1):\n  x = (x * 75 + 74) % 65537\n"
    "  v[i] = x\nqs(v, 1, N)\nk = 0\nfor i in range(1, N + 1, 97):\n  k = (k + v[i] * (i % 7 + 1)) % 1000003\n"
    "print(k)";
// x runs from 0 to 9.999, so the square root and the logarithm get valid arguments, the latter at
// least 1. Subtracting 1000 whenever s gets there keeps s small enough for single precision to
// register each addition. floor(s + 0.5) stands for the script's nint, as s is not negative.
const char* const kLuaRealMaths =
    "local s, k = 0.0, 0 for i = 1, N do local x = (i % 10000) * 0.001 s = s + math.sqrt(x) + math.sin(x) * "
    "math.cos(x) + math.exp(-x) + math.log(1.0 + x) if s >= 1000.0 then s = s - 1000.0 k = k + 1 end end "
    "print(k * 1000 + math.floor(s + 0.5))";
const char* const kPyRealMaths =
    "import math\ns = 0.0\nk = 0\nfor i in range(1, N + 1):\n  x = (i % 10000) * 0.001\n"
    "  s = s + math.sqrt(x) + math.sin(x) * math.cos(x) + math.exp(-x) + math.log(1.0 + x)\n"
    "  if s >= 1000.0:\n    s = s - 1000.0\n    k = k + 1\nprint(k * 1000 + int(s + 0.5))";
// The loop ends when one of the two is 0 and the other is the greatest common divisor, so adding
// both needs no test of which is which. For i = 1, a = 10 and b = 14: b becomes 4, a becomes 2, b
// becomes 0 and k gains 2. Equal values go to the second branch, which makes b 0. Both start above
// 0.
const char* const kLuaGcd =
    "local k = 0 for i = 1, N do local a, b = i * 7 + 3, (i * 13) % 1009 + 1 while a ~= 0 and b ~= 0 do "
    "if a > b then a = a % b else b = b % a end end k = k + a + b end print(k)";
const char* const kPyGcd =
    "k = 0\nfor i in range(1, N + 1):\n  a = i * 7 + 3\n  b = (i * 13) % 1009 + 1\n  while a != 0 and b != 0:\n"
    "    if a > b:\n      a = a % b\n    else:\n      b = b % a\n  k = k + a + b\nprint(k)";
// For i = 100 the text is "100-3": five characters and the dash at place 4, so the pass adds 9.
// The plain search matters, since a dash is a special character in Lua patterns.
const char* const kLuaFormat =
    "local k = 0 for i = 1, N do local s = tostring(i) .. \"-\" .. tostring(i % 97) "
    "k = k + #s + (string.find(s, \"-\", 1, true) or 0) end print(k)";
const char* const kPyFormat =
    "k = 0\nfor i in range(1, N + 1):\n  s = str(i) + \"-\" + str(i % 97)\n  k = k + len(s) + s.find(\"-\") + 1\n"
    "print(k)";
// Crossing out starts at i * i, because smaller multiples have a smaller factor and are already
// marked. The guard i <= N // i tests the same as i * i <= N without forming the product. The
// answers are 9,592 primes up to 100,000 and 78,498 up to 1,000,000.
const char* const kLuaSieve =
    "local f = {} for i = 1, N do f[i] = false end local k = 0 for i = 2, N do if not f[i] then k = k + 1 "
    "if i <= N // i then for j = i * i, N, i do f[j] = true end end end end print(k)";
// No guard is needed here: Python's integers do not overflow, and a range that starts beyond its
// end is empty.
const char* const kPySieve =
    "f = [False] * (N + 1)\nk = 0\nfor i in range(2, N + 1):\n  if not f[i]:\n    k = k + 1\n"
    "    for j in range(i * i, N + 1, i):\n      f[j] = True\nprint(k)";
// Row 1 stays 0 and each row reads the one above after that has been updated in the same sweep, so
// the rows have to run from 2 upwards. After the first sweep row i holds i - 1, and the answer for
// N = 1 would be 49 * 1000 + 24 = 49,024.
const char* const kLuaStencil =
    "local g = {} for i = 1, 50 do g[i] = {} for j = 1, 50 do g[i][j] = 0 end end for s = 1, N do "
    "for i = 2, 50 do local r, q = g[i], g[i - 1] for j = 1, 50 do r[j] = (q[j] + r[j] + s) % 1000 end end end "
    "print(g[50][50] * 1000 + g[25][7])";
// r and q are references to the rows and not copies, so writing r[j] changes the grid itself.
const char* const kPyStencil =
    "g = [[0] * 51 for i in range(51)]\nfor s in range(1, N + 1):\n  for i in range(2, 51):\n"
    "    r = g[i]\n    q = g[i - 1]\n    for j in range(1, 51):\n      r[j] = (q[j] + r[j] + s) % 1000\n"
    "print(g[50][50] * 1000 + g[25][7])";

// The shapes, one a line: the name, the script's function, Lua's and
// Python's programs, the part of Lua's answer the script's may differ by,
// the larger size and the divisor of the smaller. The script of
// bench_rmath sums in single precision, Lua in double: their answers agree
// to a part in a thousand. RealMatrixSweeps makes 100 and 1,000 sweeps of
// 900 elements; CollatzLoop the sequences of 1 to 10,000 and to 100,000
// (about 850,000 and 10,800,000 steps); QuickSort sorts 100,000 and
// 1,000,000 elements; SieveLoop finds the primes up to 100,000 and
// 1,000,000; StencilSweeps makes 100 and 400 sweeps of 2,450 elements.
// StringScanTallyLoop scans as StringScanLoop does, in a function whose
// table of 100,000 counts keeps it off the register tier.
// clang-format off
#define SM_BENCH_SHAPES(X) \
  X(LogicalLoop, "bench_logic", kLuaLogic, kPyLogic, 0.0, kSmBenchCallIterations, 10) \
  X(SwitchLoop, "bench_switch", kLuaSwitch, kPySwitch, 0.0, kSmBenchCallIterations, 10) \
  X(RepeatBreakLoop, "bench_repeat", kLuaRepeat, kPyRepeat, 0.0, kSmBenchCallIterations, 10) \
  X(PowerLoop, "bench_power", kLuaPower, kPyPower, 0.0, kSmBenchCallIterations, 10) \
  X(StringBuildLoop, "bench_build", kLuaBuild, kPyBuild, 0.0, kSmBenchCallIterations, 10) \
  X(JoinCompareLoop, "bench_words", kLuaWords, kPyWords, 0.0, kSmBenchCallIterations, 10) \
  X(RealMatrixSweeps, "bench_matrix", kLuaMatrix, kPyMatrix, 0.0, kSmBenchCallIterations / 1000, 10) \
  X(LabelCallLoop, "bench_calls_label", kLuaLabel, kPyLabel, 0.0, kSmBenchCallIterations, 10) \
  X(MixedWhileLoop, "bench_while_mixed", kLuaWhileMixed, kPyWhileMixed, 0.0, kSmBenchCallIterations, 10) \
  X(CollatzLoop, "bench_collatz", kLuaCollatz, kPyCollatz, 0.0, kSmBenchCallIterations / 10, 10) \
  X(StringScanLoop, "bench_scan", kLuaScan, kPyScan, 0.0, kSmBenchCallIterations, 10) \
  X(StringScanTallyLoop, "bench_scan_tally", kLuaScanTally, kPyScanTally, 0.0, kSmBenchCallIterations, 10) \
  X(QuickSort, "bench_sort", kLuaSort, kPySort, 0.0, kSmBenchCallIterations, 10) \
  X(RealMathsLoop, "bench_rmath", kLuaRealMaths, kPyRealMaths, 1e-3, kSmBenchCallIterations, 10) \
  X(GcdWhileLoop, "bench_gcd", kLuaGcd, kPyGcd, 0.0, kSmBenchCallIterations, 10) \
  X(FormatLoop, "bench_format", kLuaFormat, kPyFormat, 0.0, kSmBenchCallIterations, 10) \
  X(SieveLoop, "bench_sieve", kLuaSieve, kPySieve, 0.0, kSmBenchCallIterations, 10) \
  X(StencilSweeps, "bench_stencil", kLuaStencil, kPyStencil, 0.0, kSmBenchGridSweeps, 4)
// clang-format on
#define SM_BENCH_SHAPE_PROGRAMS(name, function, lua, python, tolerance, size, divisor)                   \
  void BM_Sm##name(benchmark::State& state) {                                                            \
    smShapeScript(state, function, smShapeLua(lua, state.range(0)), tolerance);                          \
  }                                                                                                      \
  void BM_Lua##name(benchmark::State& state) { smShapeProcess(state, smShapeLua(lua, state.range(0))); } \
  void BM_Python##name(benchmark::State& state) { smShapeProcess(state, smShapePython(python, state.range(0))); }
// Expands the list into three benchmark functions per shape, 54 in all, inside the unnamed
// namespace. Size and divisor are not used in this pass. To add a shape, one line in
// SM_BENCH_SHAPES, a script function and two program texts are enough.
SM_BENCH_SHAPES(SM_BENCH_SHAPE_PROGRAMS)
#undef SM_BENCH_SHAPE_PROGRAMS

}  // namespace

// The second pass over the same list uses only the name, the size and the divisor. The semicolon
// belongs to the macro, because the entries of the list follow one another without a separator. A
// size written as a quotient works because SM_BENCH_SHAPE_LUA puts it in parentheses: (1000000 /
// 1000) / (10) gives 100 sweeps.
#define SM_BENCH_SHAPE_SIZES(name, function, lua, python, tolerance, size, divisor) SM_BENCH_SHAPE(name, size, divisor);
// Registers each of the 54 functions at two sizes, 108 runs of three iterations, in the order of
// the list and after the shapes registered above.
SM_BENCH_SHAPES(SM_BENCH_SHAPE_SIZES)
#undef SM_BENCH_SHAPE_SIZES

BENCHMARK_MAIN();
