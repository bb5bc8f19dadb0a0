/*
 * Reduces paths to bare names, either copied into a bounded buffer or cut in place.
 */
#include "solidtools/pstools/psfilename.h"

#include <algorithm>
#include <cstring>
#include <string>

void PsFileBaseName(const char* path, int room, char* output) {
  if (room <= 0) return;
  std::string name = path ? path : "";
  // The directory goes first, so a dot inside it cannot be taken for the extension: /x.d/part
  // gives part.
  const size_t separator = name.find_last_of("/:\\]~");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  // One byte is kept for the terminator: with room 5, bracket becomes brac.
  const size_t n = std::min(name.size(), static_cast<size_t>(room - 1));
  std::memcpy(output, name.data(), n);
  output[n] = '\0';
}

namespace {

// Drops everything up to and including the last directory character.
void psDropDirectory(char* name) {
  const char* last = nullptr;
  for (const char* p = name; *p; ++p)
    if (std::strchr("/:\\]~", *p)) last = p;
  // Source and target overlap, hence memmove; the extra byte carries the terminator.
  if (last) std::memmove(name, last + 1, std::strlen(last + 1) + 1);
}

}  // namespace

void PsStripExtensionAndDirectory(char* name) {
  if (!name) return;
  if (char* dot = std::strrchr(name, '.')) *dot = '\0';
  psDropDirectory(name);
}

void PsStripTransmitSuffix(char* name) {
  if (!name) return;
  static const char* const kSuffixes[2] = {"-ps", "_new__TKV_P_version_xmt"};
  // Scanning from the end finds the last suffix, so gear-ps-ps becomes gear-ps.
  for (size_t at = std::strlen(name); at-- > 0;) {
    bool cut = false;
    for (const char* suffix : kSuffixes) cut = cut || std::strncmp(name + at, suffix, std::strlen(suffix)) == 0;
    if (cut) {
      name[at] = '\0';
      break;
    }
  }
  psDropDirectory(name);
}
