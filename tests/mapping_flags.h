// The flags the system lists for a mapping of this process, for the tests that check how memory
// was advised.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

// The VmFlags of the mapping that holds p, each followed by a blank ("" when none holds it), so
// that a flag is found as " hg ".
inline std::string krvTestMappingFlags(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = at >= from && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8) + " ";
  }
  return "";
}
