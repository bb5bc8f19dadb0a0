/*
 * Cuts one field out of a delimited text and keeps a copy of that text, with the place of the
 * field last returned, in a single file-wide record. Calls with a null text resume from that
 * record, so interleaved scans of two texts disturb each other, and the record has no lock.
 */
#include "results/DataRegister/drtoken.h"

#include <cstring>
#include <string>

namespace {

struct DrTokenMemory {
  bool has = false;
  std::string text;
  size_t position = 0;  // start of the field last returned
  int skipped = 0;      // its number
};

DrTokenMemory drTokens;

void drTokenStore(char* field, int room, const char* from, size_t length) {
  if (room <= 0) return;
  if (length > static_cast<size_t>(room - 1)) length = static_cast<size_t>(room - 1);
  std::memcpy(field, from, length);
  field[length] = '\0';
}

}  // namespace

int DrGetNthToken(const char* text, char delimiter, int n, int collapse, int room, char* field) {
  drTokenStore(field, room, "", 0);
  size_t at = 0;
  int skip = n;
  if (text) {
    drTokens.has = true;
    drTokens.text = text;
    drTokens.position = 0;
    drTokens.skipped = 0;
  } else {
    if (!drTokens.has) return 0;
    // Scanning runs forwards only, so an earlier field means starting again from the front.
    if (n < drTokens.skipped) {
      drTokens.position = 0;
      drTokens.skipped = 0;
    } else {
      at = drTokens.position;
      skip = n - drTokens.skipped;
    }
  }
  if (skip < 0) return 0;
  const std::string& s = drTokens.text;
  const size_t end = s.size();
  if (collapse)
    while (at < end && s[at] == delimiter) ++at;
  if (at >= end) return 0;
  const bool trim = delimiter != ' ';
  size_t start = at, stop = at;
  for (int k = 0;; ++k) {
    start = at;
    if (trim)
      while (start < end && s[start] == ' ') ++start;
    stop = start;
    while (stop < end && s[stop] != delimiter) ++stop;
    if (k == skip) break;
    if (stop >= end) return 0;
    at = stop + 1;
    if (collapse) {
      while (at < end && s[at] == delimiter) ++at;
      if (at >= end) return 0;
    }
  }
  const size_t tokenStart = start;
  size_t tokenEnd = stop;
  if (trim)
    while (tokenEnd > tokenStart && s[tokenEnd - 1] == ' ') --tokenEnd;
  drTokenStore(field, room, s.data() + tokenStart, tokenEnd - tokenStart);
  // Stores the field's start, not its end, so asking for the same n again works. For "a,b,c", n =
  // 1 leaves position 2 and number 1; a null-text call for n = 2 then skips one field.
  drTokens.position = at;
  drTokens.skipped += skip;
  return 1;
}
