// The standard library's headers that the libraries' sources read most. Libraries built with
// clang read them precompiled (cmake/krv.cmake, krv_lib_pch), once for every library that
// compiles alike instead of in every batch.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
