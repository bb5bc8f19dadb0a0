#include "solidtools/pstools/psfilename.h"

#include <algorithm>
#include <cstring>
#include <string>

void PsFileBaseName(const char* path, int room, char* output) {
  if (room <= 0) return;
  std::string name = path ? path : "";
  const size_t separator = name.find_last_of("/:\\]~");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  const size_t n = std::min(name.size(), static_cast<size_t>(room - 1));
  std::memcpy(output, name.data(), n);
  output[n] = '\0';
}
