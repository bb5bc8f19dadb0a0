// The headers that most benchmark sources read: Google Benchmark's and the standard library's
// most used ones. The benchmarks of a sanitized clang build, compiled only to check them, read
// them precompiled (bench/CMakeLists.txt).
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
