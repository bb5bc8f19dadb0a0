// The headers that nearly every test source reads: the standard library's most used ones,
// GoogleTest's and the test schema's. Test programs built with clang read them precompiled
// (cmake/krv.cmake, krv_test_pch).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/kdb/schema/test_schema.h"
