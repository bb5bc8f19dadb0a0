// The main program of the benchmarks on square models: each registered
// benchmark runs at sides 100 and 316, and at 1000 when the program is given
// its million flag.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

inline int benchSquareSidesMain(int argc, char** argv, const char* millionFlag, void (*add)(long side)) {
  std::vector<char*> args;
  bool million = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], millionFlag) == 0)
      million = true;
    else
      args.push_back(argv[i]);
  }
  std::vector<long> sides = {100, 316};
  if (million) sides.push_back(1000);
  for (long side : sides) add(side);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
